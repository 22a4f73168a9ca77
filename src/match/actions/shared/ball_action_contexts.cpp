#include "match/actions/shared/ball_action_contexts.h"

#include <algorithm>
#include <cmath>


#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/carry/skill_moves.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/carry/turn_moves.h"
#include "match/actions/shared/shared_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/neighbour_calls.h"
#include "match/keeper/keeper_states.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

constexpr std::uint16_t kNoReturn = 255;
constexpr int kStandingContext = 0;
constexpr int kPlayOutContext = 5;
constexpr int kControlContext = 6;
constexpr int kReceiveContext = 7;
constexpr int kTouchContext = 10;
constexpr int kHuntContext = 11;
constexpr int kStopContext = 12;
constexpr int kRunningContext = 8;
constexpr int kCarrierContext = 16;
constexpr int kRunToMeetContext = 17;
constexpr std::uint8_t kRunToBallState = 27;

// The routines of the receiving and hunting states that these contexts
// call and that are not built yet: each answers "did nothing" (0).
enum class Waiting : std::uint8_t {
  kReceiverAimStep, kPressChase, kSecondPlayerChase, kOwnSidePossession
};
constexpr const char* kWaitingNames[] = {"state11_aim_step", "start_press_chase", "try_second_player_chase",
                                         "own_side_possession_test"};
int waiting_routine(Waiting which, MatchPlayer*) {
  note_neighbour_call(kWaitingNames[static_cast<int>(which)]);
  return 0;
}

bool has_return_state(const MatchPlayer* p) { return (p->return_state & 0xff) != kNoReturn; }
bool has_pad_direction() { return g_match_pads.current_direction != 0; }
bool last_toucher(const MatchPlayer* p) { return newest_toucher() == p->id; }
bool pad_driven(const MatchPlayer* p) { return p->pad_control == 0; }

void queue(MatchPlayer* p, std::uint16_t code) {
  p->return_state = code;
  prepare_queued_request(p);
}

// The button (may play always): a kick 4 to 10 is kept as the return
// state. 1 when the button entered a state itself.
int keep_kick_request(MatchPlayer* p) {
  const std::uint16_t code = button_request_state(p, 1);
  if (code >= 4 && code <= 10) {
    p->return_state = code;
    prepare_queued_request(p);
    return 0;
  }
  return p->action_state != kActMeetBall ? 1 : 0;
}

// The motion has ended: the follow-up plays blended and he stands (state 0).
int stand_after_motion(MatchPlayer* p, MotionPlayer* mp) {
  if (!motion_finished(mp)) return 0;
  play_next_motion_blended(mp);
  enter_state(p, kActStand, kSubEntry);
  return 1;
}

int touch_context(MatchPlayer* p, MotionPlayer* mp) {
  if (!motion_finished(mp)) return 0;
  const bool flip = (motion_record(mp->motion_id) &&
                     motion_record(mp->motion_id)->bytes[motion_field::kFlagsB] & 1) != 0;
  play_next_motion(mp);
  if (flip) mp->mirror ^= 1;
  reblend_motion(mp, 4);
  p->move_angle = p->facing;
  if (has_return_state(p)) {
    enter_return_state(p);
    return 1;
  }
  if (choose_on_ball_action(p)) return 1;
  if (mp->motion_id == 0) {
    enter_state(p, kActStand, kSubEntry);
  } else if (mp->motion_id != 17 &&
             (p->ball_dist < 313 || g_ball.m.speed <= p->speed)) {
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
  } else {
    enter_state(p, kActRunAtSpeed, kSubEntry);
  }
  return 1;
}

