// The still shots the restart scenes ask of the camera: the restart
// cut-scene's cameras, the close-up of a reacting player and the chance his
// reaction earns one. Each shot's spot, framing and distance come from the
// match stream in their order: the tests replay the draws from the same
// state and compare, then check the stream stands where the draws leave it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/pad_script.h"
#include "match/harness/rate_cases.h"
#include "match/motion/motion_player.h"
#include "match/scenes/player_table.h"
#include "match/scenes/reaction_functions.h"
#include "match/scenes/restart_reactions.h"
#include "match/scenes/restart_scene.h"
#include "match/scenes/scene_fields.h"
#include "match/setpieces/restarts.h"

namespace {

using kvtest::Out;

class SceneCameras : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_match_world(4242, GetParam().fps_kind);
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : 5;
  }
};

std::uint32_t draw_state(int k) { return 0x9E3779B9u * static_cast<std::uint32_t>(k + 1); }

// The restart scene's camera on its main player: the spot (one of six),
// then the view distance, each drawn once; the camera kind first; the low
// spots on the far touch line (19, 21) take the depth bands.
TEST_P(SceneCameras, TheRestartSceneCameraDrawsItsSpotThenItsDistance) {
  constexpr std::uint8_t kSpots[6] = {18, 19, 21, 0, 3, 4};
  const MatchPlayer& m = kvtest::place_player(15, 11000.0f, 6000.0f);
  std::set<int> seen;
  for (int k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    set_match_random_state(draw_state(k));
    const int spot = kSpots[match_random_below(6)];
    const float distance = 1000.0f + static_cast<float>(match_random_below(1000));
    const std::uint32_t after = match_random_state();
    set_match_random_state(draw_state(k));
    kvtest::OutputRecorder rec;
    start_restart_scene_camera(m);
    ASSERT_EQ(rec.spot_shots().size(), 1u);
    const FixedSpotShot& s = rec.spot_shots()[0];
    EXPECT_LT(rec.find({Out::kCameraKind, 15}), rec.find({Out::kFixedSpotShot, spot, m.id}));
    EXPECT_EQ(s.spot, spot);
    EXPECT_EQ(s.subject, m.id);
    EXPECT_FLOAT_EQ(s.view_distance, distance);
    EXPECT_FLOAT_EQ(s.zoom, 0.1f);
    EXPECT_FLOAT_EQ(s.follow, 0.0f);
    EXPECT_EQ(s.depth_band_mode, 4);
    EXPECT_EQ(s.cleared_limits, 0);
    EXPECT_EQ(s.flags, spot == 19 || spot == 21 ? 3 : 1);
    EXPECT_EQ(match_random_state(), after);
    EXPECT_EQ(scene_shot_flags(), s.flags);
    EXPECT_EQ(scene_shot_subject(), m.id);
    seen.insert(spot);
  }
  EXPECT_EQ(seen.size(), 6u) << "every spot comes up";
  end_scene_shot();
  EXPECT_EQ(scene_shot_flags(), 0);
}

