// Variant choice and aim windows of the air kicks (see kick_motion_choice.h).
//
// choose_kick_motion_variant runs its rules in a fixed order and stops at
// the first pick: the group of the plain shots (118, 121) first, then the
// group of the side-foot shots (122, 123, 130), which the first group falls
// into when the aim is far off the motion's facing. Each pick re-places the
// contact point for the new motion and works out again the run speed and
// the direction from the contact point to the ball. A pick of a volley that
// would leave the ball far behind the player's angle to it becomes the
// stretching motion 613.

#include "match/actions/kick/kick_motion_choice.h"

#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/motion/motion_contact.h"

using namespace action_local;

// Holds the result of the last choose_kick_motion_variant call beyond the returned motion: mirror,
// run speed, direction to the ball and facing. The next call overwrites it.
KickMotionChoice g_kick_motion_choice;

void reset_kick_motion_choice() { g_kick_motion_choice = KickMotionChoice{}; }

namespace {

constexpr std::uint32_t kHalfTurnOrLess = 0x8001;
// The body bone from which a kick that misses its contact point aims.
constexpr int kBodyBone = 16;
constexpr std::uint32_t kNearBallSq = 1024;
constexpr std::uint32_t kBodyAimTurn = 8192;

// True when a lies 0 to 0x8000 ahead of b, with wrap-around: a = 0x1000 and b = 0xf000 give
// 0x2000, so true, and swapped they give 0xe000, so false. Equal angles and an exact half turn
// count as true both ways round.
bool below_half_turn(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint16_t>(a - b) < kHalfTurnOrLess; }

// The working state of one choice: b is the run speed needed, C the direction from the contact
// point to the ball, f the facing and l the mirror. chosen stays 0 until a rule picks, which is
// how later rules know they may still run.
struct VariantChoice {
  MatchPlayer* p;
  std::int32_t b;
  std::uint16_t C;
  std::uint16_t f;
  int l;
  int m;
  int n;
  std::uint16_t chosen = 0;

  // Set l before calling, since the contact point depends on it, and read the old C before
  // calling, since it is replaced here. The speed is the distance spread over n + 1 frames: 600
  // units with n = 5 give 100 times the rate factor.
  void pick(std::uint16_t motion, std::uint16_t facing) {
    f = facing;
    motion_contact_point(p, motion, m, facing, static_cast<std::uint8_t>(l));
    const float bx = pred_x(n), bz = pred_z(n);
    const float dx = bx - g_bone_world_position.x, dz = bz - g_bone_world_position.z;
    const auto dist = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
    b = static_cast<std::int32_t>(static_cast<float>(dist) * sim_rate_factor() / static_cast<float>(n + 1));
    C = angle_to_point(g_bone_world_position.x, g_bone_world_position.z, bx, bz);
    chosen = motion;
  }
};

}  // namespace

