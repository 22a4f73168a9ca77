// Starting a volley of an arriving ball between knee and chest height
// (the entry of action states 38 to 40, see volley_kick.h).
//
// try_start_volley tries the contact frames 6, 7, 8, 9 and 10 of a kick
// motion in that order (the motion started at frame 0). For each it takes the ball's point at the logic frame the
// contact frame falls on, chooses a facing between the ball's line and the
// aim, a volley motion by how far the kick must turn (a plain, a turned or
// a side volley), swaps it for a lower or higher one when the ball will not
// be at its contact height, then for the variant that fits the run the
// player is on (running straight at the ball he takes a running volley).
// The contact point, carried by the run and the jump to that frame, must
// pass the reach test; the first frame that passes is committed. When none
// does, try_start_short_volley tries three short stabbing motions started
// part-way through.
//
// Fields written on success as in jump_start.cpp: the play angle holds the
// aim, the second aim word the contact frame, the meeting frame word the
// logic frame of the meeting, the kept speed the run speed, the power kind
// 4096; the ball-near flag and the offside watch are cleared for a shot.

#include <algorithm>
#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/contest/body_move.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/kick/air_shot_local.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/kick_motion_choice.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/kick/volley_states.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/stopping.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using air_shot_local::clockwise_of;
using air_shot_local::pct;

namespace {

constexpr float kRisingFast = -3760.0f;
constexpr std::uint8_t kShotActionKind = 3;
constexpr std::int32_t kPowerKind = 4096;
constexpr std::uint32_t kReachLimit = 0x9000;
constexpr std::uint32_t kMarkerNearSq = 65536;
constexpr std::uint32_t kOpponentAheadSq = 256u * 256u;
constexpr std::uint32_t kCloseOpponentSq = 320u * 320u;
constexpr float kShotRangeSq = 3072.0f * 3072.0f;
// How far ahead the stretched side volley looks for the ball it runs onto.
constexpr int kStretchLookAhead = 10;

std::uint16_t u16a(std::uint32_t a) { return static_cast<std::uint16_t>(a & 0xffffu); }
std::uint16_t turned(std::uint16_t a, std::int32_t by, bool add) {
  return u16a(add ? a + static_cast<std::uint32_t>(by) : a - static_cast<std::uint32_t>(by));
}
float motion_time_scale() { return g_motion_table.base_rate; }

// The contact point of motion m at frame f with the facing and mirror.
void contact(const MatchPlayer* p, std::uint16_t m, int f, std::uint16_t facing, int mirror) {
  motion_contact_point(p, m, f, facing, static_cast<std::uint8_t>(mirror));
}
float contact_dist_to(float x, float z) {
  const float dx = x - g_bone_world_position.x, dz = z - g_bone_world_position.z;
  return std::sqrt(dx * dx + dz * dz);
}
std::uint16_t contact_angle_to(float x, float z) {
  return angle_to_point(g_bone_world_position.x, g_bone_world_position.z, x, z);
}
// The speed that brings the contact point to the ball at frame e in time.
std::int32_t speed_to_ball(int e) {
  return static_cast<std::int32_t>(contact_dist_to(pred_x(e), pred_z(e)) * sim_rate_factor() /
                                   static_cast<float>(e + 1));
}
const MatchPlayer* opposing_active(const MatchPlayer* p) { return player_if_any(opposing_active_id(p)); }
bool in_either_box(const MatchPlayer* p) { return std::fabs(p->x) > kBoxLineX && std::fabs(p->z) < kBoxHalfWidth; }

// The facing of a volley.
std::uint16_t volley_facing(const MatchPlayer* p, std::uint16_t o, std::uint16_t lo, std::uint16_t aim) {
  if (motion_class_of(p) / 2 == 1) return p->facing;
  const std::uint16_t bd = ball_dir();
  const std::uint32_t e = angle_distance(o, lo);
  const std::uint16_t f = (gap(lo, aim) > 56 || gap(o, bd) > 111 || e > 0x4800)
                              ? u16a(bd + 0x8000u)
                              : u16a(turn_angle_toward(lo, o, e * 2 / 3));
  if (p->speed > pace_limit(p, 5376) && gap(p->facing, p->move_angle) <= 32) return p->facing;
  if (gap(p->facing, f) > 63 && is(motion_of(p), {182, 198, 199})) {
    const bool mirrored = motion_player_of(*p) != nullptr && motion_player_of(*p)->mirror != 0;
    return u16a(turn_angle_toward(f, p->facing + (mirrored ? 0u : 7168u), 1024));
  }
  if (gap(f, aim) < gap(p->facing, aim) && clockwise_of(aim, f) == clockwise_of(p->facing, f)) return p->facing;
  return u16a(turn_angle_toward(f, p->facing, 8192));
}

}  // namespace

