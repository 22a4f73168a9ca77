// Planning the jump for a high ball (see jump_plan.h).
//
// The planner tries the contact frames 16, 14 and 12 in that order. For the
// first it also chooses the kick direction and the facing of the jump: a
// clearance toward the near touch line from deep in his own box, a header
// turned off his own goal, or a header between the kick direction and the
// ball's line. For each frame it picks the jumping motion, swaps it for a
// turned, running or duel variant when the run asks for one, carries the
// motion's contact point by the run and the jump to the ball's frame and
// asks the reach test; the first frame that passes is committed and the
// player enters state 36 (37 for a clearance) at sub-state 3.
//
// Fields written on success: the play angle holds the kick direction, the
// second aim word the contact frame, action word 6 the key frame (the logic
// frame of the meeting), action word 5 the planned run speed and action
// word 4 the power kind.

#include <algorithm>
#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/contest/body_move.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/kick/air_shot_local.h"
#include "match/actions/kick/jump_plan.h"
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
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/stopping.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using air_shot_local::clockwise_of;
using air_shot_local::pct;
using air_shot_local::skill;

namespace {

constexpr int kContactFrames[] = {16, 14, 12};
constexpr float kRisingFast = -3008.0f;
constexpr std::int32_t kFlatBall = 383;
constexpr float kMeetLimitX = 13481.0f;
constexpr float kOwnHalfDeep = 6732.5f;
constexpr float kNearPostZ = 963.0f;
constexpr float kCentralZ = 2344.0f;
constexpr std::uint32_t kActiveReachSq = 288u * 288u;
constexpr std::uint32_t kReachSq = 192u * 192u;
constexpr std::uint32_t kBehindLineReachSq = 768u * 768u;
constexpr std::uint32_t kContestNearSq = 2048u * 2048u;
constexpr std::uint32_t kCloseSq = 1024u * 1024u;
constexpr std::uint32_t kDuelSq = 512u * 512u;
constexpr std::uint32_t kLooseDuelSq = 384u * 384u;
constexpr std::uint32_t kSpoilSq = 224u * 224u;
constexpr std::uint32_t kOwnGoalFarSq = 4096u * 4096u;
constexpr std::uint32_t kOwnGoalNearSq = 5120u * 5120u;
constexpr std::uint8_t kShotActionKind = 3;
constexpr std::int32_t kPowerKind = 4096;
constexpr std::uint8_t kApproachAtBall = 4;

// The reach modes of ball_reach_test as the plan names them (signed bytes).
constexpr int kModeBehindLine = -2;  // 254
constexpr int kModeContested = -1;   // 255
constexpr int kModeFree = 0;
constexpr int kModeSlow = -128;      // 128

std::uint16_t u16a(std::uint32_t a) { return static_cast<std::uint16_t>(a & 0xffffu); }
std::int32_t needed_speed(float x1, float z1, float x2, float z2, float rate, int frames) {
  const float dx = x2 - x1, dz = z2 - z1;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz) * rate / static_cast<float>(frames));
}

// The jump's motion, its facing and mirror while the plan works on them.
struct JumpChoice {
  std::uint16_t motion = 0;
  std::uint16_t facing = 0;
  int mirror = 0;
};

// Step 5: the facing and mirror each motion takes.
void face_for_motion(MatchPlayer* p, JumpChoice& c, std::uint16_t o, std::uint16_t g, std::uint16_t ab, bool l) {
  switch (c.motion) {
    case 118: case 129: case 136: case 121: case 138: {
      const bool inverted = c.motion == 121 || c.motion == 138;
      c.mirror = (l != inverted) ? 1 : 0;
      if (gap(o, p->facing) <= 24 && gap(g, p->facing) <= 40) {
        c.facing = o;
      } else if (gap(o, p->facing) <= 80 || gap(g, ball_dir()) <= 48) {
        c.facing = o;
      } else {
        c.facing = u16a(turn_angle_toward(p->facing, o, 0x4000));
        if (gap(g, ball_dir()) <= 96) {
          c.motion = 149;
          c.mirror = clockwise_of(p->move_angle, c.facing) ? 1 : 0;
        } else {
          c.motion = 150;
          c.mirror = clockwise_of(p->facing, c.facing) ? 1 : 0;
        }
      }
      break;
    }
    case 119: case 131: case 139:
      c.mirror = l ? 0 : 1;
      c.facing = o;
      break;
    case 120:
      c.mirror = l ? 0 : 1;
      c.facing = u16a(l ? o - 8192u : o + 8192u);
      break;
    case 130:
      c.mirror = l ? 0 : 1;
      c.facing = u16a(l ? o - 2048u : o + 2048u);
      break;
    case 143: c.mirror = clockwise_of(g, player_play_facing(p)) ? 1 : 0; break;
    case 145: c.mirror = g_kick_motion_choice.mirror; break;
    case 147: case 148: c.mirror = clockwise_of(ab, c.facing) ? 1 : 0; break;
    default: c.mirror = l ? 1 : 0; break;
  }
}