int stop_context(MatchPlayer* p, MotionPlayer* mp) {
  if (!has_return_state(p)) {
    if (!has_pad_direction()) return stand_after_motion(p, mp);
    if (choose_on_ball_action(p)) return 1;
    const float break_frame = 2.0f * static_cast<float>(record_break_frame_half(motion_record(mp->motion_id)));
    if (g_ball_play.ball_owner == p->id && mp->frame >= break_frame) {
      start_ball_carry(p, 1);
      return 1;
    }
    return stand_after_motion(p, mp);
  }
  // A kept kick waits until the touch is a little while old and the motion
  // is past its key frame (out of open play: played out).
  if (ball_free_frames() < static_cast<float>(st(14))) return 0;
  if (ball_in_play() ? mp->frame <= static_cast<float>(key_frame_of(mp->motion_id) + 4) : !motion_finished(mp))
    return 0;
  if ((p->return_state & 0xff) != 3) {
    set_motion(mp, 0, 0);
    p->speed = 0;
    enter_return_state(p);
    return 1;
  }
  p->return_state = kNoReturn;
  if (g_ball_play.ball_controller == p->id) {
    start_ball_carry(p, 1);
  } else {
    set_motion(mp, 692, 0);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  approach_speed(p, p->carry_top_speed,
                 p->fatigue - acceleration_rating(*p) / 10 + 28);
  return 1;
}

// --- Context 6: ground control -----------------------------------------------

// Whether the control motion lets a pressed owner fall back to a stand:
// motions 371 and 882 from their break frame, 878 in its last 12 frames,
// the dribbling controls never, every other from frame 22.
bool control_motion_lets_go(const MotionPlayer* mp) {
  const std::uint16_t m = mp->motion_id;
  if (m == 371 || m == 882) return mp->frame >= 2.0f * static_cast<float>(record_break_frame_half(motion_record(m)));
  if (m == 878) return mp->frame >= static_cast<float>(motion_length(m) - 12);
  if (is(m, {837, 838, 839, 843, 844, 845, 868, 869, 879})) return false;
  return mp->frame >= 22.0f;
}

int control_context(MatchPlayer* p, MotionPlayer* mp) {
  if (!has_return_state(p)) {
    const std::uint16_t code = button_request_state(p, 1);
    if (is(code, {4, 5, 6, 8, 9, 10, 36, 37, 38, 39, 40})) queue(p, code);
    else if (entered_by_request(code)) return 1;
  }
  if (is_ball_owner(p) && dist_sq_to_opposing_active(p) <= 0x10000 && control_motion_lets_go(mp)) {
    reset_kick_gauge(p);
    p->action_param_f = 0;
    p->return_state = kNoReturn;
    p->wait_timer = static_cast<std::uint8_t>(st(4));
    reblend_motion(mp, 4);
    enter_state(p, kActStand, sub_code(StandStep::kOnBall));
    return 1;
  }
  const std::uint16_t m = mp->motion_id;
  if ((is(m, {837, 839, 843}) && mp->frame > 34.0f) || (m == 845 && mp->frame >= 28.0f)) {
    if (!start_ball_control_motion(p, 0)) start_walk_to_point(p);
    p->move_angle = p->facing;
    if (m != 845) mp->frame = 4.0f;
    return 1;
  }
  if (!finish_motion_step(p)) return 0;
  if (has_return_state(p) && last_toucher(p)) {
    enter_return_state(p);
    return 1;
  }
  p->return_state = kNoReturn;
  if (mp->motion_id == 106 || mp->motion_id == 554) {
    if (mp->motion_id == 106) {
      set_motion(mp, 554, 10);
      if (gap(p->facing, p->move_angle) > 95) p->speed = 0;
    }
    p->move_angle = p->facing;
    // The window start of the record is compared as stored, not doubled.
    const float window = static_cast<float>(record_window_start_half(motion_record(554)));
    enter_state(p, kActRunWithBall, mp->frame >= window ? 18 : 55);
  } else {
    set_motion(mp, 0, 0);
    enter_state(p, kActStand, kSubEntry);
  }
  return 1;
}

// --- Context 7: the pass receiver --------------------------------------------

using shared_fields::receive_hold;

// The control roll on a ball that comes to him contested: the ability
// (6,14) rescaled at 60, ten more for the set-piece taker, at most 99.
int control_roll(MatchPlayer* p) {
  std::int32_t chance = static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), 6, 14), 60));
  if (g_match_flow.restart_taker == p->id) chance += 10;
  if (chance >= 100) chance = 99;
  enter_state(p, match_random_chance(chance) ? kActRunWithBall : kActEaseOff, 0);
  return 1;
}

