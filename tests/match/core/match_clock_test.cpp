// The match clock: period lengths and minutes, the score-display reading,
// the added time and the referee's decision to end a period once time is up.
#include <gtest/gtest.h>

#include <functional>

#include "match/ai/tactics/match_officials.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/out_of_play.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"

namespace {

// Starts a period from its beginning. The match length is written first because the period's frame
// count depends on it: a half gets 9000 frames at length 0 and 18000 at length 1.
// added_time_running is set after the flags are cleared, so that the clearing cannot undo it.
void start_half(std::uint8_t period, std::uint8_t length = 0) {
  g_match_settings.match_length = length;
  set_match_period(period);
  start_period(period);
  clear_period_clock_flags();
  g_match_clock.added_time_running = 1;
}

// Plays a half frame by frame at 45 minutes of 200 frames. The minute is compared before each
// clock step, so frames holds the frames already played: 199 still reads minute 0 and 200 reads
// minute 1.
TEST(MatchClock, HalfLastsNineThousandFramesAndReadsMinutes) {
  kvtest::reset_match_world();
  start_half(0);
  EXPECT_EQ(g_match_clock.frames_left, 9000);
  EXPECT_EQ(frames_per_minute(0), 200);
  EXPECT_EQ(frames_per_minute(4), 15);
  int frames = 0;
  std::int32_t minute = 0, second = 0;
  while (g_match_clock.time_elapsed == 0) {
    EXPECT_EQ(match_minute(), frames / 200) << frames;
    run_stoppage_time();
    ++frames;
    // A frame is worth 0.3 seconds at 200 frames a minute. With one frame left 8999 have run,
    // which is 44:59.7 and reads as 44:59.
    if (g_match_clock.frames_left == 1) {
      clock_reading(minute, second);
      EXPECT_EQ(minute, 44);
      EXPECT_EQ(second, 59);
    }
  }
  EXPECT_EQ(frames, 9000);
  EXPECT_EQ(match_minute(), 45);
  EXPECT_EQ(clock_reading(minute, second), 0);
  EXPECT_EQ(minute, 44);  // the display stops at 44:59
  EXPECT_EQ(second, 59);
  EXPECT_EQ(g_match_clock.added_time_fixed, 1);
  // Extra time shows its end minute with seconds 0.
  start_half(2);
  g_match_clock.frames_left = 0;
  clock_reading(minute, second);
  EXPECT_EQ(minute, 15);
  EXPECT_EQ(second, 0);
}

TEST(MatchClock, LengthSettingScalesPeriods) {
  kvtest::reset_match_world();
  // Length 1 doubles the frames of a minute from 200 to 400, so 45 minutes take 18000. Period 1
  // starts at minute 45 and reads 46 after 400 frames.
  start_half(1, 1);
  EXPECT_EQ(g_match_clock.frames_left, 18000);
  EXPECT_EQ(frames_per_minute(1), 400);
  EXPECT_EQ(match_minute(), 45);
  for (int i = 0; i < 400; ++i) run_stoppage_time();
  EXPECT_EQ(match_minute(), 46);
  // Back at length 0, 15 minutes of 200 frames make 3000. This length also governs the
  // period_end_frame checks below.
  start_half(3, 0);
  EXPECT_EQ(g_match_clock.frames_left, 3000);
  EXPECT_EQ(g_match_clock.start_minute, 105);
  EXPECT_EQ(period_end_frame(0, 0), 9000);
  EXPECT_EQ(period_end_frame(1, 9000), 45 * 200);
}

TEST(MatchClock, StoppagesAddTimeCappedAtNineMinutes) {
  kvtest::reset_match_world();
  start_half(0);
  EXPECT_EQ(g_match_clock.added_time, 120);
  advance_match_clock(6);  // a throw-in: 10 frames per unit at the shortest length
  EXPECT_EQ(g_match_clock.added_time, 180);
  for (int i = 0; i < 400; ++i) advance_match_clock(7);
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    // Fixing the added time may overwrite the piled-up value, so it is saved here and put back for
    // the next seed.
    const std::int16_t piled = g_match_clock.added_time;
    set_match_random_state(seed);
    // Less than one minute of 200 frames is left and the added time is open again, so the loop
    // steps the clock until it is fixed. The test on frames_left keeps the loop finite.
    g_match_clock.frames_left = 150;
    g_match_clock.added_time_fixed = 0;
    while (!g_match_clock.added_time_fixed && g_match_clock.frames_left > 0) run_stoppage_time();
    EXPECT_LE(g_match_clock.added_time, 9 * 200) << seed;
    g_match_clock.added_time = piled;
  }
}

