// The two decisions of the computer players that put a player into the
// first-time plays.
//
// choose_intercept_run: a computer player running toward the ball's path
// goes for it (state 13 when he gets there before the opposing marker, 55
// after) in one of three ways: a cut-out of a low ball near his own goal
// from level 2 on; against the holder, with a chance that grows with the
// level and the holder's pace over his (from level 3 on); or on a loose ball
// when he arrives close to the marker. At levels 0 and 1 only a player
// already in state 65 decides.
//
// try_running_volley_entry: a player running onto a dropping ball near
// goal meets it with a running play of state 68 (chosen at once); a play
// that does not fit sends him to the run for the ball (state 27).
//
// The side's interception setting and the match's interception option live
// in records not built yet; they are read here as their neutral values (no
// bonus and no halving), and so are the halving flag of the squad row and
// the ball's busy flag.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/kick/first_time_local.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/match_frame.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_services.h"
#include "match/motion/movement_routines.h"

using namespace first_time_local;

namespace {

constexpr float kOwnGoalLineX = -kGoalLineX;
constexpr float kBoxLine = kBoxLineX;
constexpr float kBoxHalfWidthZ = kBoxHalfWidth;
// Beyond this distance from the opposing presser the loose-ball run is
// refused.
constexpr std::int32_t kPresserFar = 2080;
// The records not built yet answer their neutral values (see the file
// comment): the side's interception setting 1, the match's interception
// option 1, the squad row's halving flag 0.
int side_interception_setting(const MatchPlayer*) {
  note_neighbour_call("side_interception_setting");
  return 1;
}
int interception_option() {
  note_neighbour_call("interception_option");
  return 1;
}
int squad_halving_flag(const MatchPlayer*) {
  note_neighbour_call("squad_halving_flag");
  return 0;
}
bool ball_busy_flag() {
  note_neighbour_call("ball_busy_flag");
  return false;
}

bool go(MatchPlayer* p) {
  enter_state(p, kActFirstTimePlay, kSubEntry);
  return true;
}
float signed_x(const MatchPlayer* p, float x) { return x * side_sign_of(p); }
std::uint32_t dsq(float x1, float z1, float x2, float z2) { return dist_sq_int(x1, z1, x2, z2); }
// Goes through float and drops the fraction: 147456 gives 384 and 147455 gives 383.
std::int32_t isqrt_u(std::uint32_t v) { return static_cast<std::int32_t>(sqrt_f(static_cast<float>(v))); }

// The interception ability r of step 3.
std::int32_t interception_ability(const MatchPlayer* p) {
  // The bonus is added before any halving and the cap comes last. With r at most 99, r / 10 takes
  // at most 9 off the angle limits in the two runs.
  std::int32_t r = pct(p, 108, 7, 40);
  const int side_setting = side_interception_setting(p);
  if (side_setting == 0) r += 50;
  if (side_setting == 2) r /= 2;
  if (interception_option() == 0) r /= 2;
  return std::min(r, 99);
}
// The look-ahead n by level.
int look_ahead_for_level(int level) {
  if (level <= 1) return 18;
  if (level == 2) return 16;
  if (level == 3) return 12;
  return 13;
}

// The cut-out near his own goal (step 2).
bool cut_out(MatchPlayer* p, const MatchPlayer* o, int level, int k) {
  if (someone_in_possession() || !o) return false;
  // Height runs negative, so both tests keep out a high ball, now and at the look-ahead k.
  if (g_ball.m.y < static_cast<float>(-scale_by_ability(p, 96)) || pred_above(p, k, 96)) return false;
  if (level < 2 || g_active_player_pair[p->side & 1].active != p->id) return false;
  const float px = pred_x(k), pz = pred_z(k);
  // 0xC40000 is 3584 squared: the meeting point must be within 3584 of the middle of his own goal.
  if (dsq(px, pz, kOwnGoalLineX * side_sign_of(p), 0.0f) > 0xC40000u) return false;
  // The opponent is carried forward k frames at his present velocity and must then be within 512
  // of the ball's point, the same moment for both.
  const float ox = o->x + static_cast<float>(k) * o->vx, oz = o->z + static_cast<float>(k) * o->vz;
  if (dsq(ox, oz, px, pz) > 0x40000u) return false;
  if (gap(o->move_angle, angle_to_point(o->x, o->z, px, pz)) > 8) return false;
  const std::uint32_t d1 = dsq(p->x, p->z, px, pz);
  // He must be at least 384 from the point and further from it than the opponent; a player who is
  // nearer has no need to cut in.
  if (d1 < 0x24000u || d1 <= dsq(o->x, o->z, px, pz)) return false;
  const std::uint16_t to_o = p->bearings[player_slot(o->id)];
  if (gap(bearing(p, px, pz), to_o) < 24) return false;
  // The furthest he may come from shrinks with the level: 43 * 16 = 688 at level 2 and 41 * 16 =
  // 656 at level 4.
  const std::uint32_t lim = static_cast<std::uint32_t>((45 - level) * 16);
  if (d1 > lim * lim) return false;
  // The opponent must be running across his view: at level 2 the angle has to exceed 61 * 256 =
  // 15616, a little under a quarter turn.
  return angle_distance(to_o, o->move_angle) > static_cast<std::uint32_t>((level + 59) * 256);
}

// The run against the holder H (step 5).
bool holder_run(MatchPlayer* p, MatchPlayer* h, int level, int k, std::int32_t r) {
  // A player in state 65 decides on each call, the others only on frames the counter divides by
  // st(5). The floor of 1 keeps the remainder from dividing by zero.
  if (p->action_state != kActFirstTimeTakeOver && g_match_frame.frame_counter % static_cast<std::uint32_t>(std::max(st(5), 1)) != 0)
    return false;
  if (pred_y(k) < -160.0f) return false;
  const bool keen = match_random_chance(pct(p, 84, 23, 20) - 40);
  if (!keen && ((squad_word(p, 108) >> 26) & 1u) == 0 && in_own_box(p)) return false;
  const std::uint32_t dh = dsq(h->x, h->z, g_ball.m.x, g_ball.m.z);
  const std::uint32_t dp = dsq(p->x, p->z, g_ball.m.x, g_ball.m.z);
  // The square of twice r + 256, so r 64 reaches 640 from the ball. The 64-bit product is compared
  // with squared distances, so no root is needed.
  const std::uint64_t reach = 4ull * static_cast<std::uint64_t>(r + 256) * static_cast<std::uint64_t>(r + 256);
  if (dp > reach || dh > 0x40000u || dp < dh) return false;
  if (level < 3) return false;
  const bool deep = signed_x(p, g_ball.m.x) < -4096.0f;
  // Chance in percent. At level 4, deep, with a ball not bound for his box and a holder whose top
  // speed is 80 higher, it is 40 + 80 / 8 = 50. A slower holder lowers it.
  std::int32_t c = level == 3 ? (deep ? 20 : 10) : (deep ? 40 : 20);
  if (squad_halving_flag(p) != 0) c /= 2;
  if (signed_x(p, pred_x(st(8))) < -kBoxLine && std::fabs(pred_z(st(8))) < kBoxHalfWidthZ) c /= 2;
  c += (h->top_speed - p->top_speed) / (level == 3 ? 16 : 8);
  // A teammate already in state 13 sets the chance to a flat 10, whatever was added up before, so
  // this has to come last.
  if (teammate_in_state_13(p)) c = 10;
  if (!match_random_chance(c)) return false;
  const int t = p->control_kind == 1 && level < 4 ? level : 5;
  // With k 16 this looks 10 frames ahead, or 8 at level 3 for control kind 1. Player, holder and
  // ball are all taken at that same f.
  const int f = std::max(k + t - 11, 0);
  const float ff = static_cast<float>(f);
  const float qx = p->x + ff * p->vx, qz = p->z + ff * p->vz;
  const std::uint16_t a1 = angle_to_point(qx, qz, pred_x(f), pred_z(f));
  const std::uint16_t a3 = angle_to_point(qx, qz, h->x + ff * h->vx, h->z + ff * h->vz);
  const std::int32_t g = static_cast<std::int32_t>(gap(a1, a3));
  // One frame of look-ahead for each full 256 of ball speed above 6144: a ball at 7168 is viewed 4
  // frames on.
  const int j = std::max((g_ball.m.speed - 6144) / 256, 0);
  const std::int32_t x = dir_step_x(angle_distance(g_ball.m.direction, bearing_to_pred(p, j)), isqrt_u(p->ball_dist_sq));
  const std::int32_t r10 = r / 10;
  const std::uint32_t df = dist_sq_to_pred(p, f);
  // The ball's point must be between 256 and 512 away. Ability then loosens the angle limits
  // below: r 70 turns the 56 into 49.
  if (df > 0x10000u && df < 0x40000u) {
    if (x >= -384 && x < 0) return go(p);
    if ((x >= 0 && x < 128 && g > 56 - r10) || (x >= 128 && x < 256 && g > 60 - r10) || (x >= 256 && g > 64 - r10))
      return go(p);
  }
  // The second chance is for a fast holder near the touch line: the player must be on the inner
  // side of the ball and more than 224 further in than the holder.
  if (h->speed < pace_limit(p, 6400) || std::fabs(g_ball.m.z) <= 7705.0f) return false;
  if (std::fabs(p->z) >= std::fabs(g_ball.m.z) || std::fabs(p->z) >= std::fabs(h->z) - 224.0f) return false;
  if (dist_sq_to_opposing_active(p) >= 0x2A400u) return false;
  if (level <= 2 && !match_random_chance(pct(p, 84, 23, 20) - 40)) return false;
  if ((x >= -384 && x < 0) || (x > 0 && x < 128 && g > 48 - r10) || (x >= 128 && x < 256 && g > 56 - r10) ||
      (x >= 256 && g > 60 - r10))
    return go(p);
  return false;
}

// The run onto a loose ball (step 6).
bool loose_ball_run(MatchPlayer* p, int n, int k, std::int32_t r) {
  const int other = (p->side & 1) ^ 1;
  const MatchPlayer* a = player_if_any(g_active_player_pair[p->side & 1].active);
  // Someone other than his side's active player goes only if he is no further from the ball than
  // that one and the ball's point is still 256 or more away.
  if (a && a->id != p->id) {
    if (p->ball_dist_sq > a->ball_dist_sq || dist_sq_to_pred(p, n) < 0x10000u) return false;
  }
  if (pred_y(n) < -160.0f) return false;
  if (in_attacking_box(p) && ball_point_contested(p, n, 0x24000) != 0) return false;
  if (pred_above(p, k, 96)) return false;
  const std::uint16_t b = bearing_to_pred(p, k);
  const Point c = contact_point(p, 733, 16, b, action_local::preferred_foot(p));
  // Refuses a meeting for which he would have to brake by more than 2048: at speed 7000 the needed
  // pace must be 4952 or more.
  if (speed_over_frames(tdist(c.x, c.z, pred_x(k), pred_z(k)), k) + 2048 < p->speed) return false;
  const std::uint32_t g1 = gap(p->move_angle, b), g2 = gap(p->move_angle, bearing_to_pred(p, k + 1));
  // A fast run more than 8 off the line is refused if the next frame's point suits his course
  // better, as waiting then helps, or if it is 20 or more off.
  if (g1 > 8 && p->speed > pace_limit(p, 5888) && (g1 > g2 || g1 >= 20)) return false;
  const std::int32_t m = isqrt_u(marker_dist_sq(p, pred_x(n), pred_z(n)));
  const std::uint16_t e = bearing_to_pred(p, n);
  if (gap(p->facing, e) > 32) return false;
  const MatchPlayer* q = player_if_any(g_team_positions.pressing_pair[other][0]);
  if (!q) return false;
  const std::int32_t qd = tdist(p->x, p->z, q->x, q->z);
  if (qd >= kPresserFar) return false;
  // The nearer the presser, the wider the angle needed between him and the ball's point: 640 away
  // gives 44, and 1600 away gives 14, which is raised to 24. The refusal at kPresserFar keeps w
  // from going negative.
  std::int32_t w = 64 - qd / 32;
  if (w >= 0 && w <= 24) w = 24;
  // Tiredness lowers the pace asked for: 5760 at fatigue 0, 4680 at 100. Within 2048 of his own
  // goal a slower player may go too.
  if (p->speed <= (57600 - 108 * p->fatigue) / 10 && p->own_goal_dist_sq >= 0x400000u) return false;
  if (gap(p->move_angle, e) > 32 || gap(q->facing, q->ball_angle) >= 32) return false;
  const std::uint16_t to_q = p->bearings[player_slot(q->id)];
  std::int32_t y = static_cast<std::int32_t>(gap(to_q, e));
  const std::int32_t turn_limit = (in_own_box(p) ? 88 : 72) - r / 10;
  // A presser turned far from the line to the ball counts as a full 64 out of the way. With r 50
  // that begins at 67, or at 83 in the player's own box.
  if (static_cast<std::int32_t>(gap(q->facing, e)) >= turn_limit) y = 64;
  if (y <= w) return false;
  const std::int32_t d = tdist(p->x, p->z, pred_x(n), pred_z(n));
  const std::int32_t qp = tdist(q->x, q->z, pred_x(n), pred_z(n));
  const std::int32_t qf = static_cast<std::int32_t>(gap(q->facing, p->facing));
  // The distance to the point has to suit his speed: at 6400 it may be 304 to 680, and from 384
  // down a poor line of run is refused as well.
  if (d < 304 || (d < 384 && gap(p->move_angle, e) >= 32) || d > p->speed / 32 + 480 || m > 640) return false;
  if (p->ball_dist_sq < q->ball_dist_sq && d < qp) return false;
  if (y < w + 8 && m < 256 && d > 384) return false;
  if (y < 32 && m + 128 < d) return false;
  if (qf < 24 && y <= 24 && m < d) return false;
  // The presser must be clear of the ball by 224 less the angle between the two facings: 200 when
  // they differ by 24.
  const std::int32_t close = 224 - qf;
  if (dsq(q->x, q->z, g_ball.m.x, g_ball.m.z) < static_cast<std::uint32_t>(close * close)) return false;
  if (d < m && play_midpoint_opp_half(p) && (g_rule_event.open_lane[other] != 0 || p->speed > q->speed)) return false;
  // In his own box nine calls in ten stop here, even when the rest has passed.
  if (in_own_box(p) && match_random_below(10) != 0) return false;
  if (d >= p->speed / 16 + 384 || std::abs(d - m) > 256) return false;
  // The marker's distance m is measured to the same point as d, so the smaller one arrives first;
  // a tie goes to 55.
  enter_state(p, d < m ? 13 : 55, kSubEntry);
  return true;
}

}  // namespace

