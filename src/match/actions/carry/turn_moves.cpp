#include "match/actions/carry/turn_moves.h"

#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace turn_moves {

std::uint16_t toward_side(std::uint32_t angle, std::int32_t x, int side) {
  return static_cast<std::uint16_t>(side ? angle + static_cast<std::uint32_t>(x) : angle - static_cast<std::uint32_t>(x));
}

std::uint16_t turned(std::uint32_t a, std::uint32_t target, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target & 0xffffu, a & 0xffffu, step));
}

bool ball_within(const MatchPlayer* p, std::int32_t h, int k) {
  return pred_y(k) >= static_cast<float>(-scale_by_ability(p, h));
}

bool ball_within_now(const MatchPlayer* p, std::int32_t h) {
  return g_ball.m.y >= static_cast<float>(-scale_by_ability(p, h));
}

bool ball_loose() { return g_ball_play.ball_owner == 0; }
bool is_last_toucher(const MatchPlayer* p) { return newest_toucher() == p->id; }

int foot_bit(const MatchPlayer* p) {
  return static_cast<int>(squad_ability_bits(squad_player_of(*p), 0, 0, 1));
}

std::int32_t ability_wb(const MatchPlayer* p, int word, int bit) {
  return static_cast<std::int32_t>(squad_ability(squad_player_of(*p), word, bit));
}

std::int32_t rescaled(const MatchPlayer* p, int word, int bit, std::uint32_t base) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), word, bit), base));
}

std::uint16_t angle_to_ball_at(const MatchPlayer* p, int k) { return angle_to_point(p->x, p->z, pred_x(k), pred_z(k)); }

std::int32_t ball_above_contact(const MatchPlayer* p, std::uint16_t motion, int k) {
  motion_contact_height(p, motion, 0);
  return static_cast<std::int32_t>(g_bone_world_position.y - pred_y(k));
}

namespace {

// Distance d (truncated) and approach angle from the motion's contact point
// to the ball's point at frame k. For a loose ball lying still (or all but:
// slower than 1024) the point is the one the motion reaches at its key
// frame: the run covers what lies between, and the foot's swing toward the
// key frame is the motion's own. Measured from the first frame, a touch
// whose foot swings from behind the body to well in front of it runs the
// player past a still ball, or stops him short of it, and he never touches
// it. A rolling ball is measured from the first frame's point.
Measure contact_to_ball(const MatchPlayer* p, std::uint16_t m, std::uint16_t heading, int mirror, int k,
                        std::int32_t* d) {
  if (ball_loose() && g_ball.m.speed < 1024) motion_key_contact_point(p, m, heading, static_cast<std::uint8_t>(mirror));
  else motion_contact_point(p, m, 0, heading, static_cast<std::uint8_t>(mirror));
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  const float bx = pred_x(k), bz = pred_z(k);
  const double dx = static_cast<double>(cx) - bx, dz = static_cast<double>(cz) - bz;
  *d = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  Measure r;
  r.a = angle_to_point(cx, cz, bx, bz);
  r.k = k;
  return r;
}

}  // namespace

Measure by_travel(const MatchPlayer* p, std::uint16_t m, std::uint16_t heading, int mirror, int k, float s, int n,
                  float rate) {
  std::int32_t d = 0;
  Measure r = contact_to_ball(p, m, heading, mirror, k, &d);
  const std::int32_t travel = safe_divisor(motion_travel_to_key_frame(m, s, s + static_cast<float>(n), rate));
  r.v = static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor() * 256.0f / static_cast<float>(travel));
  return r;
}

Measure by_frames(const MatchPlayer* p, std::uint16_t m, std::uint16_t heading, int mirror, int k) {
  std::int32_t d = 0;
  Measure r = contact_to_ball(p, m, heading, mirror, k, &d);
  r.v = static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor() / static_cast<float>(k + 1));
  return r;
}

void start_move(MatchPlayer* p, const Start& s) {
  remember_return_state(p);
  MotionPlayer* mp = motion_player_of(*p);
  if (mp) {
    set_motion(mp, s.motion, static_cast<std::uint8_t>(s.start_frame));
    if (s.reblend_first) reblend_motion(mp, s.blend);
    mp->rate = frames_to_key_frame(p, s.meet.k);
    mp->mirror = static_cast<std::uint8_t>(s.mirror);
  }
  p->action_param_f = s.meet.k;
  p->collision_class = 0;
  p->move_angle = s.meet.a;
  if (s.speeds == SpeedWrite::kBoth) p->speed = s.meet.v;
  if (s.speeds != SpeedWrite::kNone) p->move_speed = s.meet.v;
  if (motion_is_moving(s.motion)) player_motion_step(p);
  p->turn_step = s.turn_step_zero ? 0 : static_cast<std::uint16_t>(turn_steps_to_angle(p, s.heading, s.meet.k));
  p->state_bytes[4] = 0;
  enter_state(p, kActTouch, s.sub);
  if (mp && !s.reblend_first) reblend_motion(mp, s.blend);
}

void set_aims(MatchPlayer* p, std::int32_t wanted, std::int32_t b, std::int32_t c) {
  if (wanted >= 0) p->wanted_angle = static_cast<std::uint16_t>(wanted);
  if (b >= 0) p->aim_angle_b = static_cast<std::uint16_t>(b);
  if (c >= 0) p->aim_angle_c = static_cast<std::uint16_t>(c);
}

}  // namespace turn_moves

bool wins_ball_point_against_presser(const MatchPlayer* p, int k) {
  if (g_ball_play.ball_owner == p->id) return true;
  const float bx = pred_x(k), bz = pred_z(k);
  const MatchPlayer* leader = pressing_leader_for_point(p, bx, bz);
  const std::uint32_t his = dist_sq_int(leader->x, leader->z, bx, bz);
  const std::uint32_t mine = dist_sq_int(p->x, p->z, bx, bz);
  if (his >= mine) return true;
  return (leader->action_state == kActContactReaction || leader->action_state == kActContactFall) && his > 320u * 320u;
}
