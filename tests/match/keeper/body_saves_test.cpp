// The keeper's saves at the body, at both rates: a ball struck at him so
// that it reaches the hands of his save motion on the frame they meet it.
// The catch on the run (136) holds a ball at his chest and goes on to the
// holding pose; the block (140) holds a slow ball at the body and gives up
// a dive point out of his reach; the stop (144) punches a ball rolled at
// him away from his goal. No save state holds him longer than its motion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/seed_scan.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/body_saves.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_step.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

namespace kf = keeper_fields;

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kKeeperX = -12950.0f;
constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint32_t kSeed = 2468;

struct Outcome {
  bool touched = false;
  bool held = false;
  bool goal = false;              // the ball went in (play stops)
  std::uint8_t end_state = 0;     // the state he was in when he left the save state
  int frames_in_state = 0;        // frames he spent in the save state
  float ball_vx_after = 0.0f;     // the ball's course along x once he touched it (+: away from his goal)
};

class KeeperBodySaves : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { reset(kSeed); }
  void reset(std::uint32_t seed) {
    kvtest::reset_keeper_scenario(seed, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  int rate() const { return GetParam().fps_kind == 0 ? 60 : 50; }

  // The keeper in the save state, facing up the pitch (+x), standing.
  static MatchPlayer& keeper_in(std::uint8_t state, std::uint16_t motion, float z = 0.0f) {
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = kKeeperX, .z = z, .facing = 0, .motion = 0});
    kvtest::give_humanoid_body(k);
    kvtest::set_body_height(k, 185);
    kvtest::place_scenario_player({.id = kShooter, .x = -9000.0f, .z = 2500.0f, .facing = 0x8000});
    k.facing = angle_to_point(k.x, k.z, k.x + 100.0f, k.z);
    k.wanted_angle = k.facing;
    k.move_angle = k.facing;
    kf::keeper_look_angle_word(&k) = k.facing;
    kf::keeper_motion(&k) = motion;
    k.action_state = state;
    k.sub_state = 0;
    return k;
  }

  // The ball struck down the pitch toward his goal so that it crosses x at
  // (z, height over the ground) after `frames` frames of 60 Hz.
  static void fire(float x, float z, float height, std::int32_t speed, float frames) {
    const float from_x = x + static_cast<float>(speed) / 256.0f * frames;
    kvtest::strike_through_line({.from_x = from_x, .from_z = z, .line_x = x, .side = z, .height = height,
                                 .speed = speed, .lowest_vertical_speed = -12000.0f});
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
  }

  Outcome play(MatchPlayer& k, std::uint8_t state, float since) {
    g_loose_ball.frames_since_touch = since;
    Outcome o;
    for (int f = 0; f < 5 * rate(); ++f) {
      kvtest::run_scenario_frames(1);
      const bool in_state = k.action_state == state;
      if (g_ball_play.touch_ids[0] == kKeeper && !o.touched) {
        o.touched = true;
        kvtest::run_scenario_frames(1);
        o.ball_vx_after = std::cos(static_cast<float>(g_ball.m.direction) * 3.14159265f / 32768.0f);
      }
      if (g_ball_play.ball_controller == kKeeper) o.held = true;
      if (std::fabs(g_ball.m.x) > 13465.0f && std::fabs(g_ball.m.z) < 939.0f) {
        o.goal = true;
        break;
      }
      if (!in_state) {
        o.end_state = k.action_state;
        break;
      }
      ++o.frames_in_state;
    }
    return o;
  }
};

