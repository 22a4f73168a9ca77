// The on-ball decision: how the active player on the ball (or about to reach
// it) changes direction with it. The wanted direction comes from the pad (or
// the computer's virtual pad); without one the decision runs only on the
// bit 0x200 request and aims at the attacked goal. It compares the wanted
// direction with the facing and tries a catalogue of turning moves, cheap
// gates first; a move is accepted only when the motion's contact point meets
// the ball's predicted point at the motion's key frame at a believable
// running speed. The first accepted move wins: the motion starts with its
// rate set so the key frame falls on the contact frame, and the player goes
// into action state 2 with the sub-state that names the move.
//
// Heights are negative upward: the ball is "within h" at a frame when its
// predicted height there is at least -scale_by_ability(h).
#pragma once

#include <cstdint>

struct MatchPlayer;

// Bit 1 of the per-update flags: the decision already ran for the player in
// this update (the per-player update clears the flags before the handler).
constexpr std::uint32_t kOnBallDecisionRan = 0x2;

// 1 when a move was started (or a routine it hands over to started one).
int choose_on_ball_action(MatchPlayer* player);
// 0..4 motion frames by which the moves shorten their look-ahead.
int pressure_frame_cut(const MatchPlayer* player);
// Motions 38, 50, 51, 52, 64 and 68.
bool motion_in_pressure_set(const MatchPlayer* player);
std::uint16_t nudge_heading_toward_angle(const MatchPlayer* player, std::uint16_t angle, std::uint16_t heading,
                                         std::uint32_t limit);
// The playback rate of the turning motions by the player's agility.
float on_ball_turn_rate(const MatchPlayer* player);
