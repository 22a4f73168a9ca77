/*
 * Works out which ball action a player starts next from his buttons, the ball and the game
 * situation. start_ball_action picks a routine by context; most of them read a request code, and
 * the code is usually the number of the state to enter. A kick that cannot start yet is kept in
 * return_state by queue and prepared there; later calls try it through resume_interrupted_action,
 * which sorts it by resume_kind and puts the saved fields back when nothing starts. The start
 * routines and the gauge share counters on the player, so a kick must be queued before it is
 * resumed.
 */
#include "match/actions/shared/ball_action_start.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "match/core/match_shorthands.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_contexts.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/kick/clearance_kick.h"
#include "match/actions/kick/first_time_pass.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/kick/first_time_shot.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/kick/jump_plan.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/kick/pass_kick.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/carry/skill_moves.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/shared/shared_fields.h"
#include "match/ai/decisions/first_touch_state_choice.h"
#include "match/actions/kick/kick_start_services.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kModifier = 0x100;
// Both bits must be down: the tests compare the masked value with the whole mask, so one of the
// two alone does not count.
constexpr std::uint32_t kDoubleButton = 0x200 | 0x800;
constexpr std::uint32_t kShot = 0x8000;
// The no-request value lies outside 4 to 10, so kick_code rejects it without a test of its own.
constexpr std::uint16_t kNone = 255;

bool kick_code(std::uint16_t c) { return c >= 4 && c <= 10; }

// The routines that this code calls and that are not built yet. Each
// answers "nothing started" (0).
enum class Neighbour : std::uint8_t {
  kEarlyState15,
};
// Indexed by the value of Neighbour, so the order must match the enumerators.
constexpr const char* kNeighbourNames[] = {
    "early_state_15_test",
};
int kick_family_routine(Neighbour which, MatchPlayer*) {
  note_neighbour_call(kNeighbourNames[static_cast<int>(which)]);
  return 0;
}
int neighbour(Neighbour which, MatchPlayer* p) { return kick_family_routine(which, p); }

// Zero, not a set flag, marks a player driven by a pad.
bool pad_driven(const MatchPlayer* p) { return p->pad_control == 0; }
bool last_toucher(const MatchPlayer* p) { return newest_toucher() == p->id; }
bool has_pad_direction() { return g_match_pads.current_direction != 0; }
using match_shorthands::side_sign;

// Leaves return_state as it is, so a caller that wants a kept kick dropped has to clear it itself.
// Leaving out the sub-state resets it to 0.
void enter(MatchPlayer* p, std::uint16_t state, std::uint16_t sub = 0) {
  p->action_state = static_cast<std::uint8_t>(state);
  p->sub_state = sub;
}

// The code must be stored first, because prepare_queued_request reads return_state to decide what
// to set up.
void queue(MatchPlayer* p, std::uint16_t code) {
  p->return_state = code;
  prepare_queued_request(p);
}

// The ball at frame k lies higher than h (negative upward).
bool ball_higher_than(float h, int k) { return pred_y(k) < -h; }

// The common head of the queueing contexts: 4 to 10 (and `extra`) queued,
// 36 and 38 queued as 5, codes the request entered itself answer 1. -1 when
// the context goes on.
int queue_request(MatchPlayer* p, std::uint16_t code, std::initializer_list<std::uint16_t> extra, bool as_five) {
  // A queued kick answers -1, not 1, so the context goes on and may try the kept kick in the same
  // call, as context_run_to_ball does.
  if (kick_code(code) || is(code, extra)) {
    queue(p, code);
    return -1;
  }
  if (as_five && (code == 36 || code == 38)) {
    queue(p, 5);
    return -1;
  }
  if (entered_by_request(code)) return 1;
  return -1;
}

// The context 1 and 4 handling of a request 15: the counter in aim_angle_c
// rises by 2 and the state is entered once it passes the limit.
int hunt_request(MatchPlayer* p, int limit) {
  // The callers run count_down_watch first, which takes 1 off, so repeated requests gain 1 per
  // call net. With limit 5 and a counter starting at 0 the values are 2, 3, 4, 5, 6, and the state
  // is entered on the fifth call; a call without the request lets the counter sink by 1.
  p->aim_angle_c = static_cast<std::uint16_t>(p->aim_angle_c + 2);
  // Limit 7 comes from context_on_ball, where the last toucher need not build up the count.
  if ((limit == 7 && last_toucher(p)) || p->aim_angle_c > limit) {
    enter(p, 15);
    return 1;
  }
  return neighbour(Neighbour::kEarlyState15, p) ? 1 : 0;
}

// Stops at zero because the counter is unsigned and would wrap to a large value.
void count_down_watch(MatchPlayer* p) {
  if (p->aim_angle_c) --p->aim_angle_c;
}

