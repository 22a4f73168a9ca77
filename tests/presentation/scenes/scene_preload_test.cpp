// The scene preloader on scene lists of its own: the kinds each scene
// needs, the order it loads them in, the bound on a load that never ends,
// a motion file kept for the next scene that uses it, a staged motion
// file committed at the gate and played through at both rates, and the
// prop rows staged, placed and cleared with their scene, and scene officials
// whose bodies cannot be read left out.
#include "presentation/scenes/scene_preload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/fade.h"
#include "core/memory_area.h"
#include "core/random.h"
#include "filesys/load_queue_local.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/controller_rows.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_table.h"
#include "modes/match_sequence.h"
#include "presentation/match_camera.h"
#include "presentation/scenes/event_scenes.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/model_instance.h"
#include "match/scenes/scene_props.h"
#include "match/scenes/scene_script_figures.h"
#include "graphics/characters/character_model.h"
#include "presentation/scenes/scene_officials.h"
#include "platform/math_constants.h"
#include "writers/demo_motions.h"
#include "writers/humanoid_writer.h"
#include "writers/mesh_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/scene_shot_writer.h"
#include "support/stuck_loads.h"

namespace {

constexpr FileId kFile65702 = 65702, kFile65707 = 65707;
constexpr MotionId kFirstSceneMotion = 1434;

class Preload : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    reset_motion_banks();
    init_load_queue(-1);
    g_sequence = SequenceState{};
    reset_event_scenes();
    reset_scene_shot_table();
    reset_random_streams();
    clear_system_modes();
    set_system_mode(0, kModeMatchSequence);
    g_controller_slots = ControllerSlotTable{};
    g_pad_library.states[0].pressed = 0;
    g_sim_rate.sim_fps = 60;
    reset_match_camera();
    reset_screen_fade();
    const std::vector<std::uint8_t> bytes = writers::write_scene_shot_table(writers::demo_scene_shot_spec());
    SceneShotTable t;
    ASSERT_TRUE(parse_scene_shot_file(bytes.data(), bytes.size(), &t, nullptr));
    install_scene_shot_table(t);
  }
  void TearDown() override {
    leave_scene_rate();
    init_load_queue(-1);
    reset_scene_shot_table();
    reset_motion_banks();
  }
  void list(std::initializer_list<SceneListEntry> items) {
    int n = 0;
    for (const SceneListEntry& e : items) {
      g_sequence.list[n++] = e;
      g_sequence.scene_mask |= 1u << (e.id - 1);
    }
    g_sequence.count = static_cast<std::uint8_t>(n);
  }
  // One frame of the scenes step, as the sequence runs it.
  static void frame() {
    advance_scene();
    update_scene_preload();
    run_event_scene();
    drive_scene_camera();
    draw_screen_fade();
  }
  // A generated bank of the scene motions, as a load leaves it in a slot.
  static void* bank_block(std::uint32_t* size) {
    const std::vector<std::uint8_t> bytes = writers::write_catalogue_bank(kFirstSceneMotion, 4);
    void* p = heap_malloc_in(1, bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    *size = static_cast<std::uint32_t>(bytes.size());
    return p;
  }
};

TEST_F(Preload, EachSceneAsksForItsKinds) {
  // {scene id, p0, p1, kinds}: the officials only with p1 bits 0 and 1;
  // no motion file for the stadium show of both sides; the prop-row scene
  // wants its prop set and extra block only; p0's bits choose the cast
  // groups of the kick-off scenes.
  struct Case {
    std::uint8_t id, p0, p1;
    std::uint32_t kinds;
  };
  const Case cases[] = {
      {12, 0, 0, 0x40FC},  {12, 0, 1, 0x40FF},  {12, 0, 3, 0x50FF}, {5, 0, 0, 0xA000},
      {3, 0, 0, 0x0303},   {3, 1, 0, 0x431F},   {19, 0, 0, 0x43FC}, {28, 27, 0, 0x406C},
      {26, 1, 0, 0x401C},  {28, 9, 0, 0x4004},  {28, 18, 0, 0x4040}, {6, 27, 0, 0x406C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << int(c.id) << " p0 " << int(c.p0) << " p1 " << int(c.p1));
    SetUp();
    list({{c.id, {c.p0, c.p1, 0, 0}}, {5, {}}});
    advance_scene();
    EXPECT_EQ(scene_resource_bits(false), c.kinds);
    EXPECT_EQ(scene_resource_bits(true), 0xA000u) << "the next scene's";
  }
}