// The referee's bytes 19 and 20 spread the added time: none by default,
// up to double or nothing with the widest spread, and a home-bias spread of
// 99 leaves no room for the home lean.
TEST(MatchClock, RefereeSpreadsMoveTheAddedTime) {
  kvtest::reset_match_world();
  start_half(0);
  EXPECT_EQ(match_official_traits(0)[kTraitAddedTimeSpread], 0);
  g_match_clock.added_time = 990;
  compute_added_time();
  EXPECT_EQ(g_match_clock.added_time, 990);
  g_match_officials.traits[0][kTraitAddedTimeSpread] = 99;
  bool moved = false;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    set_match_random_state(seed);
    // compute_added_time changes added_time in place. Without this line the spreads of successive
    // seeds would compound, and the range of 990 plus or minus 990 would no longer hold.
    g_match_clock.added_time = 990;
    compute_added_time();
    EXPECT_GE(g_match_clock.added_time, 0) << seed;
    EXPECT_LE(g_match_clock.added_time, 1980) << seed;
    moved = moved || g_match_clock.added_time != 990;
  }
  // The bounds above would also hold if the spread did nothing, so at least one seed must move the
  // value.
  EXPECT_TRUE(moved);
  g_match_officials.traits[0][kTraitAddedTimeSpread] = 0;
  g_match_officials.traits[0][kTraitHomeBiasSpread] = 99;
  g_match_settings.home_advantage = 1;
  g_match_settings.referee_bias = 40;
  g_match_clock.added_time = 990;
  compute_added_time();
  EXPECT_EQ(g_match_clock.added_time, 990);
}

// A ball at rest in the middle, time up, nothing pending.
void time_up_at(float x, float z) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  // Starting the period refills the clock, so the time left and the added time are zeroed only
  // afterwards.
  start_half(0);
  g_match_clock.frames_left = 0;
  g_match_clock.added_time = 0;
  kvtest::place_ball(x, -28.0f, z);
  // A previous position equal to the current one means that the ball crossed no line in the last
  // frame.
  g_ball.prev_x = x;
  g_ball.prev_z = z;
}

TEST(MatchClock, PeriodEndDecisions) {
  struct Case {
    const char* name;
    float x, z;
    std::function<void()> setup;
    bool ends;
  };
  // The goal kick and the corner share one ball position and differ only in the last touch: player
  // 8 belongs to side 0, which attacks +x, and player 15 to side 1, which defends that end.
  const Case cases[] = {
      {"time left", 0, 0, [] { g_match_clock.frames_left = 5; }, false},
      {"added time left", 0, 0, [] { g_match_clock.added_time = 3; }, false},
      {"advantage running", 0, 0, [] { g_match_players.state.foul.called.advantage_timer = 20; }, false},
      {"goal kick", 14000, 3000, [] { g_ball_play.touch_ids[0] = 8; }, true},
      {"corner", 14000, 3000, [] { g_ball_play.touch_ids[0] = 15; }, false},
      {"dead ball state 12", 0, 0, [] { g_ball.state = 12; }, true},
      {"loose ball in a penalty area", 10000, 0, [] {}, false},
      {"keeper holding", 2000, 0, [] { g_ball_play.keeper_ball_flag = 1; }, false},
      {"ball crossed the third line", 4000, 0,
       [] {
         // Side 0 brings the ball forward, from -4600 to -4400 in one frame. These values replace
         // the position given to time_up_at.
         g_ball_play.touch_ids[0] = 5;
         g_ball.prev_x = -4600.0f;
         g_ball.m.x = -4400.0f;
       },
       true},
  };
  for (const Case& c : cases) {
    time_up_at(c.x, c.z);
    // The setup must follow time_up_at, whose world reset would wipe its change.
    c.setup();
    EXPECT_EQ(time_up_decision(), c.ends) << c.name;
  }
}

TEST(MatchClock, PeriodEndsAtTheLatestTwoMinutesAfterTimeUp) {
  time_up_at(10000.0f, 0.0f);  // a loose ball in a penalty area makes the referee wait
  int frames = 1;
  while (!time_up_decision()) ++frames;
  // The loop counts 3600 refusals, so the deciding call is number 3601.
  EXPECT_EQ(frames, 60 * 60 + 1);  // waiting ends after 60 seconds
  time_up_at(2000.0f, 0.0f);
  g_ball_play.ball_controller = 3;
  g_match_players.slots[3].speed = 0;
  g_ball_play.touch_ids[0] = 3;
  g_ball_play.touch_ids[1] = 3;
  g_match_clock.wait_frames = 0;
  frames = 1;
  while (!time_up_decision()) {
    // Zeroing both counters after each refusal keeps the shorter waits from running out, so only
    // the overall limit can end the loop: 7200 refusals, then the decision on call 7201.
    g_match_clock.wait_frames = 0;
    g_match_clock.buildup_frames = 0;
    ++frames;
  }
  EXPECT_EQ(frames, 120 * 60 + 1);
}

TEST(MatchClock, CheckPeriodEndSwitchesToTheEndSituation) {
  time_up_at(0.0f, 0.0f);
  // Ball state 12 ends the period at once in the decision table above, so a single call is enough
  // here.
  g_ball.state = 12;
  kvtest::CallLog log;
  kvtest::OutputRecorder rec;
  EXPECT_EQ(check_period_end(), 1);
  EXPECT_EQ(get_game_state(1), 10);
  EXPECT_GE(rec.find({kvtest::Out::kCloseHighlightScenes}), 0);
}

}  // namespace
