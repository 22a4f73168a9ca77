// Action states 36 and 37: going up for a high ball (see jump_plan.h).
//
//   0  entry: the reach he jumps to (48 lower for all but his side's active
//      player), where the ball comes down to it, and the hand-overs: the
//      ease-off behind his own goal line, the clearance form (37) near his
//      goal, the volley states (38, 40) when the ball will come lower at a
//      point he reaches first
//   1  runs in under the ball and plans: gives up after a touch, with a
//      player on the ball or the ball off the pitch, or to a team-mate better
//      placed; volleys a ball that will not be high enough; else plans the
//      jump (try_start_jump_for_ball) or runs on under the ball
//   3  the jumping motion runs; the ball is played at the contact frame, or
//      earlier when the head will come no nearer, never high in the goal
//      mouth
//   4  in the air: the offside watch, a late contact, the stumble on landing
//   5  on the ground: the clash with the opponent who went up with him, the
//      motion played out
//
// The jump reach is kept in action word 0 from the end of sub-state 0; the
// wait timer holds the head-look pause after the jump and, on the way out
// to state 1, the wait there.

#include <algorithm>
#include <cmath>

#include "match/actions/contest/blocking.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/kick/jump_plan.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using kick_fields::ball_near_flag;
using kick_fields::contact_frame;
using kick_fields::jump_reach;
using kick_fields::kick_request;
using kick_fields::offside_watch_pending;
using kick_fields::play_angle;
using kick_fields::power_kind;
using receive_fields::mirror_of;

namespace {

constexpr std::uint16_t kSubRunIn = 1;
constexpr std::uint16_t kSubInAir = 4;
constexpr std::uint16_t kSubLanding = 5;

// The reach of a jumping head, and the lift of the reach by which his side's
// active player reckons higher than his team-mates.
constexpr std::int32_t kJumpReachBase = -544;
constexpr std::int32_t kMatesReachDrop = 48;
constexpr std::int32_t kVolleyReach = -419;
constexpr std::int32_t kRunInContact = -576;

constexpr float kDeepInOwnHalf = -13593.0f;
constexpr float kCloseToOwnGoal = -7705.0f;
constexpr float kOwnGoalLineBand = -12953.0f;
constexpr float kAtGoalLineX = 13337.0f;
constexpr float kHighBehindLine = -768.0f;
// How deep toward his own goal a clearance runs in rather than jumps: as far
// along x as the touch line lies from the middle.
constexpr float kDeepToOwnGoal = kTouchLineZ;
constexpr std::uint32_t kGapBallComing = 95;
// How far ahead, in frames of 60 Hz, the run in under the ball looks for
// the ball coming low enough to volley: 17 less 4.
constexpr std::int32_t kLateVolleyLook = 17 - 4;

constexpr std::uint32_t sq(std::uint32_t d) { return d * d; }

float dist_to(const MatchPlayer* p, float x, float z) {
  return std::sqrt(static_cast<float>(dist_sq_int(p->x, p->z, x, z)));
}
std::uint8_t side_active(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].active; }
bool is_side_active(const MatchPlayer* p) { return side_active(p) == p->id; }
// His side's active player when that is another player.
MatchPlayer* active_mate(const MatchPlayer* p) {
  const std::uint8_t id = side_active(p);
  return is_player_id(id) && id != p->id ? player_if_any(id) : nullptr;
}
std::int32_t own_reach(const MatchPlayer* p) { return scale_by_ability(p, kJumpReachBase); }
// x of a point measured from the centre line toward his own goal (negative
// toward it).
float toward_own_goal(const MatchPlayer* p, float x) { return side_sign_of(p) * x; }

