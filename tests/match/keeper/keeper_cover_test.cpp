// The keeper's side-step at both rates: set at his point, he steps across
// (state 157) when the attacker in front of him shapes to shoot, and the
// step ends at the place he stepped to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_cover.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_step.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

namespace kf = keeper_fields;

// The resting state's phase of a keeper standing set at his point.
constexpr std::uint8_t kPhaseSet = 2;

constexpr std::uint8_t kKeeper = 1;     // side 0: his goal line at x = -13465
constexpr std::uint8_t kAttacker = 20;  // side 1
constexpr std::uint16_t kStrikeMotion = 10;

class KeeperCover : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(4242, GetParam().fps_kind);
    for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
    g_active_player_pair[0] = {};
    g_active_player_pair[1] = {};
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  int rate() const { return GetParam().fps_kind == 0 ? 60 : 50; }

  static MatchPlayer& keeper_at(float x, float z) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = x, .z = z, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    kf::keeper_look_angle_word(&k) = 0;  // he watches up the pitch
    kf::kept_x(&k) = static_cast<std::int32_t>(x);
    kf::kept_z(&k) = static_cast<std::int32_t>(z);
    kf::position_phase(&k) = kPhaseSet;  // set at his point
    return k;
  }
  // The ball at rest at (x, z), nobody's ball, last touched by the attacker.
  static void ball_at(float x, float z) {
    kvtest::place_ball_held_path(x, 0.0f, z, 0, 0);
    g_ball_play.ball_owner = 0;
    g_ball_play.touch_ids[0] = kAttacker;
    g_ball_play.landing_point_x = kNoPoint;
    g_loose_ball.frames_since_touch = 200.0f;
  }
  // Frames of play until he stands set within 160 of the point he keeps;
  // -1 when he is not set within the bound.
  static int frames_until_set(MatchPlayer& k, int bound) {
    for (int f = 1; f <= bound; ++f) {
      kvtest::run_scenario_frames(1);
      const float dx = k.x - static_cast<float>(kf::kept_x(&k)), dz = k.z - static_cast<float>(kf::kept_z(&k));
      if (k.action_state == kActKeeperPosition && kf::position_phase(&k) == kPhaseSet && dx * dx + dz * dz < 160.0f * 160.0f)
        return f;
    }
    return -1;
  }
};

// Entering his resting state away from his point, he gets to it and stands
// set there; when the ball is played across the pitch he leaves it and
// stands set again at the new point, on the ball's side of his goal.
TEST_P(KeeperCover, GetsToHisPointStandsSetAndFollowsTheBallAcross) {
  MatchPlayer& k = keeper_at(-13000.0f, -1500.0f);
  kf::position_phase(&k) = 0;
  // The attacker takes the ball and runs in with it toward the middle of the
  // goal while the keeper walks; it starts wide enough to stay on its side.
  MatchPlayer& q = kvtest::place_scenario_player({.id = kAttacker, .x = -3800.0f, .z = 3500.0f, .facing = 0x8000});
  g_active_player_pair[1].active = kAttacker;
  ball_at(-4000.0f, 3500.0f);
  kvtest::refresh_player_geometry();
  ASSERT_GT(frames_until_set(k, 6 * rate()), 0) << "never set at his point";
  const float first_z = k.z;
  EXPECT_GT(first_z, 0.0f) << "his point lies toward the ball's side";
  q.x = -3800.0f;
  q.z = -3500.0f;
  ball_at(-4000.0f, -3500.0f);
  ASSERT_GT(frames_until_set(k, 6 * rate()), 0) << "never set again after the ball moved";
  EXPECT_LT(k.z, 0.0f) << "his point lies toward the ball's side";
  EXPECT_GT(first_z - k.z, 400.0f) << "he crossed his goal with the ball";
  EXPECT_EQ(k.action_state, kActKeeperPosition);
}

// The attacker in front of him strikes: a keeper set on his line side-steps
// into state 157, and at the step's end keeps the place he stepped to and
// is back in the step's entry. Not striking, off his line, or with the ball
// already a shot, he does not.
TEST_P(KeeperCover, SideStepsAcrossWhenTheAttackerInFrontShapesToShoot) {
  struct Case {
    const char* name;
    std::uint16_t keeper_facing;
    float frame_share;  // of the strike's due frame; 0 before its window
    std::uint8_t ball_state;
    bool steps;
  };
  const Case cases[] = {
      {"striking in front of him", 0, 1.0f, 0, true},
      {"before the strike's window", 0, 0.0f, 0, false},
      {"turned away from him", 0x8000, 1.0f, 0, false},
      {"the ball already a shot", 0, 1.0f, kBallShot, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = keeper_at(-12500.0f, 0.0f);
    k.facing = c.keeper_facing;
    MatchPlayer& q = kvtest::place_scenario_player(
        {.id = kAttacker, .x = -9000.0f, .z = 0.0f, .facing = 0x8000, .action_state = kActMoveToTarget});
    kvtest::give_humanoid_body(q);
    g_active_player_pair[1].active = kAttacker;
    ball_at(-9120.0f, 0.0f);
    g_ball.state = c.ball_state;
    // The frame his strike is due at this rate.
    const auto due = static_cast<float>(frames_for_sim_rate(motion_key_frame(kStrikeMotion)));
    set_motion_at_frame(motion_player_of(q), kStrikeMotion, c.frame_share * due);
    kvtest::refresh_player_geometry();
    ASSERT_EQ(attacker_shot_imminent(&q, false), c.frame_share > 0.0f);
    // A frame of play: his resting state finds him at his point.
    kvtest::run_scenario_frames(1);
    const bool stepped = k.action_state == kActKeeperComeOut;
    EXPECT_EQ(stepped, c.steps);
    if (!c.steps) {
      EXPECT_EQ(k.action_state, kActKeeperPosition);
      continue;
    }
    EXPECT_EQ(k.action_state, kActKeeperComeOut);
    EXPECT_EQ(k.sub_state, kSideStepShuffle);
    // The step plays to its end and he settles where it took him.
    int frames = 0;
    while (k.sub_state == kSideStepShuffle && frames < 3 * rate()) {
      kvtest::run_scenario_frames(1);
      ++frames;
    }
    EXPECT_EQ(k.sub_state, 0) << "the side-step never ended";
    EXPECT_NEAR(static_cast<float>(kf::kept_x(&k)), k.x, 1.0f);
    EXPECT_NEAR(static_cast<float>(kf::kept_z(&k)), k.z, 1.0f);
  }
}

// The cross-step out of a run ends with his speed cut to 40 percent.
TEST_P(KeeperCover, TheCrossStepEndsWithHisSpeedCutTo40Percent) {
  MatchPlayer& k = keeper_at(-12500.0f, 0.0f);
  ball_at(-9000.0f, 0.0f);
  k.action_state = kActKeeperComeOut;
  k.sub_state = kSideStepCross;
  set_motion_at_frame(motion_player_of(k), 419, 0.0f);
  k.speed = 3000;
  k.wanted_angle = 0x1000;
  k.turn_step = 0x100;
  int frames = 0;
  std::int32_t before = k.speed;
  while (k.sub_state == kSideStepCross && frames < 3 * rate()) {
    before = k.speed;
    kvtest::run_scenario_frames(1);
    ++frames;
  }
  ASSERT_EQ(k.sub_state, 0);
  EXPECT_EQ(k.speed, before * 40 / 100);
  EXPECT_EQ(k.facing, 0x1000) << "he turned to the attacker on the way";
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperCover, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
