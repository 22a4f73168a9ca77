// The volley of an arriving ball between knee and chest height (action
// states 38 to 40): the tests its start and its states share.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The sub-state of the volley and jump states (36 to 40) in which the
// planned kick motion runs toward its contact frame.
inline constexpr std::uint16_t kSubKickMotionRunning = 3;
// The other sub-states of the volley states (38 to 40).
enum class VolleyStep : std::uint8_t {
  kWaitForBall = 1,  // waits for the ball, running toward it
  kPlanKick = 2,     // plans the kick motion
  kAfterKick = 4,    // the motion plays out after the contact
  kFromJump = 16,    // entry from a jump given up, keeping the receiver
};

// The handler of states 38, 39 and 40: waits for and runs to the ball,
// plans the volley, strikes it at the contact (the shot of state 39, the
// pass or clearance of 38 and 40) and plays the motion out.
void player_state_38_update(MatchPlayer* player);
// The handler of states 36 and 37: runs in under a high ball, plans the
// jump (or hands over to the volley when the ball comes lower), heads it at
// the contact and lands (see jump_state.cpp).
void player_state_36_update(MatchPlayer* player);

// The dribbling touch of the kick states (dribble_touch with the given
// reach), unless he is busy with his view of the ball and it is more than
// 288 away.
void dribble_touch_with_reach(MatchPlayer* player, std::int32_t reach);
// Once the player has played the ball with the watch still pending: clears
// it and, unless the receive watch takes it, sends both sides' chasers after
// the ball and posts the offside watch of the pass (the call form for a pass
// to his side's active player; never for a volleyed shot).
void post_kick_offside_watch(MatchPlayer* player);

// True when the volley is a clearance: the opposing active player within
// 4096 while the player's own goal is within 5120, or the player (or his
// return state) already in a clearing state (10, 37, 40 or 65).
bool clearance_situation(const MatchPlayer* player);
// True when the facing is within gap 66 of the ball's direction and the
// opposing keeper is nearer than the player to the ball 18 frames on.
bool keeper_nearer_to_ball_point(std::uint16_t face, const MatchPlayer* player);
// The other side picks its pressing pair for the ball at frame e; true when
// its first player is 192 or more from that point (or there is none).
bool pressing_opponent_off_ball_point(const MatchPlayer* player, int e);

// Plans a volley of the arriving ball along aim (shot: a volleyed shot at
// goal) and on success starts the kick motion and enters state 39 for a
// shot, else 40 for a clearance (or when already in 40), else 38, at
// sub-state kSubKickMotionRunning; a body move (state 12) may start instead
// when the opposing keeper will be first. Falls back on the short stabs.
// False, and the player untouched, when nothing fits.
bool try_start_volley(MatchPlayer* player, std::uint16_t aim, bool shot);
// The short stabs (motions 133 to 135 started part-way through) at look-ahead
// steps 4, 6, 8 and 10, contact frame 10; state 39 for a shot, else 38.
bool try_start_short_volley(MatchPlayer* player, std::uint16_t aim, bool shot);

// The variant of volley motion l that fits the run (F the speed needed, f
// the contact frame, e the logic frame of the meeting): the running volleys
// when he faces the ball's point fast enough, the stretched side volley (168)
// onto a ball running across him that he needs more than his pace to reach
// 10 logic frames on, the hooked one (572), the open-body one (167); else l.
// Leaves its facing and mirror in g_kick_motion_choice.
std::uint16_t volley_motion_variant(int mirror, std::uint16_t av, std::uint16_t y, MatchPlayer* p, std::uint16_t l,
                                    std::int32_t F, int e, std::uint16_t aim, int f);

// The player may take the ball now: nobody else is on it and it has been
// free long enough since the last touch.
bool may_take_ball_now(const MatchPlayer* player);

// The direction of a clearance along d: unchanged outside his own box (or
// within 1024 of his goal) and when he faces up the pitch; otherwise, by
// the pressure on him and where he stands, toward a point on a touch line
// or d bent toward one.
std::uint16_t clearance_direction(MatchPlayer* player, std::uint16_t d);

// The contact of a volleyed pass or clearance (states 36 to 38 and 40) in
// the frame the kick fires: to the chosen receiver, as a clearance, into
// the box from deep in the attacking half, or along the planned kick
// direction, with the errors of pressure, turn and a fast incoming ball;
// launches the ball and posts the clearance or pass event.
void execute_volley(MatchPlayer* player);
// The kick direction d with the random error of the player's motion, seen
// from his body toward the ball.
std::uint16_t kick_aim_spread(MatchPlayer* player, std::uint16_t d);

// The team-mate to receive a volleyed pass: among the ten outfield
// team-mates who are free and no deeper than 8729 into their own half,
// 1536 to 7168 away (and, for a pad player, within gap 40 of the pad's
// direction), the least squared distance times gap to the wanted direction
// (the later id on ties); 0 when none qualifies.
std::uint8_t choose_volley_receiver(MatchPlayer* player);
// The direction a computer player volleys toward: the opposing penalty
// spot, or in his own half the sector around him that holds free
// team-mates, taken in a fixed order by side; near his own line a direction
// far off the way he attacks gives way to that.
std::uint16_t automatic_volley_direction(MatchPlayer* player);
// The x of the offside line his own side's defenders hold (the line the
// other side's attackers face).
float own_defence_line_x(const MatchPlayer* player);
// The volleyed shot of state 39 at its contact: the aim with the player's
// error, power and loft by the volley motion and the ball's height against
// the contact, the launch, the shot reactions and the shot event.
void volley_shot_strike(MatchPlayer* player);
