// The assistant's flag scenes after an offside, at both rates: a ball gone
// out during the offside pause brings on the long scene (the assistant on
// the touch line level with the offside, facing across, the players'
// scene), a skip in its first step goes through the fade without placing
// him, and the short scene releases a ball the keeper holds and stands the
// assistant for two seconds; each ends with the indirect free kick.
#include <gtest/gtest.h>

#include <string>

#include "core/fade.h"
#include "core/random.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/pad_script.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_table.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/flag_scenes.h"
#include "match/scenes/restart_reactions.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/offside_situation.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/situation_handlers.h"
#include "writers/demo_motions.h"

namespace {

constexpr std::uint8_t kOffender = 19;  // side 1
constexpr std::uint8_t kDefender = 4;   // side 0
constexpr std::uint8_t kLongScene = 23, kShortScene = 27;

class FlagScenes : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    reset_random_streams();
    reset_screen_fade();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    set_motion_key_table(kMotionSetKeyTable.data());
    kvtest::reset_match_world(4242, GetParam().fps_kind);
    install_stoppage_handlers();
    kvtest::start_open_play();
    ASSERT_TRUE(kvtest::register_scene_motion_set(142));
  }
  void TearDown() override {
    kvtest::clear_pads();
    free_motion_bank(5);
    kvtest::reset_motion_world();
  }
};

int fps() { return g_sim_rate.sim_fps; }
const MatchPlayer& referee() { return g_match_players.slots[0]; }

// Runs until the indirect free kick is set up, telling whether the
// referee's figure ever stood as the assistant (state 81 or 71 with his
// scene sub-state) and where.
struct SceneWatch {
  bool assistant = false;
  float x = 0.0f, z = 0.0f;
  std::uint16_t facing = 0;
};
SceneWatch run_to_free_kick(std::uint8_t assistant_state, std::uint16_t assistant_sub) {
  SceneWatch w;
  EXPECT_TRUE(kvtest::run_match_frames_until(
      [&] {
        const MatchPlayer& r = referee();
        if (!w.assistant && r.action_state == assistant_state && r.sub_state == assistant_sub) {
          w.assistant = true;
          w.x = r.x;
          w.z = r.z;
          w.facing = r.facing;
        }
        return get_game_state(1) == kSituationFreeKick;
      },
      30 * fps()));
  EXPECT_EQ(g_match_flow.indirect_free_kick, 1);
  return w;
}

// The ball goes out while the offside pause runs (play ran on after the
// whistle): with the offender still down on the ground the assistant's
// scene follows; with him already reacting to the stoppage (state 71) the
// free kick follows at once.
void offside_then_ball_out(std::uint8_t offender_state) {
  kvtest::call_offside_at(kOffender, kDefender, -3000.0f, 1200.0f);
  kvtest::run_match_frames(1);
  ASSERT_EQ(get_game_state(1), kSituationOffside);
  // The pause a match on the screen gets (the test world shows none).
  g_restart_wait.hold_counter = fps() / 2;
  g_restart_wait.situation_frames = fps() / 2 + fps();
  MatchPlayer& o = g_match_players.slots[kOffender];
  o.action_state = offender_state;
  o.sub_state = 0;
  kvtest::place_ball(-2500.0f, 0.0f, 9400.0f);
  kvtest::run_match_frames(1);
}

TEST_P(FlagScenes, BallGoneOutInThePauseBringsTheSceneThenTheFreeKick) {
  offside_then_ball_out(kActDown);
  ASSERT_EQ(get_game_state(1), kLongScene);
  int in_scene = 0;
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [&] {
        int n = 0;
        for (int id = 1; id <= 22; ++id) n += g_match_players.slots[id].action_state == kActOffsideFlagScene;
        in_scene = std::max(in_scene, n);
        return referee().action_state == kActOffsideFlagScene && referee().sub_state == 16;
      },
      20 * fps()));
  EXPECT_GE(in_scene, 10) << "players of both sides take part";
  const SceneWatch w = run_to_free_kick(kActOffsideFlagScene, 16);
  ASSERT_TRUE(w.assistant);
  // On the touch line of the offside's half, 256 beyond it, facing across.
  EXPECT_FLOAT_EQ(w.x, -3000.0f);
  EXPECT_FLOAT_EQ(w.z, -8985.0f);
  EXPECT_EQ(w.facing, assistant_spot(-3000.0f).facing);
  EXPECT_EQ(referee().action_state, 224) << "the referee walks to the free kick";
}

TEST_P(FlagScenes, NoSceneWhileTheOffenderReacts) {
  offside_then_ball_out(kActStoppage);
  EXPECT_EQ(get_game_state(1), kSituationOffside);
  const SceneWatch w = run_to_free_kick(kActOffsideFlagScene, 16);
  EXPECT_FALSE(w.assistant);
}

// A skip held from the scene's first step goes through the fade (step 3)
// and ends the scene as soon as the assistant stands, under the fade out
// that follows, marked as skipped.
TEST_P(FlagScenes, ASkipInTheFirstStepGoesThroughTheFade) {
  kvtest::call_offside_at(kOffender, kDefender, 2000.0f, -1000.0f);
  kvtest::run_match_frames(1);
  set_game_state(1, kLongScene);
  set_game_state(2, 0);
  kvtest::run_match_frames(1);
  ASSERT_EQ(get_game_state(2), 1);
  kvtest::set_pad(0, 0x8u);  // the start button, newly pressed
  kvtest::run_match_frames(1);
  EXPECT_GE(get_game_state(2), 3);
  int frames = 0;
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [&] {
        frames += 1;
        return get_game_state(1) != kLongScene;
      },
      10 * fps()));
  // Two fades of 960 / fps a frame and the loads' idle frames.
  EXPECT_LE(frames, 2 * (255 * fps() / 960 + 1) + 4);
  EXPECT_EQ(g_celebration_memory.skipped, 1);
  kvtest::clear_pads();
  run_to_free_kick(kActOffsideFlagScene, 16);
}