bool choose_intercept_run(MatchPlayer* p) {
  if (p->action_state != kActFirstTimeTakeOver && p->control_kind == 0) return false;
  if (p->speed < pace_limit(p, 4352) || gap(p->facing, p->move_angle) > 24) return false;
  const int level = match_level();
  const MatchPlayer* o = opposing_active_first(p);
  const int k = frames_to_cover(16.0f, player_motion_rate(p));
  if (cut_out(p, o, level, k)) return go(p);
  const std::int32_t r = interception_ability(p);
  const int n = look_ahead_for_level(level);
  // Stands after the cut-out, which has its own level test, so low levels lose only the two runs
  // below.
  if (level <= 1 && p->action_state != kActFirstTimeTakeOver) return false;
  MatchPlayer* h = ball_owner_figure();
  if (h) {
    // Soon after the ball was played, a player whose facing is 48 or more off its course waits.
    // The time grows by a frame for each 10 of ability and with the look-ahead.
    if (ball_free_frames() <= static_cast<float>(fr(pct(p, 84, 23, 20) / 10 + n - 5)) &&
        gap(p->facing, g_ball.m.direction) >= 48)
      return false;
    // With an owner and a ball in the touched state, the loose-ball run is tried instead of the
    // run against the holder.
    if (g_ball.state != kBallTouched) return holder_run(p, h, level, k, r);
  }
  return loose_ball_run(p, n, k, r);
}

