/*
 * Runs the state in which a player plays the ball first time, one frame at a time.
 * first_time_play_update replans the meeting and hands the frame to the handler of the current
 * sub-state; sub-state 0 picks the play and the others carry its motion through. The handlers call
 * first_time_contact near the contact frame, which controls, strikes or deflects the ball and then
 * settles the body contact with an opponent. choose_play sets action_flags and action_param_b, and
 * a contact clears them, so one play does not hit twice. A handler that returns true has given the
 * player to another step or state, and the closing work is skipped.
 */
#include "match/actions/kick/first_time_plays.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/carry/carry_states.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/contact_judgement.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/contest/contact_states.h"
#include "match/actions/kick/first_time_local.h"
#include "match/actions/kick/kick_direction.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/off_ball/walking.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/goal_frame.h"
#include "match/core/pitch.h"
#include "match/core/offside.h"
#include "match/core/rule_event.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/keeper/keeper_contacts.h"
#include "match/core/match_output.h"

using namespace first_time_local;

namespace {

// Charged on each frame the state runs, not once per play.
constexpr std::int32_t kStaminaCost = -500;
// Ball contact: within this squared distance and height of the ball.
constexpr std::int32_t kReachSq = 0x900;
// Vertical half of the reach test in first_time_contact; the squared limit above it is 48 units
// across the ground.
constexpr float kReachHeight = 56.0f;
// The first-time shot: beyond this side-signed x and inside this |z|.
constexpr float kShotX = 8217.0f;
constexpr float kShotHalfWidth = 6184.0f;
constexpr std::int32_t kShotPowerMax = 0x7000;
// The side volley turns into a shot in front of goal.
constexpr float kVolleyShotX = 6732.5f;
constexpr float kBoxHalfWidthZ = kBoxHalfWidth;
// Behind his own goal line, inside the posts' wide band.
constexpr float kBehindOwnLineX = -13337.0f;
// The flick: |z| from which the knock gets more power.
constexpr float kWideZ = 7961.0f;
constexpr std::uint8_t kShotKind = 19;
// The flight byte of a struck ball.
constexpr std::uint8_t kStruck = 4;

const MotionRecord* record_of(const MatchPlayer* p) { return motion_record(motion_of(p)); }
// The record holds half the frame number, so a stored 12 means motion frame 24.
int key_frame(const MatchPlayer* p) { return 2 * record_key_frame_half(record_of(p)); }
int break_frame(const MatchPlayer* p) { return 2 * record_break_frame_half(record_of(p)); }
float frame_of(const MatchPlayer* p) { return motion_frame_of(p); }
// Strictly later than n, while reached below includes n itself. The handlers rely on the
// difference around the key frame.
bool past(const MatchPlayer* p, int n) { return frame_of(p) > static_cast<float>(n); }
bool reached(const MatchPlayer* p, int n) { return frame_of(p) >= static_cast<float>(n); }
void next_motion(MatchPlayer* p, int blend) {
  if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion(mp);
  if (blend > 0) reblend(p, blend);
}
// The facing turned by the step with the motion's mirror sign.
void turn_mirror_signed(MatchPlayer* p, std::int32_t step) { p->facing = a16(p->facing + mirror_sign(p) * step); }
// The facing turned toward the wanted angle by the ability step (scaled to
// the frame rate).
void ability_turn(MatchPlayer* p) {
  // Grows with ability: a pct result of 50 gives 12 * 50 + 2048 = 2648 before the scaling.
  const std::uint32_t step = static_cast<std::uint32_t>(12 * pct(p, 84, 23, 20) + 0x800);
  p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(p->wanted_angle, p->facing, step));
}
// The follow turn tried at a motion frame; true when it took the player.
bool chain_at(MatchPlayer* p, int n) { return reached(p, n) && follow_ball_turn(p) != 0; }

std::uint16_t ball_state_now() { return g_ball.state; }

// The ball played by the player: a touch event when the last event was the
// other side's.
void post_play_touch(MatchPlayer* p, int flag) {
  const std::uint8_t last = g_rule_event.current.player;
  // With no valid last player the event is posted as well.
  if (!is_player_id(last) || (player_by_id(last).side & 1) != (p->side & 1))
    post_rule_event_2(p, static_cast<std::uint8_t>(flag));
}
void offside_receive_or_pass(MatchPlayer* p) {
  if (!offside_watch_receive(p)) offside_watch_pass(p);
}
void put_ball_at_path_start() {
  g_ball.m.x = pred_x(st(0));
  g_ball.m.y = pred_y(st(0));
  g_ball.m.z = pred_z(st(0));
}

