/*
 * Decides whether a player should fight an opponent for the ball, and where he should run to do
 * it. try_start_ball_contest compares his meeting frame with the opponent's, then either leaves
 * the contest, goes for the opponent's point or moves the cursor back towards his own goal to
 * cover. The cursor in g_ball is both input and output, and looking up the opponent overwrites it,
 * so the player's own point is saved first and restored on many of the ways out. The remaining
 * functions make an opponent's view ready at a landing point, adjust a close contest, set the
 * power of a running touch and judge whether a new chase point is worth taking.
 */
#include "match/actions/receive/contest_point.h"

#include <algorithm>
#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"

using namespace action_local;

namespace {

// How far P may stand from the goal he attacks and still contest (squared).
constexpr std::uint32_t kAttackingContestSq = 37748736u;
constexpr std::uint32_t kGoalNear3072Sq = 9437184u;
constexpr std::uint32_t kOwnGoalNear3584Sq = 12845056u;
constexpr std::uint32_t kOwnGoalNear4608Sq = 21233664u;
constexpr float kContestDepthX = 6732.5f;
// The landing point a man runs to, and the opposing active player, near
// enough for that opponent to play for the same ball.
constexpr std::uint32_t kLandingNear1024Sq = 1024u * 1024u;
constexpr std::uint32_t kOpponentNear512Sq = 512u * 512u;
constexpr std::int32_t kLandingExtraReach = 256;

using match_shorthands::dist_sq_to;
using match_shorthands::bearing_to;
std::int32_t trunc_dist(float x1, float z1, float x2, float z2) {
  const float dx = x1 - x2, dz = z1 - z2;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}
using match_shorthands::own_goal_x;
// The cursor moved l toward his own goal, along the line from the goal
// centre to the cursor.
void cursor_toward_own_goal(const MatchPlayer* p, std::int32_t l) {
  const std::uint16_t g = angle_to_point(own_goal_x(p), 0.0f, g_ball.sim.x, g_ball.sim.z);
  g_ball.sim.x -= static_cast<float>(dir_step_x(g, l));
  g_ball.sim.z -= static_cast<float>(dir_step_z(g, l));
}
// Covering speed of d in f frames, speed units.
float covering_speed(std::int32_t d, std::int32_t f) {
  // The divisor is kept at 1 or more, even for a negative frame count.
  return static_cast<float>(d) * sim_rate_factor() / static_cast<float>(f + 1 > 0 ? f + 1 : 1);
}
// The opponent's meeting point in the cursor: his view as P sees it, else a
// search for his next touch (kept as his view while he walks to position).
void load_opponent_point(MatchPlayer* o, const MatchPlayer* p, std::int32_t height) {
  // The search runs only when no view can be loaded, and either way the cursor ends up holding the
  // opponent's point instead of the player's.
  if (load_player_ball_view(o, p)) return;
  find_ball_meeting_frame(o, o->top_speed, 0, 0, height);
  if (o->action_state == kActMoveToTarget) refresh_player_ball_view(o);
}
bool side_touched_last(const MatchPlayer* p) { return !last_touch_not_own_side(p); }
// The contest test of the second-family services is not kept yet: the
// contest is always still needed.
int contest_still_needed(const MatchPlayer*) {
  note_neighbour_call("contest_still_needed");
  return 1;
}

}  // namespace

