#include "match/ai/decisions/least_ball_play.h"

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/shot_decision.h"

#include <cmath>

#include "match/actions/kick/gauge_kick.h"
#include "match/actions/kick/pass_kick.h"
#include "match/actions/shared/second_family_services.h"
#include "match/ai/decisions/computer_decisions.h"

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/setpieces/restart_situations.h"

namespace {
constexpr float kShotLength = 4.0f * kGoalLineX;  // a full-power kick
// The aim stays this far inside the posts.
constexpr float kPostMargin = 192.0f;
// The receiver search: toward the goal he attacks with a half-turn cone
// first, then all round, for team-mates at least this ready.
constexpr std::uint8_t kLeastReadiness = 20;
constexpr std::uint32_t kForwardCone = 0x4000, kAllRound = 0x8000;
// The knock-on toward goal.
constexpr float kKnockOnLength = 900.0f;
// The ball is at his feet when it lies no higher than this above its rest
// and no farther than this from him.
constexpr float kFeetHeight = 64.0f;
constexpr float kFeetReach = 256.0f;
// One time in this many he knocks the ball on instead of passing to a
// team-mate who has no space around him.
constexpr int kRunChance = 3;
// How long (in 60 Hz frames) the pass start may go on finding no motion
// before the pass is struck at once.
constexpr std::uint32_t kPassRetryFrames = 30;
// A pass played at once would still roll this far beyond its receiver.
constexpr float kArrivalRoll = 1024.0f;
// The kind an open-play pass is recorded with.
constexpr std::uint8_t kOpenPlayPass = 5;
// The shot kind an open-play shot at goal is recorded with.
constexpr std::uint8_t kOpenPlayShot = 1;
// The gauge kick's run-up sub-state.
constexpr std::uint16_t kRunUpSubState = 2;

// The task ends with the kick, without a new command: the kick reads the
// command words of this frame.
void end_task_quietly(MatchPlayer* p) {
  p->ai_task = kTaskChoose;
  p->ai_subtask = 0;
}

float attack_sign(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }

// The receiver the decisions chose: the pass task's target, else the
// receiver choice toward the goal and then all round; nullptr for none.
MatchPlayer* chosen_receiver(MatchPlayer* p) {
  // His team-mates are evaluated for him when he is not his side's active
  // player, whose positioning job evaluates them.
  if (g_computer_players.side[p->side & 1].designated_player != p->id) scan_opponents_around_player(p);
  if (p->ai_task == kTaskPass && is_player_id(static_cast<std::uint8_t>(p->ai_target)) && p->ai_target <= 22 &&
      p->ai_target != p->id)
    return &player_by_id(static_cast<std::uint8_t>(p->ai_target));
  std::uint8_t id = choose_pass_receiver(p, p->goal_angle, kLeastReadiness, kForwardCone);
  if (id == kNoPassReceiver) id = choose_pass_receiver(p, p->goal_angle, kLeastReadiness, kAllRound);
  return id == kNoPassReceiver ? nullptr : &player_by_id(id);
}

// The kick, and the player who is to meet the ball made his side's active
// player, as at the kick-off.
void play_toward(MatchPlayer* p, float x, float z, float length, MatchPlayer* meets) {
  const std::uint16_t direction = angle_to_point(p->x, p->z, x, z);
  p->facing = direction;
  kick_ball(p, direction, restart_pass_power(length, false), 0);
  if (meets) update_controlled_players(meets, 1);
}

// The pass as a plain kick, for a start that found no motion to meet the
// ball: played from where the ball lies to the receiver's feet, hard
// enough to reach him still rolling, recorded as a pass to him, and he is
// sent after it as the pass would send him.
void pass_at_once(MatchPlayer* p, MatchPlayer* receiver) {
  const float length = std::hypot(receiver->x - g_ball.m.x, receiver->z - g_ball.m.z) + kArrivalRoll;
  play_toward(p, receiver->x, receiver->z, length, nullptr);
  post_pass_event(p, receiver->id, kOpenPlayPass, 0);
  send_receiver_after_ball(receiver);
}

// The pass state looks for the ball at motion frame 16 in sub-states 3, 6
// and 9 and at frame 10 in sub-state 10; a motion whose key frame lies
// elsewhere would swing past the ball there and leave it lying loose, so
// such a start is not taken.
bool contact_frame_fits(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  const int key = 2 * static_cast<int>(record_key_frame_half(motion_record(mp->motion_id)));
  switch (p->sub_state) {
    case 3: case 6: case 9: return key == 16;
    case 10: return key == 10;
    default: return key > 0;
  }
}

// The pass to the receiver as the pass state plays it: the pass is chosen
// and a motion that meets the ball is started (action state 8), whose
// contact frame launches the ball and sends the receiver after it. False
// when the pass start found no pass or no motion fits.
// The shot at goal as a struck ball, for a gauge kick that found no kick
// motion: aimed inside the posts and recorded as it leaves his foot, so the
// referee's tally and the match figures count it.
void shoot_at_once(MatchPlayer* p, float goal_x) {
  const std::int32_t span = static_cast<std::int32_t>(2.0f * (kPostZ - kPostMargin));
  const float aim_z = static_cast<float>(match_random_below(span + 1)) - (kPostZ - kPostMargin);
  play_toward(p, goal_x, aim_z, kShotLength, nullptr);
  post_shot_event(p, kOpenPlayShot);
}

bool start_pass_to(MatchPlayer* p, const MatchPlayer& receiver) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  const MatchPlayer before = *p;
  const MotionPlayer motion_before = *mp;
  prepare_pass_kick(p);
  p->receiver = receiver.id;
  start_pass_kick(p);
  // A high ball may be played on in the air first (state 42), which strikes
  // the pass at its touch's key frame.
  const bool started = p->action_state == kActFirstTimePass || p->action_state == kActWaitFirstTime;
  if (started && p->receiver != kNoPassMark &&
      (p->action_state != before.action_state || p->sub_state != before.sub_state) && contact_frame_fits(p))
    return true;
  // A start not taken leaves him as he was.
  *p = before;
  *mp = motion_before;
  return false;
}
}  // namespace

