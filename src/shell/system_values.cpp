// System values, the emulated console timer, the selection tables, the
// screen fade, the animation time scale, the random streams and the clock.
//
// The screen fade is a small state machine driven from two sides: a mode
// calls request_screen_fade every frame until it returns 1, and the task
// list runs draw_screen_fade once a frame, which moves the fade value by the
// speed and hands the matching fade level to the renderer's overlay. The
// fade finishes when the renderer's overlay comes to rest (fully black or
// fully clear).
#include "shell/system_values.h"

#include <cassert>
#include <cmath>

#include "graphics/device/frame_layer.h"
#include "graphics/device/screen_state.h"
#include "platform/system.h"

namespace {

// Timer ticks per frame, indexed by variant + 2 x mode.
constexpr float kRateDivisors[4] = {9609.6104f, 9628.8896f, 11520.0f, 11575.5596f};
constexpr std::uint32_t kConsoleTimerStart = 130;
// 128 / 255: fade value (0..255) to the renderer's fade level (128..0).
constexpr float kFadeValueToLevel = 0.5019608f;
constexpr float kFadeLevelClear = 128.0f;
constexpr std::int16_t kFadeValueBlack = 255;
// 2^-32: a 32-bit state as a fraction of 1.
constexpr float kStateToUnit = 2.3283064365386963e-10f;
constexpr std::uint32_t kRandomLimit16 = 0xffff;

// System values, timer, tables and clear colour. Reset: never (program
// start values; reset_system_values for tests).
struct SystemValues {
  std::uint32_t values[kSystemValueCount] = {};
  float timer_factor = 1.0f / kRateDivisors[0];
  std::uint32_t timer_word = 0;
  std::uint32_t logic_time = 0;
  ArenaAddr selection_base = 0;
  std::uint32_t selection_count = 0;
  ArenaAddr selected = 0;
  ArenaAddr flags_table = 0;
  int clear_colour[4] = {};
  int reset_clear_colour[4] = {};
  float animation_time_scale = 1.0f;
};
SystemValues g_system_values;

// Screen-fade request. Reset: init_screen_fade (per session).
ScreenFadeRequest g_screen_fade;

// Random streams. Reset: never (both 1 at program start).
struct RandomStreams {
  std::uint32_t state[2] = {1, 1};
};
RandomStreams g_random;

std::uint32_t& stream_state(int s) {
  assert(s == 0 || s == 1);
  return g_random.state[s & 1];
}

std::uint32_t step_stream(int s) {
  std::uint32_t& x = stream_state(s);
  x ^= x << 17;
  x ^= x >> 15;
  return x;
}

std::uint8_t bcd(int v) { return static_cast<std::uint8_t>(((v / 10) << 4) | (v % 10)); }

std::uint8_t flags_byte(int i, int byte) {
  if (i < 0 || !g_system_values.flags_table) return 0;
  const auto* p = arena_ptr_as<std::uint8_t>(g_system_values.flags_table + 4u * static_cast<std::uint32_t>(i), 4);
  return p ? p[byte] : 0;
}

}  // namespace

// --- system values ---

void set_system_value(int i, std::uint32_t value) {
  if (i >= 0 && i < kSystemValueCount) g_system_values.values[i] = value;
}

std::uint32_t get_system_value(int i) {
  return (i >= 0 && i < kSystemValueCount) ? g_system_values.values[i] : 0;
}

void set_rate_mode(int mode, int variant) {
  set_system_value(kSystemRateMode, static_cast<std::uint32_t>(mode));
  set_system_value(kSystemRateVariant, static_cast<std::uint32_t>(variant));
  int index = variant + 2 * mode;
  if (index >= 0 && index < 4) g_system_values.timer_factor = 1.0f / kRateDivisors[index];
}

int get_rate_mode() { return static_cast<int>(get_system_value(kSystemRateMode)); }
int get_rate_variant() { return static_cast<int>(get_system_value(kSystemRateVariant)); }
float rate_timer_factor() { return g_system_values.timer_factor; }
int next_index(int i) { return i + 1; }

// --- console timer ---

void init_console_timer() { g_system_values.timer_word = kConsoleTimerStart; }
void reset_console_timer() { g_system_values.timer_word = 0; }

void update_logic_time_measure() {
  g_system_values.logic_time =
      static_cast<std::uint32_t>(static_cast<float>(g_system_values.timer_word) * g_system_values.timer_factor);
}

std::uint32_t logic_time_measure() { return g_system_values.logic_time; }
std::uint32_t console_timer_word() { return g_system_values.timer_word; }

// --- selection and flag tables ---

void set_selection_table(ArenaAddr base, std::uint32_t count) {
  g_system_values.selection_base = base;
  g_system_values.selection_count = count;
  g_system_values.selected = 0;
}

void select_entry(std::uint32_t i) {
  if (!g_system_values.selection_base) {
    g_system_values.selected = 0;
    return;
  }
  std::uint32_t index = i < g_system_values.selection_count ? i : 0;
  g_system_values.selected = g_system_values.selection_base + 8 * index;
}

ArenaAddr selected_entry() { return g_system_values.selected; }
void set_system_value_flags_table(ArenaAddr table) { g_system_values.flags_table = table; }
std::uint8_t system_value_flags(int i) { return flags_byte(i, 1); }
std::uint8_t system_value_byte2(int i) { return flags_byte(i, 2); }
std::uint8_t system_value_byte3(int i) { return flags_byte(i, 3); }

// --- screen fade ---

