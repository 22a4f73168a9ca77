// A scripted shot through the whole match frame: the ball flies into the
// net, the out-of-play check counts the goal, the clock runs on, and the
// goal situation leads to the next kick-off.
#include <gtest/gtest.h>

#include "match/core/net_cloth.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/match_scores.h"
#include "match/core/out_of_play.h"
#include "match/core/player_match_records.h"
#include "match/setpieces/situation_handlers.h"
#include "presentation/match_display.h"
#include "match/harness/match_harness.h"
#include "match/scenes/phase_handlers.h"

namespace {

// The goal situation (7) of the situation code, standing in until that code
// exists: the statistics count the goal for the scoring team on its first
// frame, and after two seconds the ball goes back to the centre spot for the
// kick-off.
int g_goal_frames = 0;
void goal_situation_stand_in() {
  if (g_goal_frames++ == 0) side_match_record(g_match_flow.scoring_team).goals += 1;
  if (g_goal_frames < 120) return;
  reset_ball();
  clear_touch_history();
  set_game_state(1, kSituationKickOff);
}

TEST(GoalFlow, ScriptedShotScoresAndPlayRestartsWithAKickOff) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_match_phase_handlers.slot[7] = goal_situation_stand_in;  // slot 7: situation 7
  init_player_match_records();
  g_goal_frames = 0;
  set_match_period(0);
  start_period(0);
  clear_period_clock_flags();
  g_match_clock.added_time_running = 1;
  for (int i = 0; i < 3000; ++i) run_stoppage_time();  // fifteen minutes played
  ASSERT_EQ(match_minute(), 15);

  // Player 10 of side 0 shoots from 16 metres at the goal at +x.
  MatchPlayer& shooter = kvtest::place_player(10, 9300.0f, 200.0f);
  kvtest::place_ball(9340.0f, -28.0f, 200.0f);
  kick_ball(&shooter, 0, 24000, 2);
  set_ball_state(4);

  const bool scored = kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationGoal; }, 200);
  ASSERT_TRUE(scored);
  EXPECT_EQ(net_side(), 1);
  EXPECT_EQ(g_match_flow.restart_taker, 10);
  EXPECT_EQ(g_match_flow.scoring_team, 0);
  EXPECT_EQ(g_match_flow.goal_credit_own, 0);

  const std::int32_t frames_left_at_goal = g_match_clock.frames_left;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationKickOff; }, 400));
  EXPECT_EQ(side_match_record(0).goals, 1);
  EXPECT_EQ(side_match_record(1).goals, 0);
  EXPECT_LT(g_match_clock.frames_left, frames_left_at_goal);  // the clock ran on through the goal
  EXPECT_EQ(g_ball.m.x, 0.0f);                               // the kick-off from the centre spot
  EXPECT_EQ(check_out_of_play(), kInPlay);
  EXPECT_GE(match_minute(), 15);

  // The kick-off: the taker kicks off, his minutes by position are
  // recorded and play resumes.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationOpenPlay; }, 400));
  const MatchPlayer& taker = player_by_id(g_match_flow.restart_taker);
  EXPECT_EQ(g_match_flow.restart_kind, 8);
  ASSERT_NE(match_record_of(taker), nullptr);
  EXPECT_EQ(match_record_of(taker)->class_minutes[role_position_class(taker.role)], match_minute());
  EXPECT_EQ(stat_minute_counter(), match_minute());
  EXPECT_NE(g_ball.m.speed, 0);
}

}  // namespace

namespace {

TEST(GoalFlow, OpenPlayEndsTheHalfOnceTimeIsUp) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_match_clock.frames_left = 3;
  g_match_clock.added_time_fixed = 1;  // no added time but the two seconds
  // A dead ball on the halfway line by the touchline, out of reach of the
  // players round the centre spot: it is still dead when the two seconds
  // run out, and the referee blows at once. (A ball among the players is
  // played on, and with one side's players on it he rightly waits for a
  // calmer moment.)
  kvtest::place_ball(0.0f, -28.0f, 6000.0f);
  set_ball_state(12);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == 10; }, 400));
  EXPECT_EQ(g_ball.state, 12);
  EXPECT_EQ(g_match_clock.frames_left, 0);
  EXPECT_EQ(g_match_clock.added_time, 0);
  EXPECT_EQ(match_minute(), 45);
}

}  // namespace