// The corner taker's camera: the 1 in 2 draw first, whoever takes it. A
// person's taker, or a computer's when the camera has no script for his
// placing motion, gets the still shot from one of five spots with zoom 0.8
// and the corner limit cleared; a computer's taker whose draw falls to the
// script gets his motion's script for the corner quadrant, and no more
// draws.
TEST_P(SceneCameras, TheCornerTakersCameraTriesTheScriptOnlyForAComputersTaker) {
  constexpr std::uint8_t kSpots[5] = {18, 19, 21, 0, 3};
  MatchPlayer& k = kvtest::place_player(7, 13380.0f, -8620.0f);
  set_motion(motion_player_of(k), 1457, 84);
  struct Script {
    int motion, mode, entry, value;
  };
  static std::vector<Script> asked;
  static bool script_exists = false;
  MatchOutputs with_scripts = match_output();
  with_scripts.camera_script = [](int motion, int mode, int entry, int value) {
    asked.push_back({motion, mode, entry, value});
    return script_exists;
  };
  const MatchOutputs before = match_output();
  install_match_outputs(with_scripts);
  struct Case {
    std::uint8_t control;
    bool script_exists;
  };
  const Case cases[] = {{kControlPad, false}, {kControlComputerTeam, false}, {kControlComputerTeam, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + (c.script_exists ? " with scripts" : ""));
    k.control_kind = c.control;
    script_exists = c.script_exists;
    for (int n = 0; n < 12; ++n) {
      asked.clear();
      set_match_random_state(draw_state(n));
      const bool chance = match_random_below(2) != 0;
      const bool scripted = chance && c.control == kControlComputerTeam && c.script_exists;
      const int spot = scripted ? -1 : kSpots[match_random_below(5)];
      const float distance = scripted ? 0.0f : 1000.0f + static_cast<float>(match_random_below(1000));
      const std::uint32_t after = match_random_state();
      set_match_random_state(draw_state(n));
      kvtest::OutputRecorder rec;
      start_corner_placing_camera(k);
      EXPECT_EQ(match_random_state(), after);
      EXPECT_EQ(rec.of(Out::kCameraKind).size(), 1u);
      EXPECT_EQ(asked.size(), chance && c.control == kControlComputerTeam ? 1u : 0u);
      if (!asked.empty()) {
        EXPECT_EQ(asked[0].motion, 1457);
        EXPECT_EQ(asked[0].mode, 3);
        EXPECT_EQ(asked[0].entry, 2) << "x >= 0, z < 0";
        EXPECT_EQ(asked[0].value, 180);
      }
      if (scripted) {
        EXPECT_TRUE(rec.spot_shots().empty());
        continue;
      }
      ASSERT_EQ(rec.spot_shots().size(), 1u);
      const FixedSpotShot& s = rec.spot_shots()[0];
      EXPECT_EQ(s.spot, spot);
      EXPECT_EQ(s.subject, k.id);
      EXPECT_FLOAT_EQ(s.view_distance, distance);
      EXPECT_FLOAT_EQ(s.zoom, 0.8f);
      EXPECT_EQ(s.cleared_limits, 4);
      EXPECT_EQ(s.depth_band_mode, 4);
      EXPECT_EQ(s.flags, spot == 19 || spot == 21 ? 3 : 1);
    }
  }
  install_match_outputs(before);
}

// The close-up: a spot from his half's list, then one of three framings,
// then its distance; the restart's wait set to 2.5 seconds, the overlay
// hidden. A player off the pitch gets none and draws nothing.
TEST_P(SceneCameras, TheCloseUpDrawsSpotFramingAndDistanceInOrder) {
  constexpr std::uint8_t kRight[8] = {0, 3, 6, 7, 10, 12, 13, 18};
  constexpr std::uint8_t kLeft[8] = {0, 4, 6, 5, 14, 16, 17, 18};
  struct Framing {
    float base;
    int range;
    std::uint8_t bands;
  };
  constexpr Framing kFramings[3] = {{800.0f, 1000, 3}, {2000.0f, 1000, 3}, {600.0f, 500, 4}};
  const int fps = g_sim_rate.sim_fps;
  for (const float x : {4000.0f, -4000.0f, 0.0f}) {
    MatchPlayer& p = kvtest::place_player(9, x, 1200.0f);
    for (int n = 0; n < 10; ++n) {
      SCOPED_TRACE(std::to_string(x) + " draw " + std::to_string(n));
      set_match_random_state(draw_state(n));
      const int spot = (x > 0.0f ? kRight : kLeft)[match_random_below(8)];
      const Framing& f = kFramings[match_random_below(3)];
      const float distance = f.base + static_cast<float>(match_random_below(f.range));
      const std::uint32_t after = match_random_state();
      set_match_random_state(draw_state(n));
      g_restart_wait.situation_frames = fps / 2;
      kvtest::OutputRecorder rec;
      start_player_close_up(player_entry(&p));
      EXPECT_EQ(match_random_state(), after);
      EXPECT_EQ(g_restart_wait.situation_frames, fps * 5 / 2);
      ASSERT_EQ(rec.spot_shots().size(), 1u);
      const FixedSpotShot& s = rec.spot_shots()[0];
      EXPECT_EQ(s.spot, spot);
      EXPECT_EQ(s.subject, 9);
      EXPECT_FLOAT_EQ(s.view_distance, distance);
      EXPECT_EQ(s.depth_band_mode, f.bands);
      EXPECT_FLOAT_EQ(s.zoom, 0.2f);
      EXPECT_EQ(s.flags, 3);
      EXPECT_EQ(s.cleared_limits, 4);
      EXPECT_EQ(rec.of(Out::kCameraKind), (std::vector<kvtest::RecordedOutput>{{Out::kCameraKind, 15}}));
      EXPECT_GE(rec.find({Out::kHudShow, 0}), 0);
      EXPECT_GE(rec.find({Out::kHudElements, 0}), 0);
      EXPECT_EQ(scene_shot_subject(), 9);
    }
  }
  end_scene_shot();
  MatchPlayer& off = g_match_players.slots[9];
  off.action_state = kNoActionState;
  set_match_random_state(draw_state(0));
  g_restart_wait.situation_frames = fps / 2;
  kvtest::OutputRecorder rec;
  start_player_close_up(player_entry(&off));
  EXPECT_TRUE(rec.spot_shots().empty());
  EXPECT_EQ(match_random_state(), draw_state(0));
  EXPECT_EQ(g_restart_wait.situation_frames, fps / 2);
}