// A slow ball at the catch's hands on its frame 16 is held, and he goes on
// to the holding pose; a ball a metre and a half wide of him is left, and he
// is back at his place or after the ball once the catch is over.
TEST_P(KeeperBodySaves, CatchOnTheRunHoldsABallAtItsHands) {
  MatchPlayer& k = keeper_in(kActKeeperCatch, 352);
  const KeeperContactPoint cp = keeper_contact_point(&k, 352, 16, k.facing, 0);
  fire(cp.x, cp.z, -cp.y, 0x2000, 16.0f);
  const Outcome o = play(k, kActKeeperCatch, 30.0f);
  EXPECT_TRUE(o.held);
  EXPECT_EQ(o.end_state, kActKeeperHolding);
  EXPECT_EQ(g_ball_play.ball_controller, kKeeper);

  SetUp();
  MatchPlayer& k2 = keeper_in(kActKeeperCatch, 352);
  const KeeperContactPoint wide = keeper_contact_point(&k2, 352, 16, k2.facing, 0);
  fire(wide.x, wide.z + 600.0f, -wide.y, 0x2000, 16.0f);
  const Outcome w = play(k2, kActKeeperCatch, 30.0f);
  EXPECT_FALSE(w.held);
  EXPECT_TRUE(w.goal || w.end_state != 0) << "he stays in the catch";
  EXPECT_LE(w.frames_in_state, 2 * rate());
}

// The block: a slow ball at the hands on the meeting frame is held and he
// ends with it in his hands (129); a dive point far out of his reach is
// given up at once for his positioning (130).
TEST_P(KeeperBodySaves, BlockHoldsASlowBallAndGivesUpOneOutOfReach) {
  MatchPlayer& k = keeper_in(kActKeeperBodySave, 939);
  const KeeperContactPoint cp = keeper_contact_point(&k, 940, 18, k.facing, 0);
  kf::dive_x(&k) = cp.x;
  kf::dive_z(&k) = cp.z;
  kf::dive_height(&k) = cp.y;
  fire(cp.x, cp.z, -cp.y, 0x2000, 18.0f);
  const Outcome o = play(k, kActKeeperBodySave, 40.0f);
  EXPECT_TRUE(o.touched);
  EXPECT_TRUE(o.held);
  EXPECT_EQ(o.end_state, kActKeeperHolding);
  EXPECT_LE(o.frames_in_state, 3 * rate());

  SetUp();
  MatchPlayer& far = keeper_in(kActKeeperBodySave, 939);
  kf::dive_x(&far) = far.x + 200.0f;
  kf::dive_z(&far) = 6000.0f;
  kf::dive_height(&far) = -100.0f;
  fire(far.x + 200.0f, 6000.0f, 100.0f, 0x3000, 20.0f);
  const Outcome g = play(far, kActKeeperBodySave, 40.0f);
  EXPECT_EQ(g.end_state, kActKeeperPosition);
  EXPECT_EQ(g.frames_in_state, 0);
  EXPECT_FALSE(g.touched);
}

// The stop: a ball rolled straight at him is punched on the run back up the
// pitch, away from his goal, for at least one of a spread of strike
// distances; whatever the distance he leaves the stop within its motion.
// Whether he punches or holds is drawn: the test takes the first seed from
// the fixture's whose spread brings a punch, and every seed tried keeps the
// stop within its motion.
TEST_P(KeeperBodySaves, StopPunchesABallRolledAtHimAwayFromHisGoal) {
  int punched = 0, tries = 0;
  const kvtest::SeedScan scan = kvtest::find_seed(kSeed, 10, rate(), "a punched stop", [&](std::uint32_t seed) {
    punched = 0;
    tries = 0;
    for (float lead = 14.0f; lead <= 34.0f; lead += 2.0f) {
      reset(seed);
      MatchPlayer& k = keeper_in(kActKeeperBodySaveOther, 610);
      // He runs up the pitch into the stop (motion 617, mirrored while he
      // faces the way he watches) at 3584: its foot reaches the dive point on
      // frame 20.
      KeeperContactPoint cp = keeper_contact_point(&k, 617, 20, k.facing, 1);
      cp.x += 3584.0f / 256.0f * 20.0f;
      kf::dive_x(&k) = cp.x;
      kf::dive_z(&k) = cp.z;
      kf::dive_height(&k) = cp.y;
      fire(cp.x, cp.z, -cp.y, 0x2000, lead);
      const Outcome o = play(k, kActKeeperBodySaveOther, 40.0f);
      SCOPED_TRACE(testing::Message() << "seed " << seed << " lead " << lead);
      ++tries;
      EXPECT_NE(o.end_state, 0) << "he stays in the stop";
      EXPECT_LE(o.frames_in_state, 2 * rate());
      if (o.touched && !o.held) {
        EXPECT_GT(o.ball_vx_after, 0.0f);
        ++punched;
      }
    }
    return punched > 0;
  });
  std::printf("%s: %d of %d rolled balls punched (seed %u)\n", GetParam().name, punched, tries, scan.seed);
  EXPECT_TRUE(scan.found) << scan.failure();
}

