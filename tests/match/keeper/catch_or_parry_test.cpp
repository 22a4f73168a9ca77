// Whether the keeper holds the ball his hands meet or must parry it, at
// both rates: a penalty and the late dives are always parried, a quick
// fast ball too, a stretched dive whose hands are off the ball; otherwise
// his catch limit grows with the time he has had to see the ball (a shot's
// counted up to 80 frames) and falls on a wet pitch. A diving keeper's run
// cuts his clock before he chooses.
#include <gtest/gtest.h>

#include <string>

#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_saves.h"
#include "match/motion/motion_geometry.h"

namespace {

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kBallX = -11000.0f;    // well off his line
// Handling 70 rescales to 62 above 20: grade 2, a quick ball within 30
// frames; no fumble roll for hands this sure.
constexpr std::uint32_t kHandling = 70;

class CatchOrParry : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(5150, GetParam().fps_kind); }
  void TearDown() override {
    g_pitch_condition.pitch_condition_bits = 0;
    kvtest::reset_motion_world();
  }

  struct Ball {
    std::uint16_t state = 4;
    std::int32_t speed = 0;
    int clock = 0;  // frames at 60 Hz since the last touch
  };

  // The keeper (standing, so no fumble) playing `motion`, the ball coming
  // at him from the shooter.
  static MatchPlayer& set_up(std::uint16_t motion, const Ball& b, std::uint32_t roll) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kBallX - 200.0f, .z = 0.0f, .facing = 0, .speed = 0, .motion = motion});
    kvtest::give_humanoid_body(k);
    kvtest::set_squad_ability(k.team & 1, k.squad_slot, 6, 21, kHandling);
    kvtest::place_moving_ball(kBallX, -300.0f, 0.0f, 0x8000, b.speed);
    record_ball_touch(kShooter);
    g_ball.state = b.state;
    g_ball_play.ball_owner = 0;
    g_ball_play.ball_controller = 0;
    g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(b.clock));
    set_match_random_state(700 + roll);
    return k;
  }
};

TEST_P(CatchOrParry, TheBallIsParriedOnlyWhereTheRulesSay) {
  struct Case {
    const char* what;
    std::uint16_t motion;
    Ball ball;
    bool wet;
    bool parried;
  };
  const Case cases[] = {
      {"a penalty, however slow", 0, {9, 0x1000, 100}, false, true},
      {"a late dive, however slow", 618, {4, 0x1000, 100}, false, true},
      {"the last late dive", 627, {11, 0x1000, 100}, false, true},
      {"a quick ball at 0x3000", 0, {4, 0x3000, 10}, false, true},
      {"a quick ball, the last frame of 32 - grade", 0, {4, 0x3000, 29}, false, true},
      {"a ball of 0x3000 just after it", 0, {4, 0x3000, 31}, false, false},
      {"a quick slow ball", 0, {4, 0x2000, 10}, false, false},
      {"a quick ball beyond every limit", 0, {4, 0x4000, 0}, false, true},
      {"a shot's clock counts up to 80 frames", 0, {4, 31200, 200}, false, true},
      {"a loose ball's clock counts on", 0, {11, 31200, 200}, false, false},
      {"a ball he has seen a second, dry", 0, {11, 20000, 60}, false, false},
      {"the same ball on a wet pitch", 0, {11, 20000, 60}, true, true},
      {"a fast ball seen a second", 0, {11, 26500, 60}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t roll = 0; roll < 8; ++roll) {
      MatchPlayer& k = set_up(c.motion, c.ball, roll);
      g_pitch_condition.pitch_condition_bits = c.wet ? 1 : 0;
      g_contact_scratch.parry_x = 0.0f;
      EXPECT_EQ(keeper_must_parry(&k), c.parried) << "roll " << roll;
    }
  }
}

// The stretched dives hold a ball only when the hands (the bone point last
// computed) are within 24 of it in the ground plane; a ball over the limit
// keeps its point for the parry.
TEST_P(CatchOrParry, AStretchedDiveHoldsOnlyABallAtItsHands) {
  struct Case {
    std::uint16_t motion;
    float hands_off;  // ground distance of the hands from the ball
    bool parried;
  };
  const Case cases[] = {{963, 30.0f, true}, {963, 10.0f, false}, {975, 25.0f, true},
                        {975, 0.0f, false}, {964, 30.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.motion) + " hands " + std::to_string(c.hands_off));
    MatchPlayer& k = set_up(c.motion, {11, 0x2000, 90}, 0);
    g_bone_world_position.x = g_ball.prediction.x[0] + c.hands_off;
    g_bone_world_position.y = g_ball.prediction.y[0];
    g_bone_world_position.z = g_ball.prediction.z[0];
    EXPECT_EQ(keeper_must_parry(&k), c.parried);
  }
  MatchPlayer& k = set_up(0, {11, 30000, 30}, 0);
  g_contact_scratch.parry_x = 0.0f;
  ASSERT_TRUE(keeper_must_parry(&k));
  EXPECT_EQ(g_contact_scratch.parry_x, g_ball.prediction.x[0]);
}

// A keeper flying at the ball loses speed / 1024 + 2 frames of his clock
// before he chooses: the ball he would hold standing becomes a quick ball
// he parries at 8192.
TEST_P(CatchOrParry, ADivingKeepersRunCutsHisClockBeforeHeChooses) {
  for (const std::int32_t run : {0, 8192}) {
    SCOPED_TRACE(run);
    MatchPlayer& k = set_up(0, {4, 0x3000, 36}, 0);
    k.speed = run;
    const bool parried = keeper_dive_deflect(&k, 0x4000, 0, 4);
    EXPECT_EQ(parried, run != 0);
    EXPECT_EQ(g_ball_play.ball_controller == kKeeper, run == 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, CatchOrParry, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
