/*
 * Finds a shot by trial: each candidate vertical speed is simulated in full and scored by its
 * predicted height at the line, which the ball must reach travelling towards lower x.
 */
#include "match/harness/shot_scenario.h"

#include <cmath>

#include "match/core/ball.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"

namespace kvtest {

namespace {

void launch(const ShotLine& s, std::uint16_t dir, float vs) {
  place_moving_ball(s.from_x, -60.0f, s.from_z, dir, s.speed);
  g_ball.m.vertical_speed = vs;
  g_ball.m.flight_state = kBallInFlight;
  simulate_ball_frames(prediction_length());
}

float height_at_line(float line_x) {
  for (int i = 0; i < prediction_length(); ++i)
    if (g_ball.prediction.x[prediction_frame(i)] <= line_x) return g_ball.prediction.y[prediction_frame(i)];
  return 0.0f;
}

}  // namespace

void strike_through_line(const ShotLine& s) {
  const std::uint16_t dir = angle_to_point(s.from_x, s.from_z, s.line_x, s.side);
  float best = 1e9f, best_vs = 0.0f;
  for (float vs = s.lowest_vertical_speed; vs <= 3000.0f; vs += 50.0f) {
    launch(s, dir, vs);
    const float h = height_at_line(s.line_x);
    // Up is negative y, so a predicted -200 against a wanted 250 misses by 50.
    if (std::fabs(h + s.height) < best) {
      best = std::fabs(h + s.height);
      best_vs = vs;
    }
  }
  // The search leaves the last candidate in g_ball, so the best is launched again.
  launch(s, dir, best_vs);
}

}  // namespace kvtest
