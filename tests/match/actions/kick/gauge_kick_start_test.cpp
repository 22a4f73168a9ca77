// The gauge kick's starts: the motion and kick sub-state chosen for the
// ball's place and the turn to the aim, the quick play, the switch starts
// of the run-up and the kick-power display request.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/shared/action_local.h"
#include "match/actions/kick/gauge_kick_fields.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace gk = gauge_kick_fields;

namespace {

constexpr std::uint8_t kKicker = 9;
constexpr std::uint8_t kKeeper = 12;
constexpr std::uint16_t kRunMotion = 20;
// The kick sub-states a started gauge kick may be in.
constexpr std::uint16_t kKickSubStates[] = {16, 17, 18, 19, 20, 22, 24, 25, 27, 29, 30, 33, 34, 35, 36, 37};

bool is_kick_sub_state(std::uint16_t s) {
  for (std::uint16_t k : kKickSubStates)
    if (k == s) return true;
  return false;
}

std::uint16_t motion_id(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }

class GaugeKickStart : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    g_loose_ball.frames_since_touch = 100.0f;
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // A computer kicker of side 0 on his run-up at x, running along facing,
  // the ball `ahead` units in front of him at z, rolling along direction.
  static MatchPlayer& run_up(float x, std::uint16_t facing, float ahead, float bz, std::uint16_t direction) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker,
                                                    .x = x,
                                                    .facing = facing,
                                                    .speed = 4000,
                                                    .motion = kRunMotion,
                                                    .action_state = kActGaugeKick,
                                                    .sub_state = 2});
    p.control_kind = 2;
    p.move_angle = facing;
    gk::run_speed_at_set_up(&p) = 4000;
    const float dx = facing == 0 ? ahead : -ahead;
    kvtest::place_moving_ball(x + dx, kBallRestHeight, bz, direction, 1500);
    simulate_ball_frames(kPredictionFrames);
    kvtest::refresh_player_geometry();
    return p;
  }
};

// Before the goal, the ball a little ahead: a start puts the kicker into a
// kick sub-state with a kick motion, a refusal leaves him running on in his
// run-up. A ball rolling across him at 150 units is struck with the shot
// motion 238 (sub-state 17) at full strength.
TEST_P(GaugeKickStart, MotionChoiceByBallPlace) {
  struct Case {
    float bz;
    std::uint16_t direction;
    float ahead;
  };
  int started = 0;
  for (float bz : {0.0f, 100.0f, -100.0f})
    for (std::uint16_t d : {0, 0x4000, 0x8000, 0xC000})
      for (float ahead : {60.0f, 150.0f, 300.0f}) {
        SetUp();
        MatchPlayer& p = run_up(9000.0f, 0, ahead, bz, d);
        const std::string name = std::to_string(bz) + " " + std::to_string(d) + " " + std::to_string(ahead);
        if (start_gauge_kick_motion(&p)) {
          ++started;
          EXPECT_EQ(p.action_state, kActGaugeKick) << name;
          EXPECT_TRUE(is_kick_sub_state(p.sub_state)) << name << " sub-state " << p.sub_state;
          EXPECT_NE(motion_id(p), kRunMotion) << name;
        } else {
          EXPECT_EQ(p.action_state, kActGaugeKick) << name;
          EXPECT_EQ(p.sub_state, 2) << name;
          EXPECT_EQ(motion_id(p), kRunMotion) << name;
        }
        // The preparation's marks are written either way.
        EXPECT_EQ(gk::third_aim(&p), p.ball_angle) << name;
        EXPECT_LT(gk::aim_run_gap(&p), 0x3000) << name;
      }
  EXPECT_GT(started, 6);
  EXPECT_LT(started, 36);

  SetUp();
  MatchPlayer& p = run_up(9000.0f, 0, 150.0f, 0.0f, 0x4000);
  ASSERT_TRUE(start_gauge_kick_motion(&p));
  // The long shot 235 meets the ball first (its foot held on the strike
  // point up to the key frame), with its strength of 240 and a spread of 8.
  EXPECT_EQ(p.sub_state, 17);
  EXPECT_EQ(motion_id(p), 235);
  EXPECT_GE(gk::strength_code(&p), 240);
  EXPECT_LT(gk::strength_code(&p), 248);
}

