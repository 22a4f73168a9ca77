// The celebration's props on the generated prop files: a carried prop on
// the scorer's figure, the board at the touch line, the team flags in rows
// and the photographers behind the goal.
#include "match/scenes/scene_props_celebration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/game_time.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "filesys/load_queue.h"
#include "filesys/middleware/thread_manager.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/scene_prop_setup.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/scenes/celebration_scene_harness.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/goal_situation.h"
#include "match/scenes/player_table.h"
#include "platform/math_constants.h"
#include "support/filesys_env.h"
#include "support/test_install.h"
#include "writers/scene_prop_writer.h"

namespace {

constexpr std::uint8_t kScorer = 10;

class CelebrationProps : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world(77, 0);
    init_memory_areas();
    reset_resource_slots();
    reset_model_lists();
    reset_main_scene_props();
    reset_scene_props();
    reset_celebration_props();
    install_scene_prop_callbacks();
    // The scorer's figure model, shown.
    charmodel_create(g_match_players.slots[kScorer].motion_slot);
  }
  void TearDown() override {
    release_celebration_props();
    reset_resource_slots();
    reset_scene_props();
    reset_character_models();
  }
  // A generated file as its load leaves it in the slot.
  static void install(int slot, const std::vector<std::uint8_t>& stored) {
    void* block = unpack_block(stored.data(), stored.size(), 1, nullptr, 0);
    ASSERT_NE(block, nullptr);
    const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
    const bool model = slot < 2;
    ASSERT_TRUE(model ? resource_model_fixup(slot, block, size) : resource_table_fixup(slot, block, size));
    g_resource_slots.slots[slot].block = block;
    g_resource_slots.slots[slot].block_size = size;
  }
  static PlayerTableEntry scorer_at(float x, float z, std::uint16_t facing) {
    return player_entry(&kvtest::place_player(kScorer, x, z, facing));
  }
  static const ScenePropSlot& prop(int i) { return g_main_scene_props.slots[i]; }
};

// Sets 0 and 1: the prop stands on the scorer in prop space, waves with its
// clip, follows him, hides while he is not shown, and goes with the scene.
TEST_F(CelebrationProps, TheCarriedPropFollowsTheScorerUntilReleased) {
  const writers::DemoContext ctx;
  for (const int set : {0, 1}) {
    SCOPED_TRACE(set);
    install(0, set == 0 ? writers::demo_held_flag_file(ctx) : writers::demo_held_banner_file(ctx));
    install(2, writers::demo_held_prop_clips(ctx));
    PlayerTableEntry e = scorer_at(5000.0f, 2000.0f, 0x4000);
    create_celebration_props(e, set, 0);
    ASSERT_NE(prop(0).model, nullptr);
    EXPECT_EQ(prop(0).model->enabled, 1);
    EXPECT_FLOAT_EQ(prop(0).position[0], -1000.0f);
    EXPECT_FLOAT_EQ(prop(0).position[2], 400.0f);
    EXPECT_GT(scene_model_clip_rate(prop(0).model), 0.0f) << "the waving clip fits the prop's nodes";
    EXPECT_EQ(prop(1).model, nullptr) << "one prop";
    e.player->x = 5500.0f;
    step_celebration_props(e, set);
    EXPECT_FLOAT_EQ(prop(0).position[0], -1100.0f);
    CharacterModel* m = charmodel_of(e.player->motion_slot);
    m->visible = 0;
    step_celebration_props(e, set);
    EXPECT_EQ(prop(0).model->enabled, 0) << "hidden with its figure";
    m->visible = 1;
    step_celebration_props(e, set);
    EXPECT_EQ(prop(0).model->enabled, 1);
    release_celebration_props();
    EXPECT_EQ(prop(0).model, nullptr);
    EXPECT_EQ(g_resource_slots.slots[0].block, nullptr);
    EXPECT_EQ(g_resource_slots.slots[2].block, nullptr);
  }
}

