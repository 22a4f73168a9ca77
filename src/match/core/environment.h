// The weather of the current match: the MatchEnvironment record, its request
// and the read functions through which the ball flight, the displays and the
// appearance code ask for wind, temperature and humidity.
#pragma once

#include <cstdint>

struct MatchEnvironment {
  float temperature = 20.0f;
  float humidity = 50.0f;
  std::uint8_t weather_kind = 0;
  // 1000 - 5 x the climate's pressure step.
  std::uint16_t pressure = 1000;
  // The wind speed (shown as speed x 0.3).
  std::uint8_t wind_strength = 0;
  // (sin, cos) of the wind angle: along x, across z.
  float wind_direction[2] = {1.0f, 0.0f};
  bool operator==(const MatchEnvironment&) const = default;
};
// Lifetime: per match (generated at match preparation).
extern MatchEnvironment& g_match_environment;  // in g_match_state
void reset_match_environment();

MatchEnvironment* match_environment();
int request_match_environment(const std::uint8_t* request, std::uint8_t extra);
void generate_match_environment();
float match_temperature();
std::int32_t match_humidity();
std::uint8_t match_weather_kind();
float wind_force();
float* wind_direction();
std::uint16_t wind_angle();
float wind_angle_radians();
int direction_sector8(const float* vector);
bool is_very_cold();
bool is_cold();
