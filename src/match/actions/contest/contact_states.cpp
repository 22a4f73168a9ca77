/*
 * Plays out, update by update, the two reactions of a player hit by a contact: a short one that he
 * may leave early to chase the ball, and a heavier fall. The sub-state picks the branch; one
 * without a branch of its own chooses or starts a reaction, and later updates step its motion
 * until it is done. Branches of the short reaction share break_off_to_chase and
 * end_contact_reaction as exits, those of the fall share end_fall. After the branch, the shared
 * ball state is settled by knock_ball_off or fall_ball_contact, so a player in possession loses
 * the ball while he reacts.
 */
#include "match/actions/contest/contact_states.h"

#include "match/core/match_shorthands.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/contest/getting_up.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/rule_event.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/keeper/keeper_contacts.h"

using namespace action_local;

namespace {

// Charged on every update of both reactions, so a longer reaction costs more stamina.
constexpr std::int32_t kStaminaCost = -400;

int mirror_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->mirror : 0;
}
const MotionRecord* record_of(const MatchPlayer* p) { return motion_record(motion_of(p)); }
// The motion record stores half frames, so a stored 15 means frame 30 on the scale of
// motion_frame_of. A result of 0 means the motion has no point to break off from.
int break_frame(const MatchPlayer* p) { return 2 * record_break_frame_half(record_of(p)); }
int key_frame(const MatchPlayer* p) { return 2 * record_key_frame_half(record_of(p)); }
using match_shorthands::a16;
// The flag names the sign for a mirrored motion; the unmirrored one turns the other way. With
// true, a mirrored motion adds the step and an unmirrored one subtracts it. The sum wraps at 16
// bits, a full circle.
void turn_by_mirror(MatchPlayer* p, std::int32_t step, bool plus_when_mirrored) {
  const bool plus = mirror_of(p) ? plus_when_mirrored : !plus_when_mirrored;
  p->facing = a16(plus ? p->facing + step : p->facing - step);
}
std::uint16_t bearing_to_predicted(const MatchPlayer* p, int n) {
  return angle_to_point(p->x, p->z, pred_x(st(n)), pred_z(st(n)));
}
// Sharper players wait less: sharpness 90 takes a draw below 9 from 12 before doubling, sharpness
// 20 only a draw below 2.
std::uint8_t rest_wait(const MatchPlayer* p) {
  return static_cast<std::uint8_t>(fr((12 - match_random_below(p->sharpness / 10)) * 2));
}

// The ball leaves a player whom a contact has put off balance.
void knock_ball_off(MatchPlayer* p) {
  if (g_ball_play.ball_controller == p->id) {
    std::int32_t power = 0;
    // A slow player still gives the ball a minimum push of 3072. A faster one passes on his own
    // speed plus 2048, less a draw that grows with sharpness: speed 4000 and sharpness 80 give
    // 6048 minus a draw below 1024.
    if (p->speed <= 2048) power = 3072 + match_random_below(2048);
    else power = p->speed - match_random_below((p->sharpness / 10) * 128) + 2048;
    const std::int32_t loft = match_random_below(16);
    const std::uint16_t dir = a16(p->facing + match_random_spread(8192));
    kick_ball(p, dir, power, loft);
    post_rule_event_6();
    g_loose_ball.frames_since_touch = 0.0f;
  } else if (g_ball_play.ball_owner == p->id) {
    // An owner who is not controlling the ball only loses the claim to it. No kick is made, and
    // the touch counter starts at 12 scaled frames instead of 0.
    g_ball_play.ball_owner = 0;
    g_loose_ball.frames_since_touch = static_cast<float>(st(12));
  }
}

void mark_fall_touch(const MatchPlayer* p) {
  // Two seconds' worth of frames, 120 at a rate of 60. The field is a byte, so it holds rates up
  // to 127.
  g_loose_ball.block_mark_frames = static_cast<std::uint8_t>(2 * g_sim_rate.sim_fps);
  g_loose_ball.block_mark_player = p->id;
}

