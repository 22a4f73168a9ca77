// Kick and reach helpers of the striking states (volleys, headers, the
// penalty and the kick states): whether the contact point of a motion meets
// the ball at a frame of its path, whether the player may play the ball at
// this very frame (and where it goes when he only glances it), where in the
// goal mouth a shot aims and with what error, and how far the contact point
// is from the ball now and a little later.
//
// The contact point is the triple that motion_contact_point leaves in
// g_bone_world_position; the callers fill it for the motion and frame at
// which the ball is to be met before they ask. Nothing here keeps state of
// its own; the writes to shared records are listed with each function.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Reach kinds of ball_reach_test (signed byte).
inline constexpr int kReachStrict = 0;
inline constexpr int kReachNormal = 1;
inline constexpr int kReachPermissive = -1;
inline constexpr int kReachNearLimit = -2;
inline constexpr int kReachLowOnly = -128;

// 0: the ball at path frame n (clamped to 1..222) is out of reach; 1: in
// reach by a jump (the player's vertical speed is set to close the height
// gap over n frames); 2: in reach. height_mode: 0 none, 1 normal window
// (52), 2 wide window (88). limit: a squared distance.
int ball_reach_test(MatchPlayer* player, int n, int height_mode, int reach_kind, std::uint32_t limit);

// Whether the player may play the ball at this frame with his current
// motion. Writes his last action word (the contact distance; 4096 after a
// refusal, 2048 after a clean take of a shot), may place the ball between
// the contact point and its path (place_ball), drops the shooter from the
// touch history when a shot is taken cleanly, or deflects a shot he only
// glances.
bool ball_play_allowed(MatchPlayer* player, int window_test, int place_ball);

// The direction from the ball's predicted point at frame n to the chosen
// point in the goal mouth the player attacks (kind 0 normal; 1 and 2 allow
// high balls and change the computer's fall-back). May rewrite the opposing
// side's PressingPair (every mouth target it rejects names the defenders in
// its lane).
std::uint16_t kick_direction_to_goal(MatchPlayer* player, int n, int kind);

// True when an opponent stands in the lane from the ball's predicted point
// at frame n along angle (tolerance in gap units, limit a squared length);
// writes the opposing side's PressingPair.
bool opponent_in_kick_lane(MatchPlayer* player, std::uint16_t angle, std::uint32_t tolerance, std::uint32_t limit,
                           int n);

// The aim with the player's random error (precise picks the ability that
// sets the base spread); a fast runner errs toward his run three times in
// four.
std::uint16_t aim_with_ability_error(MatchPlayer* player, std::uint16_t aim, int precise);

// Distances from the contact point to the ball: after one frame of the
// player's velocity against the path's frame 0, and after entry 2 frames
// against frame 1.
// The player's reach field (ability bits 14..19 of word 9): his height
// less 148, the field the ability scaling reads.
std::int32_t reach_field(const MatchPlayer* player);
std::int32_t contact_gap_to_ball(const MatchPlayer* player);
std::int32_t contact_gap_ahead(const MatchPlayer* player);


// True when the other player stands in the player's line to the ball: within
// gap 32 of his angle to the ball and nearer to him than the ball's point.
bool player_blocks_ball_line(const MatchPlayer* player, const MatchPlayer* other);

// Where a long kick or clearance goes. A clearance (clearance_situation):
// a keeper under pressure to the touch line 2048 into his own half; from a
// central place straight up the pitch with a spread across it; else along
// the guide direction moved toward the goal by a random part of the gap,
// turned toward the facing when hurried deep in his box, or bent off the
// guide for a first-time clearance near his own line. Other kicks: ahead of
// the chosen receiver's run; the pad's direction with the player's error;
// for the computer a team-mate in the box, the nearest runner up the pitch,
// a keeper's kick to the far touch line or a ball up the pitch. May rewrite
// his side's PressingPair.
std::uint16_t long_kick_direction(MatchPlayer* player);

// True when the player should give up going for the ball: someone else has
// it; outside the boxes he is neither a keeper nor in his side's active
// pair; the ball runs away from him low and more than 2048 off; he is not
// in the active pair nor pad-driven; or the ball is at a pitch line.
bool ball_chase_blocked(const MatchPlayer* player);

// One frame of a kicker's run to the ball (states 36 to 40): the meeting
// point from his stored view or a fresh search at contact_height (the
// height of the contact point he will strike with; touch kind passed on to
// the search, moved by (dx, dz)), then a way of running chosen again each
// time his approach timer runs out, or the close touches when the ball is
// within his motion's reach. A player who comes onto the ball is handed to
// the on-ball states; both dash buttons held send a pad player to state 1.
void run_to_ball_step(MatchPlayer* player, float dx, float dz, int touch_kind, std::int32_t contact_height);
