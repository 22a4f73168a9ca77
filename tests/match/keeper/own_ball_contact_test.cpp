// A player's own body against the ball he plays, at both rates: the player
// on the ball takes no part in the loose-ball pass however deep the ball
// lies in his body points, the last toucher is locked out of the contact
// check while his push's re-touch delay runs, and only a kicker whose
// strike missed (he lost the ball and offers his body only) knocks it off
// himself.
#include <gtest/gtest.h>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_contacts.h"
#include "match/motion/bone_query.h"

namespace {

using kvtest::kRates;
using kvtest::RateCase;

constexpr std::uint8_t kRunner = 9;
constexpr std::uint8_t kBodyOnly = 3;

class OwnBallContact : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(77, GetParam().fps_kind);
    reset_keeper_contact_state();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The runner with the ball slow at his pelvis, inside every reach of his
  // lower body; he touched it last.
  static MatchPlayer& runner_with_ball_in_body() {
    MatchPlayer& p =
        kvtest::place_scenario_player({.id = kRunner, .x = 2000.0f, .z = 0.0f, .facing = 0, .motion = 0});
    kvtest::give_humanoid_body(p);
    const BoneWorldPosition pelvis = figure_bone_position(p, 0);
    kvtest::place_moving_ball(pelvis.x + 4.0f, pelvis.y, pelvis.z, 0, 400);
    g_ball.prev_x = g_ball.m.x - 2.0f;
    g_ball.prev_y = g_ball.m.y;
    g_ball.prev_z = g_ball.m.z;
    record_ball_touch(kRunner);
    g_ball.state = 0;
    g_loose_ball.frames_since_touch = 1.0f;
    p.action_state = kActRunWithBall;
    kvtest::refresh_player_geometry();
    return p;
  }
  static bool ball_untouched(std::uint16_t direction, std::int32_t speed) {
    return g_ball.state == 0 && g_ball.m.direction == direction && g_ball.m.speed == speed;
  }
};

TEST_P(OwnBallContact, ThePlayerOnTheBallIsNeverKnockedOffItByHisOwnBody) {
  MatchPlayer& p = runner_with_ball_in_body();
  g_ball_play.ball_owner = kRunner;
  // Even offering his body only, as a kicker whose foot missed does.
  p.collision_class = kBodyOnly;
  for (int frame = 0; frame < 3; ++frame) loose_ball_contacts();
  EXPECT_TRUE(ball_untouched(0, 400)) << "state " << g_ball.state << " direction " << g_ball.m.direction;
}

TEST_P(OwnBallContact, TheLastToucherIsLockedOutWhileHisPushsDelayRuns) {
  MatchPlayer& p = runner_with_ball_in_body();
  // The push's re-touch delay, two frames at 60 scaled to the rate.
  g_ball.retouch_lock = static_cast<std::uint8_t>(scaled_frames(2));
  ASSERT_GT(g_ball.retouch_lock, 0) << "two frames at 60 scale to none at " << int(g_sim_rate.sim_fps);
  EXPECT_EQ(ball_contact_check(&p, 24, p.facing, 0, 0, 0, 1), 0);
  EXPECT_TRUE(ball_untouched(0, 400));
  g_ball.retouch_lock = 0;
  EXPECT_EQ(ball_contact_check(&p, 24, p.facing, 0, 0, 255, 1), 1) << "with the delay over the body reaches the ball";
}

TEST_P(OwnBallContact, AKickerWhoseStrikeMissedMeetsTheBallWithHisBody) {
  MatchPlayer& p = runner_with_ball_in_body();
  g_ball_play.ball_owner = 0;
  p.collision_class = kBodyOnly;
  loose_ball_contacts();
  EXPECT_EQ(g_ball.state, 11) << "the missed ball comes off his body";
}

INSTANTIATE_TEST_SUITE_P(Rates, OwnBallContact, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace
