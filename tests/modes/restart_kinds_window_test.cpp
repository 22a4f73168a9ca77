// Every kind of restart in the running game: two generated clubs played
// through the shell into play, then each restart called in turn for the side
// the computer plays (the kick-off is the match's own). Each must run with
// its taker in the restart's own state and hand back to open play; none may
// fall back on a shared plain restart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "support/shell_run.h"

namespace {

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// The ball out at (x, z) from (px, pz), last touched by `toucher`.
void ball_out(float px, float pz, float x, float z, std::uint8_t toucher) {
  g_ball.prev_x = px;
  g_ball.prev_z = pz;
  g_ball.m.x = x;
  g_ball.m.z = z;
  record_ball_touch(toucher);
  g_match_flow.out_toucher = toucher;
}

// A foul on `victim` by `offender` at (x, z): the free kick's own test
// turns one in the offender's box into a penalty.
void foul_at(float x, float z, std::uint8_t offender, std::uint8_t victim) {
  MatchFlowValues& f = g_match_flow;
  f.restart_x = x;
  f.restart_z = z;
  f.restart_taker = offender;
  f.restart_second = victim;
  f.indirect_free_kick = 0;
  g_ball.m.x = x;
  g_ball.m.z = z;
  set_game_state(1, kSituationFreeKick);
  set_game_state(2, 0);
}

enum class Call { kThrowIn, kCorner, kGoalKick, kFreeKick, kPenalty, kDroppedBall };

struct Kind {
  const char* name;
  Call call;
  std::uint8_t situation, taker_state;
};

TEST(RestartWindow, EveryRestartKindRunsInItsOwnTakerStateAndPlayResumes) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  const int fps = g_sim_rate.sim_fps;
  // The match's own kick-off: its taker waits in the kick-off state.
  bool kick_off_state = false;
  for (int i = 0; i < 3000 && !in_open_play(); ++i) {
    shell.frames(1);
    for (int id = 1; id <= 22; ++id) kick_off_state |= g_match_players.slots[id].action_state == kActKickOffWait;
  }
  ASSERT_TRUE(in_open_play()) << "play never ran";
  EXPECT_TRUE(kick_off_state) << "the kick-off ran outside its own state";
  shell.frames(60);

  const int side = is_pad_controlled(&g_match_players.slots[7]) ? 1 : 0;
  ASSERT_FALSE(is_pad_controlled(&g_match_players.slots[side == 0 ? 7 : 18])) << "both sides are driven by pads";
  const int first = side == 0 ? 1 : 12, other = side == 0 ? 12 : 1;
  // The side attacks away from its own keeper.
  const float dir = g_match_players.slots[first].x < 0.0f ? 1.0f : -1.0f;
  const auto mate = static_cast<std::uint8_t>(first + 8), opponent = static_cast<std::uint8_t>(other + 4);

  const Kind kinds[] = {
      {"throw-in", Call::kThrowIn, kSituationThrowIn, kActThrowIn},
      {"corner", Call::kCorner, kSituationCorner, kActCorner},
      {"goal kick", Call::kGoalKick, kSituationGoalKick, kActGoalKick},
      {"free kick", Call::kFreeKick, kSituationFreeKick, kActFreeKick},
      {"penalty", Call::kPenalty, kSituationPenalty, kActPenaltyKick},
      {"dropped ball", Call::kDroppedBall, kSituationRestartKind9, kActRefereeRestart},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    for (int i = 0; i < 20 * fps && !in_open_play(); ++i) shell.frames(1);
    ASSERT_TRUE(in_open_play());
    switch (k.call) {
      case Call::kThrowIn:
        ball_out(3000.0f, 8736.0f, 3000.0f, 8800.0f, opponent);
        ASSERT_GT(handle_ball_out(), 0);
        break;
      case Call::kCorner:
        ball_out(dir * 13400.0f, 3000.0f, dir * 13520.0f, 3000.0f, opponent);
        ASSERT_GT(handle_ball_out(), 0);
        break;
      case Call::kGoalKick:
        // Out over the side's own goal line off an opponent.
        ball_out(-dir * 13400.0f, -3000.0f, -dir * 13520.0f, -3000.0f, opponent);
        ASSERT_GT(handle_ball_out(), 0);
        break;
      case Call::kFreeKick: foul_at(dir * -2000.0f, 1500.0f, opponent, mate); break;
      case Call::kPenalty: foul_at(dir * 11000.0f, 1000.0f, opponent, mate); break;
      case Call::kDroppedBall:
        g_match_flow.restart_x = g_ball.m.x = 1000.0f;
        g_match_flow.restart_z = g_ball.m.z = -2000.0f;
        set_game_state(1, kSituationRestartKind9);
        set_game_state(2, 0);
        break;
    }
    bool entered = false, own_state = false;
    int frames = 0;
    for (; frames < 60 * fps && !(entered && in_open_play()); ++frames) {
      shell.frames(1);
      if (get_game_state(1) != k.situation) continue;
      entered = true;
      for (int id = 1; id <= 22; ++id) own_state |= g_match_players.slots[id].action_state == k.taker_state;
    }
    EXPECT_TRUE(entered) << "the restart never ran";
    EXPECT_TRUE(own_state) << "nobody took it in state " << int(k.taker_state);
    EXPECT_TRUE(in_open_play()) << "play did not resume within 60 s";
  }
}

}  // namespace