int request_screen_fade(int kind, int speed) {
  ScreenFadeRequest& f = g_screen_fade;
  f.speed = static_cast<std::uint8_t>(speed);
  if (static_cast<std::uint32_t>(kind) != f.kind) f.state = kFadeIdle;
  if (f.state == kFadeFinished) return 1;
  if (f.state == kFadeIdle) {
    f.kind = static_cast<std::uint32_t>(kind);
    f.state = kFadeRunning;
    set_fade_colour(1, 0, 0, 0, 0);
    if (kind == kFadeKindIn) {
      f.value = kFadeValueBlack;
      set_fade_level(0.0f);
    } else {
      f.value = 0;
      set_fade_level(kFadeLevelClear);
    }
  }
  return 0;
}

void draw_screen_fade() {
  ScreenFadeRequest& f = g_screen_fade;
  if (f.state != kFadeRunning) return;
  int v = f.value;
  v = f.kind == kFadeKindIn ? v - f.speed : v + f.speed;
  if (v < 0) v = 0;
  if (v > kFadeValueBlack) v = kFadeValueBlack;
  f.value = static_cast<std::int16_t>(v);
  set_fade_level(kFadeLevelClear - static_cast<float>(v) * kFadeValueToLevel);
  if (fade_at_rest()) f.state = kFadeFinished;
}

int screen_fade_idle() { return g_screen_fade.state == kFadeIdle || g_screen_fade.state == kFadeFinished; }
int screen_fade_in_done() { return g_screen_fade.kind == kFadeKindIn && g_screen_fade.state == kFadeFinished; }

void screen_fade_clear() {
  g_screen_fade.state = kFadeIdle;
  set_fade_level(kFadeLevelClear);
}

int screen_shown() {
  switch (g_screen_fade.kind) {
    case kFadeKindOut: return g_screen_fade.state == kFadeIdle;
    case kFadeKindIn: return g_screen_fade.state == kFadeFinished;
    default: return 1;
  }
}

void init_screen_fade() {
  g_screen_fade.kind = kFadeKindIn;
  g_screen_fade.state = kFadeIdle;
  g_screen_fade.value = 0;
  set_fade_mode_1(0);
}

const ScreenFadeRequest& screen_fade_request() { return g_screen_fade; }

void apply_fade_clear_color() {
  const int* c = g_system_values.clear_colour;
  set_clear_color(c[0], c[1], c[2], c[3]);
}

void set_fade_clear_color(int red, int green, int blue, int alpha) {
  int* c = g_system_values.clear_colour;
  c[0] = red;
  c[1] = green;
  c[2] = blue;
  c[3] = alpha;
}

void reset_fade_clear_color() {
  for (int i = 0; i < 4; ++i) g_system_values.clear_colour[i] = g_system_values.reset_clear_colour[i];
}

// --- animation time scale ---

void init_animation_time_scale() { g_system_values.animation_time_scale = 1.0f; }
void set_animation_time_scale(float scale) { g_system_values.animation_time_scale = scale; }
float frames_to_seconds(float v) { return v / g_system_values.animation_time_scale; }
float seconds_to_frames(float v) { return g_system_values.animation_time_scale * v; }

// --- random numbers ---

std::uint16_t random_int(int stream, std::uint32_t n) {
  // The draw works on a 16-bit range; a larger one is a caller's mistake.
  assert(n <= kRandomLimit16);
  std::uint32_t range = n & kRandomLimit16;
  if (range == 0) return 0;
  std::uint32_t x = step_stream(stream);
  // Single precision as the game computes it: x rounds to a float, so the
  // product can reach the range itself and is then taken as range - 1.
  auto r = static_cast<std::uint32_t>(static_cast<float>(x) * kStateToUnit * static_cast<float>(range));
  if (r >= range) r = range - 1;
  return static_cast<std::uint16_t>(r);
}

float random_float(int stream, float limit) {
  if (limit == 0.0f) return 0.0f;
  std::uint32_t x = step_stream(stream);
  float r = limit * (static_cast<float>(x) * kStateToUnit);
  return r > limit ? limit : r;
}

std::uint16_t random_below(std::uint32_t n) { return random_int(0, n); }
float random_float_below(float limit) { return random_float(0, limit); }
void random_seed(int stream, std::uint32_t seed) { stream_state(stream) = seed ? seed : 1; }
std::uint32_t random_state(int stream) { return stream_state(stream); }

void random_seed_both(std::uint32_t seed) {
  random_seed(0, seed);
  random_seed(1, seed);
}

// --- clock and small records ---

void encode_clock_stamp(int year, int month, int day, int hour, int minute, int second,
                        std::uint8_t out[8]) {
  out[0] = 0;
  out[1] = bcd(second);
  out[2] = bcd(minute);
  out[3] = bcd(hour);
  out[5] = bcd(day);
  out[6] = bcd(month);
  out[7] = (year >= 2000 && year <= 2099) ? bcd(year - 2000) : 0x99;
}

int clock_stamp(std::uint8_t out[8]) {
  plat::LocalTime t = plat::local_time();
  encode_clock_stamp(t.year, t.month, t.day, t.hour, t.minute, t.second, out);
  return 1;
}

int pad_mode_query(int, int, int query, int) { return query == 1 ? 7 : 0; }

void init_three_links(std::uint32_t record[4], std::uint32_t value) {
  record[0] = value;
  record[1] = value;
  record[3] = value;
}

void copy_vector4(std::uint32_t dst[4], const std::uint32_t src[4]) {
  for (int i = 0; i < 4; ++i) dst[i] = src[i];
}

void reset_system_values() {
  g_system_values = SystemValues{};
  g_screen_fade = ScreenFadeRequest{};
  g_random = RandomStreams{};
}