// The ball against a player who goes down.
void fall_ball_contact(MatchPlayer* p) {
  if (g_ball_play.ball_controller == p->id) {
    kick_ball(p, a16(p->facing + match_random_spread(8192)), 9216, 4);
    post_rule_event_6();
    g_ball_play.out_of_possession[p->team & 1] = 1;
    set_ball_state(kBallBodyContact);
    mark_fall_touch(p);
  } else if (g_ball_play.ball_owner == p->id) {
    set_ball_state(kBallBodyContact);
    g_ball_play.ball_owner = 0;
    mark_fall_touch(p);
  } else {
    // A ball he touched last that has stopped and is hardly rising is left alone; otherwise it
    // would be tested against his body again on every update of the fall.
    if (newest_toucher() == p->id && g_ball.m.speed <= 0 && g_ball.m.vertical_speed <= 188.0f) return;
    const std::uint16_t d = rebound_direction(p);
    // The loft depends on the rebound direction, so the direction has to be found first.
    const std::int32_t loft = rebound_loft(p, d);
    if (ball_contact_check(p, 24, d, 0, loft, 0, 0)) {
      g_ball.contact_part = 255;
      set_ball_state(kBallBodyContact);
      mark_fall_touch(p);
    }
  }
}

// The common ending of sub-states that may break off: 17, 18, 19, 20, 97.
void finish_unless_break_off(MatchPlayer* p) {
  // No motion_done test is made here: finish_motion_and_resume is called on each update that does
  // not break off, unlike in the helper below.
  if (!break_off_to_chase(p, break_frame(p))) finish_motion_and_resume(p);
}
void end_when_finished_unless_break_off(MatchPlayer* p) {
  if (!break_off_to_chase(p, break_frame(p)) && motion_done(p)) end_contact_reaction(p);
}

}  // namespace

// Returns 1 only when it has already put the player into another state, so a caller must then
// leave his state alone. The fixed conditions come before the random ones, so no draw is spent
// while breaking off is impossible.
int break_off_to_chase(MatchPlayer* p, int from_frame) {
  if (!ball_in_play() || keeper_possession()) return 0;
  if (motion_done(p) || from_frame == 0 || motion_frame_of(p) < static_cast<float>(from_frame)) return 0;
  if (ball_free_frames() <= static_cast<float>(st(10))) return 0;
  // Two separate ability draws can each hold him back, and higher abilities make that less likely.
  // Callers ask again on every update, so a failed draw delays the break-off and does not rule it
  // out.
  if (match_random_chance(99 - static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), 2, 0), 50))))
    return 0;
  if (match_random_chance(99 - static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), 1, 0), 50))))
    return 0;
  if (g_ball_play.ball_owner != 0 && g_ball_play.ball_owner != p->id) return 0;
  const std::uint16_t A = bearing_to_predicted(p, 10);
  // Motions of class 17 limit the angle to the ball expected 10 scaled frames ahead: up to 39 he
  // may chase, from 40 to 71 he stops and faces the ball, and beyond 71 he stays in the reaction.
  if (motion_class_of(p) == 17) {
    const std::uint32_t g = gap(p->facing, A);
    if (g > 71) return 0;
    if (g > 39) {
      enter_state(p, kActEaseOff, sub_code(EaseOffStep::kStopFacingBall));
      return 1;
    }
  }
  if (!start_ball_chase_when_free(p)) return 0;
  reblend(p, 6);
  enter_state(p, kActRunWithBall, kSubEntry);
  return 1;
}

void end_contact_reaction(MatchPlayer* p) {
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  reblend(p, 4);
  p->wait_timer = static_cast<std::uint8_t>(st(3));
  // A stored return state takes precedence; the choice by angle below is only for a player who has
  // none to resume.
  if (resume_return_state(p)) return;
  // A gap of 40 lets him run on, 41 makes him stop and face the ball.
  if (gap(p->facing, bearing_to_predicted(p, 10)) < 41) enter_state(p, kActRunWithBall, kSubEntry);
  else enter_state(p, kActEaseOff, sub_code(EaseOffStep::kStopFacingBall));
}

