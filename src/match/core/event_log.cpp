#include "match/core/event_log.h"

#include <cmath>

#include "match/core/match_ratings.h"
#include "match/core/player_match_records.h"

bool is_pass_event(const MatchEvent& e) { return e.category == 1 || e.category == 2 || e.category == 14 || e.category == 15; }

bool is_shot_event(const MatchEvent& e) {
  return (e.category >= 3 && e.category <= 6) || (e.category >= 18 && e.category <= 21);
}

namespace {
bool same_player(const MatchEvent& a, const MatchEvent& b) { return a.team == b.team && a.slot == b.slot; }

void bump(std::uint8_t& cell) {
  if (cell < 255) ++cell;
}
}  // namespace

void process_stats_entry(const MatchEvent& e, const MatchEvent* next, const MatchEvent* prev) {
  const int team = e.team & 1;
  const std::uint8_t i = lineup_index(team, e.slot & 0x1f);
  const int c = period_slice(e.minute);
  if (i >= kLineupRecords || c < 0 || c > 7) return;
  MatchStatsRecord& st = g_match_statistics.stats;
  if (is_pass_event(e)) bump(st.pass_counts[team][i][0][c]);
  if (e.category == 2 && next) {
    const bool same_team = (next->team & 1) == team;
    const bool deep = same_team ? next->x >= 9241.0f : next->x <= -9241.0f;
    if (deep && std::fabs(next->z) < 6440.0f) bump(st.pass_counts[team][i][1][c]);
  }
  if (is_pass_event(e) && next && next->code <= 1 && !same_player(*next, e)) bump(st.pass_counts[team][i][2][c]);
  if (e.category == 13 && !(prev && prev->category == 13 && same_player(*prev, e))) bump(st.possession_counts[team][i][0][c]);
  if (!prev || !same_player(*prev, e)) bump(st.possession_counts[team][i][1][c]);
  if (e.code >= 8 && e.code <= 11) bump(st.possession_counts[team][i][2][c]);
  add_event_points(e);
}

int player_slice_count(int table, int team, int slot, int kind, int selector) {
  const std::uint8_t i = lineup_index(team, slot);
  if (i >= kLineupRecords || kind < 0 || kind > 2 || table < 0 || table > 1) return 0;
  int first = 0, end = 0;
  period_selector_range(selector, first, end);
  const auto& counts = table == 0 ? g_match_statistics.stats.pass_counts : g_match_statistics.stats.possession_counts;
  int total = 0;
  for (int s = first < 0 ? 0 : first; s < end && s < kSlices; ++s) total += counts[team & 1][i][kind][s];
  return total;
}