TEST_F(Preload, TheSceneComesFirstThenTheBackgroundQueueOneKindAFrame) {
  // Scene 12 with no data folder: the player models are the match's own,
  // its motion file and the motion banks cannot be read and are given up.
  list({{12, {}}});
  std::vector<std::uint32_t> order;
  for (int f = 0; f < 30; ++f) {
    advance_scene();
    const std::uint32_t before = g_scene_preload.done;
    update_scene_preload();
    if (g_scene_preload.done != before) order.push_back(g_scene_preload.done ^ before);
  }
  const std::vector<std::uint32_t> expected = {0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x4000, 0x1, 0x2, 0x100, 0x200};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(g_scene_preload.failed, 0x4000u | 0x100u | 0x200u);
  // With the queue finished and nothing wanted, both flags are set and no
  // kind runs.
  EXPECT_EQ(g_scene_preload.flags & (kPreloadNothingWanted | kPreloadQueueFinished),
            kPreloadNothingWanted | kPreloadQueueFinished);
  EXPECT_EQ(g_scene_preload.kind, 0u);
  EXPECT_FALSE(scene_resources_pending());
  EXPECT_TRUE(scene_resources_ready());
}

TEST_F(Preload, ALoadThatNeverEndsIsGivenUpAndTheSceneLeftOut) {
  // Requests stay queued: a wait on the load queue never ends by itself.
  const kvtest::StuckLoadQueue stuck(false);
  list({{12, {}}, {5, {}}});
  int f = 0;
  for (; f < 3000 && (g_sequence.scene_mask & (1u << 11)); ++f) {
    frame();
    ASSERT_LE(g_event_scenes.step, 0) << "never set up";
  }
  EXPECT_FALSE(g_sequence.scene_mask & (1u << 11));
  // The preloader's wait, then the gate's own read into bank slot 5 and
  // its wait: each bounded.
  EXPECT_LE(f, 8 + kPreloadWaitLimit + kSceneWaitLimit + 2);
  EXPECT_GE(f, kPreloadWaitLimit);
  EXPECT_TRUE(g_scene_preload.failed & scenekind::kMotionFile);
  EXPECT_EQ(g_event_scenes.scenes_skipped, 1);
  EXPECT_EQ(g_event_scenes.driver, kDriverNone);
}

TEST_F(Preload, TwoScenesWithOneMotionFileLoadItOnce) {
  // Scenes 6 and 7 both play file 65702, already in bank slot 5.
  std::uint32_t size = 0;
  void* block = bank_block(&size);
  set_motion_bank_file(kSceneFileBankSlot, kFile65702);
  ASSERT_TRUE(motion_bank_register(kSceneFileBankSlot, block, size));
  list({{6, {}}, {7, {}}});
  for (int f = 0; f < 12; ++f) frame();
  EXPECT_FALSE(g_scene_preload.failed & scenekind::kMotionFile);
  EXPECT_EQ(g_scene_preload.bank6_file, 0u) << "nothing staged";
  EXPECT_EQ(motion_bank_file(kSceneFileBankSlot), kFile65702);
  EXPECT_GE(g_event_scenes.step, 1) << "the gate opened on the file in place";
  EXPECT_EQ(g_event_scenes.scenes_skipped, 0);
  // The next scene's request answers "nothing to do" for the same file.
  EXPECT_TRUE(next_scene_resources_ready() || !(g_scene_preload.wanted & scenekind::kMotionFile));
}

