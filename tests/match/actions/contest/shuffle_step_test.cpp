// The jockeying steps: the step chosen by the gap between the move
// direction and the ball, the side of the mirror, the hysteresis of the step
// already playing, the quickened rate, the steer of a fast player and the
// stamina it costs; at 60 and 50 frames per second.
#include <gtest/gtest.h>

#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/shuffle_step.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

class ShuffleStep : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(99, GetParam());
  }
  static MatchPlayer& jockey(std::uint16_t motion, std::int32_t speed, int mirror = 0) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 7, .x = 1000.0f, .z = 500.0f, .facing = 0, .speed = speed, .motion = motion, .action_state = 22});
    p.move_angle = 0;
    motion_player_of(p)->mirror = static_cast<std::uint8_t>(mirror);
    kvtest::refresh_player_geometry();
    return p;
  }
  static const MotionPlayer& mp(const MatchPlayer& p) { return *motion_player_of(p); }
};

constexpr std::uint16_t deg(int g) { return static_cast<std::uint16_t>(g * 256); }

// The step by gap g = gap(a, b) with b = 0 and a on either side of it; the
// row's motion is the one before the step.
TEST_P(ShuffleStep, StepByGapSideAndHysteresis) {
  struct Case {
    std::uint16_t from;
    int g;
    std::uint16_t motion;
    bool quick;  // played at 1.4 times the base rate
  };
  for (const Case c : {Case{0, 10, 279, false}, Case{0, 30, 280, true}, Case{0, 60, 281, false},
                       Case{0, 95, 278, true}, Case{0, 120, 277, true},
                       // The step already playing holds its band edge.
                       Case{279, 19, 279, false}, Case{0, 19, 280, true},
                       Case{280, 14, 280, true}, Case{280, 52, 280, true}, Case{0, 52, 281, false},
                       Case{281, 44, 281, false}, Case{0, 44, 280, true}, Case{281, 84, 281, false},
                       Case{278, 78, 278, true}, Case{0, 78, 281, false},
                       Case{278, 114, 278, true}, Case{277, 110, 277, true}, Case{0, 110, 278, true}}) {
    for (const int sign : {1, -1}) {
      const int mirror_before = (c.from == 278 || c.from == 281) ? (sign > 0 ? 1 : 0) : 0;
      MatchPlayer& p = jockey(c.from, 1024, mirror_before);
      const auto a = static_cast<std::uint16_t>(sign * deg(c.g));
      shuffle_step(&p, a, 0);
      const std::string row = std::to_string(c.from) + " g " + std::to_string(c.g) + " sign " + std::to_string(sign);
      ASSERT_EQ(mp(p).motion_id, c.motion) << row;
      if (c.quick) {
        EXPECT_FLOAT_EQ(mp(p).rate, g_motion_table.base_rate * 1.4f) << row;
      }
      // The mirror is the side of a against the ball (not for the small
      // straight step).
      if (c.motion == 280 || c.motion == 281 || c.motion == 278) {
        EXPECT_EQ(mp(p).mirror, sign > 0 ? 1 : 0) << row;
      }
      // The side step shows his side to the move direction.
      if (c.motion == 281) {
        EXPECT_EQ(p.facing, static_cast<std::uint16_t>(sign > 0 ? a - 0x4000 : a + 0x4000)) << row;
      }
    }
  }
}

// Stepping back at an angle, a flip of side turns it into the straight back
// step at the same point of the loop.
TEST_P(ShuffleStep, AngledBackStepFlipsIntoTheBackStep) {
  MatchPlayer& p = jockey(278, 1024, 0);
  set_motion_at_frame(motion_player_of(p), 278, 10.0f);
  const int progress = motion_progress(&mp(p));
  shuffle_step(&p, deg(95), 0);  // side 1 against the mirror 0
  EXPECT_EQ(mp(p).motion_id, 277);
  EXPECT_NEAR(motion_progress(&mp(p)), progress, 1000);
  MatchPlayer& q = jockey(278, 1024, 1);
  shuffle_step(&q, deg(95), 0);  // same side: the angled step goes on
  EXPECT_EQ(mp(q).motion_id, 278);
}

// A player still running fast steers as the carry steering does, and each
// step costs stamina while he moves.
TEST_P(ShuffleStep, FastPlayerSteersAndStepsCostStamina) {
  MatchPlayer& p = jockey(17, 5000);
  shuffle_step(&p, deg(60), 0);
  const std::uint16_t shuffled = mp(p).motion_id;
  const std::uint16_t facing = p.facing;
  MatchPlayer& q = jockey(17, 5000);
  steer_player_motion(&q, deg(60), 0, 3840 - 12 * q.speed_cap, 256);
  EXPECT_EQ(shuffled, mp(q).motion_id);
  EXPECT_EQ(facing, q.facing);

  MatchPlayer& r = jockey(0, 1024);
  SquadPlayer& sq = g_team_data.squads[r.team & 1][r.squad_slot % kSquadSize];
  sq.stamina = 5000;
  shuffle_step(&r, deg(30), 0);
  EXPECT_LT(sq.stamina, 5000);
}

INSTANTIATE_TEST_SUITE_P(Rates, ShuffleStep, ::testing::Values(0, 1));

}  // namespace
