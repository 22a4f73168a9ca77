/*
 * Settles how a foot touch on the run plays out: the power and lift of the kick, a switch into a
 * sidestep, contact with an opponent's foot, and the state that follows. The routines work on the
 * player record, its attached motion player, and the shared ball with its predicted path. Touch
 * power leaves through g_touch_kick_speed, so a caller must read it before another call overwrites
 * it. Angles are 16-bit with 0x10000 a full turn, but gap counts 256ths of a turn, so 64 is a
 * quarter; heights are negative upward.
 */
#include "match/actions/carry/on_ball_touches.h"

#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/carry/on_ball_local.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/carry/turn_moves.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/movement_routines.h"
#include "match/motion/bone_query.h"

using namespace on_ball_local;

TouchKickSpeed g_touch_kick_speed;
void reset_touch_kick_speed() { g_touch_kick_speed = TouchKickSpeed{}; }

namespace {

// Both guards begin 144 units inside the limits at which pull_back_onto_pitch acts, so steering
// comes into play before a runner is turned back.
constexpr float kTouchLineGuard = 8841.0f;
constexpr float kGoalLineGuard = 13577.0f;
constexpr std::uint16_t kQuarter = 0x4000;
constexpr std::uint16_t kHalf = 0x8000;
constexpr std::uint16_t kRunMotion = 554;
constexpr std::uint16_t kFastRunMotion = 49;
constexpr int kFootBone = 13;
constexpr int kOtherFootBone = 12;

std::int32_t run_cap(const MatchPlayer* p, std::int32_t n) { return pace_limit(p, n); }

// The one rule of both guards: e is straight back into the pitch; a
// direction within 64 of it goes straight back, one straight out stops the
// pad, any other runs along the line on its side.
std::uint16_t guard_line(std::uint16_t a, std::uint16_t e, bool& straight_out) {
  straight_out = false;
  if (gap(a, e) <= 64) return e;
  const std::uint16_t out = a16(e + kHalf);
  if (a == out) {
    straight_out = true;
    return e;
  }
  // The side of out on which a lies picks the way along the line. With e 0x4000, out is 0xc000; a
  // direction of 0xd000 lies 0x1000 past it and becomes 0x0000, parallel to the line.
  return a16(static_cast<std::uint16_t>(a - out) <= kHalf ? out + kQuarter : out - kQuarter);
}

// The shared body of the two sidestep switches; `back` picks the inside of
// the foot (the pad pointing to the other side).
int side_touch_switch(MatchPlayer* p, bool back) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  const std::uint16_t now = mp->motion_id;
  // A mirrored motion swaps left and right, so s flips the sign of the sideways angles below.
  const std::int32_t s = mp->mirror ? -1 : 1;
  const std::uint16_t aim = aim_field(p);
  if (back ? is(now, {87, 565}) : is(now, {60, 85, 86, 553})) return 0;
  if (ab(p, 12, 14) < 70 || has_return_state(p) || (!back && turn_request(p) != 0) || !pad_given()) return 0;
  if (gap(p->move_angle, g_ball.m.direction) >= 16) return 0;
  if (!is_ball_owner(p) && ball_free_frames() <= static_cast<float>(st(8))) return 0;
  // The pad must lie within an eighth of a turn of square to the aim, on the side that the foot
  // and back select.
  const std::uint16_t side_aim = a16(back ? aim + s * kQuarter : aim - s * kQuarter);
  if (gap(pad_direction(p), side_aim) > 32) return 0;
  const bool plain = ab(p, 7, 16, 3) < 3;
  const std::uint16_t motion = back ? (plain ? 87 : 565) : (plain ? 86 : 85);
  const std::int32_t bend = motion_turn_rate(motion, 45) + 0x2000;
  const std::uint16_t t = a16(back ? aim + s * bend : aim - s * bend);
  motion_contact_point(p, motion, 0, t, mp->mirror);
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  // The new motion takes over at the current whole frame, so i counts the frames from there to its
  // contact and also indexes the ball's predicted path.
  const int i = motion_frames_to_cover(motion, std::trunc(mp->frame), mp->rate);
  if (pred_y(i) < reach(p, 64)) return 0;
  // The speed that carries the contact point to the ball in i + 1 frames. It must lie between the
  // run cap and his top speed and may cost him at most 2048: at speed 7000, anything under 4952 is
  // refused.
  const std::int32_t d = static_cast<std::int32_t>(static_cast<float>(tdist(cx, cz, pred_x(i), pred_z(i))) *
                                                   sim_rate_factor() / static_cast<float>(i + 1));
  if (d > p->top_speed || d < run_cap(p, 4352) || d + 2048 < p->speed) return 0;
  set_motion_at_frame(mp, motion, std::trunc(mp->frame));
  mp->rate = frames_to_key_frame(p, i);
  wanted_facing(p) = t;
  // Facing jumps an eighth of a turn toward the side at once. As bend includes that same 0x2000,
  // the turn left to reach t is the motion's own turn rate value.
  if (!back) p->facing = a16(aim - s * 0x2000);
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, t, i));
  contact_frame(p) = i;
  aim_field(p) = t;
  p->move_angle = angle_to_point(cx, cz, pred_x(i), pred_z(i));
  p->speed = d;
  // He owns the ball from the switch on, before the contact frame arrives, even if he did not own
  // it before.
  g_ball_play.ball_owner = p->id;
  g_loose_ball.frames_since_touch = 0.0f;
  return 1;
}