// Set 2: the board stands at the touch line on the target's side of each
// axis (a target on an axis counts as the positive side), turned to face
// the pitch.
TEST_F(CelebrationProps, TheSideBoardStandsAtTheLineBesideTheTarget) {
  const writers::DemoContext ctx;
  install(0, writers::demo_side_board_file(ctx));
  install(2, writers::demo_held_prop_clips(ctx));
  struct Case {
    float tx, tz, x, z, turn;
  };
  const Case cases[] = {
      {0.0f, 0.0f, -2019.75f, 1797.0f, 0.0f},
      {500.0f, 3000.0f, -2019.75f, 1797.0f, 0.0f},
      {-500.0f, -1.0f, 2019.75f, -1797.0f, kPi},
  };
  PlayerTableEntry e = scorer_at(9000.0f, 6000.0f, 0);
  create_celebration_props(e, 2, 0);
  ASSERT_NE(prop(0).model, nullptr);
  for (const Case& c : cases) {
    e.player->target_x = c.tx;
    e.player->target_z = c.tz;
    step_celebration_props(e, 2);
    EXPECT_FLOAT_EQ(prop(0).position[0], c.x) << c.tx << "," << c.tz;
    EXPECT_FLOAT_EQ(prop(0).position[2], c.z) << c.tx << "," << c.tz;
    // The board is drawn at the event props' size.
    EXPECT_NEAR(prop(0).matrix.m[0][0], 0.390625f * std::cos(c.turn), 1e-5f) << c.tx << "," << c.tz;
  }
}

// Set 3: eight team flags, made for the scoring side, in two rows of four,
// each waving with one of the four clips.
TEST_F(CelebrationProps, TheTeamFlagsStandInTwoRowsAndWave) {
  const writers::DemoContext ctx;
  install(0, writers::demo_team_flag_file(ctx));
  install(2, writers::demo_team_flag_clips(ctx));
  g_match_flow.scoring_team = 1;
  g_celebration_props.setup[0] = 2;
  PlayerTableEntry e = scorer_at(9000.0f, 0.0f, 0);
  create_celebration_props(e, 3, 0);
  step_celebration_props(e, 3);
  for (int i = 0; i < writers::kTeamFlagClips * 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(prop(i).model, nullptr);
    EXPECT_EQ(prop(i).kind, 9);
    EXPECT_EQ(prop(i).model->enabled, 1);
    EXPECT_GT(scene_model_clip_rate(prop(i).model), 0.0f) << "each clip fits the flag's nodes";
    EXPECT_FLOAT_EQ(prop(i).position[0], 88.0f * static_cast<float>(i % 4));
  }
  EXPECT_EQ(prop(8).model, nullptr);
}

// Set 4: ten photographers placed behind the goal the scorer attacks, each
// turned toward him.
TEST_F(CelebrationProps, ThePhotographersStandBehindTheScorersGoalFacingHim) {
  const writers::DemoContext ctx;
  install(0, writers::demo_photographer_file(ctx));
  for (const float x : {12000.0f, -12000.0f}) {
    SCOPED_TRACE(x);
    PlayerTableEntry e = scorer_at(x, 1500.0f, 0);
    create_celebration_props(e, 4, 0);
    step_celebration_props(e, 4);
    for (int i = 0; i < kKind10Props; ++i) {
      SCOPED_TRACE(i);
      const ScenePropSlot& p = prop(i);
      ASSERT_NE(p.model, nullptr);
      EXPECT_EQ(p.model->enabled, 1);
      const float px = -5.0f * p.position[0], pz = 5.0f * p.position[2];
      EXPECT_GT(std::fabs(px), 13800.0f) << "behind the goal line";
      EXPECT_EQ(px > 0.0f, x > 0.0f) << "at the scorer's end";
      // Upright, facing him: the model's up (stored y up) points up in prop
      // space (y negative), its camera (local -z) toward the scorer.
      EXPECT_LT(p.matrix.m[1][1], 0.0f);
      const float fx = p.matrix.m[2][0], fz = -p.matrix.m[2][2];
      const float to_x = x - px, to_z = 1500.0f - pz;
      EXPECT_GT(fx * to_x + fz * to_z, 0.0f);
    }
    EXPECT_EQ(prop(kKind10Props).model, nullptr);
  }
}

