// The clearance: its direction, its strike and its start near the own goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/kick/clearance_kick.h"
#include "match/core/ball.h"
#include "match/harness/match_harness.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/pad_script.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"

namespace {

constexpr std::uint8_t kDefender = 4;  // side 0, his own goal at -x, attacking along 0
constexpr std::uint8_t kKeeper = 1;
constexpr std::uint16_t kUpThePitch = 0;

using kvtest::kRates;
using kvtest::RateCase;

class ClearanceFixture : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static MatchPlayer& player(std::uint8_t id, float x, float z, std::uint16_t facing) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = id, .x = x, .z = z, .facing = facing});
    p.attack_angle = kUpThePitch;
    p.control_kind = 2;
    return p;
  }
  // Everybody else far up the pitch, out of any clearance's line.
  static void clear_the_box(std::uint8_t keep) {
    for (std::uint8_t id = 1; id <= 22; ++id)
      if (id != keep) kvtest::place_scenario_player({.id = id, .x = 12000.0f, .z = (id - 11.5f) * 300.0f});
  }
  // The clearance words as the callers set them before the start.
  static void clearance_words(MatchPlayer& p, std::uint16_t direction) {
    p.action_param_a = p.facing;
    p.action_param_b = direction;
    p.action_param_c = std::min(p.speed, p.top_speed);
    p.action_flags = 0;
    p.action_param_d = 256;
  }
};

// Deep in his box, the strike sends the ball up the pitch, at clearance
// speed, as a clearance: his touch, the clearance event and a ball no
// longer at his feet.
TEST_P(ClearanceFixture, StrikeSendsTheBallUpThePitchAtClearanceSpeed) {
  for (const float z : {-3000.0f, 0.0f, 2500.0f}) {
    kvtest::reset_scenario(12345 + static_cast<std::uint32_t>(z), GetParam().fps_kind);
    MatchPlayer& p = player(kDefender, -11500.0f, z, kUpThePitch);
    kvtest::place_moving_ball(-11440.0f, kBallRestHeight, z, 0x8000, 3000);
    kvtest::refresh_player_geometry();
    clearance_words(p, kUpThePitch);
    execute_clearance(&p);
    EXPECT_GE(g_ball.m.speed, 0x2800) << z << " " << GetParam().name;
    EXPECT_LE(g_ball.m.speed, 0xA000) << z;
    EXPECT_LT(angle_distance(g_ball.m.direction, kUpThePitch), 0x3000u) << z;
    EXPECT_EQ(g_ball_play.touch_ids[0], kDefender);
    EXPECT_EQ(g_rule_event.current.code, 2u);
    EXPECT_LT(g_loose_ball.frames_since_touch, 0.0f) << "the ball stays out of reach a moment";
  }
}

// The launch never falls below 0x2800, however far from his goal and
// however little of its power the motion carries.
TEST_P(ClearanceFixture, StrikeIsNeverWeakerThanTheFloor) {
  for (const float x : {-11000.0f, 0.0f, 11000.0f}) {
    MatchPlayer& p = player(kDefender, x, 0.0f, 0x4000);
    kvtest::place_moving_ball(x + 40.0f, kBallRestHeight, 0.0f, 0, 0);
    kvtest::refresh_player_geometry();
    clearance_words(p, 0xC000);
    p.action_param_d = 0;  // clamped to 192 by the strike
    execute_clearance(&p);
    EXPECT_GE(g_ball.m.speed, 0x2800) << x << " " << GetParam().name;
  }
}

// A keeper out wide of his box clears toward the near touch line.
TEST_P(ClearanceFixture, KeeperOutWideClearsToTheNearTouchLine) {
  for (const float z : {4500.0f, -4500.0f}) {
    clear_the_box(kKeeper);
    MatchPlayer& k = player(kKeeper, -11000.0f, z, kUpThePitch);
    k.role = kKeeperRole;
    kvtest::place_moving_ball(-10950.0f, kBallRestHeight, z, 0x8000, 0);
    kvtest::refresh_player_geometry();
    clearance_words(k, 0);
    const std::uint16_t d = clearance_kick_direction(&k);
    const float sz = z < 0.0f ? -1.0f : 1.0f;
    // Toward a point on the halfway line 7194..8217 across on his side.
    const std::uint16_t near_point = angle_to_point(k.x, k.z, 0.0f, 7700.0f * sz);
    EXPECT_LT(angle_distance(d, near_point), 0x800u) << z << " " << GetParam().name;
  }
}

