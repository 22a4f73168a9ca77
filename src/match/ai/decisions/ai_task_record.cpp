/*
 * Keeps the computer player's task, subtask and saved command word, and turns kicks and passes
 * into pad input. Setting a task marks the side as decided. ai_hold_commands uses up that mark,
 * then loads a timer and replays the saved word until it runs out; its false result leaves the
 * frame open for a fresh decision. The setters restore the saved word only into an empty command
 * word, except the pass setter, which restores it regardless.
 */
#include "match/ai/decisions/ai_task_record.h"

#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;

namespace {

constexpr std::uint8_t kNoReceiver = 255;
constexpr std::uint8_t kLoftWithoutReceiver = 254;
// A kick of kind 0 runs in action state 5 and leaves ball state 1; kind 1
// runs in state 8 and leaves ball state 2.
constexpr std::uint8_t kKickState[2] = {5, 8};
constexpr std::uint16_t kKickBallState[2] = {1, 2};
constexpr int kMaxGauge = 128;
constexpr std::uint8_t kCommandPower = 127;
// The back-line pass: a target this near his own side's last line.
constexpr float kBackLineReach = 1792.0f;
constexpr std::uint8_t kSetPlayFirst = 17, kSetPlayLast = 26;


void mark_decided(MatchPlayer* p) { side_ai(p).decided = 1; }

// Restores the saved word when nothing was written this frame.
void restore_if_idle(MatchPlayer* p) {
  if (p->command_bits == 0) {
    ai_restore_commands(p);
    mark_decided(p);
  }
}

// A range test, so it rests on the order of the task values: a task placed between these two also
// resets the kick count.
bool is_kick_task(std::int32_t task) { return task >= kTaskBuildUp && task <= kTaskForwardPass; }

// The hold interval of a fresh decision, by the computer's skill.
std::int32_t hold_interval(const MatchPlayer* p) {
  // At level 2, a = 40 and c = 30 give 34 - 4 - 1 = 29, before scaling to the simulation rate.
  // Level 4 and the default ignore ability.
  const std::int32_t a = rated(p, kAbilityB, 40), c = rated(p, kAbilityD, 30);
  switch (g_computer_players.skill_level) {
    case 0: return 100 - a / 5 - c / 10;
    case 1: return 48 - a / 10 - c / 20;
    case 2: return 34 - a / 10 - c / 20;
    case 3: return 20 - a / 10 - c / 20;
    case 4: return 3;
    default: return 2;
  }
}

constexpr std::uint8_t kStateStand = 0, kStateWalk = 1;
constexpr std::uint16_t kPressureLimit = 75;
constexpr std::uint8_t kBlockedSector = 99;

}  // namespace

void ai_restore_commands(MatchPlayer* p) { p->command_bits = static_cast<std::uint32_t>(ai_saved_commands(p)); }

void ai_set_task(MatchPlayer* p, std::int32_t task) {
  if (is_kick_task(task)) side_ai(p).frames_since_kick_task = 0;
  // Runs before the restore, so a player with no saved word first gets his present heading as
  // wanted direction.
  if (ai_saved_commands(p) == 0) set_wanted_direction(p, ai_player_heading(p), 0);
  p->ai_task = task;
  restore_if_idle(p);
  p->ai_subtask = 0;
  mark_decided(p);
}

void ai_set_task_sub(MatchPlayer* p, std::int32_t task, std::uint32_t subtask) {
  if (is_kick_task(task)) side_ai(p).frames_since_kick_task = 0;
  restore_if_idle(p);
  p->ai_task = task;
  restore_if_idle(p);
  p->ai_subtask = subtask;
  mark_decided(p);
}

// Unlike the task setters, this marks a decision only when the command word was empty, and it
// keeps just the low eight bits of the subtask.
void ai_set_subtask(MatchPlayer* p, std::uint32_t subtask) {
  restore_if_idle(p);
  p->ai_subtask = subtask & 0xffu;
}

void ai_set_pass_task(MatchPlayer* p, std::uint8_t target, std::uint32_t subtask, std::uint8_t kind_hint) {
  SideAiState& s = side_ai(p);
  s.pass_kind_hint = kind_hint;
  s.frames_since_kick_task = 0;
  if (p->command_bits == 0) ai_restore_commands(p);
  p->ai_task = kTaskPass;
  restore_if_idle(p);
  p->ai_subtask = subtask;
  s.decided = 1;
  job_target(p) = target;
  if (ai_saved_commands(p) == 0) set_wanted_direction(p, ai_player_heading(p), 0);
  // Unconditional: bits written to the command word earlier this frame give way to the saved word.
  ai_restore_commands(p);
  s.decided = 1;
}

// Meant to be repeated until it returns true, which needs both the ball state of this kick and his
// id as the latest touch. A kind other than 1 counts as 0.
bool ai_kick_command(MatchPlayer* p, int kind, std::uint16_t direction, int power) {
  const int k = kind == 1 ? 1 : 0;
  if (p->action_state != kKickState[k] && p->return_state != kKickState[k])
    p->new_press_bits |= static_cast<std::int32_t>(kCmdKickHold);
  const int limit = power < kMaxGauge ? power : kMaxGauge;
  // The hold bit is added only below the limit, so the gauge decides the release: power 60 holds
  // through 59, and power 200 stops at 128.
  if (power_gauge(p) < limit) p->command_bits |= kCmdKickHold | (k == 1 ? kCmdModB : 0u);
  // The virtual stick is pushed full along the kick: the kick states read
  // its strength with the kick button to ask for the gauge kick, and aim
  // along its angle.
  p->kick_power = kCommandPower;
  p->kick_direction = direction;
  p->stick_magnitude = kCommandPower;
  p->stick_angle = direction;
  return g_ball.state == kKickBallState[k] && g_ball_play.touch_ids[0] == p->id;
}

