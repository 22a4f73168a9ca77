// The predicted ball path: the live ball copied into the simulation copy and
// stepped ahead frame by frame with the same physics step. Entry i is the
// ball after i + 1 steps; N = frames_for_sim_rate(224) entries are in use
// (224 at 60 frames per second, 187 at 50) and entries beyond N are stale.
// predict_ball_path mode 1 runs a fresh simulation (up to 512 steps) to find
// where a new flight comes down; the other modes search the stored path.
#include <cstdlib>

#include "match/core/ball.h"
#include "match/core/sim_rate.h"

namespace {
constexpr int kMaxSimulationSteps = 512;
constexpr int kSkippedEarlyFrames = 48;
constexpr std::int32_t kFastRise = -6016;
constexpr std::int32_t kGoalLine = static_cast<std::int32_t>(kGoalLineX);

void copy_live_to_sim() {
  const BallMotion& m = g_ball.m;
  BallMotion& s = g_ball.sim;
  s.x = m.x;
  s.y = m.y;
  s.z = m.z;
  s.direction = m.direction;
  s.curl = m.curl;
  s.curl_side = m.curl_side;
  s.speed = m.speed;
  s.vertical_speed = m.vertical_speed;
  s.flight_state = m.flight_state;
  s.spin = m.spin;
}

void store_position(int i) {
  BallPrediction& p = g_ball.prediction;
  const BallMotion& s = g_ball.sim;
  p.x[i] = s.x;
  p.y[i] = s.y;
  p.z[i] = s.z;
  p.vertical_speed[i] = static_cast<std::int32_t>(s.vertical_speed);
}

bool beyond_goal_line(float x) { return std::abs(static_cast<std::int32_t>(x)) >= kGoalLine; }

int hit(int i, int result) {
  const BallPrediction& p = g_ball.prediction;
  BallMotion& s = g_ball.sim;
  s.x = p.x[i];
  s.y = p.y[i];
  s.z = p.z[i];
  s.vertical_speed = static_cast<float>(p.vertical_speed[i]);
  g_ball.target_frame = static_cast<std::uint8_t>(result > 255 ? 255 : result);
  return result;
}

int simulate_landing(float h) {
  copy_live_to_sim();
  const int n = prediction_length();
  BallMotion& s = g_ball.sim;
  for (int i = 0; i < kMaxSimulationSteps; ++i) {
    ball_physics_step(s, 1, g_sim_rate.motion_rate);
    if (i >= 1 && i < n) store_position(i);
    if (h != 0.0f) {
      // Height is negative upwards, so y >= h means at or below h. A ball rising from y = -100
      // towards h = -500 would match on the first step, so both tests wait until the simulated
      // ball stops rising.
      if (!(g_ball.m.vertical_speed < 0.0f && s.vertical_speed < 0.0f)) {
        if (beyond_goal_line(s.x)) return i + 1;
        if (s.y >= h) return i + 1;
      }
    } else {
      // An exact float comparison: it depends on the physics step storing this very constant. A
      // resting ball reports i, while the crossing test below reports i + 1.
      if (i >= 1 && s.y == kBallRestHeight) return i;
      if (s.y >= 0.0f) return i + 1;
    }
  }
  return kMaxSimulationSteps;
}
}  // namespace

int prediction_frame(int frame) {
  if (frame < 0) return 0;
  return frame >= kPredictionFrames ? kPredictionFrames - 1 : frame;
}

int prediction_length() {
  const int n = frames_for_sim_rate(kPredictionFrames);
  if (n < 0) return 0;
  return n > kPredictionFrames ? kPredictionFrames : n;
}

void simulate_ball_frames(int n) {
  if (n > kPredictionFrames) n = kPredictionFrames;
  copy_live_to_sim();
  BallPrediction& p = g_ball.prediction;
  BallMotion& s = g_ball.sim;
  for (int i = 0; i < n; ++i) {
    ball_physics_step(s, 1, g_sim_rate.motion_rate);
    p.direction[i] = s.direction;
    p.speed[i] = s.speed;
    store_position(i);
  }
}

int predict_ball_path(float h, int mode) {
  if (mode == 1) return simulate_landing(h);
  const BallPrediction& p = g_ball.prediction;
  const int n = prediction_length();
  int ground_count = 0;
  for (int i = 0; i < n; ++i) {
    if (h != 0.0f) {
      if (mode == 4) {
        // Mode 4 passes over entries that still rise fast: -7000 is skipped, while -3000 goes on
        // to the height test and may match on the way up.
        if (p.vertical_speed[i] < kFastRise) continue;
        if (p.y[i] >= h) return hit(i, i + 1);
      }
      if (mode == 3 && p.y[i] >= h) return hit(i, i + 1);
      if (g_ball.m.vertical_speed < 0.0f && p.vertical_speed[i] < 0) continue;
      if (mode == 2 && i < kSkippedEarlyFrames) continue;
      if (beyond_goal_line(p.x[i])) return hit(i, i + 1);
      if (p.y[i] >= h) return hit(i, i + 1);
    } else {
      if (i >= 1 && p.y[i] == kBallRestHeight) {
        ++ground_count;
        // Mode 3 wants the second resting entry: with entries 40 and 41 at rest it returns 41. The
        // continue keeps the first one away from the y >= 0 test below.
        if (mode != 3 || ground_count >= 2) return hit(i, i);
        continue;
      }
      if (p.y[i] >= 0.0f) return hit(i, i + 1);
    }
  }
  BallMotion& s = g_ball.sim;
  if (n > 0) {
    s.vertical_speed = static_cast<float>(p.vertical_speed[n - 1]);
    s.x = p.x[n - 1];
    s.y = p.y[n - 1];
    s.z = p.z[n - 1];
  }
  // Nothing matched: height and vertical speed come from the last entry in use, but x and z are
  // replaced by the stored landing point. target_frame keeps its earlier value.
  s.x = static_cast<float>(g_ball_play.landing_point_x);
  s.z = static_cast<float>(g_ball_play.landing_point_z);
  return n;
}
