// Private helpers of the pass-receiver code (action state 11 and its
// movement choices): the aim point and the ball's flight counter, the
// shorthands of the receiver's fields, and the small movement and choice
// steps of neighbouring code that the receiver calls. Not for use outside
// src/match/actions.
//
// The neighbouring steps below are the least forms until their own code is
// in place: the carry test asks whether his motion may be broken off or has
// played out.
#pragma once

#include <cmath>
#include <cstdint>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/carry/approach_motion.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/receive_fields.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/receive/run_to_ball_decisions.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"

namespace receiver_local {

using namespace action_local;

// The receiver's words of the action parameters and his bytes, the
// approach timer and the stride timer of the ten countdowns
// (receive_fields.h).
using receive_fields::approach_latch;
using receive_fields::approach_timer;
using receive_fields::meet_near;
using receive_fields::meeting_frames;
using receive_fields::move_frames;
using receive_fields::pad_controlled_at_entry;
using receive_fields::power_gauge;
using receive_fields::receive_mode;
using receive_fields::receive_speed;
using receive_fields::stride_timer;

inline float ball_vspeed() { return g_ball.m.vertical_speed; }
inline std::uint16_t ball_state() { return g_ball.state; }
inline std::int32_t flight_frames() { return g_ball.arrival_frames; }
inline std::uint16_t pred_dir(int i) { return g_ball.prediction.direction[prediction_frame(i)]; }
inline std::int32_t pred_speed(int i) { return g_ball.prediction.speed[prediction_frame(i)]; }
inline bool pad_direction_held(const MatchPlayer* p) { return (p->command_bits & kPadDirectionMask) != 0; }
inline bool computer_controlled(const MatchPlayer* p) { return p->control_kind != 0; }
inline std::int32_t trunc_dist(float x1, float z1, float x2, float z2) {
  const float dx = x1 - x2, dz = z1 - z2;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}
inline std::uint32_t adist(std::uint32_t a, std::uint32_t b) {
  return angle_distance(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
}
inline std::uint16_t turn_to(std::uint32_t target, std::uint32_t from, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target & 0xffffu, from & 0xffffu, step));
}
// The speed that covers v (a distance in speed units) in n - r frames.
inline std::int32_t spread_over_frames(std::int32_t v, std::int32_t n, std::int32_t r) {
  return n > r ? v / (n - r) : v;
}
// The meeting-point search along the ball's path (cursor and meeting
// height); its turn-rate argument is the extra reach of the search.
inline void player_ball_touch(MatchPlayer* p, std::int32_t speed, int kind, std::int32_t rate,
                              std::int32_t height) {
  find_ball_meeting_frame(p, speed, kind, rate, height);
}
inline void set_cursor(float x, float z, float height, std::int32_t frames) {
  g_ball.sim.x = x;
  g_ball.sim.z = z;
  g_ball.sim.y = height;
  g_ball.target_frame = static_cast<std::uint8_t>(frames < 0 ? 0 : (frames > 255 ? 255 : frames));
}
// The top speed, or the given one, by the distance to the meeting point.
inline std::int32_t speed_for_meet_distance(const MatchPlayer* p, std::int32_t distance, std::int32_t speed) {
  if (distance > 2048) return p->top_speed;
  if (distance <= 512) return speed;
  return speed > pace_limit(p, 6400) ? speed : pace_limit(p, 6400);
}

// Least forms of the neighbouring steps (see the file comment).
using ::ball_meeting_choice;
using ::choose_ball_meeting_motion;
using ::choose_locomotion_mode;
using ::carrier_speed_under_pressure;
using ::approach_ball_step;
using ::move_toward_target_point;
using ::approach_motion_step;
// The carry step's least form: in open play with no keeper holding the
// ball, a motion that may be broken off, or one that has played out and is
// held on its last frame: nothing is left of it to break off. That holds for
// a player off the ball as for the one on it: a man brought to a stand in a
// motion without an interrupt frame would otherwise stand in it for as long
// as somebody else keeps the ball.
inline bool can_carry_ball(const MatchPlayer* p) {
  if (motion_interruptible(p)) return true;
  return ball_in_play() && !keeper_possession() && motion_done(p);
}
using ::active_player_ball_check;
using ::motion_contact_kind;
// The dribble touches: the meeting-point search of the player at the
// dribble's speed and reach, below the given height (refreshing his ball
// view when asked), and the default touch at the scaled height 420, left out
// while his view is fresh.
inline void dribble_touch(MatchPlayer* p, std::int32_t height, int refresh) { plan_ball_meeting(p, height, refresh); }
inline void dribble_touch_default(MatchPlayer* p) { replan_ball_meeting(p); }
using ::show_kick_gauge;
// The drop speed of the movement code: the speed to the first predicted
// frame at which the ball is down, in that many frames.
inline std::int32_t drop_point_speed(const MatchPlayer* p) {
  const int n = prediction_length();
  for (int i = 1; i < n; ++i) {
    if (pred_y(i) >= kBallRestHeight) {
      return static_cast<std::int32_t>(static_cast<float>(trunc_dist(p->x, p->z, pred_x(i), pred_z(i))) *
                                       sim_rate_factor() / static_cast<float>(i));
    }
  }
  return p->top_speed;
}

}  // namespace receiver_local