// Returns 1 when the cursor holds a point to contest or cover, 0 when the player should go on as
// he was. The cursor must hold his own meeting point on entry. A 0 does not always mean an
// untouched cursor: the last branch can leave it on a newly predicted ball point.
int try_start_ball_contest(MatchPlayer* p, int flag) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  const float s = side_sign_of(p);
  // 1-4.
  if (p->goal_dist_sq <= kAttackingContestSq) return 0;
  // With an owner on the ball, he joins in only when the ball is running away from him, within 45
  // degrees of his line to it. A keeper coming out is exempt.
  if (owner != 0 && p->action_state != kActKeeperComeOut &&
      (gap(p->ball_angle, g_ball.ball_goal_angle) > 111 || gap(p->ball_angle, ball_dir()) > 32))
    return 0;
  // He must be clearly further from the ball than its owner. With the owner 300 away (90000
  // squared), he has to be about 395 away or more.
  if (owner != 0 && owner != p->id && p->ball_dist_sq < player_by_id(owner).ball_dist_sq + 65536) return 0;
  if (!(ball_free_frames() > static_cast<float>(st(32)))) return 0;
  const int other = (p->side & 1) ^ 1;
  if (g_match_settings.play_mode == kPlayModeDrills && !is_player_id(g_active_player_pair[other].active)) return 0;
  // The opponent O.
  set_pressing_pair_to_point(other, g_ball.sim.x, g_ball.sim.z);
  MatchPlayer* o = &player_by_id(g_team_positions.pressing_pair[other][0]);
  if (o->action_state == kActMoveToTarget) o = &player_by_id(g_active_player_pair[other].active);
  // 5-7.
  if (owner == 0 && side_touched_last(p) && s * p->x > kContestDepthX && (g_ball.state == kBallPassed || g_ball.state == kBallPassedIntoBox))
    return 0;
  if (side_touched_last(p) && gap(ball_dir(), body_direction(p)) >= 32 && s * p->x > kBoxLineX &&
      std::fabs(p->z) < kBoxHalfWidth)
    return 0;
  // From here on c0 is the only record of his own meeting point, and the restores below depend on
  // it.
  const TargetCursor c0 = save_target_cursor();
  if (o->action_state == kActContactReaction || o->action_state == kActEaseOff || !player_can_act(p)) return 0;
  // 8-11.
  load_opponent_point(o, p, -544);
  const float xo = g_ball.sim.x, ho = g_ball.sim.y, zo = g_ball.sim.z;
  const std::int32_t f0 = c0.frame, fo = g_ball.target_frame;
  const std::uint32_t d0 = dist_sq_int(p->x, p->z, c0.x, c0.z);
  const std::uint16_t a = angle_to_point(p->x, p->z, xo, zo);
  const std::uint16_t bo = bearing_to(p, o->id);
  // m is the handicap in the race. Usually he may be a few frames late and still count as first,
  // but if the opponent stands on his way and nearer than his own point, he has to be more than 8
  // scaled frames sooner.
  std::int32_t m = s * p->x <= 0.0f ? st(2) : st(4);
  if (gap(a, bo) <= 32 && dist_sq_to(p, o->id) < d0) m = -st(8);
  // k stays 0 only when the opponent is within 67.5 degrees of his way to the point and also wins
  // the race. With f0 = 20, fo = 18 and a handicap of 4, 20 < 22 sets the second bit and leads to
  // branch B.
  int k = gap(a, bo) > 48 ? 1 : 0;
  if (f0 < fo + m) k += 2;
  if (k == 0) {
    // Branch A: O gets there first.
    const std::int32_t dpo = trunc_dist(p->x, p->z, xo, zo);
    // The opponent's ball is still high and he can be under it in time, so he goes for that very
    // point, which is already in the cursor.
    if (ho < static_cast<float>(scale_by_ability(o, -352)) &&
        static_cast<float>(p->top_speed - 128) > covering_speed(dpo, fo)) {
      g_ball.target_frame = static_cast<std::uint8_t>(fo);
      return 1;
    }
    if (g_ball_play.out_of_possession[p->team & 1] == 0 && ho < -512.0f) {
      restore_target_cursor(c0);
      return 0;
    }
    if (o->goal_dist_sq < kGoalNear3072Sq && ho < -384.0f) return 1;
    // Any bit set keeps him from leaving his state: no flag given, his own goal within 3584, or
    // both meetings at least 64 frames away.
    int k2 = flag == 0 ? 1 : 0;
    if (p->own_goal_dist_sq <= kOwnGoalNear3584Sq) k2 += 2;
    if (f0 >= fr(64) && fo >= fr(64)) k2 += 4;
    if (k2 == 0 && p->action_state == kActRunToBall && ball_free_frames() > static_cast<float>(fr(40)) &&
        (gap(angle_to_point(p->x, p->z, c0.x, c0.z), p->own_goal_angle) > 32 ||
         dist_sq_int(p->x, p->z, xo, zo) <= 1048576) &&
        p->speed <= pace_limit(p, 6400) &&
        (o->ball_dist_sq <= 147456 || !side_touched_last(p) ||
         !(g_ball.state == kBallSetPieceKick || g_ball.state == kBallPassed || g_ball.state == kBallPassedIntoBox || g_ball.state == kBallGoalKick))) {
      // Entering a state does not end the function; the cover point below is still worked out and
      // stored for it.
      if (p->control_kind == 0 && is_pad_controlled(p)) {
        enter_state(p, kActRunWithBall, kSubEntry);
      } else if (contest_still_needed(p)) {
        enter_state(p, kActCloseDown, kSubEntry);
        p->chase_timer = static_cast<std::uint8_t>(std::min(255, st(4) + fo));
      }
    }
    const std::uint16_t g = angle_to_point(own_goal_x(p), 0.0f, xo, zo);
    // He is more than 22.5 degrees off the line from his goal through the point, so he aims for a
    // spot on that line, nearer the goal. Being late limits how far back: 30 frames late allows
    // 600 units, 10 frames late gives 200, which is raised to 384.
    if (gap(g, a) > 16) {
      std::int32_t l = goal_side_cover_distance(p, o, 80) + 128;
      if (f0 >= fo) l = std::min(l, (f0 - fo) * 20);
      l = std::max(l, 384);
      cursor_toward_own_goal(p, l);
      g_ball.target_frame = static_cast<std::uint8_t>(f0);
      p->chase_timer = static_cast<std::uint8_t>(std::min(255, st(4) + fo));
      return 1;
    }
    // When both run at the point from much the same side, covering is dropped and branch B
    // decides.
    const bool in_line = gap(a, body_direction(p)) <= 32 && gap(a, angle_to_point(o->x, o->z, xo, zo)) <= 32;
    if (!in_line) {
      if (s * p->x > 0.0f && p->role > 9 && gap(a, p->goal_angle) < 32) {
        restore_target_cursor(c0);
        return 0;
      }
      // The cover distance follows his own distance to the point, shortened by a tenth if the
      // opponent runs the same way: 600 becomes 540, while 1000 becomes 900 and is cut to 640.
      std::int32_t dd = dpo;
      if (gap(a, o->move_angle) <= 64) dd = dd * 9 / 10;
      dd = std::min(dd, 640);
      cursor_toward_own_goal(p, dd);
      // Running fast towards his own goal and nearly at the cover point, he gets it moved another
      // 1024 back, at most 1664 in all.
      if (p->own_goal_dist_sq > 9437183u && gap(g, p->facing) > 95 && p->speed > pace_limit(p, 5888) &&
          dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z) <= 262144)
        cursor_toward_own_goal(p, 1024);
      g_ball.target_frame = static_cast<std::uint8_t>(f0);
      p->chase_timer = static_cast<std::uint8_t>(std::min(255, st(4) + fo));
      return 1;
    }
  }
  // Branch B: P is sooner, or O is not in line.
  if ((p->role == kKeeperRole && p->action_state >= kActSpecialCodes) ||
      (g_ball_play.out_of_possession[p->team & 1] == 0 && ho < -512.0f) || gap(a, bearing_to(o, p->id)) <= 16) {
    restore_target_cursor(c0);
    return 0;
  }
  // The subtraction wraps in 16 bits, so one comparison tells which side of a an angle lies on:
  // 0x1000 against 0xF000 gives 0x2000, the same side as small positive turns.
  const auto side_of = [a](std::uint16_t x) { return static_cast<std::uint16_t>(x - a) <= 0x8000; };
  const bool across = gap(a, ball_dir()) <= 48 && side_of(bearing_to(o, p->id)) != side_of(o->ball_angle);
  // Covering needs a loose ball last touched by the other side and rolling towards his own goal,
  // with him running roughly along with it.
  if (!(owner == 0 && gap(ball_dir(), p->move_angle) <= 64 && !side_touched_last(p) && (fo < st(4) + f0 || across) &&
        gap(ball_dir(), p->own_goal_angle) <= 64)) {
    restore_target_cursor(c0);
    return 0;
  }
  // The opponent stands between him and a low, calm ball and is running with it. This, or the ball
  // running straight at the opponent as tested next, overrides the doubts counted below.
  bool clear = pred_y(0) > -160.0f && std::fabs(g_ball.m.vertical_speed) < 3760.0f &&
               gap(p->ball_angle, bearing_to(p, o->id)) <= 32 && dist_sq_to(p, o->id) < p->ball_dist_sq &&
               gap(o->move_angle, ball_dir()) <= 80;
  if (!clear) clear = gap(o->ball_angle, ball_dir()) >= 112 && gap(p->ball_angle, ball_dir()) <= 96;
  // Each doubt has its own bit, but only zero or not zero matters: a single one ends the contest
  // unless the case is clear.
  int n = gap(o->move_angle, ball_dir()) > 48 ? 1 : 0;
  if (dist_sq_to(p, o->id) > 1048576) n += 2;
  if (dist_sq_int(xo, zo, c0.x, c0.z) > 4194304) n += 4;
  if (o->speed <= (448 - p->speed_cap) * 12) n += 8;
  const auto side_of_move = [o](std::uint16_t x) { return static_cast<std::uint16_t>(x - o->move_angle) <= 0x8000; };
  if (side_of_move(o->ball_angle) == side_of_move(bearing_to(o, p->id))) n += 16;
  if (!clear && n != 0) {
    restore_target_cursor(c0);
    return 0;
  }
  // If he can reach the ball where its path comes down to his height, he simply runs there. The
  // cursor keeps that point and the answer is 0.
  const int h = predict_ball_path(static_cast<float>(scale_by_ability(p, -352)), 4);
  if (static_cast<float>(p->top_speed - 128) > covering_speed(trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z), h)) {
    g_ball.target_frame = static_cast<std::uint8_t>(h);
    return 0;
  }
  // The cover point.
  g_ball.sim.x = xo;
  g_ball.sim.z = zo;
  if (g_ball.state == kBallSetPieceKick && g_ball.arrival_frames > 1) {
    g_ball.sim.x = static_cast<float>(g_pass_aim_point.aim_point_x);
    g_ball.sim.z = static_cast<float>(g_pass_aim_point.aim_point_z);
  }
  const std::uint16_t g = angle_to_point(own_goal_x(p), 0.0f, g_ball.sim.x, g_ball.sim.z);
  const std::uint32_t q = gap(g, a);
  const std::int32_t dd = trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  // The further he is off the line from goal to point, the smaller the share of his distance used.
  // At 800 units, a gap of 16 or less gives 800 and a gap of 36 gives 200; halving and the floor
  // make these 400 and 256.
  std::int32_t l = q >= 56 ? dd / 2 : (q > 16 ? static_cast<std::int32_t>(q - 16) * dd / 80 : dd);
  l = std::max(l / 2, 256);
  cursor_toward_own_goal(p, l);
  if (p->own_goal_dist_sq > 9437183u && dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z) <= 262144)
    cursor_toward_own_goal(p, 1024);
  g_ball.sim.y = kBallRestHeight;
  g_ball.target_frame = static_cast<std::uint8_t>(f0);
  p->chase_timer = static_cast<std::uint8_t>(st(16));
  contest_mode(p) = 5;
  return 1;
}

