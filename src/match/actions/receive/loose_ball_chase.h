// Chasing a loose ball.
//
// The loose-ball states share one per-frame step, chase_ball_step. Each
// frame it
//   1. picks the kind of meeting search (where on the ball's path he aims:
//      the first reachable point, a point he can take in his stride, the
//      set-piece delivery point ...),
//   2. notes an opponent close enough to race him for the ball,
//   3. sets the height limit of the search by his ability,
//   4. re-runs the search only when his ball view has gone stale,
//   5. keeps the aim stable: a new meeting point that moved too little is
//      refused, so the runner does not wobble as the prediction shifts,
//   6. lines his run up with the ball's own line when both nearly agree,
//   7. lets the current motion finish or break off by its own rule,
//   8. stops and faces a ball that comes straight at him or has arrived,
//   9. chooses the run speed and the way he moves (approach, plain run, run
//      facing elsewhere, steering, shielding or the turning run) and moves.
//
// approach_ball_step is the approach run toward the meeting cursor with its
// sprint rules; speed_to_low_ball the speed that reaches the first point
// where the ball has come down, in time.
//
// The player's work members used here: the chase marker (walk_step: 0;
// 128 when the aim was refreshed and the view copy is pending; 129 once
// done), the locomotion mode word (chase_word_a: 0 approach, 2 plain run,
// 3 run with facing, 4 steer, 5 shield, other values the turning run; 128
// and 255 not chosen), the mode hold countdown (busy_frames), the curve
// counter (walk_turn_timer), the slow-turn flag (contact_timer) and the
// speed-change base (fatigue_fine).
#pragma once

#include <cstdint>

struct MatchPlayer;

// Locomotion modes of the chase (the low seven bits of chase_word_a).
constexpr std::uint16_t kChaseModeApproach = 0;
constexpr std::uint16_t kChaseModeRun = 2;
constexpr std::uint16_t kChaseModeRunFacing = 3;
constexpr std::uint16_t kChaseModeSteer = 4;
constexpr std::uint16_t kChaseModeShield = 5;
constexpr std::uint16_t kChaseModeUnset = 128;
// Chase marker values (walk_step).
constexpr std::uint8_t kChaseAimPending = 128;
constexpr std::uint8_t kChaseAimTaken = 129;

// 1 when the player is in action state 16 or 20 after the step, or when a
// ball-meeting motion took over; else 0.
int chase_ball_step(MatchPlayer* player, int allow_sprint);
// The run toward the meeting cursor. Mode 3 bends the aim toward the step
// word, mode 4 bends the face angle toward the aim while the ball is faster
// than the player; allow_sprint 0 with mode 0 takes the turning run.
void approach_ball_step(MatchPlayer* player, std::int32_t speed, int allow_sprint, int mode);
// The speed that takes him to the first predicted point where the ball is
// down, by the frame it is there; never negative.
std::int32_t speed_to_low_ball(MatchPlayer* player);
