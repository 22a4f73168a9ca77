// The set-piece kick: the taker at the ball (action state 48), his place
// at the start of the run-up, and the resumption of play once he has
// played the ball.
//
// The corner and goal-kick takers hand over to this state once they have
// chosen: sub-state 55 commits the choice (a person by the release of the
// class's button, the computer at once), 2 picks the run-up motion of the
// class, 16, 32 and 33 run it up to its contact frame, where the ball is
// struck (a ball into the box lofted onto the receiver, a short kick along
// the ground to him) and play resumes. The run-up is capped: a motion that
// has not reached its contact frame within kRunUpCapFrames (or a missing
// motion) strikes at once.
//
// Taker fields (ActionParams words): 0 the kick style, 3 the kick class
// (1 short kick, 2 and 3 ball to a receiver, 4 shot), 4 the kick direction;
// the chosen receiver; kick_aim_angle the prepared aim.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Kick classes (ActionParams word 3).
constexpr std::int32_t kKickClassShort = 1;
constexpr std::int32_t kKickClassIntoBox = 3;
constexpr std::int32_t kKickClassShot = 4;

// Sub-states of the set-piece kick state.
constexpr std::uint16_t kSetPieceSubRunUpStart = 2;
constexpr std::uint16_t kSetPieceSubPassRunUp = 16;
constexpr std::uint16_t kSetPieceSubShortRunUp = 32;
constexpr std::uint16_t kSetPieceSubShortKick = 33;
constexpr std::uint16_t kSetPieceSubCommit = 55;
constexpr std::uint16_t kSetPieceSubAside = 57;

void set_piece_kick_state(MatchPlayer* player);

// Puts the taker behind the ball at the start of his run-up (by his kick
// style and the situation), his first motion chosen, the touch history his,
// his side in possession.
void place_taker_at_ball(MatchPlayer* taker, std::uint16_t aim);

// The speed that makes a ball launched from (x, z) along the direction with
// the loft land `distance` units away (the ball's own flight simulated).
std::int32_t lofted_kick_speed(float x, float z, std::uint16_t direction, std::int32_t loft, float distance);

// The receiver of a ball into the box: the side's player the pressing
// choice sends to a point on the box's far line.
std::uint8_t choose_box_receiver(const MatchPlayer* taker);
