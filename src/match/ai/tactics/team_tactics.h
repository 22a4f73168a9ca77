// Team tactics and computer-player services the match core calls: the
// per-team attack set-up and tactic switches, the strategy records, the
// team-AI tick and the settled-ball test. Least behaviour so far.
#pragma once

#include <cstdint>

#include "match/ai/decisions/formation_slots.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/side_formation_data.h"
#include "match/ai/tactics/team_manager.h"

struct MatchPlayer;

void reset_team_attack_setup(int team);
void clear_tactic_switches(int team);
void reset_team_strategy_records();
// A player holds the ball, or the ball's current predicted height is below
// 256 and its vertical speed below 3008, however fast it rolls.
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
// The buttons of a person's side, run at the end of the team-AI tick in the
// order tactic slots, timed push-up, attack level; none while the tactic
// buttons are off. A team's own tactic controller works them, or, for a
// team without one, every controller row that drives it.
// The attack level: the modifier with button 0x20000000 lowers the team's
// level by one (not below 0), with 0x10000000 raises it (not above 4).
void poll_mentality_buttons();
// The tactic slots: the modifier with button 0x4000000, 0x8000000,
// 0x1000000 or 0x2000000 toggles slot 0, 1, 2 or 3 (the first that is
// pressed); in tactic mode 1 a press of the modifier released without an
// attack-level step toggles slot 0. Then each team's active codes follow
// its slots; when they change, its formation follows codes 11 and 12 and
// the players take their formation data and slots again.
void poll_tactic_buttons();
// A timed push-up (code 10) runs down each frame and is switched off when
// its time is up or the team has the ball.
void expire_timed_tactics();
// Switches a team's tactic slot on: bit 1, 2, 4 or 8 (16, 32 and 64 also
// name slots 1, 2 and 3; any other value is taken as the code). Codes 1-4
// and 7-9 stop a timed push-up; code 10 starts one in a stoppage or at
// kick-off and, while the team is out of possession, sends its outfield
// players to push up (job 38). Returns the code less 1.
int press_tactic(int team, int slot_bit);
// Switches the slots of the bits off.
void release_tactic(int team, int bits);
// The team's attack level (0..4), its switched-on tactic slots (bits 0..3)
// and the icon set of its tactics, read by the HUD (set 0 always).
int side_tactics_level(int team);
int side_active_strategies(int team);
int side_strategy_set(int team);

// The computer side's tactics review (every two seconds of frames, on the
// first turns of the period): for each team whose side's active player is
// its own, a computer side (or one in tactic mode 1) switches its tactic
// slots by chance and a computer side moves its attack level toward the
// targets of the period, the score and its attack share.
void side_tactics_step();
// One step of the team's attack level toward the target (at most 4): out of
// possession it only falls, in possession it only rises.
void step_attack_level(int team, int target);
void auto_attack_level(const MatchPlayer* player);
// Out of possession the side gives up its slots of codes 1-7 (slot 0 only
// for a computer side) and, late with a lead, code 9; in possession it
// keeps its switched-on slots four times in five. Then each slot is
// switched on against its chance.
void switch_side_tactics(const MatchPlayer* player, bool computer);
// The percent chance of switching on a slot with the code.
int tactic_chance_defending(const MatchPlayer* player, int code);
int tactic_chance_attacking(const MatchPlayer* player, int code);