// The order sets the priority: a new request goes before a kept kick, that before the high loose
// ball, and the stick comes last.
int context_on_ball(MatchPlayer* p) {
  const std::uint16_t code = buffered_button_request(p);
  count_down_watch(p);
  // Below this pace, code 3 matches none of the tests that follow, and he is handled as if no
  // button had been read.
  if (code == 3 && p->speed >= pace_limit(p, 4352)) {
    enter(p, 3);
    return 1;
  }
  if (kick_code(code)) {
    enter(p, code);
    return 1;
  }
  if (entered_by_request(code) || is(code, {37, 40})) return 1;
  if (code == 36 || code == 38) {
    enter(p, 5);
    return 1;
  }
  if (code == 15) return hunt_request(p, 7);
  if (p->return_state != kNoReturnState && resume_interrupted_action(p)) return 1;
  const float sign = side_sign(p);
  // Height is negative upward, so this asks for a ball at least 384 up. Multiplying x by the
  // side's sign lets one comparison serve both teams.
  if (pad_driven(p) && g_ball_play.ball_owner == 0 && g_ball.m.y <= -384.0f &&
      g_ball.state != kBallOutOfPlay && g_ball.state != kBallDeflected && !last_toucher(p) && std::fabs(p->z) < kBoxHalfWidth &&
      p->x * sign > kBoxLineX) {
    enter(p, 1, 32);
    return 1;
  }
  // A pad direction holds the run's mode for a few frames; only once the
  // hold has run out does a player without one stop and face the ball.
  if (has_pad_direction()) {
    // Reloaded on each call with a direction, so the hold is measured from the last such call and
    // a short gap in the input does not stop him.
    shared_fields::mode_hold(p) = static_cast<std::uint8_t>(st(3));
    return choose_on_ball_action(p);
  }
  // An owner whose ball nobody controls is exempt and falls through to 0. Of those who stop, the
  // controller only gets the sub-state; the others also take the stop-and-face step.
  if (shared_fields::mode_hold(p) == 0 && (!is_ball_owner(p) || g_ball_play.ball_controller != 0)) {
    p->sub_state = sub_code(RunWithBallStep::kStopping);
    if (!is_ball_controller(p)) stop_and_face_step(p, 0);
    return 1;
  }
  return 0;
}

// Answers 0 on every path, even after queueing a kick or entering state 16, so the result does not
// tell the caller that the state changed.
int context_after_motion(MatchPlayer* p) {
  if (p->return_state == kNoReturnState) {
    // Asks button_request_state directly, so the shot buffer is neither counted down nor refilled
    // here.
    const std::uint16_t code = button_request_state(p, 1);
    if (kick_code(code)) queue(p, code);
  }
  // The distance is squared: 0xc400 is 50176, or 224 times 224.
  if (motion_done(p) && !is_ball_owner(p) && dist_sq_to_opposing_active(p) < 0xc400 && p->speed > pace_limit(p, 4352)) {
    // Both draws must succeed, so even a certain first draw leaves the second one's chance of
    // state 16. The second is made only after the first succeeds; swapping them would change the
    // sequence of random numbers.
    const bool keeps_feet = match_random_chance(20 + static_cast<std::int32_t>(rescale_percent(
                                                         squad_ability(squad_player_of(*p), 1, 0), 50))) &&
                            match_random_below(10) != 0;
    if (!keeps_feet) enter(p, 16);
  }
  return 0;
}

int context_dribble(MatchPlayer* p) {
  const std::uint16_t code = buffered_button_request(p);
  count_down_watch(p);
  if (kick_code(code)) {
    enter(p, code);
    return 1;
  }
  // Codes 36 and 38 end the context here without a state change, whereas context_on_ball turns
  // them into state 5.
  if (entered_by_request(code) || is(code, {36, 37, 38, 40})) return 1;
  if (code == 15) return hunt_request(p, 5);
  if (is_ball_owner(p)) return start_gesture_skill_move(p);
  return 0;
}

int context_on_ball_queued(MatchPlayer* p) {
  // While a kick is kept no new request is read. The gauge is charged before the attempt, so the
  // attempt sees this call's value; if the kick does not start, the 0x800 button sends him into
  // state 3 with the code still kept.
  if (p->return_state != kNoReturnState) {
    charge_power_gauge(p);
    show_kick_gauge(p, meeting_fields::power_gauge(p));
    if (resume_interrupted_action(p)) return 1;
    if (p->command_bits & 0x800) {
      enter(p, 3, 4);
      return 1;
    }
    return 0;
  }
  const std::uint16_t code = buffered_button_request(p);
  if (code == 3) {
    enter(p, 3);
    return 1;
  }
  if (queue_request(p, code, {37, 40}, true) >= 0) return 1;
  // queue_request answers -1 both for a queued kick and for no request; return_state tells the two
  // apart. A kick queued just now gets its first attempt on a later call.
  if (p->return_state != kNoReturnState) return 0;
  if (contest_timer(p) == 0 && g_ball.m.speed <= 4096) {
    enter(p, 1);
    return 1;
  }
  return 0;
}