// Clears the kick work for a pass played back first time.
void first_time_return(MatchPlayer* p, std::uint8_t aim_counter) {
  p->return_state = 6;
  pass_aim_counter(p) = aim_counter;
  std::uint8_t* counts = kick_work_counts(p);
  for (int i = 0; i < 4; ++i) counts[i] = 0;
  p->kick_direction = p->facing;
}

void keep_receiver_request(MatchPlayer* p) {
  const std::uint16_t code = button_request_state(p, 1);
  const std::int32_t mode = p->action_param_c;  // the receive mode
  switch (code) {
    case 4: case 9: case 10:
      queue(p, code);
      break;
    case 5:
      if (!pad_driven(p) || is_ball_owner(p) || ball_free_frames() >= static_cast<float>(st(6))) queue(p, 5);
      break;
    case 6:
      if (mode == 2 || mode == 3) first_time_return(p, 4);
      else queue(p, 6);
      break;
    case 8:
      if (mode == 2) {
        first_time_return(p, 7);
      } else {
        p->state_bytes[kPowerGaugeByte] = 16;
        queue(p, 8);
      }
      break;
    default:
      break;
  }
}

int receive_context(MatchPlayer* p) {
  if (motion_of(p) == 923) return 0;
  const std::uint8_t hold = receive_hold(p);
  if (!is_ball_owner(p) && hold != 1 && double_button(p)) return double_button_hold(p);
  const bool held_back = hold == 1 || hold == 3;
  if (!held_back && !is_ball_controller(p) && !own_side_touched_last(p)) {
    p->collision_class = 0;
    enter_state(p, kActEaseOff, kSubEntry);
    return 1;
  }
  // A pad player who was on the pad when the pass came (the word beside the
  // receive mode) must still be on it.
  const bool still_his = !(p->action_state == kActReceivePass && pad_driven(p) && p->action_param_f != 0) ||
                         is_pad_controlled(p) || held_back;
  if (still_his) {
    const bool contested = ball_in_play() ? hold != 1 && hold != 2 && !last_toucher(p) && g_ball.state != kBallSetPieceKick
                                          : gap(g_ball.m.direction, p->ball_angle) <= 95 ||
                                                gap(g_ball.m.direction, p->facing) <= 63;
    if (contested && g_ball.state != kBallThrownIn) return control_roll(p);
  }
  if (someone_in_possession() && !is_ball_owner(p)) return 0;
  if (!has_return_state(p)) keep_receiver_request(p);
  if (p->action_state != kActTouch && p->action_state != kActMeetBall && (is_ball_controller(p) || is_ball_owner(p))) {
    waiting_routine(Waiting::kReceiverAimStep, p);
    return 1;
  }
  return resume_interrupted_action(p);
}

// A requested kick 4 to 10, 37 or 40 is kept as the return state, 36 and 38
// as a 5; true when the request entered its state itself.
bool keep_kick_or_entered(MatchPlayer* p, std::uint16_t code) {
  if ((code >= 4 && code <= 10) || code == 37 || code == 40) queue(p, code);
  else if (code == 36 || code == 38) queue(p, 5);
  else return entered_by_request(code);
  return false;
}

// --- Context 11: the ball hunt -----------------------------------------------

const MatchPlayer* pair_member(std::uint8_t id) { return is_player_id(id) ? &player_by_id(id) : nullptr; }

