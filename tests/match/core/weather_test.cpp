// Weather and wind from the conditions record and the climate table.
#include <gtest/gtest.h>

#include "match/core/weather.h"
#include "match/harness/match_harness.h"

namespace {

MatchEnvironment weather_for(std::uint8_t climate, std::uint8_t mode, std::uint8_t month, std::uint8_t hour,
                             std::uint8_t seed, std::uint8_t play_mode = 0, std::uint8_t blend = 0) {
  const std::uint8_t request[7] = {climate, mode, 255, month, hour, seed, blend};
  set_match_conditions(match_conditions(), request, play_mode);
  MatchEnvironment e;
  EXPECT_EQ(setup_match_environment(&e, match_conditions()), 1);
  return e;
}

TEST(Weather, SameSeedSameWeather) {
  reset_weather_state();
  for (std::uint8_t seed : {1, 7, 200}) {
    const MatchEnvironment a = weather_for(4, 3, 11, 21, seed);
    const MatchEnvironment b = weather_for(4, 3, 11, 21, seed);
    EXPECT_EQ(a, b) << int(seed);
  }
  EXPECT_FALSE(weather_for(4, 3, 11, 21, 1) == weather_for(4, 3, 11, 21, 2));
}

TEST(Weather, StreamStepsAndTheKeepTest) {
  reset_weather_state();
  // The stream: s ^= s << 5; s ^= s >> 3; s ^= s << 5 on 8 bits.
  const std::uint8_t request[7] = {0, 0, 255, 1, 1, 1, 0};
  set_match_conditions(match_conditions(), request, 0);
  g_weather.stream = 1;
  EXPECT_FLOAT_EQ(env_random(), 132 * 0.003937008f);  // 1 -> 33 -> 37 -> 133
  EXPECT_EQ(g_weather.stream, 133);
  // A keep chance of 255 never makes the weather random; 0 nearly always.
  int random_weather = 0;
  for (int seed = 1; seed < 256; ++seed) {
    std::uint8_t keep[7] = {0, 1, 255, 6, 13, static_cast<std::uint8_t>(seed), 0};
    set_match_conditions(match_conditions(), keep, 0);
    EXPECT_EQ(match_conditions()->weather_mode, 1);
    keep[2] = 0;
    set_match_conditions(match_conditions(), keep, 0);
    random_weather += match_conditions()->weather_mode == 3;
  }
  EXPECT_GT(random_weather, 240);
}

TEST(Weather, KindsAndTheirRanges) {
  reset_weather_state();
  for (int seed = 1; seed < 256; ++seed) {
    const auto s = static_cast<std::uint8_t>(seed);
    // Climate row 2 is of the sheltered kind: no wind and never rain.
    const MatchEnvironment sheltered = weather_for(2, 3, 1 + seed % 12, 13, s);
    EXPECT_EQ(sheltered.wind_strength, 0);
    EXPECT_NE(sheltered.weather_kind, 1);
    // Fixed rain: humidity 75..88, never snow.
    const MatchEnvironment rain = weather_for(7, 1, 1, 3, s);
    EXPECT_EQ(rain.weather_kind, 1);
    EXPECT_GE(rain.humidity, 75.0f);
    EXPECT_LE(rain.humidity, 88.0f);
    // Snow: -5..1 degrees; under fixed snow the humidity is the profile's base.
    const MatchEnvironment snow = weather_for(5, 2, 7, 13, s);
    EXPECT_EQ(snow.weather_kind, 2);
    EXPECT_GE(snow.temperature, -5.0f);
    EXPECT_LE(snow.temperature, 1.0f);
    EXPECT_EQ(snow.humidity, 65.0f);
    EXPECT_EQ(snow.pressure, 1000 - 5 * 12);
  }
}

TEST(Weather, SouthernSeasonsFlipOutsidePlayModes0And7) {
  reset_weather_state();
  // Climate row 0 is southern (kind 0). In January the north is cold.
  const MatchEnvironment kept = weather_for(0, 0, 1, 13, 9, 0);
  const MatchEnvironment flipped = weather_for(0, 0, 1, 13, 9, 3);
  EXPECT_NE(kept.temperature, flipped.temperature);
  EXPECT_EQ(weather_for(0, 0, 1, 13, 9, 7), kept);
}

TEST(Weather, MissingTableUsesRowZero) {
  reset_weather_state();
  const MatchEnvironment row0 = weather_for(0, 0, 5, 13, 3);
  EXPECT_EQ(weather_for(40, 0, 5, 13, 3), row0);  // beyond the table
  set_climate_table(nullptr, 0);
  EXPECT_EQ(weather_for(9, 0, 5, 13, 3), row0);  // no table loaded
  reset_climate_table();
}

}  // namespace
