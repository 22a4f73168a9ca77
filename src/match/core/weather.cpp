/*
 * Works out a match's temperature, humidity, pressure, wind and weather kind from a conditions
 * record and a climate row. set_match_conditions stores the request; setup_match_environment then
 * seeds the stream and runs the stages in a fixed order, each reading what earlier ones left in
 * the environment or in g_weather. Temperature comes first because it loads the climate profile
 * and hour that humidity also uses, and the last stage corrects both to suit the chosen weather.
 */
#include "match/core/weather.h"

#include <cmath>

#include "match/core/environment.h"
#include "platform/math_constants.h"


// Base temperatures in hundredths of a degree.
const ClimateRecord kClimateTable[kClimateRows] = {
    {0, 0, 2500, 2, 0},  {1, 1, 2600, 0, 0},  {2, 0, 1700, 0, 0},  {3, 0, 1600, 2, 0}, {4, 0, 1000, 1, 0},
    {5, 12, 1500, 1, 0}, {6, 2, 2300, 2, 0},  {7, 3, 600, 0, 0},   {8, 1, 1200, 3, 0}, {9, 6, 1770, 2, 0},
    {10, 0, 1800, 2, 0}, {11, 0, 1200, 1, 0}, {12, 4, 1400, 1, 0}, {13, 6, 2300, 0, 0}, {14, 0, 1900, 2, 0},
    {15, 0, 2000, 0, 0}, {7, 4, 950, 4, 0},   {3, 0, 1000, 0, 0},  {9, 0, 2300, 0, 0},
};

// Seasonal, daily, humidity amplitude, hemisphere, base humidity.
const ClimateProfile kClimateProfiles[kClimateKinds] = {
    {2, 6, 3, -1, 70},   {3, 3, 15, -1, 60},  {2, 3, 0, 1, 50},    {9, 2, 12, 1, 60},
    {10, 5, 10, 1, 60},  {8, 2, 3, 1, 65},    {6, 2, 15, 1, 55},   {7, 5, 5, 1, 65},
    {8, 5, 18, 1, 65},   {8, 8, 13, 1, 35},   {11, 4, 12, -1, 60}, {4, 2, 5, -1, 60},
    {10, 2, 3, -1, 65},  {6, 2, 15, -1, 60},  {6, 10, 13, -1, 35}, {15, 15, 25, 1, 50},
};