// The walk-out (scene 6, slot 4) films shot after shot while the next
// scene loads. The preloader is stopped once the scene runs; whether the
// next scene is still loading is set per shot. Each case lists, in order,
// the shots started (the first at the set-up) and the item's p0 at the end.
TEST_F(Preload, TheWalkOutFilmsShotAfterShotWhileTheNextSceneLoads) {
  constexpr std::uint32_t kShort = seqflag::kSecondSet, kEndOn = seqflag::kDaylight;
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::uint8_t p0;
    std::vector<bool> loading;  // at the end of each shot before the last
    std::vector<int> shots;
    std::uint8_t p0_after;
  };
  const Case cases[] = {
      // Short lists: the first shot once more, then the crowd shot while
      // loading; the walk-out's lines are not shown again in full.
      {"short, loading", kShort | kEndOn, 11, {true, true, true, false}, {37, 37, 41, 41, 41}, 11},
      // Short lists, nothing loading: the next shot number with the whole
      // cast of both sides.
      {"short, loaded", kShort | kEndOn, 11, {false}, {37, 38}, 27},
      // Long lists: the next shot number while loading and once more.
      {"long, loading once", 0, 27, {true, false}, {23, 24, 24}, 27},
      {"long, side 0", kEndOn, 25, {false}, {17, 18}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::uint32_t size = 0;
    void* block = bank_block(&size);
    set_motion_bank_file(kSceneFileBankSlot, kFile65702);
    ASSERT_TRUE(motion_bank_register(kSceneFileBankSlot, block, size));
    g_sequence.flags = c.flags;
    list({{6, {c.p0, 0, 1, 0}}, {5, {}}});
    int f = 0;
    while (g_event_scenes.step != 3 && f++ < 400) frame();
    ASSERT_EQ(g_event_scenes.step, 3);
    EXPECT_TRUE(g_sequence.flags & seqflag::kFiguresMove) << "the lines not yet shown walk too";
    std::vector<int> shots{g_event_scenes.shot_number};
    std::size_t ended = 0;
    for (f = 0; f < 6000 && g_event_scenes.step == 3; ++f) {
      // The next scene loads for as long as the case says.
      const bool loading = ended < c.loading.size() && c.loading[ended];
      if (loading) g_scene_preload.flags &= static_cast<std::uint8_t>(~kPreloadNothingWanted);
      else g_scene_preload.flags |= kPreloadNothingWanted;
      const std::uint32_t before = g_sequence.scene_frames;
      advance_scene();
      run_event_scene();
      drive_scene_camera();
      draw_screen_fade();
      if (g_event_scenes.step == 3 && g_sequence.scene_frames == 0) shots.push_back(g_event_scenes.shot_number);
      if (g_sequence.scene_frames + 1 < before) ++ended;
    }
    EXPECT_EQ(g_event_scenes.step, 4) << "it fades out";
    EXPECT_EQ(shots, c.shots);
    EXPECT_EQ(g_sequence.params[0], c.p0_after);
  }
}

TEST_F(Preload, ASkipOnePressDoesNotEndTheWalkOutButASkipAllDoes) {
  std::uint32_t size = 0;
  void* block = bank_block(&size);
  set_motion_bank_file(kSceneFileBankSlot, kFile65702);
  ASSERT_TRUE(motion_bank_register(kSceneFileBankSlot, block, size));
  list({{6, {27, 0, 1, 0}}, {5, {}}});
  int f = 0;
  while (g_event_scenes.step != 3 && f++ < 400) frame();
  ASSERT_EQ(g_event_scenes.step, 3);
  g_pad_library.states[0].pressed = 0x4000;
  frame();
  g_pad_library.states[0].pressed = 0;
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(g_event_scenes.step, 3) << "the shot runs on";
  EXPECT_FALSE(g_sequence.flags & seqflag::kSkipScene) << "the press is dropped";
  EXPECT_GT(g_sequence.scene_frames, 30u);
  g_pad_library.states[0].pressed = 0x8;
  frame();
  g_pad_library.states[0].pressed = 0;
  EXPECT_EQ(g_event_scenes.step, 4) << "skip-all fades it out";
  for (int i = 0; i < 400 && g_sequence.scene_mask; ++i) frame();
  EXPECT_EQ(g_sequence.scene_mask, 0u);
  EXPECT_FALSE(g_sequence.flags & seqflag::kFiguresMove) << "figures left unseen stop";
}