int hunt_context(MatchPlayer* p) {
  if (!ball_in_play() || keeper_possession()) {
    enter_state(p, kActEaseOff, kSubEntry);
    return 1;
  }
  if (double_button(p)) return double_button_hold(p);
  if (!has_return_state(p) && keep_kick_or_entered(p, button_request_state(p, try_win_ball_from_holder(p))))
    return 1;
  if (has_return_state(p)) {
    charge_power_gauge(p);
    if (resume_interrupted_action(p)) return 1;
  }
  if (is_ball_controller(p)) {
    start_ball_carry(p, 1);
    g_ball.m.flight_state = kBallPlaced;
    p->wait_timer = static_cast<std::uint8_t>(st(5));
    return 1;
  }
  if (is_ball_owner(p)) {
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    return 1;
  }
  if (p->action_state == kActBallHuntJoined && waiting_routine(Waiting::kPressChase, p)) return 0;
  const int side = p->side & 1;
  const MatchPlayer* active = pair_member(g_active_player_pair[side].active);
  const MatchPlayer* second = pair_member(g_active_player_pair[side].second);
  const std::uint8_t hunt_frames = p->state_bytes[3];
  if (hunt_frames != st(32) - 1 && waiting_routine(Waiting::kOwnSidePossession, p) &&
      (count_side_players_in_state(side, kActBallHuntJoined) > 2 || (active && active->ball_dist_sq < 0x24000))) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return 1;
  }
  if (!update_active_pair(p)) {
    enter_state(p, kActMoveToTarget, kSubEntry);
    if (active) clear_teammates_from_ball(&player_by_id(active->id), 1);
    return 1;
  }
  // He leaves the ball to the active player who is further than 384 from
  // it but still nearer than he is.
  const bool defers = active && active != p && active->ball_dist > 384 && active->ball_dist < p->ball_dist;
  if (!is_active_or_controlled(p) && find_controller_of_player(p) > 7) {
    if (p->action_state == kActBallHunt && waiting_routine(Waiting::kSecondPlayerChase, p)) return 0;
    if (p->ball_dist > 1024) {
      enter_state(p, kActRunWithBall, kSubEntry);
      return 1;
    }
  } else {
    if (defers) return 0;
    if (hunt_frames == 0) {
      const std::uint8_t next = pad_driven(p)                       ? kActRunWithBall
                                : is_active_or_near_ball_player(p) ? kActCloseDown
                                                                   : kActCover;
      enter_state(p, next, kSubEntry);
      return 1;
    }
  }
  if (second && second->action_state == kActBallHuntJoined) {
    if (defers) return 0;
  } else if (hunt_frames == 0 && active && active != p && gap(p->ball_angle, active->ball_angle) <= 32 &&
             p->ball_dist > active->ball_dist && (!second || p->ball_dist > second->ball_dist)) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return 1;
  }
  if (dist_sq_to_opposing_active(p) < 0x19001 && gap(p->move_angle, p->own_goal_angle) <= 47) return 0;
  if (hunt_frames == 0) {
    enter_state(p, kActCloseDown, kSubEntry);
    return 1;
  }
  return 0;
}

// --- Context 8: running (state 1) ----------------------------------------------

int running_context(MatchPlayer* p) {
  const std::uint16_t code = button_request_state(p, try_win_ball_from_holder(p));
  if (code >= 4 && code <= 10) {
    enter_state(p, static_cast<std::uint8_t>(code), 0);
    return 1;
  }
  if (entered_by_request(code) || is(code, {36, 37, 38, 40})) return 1;
  if (!has_pad_direction()) return 0;
  if (code == 3) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return 1;
  }
  if (motion_of(p) == 47 && motion_frame_of(p) <= 6.0f) return 0;
  enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kGoForBall));
  return 1;
}

// --- Context 16: the ball carrier (state 1) -----------------------------------

constexpr std::uint16_t kCarryRun = 46;
constexpr std::uint16_t kTrapRun = 52;

// The carry run 46 breaks into the dribble run: the facing takes the move
// angle and the ball is knocked on along it.
void cut_carry_run(MatchPlayer* p, MotionPlayer* mp) {
  if (!mp || mp->motion_id != kCarryRun) return;
  set_motion(mp, 554, 0);
  reblend_motion(mp, 8);
  p->facing = p->move_angle;
  knock_ball_on(p, p->move_angle);
}

