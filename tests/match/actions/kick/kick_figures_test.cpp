// The figures of a kick: the computer's gauge, the shot's aim offset and
// the pad's aim across the goal, the gauge kick's direction, the pressure
// test, what follows a shot, the jump over a sliding tackle and the low
// ball played from the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/kick/gauge_kick_fields.h"
#include "match/actions/kick/kick_figures.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"

namespace gk = gauge_kick_fields;

namespace {

constexpr std::uint8_t kKicker = 9;
constexpr std::uint8_t kMate = 10;
constexpr std::uint8_t kKeeper = 12;
constexpr std::uint8_t kDefender = 15;
constexpr std::uint8_t kKeepersMate = 14;

class KickFigures : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { reset(12345); }
  void TearDown() override { kvtest::reset_motion_world(); }
  void reset(std::uint32_t seed) {
    kvtest::reset_motion_world();
    kvtest::reset_scenario(seed, GetParam().fps_kind);
    g_loose_ball.frames_since_touch = 100.0f;
  }
  // A computer kicker of side 0 at (x, z) facing the goal he attacks, the
  // ball at his feet rolling along his facing; the opposing keeper on his
  // line.
  static MatchPlayer& shooter(float x, float z, std::uint8_t state, std::int32_t ball_speed = 1000) {
    kvtest::place_scenario_player({.id = kKeeper, .x = 13300.0f, .facing = 0x8000, .action_state = 7});
    const std::uint16_t facing = angle_to_point(x, z, kGoalLineX, 0.0f);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .x = x, .z = z, .facing = facing,
                                                    .speed = 3000, .motion = 20, .action_state = state});
    p.control_kind = 2;
    p.move_angle = facing;
    kvtest::place_moving_ball(x + static_cast<float>(dir_step_x(facing, 60)), kBallRestHeight,
                              z + static_cast<float>(dir_step_z(facing, 60)), facing, ball_speed);
    return p;
  }
};

// The computer's gauge: full in state 251, 8..112 on a gauge kick, a gentle
// touch (-64..-40) for other kicks near goal, at most 128 elsewhere.
TEST_P(KickFigures, ComputerGaugeRange) {
  for (std::uint32_t seed = 1; seed <= 25; ++seed) {
    for (float x : {-2000.0f, 4000.0f, 9000.0f, 11500.0f, 12500.0f}) {
      for (float z : {0.0f, 2500.0f}) {
        const std::string name = std::to_string(seed) + " " + std::to_string(x) + " " + std::to_string(z);
        reset(seed);
        MatchPlayer& p = shooter(x, z, kActGaugeKick);
        const std::int32_t g = computer_kick_gauge(&p);
        EXPECT_GE(g, 8) << name;
        EXPECT_LE(g, 112) << name;
        p.action_state = kActGaugeShot;
        EXPECT_EQ(computer_kick_gauge(&p), 128) << name;
        p.action_state = 9;
        const std::int32_t o = computer_kick_gauge(&p);
        EXPECT_LE(o, 128) << name;
        if (std::hypot(g_ball.m.x - kGoalLineX, g_ball.m.z) <= 2048.0f) {
          EXPECT_GE(o, -64) << name;
          EXPECT_LE(o, -40) << name;
        }
      }
    }
  }
}

// Far from the keeper and the goal the gauge kick's gauge follows the skill
// of the decisions, not the match setting: at the top skill it is the plain
// distance term (about 8e / 1024 + 40), lower down random additions and
// miscues spread it. A computer controller row's player decides at 3 in a
// match set at 5, and a demo's at 3 in a match set at 0.
TEST_P(KickFigures, GaugeFollowsTheDecisionSkill) {
  struct Case {
    std::uint8_t setting, decision;
    bool plain;
  };
  for (const Case& c : {Case{2, 5, true}, Case{5, 3, false}, Case{0, 5, true}, Case{5, 2, false}}) {
    int outside = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      reset(seed);
      g_computer_players.skill_setting = c.setting;
      g_computer_players.skill_level = c.decision;
      MatchPlayer& p = shooter(5400.0f, 0.0f, kActGaugeKick);
      const auto e = static_cast<std::int32_t>(std::hypot(g_ball.m.x - kGoalLineX, g_ball.m.z)) - 2048;
      ASSERT_GT(e, 3072);
      const std::int32_t g = computer_kick_gauge(&p);
      if (g < 8 * e / 1024 + 40 || g > 8 * e / 928 + 40) ++outside;
    }
    if (c.plain) EXPECT_EQ(outside, 0) << int(c.setting) << " " << int(c.decision);
    else EXPECT_GT(outside, 10) << int(c.setting) << " " << int(c.decision);
  }
}

