// The goalkeeper's control step. The per-player update calls player_cpu_step
// for both keepers every frame, after the positioning job and before the
// keeper's action-state handler, whoever drives him. It does the keeper's
// thinking: a keeper in a field-player state who is free of the ball goes
// back to his positioning state 130; a keeper about to carry the ball into
// his own goal is stopped (state 10); a driven keeper becomes his side's
// active player; and in the positioning states the step sets the angle he
// faces and chooses, by who has the ball, the interception choice
// (keeper_choice.h), the rush-or-guard decision against an opponent on the
// ball, or the take-over from a team-mate. The choice leaves a command word
// (0x10000: go to the target point) and the target point in the ball's work
// point, which the keeper states move him to.
//
// The guard point is measured against a reference point (the ball or the
// carrier's meeting point) that is kept from one frame to the next. Each
// keeper keeps his own, so the two keepers' decisions in one frame never
// overwrite each other's point.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Lifetime: per match; reset with the match state (reset_keeper_step_state).
struct KeeperStepState {
  // The reference point of each side's keeper.
  float ref_x[2] = {};
  float ref_z[2] = {};
  // The ball's keeper action flag: 0 plain, 1 go for the ball, 2 take it
  // with the hands, 3 smother (read by the keeper states).
  std::uint8_t keeper_action_flag = 0;
  // The last penalty: the keeper's guess (command bits 0xe0) and the flag
  // his dive clears.
  std::uint8_t penalty_dive_code = 0;
  std::uint8_t penalty_flag = 0;
  bool operator==(const KeeperStepState&) const = default;
};
extern KeeperStepState& g_keeper_step;  // in g_match_state
void reset_keeper_step_state();

void player_cpu_step(MatchPlayer* keeper);
// False while he holds the ball, is its last toucher with a pad's claim
// refused in ball state 11, or plays one of his on-ball sub-states.
bool keeper_free_of_ball(const MatchPlayer* keeper);
void keeper_vs_opponent_ball(MatchPlayer* keeper);
void keeper_vs_own_ball(MatchPlayer* keeper);
// The guard point against the threat player's movement into the ball's
// work point with the command to go there, or nothing when an early test
// stops it.
void keeper_guard_point(MatchPlayer* keeper, const MatchPlayer* threat);