// A defender wide of his box with the ball out there, turned back toward his
// own goal line, sends it to the near touch line a little up the pitch; one
// turned too far from that line to reach it clears up the pitch, and one who
// faces up the pitch, or has the ball nearer the middle or further up, plays
// the usual clearance up the pitch. Nobody else is near.
TEST_P(ClearanceFixture, WideDefenderTurnedBackClearsToTheNearTouchLine) {
  struct Case {
    const char* name;
    float x, z, ball_x, ball_z;
    std::uint16_t facing;  // for z > 0; mirrored for z < 0
    bool to_touch;
  };
  const Case cases[] = {
      {"facing back and out", -10000.0f, 4000.0f, -9950.0f, 4000.0f, 0xA000, true},
      {"near the line, facing back a little out", -9000.0f, 6500.0f, -8950.0f, 6500.0f, 0x9800, true},
      {"facing back and in: too far round", -10000.0f, 4000.0f, -9950.0f, 4000.0f, 0x6000, false},
      {"facing across, not back", -10000.0f, 4000.0f, -9950.0f, 4000.0f, 0xC000, false},
      {"ball near the middle", -10000.0f, 1100.0f, -9950.0f, 1000.0f, 0xA000, false},
      {"ball up the pitch", -8000.0f, 4000.0f, -7950.0f, 4000.0f, 0xA000, false},
  };
  for (const Case& c : cases) {
    for (const float sz : {1.0f, -1.0f}) {
      kvtest::reset_scenario(4242, GetParam().fps_kind);
      clear_the_box(kDefender);
      const std::uint16_t facing = sz > 0.0f ? c.facing : static_cast<std::uint16_t>(0x10000 - c.facing);
      MatchPlayer& p = player(kDefender, c.x, c.z * sz, facing);
      kvtest::place_moving_ball(c.ball_x, kBallRestHeight, c.ball_z * sz, 0x8000, 0);
      kvtest::refresh_player_geometry();
      clearance_words(p, 0);
      const std::uint16_t d = clearance_kick_direction(&p);
      // The touch-line point lies 1536..2304 up the pitch from him.
      const std::uint16_t lo = angle_to_point(p.x, p.z, p.x + 1536.0f, kTouchLineZ * sz);
      const std::uint16_t hi = angle_to_point(p.x, p.z, p.x + 2304.0f, kTouchLineZ * sz);
      const bool toward_touch = angle_distance(d, lo) + angle_distance(d, hi) <= angle_distance(lo, hi) + 0x100u;
      EXPECT_EQ(toward_touch, c.to_touch) << c.name << " z " << p.z << " " << GetParam().name << " d " << d;
      if (!c.to_touch) {
        EXPECT_LT(angle_distance(d, kUpThePitch), 0x3000u) << c.name << " z " << p.z << " d " << d;
      }
    }
  }
}

// A defender in his box clears up the pitch, whichever way he faces.
// A wide defender running back onto a fast ball that passes him up the
// pitch clears along his run; when that would send it back across his own
// box he puts it out instead, toward the near touch line at the halfway
// line, beyond the line (the throw-in is the lesser harm). Facing up the
// pitch, or running back outside the box's line, he does not.
TEST_P(ClearanceFixture, ClearanceBackAcrossHisBoxGoesOutAtTheHalfwayLine) {
  struct Case {
    const char* name;
    float x, z;
    bool facing_back_across_box;  // else facing up the pitch
    bool out_at_halfway;
  };
  const Case cases[] = {
      {"running back across his box", -8000.0f, 3500.0f, true, true},
      {"running back from wider out", -9000.0f, 4800.0f, true, true},
      {"running up the pitch", -8000.0f, 3500.0f, false, false},
      {"too central to go out", -8000.0f, 2000.0f, true, false},
  };
  for (const Case& c : cases) {
    for (const float sz : {1.0f, -1.0f}) {
      kvtest::reset_scenario(5151, GetParam().fps_kind);
      clear_the_box(kDefender);
      const float z = c.z * sz;
      const std::uint16_t back = angle_to_point(c.x, z, -10649.0f, 0.0f);
      MatchPlayer& p = player(kDefender, c.x, z, c.facing_back_across_box ? back : kUpThePitch);
      p.speed = 6000;
      p.move_angle = p.facing;
      // The ball just in front of him, running fast up the pitch.
      kvtest::place_moving_ball(c.x + static_cast<float>(dir_step_x(p.facing, 60)), kBallRestHeight,
                                z + static_cast<float>(dir_step_z(p.facing, 60)), kUpThePitch, 9000);
      kvtest::refresh_player_geometry();
      clearance_words(p, 0);
      const std::uint16_t d = clearance_kick_direction(&p);
      const std::uint16_t halfway_out = angle_to_point(p.x, p.z, 0.0f, 9753.0f * sz);
      EXPECT_EQ(d == halfway_out, c.out_at_halfway)
          << c.name << " z " << z << " " << GetParam().name << " d " << d << " out " << halfway_out;
      if (c.out_at_halfway) {
        // The point lies beyond the touch line, on his side.
        const float reach_z = p.z + static_cast<float>(dir_step_z(d, 20000));
        EXPECT_GT(reach_z * sz, kTouchLineZ) << c.name;
      }
    }
  }
}