// With the aim almost behind his run only the reverse meetings may start
// (sub-state 27); no shot motion is tried.
TEST_P(GaugeKickStart, AimBehindTheRunOnlyTurnsBack) {
  for (float ahead : {60.0f, 150.0f, 300.0f})
    for (std::uint16_t d : {0, 0x4000, 0x8000}) {
      SetUp();
      MatchPlayer& p = run_up(6000.0f, 0x8000, ahead, 0.0f, d);
      const bool ok = start_gauge_kick_motion(&p);
      EXPECT_GE(gk::aim_run_gap(&p), 0x7000);
      if (ok) {
        EXPECT_EQ(p.sub_state, 27) << ahead << " " << d;
      } else {
        EXPECT_EQ(motion_id(p), kRunMotion);
      }
    }
}

// A kicker who has run a stride past an almost still ball and pulled up in
// the standing motion still carries his run's speed. No turn kick (motion
// 204, sub-state 18) starts there: its foot would strike well ahead of him
// with the ball behind.
TEST_P(GaugeKickStart, NoTurnKickOnABallLeftBehindAfterPullingUp) {
  struct Case {
    float behind;
    std::int32_t speed;
  };
  const Case cases[] = {{27.0f, 3153}, {20.0f, 3000}, {40.0f, 3584}, {10.0f, 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behind << " behind at " << c.speed << " " << GetParam().name);
    SetUp();
    MatchPlayer& p = run_up(10442.0f, 0, -c.behind, -400.0f, 0);
    p.z = -400.0f;
    p.speed = p.move_speed = c.speed;
    kvtest::place_moving_ball(p.x - c.behind, kBallRestHeight, -400.0f, 0, 449);
    simulate_ball_frames(kPredictionFrames);
    set_motion(motion_player_of(p), 0, 1);
    kvtest::refresh_player_geometry();
    start_gauge_kick_motion(&p);
    EXPECT_FALSE(p.sub_state == 18 && motion_id(p) == 204) << "a turn kick started with the ball behind him";
  }
}

// Gauge kick kind 3 never reaches a kick motion: the quick play (state 64)
// with no return state, its variant byte set and the offside watch taken
// off; the side byte is the side the pad points to.
// The full shot far from goal: a pad-controlled kicker running fast along
// the rolling ball plays the shot motion 239 (sub-state 16) with a full
// gauge and the softer 587 with a gauge of 56 or less.
TEST_P(GaugeKickStart, FullShotByTheGauge) {
  struct Case {
    float ahead;
    std::int32_t ball_speed;
  };
  for (const Case c : {Case{80.0f, 3000}, Case{160.0f, 2000}}) {
    for (const int gauge : {40, 56, 57, 100}) {
      SetUp();
      MatchPlayer& p = run_up(0.0f, 0, c.ahead, 0.0f, 0);
      p.control_kind = 0;
      p.speed = 5000;
      kvtest::place_moving_ball(c.ahead, kBallRestHeight, 0.0f, 0, c.ball_speed);
      meeting_fields::power_gauge(&p) = static_cast<std::uint8_t>(gauge);
      ASSERT_TRUE(start_gauge_kick_motion(&p)) << c.ahead << " " << gauge;
      EXPECT_EQ(p.sub_state, 16);
      EXPECT_EQ(motion_id(p), gauge <= 56 ? 587 : 239) << c.ahead << " " << gauge;
      EXPECT_GE(gk::strength_code(&p), 272);
      EXPECT_LT(gk::strength_code(&p), 304);
    }
  }
}

