// Weather and wind of a match. Before the match the conditions record
// (venue climate, chosen weather, month, hour, seed) and the climate table
// decide the temperature, humidity, weather kind, air pressure and wind.
// All random parts come from one 8-bit xorshift stream seeded from the
// conditions, so one seed always yields the same weather; the number of
// stream steps each stage takes is part of the behaviour, since later
// draws depend on it.
#pragma once

#include <cstdint>

struct MatchEnvironment;

// Lifetime: per match; rewritten by set_match_conditions before each match.
struct MatchConditions {
  std::uint8_t climate_index = 0;
  // 0 clear, 1 rain, 2 snow, 3 random.
  std::uint8_t weather_mode = 0;
  std::uint8_t month = 1;
  std::uint8_t half_hour = 0;
  std::uint8_t seed = 1;
  std::uint8_t play_mode_byte = 0;
  // Read as a fraction weight / 255.
  std::uint8_t blend_weight = 0;
  bool operator==(const MatchConditions&) const = default;
};

struct ClimateRecord {
  std::uint8_t kind = 0;
  std::uint8_t pressure_step = 0;
  // Hundredths of a degree Celsius.
  std::int16_t base_temperature = 0;
  std::uint16_t wind_class = 0;
  std::uint16_t rain_class = 0;
};

struct ClimateProfile {
  std::int32_t seasonal = 0;
  std::int32_t daily = 0;
  std::int32_t humidity_amplitude = 0;
  std::int32_t hemisphere = 1;
  std::int32_t base_humidity = 0;
  bool operator==(const ClimateProfile&) const = default;
};

constexpr int kClimateRows = 19;
constexpr int kClimateKinds = 16;
// The climate table of the system data and the profiles of its kinds.
extern const ClimateRecord kClimateTable[kClimateRows];
extern const ClimateProfile kClimateProfiles[kClimateKinds];

// The stream, the conditions and the working values of one set-up.
// Lifetime: per match (the stream state is reset by set_match_conditions);
// part of the match state, reset with it.
struct WeatherState {
  MatchConditions conditions;
  std::uint8_t stream = 0;
  ClimateProfile profile = {};
  std::int32_t even_hour = 0;
  bool operator==(const WeatherState&) const = default;
};
extern WeatherState& g_weather;  // in g_match_state
void reset_weather_state();

// The climate table the weather reads: the built-in one unless
// set_climate_table replaced it. Lifetime: the whole run; not match state
// (it is data, not a value of the match); reset_climate_table restores the
// built-in table.
struct ClimateTableSource {
  const ClimateRecord* rows = kClimateTable;
  int count = kClimateRows;
};
extern ClimateTableSource g_climate_table;
void reset_climate_table();

// Replaces the climate table (null: no table loaded; row 0 is then used).
void set_climate_table(const ClimateRecord* rows, int count);
const ClimateRecord& climate_record(int index);

MatchConditions* match_conditions();
int set_match_conditions(MatchConditions* conditions, const std::uint8_t* request, std::uint8_t play_mode_byte);
int setup_match_environment(MatchEnvironment* environment, const MatchConditions* conditions);
float env_random();