// Height alone is not enough: at the bottom of a bounce the ball is low but still moving fast up
// or down.
bool ball_low_and_calm() { return !ball_higher_than(256.0f, 0) && std::fabs(g_ball.m.vertical_speed) < 1504.0f; }

bool in_active_pair_of_side(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return pair.active == p->id || pair.second == p->id;
}

int context_run_to_ball(MatchPlayer* p) {
  if (double_button(p)) return double_button_hold(p);
  if (p->return_state == kNoReturnState) {
    const std::uint16_t code = buffered_button_request(p);
    // Code 39 is passed over because queue_request would answer 1 for it and end the context.
    if (code != 39 && queue_request(p, code, {37, 40}, true) >= 0) return 1;
  }
  if (resume_interrupted_action(p)) return 1;
  if (is_ball_owner(p) && ball_low_and_calm()) {
    enter(p, 3, 2);
    return 1;
  }
  // The keeper is exempt. Any other player outside the active pair who is neither active nor
  // controlled leaves for state 7 here, so the tests below see only the remaining players.
  if (p->role != kKeeperRole && !is_active_or_controlled(p) && !in_active_pair_of_side(p)) {
    enter(p, 7);
    return 1;
  }
  const bool taken = (g_ball_play.ball_owner != 0 && !is_ball_owner(p)) || g_ball_play.ball_controller != 0 ||
                     get_game_state(1) != kSituationOpenPlay;
  if (taken) {
    // The controller is tested before the owner, since one player can be both and then carries the
    // ball. The answer is 0 although each branch acts.
    if (is_ball_controller(p)) start_ball_carry(p, 1);
    else if (is_ball_owner(p)) {
      enter(p, 27);
      p->job_word = 255;
    } else enter(p, 1);
    return 0;
  }
  // Other outsiders have already left above, so only a keeper can meet this condition. The
  // absolute values make either penalty area count; with the ball in one of them he stays in the
  // run.
  if (g_ball.state != kBallShot && !in_active_pair_of_side(p) && !is_active_or_controlled(p)) {
    const bool in_area = std::fabs(pred_x(0)) > kBoxLineX && std::fabs(pred_z(0)) < kBoxHalfWidth;
    if (!in_area) enter(p, 1);
  }
  return 0;
}

int context_hunt(MatchPlayer* p) {
  if (double_button(p)) return double_button_hold(p);
  if (p->return_state == kNoReturnState) {
    const std::uint16_t code = buffered_button_request(p);
    // A shot is tried as a first touch at once and is queued only when no such state is chosen.
    if (code == 4) {
      if (choose_first_touch_state(p, 0) != kNone) return 1;
      queue(p, 4);
    } else if (is(code, {5, 6, 8, 9, 10, 36, 37, 38, 40})) {
      queue(p, code);
    } else if (entered_by_request(code)) {
      return 1;
    }
  }
  if (try_start_receive_action(p, p->ball_angle)) return 1;
  if (is_ball_owner(p) && ball_low_and_calm()) {
    enter(p, 3, 2);
    return 1;
  }
  if (get_game_state(1) != kSituationOpenPlay || keeper_possession()) {
    enter(p, 24);
    return 1;
  }
  // With the ball free, or owned by him but not yet controlled, the hunt continues and the answer
  // tells whether a kept kick started. In the remaining cases he goes to state 1.
  if (g_ball_play.ball_owner == 0 || (is_ball_owner(p) && !is_ball_controller(p))) {
    charge_power_gauge(p);
    show_kick_gauge(p, meeting_fields::power_gauge(p));
    return resume_interrupted_action(p);
  }
  enter(p, 1);
  return 1;
}

int context_queue_only(MatchPlayer* p) {
  // A kick already kept is not replaced by a later press.
  if (p->return_state != kNoReturnState) return 0;
  const std::uint16_t code = buffered_button_request(p);
  return queue_request(p, code, {37, 40}, true) >= 0 ? 1 : 0;
}

int context_closing_down(MatchPlayer* p) {
  // Only a computer player passes, and only while the ball is free or his own. The empty extra
  // list below means codes 37 and 40 are not queued here, unlike in the other queueing contexts.
  if (pad_driven(p) || !(g_ball_play.ball_owner == 0 || is_ball_owner(p))) return 0;
  const std::uint16_t code = button_request_state(p, try_win_ball_from_holder(p));
  return queue_request(p, code, {}, true) >= 0 ? 1 : 0;
}