// The free-kick taker's gauge: 64 for a plain ball, 56 or 64 with some
// spin, 56 with much.
TEST_P(KickFigures, FreeKickGauge) {
  MatchPlayer& p = shooter(-2000.0f, 0.0f, 48);
  g_ball.m.curl = 0;
  EXPECT_EQ(computer_kick_gauge(&p), 64);
  g_ball.m.curl = 100;
  EXPECT_EQ(computer_kick_gauge(&p), 56);
  g_ball.m.curl = 70;
  const std::int32_t g = computer_kick_gauge(&p);
  EXPECT_TRUE(g == 56 || g == 64) << g;
}

// The shot's aim offset lands inside the posts, well off the keeper in the
// middle, for shooters facing the goal from across the attacking half,
// poor or fine finishers alike.
TEST_P(KickFigures, ShotAimOffsetInsideThePosts) {
  for (std::uint32_t finish : {0u, 70u, 127u})
    for (float x : {2000.0f, 8000.0f, 12000.0f})
      for (float z : {-4000.0f, 0.0f, 3000.0f})
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
          reset(seed);
          MatchPlayer& p = shooter(x, z, kActGaugeKick);
          kvtest::set_squad_ability(p.team, p.squad_slot, 4, 14, finish);
          kvtest::refresh_player_geometry();
          const std::int32_t o = shot_aim_offset(&p);
          EXPECT_GT(o, 300) << finish << " " << x << " " << z;
          EXPECT_LT(static_cast<float>(o), kPostZ) << finish << " " << x << " " << z;
        }
}

// The pad's aim: a push to one side aims at that post (by the side he
// attacks), no push near the centre; seen from behind the bits are the
// screen's and turn with the view.
TEST_P(KickFigures, PadAimAcrossTheGoal) {
  struct Case {
    const char* name;
    std::uint8_t side_id;
    std::uint32_t bits;
    std::uint8_t view_type;
    std::uint16_t orientation;
    int sign;  // of the result; 0: near the centre
  };
  const Case cases[] = {{"side 0, 0x80", kKicker, 0x80, 0, 0x4000, -1}, {"side 0, 0x40", kKicker, 0x40, 0, 0x4000, 1},
                        {"side 1, 0x20", kKeepersMate, 0x20, 0, 0x4000, -1},
                        {"side 1, 0x80", kKeepersMate, 0x80, 0, 0x4000, 1},
                        {"no push", kKicker, 0, 0, 0x4000, 0},
                        {"behind, 0x10", kKicker, 0x10, 9, 0x4000, -1},
                        {"behind, 0x10 turned", kKicker, 0x10, 9, 0x8000, 1}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = c.side_id, .x = 0.0f, .action_state = 9});
    g_match_pads.current_direction = c.bits;
    g_match_pads.view.view_type = c.view_type;
    g_match_pads.view.view_orientation = c.orientation;
    const std::int32_t z = kick_aim_z_from_pad(&p);
    if (c.sign == 0) {
      EXPECT_LE(std::abs(z), 896) << c.name;
      p.action_state = kActGaugeKick;
      EXPECT_LE(std::abs(kick_aim_z_from_pad(&p)), 911 * 2 / 3) << c.name;
    } else {
      EXPECT_GT(z * c.sign, 300) << c.name;
    }
  }
}

// State 251 kicks along the facing; a calm fine kicker's gauge kick goes
// between the posts at the z he aims at.
TEST_P(KickFigures, GaugeKickDirectionHitsTheAim) {
  MatchPlayer& p = shooter(9000.0f, 1000.0f, kActGaugeShot);
  EXPECT_EQ(gauge_kick_direction(&p, 0, 256), p.facing);
  for (std::int32_t aim : {-600, 0, 600}) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      reset(seed);
      MatchPlayer& k = shooter(9000.0f, 1000.0f, kActGaugeKick);
      for (int bit : {0, 14}) kvtest::set_squad_ability(k.team, k.squad_slot, 4, bit, 127);
      kvtest::set_squad_ability(k.team, k.squad_slot, 7, 23, 127);  // the trait
      gk::aim_offset(&k) = aim;
      gk::run_speed_at_set_up(&k) = 2000;
      gk::side_gap(&k) = 0;
      const std::uint16_t d = gauge_kick_direction(&k, 0, 0);
      const float x0 = action_local::pred_x(0), z0 = action_local::pred_z(0);
      const float along = kGoalLineX - x0;
      const float z = z0 + along * static_cast<float>(dir_step_z(d, 4096)) / static_cast<float>(dir_step_x(d, 4096));
      EXPECT_LT(std::fabs(z), kPostZ) << aim << " " << seed;
      EXPECT_LT(std::fabs(z - static_cast<float>(aim)), 200.0f) << aim << " " << seed;
    }
  }
}

