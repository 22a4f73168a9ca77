// Starts of the striking states 30-33, 41 and 66 (see volley_states.h).
//
// Every start follows the same road: refusals first, then a short series of
// candidate frames along the ball's path (the start frame of the motion
// falls as the frame searched rises), for each the kick direction, the
// motion and its mirror, the contact point at frame 0, the run and the jump
// that carry the contact point onto the ball, then the reach test. The
// first candidate accepted starts the motion; nothing else is written
// before that, except the contact-point scratch of g_bone_world_position.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "graphics/data/skeleton_post.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/meeting_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/kick/volley_states.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using meeting_fields::ball_contact_mode;
using meeting_fields::play_angle;
using meeting_fields::power_gauge;

namespace {

constexpr std::uint16_t kQuarterTurn = 16384;

float base_rate() { return g_motion_table.base_rate; }
float rf() { return sim_rate_factor(); }
std::uint16_t to_ball_at(const MatchPlayer* p, int f) { return angle_to_point(p->x, p->z, pred_x(f), pred_z(f)); }
std::uint16_t from_contact_to_ball(int f) {
  return angle_to_point(g_bone_world_position.x, g_bone_world_position.z, pred_x(f), pred_z(f));
}
// The side flag: 1 when a lies on the left of b (a - b below half a turn).
int left_of(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint16_t>(a - b) < 32769 ? 1 : 0; }
std::int32_t ab(const MatchPlayer* p, int byte, int bit, int base) { return meeting_fields::pct(p, byte, bit, base); }
// ability [126]: the byte at 126 (bits 16.. of the word at 124).
std::uint32_t acrobatics(const MatchPlayer* p) { return ability(p, 124, 16); }
// The contact point carried n frames of a run at speed R along D, and nv
// frames of the vertical speed V.
void advance_contact(std::uint16_t D, std::int32_t R, int n, float V, int nv) {
  // Moves the shared contact point in place, so motion_contact_point must have set it first and a
  // second call would add to the first. The counts n and nv are separate because the run and the
  // jump may last a different number of frames.
  g_bone_world_position.x += static_cast<float>(dir_step_x(D, R)) * static_cast<float>(n) / rf();
  g_bone_world_position.z += static_cast<float>(dir_step_z(D, R)) * static_cast<float>(n) / rf();
  g_bone_world_position.y += static_cast<float>(nv) * V / rf();
}
std::int32_t clamp_i(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp_f(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// The ball is more than d below (greater height value than) the point c.
bool ball_below(float b, float c, float d) { return b > c + d; }
// Heights grow downward, so the smaller value is the higher one. With c at -100 and d at 47, a
// ball at -148 is above and one at -147 is not.
bool ball_above(float b, float c, float d) { return b < c - d; }
// Does nothing when the player has no motion player. The starts below call it after start_motion,
// so that the flag lands on the new motion.
void set_mirror(MatchPlayer* p, int s) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(s);
}
// Takes the motion whose contact height is closest to h. The list must not be empty, since its
// first entry is read at once. Only a strictly smaller gap replaces the best, so on a tie the
// earlier entry stays.
std::uint16_t nearest_by_height(MatchPlayer* p, std::initializer_list<std::uint16_t> list, float h) {
  std::uint16_t best = *list.begin();
  float best_gap = -1.0f;
  for (std::uint16_t m : list) {
    const float g = std::fabs(contact_height(p, m) - h);
    if (best_gap < 0.0f || g < best_gap) {
      best = m;
      best_gap = g;
    }
  }
  return best;
}
// Multiplying by the side's sign lets one test serve both sides; start_diving_header takes a
// result above zero as attacking.
float attack_x(const MatchPlayer* p) { return p->x * side_sign_of(p); }

}  // namespace

// The list order matters only for ties: 272 wins over 273, and 273 over 271. start_scissor_volley
// gives 271 a speed cap of its own.
std::uint16_t pick_scissor_motion(MatchPlayer* p, float h) { return nearest_by_height(p, {272, 273, 271}, h); }

// Closeness to goal changes only the last candidate, 904 or 262. start_side_volley works out the
// turn of 262 in a separate branch, so a change to this list has to be matched there.
std::uint16_t pick_side_volley_motion(MatchPlayer* p, float h, bool near_goal) {
  return nearest_by_height(p, {902, 906, 907, 903, static_cast<std::uint16_t>(near_goal ? 904 : 262)}, h);
}

// Looks at the other side's active player and, in mode 1 only, at pressing_partner as well. Either
// one spoils the point by standing within 256 of the ball's place at frame i, or by standing now
// between the player and the ball.
bool ball_point_free_of_opponents(MatchPlayer* p, int mode, int i) {
  const float px = pred_x(i), pz = pred_z(i);
  std::uint8_t candidates[2] = {g_active_player_pair[(p->side & 1) ^ 1].active, kNoPlayer};
  if (mode == 1) candidates[1] = pressing_partner(p);
  for (std::uint8_t id : candidates) {
    // Skips an empty slot, such as the second one outside mode 1, and ids above 22, before the id
    // is used as an index.
    if (!is_player_id(id) || id > 22) continue;
    const MatchPlayer& q = player_by_id(id);
    const std::uint32_t d = dist_sq_int(q.x, q.z, px, pz);
    if (d <= 256u * 256u) return false;
    const std::uint32_t to_q = p->dist_sq[player_slot(id)];
    if (to_q < p->ball_dist_sq) {
      // A closer body hides more of the line, so the angle window doubles inside 512. With the
      // ball 900 away and a bearing gap of 12, an opponent at 400 blocks (window 16) while one at
      // 600 does not (window 8).
      const std::uint32_t window = to_q >= 512u * 512u ? 8 : 16;
      if (gap(p->bearings[player_slot(id)], p->ball_angle) <= window) return false;
    }
  }
  return true;
}

// Tries the earliest meeting first and takes the first that try_meet_ball_at_frame accepts. He is
// set side-on to the kick direction, and the motion's turn then brings him round toward it.
// Refused within 2048 of the goal, at a fast run, or when opponents hold the point at frame 16.
bool start_side_volley(MatchPlayer* p) {
  if (p->speed > pace_limit(p, 5888)) return false;
  // While keeper_ball_phase is below 2 the ball must have been free for longer, st(24) frames; the
  // next line asks for st(16) in every phase.
  if (g_ball.keeper_ball_phase < 2 && ball_free_frames() <= static_cast<float>(st(24))) return false;
  if (p->goal_dist_sq <= 4194304u || ball_free_frames() <= static_cast<float>(st(16))) return false;
  if (!ball_point_free_of_opponents(p, 1, 16) || ball_point_contested(p, 16, 65536)) return false;
  const bool near_goal = p->goal_dist_sq <= 4096u * 4096u;
  const std::uint16_t bdir = g_ball.m.direction;
  const bool fast = g_ball.m.speed > pace_limit(p, 6400);
  for (int i = 12; i <= 16; ++i) {
    // The start frame makes up for the shorter wait, so contact falls on motion frame 16: i = 12
    // starts at frame 4, i = 16 at frame 0.
    const int m = 16 - i;
    // i counts motion frames, w the logic frames they take at the base rate. Ball predictions have
    // to be read with w.
    const int w = frames_to_cover(static_cast<float>(i), base_rate());
    const std::uint16_t L = to_ball_at(p, w);
    // The ball is fast and flies away from him, both from where it is now and at frame w, so he
    // would be chasing it.
    if (fast && gap(p->ball_angle, bdir) <= 32 && gap(L, bdir) <= 32) continue;
    const std::uint16_t v = kick_direction_to_goal(p, w, 1);
    std::uint16_t t = pick_side_volley_motion(p, pred_y(w), near_goal);
    const int s = left_of(p->ball_angle, v);
    // o stands a quarter turn off the kick direction, on the ball's side, and u is o turned back
    // toward the kick by K. With v = 0 and K = 4000, s = 1 gives o = 16384 and u = 12384; s = 0
    // gives the mirror image, 49152 and 53152.
    const std::uint16_t o = static_cast<std::uint16_t>(s ? v + kQuarterTurn : v - kQuarterTurn);
    const std::int32_t K = t == 262 ? angle_rate_over_frames(20, 16, 90) : motion_turn_rate(t, 145);
    const std::uint16_t u = static_cast<std::uint16_t>(s ? o - K : o + K);
    if (gap(u, p->ball_angle) > 95) continue;
    if (t == 262 && gap(p->facing, v) <= 32 && gap(u, p->facing) >= 32) continue;
    if (gap(u, p->facing) > 47 || (fast && gap(u, bdir) <= 40)) continue;
    motion_contact_point(p, t, 0, u, static_cast<std::uint8_t>(s));
    // Only a ball too low for the motion is refused here; the meeting attempt below judges the
    // rest.
    if (ball_below(pred_y(w), g_bone_world_position.y, 60.0f)) continue;
    bool met = try_meet_ball_at_frame(p, t, s, m, w, u, 5120, base_rate(), 0);
    // When 902 cannot meet the ball, 907 gets one try at the same frame, with the facing and side
    // already worked out for 902.
    if (!met && t == 902) {
      t = 907;
      met = try_meet_ball_at_frame(p, t, s, m, w, u, 5120, base_rate(), 0);
    }
    if (!met) continue;
    start_motion(p, t, m);
    if (MotionPlayer* mp = motion_player_of(*p)) mp->rate = frames_to_key_frame(p, w);
    reblend(p, 6);
    p->facing = o;
    p->wanted_angle = u;
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, u, w));
    play_angle(p) = v;
    // The accepted meeting left its run direction and speed in g_player_frame, so no other meeting
    // attempt may come between it and these reads.
    p->move_angle = g_player_frame.meet_direction;
    p->speed = g_player_frame.meet_speed;
    set_mirror(p, s);
    enter_state(p, kActSideVolley, kSubEntry);
    return true;
  }
  return false;
}

