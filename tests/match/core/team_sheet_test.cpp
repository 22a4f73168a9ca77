#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "match/core/player_match_records.h"
#include "match/core/match_statistics.h"
#include "match/core/team_sheet.h"
#include "match/harness/match_harness.h"

namespace {

class TeamSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    g_match_rules.bytes[3] = 18;  // match squad: 11 starters, 7 on the bench
    clear_substitution_requests(0);
    clear_substitution_requests(1);
  }
  TeamSheet& sheet(int team) { return g_team_data.sheets[team]; }
  SquadPlayer& squad(int team, int slot) { return g_team_data.squads[team][slot]; }
};

TEST_F(TeamSheetTest, RequestValidityRules) {
  const struct {
    const char* what;
    std::uint8_t in, out;
    std::function<void()> prepare;
    bool valid;
  } cases[] = {
      {"bench for starter", 12, 5, [] {}, true},
      {"empty in slot", 255, 5, [] {}, false},
      {"empty out slot", 12, 255, [] {}, false},
      {"slot beyond the squad", 40, 5, [] {}, false},
      {"incoming already substituted", 12, 5, [this] { squad(0, 12).substituted = 1; }, false},
      {"incoming is a starter", 3, 5, [] {}, false},
      {"outgoing on the bench", 12, 13, [] {}, false},
      {"outgoing sent off", 12, 5, [this] { squad(0, 5).red_count = 1; }, false},
      {"outgoing with two yellow_count", 12, 5, [this] { squad(0, 5).yellow_count = 2; }, false},
      {"outgoing with one caution", 12, 5, [this] { squad(0, 5).yellow_count = 1; }, true},
  };
  for (const auto& c : cases) {
    SetUp();
    c.prepare();
    ASSERT_TRUE(queue_substitution_request(0, c.in, c.out));
    EXPECT_EQ(request_is_valid(0, 0), c.valid) << c.what;
  }
}

TEST_F(TeamSheetTest, PurgeRemovesBadRequestsMovesLaterOnesUpAndLogsThem) {
  squad(0, 12).substituted = 1;
  ASSERT_TRUE(queue_substitution_request(0, 12, 4));  // incoming already substituted
  ASSERT_TRUE(queue_substitution_request(0, 13, 5));
  ASSERT_TRUE(queue_substitution_request(0, 14, 5));  // same outgoing player: valid now
  ASSERT_TRUE(queue_substitution_request(0, 15, 6));
  purge_invalid_requests();
  EXPECT_EQ(g_substitution_state.subs_pending[0], 3);
  EXPECT_EQ(sheet(0).requests[0].in_slot, 13);
  EXPECT_EQ(sheet(0).requests[1].in_slot, 14);
  EXPECT_EQ(sheet(0).requests[2].in_slot, 15);
  EXPECT_EQ(sheet(0).requests[5].in_slot, 255);
  EXPECT_EQ(sheet(0).requests[6].in_slot, 255);
  EXPECT_EQ(g_substitution_state.dropped_count, 1u);
  EXPECT_EQ(g_substitution_state.dropped[0], (DroppedRequest{0, 12, 4}));

  // Carrying them out: the second request naming player 5 finds him on the
  // bench and is dropped; the others swap positions and pass the takers.
  sheet(0).takers[2] = 5;
  g_match_statistics.capture.minute = 63;
  apply_pending_substitutions();
  EXPECT_EQ(sheet(0).line_up[5], 13);
  EXPECT_EQ(sheet(0).line_up[13], 5);
  EXPECT_EQ(sheet(0).line_up[6], 15);
  EXPECT_EQ(sheet(0).line_up[15], 6);
  EXPECT_EQ(sheet(0).line_up[14], 14);
  EXPECT_EQ(sheet(0).takers[2], 13);
  EXPECT_EQ(g_substitution_state.subs_done[0], 2);
  EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
  EXPECT_EQ(g_substitution_state.dropped_count, 2u);
  EXPECT_EQ(sheet(0).requests[0].minute, 63);
  EXPECT_TRUE(squad(0, 13).substituted && squad(0, 5).substituted);
  EXPECT_EQ(g_substitution_state.board_step, 1);
  EXPECT_EQ(g_substitution_state.models_stale, 1);
  EXPECT_EQ(g_match_statistics.capture.lineup_changed, 1);
}

