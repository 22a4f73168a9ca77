// Services of the on-ball and running code that the standing and running
// states call and that had no home yet. Several are the least forms their
// callers can live with until the full rules of their owners are written;
// each says so where it stands.
//
// latch_command_0x200 keeps the run-at-ball button held for a while after a
// press (the countdown is ActionParams word 6); pull_back_onto_pitch turns a
// player who has run off the pitch back toward it; speed_needed_to_reach_ball
// is the speed that gets him to where the ball first comes down within his
// reach in time; dribble_close_mode says whether a runner keeps the ball
// close (255) or may run freely (128).
#pragma once

#include <cstdint>

#include "match/core/match_shorthands.h"

struct MatchPlayer;

// The command bit of the run-at-ball and pass-request button.
constexpr std::uint32_t kRunAtBallBit = 0x200;
// The dash command bit.
using match_shorthands::kDashCommand;

std::uint32_t latch_command_0x200(MatchPlayer* player);
std::int32_t speed_needed_to_reach_ball(const MatchPlayer* player);
bool enter_return_state_if_queued(MatchPlayer* player);
void brake_to_stand(MatchPlayer* player, std::int32_t amount);
int count_side_outfield_players(int side);
int dribble_close_mode(const MatchPlayer* player);
void pull_back_onto_pitch(MatchPlayer* player);
void look_at_near_keeper(MatchPlayer* player);
bool is_running_motion(std::uint16_t motion);
void accelerate_toward_speed(MatchPlayer* player, std::int32_t speed, std::int32_t step);
void set_motion_rate_from_ability(MatchPlayer* player, float rate);
void walk_to_point_with_motion(MatchPlayer* player, float x, float z, std::uint16_t motion);

// The push of a run: the designated player always, any other player only
// with the ball at his foot (within 48, or his foot reaches it).
bool may_push(MatchPlayer* player);

// Until the team's decisions send a side's active player after the ball, a
// standing or running player without a control level who is his side's
// active player goes after a ball his side does not hold (start_ball_chase)
// before he hands over to the walk of state 7; true when he set off. A ball
// still booked to the caller himself, who is off it, counts as not held. He
// sets off for his own meeting point with the ball (his fresh view, else a
// new search), never for a point left in the target cursor.
bool active_player_goes_for_ball(MatchPlayer* player);

// The runner has room to turn before he plays a ball in the air (no
// opponent within 512, the ball high or dropping fast, the pad well off his
// facing); the ball runs on along his way to it, high or dropping fast, with
// no opponent nearer than 512.
bool room_to_turn(const MatchPlayer* player);
bool ball_running_away(const MatchPlayer* player);

// Bit 2 of the per-update flags: the arriving-ball search already ran for
// the player in this update.
constexpr std::uint32_t kArrivingBallSearchRan = 0x4;
// Starts the motion that meets a ball arriving through the air (see the
// meeting choice); true when it started one. At most once in an update.
bool try_meet_arriving_ball(MatchPlayer* player, std::uint16_t angle);
// A running turn (43, 45, 194-197) may give way to the run: played out, or
// past its break-off frame facing the angle with a speed wanted.
bool turn_can_resume_run(const MatchPlayer* player, std::uint16_t angle, std::int32_t speed);
// Turns a player who may break off his motion on the spot to the angle and,
// facing it, plays the motion; true once he faces it in that motion.
bool turn_then_play_motion(MatchPlayer* player, std::uint16_t angle, std::uint16_t motion);

// Least forms: each answers "nothing to do" (false, 0, the value given)
// until its owner's rules are in place.
bool ball_claim_check(MatchPlayer* player, std::uint16_t angle);
int set_run_state_if_clear(MatchPlayer* player, int kind);
std::int32_t cap_to_ball_speed(const MatchPlayer* player, std::int32_t speed);
std::int32_t cap_near_ball_speed(const MatchPlayer* player, std::int32_t speed);
bool needs_sharp_turn(const MatchPlayer* player, std::uint32_t distance, std::uint16_t angle);
int try_run_touch_action(MatchPlayer* player);
void dribble_followup_step(MatchPlayer* player, int foot, std::uint16_t facing, int mode);
void challenge_pressure_step(MatchPlayer* player);