namespace {
// About 1/254, which maps stream values 1 to 255 onto 0 to 1.
constexpr float kStreamScale = 0.003937008f;
constexpr std::uint8_t kShelteredKind = 2;
constexpr std::uint8_t kRandomWeather = 3;
constexpr std::uint8_t kClear = 0, kRain = 1, kSnow = 2;

// The casts cut each step back to 8 bits. Non-zero input stays non-zero and 0 stays 0; for
// example, 1 becomes 33, then 37, then 133.
std::uint8_t xorshift8(std::uint8_t s) {
  s = static_cast<std::uint8_t>(s ^ (s << 5));
  s = static_cast<std::uint8_t>(s ^ (s >> 3));
  s = static_cast<std::uint8_t>(s ^ (s << 5));
  return s;
}

// Stepping from 1 to 133 gives 132/254, about 0.52.
float draw() {
  g_weather.stream = xorshift8(g_weather.stream);
  return static_cast<float>(static_cast<int>(g_weather.stream) - 1) * kStreamScale;
}

// Counts months from March as 1 to February as 12, so the unflipped temperature sine peaks in
// August (6) and bottoms out in February.
std::int32_t seasonal_phase(std::uint8_t month) { return month >= 3 ? month - 2 : month + 10; }

bool flipped(const MatchConditions& c) {
  return g_weather.profile.hemisphere == -1 && c.play_mode_byte != 0 && c.play_mode_byte != 7;
}

// Lowest at hour 0, zero at 6 and highest at 12. It reads even_hour, so model_temperature must
// have run.
float daily_curve(std::int32_t amplitude) {
  return static_cast<float>(amplitude) * std::sin(static_cast<float>(g_weather.even_hour) * kPi / 12.0f - kPi / 2.0f);
}

// Truncated toward zero to a whole number kept to 8 bits.
float byte_trunc(float v) { return static_cast<float>(static_cast<std::uint8_t>(static_cast<std::int32_t>(v))); }

void model_temperature(MatchEnvironment& e, const MatchConditions& c, const ClimateRecord& climate) {
  // Must precede flipped and the reads of p, which use the stored profile. An unknown kind keeps
  // the profile already there.
  if (climate.kind < kClimateKinds) g_weather.profile = kClimateProfiles[climate.kind];
  g_weather.even_hour = c.half_hour * 2;
  const ClimateProfile& p = g_weather.profile;
  const float m = static_cast<float>(seasonal_phase(c.month));
  const float phase = flipped(c) ? kPi / 2.0f : -kPi / 2.0f;
  const float seasonal = static_cast<float>(p.seasonal) * std::sin(m * kPi / 6.0f + phase);
  const float daily = daily_curve(p.daily);
  const float r = draw();
  // A base of 2500 with seasonal +2 and daily +6 gives 33 degrees, plus up to 2 from the draw.
  e.temperature = static_cast<float>(climate.base_temperature) / 100.0f + seasonal + daily + 2.0f * r;
}

// Under fixed rain or snow the model takes one stream step and puts the
// profile's base humidity in place (rain sets its own humidity later).
void model_humidity(MatchEnvironment& e, const MatchConditions& c) {
  const ClimateProfile& p = g_weather.profile;
  if (c.weather_mode == 1 || c.weather_mode == 2) {
    draw();
    e.humidity = static_cast<float>(p.base_humidity);
    return;
  }
  const float m = static_cast<float>(seasonal_phase(c.month));
  // The opposite phase to temperature, so the seasonal part of humidity is lowest when that of
  // temperature is highest.
  const float phase = flipped(c) ? -kPi / 2.0f : kPi / 2.0f;
  const float h0 = byte_trunc(static_cast<float>(p.base_humidity) +
                              static_cast<float>(p.humidity_amplitude) * std::sin(m * kPi / 6.0f + phase));
  // Separate declarators are evaluated left to right, which fixes which draw goes to which step.
  const float r1 = draw(), r2 = draw(), r3 = draw();
  const float y = byte_trunc(h0 * (1.0f + 0.1f * r1));
  const float z = byte_trunc(daily_curve(p.daily) + y);
  const float w = byte_trunc(z + 3.0f * r2);
  e.humidity = byte_trunc(w * (1.0f - 0.05f * r3));
}

void draw_wind(MatchEnvironment& e, const MatchConditions& c, const ClimateRecord& climate) {
  // Climate kind 2 has no wind and skips this draw, so its later draws come one step earlier in
  // the stream.
  if (climate.kind == kShelteredKind) {
    e.wind_strength = 0;
  } else {
    const float r = draw();
    // Lower pressure allows stronger wind: up to 18 at pressure 1000, about 19 at 940. The
    // pressure must already be set.
    float speed = r * 18000.0f / static_cast<float>(e.pressure);
    if (climate.wind_class == 4) speed += 3.0f;
    e.wind_strength = static_cast<std::uint8_t>(static_cast<std::int32_t>(speed));
  }
  // Drawn even when a wind class replaces the angle below, so those classes use an extra stream
  // step.
  float angle = 2.0f * kPi * draw();
  if (climate.wind_class == 3) {
    angle = draw();
  } else if (climate.wind_class == 2) {
    if (c.month >= 4 && c.month <= 9) angle = 0.7f * env_random();
    else angle = 0.7f * draw() + kPi;
  }
  e.wind_direction[0] = std::sin(angle);
  // The sine a quarter turn on is the cosine, so the two components form a unit vector.
  e.wind_direction[1] = std::sin(angle + kPi / 2.0f);
}

void choose_weather_kind(MatchEnvironment& e, const MatchConditions& c, const ClimateRecord& climate) {
  if (c.weather_mode != kRandomWeather) {
    e.weather_kind = c.weather_mode;
    return;
  }
  float t = 0.0f;
  if (e.humidity >= 80.0f) t = 0.63f;
  else if (e.humidity >= 70.0f) t = 0.6f;
  else if (e.humidity >= 60.0f) t = 0.56f;
  else if (e.humidity >= 50.0f) t = 0.52f;
  // A rain class of 1 to 3 overrides the humidity threshold; the rows of the built-in table all
  // have 0 here.
  if (climate.rain_class == 2) t = 0.54f;
  else if (climate.rain_class == 3) t = 0.74f;
  else if (climate.rain_class == 1) t = 1.0f;
  if (climate.kind == kShelteredKind) t = 0.0f;
  const float r = draw();
  // With t at 0.63 the draw must reach about 0.79 for rain or snow; with t at 0 that cannot
  // happen.
  if (r * t >= 0.5f) e.weather_kind = e.temperature <= 2.0f ? kSnow : kRain;
  else e.weather_kind = e.temperature < 5.0f && e.humidity < 40.0f ? kSnow : kClear;
}

void adjust_for_weather(MatchEnvironment& e, const MatchConditions& c, const ClimateRecord& climate) {
  const bool sheltered = climate.kind == kShelteredKind;
  float target = 0.0f;
  if (c.month >= 4 && c.month <= 10) {
    target = sheltered ? 17.0f + 2.0f * env_random() : 20.0f + 10.0f * env_random();
  } else {
    const float r = draw();
    target = sheltered ? 12.0f + 2.0f * r : 5.0f * r;
  }
  const float b = static_cast<float>(c.blend_weight) / 255.0f;
  // A weight of 51 gives b = 0.2, so 10 degrees with a target of 25 becomes 13.
  e.temperature = (1.0f - b) * e.temperature + b * target;
  if (e.weather_kind == kClear) {
    const float r1 = draw(), r2 = draw();
    e.temperature += 5.0f - 3.0f * r1;
    e.humidity -= 5.0f - 2.0f * r2;
  } else if (e.weather_kind == kRain) {
    const float r1 = draw(), r2 = draw();
    e.temperature -= 5.0f - 3.0f * r1;
    e.humidity = 75.0f + 13.0f * r2;
    // Cold rain turns to snow only if the weather was random; a fixed choice of rain is kept.
    if (c.weather_mode == kRandomWeather && e.temperature <= 3.0f) e.weather_kind = kSnow;
  }
  // Tested separately so that rain just turned to snow also gets a snow temperature, between -5
  // and 1.
  if (e.weather_kind == kSnow) e.temperature = 6.0f * draw() - 5.0f;
}
}  // namespace

