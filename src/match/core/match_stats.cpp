#include "match/core/match_stats.h"

#include "match/core/match_statistics.h"
#include "match/core/neighbour_calls.h"
#include "match/core/player_match_records.h"


void reset_match_stats_values() { g_match_stats_values = MatchStatsValues{}; }

void record_lineup_in_statistics() { note_neighbour_call("record_lineup_in_statistics"); }
void reset_period_statistics() { note_neighbour_call("reset_period_statistics"); }
void update_player_match_records() { note_neighbour_call("update_player_match_records"); }

void note_ball_out(int) { note_neighbour_call("note_ball_out"); }
std::uint32_t player_contact_frames(std::uint8_t id) { return id == 255 ? 0 : contact_frames_ref(id); }
bool solo_run_test(const MatchPlayer*) {
  note_neighbour_call("solo_run_test");
  return false;
}
void stat_period_range(int period, int& first, int& last) {
  int end = 0;
  period_selector_range(period, first, end);
  last = end - 1;
}

void clear_match_stats_records() {
  note_neighbour_call("clear_match_stats_records");
  reset_match_stats_values();
}