// Whether bone n of the opponent O counts against the player's foot:
// low, no farther than the foot and in its direction.
bool bone_counts(MatchPlayer* p, MatchPlayer* o, int n, std::uint16_t a, std::uint32_t s) {
  const BoneWorldPosition b = figure_bone_position(*o, n);
  return b.y > -64.0f && dist_sq_int(p->x, p->z, b.x, b.z) <= s &&
         gap(angle_to_point(p->x, p->z, b.x, b.z), a) <= 32;
}

}  // namespace

// Adds up to nearly half of the ball's vertical speed to the power, less for a higher ability:
// vertical 2000 with a draw of 50 adds 500. An owner's touch stops there with its lift unchanged.
// For others, ball speed above the power adds error to both power and lift.
std::int32_t touch_speed_and_lift(std::int32_t power, MatchPlayer* p, std::int32_t lift) {
  const std::int32_t k = static_cast<std::int32_t>(
      match_random_below(99 - static_cast<std::int32_t>(rescale_percent(ab(p, 6, 0), 40))));
  const std::int32_t vertical = static_cast<std::int32_t>(std::fabs(g_ball.m.vertical_speed));
  power = static_cast<std::uint16_t>(power + vertical * k / 200);
  g_touch_kick_speed.value = static_cast<std::uint16_t>(power);
  if (is_ball_owner(p)) return lift;
  std::int32_t m = g_ball.m.speed - power;
  const float free = ball_free_frames();
  // A ball long free or slow is easier to take: 4096 comes off the excess. Speed 0x2800 (10240)
  // against power 6000 leaves 144 instead of 4240, and an excess of zero or less adds no error.
  if (free >= static_cast<float>(fr(40)) || g_ball.m.speed < 0x3000 ||
      (free >= static_cast<float>(st(24)) && g_ball.m.speed < 0x4000))
    m -= 4096;
  if (m > 0) {
    power += touch_error_amount(p, m, 8);
    lift += touch_error_amount(p, m / 188, 8);
  }
  g_touch_kick_speed.value = static_cast<std::uint16_t>(power);
  return lift;
}

int try_side_touch_switch(MatchPlayer* p) { return side_touch_switch(p, false); }
int try_back_side_touch_switch(MatchPlayer* p) { return side_touch_switch(p, true); }