int try_running_volley_entry(MatchPlayer* p, int plan_meeting, int goal_chance) {
  // Distances he can cover are counted from speed / 128: at 6400 that is 50, so V is 578 squared,
  // and the same base gives 562 and 626 in the later steps.
  const std::int32_t sp = p->speed / 128;
  const std::uint32_t V = static_cast<std::uint32_t>((sp + 528) * (sp + 528));
  const MatchPlayer* keeper = player_if_any(opponent_first_id(p->id));
  // 1.
  if (ball_busy_flag()) return 0;
  // 2.
  if (goal_chance == 0 && p->goal_dist_sq > 0x900000u && gap(p->facing, g_ball.m.direction) <= 16 &&
      g_ball.m.speed < 8192)
    return 0;
  // He needs pace and a ball still more than 384 away (0x24000 is 384 squared).
  if (p->speed < pace_limit(p, 6400) || dist_sq_to_pred(p, st(0)) <= 0x24000u) return 0;
  // 3.
  if (ball_free_frames() <= 16.0f || newest_toucher() == p->id || ball_point_contested(p, 17, 4096) != 0) return 0;
  if (const MatchPlayer* oa = opposing_active_player(p); oa && p->ball_dist >= 641 && oa->ball_dist <= 319) return 0;
  // 4.
  const float rate = player_motion_rate(p);
  const int f = frames_to_cover(16.0f, rate);
  const float px = static_cast<float>(static_cast<std::int32_t>(pred_x(f)));
  const float pz = static_cast<float>(static_cast<std::int32_t>(pred_z(f)));
  if (someone_in_possession() || pred_y(f) < static_cast<float>(-(scale_by_ability(p, 160) - 1))) return 0;
  const std::uint32_t d2 = dsq(p->x, p->z, px, pz);
  // 5.
  const std::uint16_t G = bearing(p, px, pz), F = bearing_to_pred(p, f + 1);
  if (gap(G, p->ball_angle) >= 96 || gap(G, g_ball.m.direction) >= 96) return 0;
  // If one frame more would bring the ball nearer his line of run, he waits for it; the caller can
  // come here again on a later frame.
  if (p->speed > pace_limit(p, 4352) && gap(p->move_angle, G) > 8 && gap(p->move_angle, F) < gap(p->move_angle, G))
    return 0;
  // 6.
  if (gap(p->facing, G) >= 24) return 0;
  if (d2 < static_cast<std::uint32_t>((sp + 512) * (sp + 512))) return 0;
  if (dist_sq_to_pred(p, f + 1) < d2 && gap(p->move_angle, F) < gap(p->move_angle, G)) return 0;
  // With the test before it this leaves a band: at speed 6400 the point is 562 to 1152 away. The
  // keeper, when there is one, must be at least 768 from it.
  if (d2 > 0x144000u) return 0;
  if (keeper && dsq(keeper->x, keeper->z, px, pz) < 0x90000u) return 0;
  // 7.
  if (gap(G, p->goal_angle) <= 48 && p->speed < pace_limit(p, 5376) && d2 > V && d2 > 409600u) return 0;
  // 8.
  if (signed_x(p, p->x) > 0.0f && min_goal_or_keeper_dist_sq(p) > 0x1000000u &&
      (signed_x(p, px) < 8985.0f || std::fabs(pz) > 2856.0f))
    return 0;
  // 9.
  if (plan_meeting && (g_active_player_pair[p->side & 1].active == p->id || p->role == kKeeperRole))
    find_ball_meeting_frame(p, p->top_speed, 0, 128, -scale_by_ability(p, 420));
  const std::uint32_t Y = dsq(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  // If the meeting point is nearer than the ball is now, he must face it more closely the faster
  // he runs: under 20 at speed 6400.
  if (d2 < Y && static_cast<std::int32_t>(gap(p->facing, G)) >= 32 - p->speed / 512) return 0;
  // 10.
  if (gap(p->facing, p->move_angle) >= 16) return 0;
  const std::int32_t s576 = scale_by_ability(p, 576);
  if (std::max(static_cast<std::uint32_t>(s576 * s576), V) < d2 &&
      (gap(G, p->move_angle) < 4 || p->speed < pace_limit(p, 5376) || g_ball.m.speed < 5120))
    return 0;
  // 11.
  if (g_ball.prediction.speed[prediction_frame(f)] <= 10240 &&
      static_cast<std::uint32_t>((sp + 576) * (sp + 576)) < d2 && d2 > 409600u && (goal_chance == 0 || V < d2))
    return 0;
  // 12.
  const Point c = contact_point(p, 774, 16, G, 0);
  std::uint16_t e = G;
  int a = 5;
  // The same search for an earlier meeting as in try_ball_point_volley, made beforehand without
  // starting a motion. The braking allowed at the end is tighter here, 1024 instead of 2048.
  for (int j = 15; j >= 12; --j) {
    const std::uint16_t h = bearing_to_pred(p, frames_to_cover(static_cast<float>(j), rate));
    if (gap(p->move_angle, h) >= gap(p->move_angle, e)) {
      a = 15 - j;
      break;
    }
    e = h;
  }
  const int f2 = frames_to_cover(static_cast<float>(16 - a), rate);
  if (speed_over_frames(tdist(c.x, c.z, pred_x(f2), pred_z(f2)), f2) + 1024 < p->speed) return 0;
  // 13.
  const std::int32_t D = isqrt_u(d2), R = isqrt_u(Y);
  // A play that gains little on the ball or lies far off, away from the goal line, goes on only
  // for a reason: a keeper near the point, a ball arriving too hard, or opponents contesting it.
  if ((D + 384 >= R || D >= 8 * static_cast<std::int32_t>(gap(p->facing, g_ball.m.direction)) + 512) &&
      (D > 1023 || (signed_x(p, px) < 13401.0f && signed_x(p, g_ball.sim.x) < 13401.0f))) {
    const bool keeper_far = !keeper || tdist(keeper->x, keeper->z, px, pz) >= R + 384;
    if (keeper_far && !arriving_ball_too_hard(p, p->facing, f) && ball_point_contested(p, 17, 0x10000) == 0)
      return 0;
  }
  // The running play starts.
  clear_player_ball_view(p);
  run_frames(p) = static_cast<std::uint8_t>(f);
  // The state goes in before the choice because the slide and the turning touch refuse in it;
  // action_param_b, set below, lets the holder's adjustment work and frees the course of the
  // reaching touch.
  enter_state(p, kActFirstTimeRunningPlay, kSubEntry);
  p->action_param_e = 0;
  p->collision_class = 0;
  const int other = (p->side & 1) ^ 1;
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (team_out_of_possession(p)) {
    if (owner != 0) {
      p->receiver = owner;
    } else {
      // With no owner, the other side's pressing pair is set to the ball at st(16), and its first
      // player becomes the receiver. The pair must be set before it is read.
      set_pressing_pair_to_point_near(other, pred_x(st(16)), pred_z(st(16)), 1);
      p->receiver = g_team_positions.pressing_pair[other][0];
    }
  } else if (owner != 0) {
    p->receiver = 0;
  }
  p->action_param_b = p->action_flags = 1;
  wait_count(p) = static_cast<std::uint8_t>(st(12));
  p->action_param_f = owner;
  if (const MatchPlayer* oa = opposing_active_first(p))
    p->aim_angle_c = static_cast<std::uint16_t>(gap(p->bearings[player_slot(oa->id)], oa->facing));
  // By now the state has been entered, so a 0 from here does not mean that nothing changed: the
  // player has already been sent on the run for the ball.
  if (choose_first_time_play(p)) return 1;
  run_for_ball(p);
  return 0;
}