// The catch on the run: running up the pitch at 4000 behind a ball rolling
// slowly the same way 250 ahead of him, he takes up the catch (352) and
// ends holding the ball; a ball in the air, one wide of his area, one
// outside his area and one rolling back at him are left to other play.
TEST_P(KeeperBodySaves, CatchOnTheRunTakesALowBallRunningHisWay) {
  struct Case {
    const char* what;
    float keeper_x, ball_ahead, ball_z, ball_y;
    std::uint16_t ball_direction;  // 0: up the pitch, his way
    bool catches;
  };
  const Case cases[] = {
      {"low, his way, in his area", -11500.0f, 250.0f, 0.0f, 0.0f, 0, true},
      {"in the air", -11500.0f, 250.0f, 0.0f, -200.0f, 0, false},
      {"wide of his area", -11500.0f, 250.0f, 5400.0f, 0.0f, 0, false},
      {"outside his area", -9200.0f, 250.0f, 0.0f, 0.0f, 0, false},
      {"rolling back at him", -11500.0f, 250.0f, 0.0f, 0.0f, 0x8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = c.keeper_x, .z = c.ball_z == 0.0f ? 0.0f : c.ball_z - 100.0f,
                                                    .facing = 0, .speed = 4000, .motion = 17, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    kvtest::place_scenario_player({.id = kShooter, .x = 0.0f, .z = 2500.0f, .facing = 0x8000});
    k.facing = angle_to_point(k.x, k.z, k.x + 100.0f, k.z);
    k.move_angle = k.facing;
    k.top_speed = 8000;
    const auto dir = static_cast<std::uint16_t>(k.facing + c.ball_direction);
    kvtest::place_moving_ball(k.x + c.ball_ahead, c.ball_y, c.ball_z, dir, 0x600);
    record_ball_touch(kShooter);
    set_ball_state(11);
    g_loose_ball.frames_since_touch = 40.0f;
    const bool caught = keeper_catch_on_the_run(&k);
    EXPECT_EQ(caught, c.catches);
    if (!caught) {
      EXPECT_EQ(k.action_state, kActKeeperPosition);
      continue;
    }
    EXPECT_EQ(k.action_state, kActKeeperCatch);
    EXPECT_EQ(kf::keeper_motion(&k), 352);
    const Outcome o = play(k, kActKeeperCatch, 40.0f);
    EXPECT_TRUE(o.held);
    EXPECT_EQ(o.end_state, kActKeeperHolding);
  }
}

// The catches on the run (351, 352) meet a low ball: from frame 10 to 12
// their hands are within 80 of the ground and close in front of him.
TEST(KeeperCatchMotions, HandsAreDownInFrontOfHimWhereTheCatchMeetsTheBall) {
  kvtest::reset_scenario();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = 0.0f, .z = 0.0f, .facing = 0});
  for (const std::uint16_t m : {351, 352}) {
    for (const int frame : {10, 11, 12}) {
      SCOPED_TRACE(testing::Message() << "motion " << m << " frame " << frame);
      const KeeperContactPoint cp = keeper_contact_point(&k, m, frame, k.facing, 0);
      EXPECT_LE(cp.y, 0.0f);
      EXPECT_GT(cp.y, -80.0f);
      EXPECT_LT(std::hypot(cp.x - k.x, cp.z - k.z), 120.0f);
    }
  }
  kvtest::reset_motion_world();
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperBodySaves, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
