/*
 * Clears match records at two depths. The outer reset may first trade the two teams' record links,
 * then wipes and sets up each record; the inner one, also its first step, zeroes only the score
 * counters.
 */
#include "match/core/record_reset.h"

#include <utility>

#include "match/core/event_log.h"
#include "match/core/match_player.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/team_data.h"

void reset_player_match_records() {
  CaptureState& c = g_match_statistics.capture;
  if (c.period_start) {
    // Player 1 trades with 12, 2 with 13, and so on; clearing the flag afterwards keeps the next
    // call from swapping them back.
    for (int id = 1; id <= 11; ++id)
      std::swap(g_match_players.slots[id].match_record_slot, g_match_players.slots[id + 11].match_record_slot);
    c.period_start = 0;
  }
  if (g_match_settings.play_mode == kPlayModeDrills || c.rotation == 0) {
    clear_side_statistics();
    for (auto& team : g_match_statistics.players)
      for (PlayerMatchRecord& r : team) r = PlayerMatchRecord{};
    init_player_match_records();
  }
}

void clear_side_statistics() {
  for (SideMatchRecord& s : g_match_statistics.sides) {
    s.goals = 0;
    s.shootout_goals = 0;
    for (std::int16_t& g : s.period_goals) g = 0;
  }
  g_match_statistics.capture.ring_head = 0;
  for (auto& team : g_match_statistics.players)
    for (PlayerMatchRecord& r : team)
      for (int k = 0; k < kSlices; ++k) r.goals[k] = r.assists[k] = 0;
  reset_match_stats();
}