TEST_P(GaugeKickStart, QuickPlayGoesToState64) {
  MatchPlayer& p = run_up(9000.0f, 0, 150.0f, 0.0f, 0);
  p.gauge_kick_kind = 3;
  gk::offside_watch_pending(&p) = 1;
  ASSERT_TRUE(start_gauge_kick_motion(&p));
  EXPECT_EQ(p.action_state, kActSkillMove);
  EXPECT_EQ(p.sub_state, 0);
  EXPECT_EQ(p.return_state, 255);
  EXPECT_EQ(gk::quick_play_variant(&p), 1);
  EXPECT_EQ(gk::offside_watch_pending(&p), 0);
  EXPECT_EQ(motion_id(p), kRunMotion);
}

// In state 251 the aim is the direction to the ball 4 scaled frames ahead
// and the aim offset is left alone.
TEST_P(GaugeKickStart, InstantKickAimsAtTheBall) {
  MatchPlayer& p = run_up(9000.0f, 0, 300.0f, 200.0f, 0x4000);
  p.action_state = kActGaugeShot;
  gk::aim_offset(&p) = 77;
  const int e4 = action_local::st(4);
  EXPECT_EQ(gauge_kick_aim(&p), angle_to_point(p.x, p.z, action_local::pred_x(e4), action_local::pred_z(e4)));
  EXPECT_EQ(gk::aim_offset(&p), 77);
}

// The aim of a computer kicker lies on the goal line within the posts'
// reach: the offset kept is the z aimed at.
TEST_P(GaugeKickStart, ComputerAimStaysNearTheGoal) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    kvtest::reset_scenario(seed, GetParam().fps_kind);
    MatchPlayer& p = run_up(8000.0f, 0, 150.0f, 0.0f, 0);
    gauge_kick_aim(&p);
    EXPECT_LE(std::abs(gk::aim_offset(&p)), 1000) << seed;
  }
}

// The curl mark: only a kick with the stronger foot from the side that
// bends it back across the goal, aimed across the ball's side; a fine
// kicker there curls it most of the time.
TEST_P(GaugeKickStart, CurlMarkOnlyAcrossTheGoalWithTheStrongerFoot) {
  struct Case {
    const char* name;
    int mirror;    // the motion's foot side (the stronger foot is 0)
    float z;       // where he and the ball are
    std::int32_t aim;
    bool can_curl;
  };
  const Case cases[] = {{"right foot from z > 0, aim across", 0, 600.0f, -500, true},
                        {"weaker foot", 1, 600.0f, -500, false},
                        {"right foot from z < 0", 0, -600.0f, 500, false},
                        {"aim on the ball's own side", 0, 600.0f, 500, false}};
  for (const Case& c : cases) {
    int curled = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      kvtest::reset_scenario(seed, GetParam().fps_kind);
      MatchPlayer& p = run_up(9000.0f, 0, 100.0f, c.z, 0);
      p.z = c.z;
      kvtest::set_squad_ability(p.team, p.squad_slot, 0, 0, 0);  // the stronger foot: right (mirror 0)
      for (int bit : {0, 14}) kvtest::set_squad_ability(p.team, p.squad_slot, 4, bit, 127);
      motion_player_of(p)->mirror = static_cast<std::uint8_t>(c.mirror);
      gk::aim_offset(&p) = c.aim;
      p.kick_flags = 0;
      try_mark_curled_shot(&p);
      if (p.kick_flags & gk::kCurlFlag) ++curled;
    }
    if (c.can_curl) {
      EXPECT_GT(curled, 10) << c.name;
    } else {
      EXPECT_EQ(curled, 0) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, GaugeKickStart, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind ? "Hz50" : "Hz60"); });