// Step 6: whether an opponent contests the ball's point, and the radius the
// reach test allows.
void contest_and_radius(const MatchPlayer* p, float bx, float bz, std::uint32_t r_sq, bool* c, std::uint32_t* n) {
  const MatchPlayer* o = player_if_any(opposing_active_id(p));
  const float az = std::fabs(p->z);
  if (in_own_penalty_depth(p, p->x) && (az <= kCentralZ || (az <= kBoxHalfWidth && r_sq < kContestNearSq))) {
    bool contested = false;
    if (o != nullptr) {
      const int e32 = st(32);
      contested = o->action_state == kActAirShot || player_ball_approach_state(o) == kApproachAtBall ||
                  r_sq < kCloseSq || dist_sq_int(o->x, o->z, pred_x(e32), pred_z(e32)) < kCloseSq ||
                  gap(o->ball_angle, ball_dir()) > 95 ||
                  dist_sq_int(o->x, o->z, bx, bz) < dist_sq_int(p->x, p->z, bx, bz);
    }
    if (std::fabs(bx) > kGoalLineX && std::fabs(bz) < kNearPostZ) contested = true;
    *c = contested;
    *n = active_player_of_side(p->side & 1) == p->id ? kActiveReachSq : kReachSq;
    return;
  }
  const float depth = side_sign_of(p) * p->x;
  *c = depth > -kOwnHalfDeep && std::fabs(p->x - own_defence_line_x(p)) > 3072.0f;
  *n = kReachSq;
}

// Step 7: a slow header the run cannot reach turns into the running ones.
void run_variant(MatchPlayer* p, JumpChoice& c, std::uint16_t o, std::uint16_t g, int frame, std::uint16_t ao,
                 std::int32_t an) {
  if (p->speed >= an || an <= 2560) return;
  const bool straight = c.motion == 118 || c.motion == 136;
  const bool turned = is(c.motion, {121, 130, 138, 139});
  if (!straight && !turned) return;
  const std::uint32_t t = gap(c.facing, ao);
  if (t < 32) return;
  if (t < 96) {
    if (straight) {
      c.motion = 149;
      c.mirror = clockwise_of(p->move_angle, c.facing) ? 1 : 0;
    } else {
      c.motion = 150;
      c.mirror = clockwise_of(g, o) ? 1 : 0;
      const std::int32_t r = motion_angle_rate(150, frame, 90);
      c.facing = u16a(c.mirror ? o + static_cast<std::uint32_t>(r) : o - static_cast<std::uint32_t>(r));
    }
  } else {
    c.motion = straight ? 124 : 125;
  }
}