// Whether a reaction earns a close-up: the chance in ten by situation, ball
// and player, one draw only where a chance exists.
TEST_P(SceneCameras, TheReactionsChanceOfACloseUp) {
  enum Who : std::uint8_t { kOther, kLast, kKeeper, kTaker };
  struct Case {
    const char* name;
    std::uint8_t situation, ball_state;
    Who who;
    std::uint16_t sub_state;
    std::uint8_t code;
    int chance;  // in ten; 0: no draw
  };
  const Case cases[] = {
      {"sub-state 12 never", kSituationGoalKick, kBallGoalKick, kLast, 12, 10, 0},
      {"ball in hands, last player, code 10", kSituationGoalKick, kBallGoalKick, kLast, 14, 10, 4},
      {"ball in hands, keeper, code 49", kSituationCorner, kBallGoalKick, kKeeper, 13, 49, 4},
      {"ball in hands, last player, code 8", kSituationGoalKick, kBallGoalKick, kLast, 19, 8, 8},
      {"ball in hands, last player, code 50", kSituationThrowIn, kBallGoalKick, kLast, 14, 50, 0},
      {"ball in hands, another player", kSituationGoalKick, kBallGoalKick, kOther, 14, 10, 0},
      {"offside taker, code 48", kSituationOffside, 0, kTaker, 14, 48, 4},
      {"offside taker, code 10", kSituationOffside, 0, kTaker, 14, 10, 0},
      {"offside, not the taker", kSituationOffside, 0, kOther, 14, 48, 0},
      {"throw-in, code 39", kSituationThrowIn, 0, kOther, 14, 39, 6},
      {"throw-in, code 50", kSituationThrowIn, 0, kOther, 14, 50, 4},
      {"throw-in, code 10", kSituationThrowIn, 0, kOther, 14, 10, 0},
      {"corner, code 39", kSituationCorner, 0, kOther, 14, 39, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_game_state(1, c.situation);
    g_ball.state = c.ball_state;
    const std::uint8_t id = c.who == kKeeper ? 12 : 6;
    MatchPlayer& p = g_match_players.slots[id];
    g_ball_play.touch_ids[0] = c.who == kLast ? id : 20;
    g_match_flow.restart_taker = c.who == kTaker ? id : 20;
    p.sub_state = c.sub_state;
    PlayerTableEntry e = player_entry(&p);
    e.control->reaction_code = c.code;
    int yes = 0;
    for (int n = 0; n < 20; ++n) {
      set_match_random_state(draw_state(n));
      const int expected = c.chance > 0 && match_random_below(10) < c.chance ? 1 : 0;
      const std::uint32_t after = match_random_state();
      set_match_random_state(draw_state(n));
      EXPECT_EQ(roll_scene_reaction(e), expected);
      EXPECT_EQ(match_random_state(), c.chance > 0 ? after : draw_state(n));
      yes += expected;
    }
    if (c.chance > 0) {
      EXPECT_GT(yes, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SceneCameras, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
