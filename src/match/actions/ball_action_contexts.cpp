/*
 * Takes a player in action state 14 out of his ball-meeting motion. start_state14_ball_action
 * first looks for a kick asked for by button and parks it in return_state; then touch_context or
 * stop_context decides on each call whether the motion still holds him. The parked kick outlives
 * the call, so it can be taken frames after the press.
 */
#include "match/actions/ball_action_contexts.h"

#include "match/actions/action_local.h"
#include "match/actions/ball_action_start.h"
#include "match/actions/ball_carry.h"
#include "match/actions/on_ball_decision.h"
#include "match/core/abilities.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"

using namespace action_local;

namespace {

constexpr std::uint16_t kNoReturn = 255;
constexpr int kTouchContext = 10;
constexpr int kStopContext = 12;

bool has_return_state(const MatchPlayer* p) { return (p->return_state & 0xff) != kNoReturn; }
bool has_pad_direction() { return g_match_pads.current_direction != 0; }

// The button (may play always): a kick 4 to 10 is kept as the return
// state. 1 when the button entered a state itself.
int keep_kick_request(MatchPlayer* p) {
  const std::uint16_t code = button_request_state(p, 1);
  if (code >= 4 && code <= 10) {
    p->return_state = code;
    prepare_queued_request(p);
    return 0;
  }
  // If he is still in state 14, the button changed nothing the caller must respect; any other
  // state was entered inside button_request_state and has to stand.
  return p->action_state != 14 ? 1 : 0;
}

// The motion has ended: the follow-up plays blended and he stands (state 0).
int stand_after_motion(MatchPlayer* p, MotionPlayer* mp) {
  if (!motion_finished(mp)) return 0;
  play_next_motion_blended(mp);
  enter_state(p, 0, 0);
  return 1;
}

int touch_context(MatchPlayer* p, MotionPlayer* mp) {
  if (!motion_finished(mp)) return 0;
  // Read before play_next_motion replaces motion_id; afterwards the flag would come from the
  // follow-up's record instead of the motion that ended.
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
    enter_state(p, 0, 0);
  } else if (mp->motion_id != 17 &&
             (p->ball_dist < 313 || g_ball.m.speed <= p->speed)) {
    enter_state(p, 1, 18);
  } else {
    enter_state(p, 3, 0);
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
  // In open play he is held up to four frames past the key frame: with a key frame of 10 he is let
  // go once the frame is above 14.
  if (ball_in_play() ? mp->frame <= static_cast<float>(key_frame_of(mp->motion_id) + 4) : !motion_finished(mp))
    return 0;
  if ((p->return_state & 0xff) != 3) {
    set_motion(mp, 0, 0);
    p->speed = 0;
    enter_return_state(p);
    return 1;
  }
  // Return state 3 is used up here and not through enter_return_state, so it is cleared by hand;
  // left in place it would count as a kept request again.
  p->return_state = kNoReturn;
  if (g_ball_play.ball_controller == p->id) {
    start_ball_carry(p, 1);
  } else {
    set_motion(mp, 692, 0);
    enter_state(p, 1, 0);
  }
  approach_speed(p, p->carry_top_speed,
                 p->fatigue - static_cast<std::int32_t>(rescale_percent(ability(p, 88, 21), 50)) / 10 + 28);
  return 1;
}

}  // namespace

int start_state14_ball_action(MatchPlayer* p, int context) {
  if (context != kTouchContext && context != kStopContext) return 0;
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  // Once a request is kept the button is not asked again, so a second press cannot replace it.
  if (!has_return_state(p) && keep_kick_request(p)) return 1;
  return context == kTouchContext ? touch_context(p, mp) : stop_context(p, mp);
}
