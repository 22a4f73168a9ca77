// The passing tasks' shared tests.
//
// keep_ball_reason says whether the ball player should hold on to the ball
// rather than pass now (0 free; 1 the target is a poor receiver; 2 the ball
// is too high to play on; 3 a clear run at goal; 4 a run-on attack close to
// goal). pass_turn_allowance is how far off his heading he may still pass.
// pass_should_wait holds a pass back while a team-mate stands in the line
// or the receiver is still running into space. find_task_pass_receiver is
// the pass task's own widening receiver search, try_turn_pass its use by
// the carrying tasks, pass_after_hold_ok the search for a switch of play.
#pragma once

#include <cstdint>

struct MatchPlayer;

enum KeepBallReason : int {
  kFreeToPass = 0,
  kPoorReceiver = 1,
  kBallTooHigh = 2,
  kClearRunAtGoal = 3,
  kRunOnNearGoal = 4,
};
int keep_ball_reason(MatchPlayer* player);
std::uint16_t pass_turn_allowance(MatchPlayer* player, std::uint16_t angle, std::uint32_t dist_sq);
bool pass_should_wait(MatchPlayer* player, std::uint16_t angle, std::uint32_t dist_sq);
void retire_pass_answer(MatchPlayer* player);
// A receiver id, or 255.
std::uint8_t find_task_pass_receiver(MatchPlayer* player, int wide);
bool try_turn_pass(MatchPlayer* player, int wide);
// A team-mate on the other half of the width to switch the play to, or 0.
std::uint8_t pass_after_hold_ok(MatchPlayer* player);

// Shorthands the passing and carrying tasks share.
namespace pass_task_local {
// The record of a task target id (255 reads as id 1).
MatchPlayer& target_record(std::int32_t id);
// The direction from P's position plus k frames of his velocity to T's
// position plus k frames of T's, k from their distance.
std::uint16_t predicted_aim(const MatchPlayer* p, const MatchPlayer* t);
// A is ahead of B along A's side's attack.
bool ahead_of(const MatchPlayer* a, const MatchPlayer* b);
std::uint16_t turn_toward(std::uint16_t target, std::uint16_t from, std::uint32_t most);
}  // namespace pass_task_local
