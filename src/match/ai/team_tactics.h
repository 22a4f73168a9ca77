// Team tactics and computer-player services the match core calls: the
// per-team attack set-up and tactic switches, the strategy records, the
// ball-zone update and the settled-ball test. Least behaviour so far.
#pragma once

#include <cstdint>

void reset_team_attack_setup(int team);
void clear_tactic_switches(int team);
void reset_team_strategy_records();
void update_ball_zone();
// A player holds the ball, or the ball's current predicted height is below
// 256 and it is nearly still.
bool ball_low_and_settled();

// Checks a side's team sheet against the team database before play.
void check_team_sheet_for_side(int side);
// Recomputes a player's role_fitness for the role he now fills.
void update_role_fitness(std::uint8_t player);
