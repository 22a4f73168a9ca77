// Action states 38, 39 and 40: the volley of an arriving ball (see
// volley_kick.h).
//
//   0, 16  entry: the ball-near flag and the pending offside watch are set
//   1      waits for the ball and runs toward where it comes down; gives up
//          after a touch by another, after four seconds or when the run is
//          blocked; goes on to plan once the ball is close enough
//   2      plans the kick motion (try_start_volley), else runs on, meets
//          the ball another way or lets it go
//   3      the kick motion runs; the kick fires at the contact frame or
//          earlier when the foot will come no nearer
//   4      the motion plays out; the offside watch and the chasers are set
#include "match/actions/kick/volley_kick.h"

#include <algorithm>
#include <cmath>

#include "match/actions/carry/running_touches.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/contest/body_move.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/kick/clearance_kick.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/kick/volley_states.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/receive_fields.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/offside.h"
#include "match/core/pitch_zones.h"
#include "match/core/team_data.h"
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
using kick_fields::kept_speed;
using kick_fields::offside_watch_pending;
using kick_fields::play_angle;
using kick_fields::wait_count;
using receive_fields::mirror_of;

namespace {

// These limits are stored as squares because the distances they are tested against are squared
// too, so no root is needed. The largest, 3072 squared, is 9,437,184 and fits easily in 32 bits.
constexpr std::uint32_t kNear1024Sq = 1024u * 1024u;
constexpr std::uint32_t kNear512Sq = 512u * 512u;
constexpr std::uint32_t kOwnGoal3072Sq = 3072u * 3072u;
constexpr std::uint32_t kOwnGoal2048Sq = 2048u * 2048u;
constexpr std::uint32_t kClose288Sq = 288u * 288u;
constexpr std::uint32_t kClose256Sq = 256u * 256u;
constexpr float kCentralZ = 2344.0f;
// Heights grow more negative upward, so a smaller y means a higher ball throughout the tests
// below.
constexpr std::int32_t kReachHeight = -419;
// The receiver tests treat both 0 and 255 as no receiver, so either value may stand in the field.
constexpr std::uint8_t kNoReceiver = 255;

std::uint16_t sub(VolleyStep s) { return sub_code(s); }
// Subtracting the lift raises the point: if scaling leaves -419 unchanged, a lift of 48 gives
// -467.
std::int32_t contact_reach(const MatchPlayer* p, std::int32_t lift) { return scale_by_ability(p, kReachHeight) - lift; }
// The step can move the player into another action state, so a caller with more to decide must
// compare the state afterwards, as plan_kick does.
void run_on(MatchPlayer* p, std::int32_t lift) { run_to_ball_step(p, 0.0f, 0.0f, 0, contact_reach(p, lift)); }
bool opponent_within(const MatchPlayer* p, std::uint32_t sq) { return dist_sq_to_opposing_active(p) < sq; }
std::uint8_t side_active(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].active; }

// The flag is worked out once on entry and then kept through the wait. plan_kick reads it much
// later, where 0 rules out the kick run.
void enter_wait(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  ball_near_flag(p) = 0;
  const int e = st(6);
  if (dist_sq_int(p->x, p->z, pred_x(e), pred_z(e)) < 2048u * 2048u && gap(p->ball_angle, ball_dir()) >= 96)
    ball_near_flag(p) = 1;
}