int carrier_context(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  const bool carry_run = mp && mp->motion_id == kCarryRun;
  std::uint16_t code = kNoReturn;
  if (!has_return_state(p)) code = button_request_state(p, try_win_ball_from_holder(p));
  else if (resume_interrupted_action(p)) return 1;
  const bool sprint = (p->command_bits & 0x800) != 0;
  if ((code == 3 || (code == 15 && sprint && p->ball_dist_sq > 409600)) && has_pad_direction()) {
    if (choose_on_ball_action(p)) return 1;
    if (p->speed * 10 >= p->carry_top_speed * 8) {
      cut_carry_run(p, mp);
      g_ball.runaway_mark = static_cast<std::uint8_t>(std::min<std::int32_t>(g_ball.runaway_mark, st(2)));
      enter_state(p, kActRunAtSpeed, sub_code(RunAtSpeedStep::kStartRun));
      return 1;
    }
  }
  if (code >= 4 && code <= 10) {
    if (!carry_run) {
      enter_state(p, static_cast<std::uint8_t>(code), 0);
      return 1;
    }
    queue(p, code);
  } else if (entered_by_request(code) || (code >= 36 && code <= 40)) {
    return 1;
  } else if (start_gesture_skill_move(p)) {
    // A skill move started from the carry run cuts the run short as the
    // dribble does.
    if (p->action_state == kActSkillMove) cut_carry_run(p, mp);
    return 1;
  }
  if (!ball_in_play() || (keeper_possession() && !is_ball_owner(p))) {
    enter_state(p, kActEaseOff, kSubEntry);
    return 1;
  }
  if (p->sub_state == sub_code(RunWithBallStep::kOutsideTurn)) return 0;
  if (has_pad_direction() || (p->command_bits & 0x200)) {
    if (p->speed > pace_limit(p, 4352)) p->wait_timer = static_cast<std::uint8_t>(st(3));
    return choose_on_ball_action(p);
  }
  const bool trap_run = motion_of(p) == kTrapRun;
  if (!(sprint ? trap_run || p->wait_timer == 0 : trap_run && p->wait_timer == 0)) return 0;
  if (p->speed < 1024 && turn_moves::ball_within_now(p, 96) && std::fabs(g_ball.m.vertical_speed) < 1128.0f &&
      p->ball_dist < 160) {
    ball_caught(p);
    p->sub_state = sub_code(RunWithBallStep::kStopping);
    return 1;
  }
  p->wanted_angle = p->facing;
  return start_receive_motion(p, p->facing);
}

// --- Context 5: playing out a touch (state 14) -----------------------------------


// The computer's player who took a keeper's ball in motion 799 or 840 turns
// to play it back: his side's pressing pair is set for a point in his own
// half, his pressing partner becomes the receiver, and a pass (state 5) is
// kept for the turn.
int turn_to_play_back(MatchPlayer* p) {
  const int side = p->side & 1;
  const float x = side == 0 ? -4096.0f : 4096.0f;
  const float z = p->facing > 0x8000 ? 1024.0f : -1024.0f;
  set_pressing_pair_to_point(side, x, z);
  p->receiver = pressing_partner(p);
  pass_aim_counter(p) = 0;
  g_ball_play.touch_run = 3;
  g_match_pads.current_direction = angle_to_pad_bits(static_cast<std::uint16_t>(p->attack_angle + 0x8000));
  simulate_ball_frames(st(24));
  if (choose_on_ball_action(p)) {
    queue(p, 5);
  } else {
    enter_state(p, kActStand, kSubEntry);
  }
  return 1;
}

