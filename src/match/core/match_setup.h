// Match set-up services the match frame runs at set-up and kick-off:
// team sheets, line-ups, model rebuilds and counters. Least behaviour so far.
#pragma once

#include <cstdint>
struct MatchPlayer;

// The referee bias of the match set-up: a signed range the referee's bias
// draws come from (0 none) and the option that lets a draw veto a decision.
// Lifetime: per match; reset by reset_referee_bias.
struct RefereeBias {
  std::int8_t range = 0;
  std::uint8_t option = 0;
  bool operator==(const RefereeBias&) const = default;
};
extern RefereeBias& g_referee_bias;  // in g_match_state
void reset_referee_bias();
// A draw from the bias range: match_random_below of the signed range, 0 for
// a range of 0.
std::int32_t referee_bias_draw();

void run_match_setup_services();
void reset_per_match_counters();
void substitution_display_step();