TEST_P(ClearanceFixture, DefenderInHisBoxClearsUpThePitch) {
  for (const float z : {-2000.0f, 0.0f, 3000.0f}) {
    for (const std::uint16_t facing : {static_cast<std::uint16_t>(0), static_cast<std::uint16_t>(0x4000),
                                       static_cast<std::uint16_t>(0xC000)}) {
      MatchPlayer& p = player(kDefender, -11000.0f, z, facing);
      kvtest::place_moving_ball(-11000.0f + 60.0f, kBallRestHeight, z, 0x8000, 2500);
      kvtest::refresh_player_geometry();
      clearance_words(p, 0);
      const std::uint16_t d = clearance_kick_direction(&p);
      EXPECT_LE(angle_distance(d, kUpThePitch), 0x4000u) << z << " " << facing << " " << GetParam().name;
    }
  }
}

// The short path near his own goal is refused beyond 4096 of it.
TEST_P(ClearanceFixture, QuickClearanceOnlyNearHisOwnGoal) {
  MatchPlayer& p = player(kDefender, -5000.0f, 0.0f, kUpThePitch);
  kvtest::place_moving_ball(-4950.0f, kBallRestHeight, 0.0f, 0x8000, 2000);
  kvtest::refresh_player_geometry();
  p.own_goal_dist_sq = 0x1000001;
  const std::uint32_t before = match_random_state();
  EXPECT_FALSE(try_quick_clearance_near_own_goal(&p));
  EXPECT_EQ(match_random_state(), before) << "refused without a draw";
  EXPECT_NE(p.action_state, 10);
}

// In play: a defender deep in his box, told to play a ball rolled at him
// first time (state 10) with an opponent at his back, clears it: his touch
// sends the ball up the pitch at clearance speed. The opponent starts 300
// behind him and 600 across from the ball's line, close enough to press
// him; one who stood between him and the ball would meet it first with his
// own first touch.
TEST_P(ClearanceFixture, DefenderDeepInHisBoxUnderPressureClearsAwayFromGoal) {
  for (const float z : {-2500.0f, -500.0f, 400.0f, 1200.0f}) {
    kvtest::reset_scenario(777 + static_cast<std::uint32_t>(z + 2000.0f), GetParam().fps_kind);
    kvtest::place_moving_ball(-9600.0f, kBallRestHeight, z, 0x8000, 6000);
    g_ball_play.touch_ids[0] = 18;
    g_loose_ball.frames_since_touch = 30.0f;
    MatchPlayer& o = player(18, -11500.0f, z + 600.0f, 0x8000);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kDefender, .x = -11200.0f, .z = z, .facing = 0, .action_state = 10, .sub_state = 0});
    p.attack_angle = kUpThePitch;
    p.control_kind = 2;
    g_active_player_pair[0].active = kDefender;
    g_active_player_pair[1].active = o.id;
    kvtest::refresh_player_geometry();
    bool struck = false;
    for (int i = 0; i < 3 * g_sim_rate.sim_fps && !struck; ++i) {
      kvtest::run_scenario_frames(1);
      struck = g_ball_play.touch_ids[0] == kDefender;
    }
    EXPECT_TRUE(struck) << z << " " << GetParam().name << " state " << int(p.action_state) << "/" << p.sub_state;
    if (!struck) continue;
    EXPECT_GE(g_ball.m.speed, 0x2800) << z;
    EXPECT_LT(angle_distance(g_ball.m.direction, kUpThePitch), 0x4000u) << z << " " << g_ball.m.direction;
  }
}

