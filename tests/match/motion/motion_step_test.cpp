// The motion-driven step: root steps follow the travel data (direction by
// mode, speed share, odd-frame mean, blend), the per-motion speed change
// limits, the no-root-step group, the rule table samples and the travel to
// the key frame.
#include <gtest/gtest.h>

#include "match/actions/shared/turn_motions.h"
#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "movement_world.h"
#include "core/memory_area.h"

namespace {

// A spare id whose travel steps the test writes: pairs (direction, share).
constexpr MotionId kAuthored = 17;

class MotionStepTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_movement_world(GetParam());
    p = &kvtest::standing_figure(5, 0, 0, 0);
  }
  void TearDown() override { kvtest::reset_movement_world(0); }
  MotionPlayer& motion() { return *motion_player_of(*p); }
  void play(MotionId id, float frame) {
    set_motion(&motion(), id, 0);
    motion().frame = frame;
  }
  // Replaces the travel steps of kAuthored with the given pairs.
  void author(std::initializer_list<TravelStep> pairs) {
    const std::int32_t length = motion_length(kAuthored);
    const std::size_t n = static_cast<std::size_t>(length / 2 + 1);
    auto* steps = static_cast<TravelStep*>(heap_malloc_in(1, n * sizeof(TravelStep)));
    ASSERT_NE(steps, nullptr);
    std::size_t i = 0;
    for (const TravelStep& s : pairs) steps[i++] = s;
    for (; i < n; ++i) steps[i] = TravelStep{};
    g_motion_table.travel_steps[kAuthored] = arena_addr(steps);
  }
  std::int32_t a(std::int32_t per_60hz) const { return static_cast<std::int32_t>(per_60hz * g_motion_table.base_rate); }
  MatchPlayer* p = nullptr;
};

std::string rate_name(const ::testing::TestParamInfo<int>& info) { return info.param ? "At50" : "At60"; }
INSTANTIATE_TEST_SUITE_P(Rates, MotionStepTest, ::testing::Values(0, 1), rate_name);

TEST_P(MotionStepTest, DirectionModesFollowTheTravelData) {
  author({{16, 255}, {16, 255}});
  play(kAuthored, 0);
  p->facing = 0x1000;
  p->move_angle = 0x7000;
  p->move_speed = 0;
  apply_motion_root_step(p, 0, 1, 0, 0);
  EXPECT_EQ(p->move_angle, 0x7000);  // mode 0 leaves it
  apply_motion_root_step(p, 1, 1, 0, 0);
  EXPECT_EQ(p->move_angle, 0x2000);  // facing + 16 x 256
  EXPECT_EQ(p->run_base_angle, 0x2000);
  motion().mirror = 1;
  apply_motion_root_step(p, 1, 1, 0, 0);
  EXPECT_EQ(p->move_angle, 0x0000);
  motion().mirror = 0;
  p->move_angle = 0x4000;
  apply_motion_root_step(p, 128, 1, 0x0400, 0);
  EXPECT_EQ(p->move_angle, 0x4c00);  // + l - offset
  p->move_angle = 0x4000;
  p->facing = 0;
  apply_motion_root_step(p, 255, 1, 0, 0);  // the facing follows, 3072 at most
  EXPECT_EQ(p->facing, 3072 * 60 / g_sim_rate.sim_fps);
}

TEST_P(MotionStepTest, SpeedTargetsAndLimits) {
  author({{0, 255}, {0, 255}, {0, 127}, {0, 0}, {0, 255}, {0, 255}, {0, 255}, {0, 255}});
  // Full share: the target is the move speed; a plain motion moves 1024 a
  // 60 Hz frame toward it.
  play(kAuthored, 0);
  p->move_speed = 4000;
  p->speed = 0;
  apply_motion_root_step(p, 0, 1, 0, 0);
  EXPECT_EQ(p->speed, a(1024));
  // Blend 5 with a target of 4000 and a speed of 2000 aims at 3000.
  p->speed = 2000;
  apply_motion_root_step(p, 0, 1, 0, 5);
  EXPECT_EQ(p->speed, 3000);
  // On an odd frame whose next pair has share 0 the target is the half.
  play(kAuthored, 5);
  p->speed = 0;
  p->move_speed = 2560;
  apply_motion_root_step(p, 0, 1, 0, 0);
  EXPECT_EQ(p->speed, 2560 * 128 / 256 / 2);
  // A share of 0 is a target of 0.
  play(kAuthored, 6);
  p->speed = 500;
  apply_motion_root_step(p, 0, 1, 0, 0);
  EXPECT_EQ(p->speed, 0);
}

