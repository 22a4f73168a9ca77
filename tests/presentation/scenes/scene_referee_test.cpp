// The referee's part in the event scenes: where each slot's set-up puts
// him, the walk of the officials' scene at both scene rates, and which
// slots put him out of view again.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "core/random.h"
#include "match/harness/match_harness.h"

namespace {

class SceneReferee : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    g_sequence = SequenceState{};
    reset_event_scenes();
    reset_random_streams();
  }
  MatchPlayer& ref() { return g_match_players.slots[0]; }
  MotionPlayer& mp() { return *motion_player_of(ref()); }
};

TEST_F(SceneReferee, EachSlotStagesHimInItsPlace) {
  struct Case {
    int slot, flags;
    float x_min, x_max, z;
    std::uint16_t facing;
  };
  const Case cases[] = {
      {12, 0, 0.0f, 0.0f, -3421.6667f, 0xC000},         // the centre, facing the camera side
      {7, 1, 0.0f, 0.0f, 4364.5f, 0xC000},              // at the end of the team line
      {1, 4, -24.0f, 25.0f, 631.4f, 16380},             // between the two rows
      {1, 8 | 4, 12.0f - 23.0f + 118.3f, 12.0f + 118.3f, 531.4f, 16380},  // bit 3 places him last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot * 100 + c.flags);
    mp().active = 0;
    mp().model_visible = 0;
    scene_event_setup(c.slot, c.flags);
    EXPECT_EQ(mp().active, 1);
    EXPECT_EQ(mp().model_visible, 1);
    EXPECT_GE(ref().x, c.x_min);
    EXPECT_LE(ref().x, c.x_max);
    EXPECT_FLOAT_EQ(ref().z, c.z);
    EXPECT_EQ(ref().facing, c.facing);
  }
  // Slot 1 without a place for him: out of view.
  scene_event_setup(1, 1);
  EXPECT_EQ(mp().model_visible, 0);
}

// The officials' scene: he walks from the corner's diagonal along his
// facing, the same ground each second at the full and the half rate.
TEST_F(SceneReferee, TheOfficialsWalkCoversTheSameGroundAtBothRates) {
  float travelled[2] = {};
  for (int half = 0; half < 2; ++half) {
    g_sequence.flags = half ? seqflag::kHalfWindow : 0;
    scene_event_setup(4, 1);
    const OfficialSpot b = official_spot_b(0);
    EXPECT_FLOAT_EQ(ref().x, b.x);
    EXPECT_FLOAT_EQ(ref().z, b.z);
    EXPECT_EQ(ref().facing, 5504);
    EXPECT_EQ(ref().speed, half ? 3008 : 1504);
    const int frames = half ? 30 : 60;  // one second
    for (int i = 0; i < frames; ++i) update_scene_figures();
    travelled[half] = std::hypot(ref().x - b.x, ref().z - b.z);
  }
  EXPECT_GT(travelled[0], 200.0f);
  EXPECT_NEAR(travelled[0], travelled[1], 2.0f);
  // Put out of view at the scene's end, he keeps no speed for the match.
  scene_referee_hide(4);
  EXPECT_EQ(ref().speed, 0);
  // End-on staging: spot A on the halfway line; without the officials' bit
  // he stands there.
  g_sequence.flags = seqflag::kDaylight;
  scene_event_setup(4, 0);
  EXPECT_FLOAT_EQ(ref().x, 128.0f);
  EXPECT_FLOAT_EQ(ref().z, 8441.0f);
  update_scene_figures();
  EXPECT_FLOAT_EQ(ref().x, 128.0f);
}

TEST_F(SceneReferee, OnlyTheSlotsThatStageHimPutHimOutOfView) {
  for (int slot = 1; slot <= 16; ++slot) {
    mp().active = 1;
    mp().model_visible = 1;
    scene_referee_hide(slot);
    const bool hides = slot == 1 || slot == 4 || slot == 7 || slot == 12 || slot == 14 || slot == 16;
    EXPECT_EQ(mp().model_visible, hides ? 0 : 1) << slot;
  }
}

// The kick-off takers' scene puts the two side-0 players of highest role at
// the centre spot in their rows (codes 29 and 30 passed over) and shows
// seven players a side.
TEST_F(SceneReferee, TheKickOffTakersAreTheSideZeroPlayersOfHighestRole) {
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = static_cast<std::uint8_t>(id % 8);
  g_match_players.slots[7].role = 29;  // passed over
  g_match_players.slots[4].role = 20;
  g_match_players.slots[9].role = 20;  // equal to 4: the earlier slot first
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 11; ++i) {
      const std::uint8_t slot = static_cast<std::uint8_t>(i);
      g_team_data.sheets[side].line_up[static_cast<std::size_t>(i)] = slot;
      g_team_data.squads[side][slot].on_sheet = 1;
      g_team_data.squads[side][slot].absent = 0;
    }
  scene_script_setup(16, 27, 0);
  EXPECT_FLOAT_EQ(g_match_players.slots[4].x, -101.5f);
  EXPECT_FLOAT_EQ(g_match_players.slots[4].z, -28.5f);
  EXPECT_FLOAT_EQ(g_match_players.slots[9].x, 0.0f);
  EXPECT_FLOAT_EQ(g_match_players.slots[9].z, -400.0f);
  EXPECT_EQ(g_match_players.slots[9].facing, 57330);
  int shown[2] = {};
  for (int id = 1; id <= 22; ++id) shown[id > 11] += motion_player_of(g_match_players.slots[id])->model_visible;
  EXPECT_EQ(shown[0], 7);
  EXPECT_EQ(shown[1], 7);
}

TEST(ScenePickWeighted, ZeroWeightsAreNeverDrawn) {
  const std::uint8_t weights[] = {20, 20, 15, 15, 0, 0, 15, 100};
  const MotionId values[] = {1, 2, 3, 4, 5, 6, 7, 8};
  reset_random_streams();
  int seen[9] = {};
  for (int i = 0; i < 2000; ++i) ++seen[pick_weighted(weights, values, 8)];
  EXPECT_EQ(seen[5], 0);
  EXPECT_EQ(seen[6], 0);
  EXPECT_EQ(seen[8], 0) << "a weight of 100 ends the list";
  EXPECT_GT(seen[0], 0) << "draws past the last weight give none";
  for (int v : {1, 2, 3, 4, 7}) EXPECT_GT(seen[v], 0) << v;
}

}  // namespace
