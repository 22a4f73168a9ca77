// Restart spots, the taker's motion sets, the wait state and the recovery
// delay of injuries.
#include <gtest/gtest.h>

#include "match/ai/team_analysis.h"
#include "match/core/net_cloth.h"
#include "match/core/restarts.h"
#include "match/harness/match_harness.h"
#include "shell/system_values.h"

namespace {

// Starts each test from a fresh match world in open play. The functions under test read the
// situation and the spot from global match state, so a test sets those first and then calls.
class Restarts : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
  }
  static void spot_at(std::uint8_t situation, float x, float z) {
    set_game_state(1, situation);
    g_match_flow.restart_x = x;
    g_match_flow.restart_z = z;
  }
};

TEST_F(Restarts, Spots) {
  float x = 0, z = 0;
  // The throw-in spot is pulled in along x from 13400 to 13337, while z moves outwards from -8800
  // to -9049.
  spot_at(3, 13400.0f, -8800.0f);
  restart_position(x, z, 5);
  EXPECT_EQ(x, 13337.0f);
  EXPECT_EQ(z, -9049.0f);
  spot_at(4, 13500.0f, -8800.0f);
  restart_position(x, z, 5);  // side 0, foot bit 0, corner at +x, -z
  EXPECT_EQ(x, 13433.0f);
  EXPECT_EQ(z, -8457.0f);
  // The foot bit moves the corner taker: from 13433, -8457 with bit 0 to 13337, -8553 with bit 1.
  g_team_data.squads[player_by_id(5).team][player_by_id(5).squad_slot].foot = 1;
  restart_position(x, z, 5);
  EXPECT_EQ(x, 13433.0f - 96.0f);
  EXPECT_EQ(z, -8665.0f + 112.0f);
  // The opposite corner flips both signs, so foot 0 gives the same distances as in the first
  // corner case: 13433 and 8457.
  spot_at(4, -13500.0f, 8800.0f);
  restart_position(x, z, 16);  // side 1, foot 0, positive Z
  EXPECT_EQ(x, -13433.0f);
  EXPECT_EQ(z, 8665.0f - 208.0f);
  // A goal kick does not keep the spot's z: 100 becomes 2088.
  spot_at(9, -13500.0f, 100.0f);
  restart_position(x, z, 12);
  EXPECT_EQ(x, -12217.0f);
  EXPECT_EQ(z, 2088.0f);
  spot_at(24, 0.0f, 0.0f);
  restart_position(x, z, 14);
  EXPECT_EQ(x, -10649.0f);
  spot_at(2, 4000.0f, 1234.0f);
  restart_position(x, z, 14);
  EXPECT_EQ(x, 4000.0f);
  EXPECT_EQ(z, 1234.0f);
  // Marker values that no case above produces, so an unwanted write would show.
  x = z = 77.0f;
  spot_at(1, 0.0f, 0.0f);
  restart_position(x, z, 14);  // nothing written in open play
  EXPECT_EQ(x, 77.0f);
}

TEST_F(Restarts, TakerMotionSets) {
  spot_at(3, 0, 0);
  EXPECT_EQ(restart_taker_motion_set(5), 105);
  spot_at(2, 0, 0);
  player_by_id(5).action_param_a = 4;
  EXPECT_EQ(restart_taker_motion_set(5), 88);
  spot_at(9, 0, 0);
  player_by_id(5).action_param_b = 1;
  EXPECT_EQ(restart_taker_motion_set(5), 98);
  // Open play has no taker, and 0xffff is the answer for no motion set.
  spot_at(1, 0, 0);
  EXPECT_EQ(restart_taker_motion_set(5), 0xffff);
  EXPECT_EQ(kickoff_motion_set(), 99);
}

TEST_F(Restarts, WaitStateAndRecoveryDelay) {
  restart_wait_reset();
  EXPECT_EQ(g_restart_wait.state, 128);
  // At 60 frames a second the limit is 30 x 60 = 1800. The count has to pass it, so the wait is
  // still on after 1800 calls and over after the 1801st.
  for (int i = 0; i < 1800; ++i) restart_wait_count();
  EXPECT_FALSE(restart_wait_over());
  restart_wait_count();
  EXPECT_TRUE(restart_wait_over());  // after 30 x fps frames
  restart_wait_set(0);
  EXPECT_EQ(g_restart_wait.state, 1);
  // The delay depends on both the match length and the argument, so each pair below has its own
  // expected value.
  g_match_settings.match_length = 3;
  EXPECT_EQ(injury_return_delay(1), 20);
  g_match_settings.match_length = 0;
  EXPECT_EQ(injury_return_delay(2), 7);
  g_match_settings.match_length = 1;
  EXPECT_EQ(injury_return_delay(0), 5);
  EXPECT_EQ(restart_hook(), 1);  // no hook installed: play goes on
}

}  // namespace

