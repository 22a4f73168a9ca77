// The substitution stoppage: a substitution pending at a throw-in stops the
// restart, is applied (the incoming player takes the outgoing player's place
// on the pitch) and the throw-in is then taken, at both rates; the summary's
// decision whether a scene is worth showing; the choice of the substitutions
// shown; where play resumes.
#include <gtest/gtest.h>

#include "core/fade.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/stoppage_scenario.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/scenes/substitution_situation.h"
#include "match/setpieces/restarts.h"

namespace {

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// The figure that stands at a sheet position of a team.
const MatchPlayer& figure_at(int team, int position) {
  return g_match_players.slots[((team + g_match_frame.period) & 1) * kLineupSize + position + 1];
}

class SubstitutionAtThrowIn : public ::testing::TestWithParam<kvtest::RateCase> {};

// Side 0 brings squad member 14 on for member 5 while the ball is out for
// its throw-in: the stoppage is entered, the substitution applied, and the
// throw-in taken afterwards.
TEST_P(SubstitutionAtThrowIn, TheSubstitutionIsMadeAndTheThrowInTaken) {
  kvtest::reset_stoppage_world(GetParam().fps_kind);
  while (!request_screen_fade(kFadeKindIn, 255)) draw_screen_fade();
  ASSERT_TRUE(queue_substitution_request(0, 14, 5));
  g_ball.prev_x = 3000.0f;
  g_ball.prev_z = 8736.0f;
  kvtest::place_ball(3000.0f, kBallRestHeight, 8800.0f);
  record_ball_touch(16);
  g_match_flow.out_toucher = 16;
  ASSERT_GT(handle_ball_out(), 0);
  ASSERT_EQ(get_game_state(1), kSituationThrowIn);
  bool stopped = false;
  for (int i = 0; i < 30 * g_sim_rate.sim_fps && !in_open_play(); ++i) {
    kvtest::run_scenario_frames(1);
    stopped = stopped || get_game_state(1) == kSituationSubstitution;
  }
  EXPECT_TRUE(stopped) << "the substitution stoppage was not entered";
  ASSERT_TRUE(in_open_play()) << "the throw-in was not taken after the substitution";
  EXPECT_EQ(g_ball.state, kBallThrownIn);
  // Applied and marked shown; the incoming player stands in the outgoing
  // player's place on the pitch, the outgoing one on the bench.
  EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
  EXPECT_EQ(g_substitution_state.subs_done[0], 1);
  EXPECT_EQ(g_substitution_state.subs_shown[0], 1);
  EXPECT_EQ(line_up_position(0, 14), 5);
  EXPECT_EQ(line_up_position(0, 5), 14);
  EXPECT_EQ(figure_at(0, 5).squad_slot, 14);
  EXPECT_NE(figure_at(0, 5).x, kOffPitchX);
  EXPECT_EQ(g_substitution_situation.summary_present, 0) << "the summary outlived the stoppage";
}

INSTANTIATE_TEST_SUITE_P(Rates, SubstitutionAtThrowIn, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// Whether the pending requests are worth a scene: one request is; three in
// all never are (the check applies them itself); a second request of the
// other side after one of its substitutions was shown is not, its interest
// being below 3.
TEST(SubstitutionSummary, TheShowBitByThePendingRequests) {
  struct Case {
    const char* name;
    int side0, side1;   // requests queued per side
    int shown1;          // side 1's substitutions already shown
    int show;
  };
  const Case cases[] = {
      {"one of side 0", 1, 0, 0, 1}, {"one of side 1", 0, 1, 0, 1},  {"two of side 0", 2, 0, 0, 1},
      {"one each", 1, 1, 0, 1},      {"three in all", 2, 1, 0, 0}, {"three of side 1", 0, 3, 0, 0},
      {"one of side 1 after one shown", 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_stoppage_world(0);
    if (c.shown1) {
      ASSERT_TRUE(queue_substitution_request(1, 20, 9));
      apply_pending_substitutions();
      g_substitution_state.subs_shown[1] = g_substitution_state.subs_done[1];
    }
    for (int k = 0; k < c.side0; ++k) ASSERT_TRUE(queue_substitution_request(0, std::uint8_t(12 + k), std::uint8_t(2 + k)));
    for (int k = 0; k < c.side1; ++k) ASSERT_TRUE(queue_substitution_request(1, std::uint8_t(15 + k), std::uint8_t(3 + k)));
    set_game_state(1, kSituationThrowIn);
    EXPECT_EQ(build_substitution_summary(), c.show);
    const SubstitutionSummary& s = g_substitution_situation.summary;
    EXPECT_EQ(s.pending[0], c.side0);
    EXPECT_EQ(s.pending[1], c.side1);
    EXPECT_EQ((s.flags & substitution_flag::kSide0Pending) != 0, c.side0 > 0);
    EXPECT_EQ((s.flags & substitution_flag::kSide1Pending) != 0, c.side1 > 0);
    EXPECT_EQ(g_substitution_situation.saved_situation, kSituationThrowIn);
    reset_substitution_scene();
    EXPECT_EQ(g_substitution_situation.summary_present, 0);
  }
}

// Three pending requests: the check applies them at once, without the
// stoppage, and asks for the model reload.
TEST(SubstitutionSummary, ThreeRequestsAreAppliedWithoutAScene) {
  kvtest::reset_stoppage_world(0);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(queue_substitution_request(0, std::uint8_t(12 + k), std::uint8_t(2 + k)));
  set_game_state(1, kSituationThrowIn);
  while (!request_screen_fade(kFadeKindOut, 255)) draw_screen_fade();
  EXPECT_EQ(check_pending_substitution(), 2);
  EXPECT_EQ(get_game_state(1), kSituationThrowIn);
  EXPECT_EQ(g_substitution_state.subs_done[0], 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(line_up_position(0, std::uint8_t(12 + k)), 2 + k);
  screen_fade_clear();
}

// Two requests of one side at equal interest are both shown, the first in
// the side's own entry; the incoming figures are those now at the outgoing
// players' positions.
TEST(SubstitutionChoice, TwoRequestsOfOneSideAreBothShown) {
  kvtest::reset_stoppage_world(0);
  ASSERT_TRUE(queue_substitution_request(0, 12, 2));
  ASSERT_TRUE(queue_substitution_request(0, 13, 7));
  set_game_state(1, kSituationThrowIn);
  ASSERT_EQ(build_substitution_summary(), 1);
  EXPECT_EQ(prepare_substitutions(), 1);
  const SubstitutionSituation& s = g_substitution_situation;
  ASSERT_EQ(s.shown[0].side, 0);
  ASSERT_EQ(s.shown[1].side, 0);
  EXPECT_EQ(s.shown[0].request, 0);
  EXPECT_EQ(s.shown[1].request, 1);
  EXPECT_EQ(s.in_figure[0], figure_at(0, 2).id);
  EXPECT_EQ(s.in_figure[1], figure_at(0, 7).id);
  EXPECT_EQ(figure_at(0, 2).squad_slot, 12);
  EXPECT_EQ(s.in_values[0][0], 12);
  EXPECT_EQ(s.out_values[0][1], 7);
  EXPECT_EQ(s.figure_mask, 1u | (1u << s.in_figure[0]) | (1u << s.in_figure[1]));
}

TEST(SubstitutionResume, ByTheRestartKindThenByTheSavedSituation) {
  struct Case {
    std::uint8_t kind, saved, situation, step;
  };
  const Case cases[] = {
      {0, 3, 2, 10},  {1, 0, 3, 10},   {2, 0, 4, 11},  {3, 0, 24, 10}, {5, 0, 9, 13}, {9, 0, 28, 7},
      {7, 0, 2, 10},  {7, 4, 4, 11},   {7, 5, 9, 13},  {7, 9, 28, 7},  {7, 24, 24, 10}, {7, 6, 3, 10},
      {255, 3, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " / " << int(c.saved));
    const ResumePoint r = substitution_resume_point(c.kind, c.saved);
    EXPECT_EQ(r.situation, c.situation);
    EXPECT_EQ(r.step, c.step);
  }
}

}  // namespace