void contact_reaction_update(MatchPlayer* p) {
  change_player_stamina(p, kStaminaCost);
  const std::uint16_t sub = p->sub_state;
  // Read before the motion is stepped, so tests on this value lag one step behind motion_done and
  // break_off_to_chase, which look at the motion afresh.
  const float frame = motion_frame_of(p);
  switch (sub) {
    case 16: {
      player_motion_step(p);
      bool chased = false;
      if (frame > static_cast<float>(break_frame(p))) {
        const std::uint8_t owner = g_ball_play.ball_owner;
        // With no owner, one of three things is enough: a controlled player with a command held, a
        // ball within 2048 units (0x400000 is 2048 squared), or a deflected ball.
        const bool loose_near = owner == 0 && ((is_active_or_controlled(p) && p->command_bits != 0) ||
                                               p->ball_dist_sq < 0x400000u || g_ball.state == kBallDeflected);
        // The is_player_id test must come before player_by_id, since an owner value may be nonzero
        // without naming a player.
        const bool other_side_has_it = owner != 0 && is_player_id(owner) && (player_by_id(owner).side & 1) != (p->side & 1);
        if ((loose_near || other_side_has_it) && start_ball_chase(p)) chased = true;
        else p->move_angle = p->facing;
      }
      // A chase that has just started has set its own state, which the ending below would
      // overwrite.
      if (!chased && motion_done(p)) {
        p->speed = 0;
        if (p->role == kKeeperRole && ball_in_play()) {
          start_motion(p, 302, 0);
          enter_state(p, kActKeeperPosition, kSubEntry);
        } else {
          start_motion(p, 0, 0);
          p->wait_timer = rest_wait(p);
          enter_state(p, kActEaseOff, sub_code(EaseOffStep::kTurnToBall));
        }
      }
      break;
    }
    case 17:
      // Uses the turn step stored in the player, while sub-state 18 works its step out anew on
      // each update and turns the opposite way.
      turn_by_mirror(p, p->turn_step, true);
      player_motion_step(p);
      finish_unless_break_off(p);
      break;
    case 18:
      p->turn_step = turn_step_for_motion(p, 180);
      turn_by_mirror(p, p->turn_step, false);
      player_motion_step(p);
      finish_unless_break_off(p);
      break;
    case 19:
    case 20:
      player_motion_update(p);
      finish_unless_break_off(p);
      break;
    // This sub-state and 33 always play to the end; no break-off is tried.
    case 21:
      player_motion_update(p);
      if (motion_done(p)) end_contact_reaction(p);
      break;
    case 33:
      player_motion_step(p);
      if (motion_done(p)) end_contact_reaction(p);
      break;
    case 32:
    case 34: case 35: case 36: case 37: case 38: case 39:
    case 65: case 66: case 67: case 68:
      player_motion_update(p);
      if (!break_off_to_chase(p, break_frame(p)) && motion_done(p)) end_contact_reaction(p);
      break;
    case 48:
      set_head_look_mode(p, 1);
      player_motion_step(p);
      if (motion_done(p)) {
        if (MotionPlayer* mp = mp_of(p)) play_next_motion_blended(mp);
        if (newest_toucher() == p->id) {
          p->chase_word_b = 8;
          p->loose_ball_word = 255;
          // The target has to be set before the direction, which is measured to it.
          set_target_clamped(p, pred_x(st(8)), pred_z(st(8)));
          p->stored_direction = angle_to_point(p->x, p->z, p->target_x, p->target_z);
          enter_state(p, kActRunToBall, kSubEntry);
        } else if (gap(p->facing, bearing_to_predicted(p, 0)) <= 64) {
          p->wait_timer = static_cast<std::uint8_t>(st(3));
          enter_state(p, kActRunWithBall, kSubEntry);
        } else {
          enter_state(p, kActEaseOff, kSubEntry);
        }
      } else if (!break_off_to_chase(p, break_frame(p)) && newest_toucher() == p->id && frame <= 24.0f &&
                 p->ball_dist_sq < 0x100000u && g_ball.state != kBallShot && ball_free_frames() >= static_cast<float>(st(24))) {
        p->facing = static_cast<std::uint16_t>(turn_angle_toward(p->ball_angle, p->facing, 512));
      }
      break;
    case 49:
      player_motion_step(p);
      end_when_finished_unless_break_off(p);
      break;
    case 50:
    case 80:
      if (sub == 50) set_head_look_mode(p, 1);
      player_motion_update(p);
      end_when_finished_unless_break_off(p);
      break;
    case 51: {
      set_head_look_mode(p, 1);
      player_motion_update(p);
      // A ball well off his facing delays the break-off by 10 frames: break frame 30 and a gap of
      // 60 give 40. The call below still gets the plain break frame, because a 0 there means
      // never, and the added 10 would hide it.
      const int f0 = break_frame(p) + (gap(p->facing, p->ball_angle) >= 49 ? 10 : 0);
      if (motion_frame_of(p) >= static_cast<float>(f0) && break_off_to_chase(p, break_frame(p))) break;
      if (motion_done(p)) end_contact_reaction(p);
      break;
    }
    case 64:
      // He holds his line up to the key frame and turns only after it.
      if (frame > static_cast<float>(key_frame(p))) {
        p->turn_step = turn_step_for_motion(p, 180);
        turn_by_mirror(p, p->turn_step, false);
      }
      player_motion_step(p);
      if (motion_done(p)) {
        // A swerve can carry him over either goal line; then he walks back onto the pitch instead
        // of resuming play from there.
        if (p->x >= kGoalLineX || p->x <= -kGoalLineX) {
          if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
          reblend(p, 4);
          p->speed = 0;
          enter_state(p, kActWalkToRestart, sub_code(WalkToRestartStep::kBackOntoPitch));
        } else {
          end_contact_reaction(p);
        }
      }
      break;
    case 96: {
      turn_by_mirror(p, 256, true);
      const MotionPlayer* mp = mp_of(p);
      // Up to the end of the motion's window he is in the air and loses 2 percent of speed per
      // update (1000 becomes 980). After it his height is pinned to 0 and he loses 10 percent
      // (1000 becomes 900). Without a motion player he counts as landed.
      if (mp && frame < static_cast<float>(2 * record_window_end_half(record_of(p)))) {
        p->y -= p->vy;
        p->speed = p->speed * 98 / 100;
      } else {
        p->vy = 0.0f;
        p->y = 0.0f;
        p->speed = p->speed * 9 / 10;
      }
      if (motion_done(p)) {
        start_motion(p, 924, 14);
        // Only the sub-state changes, so the getting up is still handled by this function.
        p->sub_state = sub_code(ContactReactionStep::kGetUpFromJump);
      }
      break;
    }
    case 97:
      // The rate is drawn again on each update, so the playback is uneven: a draw of -10 gives
      // nine tenths of the base rate.
      if (MotionPlayer* mp = mp_of(p)) mp->rate = g_motion_table.base_rate * static_cast<float>(100 + match_random_spread(40)) / 100.0f;
      player_motion_step(p);
      finish_unless_break_off(p);
      break;
    case 98:
    case 99:
      player_motion_step(p);
      // Sub-state 99 skips the break-off altogether; 98 tries it first.
      if (sub == 99 || !break_off_to_chase(p, break_frame(p))) finish_motion_and_resume(p);
      break;
    case 112:
    case 113:
      player_motion_update(p);
      if (motion_done(p)) {
        start_motion(p, 0, 0);
        reblend(p, 6);
        enter_state(p, kActMoveToTarget, kSubEntry);
      }
      break;
    default:
      // Any sub-state without a case, 0 included, leads to the choice of a reaction.
      choose_contact_reaction(p);
      break;
  }
  // These steps run after every branch, even one that has just moved the player to another state.
  target_predicted_position(p);
  keep_player_off_goal_frame(p);
  knock_ball_off(p);
  p->collision_class = 3;
  replan_ball_meeting_near(p);
  if (is_active_or_controlled(p)) update_active_pair(p);
}