// Gives the ball up to state 1, with the wait there.
void give_up(MatchPlayer* p) {
  p->wait_timer = static_cast<std::uint8_t>(st(8));
  enter_state(p, kActRunWithBall, kSubEntry);
}
// Leaves the ball to his active team-mate.
void leave_to_mate(MatchPlayer* p) {
  enter_state(p, kActRunWithBall, kSubEntry);
  if (MatchPlayer* m = active_mate(p)) active_player_ball_check(m, 0);
}
// The receiver of the play: none for a clearance, else the volley's choice;
// a computer player keeps his previous one when none is found.
void choose_receiver(MatchPlayer* p) {
  if (clearance_situation(p)) {
    p->receiver = 0;
    return;
  }
  const std::uint8_t before = p->receiver;
  const std::uint8_t r = choose_volley_receiver(p);
  p->receiver = (p->control_kind != 0 && (r == 0 || r == 255)) ? before : r;
}

void entry(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  kick_fields::ball_contact_mode(p) = 1;
  p->wait_timer = 0;
  const std::int32_t reach = is_side_active(p) ? own_reach(p) : own_reach(p) + kMatesReachDrop;
  power_kind(p) = match_random_spread(50);
  offside_watch_pending(p) = 0;
  const int g = predict_ball_path(static_cast<float>(reach), 0);
  const float px = g_ball.sim.x, pz = g_ball.sim.z, py = g_ball.sim.y;
  const float I = toward_own_goal(p, px);
  // The ball drops behind his own goal line high, with him at the line.
  if (I <= -kGoalLineX && py <= kHighBehindLine && toward_own_goal(p, p->x) <= kOwnGoalLineBand) {
    move_toward_target_point(p);
    enter_state(p, kActEaseOff, kSubEntry);
    if (p->speed >= pace_limit(p, 4352) && gap(p->facing, p->move_angle) <= 16) {
      start_motion(p, 36, 0);
      p->sub_state = sub_code(EaseOffStep::kStopMotion);
    }
    return;
  }
  const std::uint32_t opp_sq = dist_sq_to_opposing_active(p);
  if (((I < -kBoxLineX && std::fabs(p->z) < kBoxHalfWidth) ||
       (p->control_kind != 0 && I < kCloseToOwnGoal && opp_sq < sq(2048))) &&
      opp_sq < sq(4096))
    p->action_state = kActJumpClear;
  const int e12 = st(12);
  ball_near_flag(p) = dist_sq_int(p->x, p->z, pred_x(e12), pred_z(e12)) < sq(2048) &&
                      gap(p->ball_angle, ball_dir()) > kGapBallComing;
  const float rf = sim_rate_factor();
  const float G = g > st(8) ? dist_to(p, px, pz) * rf / static_cast<float>(g) : 0.0f;
  // The ball will come lower at a point he reaches first: the volley.
  if (I >= kDeepInOwnHalf &&
      (std::fabs(pz) > kBoxHalfWidth || I > -kBoxLineX || static_cast<float>(p->top_speed + 1024) < G)) {
    const int n = std::max(predict_ball_path(static_cast<float>(scale_by_ability(p, kVolleyReach) - 96), 0), 1);
    const float p2x = g_ball.sim.x, p2z = g_ball.sim.z;
    const float s = dist_to(p, p2x, p2z) * rf / static_cast<float>(n);
    // The opponent who will be at that point first: the man nearest it, not
    // one of those near the ball now, who for a long ball stand by the kick.
    const MatchPlayer* q = opposing_nearest_to_point(p, p2x, p2z);
    bool first = q == nullptr;
    if (q != nullptr) {
      const float q_frames = dist_to(q, px, pz) * rf / static_cast<float>(std::max(q->top_speed, 1));
      // His lead over the opponent is 16 logic frames at either rate.
      first = static_cast<float>(g + 16) < q_frames &&
              (s < static_cast<float>(p->top_speed - 512) ||
               dist_sq_int(p->x, p->z, p2x, p2z) < dist_sq_int(p->x, p->z, px, pz)) &&
              (g_ball.state == kBallDeflected || dist_sq_int(q->x, q->z, px, pz) > sq(1536));
    }
    if ((s < G || s < static_cast<float>(pace_limit(p, 5376))) && (static_cast<float>(p->top_speed) < G || first)) {
      enter_state(p, p->action_state == kActJumpClear ? kActVolleyClear : kActVolley, kSubEntry);
      target_predicted_position(p);
      move_toward_target_point(p);
      return;
    }
  }
  jump_reach(p) = own_reach(p);
  clear_player_ball_view(p);
  p->sub_state = kSubRunIn;
}

