/*
 * Works out how fast and which way a player must run for a motion's contact point to meet the
 * predicted ball, and starts the chosen motion so that its key frame falls on that prediction
 * frame. meet_speed_for_motion leaves speed and direction in g_player_frame, and
 * start_meeting_motion takes them from there for motion 848, so the speed has to be worked out for
 * that motion first. Other motions lead into the meeting action, with a sub-state chosen from the
 * motion number and, for unlisted motions, from his run.
 */
#include "match/actions/receive/meeting_start.h"

#include <algorithm>
#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/return_states.h"
#include "match/core/action_codes.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

std::int32_t covering_speed(float x, float z, int k) {
  const float dx = pred_x(k) - x, dz = pred_z(k) - z;
  const auto d = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  // The divisor is k + 1 and never below 1; a distance of 900 with k = 8 and a factor of 1 gives
  // 100.
  return static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor() / static_cast<float>(k + 1 > 1 ? k + 1 : 1));
}

ContactReach contact_reach(const MatchPlayer* p, std::uint16_t m, std::uint16_t f, int u, int k) {
  motion_contact_point(p, m, 0, f, static_cast<std::uint8_t>(u));
  // Copied at once, since the next contact computation overwrites the shared point.
  const BoneWorldPosition c = g_bone_world_position;
  ContactReach r;
  r.direction = angle_to_point(c.x, c.z, pred_x(k), pred_z(k));
  r.speed = covering_speed(c.x, c.z, k);
  r.x = c.x;
  r.z = c.z;
  r.height = c.y;
  return r;
}

std::uint16_t meet_speed_for_motion(const MatchPlayer* p, std::uint16_t m, std::uint16_t f, int u, int s, int k,
                                    float rate) {
  motion_contact_point(p, m, k, f, static_cast<std::uint8_t>(u));
  shift_contact_point_sideways(p, m, f, static_cast<std::uint8_t>(u));
  const BoneWorldPosition c = g_bone_world_position;
  const float dx = pred_x(k) - c.x, dz = pred_z(k) - c.z;
  const auto d = static_cast<float>(static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz)));
  // Travel is held to at least 1 so the division below stays defined. A distance of 500 over a
  // travel of 250 at factor 1 gives 500 x 256 / 250 = 512.
  const std::int32_t travel =
      std::max(motion_travel_to_key_frame(m, static_cast<float>(s), static_cast<float>(k), rate), 1);
  g_player_frame.meet_speed = static_cast<std::int32_t>(d * sim_rate_factor() * 256.0f / static_cast<float>(travel));
  g_player_frame.meet_direction = angle_to_point(c.x, c.z, pred_x(k), pred_z(k));
  return g_player_frame.meet_direction;
}

void start_meeting_motion_at(MatchPlayer* p, std::uint16_t m, int s, int u, int k) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  set_motion(mp, m, static_cast<std::uint8_t>(s));
  mp->mirror = static_cast<std::uint8_t>(u);
  mp->rate = frames_to_key_frame(p, k);
}

namespace {

constexpr std::uint16_t kTakeOverMotion = 848;
constexpr std::uint16_t kStraightTouch = 793;
constexpr std::uint16_t kWideTurnTouch = 800;
constexpr std::uint16_t kSideTurnTouch = 798;

// 0 means the motion has no fixed sub-state, and start_meeting_motion decides from the run.
std::uint16_t meeting_sub_state(std::uint16_t m) {
  switch (m) {
    case 793: case 794: case 796: case 846: case 847: case 853: case 854: return 8;
    case 801: case 850: case 859: return 16;
    case 826: case 828: case 829: case 830: case 831: case 833: return 160;
    case 842: case 843: return 18;
    default: return 0;
  }
}

// The motion from frame 10 - o, its key frame on ball frame k, the play
// direction wanted, and the ball played along it.
void start_and_play(MatchPlayer* p, MotionPlayer* mp, std::uint16_t m, std::uint16_t d, int o, int k) {
  set_motion(mp, m, static_cast<std::uint8_t>(10 - o));
  mp->rate = frames_to_key_frame(p, k);
  p->wanted_angle = d;
  aim_motion_at_ball_point(p, d, 0, k, 0);
}

}  // namespace

int start_meeting_motion(MatchPlayer* p, std::uint16_t d, std::uint16_t m, std::int32_t v, int o, int k, int mirror,
                         std::int32_t r) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 1;
  set_motion(mp, m, static_cast<std::uint8_t>(10 - o));
  mp->rate = frames_to_key_frame(p, k);
  mp->mirror = static_cast<std::uint8_t>(mirror);
  p->wanted_angle = d;
  aim_motion_at_ball_point(p, d, 0, k, 0);
  // Has to come before action_state changes, so the state he is leaving can still be read.
  remember_return_state(p);
  p->action_state = kActMeetBall;
  // Taken here while speed is still his own; the take-over below overwrites it.
  meeting_fields::meet_speed_gap(p) = std::abs(r - p->speed);
  const std::uint16_t listed = meeting_sub_state(m);
  if (listed != 0) {
    p->sub_state = listed;
  } else if (m == kTakeOverMotion) {
    p->state_bytes[4] = 0;  // the turning side
    p->action_state = kActTouch;
    p->sub_state = sub_code(TouchStep::kSmallTurnControl);
    p->aim_angle_c = static_cast<std::uint16_t>(v);  // the action factor
    p->speed = g_player_frame.meet_speed;
    p->move_speed = g_player_frame.meet_speed;
    p->move_angle = g_player_frame.meet_direction;
    p->wanted_angle = d;
    p->action_param_f = k;
  } else {
    const std::uint32_t g = gap(d, p->move_angle);
    // A run already within 48 of d drops motion m for the straight touch, on a line at most 0x800
    // off the run.
    if (p->speed > 2048 && g <= 48) {
      d = meeting_fields::toward(d, p->move_angle, 0x800);
      start_and_play(p, mp, kStraightTouch, d, o, k);
      p->sub_state = sub_code(MeetBallStep::kRunningTouch);
    } else {
      p->sub_state = sub_code(MeetBallStep::kDeflectingTouch);
      if ((m == 451 || m == 480 || m == 799) && p->speed > 2560) {
        // Gaps from 81 to 95 fall between the two turn touches and keep motion m.
        if (g >= 96) {
          start_and_play(p, mp, kWideTurnTouch, d, o, k);
        } else if (g >= 48 && g <= 80) {
          mp->mirror = static_cast<std::uint16_t>(p->move_angle - d) <= 0x8000 ? 1 : 0;
          start_and_play(p, mp, kSideTurnTouch, d, o, k);
        }
      }
    }
  }
  // Uses d as adjusted above, so the body turns to the direction of the motion really started.
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, d, k));
  reblend_motion(mp, 3);
  meeting_fields::ball_contact_mode(p) = 3;
  return 1;
}