TEST_P(MotionStepTest, ChangeLimitsByMotion) {
  // Motion 193 approaches 3000 from 0 by 512 a 60 Hz frame.
  play(193, 0);
  p->move_speed = 3000;
  p->speed = 0;
  apply_motion_root_step(p, 0, 1, 0, 0);
  EXPECT_EQ(p->speed, a(512));
  // A moving-set motion takes the target at once before its key frame ...
  ASSERT_TRUE(motion_is_moving(10));
  play(10, 0);
  p->move_speed = 4000;
  p->speed = 0;
  const std::int32_t target = 4000 * (motion_travel_step(10, 0).speed_fraction + 1) / 256;
  apply_motion_root_step(p, 0, 1, 0, 0);
  EXPECT_EQ(p->speed, target);
  // ... and after it changes by at most 1024.
  play(10, static_cast<float>(motion_key_frame(10) + 2));
  p->speed = 0;
  apply_motion_root_step(p, 0, 1, 0, 0);
  EXPECT_LE(p->speed, a(1024));
}

TEST_P(MotionStepTest, NoRootStepGroupLeavesTheFigureAlone) {
  for (MotionId id : {17, 43, 51, 199, 692, 1100}) {
    play(id, 4);
    p->speed = 1234;
    p->move_speed = 4000;
    p->move_angle = 0x1111;
    player_motion_step(p);
    EXPECT_EQ(p->speed, 1234) << id;
    EXPECT_EQ(p->move_angle, 0x1111) << id;
  }
}

TEST_P(MotionStepTest, RuleSamples) {
  // 1: the move speed clamped into the jog band, then the root step.
  play(1, 0);
  p->move_speed = 100;
  player_motion_step(p);
  EXPECT_EQ(p->move_speed, 3328);
  // 955: slows by 1024 with no root step.
  play(955, 0);
  p->speed = 3000;
  p->move_angle = 0x2222;
  player_motion_step(p);
  EXPECT_EQ(p->speed, 1976);
  EXPECT_EQ(p->move_angle, 0x2222);
  // 104: the move speed at most 4352 - 12k, mode 0 keeps the move angle.
  play(104, 2);
  p->fatigue = 10;
  p->move_speed = 6000;
  player_motion_step(p);
  EXPECT_EQ(p->move_speed, 4352 - 120);
  EXPECT_EQ(p->move_angle, 0x2222);
  // 106: clamped into the run band with the root step along the facing.
  play(106, 2);
  p->fatigue = 0;
  p->facing = 0x3000;
  p->move_speed = 0;
  player_motion_step(p);
  EXPECT_EQ(p->move_speed, 4352);
  EXPECT_EQ(p->move_angle, 0x3000);
}