std::uint16_t volley_motion_variant(int mirror, std::uint16_t av, std::uint16_t y, MatchPlayer* p, std::uint16_t l,
                                    std::int32_t F, int e, std::uint16_t aim, int f) {
  KickMotionChoice& out = g_kick_motion_choice;
  out.facing = y;
  out.mirror = static_cast<std::uint8_t>(mirror);
  const std::uint32_t g = gap(y, av), m = gap(p->facing, av);
  const bool t = gap(p->move_angle, av) > 32;
  std::uint16_t k = l;
  // 1. Facing the ball's point and fast enough: the running volleys.
  if ((!t || g <= 52) && (m < 57 || !t) && m <= 40 && F > 3584) {
    const bool mir = clockwise_of(aim, av);
    const std::uint32_t u = gap(aim, av);
    if (is(l, {72, 170, 465, 561})) {
      k = 364;
    } else if (is(l, {172, 175, 178})) {
      k = u <= 15 ? 164 : (u >= 48 ? 166 : 165);
    } else {
      k = (mir != clockwise_of(p->facing, av) || u < 16) ? 164 : (u >= 48 ? 166 : 165);
    }
    out.mirror = mir ? 1 : 0;
    if (k == 166) out.facing = u16a(turn_angle_toward(aim, av, 0x4800));
  }
  // 2. A side volley across a ball running past: the stretched one.
  if (is(k, {166, 172, 175})) {
    contact(p, k, f, out.facing, out.mirror);
    // The ball 10 logic frames on, at either rate, and the speed that gets
    // there in those frames and the one of the meeting.
    const std::uint16_t a10 = angle_to_point(p->x, p->z, pred_x(kStretchLookAhead), pred_z(kStretchLookAhead));
    const auto need10 = static_cast<std::int32_t>(contact_dist_to(pred_x(kStretchLookAhead), pred_z(kStretchLookAhead)) *
                                                  sim_rate_factor() / static_cast<float>(kStretchLookAhead + 1));
    if (p->speed < pace_limit(p, 5888) && gap(a10, p->move_angle) <= 24 && gap(ball_dir(), aim) >= 24 &&
        gap(p->facing, a10) <= 40 && gap(aim, a10) >= 96 &&
        (need10 > 3072 || (need10 > 2560 && need10 > p->speed + 1536))) {
      std::uint16_t side = turned(aim, 0x4000, out.mirror != 0);
      if (gap(side, p->facing) > 64) side = u16a(side + 0x8000u);
      out.facing = turned(side, motion_turn_rate(168, 50), out.mirror == 0);
      return 168;
    }
  }
  // 3. A turned volley that cannot turn enough: the hooked one.
  if (is(k, {171, 172, 177, 178})) {
    contact(p, k, f, out.facing, out.mirror);
    if (gap(y, contact_angle_to(pred_x(e), pred_z(e))) >= 80 && speed_to_ball(e) > 5120) {
      const auto by = static_cast<std::uint32_t>(static_cast<std::int64_t>(gap(aim, y)) *
                                                 motion_angle_rate(572, f, 90) / 64);
      out.facing = u16a(turn_angle_toward(y, aim, by));
      return 572;
    }
  }
  // 4. A half-turned run at the ball: the open-body volley.
  if (k >= 164 && k <= 178 && !is(k, {167, 170, 173, 174, 175}) && gap(p->facing, av) <= 40 && g >= 25 && g < 96 &&
      gap(aim, y) <= 32 && F > 3072 && F < pace_limit(p, 6400)) {
    out.facing = g < 40 ? u16a(turn_angle_toward(av, y, (40 - g) * 256)) : av;
    return 167;
  }
  return k;
}

