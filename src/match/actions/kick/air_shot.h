// The first-time shot at a high ball (action state 34): its planner, the
// shot state with its landing and the short recovery turn, and the run and
// jump limits that the volley and jump planners share.
//
// try_start_air_shot looks a few frames ahead on the ball's path for a frame
// at which a shot motion's contact point, carried by a run and a jump the
// player can make, meets the ball; it commits the first that passes and puts
// the player into state 34. player_state_34_update plays the motion, kicks
// at the contact frame (or a frame early when the foot is as near as it will
// get), lands, and hands over to the state the finished motion names or to
// a landing reaction. start_kick_recovery_turn turns a fast runner back
// toward the ball with a short run motion (sub-state 128).
//
// Fields of the player record in state 34: the aim angle is the goal
// direction of the shot; the contact frame (second aim word) and action word
// 6 hold the motion frame at which the ball is met; action word 5 the run
// speed of the plan; the power gauge is shown while the turn charges it.
#pragma once

#include <cstdint>

struct MatchPlayer;

// ---- Planning the shot -------------------------------------------------------
bool try_start_air_shot(MatchPlayer* player);

// The motion of the shot, with its facing and mirror.
struct AirShotMotion {
  std::uint16_t motion = 0;
  std::uint16_t facing = 0;
  int mirror = 0;
};
AirShotMotion choose_air_shot_motion(MatchPlayer* player, std::uint16_t aim, std::uint16_t v, std::uint32_t gb,
                                     int u);

// The run speed s capped for the motion, plus the player's speed ability.
std::int32_t air_shot_run_speed(const MatchPlayer* player, std::uint16_t motion, std::int32_t s);
// The speed he keeps when his run turns to angle, at most s; the carried
// value passes through unchanged.
struct KickTurnRun {
  std::int32_t speed = 0;
  std::int32_t carry = 0;
};
KickTurnRun run_speed_for_kick_turn(const MatchPlayer* player, std::uint16_t angle, std::int32_t s,
                                    std::int32_t carry);
// The jump's vertical speed U held within the player's jump limit.
std::int32_t air_shot_jump_speed(const MatchPlayer* player, std::uint16_t motion, std::int32_t U, std::uint16_t P);
// True when the run may turn to angle; else false with the turn limited
// (limited holds the allowed direction).
bool limit_kick_turn(const MatchPlayer* player, std::uint16_t angle, std::uint16_t* limited);
// Opponents close by spoil the jump; a climb at a fresh fast ball is cut.
void dampen_jump_by_opponents(MatchPlayer* player);

// ---- The state ---------------------------------------------------------------
// The kick of an arriving ball as the first touch: the air shot, else a
// volley at goal; the new action state or 255.
std::uint8_t choose_first_touch_kick(MatchPlayer* player);
bool start_kick_recovery_turn(MatchPlayer* player);
void player_state_34_update(MatchPlayer* player);

void clamp_jump_speed(MatchPlayer* player);
void clamp_jump_speed_to_rate(MatchPlayer* player);
bool chase_after_kick(MatchPlayer* player);
// The loft of the shot along d0.
std::int32_t air_shot_loft(MatchPlayer* player, std::uint16_t d0);
// The landing after the shot: a fall, a stumble or a stagger; true when one
// started.
bool air_kick_landing_reaction(MatchPlayer* player);