std::uint16_t choose_kick_motion_variant(MatchPlayer* p, std::uint16_t w, std::int32_t b, std::int32_t c,
                                         std::int32_t d, std::uint16_t to_ball, std::uint16_t f, std::uint16_t g,
                                         std::uint16_t h, int mirror, int m, int n) {
  VariantChoice v{p, b, to_ball, f, mirror ? 1 : 0, m, n};
  const std::uint32_t D = gap(f, to_ball);
  const std::uint32_t E = gap(p->facing, to_ball);
  const std::uint32_t J = gap(f, h);
  // Below speed 2048 the running direction is ignored: H is 0 and passes the H limits below.
  const std::uint32_t H = p->speed >= 2048 ? gap(p->move_angle, to_ball) : 0;
  // The further the ball lies off the facing, the lower this speed floor. D = 40 gives 2576; from
  // D = 41 (2546) on, the fixed 2560 in the rule for 149 is the stricter limit.
  const std::int32_t L = 3776 - 30 * static_cast<std::int32_t>(D);
  const std::int32_t k = v.l ? -1 : 1;
  const bool fast_run = E <= 32 && H <= 32 && v.b > 4096;

  // The run on to the ball along the direction to it.
  const auto rule_a1 = [&](std::uint32_t j) {
    // A refusal leaves v untouched, so the rules after it still see the entry values.
    if (!(j <= 48 && gap(p->facing, g) <= 64 && gap(h, g) <= 32 && (v.b > 3072 || v.b < c))) return false;
    v.l = below_half_turn(p->ball_angle, h) ? 1 : 0;
    if (fast_run && p->speed > pace_limit(p, 4352)) v.pick(144, g);
    else v.pick(152, g);
    return true;
  };

  bool group_b = w == 122 || w == 123 || w == 130;
  if (w == 118 || w == 121) {
    if (rule_a1(J)) {
    } else if (fast_run && p->speed > pace_limit(p, 4352)) {
      const std::uint32_t O = gap(v.C, h);
      v.l = below_half_turn(h, v.C) ? 1 : 0;
      if (O < 23) {
        v.l = !v.l;
        v.pick(140, v.C);
      } else {
        v.pick(O <= 48 ? 141 : 142, v.C);
      }
    } else if ((D >= 88 || E >= 88) && J <= 32 && v.b > 2048) {
      v.pick(124, h);
    } else if ((gap(v.C, p->move_angle) <= 32 || p->speed < 1024) && J <= 16 && D > 32 && v.b > 2560 && v.b > L) {
      v.l = below_half_turn(v.C, h) ? 1 : 0;
      v.pick(149, h);
    } else if (J > 32) {
      // With J at 32 or less and no pick so far, the second group is skipped and w is returned
      // unchanged.
      group_b = true;
    }
  }
  if (group_b && v.chosen == 0) {
    std::uint32_t Jp = J;
    if (fast_run && p->speed > pace_limit(p, 4096)) {
      // The facing g stays in v.f even when Jp is over 96 and nothing is picked here, so the later
      // rules and the stored result use it.
      v.f = g;
      Jp = gap(g, h);
      if (Jp <= 96) {
        if (Jp < 23) {
          v.l = below_half_turn(v.C, g) ? 1 : 0;
          v.pick(470, h);
        } else {
          v.l = below_half_turn(h, g) ? 1 : 0;
          v.pick(Jp <= 48 ? 141 : 142, g);
        }
      }
    }
    if (v.chosen == 0) rule_a1(Jp);
    if (v.chosen == 0 && gap(h, v.C) <= 32 && (v.b < c || v.b > 2560)) {
      if (p->speed < pace_limit(p, 4352)) {
        // A quarter turn from h, to the side given by the entry mirror: h = 0x2000 becomes 0x6000
        // with the mirror clear and 0xe000 with it set.
        const auto h2 = static_cast<std::uint16_t>(h + k * 0x4000);
        if (gap(p->facing, h2) <= 40 && gap(v.C, h) <= 48) v.pick(151, h2);
      } else if (H <= 32 && D <= 32 && v.b > 4096 && E <= 32) {
        v.pick(142, v.f);
      }
    }
    if (v.chosen == 0 && (H < 40 || gap(v.C, g) < 32)) {
      const bool near_line = D < 104 && E < 104 && gap(p->ball_angle, v.C) < 104;
      // Either the ball is roughly in front or the speed lies within c to d and at most 2560. In
      // this branch a player with H of 40 or more gets no pick and keeps w.
      if (near_line || (c <= v.b && v.b <= d && v.b <= 2560)) {
        if (H < 40) {
          const bool along = gap(v.C, p->move_angle) <= 48 || p->speed < 2048;
          if (along && gap(h, v.C) >= 64 && v.b > 1536 && v.b > L) {
            const auto h2 = static_cast<std::uint16_t>(h + k * 0x4000);
            v.pick(150, gap(v.f, h) > 64 ? h2 : v.f);
          } else if (!((gap(v.C, p->move_angle) > 32 && p->speed >= 1024) || gap(h, v.C) > 32 || v.b >= 3072 ||
                       D <= 32 || v.b <= 1280 || v.b <= 3008 - 30 * static_cast<std::int32_t>(D))) {
            v.pick(151, v.f);
          }
        }
      } else if (Jp <= 96) {
        v.pick(125, v.f);
      } else {
        v.pick(570, static_cast<std::uint16_t>(v.f - motion_angle_rate(570, m, 180) * k));
      }
    }
  }
  // Picking again with the same facing reworks the speed and the direction for the contact point
  // of 613, so the stored result matches the returned motion.
  if (is(v.chosen, {140, 141, 142, 144, 470, 571}) && gap(v.f, p->ball_angle) >= 80) v.pick(613, v.f);
  g_kick_motion_choice = {static_cast<std::uint8_t>(v.l), v.b, v.C, v.f};
  return v.chosen ? v.chosen : w;
}

// The tests run from clear cases to narrow ones, and each relies on those before it. An aim A 40
// or more off the facing is refused whatever the rest says.
bool aim_direction_acceptable(std::uint16_t A, const MatchPlayer* p, std::uint16_t B, std::uint32_t c,
                              std::uint32_t d) {
  const std::uint16_t F = p->facing;
  const std::uint16_t E = p->ball_angle;
  if (gap(F, A) >= 40) return false;
  if (gap(B, A) <= 32 && gap(F, A) <= 32) return true;
  if (gap(E, A) <= 40) return true;
  if (gap(E, B) >= 80) return false;
  if (gap(A, E) <= 32) return g_ball.m.speed < 4096 || gap(E, B) <= 16;
  if (p->speed >= pace_limit(p, 6400) && gap(A, E) <= 48 && gap(A, p->move_angle) <= 64 && gap(E, B) < 96)
    return true;
  if (gap(A, g_ball.m.direction) < 48) return false;
  if (c > 48) return false;
  if (gap(A, F) <= 32 && d <= 40) return true;
  if (gap(A, B) > 16) return false;
  if (d < 40) return true;
  if (d >= 48) return false;
  // Left here are d from 40 to 47 and an A that is 33 to 39 off the facing but within 16 of B.
  // With F at 0 and A at 36, B at 24 passes and B at 40 fails.
  return gap(F, B) <= 32;
}

