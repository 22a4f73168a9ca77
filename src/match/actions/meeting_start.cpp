/*
 * Measures how a motion's contact point can reach the ball's predicted point, and starts the
 * chosen motion with the state, sub-state and turn that go with it. On a fast run the motion asked
 * for may be swapped for another, so callers should not assume it is the one played.
 */
#include "match/actions/meeting_start.h"

#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/action_local.h"
#include "match/actions/ball_meeting.h"
#include "match/actions/meeting_fields.h"
#include "match/actions/return_states.h"
#include "match/motion/motion_contact.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace meeting_fields;

std::int32_t covering_speed(float x, float z, int k) {
  const float dx = pred_x(k) - x, dz = pred_z(k) - z;
  const auto d = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  // A distance of 1000 at k = 9 and factor 1 gives 1000 / 10 = 100. The divisor is held at 1 or
  // more.
  return static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor() / static_cast<float>(k + 1 > 1 ? k + 1 : 1));
}

ContactReach contact_reach(const MatchPlayer* p, std::uint16_t m, std::uint16_t f, int u, int k) {
  motion_contact_point(p, m, 0, f, static_cast<std::uint8_t>(u));
  // Copied at once, because the contact point comes back in a shared global that the next such
  // call overwrites.
  const BoneWorldPosition c = g_bone_world_position;
  ContactReach r;
  r.direction = angle_to_point(c.x, c.z, pred_x(k), pred_z(k));
  r.speed = covering_speed(c.x, c.z, k);
  r.x = c.x;
  r.z = c.z;
  r.height = c.y;
  return r;
}

void start_meeting_motion_at(MatchPlayer* p, std::uint16_t m, int s, int u, int k) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  set_motion(mp, m, static_cast<std::uint8_t>(s));
  mp->mirror = static_cast<std::uint8_t>(u);
  // The rate is worked out from the player and k alone, so the motion must already be set.
  mp->rate = frames_to_key_frame(p, k);
}

namespace {
void play_along(MatchPlayer* p, std::uint16_t m, int s, int mirror, int k, std::uint16_t d) {
  start_meeting_motion_at(p, m, s, mirror, k);
  p->wanted_angle = d;
  aim_motion_at_ball_point(p, d, 0, k, 0);
}
}  // namespace

void start_meeting_motion(MatchPlayer* p, std::uint16_t d, std::uint16_t m, std::uint16_t v, int o, int k, int mirror,
                          std::int32_t r) {
  // The starting frame: o = 3 starts the motion at frame 7.
  const int s = 10 - o;
  play_along(p, m, s, mirror, k, d);
  remember_return_state(p);
  p->action_state = 14;
  // Taken before the 848 case below replaces p->speed, so the gap refers to the run he arrived
  // with.
  meet_speed_gap(p) = std::abs(r - p->speed);
  if (is(m, {793, 794, 796, 846, 847, 853, 854})) {
    p->sub_state = 8;
  } else if (is(m, {801, 850, 859})) {
    p->sub_state = 16;
  } else if (is(m, {826, 828, 829, 830, 831, 833})) {
    p->sub_state = 160;
  } else if (m == 842 || m == 843) {
    p->sub_state = 18;
  } else if (m == 848) {
    move_side(p) = 0;
    p->action_state = 2;
    p->sub_state = 210;
    action_factor(p) = v;
    // The run is read from g_player_frame, so its meeting speed and direction must be filled in
    // before this call.
    p->speed = g_player_frame.meet_speed;
    p->move_speed = g_player_frame.meet_speed;
    p->move_angle = g_player_frame.meet_direction;
    p->wanted_angle = d;
    touch_ball_frame(p) = k;
  } else {
    const std::uint32_t g = gap(d, p->move_angle);
    if (p->speed > 2048 && g <= 48) {
      // The turned d replaces the caller's direction for the second play_along and for the turn
      // steps below.
      d = toward(d, p->move_angle, 0x800);
      play_along(p, 793, s, mirror, k, d);
      p->sub_state = 8;
    } else {
      p->sub_state = 16;
      // Gaps of 81 to 95 keep the motion asked for, as do speeds up to 2560.
      if (is(m, {451, 480, 799}) && p->speed > 2560) {
        if (g >= 96) {
          play_along(p, 800, s, mirror, k, d);
        } else if (g >= 48 && g <= 80) {
          // The 16-bit difference tells the side of the run across the wrap: move_angle 0x1000 and
          // d 0xF000 give 0x2000, so mirror 1.
          play_along(p, 798, s, static_cast<std::uint16_t>(p->move_angle - d) <= 0x8000 ? 1 : 0, k, d);
        }
      }
    }
  }
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, d, k));
  reblend(p, 3);
  ball_contact_mode(p) = 3;
}