namespace {

// Runs a check each frame with the fade drawn after it until it stops
// waiting; returns its last answer.
template <typename F>
int run_check(F check) {
  // The limit of 100 frames turns a check that never finishes into a -1 instead of a hang. A
  // changed situation also ends the loop, because a check may act by switching the situation while
  // still returning 0, as check_players_down does below.
  for (int i = 0; i < 100; ++i) {
    const std::uint8_t before = get_game_state(1);
    const int r = check();
    if (r != 0 || get_game_state(1) != before) return r;
    draw_screen_fade();
  }
  return -1;
}

TEST_F(Restarts, BeginRestartClearsTheRefereeWatches) {
  // These values stand for watches still running. The restart must put back the idle ones: mask 0,
  // side 255 and 0x7fff for both timers.
  g_match_players.state.offside.mask = 5;
  g_match_players.state.offside.whistle_timer = 30;
  g_match_players.state.foul.called.advantage_timer = 12;
  g_match_players.state.replay_playback = 1;
  set_game_state(1, 3);
  // The log has to exist before the call it is to record; find gives a position, so 0 or more
  // means the call was made.
  kvtest::CallLog log;
  begin_restart();
  const MatchStateRecord& r = g_match_players.state;
  EXPECT_EQ(r.offside.mask, 0);
  EXPECT_EQ(r.offside.watched_side, 255);
  EXPECT_EQ(r.offside.whistle_timer, 0x7fff);
  EXPECT_EQ(r.foul.called.advantage_timer, 0x7fff);
  EXPECT_EQ(r.replay_playback, 0);
  EXPECT_EQ(get_game_state(1), 1);
  EXPECT_EQ(g_match_clock.added_time_running, 1);
  EXPECT_EQ(g_restart_wait.state, 128);
  EXPECT_EQ(g_net_cloth.reset_request, 1);
  EXPECT_GE(log.find("hud_request_show"), 0);
  g_match_settings.play_mode = 5;
  begin_restart();
  EXPECT_EQ(g_match_clock.added_time_running, 0);  // drills run no period clock
}

TEST_F(Restarts, CommonChecks) {
  set_game_state(1, 3);
  // With nobody down the check answers 1 at once and leaves the situation alone.
  EXPECT_EQ(check_players_down(), 1);
  g_team_analysis.players_down = 1u << 3;
  // The 0 is not a timeout, which would be -1: the loop stopped because the situation changed to
  // 32.
  EXPECT_EQ(run_check(check_players_down), 0);
  EXPECT_EQ(get_game_state(1), 32);
  EXPECT_EQ(g_match_players.state.injury_pending, 1);
  EXPECT_EQ(restart_hook(), 1);
  EXPECT_EQ(side_player_shortage(), 0);
  // Five starters of team 1 off and none of them replaceable: the side is out
  // of players (1).
  for (int k = 0; k < 5; ++k) g_team_data.squads[1][k].on_sheet = 0;
  EXPECT_EQ(side_player_shortage(), 1);
  EXPECT_EQ(check_side_short(), 1);
  end_match_short_side();
  EXPECT_EQ(get_game_state(1), 10);
  // The five are still off the sheet, but play mode 5 ignores the shortage.
  g_match_settings.play_mode = 5;
  EXPECT_EQ(check_side_short(), 0);
}

TEST_F(Restarts, RestartKindsForTheSoundCues) {
  struct Case {
    std::uint8_t situation, kind;
    bool corner, goal_kick, free_kick, throw_in;
  };
  // Situations 4, 9, 3 and 2 are recognised with kind 0. Others are listed with the kind they
  // carry: 15 with kind 2 counts as a corner, 17 with kind 5 as a goal kick and 32 with kind 1 as
  // a throw-in.
  const Case cases[] = {
      {4, 0, true, false, false, false},  {9, 0, false, true, false, false}, {3, 0, false, false, false, true},
      {2, 0, false, false, true, false},  {15, 2, true, false, false, false}, {17, 5, false, true, false, false},
      {32, 1, false, false, false, true}, {26, 0, false, false, true, false}, {1, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    set_game_state(0, kPhasePlay);
    set_game_state(1, c.situation);
    g_match_flow.restart_kind = c.kind;
    EXPECT_EQ(restart_is_corner(), c.corner) << int(c.situation);
    EXPECT_EQ(restart_is_goal_kick(), c.goal_kick) << int(c.situation);
    EXPECT_EQ(restart_is_free_kick(), c.free_kick) << int(c.situation);
    EXPECT_EQ(restart_is_throw_in(), c.throw_in) << int(c.situation);
  }
  // A foul whose deferred restart is a corner.
  set_game_state(1, 6);
  // While a deferred restart is pending, its level decides: 4 is the corner situation, so the foul
  // counts as a corner and not as a direct kick. Clearing the flag makes the same foul a direct
  // kick again.
  g_match_players.state.foul.deferred.pending = 1;
  g_match_players.state.foul.deferred.levels[1] = 4;
  EXPECT_TRUE(restart_is_corner());
  EXPECT_FALSE(restart_is_direct_kick());
  g_match_players.state.foul.deferred.pending = 0;
  EXPECT_TRUE(restart_is_direct_kick());
  set_game_state(0, kPhaseSetup);
  EXPECT_FALSE(restart_is_direct_kick());  // false outside the match
}

TEST_F(Restarts, WalksStopAndParkedPlayersReturn) {
  MatchPlayer& walker = player_by_id(6);
  // Gives him a walking motion, which the stop must replace with motion 447 and state 253.
  set_motion(motion_player_of(walker), 1490, 0);
  MatchPlayer& parked = kvtest::place_player(8, kOffPitchX, kOffPitchZ);
  stop_restart_walks();
  EXPECT_EQ(motion_player_of(walker)->motion_id, 447);
  EXPECT_EQ(walker.action_state, 253);
  // The wait needs several frames at most, so it runs through run_check. By the time it answers 1,
  // the parked player has been put back in state 7 and the placing is marked done.
  ASSERT_EQ(run_check(restart_wait_ready), 1);
  EXPECT_EQ(parked.action_state, 7);
  EXPECT_EQ(parked.restart_ready, 2);
  EXPECT_EQ(g_restart_wait.state, 255);
  EXPECT_EQ(g_restart_wait.placing_done, 1);
}

}  // namespace

namespace {

class RestartMotions : public Restarts {
 public:
  // A player walking to his place: off-ball state, facing his way.
  static MatchPlayer& walker(std::uint8_t id, float x, float z) {
    // The heading 0x1000 matters: the turn test below sets move_angle against it.
    MatchPlayer& p = kvtest::place_player(id, x, z, 0x1000);
    p.action_state = 7;
    p.sub_state = 0;
    p.restart_ready = 0;
    return p;
  }
};

// The same finished walk ends in state 253 for a free kick but in 71 for situations 12 and 3;
// either way restart_ready goes from 0 to 1.
TEST_F(RestartMotions, WalkEndsByTheSituation) {
  const struct {
    std::uint8_t situation, state;
  } cases[] = {{2, 253}, {12, 71}, {3, 71}};
  for (auto c : cases) {
    // Each case needs a fresh world, since the call changes the player's state and his ready flag.
    SetUp();
    set_game_state(1, c.situation);
    // Someone else takes the restart, so player 6 is handled as an ordinary walker.
    g_match_flow.restart_taker = 20;
    MatchPlayer& p = walker(6, 1000.0f, 0.0f);
    set_player_restart_motions();
    EXPECT_EQ(p.action_state, c.state) << int(c.situation);
    EXPECT_EQ(p.restart_ready, 1);
  }
}

TEST_F(RestartMotions, TurnedAwayPlayersTurnFirst) {
  set_game_state(1, 2);
  g_match_flow.restart_taker = 20;
  MatchPlayer& p = walker(6, 1000.0f, 0.0f);
  // 32 * 256 is 0x2000, so he moves along 0x3000 while facing 0x1000. He gets the turning state 24
  // first, and restart_ready stays 0 because his walk has not ended yet.
  p.move_angle = 0x1000 + 32 * 256;
  set_player_restart_motions();
  EXPECT_EQ(p.action_state, 24);
  EXPECT_EQ(p.restart_ready, 0);
}

TEST_F(RestartMotions, CornerTakerOnTheWrongSideIsStopped) {
  set_game_state(1, 4);
  g_match_flow.restart_x = 13500.0f;
  g_match_flow.restart_z = -8800.0f;
  g_match_flow.restart_taker = 5;
  g_restart_wait.placing_done = 1;
  MatchPlayer& t = walker(5, 13000.0f, 200.0f);  // z positive, spot negative
  t.action_state = 47;
  set_player_restart_motions();
  EXPECT_EQ(t.action_state, 253);
  EXPECT_EQ(t.speed, 0);
  EXPECT_EQ(motion_player_of(t)->motion_id, 447);
  // A corner taker's state on a free kick is stopped whoever he is.
  set_game_state(1, 2);
  // Player 8 is not the taker, which is still 5, and state 47 alone is enough to have him stopped.
  MatchPlayer& q = walker(8, 0.0f, 0.0f);
  q.action_state = 47;
  set_player_restart_motions();
  EXPECT_EQ(q.action_state, 253);
}

TEST_F(RestartMotions, PlacedPlayersStandAndTheTakerKeepsHisState) {
  set_game_state(1, 3);
  g_match_flow.restart_taker = 5;
  MatchPlayer& t = walker(5, 0.0f, 8000.0f);
  t.action_state = 44;
  // Both players start from 2, the value restart_wait_ready gives a player it brings back. The
  // call lowers it to 1 for each, but only the player who is not the taker changes state, from 7
  // to 253.
  t.restart_ready = 2;
  MatchPlayer& o = walker(9, 0.0f, 0.0f);
  o.restart_ready = 2;
  set_player_restart_motions();
  EXPECT_EQ(t.action_state, 44);
  EXPECT_EQ(o.action_state, 253);
  EXPECT_EQ(t.restart_ready, 1);
  EXPECT_EQ(o.restart_ready, 1);
}

}  // namespace
