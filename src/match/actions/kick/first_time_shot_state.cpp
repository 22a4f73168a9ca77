// Action state 9: the first-time kick at an arriving ball.
//
// The player runs at the ball (sub-states 1 and 2) while his new presses of
// the kick button are counted (none: a shot, one: a lofted pass, two: a
// cross). Once the ball can be reached, start_first_time_kick chooses the
// receiver or target point and a motion that meets the ball; the motion's
// family gives the sub-state:
//
//   3   straight or turning meeting motion, run-on after it (10)
//   4   long kick (235, or 243, 244, 582)
//   5   foot motions for a ball from behind
//   8   close timed kick          9   mid-range timed kick
//   11  delayed meeting motion    12, 13  the two results of the turning
//                                         kick search
//   10  a run-on motion played out
//
// At the motion's contact frame execute_first_time_kick sends the ball
// away. The state ends with the finished motion, a chase of the ball, a
// trap (state 64), running on with the ball (state 1) or giving up (24).
#include "match/core/match_shorthands.h"
#include "match/actions/kick/first_time_shot.h"

#include <algorithm>

#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/kick/first_time_local.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_frame_searches.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/kick/pass_kick_services.h"
#include "match/actions/kick/pass_target.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/action_codes.h"
#include "match/motion/head_look.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace first_time_shot_fields;
using action_local::at_motion_frame;
using action_local::at_motion_key_frame;
using action_local::enter_state;
using action_local::gap;
using action_local::key_frame_of;
using action_local::motion_frame_of;
using action_local::motion_of;
using action_local::pace_limit;
using action_local::pred_x;
using action_local::pred_y;
using action_local::pred_z;
using action_local::squad_word;
using action_local::st;
using action_local::start_motion;
using meeting_fields::ball_contact_mode;
using meeting_fields::pct;
using meeting_fields::power_gauge;