// The short scene lets go of a ball the keeper holds at the start of its
// wait: it leaves his hands along his facing and drops to roll on the
// ground, touched by him alone; the keeper, reacting to the stoppage, offers
// it only his body and it does not come off him. A ball in nobody's hands is
// not kicked.
TEST_P(FlagScenes, ShortSceneReleasesTheKeepersBallThenTheFreeKick) {
  struct Case {
    const char* what;
    bool in_hands;
  };
  bool first = true;
  for (const Case c : {Case{"in the keeper's hands", true}, Case{"on the ground", false}}) {
    SCOPED_TRACE(c.what);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    kvtest::call_offside_at(kOffender, kDefender, 3000.0f, -1500.0f);
    kvtest::run_match_frames(1);
    const MatchPlayer& keeper = kvtest::place_player(1, -12000.0f, 0.0f, 0);
    if (c.in_hands) {
      // Held before his chest, the keeper the ball's owner.
      kvtest::place_ball(keeper.x + 40.0f, -120.0f, keeper.z);
      g_ball_play.ball_owner = keeper.id;
      g_ball_play.keeper_ball_flag = 1;
      set_ball_state(kBallControlled);
    } else {
      kvtest::place_ball(-11000.0f, kBallRestHeight, 0.0f);
    }
    set_game_state(1, kShortScene);
    set_game_state(2, 0);
    int waited = 0, released_at = 0;
    bool came_off = false, other_touch = false, kicked = false;
    ASSERT_TRUE(kvtest::run_match_frames_until(
        [&] {
          if (get_game_state(1) != kShortScene) return true;
          if (get_game_state(2) != 3) return false;
          waited += 1;
          const bool let_go = g_ball_play.ball_owner != keeper.id && !g_ball_play.keeper_ball_flag &&
                              g_ball.m.flight_state == kBallRolling && g_ball.m.y == kBallRestHeight;
          if (let_go && released_at == 0) {
            released_at = waited;
            EXPECT_EQ(g_ball.m.direction, keeper.facing);
            EXPECT_GT(g_ball.m.speed, 0);
          }
          came_off = came_off || g_ball.state == kBallDeflected;
          other_touch = other_touch || (g_ball_play.touch_ids[0] != kNoPlayer && g_ball_play.touch_ids[0] != keeper.id);
          kicked = kicked || g_ball.m.speed > 0;
          return false;
        },
        20 * fps()));
    if (c.in_hands) {
      // The count starts on the frame that opens the wait; its first frame
      // of play is the second counted.
      EXPECT_EQ(released_at, 2) << "the keeper lets the ball go at the start of the wait";
      EXPECT_EQ(g_ball_play.touch_ids[0], keeper.id);
    } else {
      EXPECT_FALSE(kicked) << "nothing is kicked";
    }
    EXPECT_FALSE(came_off) << "the ball comes off nobody's body";
    EXPECT_FALSE(other_touch);
    EXPECT_GE(waited, 2 * fps());
    EXPECT_LE(waited, 2 * fps() + 1);
    run_to_free_kick(kActStoppage, kReactAssistant);
  }
}

// The short scene's assistant stands on the touch line as the long one's.
TEST_P(FlagScenes, ShortSceneAssistantStandsOnTheTouchLine) {
  kvtest::call_offside_at(kOffender, kDefender, 3000.0f, -1500.0f);
  kvtest::run_match_frames(1);
  set_game_state(1, kShortScene);
  set_game_state(2, 0);
  const SceneWatch w = run_to_free_kick(kActStoppage, kReactAssistant);
  ASSERT_TRUE(w.assistant);
  EXPECT_FLOAT_EQ(w.x, 3000.0f);
  EXPECT_FLOAT_EQ(w.z, 8985.0f);
  EXPECT_EQ(w.facing, assistant_spot(3000.0f).facing);
}

// Both scenes take the HUD's elements off and fade it out as they start;
// the free kick's set-up shows them again.
TEST_P(FlagScenes, BothScenesTakeTheHudOffAsTheyStart) {
  for (const std::uint8_t scene : {kLongScene, kShortScene}) {
    SCOPED_TRACE(scene);
    if (scene == kShortScene) {
      TearDown();
      SetUp();
    }
    kvtest::call_offside_at(kOffender, kDefender, 3000.0f, -1500.0f);
    kvtest::run_match_frames(1);
    set_game_state(1, scene);
    set_game_state(2, 0);
    kvtest::OutputRecorder outputs;
    kvtest::run_match_frames(1);
    const auto elements = outputs.of(kvtest::Out::kHudElements);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].a, 0);
    const auto shown = outputs.of(kvtest::Out::kHudShow);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].a, 0);
    kvtest::OutputRecorder later;
    run_to_free_kick(scene == kLongScene ? kActOffsideFlagScene : kActStoppage, scene == kLongScene ? 16 : kReactAssistant);
    EXPECT_TRUE(kvtest::run_match_frames_until([&] { return !later.of(kvtest::Out::kHudShowRefresh).empty(); }, 30 * fps()))
        << "the free kick shows the HUD again";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FlagScenes, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