// Each motion has a centre, mostly set off from the facing, and a window around it. s flips the
// offset for a mirrored motion: for 125 and a facing of 0x4000 the centre is 0, or 0x8000 when
// mirrored. A motion not listed ignores the aim and gives the facing.
std::uint16_t clamp_aim_to_motion(const MatchPlayer* p, std::uint16_t aim) {
  const std::uint16_t m = motion_of(p);
  const std::int32_t F = p->facing;
  const std::int32_t s = meeting_fields::mirror_of(p) ? -1 : 1;
  const auto clamp = [](std::uint32_t a, std::int32_t base, std::uint32_t window) {
    // The centre can fall below 0 or pass 0xffff, so it is masked to wrap: 0x1000 - 0x2000 becomes
    // 0xf000.
    return static_cast<std::uint16_t>(turn_angle_toward(a & 0xffffu, static_cast<std::uint32_t>(base) & 0xffffu, window));
  };
  if (is(m, {72, 131, 143, 146, 170, 561})) return clamp(aim, F + 0x8000, 0x1800);
  if (is(m, {118, 140})) return clamp(aim, F, 0x1200);
  if (m == 119) return clamp(aim, F + 0x8000, 0x1000);
  if (m == 120) return clamp(aim, F - 0x5000 * s, 0x0c00);
  if (is(m, {121, 134, 138, 141, 161, 165, 171, 174, 177, 571, 574})) return clamp(aim, F - 0x1800 * s, 0x1000);
  if (is(m, {122, 123, 135, 159, 162, 172, 175, 178, 572})) return clamp(aim, F - 0x2000 * s, 0x2800);
  if (is(m, {124, 129, 149, 167, 169, 470, 576})) return clamp(aim, F, 0x2000);
  if (m == 125) return clamp(aim, F - 0x4000 * s, 0x0c00);
  if (m == 130) return clamp(aim, F - 0x4000 * s, 0x2000);
  if (is(m, {133, 176})) return clamp(aim, F, 0x3000);
  if (m == 136) {
    const std::uint16_t r = clamp(aim, F, 0x2000);
    return p->speed > 5120 ? clamp(r, p->move_angle, 0x2000) : r;
  }
  if (m == 137) return clamp(aim, F + 0x5800 * s, 0x1800);
  if (is(m, {139, 151, 570})) return clamp(aim, F - 0x3400 * s, 0x1400);
  if (m == 142) return clamp(aim, F - 0x3800 * s, 0x1800);
  if (is(m, {144, 152})) return clamp(aim, F + 0x1000 * s, 0x1000);
  if (is(m, {145, 147})) return aim;
  if (m == 148) return clamp(aim, F - 0x2800 * s, 0x0c00);
  if (is(m, {150, 166, 168})) return clamp(aim, F - 0x2800 * s, 0x2800);
  if (is(m, {157, 160, 164, 173, 573})) return clamp(aim, F, 0x1000);
  if (m == 465) return clamp(aim, F - 0x4800 * s, 0x0c00);
  if (m == 575) return clamp(clamp(aim, F - 0x2000 * s, 0x1000), F - 0x3800 * s, 0x1800);
  if (m == 613) return clamp(aim, p->move_angle, 0x1200);
  if (m == 870) return clamp(aim, F, 0x1c00);
  return p->facing;
}

// Needs the kick's contact point in g_bone_world_position on entry. Within 32 units of the ball
// (1024 squared) the aim is kept; otherwise the body bone's position replaces that point, so a
// caller that still needs it must save it first.
std::uint16_t aim_toward_ball_from_body(MatchPlayer* p, std::uint16_t aim) {
  if (dist_sq_int(g_bone_world_position.x, g_bone_world_position.z, g_ball.m.x, g_ball.m.z) <= kNearBallSq) return aim;
  compute_bone_world_position(p, kBodyBone);
  const std::uint16_t to_ball =
      angle_to_point(g_bone_world_position.x, g_bone_world_position.z, g_ball.m.x, g_ball.m.z);
  return static_cast<std::uint16_t>(turn_angle_toward(aim, to_ball, kBodyAimTurn));
}