// The knock-on of the flick (sub-state 2).
void flick_kick(MatchPlayer* p) {
  std::int32_t offset = 0x3800;
  if (p->receiver != 0 && p->receiver != kNoPlayer) {
    offset = 0x2800;
    p->receiver = 0;
  }
  // The sign is applied before the random spread, which therefore stays even on both sides of the
  // chosen angle.
  if (mirror_of(p)) offset = -offset;
  offset += match_random_spread(0x800);
  const std::int32_t loft = someone_in_possession() ? match_random_below(24) : 0;
  // Each unit of loft costs 94 of power. From a loft of 3 the result is at most 3045, so the floor
  // of 0xC00 (3072) applies; the extra for a wide position is added after the floor.
  std::int32_t power = 0x800 + match_random_below(0x500) - loft * 94;
  if (power < 0xC00) power = 0xC00;
  if (std::fabs(p->z) >= kWideZ) power += 0x200;
  kick_ball(p, a16(p->facing + offset), power, loft);
  post_play_touch(p, 1);
  offside_watch_pass(p);
  set_ball_state(kBallShotOnRun);
  g_ball.m.spin = -0xC00 - match_random_below(0x400);
  g_ball.contact_lock = static_cast<std::uint8_t>(st(8));
  // Starts the count below zero, so it takes a while to reach the value a fresh touch has
  // elsewhere.
  g_loose_ball.frames_since_touch = static_cast<float>(-st(4));
  g_ball_play.out_of_possession[p->team & 1] = 1;
  match_output().match_sound_cue(kMatchCueKick);
}

// The side volley after its key-frame touch (sub-state 3).
void side_volley_kick(MatchPlayer* p) {
  const std::int32_t r = pct(p, 100, 7, 30);
  const float sx = p->x * side_sign_of(p);
  const std::int32_t side_turn = mirror_of(p) ? -0x3C00 : 0x3C00;
  // Away from goal, or wide of the box, the ball goes out near a quarter turn from the facing.
  // With r = 50 and a speed of 3200 the power is 16488 to 19535.
  if (sx <= kVolleyShotX || std::fabs(p->z) >= kBoxHalfWidthZ) {
    const std::uint16_t d = a16(p->facing + side_turn + match_random_spread(0x1000));
    const std::int32_t power = r * 80 + 0x3000 + match_random_below(r * 20 + 0x800) + p->speed / 16;
    const std::int32_t loft = 24 + match_random_spread(8);
    kick_ball(p, d, power, loft);
    post_play_touch(p, 1);
    set_ball_state(kBallShotOnRun);
    offside_watch_pass_call(p);
  } else {
    // The goal direction counts only within 0x1000 of the natural sideways line of the volley, so
    // a goal further round is not aimed at fully.
    const std::uint16_t d = toward(kick_direction_to_goal(p, 0, 1), a16(p->facing + side_turn), 0x1000);
    const std::int32_t power = match_random_below(r * 20 + 0xC00) + (r + 256) * 80 + p->speed / 16;
    // Lower ability widens the range of the loft: a pct result of 59 gives 16 to 36, and 99 gives
    // 16 to 31.
    const std::int32_t loft = 16 + match_random_below((99 - pct(p, 100, 0, 30)) / 8 + 16);
    kick_ball(p, d, power, loft);
    post_shot_event(p, kShotKind);
    set_ball_state(kBallShot);
    offside_receive_or_pass(p);
  }
  // The kick is set up first and the ball is then put at the start of its predicted path.
  put_ball_at_path_start();
  g_ball.contact_lock = static_cast<std::uint8_t>(st(3));
  g_ball.m.flight_state = kStruck;
  g_loose_ball.frames_since_touch = 0.0f;
  match_output().match_sound_cue(kMatchCueKick);
}

// Sub-state 0: the choice of the play. True when the frame ends at once.
bool choose_play(MatchPlayer* p) {
  if (p->action_state == kActFirstTimePlay) {
    p->action_param_e = 1;
    p->state_bytes[2] = 0;  // power gauge
  } else {
    p->action_param_e = 0;
  }
  const std::uint8_t owner = g_ball_play.ball_owner;
  // When his own side has the ball there is nothing to play, unless it is heading into his own
  // goal; then the play goes on in spite of the owner.
  if (owner != 0 && own_side_touched_last(p) && !ball_heading_for_own_goal(p)) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return true;
  }
  p->collision_class = 0;
  const int other = (p->side & 1) ^ 1;
  if (other_side_touched_last(p)) {
    if (owner != 0) {
      p->receiver = owner;
    } else {
      // Must run before the next line, which reads the first of the pair it sets.
      set_pressing_pair_to_point(other, pred_x(st(16)), pred_z(st(16)));
      p->receiver = g_team_positions.pressing_pair[other][0];
    }
  } else if (owner != 0) {
    p->receiver = 0;
  }
  // Both marks mean that the contact is still to come. strike_or_control or the body rebound
  // clears them.
  p->action_param_b = 1;
  p->action_flags = 1;
  wait_count(p) = static_cast<std::uint8_t>(st(12));
  p->action_param_f = owner;
  if (const MatchPlayer* o = opposing_active_first(p))
    p->aim_angle_c = static_cast<std::uint16_t>(gap(o->bearings[player_slot(p->id)], o->facing));
  if (!choose_first_time_play(p)) {
    run_for_ball(p);
    return false;
  }
  // A computer-controlled owner within 384 units may react at once: he must not be busy, the
  // player must be running at him and he must roughly face the player. He is then sent along the
  // line leading away from the player.
  if (MatchPlayer* h = figure_named(owner)) {
    const std::uint16_t to_h = bearing(p, h->x, h->z);
    if (h->control_kind != 0 && !player_is_busy(h) && dist_sq_int(p->x, p->z, h->x, h->z) <= 0x24000u &&
        match_random_chance(static_cast<std::int32_t>(h->sharpness) - p->form_value - 10) &&
        gap(p->move_angle, to_h) < 33 && gap(to_h, h->facing) > 80) {
      h->wanted_angle = to_h;
      enter_state(h, kActKnockOnRun, kSubEntry);
    }
  }
  return false;
}

