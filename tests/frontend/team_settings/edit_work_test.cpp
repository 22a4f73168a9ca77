// The edit work's line-up rules: swaps before a match, pending
// substitutions during one, the limits, the validity check, and the
// write-back that the match starts from.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/fade.h"
#include "frontend/team_settings/edit_work.h"
#include "match/core/match_frame.h"
#include "match/core/match_state.h"
#include "match/setpieces/position_masks.h"
#include "ts_fixture.h"

namespace {

// Each test sets up side 0's squad, match rules or substitution counts in the shared globals,
// loads them into a TeamEditWork, edits that copy and checks either the copy or what the
// write-back leaves in the globals. Order matters: the globals are prepared first, because the
// load derives limits, presence and stamina from them. Line-up places and squad slots are separate
// numbers, and the swaps take places. The flags word passed to load, swap and store selects the
// rules: 2 changes the line-up directly, 0 queues substitutions.
constexpr std::uint16_t kPreMatch = 2, kInMatch = 0;

// The work points at a zeroed record buffer owned by the fixture, so both live equally long and no
// test has to fill player records.
class EditWork : public tstest::TeamSettingsWorld {
 public:
  TeamEditWork w;
  std::uint8_t data[kEditPlayers * kPlayerDataBytes] = {};
  // Can be called again within a test to reload the same work under other flags; player_data is
  // set first so that it is in place when the load runs.
  void load(std::uint16_t flags) {
    w.player_data = data;
    load_edit_work(0, w, 0, flags);
  }
  // Gives the squad slot standing at line-up place p, not the other way round.
  std::uint8_t at(int p) const { return slot_at(w, p); }
};

TEST_F(EditWork, BeforeTheMatchStartersSwapAndTheTakersFollowTheOutgoingPlayer) {
  load(kPreMatch);
  // Set-piece takers come first, kSetPieceTakers of them, and the captain follows in the next
  // byte. The entries are squad slots, so once 15 replaces 4 both entries must read 15.
  std::uint8_t* takers = w.edit.work + lineup::kTakers;
  takers[0] = 4;                  // the first set-piece taker
  takers[kSetPieceTakers] = 4;    // the captain
  EXPECT_EQ(lineup_swap(w, 3, 5, kPreMatch), 1);
  EXPECT_EQ(at(3), 5);
  EXPECT_EQ(at(5), 3);
  EXPECT_EQ(lineup_swap(w, 4, 15, kPreMatch), 1) << "a starter for a substitute, before the match";
  EXPECT_EQ(at(4), 15);
  EXPECT_EQ(takers[0], 15);
  EXPECT_EQ(takers[kSetPieceTakers], 15);
  EXPECT_EQ(w.edit.pending_count, 0);
  EXPECT_EQ(lineup_swap(w, 6, 6, kPreMatch), 0) << "a player with himself";
}

TEST_F(EditWork, TheKeeperTakesAPlayerOffTheSheetOnlyAsAPendingSubstitution) {
  // Cleared before the load, so the work already knows that squad slot 2 is off the sheet when the
  // keeper's swap is tried.
  g_team_data.squads[0][2].on_sheet = 0;
  load(kInMatch);
  EXPECT_EQ(lineup_swap(w, 0, 2, kInMatch), 0);
  w.free_edit = 1;
  EXPECT_EQ(lineup_swap(w, 0, 2, kInMatch), 1) << "free edit moves everyone";
}

// A pending pair holds the incoming substitute first and the outgoing starter second, whatever the
// argument order: swap(7, 14) stores {14, 7}, and swap(14, 7) finds that same pair and removes it.
TEST_F(EditWork, DuringTheMatchASwapQueuesASubstitutionAndTheSameSwapWithdrawsIt) {
  load(kInMatch);
  ASSERT_EQ(w.substitutions_left, 3);
  EXPECT_EQ(lineup_swap(w, 7, 14, kInMatch), 1);
  EXPECT_EQ(w.edit.pending_count, 1);
  EXPECT_EQ(w.edit.pending[0][0], 14);
  EXPECT_EQ(w.edit.pending[0][1], 7);
  EXPECT_EQ(at(7), 7) << "the line-up itself waits for the stoppage";
  EXPECT_EQ(lineup_swap(w, 7, 15, kInMatch), 0) << "a swap sharing one player with a pending pair";
  EXPECT_EQ(lineup_swap(w, 14, 7, kInMatch), 1);
  EXPECT_EQ(w.edit.pending_count, 0);
}

TEST_F(EditWork, ThePendingPairsNeverPassTheSubstitutionsLeft) {
  // Two of the three substitutions are used, which leaves one. The second swap shares no player
  // with the first, so its refusal comes from the count alone.
  g_substitution_state.subs_done[0] = 2;
  load(kInMatch);
  ASSERT_EQ(w.substitutions_left, 1);
  EXPECT_EQ(lineup_swap(w, 1, 12, kInMatch), 1);
  EXPECT_EQ(lineup_swap(w, 2, 13, kInMatch), 0);
}

TEST_F(EditWork, FlaggedPlayersStopAtTheStarterAndSquadLimits) {
  g_match_rules.bytes[3] = 18;
  g_match_rules.bytes[4] = 1;
  // Slot 1 starts while 12 and 13 are substitutes. With a starter limit of 1, bringing 12 on for 2
  // would make two flagged starters, but bringing him on for 1 keeps the count at one.
  for (int s : {1, 12, 13}) g_team_data.squads[0][s].category = 1;
  load(kPreMatch);
  ASSERT_EQ(w.starter_limit, 1);
  EXPECT_EQ(lineup_swap(w, 2, 12, kPreMatch), 0) << "a second flagged starter";
  EXPECT_EQ(lineup_swap(w, 1, 12, kPreMatch), 1) << "one flagged starter for another";
}

TEST_F(EditWork, SevenOnTheSheetDecideTheLineUpsValidity) {
  // Eleven starters less these five leaves six, one below the seven needed.
  for (int s = 0; s < 5; ++s) g_team_data.squads[0][s].on_sheet = 0;
  load(kPreMatch);
  EXPECT_FALSE(lineup_is_valid(w, kPreMatch)) << "six on the sheet beside present players who are not";
  // Presence is changed in the work itself, without a reload. A short sheet passes only when no
  // present player is left off it, so setting present[0] alone makes it invalid again.
  for (int s = 0; s < 5; ++s) w.present[s] = 0;
  w.present[0] = 1;
  EXPECT_FALSE(lineup_is_valid(w, kPreMatch));
  w.present[0] = 0;
  EXPECT_TRUE(lineup_is_valid(w, kPreMatch)) << "six on the sheet and nobody else who could play";
  EXPECT_TRUE(lineup_is_valid(w, 4)) << "the split-squad modes";
}

TEST_F(EditWork, StoringTheWorkPutsSwappedStartersInEachOthersPlaceOnTheSheet) {
  // Place p starts out holding squad slot p, so one swap of 3 and 9 shows up as exactly those two
  // entries exchanged.
  load(kPreMatch);
  ASSERT_EQ(lineup_swap(w, 3, 9, kPreMatch), 1);
  store_edit_work(0, w, kPreMatch);
  EXPECT_EQ(g_team_data.sheets[0].line_up[3], 9);
  EXPECT_EQ(g_team_data.sheets[0].line_up[9], 3);
}

// The write-back reloads the side's formation data into its players, and
// the next kick-off's set-up loads it again.
TEST_F(EditWork, AnEditedFormationReachesThePlayersAtOnceAndAgainAtKickOff) {
  load(kPreMatch);
  std::uint8_t* block = w.edit.work + lineup::kBlocks;
  constexpr int kPos = 4;
  // Run bytes lie nine to a position, so position 4's seventh is at 9 * 4 + 6 = 42; the next three
  // arrays hold one byte a position.
  block[formation::kRunBytes + 9 * kPos + 6] = 1;
  block[formation::kLines + kPos] = 2;
  block[formation::kMarkingKinds + kPos] = 3;
  block[formation::kMarkedPositions + kPos] = 7;
  block[formation::kLevels] = 2;
  store_edit_work(0, w, kInMatch);
  // Position 4 is player id 5 on side 0. A marked position becomes an id on the other side,
  // counted from 12, so 7 is expected as 19.
  auto check = [](const char* when) {
    const MatchPlayer& p = player_by_id(1 + kPos);
    EXPECT_EQ(p.run_flags[6], 1) << when;
    EXPECT_EQ(p.defence_mode, 2) << when;
    EXPECT_EQ(p.slot_duty, 3) << when;
    EXPECT_EQ(p.duty_target, 7 + 12) << when;
    EXPECT_EQ(g_team_data.setups[0].back_line_level, 2) << when;
  };
  check("after the write-back");
  MatchPlayer& p = player_by_id(1 + kPos);
  // Wiped so that the second check can pass only if the kick-off set-up writes the values again.
  p.run_flags[6] = p.defence_mode = p.slot_duty = p.duty_target = 0;
  g_team_data.setups[0].back_line_level = 0;
  set_game_state(0, kPhaseKickoffPrep);
  set_game_state(1, 0);
  // State 1 turning nonzero marks the end of the set-up. The fade is stepped by hand once a frame,
  // and the bound of 64 turns a stalled set-up into a failure instead of a hang.
  for (int frame = 0; frame < 64 && get_game_state(1) == 0; ++frame) {
    kickoff_prep_phase();
    draw_screen_fade();
  }
  ASSERT_NE(get_game_state(1), 0) << "the kick-off set-up ran";
  check("after the kick-off set-up");
}

TEST_F(EditWork, InTheMatchStoringQueuesThePendingPairsBehindTheOnesMade) {
  // One substitution already made occupies requests[0], so the new pair goes to requests[1], and
  // kNoSlot in requests[2] shows that nothing follows it.
  g_substitution_state.subs_done[0] = 1;
  load(kInMatch);
  ASSERT_EQ(lineup_swap(w, 2, 16, kInMatch), 1);
  store_edit_work(0, w, kInMatch);
  EXPECT_EQ(g_substitution_state.subs_pending[0], 1);
  EXPECT_EQ(g_team_data.sheets[0].requests[1].in_slot, 16);
  EXPECT_EQ(g_team_data.sheets[0].requests[1].out_slot, 2);
  EXPECT_EQ(g_team_data.sheets[0].requests[2].in_slot, kNoSlot);
}

// 25 of 50 gives 25 * 100 / 50 = 50. A maximum of 0 cannot be divided by and reads as 100.
TEST_F(EditWork, StaminaIsAShareOfTheMaximumEvenBelowAHundred) {
  SquadPlayer& p = g_team_data.squads[0][0];
  p.max_stamina = 50;
  p.stamina = 25;
  g_team_data.squads[0][1].max_stamina = 0;
  load(kPreMatch);
  EXPECT_EQ(w.stamina[0], 50);
  EXPECT_EQ(w.stamina[1], 100);
}

TEST_F(EditWork, AbsentPlayersLeaveTheListAndGoToTheBack) {
  g_team_data.squads[0][3].absent = 1;
  load(kInMatch);
  EXPECT_EQ(w.present_count, w.squad_size) << "at most the squad size during the match";
  load(kPreMatch);
  EXPECT_EQ(w.present_count, 31);
  // Slot 3 moves to the last place and those behind him close up by one, so slot 4 arrives at
  // place 3.
  push_absent_back(w, 0);
  EXPECT_EQ(at(31), 3);
  EXPECT_EQ(at(3), 4);
}

}  // namespace