// Step 9: the variants for the run the jump needs (an the speed needed).
void need_variant(MatchPlayer* p, JumpChoice& c, std::uint16_t o, std::uint16_t g, std::uint16_t q, std::uint16_t ab,
                  int frame, std::uint16_t ao, std::int32_t an, std::uint32_t r_sq) {
  const std::uint16_t bd = ball_dir();
  const auto from_ahead = [&] {
    return gap(o, bd + 0x8000u) <= 40 && p->speed < an && gap(bd, ab) <= 32 && an > 2048;
  };
  const auto head_from_ahead = [&] {
    if (p->own_goal_dist_sq < kOwnGoalNearSq && r_sq < kDuelSq) {
      if (match_random_below(3) != 0) {
        c.motion = 119;
        c.facing = o;
      } else {
        c.motion = 570;
        const std::int32_t r = motion_angle_rate(570, frame, 180);
        c.facing = u16a(c.mirror ? c.facing + static_cast<std::uint32_t>(r) : c.facing - static_cast<std::uint32_t>(r));
      }
    } else {
      c.motion = 125;
    }
  };
  switch (c.motion) {
    case 118:
      if (an > 2560 && gap(c.facing, ao) <= 32) {
        c.motion = 140;
        c.mirror = clockwise_of(c.facing, g) ? 0 : 1;
      }
      break;
    case 119: case 120:
      if ((c.motion == 119 || an >= 3584) && an > 2048 && gap(p->facing, ao) <= 32) {
        c.motion = 143;
        c.facing = p->facing;
        c.mirror = clockwise_of(g, c.facing) ? 1 : 0;
      }
      break;
    case 121: case 129: case 136: case 138:
      if (from_ahead()) {
        head_from_ahead();
      } else if (an > 2560 && gap(c.facing, ao) <= 40) {
        c.motion = 571;
        c.mirror = clockwise_of(g, c.facing) ? 1 : 0;
      }
      break;
    case 130: case 139:
      if (from_ahead()) {
        head_from_ahead();
      } else if ((an > 4096 || p->speed > 4864) && gap(p->facing, ao) <= 32 && gap(p->move_angle, ao) <= 32) {
        c.motion = 142;
        c.facing = ab;
        c.mirror = clockwise_of(g, ao) ? 1 : 0;
      } else if (gap(q, ao) > 112 && gap(p->facing, ao) > 112 && an > 2560) {
        c.motion = clearance_situation(p) && gap(ab, g) <= 40 && gap(p->move_angle, ao) <= 32 ? 151 : 125;
      }
      break;
    case 148:
      if (gap(p->facing, ao) <= 32) {
        c.motion = 145;
        if (p->speed > 4352 && gap(p->facing, p->move_angle) <= 32) {
          c.facing = p->move_angle;
          const MatchPlayer* opp = player_if_any(opposing_active_id(p));
          const std::uint16_t to_opp = opp ? angle_to_point(p->x, p->z, opp->x, opp->z) : c.facing;
          c.mirror = clockwise_of(g, to_opp) ? 1 : 0;
        }
      }
      break;
    default: break;
  }
  if (is(c.motion, {140, 142, 144, 571}) && gap(ao, q) >= 72) c.motion = 613;
}

}  // namespace

void start_jump_run_in(MatchPlayer* p) {
  enter_state(p, clearance_situation(p) ? kActJumpClear : kActJumpPlay, kSubEntry);
}

