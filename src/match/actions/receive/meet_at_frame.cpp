/*
 * Tests whether a motion started now can carry its contact point onto the predicted ball, and
 * starts the first one that can. The pickers choose a motion, mirror, start frame and facing; the
 * shared test then applies its gates, sets the speed cap for that motion, checks the height and
 * works out the speed he needs. It leaves speed and direction in g_player_frame, where the start
 * sequence reads them to resume the run, so a start must follow its accepting test before another
 * test overwrites them. A refused test can still change state: it may knock the ball on, ease him
 * off or reset the pressing pair.
 */
#include "match/actions/receive/meet_at_frame.h"

#include <cstdlib>
#include <initializer_list>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/turn_motions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/match_scores.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/motion/bone_query.h"

using namespace action_local;

namespace {

std::int32_t lesser(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

// The heights a ball may have at the contact point G of each motion (step
// 11); h is the ball's height.
bool height_window_fits(const MatchPlayer* p, std::uint16_t m, float h, float g) {
  // v goes in negated because up is negative, so the result is true when the ball is lower than
  // the scaled height. Against a scaled height of -96 a ball at -50 passes and one at -100 does
  // not.
  const auto below_scaled = [&](std::int32_t v) { return h > static_cast<float>(scale_by_ability(p, -v)); };
  if (is(m, {37, 233, 234})) return h >= g - 96.0f && h <= g + 32.0f;
  if (is(m, {215, 221, 222, 223})) return below_scaled(232);
  if (m == 220) return std::abs(g - h) < 41.0f;
  if (m == 230) return true;
  if (is(m, {231, 305, 586})) return h <= g + 88.0f;
  if (m == 232) return h <= g + 16.0f && std::abs(g - h) < 65.0f;
  if (is(m, {237, 253, 255, 256, 449, 776, 777, 778})) return std::abs(h - g) < 72.0f;
  if (is(m, {246, 250, 251, 252, 257, 258, 360, 445, 517, 902, 903, 904, 906, 907}))
    return height_within_64(p, 0, h);
  if (m == 254) return below_scaled(232) && h <= g + 32.0f;
  if (m == 457) return h < g + 48.0f;
  if (m == 584 || m == 585) return h >= g - 40.0f && h <= g + 74.0f;
  if (m == 712) return h > g - 16.0f;
  if (m == 870) return h >= g - 48.0f;
  return below_scaled(96);
}

// The speed cap of step 10 by motion; to_point is his direction to the
// meeting point.
std::int32_t speed_cap_for_motion(const MatchPlayer* p, std::uint16_t m, std::int32_t e, std::uint16_t to_point) {
  const std::int32_t sp = p->speed, top = p->top_speed;
  const std::int32_t pace = pace_limit(p, 6400);
  const bool facing_run = gap(p->facing, p->move_angle) <= 32;
  const bool facing_point = gap(p->facing, to_point) <= 32;
  // Some branches below lower the caller's cap and others replace it outright. Their order
  // matters: the owner's rule for class 6 motions comes late, so a motion listed earlier keeps its
  // own rule, and 304 with its empty branch keeps the caller's cap.
  const bool owner_class6 = g_ball_play.ball_owner == p->id && motion_class_byte(m) == 6;
  if (is(m, {179, 180, 181})) {
    e = sp > pace ? lesser(e, top - 512) : lesser(e, pace);
  } else if (is(m, {203, 204, 220, 222, 236})) {
    e = lesser(e, top - 512);
  } else if (m == 207) {
    // The threshold falls as speed_cap rises: 0 gives 6080 and 100 gives 4940.
    if (sp > (608000 - 1140 * p->speed_cap) / 100) e = lesser(e, sp * 95 / 100);
  } else if (is(m, {208, 223, 244, 252, 254, 934})) {
    e = lesser(e, pace);
  } else if (is(m, {221, 257, 584, 585})) {
    e = lesser(lesser(e, sp * 95 / 100), pace_limit(p, 4352));
    // The floor comes last and can lift the cap above the caller's: at speed 2000 the 95 percent
    // rule gives 1900, and 2560 is used.
    if (e < 2560) e = 2560;
  } else if (is(m, {224, 225, 231, 259, 260, 262, 457, 586, 870})) {
    // The larger cap goes to a player who is slow or not running the way he faces, and whose
    // meeting point also lies off his facing. The branch with 3584 and 2048 below gives its larger
    // value on exactly the opposite condition.
    e = ((sp < 1025 || !facing_run) && !facing_point) ? 5120 : 4096;
  } else if (is(m, {226, 229, 230, 232})) {
    e = 4096;
  } else if (m == 234) {
    e = 4608;
  } else if (m == 304) {
  } else if (is(m, {902, 903, 904, 906, 907})) {
    e = 5120;
  } else if (is(m, {263, 446, 686, 687, 688}) || owner_class6) {
    e = ((sp > 1024 && facing_run) || facing_point) ? 3584 : 2048;
  } else if (is(m, {37, 233, 235})) {
    e = 2048;
  }
  // This comes on top of the branch values, fixed ones included: 226 ends at 4096 + 512 = 4608 if
  // it counts as moving.
  if (m == 238) e += 1024;
  else if (motion_is_moving(m)) e += 512;
  return e;
}

// The stop of steps 3 and 8: he no longer goes for the ball.
void stop_going_for_ball(MatchPlayer* p) {
  p->collision_class = 0;  // ball contact mode
  enter_state(p, kActEaseOff, kSubEntry);
}

bool approach_state(const MatchPlayer* p, std::initializer_list<std::uint8_t> list) {
  for (std::uint8_t s : list)
    if (p->action_state == s) return true;
  return false;
}

// A player running at the ball who should give up: another player owns it,
// or he is not the newest toucher while the ball is still fresh off a touch.
bool must_give_up(const MatchPlayer* p) {
  const bool other_owner = g_ball_play.ball_owner != 0 && g_ball_play.ball_owner != p->id;
  return other_owner || (newest_toucher() != p->id && ball_free_frames() <= static_cast<float>(st(2)));
}


}  // namespace

bool try_meet_ball_at_frame(MatchPlayer* p, std::uint16_t m, int u, int s, int k, std::uint16_t d, std::int32_t e,
                            float r, int f) {
  PlayerFrameValues& fv = g_player_frame;
  // Set before the first refusal, so a caller that reads meet_speed after an early refusal finds
  // his present speed. Once the needed speed is known it replaces this value, even when it is over
  // the cap.
  fv.meet_speed = p->speed;
  if (g_ball_play.ball_controller == p->id) {
    kick_ball_ahead(p);
    return false;
  }
  if (g_ball.contact_lock != 0) return false;
  const float h = pred_y(k);
  if (h < -544.0f) return false;
  const float t = ball_free_frames();
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner == p->id && newest_toucher() == p->id && p->speed > 4096 && g_ball.keeper_ball_phase <= 1 &&
      t <= static_cast<float>(st(6)))
    return false;
  const bool relaxed = f != 0 || player_ball_approach_state(p) == 65;
  if (reaction_delay_running(p)) {
    if (!relaxed && approach_state(p, {4, 5, 6, 8, 9, 10}) && must_give_up(p)) stop_going_for_ball(p);
    return false;
  }
  if (g_ball.state == kBallTouched && g_ball.keeper_ball_phase == 0 && t <= 0.0f) return false;
  const float px = pred_x(k), pz = pred_z(k);
  const int half = k / 2;
  // 409600 is 640 squared: after running on for half of the k frames at his present velocity, he
  // must be within 640 of the ball's point.
  if (dist_sq_int(p->x + p->vx * static_cast<float>(half), p->z + p->vz * static_cast<float>(half), px, pz) > 409600u)
    return false;
  MatchPlayer& keeper = player_by_id(first_id_of_side(p->side & 1));
  if (motion_active(&keeper) && keeper.id != p->id) {
    // He leaves the ball to his own side's keeper when it is lower than the keeper's bone 16 and
    // at most 192 away from him.
    if (h > figure_bone_position(keeper, 16).y && dist_sq_int(keeper.x, keeper.z, px, pz) < 36865u) return false;
  }
  // Opponents at the point.
  const int other = (p->side & 1) ^ 1;
  // This refreshes the shared pressing pair for the ball's point, so it has to come before
  // pressing_pair is read below.
  set_pressing_pair_to_point(other, px, pz);
  const std::uint16_t ball_dir = g_ball.m.direction;
  if (const MatchPlayer* o = opposing_active_player(p)) {
    if (o->ball_dist_sq < 288u * 288u && p->ball_dist_sq > 512u * 512u && gap(o->ball_angle, ball_dir) > 47)
      return false;
  }
  const std::uint16_t to_point = angle_to_point(p->x, p->z, px, pz);
  if (const MatchPlayer* v = player_if_any(g_team_positions.pressing_pair[other][0])) {
    const int vs = player_slot(v->id);
    const std::uint16_t bv = p->bearings[vs];
    const std::uint32_t dv = p->dist_sq[vs];
    if (dv < p->ball_dist_sq && gap(ball_dir, p->ball_angle) > 95 && gap(bv, p->ball_angle) <= 12) return false;
    // An opponent in line with both ball and meeting point blocks him when clearly nearer than the
    // ball. The margin is added to the squared distance, so it shrinks with range: with the ball
    // 512 away he must be within about 495. The sum is 64 bits wide so that it cannot wrap.
    if (f == 0 && gap(bv, p->ball_angle) <= 11 && gap(bv, to_point) <= 11 &&
        static_cast<std::uint64_t>(dv) + 0x4000u < p->ball_dist_sq)
      return false;
  }
  const std::uint8_t situation = get_game_state(1);
  if ((situation == 7 && p->action_state != kActGaugeShot) || situation == 3) return false;
  if (keeper_possession() && g_ball_play.ball_controller != p->id) {
    stop_going_for_ball(p);
    return false;
  }
  if (!relaxed && approach_state(p, {4, 5, 6, 8, 9, 10}) && must_give_up(p)) {
    stop_going_for_ball(p);
    return false;
  }
  if ((m == 584 || m == 585) && ball_point_contested(p, k, 25600) != 0) return false;
  e = speed_cap_for_motion(p, m, e, to_point);
  // The contact point at frame 0 and the height window.
  motion_contact_point(p, m, 0, d, static_cast<std::uint8_t>(u));
  shift_contact_point_sideways(p, m, d, static_cast<std::uint8_t>(u));
  // The contact point sits in a shared global that later contact calls overwrite, so it is copied
  // as soon as the sideways shift is done.
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z, g = g_bone_world_position.y;
  if (h < g - 120.0f) return false;
  if (!height_window_fits(p, m, h, g)) return false;
  const float dx = px - cx, dz = pz - cz;
  const auto dist = static_cast<float>(static_cast<std::int32_t>(sqrt_f(dx * dx + dz * dz)));
  const std::int32_t key = key_frame_of(m);
  std::int32_t travel = motion_travel_to_key_frame(m, static_cast<float>(s), static_cast<float>(key), r);
  // Travel is the ground the motion itself covers from frame s to its key frame, and it divides
  // the distance below. Raising it to 1 avoids a division by zero and makes a motion that stays in
  // place ask for a high speed: at a rate factor of 1, distance 100 needs 25600.
  if (travel < 1) travel = 1;
  const auto needed = static_cast<std::int32_t>(dist * sim_rate_factor() * 256.0f / static_cast<float>(travel));
  fv.meet_speed = needed;
  if (needed > e) return false;
  const std::uint16_t from_contact = angle_to_point(cx, cz, px, pz);
  // A ball running roughly his way is tested at his full present speed, and only here is
  // meet_bearing written. Any other ball is tested below at nine tenths of his speed, 4500 for a
  // player at 5000.
  if (gap(ball_dir, p->facing) <= 63 || gap(ball_dir, p->ball_angle) <= 63) {
    if (!motion_meets_ball(p, m, d, p->speed, u, s, k, key, r, 2)) return false;
    fv.meet_bearing = from_contact;
    fv.meet_direction = from_contact;
    return true;
  }
  if (f == 0 && is(m, {98, 99, 100, 101, 102, 240, 399, 515, 567, 585, 684, 773, 774, 775}) &&
      (gap(from_contact, p->move_angle) > 15 || gap(from_contact, p->facing) > 31 || gap(from_contact, d) > 47))
    return false;
  if (!motion_meets_ball(p, m, d, p->speed * 9 / 10, u, s, k, key, r, 2)) return false;
  fv.meet_direction = from_contact;
  return true;
}

