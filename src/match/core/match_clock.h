// Match clock and periods as the match frame uses them. Least behaviour so
// far except the frames of a match minute.
#pragma once

#include <cstdint>

void start_period_clock(std::uint8_t period);
void refresh_match_minute_display();
void second_half_hook();
// Logic frames per displayed match minute of a period.
std::int32_t frames_per_match_minute(std::uint8_t period);
std::int32_t compute_stoppage_minutes();
std::uint32_t period_frames_left();
// Logic frames played in the current period.
std::uint32_t period_frame_counter();
// The clock minute shown.
std::int32_t match_minute();
// The period clock is running.
bool match_clock_running();