// Plans the jump (or a volley of a ball that will not be high enough), else
// runs on under the ball; b is the height of the ball 16 motion frames on.
void plan(MatchPlayer* p, float b) {
  choose_receiver(p);
  const std::uint16_t d = clearance_direction(p, long_kick_direction(p));
  play_angle(p) = d;
  const auto reach = static_cast<float>(jump_reach(p));
  if (!(b <= reach - 96.0f) && (try_start_short_volley(p, d, false) || try_start_volley(p, d, false))) return;
  if (try_start_jump_for_ball(p, g_motion_table.base_rate)) return;
  const int n = std::max(predict_ball_path(static_cast<float>(scale_by_ability(p, kVolleyReach) - 96), 0), 1);
  const float need = dist_to(p, g_ball.sim.x, g_ball.sim.z) * sim_rate_factor() / static_cast<float>(n);
  // The hand-over to the first-time kick asks for the volleyed clearance
  // (40), which a jumping player never is: he runs on under the ball.
  if (p->action_state == kActVolleyClear && std::fabs(p->z) < kBoxHalfWidth && need > static_cast<float>(pace_limit(p, 6400)) &&
      toward_own_goal(p, p->x) < -kDeepToOwnGoal) {
    kick_request(p) = 1;
    enter_state(p, kActFirstTimeKick, sub_code(FirstTimeKickStep::kChaseSetUp));
    return;
  }
  const std::uint8_t state = p->action_state;
  run_to_ball_step(p, 0.0f, 0.0f, 7, jump_reach(p));
  if (p->action_state != state) return;
  // The ball 13 frames of 60 Hz on, scaled to this rate once (taking the
  // 4 off after scaling the 17 looked a frame farther ahead at 50 Hz).
  const float later = pred_y(fr(kLateVolleyLook));
  if (clearance_situation(p) && later < static_cast<float>(128 + own_reach(p))) return;
  if (g_ball.m.vertical_speed >= 0.0f && later >= static_cast<float>(kMatesReachDrop + own_reach(p))) {
    if (state == kActJumpPlay) enter_state(p, kActVolley, sub_code(VolleyStep::kFromJump));
    else enter_state(p, kActVolleyClear, kSubEntry);
  }
}

