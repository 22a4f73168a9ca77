#include "match/actions/kick/kick_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/action_local.h"
#include "match/actions/receive/meeting_fields.h"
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

// The ball's simulation copy launched along a with the speed and lift, the
// ball's spin and side spin kept.
BallMotion& launch_sim_copy(std::uint16_t a, std::int32_t speed, std::int32_t lift) {
  BallMotion& c = g_ball.sim;
  c = g_ball.m;
  c.direction = a;
  c.speed = speed;
  c.vertical_speed = kLiftToVerticalSpeed * static_cast<float>(lift);
  c.flight_state = kKickedFlight;
  return c;
}

double distance_from_ball(const BallMotion& c) {
  const double dx = static_cast<double>(c.x) - g_ball.m.x;
  const double dz = static_cast<double>(c.z) - g_ball.m.z;
  return std::sqrt(dx * dx + dz * dz);
}

constexpr int kGoalStepFrames = 4;
constexpr int kMostGoalSteps = 64;
// Kicks from this speed carry more side spin.
constexpr std::int32_t kHardKickSpeed = 0x7000;
constexpr std::int32_t kPlainShotSpeed = 0x6800;
constexpr std::int32_t kFreeKickShotSpeed = 0x8000;
constexpr std::int32_t kSpinScaleBase = 0x2A00;
constexpr std::int32_t kPlainShotLift = 52;
constexpr std::int32_t kFreeKickTakerStyle = 2;
// A kick that bends back toward the goal: only with side spin the kicker
// can put on with the foot he uses, and only off the run (action word 6).
constexpr std::uint32_t kWeakFootCurlGrade = 5;
constexpr std::int32_t kWideRunGap = 10240;
}  // namespace

std::uint16_t curve_corrected_direction(MatchPlayer*, std::uint16_t a, std::int32_t speed, std::int32_t lift,
                                        std::uint32_t squared_distance) {
  const BallMotion& c = launch_sim_copy(a, speed, lift);
  if (off_pitch(c)) return a;
  const double reach = std::sqrt(static_cast<double>(squared_distance));
  for (int step = 1; step <= kMostSteps; ++step) {
    ball_sim_step_scaled(1.0f);
    if (distance_from_ball(c) > reach) break;
    if (step >= kStepsBeforeOffPitchEnds && off_pitch(c)) break;
  }
  const std::uint16_t bent = angle_to_point(g_ball.m.x, g_ball.m.z, c.x, c.z);
  return static_cast<std::uint16_t>(2u * a - bent);
}

std::int32_t frames_to_goal_distance(MatchPlayer* player, std::uint16_t a, std::int32_t speed, std::int32_t lift) {
  const float goal_x = (player->side & 1) == 0 ? kCurlAimX : -kCurlAimX;
  const double dx = static_cast<double>(goal_x) - g_ball.m.x;
  const double to_goal = std::sqrt(dx * dx + static_cast<double>(g_ball.m.z) * g_ball.m.z);
  const BallMotion& c = launch_sim_copy(a, speed, lift);
  int steps = 0;
  while (steps < kMostGoalSteps) {
    ball_sim_step_scaled(static_cast<float>(kGoalStepFrames));
    ++steps;
    if (distance_from_ball(c) >= to_goal || off_pitch(c)) break;
  }
  return kGoalStepFrames * steps;
}

int kick_bends_toward_goal(std::uint16_t direction, const MatchPlayer* player) {
  const int mirror = meeting_fields::mirror_of(player);
  // The curl grade: bits 16-18 of ability word 7 (not the weak-foot grade of
  // bits 13-15 that the shot reads).
  const std::uint32_t curl_grade = (action_local::squad_word(player, 112) >> 16) & 7u;
  if (mirror != action_local::preferred_foot(player) && curl_grade <= kWeakFootCurlGrade) return 0;
  if (player->action_param_f >= kWideRunGap) return 0;
  if (!match_random_chance(meeting_fields::pct(player, 100, 14, 30) - 30)) return 0;
  const std::uint16_t c = player->goal_angle;
  const int s = static_cast<std::uint16_t>(direction - c) <= 0x8000 ? 1 : 0;
  const int guide_side = static_cast<std::uint16_t>(player->attack_angle - c) <= 0x8000 ? 1 : 0;
  return mirror == s && guide_side != s ? 1 : 0;
}

void ball_scale_on_touch(MatchPlayer* player, std::int32_t l, std::int32_t t) {
  if (l < kHardKickSpeed) return;
  const bool taker_curl =
      player->action_param_a == kFreeKickTakerStyle && meeting_fields::mirror_of(player) == g_ball.m.curl_side;
  const std::int32_t x = std::abs(l - (taker_curl ? kFreeKickShotSpeed : kPlainShotSpeed));
  const std::int32_t share = 100 - match_random_below(meeting_fields::pct(player, 100, 21, 50) / 4);
  const std::int64_t amount = g_ball.m.curl;
  const std::int64_t scaled =
      (static_cast<std::int64_t>(share) * std::max(x - 2048, 0) / 100 + kSpinScaleBase) * amount / kSpinScaleBase;
  g_ball.m.curl = static_cast<std::uint16_t>(scaled * (std::abs(t - kPlainShotLift) + 64) / 64);
}
