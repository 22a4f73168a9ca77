// Action states 4 and 251: the gauge kick.
//
// Sub-states 0 and 1 set the kick up (gauge 8, the kick kind and flags, the
// run-up speed and the longest ball distance) and run straight into 2, the
// run-up: the gauge rises by 8 a frame while the kick button is held, the
// switch starts may change the kick kind, and the kick motion is started
// (start_gauge_kick_motion) once the button is let go, the gauge passes 63,
// nobody is on the ball or the ball must be played at once. The run-up ends
// without a kick when another player claims the ball (state 24), when the
// kick is cancelled (state 1), or after a second away from a ball more than
// 511 off (state 1).
//
// Sub-states 16..39 play the kick motion the start chose: the gauge still
// rises up to the motion's key frame, the switch starts and the trap can
// still take over a little before it, and at the kick moment the ball is
// struck (gauge_kick_direction, then execute_gauge_kick) when it is in
// reach. After the kick moment each row runs its exits in the order given:
// the follow-through contact, the jump over a sliding tackle, the chase of
// the ball, the end of the motion. A kick motion never outlives its motion:
// a row whose exits all fail returns to play once the motion has finished.
#include <algorithm>
#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/kick/gauge_kick.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/kick/volley_states.h"
#include "match/actions/off_ball/walking.h"
#include "match/ai/decisions/first_touch_state_choice.h"
#include "match/core/action_codes.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/scenes/phase_handlers.h"

using namespace gauge_kick_fields;
using meeting_fields::power_gauge;
using action_local::at_motion_frame;
using action_local::at_motion_key_frame;
using action_local::enter_state;
using action_local::gap;
using action_local::is;
using action_local::key_frame_of;
using action_local::motion_frame_of;
using action_local::motion_of;
using action_local::start_motion;

