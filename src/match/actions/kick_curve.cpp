/*
 * Flies g_ball.sim from the real ball's place with its spin, then turns the wanted angle by as
 * much as that flight strayed, to the other side. g_ball.m is only read here, while whatever the
 * copy held before is lost on each call.
 */
#include "match/actions/kick_curve.h"

#include <cmath>

#include "match/core/ball.h"
#include "match/core/match_random.h"

namespace {
// The copy counts as off the pitch beyond these lines (a little outside the
// goal and touch lines).
constexpr float kOffPitchX = 13529.0f;
constexpr float kOffPitchZ = 8793.0f;
constexpr int kMostSteps = 255;
// Off-pitch ends the flight only after this many steps.
constexpr int kStepsBeforeOffPitchEnds = 32;
constexpr float kLiftToVerticalSpeed = -188.0f;
constexpr std::uint8_t kKickedFlight = 4;

bool off_pitch(const BallMotion& b) { return std::fabs(b.x) > kOffPitchX || std::fabs(b.z) > kOffPitchZ; }
}  // namespace

std::uint16_t curve_corrected_direction(MatchPlayer*, std::uint16_t a, std::int32_t speed, std::int32_t lift,
                                        std::uint32_t squared_distance) {
  BallMotion& c = g_ball.sim;
  c = g_ball.m;
  c.direction = a;
  c.speed = speed;
  c.vertical_speed = kLiftToVerticalSpeed * static_cast<float>(lift);
  c.flight_state = kKickedFlight;
  if (off_pitch(c)) return a;
  const double reach = std::sqrt(static_cast<double>(squared_distance));
  for (int step = 1; step <= kMostSteps; ++step) {
    ball_sim_step_scaled(1.0f);
    const double dx = static_cast<double>(c.x) - g_ball.m.x;
    const double dz = static_cast<double>(c.z) - g_ball.m.z;
    if (std::sqrt(dx * dx + dz * dz) > reach) break;
    // Without the step minimum a kick from near a line could end after a step or two, too short a
    // path to show the bend.
    if (step >= kStepsBeforeOffPitchEnds && off_pitch(c)) break;
  }
  const std::uint16_t bent = angle_to_point(g_ball.m.x, g_ball.m.z, c.x, c.z);
  // With a = 1000 and bent = 1200 this gives 800; the cast wraps the result to 16 bits.
  return static_cast<std::uint16_t>(2u * a - bent);
}