void ai_play_ball_to(MatchPlayer* p, std::uint8_t target, std::uint8_t variant, std::uint32_t press) {
  SideAiState& s = side_ai(p);
  s.frames_since_kick_task = 0;
  // Must come before the writes below, since it can restore the saved word and set a heading that
  // the pass direction then replaces.
  ai_set_task(p, kTaskChoose);
  s.pass_chain = static_cast<std::uint8_t>(s.pass_chain + 1);
  g_computer_players.back_line_pass = 0;
  for (std::uint8_t& b : p->pass_throttle) b = 0;
  // For 255, player 1 supplies the bearing; a loft later writes 255 back as receiver.
  const std::uint8_t id = target == kNoReceiver ? 1 : target;
  if (target < 23 || target == kNoReceiver) {
    const MatchPlayer& t = player_by_id(id);
    pass_receiver(p) = t.id;
    // The bearing survives only if both lanes are open, 32 out to 1024 and 48 out to 512;
    // otherwise he plays along his heading.
    std::uint16_t direction = p->bearings[player_slot(t.id)];
    if (!lane_is_clear(p, direction, 32, 1024u * 1024u) || !lane_is_clear(p, direction, 48, 512u * 512u))
      direction = ai_player_heading(p);
    set_wanted_direction(p, direction, 0);
  }
  p->new_press_bits = static_cast<std::int32_t>(press);
  if (press == kCmdLoft) {
    // The chain was already raised above, so a loft at 4 goes to 5 and then to 2.
    s.pass_chain = static_cast<std::uint8_t>(s.pass_chain / 2);
    if (variant == kLoftWithoutReceiver) {
      kick_variant(p) = 0;
      p->command_bits = kCmdModB;
      pass_receiver(p) = kNoReceiver;
    } else {
      pass_receiver(p) = target;
    }
    return;
  }
  // Lofts have returned by now, so only other presses of variant 0 can set the back-line flag, for
  // a receiver of role 1 to 9 within 1792 either side of his own team's line.
  if (variant == 0 && target < 23 && is_player_id(target)) {
    const MatchPlayer& t = player_by_id(target);
    const float line = team_lines_of_side(t.side & 1).offside_line_x;
    if (t.role >= 1 && t.role <= 9 && t.x - line < kBackLineReach && line - t.x < kBackLineReach)
      g_computer_players.back_line_pass = 1;
  }
  kick_variant(p) = variant;
}

void ai_frame_upkeep(MatchPlayer* p) {
  if (p->ai_timer > 0) p->ai_timer -= 1;
  side_ai(p).frames_since_kick_task += 1;
}

// True means the saved commands were replayed and the hold goes on. The early exits before the
// flag test leave both flag and timer as they were.
bool ai_hold_commands(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::int32_t task = p->ai_task;
  // 1.
  if ((((task >= kTaskCarry && task <= kTaskSkillSequence) || task == kTaskBuildUp) && p->ai_subtask == 0) ||
      task == kTaskBallOut || task == kTaskGoalLineOut)
    return false;
  // 2, 3.
  if (p->action_state == kStateStand) return false;
  if (s.decided != 0) {
    // The mark works once and the timer is untouched, so a running hold resumes at the next call
    // that finds no new mark.
    s.decided = 0;
    return false;
  }
  std::int32_t& timer = ai_hold_timer(p);
  // 4.
  if (timer != 0) {
    if (p->action_state == kStateWalk && task != kTaskChoose) {
      const std::uint16_t d = pad_bits_to_angle(p->held_command_bits & 0xf0u);
      if (d != kNoSectorAngle) {
        // While he walks with a held direction more than 0x1800 off his facing, the timer does not
        // count down, giving the turn time to finish. A sector failing the pressure limit ends the
        // hold, though this frame still replays.
        if (angle_distance(d, p->facing) > 0x1800) {
          ai_restore_commands(p);
          if (!sector_value_within(d, kPressureLimit)) timer = 0;
          return true;
        }
      }
    }
    const float nx = p->x + p->vx, nz = p->z + p->vz;
    const int ahead = scaled_frames(1);
    const float bx = g_ball.prediction.x[ahead] - nx, bz = g_ball.prediction.z[ahead] - nz;
    const auto next_sq = static_cast<std::uint32_t>(bx * bx + bz * bz);
    // Beyond 512 and with the gap about to grow, this step cancels the decrement below, so the
    // hold cannot run out while the ball is getting away from him.
    if (p->ball_dist_sq > 512u * 512u && p->ball_dist_sq < next_sq) timer += 1;
    timer -= 1;
    ai_restore_commands(p);
    // Drops a timer above the scaled 128 frames, or a hold whose preset direction has become
    // blocked; the next decision is then free.
    if (timer > frames_for_sim_rate(128) || direction_sector_value(s.preset_direction) >= kBlockedSector) timer = 0;
    return true;
  }
  // 5.
  timer = frames_for_sim_rate(hold_interval(p));
  return false;
}

void ai_task_set_play(MatchPlayer* p) {
  if (p->ai_subtask != 0) return;
  const std::uint8_t plan = side_ai(p).attack_plan;
  // Plans 17 to 26 map to subtasks 2 to 11, and other plans get 1. The result is never 0, so the
  // test above lets this choice happen once per task.
  ai_set_subtask(p, plan >= kSetPlayFirst && plan <= kSetPlayLast ? plan - 15u : 1u);
}
