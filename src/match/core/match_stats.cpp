#include "match/core/match_stats.h"

#include "match/core/match_player.h"
#include "match/core/match_statistics.h"
#include "match/core/neighbour_calls.h"
#include "match/core/player_match_records.h"
#include "match/core/rule_event.h"


void reset_match_stats_values() { g_match_stats_values = MatchStatsValues{}; }

// The kick-off set-up has given every figure its team and squad slot: the
// line-up tables name the figure and the record of each squad member on the
// pitch, and each record takes the line of its player's current role.
void record_lineup_in_statistics() {
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    PlayerMatchRecord* r = match_record_of(p);
    if (!r || r->slot != p.squad_slot) continue;
    const int team = p.match_record_slot / kLineupRecords;
    const auto k = static_cast<std::uint8_t>(p.match_record_slot % kLineupRecords);
    set_lineup_index(team, p.squad_slot, k);
    set_lineup_player_id(team, p.squad_slot, static_cast<std::uint8_t>(id));
  }
}
void reset_period_statistics() { note_neighbour_call("reset_period_statistics"); }
void update_player_match_records() { note_neighbour_call("update_player_match_records"); }

// Held until play resumes (the capture clears it there): a foul called
// while the restart is pending keeps the capture state.
void note_ball_out(int value) { g_match_statistics.capture.ball_out = static_cast<std::uint8_t>(value != 0); }
std::uint32_t player_contact_frames(std::uint8_t id) { return id == 255 ? 0 : contact_frames_ref(id); }
namespace {
bool on_pitch(std::uint8_t id) { return id >= 1 && id <= 22; }
}  // namespace

bool solo_run_test(const MatchPlayer* player) {
  if (!player || !on_pitch(player->id)) return false;
  constexpr std::uint32_t kFrameHitCode = 11;
  int own = 0;
  for (const RuleEventEntry& e : g_rule_event.history) {
    if (e.code == 0) break;
    if (on_pitch(e.player) && side_of_id(e.player) != side_of_id(player->id)) {
      if (e.code == kFrameHitCode) continue;
      break;
    }
    if (e.player == player->id) ++own;
  }
  return own > 3;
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
