// Scripted walking: the gait tables, how a gait request is taken or queued,
// the path bent around the goal frame, the stop test by speed and distance,
// and a walk that reaches its target and stops there at both rates.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/random.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/gait_requests.h"

namespace {

// The motion banks go with each test, so later tests start without them.
struct MotionWorldCleanup {
  ~MotionWorldCleanup() { kvtest::reset_motion_world(); }
};

void reset_walk_world(int fps_kind) {
  reset_random_streams();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_match_world(77, fps_kind);
}

TEST(GaitTables, MotionsSpeedsAndLookups) {
  const MotionWorldCleanup cleanup;
  reset_walk_world(0);
  EXPECT_EQ(gait_motion(7), 0);
  EXPECT_EQ(gait_of_motion(1090), 0);
  EXPECT_EQ(gait_of_motion(447), kNoGait);
  EXPECT_EQ(gait_of_motion(1168), 1);
  EXPECT_EQ(gait_of_motion(1028), 6);
  // Every draw of a gait's list is one of its own motions.
  for (int g = 0; g <= 6; ++g)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gait_of_motion(gait_motion(g)), g) << g;
  EXPECT_EQ(gait_speed(4), 6400);
  // Speed levels: the smallest gait at least as fast; above 7424 is 6.
  EXPECT_EQ(speed_level(0), 0);
  EXPECT_EQ(speed_level(1664), 1);
  EXPECT_EQ(speed_level(1665), 2);
  EXPECT_EQ(speed_level(8000), 6);
  // Speed bands against a gait's speed: below nine tenths, above eleven
  // (whole tenths: 332 for gait 2).
  MatchPlayer& p = kvtest::place_player(3, 0.0f, 0.0f);
  const PlayerTableEntry e = get_player(3);
  const struct {
    std::int32_t speed;
    int band;
  } bands[] = {{2987, 0}, {2988, 1}, {3652, 1}, {3653, 2}};
  for (const auto& b : bands) {
    p.speed = b.speed;
    EXPECT_EQ(speed_band_of_gait(e, 2), b.band) << b.speed;
  }
}

TEST(GaitRequests, SameGaitClearsPendingTransitionQueues) {
  const MotionWorldCleanup cleanup;
  reset_walk_world(0);
  kvtest::place_player(4, 0.0f, 0.0f);
  const PlayerTableEntry e = get_player(4);
  PlayerRequest& r = e.control->request;
  EXPECT_EQ(reset_and_request_motion(e, 3), 1);
  EXPECT_EQ(r.gait, 3);
  EXPECT_EQ(gait_of_motion(r.gait_motion), 3);
  r.pending_gait = 5;
  EXPECT_EQ(request_motion(e, 3), 0);
  EXPECT_EQ(r.pending_gait, kNoGait);
  // During a transition the request waits as the pending gait, one deep.
  r.request_phase = kPhaseTransition;
  EXPECT_EQ(request_motion(e, 1), 0);
  EXPECT_EQ(request_motion(e, 2), 0);
  EXPECT_EQ(r.gait, 3);
  EXPECT_EQ(r.pending_gait, 2);
  r.request_phase = kPhaseAtSpeed;
  EXPECT_EQ(request_motion(e, 2), 1);
  EXPECT_EQ(r.gait, 2);
  EXPECT_EQ(r.pending_gait, kNoGait);
  EXPECT_EQ(request_next_gait(e), 3);
  r.gait = 6;
  EXPECT_EQ(request_next_gait(e), 6);
}

