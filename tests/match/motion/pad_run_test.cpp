// A player driven by a scripted pad: the pad records feed the per-frame
// reader, locomotion runs him toward the pad direction and the all-figures
// move carries him. He runs a square around the centre circle, stops facing
// the last direction pushed, at 60 and at 50 frames per second, and the same
// run gives the same match state twice. The same straight run covers the
// same ground at both rates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontend/controller_config.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/harness/pad_script.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "movement_world.h"

namespace {

constexpr std::uint8_t kRunner = 7;
constexpr int kController = 0;

// One leg of the script: the pad's direction buttons for so many seconds.
struct Leg {
  std::uint32_t buttons;
  float seconds;
};

struct RunResult {
  std::vector<std::pair<float, float>> leg_ends;
  float closest_to_centre = 1e9f;
  // The turn of his bearing from the centre, in turns, and the corners of
  // the square he passed (x+z+, x+z-, x-z-, x-z+ beyond the circle).
  double winding = 0.0;
  bool corners[4] = {};
  std::uint16_t facing = 0;
  std::int32_t speed = 0;
  std::uint16_t motion = 0;
  std::uint64_t hash = 0;
};

// The per-frame step of a pad-driven figure off the ball: his controller's
// words, his motion, a locomotion step toward the pad direction (a brake to a
// stand without one), his countdowns, and the move along his move angle.
void pad_runner_frame(MatchPlayer& p) {
  MotionPlayer* mp = motion_player_of(p);
  read_player_pad_input(&p);
  advance_motion(mp);
  if (g_match_pads.current_direction) {
    const std::uint16_t a = pad_direction(&p);
    update_locomotion(&p, a, a, 6400, 2048);
  } else if (p.speed > 0) {
    if (mp->motion_id != 50) change_motion_blended(mp, 50, 0.0f);
    approach_speed(&p, 0, p.fatigue + 16);
  } else if (mp->motion_id != 0) {
    set_motion(mp, 0, 0);
    reblend_motion(mp, 6);
    p.move_angle = p.run_base_angle = p.facing;
  }
  kvtest::tick_countdowns(p);
  move_player_by_speed(&p);
}

RunResult run_script(int fps_kind, const std::vector<Leg>& legs, float x, float z, std::uint16_t facing) {
  kvtest::reset_movement_world(fps_kind);
  g_controller_slots = ControllerSlotTable{};
  g_controller_slots.rows[0].controller_index = kController;
  g_controller_slots.rows[0].driven_player_id = kRunner;
  MatchPlayer& p = kvtest::standing_figure(kRunner, x, z, facing);
  p.controller_index = kController;
  p.control_kind = 0;
  RunResult r;
  const double kHalfTurn = std::acos(-1.0);
  double last_bearing = std::atan2(static_cast<double>(z), static_cast<double>(x));
  for (const Leg& leg : legs) {
    const int frames = static_cast<int>(std::lround(leg.seconds * g_sim_rate.sim_fps));
    for (int i = 0; i < frames; ++i) {
      kvtest::set_pad(kController, leg.buttons);
      update_pad_records();
      update_pad_sticks();
      pad_runner_frame(p);
      r.closest_to_centre = std::min(r.closest_to_centre, std::hypot(p.x, p.z));
      const double bearing = std::atan2(static_cast<double>(p.z), static_cast<double>(p.x));
      double turn = bearing - last_bearing;
      if (turn > kHalfTurn) turn -= 2 * kHalfTurn;
      if (turn < -kHalfTurn) turn += 2 * kHalfTurn;
      r.winding += turn / (2 * kHalfTurn);
      last_bearing = bearing;
      const float c = kCentreCircleRadius;
      if (p.x > c && p.z > c) r.corners[0] = true;
      if (p.x > c && p.z < -c) r.corners[1] = true;
      if (p.x < -c && p.z < -c) r.corners[2] = true;
      if (p.x < -c && p.z > c) r.corners[3] = true;
    }
    r.leg_ends.emplace_back(p.x, p.z);
  }
  r.facing = p.facing;
  r.speed = p.speed;
  r.motion = motion_player_of(p)->motion_id;
  r.hash = match_state_hash();
  g_controller_slots = ControllerSlotTable{};
  kvtest::clear_pads();
  return r;
}

// Around the circle: right along z = +3000, up (toward -z), left, down, and
// a pause with the pad released. Pushing down last leaves him facing down.
const std::vector<Leg> kSquare = {
    {kPadRight, 5.0f}, {kPadUp, 5.0f}, {kPadLeft, 5.5f}, {kPadDown, 5.5f}, {0, 2.0f}};
constexpr float kCorner = 3200.0f;  // the start: the square's bottom-left corner

class PadRunTest : public ::testing::TestWithParam<int> {};
std::string rate_name(const ::testing::TestParamInfo<int>& info) { return info.param ? "At50" : "At60"; }
INSTANTIATE_TEST_SUITE_P(Rates, PadRunTest, ::testing::Values(0, 1), rate_name);

TEST_P(PadRunTest, SquareAroundTheCentreCircleEndsFacingTheLastDirection) {
  const RunResult r = run_script(GetParam(), kSquare, -kCorner, kCorner, 0);
  ASSERT_EQ(r.leg_ends.size(), 5u);
  // He never sets foot in the centre circle, passes all four corners of the
  // square and goes once round the centre, the short way round the pad's
  // directions (right, up, left, down: anticlockwise on the screen).
  EXPECT_GT(r.closest_to_centre, kCentreCircleRadius);
  for (bool corner : r.corners) EXPECT_TRUE(corner);
  EXPECT_NEAR(std::fabs(r.winding), 1.0, 0.1);
  // Each leg runs the way its direction points.
  const float c = kCentreCircleRadius;
  EXPECT_GT(r.leg_ends[0].first, c);
  EXPECT_LT(r.leg_ends[1].second, -c);
  EXPECT_LT(r.leg_ends[2].first, -c);
  EXPECT_GT(r.leg_ends[3].second, c);
  // Released, he stops in place, facing down the pad (angle 0xc000).
  EXPECT_EQ(r.speed, 0);
  EXPECT_EQ(r.motion, 0);
  EXPECT_EQ(r.facing, 0xc000);
  const float drift = std::hypot(r.leg_ends[4].first - r.leg_ends[3].first, r.leg_ends[4].second - r.leg_ends[3].second);
  EXPECT_LT(drift, 600.0f);
}

TEST_P(PadRunTest, TheSameRunGivesTheSameMatchState) {
  const RunResult a = run_script(GetParam(), kSquare, -kCorner, kCorner, 0);
  const RunResult b = run_script(GetParam(), kSquare, -kCorner, kCorner, 0);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.leg_ends, b.leg_ends);
}

TEST(PadRunRates, TheSameRunCoversTheSameGroundAtBothRates) {
  const std::vector<Leg> straight = {{kPadRight, 3.0f}, {0, 1.0f}};
  const RunResult at60 = run_script(0, straight, -5000.0f, 0.0f, 0);
  const RunResult at50 = run_script(1, straight, -5000.0f, 0.0f, 0);
  // Speeds are stepped in whole PlayerSpeed units per frame: the two rates
  // part by well under a metre over 3 seconds of running.
  EXPECT_NEAR(at60.leg_ends[0].first, at50.leg_ends[0].first, 128.0f);
  EXPECT_NEAR(at60.leg_ends[1].first, at50.leg_ends[1].first, 128.0f);
  EXPECT_NEAR(at60.leg_ends[0].second, at50.leg_ends[0].second, 1.0f);
}

}  // namespace