// A prop's clip loops between two frames until its count is reached; a
// count of 0 loops for ever.
TEST_F(CelebrationProps, APropClipLoopsBetweenItsFramesUntilItsCount) {
  const writers::DemoContext ctx;
  install(0, writers::demo_team_flag_file(ctx));
  install(2, writers::demo_team_flag_clips(ctx));
  const ScenePropListRow rows[] = {{0, 1, nullptr, {1, 1, 1, 1}}, {}};
  const float at_origin[8] = {};
  // Clips are timed in seconds, motions in frames of 60 a second.
  const float scale = seconds_to_frames(1.0f);
  set_animation_time_scale(kModelFrameRate);
  for (const int loops : {2, 0}) {
    SCOPED_TRACE(loops);
    release_scene_props();
    ASSERT_EQ(create_main_scene_props(rows), 1);
    ScenePropSlot& slot = g_main_scene_props.slots[0];
    attach_prop_to_figure(&slot, 0, kNoPropFigure, nullptr, at_origin, 0.0f, 1);
    ASSERT_GT(scene_model_clip_rate(slot.model), 0.0f);
    int done_at = 0, dones = 0, count_after = -1;
    for (int f = 1; f <= 400; ++f) {
      anim_clip_advance(slot.model, 1);
      if (prop_clip_step(&slot, loops, 36, 12)) {
        ++dones;
        if (!done_at) {
          done_at = f;
          count_after = slot.loops;
        }
      }
    }
    if (loops == 2) {
      // 36 frames to the end frame, back to 12, 24 more.
      EXPECT_NEAR(done_at, 60, 2);
      EXPECT_EQ(count_after, 0) << "the count is cleared";
    } else {
      EXPECT_EQ(dones, 0);
      EXPECT_GT(slot.loops, 10) << "the count only rises";
    }
  }
  set_animation_time_scale(scale);
}

// The goal scene gives back the resource slots only when its celebration
// loaded props.
TEST_F(CelebrationProps, TheGoalSceneReleasesOnlyTheSetItLoaded) {
  const writers::DemoContext ctx;
  install(2, writers::demo_held_prop_clips(ctx));
  g_scene_flags.celebration_prop_set = kNoCelebrationPropSet;
  goal_scene_reset();
  EXPECT_NE(g_resource_slots.slots[2].block, nullptr) << "another scene's load stays";
  g_scene_flags.celebration_prop_set = 0;
  goal_scene_reset();
  EXPECT_EQ(g_resource_slots.slots[2].block, nullptr);
}

}  // namespace