int play_out_context(MatchPlayer* p, MotionPlayer* mp) {
  if (!has_return_state(p)) {
    const std::uint16_t code = button_request_state(p, 1);
    if (code >= 4 && code <= 10) queue(p, code);
  }
  if (is_ball_owner(p) && !has_return_state(p) && mp->frame >= 16.0f && dist_sq_to_opposing_active(p) <= 0x10000) {
    reset_kick_gauge(p);
    p->action_param_f = 0;
    p->wait_timer = static_cast<std::uint8_t>(st(4));
    enter_state(p, kActStand, sub_code(StandStep::kOnBall));
    return 1;
  }
  const std::uint16_t m = mp->motion_id;
  if ((m == 799 || m == 840) && !pad_driven(p) && !has_return_state(p) && mp->frame > 18.0f &&
      g_ball.state_history[0] == kBallKickedOff)
    return turn_to_play_back(p);
  if (m == 850 && mp->frame > 22.0f && (has_return_state(p) || has_pad_direction())) {
    set_motion(mp, 554, 10);
    reblend_motion(mp, 8);
    p->move_angle = p->facing;
    if (has_return_state(p)) {
      enter_return_state(p);
      return 1;
    }
    if (choose_on_ball_action(p)) return 1;
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kLongPushSetUp));
    return 1;
  }
  if (!motion_finished(mp)) {
    if (!finish_motion_step(p)) return 0;
    if (!(last_toucher(p) && has_return_state(p))) {
      if (choose_on_ball_action(p)) return 1;
      p->return_state = kNoReturn;
      enter_state(p, kActRunWithBall, kSubEntry);
      return 1;
    }
  } else {
    set_motion(mp, 0, 0);
    reblend_motion(mp, 4);
    p->speed = 0;
    g_ball_play.touch_run = 1;
    if (!has_return_state(p)) {
      if (choose_on_ball_action(p)) return 1;
      if (is_ball_owner(p)) {
        enter_state(p, kActStand, kSubEntry);
      } else {
        enter_state(p, kRunToBallState, kSubEntry);
        p->work_byte_d = 255;  // state 27's entry request: none
      }
      return 1;
    }
  }
  enter_return_state(p);
  return 1;
}

// --- Context 0: standing (state 0) ---------------------------------------------

// A computer player turns on the ball only when the opponent coming at him
// (with his lead) lies within 112 of the direction.
bool may_turn_on_ball(const MatchPlayer* p, std::uint16_t direction) {
  return pad_driven(p) || gap(opponent_bearing_with_lead(p, direction, 0x64000), direction) <= 112;
}

// The owner standing on the ball; -1 when he is handled as anyone else.
int standing_owner(MatchPlayer* p) {
  const std::uint16_t pad = pad_direction(p);
  if (g_ball.state == kBallTouched && g_ball.m.speed < 3072 && pred_y(0) < -256.0f && p->wait_timer == 0 && p->ball_dist < 169) {
    if (may_turn_on_ball(p, pad) && choose_on_ball_action(p)) return 1;
    if (pred_y(0) < -384.0f || gap(pad, p->facing) > 31) return 0;
  }
  if (start_gesture_skill_move(p)) return 1;
  if (p->sub_state == sub_code(StandStep::kBehindBall) || g_ball.m.speed >= 3072) return -1;
  if (has_pad_direction()) return -1;
  if (!(p->command_bits & 0x200)) return 0;
  const std::uint32_t off_goal = gap(p->facing, p->goal_angle);
  if (off_goal > 23 && !choose_on_ball_action(p)) {
    if (off_goal >= 96) {
      enter_state(p, kActRunWithBall, kSubEntry);
    } else {
      if (is_ball_controller(p)) {
        kick_ball(p, p->facing, 128, 0);
        g_ball_play.ball_owner = p->id;
      }
      p->collision_class = 0;
      p->sub_state = sub_code(StandStep::kBehindBall);
    }
  }
  return 1;
}

