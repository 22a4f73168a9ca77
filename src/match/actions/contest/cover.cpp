// Action state 23: cover behind the challenger.
//
// While his side's active player closes the opponent down (state 22), a
// defender in state 23 takes a point between the ball and his own goal,
// runs there, holds it, and sprints back when the ball gets goal-side of
// him. One frame, in order:
//   1-3   challenge mode; on the ball: state 1; play stopped or the keeper
//         holds it: state 1 (live pad) or easing off
//   4     a controller takes him over: closing down, sub-state kept
//   5-8   the leave test: too many covers, nobody short of cover, a deep
//         role or a man-marking job send him back into shape (state 7),
//         unless his switch delay runs or he holds the hunt button as the
//         side's second active player
//   9     head look, contact mode, stamina
//   10-12 the cover point C: with the ball at a player's feet, his own
//         meeting point when he gets there well first, else the point at the
//         cover distance from the ball toward his goal (pulled inside the
//         goal line and toward the near post); with the ball loose, the
//         opposing active player's meeting point when he is nearer it than
//         anyone is to the aim point, else a point behind the ball or the
//         aim point of its flight
//   13-16 an opponent's forward run pulls C toward goal; a worthwhile hunt
//         takes over; the switch delay; the target point
//   17    the sub-state: 1 run to C, 2 hold C, 3 sprint back goal-side,
//         4 settle after the sprint
//   18    the receive and challenge starts and the meeting choice near the
//         ball
//
// Words of the action parameters: 3/4 the cover point (kept from frame to
// frame), 5 cleared at the start, 6 the arrival radius kept on arrival.
#include "match/core/match_shorthands.h"
#include "match/actions/contest/cover.h"
#include "match/actions/contest/closing_down.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/contest/contest_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/contest/contest_fields.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/contest/ball_hunt.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/contest/challenge_start.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/receive/receiver_local.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_services.h"
#include "match/motion/movement_routines.h"
#include "match/core/rule_event.h"

using namespace receiver_local;

