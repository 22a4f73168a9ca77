// Action states 8, 10 and 65: the first-time pass and the first-time kick.
//
// Both states carry a player told to play an arriving or loose ball without
// controlling it until his kick motion has touched the ball.
//
// State 8, the first-time pass: sub-states 0 and 8 set up the kick request
// (0 also fills the gauge to 16); 1 runs to the ball while the gauge is
// charged, giving way to running with the ball (both pass buttons), a
// clearance near the own goal, the trap (state 64) or, for a ball running
// out wide while he is turned, a first-time kick (state 10) or the kick of
// state 9; once the ball is about to be reachable (2) the receiver is chosen
// and, with none, he changes to state 9. Sub-states 3-7, 9 and 10 play the
// kick motion, whose contact frame plays the pass; 11 only chases.
//
// States 10 and 65, the first-time kick: sub-states 0, 16 and 19 fall into
// each other and set up the run (1), which counts the frames the ball comes
// at him, gives up after a while or when the ball runs out of play, and asks
// the motion picker for a kick motion (sub-states 2-7, 17, 18), whose
// contact frame kicks the ball toward the aim (action word 1); a kick that
// no longer reaches the ball gives way to a chase. Team-mates standing in
// the line of the kick are warned off it.
//
// Action words in state 10: 1 the aim, 2 min(speed, top speed) at the entry,
// 3 1 when team-mates stood in the line of the kick, 4 256 at the entry.
// Word 5 keeps min(speed, top speed) on the change from state 8 to 9.
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/first_time_kick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/kick/kick_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/clearance_kick.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/receive/first_touch_choice.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace receiver_local;