namespace {

constexpr std::uint8_t kFirstTouchNone = 255;
constexpr std::uint32_t kKickButton = 0x8000;
constexpr std::uint32_t kQuickPlayButton = 0x4000;
constexpr std::uint8_t kQuickPlayKind = 3;
constexpr std::int32_t kGaugeStart = 8;
constexpr std::int32_t kGaugeStep = 8;
constexpr std::int32_t kGaugeFull = 128;
constexpr std::int32_t kGaugeKicks = 63;
constexpr std::uint8_t kActionKindRunUp = 4;
constexpr std::uint8_t kActionKindKicked = 3;
constexpr std::uint32_t kFarFromBall = 511;
constexpr std::uint16_t kRunOnMotion = 692;
constexpr std::uint16_t kChainedRunMotion = 9;

int frame_of(const MatchPlayer* p) { return static_cast<int>(motion_frame_of(p)); }
bool still_kicking(const MatchPlayer* p) {
  return p->action_state == kActGaugeKick || p->action_state == kActGaugeShot;
}
bool nobody_on_ball() { return g_ball_play.ball_owner == 0; }
bool kick_held(const MatchPlayer* p) { return (p->command_bits & kKickButton) != 0; }
void raise_gauge(MatchPlayer* p) {
  if (kick_held(p)) power_gauge(p) = static_cast<std::uint8_t>(std::min(power_gauge(p) + kGaugeStep, 255));
}
void count_run_up(MatchPlayer* p, int n) { run_up_count(p) = static_cast<std::uint8_t>(std::min(run_up_count(p) + n, 255)); }

// The kick is ready to go: the ball loose, the button let go or the gauge
// past 63.
bool ready_to_kick(MatchPlayer* p) { return nobody_on_ball() || !kick_held(p) || power_gauge(p) > kGaugeKicks; }

// Sub-state 1: the set-up.
void set_up(MatchPlayer* p) {
  if (p->control_kind == 0 || p->gauge_kick_kind > kQuickPlayKind) p->gauge_kick_kind = 0;
  p->kick_flags = action_local::newest_toucher() == p->id ? kLastToucherFlag : 0;
  run_speed_at_set_up(p) = std::min(p->speed, p->top_speed);
  longest_ball_distance(p) = static_cast<std::int32_t>(p->ball_dist);
  drop_kick_kind_off_goal(p);
  clear_player_ball_view(p);
  clear_approach_marks(p);
  run_up_count(p) = 0;
  p->sub_state = sub_code(GaugeKickStep::kRunUp);
}

// The run-up counter advances faster while the ball runs along his facing
// and he faces away from the goal.
void hurry_when_turned_away(MatchPlayer* p, std::uint16_t goal, std::uint32_t ball_gap) {
  if (nobody_on_ball() && gap(p->facing, goal) > 95 && ball_gap <= 32) count_run_up(p, 2);
}

// Sub-state 2: the run-up.
void run_up(MatchPlayer* p) {
  set_head_look_mode(p, 7);
  longest_ball_distance(p) = std::max(longest_ball_distance(p), static_cast<std::int32_t>(p->ball_dist));
  action_kind(p) = kActionKindRunUp;
  raise_gauge(p);
  if (p->command_bits & kQuickPlayButton) p->gauge_kick_kind = kQuickPlayKind;
  switch_kick_to_kind_1(p, 0);
  switch_kick_to_kind_2(p, 0);
  switch_kick_to_kind_0(p, 0);
  count_run_up(p, 1);
  if (ball_chase_ends(p)) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  const std::uint16_t goal = p->goal_angle;
  const std::uint32_t ball_gap = gap(p->facing, g_ball.m.direction);
  bool forced = false;
  if (kick_must_be_taken_now(p)) {
    if (choose_first_touch_state(p, 0) != kFirstTouchNone) return;
    forced = true;
  }
  if (forced || ready_to_kick(p)) {
    if (start_gauge_kick_motion(p)) return;
    forced = true;
  }
  if (chase_ball_step(p, 1)) return;
  if (g_ball_play.ball_controller == p->id) kick_ball_ahead(p);
  if ((g_ball.state == kBallSetPieceKick && g_ball.state_timer > 1) || p->control_kind == 0) {
    hurry_when_turned_away(p, goal, ball_gap);
  } else if (nobody_on_ball()) {
    if (!update_active_pair(p)) {
      enter_state(p, kActEaseOff, kSubEntry);
      return;
    }
    hurry_when_turned_away(p, goal, ball_gap);
  }
  if (cancel_kick(p)) return;
  if (run_up_count(p) > g_sim_rate.sim_fps && !is_ball_owner(p) && p->ball_dist > kFarFromBall) {
    enter_state(p, kActRunWithBall, kSubEntry);
  } else if (!forced && ready_to_kick(p)) {
    start_gauge_kick_motion(p);
  }
}

// --- The kick sub-states ---------------------------------------------------

// The gauge window: the button raises the gauge up to frame `last`.
void gauge_window(MatchPlayer* p, int last) {
  if (frame_of(p) <= last) raise_gauge(p);
}

// The switch window of a "switch stop" row (up to 2k - 2): the first switch
// that takes ends the step.
bool switch_stop(MatchPlayer* p, int k2, bool with_kind_0, int trap_frame) {
  if (frame_of(p) > k2 - 2) return false;
  return switch_kick_to_kind_1(p, 1) || switch_kick_to_kind_2(p, 1) || (with_kind_0 && switch_kick_to_kind_0(p, 1)) ||
         cancel_kick(p) || player_start_trap(p, trap_frame);
}

// The switch window of a "switch run" row: the kind switches without a
// restart, then the cancel and the trap (trap_frame < 0: none) end the step.
bool switch_run(MatchPlayer* p, int k2, int trap_frame) {
  if (frame_of(p) > k2 - 2) return false;
  switch_kick_to_kind_1(p, 0);
  switch_kick_to_kind_2(p, 0);
  if (cancel_kick(p)) return true;
  return trap_frame >= 0 && player_start_trap(p, trap_frame);
}

// The strike at the kick moment, when the ball is in reach: the direction
// from the error scale and strength, then the kick with the strength from
// `strength` (drawn only when the ball is struck) and the spread.
template <typename Strength>
bool strike(MatchPlayer* p, bool moment, std::int32_t error_scale, std::int32_t direction_strength,
            Strength strength, std::int32_t spread) {
  if (!moment || !ball_contact_this_frame(p, 1)) return false;
  const std::uint16_t direction = gauge_kick_direction(p, error_scale, direction_strength);
  execute_gauge_kick(p, strength(), direction, spread);
  return true;
}

// The exits after the kick moment; each runs only while the player is still
// in the kick state.
bool follow_through(MatchPlayer* p) { return still_kicking(p) && kick_follow_through_contact(p); }
void jump_past(MatchPlayer* p, int n) {
  if (still_kicking(p) && frame_of(p) > n) start_state_18_action(p, 0);
}
void chase_if_playable(MatchPlayer* p) {
  if (still_kicking(p) && player_can_play_ball(p)) start_ball_chase(p);
}
void chase_when_free(MatchPlayer* p) {
  if (still_kicking(p) && player_can_play_ball(p)) start_ball_chase_when_free(p);
}
void finish(MatchPlayer* p) {
  if (still_kicking(p)) finish_motion_and_resume(p);
}
bool settle_contact(MatchPlayer* p) { return still_kicking(p) && settle_kicker_presser_contact(p) != 0; }
// A reaction motion cuts the kick short: the run-on motion, then state 24.
void react(MatchPlayer* p) {
  if (!still_kicking(p) || !reaction_motion_at_frame(p)) return;
  if (MotionPlayer* mp = motion_player_of(*p)) set_motion_at_ratio(mp, kRunOnMotion, 0);
  enter_state(p, kActEaseOff, kSubEntry);
}

std::int32_t rnd(std::int32_t n) { return match_random_below(n); }

void kick_motion(MatchPlayer* p) {
  const std::uint16_t sub = p->sub_state;
  const bool stub = is(sub, {17, 22, 24, 29, 30, 32, 33});
  if (sub == 39) player_state_41_update(p);
  else if (stub) player_motion_update_stub(p);
  else player_motion_update(p);
  if (!still_kicking(p)) return;
  const std::uint16_t m = motion_of(p);
  const int k2 = key_frame_of(m);
  const int f = frame_of(p);
  const bool key = at_motion_key_frame(p);
  const std::int32_t word = strength_code(p);
  auto word_strength = [word] { return word; };
  switch (sub) {
    case 16: {
      gauge_window(p, k2);
      if (switch_stop(p, k2, true, 24)) return;
      if (strike(p, at_motion_frame(p, 24), 2048, word, word_strength, m == 587 ? 6 : 10)) p->gauge_kick_kind = 0;
      if (follow_through(p)) return;
      jump_past(p, 26);
      chase_if_playable(p);
      finish(p);
      break;
    }
    case 17: {
      if (f < k2) steer_to_ball_at_key_frame(p, 16.0f);
      gauge_window(p, k2);
      if (switch_stop(p, k2, true, 16)) return;
      const bool moment = at_motion_frame(p, 16);
      if (strike(p, moment, 1024, word, word_strength, 8)) p->gauge_kick_kind = 0;
      if (moment) action_kind(p) = kActionKindKicked;
      if (follow_through(p)) return;
      react(p);
      chase_if_playable(p);
      finish(p);
      if (!settle_contact(p)) jump_past(p, 18);
      break;
    }
    case 18:
    case 25: {
      gauge_window(p, k2);
      if (switch_stop(p, k2, false, 10)) return;
      strike(p, at_motion_frame(p, 10), 0, 232, [p] {
        const auto e = static_cast<std::int32_t>(std::sqrt(static_cast<double>(min_goal_or_keeper_dist_sq(p))));
        const std::int32_t base = e / 192 > 16 ? 224 : 208 + e / 192;
        return base + rnd(8);
      }, 4);
      if (follow_through(p)) return;
      chase_when_free(p);
      finish(p);
      jump_past(p, 12);
      break;
    }
    case 19: {
      gauge_window(p, k2);
      if (switch_stop(p, k2, false, 10)) return;
      if (key && ball_contact_this_frame(p, 1)) {
        const std::int32_t r = rnd(16);
        const std::uint16_t direction = gauge_kick_direction(p, 768, 240 + r);
        execute_gauge_kick(p, 240 + r + rnd(8), direction, 4);
      }
      if (follow_through(p)) return;
      if (action_local::motion_done(p)) {
        if (m == 216) {
          start_motion(p, 707, 8);
          reblend(p, 8);
          enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kStopping));
        } else {
          finish_motion_and_resume(p);
        }
      }
      chase_when_free(p);
      if (settle_contact(p)) return;
      jump_past(p, 14);
      break;
    }
    case 20: {
      gauge_window(p, k2);
      if (switch_run(p, k2, 16)) return;
      strike(p, key, 1536, 216, word_strength, 5);
      if (follow_through(p)) return;
      finish(p);
      jump_past(p, 20);
      settle_contact(p);
      break;
    }
    case 21: {
      gauge_window(p, k2);
      if (switch_run(p, k2, 16)) return;
      strike(p, at_motion_frame(p, 16), 1536, 212, [] { return 212 + rnd(16); }, 6);
      if (follow_through(p)) return;
      jump_past(p, 20);
      break;
    }
    case 22: {
      gauge_window(p, k2);
      if (switch_run(p, k2, 10)) return;
      strike(p, at_motion_frame(p, 10), 1024, 208, [m] {
        const std::int32_t s = 212 + rnd(8);
        return m == 516 ? s * 11 / 10 : s;
      }, 4);
      jump_past(p, 14);
      chase_if_playable(p);
      break;
    }
    case 24: {
      if (f < k2) {
        steer_to_ball_before_key_frame(p);
        if (!is_ball_owner(p) && ball_chase_ends(p)) {
          start_ball_chase(p);
          return;
        }
      }
      gauge_window(p, k2);
      if (switch_run(p, k2, -1)) return;
      strike(p, key, 2560, 216, [p, m] {
        std::int32_t s = 220 + rnd(8);
        if (m == 584) s = s * 7 / 10;
        if (gap(p->facing, g_ball.m.direction) <= 32) s = s * 92 / 100;
        return s;
      }, 10);
      if (key) action_kind(p) = kActionKindKicked;
      finish(p);
      jump_past(p, k2 + 4);
      chase_if_playable(p);
      settle_contact(p);
      break;
    }
    case 27: {
      if (f <= 20) {
        raise_gauge(p);
        if (cancel_kick(p)) return;
      }
      if (strike(p, key, 4096, 192, [] { return 192 + rnd(16); }, 12)) p->gauge_kick_kind = 0;
      finish(p);
      break;
    }
    case 28: {
      gauge_window(p, k2);
      if (switch_stop(p, k2, true, 16)) return;
      if (strike(p, at_motion_frame(p, 16), 1536, 228, [] { return 228 + rnd(8); }, 8) &&
          static_cast<std::uint16_t>(g_ball.m.direction - p->facing) <= 0x8000)
        g_ball.m.curl_side = 1;
      if (at_motion_frame(p, 18) &&
          (p->contact_flag || run_speed_at_set_up(p) >= action_local::pace_limit(p, 7424))) {
        start_motion(p, kChainedRunMotion, 0);
        p->move_speed = p->speed * 256 / 203;
        p->sub_state = sub_code(GaugeKickStep::kChainedRun);
        return;
      }
      finish(p);
      jump_past(p, 18);
      break;
    }
    case 29:
    case 30: {
      if (f <= 16) {
        raise_gauge(p);
        if (cancel_kick(p) || player_start_trap(p, 16)) return;
      }
      strike(p, at_motion_frame(p, 16), 2048, 168, [] { return 168 + rnd(16); }, 2);
      jump_past(p, 20);
      if (sub == 29) {
        if (still_kicking(p) && action_local::motion_done(p)) {
          if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion(mp);
          enter_state(p, kActRunWithBall, kSubEntry);
        }
      } else {
        chase_if_playable(p);
        settle_contact(p);
      }
      break;
    }
    case 32:
      // The chained run plays out.
      break;
    case 33: {
      if (f < 16) steer_to_ball_at_key_frame(p, 16.0f);
      if (f <= 16) {
        raise_gauge(p);
        if (cancel_kick(p)) return;
      }
      const MotionPlayer* mp = motion_player_of(*p);
      const int played = mp ? mp->played : 0;
      const bool moment = played == strike_frame(p) || played == strike_frame(p) + 1;
      if (strike(p, moment, 1280, word, word_strength, 8)) p->gauge_kick_kind = 0;
      if (moment) action_kind(p) = kActionKindKicked;
      if (follow_through(p)) return;
      finish(p);
      chase_when_free(p);
      if (settle_contact(p)) return;
      jump_past(p, 18);
      break;
    }
    case 34: {
      if (f < k2) steer_to_ball_at_key_frame(p, static_cast<float>(k2));
      gauge_window(p, k2);
      if (switch_stop(p, k2, true, k2)) return;
      if (strike(p, at_motion_frame(p, 16), 1024, word, word_strength, 2)) p->gauge_kick_kind = 0;
      if (follow_through(p)) return;
      react(p);
      chase_if_playable(p);
      finish(p);
      jump_past(p, 18);
      break;
    }
    case 35:
    case 37: {
      gauge_window(p, k2);
      if (switch_stop(p, k2, true, 16)) return;
      const bool moment = sub == 35 ? key : at_motion_frame(p, 16);
      if (strike(p, moment, sub == 35 ? 1536 : 1024, word, word_strength, 8)) p->gauge_kick_kind = 0;
      if (follow_through(p)) return;
      finish(p);
      jump_past(p, 18);
      chase_if_playable(p);
      break;
    }
    case 36: {
      gauge_window(p, k2);
      if (f <= k2 - 2) {
        switch_kick_to_kind_1(p, 0);
        switch_kick_to_kind_2(p, 0);
      }
      strike(p, at_motion_frame(p, k2), 2560, 176, [m] { return rnd(16) + (m == 775 ? 228 : 212); }, 8);
      if (is(m, {399, 515, 563, 773})) jump_past(p, k2 + 2);
      chase_if_playable(p);
      break;
    }
    case 39: {
      gauge_window(p, k2);
      if (switch_run(p, k2, 10)) return;
      if (!strike(p, key, 2048, 208, [] { return 192 + rnd(4); }, 4) && key) action_kind(p) = kActionKindKicked;
      break;
    }
    default: break;
  }
  // No kick motion outlives its motion.
  finish(p);
}

}  // namespace

void player_state_4_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, -400);
  switch (p->sub_state) {
    case 0:
      power_gauge(p) = kGaugeStart;
      [[fallthrough]];
    case 1:
      set_up(p);
      [[fallthrough]];
    case 2: run_up(p); break;
    default: kick_motion(p); break;
  }
  power_gauge(p) = static_cast<std::uint8_t>(std::min<std::int32_t>(power_gauge(p), kGaugeFull));
  show_kick_gauge(p, power_gauge(p));
  receiver_local::dribble_touch_default(p);
  active_player_ball_check(p, 0);
  keep_player_off_goal_frame(p);
}
