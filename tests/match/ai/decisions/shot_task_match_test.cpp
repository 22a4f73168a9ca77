// The shot task in whole match frames: a computer attacker with the ball
// at the edge of the box, given the ball player's job and the shot task,
// presses the shot within a few seconds and the ball leaves
// him as a shot; the same seed plays the same frames twice, at both rates.
#include <gtest/gtest.h>

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"

namespace {

using kvtest::kRates;
using kvtest::RateCase;

constexpr std::uint8_t kStriker = 9, kKeeper = 12;
constexpr std::uint8_t kBallPlayerJob = 12;

struct ShotRun {
  bool task_set = false;
  bool pressed = false;  // the task's shot step ran
  bool shot = false;     // the ball left him struck at goal
  int frames = 0;
};

class ShotTaskMatch : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  static ShotRun play(std::uint32_t seed) {
    kvtest::open_play_with_players_on_wings(seed, GetParam().fps_kind);
    MatchPlayer& s = kvtest::place_scenario_player({.id = kStriker, .x = 10300.0f, .z = -400.0f});
    kvtest::place_scenario_player({.id = kKeeper, .x = 13000.0f, .z = 0.0f, .facing = 0x8000});
    kvtest::place_ball(10360.0f, kBallRestHeight, -400.0f);
    g_ball_play.ball_owner = kStriker;
    g_ball_play.touch_ids[0] = kStriker;
    s.action_state = kActRunWithBall;
    refresh_control_kinds();
    g_computer_players.skill_setting = MatchSettings{}.computer_skill;
    kvtest::refresh_player_geometry();
    ShotRun r;
    kvtest::run_match_frames_until(
        [&] {
          ++r.frames;
          // The ball player's job, as the job hand-out gives it to the side's
          // player on the ball, with the shot task.
          if (!r.task_set) {
            s.job = kBallPlayerJob;
            s.ai_task = kTaskShot;
            s.ai_subtask = 0;
            r.task_set = true;
          }
          if (r.task_set && s.ai_task == kTaskShot && s.ai_subtask == 12) r.pressed = true;
          const std::uint16_t st = g_ball.state;
          r.shot = g_ball_play.touch_ids[0] == kStriker && (st == kBallShot || st == kBallShotOnRun);
          return r.shot || get_game_state(1) != kSituationOpenPlay;
        },
        6 * g_sim_rate.sim_fps);
    return r;
  }
};

TEST_P(ShotTaskMatch, AttackerInFrontOfGoalShoots) {
  const ShotRun r = play(3);
  ASSERT_TRUE(r.task_set) << GetParam().name << " frames " << r.frames << " situation " << int(get_game_state(1));
  EXPECT_TRUE(r.pressed) << GetParam().name;
  EXPECT_TRUE(r.shot) << GetParam().name << " after " << r.frames << " frames";
  const kvtest::MatchSnapshot first = kvtest::capture_match();
  const ShotRun again = play(3);
  EXPECT_EQ(again.frames, r.frames);
  EXPECT_EQ(kvtest::first_difference(first, kvtest::capture_match()), "") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Rates, ShotTaskMatch, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace
