// Line-up changes of the pause menu: which pairings are allowed, what they
// do to the team sheet and its substitution queue, and how a pause that
// changed the line-up during a set piece sends it back to be settled.
#include <gtest/gtest.h>

#include <functional>

#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_rules.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/match_harness.h"
#include "presentation/pause/lineup_rules.h"

namespace {

constexpr std::uint8_t kRestartCorner = 2;
constexpr std::uint8_t kStepLive = 4;
constexpr std::uint8_t kStepFadeOut = 2;
constexpr std::uint8_t kStepCornerTakerPick = 12;

class LineUpRules : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    reset_line_up_changes();
    g_match_rules.bytes[3] = 18;
    g_match_rules.bytes[4] = 3;  // at most three flagged players
    for (int team = 0; team < 2; ++team) clear_substitution_requests(team);
    g_substitution_state.substitution_limit = 3;
    for (int id = 1; id <= 22; ++id) {
      g_match_players.slots[id].team = static_cast<std::uint8_t>(id <= 11 ? 0 : 1);
      g_match_players.slots[id].side = g_match_players.slots[id].team;
    }
  }
  SquadPlayer& squad(int slot) { return g_team_data.squads[0][slot]; }
  TeamSheet& sheet() { return g_team_data.sheets[0]; }
  // Play stopped for a corner of team `team`, waiting for its taker.
  void corner_for(int team) {
    g_match_frame.stack.level[0] = kPhasePlay;
    g_match_frame.stack.level[1] = kSituationCorner;
    g_match_frame.stack.level[2] = kStepLive;
    g_match_flow.restart_kind = kRestartCorner;
    g_match_flow.restart_taker = static_cast<std::uint8_t>(team == 0 ? 7 : 18);
  }
};

TEST_F(LineUpRules, KindsOfPairings) {
  const struct {
    const char* what;
    int a, b;
    std::function<void(LineUpRules&)> prepare;
    int kind;
  } cases[] = {
      {"the same slot twice", 4, 4, [](LineUpRules&) {}, kLineUpChangeRefused},
      {"two players on the pitch", 3, 7, [](LineUpRules&) {}, kLineUpChangeSwap},
      {"in either order", 7, 3, [](LineUpRules&) {}, kLineUpChangeSwap},
      {"the keeper with a player on the sheet", 0, 5, [](LineUpRules&) {}, kLineUpChangeSwap},
      {"the keeper with a player off the sheet", 0, 5, [](LineUpRules& t) { t.squad(5).on_sheet = 0; },
       kLineUpChangeRefused},
      {"two players off the keeper slot ignore the sheet", 3, 7, [](LineUpRules& t) { t.squad(7).on_sheet = 0; },
       kLineUpChangeSwap},
      {"two substitutes", 12, 15, [](LineUpRules&) {}, kLineUpChangeSwap},
      {"a player on the pitch with a substitute", 5, 12, [](LineUpRules&) {}, kLineUpChangeQueue},
      {"a sent-off player cannot go off", 5, 12, [](LineUpRules& t) { t.squad(5).red_count = 1; },
       kLineUpChangeRefused},
      {"nor one with two cautions", 5, 12, [](LineUpRules& t) { t.squad(5).yellow_count = 2; },
       kLineUpChangeRefused},
      {"a substitute off the sheet cannot come on", 5, 12, [](LineUpRules& t) { t.squad(12).on_sheet = 0; },
       kLineUpChangeRefused},
      {"nor one already used", 5, 12, [](LineUpRules& t) { t.squad(12).substituted = 1; }, kLineUpChangeRefused},
      {"three made of three", 5, 12, [](LineUpRules&) { g_substitution_state.subs_done[0] = 3; },
       kLineUpChangeRefused},
      {"two made and one queued of three", 5, 12,
       [](LineUpRules&) {
         g_substitution_state.subs_done[0] = 2;
         queue_substitution_request(0, 14, 3);
       },
       kLineUpChangeRefused},
      {"a flagged substitute over the limit", 5, 12,
       [](LineUpRules& t) {
         for (int s : {1, 2, 3, 12}) t.squad(s).category = 1;
       },
       kLineUpChangeRefused},
      {"a flagged substitute for a flagged player", 3, 12,
       [](LineUpRules& t) {
         for (int s : {1, 2, 3, 12}) t.squad(s).category = 1;
       },
       kLineUpChangeQueue},
  };
  for (const auto& c : cases) {
    SetUp();
    c.prepare(*this);
    EXPECT_EQ(line_up_change_kind(c.a, c.b, 0), c.kind) << c.what;
    EXPECT_EQ(line_up_change_possible(0, c.a, c.b), c.kind != kLineUpChangeRefused ? 1 : 0) << c.what;
  }
}

