// Action state 64: the skill moves of the player on the ball (see
// skill_moves.cpp).
#pragma once

#include <cstdint>

struct MatchPlayer;

inline constexpr std::uint8_t kSkillMoveState = 64;

// The kinds of skill move (the move-kind byte in state 64).
enum SkillMoveKind : std::uint8_t {
  kMoveKnockOn = 0,       // repeated knock-on touches, 101 or 567
  kMoveTurn = 1,          // the trap and turn, 98 or 99
  kMoveKnockBack = 2,     // one knock-on touch, 100 or 102
  kMoveLiftedTurn = 3,    // the ball lifted over the foot, 89
  kMovePass = 4,          // a pass off a lifted ball, 712
  kMoveStopPush = 5,      // stop and push, 304
  kMoveCarriedTurn = 6,   // the carried turn, 461
  kMovePassPlayed = 8,    // after the pass of kind 4
};

void player_state_64_update(MatchPlayer* player);
// Starts the move the stick gestures ask for: 1 when the player went into
// state 64 (or 18), 0 when no gesture flag is set.
int start_skill_move(MatchPlayer* player);
// The skill-move entry of the ball-action start, on the frames in which the
// player on the ball may start a move: this frame's stick gestures and
// button presses are read, then the move they ask for is started. 1 when
// the player went into state 64 (or 18).
int start_gesture_skill_move(MatchPlayer* player);
// Kind 4: 1 when the pass motion 712 was started.
int try_start_pass_move(MatchPlayer* player);
// True when an opponent's tackle is about to reach the player: the first of
// the other side's pressing pair within 384, in a tackle state (13, 55 or
// 68) and still before its contact frame.
bool challenge_imminent(MatchPlayer* player);
// Lets the ball go and dodges (state 18).
void leave_move_for_state_18(MatchPlayer* player);
// Returns the player from a finished move to his queued state, else to
// running with the ball (state 1).
void resume_after_move(MatchPlayer* player);