namespace {

constexpr std::uint32_t kHuntButton = 0x40000;
// The cover point is kept this far inside the goal line on the axis; the
// limit widens by up to 384 toward |z| 2344.
constexpr std::int32_t kGoalLineLimitX = 12953;
constexpr std::int32_t kGoalLineLimitWidening = 384;
constexpr std::int32_t kGoalLineLimitWidthZ = 2344;
// Half the goal mouth plus a little: the near-post band of the cover point.
constexpr std::int32_t kNearPostZ = 1641;
// The forward coordinate from which the sprint back stops at the goal line.
constexpr float kSprintGoalLineX = 13209.0f;
constexpr std::int32_t kFarFlankZ = 9497;

using contest_fields::hold_frames;
using contest_fields::stay_frames;
using contest_fields::cover_x;
using contest_fields::cover_z;
using contest_fields::cleared_word;
using contest_fields::arrived_radius;
using contest_fields::action_factor;
using contest_fields::marking_target;

bool on_ball() { return g_ball_play.ball_owner != 0; }
std::uint16_t holder_goal_bearing() { return g_ball.ball_goal_angle; }
using match_shorthands::own_goal_x;
std::int32_t itrunc(float v) { return static_cast<std::int32_t>(v); }
using match_shorthands::dist_sq_to;
bool no_cover(const MatchPlayer* p) { return g_team_analysis.no_cover_flag[p->side & 1] != 0; }
bool other_open_run(const MatchPlayer* p) { return g_rule_event.open_lane[(p->side & 1) ^ 1] != 0; }
MatchPlayer* pair_player(std::uint8_t id) { return is_player_id(id) ? &player_by_id(id) : nullptr; }

struct Point {
  std::int32_t x = 0, z = 0;
};
Point trunc_point(float x, float z) { return {itrunc(x), itrunc(z)}; }
Point along(Point c, std::uint16_t g, std::int32_t v) { return {c.x + dir_step_x(g, v), c.z + dir_step_z(g, v)}; }
Point along(float x, float z, std::uint16_t g, std::int32_t v) {
  return trunc_point(x + static_cast<float>(dir_step_x(g, v)), z + static_cast<float>(dir_step_z(g, v)));
}
std::uint16_t angle_from(Point from, float x, float z) {
  return angle_to_point(static_cast<float>(from.x), static_cast<float>(from.z), x, z);
}

// The frame's values shared by the steps.
struct Frame {
  std::uint16_t look = 0;
  Point c;
  bool holdback = false;  // B
  bool meeting = false;   // mf
};

// His meeting point from his view, or a fresh search, in the cursor.
void load_own_point(MatchPlayer* p) {
  const int r = still_reacting_to_touch(p);
  if (!load_player_ball_view(p, p)) {
    player_ball_touch(p, p->top_speed * 9 / 10, r, 96, -256);
    refresh_player_ball_view(p);
  }
}

// Step 11: the ball at a player's feet. False when the frame ends here.
bool cover_point_on_ball(MatchPlayer* p, Frame& fr_) {
  load_own_point(p);
  const float tx = g_ball.sim.x, tz = g_ball.sim.z;
  const std::int32_t f0 = g_ball.target_frame;
  const std::int32_t fo = opponent_meeting_frame(p);
  fr_.holdback = p->wait_timer != 0 || static_cast<float>(reaction_delay_frames(p)) > ball_free_frames();
  std::int32_t d;
  switch (player_zone_code(p->id)) {
    case 5: d = 1024; break;
    case 3:
    case 4: d = play_deep_own_8729(p) ? std::clamp<std::int32_t>(static_cast<std::int32_t>(p->ball_dist), 512, 1365)
                                      : 2048; break;
    default: d = (carrier_lane_clear() || g_team_analysis.attack_alert) ? 1365 : 2048; break;
  }
  const MatchPlayer* x = pair_player(g_ball_play.ball_owner);
  d = std::max(d, goal_side_cover_distance(p, x, 72));
  const std::uint16_t a2 = angle_to_point(pred_x(st(8)), pred_z(st(8)), own_goal_x(p), 0.0f);
  if ((!fr_.holdback && f0 + st(16) < fo) ||
      (f0 + st(2) < fo && gap(p->move_angle, angle_to_point(p->x, p->z, tx, tz)) <= 32)) {
    fr_.c = trunc_point(tx, tz);
    if (p->own_goal_dist_sq <= 9437184u && !ball_point_contested(p, 16, 200704)) {
      p->return_state = 10;
      if (resume_interrupted_action(p)) return false;
    } else {
      p->return_state = kNoActionState;
    }
    return true;
  }
  fr_.c = along(pred_x(0), pred_z(0), a2, d);
  const MatchPlayer* m = pair_player(g_active_player_pair[p->side & 1].active);
  if (m && dist_sq_int(m->x, m->z, static_cast<float>(fr_.c.x), static_cast<float>(fr_.c.z)) <= 409600u) {
    d += 384;
    fr_.c = along(pred_x(0), pred_z(0), a2, d);
  }
  const float share = std::min(100.0f, static_cast<float>(std::abs(fr_.c.z)) * 100.0f /
                                           static_cast<float>(kGoalLineLimitWidthZ));
  const std::int32_t w = itrunc(blend_percent(0.0f, static_cast<float>(kGoalLineLimitWidening), share));
  if (std::abs(fr_.c.x) > kGoalLineLimitX + w) fr_.c.x = (fr_.c.x < 0 ? -1 : 1) * (kGoalLineLimitX + w);
  if (m && angle_distance(body_direction(p), a2) < 0x5000 && std::abs(fr_.c.z) < kNearPostZ &&
      std::abs(itrunc(m->z)) > std::abs(itrunc(p->z))) {
    const float post = fr_.c.z < 0 ? -static_cast<float>(kNearPostZ) : static_cast<float>(kNearPostZ);
    fr_.c.z = itrunc(blend_tenths(static_cast<float>(fr_.c.z), post, 5.0f));
  }
  return true;
}

// Step 12: a loose ball.
void cover_point_loose(MatchPlayer* p, Frame& fr_) {
  fr_.holdback = update_ball_claim(p) == 0;
  const float s = side_sign_of(p);
  // The point the pass in flight aims at (the set-piece aim point is
  // 'none' in open play).
  const float ax = static_cast<float>(g_pass_aim_point.aim_point_x);
  const float az = static_cast<float>(g_pass_aim_point.aim_point_z);
  if (ball_state() == 1 && !fr_.holdback) {
    load_own_point(p);
    opponent_meeting_frame(p);
    const float ox = g_ball.sim.x, oz = g_ball.sim.z;
    const std::uint32_t d1 = dist_sq_int(p->x, p->z, ox, oz);
    const MatchPlayer* m = pair_player(g_active_player_pair[p->side & 1].active);
    const std::uint64_t near = static_cast<std::uint64_t>(d1) + 65536u;
    if (near < dist_sq_int(p->x, p->z, ax, az) && (!m || near < dist_sq_int(m->x, m->z, ax, az))) {
      fr_.meeting = true;
      fr_.c = trunc_point(ox, oz);
      const MatchPlayer* o = pair_player(g_active_player_pair[(p->side & 1) ^ 1].active);
      if (o && std::abs(fr_.c.z) > std::abs(itrunc(p->z)) && p->ball_dist_sq > o->ball_dist_sq &&
          s * p->x > s * o->x + 256.0f)
        fr_.c.z = itrunc(p->z);
      cover_x(p) = fr_.c.x;
      cover_z(p) = fr_.c.z;
      return;
    }
  }
  Point c;
  if (ball_state() == 1 && ball_flight_frames_left() >= 2 && ball_speed() > 8192) {
    c = trunc_point(ax, az);
  } else {
    c = trunc_point(pred_x(st(8)), pred_z(st(8)));
  }
  const bool wide_mode = challenge_mode(p) == 9;
  const std::uint16_t a = wide_mode ? angle_from(c, -kBoxLineX * s, static_cast<float>(itrunc(3.0f * static_cast<float>(c.z) / 4.0f)))
                                    : angle_from(c, own_goal_x(p), 0.0f);
  std::int32_t e;
  if (s * static_cast<float>(c.x) >= -kBoxLineX) {
    e = 2048;
  } else if (static_cast<float>(std::abs(c.z)) > kBoxHalfWidth) {
    e = wide_mode ? kFarFlankZ - std::abs(c.z) : (itrunc(kTouchLineZ) - std::abs(c.z)) / 2 + 768;
  } else {
    e = 768;
  }
  fr_.c = along(c, a, e);
}

// Sub-state 1: run to the cover point.
void run_to_cover(MatchPlayer* p, const Frame& f, std::uint16_t a, std::int32_t dp, std::uint32_t g_hl) {
  if (f.holdback) {
    move_toward_target_point(p);
    return;
  }
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    locomotion_mode(p) = static_cast<std::int16_t>(use_steered_cover_run(p, dp, g_hl) ? 4 : 1);
  }
  const std::int32_t r = arrival_radius(p);
  if (ball_within_motion_reach(p, dp, r)) {
    hold_frames(p) = static_cast<std::uint8_t>(st(12));
    arrived_radius(p) = r;
    p->sub_state = sub_code(CoverStep::kHoldCover);
    return;
  }
  if ((p->control_kind == 0 || match_level() >= 2) && gap(p->move_angle, a) <= 32) {
    const std::int32_t g = static_cast<std::int32_t>(g_hl);
    const std::int32_t q = (!no_cover(p) && !other_open_run(p)) ? 1 : 0;
    if (dp > 4 * g * q + 768 && g <= 96 &&
        (dp >= 4 * g + 1024 || q == 0 || g <= 32 || (on_ball() && no_cover(p))))
      p->sub_state = sub_code(CoverStep::kSprintBack);
    if (f.meeting) {
      const std::int32_t k = (p->control_kind == 0 ? 32 : reaction_frames_for_level(match_level())) +
                             p->speed_cap - challenge_skill_tenths(p);
      const std::int32_t v = k <= 32 ? st(k < 0 ? 0 : k) : fr(k);
      if (static_cast<float>(v) <= ball_free_frames()) p->sub_state = sub_code(CoverStep::kSprintBack);
    }
  }
  const std::uint16_t m = motion_of(p);
  if (p->sub_state == sub_code(CoverStep::kRunToCover) || (m != 17 && m != 190)) {
    const std::int32_t v = static_cast<std::int32_t>(static_cast<float>(dp) * sim_rate_factor());
    if (!carrier_speed_under_pressure(p, a, v)) {
      if (locomotion_mode(p) == 4) steer_player_motion(p, a, f.look, v, dp);
      else update_locomotion_turning(p, a, f.look, v, dp);
    }
  } else {
    g_ball.sim.x = static_cast<float>(f.c.x);
    g_ball.sim.z = static_cast<float>(f.c.z);
    approach_ball_step(p, p->top_speed, 1, 0);
  }
}