void reset_weather_state() { g_weather = WeatherState{}; }

ClimateTableSource g_climate_table;

void reset_climate_table() { g_climate_table = ClimateTableSource{}; }

// Only the pointer is kept, so the rows must outlive their use here.
void set_climate_table(const ClimateRecord* rows, int count) {
  g_climate_table.rows = rows;
  g_climate_table.count = rows ? count : 0;
}

// Falls back instead of failing: without a table it gives built-in row 0, and for an index out of
// range row 0 of the loaded table.
const ClimateRecord& climate_record(int index) {
  const ClimateTableSource& t = g_climate_table;
  if (!t.rows || t.count <= 0) return kClimateTable[0];
  if (index < 0 || index >= t.count) return t.rows[0];
  return t.rows[index];
}

MatchConditions* match_conditions() { return &g_weather.conditions; }

// Reads seven request bytes without a null or length check.
int set_match_conditions(MatchConditions* c, const std::uint8_t* request, std::uint8_t play_mode_byte) {
  std::uint8_t mode = request[1];
  std::uint8_t a = static_cast<std::uint8_t>((request[5] * 3) % 255);
  a = xorshift8(a);
  const float x = static_cast<float>(static_cast<int>(a) - 1) * kStreamScale * 255.0f;
  // request[2] acts as the chance of keeping the requested weather. Seed 1 gives x of about 142.6,
  // so 100 switches to random and 150 does not.
  if (static_cast<float>(request[2]) < x) mode = kRandomWeather;
  c->climate_index = request[0];
  c->weather_mode = mode;
  c->month = request[3];
  // Halved here and doubled in model_temperature, so hour 15 is treated as 14.
  c->half_hour = static_cast<std::uint8_t>(request[4] / 2);
  c->seed = request[5];
  c->play_mode_byte = play_mode_byte;
  c->blend_weight = request[6];
  g_weather.stream = 0;
  return 1;
}

int setup_match_environment(MatchEnvironment* e, const MatchConditions* c) {
  const ClimateRecord climate = climate_record(c->climate_index);
  // Reseeding here makes repeated set-ups from the same conditions draw the same sequence.
  g_weather.stream = c->seed;
  model_temperature(*e, *c, climate);
  model_humidity(*e, *c);
  e->pressure = static_cast<std::uint16_t>(1000 - 5 * climate.pressure_step);
  draw_wind(*e, *c, climate);
  choose_weather_kind(*e, *c, climate);
  adjust_for_weather(*e, *c, climate);
  return 1;
}

// Advances the same stream as the set-up, so an extra call between stages would shift later draws.
float env_random() { return draw(); }