TEST_F(Preload, AStagedMotionFileIsCommittedAtTheGateAndTheScenePlaysThrough) {
  // Scene 12 (four seconds, logic interval 1) plays file 65707, staged in
  // bank slot 6 as the preloader's read leaves it; at both rates.
  for (int fps : {60, 50}) {
    SCOPED_TRACE(fps);
    SetUp();
    g_sim_rate.sim_fps = static_cast<std::uint8_t>(fps);
    std::uint32_t size = 0;
    void* block = bank_block(&size);
    MotionBankSlot& staged = g_motion_banks.slots[kSceneStagingBankSlot];
    staged.file = kFile65707;
    staged.data = block;
    staged.size = size;
    g_scene_preload.bank6_file = kFile65707;
    list({{12, {}}});
    int f = 0;
    while (g_event_scenes.step < 1 && f++ < 100) frame();
    ASSERT_EQ(motion_bank_file(kSceneFileBankSlot), kFile65707) << "committed into bank slot 5";
    EXPECT_EQ(g_scene_preload.bank6_file, 0u);
    EXPECT_EQ(motion_bank_loaded(kSceneStagingBankSlot), 0);
    EXPECT_NE(motion_record(kFirstSceneMotion), nullptr);
    EXPECT_LT(f, 12) << "no wait beyond the one-kind-a-frame preload";
    // Played through: the running step lasts its time, then it leaves.
    while (g_event_scenes.step != 3 && f++ < 2000) frame();
    int running = 0;
    while (g_event_scenes.step == 3 && running < 2000) frame(), ++running;
    EXPECT_EQ(g_sequence.scene_frames, static_cast<std::uint32_t>(4 * fps - 12));
    for (int i = 0; i < 2000 && g_sequence.scene_mask; ++i) frame();
    EXPECT_EQ(g_sequence.scene_mask, 0u);
    EXPECT_EQ(g_event_scenes.scenes_skipped, 0);
  }
  // A sequence that ends with the next scene's file still staged (a
  // skip-all) lets it go.
  std::uint32_t size = 0;
  MotionBankSlot& staged = g_motion_banks.slots[kSceneStagingBankSlot];
  staged.file = kFile65702;
  staged.data = bank_block(&size);
  staged.size = size;
  g_scene_preload.bank6_file = kFile65702;
  release_scene_preload();
  EXPECT_EQ(motion_bank_loaded(kSceneStagingBankSlot), 0);
  EXPECT_EQ(g_scene_preload.bank6_file, 0u);
}

// A scene model block as the prop set's load leaves it in resource slot 1:
// one part, a generated head mesh.
void install_prop_model_block() {
  static const std::vector<std::uint8_t> mesh = writers::write_mesh_data(writers::make_humanoid_head());
  writers::RelocatableBlockWriter parts(1);
  parts.set_entry(0, parts.add_data(mesh.data(), mesh.size(), 16));
  writers::RelocatableBlockWriter none(0);
  writers::RelocatableBlockWriter outer(2);
  int n = 0;
  for (const auto& nested : {parts.finish(), none.finish()}) {
    std::vector<std::uint8_t> sub(kSubBlockHeader, 0);
    sub.insert(sub.end(), nested.begin(), nested.end());
    outer.set_entry(n++, outer.add_data(sub.data(), sub.size(), 16));
  }
  const std::vector<std::uint8_t> bytes = outer.finish();
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(resource_model_fixup(1, block, static_cast<std::uint32_t>(bytes.size())));
  g_resource_slots.slots[1].block = block;
  g_resource_slots.slots[1].block_size = static_cast<std::uint32_t>(bytes.size());
}

TEST_F(Preload, ThePropRowsAreStagedPlacedAndClearedWithTheirScene) {
  // Scene 5 (the prop rows, set 30): the set's model loaded into resource
  // slot 1 before the scene.
  reset_resource_slots();
  reset_model_lists();
  reset_main_scene_props();
  install_prop_model_block();
  g_scene_preload.loaded_props = 30;
  list({{5, {}}});
  int f = 0;
  while (g_event_scenes.step < 1 && f++ < 100) frame();
  // Committed: the set is current, its props made and hidden.
  EXPECT_EQ(g_scene_preload.current_props, 30u);
  EXPECT_NE(g_resource_slots.slots[0].block, nullptr) << "the loaded set moved to slot 0";
  for (int i = 0; i < kPropRowProps; ++i) {
    const ScenePropSlot& slot = g_main_scene_props.slots[i];
    ASSERT_NE(slot.model, nullptr) << i;
    EXPECT_EQ(slot.model->enabled, 0) << "hidden until placed";
  }
  EXPECT_EQ(g_main_scene_props.slots[kPropRowProps].model, nullptr) << "eight props only";
  // Placed at the set-up: two rows of four, 88 apart, the back row lower
  // and behind.
  frame();
  for (int i = 0; i < kPropRowProps; ++i) {
    const ScenePropSlot& slot = g_main_scene_props.slots[i];
    EXPECT_EQ(slot.model->enabled, 1) << i;
    EXPECT_FLOAT_EQ(slot.position[0], 88.0f * static_cast<float>(i % 4)) << i;
    EXPECT_FLOAT_EQ(slot.position[1], i < 4 ? 2000.0f : 1900.0f) << i;
    EXPECT_FLOAT_EQ(slot.position[2], i < 4 ? 0.0f : -150.0f) << i;
    EXPECT_FLOAT_EQ(slot.matrix.m[3][0], slot.position[0]) << i;
  }
  // Released with the scene: no prop model left, the set's slots empty.
  for (int i = 0; i < 2000 && g_sequence.scene_mask; ++i) frame();
  EXPECT_EQ(g_sequence.scene_mask, 0u);
  for (int i = 0; i < kMainScenePropSlots; ++i) EXPECT_EQ(g_main_scene_props.slots[i].model, nullptr) << i;
  EXPECT_EQ(g_resource_slots.slots[0].block, nullptr);
  EXPECT_EQ(g_resource_slots.slots[1].block, nullptr);
  EXPECT_EQ(g_scene_preload.current_props, 0u);
  EXPECT_EQ(g_model_draw.lists[1], nullptr) << "no instance left in the draw list";
}