namespace {

// The close-range stabs when the ball comes too fast for the planned run.
std::uint16_t close_volley_variant(bool q, std::uint16_t lo, std::uint16_t aim, MatchPlayer* p, std::uint16_t k,
                                   std::uint16_t face, int mirror) {
  KickMotionChoice& out = g_kick_motion_choice;
  out.facing = face;
  out.mirror = static_cast<std::uint8_t>(mirror);
  if (!(q || (gap(p->facing, lo) <= 48 && (gap(p->ball_angle, ball_dir()) <= 96 || gap(p->ball_angle, aim) > 32))))
    return k;
  const std::uint32_t u = gap(lo, aim);
  const bool close = dist_sq_to_opposing_active(p) < kCloseOpponentSq;
  if (!((u < 56 || close || ball_speed() >= pace_limit(p, 6400)) && u < 84)) return k;
  const bool toward = clockwise_of(aim, lo);
  out.mirror = toward ? 1 : 0;
  if (u <= 16) {
    out.facing = lo;
    return 573;
  }
  if (u <= 48) {
    out.facing = turned(lo, motion_turn_rate(574, 45), toward);
    return 574;
  }
  out.facing = turned(lo, motion_turn_rate(575, 90), toward);
  return 575;
}

// Commits a planned volley (steps 11 of the start and 4 of the short one).
void enter_volley_state(MatchPlayer* p, bool shot, bool clearance) {
  std::uint8_t state = kActVolley;
  if (shot) state = kActVolleyShot;
  else if (clearance || p->action_state == kActVolleyClear) state = kActVolleyClear;
  if (shot) {
    kick_fields::offside_watch_pending(p) = 0;
    kick_fields::ball_near_flag(p) = 0;
  }
  kick_fields::ball_contact_mode(p) = kShotActionKind;
  kick_fields::power_kind(p) = kPowerKind;
  enter_state(p, state, kSubKickMotionRunning);
}

}  // namespace