// Checks that the opponent is close enough to play for the same landing point, and makes sure his
// ball view is filled if so. The cursor must hold the landing point on entry. True means only that
// he is near, not that he gets there first.
bool opponent_contests_landing(MatchPlayer* p, std::int32_t contact_height) {
  const std::uint8_t id = opposing_active_id(p);
  if (id < 1 || id > 22) return false;
  MatchPlayer* o = player_if_any(id);
  if (o == nullptr || o == p) return false;
  if (dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z) >= kLandingNear1024Sq) return false;
  if (dist_sq_to_opposing_active(p) >= kOpponentNear512Sq) return false;
  const TargetCursor landing = save_target_cursor();
  // The search also writes the index and height, so they are kept and put back beside the saved
  // cursor.
  const std::int32_t index = g_ball.target_index, height = g_ball.target_height;
  if (!load_player_ball_view(o, o)) {
    find_ball_meeting_frame(o, o->top_speed, 0, kLandingExtraReach, contact_height);
    refresh_player_ball_view(o);
  }
  restore_target_cursor(landing);
  g_ball.target_index = index;
  g_ball.target_height = height;
  return true;
}

// For a contest at close quarters, puts the opponent's meeting point in the cursor and shifts it
// 32 units along the line from the player to the ball. Returns 0 if the two are too far apart, the
// opponent is off the ground or he is not on the ball's side.
int refine_contest_point(MatchPlayer* p) {
  if (dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z) > 1048576) return 0;
  const std::uint8_t aid = g_active_player_pair[(p->side & 1) ^ 1].active;
  MatchPlayer* a = &player_by_id(aid);
  const std::uint32_t d = dist_sq_to(p, a->id);
  if (d > 262144) return 0;
  if (a->y != 0.0f) return 0;
  const std::uint16_t b1 = bearing_to(p, a->id);
  const std::uint16_t ab = angle_to_point(p->x, p->z, pred_x(0), pred_z(0));
  if (gap(b1, ab) >= 64) return 0;
  const std::uint16_t at = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::uint32_t g1 = gap(ball_dir(), b1), g2 = gap(ball_dir(), at);
  const TargetCursor saved = save_target_cursor();
  // From 320 units on, the ball must not run across either line, and the opponent must be slow and
  // nearly in front of the ball.
  if (d > 102399 && ((g1 >= 33 && g1 <= 95) || a->speed > pace_limit(p, 6400) || (g2 >= 33 && g2 <= 95) ||
                     gap(ab, b1) >= 32))
    return 0;
  load_opponent_point(a, p, scale_by_ability(a, -576));
  if (p->own_goal_dist_sq > kOwnGoalNear4608Sq && g_ball.sim.y < -384.0f) {
    restore_target_cursor(saved);
    return 0;
  }
  // A reference into the player, so raising it below changes his stored reach. It is raised only
  // when the opponent is between him and a ball coming almost straight at him.
  std::int32_t& reach = p->action_param_a;
  if (gap(ab, b1) <= 32 && gap(ball_dir(), ab) >= 112 &&
      dist_sq_to(p, a->id) < dist_sq_int(p->x, p->z, pred_x(0), pred_z(0)) && p->action_state == kActRunToBall &&
      reach < scale_by_ability(p, 384))
    reach = scale_by_ability(p, 384);
  g_ball.sim.x += static_cast<float>(dir_step_x(ab, 32));
  g_ball.sim.z += static_cast<float>(dir_step_z(ab, 32));
  return 1;
}