bool least_ball_play(MatchPlayer* p) {
  if (get_game_state(1) != kSituationOpenPlay || g_ball_play.ball_owner != p->id || is_pad_controlled(p)) return false;
  const std::uint32_t fps = g_sim_rate.sim_fps > 0 ? static_cast<std::uint32_t>(g_sim_rate.sim_fps) : 60u;
  const float s = attack_sign(*p);
  const float goal_x = s * kGoalLineX;
  // His shot is a gauge kick: the kick state plays it. A run-up on the ball
  // that finds no kick motion within a second strikes the ball at once.
  if (p->action_state == kActGaugeKick) {
    if (p->sub_state == kRunUpSubState && gauge_kick_fields::run_up_count(p) > fps) {
      shoot_at_once(p, goal_x);
      p->action_state = kActEaseOff;
      p->sub_state = kSubEntry;
    }
    return true;
  }
  // Half a second to settle the ball before he plays it, and then only
  // once it is at his feet: a ball still in the air after his touch, or
  // running ahead of him, is not his to play yet. A touch that left the ball
  // out of his reach while he stands sends him after it.
  LeastBallPlayState& st = g_least_ball_play;
  if (st.holder != p->id) {
    st.holder = p->id;
    st.since_frame = g_match_frame.frame_counter;
  }
  if (g_match_frame.frame_counter - st.since_frame < fps / 2) return true;
  if (std::hypot(g_ball.m.x - p->x, g_ball.m.z - p->z) > kFeetReach) {
    if (p->action_state == kActStand) send_receiver_after_ball(p);
    return true;
  }
  if (g_ball.m.y - kBallRestHeight < -kFeetHeight) return true;
  note_neighbour_call("least_ball_play");
  // The shot decision: a shot task is played as the gauge kick.
  if (p->ai_task == kTaskShot || (p->ai_task != kTaskPass && try_shot(p) && p->ai_task == kTaskShot)) {
    st.holder = 0;
    end_task_quietly(p);
    // The gauge kick, as the on-ball start enters it: a plain shot, the
    // run-up and the kick motion in this frame's state step.
    p->gauge_kick_kind = 0;
    p->action_state = kActGaugeKick;
    p->sub_state = kSubEntry;
    return true;
  }
  MatchPlayer* receiver = chosen_receiver(p);
  const bool asked = p->ai_task == kTaskPass;
  // A pass task or a team-mate with space around him always gets the pass;
  // otherwise one time in kRunChance he plays the ball on himself instead.
  if (receiver && (asked || receiver->space_kind != 0 || match_random_below(kRunChance) != 0)) {
    // A start that finds no motion to meet the ball while he runs with it
    // is tried again on the next frames, as the pass state does: the run
    // brings the ball back to his feet. Only after kPassRetryFrames more,
    // or at once for a player who is not running with the ball, is the
    // pass struck without a motion.
    if (start_pass_to(p, *receiver)) {
      st.holder = 0;
      end_task_quietly(p);
    } else if (p->action_state != kActRunWithBall ||
               g_match_frame.frame_counter - st.since_frame >= fps / 2 + kPassRetryFrames * fps / 60) {
      st.holder = 0;
      end_task_quietly(p);
      pass_at_once(p, receiver);
    }
    return true;
  }
  st.holder = 0;
  // On toward the goal, drifting toward the middle.
  play_toward(p, p->x + s * kKnockOnLength, p->z * 0.9f, kKnockOnLength, p);
  return true;
}