// The values a start routine may change and that are put back when it
// refuses.
struct SavedKickValues {
  // The constructor and restore pair fields by position: slot 3 is action_flags, between
  // parameters c and d, and the bytes are state_bytes 1, 3 and 5. Change both together.
  // return_state and receiver are not saved, so a start routine's change to them outlives a
  // refusal.
  std::int32_t params[7];
  std::uint16_t aims[3];
  std::uint8_t bytes[3];
  std::uint16_t kick_direction;
  std::int32_t work_int;
  std::uint8_t gauge_kick_kind, kick_flags;

  explicit SavedKickValues(const MatchPlayer* p)
      : params{p->action_param_a, p->action_param_b, p->action_param_c, p->action_flags,
               p->action_param_d, p->action_param_e, p->action_param_f},
        aims{p->wanted_angle, p->aim_angle_b, p->aim_angle_c},
        bytes{p->state_bytes[1], p->state_bytes[3], p->state_bytes[5]},
        kick_direction(p->kick_direction),
        work_int(p->work_int),
        gauge_kick_kind(p->gauge_kick_kind),
        kick_flags(p->kick_flags) {}
  void restore(MatchPlayer* p) const {
    p->action_param_a = params[0];
    p->action_param_b = params[1];
    p->action_param_c = params[2];
    p->action_flags = params[3];
    p->action_param_d = params[4];
    p->action_param_e = params[5];
    p->action_param_f = params[6];
    p->wanted_angle = aims[0];
    p->aim_angle_b = aims[1];
    p->aim_angle_c = aims[2];
    p->state_bytes[1] = bytes[0];
    p->state_bytes[3] = bytes[1];
    p->state_bytes[5] = bytes[2];
    p->kick_direction = kick_direction;
    p->work_int = work_int;
    p->gauge_kick_kind = gauge_kick_kind;
    p->kick_flags = kick_flags;
  }
};

// Whether the current motion is in a window that forbids a break.
bool motion_locked(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  const float f = motion_frame_of(p);
  const MotionRecord* r = motion_record(m);
  // The records hold frame numbers halved, so a stored 9 means frame 18. Motion 455 with that
  // break frame is locked from frame 4 through 18 and open before and after.
  const float brk = 2.0f * static_cast<float>(record_break_frame_half(r));
  const float key = 2.0f * static_cast<float>(record_key_frame_half(r));
  if (m == 58) return f < 35.0f;
  if (m == 455 || m == 456) return f >= 4.0f && f <= brk;
  if (m == 84 || m == 494 || m == 497) return f >= 2.0f && f <= key;
  if (m == 867) return f >= 4.0f && f <= key;
  return false;
}

bool ball_high_for_pass(const MatchPlayer* p) {
  // The ability scaling is applied twice, the first result being the input of the second.
  const std::int32_t scaled = scale_by_ability(p, scale_by_ability(p, 384));
  return ball_higher_than(static_cast<float>(scaled), st(10));
}

// Kind 1: the pass states 5, 6, 36 and 38.
int resume_pass(MatchPlayer* p) {
  // A high ball skips the gauge and the waiting below.
  if (ball_high_for_pass(p)) return start_kick_at_receiver(p);
  if (!last_toucher(p)) p->state_bytes[3] = 1;
  p->state_bytes[5] = 0;
  p->aim_angle_b = static_cast<std::uint16_t>(std::min(p->speed, p->top_speed));
  // With the aim counter at 8 the gauge decides: while it still charges the answer is 0 and the
  // pass stays kept. Any other count aims along the facing.
  if (pass_aim_counter(p) == 8) {
    if (kick_gauge_value(p, 1) && charge_pass_gauge(p)) return 0;
  } else {
    p->kick_direction = p->facing;
  }
  std::uint8_t& held = kick_work_counts(p)[0];
  // Counts attempts since the pass was queued, capped so the byte cannot wrap.
  held = static_cast<std::uint8_t>(std::min(255, held + 1));
  const int s6 = st(6);
  // The pass waits while a pad player holds a pass button, unless a marker comes within 256 (65536
  // squared), the ball he does not own strays by more than 16, or the attempts exceed a quarter of
  // sim_fps. At 60 frames a second that is the sixteenth attempt.
  const bool go = (p->command_bits & (0x1000 | 0x4000)) == 0 || !pad_driven(p) ||
                  (!is_ball_owner(p) && gap(g_ball.m.direction, p->ball_angle) > 16) ||
                  marker_dist_sq(p, pred_x(s6), pred_z(s6)) < 65536 || held > g_sim_rate.sim_fps / 4;
  if (!go) return 0;
  update_pass_aim(p);
  if (p->action_state == kActKickRun) return 1;
  const std::uint16_t m = motion_of(p);
  // Before its key frame one of these motions hands over to state 5, sub-state 91, instead of
  // starting a kick.
  if ((m == 835 || m == 838 || m == 844) && motion_frame_of(p) < static_cast<float>(motion_key_frame(m))) {
    enter(p, 5, 91);
    p->return_state = kNoReturnState;
    return 1;
  }
  return start_kick_at_receiver(p);
}