// Needs an acrobatics value of 85 or more, a goal within 6144 and a modest run. The search goes
// from the latest meeting back to the earliest: n = 16 plays the motion from frame 0, n = 1 from
// frame 15.
bool start_scissor_volley(MatchPlayer* p) {
  if (acrobatics(p) < 85 || p->speed > pace_limit(p, 4864)) return false;
  if (ball_point_contested(p, 16, 331776) || p->goal_dist_sq > 37748736u) return false;
  const std::uint16_t b = to_ball_at(p, 0);
  const std::int32_t K = ab(p, 104, 14, 50);
  const bool opponent_near = dist_sq_to_opposing_active(p) <= 1024u * 1024u;
  for (int n = 16; n >= 1; --n) {
    const int count = 16 - n;
    const int f = fr(n);
    // Skips a frame at which the ball has dropped below the height he needs, about 288 up, scaled
    // by ability; a greater value is lower.
    if (pred_y(f) > static_cast<float>(scale_by_ability(p, -288))) continue;
    if (gap(p->facing, b) > 64 || gap(to_ball_at(p, f), b) > 80) continue;
    const std::uint16_t v = kick_direction_to_goal(p, f, 1);
    const int s = left_of(b, v);
    // 32768 * s picks the side: v less a quarter turn for s = 0, v plus one for s = 1. The result
    // is then eased toward his present facing by up to a quarter turn, so he has less to turn.
    const auto F = static_cast<std::uint16_t>(
        turn_angle_toward(static_cast<std::uint16_t>(v - kQuarterTurn + 32768 * s), p->facing, kQuarterTurn));
    const std::uint16_t e = pick_scissor_motion(p, pred_y(f));
    motion_contact_point(p, e, 0, F, static_cast<std::uint8_t>(s));
    const float c = g_bone_world_position.y;
    const std::uint16_t D = from_contact_to_ball(f);
    // Motion 271 gets the lower speed cap. For K = 80 it is (5600 + 28672) / 10 = 3427, against
    // 800 + 4096 = 4896 for the other two.
    const std::int32_t L = e == 271 ? (70 * K + 28672) / 10 : 10 * K + 4096;
    std::int32_t R = covering_speed(g_bone_world_position.x, g_bone_world_position.z, f);
    R = std::min(R, L);
    R = std::min(R, speed_after_turn(p, D, p->move_angle, std::min(L, p->speed + 1024), 64));
    // Applied last, so the limit on braking beats the caps above: at speed 4800 a needed speed of
    // 1500 becomes 2752.
    R = std::max(R, p->speed - 2048);
    float V = 0.0f;
    // The vertical speed that lifts the contact point to the ball in f - 1 frames. At f = 1 there
    // is no time to rise and the division would be by zero, so V stays 0. Negative is upward, so
    // -4 * K limits the jump.
    if (f - 1 != 0) V = clamp_f((pred_y(f) - c) * rf() / static_cast<float>(f - 1), static_cast<float>(-4 * K), 1024.0f);
    advance_contact(D, R, f + 1, V, f - 1);
    // With no opponent within 1024 a ball still more than 47 too high ends the whole search, not
    // just this frame. With one near, the reach test decides.
    if (!opponent_near && ball_above(pred_y(f), g_bone_world_position.y, 47.0f)) return false;
    if (ball_reach_test(p, f, 1, opponent_near ? 1 : 0, 36864) == 0) continue;
    start_motion(p, e, count);
    reblend(p, 8);
    p->wanted_angle = F;
    turn_facing_to_wanted(p, 8192);
    p->vy = V;
    play_angle(p) = v;
    p->speed = R;
    p->move_angle = D;
    set_mirror(p, s);
    ball_contact_mode(p) = 0;
    enter_state(p, kActScissorVolley, kSubEntry);
    return true;
  }
  return false;
}