// Sub-state 2: hold the cover point.
void hold_cover(MatchPlayer* p, const Frame& f, std::int32_t dp) {
  if (hold_frames(p) != 0) --hold_frames(p);
  const bool turned = hold_and_turn_to_ball(p, f.look, 302) != 0;
  if ((turned || p->speed < 1024) && hold_frames(p) == 0 &&
      dp > arrived_radius(p) - static_cast<std::int32_t>(press_margin(p)) + 64 && !f.holdback)
    p->sub_state = sub_code(CoverStep::kRunToCover);
}

// Sub-state 3: sprint back goal-side.
void sprint_back(MatchPlayer* p, Frame& f, std::uint16_t a, std::int32_t dp, std::uint32_t g_hl) {
  change_player_stamina(p, -200);
  g_ball.sim.x = static_cast<float>(f.c.x);
  const float z16 = pred_z(st(16));
  if (approach_timer(p) == 0) {
    approach_timer(p) = 16;
    locomotion_mode(p) = 0;
    if (on_ball() && std::abs(itrunc(p->z - z16)) < 768 && std::abs(itrunc(static_cast<float>(f.c.z) - z16)) < 768 &&
        std::abs(itrunc(z16)) < 7705 && gap(body_direction(p), a) >= 80 && gap(f.look, a) <= 40)
      locomotion_mode(p) = 128;
  }
  if (locomotion_mode(p) == 128) f.c.z = p->z < z16 ? itrunc(z16 - 384.0f) : itrunc(z16 + 384.0f);
  g_ball.sim.z = static_cast<float>(f.c.z);
  approach_ball_step(p, p->top_speed, 1, 0);
  const float s = side_sign_of(p);
  if (dp < 512 ||
      (dp < 1024 && (g_hl >= 104 || gap(p->facing, f.look) >= 88 || s * p->x >= kSprintGoalLineX))) {
    locomotion_mode(p) = 0;
    approach_timer(p) = 0;
    p->sub_state = sub_code(CoverStep::kSettle);
    p->wait_timer = static_cast<std::uint8_t>(st(4));
  }
}

