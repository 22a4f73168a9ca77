// Injuries of a match: how long an injury lasts and how serious it is, the
// injury a body contact in open play may cause the player who was hit, the
// undo of an injury whose player got up before the stoppage took him over,
// and the sparing of serious injuries that would leave a side short.
// (When an injury counts: match/core/injury_records.h.)
#pragma once

#include <cstdint>

#include "match/ai/tactics/team_analysis.h"
#include "match/core/match_player.h"
#include "match/core/injury_records.h"
#include "match/core/team_data.h"

// The players a side needs on the sheet; below it no injury is made.
constexpr int kFewestPlayersOnSheet = 7;
// A second impact above this makes the injury roll.
constexpr std::uint16_t kInjuryImpactFloor = 15;

// Days the injury lasts; with use_recovery the healed levels are taken off.
std::uint16_t injury_days(const SquadPlayer& p, bool use_recovery);
// 0 no injury, 1 up to 20 days, 2 longer.
int injury_class(const SquadPlayer& p, bool use_recovery);
// Draws the grade from the list of the record's kind (kinds 0..6).
void draw_injury_grade(SquadPlayer& p);
// Re-rolls kind and grade to the drawn kind, keeping an injury no shorter.
void redraw_injury_kind(int mode, SquadPlayer& p, std::int32_t drawn_kind);
// Lowers the injury until it lasts 20 days or less; the final days.
std::uint16_t lower_to_minor_injury(SquadPlayer& p);
// The ability words from the base copy, then the injury's modifiers.
void reapply_injury_abilities(const MatchPlayer& player);
void reapply_injury_abilities_at(int team, int slot);
// Players of a side's eleven still on the sheet.
int side_players_on_sheet(int team);

// A body contact of two players with the impact each received: the second
// player may be injured or stay down. 1 when an injury or a stay-down was
// recorded.
int injury_from_contact(MatchPlayer* first, MatchPlayer* second, std::uint16_t first_impact,
                        std::uint16_t second_impact);
// The injury roll of the player who was hit; 1 when an injury was made or
// the down marker names him.
int roll_contact_injury(MatchPlayer* player, std::int32_t drawn_kind);
// 1 when either marker names the player: an injury (or a stay-down) waits
// for the stoppage.
bool injury_marked(const MatchPlayer& player);
// The stoppage has taken the marked player over: his injury stands and the
// markers are free for the next one.
void confirm_marked_injury();
// Takes back the provisional injury (and the stay-down) of a player who is
// no longer down; the in-play handler runs it for all 22 every frame.
void undo_unconfirmed_injury(const MatchPlayer& player);
void undo_unconfirmed_injuries();

// A player who played on with an injury that has not healed goes off: from
// the in-play handler every frame, the first of the 22 whose injury is more
// than 135 seconds old, whose side can let him go and who is not engaged
// with the ball goes into the injured sequence (state 82) and both markers
// name him.
void check_injury_flare_ups();
// Both markers name the player (his record saved for the undo first) and
// he goes into the injured sequence.
void start_going_off(MatchPlayer& player);
// His side has more than seven on the sheet, or his injury (nothing healed
// counted) lasts 20 days or less.
bool may_go_off(const MatchPlayer& player);

// The referee's injured-players check in open play: the player down the
// longest stops play once he has been down 15 s (a keeper 1 s) while the
// ball is away from both goals. Play stops for the player-down scene, or
// straight for the injury stoppage when that scene is not there; the ball is
// then dropped where it was. 1 when play was stopped.
int injured_players_check();

// 1 off for treatment, 2 treatment pending, 3 a healed part still counts,
// else 0.
int injury_status(const SquadPlayer& p, int flag);
// Keeps at least seven players a side: serious injuries beyond the players
// a side can spare are spared or lowered to minor ones. Called with (0, 0)
// when a foul is called and with (match decided, 1) at the end of a period.
void spare_excess_injuries(int skip, int count_substitutes);

// The stoppage's outcome for an injury: 0 play on, 1 off for treatment, 2
// carried off (the side keeps at least seven on the sheet).
int injury_outcome(const SquadPlayer& p, int team);
// A player whose injury, with what has healed taken off, lasts more than 20
// days leaves the sheet; 1 when he was taken off.
int request_substitution_if_long_injury(MatchPlayer& player);
// The same by team and squad slot.
int carry_off_if_serious_at(int team, int slot);
// After the match has told a player's injury (kinds 1..3 of injury_status):
// the match-time flags go, the recovery too unless the injury was spared,
// his abilities follow the injury and a serious one takes him off the sheet.
void reset_injury_flags(int team, int slot, int kind);