// Needs an acrobatics value of 75 or more, a goal within 4608 and his back roughly to it. Only
// meetings at motion frames 16, 15 and 14 are tried, in that order, and all are played from the
// matching start frame 0 to 2.
bool start_overhead_kick(MatchPlayer* p) {
  if (acrobatics(p) <= 74 || p->goal_dist_sq > 21233664u) return false;
  if (ball_point_contested(p, fr(16), 147456) || p->speed > pace_limit(p, 4352)) return false;
  const std::uint16_t d = kick_direction_to_goal(p, frames_to_cover(16.0f, base_rate()) + 1, 0);
  const auto e = static_cast<std::uint16_t>(d + 32768);
  if (gap(p->facing, e) >= 112) return false;
  const std::int32_t K = ab(p, 104, 14, 50);
  for (int n = 16; n >= 14; --n) {
    const int start = 16 - n;
    const int w = frames_to_cover(static_cast<float>(n), base_rate());
    // A fast ball still rising hard at this frame ends the search rather than moving on to an
    // earlier one.
    if (g_ball.m.speed > 12288 && static_cast<float>(g_ball.prediction.vertical_speed[prediction_frame(w)]) < -1504.0f)
      break;
    if (gap(p->facing, e) > 65) continue;
    std::uint16_t motion = 689;
    // The cast makes the difference a signed turn, so it holds across angle zero. A facing of 100
    // with d = 0 gives -100 and so mirror 1; equal angles give 1 too.
    const int mirror = static_cast<std::int16_t>(d - p->facing) < 1 ? 1 : 0;
    const std::int32_t turn = motion_turn_rate(689, 330);
    const auto l = static_cast<std::uint16_t>(mirror ? p->facing + turn : p->facing - turn);
    motion_contact_point(p, motion, 0, p->facing, static_cast<std::uint8_t>(mirror));
    // The ball is too low for 689, so 690 takes over. The contact point must be worked out again,
    // because the run and the jump below start from it.
    if (ball_below(pred_y(w), g_bone_world_position.y, 32.0f)) {
      motion = 690;
      motion_contact_point(p, motion, 0, p->facing, static_cast<std::uint8_t>(mirror));
    }
    // A random error: the point is put lower than it really is, so the jump computed from it
    // carries him too high by that amount. The reach test uses the same shifted point and does not
    // notice.
    if (match_random_chance(ab(p, 108, 0, 40) - 20))
      g_bone_world_position.y += static_cast<float>(8 + match_random_below(16));
    const std::uint16_t E = from_contact_to_ball(w);
    std::int32_t H = covering_speed(g_bone_world_position.x, g_bone_world_position.z, w);
    const std::uint16_t I = limit_run_turn(p, E);
    H = std::min(H, speed_after_turn(p, I, p->move_angle, 10 * K + 3072, 64));
    H = std::min(H, p->speed + 1024);
    const float c = g_bone_world_position.y;
    // The upward limit grows with K: for K = 50 it is -4 * 114 = -456. Downward, 689 may sink
    // faster than 690.
    const float V = clamp_f((pred_y(w) - c) * rf() / static_cast<float>(w + 1), static_cast<float>(-4 * (K + 64)),
                            motion == 689 ? 1536.0f : 256.0f);
    advance_contact(I, H, w + 1, V, w + 1);
    if (ball_reach_test(p, w, 1, 1, 82944) == 0) continue;
    start_motion(p, motion, start);
    if (MotionPlayer* mp = motion_player_of(*p)) mp->rate = frames_to_key_frame(p, w);
    reblend(p, 6);
    ball_contact_mode(p) = 0;
    set_mirror(p, mirror);
    p->wanted_angle = l;
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, l, w));
    p->vy = V;
    meeting_fields::touch_frame(p) = static_cast<std::uint8_t>(w);
    p->move_angle = I;
    p->speed = H;
    p->move_speed = H;
    // Comes after vy is written and before y takes its first step, so that step uses the vy left
    // here.
    dampen_jump_by_opponents(p);
    enter_state(p, kActOverheadKick, kSubEntry);
    p->y += p->vy / rf();
    return true;
  }
  return false;
}