TEST_P(MotionStepTest, TravelToTheKeyFrame) {
  // A motion outside the moving set: frames to cover plus one, in 256ths.
  ASSERT_FALSE(motion_is_moving(53));
  ASSERT_GT(motion_key_frame(53), 0);
  const float r = g_motion_table.base_rate;
  const std::int32_t plain = motion_travel_to_key_frame(53, 0.0f, 99.0f, r);
  EXPECT_EQ(plain, (static_cast<int>((static_cast<float>(motion_key_frame(53)) + r / 2) / r) + 1) * 256);
  EXPECT_EQ(largest_travel_step(), 256);
  // A moving motion sums the shares (s + 1) of the frames it passes.
  const std::int32_t moving = motion_travel_to_key_frame(10, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(moving, (motion_key_frame(10) + 1) * (motion_travel_step(10, 0).speed_fraction + 1));
  EXPECT_EQ(largest_travel_step(), motion_travel_step(10, 0).speed_fraction + 1);
  // A step of 0 stops after the cap instead of looping for ever.
  EXPECT_GT(motion_travel_to_key_frame(10, 0.0f, 0.0f, 0.0f), 0);
}

TEST_P(MotionStepTest, TurnRatesSpreadOverTheRestOfTheMotion) {
  play(107, 0);
  p->facing = 0;
  const std::uint16_t step = set_turn_rate_for_motion(p, 0x4000);
  EXPECT_EQ(step, p->turn_step);
  const float rest = static_cast<float>(motion_length(107) - 2);
  const int frames = static_cast<int>((rest + g_motion_table.base_rate / 2) / g_motion_table.base_rate);
  EXPECT_EQ(step, 0x4000 / frames);
  // Near the end at least two frames remain.
  motion().frame = static_cast<float>(motion_length(107));
  EXPECT_EQ(set_turn_rate_for_motion(p, 0x4000), 0x4000 / 2);
}

// Every motion id's rule, as the step and the per-motion update apply it,
// over a grid of figure states (frames about the key frame and window, on the
// ground and in the air, in and out of a run-up, on the ball or not, dry and
// wet): the outcomes hashed and pinned per rate, so the rules keep their
// behaviour whatever shape their code takes.
std::uint64_t rule_outcomes(MatchPlayer* p, void (*step)(MatchPlayer*)) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<std::uint8_t>(v >> (8 * i));
      h *= 1099511628211ull;
    }
  };
  MotionPlayer& mp = *motion_player_of(*p);
  const MatchPlayer figure = *p;
  const MotionPlayer motion = mp;
  struct Situation {
    std::uint16_t action_state, sub_state;
    bool owner, airborne;
    std::uint8_t weather;
  } const situations[] = {{0, 0, false, false, 0},  {26, 2, false, false, 0},  {157, 146, true, true, 0},
                          {0, 0, true, false, 1}};
  for (int id = 0; id < kFirstCompositeMotion; ++id) {
    for (const Situation& c : situations) {
      for (float frame : {0.0f, 5.0f, 11.0f, 18.0f, 24.0f, 33.0f, 45.0f, 70.0f}) {
        *p = figure;
        mp = motion;
        mp.motion_id = static_cast<std::uint16_t>(id);
        mp.frame = frame;
        mp.mirror = frame > 20.0f ? 1 : 0;
        p->action_state = c.action_state;
        p->sub_state = c.sub_state;
        p->run_up_frame = 20;
        p->y = c.airborne ? -120.0f : 0.0f;
        p->fatigue = 6;
        p->move_speed = 5100;
        p->speed = 3300;
        p->facing = 0x1200;
        p->move_angle = 0x3400;
        p->wanted_angle = 0x9000;
        p->stored_direction = 0x8800;
        p->turn_step = 300;
        p->aim_angle_b = frame > 20.0f ? 40 : 10;
        g_ball_play.ball_owner = c.owner ? p->id : 0;
        g_match_environment.weather_kind = c.weather;
        step(p);
        for (std::int64_t v : {std::int64_t{p->move_speed}, std::int64_t{p->speed}, std::int64_t{p->move_angle},
                               std::int64_t{p->facing}, std::int64_t{p->turn_step}, std::int64_t{p->run_base_angle},
                               std::int64_t{p->action_state}, std::int64_t{p->sub_state}, std::int64_t{mp.motion_id},
                               std::int64_t{p->wanted_angle}, std::int64_t{p->collision_class}})
          mix(v);
      }
    }
  }
  *p = figure;
  mp = motion;
  g_ball_play.ball_owner = 0;
  g_match_environment.weather_kind = 0;
  return h;
}

TEST_P(MotionStepTest, EveryMotionRuleKeepsItsOutcomes) {
  const std::uint64_t pinned_step[2] = {0x14bbd46e2c4dffbc, 0xf1093d41d5089e4c};
  const std::uint64_t pinned_update[2] = {0xadcc5005a78ee439, 0x92e68950fd16b3b6};
  const std::uint64_t step = rule_outcomes(p, player_motion_step);
  const std::uint64_t update = rule_outcomes(p, player_motion_update);
  EXPECT_EQ(step, pinned_step[GetParam()]) << std::hex << "0x" << step;
  EXPECT_EQ(update, pinned_update[GetParam()]) << std::hex << "0x" << update;
}

}  // namespace
