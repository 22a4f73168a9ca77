// Action state 54: the penalty taker, in a match penalty (situation 24) and
// in the shoot-out (situation 8). See penalty_kick.cpp for the steps.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The penalty's own values. Lifetime: per match; the kick resets the
// per-kick values when play restarts after a match penalty.
struct PenaltyKickState {
  // The kick-release cue: non-zero lets the taker start his run-up (the
  // camera's ready cue at a restart); 2 once a match penalty is struck.
  std::uint8_t release_cue = 0;
  // The zone of the goal aimed at (0-5, see kAimRows in penalty_kick.cpp).
  std::uint8_t aim_zone = 0;
  // 1 when a kick aimed at a corner zone (0, 2, 3, 5) did not go awry.
  std::uint8_t on_target = 0;
  // 1 while the kick is under way (from the aim to the restart).
  std::uint8_t under_way = 0;
  // The kick motion's frame at which the ball is struck.
  std::uint8_t contact_frame = 0;
  // Frames of the waiting and of the run-up.
  std::int32_t frame_counter = 0;
  bool operator==(const PenaltyKickState&) const = default;
};
extern PenaltyKickState& g_penalty_kick;  // in g_match_state
void reset_penalty_kick_state();

void player_state_54_update(MatchPlayer* player);
// True when the kick goes awry (draws from the match random stream).
bool penalty_goes_awry(MatchPlayer* player);
// Holds the opposing keeper's reaction motion of kinds 56 and 57 at its
// break frame and puts him (kind 56) or the taker (kind 57) into the
// reaction phases of this state.
void penalty_reaction_check(MatchPlayer* player);

// Chooses the aim of the kick from the direction bits 0xe0 of the command
// word: sets the zone, the on-target flag, the aimed z and the loft (the
// power gauge) and the kick kind (action word 1). s is the goal sign.
struct PenaltyAim {
  std::uint8_t zone = 1;
  std::uint8_t on_target = 0;
  float z = 0.0f;
  std::int32_t loft = 16;
  std::int32_t kind = 0;
};
PenaltyAim choose_penalty_aim(MatchPlayer* player, std::uint32_t direction_bits, float s);
