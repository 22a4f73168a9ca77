// Match clock and periods. A period (two halves, then two halves of extra
// time) lasts a short real time chosen by the match-length setting; the
// clock turns the real logic frames left in it into game minutes with a
// fixed factor. Added time starts at two seconds, grows with every
// stoppage, is fixed (and shown) at a random frame of the period's last
// minute and capped at nine game minutes, then counts down once the period's
// time has run out. When it has run out the referee waits for a sensible
// moment to blow: time_up_decision holds the rules of that moment.
//
// The countdown itself is run by the match frame (run_stoppage_time) while
// added_time_running is set; start_period sets the values of a period.
#pragma once

#include <cstdint>

// Lifetime: per period; start_period rewrites the period values and the
// period start clears the flags and counters (reset_match_clock at match
// set-up clears everything).
struct MatchClock {
  // Real frames left in the period, and real frames of the period.
  std::int32_t frames_left = 0;
  std::int32_t period_frames = 0;
  // Game-clock frames per real frame: 18 / (length setting + 1).
  float clock_factor = 18.0f;
  std::int32_t start_minute = 0;
  // Real frames of added time.
  std::int16_t added_time = 0;
  std::uint8_t added_time_fixed = 0;
  // Set when frames_left reaches 0.
  std::uint8_t time_elapsed = 0;
  // Set while the clock runs (from the kick-off until the added time has
  // run out); the match frame counts down only while it is set.
  std::uint8_t added_time_running = 0;
  // End-of-period counters.
  std::int16_t frames_over = 0;
  std::int16_t buildup_frames = 0;
  std::int16_t wait_frames = 0;
  bool operator==(const MatchClock&) const = default;
};
extern MatchClock& g_match_clock;  // in g_match_state
void reset_match_clock();

void start_period(std::uint8_t p);
// Clears the period flags and end-of-period counters (each period start).
void clear_period_clock_flags();
std::uint32_t match_clock_elapsed();
std::int32_t match_minute();
// Minute and second for the score display; returns the period.
std::uint8_t clock_reading(std::int32_t& minute, std::int32_t& second);
// Real frames per game minute of period p.
std::int32_t frames_per_minute(std::uint8_t p);
// The position on the match timeline of period p with f frames left.
std::int32_t period_end_frame(std::uint8_t p, std::int32_t f);
void compute_added_time();
bool time_up_decision();
int check_period_end();
// The period's added time capped at nine game minutes.
void cap_added_time();

void refresh_match_minute_display();
void second_half_hook();
