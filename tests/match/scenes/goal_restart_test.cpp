// After a goal the other side kicks off, every time and at both rates: the
// goal situation blows the goal's whistle, runs the crowd's goal stream
// for the half second of its whistle step, plays its celebration (15
// seconds at most, then a bounded fade and load wait), hands over to the
// kick-off, and play goes on with every player back in his positioning
// jobs.
#include <gtest/gtest.h>

#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/out_of_play.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/rate_cases.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/stoppage_handlers.h"
#include "presentation/replay/replay_buffer.h"

namespace {

using kvtest::Out;

// The positioning job every player is given when the ball goes out or into
// the net.
constexpr std::uint8_t kGoalRestartJob = 55;

class GoalRestart : public ::testing::TestWithParam<kvtest::RateCase> {};

// A shot by `shooter` from 16 metres into the goal his side attacks.
constexpr bool own_goal_shot(std::uint8_t) { return false; }

void score(std::uint8_t shooter_id) {
  const float s = side_of_id(shooter_id) == (g_match_frame.period & 1) ? 1.0f : -1.0f;
  MatchPlayer& shooter = kvtest::place_player(shooter_id, 9300.0f * s, 200.0f, s > 0.0f ? 0 : 0x8000);
  kvtest::place_ball(9340.0f * s, -28.0f, 200.0f);
  // The keeper the shot beats stands off his line, wherever the scene
  // before left him.
  const std::uint8_t keeper = side_of_id(shooter_id) == side_of_id(1) ? 12 : 1;
  if (!own_goal_shot(shooter_id)) kvtest::place_player(keeper, 12000.0f * s, 4000.0f, 0);
  g_ball_play.ball_owner = kNoPlayer;
  // He shoots from a stand, whatever he was doing on the ball before.
  shooter.action_state = 0;
  shooter.sub_state = 0;
  kick_ball(&shooter, s > 0.0f ? 0 : 0x8000, 24000, 2);
  set_ball_state(4);
}

TEST_P(GoalRestart, TheOtherSideKicksOffAfterEveryGoal) {
  kvtest::reset_match_world(4242, GetParam().fps_kind);
  // Nothing recorded, whatever ran before in this process: a replay ring an
  // earlier test filled would otherwise replay its play after the goal. The
  // recorder below keeps the frames as values, so none is recorded here and
  // the goal hands straight on (the replay's own tests play it).
  reset_replay_recorder();
  clear_replay_buffer();
  install_stoppage_handlers();
  init_player_match_records();
  kvtest::start_open_play();
  kvtest::OutputRecorder rec;
  // Side 0 scores, then side 1, then side 0 again.
  for (const std::uint8_t shooter : {std::uint8_t{10}, std::uint8_t{20}, std::uint8_t{9}}) {
    SCOPED_TRACE(int(shooter));
    const int scoring_side = side_of_id(shooter);
    score(shooter);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationGoal; }, 200));
    rec.clear();
    const int fps = g_sim_rate.sim_fps;
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationKickOff; }, 19 * fps + 8)) << int(get_game_state(1)) << " step " << int(get_game_state(2)) << " frames " << g_scene_flags.scene_frames;
    // The goal's whistle, once, and the goal stream on each frame of the
    // whistle step.
    EXPECT_EQ(rec.of(Out::kRefereeCue), (std::vector<kvtest::RecordedOutput>{{Out::kRefereeCue, 1}}));
    EXPECT_GE(rec.of(Out::kMatchSoundCue).size(), static_cast<std::size_t>(fps / 2));
    // The kick-off is taken by the side that conceded, and play goes on.
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationOpenPlay; }, 600));
    EXPECT_EQ(side_of_id(g_match_flow.restart_taker), scoring_side ^ 1);
    EXPECT_NE(g_ball.m.speed, 0);
    const float x0 = g_ball.m.x, z0 = g_ball.m.z;
    kvtest::run_match_frames(60);
    EXPECT_TRUE(g_ball.m.x != x0 || g_ball.m.z != z0) << "the ball stands still after the kick-off";
    // Nobody is left in the restart job the goal gave everyone: the
    // positioning jobs run again.
    for (int id = 1; id <= 22; ++id) EXPECT_NE(g_match_players.slots[id].job, kGoalRestartJob) << "player " << id;
  }
}

// A match started in a process where another match ran before plays the
// same frames as one started first: the kick-off's motion set that match
// left loaded must not let this one's first kick-off skip its load (the
// two rates' cases above run one after the other in one process).
TEST(GoalRestartAfterAnotherMatch, TheFirstKickOffPlaysTheSameFrames) {
  auto kick_off_hashes = [] {
    kvtest::reset_match_world(4242, 1);
    install_stoppage_handlers();
    init_player_match_records();
    kvtest::start_open_play();
    set_game_state(1, kSituationKickOff);
    std::vector<std::uint64_t> hashes;
    kvtest::run_match_frames_until([&] {
      hashes.push_back(match_state_hash());
      return get_game_state(1) == kSituationOpenPlay;
    }, 600);
    return hashes;
  };
  const std::vector<std::uint64_t> first = kick_off_hashes();
  ASSERT_EQ(get_game_state(1), kSituationOpenPlay);
  const std::vector<std::uint64_t> second = kick_off_hashes();
  ASSERT_EQ(second.size(), first.size()) << "the kick-off took another number of frames";
  EXPECT_TRUE(second == first) << "the kick-off played other frames";
}

INSTANTIATE_TEST_SUITE_P(Rates, GoalRestart, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
