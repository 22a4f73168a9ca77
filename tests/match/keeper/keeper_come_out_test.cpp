// The keeper off his line (state 157) at both rates: far from the ball he
// is back in his positioning at once, behind his goal line his target is
// held near the goal's centre line, and a shot struck from beyond his
// reaction range while he is sent out still brings a save.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/keeper_come_out.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_step.h"

namespace {

namespace kf = keeper_fields;

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr std::uint32_t kGoToTarget = 0x10000;
constexpr float kLineX = -13465.0f;

class KeeperComeOut : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(4242, GetParam().fps_kind);
    g_active_player_pair[0] = {};
    g_active_player_pair[1] = {};
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  int rate() const { return GetParam().fps_kind == 0 ? 60 : 50; }

  static MatchPlayer& keeper_out(float x, float z) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = x, .z = z, .facing = 0, .motion = 0, .action_state = kActKeeperComeOut});
    kvtest::give_humanoid_body(k);
    k.sub_state = 1;
    kf::keeper_look_angle_word(&k) = 0;
    return k;
  }
};

// Far from the ball and not commanded out, he goes back to his positioning
// within the frame; nearer, while his reaction runs, he goes on toward the
// point he keeps; with the command standing he stays out however far.
TEST_P(KeeperComeOut, FarFromTheBallHeIsBackInHisPositioningTheSameFrame) {
  struct Case {
    std::uint32_t command;
    float ball_x;
    std::uint8_t expected;
  };
  for (const Case c : {Case{0, -8500.0f, kActKeeperPosition}, Case{0, -10500.0f, kActKeeperComeOut},
                       Case{kGoToTarget, -8500.0f, kActKeeperComeOut}}) {
    SCOPED_TRACE(testing::Message() << c.command << " ball at " << c.ball_x);
    MatchPlayer& k = keeper_out(-12000.0f, 0.0f);
    kvtest::place_ball_held_path(c.ball_x, 0.0f, 0.0f, 0, 0);
    k.command_bits = c.command;
    kf::keeper_timer(&k) = 10;
    kf::kept_x(&k) = -11000;
    kf::kept_z(&k) = 0;
    g_ball.sim.x = -11000.0f;
    g_ball.sim.z = 0.0f;
    keeper_state_157_update(&k);
    EXPECT_EQ(k.action_state, c.expected);
  }
}

// Behind his goal line, the point he runs to is held within 683 of the
// goal's centre line, whichever side it lies.
TEST_P(KeeperComeOut, BehindHisGoalLineHisTargetIsHeldNearTheCentreLine) {
  for (const float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    MatchPlayer& k = keeper_out(-13560.0f, 300.0f * side);
    kvtest::place_ball_held_path(-12900.0f, 0.0f, 1800.0f * side, 0, 0);
    k.command_bits = kGoToTarget;
    g_ball.sim.x = -13300.0f;
    g_ball.sim.z = 2400.0f * side;
    keeper_state_157_update(&k);
    ASSERT_EQ(k.action_state, kActKeeperComeOut);
    EXPECT_EQ(kf::kept_z(&k), static_cast<std::int32_t>(683.0f * side));
    EXPECT_LE(std::fabs(k.target_z), 683.0f);
  }
}

// A keeper set in his positioning with the command to go to his target is
// sent off his line by a shot struck from beyond his reaction range; as the
// ball nears him he still goes into a save (the reflex save, a dive, or a
// near-ball save) before it crosses his line.
TEST_P(KeeperComeOut, AShotStruckFromBeyondHisReactionRangeStillBringsASave) {
  for (const float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    kvtest::reset_scenario(4242, GetParam().fps_kind);
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = -13150.0f, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    kvtest::place_scenario_player({.id = kShooter, .x = -9500.0f, .z = 600.0f * side, .facing = 0x8000});
    k.command_bits = kGoToTarget;
    kvtest::strike_through_line({.from_x = -9800.0f, .from_z = 200.0f * side, .line_x = kLineX, .side = 700.0f * side,
                                 .height = 230.0f, .speed = 0x6000, .lowest_vertical_speed = -16000.0f});
    record_ball_touch(kShooter);
    set_ball_state(kBallShot);
    g_loose_ball.frames_since_touch = 1.0f;
    bool save = false, came_out = false;
    for (int f = 0; f < 2 * rate() && !save && g_ball.m.x > kLineX; ++f) {
      kvtest::run_scenario_frames(1);
      const std::uint8_t s = k.action_state;
      came_out = came_out || s == kActKeeperComeOut;
      save = s == kActKeeperStance || s == kActKeeperDiveMiddle || s == kActKeeperDiveHigh || s == kActKeeperDiveLow ||
             s == kActKeeperCrossDive || s == kActKeeperMeet || s == kActKeeperLowPickUp || s == kActKeeperCatch ||
             s == kActKeeperBodySave || s == kActKeeperBodySaveOther || s == kActKeeperBodySaveLate ||
             s == kActKeeperRush || s == kActKeeperJump;
    }
    EXPECT_TRUE(save) << "state " << int(k.action_state) << " at " << k.x << ", " << k.z;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperComeOut, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
