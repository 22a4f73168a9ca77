// The decision watch behind kvmatch --decisions: what it takes for a
// computer ball player's decision.
#include <gtest/gtest.h>

#include <string>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/action_codes.h"
#include "match/core/match_player.h"
#include "match/core/offside.h"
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

// Each aimed pass counts once in its passer's spell, and a pass to a man
// beyond the opponents' line is told by where he stood when the passer's
// task last took him as its target: beyond the line already (a receiver
// test's offside gamble let him through), onside then (he ran beyond while
// the ball waited), or never named by the task.
TEST(DecisionWatch, AnOffsidePassIsToldByWhereItsReceiverStoodWhenHisTaskChoseHim) {
  constexpr float kLine = 4000.0f;
  // One frame of the passer: his task, step and target, whether he is in
  // his kick run with the receiver aimed at, and where the receiver stands.
  struct Frame {
    std::int32_t task;
    std::uint32_t subtask;
    bool kicking;
    float receiver_x;
  };
  struct Case {
    const char* what;
    Frame frames[4];
    int count;
    int aimed, offside, beyond, onside, not_named;
  };
  static constexpr Case kCases[] = {
      {"chosen beyond the line, kicked beyond it", {{10, 64, false, 4500}, {0, 0, true, 5000}}, 2, 1, 1, 1, 0, 0},
      {"chosen onside, ran beyond while the ball waited",
       {{10, 1, false, 2500}, {10, 64, false, 3500}, {0, 0, true, 5000}}, 3, 1, 1, 0, 1, 0},
      {"chosen beyond for the ball to feet, then onside for the run-on ball",
       {{10, 1, false, 4500}, {10, 64, false, 3800}, {0, 0, true, 4200}}, 3, 1, 1, 0, 1, 0},
      {"never named by his task", {{1, 7, false, 3000}, {0, 0, true, 5000}}, 2, 1, 1, 0, 0, 1},
      {"onside at the kick", {{10, 64, false, 4500}, {0, 0, true, 3900}}, 2, 1, 0, 0, 0, 0},
      {"one kick run seen twice counts once",
       {{10, 64, false, 4500}, {0, 0, true, 5000}, {0, 0, false, 5000}, {0, 0, true, 5000}}, 4, 1, 1, 1, 0, 0},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (fps_kind == 0 ? ", 60 Hz" : ", 50 Hz"));
      kvtest::park_players_off_pitch(3, fps_kind);
      // The other side's line: its keeper back and its second-last man the
      // rule's tolerance short of kLine; the rest off the pitch.
      for (std::uint8_t id = 12; id <= 22; ++id) player_by_id(id).x = kOffPitchX;
      kvtest::place_player(12, 13000.0f, 0.0f);
      kvtest::place_player(13, kLine - kOffsideTolerance, 0.0f);
      MatchPlayer& p = kvtest::place_player(7, 2000.0f, 0.0f, 0);
      MatchPlayer& q = kvtest::place_player(9, 0.0f, 1000.0f, 0);
      g_ball.m.x = p.x;
      p.job = kvtest::kBallPlayerJob;
      kvtest::DecisionReport r;
      kvtest::PassTally tally;
      tally.start_spell();
      for (int i = 0; i < c.count; ++i) {
        const Frame& f = c.frames[i];
        p.ai_task = f.task;
        p.ai_subtask = f.subtask;
        p.ai_target = q.id;
        p.action_state = f.kicking ? kActKickRun : kActRunWithBall;
        p.receiver = f.kicking ? q.id : 0;
        q.x = f.receiver_x;
        tally.observe(p, r);
      }
      EXPECT_EQ(r.aimed_passes, c.aimed);
      EXPECT_EQ(r.offside_receivers, c.offside);
      EXPECT_EQ(r.offside_chosen_beyond, c.beyond);
      EXPECT_EQ(r.offside_chosen_onside, c.onside);
      EXPECT_EQ(r.offside_not_named, c.not_named);
    }
  }
}

}  // namespace
