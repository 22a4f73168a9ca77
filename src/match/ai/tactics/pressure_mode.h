// The pressure mode: how closely and how urgently a player closes in on the
// target point of his positioning job (MatchPlayer.pressure_mode, 1..6).
//
//   1 tightest, most measured approach   4 neutral (the reset value)
//   2 measured approach                  5 hurried run
//   3 loose approach                     6 all-out run
//
// The target setters (target_setters.h) refresh the mode each time they set
// a target and ask the dash tests here whether to add the dash command bit.
// update_pressure_mode first draws one value from the match random stream
// (the early-cycle rule: in the first analysis runs after a restart a
// defender, or a player near his own back line, closes in at mode 1), then
// applies the rule of the player's positioning job, then lowers a fast mode
// for a tired or less able player. Most rules step the mode by 1 to 3 toward
// a goal value, so it moves gradually over successive target updates.
//
// Every forward comparison is made along the player's side sign s
// (f(x) = s x); the one plain-x comparison of the follow-mate group (the
// player's x less the own front line below 3072) is not mirrored.
#pragma once

#include <cstdint>

struct MatchPlayer;

inline constexpr std::uint8_t kNeutralPressureMode = 4;

// The per-job update run by set_target_position with the squared distance
// d2 to the new target. No change while the player holds a mark
// (marking_kind) or is engaged in a contest, chase or kick.
void update_pressure_mode(MatchPlayer* player, std::uint32_t d2);
// The update run by the restart and man-marking setter.
void restart_pressure_mode(MatchPlayer* player, std::uint32_t d2);
// The update run by the keep-clear setter (set_marking_target_position):
// mode 4 within 2048 of the new target, else at least 4; 6 when he has an
// open run to goal and the target lies ahead of him beyond 512.
void marking_pressure_mode(MatchPlayer* player, std::uint32_t d2);
// Whether set_target_position (in play only) adds the dash bit.
bool pressure_dash_wanted(const MatchPlayer* player, std::uint32_t d2);
// Whether the keep-clear setter adds the dash bit: always in mode 6 (for a
// player fresh enough); in mode 5 only while a moving team-mate or opponent
// holds the ball, after the first analysis runs, when the target lies
// beyond 3072 (1024 for a player of the side on the ball whom the holder
// faces; two thirds of it at a sprint), toward his run when his side has
// the ball, ahead of him when it defends, and not behind a sprinting
// player's back.
bool marking_dash_wanted(const MatchPlayer* player, std::uint32_t d2);
// Whether the restart and man-marking setter adds the dash bit: mode 5
// beyond 1024, mode 6 beyond 256.
bool run_mode_dash_wanted(const MatchPlayer* player, std::uint32_t d2);
// 0, 1 or 2 by the action-state-7 sub-state (1 outside state 7).
int approach_motion_class(const MatchPlayer* player);
// The player's rated ability 0..99 (the base ability read with base 60).
std::int32_t rated_ability(const MatchPlayer* player);