int standing_context(MatchPlayer* p) {
  const std::uint16_t code = button_request_state(p, try_win_ball_from_holder(p));
  if (is(code, {4, 5, 6, 8, 9, 10, 15})) {
    enter_state(p, static_cast<std::uint8_t>(code), 0);
    return 1;
  }
  if (entered_by_request(code) || is(code, {36, 37, 38})) return 1;
  if (code == 3 && p->wait_timer == 0) {
    if (is_ball_controller(p)) {
      start_ball_carry(p, 1);
      return 1;
    }
    if (has_pad_direction()) {
      enter_state(p, kActRunWithBall, kSubEntry);
      return 1;
    }
  }
  if (player_control_level(p) == 0) {
    enter_state(p, kActMoveToTarget, kSubEntry);
    return 1;
  }
  if (is_ball_owner(p)) {
    const int r = standing_owner(p);
    if (r >= 0) return r;
  }
  if (!has_pad_direction()) return 0;
  MotionPlayer* mp = motion_player_of(*p);
  const bool set_off = mp && mp->motion_id == 111;
  const std::uint16_t pad = pad_direction(p);
  const std::uint16_t d = set_off ? static_cast<std::uint16_t>(turn_angle_toward(pad, p->facing, 0x4000)) : pad;
  if (may_turn_on_ball(p, d) && choose_on_ball_action(p)) return 1;
  p->move_angle = pad_driven(p) && someone_in_possession() && !own_side_touched_last(p) ? d : p->facing;
  if (set_off) {
    set_motion(mp, 106, 0);
    reset_kick_gauge(p);
    p->state_bytes[kShotBufferByte] = 0;
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kStartRunFromStand));
    return 1;
  }
  if (!is_ball_controller(p) && !(is_ball_owner(p) && p->ball_dist < 128)) {
    if (mp && mp->motion_id != 0) set_motion(mp, 0, 0);
    reduce_player_speed(p, 1024);
    enter_state(p, kActRunWithBall, kSubEntry);
    return 1;
  }
  start_ball_carry(p, 1);
  return 1;
}

// --- Context 17: the run to meet the ball (state 27) ---------------------------

constexpr std::uint32_t kOpponentNearSq = 1024u * 1024u;
constexpr std::uint32_t kOpposingActiveFarSq = 2048u * 2048u;
constexpr std::uint32_t kOwnGoalFarSq = 4608u * 4608u;
constexpr float kWideZ = 8921.0f;
// The ball at his feet: the distance within which a claimant carries it.
constexpr std::uint32_t kCarryReach = 160;
// A restart's landing point inside this box keeps him waiting.
constexpr float kLandingBoxX = 8985.0f, kLandingBoxZ = 4904.0f;
// At a period's end a ball inside these lines that runs away from him keeps
// him waiting.
constexpr float kPeriodEndBoxX = 13209.0f, kPeriodEndBoxZ = 8473.0f;

// The frame count of a player's ball view as the asker sees it; -1 when it
// cannot be loaded.
int view_frames(const MatchPlayer* p, const MatchPlayer* asker) {
  return load_player_ball_view(p, asker) ? g_ball.target_frame : -1;
}

// He leaves the ball to his side's active player and moves off (state 7);
// the team-mates around the one who goes are cleared from his way.
int leave_ball_to_active(MatchPlayer* p) {
  MatchPlayer* active = player_if_any(g_active_player_pair[p->side & 1].active);
  if (active && active != p) clear_teammates_from_ball(active, 1);
  enter_state(p, kActMoveToTarget, kSubEntry);
  return 1;
}

// With a second runner set (action_param_b) the run is handed to the active
// player when he gets there first: the active player himself gives up once
// the pair passes him over and no opponent is near.
int hand_run_to_active(MatchPlayer* p) {
  MatchPlayer* active = player_if_any(g_active_player_pair[p->side & 1].active);
  if (!active) return -1;
  if (active == p) {
    if (update_active_pair(p)) return -1;
    return nearest_opponent_dist_sq(p) < kOpponentNearSq ? 1 : leave_ball_to_active(p);
  }
  if (nearest_opponent_dist_sq(p) <= kOpponentNearSq) return -1;
  if (!(gap(g_ball.m.direction, p->ball_angle) <= 48 || dist_sq_to_opposing_active(p) > kOpposingActiveFarSq ||
        p->own_goal_dist_sq > kOwnGoalFarSq))
    return -1;
  const TargetCursor saved = save_target_cursor();
  const int active_frames = view_frames(active, p);
  const int own_frames = view_frames(p, p);
  restore_target_cursor(saved);
  if (active_frames >= 0 && own_frames >= 0 && state_allows_chase(active) && active->ball_dist_sq < p->ball_dist_sq &&
      active_frames < own_frames)
    return leave_ball_to_active(p);
  return -1;
}