namespace {

using celebration_test::goal_with_kind;
using celebration_test::in_goal;

class CelebrationPropScene : public ::testing::TestWithParam<kvtest::RateCase> {};

// Kind 69 with the held flag: the scorer takes the flag up during his act
// at the spot, it stands on him while he plays it, and it is gone with its
// slots before the kick-off (on the first seed from 4242 whose run nears
// the spot at speed).
TEST_P(CelebrationPropScene, TheSpotActShowsTheFlagOnTheScorerAndPutsItAway) {
  const celebration_test::MotionWorldCleanup cleanup;
  init_memory_areas();
  reset_resource_slots();
  reset_model_lists();
  reset_main_scene_props();
  const kvtest::SeedScan scan = celebration_test::find_spot_run_seed(GetParam().fps_kind, 4242);
  ASSERT_TRUE(scan.found) << scan.failure();
  goal_with_kind(GetParam().fps_kind, scan.seed, 69);
  g_scene_flags.celebration_prop_set = 0;
  charmodel_create(g_match_players.slots[g_match_flow.restart_taker].motion_slot);
  const writers::DemoContext ctx;
  for (const auto& [slot, file] : {std::pair{0, writers::demo_held_flag_file(ctx)}, std::pair{2, writers::demo_held_prop_clips(ctx)}}) {
    void* block = unpack_block(file.data(), file.size(), 1, nullptr, 0);
    ASSERT_NE(block, nullptr);
    const std::uint32_t size = packed_block_output_size(file.data(), file.size());
    ASSERT_TRUE(slot == 0 ? resource_model_fixup(slot, block, size) : resource_table_fixup(slot, block, size));
  }
  const MatchPlayer& scorer = g_match_players.slots[g_match_flow.restart_taker];
  int shown = 0, off_the_scorer = 0;
  for (int f = 0; f < 30 * celebration_test::fps() && in_goal(); ++f) {
    kvtest::run_match_frames(1);
    const ScenePropSlot& flag = g_main_scene_props.slots[0];
    if (!flag.model || !flag.model->enabled) continue;
    ++shown;
    // Placed during his step, before this frame's move.
    const float slack = 0.2f * (std::fabs(scorer.vx) + std::fabs(scorer.vz)) + 0.5f;
    if (std::fabs(flag.position[0] + 0.2f * scorer.x) > slack || std::fabs(flag.position[2] - 0.2f * scorer.z) > slack)
      ++off_the_scorer;
  }
  EXPECT_GT(shown, celebration_test::fps()) << "the flag was shown during the act";
  EXPECT_EQ(off_the_scorer, 0);
  EXPECT_EQ(get_game_state(1), kSituationKickOff);
  EXPECT_EQ(g_main_scene_props.slots[0].model, nullptr);
  EXPECT_EQ(g_resource_slots.slots[0].block, nullptr);
  EXPECT_EQ(g_resource_slots.slots[2].block, nullptr);
  reset_character_models();
}

INSTANTIATE_TEST_SUITE_P(Rates, CelebrationPropScene, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

namespace {

class CelebrationPropFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    ASSERT_TRUE(kvtest::copy_demo_data(env.folder()));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    init_data_archives();
    kvtest::reset_match_world(99, 0);
    reset_resource_slots();
    set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
    reset_model_lists();
    reset_main_scene_props();
    reset_scene_props();
    install_scene_prop_callbacks();
    charmodel_create(g_match_players.slots[kScorer].motion_slot);
  }
  void TearDown() override {
    release_celebration_props();
    reset_resource_slots();
    reset_scene_props();
    reset_character_models();
    init_load_queue(-1);
  }
  kvtest::FilesysEnv env;
};

// Every prop set loads from the generated data through the game's load
// queue (resource area 11, the packed files unpacked into its scratch
// blocks), makes its props and gives its slots back.
TEST_F(CelebrationPropFiles, EverySetLoadsFromTheGeneratedDataAndMakesItsProps) {
  constexpr int kExpectedProps[kCelebrationPropSets] = {1, 1, 1, kKind9Props, kKind10Props};
  for (int set = 0; set < kCelebrationPropSets; ++set) {
    SCOPED_TRACE(set);
    load_celebration_props(set);
    EXPECT_EQ(g_resource_slots.resource_area, 12) << "back in the play area";
    for (int i = 0; i < 600 && !loads_idle(); ++i) {
      run_load_queue();
      adxm_exec_main();
      adxt_wait_next_fssvr_pass();
    }
    ASSERT_TRUE(loads_idle());
    ASSERT_NE(g_resource_slots.slots[0].block, nullptr) << "the set's model";
    if (set < 4) {
      EXPECT_NE(resource_slot_pointer(2, set == 3 ? 3 : kCarriedPropClip), 0u) << "its clips";
    }
    PlayerTableEntry e = player_entry(&kvtest::place_player(kScorer, 11000.0f, 3000.0f, 0x4000));
    create_celebration_props(e, set, 0);
    step_celebration_props(e, set);
    for (int i = 0; i < kExpectedProps[set]; ++i) {
      ASSERT_NE(g_main_scene_props.slots[i].model, nullptr) << i;
      EXPECT_EQ(g_main_scene_props.slots[i].model->enabled, 1) << i;
    }
    release_celebration_props();
    EXPECT_EQ(g_resource_slots.slots[0].block, nullptr);
  }
}

}  // namespace
