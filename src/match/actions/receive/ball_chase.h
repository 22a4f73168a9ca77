// Ball chase and loose-ball runs. When the ball comes loose, rebounds or is
// played toward a player, an action state asks these starters to send him
// after it: a chase toward the ball's target cursor (action state 27, 15, 1
// or 12, or the keeper's walk state 130), or, for the player who already has
// the ball at his feet, a knock of the ball ahead of him.
// ball_reachable_within is the quick reach test that several states run
// first. Speed caps are N - 12 x pace_penalty (the speed_cap byte).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The running speed cap N - 12 x pace_penalty.
std::int32_t pace_cap(const MatchPlayer* player, std::int32_t n);
// True when the id is one of the two newest entries of the touch history.
bool among_newest_touchers(std::uint8_t id);

bool start_ball_chase(MatchPlayer* player);
bool start_ball_chase_when_free(MatchPlayer* player);
// A run for a loose ball decided against the opposing active player: true
// when he goes (action state 15 or 27). The target cursor is put back.
bool start_loose_ball_run(MatchPlayer* player);
bool ball_reachable_within(MatchPlayer* player, int frames);
// A scramble at a low ball close in front of him: in open play, without the
// ball at his feet, a player facing within 80 of the ball's point 12 frames
// ahead, no higher than 96 and within 288 units, goes at it with the
// standing tackle (motion 601). True when he did.
bool scramble_for_low_ball(MatchPlayer* player);
bool kick_ball_ahead(MatchPlayer* player);
// A receiving motion (47, 48 or 372) that meets the ball at its key frame
// facing a: 1 when started (action state 14, sub-state 112), else 0.
int start_receive_motion(MatchPlayer* player, std::uint16_t a);

// One frame of running toward the direction at up to the speed cap while
// turning to face the face angle, slowing to arrive at the distance. It
// stands in for the locomotion step of the movement code.
void run_step_toward(MatchPlayer* player, std::uint16_t direction, std::uint16_t face, std::int32_t cap,
                     std::int32_t distance);