// Builds the power of a touch played on the run, starting from his speed or a fatigue-limited
// floor, whichever is higher.
std::int32_t run_on_touch_power(const MatchPlayer* p) {
  std::int32_t v = p->speed > pace_limit(p, 4352) ? p->speed : pace_limit(p, 4352);
  const std::int32_t bs = g_ball.m.speed;
  const std::int32_t free_frames = static_cast<std::int32_t>(ball_free_frames());
  // A ball only just released adds power that fades out over 48 frames: after 8 of them it is
  // still 40 x 128 = 5120.
  if (g_ball_play.ball_controller == 0 && free_frames <= fr(48)) v += (48 - scale_by_sim_rate(free_frames)) * 128;
  v += bs / 64 - 512;
  const auto touch = static_cast<std::int32_t>(rescale_percent(ability(p, 108, 0), 40));
  const auto g = static_cast<std::int32_t>(gap(g_ball.m.direction, p->facing));
  // A ball overtaking him along his facing adds some of its own speed, and a good touch keeps that
  // smaller. At ball speed 8192 and gap 8, a successful roll adds 512 and a failed one 1024; from
  // gap 17 to 40 only a failed roll adds.
  if (bs > p->speed && g <= 40) {
    if (g <= 16) {
      v += match_random_chance(touch - 50) ? (24 - g) * bs / 256 : (40 - g) * bs / 256;
    } else if (!match_random_chance(touch - 50)) {
      v += (40 - g) * bs / 256;
    }
  }
  // The first touch on a ball played by someone else can go wrong when it is bouncing: vertical
  // speed 1600 adds 100 plus a random 0 to 199.
  if (newest_toucher() != p->id && !match_random_chance(touch)) {
    const auto e = static_cast<std::int32_t>(std::fabs(g_ball.m.vertical_speed));
    v += e / 16 + match_random_below(e / 8);
  }
  return v;
}