// In play: a cross from the wing, struck by the other side's winger, comes
// into the box to a defender of the computer's side standing in its way,
// with a striker of theirs in front of him running in at the cross. The
// defender meets it first and clears it first time, in his box, at
// clearance speed and away from his goal. Without the striker he takes it
// down instead (nobody presses him).
TEST_P(ClearanceFixture, DefenderClearsACrossInHisBox) {
  constexpr std::int32_t kSlowRoller = 0x1000;
  struct Cross {
    float wing_z;
    std::int32_t loft;  // 6: driven low, 12: lifted
  };
  for (const Cross& c : {Cross{6500.0f, 6}, Cross{-6500.0f, 6}, Cross{6500.0f, 12}}) {
    // The striker starts anywhere from 1,500 to 3,200 in front of him (a
    // sprinting striker from nearer is there first as a rule); now and then
    // he gets to the cross first, which is his race, not the clearance:
    // every cross the defender meets first he clears.
    int defender_first = 0, starts = 0;
    for (float striker_x = -9500.0f; striker_x <= -7800.0f; striker_x += 100.0f, ++starts) {
      SCOPED_TRACE(testing::Message() << GetParam().name << " from z " << c.wing_z << " loft " << c.loft
                                      << ", striker from x " << striker_x);
      kvtest::reset_scenario(999, GetParam().fps_kind);
      clear_the_box(kDefender);
      const float z = c.wing_z > 0.0f ? 600.0f : -600.0f;
      MatchPlayer& w = kvtest::place_scenario_player({.id = 20, .x = -10500.0f, .z = c.wing_z});
      MatchPlayer& p = player(kDefender, -11000.0f, z, c.wing_z > 0.0f ? 0x4000 : 0xC000);
      MatchPlayer& o = player(18, striker_x, z, 0x8000);
      o.attack_angle = 0x8000;
      o.speed = 3000;
      g_active_player_pair[0].active = kDefender;
      g_active_player_pair[1].active = w.id;
      // A person drives the striker: he goes for the cross himself, so he
      // is there as it comes in, wherever the computer would have sent him.
      kvtest::give_pad_0_to(o.id);
      kvtest::place_ball(w.x + 60.0f, kBallRestHeight, w.z);
      kick_ball(&w, angle_to_point(w.x, w.z, p.x, p.z), 14000, c.loft);
      // The winger goes on up the wing, out of the play.
      w.x = -7000.0f;
      kvtest::refresh_player_geometry();
      bool met = false;
      std::int32_t pace_before = 0;
      for (int f = 0; f < 4 * g_sim_rate.sim_fps && !met; ++f) {
        pace_before = g_ball.m.speed;
        kvtest::run_scenario_frames(1);
        met = g_ball_play.touch_ids[0] != w.id;
      }
      ASSERT_TRUE(met) << "nobody met the cross";
      if (g_ball_play.touch_ids[0] != kDefender) continue;
      // A cross that has died to a slow roller on the grass by the time he
      // gets to it is a ball on the ground, neither high nor fast: he may
      // take it down with a controlling touch. Like the striker's race, that
      // is no failed clearance, and counts against the same few starts.
      if (p.action_state == kActTouch && pace_before < kSlowRoller) continue;
      ++defender_first;
      EXPECT_TRUE(p.action_state == kActFirstTimeKick || p.action_state == kActFirstTimeTakeOver)
          << "met in state " << int{p.action_state} << "/" << p.sub_state;
      EXPECT_GE(-p.x, kBoxLineX);
      EXPECT_LE(std::fabs(p.z), kBoxHalfWidth);
      EXPECT_GE(g_ball.m.speed, 0x2800);
      EXPECT_LT(angle_distance(g_ball.m.direction, kUpThePitch), 0x4000u) << g_ball.m.direction;
    }
    EXPECT_GE(defender_first, starts - 3) << GetParam().name << " from z " << c.wing_z << " loft " << c.loft
                                          << ": the striker met the cross first, or it died, too often";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClearanceFixture, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace

namespace {

// A defender in his own half chases a ball rolling up the pitch toward the
// touch line and clears it first time: the run to it and the kick motion
// turn him the same way at both rates. His facing at the strike is measured
// toward the near touch line from up the pitch. The clearance direction is
// drawn afresh on every frame the kick start is tried, so one match's strike
// differs between the rates by that draw; averaged over seeds the two rates
// agree, and the strike comes after the same time.
struct RunInCase {
  const char* name;
  float z;                 // his place across the pitch (x is -6000)
  std::uint16_t ball_dir;  // the ball's way, up the pitch and out
  std::int32_t ball_speed;
  float lead;  // how far ahead of him the ball starts
};

struct Strike {
  bool struck = false;
  int frames = 0;
  double facing_out = 0.0;  // degrees toward the line
};

double degrees_toward_line(std::uint16_t a, float z) {
  const int off = static_cast<std::int16_t>(a);  // from up the pitch (0)
  return (z < 0.0f ? off : -off) * 360.0 / 65536.0;
}

// A new scenario with the motions loaded and every man but the defender
// far off at the other end.
void everyone_else_far_off(std::uint32_t seed, int fps_kind) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(seed, fps_kind);
  for (std::uint8_t id = 1; id <= 22; ++id)
    if (id != kDefender) kvtest::place_scenario_player({.id = id, .x = 12000.0f, .z = (id - 11.5f) * 300.0f});
}

Strike chase_and_clear(const RunInCase& c, int fps_kind, std::uint32_t seed) {
  everyone_else_far_off(seed, fps_kind);
  MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = -6000.0f, .z = c.z, .facing = c.ball_dir});
  p.attack_angle = kUpThePitch;
  p.control_kind = 2;
  const float bx = p.x + static_cast<float>(dir_step_x(c.ball_dir, static_cast<std::int32_t>(c.lead)));
  const float bz = p.z + static_cast<float>(dir_step_z(c.ball_dir, static_cast<std::int32_t>(c.lead)));
  // An opponent's pass gone astray half a second ago; he is gone up the
  // pitch.
  MatchPlayer& w = kvtest::place_scenario_player({.id = 20, .x = bx - 60.0f, .z = bz});
  kvtest::place_ball(bx, kBallRestHeight, bz);
  kick_ball(&w, c.ball_dir, c.ball_speed, 0);
  g_loose_ball.frames_since_touch = static_cast<float>(g_sim_rate.sim_fps / 2);
  w.x = 9000.0f;
  kvtest::refresh_player_geometry();
  g_active_player_pair[0].active = kDefender;
  // A computer player meeting a loose ball in his own half plays it first
  // time.
  p.action_state = kActFirstTimeKick;
  p.sub_state = 16;
  Strike s;
  for (int f = 0; f < 3 * g_sim_rate.sim_fps; ++f) {
    kvtest::run_scenario_frames(1);
    if (g_ball_play.touch_ids[0] == kDefender && g_ball.m.speed > c.ball_speed + 4096) {
      s.struck = true;
      s.frames = f + 1;
      s.facing_out = degrees_toward_line(p.facing, p.z);
      break;
    }
  }
  kvtest::reset_motion_world();
  return s;
}

