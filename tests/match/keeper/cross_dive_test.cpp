// The sideways dive toward the crossing point (state 138): its generated
// dive motions meet their point on frame 12 at the height they are picked
// for, and at both rates the set-up picks the dive for a point close to him
// or far from him, the late dive when he is near and hurried, and lifts him
// no more than his spring allows; once he is down an attacker running into
// him meets his body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/save_choices.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

namespace kf = keeper_fields;

constexpr float kKeeperX = -13100.0f;  // keeper 1, side 0
constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint16_t kNear[5] = {968, 967, 977, 973, 974};
constexpr std::uint16_t kFar[5] = {964, 966, 976, 972, 970};
constexpr std::uint16_t kLate[5] = {621, 620, 627, 624, 625};

bool in(const std::uint16_t (&list)[5], std::uint16_t m) { return std::find(std::begin(list), std::end(list), m) != std::end(list); }

// The dive motions fit the sideways dive: the picker of each list takes the
// motion whose hands are nearest the point's height; on frame 12 (the key
// frame) the hands are out to the dive side at that height, the mirrored
// dive to the other side, nearer the body on frame 0; the dives close to
// the ball reach less far than the late ones, and those less than the dives
// at a far ball. Each dive's landing lies him down before it ends.
TEST(SidewaysDiveMotions, HandsMeetTheDivePointOnFrameTwelveAtThePickedHeight) {
  kvtest::reset_scenario();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = kvtest::place_scenario_player({.id = 1, .x = 0.0f, .z = 0.0f, .facing = 0});
  struct Case {
    std::int32_t height;  // negative upward
    std::uint16_t near, far, late;
  };
  const Case cases[] = {{-520, 968, 964, 621}, {-420, 967, 966, 620}, {-290, 977, 976, 627},
                        {-160, 973, 972, 624}, {-50, 974, 970, 625}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(pick_near_dive_motion(&k, c.height), c.near);
    EXPECT_EQ(pick_far_dive_motion(&k, c.height), c.far);
    EXPECT_EQ(pick_late_dive_motion(&k, c.height), c.late);
    float reach[3] = {};
    int i = 0;
    for (const std::uint16_t m : {c.near, c.late, c.far}) {
      SCOPED_TRACE(m);
      EXPECT_EQ(2 * record_key_frame_half(motion_record(m)), 12);
      float out[2] = {};
      for (const std::uint8_t mirror : {0, 1}) {
        motion_contact_point(&k, m, 12, k.facing, mirror);
        EXPECT_NEAR(g_bone_world_position.y, static_cast<float>(c.height), 50.0f);
        out[mirror] = g_bone_world_position.z;
        motion_contact_point(&k, m, 0, k.facing, mirror);
        EXPECT_LT(std::fabs(g_bone_world_position.z), std::fabs(out[mirror]));
      }
      EXPECT_LT(out[0] * out[1], 0.0f) << "the mirrored dive goes to the other side";
      reach[i++] = std::fabs(out[0]);
    }
    EXPECT_GT(reach[0], 150.0f);
    EXPECT_LT(reach[0], reach[1]);
    EXPECT_LT(reach[1], reach[2]);
  }
  for (const std::uint16_t landing : {985, 604, 987, 988, 990, 992, 993, 994, 996, 997}) {
    SCOPED_TRACE(landing);
    const int window_end = 2 * record_window_end_half(motion_record(landing));
    EXPECT_GT(window_end, 0);
    EXPECT_LT(window_end, motion_length(landing));
  }
}

class CrossDive : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(5151, GetParam().fps_kind); }
  void TearDown() override { kvtest::reset_motion_world(); }

  // Keeper 1 in state 138's set-up, his reaction over, diving for the point
  // `side` across his line at `height`, to the side whose hands reach it;
  // the shot held at that point at `speed`, struck long ago.
  static MatchPlayer& diver(float side, float height, bool hurried, std::int32_t speed) {
    MatchPlayer& k = kvtest::place_keeper_facing_up(kKeeperX, kActKeeperCrossDive, 0);
    k.sub_state = 0;
    k.wait_timer = 0;
    kf::dive_x(&k) = kKeeperX;
    kf::dive_z(&k) = side;
    kf::dive_height(&k) = -height;
    kf::dive_side(&k) = side > 0.0f ? 0 : 1;
    kf::hurried(&k) = hurried ? 1 : 0;
    kvtest::place_ball_held_path(kKeeperX, -height, side, 0x8000, speed);
    record_ball_touch(20);
    g_ball.state = kBallStateShot;
    g_loose_ball.frames_since_touch = 60.0f;
    return k;
  }
};

