// The ball off the keeper's body in his reflex save (state 137), at both
// rates: each frame the save proposes the way the ball goes and its lift.
// A save straight at him sends it off his facing away from the ball's
// side, unless he stands in his goal mouth; the leaps at a high ball and
// under the bar lift a fast ball on.
#include <gtest/gtest.h>

#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kShooter = 20;
constexpr std::uint16_t kBallStateShot = 4, kBallStateLoose = 11;
constexpr int kChest = 6;
// Handling below 70: no parry is turned round the post.
constexpr std::uint32_t kHandling = 60;

class ReflexSaveContact : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(7373, GetParam().fps_kind); }
  void TearDown() override { kvtest::reset_motion_world(); }

  // Keeper 1 at x facing up the pitch in the save step playing `motion`
  // from `frame`, the shooter's ball at his chest coming at him at `speed`.
  static MatchPlayer& save_with_ball_at_chest(float x, std::uint16_t sub_state, std::uint16_t motion, float frame,
                                              std::int32_t speed, float vertical_speed) {
    MatchPlayer& k = kvtest::place_keeper_in_save(x, motion, sub_state);
    kvtest::set_squad_ability(k.team & 1, k.squad_slot, 6, 21, kHandling);
    k.speed = 0;
    set_motion_at_frame(motion_player_of(k), motion, frame);
    update_player_pose(&k);
    const BoneWorldPosition c = figure_bone_position(k, kChest);
    kvtest::place_ball_held_path(c.x, c.y, c.z, 0x8000, speed);
    g_ball.m.vertical_speed = vertical_speed;
    record_ball_touch(kShooter);
    g_ball.state = kBallStateShot;
    g_ball_play.ball_owner = 0;
    g_ball_play.ball_controller = 0;
    g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(20));
    return k;
  }
};

// Off the body in a save straight at him the ball leaves well wide of his
// facing; standing in his goal mouth it rebounds off him instead, and
// leaves nearer the way it came.
TEST_P(ReflexSaveContact, ASaveStraightAtHimSendsTheBallWideOfHisFacing) {
  struct Case {
    const char* what;
    float x;
    std::uint32_t least_gap, most_gap;  // of the ball's way off him and his facing (1/256 turn)
  };
  const Case cases[] = {{"in front of his goal mouth", -12900.0f, 20, 104}, {"in his goal mouth", -13300.0f, 0, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t roll = 0; roll < 8; ++roll) {
      MatchPlayer& k = save_with_ball_at_chest(c.x, static_cast<std::uint16_t>(KeeperSaveStep::kDive), 309, 30.0f,
                                               0x5000, 0.0f);
      set_match_random_state(40 + roll);
      keeper_state_137_update(&k);
      ASSERT_EQ(g_ball.state, kBallStateLoose) << "roll " << roll;
      const std::uint32_t off = angle_gap(g_ball.m.direction, k.facing);
      EXPECT_GE(off, c.least_gap) << "roll " << roll;
      EXPECT_LE(off, c.most_gap) << "roll " << roll;
    }
  }
}

// A fast ball off his body in the leap under the bar goes on upward; in a
// dive wide at a ball just off the ground it keeps a parry's lift.
TEST_P(ReflexSaveContact, TheLeapUnderTheBarLiftsAFastBallOn) {
  struct Case {
    std::uint16_t motion;
    bool lifted;
  };
  for (const Case c : {Case{329, true}, Case{325, false}, Case{318, false}}) {
    SCOPED_TRACE(c.motion);
    for (std::uint32_t roll = 0; roll < 8; ++roll) {
      MatchPlayer& k = save_with_ball_at_chest(-12900.0f, static_cast<std::uint16_t>(KeeperSaveStep::kReachOn),
                                               c.motion, 30.0f, 0x6000, 0.0f);
      set_match_random_state(80 + roll);
      keeper_state_137_update(&k);
      ASSERT_EQ(g_ball.state, kBallStateLoose) << "roll " << roll;
      EXPECT_EQ(g_ball.m.vertical_speed < -8000.0f, c.lifted) << "roll " << roll << " " << g_ball.m.vertical_speed;
    }
  }
}

// Standing through his reaction before he chooses his save (a shot struck
// three frames ago), the ball at his chest is not played; once in his save
// it comes off his body and his run turns after it.
TEST_P(ReflexSaveContact, TheBodyMeetsTheBallOnceHisReactionIsOver) {
  struct Case {
    const char* what;
    std::uint16_t sub_state;
    std::uint8_t reaction;  // frames of his reaction still to run
    int since;              // frames since the shot, at 60 Hz
    bool met;
  };
  const Case cases[] = {{"reacting", static_cast<std::uint16_t>(KeeperSaveStep::kChoose), 5, 3, false},
                        {"in the save", static_cast<std::uint16_t>(KeeperSaveStep::kDive), 0, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& k = save_with_ball_at_chest(-12900.0f, c.sub_state, 309, 30.0f, 0x5000, 0.0f);
    g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(c.since));
    k.wait_timer = c.reaction;
    k.move_angle = k.facing;
    set_match_random_state(77);
    keeper_state_137_update(&k);
    EXPECT_EQ(g_ball.state == kBallStateLoose, c.met);
    if (!c.met) continue;
    EXPECT_LT(angle_gap(k.move_angle, g_ball.m.direction), angle_gap(k.facing, g_ball.m.direction));
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, ReflexSaveContact, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