namespace {

constexpr std::uint32_t kDoubleButton = 0x200 | 0x800;
constexpr std::uint32_t kTrapButton = 0x4000;
constexpr std::int32_t kKickTurnLimit = 20480;
// The forward coordinate up to which a pass turned into a kick stays a
// first-time kick (beyond it the kick of state 9 takes over).
constexpr float kKickTurnForwardLimit = 4096.0f;
// The ball is out of play for the run: 256 beyond the goal line and the
// touchline.
constexpr float kRunOutX = kGoalLineX + 256.0f;
constexpr float kRunOutZ = kTouchLineZ + 256.0f;
constexpr float kOwnGoalClearSq = 4096.0f * 4096.0f;
// A team-mate within this distance and off the line by more than 95 is
// warned out of the kick's line.
constexpr std::uint32_t kLineWarningSq = 1536u * 1536u;
// The own-goal guard: the points 1067 either side of the goal's centre, and
// the distance from the line inside which the replacement aims nearer the
// player.
constexpr float kGuardPostZ = 1067.0f;
constexpr float kGuardLineBand = 256.0f;

using meeting_fields::ball_contact_mode;
using kick_fields::aim;
using kick_fields::entry_factor;
using kick_fields::entry_speed;
using kick_fields::kept_speed;
using kick_fields::kick_pad_direction;
using kick_fields::kick_request;
using kick_fields::line_warned;
using kick_fields::move_side;

float forward(const MatchPlayer* p) { return side_sign_of(p) * p->x; }
int frame_of(const MatchPlayer* p) { return static_cast<int>(motion_frame_of(p)); }
int key_frame(const MatchPlayer* p) { return key_frame_of(motion_of(p)); }
// Twice the low byte of the key-frame word, and twice the break byte.
int key_low_frame(const MatchPlayer* p) {
  return 2 * static_cast<int>(record_key_frame_half(motion_record(motion_of(p))) & 0xff);
}
int break_frame(const MatchPlayer* p) { return 2 * record_break_frame_half(motion_record(motion_of(p))); }

void both_buttons_give_up(MatchPlayer* p) { enter_state(p, kActRunWithBall, kSubEntry); }

// The change from the first-time pass to the kick of state 9.
void change_to_state_9(MatchPlayer* p) {
  kick_request(p) = 0;
  kept_speed(p) = std::min(p->speed, p->top_speed);
  meeting_frames(p) = 0;
  enter_state(p, kActFirstTimeStrike, sub_code(FirstTimeStrikeStep::kBallInReach));
}

// The common start of the running sub-states of state 8; false when the
// frame ends there.
bool pass_run_start(MatchPlayer* p) {
  ball_contact_mode(p) = 4;
  if (p->control_kind == 0 && meeting_fields::pad_held()) kick_pad_direction(p) = pad_direction(p);
  if (chase_ball_step(p, 1)) return false;
  if (ball_chase_ends(p)) {
    enter_state(p, kActEaseOff, kSubEntry);
    return false;
  }
  return true;
}

// Sub-state 1 of state 8: running to the ball.
void pass_run(MatchPlayer* p) {
  if (!pass_run_start(p)) return;
  if ((p->command_bits & kDoubleButton) == kDoubleButton) {
    both_buttons_give_up(p);
    return;
  }
  if (try_quick_clearance_near_own_goal(p)) return;
  if (p->command_bits & kTrapButton) {
    kick_request(p) = 1;  // the move kind of state 64: the trap and turn
    move_frames(p) = 0;
    const std::uint16_t pad = pad_direction(p);
    if (gap(p->facing, pad) <= 13) move_side(p) = static_cast<std::uint8_t>(action_local::preferred_foot(p));
    else move_side(p) = static_cast<std::uint16_t>(p->facing - pad) <= 32768 ? 1 : 0;
    enter_state(p, kActSkillMove, kSubEntry);
    return;
  }
  if (is_ball_controller(p)) {
    kick_ball_ahead(p);
    return;
  }
  if (p->kick_kind != 4) p->kick_direction = turn_to(pad_direction(p), p->facing, kKickTurnLimit);
  const std::uint32_t g = gap(p->facing, body_direction(p));
  if (std::fabs(pred_z(32)) > kTouchLineZ && g >= 32 && g <= 96) {
    if (forward(p) <= kKickTurnForwardLimit) enter_state(p, kActFirstTimeKick, sub_code(FirstTimeKickStep::kTurnSetUp));
    else change_to_state_9(p);
    return;
  }
  if (charge_pass_gauge(p)) {
    p->chase_timer = static_cast<std::uint8_t>(st(2));
    return;
  }
  p->sub_state = sub_code(FirstTimePassStep::kBallInReach);
  if (ball_reachable_within(p, 16)) {
    start_pass_kick(p);
    if (p->receiver == kNoPassMark) change_to_state_9(p);
  }
}

// Sub-state 2 of state 8: waiting for the ball to come within reach.
void pass_wait(MatchPlayer* p) {
  if (!pass_run_start(p)) return;
  if (player_start_trap_now(p)) return;
  if (p->new_press_bits & 0x200) {
    both_buttons_give_up(p);
    return;
  }
  if (ball_reachable_within(p, 16)) {
    start_pass_kick(p);
    if (p->receiver == kNoPassMark) change_to_state_9(p);
  }
}

void pass_contact(MatchPlayer* p, bool contact_frame) {
  if (contact_frame && ball_contact_this_frame(p, 1)) execute_pass_to_receiver(p);
}

// The kick-motion sub-states of state 8.
void pass_kick_motion(MatchPlayer* p) {
  player_motion_update(p);
  const int f = frame_of(p);
  const int key = key_frame(p);
  switch (p->sub_state) {
    case 3:
      if (f < 16) steer_to_ball_at_key_frame(p, 16.0f);
      pass_contact(p, at_motion_frame(p, 16));
      if (!player_start_trap(p, 16)) finish_motion_and_resume(p);
      break;
    case 4:
      if (player_start_trap(p, 16)) return;
      pass_contact(p, at_motion_key_frame(p));
      finish_motion_and_resume(p);
      break;
    case 5:
      if (f < key) steer_to_ball_at_key_frame(p, 16.0f);
      if (player_start_trap(p, 16)) return;
      pass_contact(p, at_motion_key_frame(p));
      if (player_can_play_ball(p)) start_ball_chase(p);
      break;
    case 6:
      if (f < 16) steer_to_ball_at_key_frame(p, 16.0f);
      if (player_start_trap(p, 16)) return;
      pass_contact(p, at_motion_frame(p, 16));
      break;
    case 7:
      if (f < key_low_frame(p)) steer_to_ball_before_key_frame(p);
      if (at_motion_key_frame(p) && ball_contact_this_frame(p, 1)) {
        p->wanted_angle = ball_dir();
        execute_pass_to_receiver(p);
      }
      finish_motion_and_resume(p);
      break;
    case 9:
      if (f < 16) steer_to_ball_at_key_frame(p, 16.0f);
      if (player_start_trap(p, 16)) return;
      pass_contact(p, at_motion_frame(p, 16));
      finish_motion_and_resume(p);
      break;
    default:  // 10
      if (f <= 10) {
        steer_to_ball_at_key_frame(p, 10.0f);
        if (player_start_trap(p, 10)) return;
      }
      pass_contact(p, at_motion_frame(p, 10));
      if (f > 14) start_state_18_action(p, 0);
      break;
  }
}

// --- States 10 and 65 -----------------------------------------------------

// The team-mates near the kicker, inside the pitch and free, for whom the
// ball lies off the aim are warned out of the line of the kick: one in three
// is sent to run beside the ball (state 27, sub-state 64); a keeper's kick
// only notes them.
void warn_team_mates_off_the_line(MatchPlayer* p) {
  const std::uint8_t first = team_first_id(p->id);
  const float bx = pred_x(0), bz = pred_z(0);
  for (int i = 1; i <= 10; ++i) {
    MatchPlayer* q = player_if_any(static_cast<std::uint8_t>(first + i));
    if (!q || q == p || !motion_active(q) || player_is_engaged(q)) continue;
    if (std::fabs(q->z) >= kTouchLineZ || std::fabs(q->x) >= kGoalLineX) continue;
    if (dist_sq_int(p->x, p->z, q->x, q->z) > kLineWarningSq) continue;
    if (gap(angle_to_point(q->x, q->z, bx, bz), static_cast<std::uint16_t>(aim(p))) <= 95) continue;
    if (p->role == 0) {
      line_warned(p) = 1;
    } else if (match_random_below(3) == 0) {
      line_warned(p) = 1;
      enter_state(q, kActRunToBall, sub_code(RunToBallStep::kMoveUp));
    }
  }
}

// Sub-state 1 of state 10: running to the ball.
void kick_run(MatchPlayer* p) {
  ball_contact_mode(p) = 4;
  // The count is how long the run has gone on without the ball played: it
  // runs while a free ball comes at him, and on every frame he stands on his
  // own ball (a still ball at his feet comes from nowhere, and his own chase
  // never ends), so that the run hands his ball to the run with it after two
  // seconds instead of waiting for a kick that never comes.
  const bool own_ball = g_ball_play.ball_owner == p->id;
  if (((g_ball_play.ball_owner == 0 && gap(p->facing, ball_dir()) <= 96) || own_ball) && meeting_frames(p) < 255)
    ++meeting_frames(p);
  const float cx = g_ball.sim.x, cz = g_ball.sim.z;
  const float cy = g_ball.sim.y;
  const std::uint8_t cf = g_ball.target_frame;
  if (chase_ball_step(p, 1)) return;
  if (is_ball_controller(p)) kick_ball_ahead(p);
  if (p->action_state == kActRunWithBall) return;
  if ((p->command_bits & kDoubleButton) == kDoubleButton) {
    both_buttons_give_up(p);
    return;
  }
  if (std::fabs(pred_x(0)) > kRunOutX || std::fabs(pred_z(0)) > kRunOutZ || forward(p) < -kRunOutX) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  const bool goes_on = (meeting_frames(p) < st(32) && g_ball_play.ball_owner == 0) ||
                       (!ball_chase_ends(p) && meeting_frames(p) <= 2 * fps());
  if (!goes_on) {
    enter_state(p, keeper_possession() ? 24 : 1, 0);
    return;
  }
  set_cursor(cx, cz, cy, cf);
  if (try_start_receive_action(p, p->ball_angle) || choose_intercept_run(p)) return;
  if (start_clearance_kick(p)) {
    warn_team_mates_off_the_line(p);
    return;
  }
  if (try_start_state_14(p) || g_ball_play.ball_owner != 0) return;
  if (g_active_player_pair[p->side & 1].active == p->id) {
    set_cursor(cx, cz, cy, cf);
    update_active_pair(p);
  }
}

// The abandon test of the kick sub-states: while the frame is below the
// limit he steers at the ball, and a chase replaces the kick when the ball
// has gone to another player (the one named) away from his own goal and his
// chase has ended. True when the chase took over.
bool abandoned(MatchPlayer* p, int limit, std::uint8_t other) {
  if (frame_of(p) >= limit) return false;
  steer_to_ball_before_key_frame(p);
  if (other != p->id && static_cast<float>(p->own_goal_dist_sq) > kOwnGoalClearSq && ball_chase_ends(p))
    return start_ball_chase(p);
  return false;
}

void kick_contact(MatchPlayer* p, bool contact_frame) {
  if (!contact_frame) return;
  ball_contact_mode(p) = 3;
  if (ball_contact_this_frame(p, 1)) execute_clearance(p);
}

// At frame 20 a touch at speed that fails ends the kick in state 9.
bool fast_touch_failed(MatchPlayer* p, std::uint16_t motion, int blend) {
  if (!at_motion_frame(p, 20) || !fast_touch_fails(p)) return false;
  start_motion(p, motion, 0);
  if (blend) reblend(p, blend);
  meeting_fields::power_gauge(p) = 0;
  enter_state(p, kActFirstTimeStrike, sub_code(FirstTimeStrikeStep::kRunOn));
  return true;
}

void after_kick(MatchPlayer* p, int check_after) {
  finish_motion_and_resume(p);
  if (player_can_play_ball(p)) start_ball_chase(p);
  if (frame_of(p) > check_after && !try_body_challenge(p)) player_check_opponent_keeper(p);
}

// The kick-motion sub-states of states 10 and 65.
void kick_motion(MatchPlayer* p) {
  player_motion_update(p);
  const int key = key_frame(p);
  const std::uint8_t newest = newest_toucher();
  switch (p->sub_state) {
    case 2:
      if (abandoned(p, 2 * key, g_ball_play.ball_owner)) return;
      if (player_start_trap(p, 16)) return;
      kick_contact(p, at_motion_key_frame(p));
      after_kick(p, 2 * key);
      break;
    case 3:
      if (player_start_trap(p, 16)) return;
      if (abandoned(p, 2 * key, newest)) return;
      kick_contact(p, at_motion_key_frame(p));
      if (fast_touch_failed(p, 9, 0)) {
        p->move_speed = p->speed * 256 / 203;
        return;
      }
      after_kick(p, 2 * key);
      break;
    case 4:
      if (abandoned(p, 18, newest)) return;
      kick_contact(p, at_motion_frame(p, 17) || at_motion_key_frame(p));
      if (motion_of(p) != 232 && fast_touch_failed(p, 205, 255)) return;
      after_kick(p, 18);
      break;
    case 5:
      kick_contact(p, at_motion_key_frame(p));
      after_kick(p, 20);
      break;
    case 6:
      if (frame_of(p) < key) steer_to_ball_at_key_frame(p, static_cast<float>(key));
      kick_contact(p, at_motion_key_frame(p));
      if (frame_of(p) > key) player_check_opponent_keeper(p);
      if (player_can_play_ball(p)) start_ball_chase(p);
      break;
    case 7:
      if (at_motion_key_frame(p)) {
        ball_contact_mode(p) = 3;
        if (ball_contact_this_frame(p, 1)) {
          if (gap(p->move_angle, body_direction(p)) <= 56) aim(p) = p->move_angle;
          else aim(p) = aim_away_from_own_goal(p, static_cast<std::uint16_t>(aim(p)));
          execute_clearance(p);
        }
      }
      if (!player_check_opponent_keeper(p) && frame_of(p) > break_frame(p) && !try_body_challenge(p))
        try_start_receive_action(p, p->ball_angle);
      break;
    default:  // 17, 18
      kick_contact(p, at_motion_key_frame(p));
      after_kick(p, 2 * key);
      break;
  }
}

}  // namespace