bool in_own_box(float x, float z, float own_sign) { return x * own_sign > kBoxLineX && std::fabs(z) < kBoxHalfWidth; }

int run_to_meet_context(MatchPlayer* p) {
  if (double_button(p)) return double_button_hold(p);
  if (p->action_param_b != 0) {
    const int handed = hand_run_to_active(p);
    if (handed >= 0) return handed;
  }
  if (p->role != kKeeperRole && !is_active_or_controlled(p) && !in_active_pair(p)) {
    enter_state(p, kActCover, kSubEntry);
    return 1;
  }
  if (std::fabs(p->z) > kWideZ && std::fabs(pred_z(0)) > kWideZ) {
    enter_state(p, kActMoveToTarget, kSubEntry);
    return 1;
  }
  if (!has_return_state(p) && keep_kick_or_entered(p, buffered_button_request(p))) return 1;
  const std::uint8_t situation = get_game_state(1);
  if (situation != kSituationOpenPlay && g_ball_play.landing_point_x != kNoPoint &&
      std::abs(g_ball_play.landing_point_x) < static_cast<std::int32_t>(kLandingBoxX) &&
      std::abs(g_ball_play.landing_point_z) < static_cast<std::int32_t>(kLandingBoxZ))
    return 0;
  if (situation == kSituationPeriodEnd && std::fabs(g_ball.m.x) < kPeriodEndBoxX &&
      std::fabs(g_ball.m.z) < kPeriodEndBoxZ && gap(g_ball.m.direction, p->ball_angle) > 63)
    return 0;
  if (!ball_in_play() || keeper_possession()) {
    enter_state(p, kActEaseOff, kSubEntry);
    return 1;
  }
  // A free ball played a moment ago: the run goes on (a kept kick may start).
  if (!ball_not_free_for(p) && ball_free_frames() >= static_cast<float>(st(2))) {
    charge_power_gauge(p);
    show_kick_gauge(p, meeting_fields::power_gauge(p));
    return resume_interrupted_action(p);
  }
  if (is_ball_controller(p)) {
    // A claim left on a ball that lies beyond his feet (a touch that
    // stopped it away from him) is not a ball to carry yet: he runs on to it.
    if (p->ball_dist >= kCarryReach) return 0;
    start_ball_carry(p, 1);
    return 1;
  }
  if (is_ball_owner(p) && gap(p->move_angle, p->facing) <= 32) {
    enter_state(p, kActRunAtSpeed, sub_code(RunAtSpeedStep::kStartRun));
    return 1;
  }
  const bool loose = g_ball_play.ball_owner == 0;
  if (last_toucher(p) && (is_ball_owner(p) || loose)) return 0;
  const float own = -side_sign_of(p);
  if (loose && (in_own_box(g_ball.m.x, g_ball.m.z, own) || in_own_box(p->x, p->z, own))) return 0;
  // Everyone else goes for the ball in state 1, turning slowly for the first
  // frames of the new run.
  p->contact_timer = static_cast<std::uint8_t>(st(8));
  enter_state(p, kActRunWithBall, kSubEntry);
  return 1;
}

}  // namespace

int start_context_ball_action(MatchPlayer* p, int context) {
  switch (context) {
    case kReceiveContext: return receive_context(p);
    case kHuntContext: return hunt_context(p);
    case kRunningContext: return running_context(p);
    case kCarrierContext: return carrier_context(p);
    case kRunToMeetContext: return run_to_meet_context(p);
    case kStandingContext: return standing_context(p);
    case kPlayOutContext: case kControlContext: case kTouchContext: case kStopContext: break;
    default: return 0;
  }
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  if (context == kPlayOutContext) return play_out_context(p, mp);
  if (context == kControlContext) return control_context(p, mp);
  if (!has_return_state(p) && keep_kick_request(p)) return 1;
  return context == kTouchContext ? touch_context(p, mp) : stop_context(p, mp);
}