// Weighs a new chase point against the old one so that the player does not swing between them. The
// rules run in order and the first that applies decides, so moving one changes which cases reach
// the rest.
int accept_new_chase_target(MatchPlayer* p, std::uint16_t run_dir, std::uint32_t shift_sq, float old_x,
                            float old_z, float new_x, float new_z) {
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const std::uint32_t d_old = squared_distance(bx, bz, old_x, old_z);
  const std::uint32_t d_new = squared_distance(bx, bz, new_x, new_z);
  // 1. A stick-steered run takes every real shift.
  if (p->action_state == kActRunToBall && (pad_shift_x(p) != 0 || pad_shift_z(p) != 0) && shift_sq > 256) return 1;
  // 2.
  if (g_ball_play.landing_point_x != kNoPoint && shift_sq < 2048 && d_old < d_new &&
      ball_free_frames() > static_cast<float>(fr(50)))
    return 0;
  // 3.
  if (static_cast<std::int32_t>(old_x) == kNoPoint) return 1;
  // Bearings are taken only after the empty old point has been dealt with, as that one is no place
  // on the pitch.
  const std::uint16_t to_old = angle_to_point(p->x, p->z, old_x, old_z);
  const std::uint16_t to_new = angle_to_point(p->x, p->z, new_x, new_z);
  // 4. Running along the ball.
  if (gap(run_dir, ball_dir()) <= 32 && gap(p->facing, run_dir) <= 64) {
    if (p->speed <= pace_limit(p, 3328)) return 1;
    // Running along the ball at speed, he switches only if the new point is at least as well in
    // line with the ball's path.
    return gap(to_old, ball_dir()) >= gap(to_new, ball_dir()) ? 1 : 0;
  }
  // 5.
  if (p->action_state == kActGaugeKick && gap(run_dir, body_direction(p)) <= 32 && gap(p->facing, run_dir) <= 8) return 1;
  // 6.-9.
  if (shift_sq <= 16383) return 0;
  if (shift_sq > 65536 && gap(to_new, p->move_angle) <= 32 && g_ball.m.speed < pace_limit(p, 6400)) return 1;
  // A new point further from the ball than the old one is taken, as the ball is running on.
  if (d_old < d_new) return 1;
  // Only a shift beyond 1024 that does not lead away from the ball gets further. It then needs the
  // point more than 512 away, a marker within 2048 of it, the player facing it, and a run almost
  // straight against the ball.
  if (shift_sq <= 1048576) return 0;
  // 10.
  if (squared_distance(p->x, p->z, new_x, new_z) <= 262144u || marker_dist_sq(p, new_x, new_z) >= 4194304u) return 0;
  // 11.
  return gap(p->facing, to_new) <= 32 && gap(run_dir, ball_dir()) >= 120 ? 1 : 0;
}
