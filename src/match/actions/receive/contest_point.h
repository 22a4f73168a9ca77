// The contest point of a player going for a loose or arriving ball and the
// adjustments of his ball-meeting point.
//
// The routines work on the ball's target cursor: the caller loads the
// player's ball view into it, calls them, and stores the cursor back into
// the view afterwards. A routine that restores the cursor puts back what it
// found on entry.
#pragma once

#include <cstdint>

#include "match/actions/receive/receive_fields.h"

struct MatchPlayer;

// The power of a run-on control touch: at least the player's speed (and the
// pace cap 4352), more for a fresh ball, a fast ball and a ball coming along
// his facing, and a random share of a falling ball's speed after a failed
// touch roll of a player who did not touch it last.
std::int32_t run_on_touch_power(const MatchPlayer* player);

// The contest state byte (receive_fields.h).
using receive_fields::contest_mode;
// 1 when the cursor now holds a contest point goal-side of the opponent who
// gets to the ball first (or his point, when he can take it there); 0 when
// it holds the ball point (restored, or his own interception point). flag
// is 1 from the run-to-ball and contest states, 0 from the loose-ball chase
// and the keeper. May put a computer player into the contest (state 22).
int try_start_ball_contest(MatchPlayer* player, int flag);
// The opposing active player plays for the same ball as a man running to his
// landing point: when the cursor (the landing point) lies within 1024 of the
// player and that opponent within 512 of him, the opponent's own view is
// loaded, or when it is stale his meeting point is searched (at his top
// speed, a plain touch, the same extra reach of 256 and the same contact
// height as the run's) and stored as his view. The cursor is then put back
// as it was, so the player keeps his own landing point. True when the
// opponent was let play for the ball.
bool opponent_contests_landing(MatchPlayer* player, std::int32_t contact_height);
// After a contest point: moves the cursor to the opposing active player's
// ball point (32 toward the ball) when he is close, on the ground and in
// line; 1 when it did.
int refine_contest_point(MatchPlayer* player);
// Whether a chasing player switches from his old point to a new one: 1 to
// switch, 0 to keep the old one. shift_sq is the squared distance between
// the two; an old x of 32767 means he has none.
int accept_new_chase_target(MatchPlayer* player, std::uint16_t run_dir, std::uint32_t shift_sq, float old_x,
                            float old_z, float new_x, float new_z);
