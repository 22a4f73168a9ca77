// Action state 54: the penalty taker.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/kick/penalty_kick.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/shootout.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kTaker = 9;
constexpr float kSpotX = 10649.0f;

class PenaltyKick : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    set_game_state(1, kSituationPenalty);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static MatchPlayer& taker(std::uint16_t sub_state) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kTaker, .x = kSpotX - 200.0f, .z = 0.0f, .facing = 0, .action_state = 54, .sub_state = sub_state});
    place_ball_at_rest(kSpotX, 0.0f);
    return p;
  }
  // One frame of the taker: his handler, then his motion moves on (the
  // all-players update does that in a match).
  static void frame(MatchPlayer& p) {
    player_state_54_update(&p);
    if (MotionPlayer* mp = motion_player_of(p)) advance_motion(mp);
  }
  // The penalty ability (byte 100, low bits) and the composure bits.
  static void set_penalty_abilities(std::uint32_t accuracy, std::uint32_t composure) {
    const MatchPlayer& p = player_by_id(kTaker);
    kvtest::set_squad_ability(p.team, p.squad_slot, 4, 0, accuracy);
    kvtest::set_squad_ability(p.team, p.squad_slot, 6, 0, composure);
  }
};

// The aim zones by the direction held: zone, kind of kick and side of the
// goal. On target a corner lies 576..704 from the middle with the table's
// loft; an awry kick goes wider (835 and more) or, for a high corner, higher
// (loft 20 and more). The straight kick (0x40) is never tested for awry and
// never counts as on target.
TEST_F(PenaltyKick, AimZonesByDirectionBits) {
  MatchPlayer& p = taker(1);
  set_penalty_abilities(127, 127);
  struct Case {
    std::uint32_t bits;
    std::uint8_t zone;
    std::int32_t kind;
    int z_sign;  // 0: near the middle
    std::int32_t loft;
  };
  const Case cases[] = {
      {0x20, 2, 0, 1, 19}, {0x40, 4, 2, 0, 6},  {0x60, 5, 2, 1, 6},
      {0x80, 0, 0, -1, 19}, {0xc0, 3, 2, -1, 6}, {0x00, 1, 0, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    int on_target = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      set_match_random_state(seed);
      const PenaltyAim a = choose_penalty_aim(&p, c.bits, 1.0f);
      EXPECT_EQ(a.zone, c.zone);
      EXPECT_EQ(a.kind, c.kind);
      on_target += a.on_target;
      if (c.z_sign == 0) {
        EXPECT_EQ(a.on_target, 0);
        EXPECT_LE(std::fabs(a.z), 128.0f);
        if (c.zone == 4) {
          EXPECT_EQ(a.loft, c.loft);
        } else {
          EXPECT_TRUE(a.loft == 16 || (a.loft >= 25 && a.loft <= 28)) << a.loft;
        }
        continue;
      }
      const float z = a.z * static_cast<float>(c.z_sign);
      if (a.on_target) {
        EXPECT_GE(z, 576.0f);
        EXPECT_LE(z, 704.0f);
        EXPECT_EQ(a.loft, c.loft);
      } else {
        EXPECT_TRUE(z >= 835.0f || (c.loft == 19 && a.loft >= 20 && a.loft <= 23)) << z << " / " << a.loft;
      }
    }
    if (c.z_sign != 0) {
      EXPECT_GT(on_target, 20) << "a good taker mostly hits his corner";
    }
  }
}

// The same seed gives the same aim; the goal sign mirrors a corner's z.
TEST_F(PenaltyKick, AimIsReproducibleAndMirrored) {
  MatchPlayer& p = taker(1);
  set_penalty_abilities(60, 60);
  for (std::uint32_t bits : {0x20u, 0x60u, 0x80u, 0xc0u}) {
    set_match_random_state(99);
    const PenaltyAim a = choose_penalty_aim(&p, bits, 1.0f);
    set_match_random_state(99);
    const PenaltyAim b = choose_penalty_aim(&p, bits, 1.0f);
    set_match_random_state(99);
    const PenaltyAim m = choose_penalty_aim(&p, bits, -1.0f);
    EXPECT_EQ(a.zone, b.zone);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.loft, b.loft);
    EXPECT_EQ(a.on_target, b.on_target);
    EXPECT_EQ(a.z, -m.z) << bits;
    EXPECT_EQ(a.loft, m.loft) << bits;
  }
}

// A poor taker's awry draw would ask for a negative range; it asks for none
// and the kick does not go awry by that draw. A poor taker in the shoot-out
// byte 1 (no composure rolls) makes exactly that one draw.
TEST_F(PenaltyKick, AwryDrawNeverAsksForANegativeRange) {
  MatchPlayer& p = taker(1);
  set_penalty_abilities(0, 0);
  g_match_frame.shootout_byte = 1;
  for (std::uint32_t seed = 1; seed < 200; ++seed) {
    set_match_random_state(seed);
    EXPECT_FALSE(penalty_goes_awry(&p));
  }
}

// A pad taker who never presses the kick shoots after 5 x fps frames with
// the aim held then; the run-up follows and the ball leaves along the aim.
TEST_F(PenaltyKick, PadTakerShootsAfterTheTimeOut) {
  MatchPlayer& p = taker(1);
  p.control_kind = 0;
  g_penalty_kick.release_cue = 1;
  const int limit = 5 * static_cast<int>(g_sim_rate.sim_fps);
  for (int f = 0; f <= limit + 1 && p.sub_state == 1; ++f) frame(p);
  EXPECT_EQ(p.sub_state, 6);
  EXPECT_EQ(g_penalty_kick.under_way, 1);
  EXPECT_EQ(g_penalty_kick.release_cue, 2) << "a match penalty marks the kick as struck";
  for (int f = 0; f < 240 && p.action_flags == 0; ++f) frame(p);
  EXPECT_EQ(p.action_flags, 1) << "the kick was struck";
  EXPECT_GT(g_ball.m.speed, 15000);
  EXPECT_LE(angle_gap(g_ball.m.direction, p.aim_angle_b), 1u);
}

// A computer taker in the shoot-out waits for the kick phase, draws his aim
// after three seconds and strikes; the shoot-out sees the kick taken and no
// rebound run starts.
TEST_F(PenaltyKick, ComputerTakerInTheShootout) {
  set_game_state(1, kSituationShootout);
  MatchPlayer& p = taker(0);
  p.x = -kSpotX + 200.0f;
  p.facing = 0x8000;
  place_ball_at_rest(-kSpotX, 0.0f);
  p.control_kind = 2;
  player_state_54_update(&p);
  EXPECT_EQ(p.sub_state, 0) << "no release before the kick phase";
  set_game_state(2, 5);
  g_shootout.sub_step = 3;
  const int fps = static_cast<int>(g_sim_rate.sim_fps);
  for (int f = 0; f < 3 * fps + 2 && p.sub_state <= 1; ++f) frame(p);
  EXPECT_EQ(p.sub_state, 6);
  EXPECT_EQ(g_shootout.kick_taken, 1);
  for (int f = 0; f < 240 && p.action_flags == 0; ++f) frame(p);
  EXPECT_EQ(p.action_flags, 1);
  EXPECT_EQ(g_ball.state, 9);
  const std::uint16_t to_goal = angle_to_point(-kSpotX, 0.0f, -13465.0f, 0.0f);
  EXPECT_LE(angle_gap(g_ball.m.direction, to_goal), 24u) << "toward the -x goal";
  for (int id = 1; id <= 22; ++id) EXPECT_NE(player_by_id(static_cast<std::uint8_t>(id)).action_state, 27) << id;
}

}  // namespace