// resume_state_8's answer when the air play began: started, the pass kept.
constexpr int kStartedPassKept = 2;

// Kind 2: the state-8 kick. The pass kept as 8 was set up when it was
// queued; the clearance near his own goal goes first, the kick waits while
// its gauge still charges, and a pass start that finds no pass keeps the
// kick of state 9 instead.
int resume_state_8(MatchPlayer* p) {
  if (pad_driven(p) && has_pad_direction()) p->work_int = pad_direction(p);
  if (try_quick_clearance_near_own_goal(p)) return 1;
  if (pass_aim_counter(p) != 4)
    p->kick_direction = static_cast<std::uint16_t>(turn_angle_toward(pad_direction_or_facing(p), p->facing, 0x5000));
  const float sign = side_sign(p);
  // The mask turns a gap of 128 into 0, so facing straight back counts like facing straight ahead,
  // and 32 to 96 picks out facings across the pitch.
  const std::uint32_t off_attack = gap(p->facing, p->attack_angle) & 0x7f;
  if (std::fabs(pred_z(st(31))) > kTouchLineZ && off_attack >= 32 && off_attack <= 96) {
    // This survives the restore in resume_interrupted_action, so although the answer is 0, the
    // next attempt goes through resume_state_9.
    if (p->x * sign > 4096.0f) p->return_state = 9;
    return 0;
  }
  if (charge_pass_gauge(p)) return 0;
  start_pass_kick(p);
  // The receiver is the only sign that no pass was found, so it is read after start_pass_kick and
  // before the state is checked.
  if (p->receiver == kNoPassMark) {
    p->return_state = 9;
    return 0;
  }
  if (p->action_state == kActWaitFirstTime) return kStartedPassKept;
  return p->action_state == kActFirstTimePass ? 1 : 0;
}

// Kind 3: the state-9 kick.
int resume_state_9(MatchPlayer* p) {
  if (pad_driven(p)) pass_aim_counter(p) = 0;
  p->state_bytes[3] = 0;
  p->action_param_f = p->facing;
  p->action_param_e = std::min(p->speed, p->top_speed);
  std::uint8_t* counts = kick_work_counts(p);
  counts[0] = static_cast<std::uint8_t>(std::min(255, counts[0] + 1));
  // Further presses of the 0x2000 button raise the aim counter, but only once st(2) attempts have
  // passed; earlier ones are not counted.
  if (pad_driven(p) && counts[0] >= st(2) && (p->new_press_bits & 0x2000)) {
    ++counts[1];
    pass_aim_counter(p) = counts[1];
  }
  // All four conditions are needed to wait: few attempts, a ball not near the end of the pitch, a
  // ball with an owner, and a ball rolling roughly the way he faces. When one fails, the kick
  // starts.
  if (counts[0] < st(8) && std::fabs(pred_x(st(5))) <= 13433.0f && g_ball_play.ball_owner != 0 &&
      gap(g_ball.m.direction, p->facing) <= 32)
    return 0;
  return start_first_time_kick(p);
}

}  // namespace

bool double_button(const MatchPlayer* p) { return (p->command_bits & kDoubleButton) == kDoubleButton; }

int double_button_hold(MatchPlayer* p) {
  // Loads one second's worth of simulation frames; context_on_ball_queued sends him to state 1
  // only when this timer is at zero.
  contest_timer(p) = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
  enter(p, 1, 32);
  return 1;
}

// For these codes the contexts do not call enter themselves. Code 13, for example, is entered
// inside button_request_state before it is returned.
bool entered_by_request(std::uint16_t c) { return is(c, {12, 13, 30, 31, 32, 33, 34, 39, 41, 42, 55, 66, 68}); }

// Kind 5 means that resume_interrupted_action starts nothing and the code stays kept.
int resume_kind(std::uint16_t rs) {
  if (rs < 4 || rs > 65) return 5;
  switch (rs) {
    case 4: return 0;
    case 5: case 6: case 36: case 38: return 1;
    case 8: return 2;
    case 9: return 3;
    case 10: case 37: case 40: case 65: return 4;
    default: return 5;
  }
}

