#include "match/harness/task_watch.h"

#include <algorithm>
#include <string>

#include "match/ai/decisions/ai_task_record.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_observer.h"

namespace kvtest {

namespace {
constexpr std::uint8_t kBallPlayerJob = 12;
constexpr float kWideZ = 2344.0f;
constexpr std::uint32_t kFarPress = 400;
constexpr int kNotedPresses = 12;
bool is_first_time_ball(std::uint16_t state) {
  return state == kBallPassed || state == kBallPassedIntoBox || state == kBallCleared || state == kBallStruckFirstTime;
}
// The states that strike the shot press: a job change does not stop them.
bool in_kick_state(const MatchPlayer& p) {
  return p.action_state == kActGaugeKick || p.action_state == kActGaugeShot ||
         p.action_state == kActFirstTimeStrike || p.action_state == kActFirstTimeKick;
}
bool passed_by(const RuleEventEntry& e, std::uint8_t id, std::uint32_t since) {
  return (e.code == kEventPass || e.code == kEventPassNoTarget) && e.player == id && e.frame >= since;
}
}  // namespace

void TaskWatch::end_press(std::uint8_t id, char why) {
  const MatchPlayer& p = player_by_id(id);
  const int team = p.team & 1;
  ++figures_.unstruck_presses[team];
  if (press_[id].ball_dist >= kFarPress) ++figures_.unstruck_far[team];
  if (figures_.unstruck_presses[0] + figures_.unstruck_presses[1] <= kNotedPresses)
    figures_.unstruck_notes += " " + std::to_string(press_[id].frame) + ":" + std::to_string(id) + ":" +
                               std::to_string(press_[id].ball_dist) + ">" + why + std::to_string(p.action_state) + "/" +
                               std::to_string(p.job);
  press_[id] = Press{};
}

void TaskWatch::step() {
  // Steps are timed in open play only: a stoppage or a replay holds every
  // figure where he is.
  const bool open_play = get_game_state(1) == kSituationOpenPlay;
  const RuleEventEntry& newest = g_rule_event.history[0];
  if (open_play && newest.code == kEventShot && is_player_id(newest.player) && newest.player <= 22 &&
      (newest.frame != last_event_frame_ || newest.run_count != last_event_run_ || newest.player != last_event_player_)) {
    ++figures_.shot_kicks[player_by_id(newest.player).team & 1];
    press_[newest.player] = Press{};
  }
  last_event_frame_ = newest.frame;
  last_event_run_ = newest.run_count;
  last_event_player_ = newest.player;
  const std::uint8_t toucher = g_ball_play.touch_ids[0];
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const MatchPlayer& p = player_by_id(id);
    Held& h = held_[id];
    // A shot of his still in the current event has been struck.
    if (g_rule_event.current.code == kEventShot && g_rule_event.current.player == id) press_[id] = Press{};
    // A first-time kick struck on the press files a pass event, not a shot
    // (or none, when it is his side's first touch after a loss), and leaves
    // the ball in a first-time state.
    const bool first_time_ball = toucher == id && is_first_time_ball(g_ball.state) &&
                                 !(press_[id].toucher == id && is_first_time_ball(press_[id].ball_state));
    if (press_[id].frame != 0 &&
        (first_time_ball || passed_by(g_rule_event.current, id, 0) || passed_by(newest, id, press_[id].frame))) {
      ++figures_.first_time_presses[p.team & 1];
      press_[id] = Press{};
    }
    if (press_[id].frame != 0) {
      if (!open_play) end_press(id, 's');
      else if (is_player_id(toucher) && toucher != id) end_press(id, 't');
      else if (p.job != kBallPlayerJob && !in_kick_state(p)) end_press(id, 'j');
      else if (++press_[id].frames > 3u * g_sim_rate.sim_fps) end_press(id, 'o');
    }
    if (!open_play || p.job != kBallPlayerJob || keeper_with_ball_in_hands(p)) {
      h = Held{};
      continue;
    }
    const int team = p.team & 1;
    const auto press = static_cast<std::uint32_t>(p.new_press_bits);
    // A lofted ball without a receiver from out wide is a cross.
    if ((press & kCmdLoft) != 0 && p.receiver == 0 && (p.z >= kWideZ || p.z <= -kWideZ))
      ++figures_.crosses[team][p.z >= 0.0f ? 1 : 0];
    const bool shooting = (press & kCmdShoot) != 0;
    if (shooting && !h.pressing) {
      ++figures_.shot_presses[team];
      if (press_[id].frame == 0) press_[id] = Press{std::max<std::uint32_t>(g_match_frame.frame_counter, 1), p.ball_dist, toucher, g_ball.state};
    }
    h.pressing = shooting;
    if (p.ai_task == h.task && p.ai_subtask == h.subtask) {
      ++h.frames;
    } else {
      h.task = p.ai_task;
      h.subtask = p.ai_subtask;
      h.frames = 1;
    }
    if (h.frames > figures_.longest_step_frames) {
      figures_.longest_step_frames = h.frames;
      figures_.longest_task = h.task;
      figures_.longest_subtask = h.subtask;
      figures_.longest_player = id;
    }
  }
}

}  // namespace kvtest