TEST_F(LineUpRules, QueueThenWithdrawThroughThePairing) {
  ASSERT_EQ(apply_line_up_change(0, 5, 12), 1);
  EXPECT_EQ(g_substitution_state.subs_pending[0], 1);
  EXPECT_EQ(sheet().requests[0].in_slot, 12);
  EXPECT_EQ(sheet().requests[0].out_slot, 5);
  // The line-up itself waits for the match.
  EXPECT_EQ(sheet().line_up[5], 5);
  // The queued substitute with another player, or the player going off
  // with another substitute: neither.
  EXPECT_EQ(line_up_change_kind(6, 12, 0), kLineUpChangeRefused);
  EXPECT_EQ(line_up_change_kind(5, 13, 0), kLineUpChangeRefused);
  // The same two again withdraw it.
  EXPECT_EQ(line_up_change_kind(12, 5, 0), kLineUpChangeWithdraw);
  ASSERT_EQ(apply_line_up_change(0, 12, 5), 1);
  EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
  EXPECT_EQ(sheet().requests[0].in_slot, kNoSlot);
}

TEST_F(LineUpRules, WithdrawingTheSecondOfThreeMovesTheThirdUp) {
  g_substitution_state.substitution_limit = 5;
  ASSERT_EQ(apply_line_up_change(0, 3, 12), 1);
  ASSERT_EQ(apply_line_up_change(0, 4, 13), 1);
  ASSERT_EQ(apply_line_up_change(0, 5, 14), 1);
  ASSERT_EQ(apply_line_up_change(0, 4, 13), 1);
  EXPECT_EQ(g_substitution_state.subs_pending[0], 2);
  EXPECT_EQ(sheet().requests[1].in_slot, 14);
  EXPECT_EQ(sheet().requests[1].out_slot, 5);
  EXPECT_EQ(sheet().requests[6].in_slot, kNoSlot);
  EXPECT_EQ(sheet().requests[6].out_slot, kNoSlot);
}

TEST_F(LineUpRules, SwapsCarryTheDesignatedPairOnlyForTheTakingSide) {
  g_line_up_changes.designated_pair[0] = 3;
  g_line_up_changes.designated_pair[1] = 7;
  corner_for(1);
  ASSERT_EQ(apply_line_up_change(0, 3, 7), 1);
  EXPECT_EQ(g_line_up_changes.designated_pair[0], 3) << "the other side takes the corner";
  EXPECT_EQ(sheet().line_up[3], 7);
  EXPECT_EQ(g_line_up_changes.line_up_changed, 1);
  corner_for(0);
  ASSERT_EQ(apply_line_up_change(0, 3, 9), 1);
  EXPECT_EQ(g_line_up_changes.designated_pair[0], 9);
  EXPECT_EQ(g_line_up_changes.designated_pair[1], 7);
  // At a throw-in two players on the sheet swap without the throw.
  g_match_frame.stack.level[1] = kSituationThrowIn;
  ASSERT_EQ(apply_line_up_change(0, 9, 10), 1);
  EXPECT_EQ(g_line_up_changes.designated_pair[0], 9);
}

TEST_F(LineUpRules, ResumingSendsAWaitingSetPieceBackToBeSettled) {
  // Open play: a queued substitution waits for the next stoppage.
  g_match_frame.stack.level[0] = kPhasePlay;
  g_match_frame.stack.level[1] = kSituationOpenPlay;
  ASSERT_EQ(apply_line_up_change(0, 5, 12), 1);
  resume_after_line_up_change();
  EXPECT_EQ(get_game_state(1), kSituationOpenPlay);
  EXPECT_EQ(g_substitution_state.subs_pending[0], 1);

  // A corner waiting for its taker goes back to its fade to black.
  corner_for(0);
  resume_after_line_up_change();
  EXPECT_EQ(get_game_state(1), kSituationCorner);
  EXPECT_EQ(get_game_state(2), kStepFadeOut);

  // Nothing changed: the corner goes on where it was.
  clear_substitution_requests(0);
  corner_for(0);
  save_designated_pair();
  resume_after_line_up_change();
  EXPECT_EQ(get_game_state(2), kStepLive);

  // A new taker alone sends it to the step that picks its taker and places
  // everyone again.
  save_designated_pair();
  g_line_up_changes.designated_pair[0] = 4;
  resume_after_line_up_change();
  EXPECT_EQ(get_game_state(2), kStepCornerTakerPick);
}

}  // namespace
