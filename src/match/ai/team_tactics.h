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
// The squad tactics update of every logic frame; so far it only counts the
// frames since the ball was last played.
void squad_tactics_update();