// Enters the kept state directly, without the motion lock and reaction checks of
// resume_interrupted_action. A kept 5 becomes state 5, sub-state 3.
void enter_return_state(MatchPlayer* p) {
  const auto state = static_cast<std::uint8_t>(p->return_state & 0xff);
  std::uint16_t sub = 0;
  if (state == 4) sub = 1;
  else if (state == 5 || state == 6) sub = 3;
  else if (state == 8) sub = 8;
  else if (state == 253) sub = 24;
  enter(p, state, sub);
  p->return_state = kNoReturnState;
}

void prepare_queued_request(MatchPlayer* p) {
  std::uint8_t* counts = kick_work_counts(p);
  // Cleared first, since the resume routines count attempts from the moment of queueing, and the 8
  // set below for a shot must not be wiped.
  std::fill(counts, counts + 4, 0);
  const std::uint16_t q = p->return_state;
  if (q == 4) {
    // A computer player's kind from 0 to 3 is kept; a pad player starts again from 0.
    if (pad_driven(p) || p->gauge_kick_kind > 3) p->gauge_kick_kind = 0;
    if (!last_toucher(p)) counts[1] = 8;
  } else if (is(q, {5, 6, 36, 37, 38, 40})) {
    set_pass_aim_from_pad(p);
  } else if (q == 8) {
    prepare_pass_kick(p);
  }
}

void charge_power_gauge(MatchPlayer* p) {
  if (player_ball_approach_state(p) != 4 || (p->command_bits & kShot) == 0) return;
  // Adds 16 per call up to 128, so an empty gauge is full after eight calls.
  p->state_bytes[kPowerGaugeByte] = static_cast<std::uint8_t>(std::min(128, p->state_bytes[kPowerGaugeByte] + 16));
}

bool reaction_time_pending(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  int b = 20;
  if (m == 61 || m == 62 || m == 65 || m == 66) b = 10;
  else if (g_ball.prediction.y[0] > -160.0f && std::fabs(g_ball.m.vertical_speed) < 3760.0f) b = 14;
  const std::int32_t a = static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), 2, 0), 50));
  // Integer division gives a point per 20 of missing ability: with 59 it is (99 - 59) / 20 = 2, so
  // the base of 20 becomes 22 before fr converts it.
  return ball_free_frames() < static_cast<float>(fr((99 - a) / 20 + b));
}

int resume_interrupted_action(MatchPlayer* p) {
  if (g_ball.state == kBallKickedOff) return 0;
  if (p->return_state == kNoReturnState) {
    // An owner meeting the ball who already points within 32 of his wanted angle has no turn to
    // make.
    const bool facing_free =
        !(p->action_state == kActMeetBall && is_ball_owner(p) && gap(pad_direction(p), p->wanted_angle) <= 32);
    if (!has_pad_direction() || !facing_free) return 0;
    // A higher ability shortens the wait: 90 gives 17 - 9 = 8 before fr converts it.
    const std::int32_t reaction = fr(17 - static_cast<std::int32_t>(squad_ability(squad_player_of(*p), 2, 7)) / 10);
    if (ball_free_frames() < static_cast<float>(reaction)) return 0;
    if (!is_ball_owner(p) || p->action_state == kActTouch) return 0;
    const std::uint8_t brk = record_break_frame_half(motion_record(motion_of(p)));
    // A break frame of zero means the motion offers no point to break out, so the turn waits for
    // its end.
    if (brk == 0 || motion_frame_of(p) <= 2.0f * static_cast<float>(brk)) return 0;
    return choose_on_ball_action(p);
  }
  if (motion_locked(p) || reaction_time_pending(p)) return 0;
  // Taken before the switch, because the cases overwrite these fields before they know whether a
  // kick will start.
  const SavedKickValues saved(p);
  int started = 0;
  switch (resume_kind(p->return_state)) {
    case 0:
      if (choose_first_touch_state(p, 0) != kNone) {
        started = 1;
        break;
      }
      p->action_param_e = std::min(p->speed, p->top_speed);
      p->work_int = static_cast<std::int32_t>(p->ball_dist);
      drop_kick_kind_off_goal(p);
      p->kick_flags = 0;
      if (p->command_bits & 0x4000) p->gauge_kick_kind = 3;
      switch_kick_to_kind_1(p, 0);
      switch_kick_to_kind_2(p, 0);
      switch_kick_to_kind_0(p, 0);
      // An owner who still holds the shot button waits until the gauge reaches 64, four charges
      // from empty; letting go allows the start at once.
      if (!(is_ball_owner(p) && (p->command_bits & kShot) && p->state_bytes[kPowerGaugeByte] < 64))
        started = start_gauge_kick_motion(p) ? 1 : 0;
      break;
    case 1:
      started = resume_pass(p);
      break;
    case 2:
      started = resume_state_8(p);
      break;
    case 3:
      started = resume_state_9(p);
      break;
    case 4:
      pass_aim_counter(p) = 0;
      p->state_bytes[3] = 0;
      p->action_param_c = std::min(p->speed, p->top_speed);
      p->action_param_d = 256;
      p->action_flags = 0;
      started = start_clearance_kick(p);
      break;
    default:
      return 0;
  }
  if (started) {
    // After the waiting air play the code must stay, since the pass itself is still to come.
    if (started != kStartedPassKept) p->return_state = kNoReturnState;
    return 1;
  }
  saved.restore(p);
  return 0;
}

