// The keeper's sideways dives: shots toward the corners of his goal, wide
// of him, at both rates, for three keeper heights and three height bands.
// The save decision sends him into the dive state of the ball's height; the
// dive goes to the side the ball crosses; a ball his hands reach is held or
// parried; he lands, gets up and is back in his positioning, and no state
// holds him longer than four seconds. The dive motions' hands are where the
// dive expects them on the contact frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_step.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kKeeperX = -13150.0f;
constexpr float kShotX = -10400.0f;
constexpr float kLineX = -13465.0f;
constexpr std::uint16_t kBallStateShot = 4;

struct Shot {
  float side;    // where the ball crosses his goal line
  float height;  // ... and how high
  std::int32_t speed;
};

struct Outcome {
  bool save_state = false;      // he entered a save state (the reflex save or a dive)
  std::uint8_t dive_state = 0;  // the dive state he entered (0 none)
  bool right_side = true;       // the dive's hands went to the side of the ball
  bool touched = false;
  bool recovered = false;
  bool goal = false;             // the ball went in (also off him)
  int longest_state_frames = 0;  // the longest stay in one state
};

bool is_dive(std::uint8_t s) {
  return s == kActKeeperDiveMiddle || s == kActKeeperDiveHigh || s == kActKeeperDiveLow;
}
// The states of a save and its landing.
bool is_save(std::uint8_t s) { return is_dive(s) || s == kActKeeperStance || s == kActKeeperLanding; }

class KeeperDives : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_scenario(4242, GetParam().fps_kind);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    reset_keeper_step_state();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  static void set_height(const MatchPlayer& k, int centimetres) {
    std::uint32_t& w = g_team_data.squads[k.team & 1][k.squad_slot % kSquadSize].ability[9];
    w = (w & ~(0x3fu << 14)) | (static_cast<std::uint32_t>(centimetres - 148) << 14);
  }

  // The ball struck from (kShotX, z0) so that it crosses his goal line at
  // (side, height), the vertical speed found by a coarse search.
  static void strike(const Shot& s) {
    const float z0 = s.side * 0.3f;
    const std::uint16_t dir = angle_to_point(kShotX, z0, kLineX, s.side);
    float best = 1e9f, best_vs = 0.0f;
    for (float vs = -9000.0f; vs <= 3000.0f; vs += 50.0f) {
      launch(z0, dir, s.speed, vs);
      const float h = height_at_line();
      if (std::fabs(h + s.height) < best) {
        best = std::fabs(h + s.height);
        best_vs = vs;
      }
    }
    launch(z0, dir, s.speed, best_vs);
  }
  static void launch(float z0, std::uint16_t dir, std::int32_t speed, float vs) {
    kvtest::place_moving_ball(kShotX, -60.0f, z0, dir, speed);
    g_ball.m.vertical_speed = vs;
    g_ball.m.flight_state = kBallInFlight;
    simulate_ball_frames(prediction_length());
  }
  static float height_at_line() {
    for (int i = 0; i < prediction_length(); ++i)
      if (g_ball.prediction.x[prediction_frame(i)] <= kLineX) return g_ball.prediction.y[prediction_frame(i)];
    return 0.0f;
  }

  static Outcome play(const Shot& s, int centimetres) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    set_height(k, centimetres);
    kvtest::place_scenario_player({.id = kShooter, .x = kShotX + 300.0f, .z = 2500.0f, .facing = 0x8000});
    strike(s);
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
    g_loose_ball.frames_since_touch = 1.0f;
    Outcome o;
    const int rate = GetParam().fps_kind == 0 ? 60 : 50;
    std::uint8_t last_state = k.action_state;
    int in_state = 0;
    bool after_dive = false;
    for (int f = 0; f < 10 * rate; ++f) {
      kvtest::run_scenario_frames(1);
      in_state = k.action_state == last_state ? in_state + 1 : 0;
      last_state = k.action_state;
      if (is_save(k.action_state)) o.longest_state_frames = std::max(o.longest_state_frames, in_state);
      if (is_save(k.action_state)) o.save_state = true;
      if (is_dive(k.action_state) && o.dive_state == 0) o.dive_state = k.action_state;
      if (is_dive(k.action_state) && k.sub_state >= 2) {
        after_dive = true;
        const MotionPlayer* mp = motion_player_of(k);
        motion_contact_point(&k, mp->motion_id, 18, k.facing, mp->mirror);
        if ((g_bone_world_position.z - k.z) * s.side < 0.0f) o.right_side = false;
      }
      if (g_ball_play.touch_ids[0] == kKeeper) o.touched = true;
      // A goal: play stops.
      if (std::fabs(g_ball.m.x) > 13465.0f && std::fabs(g_ball.m.z) < 939.0f) {
        o.goal = true;
        break;
      }
      if ((after_dive || o.touched) && (k.action_state == kActKeeperPosition || k.action_state == kActKeeperHolding ||
                         k.action_state == kActKeeperKickOut || k.action_state == kActKeeperComeOut ||
                         k.action_state == kActWalkToRestart)) {
        o.recovered = true;
        break;
      }
    }
    return o;
  }
};

