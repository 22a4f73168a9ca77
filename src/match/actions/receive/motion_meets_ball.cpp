/*
 * Decides whether a player can start a given motion now and have its contact frame meet the
 * predicted ball. The contact point and the predicted ball position give a needed speed and an
 * approach direction, for this frame and again for the next. Helper tests keyed on the motion
 * number set a speed cap, refuse early, widen the tolerance or refuse a moving player. An ordered
 * run of tests then weighs acting now against waiting a frame, and the first one that returns
 * settles the answer. Besides that answer, the code writes the meeting speed and direction to
 * shared frame state and can set timers on the player.
 */
#include "match/actions/receive/motion_meets_ball.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/squared_distance.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

// Both ends are included, so within(m, 823, 826) covers four motions.
bool within(std::uint16_t m, std::uint16_t lo, std::uint16_t hi) { return m >= lo && m <= hi; }
std::int32_t imin2(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
std::int32_t imax2(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

// The motions whose contact needs close control at low speed (step 14).
bool close_control_motion(std::uint16_t m) {
  return is(m, {452, 453, 502, 511, 791, 792, 803, 804, 807, 808, 812, 813, 815}) || within(m, 823, 826) ||
         within(m, 828, 831);
}

// Working set for one candidate, filled in stages. The needed speed v, direction l, and gaps mm
// and t exist before the speed cap runs; v1, s, n, w, closing and opening stay at zero or false
// until step 12, so the cap and early-refusal helpers must not read them.
struct Meeting {
  MatchPlayer* p;
  std::uint16_t m;
  std::uint16_t a;  // the facing the motion starts with
  std::int32_t r;   // the reference speed
  // Mode 2 switches off the cap test and the upper speed window, and zeroes both speed errors; any
  // nonzero mode permits the hold-off of step 16.
  int mode;
  int mirror;
  std::int32_t v = 0, v1 = 0;  // needed speed now and one frame on
  std::uint16_t l = 0;         // approach direction
  // Gaps to the approach direction l: t from the starting facing, mm from the current facing, s
  // from the direction of travel. n is s recomputed one frame on, and w compares the facing with
  // the ball's direction.
  std::uint32_t t = 0, mm = 0, s = 0, n = 0, w = 0;
  std::int32_t cap_l = 0, u = 0;
  // Whether waiting a frame brings the travel line nearer to the approach direction or takes it
  // further off. Both are false when the gap stays equal, so !closing is a wider test than
  // opening.
  bool closing = false, opening = false;

  // Limits written as cap(n) go through pace_limit for this player, while bare numbers such as
  // 2048 are compared as they stand.
  std::int32_t cap(std::int32_t x) const { return pace_limit(p, x); }
  std::uint16_t ball_dir() const { return g_ball.m.direction; }
  bool owner() const { return g_ball_play.ball_owner == p->id; }
  bool newest() const { return newest_toucher() == p->id; }
  // The side the motion reaches to: A - 0x4000 unmirrored, A + 0x4000
  // mirrored.
  std::uint16_t side() const { return static_cast<std::uint16_t>(mirror ? a + 0x4000 : a - 0x4000); }
};

// Step 6: the speed cap by motion; false refuses the candidate.
bool speed_cap(Meeting& c, std::int32_t l0) {
  MatchPlayer* p = c.p;
  const std::uint16_t m = c.m;
  const std::int32_t sp = p->speed, top = p->top_speed;
  std::int32_t& L = c.cap_l;
  L = l0;
  // Shared by 463, 464, 782 and one case of 785. Every limit only lowers l0: at speed 3000 the
  // result is at most 4536, and less if either pace limit is lower.
  const auto as_782 = [&] {
    L = l0;
    if (c.mm <= 40) L = imin2(L, c.cap(4352));
    if (sp > 2560) L = imin2(L, sp + 1536);
    L = imin2(L, c.cap(6400));
  };
  if (is(m, {451, 480, 799})) {
    if (sp > c.cap(6400) && gap(p->facing, c.ball_dir()) <= 48) return false;
    L = imin2(l0, c.cap(6400));
  } else if (is(m, {452, 453, 502, 511, 807, 808, 809, 810, 812, 813, 814})) {
    L = (c.newest() ? sp : top) + 256;
  } else if (is(m, {455, 791, 792, 794, 839, 845, 867})) {
    // The last player to touch the ball is capped from his own speed, others from top speed. The
    // next line then holds a fast runner to 1.2 times his speed: at 5000 with top speed 8000, 7600
    // drops to 6000.
    L = c.newest() ? imax2(sp + 512, c.cap(4352)) : top * 95 / 100;
    if (sp > c.cap(4352)) L = imin2(L, sp * 12 / 10);
  } else if (is(m, {457, 835, 840, 841, 877})) {
    L = (c.mm > 32 || c.t > 32) ? imin2(l0, c.cap(4352)) : top;
  } else if (is(m, {463, 464, 782})) {
    as_782();
  } else if (m == 785) {
    const std::uint16_t sd = c.side();
    if (gap(sd, c.l) >= 80) L = imin2(l0, c.cap(3840));
    else as_782();
  } else if (is(m, {495, 496, 781, 784, 811, 876, 887, 888, 892})) {
    L = c.cap(7424);
  } else if (is(m, {744, 745, 801, 850, 858, 859, 860, 868, 869, 880, 882, 883, 884, 885})) {
    L = imin2(l0, c.cap(4352));
  } else if (m == 866) {
    if (gap(p->move_angle, c.a) >= 64) return false;
    L = imin2(l0, c.cap(4352));
  } else if (m == 780) {
    L = imin2(l0, c.cap(4864));
  } else if (m == 783) {
    L = top;
  } else if (m == 787) {
    L = imin2(imin2(l0, imax2(c.cap(4352), sp)), c.cap(6400));
  } else if (m == 789) {
    // The direction opposite the reaching side; the cast wraps the sum back into 16 bits. A ball
    // within 32 of it leaves a cap of at most 1024.
    const std::uint16_t far = static_cast<std::uint16_t>(c.side() + 0x8000);
    L = gap(far, c.l) > 32 ? imin2(l0, c.cap(3328)) : imin2(l0, 1024);
  } else if (is(m, {793, 796})) {
    L = imin2(imin2(l0, sp + 1024), c.cap(5888));
  } else if (is(m, {797, 798})) {
    if (sp > c.cap(6400) && gap(p->facing, c.ball_dir()) <= 48) return false;
    L = 10240;
    // Changing the mode here affects the later steps, so this helper has to run before the cap
    // test and the speed window. Above 10240 the mode is left alone and the cap of 10240 applies.
    if (c.v <= 10240) c.mode = 2;
  } else if (is(m, {800, 816, 817, 818, 864})) {
    L = imin2(l0, c.cap(4608));
  } else if (is(m, {803, 804, 815})) {
    L = imin2(sp + 1024, top * 95 / 100);
  } else if (within(m, 823, 826) || within(m, 828, 831)) {
    L = c.cap(7936);
  } else if (within(m, 832, 834)) {
    L = top * 90 / 100;
  } else if (is(m, {836, 838, 842, 844})) {
    L = imin2(l0, c.cap(5376));
  } else if (is(m, {837, 843})) {
    L = gap(c.ball_dir(), c.l) < 96 ? c.cap(4352) : c.cap(6912);
  } else if (m == 863 || m == 871) {
    L = (m == 863 && c.owner()) ? imin2(sp, top) : imin2(sp + 1024, top);
  } else if (m == 873) {
    L = c.cap(6912);
  } else if (m == 874) {
    L = imin2(sp + 2048, top);
  } else if (is(m, {878, 879, 881})) {
    L = imin2(l0, c.cap(6400));
  }
  return true;
}

// Step 7: early refusals by motion.
bool early_refusal(const Meeting& c) {
  const std::uint16_t m = c.m;
  const std::int32_t sp = c.p->speed;
  if (m == 453 && c.v > c.cap(4352) && c.v > sp + 1024) return true;
  if (is(m, {453, 791, 792, 807, 808, 809, 810, 812, 813, 814, 832, 833, 834}))
    return !(c.v <= 2048 || c.t < 32);
  // Below the pace limit 775 skips the facing test that the next line would apply to it.
  if (m == 775 && sp < c.cap(4352)) return false;
  if (is(m, {399, 515, 563, 773, 774, 775, 776, 777, 778})) return !(c.t < 32);
  if (m == 805) return !(c.v <= 2048 || gap(c.a, c.l) < 16);
  return false;
}

// Step 9: the speed tolerance.
std::int32_t speed_tolerance(const Meeting& c) {
  const std::uint16_t m = c.m;
  if (is(m, {47, 353, 450, 614, 615, 616, 848, 849, 881, 939, 979, 980}) || within(m, 948, 962)) return 3584;
  if (within(m, 157, 162)) return 2560;
  if (is(m, {374, 375, 463, 464, 835, 836, 838, 841, 842, 844})) return 4096;
  if (is(m, {805, 806})) return 1536;
  if (is(m, {451, 480, 782, 783, 784, 788, 797, 798, 799, 801, 815})) return 3072;
  const std::uint8_t s = c.p->action_state;
  if ((s >= 4 && s <= 6) || (s >= 8 && s <= 10) || s == 65) return 3072;
  if (s == 64) return 3584;
  return 2048;
}

// Step 14: refusals of the moving branch by motion. 1 accept, 0 refuse,
// -1 go on.
int moving_refusal(const Meeting& c) {
  const std::uint16_t m = c.m;
  const std::int32_t sp = c.p->speed;
  const std::uint32_t s = c.s;
  const std::uint32_t al = gap(c.a, c.l);
  // Two gates, the second tighter on angle but looser on speed. With v = 3000 and s = 25 the first
  // passes on angle; the second then needs both speeds within cap(4864), because 25 is not under
  // 20.
  const auto second_half = [&] {
    if (!((c.v <= 2048 && sp <= 2048) || s < 32)) return 0;
    if (!((c.v <= c.cap(4864) && sp <= c.cap(4864)) || s < 20)) return 0;
    return -1;
  };
  // Needs s under 16, and under 8 if the next frame would line up better: s = 10 goes on when not
  // closing and is refused when closing.
  const auto test_774 = [&] { return (s < 16 && !(c.closing && s > 7)) ? -1 : 0; };
  if (is(m, {98, 99})) return al < 32 ? -1 : 0;
  if (is(m, {100, 101, 102, 567})) return (c.t < 32 && s < 16) ? -1 : 0;
  if (within(m, 157, 161) || m == 239) {
    if (m != 239 && s < 32) return -1;
    // The allowed angle grows with the gap between approach and ball direction: a gap of 80 gives
    // 80 / 8 + 16 = 26, so s = 25 passes.
    return s < gap(c.l, c.ball_dir()) / 8 + 16 ? -1 : 0;
  }
  if (is(m, {204, 250, 251, 258})) return (al <= 31 && s < 25) ? -1 : 0;
  if (is(m, {207, 248, 684})) return s < 32 ? -1 : 0;
  if (m == 209) return gap(c.l, c.a) < 32 ? -1 : 0;
  if (close_control_motion(m)) {
    if (sp > 3840 && al > 31) return 0;
    if (s >= 32) return 0;
    return second_half();
  }
  if (is(m, {809, 810, 814})) return second_half();
  if (is(m, {490, 784})) return c.v <= sp + 512 ? -1 : 0;
  if (is(m, {774, 805, 806, 811, 832, 833, 834})) return test_774();
  if (m == 775) return sp < c.cap(4352) ? -1 : test_774();
  if (is(m, {780, 781}))
    return (gap(c.l, c.ball_dir()) > 95 && c.v1 < c.v && sp < c.v1 + 2048) ? 0 : -1;
  if (is(m, {783, 786})) return (c.v > 3072 && c.v > sp + 2048) ? 0 : -1;
  // The one outright acceptance here; it skips all the common tests that follow. With s above 32,
  // motion 788 goes on to them instead.
  if (m == 788 && s <= 32) return 1;
  if (is(m, {793, 794, 796, 863, 871, 872, 874, 875, 876})) return al < 24 ? -1 : 0;
  if (is(m, {846, 847}) || within(m, 850, 862)) {
    if (c.v > sp + 1024 && c.v > 2048) return 0;
    return s < 32 ? -1 : 0;
  }
  if (is(m, {848, 849})) {
    return gap(c.l, c.side()) < 48 ? -1 : 0;
  }
  if (is(m, {455, 867, 873})) return (gap(c.l, c.p->facing) <= 47 && s < 16) ? -1 : 0;
  if (m == 888) return (al <= 31 && s <= 23) ? -1 : 0;
  if (is(m, {495, 496, 887, 889, 891, 892})) {
    if (s >= 16 && c.v > 2048 && (c.v > sp * 9 / 10 || sp > c.cap(4352))) return 0;
    if (sp > c.cap(6400) && s >= 16 && gap(c.a, c.ball_dir()) <= 32) return 0;
    return -1;
  }
  return -1;
}

}  // namespace

// Settled players take the short branch of step 13. A player at 1536 or faster can still qualify:
// with no motion, in 191 or 303 while his body is turned well off his travel, or in 200 from frame
// 18.
bool player_is_settled(const MatchPlayer* p) {
  if (p->speed < 1536) return true;
  const std::uint16_t m = motion_of(p);
  if (m == 0) return true;
  if (m == 191 || m == 303) return gap(p->facing, p->move_angle) >= 32;
  if (m == 200) return motion_frame_of(p) >= 18.0f;
  return false;
}

// Returns true to start the motion now. A false answer is not free of effects: it may leave a hold
// timer, an approach mode or the meeting values behind.
bool motion_meets_ball(MatchPlayer* p, std::uint16_t motion, std::uint16_t a, std::int32_t r, int mirror,
                       int start_frame, int f, int contact_frame, float rate, int mode) {
  // 1. The motion already playing is no candidate.
  if (motion_of(p) == motion) return false;
  // Filled by position, with mode ahead of mirror, the reverse of the parameter order. Both are
  // ints, so reordering the fields would swap them without a compile error.
  Meeting c{p, motion, a, r, mode, mirror};
  const int f0 = prediction_frame(f), f1 = prediction_frame(f + 1);
  const float k = sim_rate_factor();
  // 2. Contact geometry and the work results.
  motion_contact_point(p, motion, contact_frame, a, static_cast<std::uint8_t>(mirror));
  // motion_contact_point leaves its result in this global, so it is copied out straight after the
  // call.
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  const float bx = g_ball.prediction.x[f0], bz = g_ball.prediction.z[f0];
  const auto travel = static_cast<float>(safe_divisor(
      motion_travel_to_key_frame(motion, static_cast<float>(start_frame), static_cast<float>(contact_frame), rate)));
  const float dx0 = cx - bx, dz0 = cz - bz;
  const auto d0 = static_cast<std::int32_t>(std::sqrt(dx0 * dx0 + dz0 * dz0));
  // Distance to cover over the motion's own travel, in 1/256 units: with k = 1, a distance of 300
  // and a travel of 150 give 512.
  c.v = static_cast<std::int32_t>(static_cast<float>(d0) * k * 256.0f / travel);
  c.l = angle_to_point(cx, cz, bx, bz);
  // Written before the refusals below, so these hold the last candidate measured, not necessarily
  // an accepted one.
  g_player_frame.meet_speed = c.v;
  g_player_frame.meet_direction = c.l;
  c.mm = gap(p->facing, c.l);
  c.t = gap(a, c.l);
  const std::uint16_t now = motion_of(p);
  // 3. The turn limit.
  if (gap(p->facing, a) >= 80 && !is(motion, {221, 233, 234, 236, 257, 259, 261}) && !is(now, {188, 189, 463, 464}))
    return false;
  // 4. Turn tolerance; 5. the base cap; 6. the cap by motion.
  const std::uint32_t tol = (is(now, {276, 421}) && p->speed < 2048) ? 52 : 32;
  const std::int32_t l0 = gap(p->move_angle, c.ball_dir()) >= 64 ? c.cap(6400) : c.cap(7424);
  if (!speed_cap(c, l0)) return false;
  // 7. Early refusals; 8. the cap.
  if (early_refusal(c)) return false;
  if (c.mode != 2 && c.v > c.cap_l) return false;
  // 9. The speed tolerance; 10. two motions' own speed rules.
  c.u = speed_tolerance(c);
  const std::int32_t sp = p->speed;
  if ((motion == 516 || motion == 684) && c.v + 1024 < sp) return false;
  if (motion == 874 && c.v < c.cap(4352)) return false;
  // 11. The speed window.
  if (c.v + c.u < r) return false;
  // Both limits must be exceeded: with r = 1000, v = 4000 passes because it is under 4096, while
  // 4200 is refused.
  if (c.mode != 2 && c.v > r + 3072 && c.v > 4096) return false;
  // 12. Next-frame geometry.
  const float cx1 = cx + p->vx, cz1 = cz + p->vz;
  const float dx1 = cx1 - g_ball.prediction.x[f1], dz1 = cz1 - g_ball.prediction.z[f1];
  const auto d1 = static_cast<std::int32_t>(std::sqrt(dx1 * dx1 + dz1 * dz1));
  c.v1 = static_cast<std::int32_t>(static_cast<float>(d1) * k * 256.0f / travel);
  c.n = gap(angle_to_point(cx1, cz1, g_ball.prediction.x[f1], g_ball.prediction.z[f1]), p->move_angle);
  c.s = gap(p->move_angle, c.l);
  c.w = gap(p->facing, c.ball_dir());
  c.closing = c.n < c.s;
  c.opening = c.s < c.n;
  const std::uint32_t s = c.s;
  // 13. The settled branch.
  if (player_is_settled(p)) {
    if (is(motion, {100, 101, 102, 567})) return c.t < 32 && s < 16;
    if ((is(motion, {846, 847}) || within(motion, 850, 862)) && s > 47) return false;
    if (p->action_state >= 36 && p->action_state <= 40) return true;
    // Go now unless waiting lowers the needed speed by more than 32: v = 1500 is accepted against
    // v1 = 1470 but not against 1460.
    return c.v <= c.v1 + 32 && motion != 846;
  }
  // 14. The moving branch: refusals by motion.
  const int by_motion = moving_refusal(c);
  if (by_motion == 0) return false;
  if (by_motion == 1) return true;
  const std::uint16_t bd = c.ball_dir();
  const std::uint32_t lb = gap(c.l, bd);
  // 15. Common tests.
  if (g_ball.m.speed > 4096 && c.v > sp + 1536 && sp < c.cap(3328) && lb >= 80) return false;
  if (sp < c.cap(4352) && gap(p->move_angle, bd) >= 32 && c.opening && lb <= 64 && s <= 64) return true;
  // Errors against the reference speed, now and one frame on. In mode 2 both are zero, so tests of
  // dv < dn + 32 pass and tests of dv < dn fail.
  const std::int32_t dv = c.mode == 2 ? 0 : std::abs(r - c.v);
  const std::int32_t dn = c.mode == 2 ? 0 : std::abs(r - c.v1);
  if (sp < 2048 && s <= tol && dv < dn + 32) return true;
  // 16. Hold-off of a player who would run past the ball.
  if (c.n < 16 && c.mode != 0 && p->walk_turn_timer == 0 && sp > c.cap(5888) && c.closing && c.v1 < c.cap_l &&
      dv > dn) {
    // The next frame fits better, so the refusal comes with a short hold. With r = 6000, v = 7000
    // and v1 = 6500, the error falls from 1000 to 500.
    p->second_touch_timer = static_cast<std::uint8_t>(st(4));  // the command-hold timer
    return false;
  }
  // 17.-19.
  if (s <= 80 && sp <= 3071 && !c.closing && dv < dn + 32) return true;
  if (sp > c.cap(5376) && s <= 16 && !c.closing) return true;
  if (lb <= 96 && s <= 4 && c.n + 2 >= s) return true;
  // 20. Direct acceptances and refusals.
  if (s < 32 && (c.v < c.v1 || gap(a, bd) >= 112) && dn >= 2560 && dv < dn) return true;
  // Last chance: next frame would fail the lower speed window of step 11. With r = 6000, u = 2048
  // and v1 = 3900, the sum is 5948, so the motion starts now.
  if (s < 24 && c.u + c.v1 < r) return true;
  if (lb > 79 && gap(c.l, p->move_angle) <= 32 && gap(p->facing, p->move_angle) <= 32 && s <= 40 && c.opening &&
      c.v < sp && sp > c.cap(4352))
    return true;
  if (lb > 95 && c.n <= 32 && dn < dv) {
    p->second_touch_timer = static_cast<std::uint8_t>(st(4));
    return false;
  }
  // For a fast runner whose next frame still fits within half the tolerance and under the cap,
  // waiting is preferred while the angle is closing.
  if (sp > c.cap(6400) && s > 2 && r < c.v1 + c.u / 2 && c.v1 < c.cap_l) {
    if (s <= 8 && gap(p->facing, bd) <= 16 && c.closing) return false;
    if (s > 8 && c.closing) return false;
  }
  if (sp > c.cap(6400) && s <= 8 && c.v1 + c.u / 2 < r) return true;
  // A body turned away from the ball's direction allows a larger travel error: w = 80 allows s up
  // to 10, and below 72 the floor of 8 decides.
  const bool w_ok = c.w / 8 >= s || s <= 8;
  if (sp < c.cap(3328)) {
    if (w_ok) return true;
  } else if (gap(p->facing, p->move_angle) >= 9 && w_ok) {
    return true;
  }
  // 21. By motion family.
  bool family = false;
  if (is(motion, {209, 213, 214, 215, 244, 246, 580})) {
    if (s <= 32 && !c.closing) return true;
    family = true;
  }
  // The flag carries the first list into this branch, so those motions also get the owner refusal
  // and the wider angle of 40.
  if (family || is(motion, {210, 226, 236, 248, 250, 878, 881})) {
    if (c.owner() && sp >= c.cap(4352) && s >= 16) return false;
    if (sp < c.cap(5888) && s <= 40 && !c.closing) return true;
  } else {
    const std::uint16_t kind = kind_for_motion(motion);
    if ((kind == 0 || kind == 18 || kind == 23 || kind == 25) && s <= 40 && !c.closing) return true;
  }
  // 22. Final tests.
  if (s <= 32 && (sp <= c.cap(4352) || s <= 16)) {
    // Next frame the needed speed would reach or pass the cap, so the chance is taken now.
    if (c.v1 >= c.cap_l) return true;
    if (!c.closing && dv < dn && r + 2048 < c.v1 && c.v1 > 4096) return true;
  }
  if (c.v < c.cap(4352) && s <= 32 && c.opening) return true;
  if (s <= 24 && (is(motion, {450, 846, 847, 848, 849}) || within(motion, 851, 862))) return true;
  // Does not decide anything: it sets up the approach and falls through, so the tests below still
  // choose the answer. The check for mode 0 keeps it from overwriting another mode.
  if (s <= 48 && c.v + 1024 < r && is(motion, {453, 809, 814}) && locomotion_mode(p) == 0) {
    locomotion_mode(p) = 2;
    p->busy_frames = static_cast<std::uint8_t>(st(4));  // the approach timer
  }
  if (motion != 861) {
    if (p->role == kKeeperRole && p->action_state >= 128 && p->action_param_d < c.cap(4352) &&
        gap(p->facing, bd) > 112)
      return true;
    if (c.opening && gap(p->facing, p->move_angle) / 2 >= s) return true;
  }
  if (gap(p->facing, p->move_angle) > 24 && gap(p->move_angle, p->ball_angle) <= 32 && s < 49) return true;
  if (s <= 64 && (sp <= c.cap(4352) || s <= 16) && lb <= 32 && c.cap_l < c.v1) return true;
  if ((sp < c.cap(5376) || s <= 16) && gap(p->facing, p->move_angle) <= 32 && s <= 48 && lb > 63 && c.opening)
    return true;
  if (gap(p->ball_angle, bd) > 111 && (s < 49 || c.v < 2048) && dv < dn && lb < 33) return true;
  const std::int32_t flight = ball_flight_frames_left();
  // Not late means the player is slower than the needed speed while that speed is falling, or the
  // ball's flight ends within st(8). The listed motions are exempt at small angles.
  bool late;
  if (is(motion, {614, 615, 616, 980}) && s < 33) {
    late = false;
  } else {
    late = !((sp < 3584 && sp < c.v && c.v1 < c.v) || (flight > 1 && st(8) >= flight));
  }
  // Refuses only when all of these hold: v or the player's speed is above the pace limit, late is
  // set, the angle is closing, and s is at least 16.
  if (!((c.v <= c.cap(4352) && sp <= c.cap(4352)) || !late || !c.closing || s < 16)) return false;
  if (flight > 1 && c.v < c.cap(4352) && st(7) >= flight && s < 25) return true;
  // A player running straight ahead is refused once the approach lies 25 or more off his line,
  // apart from the listed motions.
  if (gap(p->facing, p->move_angle) <= 16 && sp >= 2049 && s >= 25 &&
      !is(motion, {775, 779, 949, 951, 953, 955, 957}))
    return false;
  if (s <= 48 && c.opening && std::abs(c.v - c.v1) <= 512) return true;
  if (is(motion, {399, 515, 773, 776, 778}) && gap(p->facing, c.l) > 39) return false;
  if (is(motion, {399, 515, 773, 776, 778, 463, 464})) {
    if (sp < c.cap(4352) && s <= 40) return true;
  } else if (motion == 483) {
    // Compared as a square: 25600 is 160 * 160, so the ball's predicted position must be within
    // 160 of the player.
    if (squared_distance(p->x, p->z, pred_x(st(1)), pred_z(st(1))) <= 25600) return true;
  } else if (is(motion, {902, 903, 904, 906, 907})) {
    if (c.v < c.v1 && c.v1 > 3072 && sp < 3840 && s <= 64) return true;
  }
  if (flight > 1 && st(6) >= flight && s <= 8) return true;
  // Anything undecided is refused, except motions 948 to 962 when waiting would worsen the angle.
  return c.opening && within(motion, 948, 962);
}
