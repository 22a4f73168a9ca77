#include "match/core/match_output.h"
#include "match/scenes/period_end.h"

#include "core/fade.h"
#include "match/actions/shared/all_players.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/scenes/phase_handlers.h"

namespace {
constexpr std::uint8_t kStepSetUp = 0;
constexpr std::uint8_t kStepScene = 1;
constexpr std::uint8_t kStepHandOver = 2;
constexpr std::uint8_t kSceneEvaluate = 0;
constexpr std::uint8_t kSceneRuns = 2;
constexpr std::uint8_t kSceneClosing = 5;
constexpr int kEndWhistleCue = 6;
constexpr int kEndCrowdCue = 14;
constexpr int kEndFadeStep = 16;
// The scene may be skipped once it has run this many seconds.
constexpr int kSkipAfterSeconds = 3;
constexpr std::uint8_t kFirstExtraHalf = 2;

int fps() { return g_sim_rate.sim_fps > 0 ? g_sim_rate.sim_fps : 60; }

// Seconds the end scene runs: a half-time or extra-time change, or the end
// of the match.
int end_seconds(std::uint8_t code) {
  if (code > kEndDraw) return g_match_frame.period >= kFirstExtraHalf ? 10 : 16;
  return g_golden_goal.flag ? 16 : 20;
}

void end_scene_step() {
  PeriodEndState& e = g_period_end;
  switch (e.end_substep) {
    case kSceneEvaluate:
      e.result_state = static_cast<std::uint8_t>(match_winner());
      e.end_frames = 0;
      e.end_duration = static_cast<std::uint16_t>(end_seconds(e.end_code) * fps());
      e.end_substep = kSceneRuns;
      [[fallthrough]];
    case kSceneRuns: {
      e.end_frames = static_cast<std::uint16_t>(e.end_frames + 1);
      update_all_players();
      update_ball();
      const bool skipped = e.end_frames > kSkipAfterSeconds * fps() && pad_skip_requested();
      if (e.end_frames > e.end_duration || skipped) e.end_substep = kSceneClosing;
      return;
    }
    default:
      if (!request_screen_fade(kFadeKindOut, kEndFadeStep)) return;
      e.end_substep = 0;
      // The period change runs its programme in situation 14, which hands
      // back to the hand-over step.
      if (e.end_code <= kEndExtraTime) set_game_state(1, kSituationHighlights);
      return;
  }
}
}  // namespace

std::uint8_t end_of_period_code() {
  if (match_decided()) {
    const int w = match_winner();
    return w == 2 ? kEndDraw : static_cast<std::uint8_t>(w);
  }
  switch (g_match_frame.period) {
    case 1: return g_match_settings.extra_time ? kEndExtraTime : kEndShootout;
    case 3: return kEndShootout;
    default: return kEndNextHalf;
  }
}

void situation_10_update() {
  PeriodEndState& e = g_period_end;
  if (e.match_over) return;
  switch (get_game_state(2)) {
    case kStepSetUp:
      clear_rule_event();
      e.end_code = end_of_period_code();
      e.end_substep = 0;
      g_restart_wait.situation_frames = 0;
      match_output().referee_cue(kEndWhistleCue);
      match_output().match_sound_cue(kEndCrowdCue);
      set_game_state(2, kStepScene);
      [[fallthrough]];
    case kStepScene:
      end_scene_step();
      return;
    case kStepHandOver:
      e.end_substep = 0;
      e.match_over = 1;
      return;
    default:
      return;
  }
}

bool take_match_over() {
  if (!g_period_end.match_over) return false;
  g_period_end.match_over = 0;
  return true;
}

bool match_goes_on() { return g_period_end.end_code == kEndNextHalf || g_period_end.end_code == kEndExtraTime; }

int period_hand_over() {
  if (!take_match_over()) return kPeriodHandOverNone;
  if (!match_goes_on()) return kMatchHasEnded;
  start_next_period();
  return kNextPeriodStarted;
}
