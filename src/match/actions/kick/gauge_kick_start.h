// The start of the gauge kick: the kick a player builds up with the
// kick-power gauge while he runs to the ball (action state 4, and 251 for
// the shot that needs no gauge). Here live the kick-power display request
// that every kick state makes for a pad-controlled player, the aim of the
// gauge kick at a point of the goal line, the choice of the kick motion and
// of the kick sub-state in which it is played, and the switch starts that
// change the kind of the kick during the run-up.
//
// Nothing here keeps state of its own: the functions write the player's
// gauge-kick fields (kind, kick flags, the ActionParams words of the kick)
// and start his motion. A false start leaves the player as he was except
// for the fields the preparation writes (side byte, last ActionParams word,
// third aim angle, aim offset, kick flag bit 1 and the curl flag).
#pragma once

#include <cstdint>

struct MatchPlayer;

// Asks the in-match interface to show the kick-power gauge (0..128) for a
// pad-controlled player in one of the kick states.
void show_kick_gauge(MatchPlayer* player, std::int32_t gauge);

// The direction of a gauge kick at its point of the goal line; writes the
// aim offset (ActionParams word 1) and may set kick flag bit 1.
std::uint16_t gauge_kick_aim(MatchPlayer* player);

// Chooses and starts the kick motion of a gauge kick: action state 4 with a
// kick sub-state (16..37), or action state 64 for the quick play (kind 3).
// False when no motion fits this frame.
bool start_gauge_kick_motion(MatchPlayer* player);

// The motion families start_gauge_kick_motion tries; true when they
// started a kick sub-state. side is the mirror asked for, aim the aim S,
// run_direction the run direction V, gap the angular distance X between
// them, run_speed the capped run speed Y, aligned whether the player runs
// in line with the ball, key_distance the squared key distance K, rate the
// player's motion rate.
bool try_gauge_close_kick(MatchPlayer* player, int side, std::uint16_t aim, std::uint16_t run_direction,
                          std::int32_t gap, std::int32_t run_speed, int aligned);
bool try_gauge_turn_kick(MatchPlayer* player, int side, std::int32_t gap, std::uint16_t direction,
                         std::int32_t run_speed);
bool try_gauge_meeting_kick(MatchPlayer* player, int side, std::uint16_t aim, std::uint16_t run_direction,
                            std::int32_t gap, int aligned, std::int32_t run_speed, std::uint32_t key_distance,
                            float rate);

// Sets the curl flag (kick flag bit 0) by chance for a kick struck with the
// stronger foot across the goal.
void try_mark_curled_shot(MatchPlayer* player);

// The switch starts of the run-up: kind 1, kind 2 (the lob) and back to
// kind 0; with restart they send the player back to the run-up
// (sub-state 2). False unless the player is on a gauge kick.
bool switch_kick_to_kind_1(MatchPlayer* player, int restart);
bool switch_kick_to_kind_2(MatchPlayer* player, int restart);
bool switch_kick_to_kind_0(MatchPlayer* player, int restart);
// Gives the kick up (both cancel buttons held): back to action state 1.
bool cancel_kick(MatchPlayer* player);
// Drops kinds 1 and 2 back to 0 when the opposing keeper stands off the
// line to goal.
bool drop_kick_kind_off_goal(MatchPlayer* player);