TEST_F(TeamSheetTest, ProcessRebuildsModelsOnlyAfterAChange) {
  // The sheets are checked (the leader chosen again) only after a change:
  // a leader off the sheet stays until then.
  constexpr int kLeader = 5;
  sheet(0).takers[kLeader] = sheet(1).takers[kLeader] = 3;
  squad(0, 3).on_sheet = squad(1, 3).on_sheet = 0;
  process_substitutions();
  EXPECT_EQ(g_figure_model_marks.rebuild_pending, 0);
  EXPECT_EQ(sheet(0).takers[kLeader], 3);
  ASSERT_TRUE(queue_substitution_request(1, 11, 9));
  // A rating above 99 is one no refresh leaves: every player gets his again.
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role_fitness = 200;
  process_substitutions();
  EXPECT_EQ(g_figure_model_marks.rebuild_pending, 1);
  EXPECT_NE(sheet(0).takers[kLeader], 3);
  EXPECT_NE(sheet(1).takers[kLeader], 3);
  for (int id = 1; id <= 22; ++id) EXPECT_LE(g_match_players.slots[id].role_fitness, 99) << id;
  EXPECT_EQ(g_substitution_state.models_stale, 0);
  EXPECT_EQ(sheet(1).line_up[9], 11);
}

// Steps the board until it hides; returns the frames it stayed up after the
// fade-in.
int board_frames(bool fade_delayed) {
  g_substitution_state.fade_in_done = fade_delayed ? 0 : 1;
  int frames = 0;
  int fade_wait = fade_delayed ? 20 : 0;
  for (int guard = 0; guard < 1000 && g_substitution_state.board_step != 0; ++guard) {
    const bool counting = g_substitution_state.board_step == 5 && g_substitution_state.fade_in_done;
    step_substitution_board();
    if (counting && g_substitution_state.board_shown) ++frames;
    if (g_substitution_state.board_step == 5 && fade_wait > 0 && --fade_wait == 0) g_substitution_state.fade_in_done = 1;
  }
  return frames;
}

TEST_F(TeamSheetTest, BoardStaysUpFor150FramesAfterTheFadeIn) {
  for (bool delayed : {false, true}) {
    SetUp();
    ASSERT_TRUE(queue_substitution_request(0, 12, 4));
    apply_pending_substitutions();
    ASSERT_EQ(g_substitution_state.board_step, 1);
    step_substitution_board();
    EXPECT_EQ(g_substitution_state.board_shown, 1);
    EXPECT_EQ(board_frames(delayed), 150) << delayed;
    EXPECT_EQ(g_substitution_state.board_shown, 0);
    EXPECT_EQ(g_substitution_state.subs_shown[0], 1);
    // Nothing new: the next sequence ends at once.
    g_substitution_state.board_step = 1;
    step_substitution_board();
    EXPECT_EQ(g_substitution_state.board_step, 0);
  }
}

TEST_F(TeamSheetTest, BoardFollowsThePendingRequests) {
  ASSERT_TRUE(queue_substitution_request(0, 12, 0));
  ASSERT_TRUE(queue_substitution_request(0, 13, 4));
  update_substitution_board();
  EXPECT_EQ(g_substitution_board.count[0], 2);
  EXPECT_EQ(g_substitution_board.pairs[0][0][0], 12);
  EXPECT_EQ(g_substitution_board.preview[0][0], 2);  // goalkeeper kit
  EXPECT_EQ(g_substitution_board.preview[0][1], 1);
  EXPECT_EQ(g_substitution_board.official_model, 1);
  sheet(0).requests[0].in_slot = 14;  // a shown pair no longer matches
  update_substitution_board();
  EXPECT_EQ(g_substitution_board.pairs[0][0][0], 14);
  EXPECT_EQ(g_substitution_board.count[0], 2);
}

TEST_F(TeamSheetTest, ShortageAndSubstitutesAvailable) {
  g_substitution_state.substitution_limit = 3;
  EXPECT_EQ(substitutes_available(0), 3);
  EXPECT_EQ(team_player_shortage(0), 0);
  // Four starters off still leave seven players.
  for (int slot : {1, 2, 3, 4}) {
    squad(0, slot).on_sheet = 0;
    squad(0, slot).red_count = 1;
  }
  EXPECT_EQ(team_player_shortage(0), 0);
  // Five off and no substitutes left.
  for (int slot : {5}) {
    squad(0, slot).on_sheet = 0;
    squad(0, slot).red_count = 1;
  }
  g_substitution_state.subs_done[0] = 3;
  EXPECT_EQ(substitutes_available(0), 0);
  EXPECT_EQ(team_player_shortage(0), 1);
  EXPECT_EQ(side_player_shortage(), 1);
  // One of them injured instead, with a substitute left: 2.
  squad(0, 5).red_count = 0;
  squad(0, 5).injury_class = 2;
  g_substitution_state.subs_done[0] = 2;
  EXPECT_EQ(team_player_shortage(0), 2);
  EXPECT_EQ(side_player_shortage(), 2);
}