TEST(ScenePropPlacement, FiguresAndParentsTurnAndMoveTheProp) {
  // Without a model the prop's own records still follow the placement.
  ScenePropSlot slot;
  plat::D3DXMatrixIdentity(&slot.base);
  const float placement[8] = {10.0f, 20.0f, 30.0f, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f};
  // On a figure at pitch (100, -50, 200) facing 0: x mirrored and scaled.
  const ScenePropFigure figure{100.0f, -50.0f, 200.0f, 0};
  place_scene_prop(&slot, placement, &figure, nullptr);
  EXPECT_EQ(slot.place_step, 1);
  EXPECT_FLOAT_EQ(slot.position[0], 10.0f - 20.0f);
  EXPECT_FLOAT_EQ(slot.position[1], 20.0f - 10.0f);
  EXPECT_FLOAT_EQ(slot.position[2], 30.0f + 40.0f);
  // Turned by the yaw less a quarter turn: about y by 0.5 - pi / 2.
  const float yaw = 0.5f - kHalfPi;
  EXPECT_NEAR(slot.matrix.m[0][0], std::cos(yaw), 1e-5f);
  EXPECT_NEAR(slot.matrix.m[2][0], std::sin(yaw), 1e-5f);
  // Relative to a parent placement: positions add, yaws add and wrap.
  const float parent[8] = {1.0f, 2.0f, 3.0f, 1.0f, 0.0f, 3.0f, 0.0f, 1.0f};
  place_scene_prop(&slot, placement, &figure, parent);
  EXPECT_FLOAT_EQ(slot.position[0], 11.0f);
  EXPECT_FLOAT_EQ(slot.position[2], 33.0f);
  EXPECT_NEAR(slot.matrix.m[0][0], std::cos(wrap_prop_angle(3.5f)), 1e-5f);
  EXPECT_NEAR(wrap_prop_angle(3.5f), 3.5f - kTwoPi, 1e-5f);
  EXPECT_NEAR(wrap_prop_angle(-0.25f), -0.25f, 1e-6f);
}

}  // namespace

namespace {

// The walk-out asks for the three scene officials (p1 bits 0 and 1), but
// their bodies cannot be read (no data folder): the preloader gives the
// kind up after its bounded wait, the three are dropped with their models,
// and the walk-out is set up with the referee alone.
TEST_F(Preload, OfficialsWhoseBodiesCannotBeReadAreLeftOut) {
  list({{6, {27, 3, 1, 0}}, {5, {}}});
  advance_scene();
  ASSERT_TRUE(scene_resource_bits(false) & scenekind::kOfficials);
  int f = 0;
  for (; f < 3000 && g_event_scenes.step < 2; ++f) frame();
  ASSERT_GE(g_event_scenes.step, 2) << "the walk-out was never set up";
  EXPECT_TRUE(g_scene_preload.failed & scenekind::kOfficials);
  EXPECT_FALSE(scene_officials_built());
  for (int n = 0; n < kSceneOfficials; ++n) {
    EXPECT_EQ(charmodel_of(kSceneScriptModelBase + n), nullptr) << n;
    EXPECT_EQ(situation_script_entry(n)->open, 0) << n;
    EXPECT_EQ(g_scene_officials.officials[n].active, 0) << n;
  }
}

}  // namespace
