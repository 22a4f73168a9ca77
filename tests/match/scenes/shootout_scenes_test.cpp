// Which pads may skip a scene about a player, and which press skips it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "filesys/load_queue.h"
#include "filesys/load_queue_local.h"
#include "filesys/resource_slots.h"
#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "support/stuck_loads.h"
#include "match/core/shootout.h"
#include "match/motion/match_pad_records.h"
#include "match/scenes/scene_props.h"
#include "match/scenes/shootout_scenes.h"

namespace {

void set_row(int row, std::uint8_t pad, std::uint8_t team, std::uint8_t driven) {
  ControllerSlot& r = g_controller_slots.rows[row];
  r.controller_index = pad;
  r.team_index = team;
  r.driven_player_id = driven;
}

TEST(SceneSkip, ThePadsOfAPlayerAreHisOwnPadElseHisTeamsElseAll) {
  kvtest::reset_scenario();
  const std::uint8_t team0 = player_by_id(4).team;
  const std::uint8_t team1 = player_by_id(15).team;
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  set_row(0, 2, team0, 7);
  set_row(1, 5, team0, 9);
  set_row(2, 8, team0, 4);  // an assisting row: no pad
  set_row(3, 1, team1, 15);
  const struct {
    const char* name;
    std::uint8_t id;
    std::uint32_t mask;
  } cases[] = {
      {"the pad driving him, alone", 9, 1u << 5},
      {"a team-mate of two pads: both", 4, (1u << 2) | (1u << 5)},
      {"the other team's driven player", 15, 1u << 1},
      {"the referee: nobody's, so every pad", 0, 0xff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene_skip_pads_for_player(c.id);
    EXPECT_EQ(g_scene_skip_pads.pads, c.mask);
  }
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  scene_skip_pads_for_player(4);
  EXPECT_EQ(g_scene_skip_pads.pads, 0xffu) << "no pad at all: every pad";
}

TEST(SceneSkip, OnlyANewPressOfAnAllowedPadSkips) {
  kvtest::reset_scenario();
  g_scene_skip_pads.pads = 1u << 3;
  g_match_pads.records[1].pressed = 0x8;
  EXPECT_EQ(scene_skip_pressed(), 0u) << "pad 1 is not allowed";
  g_match_pads.records[3].held = 0x1000;
  EXPECT_EQ(scene_skip_pressed(), 0u) << "held is not newly pressed";
  g_match_pads.records[3].pressed = 0x1000 | 0x8;
  EXPECT_EQ(scene_skip_pressed(), 0x8u) << "the start button comes first";
  g_match_pads.records[3].pressed = 0x1000;
  EXPECT_EQ(scene_skip_pressed(), 0x1000u);
  g_scene_skip_pads.pads = 0;
  g_match_pads.records[3].pressed = 0;
  EXPECT_EQ(scene_skip_pressed(), 0x8u) << "an empty mask reads as every pad";
  EXPECT_EQ(g_scene_skip_pads.pads, 0xffu);
  scene_skip_pads_all();
  EXPECT_EQ(g_scene_skip_pads.pads, 0xffu);
}

// The shoot-out's scenes get ready: the props' file goes into resource slot
// 0, then the opening's scene file into slot 2. When neither read ever
// finishes, each wait is given up after its bound, at either rate; the
// release at the end empties the prop slots and resource slots 0 to 3.
TEST(ShootoutScenePrepare, ReadsThePropsThenTheOpeningFileAndGivesUpWaitsAfterTheirBounds) {
  std::optional<kvtest::StuckLoadQueue> stuck;
  FileId ids[40];
  for (int n = 0; n < 40; ++n) ids[n] = static_cast<FileId>(5000 + n);
  for (const int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind ? "50 Hz" : "60 Hz");
    kvtest::reset_scenario(3, fps_kind);
    reset_main_scene_props();
    set_scene_file_ids(ids, 40);
    stuck.emplace(false);
    g_shootout = ShootoutState{};
    EXPECT_EQ(shootout_scene_prepare(), 0);
    EXPECT_EQ(g_resource_slots.slots[0].file_id, ids[32]) << "the props' file";
    int calls = 1;
    while (calls < 2000 && g_resource_slots.slots[2].file_id == 0) {
      EXPECT_EQ(shootout_scene_prepare(), 0);
      ++calls;
    }
    EXPECT_EQ(g_resource_slots.slots[2].file_id, ids[33]) << "the opening's scene file";
    // The prop loader's read, its wait, the props made, its end.
    EXPECT_EQ(calls, 1 + kScenePropLoadWaitFrames + 2);
    const int fps = fps_kind ? 50 : 60;
    int waits = 0;
    while (waits < 2000 && shootout_scene_prepare() == 0) ++waits;
    EXPECT_EQ(waits, 4 * fps - 1) << "four seconds, then done";
    EXPECT_EQ(g_shootout.scene_counters[0], 0) << "ready for the next call";
    EXPECT_EQ(g_shootout.load_wait_frames, 0);
    for (int i = 0; i < kShootoutPropSlots; ++i) EXPECT_EQ(shootout_prop_slots()[i].kind, 1) << i;

    shootout_scene_clear();
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(g_resource_slots.slots[slot].file_id, 0u) << slot;
    for (int i = 0; i < kShootoutPropSlots; ++i) EXPECT_EQ(shootout_prop_slots()[i].model, nullptr) << i;
  }
  set_scene_file_ids(nullptr, 0);
}

// Data without the shoot-out's scene files: nothing is read and nothing is
// waited for; the props stay empty.
TEST(ShootoutScenePrepare, WithoutItsFilesItIsReadyAtOnce) {
  kvtest::reset_scenario(3);
  reset_main_scene_props();
  set_scene_file_ids(nullptr, 0);
  g_shootout = ShootoutState{};
  EXPECT_EQ(shootout_scene_prepare(), 0);
  EXPECT_EQ(shootout_scene_prepare(), 1);
  EXPECT_EQ(g_resource_slots.slots[0].file_id, 0u);
  EXPECT_EQ(g_resource_slots.slots[2].file_id, 0u);
  EXPECT_EQ(shootout_prop_slots()[0].model, nullptr);
  EXPECT_EQ(g_main_scene_props.load_step, 0);
  EXPECT_EQ(g_shootout.scene_counters[0], 0);
}

}  // namespace