void run_in(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  kick_fields::ball_contact_mode(p) = 1;
  if (ball_free_frames() == 1.0f || someone_in_possession() || std::fabs(g_ball.m.x) >= kGoalLineX ||
      std::fabs(g_ball.m.z) >= kTouchLineZ) {
    give_up(p);
    return;
  }
  if (clearance_situation(p) && try_start_receive_action(p, p->ball_angle) != 0) return;
  const int f10 = fr(10);
  const float b10x = pred_x(f10), b10y = pred_y(f10), b10z = pred_z(f10);
  const std::uint32_t b10_sq = dist_sq_int(p->x, p->z, b10x, b10z);
  if (b10_sq < sq(384) && ball_meeting_choice(p) != 0) return;
  if (b10_sq < sq(512) || std::fabs(b10x) > kAtGoalLineX) {
    if (std::fabs(b10x) > kAtGoalLineX) p->wait_timer = 10;
    choose_receiver(p);
    const std::uint16_t d = long_kick_direction(p);
    play_angle(p) = d;
    if (try_start_short_volley(p, d, false)) return;
  }
  const auto reach = static_cast<float>(jump_reach(p));
  // A team-mate better placed for where the ball comes down to the reach.
  MatchPlayer* mate = active_mate(p);
  if (g_ball.m.vertical_speed > 0.0f && b10y >= reach && !is_keeper_id(p->id) && !is_side_active(p) &&
      b10_sq > sq(512) && mate != nullptr && dist_sq_to_opposing_active(p) >= sq(320)) {
    predict_ball_path(reach, 0);
    const float dx = g_ball.sim.x, dz = g_ball.sim.z;
    const MatchPlayer* opp = player_if_any(opposing_active_id(p));
    const std::uint32_t mate_to_point = dist_sq_int(mate->x, mate->z, dx, dz);
    const std::uint32_t me_to_point = dist_sq_int(p->x, p->z, dx, dz);
    const std::uint32_t mate_sq = dist_sq_int(p->x, p->z, mate->x, mate->z);
    const bool opp_far = opp == nullptr || dist_sq_int(opp->x, opp->z, dx, dz) > sq(576);
    const bool opp_nearer_mate = opp != nullptr && dist_sq_int(opp->x, opp->z, mate->x, mate->z) <
                                                       dist_sq_int(opp->x, opp->z, p->x, p->z);
    if ((mate_to_point < sq(768) || opp_far) &&
        (mate_sq < sq(256) || (mate_sq < sq(1024) && opp_nearer_mate && mate_to_point < me_to_point))) {
      leave_to_mate(p);
      return;
    }
  }
  const int fb = frames_to_cover(16.0f, g_motion_table.base_rate);
  const float bx = pred_x(fb), by = pred_y(fb), bz = pred_z(fb);
  const std::uint32_t b_sq = dist_sq_int(p->x, p->z, bx, bz);
  if (by < reach - 256.0f || (by < reach - 32.0f && b_sq >= sq(768))) {
    run_to_ball_step(p, 0.0f, 0.0f, 7, scale_by_ability(p, kRunInContact));
    return;
  }
  if (is_side_active(p) || dist_sq_to_opposing_active(p) < sq(512) || b_sq < sq(512) || mate == nullptr ||
      dist_sq_int(p->x, p->z, mate->x, mate->z) > sq(320)) {
    plan(p, by);
    return;
  }
  leave_to_mate(p);
}

// A ball high in the goal mouth, under the bar and between the posts, is
// the keeper's: a jumping player never plays it.
bool ball_high_in_goal_mouth() {
  return std::fabs(g_ball.m.x) > 13320.0f && std::fabs(g_ball.m.z) <= 1024.0f && g_ball.m.y <= -592.0f;
}

// Once played, the ball is not played again in the same jump.
bool just_played(const MatchPlayer* p) {
  return newest_toucher() == p->id && ball_free_frames() <= static_cast<float>(st(2));
}

void jump_running(MatchPlayer* p) {
  set_head_look_mode(p, 0);
  dribble_touch_with_reach(p, -640);
  turn_facing_to_wanted(p, p->turn_step);
  p->y = std::min(p->y + p->vy / sim_rate_factor(), 0.0f);
  motion_contact_point(p, motion_of(p), static_cast<int>(std::lround(motion_frame_of(p))), p->facing,
                       static_cast<std::uint8_t>(mirror_of(p)));
  const std::int32_t E = contact_gap_to_ball(p);
  const std::int32_t D = contact_gap_ahead(p);
  const MotionPlayer* mp = mp_of(p);
  const bool at_contact = mp != nullptr && motion_at_frame(mp, contact_frame(p));
  const bool at_key = at_contact || at_motion_key_frame(p);
  if (motion_frame_of(p) >= 12.0f && !just_played(p) &&
      (at_contact || (E < 96 && E < D) || (dist_sq_to_opposing_active(p) < sq(288) && E < 64 && D > 24)) &&
      !ball_high_in_goal_mouth() && ball_play_allowed(p, 1, 1))
    execute_volley(p);
  if (p->action_state != kActJumpPlay && p->action_state != kActJumpClear) return;
  if (at_key) {
    set_landing_speed(p);
    p->wait_timer = static_cast<std::uint8_t>(st(8));
    p->sub_state = kSubInAir;
    if (is_side_active(p)) active_player_ball_check(p, 0);
  }
}