class GaugeKickSwitches : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // A kicker in his run-up toward +x, the ball rolling along his run, the
  // opposing keeper on his line (or off it at z).
  static MatchPlayer& kicker(std::uint8_t control_kind, float keeper_x = 13000.0f, float keeper_z = 0.0f) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker,
                                                    .x = 6000.0f,
                                                    .speed = 3000,
                                                    .motion = kRunMotion,
                                                    .action_state = kActGaugeKick,
                                                    .sub_state = 2});
    p.control_kind = control_kind;
    p.move_angle = 0;
    gk::run_up_count(&p) = 9;
    kvtest::place_scenario_player({.id = kKeeper, .x = keeper_x, .z = keeper_z, .facing = 0x8000});
    kvtest::place_moving_ball(6100.0f, kBallRestHeight, 0.0f, 0, 1000);
    kvtest::refresh_player_geometry();
    return p;
  }
};

// The switch starts set the kind and, with a restart along the ball, send
// him back to the run-up.
TEST_F(GaugeKickSwitches, KindsAndRestarts) {
  struct Case {
    const char* name;
    int which;  // 0, 1 or 2: the switch to that kind
    std::uint8_t kind_before;
    std::uint32_t held, pressed;
    int restart;
    std::uint16_t move_angle;
    std::uint16_t ball_direction;
    bool result;
    std::uint8_t kind_after;
    bool back_to_run_up;
  };
  const Case cases[] = {
      {"kind 1 with the chip button", 1, 0, 0x400, 0, 0, 0, 0, true, 1, false},
      {"kind 1 restarts along the ball", 1, 0, 0x400, 0, 1, 0, 0, true, 1, true},
      {"kind 1 no restart against the ball", 1, 0, 0x400, 0, 1, 0x4000, 0x8000, true, 1, false},
      {"kind 1 without the button", 1, 0, 0, 0, 1, 0, 0, false, 0, false},
      {"kind 1 not over a lob", 1, 2, 0x400, 0, 1, 0, 0, false, 2, false},
      {"kind 2 on the lob press", 2, 0, 0, 0x800, 1, 0, 0, true, 2, true},
      {"kind 2 without the press", 2, 0, 0, 0, 1, 0, 0, false, 0, false},
      {"kind 0 on the plain press, whatever the run", 0, 1, 0, 0x200, 1, 0x4000, 0x8000, true, 0, true},
      {"kind 0 without the press", 0, 1, 0, 0, 1, 0, 0, false, 1, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kicker(0);
    p.gauge_kick_kind = c.kind_before;
    p.command_bits = c.held;
    p.new_press_bits = static_cast<std::int32_t>(c.pressed);
    p.move_angle = c.move_angle;
    g_ball.m.direction = c.ball_direction;
    p.sub_state = 30;
    bool r = false;
    if (c.which == 0) r = switch_kick_to_kind_0(&p, c.restart);
    else if (c.which == 1) r = switch_kick_to_kind_1(&p, c.restart);
    else r = switch_kick_to_kind_2(&p, c.restart);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(p.gauge_kick_kind, c.kind_after) << c.name;
    EXPECT_EQ(p.sub_state, c.back_to_run_up ? 2 : 30) << c.name;
    EXPECT_EQ(gk::run_up_count(&p), c.back_to_run_up ? 0 : 9) << c.name;
    if (c.which == 0) {
      EXPECT_EQ((p.kick_flags & gk::kSwitchedToPlainFlag) != 0, c.result) << c.name;
    }
  }
}

// Nothing switches off a gauge kick, and the lob never in state 251.
TEST_F(GaugeKickSwitches, OnlyOnAGaugeKick) {
  MatchPlayer& p = kicker(0);
  p.command_bits = 0x400 | 0x800 | 0x200;
  p.new_press_bits = 0x800 | 0x200;
  p.action_state = 7;
  EXPECT_FALSE(switch_kick_to_kind_1(&p, 1));
  EXPECT_FALSE(switch_kick_to_kind_2(&p, 1));
  EXPECT_FALSE(switch_kick_to_kind_0(&p, 1));
  EXPECT_FALSE(cancel_kick(&p));
  p.action_state = kActGaugeShot;
  EXPECT_FALSE(switch_kick_to_kind_2(&p, 0));
}

// Both cancel buttons held give the kick up.
TEST_F(GaugeKickSwitches, CancelNeedsBothButtons) {
  MatchPlayer& p = kicker(0);
  p.command_bits = 0x800;
  EXPECT_FALSE(cancel_kick(&p));
  EXPECT_EQ(p.action_state, kActGaugeKick);
  p.command_bits = 0x800 | 0x200;
  EXPECT_TRUE(cancel_kick(&p));
  EXPECT_EQ(p.action_state, 1);
  EXPECT_EQ(p.sub_state, 0);
}

// Kinds 1 and 2 drop back to 0 when the keeper stands off the line to goal.
TEST_F(GaugeKickSwitches, KindDroppedOffGoal) {
  struct Case {
    float keeper_z;
    std::uint8_t kind;
    bool dropped;
  };
  for (const Case c : {Case{0.0f, 1, false}, Case{2000.0f, 2, false}, Case{6000.0f, 1, true}, Case{-6000.0f, 2, true},
                       Case{6000.0f, 0, false}}) {
    SetUp();
    MatchPlayer& p = kicker(2, 13000.0f, c.keeper_z);
    p.gauge_kick_kind = c.kind;
    EXPECT_EQ(drop_kick_kind_off_goal(&p), c.dropped) << c.keeper_z << " " << int{c.kind};
    EXPECT_EQ(p.gauge_kick_kind, c.dropped ? 0 : c.kind);
  }
}

// A computer kicker good enough to lob lobs a keeper far off his line now
// and then, never one standing on it; a poor one never lobs.
TEST_F(GaugeKickSwitches, ComputerLobsOnlyAKeeperOffHisLine) {
  int lobs_off = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    kvtest::reset_scenario(seed);
    MatchPlayer& p = kicker(2, 9000.0f, 0.0f);
    EXPECT_FALSE(switch_kick_to_kind_2(&p, 0)) << seed;
    kvtest::set_squad_ability(p.team, p.squad_slot, 4, 0, 99);
    kvtest::set_squad_ability(p.team, p.squad_slot, 6, 0, 99);
    MatchPlayer& k = player_by_id(kKeeper);
    k.x = 13300.0f;
    kvtest::refresh_player_geometry();
    EXPECT_FALSE(switch_kick_to_kind_2(&p, 0)) << seed;
    k.x = 9000.0f;
    kvtest::refresh_player_geometry();
    if (switch_kick_to_kind_2(&p, 0)) {
      ++lobs_off;
      EXPECT_EQ(p.gauge_kick_kind, 2);
      p.gauge_kick_kind = 0;
    }
  }
  EXPECT_GT(lobs_off, 0);
  EXPECT_LT(lobs_off, 60);
}

// The kick-power display: asked for a pad-controlled kicker in a kick state
// (the gauge capped at 128, his team named), never for a computer kicker or
// outside the kick states.
TEST_F(GaugeKickSwitches, KickGaugeShownForThePadOnly) {
  struct Case {
    std::uint8_t control_kind, action_state;
    std::int32_t gauge;
    bool shown;
  };
  for (const Case c : {Case{0, 4, 40, true}, Case{0, 9, 200, true}, Case{2, 4, 40, false}, Case{0, 7, 40, false},
                       Case{0, 5, 40, false}}) {
    SetUp();
    MatchPlayer& p = kicker(c.control_kind);
    p.action_state = c.action_state;
    p.team = 1;
    kvtest::OutputRecorder rec;
    show_kick_gauge(&p, c.gauge);
    if (c.shown) {
      ASSERT_EQ(rec.outputs().size(), 1u);
      EXPECT_EQ(rec.outputs()[0], (kvtest::RecordedOutput{kvtest::Out::kHudKickGauge, 1, std::min(c.gauge, 128)}));
    } else {
      EXPECT_TRUE(rec.outputs().empty()) << int{c.control_kind} << " " << int{c.action_state};
    }
  }
}

}  // namespace