void resume_meeting_run(MatchPlayer* p) {
  p->run_speed = g_player_frame.meet_speed;
  p->run_angle = g_player_frame.meet_direction;
  resume_player_run(p);
}

void start_meeting_candidate(MatchPlayer* p, std::uint16_t m, int u, int s, int k, std::uint16_t facing, int blend,
                             bool play_ball) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  set_motion(mp, m, static_cast<std::uint8_t>(s));
  mp->mirror = static_cast<std::uint8_t>(u);
  // No motion number is passed here, so the new motion and start frame must already be set on him.
  mp->rate = frames_to_key_frame(p, k);
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, facing, k));
  p->wanted_angle = facing;
  reblend(p, blend);
  if (play_ball) aim_motion_at_ball_point(p, facing, 0, k, 0);
  else resume_meeting_run(p);
}

bool pick_meet_motion_turn(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t cap) {
  const float r = player_motion_rate(p);
  const int k = frames_to_cover(20.0f, r);
  const int mirror = static_cast<std::uint16_t>(p->facing - a) <= 0x8000 ? 1 : 0;
  const std::int32_t v = mirror ? -1 : 1;
  std::uint16_t m = 934;
  auto facing = static_cast<std::uint16_t>(b + v * motion_turn_rate(934, 230));
  // 261 is tried only when 934 cannot reach the ball. If 934 reaches it but the full test refuses,
  // there is no second attempt.
  if (!motion_reaches_ball_point(p, 934, 0, facing, mirror, k, r)) {
    m = 261;
    facing = static_cast<std::uint16_t>(b + v * motion_turn_rate(261, 200));
    cap = speed_after_turn(p, p->facing, g_ball.m.direction, cap, 64);
  }
  if (!try_meet_ball_at_frame(p, m, mirror, 0, k, facing, cap, r, 0)) return false;
  start_meeting_candidate(p, m, mirror, 0, k, facing, 6, true);
  return true;
}