int touch_body_contact_check(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  MatchPlayer* o = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
  if (!mp || !o || o == p) return 0;
  const BoneWorldPosition f = figure_bone_position(*p, mp->mirror ? kOtherFootBone : kFootBone);
  const std::uint16_t a = angle_to_point(p->x, p->z, f.x, f.z);
  const std::uint32_t s = dist_sq_int(p->x, p->z, f.x, f.z);
  if (!motion_player_of(*o) || !motion_active(o)) return 0;
  // One foot of the opponent is enough, if it is low, no farther from the player than his own foot
  // and within an eighth of a turn of its direction.
  if (!bone_counts(p, o, kFootBone, a, s) && !bone_counts(p, o, kOtherFootBone, a, s)) return 0;
  const std::int32_t ps = static_cast<std::int32_t>(rescale_percent(ab(p, 1, 0), 50));
  const std::int32_t qs = static_cast<std::int32_t>(rescale_percent(ab(o, 1, 0), 50));
  // If either draw succeeds, one contact call is made, otherwise both are. With ps 60 and qs 50
  // the draws use 20 and 10, and the choice between the two calls uses 30.
  if (match_random_chance(ps - 40) || match_random_chance(qs - 40)) {
    if (match_random_chance(20 - qs + ps)) put_opponent_in_contact_state(p, o, 0);
    else put_opponent_in_contact_state(o, p, 0);
  } else {
    put_opponent_in_contact_state(p, o, 0);
    put_opponent_in_contact_state(o, p, 0);
  }
  return 1;
}

// Moves on to the next motion first, because the tests below read the motion that follows the
// touch. The exits are tried in order: ease off, queued return state, stand, fast run, and the
// plain run when none applies.
void end_touch_motion(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) {
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
    return;
  }
  play_next_motion_blended(mp);
  if (mp->motion_id == kRunMotion && mp->mirror != turn_moves::foot_bit(p)) {
    // Swapping the foot also shifts the cycle by half, so the legs keep their place in the stride:
    // progress 7000 becomes 2000 on the other foot.
    const int progress = motion_progress(mp);
    mp->mirror ^= 1;
    set_motion_at_ratio(mp, kRunMotion, (progress + 5000) % 10000);
  }
  // Off the ball and not its last toucher he eases off when the ball was
  // just played or lies well off his facing; else he goes on as below, so
  // the touch state always ends here (a stand that follows the touch loops
  // and would never end it again).
  if (!is_ball_owner(p) && newest_toucher() != p->id &&
      (ball_free_frames() <= static_cast<float>(st(16)) || gap(p->facing, p->ball_angle) > 40)) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  if (has_return_state(p)) {
    enter_return_state(p);
    return;
  }
  if (is(mp->motion_id, {0, 25})) {
    reduce_player_speed(p, 1024);
    enter_state(p, kActStand, kSubEntry);
    return;
  }
  if (p->speed > target_speed(p) - 256 && dash_count(p) != 0) {
    // Motion 17 carries on when he is at least 384 over his target speed. Otherwise the fast run
    // starts at frame 0, with the foot swapped if the old motion was past its half.
    if (!(mp->motion_id == 17 && p->speed >= target_speed(p) + 384)) {
      if (motion_progress(mp) > 5000) mp->mirror ^= 1;
      set_motion(mp, kFastRunMotion, 0);
    }
    enter_state(p, kActRunAtSpeed, sub_code(RunAtSpeedStep::kStartRun));
    return;
  }
  enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
}

// Clearing the pad bits on a direction straight out affects the whole update of this player, as
// later pad_given calls then see no direction.
std::uint16_t steer_away_from_line(std::uint16_t a, MatchPlayer* p) {
  std::uint16_t r = a;
  bool out = false;
  if (std::fabs(std::trunc(p->z)) >= kTouchLineGuard) {
    r = guard_line(a, angle_to_point(p->x, p->z, p->x, 0.0f), out);
    if (out) pad_bits() = 0;
  }
  if (std::fabs(std::trunc(p->x)) >= kGoalLineGuard) {
    r = guard_line(a, angle_to_point(p->x, p->z, 0.0f, p->z), out);
    if (out) pad_bits() = 0;
  }
  return r;
}
