/*
 * Clears a player's command and press bits when his positioning job runs, and passes a job on to
 * set_player_job only when it differs from the one he has.
 */
#include "match/ai/positioning_jobs.h"

#include "match/ai/team_positions.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

void update_player_ai_counters(MatchPlayer*) {}

void run_positioning_job(MatchPlayer* player) {
  note_neighbour_call("run_positioning_job");
  player->command_bits = 0;
  player->new_press_bits = 0;
}

void set_player_job_if_changed(MatchPlayer* player, std::uint8_t job) {
  if (player->job != job) set_player_job(player, job);
}

int ai_control_kind(const MatchPlayer*) { return 0; }

bool ai_update_slot_due(const MatchPlayer*) { return false; }