// Serves two purposes: a header at goal in the attacking half, and a clearance in his own. The
// motion starts at frame 0 for every candidate; what varies is the motion frame at which the
// contact point is taken, 4 to 10.
bool start_diving_header(MatchPlayer* p) {
  if (static_cast<float>(g_ball.prediction.vertical_speed[prediction_frame(fr(8))]) < -3760.0f) return false;
  const bool attacking = attack_x(p) > 0.0f;
  const std::uint16_t bdir = g_ball.m.direction;
  if (attacking) {
    if (gap(p->ball_angle, p->goal_angle) > 55 && gap(p->facing, bdir) <= 32) return false;
    if (p->goal_dist_sq > 26214400u) return false;
    // Between 3584 and 5120 from goal the header is tried only with the opposing keeper within
    // 1536. At 4000 from goal and 2000 from the keeper it is refused.
    if (p->goal_dist_sq > 12845056u && dist_sq_to_opposing_keeper(p) > 1536u * 1536u) return false;
  } else {
    // A defender dives only under pressure, with the opposing active player within 6144, and only
    // when no opponent covers the ball point.
    if (dist_sq_to_opposing_active(p) > 6144u * 6144u || !ball_point_free_of_opponents(p, 1, 4)) return false;
    const std::uint8_t partner = pressing_partner(p);
    if (is_player_id(partner) && partner <= 22 && player_by_id(partner).action_state == kActDivingHeader) return false;
  }
  const std::int32_t A104 = ab(p, 104, 14, 50);
  const std::int32_t slow_cap = pace_limit(p, 4352);
  for (int i = 0; i <= 6; ++i) {
    const int e = fr(i + 4);
    const int m = i + 4;
    if (ball_point_contested(p, e, 65536)) continue;
    const std::uint16_t h = to_ball_at(p, e);
    std::uint16_t l;
    if (attacking) {
      l = kick_direction_to_goal(p, e + 1, match_random_below(3) == 0 ? 0 : 2);
    } else {
      // The safe direction is first pulled toward the ball by at most 14336, which keeps the
      // header closer to what he can reach; clearance_direction then has the last word.
      l = clearance_direction(p, static_cast<std::uint16_t>(turn_angle_toward(safe_direction(p), h, 14336)));
    }
    if (gap(p->facing, h) > 32 || gap(h, bdir) <= 32 || (attacking && gap(h, l) > 96)) continue;
    std::uint16_t motion;
    const float bh = pred_y(m);
    // Picks the motion whose contact height is closer to the ball, a on a tie. Both calls
    // overwrite the shared contact point, so motion_contact_point has to run again before the
    // point is used.
    const auto nearer = [&](std::uint16_t a, std::uint16_t b) {
      motion_contact_height(p, a, static_cast<std::uint8_t>(m));
      const float ca = g_bone_world_position.y;
      motion_contact_height(p, b, static_cast<std::uint8_t>(m));
      const float cb = g_bone_world_position.y;
      return std::fabs(cb - bh) < std::fabs(ca - bh) ? b : a;
    };
    if (gap(h, l) <= 40) {
      motion = nearer(112, 114);
    } else {
      // A turned header needs a ball that is not already flying quickly along the wanted
      // direction.
      if (g_ball.m.speed > 4096 && gap(l, bdir) <= 32) continue;
      motion = nearer(113, 115);
    }
    const int mirror = left_of(l, h);
    if (pred_y(e) > static_cast<float>(scale_by_ability(p, -96))) continue;
    motion_contact_point(p, motion, m, h, static_cast<std::uint8_t>(mirror));
    std::uint16_t I = from_contact_to_ball(e);
    if (attacking && gap(p->facing, l) > 95) continue;
    // The speed ceiling: 95 percent of his pace but at least slow_cap, and never more than 1024
    // above his present speed. With slow_cap 4000 and top speed 7000, speed 6000 gives 5700 and
    // speed 2000 gives 3024.
    const std::int32_t c = std::min(
        std::max(std::min(p->speed * 95 / 100, p->top_speed * 95 / 100), slow_cap), p->speed + 1024);
    std::int32_t R = std::min(covering_speed(g_bone_world_position.x, g_bone_world_position.z, e),
                              speed_after_turn(p, I, p->move_angle, c, 64));
    // Both his speed and the needed run are low, so 116 or 117 replaces the running motion. Its
    // contact point differs, so point, direction and speed are all worked out anew.
    if (p->speed < slow_cap && R < slow_cap) {
      motion = (motion == 113 || motion == 115) ? 117 : 116;
      motion_contact_point(p, motion, m, h, static_cast<std::uint8_t>(mirror));
      I = from_contact_to_ball(e);
      R = std::min(covering_speed(g_bone_world_position.x, g_bone_world_position.z, e),
                   speed_after_turn(p, I, p->move_angle, c, 64));
      if (motion == 117 && R > 1024 && gap(h, I) > 95) continue;
    }
    if (R + 2048 < p->speed) continue;
    // The upper bound is raised to 1024 when c is smaller, so that the two bounds cannot cross.
    R = clamp_i(R, 1024, c < 1024 ? 1024 : c);
    const float ch0 = g_bone_world_position.y;
    float V = 0.0f;
    // The rise gets st(3) frames fewer than the meeting frame, while the run lasts e + 1. The test
    // above it avoids a division by zero.
    if (e != st(3))
      V = clamp_f((pred_y(e) - ch0) * rf() / static_cast<float>(e - st(3)), static_cast<float>(-5 * A104), 512.0f);
    advance_contact(I, R, e + 1, V, e - st(3));
    // One candidate, i = 4, may skip the height check and takes an easier reach test, and only
    // when attacking a ball faster than 5120.
    const bool lenient = attacking && i == 4 && g_ball.m.speed > 5120;
    if (!lenient && std::fabs(pred_y(e) - g_bone_world_position.y) > 64.0f) continue;
    // A defender leaves a ball lower than his contact point alone, unless it is heading over his
    // own line.
    if (!attacking && ball_below(pred_y(e), g_bone_world_position.y, 8.0f) && !ball_heading_over_own_line(p)) continue;
    if (ball_reach_test(p, e, 1, lenient ? 1 : 0, 65536) == 0) continue;
    start_motion(p, motion, 0);
    reblend(p, 8);
    ball_contact_mode(p) = 0;
    set_mirror(p, mirror);
    p->wanted_angle = h;
    turn_facing_to_wanted(p, 4096);
    play_angle(p) = l;
    p->vy = V;
    p->state_bytes[3] = static_cast<std::uint8_t>(m);  // the meeting frames: the window's first frame
    // A fast runner keeps most of his momentum and bends by at most 4096 toward the new direction;
    // a slower one takes it at once.
    p->move_angle = p->speed > slow_cap ? static_cast<std::uint16_t>(turn_angle_toward(I, p->move_angle, 4096)) : I;
    if (R >= p->speed - 2048) p->speed = R;
    enter_state(p, kActDivingHeader, kSubEntry);
    return true;
  }
  return false;
}