TEST_F(TeamSheetTest, FillLineUpGapsBringsInTheNextPresentPlayer) {
  squad(0, 3).absent = 1;
  squad(0, 30).absent = 1;  // n = 30: positions 30 and 31 are the reserve
  sheet(0).takers[0] = 3;
  g_team_data.setups[0].taker_byte = 3;
  fill_line_up_gaps(0);
  EXPECT_EQ(sheet(0).line_up[3], 31);
  EXPECT_EQ(sheet(0).line_up[31], 3);
  EXPECT_EQ(sheet(0).takers[0], 31);
  EXPECT_EQ(g_team_data.setups[0].taker_byte, 31);
}

TEST_F(TeamSheetTest, SettingsImageRoundTripAndChecks) {
  SideMatchSetup& setup = g_team_data.setups[1];
  for (int i = 0; i < 32; ++i) sheet(1).line_up[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(31 - i);
  for (int i = 0; i < 6; ++i) sheet(1).takers[i] = static_cast<std::uint8_t>(20 + i);
  setup.formation = 4;
  setup.position_index = 0;  // role 0 in block 0: replaced by the first outfield position
  for (int i = 0; i < 11; ++i) setup.formation_blocks[0][i] = static_cast<std::uint8_t>(i);
  setup.formation_blocks[0][170] = 0x5a;
  setup.formation_blocks[2][0] = 3;
  std::memcpy(setup.tactic_trigger, "\x01\x02\x03\x04", 4);

  std::vector<std::uint8_t> image(kTeamSettingsImageSize);
  export_team_settings(1, image.data());
  EXPECT_EQ(image[0], 31);
  EXPECT_EQ(image[32 + 2 * 5], 105 & 0xff);  // key of squad slot 5, low byte first
  EXPECT_EQ(image[100], 1);
  EXPECT_EQ(image[101], 4);
  EXPECT_EQ(image[102 + 2], 23);  // taker 3 sits third
  EXPECT_EQ(image[108], 1);       // block 0 opens with 1
  EXPECT_EQ(image[108 + 171 + 170], 0x5a);  // block 1 was empty: a copy of block 0
  EXPECT_EQ(image[108 + 2 * 171], 3);

  const TeamSheet before = sheet(1);
  g_team_data = TeamData{};
  ASSERT_TRUE(import_team_settings(1, image.data(), image.size(), 2));
  EXPECT_EQ(sheet(1).line_up, before.line_up);
  EXPECT_EQ(0, std::memcmp(sheet(1).takers, before.takers, 6));
  EXPECT_EQ(g_team_data.setups[1].formation, 4);
  EXPECT_EQ(g_team_data.setups[1].position_index, 1);
  EXPECT_EQ(g_team_data.setups[1].formation_blocks[1][170], 0x5a);
  std::vector<std::uint8_t> again(kTeamSettingsImageSize);
  export_team_settings(1, again.data());
  for (std::size_t i = 32; i < 96; ++i) again[i] = image[i];  // keys come from the squads
  EXPECT_EQ(again, image);

  // Mode 0 leaves the line-up; mode 3 replaces it without checks.
  std::vector<std::uint8_t> other = image;
  std::swap(other[0], other[1]);
  ASSERT_TRUE(import_team_settings(1, other.data(), other.size(), 0));
  EXPECT_EQ(sheet(1).line_up[0], 31);
  // The image's leader (its last taker byte, 107) is off the sheet: the
  // modes without the sheet check keep him.
  other[107] = 4;
  squad(1, 4).on_sheet = 0;
  ASSERT_TRUE(import_team_settings(1, other.data(), other.size(), 3));
  EXPECT_EQ(sheet(1).line_up[0], 30);
  EXPECT_EQ(sheet(1).takers[5], 4);

  // Refused images change nothing.
  const struct {
    std::size_t at;
    std::uint8_t value;
  } bad[] = {{0, 32}, {1, 31}, {102, 32}, {100, 11}};
  for (auto b : bad) {
    std::vector<std::uint8_t> broken = image;
    broken[b.at] = b.value;
    const TeamData saved = g_team_data;
    EXPECT_FALSE(import_team_settings(1, broken.data(), broken.size(), 1)) << b.at;
    EXPECT_EQ(g_team_data, saved);
  }
  EXPECT_FALSE(import_team_settings(1, image.data(), 620, 1));
}

}  // namespace