namespace {

// Replaces bits a to b, both included, of word n and leaves the rest. For a = 2, b = 6 the mask is
// 31 << 2 = 0x7c, and 20 is stored as 80. Bits of v beyond the field are cut off; the field must
// be narrower than 32 bits, since a shift by 32 is undefined.
void set_field(std::uint32_t* w, int n, int a, int b, std::uint32_t v) {
  const std::uint32_t mask = ((1u << (b - a + 1)) - 1u) << a;
  w[n] = (w[n] & ~mask) | ((v << a) & mask);
}

TEST_F(EditWork, TakersAndCaptainAreChosenAgainFromThePlayersOnThePitch) {
  // All abilities start from zero, so only the fields set below can decide a choice.
  for (int s = 0; s < kEditPlayers; ++s) std::fill(std::begin(g_team_data.squads[0][s].ability), std::end(g_team_data.squads[0][s].ability), 0u);
  set_field(g_team_data.squads[0][0].ability, 4, 0, 6, 99);   // the keeper: never a taker
  set_field(g_team_data.squads[0][8].ability, 4, 0, 6, 70);   // the best outfield penalty taker
  set_field(g_team_data.squads[0][20].ability, 4, 0, 6, 99);  // on the bench
  set_field(g_team_data.squads[0][5].ability, 9, 2, 6, 20);   // the best captain
  for (std::uint8_t& t : g_team_data.sheets[0].takers) t = 31;  // nobody on the pitch
  load(kPreMatch);
  std::uint8_t* takers = w.edit.work + lineup::kTakers;
  EXPECT_EQ(takers[3], 31) << "a present taker keeps his kind";
  EXPECT_EQ(takers[kSetPieceTakers], 31) << "a present captain stays";
  // Being off the pitch did not cost slot 31 his duties; being absent does. Slots 0 and 20 have
  // the higher value of 99 but are the keeper and a substitute, so slot 8 wins with 70.
  w.absent[31] = 1;
  refresh_takers_and_captain(w, 0);
  EXPECT_EQ(takers[3], 8) << "the best outfield starter replaces an absent taker";
  EXPECT_EQ(takers[kSetPieceTakers], 5) << "the best leader of the eleven replaces an absent captain";
  w.absent[8] = 1;
  refresh_takers_and_captain(w, 0);
  EXPECT_NE(takers[3], 8);
  // 255 means no one was designated, and the refresh fills it with the player at place 0 instead
  // of searching for the best.
  takers[1] = 255;
  refresh_takers_and_captain(w, 0);
  EXPECT_EQ(takers[1], slot_at(w, 0)) << "a kind nobody was designated for is left to the match";
  takers[3] = 0;
  refresh_takers_and_captain(w, 0);
  EXPECT_EQ(takers[3], 0) << "the keeper stays taker when he already is";
}

TEST_F(EditWork, TheAutomaticPickPutsNaturalsInTheirPlacesAndTheSplitMaskIsKept) {
  load(kPreMatch);
  std::uint8_t* roles = current_block(w) + formation::kRoles;
  // Squad slot 20 is the only keeper, slot 3 the only player for role 19.
  for (int s = 0; s < kEditPlayers; ++s) {
    std::fill(std::begin(w.abilities[s]), std::end(w.abilities[s]), 0x01010101u);
    w.abilities[s][1] |= 1u << 28;  // every other player a centre back (class 3)
  }
  // Assigning word 1 afresh takes the centre back bit away again, so slots 20 and 3 each fit one
  // special role and nothing else competes for it.
  w.abilities[20][1] = 0x01010101u, w.abilities[20][0] |= 1u << 30;
  w.abilities[3][1] = 0x01010101u, w.abilities[3][2] |= 1u << 28;
  for (int p = 0; p < kEditStarters; ++p) roles[p] = p == 0 ? 0 : p == 7 ? 19 : 2;
  auto_pick_lineup(w, 0, 1, 0);
  EXPECT_EQ(at(0), 20);
  EXPECT_EQ(at(7), 3);
  // The pick must stay a permutation: a slot placed twice would leave another one unseen and lower
  // the count.
  bool seen[kEditPlayers] = {};
  for (int p = 0; p < kEditPlayers; ++p) seen[at(p)] = true;
  EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), kEditPlayers) << "every squad slot once";

  constexpr std::uint16_t kSplit = 4;
  load(kSplit);
  EXPECT_EQ(w.edit.position_flags[6], 1) << "every bit set until a split squad is stored";
  w.edit.position_flags[6] = 0;
  store_edit_work(0, w, kSplit);
  load(kSplit);
  EXPECT_EQ(w.edit.position_flags[6], 0);
  EXPECT_EQ(w.edit.position_flags[5], 1);
  load(kPreMatch);
  EXPECT_EQ(w.edit.position_flags[6], 1) << "outside the split squads every flag is 1";
  // The stored split mask lives outside the work and would otherwise carry over into later tests.
  reset_position_masks();
}

}  // namespace