// The checks run in order of priority and the first that applies ends the step. The caller learns
// the result from action_state and sub_state, so a branch that wants planning just sets the
// sub-state and returns.
void wait_for_ball(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  const std::uint8_t state = p->action_state;
  const bool own_box = in_own_box(p);
  // The exact comparison with 1.0 makes this react on one frame after a touch, not for as long as
  // the ball is free. The side's active player, keepers and anyone in his own box stay in the
  // wait.
  if (ball_free_frames() == 1.0f && side_active(p) != p->id && !is_keeper_id(p->id) && !own_box) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  if (state == kActVolleyClear && try_start_receive_action(p, p->ball_angle) != 0) return;
  const int e8 = st(8);
  if (dist_sq_int(p->x, p->z, pred_x(e8), pred_z(e8)) < kNear512Sq && try_start_body_move(p, 0)) return;
  // A shot may turn into a diving header anywhere; the other two states need the own box plus a
  // near opponent or a suitable ball direction. may_take_ball_now stands before the start call so
  // that no header begins while another player owns the ball.
  if ((state == kActVolleyShot ||
       (own_box && (opponent_within(p, kNear1024Sq) || gap(ball_dir(), p->ball_angle) <= 80))) &&
      may_take_ball_now(p) && start_diving_header(p))
    return;
  if (state == kActVolleyClear &&
      (gap(p->facing, p->attack_angle) <= 96 || (opponent_within(p, kNear1024Sq) && p->own_goal_dist_sq < kOwnGoal3072Sq)) &&
      try_quick_clearance_near_own_goal(p))
    return;
  // The count stops at 255 instead of running past it. At 60 simulation frames per second the
  // limit below is 240, so the wait ends on the pass that brings the count to 241.
  if (wait_count(p) < 255) ++wait_count(p);
  if (ball_chase_blocked(p) || wait_count(p) > 4 * g_sim_rate.sim_fps) {
    enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  const std::uint8_t mate = side_active(p);
  // The kNoPlayer test must come before the distance lookup, since the id is turned into an array
  // index there.
  if (mate != p->id && mate != kNoPlayer && p->dist_sq[player_slot(mate)] < kClose256Sq) {
    if (MatchPlayer* m = player_if_any(mate)) active_player_ball_check(m, 0);
    enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  const std::int32_t ch = contact_reach(p, 48);
  // At least one frame is forced because n divides the distance below; a prediction of 0 would
  // otherwise divide by zero.
  const int n = std::max(predict_ball_path(static_cast<float>(ch), 0), 1);
  const auto D = static_cast<std::int32_t>(std::sqrt(static_cast<float>(dist_sq_int(p->x, p->z, pred_x(n), pred_z(n)))));
  // V is the speed needed to cover the distance D in the n frames left. With D 3200, n 16 and a
  // rate factor of 1 it is 200.
  const auto V = static_cast<std::int32_t>(static_cast<float>(D) * sim_rate_factor() / static_cast<float>(n));
  const std::int32_t reach = scale_by_ability(p, kReachHeight);
  // The ball is still too high to plan for, so he keeps running. With an unscaled reach of -419,
  // ch is -467 and the first limit is -531; a ball predicted at -600 in both tests is above that
  // and 181 away from the reach, so both hold.
  if (pred_y(st(10)) < static_cast<float>(ch - 64) && std::fabs(pred_y(fr(10)) - static_cast<float>(reach)) > 127.0f) {
    run_on(p, 48);
    target_predicted_position(p);
    return;
  }
  const std::uint16_t landing = angle_to_point(p->x, p->z, pred_x(n), pred_z(n));
  const bool cpu_free = p->control_kind != 0 && (p->receiver == 0 || p->receiver == kNoReceiver);
  // Read this by its opposite: the kick run at the end is left for a plain volley with 16 frames
  // or fewer to go, the landing point nearly in line with the ball, and a needed speed above his
  // top speed. A free player with a nonzero control_kind never takes it.
  if (cpu_free || state != kActVolley || gap(p->ball_angle, ball_dir()) <= 96 || n > 16 || gap(landing, p->ball_angle) > 32 ||
      p->top_speed >= V) {
    // Any opponent near him counts here, not only the opposing active player.
    const bool plan_now = (nearest_opponent_dist_sq(p) < kNear1024Sq && g_ball.m.y <= -256.0f) || (n <= 16 && V <= 10240) ||
                          p->top_speed + 512 >= V || p->speed < pace_limit(p, 6400) ||
                          gap(p->move_angle, ball_dir()) > 24;
    // Whoever can arrive at top speed also passes the test with 512 to spare, so he plans at once.
    if (plan_now) {
      // The action state stays the same, which lets player_state_38_update fall through and plan
      // in this same update.
      p->sub_state = sub(VolleyStep::kPlanKick);
      return;
    }
    if (state == kActVolleyClear) {
      enter_state(p, kActFirstTimeKick, sub_code(FirstTimeKickStep::kChaseSetUp));
    } else {
      clear_player_ball_view(p);
      enter_state(p, kActRunToBall, sub_code(RunToBallStep::kClose));
    }
    // The run step still follows the change of state, so he keeps moving on this frame.
    run_on(p, 48);
    return;
  }
  enter_state(p, kActKickRun, kSubEntry);
}

// The volley is tried first, and each later branch is a fallback for when it cannot start.
// Branches that leave both state and sub-state alone cause a fresh plan on the next update.
void plan_kick(MatchPlayer* p) {
  const std::uint8_t state = p->action_state;
  p->receiver = state == kActVolleyClear ? 0 : choose_volley_receiver(p);
  std::uint16_t H = long_kick_direction(p);
  if (p->speed >= pace_limit(p, 6400)) H = static_cast<std::uint16_t>(turn_angle_toward(H, p->facing, 0x4800));
  std::uint16_t M = clearance_direction(p, H);
  // The direction is turned half round when he runs at pace near his own goal, facing well away
  // from the attack, and the kick would follow the ball's own path. The 16-bit cast wraps the sum:
  // 0xC000 becomes 0x4000.
  if (gap(M, p->facing) > 31 && p->speed > pace_limit(p, 5888) && std::fabs(p->z) < kCentralZ && gap(M, ball_dir()) <= 32 &&
      p->own_goal_dist_sq < kOwnGoal2048Sq && gap(p->facing, p->attack_angle) > 79)
    M = static_cast<std::uint16_t>(M + 0x8000);
  // Stored before the start attempt because strike compares it with the ball's direction once the
  // motion runs.
  play_angle(p) = M;
  if (try_start_volley(p, M, false)) return;
  if (g_ball_play.ball_owner == p->id) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  run_on(p, 64);
  // Running on may already have chosen another action, which the choices below must not overwrite.
  if (p->action_state != state) return;
  // rb sets both height limits further down. With rb at 180 the first is 32 - 320 = -288 and the
  // second -(180 * 368 / 183) = -361, multiplying before the integer division.
  const std::int32_t rb = reach_field(p) + 148;
  // A ball coming higher than his chest: met by the meeting choice while it
  // stays under his reach (the volley kept to come back to), else taken on
  // the run with a running control touch.
  if (pred_y(fr(7)) < static_cast<float>(32 - rb * 320 / 180)) {
    if (static_cast<float>(scale_by_ability(p, kReachHeight)) < pred_y(fr(10)) && ball_meeting_choice(p) != 0) {
      // Each volley kind comes back to its own follow-up: the shot to the gauge kick, the
      // clearance to the first-time kick and the plain volley to the kick run.
      p->return_state = state == kActVolleyShot ? kActGaugeKick : (state == kActVolleyClear ? kActFirstTimeKick : kActKickRun);
      return;
    }
    // Motion 933 is the second try if 871 will not start. With a nonzero path bearing neither is
    // tried, and he plans again next update.
    if (!ball_path_bearing(p, 0) && !start_running_touch(p, 871)) start_running_touch(p, 933);
    return;
  }
  const std::uint8_t mate = side_active(p);
  const int n = std::max(predict_ball_path(0.0f, 0), 0);
  // A positive vertical speed means the ball is falling. He claims it from the active teammate
  // when he is within 128 of the landing point and either the teammate is farther from that point
  // or the two stand within 512 of each other.
  if (g_ball.m.vertical_speed > 0.0f && mate != p->id && mate != kNoPlayer) {
    const MatchPlayer* m = player_if_any(mate);
    const std::uint32_t mine = dist_sq_int(p->x, p->z, pred_x(n), pred_z(n));
    if (m != nullptr && mine < 128u * 128u &&
        (dist_sq_int(m->x, m->z, pred_x(n), pred_z(n)) > mine || p->dist_sq[player_slot(mate)] < kNear512Sq)) {
      // His own position becomes the target, so he holds his ground under the ball.
      p->target_x = p->x;
      p->target_z = p->z;
      p->state_bytes[0] = 0;
      enter_state(p, kActRunToBall, sub_code(RunToBallStep::kLastSteps));
      return;
    }
  }
  if (state == kActVolleyClear) {
    enter_state(p, kActFirstTimeKick, sub_code(FirstTimeKickStep::kChaseSetUp));
    return;
  }
  const bool cpu_free = p->control_kind != 0 && (p->receiver == 0 || p->receiver == kNoReceiver);
  // One true condition is enough to send him closing down. The kick run needs them all false,
  // including a ball still higher than the second limit and the flag set on entry.
  if (cpu_free || pred_y(fr(6)) >= static_cast<float>(-(rb * 368 / 183)) || gap(ball_dir(), p->ball_angle) <= 96 ||
      ball_path_bearing(p, 0) || ball_near_flag(p) == 0) {
    // A second of closing down before the air mode may send him after the
    // ball again.
    p->chase_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
    enter_state(p, kActCloseDown, kSubEntry);
    return;
  }
  clear_player_ball_view(p);
  enter_state(p, kActKickRun, kSubEntry);
}

void strike(MatchPlayer* p, std::int32_t d1, std::int32_t d2, bool at_contact) {
  if (!ball_play_allowed(p, 1, 1)) return;
  // Besides the contact frame, the kick fires once the foot is within 96 and the next gap is
  // larger: 80 now and 90 ahead fires, 80 and 70 waits. A close opponent allows it at under 32
  // even while the gap is shrinking.
  const bool fire = at_contact || (d1 < 96 && d1 < d2) || (opponent_within(p, kClose288Sq) && d1 < 32);
  if (!fire) return;
  const std::uint16_t m = motion_of(p);
  // In these two motions a fast ball already travelling along the play angle is left alone, even
  // at the contact frame.
  if ((m == 159 || m == 166) && gap(play_angle(p), ball_dir()) <= 12 && ball_speed() > 8192) return;
  if (p->action_state == kActVolleyShot) volley_shot_strike(p);
  else execute_volley(p);
  // Read after the kick so that he turns toward the direction the ball has then.
  p->wanted_angle = ball_dir();
  if (side_active(p) == p->id) active_player_ball_check(p, 0);
}

void kick_motion_running(MatchPlayer* p) {
  set_head_look_mode(p, 0);
  clamp_jump_speed_to_rate(p);
  p->y += p->vy;
  // Up to motion frame 6 a fresh touch on the ball still breaks off the kick; later the motion is
  // carried through.
  if (motion_frame_of(p) <= 6.0f && ball_free_frames() <= static_cast<float>(st(2))) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  dribble_touch_with_reach(p, -640);
  turn_facing_to_wanted(p, p->turn_step);
  motion_contact_point(p, motion_of(p), static_cast<int>(std::lround(motion_frame_of(p))), p->facing,
                       static_cast<std::uint8_t>(mirror_of(p)));
  const std::int32_t d1 = contact_gap_to_ball(p);
  const std::int32_t d2 = contact_gap_ahead(p);
  const MotionPlayer* mp = mp_of(p);
  // Without a motion player there is no contact frame, and the kick depends on the gaps alone.
  const bool at_contact = mp != nullptr && motion_at_frame(mp, contact_frame(p));
  const std::uint8_t state = p->action_state;
  strike(p, d1, d2, at_contact);
  // The strike may itself change the action, and the rest of the step belongs to the old one.
  if (p->action_state != state) return;
  if (finish_motion_and_resume(p)) return;
  // An early kick does not end this step; the contact frame does. The speed is saved before
  // set_landing_speed so that the running pace is kept.
  if (at_contact) {
    p->wait_timer = static_cast<std::uint8_t>(st(8));
    kept_speed(p) = p->speed;
    set_landing_speed(p);
    p->sub_state = sub(VolleyStep::kAfterKick);
  }
}

void turn_by_step(MatchPlayer* p) {
  // A mirrored motion turns the other way, and the cast wraps the angle round the full circle.
  p->facing = static_cast<std::uint16_t>(mirror_of(p) ? p->facing - p->turn_step : p->facing + p->turn_step);
}

void after_kick(MatchPlayer* p) {
  post_kick_offside_watch(p);
  dribble_touch_with_reach(p, -640);
  if (try_body_challenge(p) != 0) return;
  const std::uint16_t m = motion_of(p);
  // Motion and frame are read before the updates below, so the window tests use the values from
  // the start of the step.
  const float frame = motion_frame_of(p);
  const auto ws = static_cast<float>(motion_window_start(m));
  const auto we = static_cast<float>(motion_window_end(m));
  const bool has_window = motion_window_span(m) > 0;
  const bool in_window = has_window && frame >= ws && frame <= we;
  if (is(m, {72, 160, 175, 178})) {
    player_motion_update(p);
    // A chase that reports success skips the finishing call, whereas the longer motion list below
    // makes that call whatever the chase returns.
    if (!chase_after_kick(p) && finish_motion_and_resume(p)) return;
  } else if (is(m, {133, 134, 135})) {
    player_motion_update(p);
    if (finish_motion_and_resume(p)) return;
    // This takes off two percent per frame and compounds: 5000 becomes 4900, then 4802.
    if (in_window) p->speed = p->speed * 98 / 100;
  } else if (is(m, {157, 161, 166, 167, 168, 170, 171, 172, 176, 465, 572, 573, 574, 575})) {
    player_motion_update(p);
    chase_after_kick(p);
    if (finish_motion_and_resume(p)) return;
  } else if (is(m, {158, 159, 162, 576})) {
    player_motion_step(p);
    if (!chase_after_kick(p) && finish_motion_and_resume(p)) return;
  } else if (is(m, {164, 165, 173, 174})) {
    // This motion gets its turn step anew each frame, before the turn that uses it.
    if (m == 174) p->turn_step = turn_step_for_motion(p, 45);
    turn_by_step(p);
    player_motion_step(p);
    if (finish_motion_and_resume(p)) return;
  } else if (m == 870) {
    turn_by_step(p);
    if (finish_motion_and_resume(p)) return;
    if (frame >= 14.0f) reduce_player_speed(p, 1024);
  } else {
    turn_by_step(p);
    // Inside the window the slowdown replaces the motion step; outside it the step runs as usual.
    if (in_window) p->speed = p->speed * 98 / 100;
    else player_motion_step(p);
    if (finish_motion_and_resume(p)) return;
  }
  // Past the window he is put on the ground outright. Before that, or with no window, the jump
  // speed added during the kick is taken off again and the height is held at 0: from -10 with a
  // speed of -20 the sum is 10, which becomes 0.
  if (has_window && frame > we) {
    p->y = 0.0f;
    p->vy = 0.0f;
  } else {
    clamp_jump_speed_to_rate(p);
    p->y = std::min(p->y - p->vy, 0.0f);
  }
  if (side_active(p) == p->id) update_active_pair(p);
}

}  // namespace

bool may_take_ball_now(const MatchPlayer* p) {
  // Owner 0 means nobody holds the ball; a free ball must also have gone untouched for the span
  // st(16) gives.
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner != 0 && owner != p->id) return false;
  return ball_free_frames() >= static_cast<float>(st(16));
}

