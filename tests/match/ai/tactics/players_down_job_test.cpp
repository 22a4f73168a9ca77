// The players-down stand-by: who is given job 57 while players lie hurt and
// play goes on, what job 57 does each frame, and its end through job 0.
#include <gtest/gtest.h>

#include "match/actions/off_ball/injured_states.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/players_down_job.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/play_on_watch.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"

namespace {

// In play, side 0's player 3 touched the ball last and it lies loose; the
// active players are 5 and 16; players lie on the toucher's side.
void watch_in_play() {
  kvtest::reset_scenario(7);
  kvtest::give_sides_default_formation_cells();
  set_game_state(1, kSituationOpenPlay);
  g_ball_play.touch_ids[0] = 3;
  g_ball_play.ball_owner = 0;
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  g_active_player_pair[0].active = 5;
  g_active_player_pair[1].active = 16;
  g_ball.state = kBallControlled;
  g_play_on_watch.watch_active = 1;
  g_play_on_watch.watch_kind = 1;
  for (std::uint8_t id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(id);
    p.job = 36;
    p.action_state = kActMoveToTarget;
  }
}

SquadPlayer& squad_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }

TEST(PlayersDownJob, WhoIsGivenTheStandBy) {
  struct Case {
    const char* what;
    std::uint8_t id;
    std::uint8_t job;
    std::uint8_t situation;
    std::uint8_t kind;
    bool treated;
    bool gets_57;
  };
  const Case cases[] = {
      {"a player of the toucher's side", 4, 36, kSituationOpenPlay, 1, false, true},
      {"a player of the other side", 15, 8, kSituationOpenPlay, 2, false, true},
      {"the toucher's active player, ball loose", 5, 37, kSituationOpenPlay, 1, false, false},
      {"the other active player, ball loose", 16, 37, kSituationOpenPlay, 1, false, false},
      {"the ball player's job", 4, 12, kSituationOpenPlay, 1, false, false},
      {"off the pitch for treatment", 4, 36, kSituationOpenPlay, 1, true, false},
      {"a watch without players down", 4, 36, kSituationOpenPlay, 0, false, false},
      {"a corner", 4, 36, kSituationCorner, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    watch_in_play();
    set_game_state(1, c.situation);
    g_play_on_watch.watch_kind = c.kind;
    MatchPlayer& p = player_by_id(c.id);
    p.job = c.job;
    squad_of(p).blocked = c.treated ? 1 : 0;
    check_players_down_job(&p);
    EXPECT_EQ(p.job == kJobPlayersDown, c.gets_57);
  }
}

// At a throw-in only once the taker stands deep in the half his side
// attacks, and never the taker himself.
TEST(PlayersDownJob, AtAThrowInOnlyWithTheTakerDeep) {
  struct Case {
    float taker_x;
    std::uint8_t player;
    bool gets_57;
  };
  const Case cases[] = {{6733.0f, 4, true}, {6732.0f, 4, false}, {-8000.0f, 4, false}, {8000.0f, 3, false},
                        {8000.0f, 15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.taker_x << " / " << int(c.player));
    watch_in_play();
    set_game_state(1, kSituationThrowIn);
    g_match_flow.restart_taker = 3;
    player_by_id(3).x = c.taker_x;
    MatchPlayer& p = player_by_id(c.player);
    check_players_down_job(&p);
    EXPECT_EQ(p.job == kJobPlayersDown, c.gets_57);
  }
}

// Job 57 stands the player off at his defence formation point; when the
// watch ends, or the rules let him back into play, he goes through job 0.
TEST(PlayersDownJob, StandsOffAtTheDefencePointAndEndsWithTheWatch) {
  watch_in_play();
  MatchPlayer& p = player_by_id(4);
  p.x = 2000.0f;
  set_player_job(&p, kJobPlayersDown);
  job_players_down(&p);
  float x = 0.0f, z = 0.0f;
  compute_defence_target(&p, 0, x, z);
  EXPECT_EQ(p.target_x, x);
  EXPECT_EQ(p.target_z, z);
  EXPECT_EQ(p.action_state, kActStandOff);
  EXPECT_EQ(p.job, kJobPlayersDown);

  // The active player of the toucher's side is in play while the ball is loose.
  g_active_player_pair[0].active = 4;
  job_players_down(&p);
  EXPECT_EQ(p.job, 0);

  g_active_player_pair[0].active = 5;
  set_player_job(&p, kJobPlayersDown);
  g_play_on_watch.watch_active = 0;
  job_players_down(&p);
  EXPECT_EQ(p.job, 0);
  // Through the dispatcher's job 0 he takes his default job again.
  end_positioning_job(&p);
  EXPECT_EQ(p.job, 8);
}

// The dispatcher hands the stand-by out before the job runs, and a player in
// job 57 keeps it through his re-think.
TEST(PlayersDownJob, TheDispatcherKeepsThePlayerInTheStandBy) {
  watch_in_play();
  MatchPlayer& p = player_by_id(4);
  p.rethink_flags = kRethinkJobChanged;
  p.control_kind = 0;
  for (int f = 0; f < 30; ++f) {
    g_match_frame.frame_counter = static_cast<std::uint32_t>(f);
    run_positioning_job(&p);
  }
  EXPECT_EQ(p.job, kJobPlayersDown);
  EXPECT_EQ(p.action_state, kActStandOff);
  g_play_on_watch.watch_active = 0;
  for (int f = 30; f < 60; ++f) {
    g_match_frame.frame_counter = static_cast<std::uint32_t>(f);
    run_positioning_job(&p);
  }
  EXPECT_NE(p.job, kJobPlayersDown);
}

}  // namespace