// Judges a single meeting, at fr(10), so any failed test refuses the start. Facing, run, ball and
// kick direction must all lie close together, and the ball must be at least 96 up. The foot he
// prefers sets the mirror.
bool start_running_volley(MatchPlayer* p) {
  const int f = fr(10);
  if (gap(p->facing, p->move_angle) >= 48) return false;
  if (pred_y(f) > -96.0f) return false;
  // With goal and keeper both beyond 2048, a slowish ball and no opponent within 512, nothing
  // presses him to volley.
  if (min_goal_or_keeper_dist_sq(p) > 4194304u && g_ball.m.speed < 8192 &&
      dist_sq_to_opposing_active(p) > 512u * 512u)
    return false;
  if (p->goal_dist_sq > 4096u * 4096u && dist_sq_to_opposing_keeper(p) > 2048u * 2048u) return false;
  if (ball_point_contested(p, 10, 65536)) return false;
  const std::uint16_t b = kick_direction_to_goal(p, f + 1, 1);
  const std::uint16_t d = to_ball_at(p, f);
  if (gap(p->facing, d) >= 48 || gap(p->facing, b) >= 48) return false;
  if (p->speed > pace_limit(p, 6400) && gap(p->facing, d) >= 16) return false;
  const std::uint16_t bdir = g_ball.m.direction;
  if (g_ball.m.speed > pace_limit(p, 6400) && gap(d, bdir) <= 40 &&
      marker_dist_sq(p, pred_x(st(16)), pred_z(st(16))) <= 1024u * 1024u)
    return false;
  const int foot = action_local::preferred_foot(p);
  std::uint16_t motion = 905;
  motion_contact_height(p, 905, 0);
  if (ball_above(pred_y(f), g_bone_world_position.y, 128.0f)) {
    // The high variant needs the keeper in line and close (a player of the
    // gauge kick state's volley flag would not; that state keeps no flag).
    const std::uint8_t keeper = opponent_first_id(p->id);
    if (gap(p->bearings[player_slot(keeper)], d) > 32 || p->dist_sq[player_slot(keeper)] > 384u * 384u) return false;
    motion = 458;
  }
  // Worked out again with the chosen motion and the facing to the ball, because the height test
  // above set the point for 905 only.
  motion_contact_point(p, motion, 0, d, static_cast<std::uint8_t>(foot));
  const std::uint16_t v = from_contact_to_ball(f);
  if (gap(p->move_angle, b) >= 48 || gap(p->move_angle, v) >= 48) return false;
  const std::int32_t K = ab(p, 104, 14, 50);
  const float dx = pred_x(f) - g_bone_world_position.x, dz = pred_z(f) - g_bone_world_position.z;
  const auto dist = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  const std::int32_t travel = safe_divisor(motion_travel_to_key_frame(motion, 0.0f, 10.0f, base_rate()));
  std::int32_t L = static_cast<std::int32_t>(static_cast<float>(dist) * rf() * 256.0f / static_cast<float>(travel));
  const std::int32_t hi =
      std::min(speed_after_turn(p, v, p->move_angle, p->top_speed + 10 * K - 1024, 64), p->speed + 2048);
  // Both bounds respect the limit on braking, so they cannot cross. At speed 6000 with hi at 3500
  // both become 3952.
  L = clamp_i(L, p->speed - 2048, std::max(hi, p->speed - 2048));
  const float c = g_bone_world_position.y;
  // P is a step per frame, so it is multiplied by rf() for advance_contact, which divides by it
  // again.
  const float P = clamp_f((pred_y(f) - c) / static_cast<float>(f + 1), -4.0f, 16.0f);
  advance_contact(v, L, f + 1, P * rf(), f + 1);
  const float gy = g_bone_world_position.y;
  // After the run and jump the ball may lie up to 47 above the contact point or up to 159 below
  // it.
  if (ball_above(pred_y(f), gy, 47.0f) || ball_below(pred_y(f), gy, 159.0f)) return false;
  const std::uint32_t limit = g_ball.m.speed < 12289 ? 36864 : 82944;
  if (ball_reach_test(p, f, 0, g_ball.m.speed > 5119 ? 1 : 0, limit) == 0) return false;
  start_motion(p, motion, 0);
  reblend(p, 6);
  p->wanted_angle = d;
  turn_facing_to_wanted_fast(p);
  p->move_angle = p->speed > pace_limit(p, 5376) ? static_cast<std::uint16_t>(turn_angle_toward(v, p->move_angle, 8192)) : v;
  p->vy = P;
  p->y = P;
  p->speed = L;
  p->move_speed = L;
  ball_contact_mode(p) = 0;
  set_mirror(p, foot);
  p->state_bytes[3] = static_cast<std::uint8_t>(st(4));
  play_angle(p) = b;
  p->walk_step = 0;  // the phase byte
  // From the gauge kick only the sub-state changes, so the state and its gauge are kept; otherwise
  // the gauge is cleared before the new state is entered.
  if (p->action_state == kActGaugeKick) {
    p->sub_state = sub_code(GaugeKickStep::kRunningVolley);
  } else {
    power_gauge(p) = 0;
    enter_state(p, kActRunningVolley, kSubEntry);
  }
  return true;
}

