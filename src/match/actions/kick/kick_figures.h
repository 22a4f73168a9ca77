// The figures a kick is made of and what follows a shot: the gauge a
// computer kicker uses instead of a held button, the across offset of a
// shot's target on the goal line, the direction of a gauge kick with its
// error, whether a kicker is under pressure, the reactions of the keeper,
// the defenders and the ball's touch clock after a shot, the jump over a
// sliding tackle, the body contact after a kick and the low ball that a
// player on the ground plays with his body. (The side spin of a kick is in
// kick_flight.h.)
//
// Nothing here keeps state of its own; the shared records written are
// listed with each function.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The gauge a computer kicker uses (8 per gauge step, at most 128; a
// negative value asks for a gentle touch).
std::int32_t computer_kick_gauge(MatchPlayer* player);

// The across offset (z) of a shot's target on the goal line, about 688.
std::int32_t shot_aim_offset(MatchPlayer* player);

// The z on the goal line a pad-controlled shooter aims at, from the pad
// direction bits of the player under update.
std::int32_t kick_aim_z_from_pad(MatchPlayer* player);

// The direction of a gauge kick with its error (error_scale added to the
// base spread, strength the kick's strength word).
std::uint16_t gauge_kick_direction(MatchPlayer* player, std::int32_t error_scale, std::int32_t strength);

// Whether the kicker is under pressure from the keeper or an opponent.
bool kick_under_pressure(MatchPlayer* player);

// What follows a shot: LastKickKind, the pressing and active pairs of both
// sides (one player of each sent after the ball), the ball state, the
// ball's countdown and the keeper's reaction delay in BallTouchClock.
void start_shot_reactions(MatchPlayer* player, int kick_kind);

// Whether a team-mate of the opposing keeper stands in his line to the ball.
bool keeper_line_blocked(MatchPlayer* player);

// The jump over a sliding tackle (action state 18).
bool start_state_18_action(MatchPlayer* player, int force);

// The body contact with an opponent after a kick.
bool kick_follow_through_contact(MatchPlayer* player);

// A player on the ground plays a low ball with his body (action state 131).
bool reach_ball_from_ground(MatchPlayer* player);

// Puts the nearest opposing presser within 256 units in contact with the
// player.
void contact_nearby_presser(MatchPlayer* player);

// A clearance's direction: d moved 768 a step, at most 32 steps, until
// neither side has a player in its line from the ball's point 8 scaled
// frames on (each probe also sets that side's pressing pair). The sense of the steps comes from his facing
// (with motion 729 or 733 or d 32 or more off his facing), else from the
// nearest opponent's angle to the ball.
std::uint16_t nudge_direction_clear(const MatchPlayer* player, std::uint16_t d);