int pick_meet_motion_235(MatchPlayer* p, std::uint16_t a, int mirror, std::int32_t cap) {
  const float r = player_motion_rate(p);
  // The start frame counts down by 2 while k covers the other 16 - n motion frames, so the soonest
  // contact is tried first: starting at 12 leaves 4 frames, starting at 0 leaves 16. A ball in
  // possession or not coming at him begins the search at 6.
  const int first = (someone_in_possession() || gap(p->ball_angle, g_ball.m.direction) <= 95) ? 6 : 12;
  const std::uint8_t closer = closer_contact_variant(p, 235, 0, a, frames_to_cover(16.0f, r));
  if (g_player_frame.meet_contact_gap > 16) mirror = closer;
  for (int n = first; n >= 0; n -= 2) {
    const int k = frames_to_cover(static_cast<float>(16 - n), r);
    if (!try_meet_ball_at_frame(p, 235, mirror, n, k, a, cap, r, 0)) continue;
    start_meeting_candidate(p, 235, mirror, n, k, a, 4, true);
    return 1;
  }
  return p->speed < 1025 ? 255 : 0;
}

int pick_meet_motion_by_ability(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t cap, std::uint32_t d) {
  const float r = player_motion_rate(p);
  const int k = frames_to_cover(10.0f, r);
  const std::uint32_t l = gap(a, b);
  int side = static_cast<std::uint16_t>(b - a) <= 0x8000 ? 1 : 0;
  const std::uint16_t approach = player_ball_approach_state(p);
  const float high96 = static_cast<float>(scale_by_ability(p, -96));
  const bool long_reach = (squad_word(p, 112) >> 24) & 1u;  // byte +115 bit 0
  // 1. Distance gates.
  if (approach != 4 || (p->meet_choice & 2) != 0) {
    // A free, fast ball coming at him from 5120 or more away is treated as 3840 away. The value
    // also steers the later range tests: it is too far to count as near (3584) but under the 5120
    // that rules out a low ball out of reach.
    if (!someone_in_possession() && gap(p->ball_angle, g_ball.m.direction) > 95 && g_ball.m.speed > 6144 &&
        d >= 5120u * 5120u)
      d = 3840u * 3840u;
    if (approach != 9) {
      const std::uint32_t limit = long_reach ? 7168u * 7168u : 5120u * 5120u;
      if (pred_y(k) > high96 && d > limit) return 0;
    } else if (d > 8192u * 8192u) {
      return 0;
    }
  } else {
    const std::uint32_t limit = (long_reach && l <= 32) ? 3072u * 3072u : 1536u * 1536u;
    if (d > limit) return 0;
  }
  // 2. The weak-foot rule.
  const int foot = action_local::preferred_foot(p);
  const bool barred = (squad_word(p, 112) >> 18) & 1u;  // byte +114 bit 2
  bool switched = false;
  if (ball_hard_to_meet(p, a, k)) {
    if (l <= 16 && !barred) {
      switched = side != foot;
      side = foot;
    }
  } else if (side != foot && !barred) {
    // With more than 16 between the two directions he cannot simply change sides: a low ball is
    // refused, while a high one goes on with the side it has. At 16 or less the preferred side is
    // taken.
    if (l > 16) {
      if (!(pred_y(k) < high96)) return 0;
    } else {
      side = foot;
      switched = true;
    }
  }
  // 3. One attempt at start frame 6.
  const int q = frames_to_cover(4.0f, r);
  const std::int32_t v = side == 1 ? -1 : 1;
  const bool near = d < 0xC40000u;
  if (approach == 4) p->meet_choice = static_cast<std::uint8_t>(p->meet_choice & ~1u);
  const bool high = pred_y(q) < high96;
  std::uint16_t t = 0;
  std::uint16_t facing = a;
  bool low_far = false;
  const auto turned = [&](std::int32_t sign, std::uint16_t m, std::uint16_t deg) {
    return static_cast<std::uint16_t>(a + sign * motion_turn_rate(m, deg));
  };
  // 684 serves as the reach probe, and the motion started may be another. For example, a low ball
  // within reach, with no side switch and l at 50, takes 444 when near and 442 otherwise.
  if (motion_reaches_ball_point(p, 684, 6, a, side, q, r)) {
    if (high) {
      if (l <= 24) t = 445;
      else if (l <= 55) {
        t = 360;
        facing = turned(v, 360, 22);
      }
    } else if (switched) {
      t = approach == 4 ? 684 : (near ? 443 : 684);
    } else if (l >= 48) {
      t = near ? 444 : 442;
    } else if (l < 28) {
      t = near ? 443 : 684;
    } else if (near) {
      t = 685;
    } else if ((approach == 4 && p->goal_dist_sq >= 0x400000u) || d >= 0x1440000u) {
      t = 516;
      facing = turned(-v, 516, 18);
    } else {
      t = 683;
    }
  } else if (high) {
    if (l <= 24) t = 517;
    else {
      t = 305;
      facing = turned(-v, 305, 42);
    }
  } else if (l >= 16 && l <= 40 && moving_sideways(p)) {
    t = 396;
    facing = turned(-v, 396, 90);
    // The side flips only after the facing was worked out, because v still belongs to the old
    // side.
    side ^= 1;
  } else if (d >= 0x1900000u) {
    low_far = true;
  } else {
    t = l < 24 ? 688 : (l < 40 ? 686 : (near ? 446 : 687));
  }
  // 4. Start on acceptance.
  if (t != 0 && try_meet_ball_at_frame(p, t, side, 6, q, facing, cap, r, 0)) {
    if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(side);
    apply_turn_motion_facing(p);
    start_meeting_candidate(p, t, side, 6, q, facing, 4, false);
    return 1;
  }
  // 5. The result of a failed attempt.
  if (l <= 20 || low_far) return 0;
  // At speed 5000 a needed speed of 4488 or more counts as close enough for the result 2.
  return (side == foot && g_player_frame.meet_speed + 512 >= p->speed) ? 2 : 0;
}
