// Which pads may skip a scene about a player, and which press skips it.
#include <gtest/gtest.h>

#include <cstdint>

#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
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

}  // namespace
