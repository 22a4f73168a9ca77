// The decision watch behind kvmatch --decisions: what it takes for a
// computer ball player's decision.
#include <gtest/gtest.h>

#include <string>

#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/match_player.h"
#include "match/harness/decision_watch.h"
#include "decision_scene.h"

namespace {

// Only a task of the ball-player job, a kick queued behind his state or a
// kick his side's ball player commanded this frame is a decision: other jobs keep counters and lane codes of their own in
// the task field (the flank-run job's lane, job 16's parameter, the restart
// jobs' frame counts), and those are no task.
TEST(DecisionWatch, OnlyABallPlayerJobTaskOrAQueuedKickIsADecision) {
  struct Case {
    const char* what;
    std::uint8_t job;
    std::int32_t task;
    std::uint16_t return_state;
    std::uint32_t frames_since_kick_task;
    bool decided;
  };
  static constexpr Case kCases[] = {
      {"the carry task", kvtest::kBallPlayerJob, 1, kNoActionState, 40, true},
      {"the pass task", kvtest::kBallPlayerJob, 10, kNoActionState, 40, true},
      {"task 0, choosing", kvtest::kBallPlayerJob, 0, kNoActionState, 40, false},
      {"a pass pressed at once, its kick queued", kvtest::kBallPlayerJob, 0, kActKickRun, 40, true},
      {"a long ball kicked this frame, its task ended with it", kvtest::kBallPlayerJob, 0, kNoActionState, 0, true},
      {"job 16's parameter", 16, 20, kNoActionState, 40, false},
      {"a lane run's lane", 18, 2, kNoActionState, 40, false},
      {"a restart job's frame count", 8, 4, kNoActionState, 40, false},
      {"another job's man on a side that just kicked", 8, 0, kNoActionState, 0, false},
      {"a kick queued in another job", 8, 0, kActKickRun, 40, true},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (fps_kind == 0 ? ", 60 Hz" : ", 50 Hz"));
      kvtest::park_players_off_pitch(3, fps_kind);
      MatchPlayer& p = kvtest::place_player(7, 0.0f, 0.0f, 0);
      p.job = c.job;
      p.ai_task = c.task;
      p.return_state = c.return_state;
      side_ai(&p).frames_since_kick_task = c.frames_since_kick_task;
      EXPECT_EQ(kvtest::has_decided(p), c.decided);
      EXPECT_EQ(kvtest::ball_player_task(p), c.job == kvtest::kBallPlayerJob ? c.task : 0);
    }
  }
}

}  // namespace
