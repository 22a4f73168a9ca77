/*
 * Sets the match environment directly and checks the values derived from it at their limits, then
 * sends raw request bytes and reads the stored conditions back. The sector test works on plain
 * vectors and needs no world reset.
 */
#include <gtest/gtest.h>

#include "match/core/weather.h"
#include "match/harness/match_harness.h"

namespace {

TEST(Environment, ColdAndWind) {
  kvtest::reset_match_world();
  const struct {
    float t;
    bool cold, very_cold;
  } cases[] = {{15.0f, true, false}, {15.01f, false, false}, {5.0f, true, true}, {25.0f, false, false}};
  // Both limits are inclusive: 15.0 is still cold and 15.01 is not, and 5.0 counts as cold and
  // very cold at once.
  for (auto c : cases) {
    g_match_environment.temperature = c.t;
    EXPECT_EQ(is_cold(), c.cold) << c.t;
    EXPECT_EQ(is_very_cold(), c.very_cold) << c.t;
  }
  g_match_environment.wind_strength = 0;
  EXPECT_EQ(wind_force(), 0.0f);
  g_match_environment.wind_strength = 10;
  EXPECT_FLOAT_EQ(wind_force(), 3.0f);
  g_match_environment.wind_direction[0] = 0.0f;
  g_match_environment.wind_direction[1] = -1.0f;
  EXPECT_EQ(wind_angle(), 0x4000);  // toward -z
  g_match_environment.humidity = 63.9f;
  // The fraction is cut off, not rounded: 63.9 gives 63.
  EXPECT_EQ(match_humidity(), 63);
}

TEST(Environment, Sectors) {
  const struct {
    float a, b;
    int code;
  } cases[] = {{0, 0, 8}, {0.5f, 0.5f, 3}, {0.5f, -0.5f, 1}, {-0.5f, 0.5f, 5}, {-0.5f, -0.5f, 7},
               {0, 1, 0},  {0, -1, 4},      {1, 0, 2},        {-1, 0, 6},       {0.5f, 0, 8}};
  // Axis directions give even codes, diagonals odd ones, and 8 means no direction. A lone 0.5 also
  // gives 8, though 0.5 on both axes gives 3.
  for (auto c : cases) {
    const float v[2] = {c.a, c.b};
    EXPECT_EQ(direction_sector8(v), c.code) << c.a << "," << c.b;
  }
}

TEST(Environment, RequestIsClamped) {
  kvtest::reset_match_world();
  const std::uint8_t request[7] = {3, 7, 255, 0, 0, 0, 0};
  request_match_environment(request, 2);
  const MatchConditions& c = *match_conditions();
  EXPECT_EQ(c.weather_mode, 3);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.half_hour, 0);  // hour 1
  EXPECT_EQ(c.seed, 1);
  EXPECT_EQ(c.play_mode_byte, 2);
  const std::uint8_t late[7] = {3, 1, 255, 13, 30, 9, 0};
  request_match_environment(late, 0);
  EXPECT_EQ(c.month, 12);
  // The hour is halved as an integer: 1 / 2 = 0 above, 24 / 2 = 12 here.
  EXPECT_EQ(c.half_hour, 12);  // hour 24
  EXPECT_EQ(c.weather_mode, 1);  // a keep chance of 255 keeps the weather
}

}  // namespace