// Pressure: the keeper close in the line of goal or a lost contact always;
// an opponent of equal balance close by, or in front a little farther off;
// never one behind or far away.
TEST_P(KickFigures, UnderPressure) {
  struct Case {
    const char* name;
    float keeper_x;
    bool contact;
    float dx;  // the opposing active player's place from the kicker
    bool pressed;
  };
  const Case cases[] = {{"keeper close", 9300.0f, false, 5000.0f, true},
                        {"lost contact", 13300.0f, true, 5000.0f, true},
                        {"opponent at 200", 13300.0f, false, 200.0f, true},
                        {"opponent 400 in front", 13300.0f, false, 400.0f, true},
                        {"opponent 400 behind", 13300.0f, false, -400.0f, false},
                        {"opponent far", 13300.0f, false, 3000.0f, false}};
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_scenario_player({.id = kDefender, .x = 9000.0f + c.dx, .z = 30.0f, .facing = 0x8000});
    g_active_player_pair[1].active = kDefender;
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .x = 9000.0f, .facing = 0, .motion = 20});
    kvtest::place_scenario_player({.id = kKeeper, .x = c.keeper_x, .facing = 0x8000});
    kvtest::refresh_player_geometry();
    p.contact_flag = c.contact ? 1 : 0;
    EXPECT_EQ(kick_under_pressure(&p), c.pressed) << c.name;
  }
}

// After a shot: the kind is kept, the ball is a shot, a team-mate follows
// it and a defender goes after it; from far out the keeper's reaction delay
// is at its least (-8 frames at 60 Hz).
TEST_P(KickFigures, ShotReactions) {
  MatchPlayer& p = shooter(0.0f, 0.0f, kActGaugeKick, 24576);
  kvtest::place_scenario_player({.id = kMate, .x = 6500.0f, .z = 300.0f, .action_state = 7});
  kvtest::place_scenario_player({.id = kDefender, .x = 3000.0f, .z = 0.0f, .facing = 0x8000, .action_state = 7});
  kvtest::refresh_player_geometry();
  start_shot_reactions(&p, 3);
  EXPECT_EQ(g_ball_play.last_kick_kind, 3);
  EXPECT_EQ(g_ball.state, 4);
  EXPECT_EQ(g_ball.contact_lock, action_local::st(4));
  const MatchPlayer& m = player_by_id(kMate);
  EXPECT_EQ(m.action_state, 27);
  EXPECT_EQ(m.sub_state, 48);
  EXPECT_EQ(g_active_player_pair[0].second, kMate);
  const MatchPlayer& d = player_by_id(kDefender);
  EXPECT_EQ(d.action_state, 27);
  EXPECT_EQ(g_active_player_pair[1].active, kDefender);
  EXPECT_EQ(g_loose_ball.frames_since_touch, static_cast<float>(frames_for_sim_rate(-8)));
}

// The keeper never blocks his own line, whichever way it points.
TEST_P(KickFigures, KeeperIsNotInHisOwnWay) {
  for (std::int32_t line : {0, 0x4000, 0x8000, 0xC000}) {
    SetUp();
    MatchPlayer& p = shooter(11000.0f, 0.0f, kActGaugeKick, 12288);
    player_by_id(kKeeper).action_param_f = line;
    EXPECT_FALSE(keeper_line_blocked(&p)) << line;
  }
}