// Sub-state 4: settle after the sprint.
void settle(MatchPlayer* p, const Frame& f) {
  g_ball.sim.x = static_cast<float>(f.c.x);
  g_ball.sim.z = static_cast<float>(f.c.z);
  approach_ball_step(p, p->top_speed, 0, 0);
  if (p->wait_timer == 0 || side_sign_of(p) * p->x >= kSprintGoalLineX) p->sub_state = sub_code(CoverStep::kRunToCover);
}

// Steps 5-8: false when he leaves for state 7.
bool stays_in_cover(MatchPlayer* p) {
  const int side = p->side & 1;
  const std::uint8_t m2 = g_active_player_pair[side].second;
  const int covers = count_side_players_in_state(side, kActCover);
  bool leave = covers >= 3;
  if (stay_frames(p) == 0) {
    if (!no_cover(p) || (player_zone_code(p->id) == 4 && !other_open_run(p))) leave = true;
    const MatchPlayer* q = pair_player(m2);
    if (q && p->id != m2 && (covers >= 2 || q->action_state == kActBallHuntJoined)) {
      const float s = side_sign_of(p);
      if (dist_sq_to(p, m2) < 1638400u || (s * q->x < s * p->x && s * q->x < s * g_ball.m.x)) leave = true;
    }
  }
  if (p->role >= 17 || marking_target(p) != 0) leave = true;
  if (switch_delay_of(p) == 0 && leave) {
    if ((p->command_bits & kHuntButton) && p->id == m2 && (!on_ball() || meeting_fields::ball_from_opponents(p))) return true;
    set_target_clamped(p, p->x + p->vx * static_cast<float>(st(32)), p->z + p->vz * static_cast<float>(st(32)));
    enter_state(p, kActMoveToTarget, kSubEntry);
    return false;
  }
  if (stay_frames(p) != 0) --stay_frames(p);
  return true;
}

}  // namespace

int cover_runner_point(MatchPlayer* p) {
  const std::uint8_t first = opponent_first_id(p->id);
  for (int i = 0; i < 11; ++i) {
    const MatchPlayer* q = pair_player(static_cast<std::uint8_t>(first + i));
    if (!q || q->action_state != kActKickRun || (q->sub_state != sub_code(KickRunStep::kFollowCapped) && q->sub_state != sub_code(KickRunStep::kFollowRun))) continue;
    const float kx = q->x + static_cast<float>(dir_step_x(q->wanted_angle, 2048));
    const float kz = q->z + static_cast<float>(dir_step_z(q->wanted_angle, 2048));
    const float gx = own_goal_x(p);
    if (trunc_dist(kx, kz, gx, 0.0f) < trunc_dist(g_ball.sim.x, g_ball.sim.z, gx, 0.0f)) {
      g_ball.sim.x = kx;
      g_ball.sim.z = kz;
      return 1;
    }
    return 0;
  }
  return 0;
}