void in_air(MatchPlayer* p) {
  if (p->wait_timer == 0) set_head_look_mode(p, 1);
  post_kick_offside_watch(p);
  const std::uint16_t m = motion_of(p);
  if (at_motion_frame(p, 17) && !just_played(p) && !ball_high_in_goal_mouth() && ball_play_allowed(p, 1, 1)) execute_volley(p);
  if (p->action_state != kActJumpPlay && p->action_state != kActJumpClear) return;
  if (at_motion_frame(p, 18) && offside_watch_pending(p) == 0 && jump_landing_stumble(p)) return;
  if (is(m, {120, 125, 133, 134, 135, 136, 138, 139})) {
    player_motion_update(p);
  } else if (m == 130) {
    p->turn_step = 546;
    p->facing = static_cast<std::uint16_t>(mirror_of(p) ? p->facing - 546 : p->facing + 546);
  } else if (!is(m, {142, 143, 571})) {
    turn_facing_to_wanted(p, 512);
  }
  // The body comes down to the ground and no further.
  p->y = std::min(p->y - p->vy, 0.0f);
  p->speed = p->speed * 99 / 100;
  if (motion_frame_of(p) >= static_cast<float>(motion_window_end(m)) || motion_done(p)) {
    p->sub_state = kSubLanding;
    p->y = 0.0f;
    p->speed = p->speed * 95 / 100;
    p->move_speed = p->move_speed * 95 / 100;
  }
  g_ball.sim.x = p->x;
  g_ball.sim.z = p->z;
  update_active_pair(p);
}

void landing(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  if (MotionPlayer* mp = mp_of(p))
    mp->rate = g_motion_table.base_rate * static_cast<float>(100 + match_random_spread(30)) / 100.0f;
  if (air_kick_landing_reaction(p)) landing_contest(p);
  if (p->action_state != kActJumpPlay && p->action_state != kActJumpClear) return;
  const std::uint16_t m = motion_of(p);
  const auto back_off = [p](std::uint16_t move) {
    p->move_angle = move;
    approach_speed(p, 2048, 16);
    chase_after_kick(p);
  };
  if (is(m, {120, 125, 133, 134, 135, 138, 139})) {
    if (chase_after_kick(p)) return;
    player_motion_update(p);
  } else if (is(m, {143, 145, 147, 571, 613})) {
    if (chase_after_kick(p)) return;
    player_motion_step(p);
  } else if (is(m, {123, 124, 137, 140, 142, 149})) {
    player_motion_step(p);
  } else if (m == 146) {
    if (gap(p->facing, p->move_angle) <= 64) p->speed = 0;
    back_off(static_cast<std::uint16_t>(p->facing + 0x8000));
  } else if (m == 148) {
    back_off(static_cast<std::uint16_t>(mirror_of(p) ? p->facing - 51200 : p->facing - 0x3800));
  } else {
    reduce_player_speed(p, 512);
  }
  if (p->action_state != kActJumpPlay && p->action_state != kActJumpClear) return;
  if (finish_motion_and_resume(p)) return;
  dribble_touch_with_reach(p, -640);
  update_active_pair(p);
}

}  // namespace

void player_state_36_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case kSubEntry:
      entry(p);
      if (p->sub_state != kSubRunIn || (p->action_state != kActJumpPlay && p->action_state != kActJumpClear)) break;
      [[fallthrough]];
    case kSubRunIn: run_in(p); break;
    case kSubKickMotionRunning: jump_running(p); break;
    case kSubInAir: in_air(p); break;
    case kSubLanding: landing(p); break;
    default: break;
  }
  keep_player_off_goal_frame(p);
}