bool try_start_volley(MatchPlayer* p, std::uint16_t aim, bool shot) {
  const float rf = sim_rate_factor();
  const std::uint16_t O = p->ball_angle;
  const std::uint16_t bd = ball_dir();
  // 1. Out of reach, or still rising fast toward him.
  if (ball_out_of_reach(p)) return false;
  if ((gap(O, bd) <= 112 || gap(p->facing, bd) <= 112) &&
      g_ball.prediction.vertical_speed[prediction_frame(fr(8))] < kRisingFast)
    return false;
  // 2. Whether the opposing active player stands in his line to the ball.
  const MatchPlayer* opp = opposing_active(p);
  const bool Q = opp != nullptr && player_blocks_ball_line(p, opp);
  const bool clearance = clearance_situation(p);
  const float reach = static_cast<float>(scale_by_ability(p, -144));

  for (int n = 4; n >= 0; --n) {
    const int f = 10 - n;
    // 1. The meeting frame; the ball must come down to his reach.
    const int E = frames_to_cover(static_cast<float>(f), motion_time_scale());
    if (E == 0 || pred_y(E) > reach) continue;
    const float bx = pred_x(E), bz = pred_z(E), b = pred_y(E);
    // 2. The facing between the ball's line and the aim.
    const std::uint16_t lo = angle_to_point(p->x, p->z, bx, bz);
    const std::uint16_t V = volley_facing(p, O, lo, aim);
    const std::uint32_t W = gap(V, aim);
    const bool s = clockwise_of(aim, V);
    // 3. The volley by the turn the kick asks for.
    std::uint16_t l;
    std::uint16_t Y = V;
    int mirror = s ? 1 : 0;
    if (W < 108 || gap(p->facing, V) > 80) {
      const bool free = ball_point_free_of_opponents(p, 1, E);
      if (W < 48) {
        if ((shot || clearance || ball_speed() < 4096) && ball_speed() <= 0x6000 && free) {
          l = W < 23 ? (p->action_state == kActVolleyClear ? 576 : 169) : 171;
        } else if (W < 23) {
          l = 176;
          Y = u16a(turn_angle_toward(aim, V, 128 * W));
          mirror = clockwise_of(lo, Y) ? 1 : 0;
        } else {
          l = 177;
          Y = u16a(turn_angle_toward(aim, V, 3094));
        }
      } else {
        l = ((shot || clearance) && free) ? 172 : 178;
        Y = turned(V, motion_turn_rate(l, 90), s);
      }
    } else if (ball_speed() <= 16384) {
      l = 465;
      Y = turned(V, motion_turn_rate(465, 130), s);
    } else {
      l = 170;
    }
    // 4. A volley that will not meet the ball at its height is swapped.
    contact(p, l, f, Y, mirror);
    float c = g_bone_world_position.y;
    bool keep;
    if (b <= c + 32.0f) {
      keep = !(p->action_state == kActVolleyClear && b >= c);
    } else {
      keep = opp != nullptr && dist_sq_to_opposing_active(p) < kOpponentAheadSq &&
             gap(angle_to_point(p->x, p->z, opp->x, opp->z), Y) <= 48;
    }
    if (!keep) {
      const auto stoop = [&](std::uint16_t facing) {
        if (g_ball.m.vertical_speed < -3008.0f || ball_speed() < 10240) return false;
        l = closer_contact_frame(p, b, 72, 561);
        Y = facing;
        return true;
      };
      if (l == 170 || l == 465) {
        if (!stoop(V)) continue;
      } else if (l == 171 || l == 177) {
        l = 174;
        Y = u16a(turn_angle_toward(aim, V, static_cast<std::uint32_t>(motion_angle_rate(174, f, 45))));
      } else if (l == 172 || l == 178) {
        if (gap(O, p->facing) > 32 || W < 96) {
          l = 175;
          Y = u16a(turn_angle_toward(aim, V, static_cast<std::uint32_t>(motion_angle_rate(175, f, 50))));
        } else if (!stoop(O)) {
          continue;
        }
      } else {
        l = 173;
      }
      contact(p, l, f, Y, mirror);
      c = g_bone_world_position.y;
    }
    // 5. The speed needed and the variant that fits the run.
    std::int32_t F = speed_to_ball(E);
    std::uint16_t av = contact_angle_to(bx, bz);
    std::uint16_t k = volley_motion_variant(mirror, av, Y, p, l, F, E, aim, f);
    std::uint16_t face = g_kick_motion_choice.facing;
    mirror = g_kick_motion_choice.mirror;
    contact(p, k, f, face, mirror);
    if (k == 166 && F <= 2559) {
      k = 172;
      face = turned(face, motion_angle_rate(172, f, 90), mirror == 0);
      contact(p, k, f, face, mirror);
    }
    F = speed_to_ball(E);
    av = contact_angle_to(bx, bz);
    c = g_bone_world_position.y;
    // 6. The run: turned toward the ball, or straight at it.
    std::int32_t o;
    if (gap(p->move_angle, lo) > 31 || F < 4865 || gap(p->facing, lo) > 31 || p->speed < pace_limit(p, 3328)) {
      o = std::max(speed_after_turn(p, av, p->move_angle, std::min(F, p->speed + 2048), 80), 3072);
      if (k == 166 && gap(aim, bd) <= 48 && g_ball.prediction.vertical_speed[prediction_frame(E)] < 752.0f) continue;
      if (k == 166 || k == 168) o = std::min(std::max(o, 3840), pace_limit(p, 6400));
      if (k == 170 || k == 465) o = std::min(o, 3072);
      if (k >= 173 && k <= 175) o = std::min(o, 4096);
    } else {
      if (n == 0 && !pressing_opponent_off_ball_point(p, E)) {
        if (keeper_nearer_to_ball_point(face, p) && try_start_body_move(p, 2)) {
          p->vy = 0.0f;
          return true;
        }
        continue;
      }
      const std::uint32_t bE = gap(lo, aim);
      mirror = clockwise_of(aim, lo) ? 1 : 0;
      if (bE <= 18) {
        k = 157;
      } else if (bE <= 39) {
        k = 158;
      } else {
        const std::uint16_t across = turned(lo, 0x4000, mirror != 0);
        k = (ball_speed() > 8192 && gap(bd, across) <= 32) ? 158 : 159;
      }
      face = lo;
      contact(p, k, f, face, mirror);
      const std::int32_t bF = std::min(p->speed + 2048, p->top_speed * 9 / 10);
      F = speed_to_ball(E);
      if (F < pace_limit(p, 4352)) continue;
      c = g_bone_world_position.y;
      if (b > c + 32.0f) {
        k = k == 157 ? 160 : (k == 158 ? closer_contact_frame(p, b, 161, 158) : 162);
        contact(p, k, f, face, mirror);
        F = speed_to_ball(E);
        c = g_bone_world_position.y;
      }
      av = contact_angle_to(bx, bz);
      o = std::max(speed_after_turn(p, av, p->move_angle, bF, 80), 3072);
    }
    // 7. The keeper will be first: step out of his way.
    if (n == 0 && keeper_nearer_to_ball_point(face, p) && try_start_body_move(p, 2)) {
      p->vy = 0.0f;
      return true;
    }
    // 8. A run too slow for the ball: the close stabs, near goal only.
    if (Q || gap(p->move_angle, bd) <= 96 || gap(O, bd) <= 96) {
      if (o < F) {
        std::uint16_t t = k;
        if (F >= 4609) {
          t = close_volley_variant(Q, lo, aim, p, k, face, mirror);
          if (t != k) {
            face = g_kick_motion_choice.facing;
            mirror = g_kick_motion_choice.mirror;
            contact(p, t, f, face, mirror);
            F = speed_to_ball(E);
            av = contact_angle_to(bx, bz);
            c = g_bone_world_position.y;
          }
        }
        if (o < F) {
          if (t == k || static_cast<float>(p->goal_dist_sq) > kShotRangeSq) continue;
          F = o;
          k = t;
        }
      }
    }
    // 9. The run direction, and the contact point carried along it.
    std::uint16_t aO = av;
    std::uint16_t limited = av;
    if (!limit_kick_turn(p, av, &limited)) aO = limited;
    g_bone_world_position.x += static_cast<float>(E + 1) * static_cast<float>(dir_step_x(aO, F)) / rf;
    g_bone_world_position.z += static_cast<float>(E + 1) * static_cast<float>(dir_step_z(aO, F)) / rf;
    // 10. The height the motion can take the ball at.
    if ((k == 72 || k == 561) &&
        (g_ball.prediction.vertical_speed[prediction_frame(E)] <= 751.0f || b < c - 24.0f))
      continue;
    if (b < c - 8.0f * static_cast<float>(E) || b > c + 48.0f) continue;
    if (gap(face, bd) <= 16 && b > c + 32.0f) continue;
    if (ball_reach_test(p, E, 0, in_either_box(p) ? 1 : 0, kReachLimit) == 0) continue;
    // 11. Commit.
    turn_toward_by_motion(p, face);
    if (k == 164 || (k >= 573 && k <= 575)) p->facing = lo;
    if (k == 174) p->facing = O;
    start_motion(p, k, 0);
    if (MotionPlayer* mp = motion_player_of(*p)) {
      mp->rate = (static_cast<float>(f) - mp->frame) / static_cast<float>(E);
      mp->mirror = static_cast<std::uint8_t>(mirror);
    }
    reblend(p, 6);
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, face, E));
    p->move_angle = aO;
    kick_fields::play_angle(p) = aim;
    p->wanted_angle = face;
    p->speed = F;
    p->move_speed = F;
    kick_fields::kept_speed(p) = F;
    kick_fields::third_aim(p) = static_cast<std::uint16_t>(f);
    kick_fields::meeting_frame(p) = E;
    if (clearance) p->vy = b > c - 32.0f ? 0.0f : (b + 32.0f - c) / static_cast<float>(E);
    else p->vy = (b - c) / static_cast<float>(E);
    clamp_jump_speed_to_rate(p);
    enter_volley_state(p, shot, clearance);
    return true;
  }
  // 4. No candidate: the short stabs.
  return try_start_short_volley(p, aim, shot);
}