// Either hands the player to the waiting state or leaves him on the ground in motion 901 with his
// action state unchanged, which contact_fall_update then acts on.
void end_fall(MatchPlayer* p) {
  const std::uint8_t s = get_game_state(1);
  if ((s == kSituationOpenPlay || s == kSituationGoal) && keeper_may_handle_ball(p)) {
    enter_state_17_wait(p);
    return;
  }
  start_motion(p, 901, 0);
  reblend(p, 6);
  p->speed = 0;
}

void contact_fall_body(MatchPlayer* p) {
  // Set before the switch so that sub-state 49 can replace it with 255.
  p->collision_class = 3;
  change_player_stamina(p, kStaminaCost);
  switch (p->sub_state) {
    case 0: {
      // Compares where he faces with where he is moving: 112 and up staggers, 48 to 80 stumbles,
      // and the ranges between and below are knocked back.
      const std::uint32_t g = gap(p->facing, p->move_angle);
      if (g >= 112) {
        start_contact_stagger(p);
      } else if (g >= 48 && g <= 80) {
        // True when the movement lies in the half circle on the increasing side of his facing:
        // moving 0x5000, facing 0x1000 gives 0x4000, so mirrored. It is worked out before the
        // starter, which may change the angles, and applied after it, to the motion then playing.
        const bool m = ((p->move_angle - p->facing) & 0xffffu) <= 0x8000u;
        start_contact_stumble(p);
        if (MotionPlayer* mp = mp_of(p)) mp->mirror = m ? 1 : 0;
      } else {
        start_contact_knock(p);
      }
      break;
    }
    case 1:
      // The end is tested before stepping here, so the finishing update does not move him.
      if (!motion_done(p)) player_motion_step(p);
      else end_fall(p);
      break;
    case 16:
      // Falls through so that the trip also gets its first turn and step on the update that starts
      // it.
      start_contact_trip(p, mirror_of(p));
      [[fallthrough]];
    case 17:
      p->turn_step = turn_step_for_motion(p, 90);
      turn_by_mirror(p, p->turn_step, false);
      player_motion_step(p);
      if (motion_done(p)) end_fall(p);
      break;
    case 32:
      player_motion_step(p);
      if (motion_done(p)) {
        p->speed = 0;
        start_motion(p, 0, 0);
        reblend(p, 4);
        p->wait_timer = rest_wait(p);
        enter_state(p, kActEaseOff, sub_code(EaseOffStep::kStand));
      }
      break;
    case 33:
      turn_by_mirror(p, turn_step_for_motion(p, 36), true);
      player_motion_step(p);
      if (motion_done(p)) {
        start_motion(p, 646, 44);
        reblend(p, 10);
        enter_state(p, kActDown, sub_code(DownStep::kSlideOn));
        // About 40 degrees (7281 of 65536). The mirror is read after start_motion, so the side
        // follows the new motion.
        turn_by_mirror(p, 7281, false);
      }
      break;
    case 49:
      p->collision_class = 255;
      player_motion_update(p);
      if (motion_done(p)) end_fall(p);
      break;
    case 48: case 50: case 51: case 52: case 53: case 54: case 55: case 64:
      player_motion_update(p);
      if (motion_done(p)) end_fall(p);
      break;
    case 56:
      player_motion_update(p);
      // The one fall branch that goes straight back to running, without end_fall.
      if (motion_done(p)) {
        if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
        enter_state(p, kActRunWithBall, kSubEntry);
      }
      break;
    default:
      start_contact_knock(p);
      break;
  }
  keep_player_off_goal_frame(p);
  if (is_active_or_controlled(p)) {
    refresh_player_ball_view(p);
    update_active_pair(p);
  }
  // Comes after the movement, so the ball is tested against where the body now is.
  fall_ball_contact(p);
}

// The state is tested again because the body may have left the fall; only a player still in it is
// passed to enter_lying_state, and that on every such update.
void contact_fall_update(MatchPlayer* p) {
  contact_fall_body(p);
  // A player the fall already laid down to wait (state 17) waits.
  if (p->action_state == kActContactFall) enter_lying_state(p);
}