namespace {

TEST(GoalFlow, MatchSetUpPreparesNetPitchAndClock) {
  kvtest::reset_match_world();
  g_ball.rolling_factor = 1.0f;
  set_game_state(0, kPhaseStart);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(0) == kPhaseKickoffPrep; }));
  EXPECT_EQ(g_net_cloth.simulated, 1);
  EXPECT_EQ(g_net_cloth.spring_count, 413);
  EXPECT_EQ(g_ball.rolling_factor, 160.0f);  // a normal pitch
  EXPECT_EQ(pitch_condition_flag(), 0);
  EXPECT_EQ(g_match_clock.frames_left, 9000);
  EXPECT_EQ(g_match_clock.added_time, 120);
  EXPECT_EQ(match_minute(), 0);
}

}  // namespace

namespace {

struct KickOffCase {
  int fps_kind;
  std::uint8_t designated;
  int side;
};

// A computer taker kicks off 1.5 seconds of frames after the whistle; the
// designated player's side kicks off; the taker and his partner are the
// first two of that side in kick-off order and stand at the centre spot.
TEST(KickOff, ComputerTakerKicksOffAfterOneAndAHalfSeconds) {
  for (const KickOffCase& c : {KickOffCase{0, 2, 0}, KickOffCase{1, 12, 1}, KickOffCase{0, 22, 1}}) {
    SCOPED_TRACE(c.designated);
    kvtest::reset_match_world(1, c.fps_kind);
    reset_hud_request();
    kvtest::start_open_play();
    g_ball_play.ball_owner = c.designated;
    set_game_state(1, kSituationKickOff);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 16; }, 200));
    const std::uint8_t taker = g_match_flow.restart_taker;
    ASSERT_EQ(side_of_id(taker), c.side);
    EXPECT_EQ(side_of_id(g_match_flow.restart_second), c.side);
    EXPECT_EQ(g_ball_play.ball_owner, taker);
    EXPECT_EQ(g_match_flow.restart_kind, 6);
    const float sign = c.side == 0 ? 1.0f : -1.0f;
    EXPECT_FLOAT_EQ(player_by_id(taker).x, -70.2232f * sign);
    EXPECT_FLOAT_EQ(player_by_id(g_match_flow.restart_second).z, -311.75f * sign);
    EXPECT_EQ(g_ball.m.x, 0.0f);
    int frames = 1;  // the whistle frame counts the first frame
    while (get_game_state(1) == kSituationKickOff && frames < 400) {
      kvtest::run_match_frames(1);
      ++frames;
    }
    EXPECT_EQ(get_game_state(1), kSituationOpenPlay);
    // The take 1.5 seconds after the whistle, the kick at the kick motion's
    // contact (at once without the motion) in the taker's next frame.
    EXPECT_GE(frames, g_sim_rate.sim_fps * 3 / 2 + 1);
    EXPECT_LE(frames, g_sim_rate.sim_fps * 3 / 2 + 1 + 16);
    EXPECT_EQ(g_match_flow.restart_kind, 8);
    EXPECT_EQ(g_ball.state, 12);
    EXPECT_NE(g_ball.m.speed, 0);
    // The input prompt was taken away with the kick: style 3 (hidden).
    EXPECT_EQ(g_hud_request.word[25] & 3u, 1u);
    EXPECT_EQ(g_hud_request.word[26], 3u);
  }
}

TEST(KickOff, SortPutsHigherRolesFirstAndLeavesRoles29And30InPlace) {
  kvtest::reset_match_world();
  const std::uint8_t roles[11] = {0, 4, 29, 9, 2, 30, 9, 1, 8, 3, 5};
  for (int i = 0; i < 11; ++i) player_by_id(static_cast<std::uint8_t>(i + 1)).role = roles[i];
  std::uint8_t ids[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  sort_side_for_kick_off(ids);
  std::uint8_t got[11];
  for (int i = 0; i < 11; ++i) got[i] = player_by_id(ids[i]).role;
  const std::uint8_t want[11] = {9, 9, 29, 8, 5, 30, 4, 3, 2, 1, 0};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(got[i], want[i]) << i;
}

}  // namespace