bool use_steered_cover_run(MatchPlayer* p, std::int32_t d, std::uint32_t g) {
  if (d < 320) return true;
  if (!on_ball() && gap(p->ball_angle, ball_dir()) >= 104 && ball_speed() > 12288 &&
      dist_sq_int(p->x, p->z, pred_x(0), pred_z(0)) < 1048576u)
    return true;
  if (g >= 120 || (d < 512 && g >= 112) || (locomotion_mode(p) == 4 && g >= 104 && d < 576)) return true;
  return player_zone_code(p->id) == 5 && d < 576 && g >= 80 && gap(p->facing, body_direction(p)) < 64 &&
         gap(p->move_angle, body_direction(p)) > 64;
}

void player_state_23_update(MatchPlayer* p) {
  // 1-3.
  update_challenge_mode(p);
  if (leave_when_won_or_stopped(p)) return;
  // 4.
  if (p->control_kind == 0 && is_pad_controlled(p)) {
    p->action_state = kActCloseDown;
    stay_frames(p) = static_cast<std::uint8_t>(st(16));
    return;
  }
  // 5-8.
  if (!stays_in_cover(p)) return;
  // 9.
  set_head_look_mode(p, 1);
  p->collision_class = 2;
  change_player_stamina(p, -100);
  Frame f;
  f.look = p->ball_angle;
  // 10-12.
  if (on_ball()) {
    if (!cover_point_on_ball(p, f)) return;
  } else {
    cover_point_loose(p, f);
  }
  // 13.
  g_ball.sim.x = static_cast<float>(f.c.x);
  g_ball.sim.z = static_cast<float>(f.c.z);
  const std::int32_t dp = trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::uint32_t g_hl = gap(holder_goal_bearing(), f.look);
  // 14.
  if (cover_runner_point(p)) {
    f.c = trunc_point(g_ball.sim.x, g_ball.sim.z);
  } else if (!f.holdback && g_hl >= 112 && ball_hunt_worthwhile(p)) {
    enter_state(p, kActBallHunt, kSubEntry);
    return;
  }
  // 15.
  const MatchPlayer* m = pair_player(g_active_player_pair[p->side & 1].active);
  if (!on_ball()) {
    if (meeting_fields::ball_from_opponents(p) && ball_state() == 1 && ball_free_frames() <= static_cast<float>(st(32)) && m &&
        m != p && p->ball_dist_sq > m->ball_dist_sq &&
        gap(f.look, angle_to_point(pred_x(0), pred_z(0), own_goal_x(p), 0.0f)) <= 112)
      set_switch_delay(p, 2);
  } else if (!meeting_fields::ball_from_opponents(p)) {
    f.c = {cover_x(p), cover_z(p)};
  }
  // 16.
  set_target_clamped(p, static_cast<float>(f.c.x), static_cast<float>(f.c.z));
  const std::uint16_t a = angle_to_point(p->x, p->z, static_cast<float>(f.c.x), static_cast<float>(f.c.z));
  cover_x(p) = f.c.x;
  cover_z(p) = f.c.z;
  // 17.
  if (p->sub_state == kSubEntry || p->sub_state > sub_code(CoverStep::kSettle)) {
    p->chase_timer = 0;
    p->return_state = kNoActionState;
    p->receiver = 0;
    cover_x(p) = itrunc(p->x + p->vx * static_cast<float>(st(32)));
    cover_z(p) = itrunc(p->z + p->vz * static_cast<float>(st(32)));
    cleared_word(p) = 0;
    hold_frames(p) = 0;
    stay_frames(p) = 0;
    action_factor(p) = 0;
    p->sub_state = sub_code(CoverStep::kRunToCover);
  }
  switch (p->sub_state) {
    case 1: run_to_cover(p, f, a, dp, g_hl); break;
    case 2: hold_cover(p, f, dp); break;
    case 3: sprint_back(p, f, a, dp, g_hl); break;
    default: settle(p, f); break;
  }
  // 18.
  if (try_start_receive_action(p, f.look) || try_start_challenge(p) || on_ball()) return;
  if (dist_sq_int(p->x, p->z, pred_x(st(4)), pred_z(st(4))) <= 262144u) {
    p->wanted_angle = p->facing;
    ball_meeting_choice(p);
  }
}
