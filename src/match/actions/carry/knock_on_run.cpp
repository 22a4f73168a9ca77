// Action state 18: the knock-on run. The player turns or runs away from the
// other side's active player and, with a low ball at his feet, knocks it on
// along the ground in the direction he faces and runs after it.
//   0      entry: keep a run motion already playing (266, 269, 270), else a
//          sidestep (506) when he moves across his facing, a turn (462)
//          away from a close opponent (one in two), or the run (266); the
//          knock-on of a low ball at his feet; a raised minimum speed
//   1      the run motion; past its interrupt frame the on-ball action
//          (context 22); at its end the return state, a stumble (state 16,
//          by the ability roll), the ball (state 1) or easing off (24)
//   4      the turn motion, the facing turned every frame
//   2/3/5  the sidestep and the other motions: as 4 without the turn
// Every step ends with the tail: the power gauge, the stride direction and,
// for the active or controlled player, the active pair.
#include "match/actions/carry/knock_on_run.h"

#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/rule_event.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

constexpr std::uint16_t kRunMotion = 266;
constexpr std::uint16_t kSwingRunMotion = 269;
constexpr std::uint16_t kControlTurnMotion = 270;
constexpr std::uint16_t kTurnAwayMotion = 462;
constexpr std::uint16_t kSidestepMotion = 506;
constexpr std::uint16_t kMirroredStopMotion = 712;
// Ball contact: the ball bounces off him; none in the swing of motion 269.
constexpr std::uint8_t kBounceContact = 3;
constexpr std::uint8_t kNoContact = 255;

bool past_interrupt(const MatchPlayer* p, bool at_frame_counts) {
  const float f = motion_frame_of(p);
  const float brk = static_cast<float>(motion_break_frame(motion_of(p)));
  return at_frame_counts ? f >= brk : f > brk;
}
bool last_toucher_or_loose(const MatchPlayer* p) {
  return newest_toucher() == p->id || g_ball_play.ball_owner == 0;
}
void set_mirror(MatchPlayer* p, bool on) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = on ? 1 : 0;
}
bool on_left_of(std::uint32_t a, std::uint32_t b) { return ((a - b) & 0xffffu) <= 0x8000u; }

void entry(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (m == kRunMotion || m == kSwingRunMotion || m == kControlTurnMotion) {
    approach_move_speed(p, 6400, 16);
    p->sub_state = sub_code(KnockOnRunStep::kRun);
  } else {
    const MatchPlayer& q = player_by_id(g_active_player_pair[(p->side & 1) ^ 1].active);
    const std::uint16_t b = p->bearings[player_slot(q.id)];
    if (gap(p->facing, p->move_angle) > 40) {
      start_motion(p, kSidestepMotion, 0);
      set_mirror(p, on_left_of(p->facing, p->move_angle));
      reblend(p, 8);
      p->sub_state = sub_code(KnockOnRunStep::kSidestep);
    } else {
      p->wanted_angle = static_cast<std::uint16_t>(b + 0x8000);
      if (m == kMirroredStopMotion)
        if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror ^= 1;
      const bool pressed = dist_sq_int(p->x, p->z, q.x, q.z) < 320u * 320u ||
                           p->dist_sq[player_slot(q.id)] <= 102400 || gap(p->facing, b) <= 16;
      if (pressed && match_random_below(2) != 0) {
        const std::uint16_t a = player_play_facing(p);
        p->facing = p->move_angle = a;
        start_motion(p, kTurnAwayMotion, 0);
        set_mirror(p, on_left_of(b, a));
        p->turn_step = turn_step_for_motion(p, 45);
        p->sub_state = sub_code(KnockOnRunStep::kTurn);
        reblend(p, 8);
      } else {
        start_motion(p, kRunMotion, 0);
        p->move_angle = static_cast<std::uint16_t>(turn_angle_toward(p->wanted_angle, p->facing, 4096));
        p->sub_state = sub_code(KnockOnRunStep::kRun);
        reblend(p, 8);
      }
    }
  }
  if (pred_y(0) > -56.0f && g_ball_play.ball_owner == p->id && gap(p->facing, p->move_angle) <= 32 &&
      (p->ball_dist < 128 || g_ball_play.ball_controller == p->id)) {
    kick_ball(p, p->facing, match_random_below(2048) + p->speed * 12 / 10 + 1024, 0);
    post_rule_event_6();
  }
  if (p->speed < pace_limit(p, 4352)) p->speed = pace_limit(p, 4352);
  p->move_speed = p->speed;
}

// The end of the run or turn: the return state, else the ball or easing off.
void finish(MatchPlayer* p, bool stumble_roll) {
  if (p->return_state != kNoActionState) {
    enter_return_state(p);
    return;
  }
  if (stumble_roll &&
      !match_random_chance(static_cast<std::int32_t>(rescale_percent(ability(p, 86, 0), 20)) + 20)) {
    enter_state(p, kActContactReaction, kSubEntry);
    return;
  }
  if (last_toucher_or_loose(p)) {
    const bool to_ball = (stumble_roll && g_ball.state == kBallDeflected) || gap(p->facing, p->ball_angle) <= 56;
    enter_state(p, to_ball ? kActRunWithBall : kActEaseOff, kSubEntry);
    return;
  }
  enter_state(p, kActEaseOff, kSubEntry);
}

void run(MatchPlayer* p) {
  player_motion_step(p);
  if (motion_of(p) == kSwingRunMotion && motion_frame_of(p) > 10.0f && motion_frame_of(p) <= 27.0f)
    p->collision_class = kNoContact;
  if (past_interrupt(p, false)) {
    start_ball_action(p, 22);
    if (resume_interrupted_action(p)) return;
  }
  if (motion_done(p)) {
    if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion_blended(mp);
    finish(p, true);
  }
}

void turn_or_step(MatchPlayer* p, bool turning) {
  if (turning) {
    const bool mirrored = motion_player_of(*p) && motion_player_of(*p)->mirror;
    p->facing = static_cast<std::uint16_t>(mirrored ? p->facing - p->turn_step : p->facing + p->turn_step);
    player_motion_step(p);
  } else {
    player_motion_update(p);
  }
  if (past_interrupt(p, !turning)) {
    start_ball_action(p, 22);
    if (resume_interrupted_action(p)) return;
  }
  if (motion_done(p)) {
    if (MotionPlayer* mp = motion_player_of(*p)) {
      play_next_motion(mp);
      if (!turning) reblend_motion(mp, 4);
    }
    finish(p, false);
  }
}

}  // namespace

void player_state_18_update(MatchPlayer* p) {
  change_player_stamina(p, -400);
  p->collision_class = kBounceContact;
  switch (p->sub_state) {
    case 1: run(p); break;
    case 4: turn_or_step(p, true); break;
    case 2:
    case 3:
    case 5: turn_or_step(p, false); break;
    default: entry(p); break;
  }
  charge_power_gauge(p);
  p->run_base_angle = p->move_angle;
  if (is_active_or_controlled(p)) update_active_pair(p);
}