TEST(ClearanceRunIn, TheKickerTurnsTheSameWayAtBothRates) {
  const RunInCase cases[] = {
      {"wide, ball running out steeply", -5500.0f, 0x2800, 7000, 500.0f},
      {"near the line, slow ball", -7000.0f, 0x2000, 5000, 400.0f},
      {"other flank, ball running out gently", 5500.0f, 0xE800, 7000, 500.0f},
  };
  constexpr int kSeeds = 8;
  for (const RunInCase& c : cases) {
    SCOPED_TRACE(c.name);
    double facing[2] = {}, seconds[2] = {};
    for (int k = 0; k < 2; ++k) {
      for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        const Strike s = chase_and_clear(c, kRates[k].fps_kind, seed * 7919);
        ASSERT_TRUE(s.struck) << kRates[k].name << " seed " << seed << ": no clearance";
        facing[k] += s.facing_out / kSeeds;
        seconds[k] += s.frames / (kSeeds * (k == 0 ? 60.0 : 50.0));
      }
    }
    EXPECT_NEAR(facing[0], facing[1], 2.0) << "facing toward the line at the strike, 60 Hz against 50 Hz";
    EXPECT_NEAR(seconds[0], seconds[1], 0.06) << "time from the entry to the strike";
  }
}

}  // namespace