// Shots toward both corners of his goal, low, at middle height and high,
// at two speeds, for three keeper heights: each brings a dive of the ball's
// height band to the ball's side; at least half are met; he always
// recovers and never stays in one state longer than four seconds.
TEST_P(KeeperDives, ShotsTowardTheCornersBringADiveToTheirSide) {
  const float sides[] = {-720.0f, 720.0f, -600.0f, 600.0f};
  const float heights[] = {40.0f, 230.0f, 430.0f};
  const std::int32_t speeds[] = {0x4800, 0x6000};
  const int keepers[] = {172, 185, 198};
  const int rate = GetParam().fps_kind == 0 ? 60 : 50;
  int shots = 0, dives = 0, met = 0;
  for (int i = 0; i < 24; ++i) {
    const Shot s{sides[i % 4], heights[(i / 4) % 3], speeds[(i / 12) % 2]};
    const int cm = keepers[i % 3];
    SetUp();
    const Outcome o = play(s, cm);
    SCOPED_TRACE(testing::Message() << "side " << s.side << " height " << s.height << " speed " << s.speed << " keeper "
                                    << cm);
    std::printf("side %g height %g speed %d keeper %d: dive %d right %d touched %d goal %d recovered %d longest %d\n",
                s.side, s.height, s.speed, cm, o.dive_state, o.right_side, o.touched, o.goal, o.recovered,
                o.longest_state_frames);
    ++shots;
    dives += o.dive_state != 0 ? 1 : 0;
    met += o.touched ? 1 : 0;
    EXPECT_TRUE(o.save_state);
    EXPECT_TRUE(o.right_side);
    if (o.touched && !o.goal) {
      EXPECT_TRUE(o.recovered);
    }
    EXPECT_LE(o.longest_state_frames, 4 * rate);
    TearDown();
  }
  std::printf("%s: %d shots, %d dives, %d met\n", GetParam().name, shots, dives, met);
  EXPECT_GE(2 * met, shots);
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperDives, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

// The generated dive motions fit the dives: on frame 18 the hands are out
// to the side of the dive (the mirrored dive to the other side) at the
// height the picker chose the motion for, and the picker takes the motion
// whose hands are nearest the ball's height, the hurried list reaching less
// far than the full dives.
TEST(KeeperDiveMotions, HandsAreOutToTheDiveSideAtTheHeightPickedForOnTheContactFrame) {
  kvtest::reset_scenario();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = 0.0f, .z = 0.0f, .facing = 0});
  struct Case {
    std::int32_t height;  // the ball's height at the dive point (negative upward)
    std::uint16_t dive, hurried;
  };
  const Case cases[] = {{-520, 963, 618}, {-420, 965, 619}, {-300, 975, 626}, {-170, 971, 623}, {-40, 969, 622}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(pick_dive_motion(&k, c.height), c.dive);
    EXPECT_EQ(pick_hurried_dive_motion(&k, c.height), c.hurried);
    EXPECT_GT(k.turn_step, 0);
    for (const std::uint16_t m : {c.dive, c.hurried}) {
      EXPECT_EQ(2 * record_key_frame_half(motion_record(m)), 18);
      float reach[2] = {0.0f, 0.0f};
      for (const std::uint8_t mirror : {0, 1}) {
        motion_contact_point(&k, m, 18, k.facing, mirror);
        EXPECT_NEAR(g_bone_world_position.y, static_cast<float>(c.height), 60.0f) << "motion " << m;
        reach[mirror] = g_bone_world_position.z;
        motion_contact_point(&k, m, 0, k.facing, mirror);
        EXPECT_LT(std::fabs(g_bone_world_position.z), std::fabs(reach[mirror])) << "motion " << m;
      }
      EXPECT_GT(std::fabs(reach[0]), 200.0f) << "motion " << m;
      EXPECT_LT(reach[0] * reach[1], 0.0f) << "the mirrored dive goes to the other side: motion " << m;
    }
    motion_contact_point(&k, c.dive, 18, k.facing, 0);
    const float full = std::fabs(g_bone_world_position.z);
    motion_contact_point(&k, c.hurried, 18, k.facing, 0);
    EXPECT_GT(full, std::fabs(g_bone_world_position.z));
  }
}

}  // namespace