int start_kick_at_receiver(MatchPlayer* p) {
  // For a lower ball nothing is touched and the answer is 0, so resume_pass leaves the kick kept
  // for a later attempt.
  if (!ball_higher_than(192.0f, st(10))) return 0;
  // The receiver: one already chosen stays while the pad points within 32
  // of him, else the volley's choice (a computer player keeps his previous
  // one when none is found).
  const std::uint8_t before = p->receiver;
  const MatchPlayer* kept = is_player_id(before) ? player_if_any(before) : nullptr;
  if (kept == nullptr || gap(pad_direction(p), match_shorthands::bearing_to(p, kept->id)) > 32) {
    const std::uint8_t r = choose_volley_receiver(p);
    // The choice stays even when no kick starts, so the next attempt finds it as the kept
    // receiver.
    p->receiver = !pad_driven(p) && !is_player_id(r) ? before : r;
  }
  // The kick direction, turned toward the facing for a fast runner who
  // cannot turn the ball much in the air.
  std::uint16_t d = long_kick_direction(p);
  // Fatigue lowers the speed at which this applies: a value of 50 gives 5376 - 600 = 4776.
  if (p->speed >= 5376 - 12 * p->fatigue && rescale_percent(squad_ability(squad_player_of(*p), 5, 7), 50) < 80)
    d = static_cast<std::uint16_t>(turn_angle_toward(d, p->facing, 0x4800));
  p->action_param_b = d;
  shared_fields::play_angle(p) = d;  // the direction the jump plans its header along
  // The jump for a ball above the head; below it, the volley. A high ball
  // that neither meets yet sends him in under it: the jump state waits for
  // it and plans the header, or the volley, itself.
  if (!try_start_jump_for_ball(p, g_motion_table.base_rate)) {
    const bool over_head = ball_higher_than(static_cast<float>(96 + scale_by_ability(p, 544)), st(10));
    // A ball over his head skips the volley. If no volley starts and the ball is not high by the
    // pass measure either, the answer is 0 and the kick stays kept.
    if (over_head || !try_start_volley(p, d, false)) {
      if (!ball_high_for_pass(p)) return 0;
      start_jump_run_in(p);
    }
  }
  p->return_state = kNoReturnState;
  return 1;
}