namespace {

constexpr std::uint32_t kKickButton = 0x2000;
constexpr std::uint32_t kTrapButton = 0x4000;
constexpr std::uint32_t kRunOnButtons = 0x0A00;
using match_shorthands::kDashCommand;
constexpr std::uint8_t kRunUpContact = 4;
// A ball predicted beyond this x is about to cross the goal line.
constexpr float kGoalLineEdge = 13433.0f;
constexpr std::uint32_t kNearSq = 5120u * 5120u;
constexpr std::uint32_t kMidSq = 9216u * 9216u;
constexpr std::uint32_t kPassNearSq = 6144u * 6144u;
constexpr std::uint32_t kCrossDistSq = 8192u * 8192u;
constexpr std::uint16_t kRunOnMotion = 9;
constexpr std::uint16_t kRunOnAfterFootMotion = 205;
constexpr std::uint16_t kNoRunOnMotion = 232;
constexpr std::uint16_t kLateTouchMotion = 773;

int frame_of(const MatchPlayer* p) { return static_cast<int>(motion_frame_of(p)); }

// A pad player's new press of the kick button counts; true when pressed.
bool count_press(MatchPlayer* p) {
  if (p->control_kind != 0 || (p->new_press_bits & kKickButton) == 0) return false;
  if (press_count(p) < 255) ++press_count(p);
  return true;
}

void kick_at_contact(MatchPlayer* p, bool contact_frame) {
  if (contact_frame && ball_contact_this_frame(p, 1)) execute_first_time_kick(p);
}

void resume(MatchPlayer* p) {
  if (player_can_play_ball(p)) start_ball_chase(p);
  finish_motion_and_resume(p);
}

void set_up_run(MatchPlayer* p) {
  if (p->control_kind == 0) press_count(p) = 0;
  power_gauge(p) = 0;
  ball_contact_mode(p) = kRunUpContact;
  frames_waited(p) = 0;
  run_speed(p) = std::min(p->speed, p->top_speed);
  aim_angle(p) = p->facing;
  clear_player_ball_view(p);
  clear_approach_marks(p);
}

// The common start of the run-up sub-states; false when the frame ends.
bool run_up_start(MatchPlayer* p) {
  ball_contact_mode(p) = kRunUpContact;
  count_press(p);
  if (ball_chase_ends(p)) {
    enter_state(p, kActEaseOff, kSubEntry);
    return false;
  }
  if (is_ball_controller(p)) kick_ball_ahead(p);
  return chase_ball_step(p, 1) == 0;
}

bool run_on_with_ball(MatchPlayer* p) {
  if ((p->command_bits & kRunOnButtons) != kRunOnButtons) return false;
  enter_state(p, kActRunWithBall, kSubEntry);
  return true;
}

bool about_to_cross_goal_line(int frames) { return std::abs(pred_x(frames)) > kGoalLineEdge; }

void run_up(MatchPlayer* p) {
  if (!run_up_start(p)) return;
  if (run_on_with_ball(p)) return;
  if (player_start_trap_now(p)) return;
  if (frames_waited(p) < 255) ++frames_waited(p);
  if (ball_reachable_within(p, 16) || about_to_cross_goal_line(st(8))) {
    if (p->action_state != kActFirstTimeStrike) return;
    p->sub_state = sub_code(FirstTimeStrikeStep::kBallInReach);
    if (g_ball_play.ball_owner == 0) start_first_time_kick(p);
  }
}

void wait_for_ball(MatchPlayer* p) {
  if (!run_up_start(p)) return;
  if (p->command_bits & kTrapButton) {
    press_count(p) = 1;
    trap_flag(p) = 0;
    const std::uint16_t pad = pad_direction(p);
    if (gap(p->facing, pad) <= 13) trap_side(p) = static_cast<std::uint8_t>(action_local::preferred_foot(p));
    else trap_side(p) = static_cast<std::uint16_t>(p->facing - pad) <= 0x8000 ? 1 : 0;
    enter_state(p, kActSkillMove, kSubEntry);
    return;
  }
  if (run_on_with_ball(p)) return;
  if (frames_waited(p) < 255) ++frames_waited(p);
  if (frames_waited(p) < st(8) && !about_to_cross_goal_line(st(6)) && !is_ball_controller(p) &&
      gap(p->facing, g_ball.m.direction) < 16)
    return;
  start_first_time_kick(p);
}

void kick_motion(MatchPlayer* p) {
  player_motion_update(p);
  const int k = key_frame_of(motion_of(p));
  switch (p->sub_state) {
    case 3:
      count_press(p);
      kick_at_contact(p, at_motion_key_frame(p));
      if (at_motion_frame(p, k + 1) && keeps_running_after_kick(p)) {
        start_motion(p, kRunOnMotion, 0);
        reblend(p, 8);
        p->move_speed = p->speed * 256 / 203;
        p->sub_state = sub_code(FirstTimeStrikeStep::kRunOn);
        return;
      }
      resume(p);
      break;
    case 4:
      if (frame_of(p) < k) {
        count_press(p);
        steer_to_ball_before_key_frame(p);
      }
      kick_at_contact(p, at_motion_key_frame(p));
      resume(p);
      break;
    case 5:
      if (count_press(p)) steer_to_ball_before_key_frame(p);
      kick_at_contact(p, at_motion_key_frame(p));
      if (motion_of(p) != kNoRunOnMotion && at_motion_frame(p, 20) && keeps_running_after_kick(p)) {
        start_motion(p, kRunOnAfterFootMotion, 0);
        reblend(p, 8);
        p->sub_state = sub_code(FirstTimeStrikeStep::kRunOn);
        return;
      }
      // The settling of a body contact with a presser is left to the
      // contact code of the kick states.
      resume(p);
      break;
    case 8:
      kick_at_contact(p, at_motion_key_frame(p));
      // Once the kick motion is over the player goes back to play.
      finish_motion_and_resume(p);
      break;
    case 9:
      if (frame_of(p) < k) steer_to_ball_at_key_frame(p, static_cast<float>(k));
      if (p->control_kind == 0 && (p->new_press_bits & kKickButton) && press_count(p) == 0) press_count(p) = 1;
      kick_at_contact(p, at_motion_key_frame(p));
      resume(p);
      break;
    case 10:
      // The run-on motion plays out, then play resumes.
      finish_motion_and_resume(p);
      break;
    case 11:
      kick_at_contact(p, at_motion_key_frame(p));
      if (motion_of(p) == kLateTouchMotion && frame_of(p) > k + st(2)) start_state_18_action(p, 0);
      // Whatever the follow-up did not take over goes back to play once the
      // motion is over.
      if (p->action_state == kActFirstTimeStrike) finish_motion_and_resume(p);
      break;
    case 12:
      if (count_press(p) && press_count(p) == 2) {
        reblend(p, 4);
        p->sub_state = sub_code(FirstTimeStrikeStep::kBallInReach);
        return;
      }
      kick_at_contact(p, at_motion_frame(p, 16));
      finish_motion_and_resume(p);
      break;
    case 13:
      if (frame_of(p) <= 10 && player_start_trap(p, 10)) return;
      kick_at_contact(p, at_motion_frame(p, 10));
      if (frame_of(p) > 14) start_state_18_action(p, 0);
      if (p->action_state == kActFirstTimeStrike) finish_motion_and_resume(p);
      break;
    default: break;
  }
}

// Plays motion m, found by pick_meet_motion_*, from the first start frame
// f (from f0 down to 0 in steps of 2) at which it meets the ball within the
// frames a meeting frame i gives (i from i0 up in steps of 2 when i0 is
// nonzero, else the motion's own frames from f).
bool meet_with(MatchPlayer* p, std::uint16_t m, int mirror, int f0, int i0, std::int32_t speed) {
  const float rate = player_motion_rate(p);
  const std::uint16_t g = g_player_frame.meet_direction;
  for (int f = f0, i = i0; f >= 0; f -= 2, i += 2) {
    const int e = i0 ? frames_to_cover(static_cast<float>(i), rate)
                     : motion_frames_to_cover(m, static_cast<float>(f), rate);
    if (try_meet_ball_at_frame(p, m, mirror, f, e, g, speed, rate, 0)) {
      start_meeting_candidate(p, m, mirror, f, e, g, 4, true);
      return true;
    }
  }
  return false;
}

int turn_search_sub_state(int found) { return found == 1 ? 12 : found == 2 ? 13 : 0; }

// The sub-state of the motion that meets the ball for a turn d from the run
// direction c to the kick direction v (0 when none was started).
int choose_meeting_motion(MatchPlayer* p, std::uint16_t v, std::uint16_t c, std::uint32_t d, std::uint32_t D) {
  int side = static_cast<std::uint16_t>(c - v) <= 0x8000 ? 1 : 0;
  const std::int32_t speed = capped_run_speed(p);
  const bool near = D <= kPassNearSq;
  if (d >= 0x7000) return pick_meet_motion_foot(p, v, c, side, speed, D, near) ? 5 : 0;
  if (d >= 0x2000) {
    if (pick_meet_motion_delayed(p, side, c, v, speed)) return 11;
    if (d >= 0x4800) return pick_meet_motion_ahead(p, v, c, side, speed, D, near) ? 5 : 0;
    const std::uint16_t m = pick_turning_kick_motion(p, v, c, side, D);
    if (m == kShortTurnKickMotion) return turn_search_sub_state(search_kick_frames_c(p, c, v, d, side, speed, D));
    const int grade = static_cast<int>((squad_word(p, 112) >> 16) & 7u);
    if (side != action_local::preferred_foot(p) && pct(p, 108, 0, 40) >= 85 && grade + 1 <= 3) {
      const int r = pick_meet_motion_by_ability(p, c, v, speed, D);
      if (r == 1) return 13;
      if (r == 2) return 0;
    }
    const int f0 = gap(g_ball.m.direction, p->move_angle) > 32 ? 6 : 4;
    return meet_with(p, m, side, f0, 0, speed) ? 3 : 0;
  }
  if (d < 0x800) side = action_local::preferred_foot(p);
  if (pick_meet_motion_delayed(p, side, c, v, speed)) return 11;
  if (d > 0x1000 && D < kNearSq) return turn_search_sub_state(search_kick_frames_c(p, c, v, d, side, speed, D));
  if (D < kMidSq && first_time_local::pred_above(p, st(16), 96) && pick_meet_motion_by_ability(p, c, v, speed, D) == 1)
    return 13;
  if (D < kNearSq)
    return search_kick_frames_a(p, static_cast<std::uint16_t>(turn_angle_toward(v, c, 0x800)), side, speed) ? 8 : 0;
  if (D < kMidSq) return search_kick_frames_b(p, c, v, side, speed) ? 9 : 0;
  const int r = pick_meet_motion_235(p, c, side, speed);
  if (r == 1) return 4;
  if (r == 255) return 0;
  int mirror = side;
  const std::uint16_t m = pick_long_kick_motion(p, v, c, side, mirror);
  return meet_with(p, m, mirror, 6, 10, speed) ? 4 : 0;
}

}  // namespace

