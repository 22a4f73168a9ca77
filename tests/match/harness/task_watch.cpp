#include "match/harness/task_watch.h"

#include "match/ai/decisions/ai_task_record.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/rule_event.h"
#include "match/harness/match_observer.h"

namespace kvtest {

namespace {
constexpr std::uint8_t kBallPlayerJob = 12;
constexpr float kWideZ = 2344.0f;
}  // namespace

void TaskWatch::step() {
  // Steps are timed in open play only: a stoppage or a replay holds every
  // figure where he is.
  const bool open_play = get_game_state(1) == kSituationOpenPlay;
  const RuleEventEntry& newest = g_rule_event.history[0];
  if (open_play && newest.code == kEventShot && is_player_id(newest.player) && newest.player <= 22 &&
      (newest.frame != last_event_frame_ || newest.run_count != last_event_run_ || newest.player != last_event_player_))
    ++figures_.shot_kicks[player_by_id(newest.player).team & 1];
  last_event_frame_ = newest.frame;
  last_event_run_ = newest.run_count;
  last_event_player_ = newest.player;
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const MatchPlayer& p = player_by_id(id);
    Held& h = held_[id];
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
    if (shooting && !h.pressing) ++figures_.shot_presses[team];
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
