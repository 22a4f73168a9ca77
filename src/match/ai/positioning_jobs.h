// What the per-player update asks of the computer's positioning: the per
// player AI counters, the positioning job run for a player thought about this
// frame, the job setter, the control kind of the keeper step and the AI
// schedule. Least behaviour so far: no job produces commands, the keepers
// get the plain computer step, and nobody is due in the schedule.
#pragma once

#include <cstdint>

struct MatchPlayer;

void update_player_ai_counters(MatchPlayer* player);
void run_positioning_job(MatchPlayer* player);
void set_player_job_if_changed(MatchPlayer* player, std::uint8_t job);
// 0..3 select the keeper's control path of the per-player update.
int ai_control_kind(const MatchPlayer* player);
bool ai_update_slot_due(const MatchPlayer* player);