void player_state_9_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, -400);
  switch (p->sub_state) {
    case 0:
      set_up_run(p);
      p->sub_state = sub_code(FirstTimeStrikeStep::kRunAtBall);
      [[fallthrough]];
    case 1: run_up(p); break;
    case 2: wait_for_ball(p); break;
    case 6:
    case 7: break;
    default: kick_motion(p); break;
  }
  if (p->action_state == kActFirstTimeStrike) receiver_local::show_kick_gauge(p, power_gauge(p));
  receiver_local::dribble_touch_default(p);
  keep_player_off_goal_frame(p);
}

int start_first_time_kick(MatchPlayer* p) {
  const float rate = player_motion_rate(p);
  p->receiver = choose_first_time_kick_target(p);
  const int n = frames_to_cover(16.0f, rate);
  const float px = pred_x(n), pz = pred_z(n);
  const auto tx = static_cast<float>(pass_fields::target_x(p));
  const auto tz = static_cast<float>(pass_fields::target_z(p));
  const std::uint16_t v = angle_to_point(px, pz, tx, tz);
  std::uint32_t D = action_local::dist_sq_int(px, pz, tx, tz);
  if (press_count(p) >= 2) D = std::max(D, kCrossDistSq);
  const std::uint16_t c = choose_ball_chase_direction(p, n, v);
  const std::uint32_t d = angle_distance(v, c);
  turn_angle(p) = static_cast<std::int32_t>(d);
  const int sub = choose_meeting_motion(p, v, c, d, D);
  if (sub == 0) return 0;
  enter_state(p, kActFirstTimeStrike, static_cast<std::uint16_t>(sub));
  return 1;
}

bool keeps_running_after_kick(MatchPlayer* p) {
  if (p->command_bits & kDashCommand) return p->speed > pace_limit(p, 6400);
  if (p->speed <= pace_limit(p, 7424) || match_random_below(3) != 0) return false;
  return !match_random_chance(pct(p, 88, 0, 50));
}