namespace {

// A defender in his own half with the ball at his feet clears it (the
// computer's ball player chose the hard clearance): he runs onto his own
// ball in the run of state 10 (sub-state 1) and kicks it. How long that run
// lasts, how far it turns him toward the near touch line (summed frame by
// frame), his facing at the strike and the time to it are the same at both
// rates, whether he stands on the ball, runs with it at his feet or has
// knocked it on ahead of him.
struct OwnBallCase {
  const char* name;
  float z;                // his place across the pitch (x is -5000), on the -z side
  std::uint16_t facing;   // the near line lies at 0x4000
  std::int32_t speed;     // his and the ball's
  float lead;             // how far ahead of him his ball runs
};

struct OwnBallStrike {
  bool struck = false;
  int frames = 0;
  double run_turn = 0.0;  // degrees toward the line, summed frame by frame in the run
  double facing_out = 0.0;
  int run_frames = 0;
};

OwnBallStrike run_onto_own_ball(const OwnBallCase& c, int fps_kind, std::uint32_t seed) {
  everyone_else_far_off(seed, fps_kind);
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kDefender, .x = -5000.0f, .z = c.z, .facing = c.facing, .action_state = 10, .sub_state = 0});
  p.attack_angle = kUpThePitch;
  p.control_kind = 2;
  p.speed = c.speed;
  p.move_angle = c.facing;
  const auto lead = static_cast<std::int32_t>(c.lead);
  kvtest::place_moving_ball(p.x + static_cast<float>(dir_step_x(c.facing, lead)), kBallRestHeight,
                            p.z + static_cast<float>(dir_step_z(c.facing, lead)), c.facing, c.speed);
  g_ball_play.touch_ids[0] = kDefender;
  g_ball_play.ball_owner = kDefender;
  g_loose_ball.frames_since_touch = 20.0f;
  g_active_player_pair[0].active = kDefender;
  kvtest::refresh_player_geometry();
  OwnBallStrike s;
  std::uint16_t last = p.facing;
  const float speed0 = g_ball.m.speed;
  for (int f = 0; f < 3 * g_sim_rate.sim_fps; ++f) {
    kvtest::run_scenario_frames(1);
    const int turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(p.facing - last));
    last = p.facing;
    if (p.action_state == kActFirstTimeKick && p.sub_state == 1) {
      s.run_turn += turn * 360.0 / 65536.0;
      ++s.run_frames;
    }
    if (g_ball.m.speed > speed0 + 4096 && g_ball.state != kBallDeflected) {
      s.struck = true;
      s.frames = f + 1;
      s.facing_out = degrees_toward_line(p.facing, p.z);
      break;
    }
  }
  kvtest::reset_motion_world();
  return s;
}

TEST(ClearanceRunIn, TheRunOntoHisOwnBallTurnsTheSameWayAtBothRates) {
  const OwnBallCase cases[] = {
      {"standing, facing the line", -5000.0f, 0x3000, 0, 70.0f},
      {"jogging along the line", -6500.0f, 0x1800, 3000, 70.0f},
      {"running up the pitch", -3000.0f, 0x0400, 5500, 70.0f},
      {"running at the line", -5500.0f, 0x3800, 5000, 70.0f},
      {"knocked on up the line", -6500.0f, 0x1000, 4500, 400.0f},
      {"knocked on toward the line", -4500.0f, 0x3000, 4500, 400.0f},
      {"knocked on across, slow", -3500.0f, 0x4800, 3000, 350.0f},
  };
  constexpr int kSeeds = 8;
  for (const OwnBallCase& c : cases) {
    SCOPED_TRACE(c.name);
    double turn[2] = {}, facing[2] = {}, seconds[2] = {}, run_seconds[2] = {};
    int struck[2] = {};
    for (int k = 0; k < 2; ++k) {
      for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        const OwnBallStrike s = run_onto_own_ball(c, kRates[k].fps_kind, seed * 104729);
        if (!s.struck) continue;
        ++struck[k];
        turn[k] += s.run_turn;
        run_seconds[k] += s.run_frames / (k == 0 ? 60.0 : 50.0);
        facing[k] += s.facing_out;
        seconds[k] += s.frames / (k == 0 ? 60.0 : 50.0);
      }
    }
    ASSERT_EQ(struck[0], kSeeds) << "60 Hz: no clearance";
    ASSERT_EQ(struck[1], kSeeds) << "50 Hz: no clearance";
    EXPECT_NEAR(run_seconds[0] / kSeeds, run_seconds[1] / kSeeds, 0.04) << "time in the run onto his ball";
    EXPECT_NEAR(turn[0] / kSeeds, turn[1] / kSeeds, 1.0) << "turn toward the line in the run, 60 Hz against 50 Hz";
    EXPECT_NEAR(facing[0] / kSeeds, facing[1] / kSeeds, 4.0) << "facing toward the line at the strike";
    EXPECT_NEAR(seconds[0] / kSeeds, seconds[1] / kSeeds, 0.05) << "time from the entry to the strike";
  }
}

}  // namespace
