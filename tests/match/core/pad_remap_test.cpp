/*
 * Checks how a pad word's bits are moved by a controller's assignments, and how a controller row
 * is tied to the figure it drives. The remap tests start from the identity config and overwrite
 * single entries, first in a local config and then through one controller's stored options. The
 * binding tests work on global tables, so the fixture rebuilds those before each test; a test then
 * fills a row, binds it and reads back the ids written there.
 */
#include "match/core/pad_remap.h"

#include <gtest/gtest.h>

#include "frontend/controller_config.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"

namespace {

TEST(PadRemap, IdentityAssignmentKeepsEveryWord) {
  PadConfig config;
  reset_pad_config(&config);
  EXPECT_EQ(config.bytes[0], 1);
  EXPECT_EQ(config.bytes[15], 8);
  EXPECT_EQ(config.bytes[30], 19);
  // Two entries cover bit 8, so 0x00000F00 would lose that bit if the entries were combined with
  // XOR instead of OR.
  for (std::uint32_t bits : {0u, 0xFFFFFFFFu, 0x00000F00u, 0x000F0000u, 0x12345678u, 0x80000001u})
    EXPECT_EQ(remap_pad_bits(&config, bits), bits) << std::hex << bits;
  EXPECT_EQ(remap_pad_bits(nullptr, 0xABCDu), 0xABCDu);
}

TEST(PadRemap, AssignmentsMoveBitsAndBothEntriesOfABitCount) {
  PadConfig config;
  reset_pad_config(&config);
  config.bytes[15 + 0] = 12;
  // Entry 8 still maps bit 8 to itself.
  EXPECT_EQ(remap_pad_bits(&config, 1u << 8), (1u << 12) | (1u << 8));
  // With entries 0 and 8 both at 12 nothing writes bit 8 any more, so the result goes from 0x1100
  // to 0x1000.
  config.bytes[15 + 8] = 12;
  EXPECT_EQ(remap_pad_bits(&config, 1u << 8), 1u << 12);
  // Bits outside 8..19 pass untouched; a stored number outside 8..19 is no
  // shift count: the entry keeps its own bit.
  config.bytes[15 + 12] = 32 + 2;
  config.bytes[15 + 13] = 4;
  config.bytes[15 + 14] = 255;
  const std::uint32_t word = (1u << 16) | (1u << 17) | (1u << 18) | (1u << 21) | 1u;
  EXPECT_EQ(remap_pad_bits(&config, word), word);
  *controller_options(3) = config;
  EXPECT_EQ(remap_controller_bits(3, 1u << 8), 1u << 12);
  EXPECT_EQ(remap_controller_bits(9, 1u << 8), 1u << 8);
}

class ControllerBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_controller_slots = ControllerSlotTable{};
    reset_match_players();
    reset_motion_players();
    // Figures are laid out as slot = team * 12 + squad slot: slot 15 is team 1, squad slot 3, with
    // motion record 15.
    for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
      MatchPlayer& p = player_slot_record(slot);
      p.id = static_cast<std::uint8_t>(slot);
      p.motion_slot = static_cast<std::uint8_t>(slot);
      motion_player_of(p)->active = 1;
      p.team = slot <= 11 ? 0 : 1;
      p.squad_slot = static_cast<std::uint8_t>(slot % 12);
    }
    g_match_frame.period_parity = 0;
  }
  ControllerSlot& row(int controller, int team, int squad) {
    ControllerSlot& r = g_controller_slots.rows[controller];
    r.controller_index = static_cast<std::uint8_t>(controller);
    r.team_index = static_cast<std::uint8_t>(team);
    r.squad_slot = static_cast<std::uint8_t>(squad);
    return r;
  }
};

TEST_F(ControllerBindingTest, BindsTheFirstMatchingActiveFigureAndSetsTheFirstId) {
  struct Case {
    int team, squad, parity;
    int driven, first;
  };
  // Parity flips only the first id: team 0 gets 1 at parity 0 and 12 at parity 1, while the driven
  // figure stays 5.
  const Case cases[] = {{0, 5, 0, 5, 1}, {1, 3, 0, 15, 12}, {0, 5, 1, 5, 12}, {1, 3, 1, 15, 1}};
  for (const Case& c : cases) {
    g_match_frame.period_parity = static_cast<std::uint8_t>(c.parity);
    ControllerSlot& r = row(0, c.team, c.squad);
    EXPECT_EQ(bind_controller_slot(0), 1);
    EXPECT_EQ(r.driven_player_id, c.driven);
    EXPECT_EQ(r.first_player_id, c.first);
  }
}

TEST_F(ControllerBindingTest, InactiveFiguresUnbindAndIdleRowsStayAsTheyAre) {
  ControllerSlot& r = row(1, 0, 7);
  // This bind has to succeed, or the 255s below could be just the row's default.
  ASSERT_EQ(bind_controller_slot(1), 1);
  g_motion_players.players[7].active = 0;  // substituted off
  EXPECT_EQ(bind_controller_slot(1), 0);
  EXPECT_EQ(r.driven_player_id, 255);
  EXPECT_EQ(r.first_player_id, 255);

  ControllerSlot& disabled = row(2, 0, 4);
  // The 9 is a marker: a disabled row returns 0 like a failed bind, but its ids are not
  // overwritten with 255.
  disabled.driven_player_id = 9;
  disabled.disabled = 1;
  EXPECT_EQ(bind_controller_slot(2), 0);
  EXPECT_EQ(disabled.driven_player_id, 9);
  ControllerSlot& none = row(3, 0, 4);
  none.controller_index = kNoControllerIndex;
  none.driven_player_id = 6;
  bind_all_controller_slots();
  EXPECT_EQ(none.driven_player_id, 6);
  EXPECT_EQ(g_controller_slots.rows[0].driven_player_id, 255);  // no controller: untouched default
  unbind_controller_slot(3);
  EXPECT_EQ(none.driven_player_id, 255);
  EXPECT_EQ(none.first_player_id, 255);
}

}  // namespace