// Behind the goal, a walk to the other side of the goal mouth is bent to a
// point 2560 along the way to the frame's corner; a walk that does not
// cross keeps its target; mirrored for the other goal.
TEST(GaitRequests, PathIsBentAroundTheGoalFrame) {
  const MotionWorldCleanup cleanup;
  reset_walk_world(0);
  for (const float sx : {1.0f, -1.0f}) {
    SCOPED_TRACE(sx);
    MatchPlayer& p = kvtest::place_player(6, 13300.0f * sx, 500.0f);
    const PlayerTableEntry e = get_player(6);
    const float in[2] = {13300.0f * sx, -3000.0f};
    float out[2];
    steer_around_goal(in, e, out);
    const float dx = out[0] - p.x, dz = out[1] - p.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 2560.0f, 2.0f);
    EXPECT_LT(out[1], p.z);  // toward the corner at z -683
    EXPECT_LT(std::fabs(out[0]), std::fabs(p.x));
    // In front of the goal line nothing changes.
    p.x = 12000.0f * sx;
    steer_around_goal(in, e, out);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], in[1]);
  }
}

class ScriptedWalk : public ::testing::TestWithParam<kvtest::RateCase> {};

// Player 5 standing on the centre spot facing along x, his walk reset to
// the gait asked for.
PlayerTableEntry standing_walker(int fps_kind, std::uint8_t gait) {
  reset_walk_world(fps_kind);
  MatchPlayer& p = kvtest::place_player(5, 0.0f, 0.0f, 0x4000);
  if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, 447, 0);
  const PlayerTableEntry e = get_player(5);
  reset_and_request_motion(e, gait);
  return e;
}

// One frame of the walk toward the point: the request step, the motion
// and the move.
void walk_frame(PlayerTableEntry e, float x, float z) {
  scripted_walk_step(e, x, z);
  if (MotionPlayer* mp = motion_player_of(*e.player)) advance_motion(mp);
  move_player_by_speed(e.player);
}

// A walk at gait 1 with the stop allowed: the player turns toward the
// target, reaches it and stops there (request phase 5) within the time the
// distance takes at the gait's speed and the same number of seconds at
// both rates.
TEST_P(ScriptedWalk, WalkReachesItsTargetAndStops) {
  const MotionWorldCleanup cleanup;
  const PlayerTableEntry e = standing_walker(GetParam().fps_kind, 1);
  const MatchPlayer& p = *e.player;
  set_control_flag_bit(e, 0, 1);
  const float tx = 3000.0f, tz = 0.0f;
  const int fps = g_sim_rate.sim_fps;
  int frames = 0;
  for (; frames < 20 * fps && e.control->request.request_phase != kPhaseStopped; ++frames) walk_frame(e, tx, tz);
  EXPECT_EQ(e.control->request.request_phase, kPhaseStopped);
  // The stop is reported at once; the walk's speed limit brings him to a
  // stand over the next frames.
  for (int i = 0; i < 8; ++i) walk_frame(e, tx, tz);
  EXPECT_LT(std::fabs(p.x - tx), 768.0f);
  EXPECT_LT(std::fabs(p.z - tz), 768.0f);
  EXPECT_EQ(p.speed, 0);
  EXPECT_LT(frames, 12 * fps);
}

// A walker barely moving (a stroll's speed) who is asked for a run first
// plays a speeding-up motion; the motion carries him up to a walk, and from
// there he steers up to the run. He must not stay at the stroll's speed,
// starting one speeding-up motion after another.
TEST_P(ScriptedWalk, AStrollSpeedsUpToTheGaitAskedFor) {
  const MotionWorldCleanup cleanup;
  const PlayerTableEntry e = standing_walker(GetParam().fps_kind, 4);
  MatchPlayer& p = *e.player;
  const MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  p.speed = 200;
  const int fps = g_sim_rate.sim_fps;
  bool sped_up = false;
  std::int32_t top = 0;
  for (int frame = 0; frame < 4 * fps; ++frame) {
    walk_frame(e, 12000.0f, 0.0f);
    sped_up = sped_up || mp->motion_id == 1044 || mp->motion_id == 1198;
    top = std::max(top, p.speed);
  }
  EXPECT_TRUE(sped_up) << "the walk never started a speeding-up motion";
  EXPECT_GE(top, gait_speed(4) * 9 / 10) << "he never came up to the run";
  EXPECT_GT(p.x, 2500.0f) << "he kept to a stroll";
}

INSTANTIATE_TEST_SUITE_P(Rates, ScriptedWalk, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