void player_state_8_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, -400);
  switch (p->sub_state) {
    case 0:
      meeting_fields::power_gauge(p) = 16;
      [[fallthrough]];
    case 8:
      prepare_pass_kick(p);
      p->sub_state = sub_code(FirstTimePassStep::kRunToBall);
      [[fallthrough]];
    case 1: pass_run(p); break;
    case 2: pass_wait(p); break;
    case 11:
      ball_contact_mode(p) = 4;
      chase_ball_step(p, 1);
      break;
    default: pass_kick_motion(p); break;
  }
  dribble_touch_default(p);
  if (p->control_kind == 0) show_kick_gauge(p, meeting_fields::power_gauge(p));
  keep_player_off_goal_frame(p);
  active_player_ball_check(p, 0);
}

void player_state_10_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, -400);
  switch (p->sub_state) {
    case 0:
      kick_request(p) = 0;
      [[fallthrough]];
    case 16:
      clear_player_ball_view(p);
      clear_approach_marks(p);
      meeting_fields::power_gauge(p) = 0;
      [[fallthrough]];
    case 19:
      meeting_frames(p) = 0;
      entry_speed(p) = std::min(p->speed, p->top_speed);
      entry_factor(p) = 256;
      line_warned(p) = 0;
      p->sub_state = sub_code(FirstTimeKickStep::kRunToBall);
      [[fallthrough]];
    case 1: kick_run(p); break;
    default: kick_motion(p); break;
  }
  // The end of every frame.
  const bool newest = newest_toucher() == p->id;
  if (ball_free_frames() <= static_cast<float>(st(4)) || (!newest && ball_free_frames() <= static_cast<float>(st(8))))
    ball_contact_mode(p) = 3;
  dribble_touch_default(p);
  show_kick_gauge(p, meeting_fields::power_gauge(p));
  keep_player_off_goal_frame(p);
  if (p->sub_state <= sub_code(FirstTimeKickStep::kRunToBall) || frame_of(p) < 2 * key_frame(p)) active_player_ball_check(p, 0);
  if (!newest && g_active_player_pair[p->side & 1].active == p->id) update_active_pair(p);
}

std::uint16_t avoid_own_goal_direction(const MatchPlayer* p, std::uint16_t a) {
  const float s = side_sign_of(p);
  if (s * p->x > -kBoxLineX || gap(a, body_direction(p)) <= 56) return a;
  const float gx = -kGoalLineX * s;
  const std::uint16_t p1 = angle_to_point(p->x, p->z, gx, kGuardPostZ);
  const std::uint16_t p2 = angle_to_point(p->x, p->z, gx, -kGuardPostZ);
  const std::uint32_t span = angle_distance(p1, p2);
  if (angle_distance(a, p1) > span || angle_distance(a, p2) > span) return a;
  if (std::fabs(p->z) > kGuardPostZ) return static_cast<std::uint16_t>(body_direction(p) + 0x8000);
  const float x = std::fabs(p->x - gx) < kGuardLineBand ? 0.9f * p->x : gx;
  return angle_to_point(p->x, p->z, x, p->z < 0.0f ? -kBoxHalfWidth : kBoxHalfWidth);
}