// For a ball travelling roughly the way he runs, within 4096 of goal. Two meetings are tried, n =
// 10 from motion frame 0 and n = 8 from frame 2, so contact falls on frame 10 in both.
bool start_stooping_volley(MatchPlayer* p) {
  const std::uint16_t bdir = g_ball.m.direction;
  if (gap(p->facing, bdir) > 95 || gap(p->facing, p->move_angle) > 31) return false;
  if (p->goal_dist_sq > 16777216u || ball_point_contested(p, 10, 102400)) return false;
  const std::int32_t K = ab(p, 104, 14, 50);
  const int foot = action_local::preferred_foot(p);
  for (int n : {10, 8}) {
    const int start = 10 - n;
    const int a = fr(n);
    if (pred_y(a) > static_cast<float>(scale_by_ability(p, -96))) continue;
    const std::uint16_t d = kick_direction_to_goal(p, a + 1, 1);
    const std::uint16_t f = to_ball_at(p, a);
    // Passes a ball that crosses his line, or one along it that will still be faster than 8703
    // st(16) frames after the meeting.
    const bool clear_of_line = gap(f, bdir) > 32 || g_ball.prediction.speed[prediction_frame(a + st(16))] > 8703;
    if (!clear_of_line || gap(p->facing, f) > 32 || gap(p->ball_angle, f) > 64) continue;
    motion_contact_point(p, 644, 0, f, static_cast<std::uint8_t>(foot));
    const std::uint16_t t = from_contact_to_ball(a);
    if (gap(d, t) > 72) continue;
    std::int32_t E = covering_speed(g_bone_world_position.x, g_bone_world_position.z, a);
    // Refused when a slow run would do, as this motion is meant for a ball he must sprint to.
    if (E < pace_limit(p, 4864)) continue;
    const std::int32_t I =
        std::max(std::min(speed_after_turn(p, f, p->move_angle, p->top_speed + 10 * K, 64), p->speed + 1024), 3072);
    if (p->speed > 2048) E = std::max(E, p->speed - 1536);
    E = std::min(E, I);
    const float c = g_bone_world_position.y;
    const float O = clamp_f((pred_y(a) - c) / static_cast<float>(a + 1), static_cast<float>(1024 - 5 * K), 3072.0f);
    advance_contact(f, E, a + 1, O, a + 1);
    const std::uint32_t limit = g_ball.m.speed < 24576 ? 102400 : 200704;
    if (ball_reach_test(p, a, 1, 1, limit) == 0) continue;
    p->wanted_angle = f;
    start_motion(p, 644, start);
    reblend(p, 5);
    turn_facing_to_wanted_fast(p);
    p->speed = E;
    p->move_angle = f;
    ball_contact_mode(p) = 0;
    p->y = O / rf();
    p->vy = O;
    set_mirror(p, foot);
    play_angle(p) = d;
    p->state_bytes[3] = static_cast<std::uint8_t>(st(4));
    // The contact point has already been carried to frame a, so this is the distance by which it
    // still misses the ball. Nothing may overwrite the shared point between advance_contact and
    // here.
    const float gx = pred_x(a) - g_bone_world_position.x, gz = pred_z(a) - g_bone_world_position.z;
    retarget_pending(p) = static_cast<std::int32_t>(std::sqrt(gx * gx + gz * gz));
    enter_state(p, kActStoopingVolley, kSubEntry);
    return true;
  }
  return false;
}