// Checks in falling priority: shot, gauge kicks, new presses, then held buttons, so a fresh kick
// press wins over a held run button. may_play separates kicks with the ball at his feet from
// first-time play; holding the double button forces the latter.
std::uint16_t button_request_state(MatchPlayer* p, int may_play) {
  const std::uint32_t held = p->command_bits;
  const auto pressed = static_cast<std::uint32_t>(p->new_press_bits);
  if (held & kModifier) return kNone;
  if (p->role == 0 && get_game_state(1) == 12) return kNone;
  if ((held & kDoubleButton) == kDoubleButton) may_play = 0;
  const float sign = side_sign(p);
  // A shot.
  const bool attacking_box = in_penalty_box(p, (p->side & 1) == 0 ? 0 : 1);
  // A fresh press counts anywhere. For a pad player a button merely held counts only in the
  // attacking box and only if he was not the last to touch the ball.
  const bool shot = (pressed & kShot) ||
                    (pad_driven(p) ? attacking_box && !last_toucher(p) && (held & kShot)
                                   : computer_shot_test(p));
  if (shot) {
    if (may_play) {
      // In the attacking half the shot is code 4. Behind the halfway line a fresh press becomes
      // 10, while a held button or a computer's shot goes on to the first-touch choice.
      if (g_ball.m.x * sign >= 0.0f) return 4;
      if (pressed & kShot) return 10;
    }
    const int fts = choose_first_touch_state(p, may_play);
    if (fts != kNone) return static_cast<std::uint16_t>(fts);
  }
  // The gauge kicks (no option rows are kept by the match: every row asks).
  if (may_play) {
    // The gauge helpers read command_bits, so for their calls it holds only fresh presses and the
    // 0x400 bit. The result is stored rather than returned at once, so that the held buttons are
    // put back on every path.
    p->command_bits = pressed | (held & 0x400);
    std::uint16_t code = kNone;
    if (power_button_start_held(p) || second_stick_start_held(p)) code = 8;
    else if (kick_gauge_value(p, 1) != 0) code = 5;
    p->command_bits = held;
    if (code != kNone) return code;
  }
  // New presses of the kick buttons.
  const std::uint32_t d = p->ball_dist_sq;
  if (pressed & 0xfff00) {
    if (!may_play) {
      if ((pressed & 0x20000) && low_ball_running_out(p)) {
        enter(p, 13);
        return 13;
      }
      // Converts the reach to ball height units: an ability value of 32 gives 180 * 160 / 180 =
      // 160.
      const float high = static_cast<float>(148 + squad_ability_bits(squad_player_of(*p), 9, 14, 6)) * 160.0f / 180.0f;
      if (std::fabs(g_ball.m.vertical_speed) > 6016.0f || (g_ball.m.y < -high && g_ball.state != kBallSetPieceKick)) {
        // Distances are squared here: 9437184 is 3072 squared, and 1048576 below is 1024 squared.
        // In this high-ball branch the 0x20000 button is not considered.
        if ((pressed & 0x2000) && d < 9437184u) return 10;
      } else if (pressed & 0x20000) {
        if (!low_ball_playable(p, d)) return kNone;
        enter(p, 13);
        return 13;
      }
      if ((pressed & 0x4000) && g_ball_play.ball_owner == 0) {
        const bool waiting = g_ball_play.out_of_possession[p->team & 1] != 0 || g_ball.state == kBallPokedAway ||
                             g_ball.state == kBallDeflected;
        if (waiting && pad_driven(p) && d > 1048576u && g_ball.m.y > -static_cast<float>(scale_by_ability(p, 384)))
          return kNone;
        return 36;
      }
    } else {
      if (pressed & 0x4000) return 5;
      if (pressed & 0x1000) return 6;
      if (pressed & 0x2000) {
        if (held & 0x400) return 9;
        // Beyond the box line, judged by the ball or by the player, code 9 replaces 8; a computer
        // player with receiver 0 gets it too.
        if (pred_x(0) * sign > kBoxLineX || p->x * sign > kBoxLineX || (!pad_driven(p) && p->receiver == 0)) return 9;
        return 8;
      }
    }
  }
  // Held buttons are read last. An owner holding the double button gets no request from them, and
  // for anyone else it cancels the 15.
  if (!is_ball_owner(p) || (held & kDoubleButton) != kDoubleButton) {
    if ((held & 0x40000) && (g_ball_play.ball_owner == 0 || last_touch_not_own_side(p)))
      return (held & kDoubleButton) == kDoubleButton ? kNone : 15;
    if ((held & 0x800) && p->action_state != kActRunAtSpeed &&
        (g_ball_play.ball_owner != 0 || ball_free_frames() >= static_cast<float>(st(16))))
      return 3;
  }
  return kNone;
}

std::uint16_t buffered_button_request(MatchPlayer* p) {
  if (pad_driven(p)) {
    std::uint8_t& buffer = p->state_bytes[kShotBufferByte];
    const bool newly = (p->new_press_bits & kShot) != 0;
    // The count falls on each call without a new press, even when the conditions below keep the
    // press from being repeated.
    if (buffer && !newly) {
      --buffer;
      // Repeats the press within 10240 of the goal (the value is squared) while ball and goal are
      // both within 96 of his facing. It is written into new_press_bits, so it must happen before
      // button_request_state reads them.
      if (p->goal_dist_sq < 104857600u && gap(p->ball_angle, p->facing) <= 96 && gap(p->goal_angle, p->facing) <= 96)
        p->new_press_bits |= static_cast<std::int32_t>(kShot);
    }
    // Only a press within 6144 of the goal is remembered, for a third of a second: 20 calls at 60
    // frames a second. A new press starts the count again.
    if (newly && p->goal_dist_sq <= 37748736u) buffer = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 3);
  }
  return button_request_state(p, try_win_ball_from_holder(p));
}

int start_ball_action(MatchPlayer* p, int context) {
  if (p->action_state == kActContactFall) return 0;
  // The contact reaction blocks actions only outside open play, while the contact fall above
  // blocks them throughout.
  if (p->action_state == kActContactReaction && get_game_state(1) != kSituationOpenPlay) return 0;
  switch (context) {
    case kContextOnBall: return context_on_ball(p);
    case kContextAfterMotion: return context_after_motion(p);
    case kContextDribble: return context_dribble(p);
    case kContextOnBallQueued: return context_on_ball_queued(p);
    case kContextRunToBall: return context_run_to_ball(p);
    case kContextHunt: return context_hunt(p);
    case kContextQueueOnly: return context_queue_only(p);
    case kContextClosingDown: return context_closing_down(p);
    default: return start_context_ball_action(p, context);
  }
}
