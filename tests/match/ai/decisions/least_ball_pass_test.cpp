// A computer player on the ball whose task leaves his ball to the least ball
// play passes to a free team-mate ahead of him with a kick motion of the
// pass state, standing on the ball or running with it, at both rates; from a
// stand the ball reaches the team-mate.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

using kvtest::kRates;
using kvtest::RateCase;

constexpr std::uint8_t kPasser = 6, kMate = 8;
constexpr std::uint8_t kPassState = 8;
// The sub-states of the pass state that play a kick motion.
constexpr std::uint16_t kKickSubStates[] = {3, 4, 5, 6, 7, 9, 10};
// The defender in the passer's way stands beyond the team-mate and a little
// aside, far enough off that his closing down leaves the pass time to be
// played.
constexpr float kDefenderAhead = 5800.0f, kDefenderOut = 900.0f;
// The receiver has the ball when he owns it or it lies this near him.
constexpr float kReachedRadius = 300.0f;

struct PassCase {
  const char* what;
  bool must_reach;
  std::uint8_t state;
  std::uint16_t sub_state;
  std::int32_t speed;
  std::uint16_t motion;
  float mate_x, mate_z;
};

class PassStartFixture : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // Open play with the passer on the ball at the centre spot facing up the
  // pitch, the team-mate ahead, a defender in the passer's way to goal and
  // everybody else far out on the wings.
  static void place_scene(const PassCase& c) {
    kvtest::open_play_with_players_on_wings(11, GetParam().fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPasser, .speed = c.speed, .motion = c.motion, .action_state = c.state, .sub_state = c.sub_state});
    kvtest::place_scenario_player({.id = kMate, .x = c.mate_x, .z = c.mate_z});
    // A running passer has the ball rolling just ahead of him up the pitch.
    if (c.speed > 0) {
      p.move_speed = c.speed;
      kvtest::place_moving_ball(120.0f, kBallRestHeight, 0.0f, 0, c.speed);
    } else {
      kvtest::place_ball(60.0f, kBallRestHeight, 0.0f);
    }
    g_ball_play.ball_owner = kPasser;
    g_ball_play.touch_ids[0] = kPasser;
    kvtest::place_defender_in_way(p.x, p.z, kDefenderAhead, kDefenderOut);
    refresh_control_kinds();
    g_active_player_pair[0].active = kPasser;
    leave_to_least_play(p);
  }
  // A long-ball step with no handler of its own: the task table leaves his
  // ball to the least ball play.
  static void leave_to_least_play(MatchPlayer& p) {
    p.ai_task = kTaskLongBall;
    p.ai_subtask = 1;
  }
};

TEST_P(PassStartFixture, StandingAndRunningPasserKicksWithAMotion) {
  const PassCase cases[] = {
      {"standing, the mate straight ahead", true, 0, 0, 0, 0, 3000.0f, 0.0f},
      {"standing, the mate ahead and across", true, 0, 0, 0, 0, 2500.0f, 1200.0f},
      // The through ball from a run is met with a kick motion; it arrives
      // as fast as a pass to feet and runs on beyond the team-mate.
      {"running with the ball, the mate straight ahead", false, 1, 16, 4096, 555, 3500.0f, 0.0f},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " at " << GetParam().name);
    place_scene(c);
    bool kicked = false, reached = false;
    std::uint16_t kick_sub_state = 0;
    kvtest::run_match_frames_until(
        [&] {
          MatchPlayer& p = player_by_id(kPasser);
          if (!kicked && p.action_state == kPassState) {
            for (std::uint16_t s : kKickSubStates)
              if (p.sub_state == s) kicked = true;
            kick_sub_state = p.sub_state;
          }
          if (!kicked && p.ai_task == kTaskChoose) leave_to_least_play(p);
          const MatchPlayer& m = player_by_id(kMate);
          reached = g_ball_play.ball_owner == kMate || std::hypot(g_ball.m.x - m.x, g_ball.m.z - m.z) < kReachedRadius;
          return reached;
        },
        5 * g_sim_rate.sim_fps);
    EXPECT_TRUE(kicked) << "the passer never entered a kick sub-state of the pass (last " << kick_sub_state << ")";
    if (c.must_reach) {
      EXPECT_TRUE(reached) << "the ball stopped at " << g_ball.m.x << ", " << g_ball.m.z << ", owner "
                           << int(g_ball_play.ball_owner);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, PassStartFixture, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace
