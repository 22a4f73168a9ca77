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
struct SquadPlayer;
// The team's goal lead (plain goal difference so far).
std::int32_t goal_lead(int team);
// The goal-danger flag of a side.
bool goal_danger_flag(int side);
// The computer manager's injury handling at a period end.
void injury_follow_up(int decided, int flag);
// Adds the time of n stoppage units to the added time.
void advance_match_clock(std::int32_t n);
// 0 no injury, 1 up to 20 days, 2 more, as received.
int injury_class_initial(const SquadPlayer& player);
// The first outfield player of the side out of possession (kind 1).
std::uint8_t side_outfield_players(int kind);
// The squad tactics update of every logic frame; so far it only counts the
// frames since the ball was last played.
void squad_tactics_update();