// Each sub-state returns true when the frame ended early (no tail work).
bool sub_flick(MatchPlayer* p) {
  if (chain_at(p, 48)) return true;
  // Up to frame 16 he turns to the wanted angle; after it the motion's own turn takes over, spread
  // to a total of 90 with the sign of the mirror.
  if (!past(p, 16)) {
    p->facing = toward(p->wanted_angle, p->facing, p->turn_step);
  } else {
    p->turn_step = turn_step_for_motion(p, 90);
    turn_mirror_signed(p, p->turn_step);
  }
  p->move_speed = record_travel_speed(record_of(p));
  player_motion_step(p);
  // Kind 1 asks for control. The window from frame 14 to 18 allows for motion rates that step over
  // frame 16 exactly.
  if (std::fabs(frame_of(p) - 16.0f) <= 2.0f) first_time_contact(p, 1);
  // The test for the controller ties the knock to a successful control; a missed contact leaves
  // the ball alone.
  if (reached(p, 12) && g_ball_play.ball_controller == p->id) flick_kick(p);
  if (reached(p, break_frame(p)) && newest_toucher() == p->id) {
    turn_on_spot_toward_ball(p);
    p->speed /= 2;
    reblend(p, 16);
    enter_state(p, kActRunWithBall, kSubEntry);
  } else if (motion_done(p)) {
    start_motion(p, 0, 0);
    enter_state(p, kActStand, kSubEntry);
  }
  return false;
}

bool sub_side_volley(MatchPlayer* p) {
  const int k = key_frame(p);
  // Until the key frame he turns on the spot to the wanted angle; the movement of the motion is
  // applied afterwards.
  if (past(p, k)) {
    p->turn_step = turn_step_after_key_frame(p, 90);
    turn_mirror_signed(p, p->turn_step);
    player_motion_step(p);
  } else {
    p->facing = toward(p->wanted_angle, p->facing, p->turn_step);
  }
  if (chain_at(p, motion_of(p) == 732 ? 64 : 52)) return true;
  if (at_motion_frame(p, k)) {
    first_time_contact(p, 2);
    // first_time_contact must come first, since it makes him the controller when it takes the ball
    // under control.
    if (g_ball_play.ball_controller == p->id) side_volley_kick(p);
  }
  if (past(p, 16)) {
    p->collision_class = 3;
    if (start_ball_chase_when_free(p)) return false;
  }
  if (motion_done(p)) {
    next_motion(p, 0);
    p->speed = 0;
    enter_state(p, kActStand, kSubEntry);
  }
  return false;
}

bool sub_wait(MatchPlayer* p) {
  // Counts down the frames that choose_play stored, then leaves him standing. Speed falls by 1024
  // on each frame meanwhile.
  if (wait_count(p) != 0) --wait_count(p);
  reduce_player_speed(p, 1024);
  refresh_ball_target(0, p);
  if (wait_count(p) == 0) enter_state(p, kActStand, kSubEntry);
  return false;
}