bool try_start_jump_for_ball(MatchPlayer* p, float rate) {
  const float rf = sim_rate_factor();
  const std::uint16_t q = p->ball_angle;
  const std::uint16_t bd = ball_dir();
  const std::uint32_t r_sq = dist_sq_to_opposing_active(p);
  const std::int32_t flat = ball_speed() * 256 / (static_cast<std::int32_t>(std::fabs(g_ball.m.vertical_speed)) + 1);
  const bool clearance = clearance_situation(p);
  std::uint16_t g = kick_fields::play_angle(p);
  std::uint16_t u0 = p->facing;

  for (int i = 0; i < 3; ++i) {
    const int frame = kContactFrames[i];
    const int L = frames_to_cover(static_cast<float>(frame), rate);
    // 1. A ball still climbing fast is refused, unless it comes flat at him.
    if (!(flat > kFlatBall && gap(q, bd) > 112) &&
        g_ball.prediction.vertical_speed[prediction_frame(L)] < kRisingFast)
      return false;
    // 2. The ball at the meeting frame.
    const float raw_bx = pred_x(L);
    const float bx = std::clamp(raw_bx, -kMeetLimitX, kMeetLimitX), bz = pred_z(L), hb = pred_y(L);
    const std::uint16_t ab = angle_to_point(p->x, p->z, bx, bz);
    const std::int32_t s = needed_speed(p->x, p->z, bx, bz, rf, L + 1);
    // 3. The kick direction and the facing, for the first contact frame.
    if (i == 0) {
      const std::uint32_t a2 = gap(ab, p->attack_angle);
      const float touch_z = p->z < 0.0f ? -kTouchLineZ : kTouchLineZ;
      if (s >= 3584 && a2 >= 96 && in_own_penalty_depth(p, bx) && gap(p->facing, ab) <= 48) {
        const float tx = p->x * static_cast<float>(9 - match_random_below(2)) / 10.0f;
        std::uint16_t g0 = angle_to_point(p->x, p->z, tx, touch_z);
        if (gap(g0, bd) <= 32)
          g0 = angle_to_point(p->x, p->z, side_sign_of(p) * kGoalLineX, (p->z + touch_z) / 2.0f);
        u0 = u16a(turn_angle_toward(g0, ab, 8192));
        g = u16a(turn_angle_toward(g0, u0, 8192));
      } else if (motion_class_of(p) < 2 || motion_class_of(p) / 2 == 11) {
        if (p->own_goal_dist_sq > kOwnGoalFarSq && gap(p->move_angle, p->attack_angle) > 79 &&
            gap(p->move_angle, g) > 95 && p->speed >= pace_limit(p, 5888))
          return false;
        g = jump_direction_off_own_goal(p, g);
        u0 = u16a(turn_angle_toward(g, p->facing, angle_distance(g, p->facing) / 3));
      } else {
        const std::uint16_t back = u16a(bd + 0x8000u);
        const std::uint16_t between = u16a(turn_angle_toward(g, back, angle_distance(g, back) / 3));
        u0 = u16a(turn_angle_toward(between, p->facing, 8192));
      }
    }
    // 4. The facing of the jump.
    std::uint16_t o;
    if (gap(p->facing, p->move_angle) > 32 || p->speed <= pace_limit(p, 4352)) {
      if (gap(bd + 0x8000u, q) <= 32) o = u16a(bd + 0x8000u);
      else if (gap(p->facing, ab) <= 32) o = ab;
      else o = q;
    } else {
      o = p->move_angle;
    }
    const std::uint32_t m = gap(g, o);
    const bool l = clockwise_of(o, g);
    // 5. The motion with its facing and mirror.
    JumpChoice c;
    c.facing = u0;
    c.motion = choose_jump_motion(q, p, m, bx, s, gap(p->facing, o), o, ab, g, l);
    face_for_motion(p, c, o, g, ab, l);
    // 6. The contest and the reach radius.
    bool contested = false;
    std::uint32_t radius = kReachSq;
    contest_and_radius(p, bx, bz, r_sq, &contested, &radius);
    // 7. The run the motion needs.
    motion_contact_point(p, c.motion, frame, c.facing, static_cast<std::uint8_t>(c.mirror));
    std::uint16_t ao = angle_to_point(g_bone_world_position.x, g_bone_world_position.z, bx, bz);
    std::int32_t an = needed_speed(g_bone_world_position.x, g_bone_world_position.z, bx, bz, rf, L + 1);
    const std::uint16_t before = c.motion;
    run_variant(p, c, o, g, frame, ao, an);
    if (c.motion != before) {
      motion_contact_point(p, c.motion, frame, c.facing, static_cast<std::uint8_t>(c.mirror));
      ao = angle_to_point(g_bone_world_position.x, g_bone_world_position.z, bx, bz);
      an = needed_speed(g_bone_world_position.x, g_bone_world_position.z, bx, bz, rf, L + 1);
    }
    // 8. The speed he may run at.
    std::int32_t a = p->speed > 4351
                         ? std::max(std::min(p->speed * 9 / 10, pace_limit(p, 7424)), 5376)
                         : std::max(std::min(p->speed + 1024, pace_limit(p, 6912)),
                                    (480 - static_cast<std::int32_t>(gap(p->move_angle, ao))) * 8);
    // 9 and 10. The variant for the run, then another than a team-mate's.
    need_variant(p, c, o, g, q, ab, frame, ao, an, r_sq);
    c.motion = vary_jump_motion(c.motion, p);
    motion_contact_point(p, c.motion, frame, c.facing, static_cast<std::uint8_t>(c.mirror));
    const std::uint16_t J = angle_to_point(g_bone_world_position.x, g_bone_world_position.z, bx, bz);
    std::int32_t K = needed_speed(g_bone_world_position.x, g_bone_world_position.z, bx, bz, rf, L + 1);
    // 11. The run direction and speed when the motion can meet the ball.
    std::uint16_t f = J;
    bool run_planned = false;
    if (r_sq < kLooseDuelSq ||
        motion_meets_ball(p, c.motion, c.facing, p->speed * 9 / 10, c.mirror, 0, L, frame, rate, 2)) {
      std::uint16_t limited = J;
      if (!limit_kick_turn(p, J, &limited)) f = limited;
      if (gap(p->facing, f) <= 16 && gap(p->move_angle, f) <= 16) a += p->speed / 4;
      K = std::min(K, air_shot_run_speed(p, c.motion,
                                         speed_after_turn(p, f, p->move_angle, std::min(pace_limit(p, 7680), a), 64)));
      K = std::max(K, p->speed - 2048);
      run_planned = true;
      // The contact point of the chosen motion again: the meeting test moves it.
      motion_contact_point(p, c.motion, frame, c.facing, static_cast<std::uint8_t>(c.mirror));
    }
    // 12. The jump.
    float ch = g_bone_world_position.y;
    if (hb < ch - 64.0f && !((r_sq < kDuelSq && gap(f, bd) <= 96) || gap(q, bd) <= 95)) continue;
    auto v = static_cast<std::int32_t>((hb - ch) * rf / static_cast<float>(L + 1));
    if (clearance) v += 192 + match_random_below(128);
    if (!(gap(q, bd) <= 112 || v <= 768)) continue;
    const std::int32_t w = air_shot_jump_speed(p, c.motion, v, f);
    const int pressure =
        (r_sq > kSpoilSq || match_random_chance((pct(p, 1, 0, 50) + skill(p)) / 2 - 60)) ? 5 : 3;
    if (K > 1024) K = std::min(K, run_speed_for_kick_turn(p, J, K, w).speed);
    ch += static_cast<float>(L + 1) * static_cast<float>(w) / rf;
    g_bone_world_position.y = ch;
    if ((w > 767 || hb > ch + 72.0f || gap(q, bd) > 95) && (gap(q, p->facing) <= 48 || ball_speed() < 8192) &&
        gap(p->facing, p->move_angle) <= 32 && ball_point_free_of_opponents(p, 2, L))
      contested = false;
    int mode = kModeSlow;
    if (std::fabs(raw_bx) > kGoalLineX && hb - ch < 32.0f) {
      mode = kModeBehindLine;
      radius = kBehindLineReachSq;
    } else if (ball_speed() > 5631) {
      mode = contested ? kModeContested : kModeFree;
    }
    g_bone_world_position.x += static_cast<float>(L + 1) * static_cast<float>(dir_step_x(f, K)) / rf;
    g_bone_world_position.z += static_cast<float>(L + 1) * static_cast<float>(dir_step_z(f, K)) / rf;
    if (is(c.motion, {119, 120, 131, 146}) &&
        (g_ball.prediction.vertical_speed[prediction_frame(L)] < 752.0f || std::fabs(hb - ch) > 23.0f))
      continue;
    if (ball_reach_test(p, L, 1, mode, radius) == 0) {
      if (i == 0 && pct(p, 5, 14, 50) * pressure < an && try_start_body_move(p, 0)) return true;
      continue;
    }
    // Commit.
    turn_toward_by_motion(p, c.facing);
    start_motion(p, c.motion, 0);
    reblend(p, 6);
    if (MotionPlayer* mp = motion_player_of(*p)) {
      mp->rate = rate;
      mp->mirror = static_cast<std::uint8_t>(c.mirror);
    }
    kick_fields::ball_contact_mode(p) = kShotActionKind;
    p->wanted_angle = c.facing;
    if (!run_planned) K = run_speed_for_kick_turn(p, f, K, w).speed;
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, c.facing, L));
    p->vy = static_cast<float>(w);
    kick_fields::play_angle(p) = g;
    p->move_angle = f;
    p->speed = K;
    p->move_speed = K;
    dampen_jump_by_opponents(p);
    p->y = p->vy / rf;
    kick_fields::third_aim(p) = static_cast<std::uint16_t>(frame);
    kick_fields::meeting_frame(p) = L;
    kick_fields::kept_speed(p) = K;
    kick_fields::power_kind(p) = kPowerKind;
    enter_state(p, clearance ? kActJumpClear : kActJumpPlay, kSubKickMotionRunning);
    return true;
  }
  return false;
}
