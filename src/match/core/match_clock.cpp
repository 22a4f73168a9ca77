#include "match/core/match_clock.h"

#include "match/core/neighbour_calls.h"
#include "match/core/sim_rate.h"
#include "modes/team_data.h"

void start_period_clock(std::uint8_t) { note_neighbour_call("start_period_clock"); }
void refresh_match_minute_display() { note_neighbour_call("refresh_match_minute_display"); }
void second_half_hook() { note_neighbour_call("second_half_hook"); }

std::int32_t frames_per_match_minute(std::uint8_t period) {
  const std::int32_t fps = g_sim_rate.sim_fps;
  const std::int32_t m = g_match_settings.match_length + 1;
  if (period < 2) return fps * m * 150 / 45;
  return fps * m * 50 / 15;
}

std::int32_t compute_stoppage_minutes() {
  note_neighbour_call("compute_stoppage_minutes");
  return 0;
}

std::uint32_t period_frames_left() {
  note_neighbour_call("period_frames_left");
  return 0;
}

std::uint32_t period_frame_counter() {
  note_neighbour_call("period_frame_counter");
  return 0;
}

bool match_clock_running() {
  note_neighbour_call("match_clock_running");
  return true;
}

std::int32_t match_minute() {
  note_neighbour_call("match_minute");
  return 0;
}
