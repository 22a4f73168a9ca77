// Team tactics and computer-player services the match core calls: the
// per-team attack set-up and tactic switches, the strategy records, the
// team-AI tick and the settled-ball test. Least behaviour so far.
#pragma once

#include <cstdint>

#include "match/ai/decisions/formation_slots.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/side_formation_data.h"
#include "match/ai/tactics/team_manager.h"

void reset_team_attack_setup(int team);
void clear_tactic_switches(int team);
void reset_team_strategy_records();
// A player holds the ball, or the ball's current predicted height is below
// 256 and it is nearly still.
bool ball_low_and_settled();

// The side's leader chosen again from the players on the sheet (or off for
// treatment); nothing for side 1 in the drills (team_manager.cpp).
void check_team_sheet_for_side(int side);
struct SquadPlayer;
// The team's goal lead (plain goal difference so far).
std::int32_t goal_lead(int team);
// The goal-danger flag of a side.
bool goal_danger_flag(int side);
// Adds the time of n stoppage units to the added time.
void advance_match_clock(std::int32_t n);
// 0 no injury, 1 up to 20 days, 2 more, as received.
int injury_class_initial(const SquadPlayer& player);
// The first outfield player of the side out of possession (kind 1).
std::uint8_t side_outfield_players(int kind);
// The team-AI tick of every match frame, before any player's own update
// (see team_tactics.cpp for the steps kept so far).
void team_ai_tick();
// The attack-level buttons: for each controller row driving a team, the
// modifier with button 0x20000000 lowers the team's attack level by one
// (not below 0), with 0x10000000 raises it (not above 4).
void poll_mentality_buttons();
// The side's tactics level (0..4), its active strategy slots (bits 0..3,
// cleared when a strategy times out) and the icon set of its strategies,
// read by the HUD. The team AI runs no strategies yet: level 0, none
// active, set 0.
int side_tactics_level(int side);
int side_active_strategies(int side);
int side_strategy_set(int side);