// The dive by the point's distance and his hurry: a point within 320 of him
// gets a dive close to the ball, a farther one the dive at a far ball,
// unless he is hurried within 560 of it, which gives the late dive. He is
// launched (sub-state 1) from frame 0 of it. The ground dives do not lift
// him; no dive lifts him faster than his spring allows.
TEST_P(CrossDive, TheDiveIsPickedByThePointsDistanceAndHisHurry) {
  struct Case {
    float side, height;
    bool hurried;
    const std::uint16_t (*list)[5];
  };
  const Case cases[] = {
      {250.0f, 50.0f, false, &kNear},   {-250.0f, 300.0f, false, &kNear}, {450.0f, 50.0f, false, &kFar},
      {-450.0f, 420.0f, false, &kFar},  {450.0f, 160.0f, true, &kLate},   {-250.0f, 50.0f, true, &kLate},
      {-700.0f, 160.0f, true, &kFar},   {700.0f, 520.0f, false, &kFar},
  };
  const float factor = static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " at " + std::to_string(c.height) + (c.hurried ? " hurried" : ""));
    MatchPlayer& k = diver(c.side, c.height, c.hurried, 0x2000);
    keeper_state_138_update(&k);
    ASSERT_EQ(k.action_state, kActKeeperCrossDive);
    EXPECT_EQ(k.sub_state, 1);
    const MotionPlayer* mp = motion_player_of(k);
    EXPECT_TRUE(in(*c.list, mp->motion_id)) << "motion " << mp->motion_id;
    EXPECT_LE(mp->frame, 1.0f);
    EXPECT_EQ(mp->mirror, kf::dive_side(&k));
    if (mp->motion_id == 970 || mp->motion_id == 974) {
      EXPECT_EQ(k.vy, 0.0f);
    }
    EXPECT_GE(k.vy * factor, -(5.0f * 100.0f + 512.0f) - 1.0f);
    EXPECT_LE(k.vy * factor, static_cast<float>(0xc00) + 1.0f);
  }
  // A point far above his reach hurries him into the highest late dive; it
  // lifts him, within his spring.
  MatchPlayer& k = diver(400.0f, 760.0f, false, 0x2000);
  keeper_state_138_update(&k);
  EXPECT_EQ(motion_player_of(k)->motion_id, 621);
  EXPECT_LT(k.vy, 0.0f);
  EXPECT_GE(k.vy * factor, -(5.0f * 100.0f + 512.0f) - 1.0f);
}

// Once he is down from the dive, an attacker running into him meets his
// body (he hurdles him or is put to the foul test); in the flight, or with
// the ball in his hands, nothing is tested.
TEST_P(CrossDive, AnAttackerRunningIntoHimMeetsHisBodyOnceHeIsDown) {
  struct Case {
    const char* what;
    std::uint16_t sub_state, motion;
    bool holds, met;
  };
  const Case cases[] = {{"landing", 3, 985, false, true},
                        {"in flight", 2, 964, false, false},
                        {"landing with the ball", 3, 964, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int met = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      kvtest::reset_keeper_scenario(seed, GetParam().fps_kind);
      MatchPlayer& k = kvtest::place_keeper_facing_up(kKeeperX + 1000.0f, kActKeeperCrossDive, c.motion);
      k.sub_state = c.sub_state;
      motion_player_of(k)->frame = 5.0f;
      kvtest::place_moving_ball(c.holds ? k.x : 0.0f, -28.0f, c.holds ? k.z : 3000.0f, 0, 0);
      if (c.holds) {
        record_ball_touch(1);
        g_ball_play.ball_owner = 1;
        g_ball_play.ball_controller = 1;
      }
      MatchPlayer& p = kvtest::place_scenario_player(
          {.id = 20, .x = k.x + 110.0f, .z = 20.0f, .speed = 6000, .motion = 17});
      kvtest::give_humanoid_body(p);
      p.facing = p.move_angle = angle_to_point(p.x, p.z, k.x, k.z);
      keeper_state_138_update(&k);
      met += p.action_state != 0 ? 1 : 0;
    }
    if (c.met) {
      EXPECT_GT(met, 0);
    } else {
      EXPECT_EQ(met, 0);
    }
  }
}

// Knocked out of the dive he is on the ground at once and turns on toward
// his dive side, slowing (no slower than a walk in the slowing step); when
// the motion has played out he rises to meet the loose ball, stopped after
// the slowing step.
TEST_P(CrossDive, KnockedOutOfTheDiveHeComesDownTurnsOnAndRises) {
  struct Case {
    const char* what;
    KeeperDiveStep step;
    std::uint8_t mirror;
    std::int32_t speed, speed_after;
    bool motion_over;
    std::int32_t speed_at_rise;
  };
  const Case cases[] = {
      {"knocked out", KeeperDiveStep::kKnockedOut, 0, 2000, 1860, false, 0},
      {"knocked out, mirrored", KeeperDiveStep::kKnockedOut, 1, 2000, 1860, false, 0},
      {"slowing", KeeperDiveStep::kKnockedOutSlowing, 0, 2000, 1900, false, 0},
      {"slowing to a walk", KeeperDiveStep::kKnockedOutSlowing, 1, 1050, 0x400, false, 0},
      {"knocked out, motion over", KeeperDiveStep::kKnockedOut, 0, 2000, 1860, true, 1860},
      {"slowing, motion over", KeeperDiveStep::kKnockedOutSlowing, 0, 2000, 1900, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& k = kvtest::place_keeper_facing_up(kKeeperX, kActKeeperCrossDive, 964);
    k.sub_state = static_cast<std::uint16_t>(c.step);
    k.y = -120.0f;
    k.speed = c.speed;
    k.facing = 0x1000;
    MotionPlayer* mp = motion_player_of(k);
    mp->frame = 20.0f;
    mp->mirror = c.mirror;
    if (c.motion_over) mp->played = kMotionPlayedToEnd;
    kvtest::place_moving_ball(0.0f, -28.0f, 3000.0f, 0, 0);
    keeper_state_138_update(&k);
    EXPECT_EQ(k.y, 0.0f);
    EXPECT_EQ(k.facing, c.mirror ? 0x1000 + 455 : 0x1000 - 455);
    if (!c.motion_over) {
      EXPECT_EQ(k.action_state, kActKeeperCrossDive);
      EXPECT_EQ(k.speed, c.speed_after);
      continue;
    }
    EXPECT_EQ(k.action_state, kActKeeperGroundBall);
    EXPECT_EQ(mp->motion_id, 678);
    EXPECT_EQ(k.speed, c.speed_at_rise);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, CrossDive, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