// A team-mate of the keeper in his line to the ball delays him by 6 to 8
// frames more.
TEST_P(KickFigures, BlockedKeeperReactsLater) {
  float clock[2] = {};
  for (int blocked = 0; blocked < 2; ++blocked) {
    SetUp();
    MatchPlayer& p = shooter(11000.0f, 0.0f, kActGaugeKick, 12288);
    MatchPlayer& k = player_by_id(kKeeper);
    k.action_param_f = 0x8000;  // his line: toward the shooter
    if (blocked) kvtest::place_scenario_player({.id = kKeepersMate, .x = 12600.0f, .z = 0.0f, .facing = 0x8000});
    kvtest::refresh_player_geometry();
    EXPECT_EQ(keeper_line_blocked(&p), blocked == 1);
    start_shot_reactions(&p, 0);
    clock[blocked] = g_loose_ball.frames_since_touch;
  }
  EXPECT_GE(clock[0], static_cast<float>(frames_for_sim_rate(-1)));
  EXPECT_LE(clock[1], static_cast<float>(frames_for_sim_rate(-4)));
}

// The jump over a sliding tackle: only with the slide close in front, never
// in a shoot-out, and out of open play only when forced.
TEST_P(KickFigures, JumpOverASlidingTackle) {
  struct Case {
    const char* name;
    std::uint16_t slide_motion;
    float dx;
    std::uint8_t situation;
    int force;
    bool jumps;
  };
  const Case cases[] = {{"slide close in front", 202, 200.0f, kSituationOpenPlay, 0, true},
                        {"a run, not a slide", 20, 200.0f, kSituationOpenPlay, 0, false},
                        {"slide far off", 202, 800.0f, kSituationOpenPlay, 0, false},
                        {"free kick, not forced", 202, 200.0f, kSituationFreeKick, 0, false},
                        {"free kick, forced", 202, 200.0f, kSituationFreeKick, 1, true},
                        {"shoot-out, forced", 202, 200.0f, kSituationShootout, 1, false}};
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_scenario_player({.id = kDefender, .x = 5000.0f + c.dx, .facing = 0x8000, .motion = c.slide_motion,
                                   .action_state = 12});
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .x = 5000.0f, .facing = 0, .speed = 3000,
                                                    .motion = 20, .action_state = kActGaugeKick});
    p.move_angle = 0;
    kvtest::refresh_player_geometry();
    set_game_state(1, c.situation);
    EXPECT_EQ(start_state_18_action(&p, c.force), c.jumps) << c.name;
    EXPECT_EQ(p.action_state, c.jumps ? 18 : kActGaugeKick) << c.name;
    if (c.jumps) {
      EXPECT_EQ(motion_player_of(p)->motion_id, 266) << c.name;
      EXPECT_EQ(p.sub_state, 1) << c.name;
      EXPECT_EQ(p.wanted_angle, 0x8000) << c.name;  // his back to the slide
    }
  }
}

// The body contact after a kick: only with an opponent challenging him
// (states 13, 55, 68) within 256 units, unless he has lost a contact.
TEST_P(KickFigures, FollowThroughContact) {
  struct Case {
    const char* name;
    std::uint8_t state;
    float dx;
    bool contact;
  };
  const Case cases[] = {{"tackler close", 13, 150.0f, true},
                        {"tackler 300 off", 13, 300.0f, false},
                        {"opponent only running", 7, 150.0f, false}};
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_scenario_player({.id = kDefender, .x = 5000.0f + c.dx, .facing = 0x8000, .motion = 20,
                                   .action_state = c.state});
    g_active_player_pair[1].active = kDefender;
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .x = 5000.0f, .facing = 0, .speed = 3000,
                                                    .motion = 20, .action_state = kActGaugeKick});
    kvtest::refresh_player_geometry();
    EXPECT_EQ(kick_follow_through_contact(&p), c.contact) << c.name;
    if (!c.contact) {
      EXPECT_EQ(p.action_state, kActGaugeKick) << c.name;
    }
  }
}

// A player on the ground refuses a ball too high, too far or behind him.
TEST_P(KickFigures, GroundPlayRefusals) {
  struct Case {
    const char* name;
    float dx, dz, y;
  };
  const Case cases[] = {{"high ball", 100.0f, 0.0f, -200.0f},
                        {"far ball", 400.0f, 0.0f, kBallRestHeight},
                        {"ball behind", -150.0f, 0.0f, kBallRestHeight}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .x = 0.0f, .facing = 0, .motion = 20, .action_state = 17});
    kvtest::place_ball_held_path(c.dx, c.y, c.dz, 0, 0);
    EXPECT_FALSE(reach_ball_from_ground(&p)) << c.name;
    EXPECT_EQ(p.action_state, 17) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, KickFigures, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind ? "Hz50" : "Hz60"); });

}  // namespace