bool sub_high_turned_touch(MatchPlayer* p) {
  if (chain_at(p, 62)) return true;
  if (past(p, key_frame(p))) {
    p->turn_step = turn_step_after_key_frame(p, 90);
    turn_mirror_signed(p, p->turn_step);
    player_motion_step(p);
  } else {
    turn_facing_to_wanted(p, p->turn_step);
  }
  if (motion_done(p)) {
    p->collision_class = 3;
    next_motion(p, 6);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_ball_point_volley(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  // Read before the contact call below, which may clear the mark. He turns during the first 7
  // frames while the contact is still open.
  const bool before_contact = p->action_param_b != 0;
  if (before_contact && frame_of(p) < 7.0f) ability_turn(p);
  if (past(p, 16)) player_motion_step(p);
  // Motion 774 tests the contact on its key frame alone, the others on every frame after 13.
  if (m == 774 ? at_motion_frame(p, key_frame(p)) : past(p, 13)) first_time_contact(p, 0);
  refresh_ball_target(0, p);
  if (m == 774 && chain_at(p, 56)) return true;
  if (start_ball_chase_when_free(p)) return false;
  if (motion_done(p)) {
    next_motion(p, 0);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_reaching_touch(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (chain_at(p, m == 735 ? 62 : 60)) return true;
  if (!past(p, key_frame(p))) {
    ability_turn(p);
  } else {
    if (m == 734) {
      p->turn_step = turn_step_after_key_frame(p, 45);
      turn_mirror_signed(p, p->turn_step);
    }
    player_motion_step(p);
  }
  // Contact opens after frame 32 and then stays open to the end of the motion; action_flags keeps
  // it to one hit.
  if (past(p, 32)) first_time_contact(p, 0);
  else p->collision_class = 3;
  refresh_ball_target(0, p);
  if (break_off_to_chase(p, break_frame(p))) return false;
  if (motion_done(p)) {
    next_motion(p, 4);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_turning_touch(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  const int k = key_frame(p);
  if (chain_at(p, m == 730 ? 70 : 48)) return true;
  if (!past(p, k)) {
    ability_turn(p);
    // Here the contact is tested up to the key frame and closed after it, the reverse of
    // sub_reaching_touch.
    first_time_contact(p, 0);
  } else {
    if (m == 730) {
      p->turn_step = turn_step_after_key_frame(p, 15);
      turn_mirror_signed(p, p->turn_step);
    }
    player_motion_step(p);
    p->collision_class = 3;
    refresh_ball_target(0, p);
  }
  if (break_off_to_chase(p, break_frame(p))) return false;
  if (motion_done(p)) {
    next_motion(p, 10);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_after_turn(MatchPlayer* p) {
  refresh_ball_target(0, p);
  p->turn_step = turn_step_for_motion(p, 40);
  turn_mirror_signed(p, p->turn_step);
  player_motion_step(p);
  if (chain_at(p, 10)) return true;
  if (start_ball_chase_when_free(p)) return false;
  if (motion_done(p)) {
    start_motion(p, 0, 0);
    p->speed = 0;
    enter_state(p, kActStand, kSubEntry);
  }
  return false;
}

bool sub_follow_turn(MatchPlayer* p) {
  p->collision_class = 3;
  replan_ball_meeting(p);
  update_active_pair(p);
  player_motion_update(p);
  if (motion_interruptible(p) && ball_meeting_choice(p)) return false;
  if (motion_done(p)) {
    // follow_ball_turn enters 18 with motion 653 and 19 with motion 654. Both are stepped here and
    // differ in how the next motion is blended in.
    if (p->sub_state == sub_code(FirstTimePlayStep::kFollowTurn)) {
      if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion_blended(mp);
    } else {
      next_motion(p, 4);
    }
    p->wait_timer = static_cast<std::uint8_t>(st(9));
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_poke(MatchPlayer* p) {
  const int k = key_frame(p);
  if (past(p, k)) player_motion_step(p);
  if (p->action_param_b != 0 && frame_of(p) < 7.0f) ability_turn(p);
  // The foot can play the ball from frame 6 to frame 23.
  if (reached(p, 6) && !past(p, 23)) first_time_contact(p, 0);
  else p->collision_class = 3;
  if (past(p, k) || p->action_param_b == 0) refresh_ball_target(0, p);
  if (motion_done(p)) {
    next_motion(p, 10);
    enter_state(p, kActRunWithBall, kSubEntry);
  } else {
    start_ball_chase_when_free(p);
  }
  return false;
}

bool sub_slide(MatchPlayer* p) {
  const int k = key_frame(p);
  if (!past(p, k)) {
    p->facing = toward(p->wanted_angle, p->facing, p->turn_step);
  } else {
    p->turn_step = turn_step_after_key_frame(p, 90);
    turn_mirror_signed(p, p->turn_step);
  }
  player_motion_step(p);
  if (at_motion_frame(p, k)) first_time_contact(p, 0);
  else p->collision_class = 3;
  if (past(p, k) || p->action_param_b == 0) refresh_ball_target(0, p);
  if (at_motion_frame(p, 56)) {
    const std::uint16_t b = bearing_to_pred(p, st(10));
    // At frame 56 he goes into the down state if the ball at st(10) is nearly ahead or on the side
    // that does not match the mirror; otherwise the motion plays out and he runs on.
    if (gap(p->facing, b) < 33 || side(b, p->facing) != mirror_of(p)) {
      // The facing is kept across the start of the new motion and put back afterwards.
      const std::uint16_t f = p->facing;
      start_motion(p, 645, 0);
      reblend(p, 10);
      if (MotionPlayer* mp = motion_player_of(*p)) mp->rate *= 1.2f;
      p->facing = f;
      enter_state(p, kActDown, sub_code(DownStep::kAfterSlide));
      return false;
    }
  }
  if (motion_done(p)) {
    next_motion(p, 6);
    p->move_angle = p->facing;
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_run_to_target(MatchPlayer* p) {
  p->collision_class = 3;
  refresh_ball_target(0, p);
  // Copies the point that refresh_ball_target has just written, so the call above must stay first.
  p->target_x = g_ball.sim.x;
  p->target_z = g_ball.sim.z;
  if (start_ball_chase_when_free(p)) return false;
  player_motion_step(p);
  if (motion_done(p)) {
    start_motion(p, 0, 0);
    p->speed = 0;
    reblend(p, 6);
    enter_state(p, kActStand, kSubEntry);
  }
  return false;
}

// The stored contact point (moved by the player's velocity) and its
// distances to the ball now and one frame ahead.
struct Contact {
  Point c;
  std::int32_t now, next;
};
Contact contact_now(MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  Contact r{};
  r.c = contact_point(p, motion_of(p), static_cast<int>(frame_of(p)), p->facing, mp ? mp->mirror : 0);
  // The velocity is added once for the coming step and again for the frame after. Comparing the
  // two distances tells whether the foot and the ball are still closing.
  r.c.x += p->vx;
  r.c.z += p->vz;
  r.now = tdist(r.c.x, r.c.z, pred_x(0), pred_z(0));
  r.next = tdist(r.c.x + p->vx, r.c.z + p->vz, pred_x(1), pred_z(1));
  return r;
}

// Step 4 of the contact: the ball within reach. Kinds 1 and 2 control it;
// any other is a strike, a shot near goal or a deflection toward goal.
void strike_or_control(MatchPlayer* p, int kind, const Point& c) {
  // Clears both marks before anything else, so the same motion cannot make a second contact,
  // whichever branch follows.
  p->action_param_b = 0;
  p->action_flags = 0;
  const std::uint8_t owner = g_ball_play.ball_owner;
  // Control needs an owned ball, one free for more than st(24), or one he touched last himself.
  // Otherwise kinds 1 and 2 strike the ball like the rest.
  if ((kind == 1 || kind == 2) &&
      (owner != 0 || ball_free_frames() > static_cast<float>(st(24)) || newest_toucher() == p->id)) {
    if ((p->receiver == 0 || p->receiver == kNoPlayer) && g_ball_play.ball_controller != p->id && owner != 0 &&
        team_out_of_possession(p))
      p->receiver = owner;
    if (kind == 2) offside_watch_receive(p);
    take_ball_possession(p);
    g_ball_play.ball_controller = p->id;
    set_ball_state(kBallShotOnRun);
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(6));
    update_controlled_players(p, 1);
    g_ball_play.camera_ball_cue = 0;
    return;
  }
  put_ball_at_path_start();
  // The aim stays within 0x800 of his facing, however far round the goal lies.
  const std::uint16_t aim = toward(clear_aim_direction(p, kick_direction_to_goal(p, 0, 1)), p->facing, 0x800);
  const float sx = p->x * side_sign_of(p);
  const bool free_or_his = (owner == 0 && ball_free_frames() >= static_cast<float>(st(16))) || owner == p->id;
  if (sx > kShotX && std::fabs(p->z) < kShotHalfWidth && free_or_his) {
    // With a control value of 200 and a speed of 3000 this gives 15764 to 15773. The next line
    // adds 476 + 1024 = 1500 when he faces the aim.
    std::int32_t power = match_random_below(p->control_value / 20) + p->speed * 15 / 10 + 0x2C00;
    if (p->speed > 2048 && gap(p->facing, aim) < 24) power += (p->speed - 2048) / 2 + 0x400;
    if (power < g_ball.m.speed + 2048) power = g_ball.m.speed + 2048;
    // The cap comes last and wins over the floor: a ball speed of 27000 asks for 29048 and gets
    // 28672.
    if (power > kShotPowerMax) power = kShotPowerMax;
    const float vs = g_ball.m.vertical_speed;
    auto loft = static_cast<std::int32_t>(static_cast<float>(match_random_spread(16)) - vs / 188.0f);
    // A contact point lower than the ball lifts it by the difference.
    if (c.y > g_ball.m.y) loft = static_cast<std::int32_t>(c.y - g_ball.m.y);
    // Loft is paid for out of the power at 188 a unit, so a loft of 10 costs 1880.
    kick_ball(p, aim, power - static_cast<std::int32_t>(vs) - 188 * loft, loft);
    post_shot_event(p, kShotKind);
    set_ball_state(kBallShot);
    offside_receive_or_pass(p);
  } else {
    if (owner != 0 && team_out_of_possession(p)) p->receiver = owner;
    std::int32_t loft = match_random_below(6);
    std::int32_t speed = (match_random_below(5) + 11) * p->speed / 10 + 0x2800;
    // A fast ball coming back against the aim pops up: each extra unit of loft takes 188 off the
    // speed. At a player speed of 3000 that is 0 to 12 units.
    if (g_ball.m.speed > 0x1000 && gap(g_ball.m.direction, aim) > 95) {
      const std::int32_t e = match_random_below(p->speed / 512 + 8);
      loft += e;
      speed -= 188 * e;
    }
    parry_ball(p, aim, loft, speed, 13);
    set_ball_contact_part(p);
    offside_watch_pass_call(p);
    set_ball_state(kBallShotOnRun);
    // Taken from the speed the ball has after the deflection, so it must follow parry_ball.
    g_ball.m.spin = -(g_ball.m.speed / 6);
    g_ball_play.out_of_possession[p->team & 1] = 1;
  }
  g_ball.m.flight_state = kStruck;
  g_ball.contact_lock = static_cast<std::uint8_t>(st(3));
  match_output().match_sound_cue(kMatchCueKick);
  g_loose_ball.frames_since_touch = 1.0f;
}

// Step 6: the body against the opponent the play went for.
void body_against_partner(MatchPlayer* p, int kind, bool contacted) {
  if (!ball_in_play()) return;
  // While this state lasts, the receiver field names the opponent the play went for. Without one,
  // kinds other than 1 take the nearest opponent.
  MatchPlayer* q = figure_named(p->receiver);
  if (!q && kind != 1) q = nearest_opponent_figure(p);
  if (!q || player_is_busy(q)) return;
  // Kind 1 skips the body test. If the ball was played, the opponent eases off, unless he is
  // engaged or already in one of the two named states.
  if (kind == 1 || !ball_contact_body_part(p, q, 0)) {
    if (contacted && !player_is_engaged(q) && q->action_state != kActTouch && q->action_state != kActEaseOff) {
      q->collision_class = 0;
      enter_state(q, kActEaseOff, kSubEntry);
    }
    return;
  }
  p->receiver = 0;
  q->collision_class = 0;
  if (gap(p->facing, bearing(p, q->x, q->z)) < 96 && ball_state_now() != 4) {
    // One case in five is spared outright, and ability gives a second chance to be spared, which
    // needs a pct result above 50.
    const bool spared = match_random_below(5) == 0 || match_random_chance(pct(p, 88, 0, 50) - 50);
    if (!spared) {
      contact_fall_check(p, q, 0);
      return;
    }
  }
  if (q->action_state != kActContactReaction) {
    record_contact_partner(q, p);
    enter_state(q, kActContactReaction, kSubEntry);
  }
  const std::uint32_t r = body_contact_with_foul_check(p, q, 0);
  // The result packs two numbers: 0x00020001 passes 1 and 2 on, and an upper half of zero means
  // there is no contest to resolve.
  if (r >> 16) resolve_contest(p, q, static_cast<std::int32_t>(r & 0xffff), static_cast<std::int32_t>(r >> 16));
}

}  // namespace

bool ball_heading_for_own_goal(const MatchPlayer* p) {
  const float s = side_sign_of(p);
  // One of the three sampled frames past his own line is enough, so a ball that is there at only
  // one of them counts too.
  for (int n : {15, 10, 4}) {
    const int i = st(n);
    if (pred_x(i) * s < kBehindOwnLineX && std::fabs(pred_z(i)) < kBoxHalfWidthZ) return true;
  }
  return false;
}

bool arriving_ball_too_hard(MatchPlayer* p, std::uint16_t facing, int frame) {
  const int i = prediction_frame(frame);
  const std::uint16_t dir = g_ball.prediction.direction[i];
  if (std::fabs(pred_x(i)) > kGoalLineX && gap(dir, facing) <= 48) return true;
  const bool at_him = gap(a16(dir + 0x8000), facing) <= 48;
  // The reversed flight is compared with the facing, so this covers a ball coming at his front
  // that is both fast and above 144.
  return at_him && g_ball.prediction.speed[i] > 8192 && pred_above(p, i, 144);
}

// Uses the stored distances by player slot instead of positions. Figures without an action state
// are skipped, the first of two equal ones wins, and the result is null when none is left.
MatchPlayer* nearest_opponent_figure(const MatchPlayer* p) {
  MatchPlayer* best = nullptr;
  std::uint32_t best_d = 0xffffffffu;
  const std::uint8_t first = (p->side & 1) == 0 ? kKeeperIdSide1 : kKeeperIdSide0;
  for (int i = 0; i < kPlayersPerSide; ++i) {
    MatchPlayer& q = player_by_id(static_cast<std::uint8_t>(first + i));
    if (q.action_state == kNoActionState) continue;
    const std::uint32_t d = p->dist_sq[player_slot(q.id)];
    if (d < best_d) {
      best_d = d;
      best = &q;
    }
  }
  return best;
}

void first_time_contact(MatchPlayer* p, int kind) {
  if (keeper_possession()) return;
  if (segment_touches_goal_frame(pred_x(st(0)), pred_y(st(0)), pred_z(st(0)))) return;
  const Contact ct = contact_now(p);
  // Before the key frame the contact waits while the next frame would bring foot and ball closer;
  // from then on it is no longer put off.
  if (!past(p, key_frame(p)) && ct.next < ct.now) return;
  bool contacted = false;
  // The ball has been played already. The body contact at the end still runs.
  if (p->action_flags == 0) {
    p->collision_class = 3;
  } else if (dist_sq_int(ct.c.x, ct.c.z, g_ball.m.x, g_ball.m.z) <= static_cast<std::uint32_t>(kReachSq) &&
             std::fabs(ct.c.y - g_ball.m.y) <= kReachHeight) {
    strike_or_control(p, kind, ct.c);
    contacted = true;
  } else {
    // The foot missed, so the ball may still come off the body. Outside the running play its power
    // falls with the angle to his run: a gap of 32 at speed 4000 gives 96 * 4000 / 128 = 3000.
    const std::uint16_t d = gap(p->facing, p->ball_angle) <= 16 ? p->facing : rebound_direction(p);
    const std::int32_t power = p->action_state == kActFirstTimeRunningPlay
                                   ? match_random_below(p->control_value / 8) + 0x2000 + p->speed
                                   : (128 - static_cast<std::int32_t>(gap(d, p->move_angle))) * p->speed / 128;
    if (ball_contact_check(p, 24, d, power, rebound_loft(p, d), 0, 0)) {
      if (p->x * side_sign_of(p) > 0.0f) offside_receive_or_pass(p);
      set_ball_state(kBallShotOnRun);
      p->action_flags = 0;
      p->action_param_b = 0;
      g_ball_play.out_of_possession[p->team & 1] = 1;
      contacted = true;
    }
  }
  body_against_partner(p, kind, contacted);
}

// Turns him after the ball once it, or its owner, is more than 640 units away. It returns 1 after
// entering sub-state 18 or 19 and 0 with nothing changed.
int follow_ball_turn(MatchPlayer* p) {
  if (!ball_in_play()) return 0;
  const float px = pred_x(st(20)), pz = pred_z(st(20));
  const std::uint16_t A = bearing(p, px, pz);
  const std::uint16_t F = player_play_facing(p);
  const MatchPlayer* owner = ball_owner_figure();
  const std::uint32_t near = owner ? dist_sq_int(p->x, p->z, owner->x, owner->z) : dist_sq_int(p->x, p->z, px, pz);
  if (near <= 0x64000u) return 0;
  if (g_ball_play.ball_controller == kKeeperIdSide0 || g_ball_play.ball_controller == kKeeperIdSide1) return 0;
  int b = static_cast<std::uint16_t>(A - F) <= 0x8000 ? 1 : 0;
  const bool flip = is(motion_of(p), {727, 728, 731, 732});
  if (flip) b ^= 1;
  const std::uint32_t d = angle_distance(F, A);
  // Below an eighth of a turn he normally carries on. The exception is an opponent who has the
  // ball while that opponent's team is marked out of possession, and then from 4551, about 25
  // degrees.
  if (d < 8192) {
    if (!owner || (owner->side & 1) == (p->side & 1) || !team_out_of_possession(owner) || d < 4551) return 0;
  }
  const int mirror = mirror_of(p);
  const std::uint16_t m = mirror == b ? 654 : 653;
  start_motion(p, m, 0);
  enter_state(p, kActFirstTimePlay, m == 654 ? 19 : 18);
  if (flip) flip_mirror(p);
  // The turn is kept between 10923 and 24576, 60 to 135 degrees, and shared over the motion's
  // length less two frames. A turn of 12000 in a motion of 32 frames gives a step of 400.
  std::uint32_t turn = d;
  if (turn < 10923) turn = 10923;
  if (turn > 24576) turn = 24576;
  p->stored_direction = A;
  p->facing = F;
  const std::int32_t len = motion_length(m) - 2;
  p->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(turn) / (len < 1 ? 1 : len));
  player_motion_update(p);
  reblend(p, 10);
  return 1;
}

void refresh_ball_target(int flag, MatchPlayer* p) {
  const int n = flag ? fr(kPredictionFrames) / 2 : st(10);
  g_ball.sim.x = pred_x(n);
  g_ball.sim.y = pred_y(n);
  g_ball.sim.z = pred_z(n);
  // The byte stops at 255, while target_index keeps the full frame number.
  g_ball.target_frame = static_cast<std::uint8_t>(n > 255 ? 255 : n);
  g_ball.target_index = n;
  refresh_player_ball_view(p);
  update_active_pair(p);
}

bool teammate_in_state_13(const MatchPlayer* p) {
  for (int i = 0; i < kPlayersPerSide; ++i) {
    const auto id = static_cast<std::uint8_t>(((p->side & 1) == 0 ? kKeeperIdSide0 : kKeeperIdSide1) + i);
    if (id == p->id) continue;
    const MatchPlayer& q = player_by_id(id);
    if (q.action_state == kActFirstTimePlay) return true;
  }
  return false;
}

bool low_ball_playable(const MatchPlayer* p, std::uint32_t dist_sq) {
  if (dist_sq > 0x400000u) return false;
  // y is negative above the ground: a scaled limit of 144 rejects a ball above -143 at st(16).
  if (pred_y(st(16)) < static_cast<float>(-(scale_by_ability(p, 144) - 1))) return false;
  if (someone_in_possession() && !other_side_touched_last(p)) return false;
  // In these ball states the allowed distance is halved, from 2048 to 1024 units.
  if (one_of(g_ball.state, {10, 11, 15}) && dist_sq > 0x100000u) return false;
  return true;
}

bool low_ball_running_out(MatchPlayer* p) {
  if (someone_in_possession()) return false;
  const int n = fr(16);
  if (pred_above(p, n, 96)) return false;
  const float z = std::fabs(pred_z(n));
  const std::uint32_t g = gap(p->facing, p->attack_angle);
  if (!(z + static_cast<float>(st(4)) > kTouchLineZ || (g >= 24 && g <= 104 && z >= kWideZ))) return false;
  // The search runs when no stored view could be loaded. The last test then reads the meeting
  // point from g_ball.sim.
  if (!load_player_ball_view(p, p)) find_ball_meeting_frame(p, p->speed, 0, 192, 1 - scale_by_ability(p, 420));
  return std::fabs(g_ball.sim.z) >= 8473.0f;
}

int start_block_reaction(MatchPlayer* kicker, MatchPlayer* o) {
  if (o->speed < pace_limit(kicker, 4864) || player_is_busy(o)) return 0;
  if (player_stamina_percent(o) < 30) return 0;
  const std::uint16_t to_kicker = bearing(o, kicker->x, kicker->z);
  if (gap(o->facing, to_kicker) > 56) return 0;
  const std::uint32_t d = dist_sq_int(o->x, o->z, kicker->x, kicker->z);
  if (d > 0x40000u) return 0;
  // Against motion 768 one case in three goes on. An opponent in the kick-to-receive range of
  // states, bar the two excluded, reacts without any draw; the others need the same one in three
  // and then one of two ability chances.
  if (motion_of(kicker) == 768) {
    if (match_random_below(3) != 0) return 0;
  } else if (o->action_state < kActKickRun || o->action_state > kActReceivePass || o->action_state == kActMoveToTarget || o->action_state == kActFirstTimeKick) {
    if (match_random_below(3) != 0) return 0;
    if (!match_random_chance(pct(o, 88, 0, 50)) && !match_random_chance(static_cast<std::int32_t>(ability(o, 92, 0))))
      return 0;
  }
  const bool straight = gap(o->move_angle, o->facing) <= 32;
  // The special motions below need a kicker in motion class 16 of this state and an opponent
  // running straight. Otherwise the opponent enters the knock-on run at its first step.
  if (!(kicker->action_state == kActFirstTimePlay && motion_class_of(kicker) == 16 && straight)) {
    enter_state(o, kActKnockOnRun, kSubEntry);
    return 1;
  }
  o->facing = player_play_facing(o);
  o->move_angle = o->facing;
  const std::uint32_t g = gap(o->facing, to_kicker);
  // An opponent nearly in line or within 256 units gets the turning motion, and one further off
  // the line gets the run.
  if (g < 32 || d < 0x10000u) {
    start_motion(o, 462, 0);
    o->turn_step = turn_step_for_motion(o, 45);
    enter_state(o, kActKnockOnRun, sub_code(KnockOnRunStep::kTurn));
  } else {
    start_motion(o, 270, 0);
    enter_state(o, kActKnockOnRun, sub_code(KnockOnRunStep::kRun));
  }
  if (MotionPlayer* mp = motion_player_of(*o)) mp->mirror = static_cast<std::uint8_t>(side(to_kicker, o->facing));
  reblend(o, 4);
  return 1;
}

void first_time_play_update(MatchPlayer* p) {
  change_player_stamina(p, kStaminaCost);
  set_head_look_mode(p, 1);
  p->run_base_angle = p->move_angle;
  // Comes before the dispatch, so the handlers work with this frame's plan of the meeting.
  replan_ball_meeting(p);
  bool early = false;
  switch (p->sub_state) {
    case 0: early = choose_play(p); break;
    case 2: early = sub_flick(p); break;
    case 3: early = sub_side_volley(p); break;
    case 5: early = sub_wait(p); break;
    case 7: early = sub_high_turned_touch(p); break;
    case 8: early = sub_ball_point_volley(p); break;
    case 12: early = sub_reaching_touch(p); break;
    case 16: early = sub_turning_touch(p); break;
    case 17: early = sub_after_turn(p); break;
    case 18:
    case 19: early = sub_follow_turn(p); break;
    case 20: early = sub_poke(p); break;
    case 21: early = sub_slide(p); break;
    case 129: early = sub_run_to_target(p); break;
    default:
      // A sub-state no play sets: back to the ordinary run.
      enter_state(p, kActRunWithBall, kSubEntry);
      break;
  }
  // Handlers that merely changed state at the end of a motion return false and still get the two
  // steps below.
  if (early) return;
  p->collision_class = 3;
  keep_player_off_goal_frame(p);
}
