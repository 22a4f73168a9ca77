/*
 * Lets the kick states enter the trap (state 64), tells them whether a kicker may go after the
 * ball again, and gives simple answers to other kick and first-touch questions. Both trap starts
 * write the trap flag, the frames to the kick frame and the turn side into the player's record
 * before they enter state 64, which reads those marks. The ball test works from his motion frame
 * and the shared ball and possession records. The helpers that call note_neighbour_call return a
 * fixed value or their own input, and leave the player as he is.
 */
#include "match/actions/kick/kick_state_services.h"

#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/kick/first_time_kick.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {


}  // namespace

void clear_approach_marks(MatchPlayer* p) {
  p->walk_step = 0;
  p->busy_frames = 0;
  p->chase_timer = 0;
}

namespace {

constexpr std::uint32_t kTrapButton = 0x4000;
constexpr std::uint16_t kTrapMotion = 554;
constexpr int kTrapMotionRatio = 8000;
constexpr std::uint8_t kMostTrapFrames = 8;

// The trap's marks, read by the skill-move state 64: the trap flag, the
// side of the turn and the frames left to the kick frame.
using kick_fields::trap_flag;
using kick_fields::trap_kick_frames;
using kick_fields::trap_side;

// The side of the trap's turn: toward the pad direction when it lies more
// than 13 off his facing (1 clockwise), else his stronger foot.
std::uint8_t trap_turn_side(MatchPlayer* p) {
  const std::uint16_t pad = pad_direction(p);
  if (gap(p->facing, pad) <= 13) return static_cast<std::uint8_t>(preferred_foot(p));
  // The 16-bit difference wraps, so facing 0x1000 and pad 0xF000 give 0x2000 and side 1; an exact
  // half turn also gives 1.
  return static_cast<std::uint16_t>(p->facing - pad) <= 0x8000 ? 1 : 0;
}

}  // namespace

int player_start_trap(MatchPlayer* p, int frame) {
  if ((p->new_press_bits & kTrapButton) == 0) return 0;
  trap_flag(p) = 1;
  // A kick frame already passed wraps round the byte and is capped.
  const auto left = static_cast<std::uint8_t>(frame - static_cast<int>(motion_frame_of(p)));
  // Kick frame 20 at motion frame 15 stores 5; at motion frame 23 the -3 becomes 253 and 8 is
  // stored. The motion frame has to be read before the trap motion replaces the kick motion below.
  trap_kick_frames(p) = left > kMostTrapFrames ? kMostTrapFrames : left;
  // Taken before he is turned to the ball, because the side is measured from the facing he had at
  // the press.
  trap_side(p) = trap_turn_side(p);
  if (MotionPlayer* mp = motion_player_of(*p)) set_motion_at_ratio(mp, kTrapMotion, kTrapMotionRatio);
  const std::uint16_t to_ball = angle_to_point(p->x, p->z, pred_x(st(8)), pred_z(st(8)));
  p->facing = p->move_angle = static_cast<std::uint16_t>(turn_angle_toward(to_ball, p->facing, 4096));
  reblend(p, 8);
  enter_state(p, kActSkillMove, kSubEntry);
  return 1;
}

int player_start_trap_now(MatchPlayer* p) {
  if ((p->command_bits & kTrapButton) == 0) return 0;
  trap_flag(p) = 1;
  trap_kick_frames(p) = 0;
  trap_side(p) = trap_turn_side(p);
  enter_state(p, kActSkillMove, kSubEntry);
  return 1;
}

int player_can_play_ball(MatchPlayer* p) {
  const int frame = static_cast<int>(motion_frame_of(p));
  const MotionRecord* r = motion_record(motion_of(p));
  // The early way in: with a key frame of 20 it is open up to frame 16.
  if (!player_is_busy(p) && frame <= key_frame_of(motion_of(p)) - 4 && ball_free_frames() <= static_cast<float>(st(2)) &&
      newest_toucher() != p->id)
    return 1;
  // Up to frame 32 a failed claim ends the test; later the claim is not asked for.
  if (frame <= 32 && !update_ball_claim(p)) return 0;
  // The marker is stored in halves, so 15 is reached at frame 30; 0 means there is none, and the
  // late way stays shut.
  const int marker = record_break_frame_half(r);
  if (marker == 0 || 2 * marker > frame) return 0;
  const std::uint8_t holder = g_ball_play.ball_controller;
  if ((holder == kKeeperIdSide0 || holder == kKeeperIdSide1) && holder != p->id) return 1;
  const std::uint16_t state = g_ball.state;
  if (state == 0 || state == 5 || state == 11 || state == 15) return 1;
  return state == 4 && g_ball_play.out_of_possession[p->team & 1] == 0 ? 1 : 0;
}
// Least reaction: once his kick motion is over he resumes play.
int player_check_opponent_keeper(MatchPlayer* p) { return finish_motion_and_resume(p); }
std::uint16_t aim_away_from_own_goal(MatchPlayer*, std::uint16_t aim_angle) {
  note_neighbour_call("aim_away_from_own_goal");
  return aim_angle;
}

void shot_curl_setup(MatchPlayer*, std::uint16_t, std::uint32_t) { note_neighbour_call("shot_curl_setup"); }
std::uint16_t limit_run_turn(MatchPlayer*, std::uint16_t direction) {
  note_neighbour_call("limit_run_turn");
  return direction;
}
std::uint16_t safe_direction(MatchPlayer* p) { return static_cast<std::uint16_t>(p->own_goal_angle + kHalfTurn); }

int receive_choice(MatchPlayer*, int, int, int) {
  note_neighbour_call("receive_choice");
  return 0;
}
bool first_touch_not_mine(MatchPlayer*) {
  note_neighbour_call("first_touch_not_mine");
  return false;
}
