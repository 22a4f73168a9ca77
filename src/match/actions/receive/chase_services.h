// Services of the loose-ball chase that belong to the action-state machine:
// whether an opponent wins the race for the ball, whether a new meeting
// point is worth taking, whether to shield against the opposing active
// player, the speed that reaches a dropping ball, the set-piece delivery
// point as the aim, and the start of a ball-meeting motion. They answer in
// their least form: from the positions, the prediction and the pair records
// alone.
#pragma once

#include <cstdint>

struct MatchPlayer;

// 1 when the opposing active player is at the loose ball first: nearer to it
// than half the player's distance and not busy with a contact.
int opponent_wins_loose_ball(const MatchPlayer* player);
// 1 to take the new meeting point (new_x, new_z): it moved at least the
// squared shift away from the old one, or the old one now lies more than
// 45 degrees off the angle. 0 keeps the old point.
int accept_new_aim_point(const MatchPlayer* player, std::uint16_t angle, std::uint32_t shift_sq, float old_x,
                         float old_z, float new_x, float new_z);
// 1 when the player on the ball should shield it: the opposing active player
// is within 384 units and stands between him and his aim.
int shield_turn_check(const MatchPlayer* player, std::uint16_t aim, std::uint16_t face, std::int32_t distance);
// min(speed, the speed that reaches the first predicted point where the
// ball is down below his reach height in time); the meeting cursor is left
// as it was.
std::int32_t speed_to_dropping_ball(MatchPlayer* player, std::int32_t speed);
// With the ball in state 1 and its lock countdown above 1, takes the
// set-piece delivery point as the meeting cursor when it lies nearer the
// ball than the cursor and better in line with the player's run; 1 when it
// did.
int kick_target_override(const MatchPlayer* player);
// Tries to start a ball-meeting motion facing the angle; 1 when one started.
int try_ball_meeting_motion(MatchPlayer* player, std::uint16_t angle);
