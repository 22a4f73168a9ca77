/*
 * Keeps a timer word, a measure derived from it and an animation scale in one shared struct, and
 * packs local time into a stamp. Nothing here advances the timer; it is only set or reset. Readers
 * of the measure get the last update's result, so update after changing the timer.
 */
#include "core/game_time.h"

#include "core/system_values.h"
#include "platform/system.h"

namespace {

constexpr std::uint32_t kConsoleTimerStart = 130;

// Timer, measure and time scale. Reset: never (program start values;
// reset_time_values for tests).
struct TimeValues {
  std::uint32_t timer_word = 0;
  std::uint32_t logic_time = 0;
  float animation_time_scale = 1.0f;
};
TimeValues g_time_values;

// Tens go in the high four bits, units in the low: 59 gives 0x59. Valid for 0 to 99.
std::uint8_t bcd(int v) { return static_cast<std::uint8_t>(((v / 10) << 4) | (v % 10)); }

}  // namespace

// --- console timer ---

void init_console_timer() { g_time_values.timer_word = kConsoleTimerStart; }
void reset_console_timer() { g_time_values.timer_word = 0; }

void update_logic_time_measure() {
  g_time_values.logic_time =
      static_cast<std::uint32_t>(static_cast<float>(g_time_values.timer_word) * rate_timer_factor());
}

std::uint32_t logic_time_measure() { return g_time_values.logic_time; }
std::uint32_t console_timer_word() { return g_time_values.timer_word; }

// --- animation time scale ---

void init_animation_time_scale() { g_time_values.animation_time_scale = 1.0f; }
void set_animation_time_scale(float scale) { g_time_values.animation_time_scale = scale; }
// The scale must not be zero here; at 30, 60 frames give 2 seconds.
float frames_to_seconds(float v) { return v / g_time_values.animation_time_scale; }
float seconds_to_frames(float v) { return g_time_values.animation_time_scale * v; }

// --- clock ---

void encode_clock_stamp(int year, int month, int day, int hour, int minute, int second,
                        std::uint8_t out[8]) {
  out[0] = 0;
  out[1] = bcd(second);
  out[2] = bcd(minute);
  out[3] = bcd(hour);
  out[5] = bcd(day);
  out[6] = bcd(month);
  // 2024 gives 0x24; years outside the range share 0x99 with 2099.
  out[7] = (year >= 2000 && year <= 2099) ? bcd(year - 2000) : 0x99;
}

int clock_stamp(std::uint8_t out[8]) {
  plat::LocalTime t = plat::local_time();
  encode_clock_stamp(t.year, t.month, t.day, t.hour, t.minute, t.second, out);
  return 1;
}

void reset_time_values() { g_time_values = TimeValues{}; }