bool try_start_short_volley(MatchPlayer* p, std::uint16_t aim, bool shot) {
  constexpr int kSteps[4][2] = {{4, 6}, {6, 4}, {8, 2}, {10, 0}};  // look-ahead step, motion start frame
  constexpr int kContactFrame = 10;
  const float rf = sim_rate_factor();
  const std::uint16_t bd = ball_dir();
  for (const auto& step : kSteps) {
    const int E = frames_to_cover(static_cast<float>(step[0]), motion_time_scale());
    const int start = step[1];
    const float bx = pred_x(E), bz = pred_z(E), hb = pred_y(E);
    const std::uint16_t lo = angle_to_point(p->x, p->z, bx, bz);
    // 1. The base facing and the stab by the turn the aim asks for.
    std::uint16_t base = gap(bd, p->ball_angle) > 32 ? u16a(bd + 0x8000u) : p->ball_angle;
    if (gap(base, p->facing) >= 96) continue;
    base = u16a(turn_angle_toward(base, p->facing, p->speed > pace_limit(p, 4352) ? 8192u : 0x3000u));
    const std::uint32_t v = gap(base, aim);
    if (!(v < 105 || in_own_box(p))) continue;
    std::uint16_t motion, facing;
    int mirror = clockwise_of(aim, base) ? 1 : 0;
    if (v < 24) {
      motion = 133;
      facing = aim;
      mirror = clockwise_of(lo, base) ? 1 : 0;
    } else if (v < 48) {
      motion = 134;
      facing = base;
    } else {
      motion = 135;
      facing = u16a(turn_angle_toward(aim, base, 3640));
    }
    // 2. The ball within the stab's height window, and the motion meets it.
    contact(p, motion, kContactFrame, facing, mirror);
    const float c = g_bone_world_position.y;
    if (hb < c - 80.0f || hb > c + 48.0f) continue;
    if (!motion_meets_ball(p, motion, facing, p->speed, mirror, start, E, kContactFrame, motion_time_scale(), 2))
      continue;
    contact(p, motion, kContactFrame, facing, mirror);
    // 3. The run and the jump.
    const std::uint16_t to_ball = contact_angle_to(bx, bz);
    const std::int32_t X = speed_to_ball(E);
    const std::int32_t turn_speed =
        speed_after_turn(p, to_ball, p->move_angle, std::min({X, p->speed * 9 / 10, 4352}), 64);
    std::int32_t run = std::min(X, std::max(std::min(turn_speed, p->speed + 1024), 3584));
    const auto j = clamp_value(static_cast<std::int32_t>((hb - c) * rf / static_cast<float>(E + 1)), 512,
                               -5 * pct(p, 5, 14, 50) - 512);
    run = std::min(run, run_speed_for_kick_turn(p, lo, run, j).speed);
    g_bone_world_position.x += static_cast<float>(E + 1) * static_cast<float>(dir_step_x(to_ball, run)) / rf;
    g_bone_world_position.z += static_cast<float>(E + 1) * static_cast<float>(dir_step_z(to_ball, run)) / rf;
    g_bone_world_position.y += static_cast<float>(E + 1) * static_cast<float>(j) / rf;
    const bool marker_near = marker_dist_sq(p, bx, bz) <= kMarkerNearSq;
    if (ball_reach_test(p, E, 1, marker_near ? 1 : 0, kReachLimit) == 0) continue;
    // 4. Commit.
    start_motion(p, motion, start);
    if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(mirror);
    reblend(p, 6);
    p->facing = base;
    p->wanted_angle = facing;
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, facing, E));
    p->move_angle = to_ball;
    p->vy = std::max(static_cast<float>(std::min(j, 0)) / rf, -5.0f);
    kick_fields::third_aim(p) = static_cast<std::uint16_t>(kContactFrame);
    kick_fields::meeting_frame(p) = E;
    p->speed = run;
    kick_fields::play_angle(p) = aim;
    enter_volley_state(p, shot, false);
    if (!shot) p->action_state = kActVolley;
    return true;
  }
  return false;
}