void dribble_touch_with_reach(MatchPlayer* p, std::int32_t reach) { replan_ball_meeting_at_height(p, reach); }

void post_kick_offside_watch(MatchPlayer* p) {
  if (newest_toucher() != p->id || offside_watch_pending(p) == 0) return;
  // Cleared before the calls so that the watch and the chasers are set once per volley, after his
  // own touch has become the newest.
  offside_watch_pending(p) = 0;
  if (offside_watch_receive(p) != 0) return;
  // Both sides send a man after the ball the kick played (the chasers by
  // arrival, the controller following each).
  assign_chasers_by_arrival(p, 1, 1);
  // A shot has the chasers assigned but needs no pass watch.
  if (p->action_state == kActVolleyShot) return;
  if (p->receiver != 0 && p->receiver == side_active(p)) offside_watch_pass_call(p);
  else offside_watch_pass(p);
}

void player_state_38_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case kSubEntry:
      // Entry through kFromJump skips this line and so keeps the receiver already chosen.
      p->receiver = kNoReceiver;
      [[fallthrough]];
    case sub_code(VolleyStep::kFromJump):
      p->collision_class = 1;
      clear_player_ball_view(p);
      enter_wait(p);
      offside_watch_pending(p) = 1;
      wait_count(p) = 0;
      p->sub_state = sub(VolleyStep::kWaitForBall);
      [[fallthrough]];
    case sub_code(VolleyStep::kWaitForBall):
      wait_for_ball(p);
      // The sub-state alone is not enough: the wait may have entered another action whose
      // sub-state has the same number, so the action must still be one of the three volleys.
      if (p->sub_state != sub(VolleyStep::kPlanKick) || p->action_state < kActVolley || p->action_state > kActVolleyClear)
        break;
      [[fallthrough]];
    case sub_code(VolleyStep::kPlanKick): plan_kick(p); break;
    case kSubKickMotionRunning: kick_motion_running(p); break;
    case sub_code(VolleyStep::kAfterKick): after_kick(p); break;
    default: break;
  }
  // The gauge and the goal-frame check run after every step, even when that step has just changed
  // the action.
  show_kick_gauge(p, p->state_bytes[2]);
  keep_player_off_goal_frame(p);
}
