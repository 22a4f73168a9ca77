/*
 * Brings a weather request into range and hands it to the match conditions, fills the shared
 * environment record from those conditions, and answers wind, temperature and humidity questions
 * straight from that record.
 */
#include "match/core/environment.h"

#include <cmath>
#include <cstring>

#include "match/core/weather.h"
#include "match/motion/motion_geometry.h"
#include "platform/math_constants.h"


namespace {
constexpr float kWindForcePerStep = 0.3f;
}

void reset_match_environment() { g_match_environment = MatchEnvironment{}; }

MatchEnvironment* match_environment() { return &g_match_environment; }

// Reads seven bytes, so the request must be at least that long. The limits are applied to a local
// copy: 0 in byte 3 becomes 1 and 15 becomes 12, while the caller's bytes stay unchanged.
int request_match_environment(const std::uint8_t* request, std::uint8_t extra) {
  std::uint8_t r[7];
  std::memcpy(r, request, sizeof r);
  if (r[1] > 3) r[1] = 3;
  if (r[3] == 0) r[3] = 1;
  if (r[3] > 12) r[3] = 12;
  if (r[4] == 0) r[4] = 1;
  if (r[4] > 24) r[4] = 24;
  if (r[5] == 0) r[5] = 1;
  return set_match_conditions(match_conditions(), r, extra);
}

void generate_match_environment() { setup_match_environment(&g_match_environment, match_conditions()); }

float match_temperature() { return g_match_environment.temperature; }
std::int32_t match_humidity() { return static_cast<std::int32_t>(g_match_environment.humidity); }
std::uint8_t match_weather_kind() { return g_match_environment.weather_kind; }
float wind_force() { return static_cast<float>(g_match_environment.wind_strength) * kWindForcePerStep; }
float* wind_direction() { return g_match_environment.wind_direction; }

// The components are scaled by 1000 before the cut to integers; without that, a value between -1
// and 1 would become 0.
std::uint16_t wind_angle() {
  const std::int32_t a = static_cast<std::int32_t>(1000.0f * g_match_environment.wind_direction[0]);
  const std::int32_t b = static_cast<std::int32_t>(1000.0f * g_match_environment.wind_direction[1]);
  return atan2_angle16(-b, a);
}

float wind_angle_radians() { return static_cast<float>(wind_angle()) * kTwoPi / 65536.0f; }

// Expects a unit vector. Both thresholds are about 0.924, so one large component picks an axis
// sector and otherwise the signs pick a diagonal: (0.6, 0.8) gives 3. A zero vector gives 8.
int direction_sector8(const float* v) {
  const float s = static_cast<float>(std::sin(1.1780972));
  const float s2 = static_cast<float>(std::sin(1.9634955));
  const float a = v[0], b = v[1];
  if (b < -s) return 4;
  if (b > s) return 0;
  if (a > s2) return 2;
  if (a < -s2) return 6;
  if (b > 0 && a > 0) return 3;
  if (b > 0 && a < 0) return 5;
  if (b < 0 && a > 0) return 1;
  if (b < 0 && a < 0) return 7;
  return 8;
}

bool is_very_cold() { return g_match_environment.temperature <= 5.0f; }

bool is_cold() {
  const float t = g_match_environment.temperature;
  if (t <= 5.0f) return true;
  if (t >= 20.0f) return false;
  return t <= 15.0f;
}

