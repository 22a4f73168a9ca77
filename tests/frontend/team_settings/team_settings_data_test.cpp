// The generated data the team settings screen reads: its texture pack is a
// valid pack, its text bank holds every entry of the side menus and the
// notices, and the fixed-figure snapshot decides when the hand-off runs.
#include <gtest/gtest.h>

#include <vector>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "frontend/figure_handoff.h"
#include "frontend/side_select.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "writers/demo_team_settings.h"
#include "ts_fixture.h"

namespace {

class TeamSettingsData : public tstest::TeamSettingsWorld {
 public:
  void SetUp() override {
    TeamSettingsWorld::SetUp();
    init_memory_areas();
    switch_current_area(1);
  }
};

TEST_F(TeamSettingsData, ThePackUnpacksToAValidTexturePack) {
  const std::vector<std::uint8_t> block = writers::demo_team_settings_pack(writers::DemoContext{});
  const std::uint32_t size = packed_block_output_size(block.data(), block.size());
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> pack(size);
  BlockError e;
  ASSERT_NE(unpack_block_into(block.data(), block.size(), pack.data(), pack.size(), &e), nullptr) << block_error_text(e);
  const char* error = nullptr;
  EXPECT_TRUE(check_texture_pack(pack.data(), pack.size(), &error)) << (error ? error : "");
}

TEST_F(TeamSettingsData, TheBankHoldsTheMenusAndTheNotices) {
  std::vector<std::uint8_t> bytes = writers::demo_team_settings_text_bank(writers::DemoContext{});
  TextBank* bank = text_bank_loaded(writers::kTeamSettingsTextBankFile, bytes.data(), bytes.size(), 1);
  ASSERT_NE(bank, nullptr);
  for (std::uint32_t item : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 13u, 25u, 26u, 34u})
    EXPECT_NE(text_of_entry(bank, 0x3c0000 + item), nullptr) << "menu item " << item;
  for (std::uint32_t code = 0; code < 17; ++code) EXPECT_NE(text_of_entry(bank, 0x3e0000 + code), nullptr) << code;
  for (std::uint32_t id : {0x3f0011u, 0x3f0012u, 0x3f0013u, 0x3f0014u, 0x10c0005u, 0x10c0006u})
    EXPECT_NE(text_of_entry(bank, id), nullptr) << std::hex << id;
  unload_all_text_banks();
}

TEST(FigureHandoff, OnlyANewFixedFigureRunsTheHandOff) {
  reset_side_select();
  reset_figure_handoff();
  PadSideRecord* r = g_side_select.records;
  r[0].side_position = -1;
  r[0].control_option = 0;  // already fixed when the screen opened
  snapshot_figure_modes();
  note_figure_mode_change();
  EXPECT_EQ(figure_mode_changed(), 0) << "a fixed figure whose side did not change";
  r[1].side_position = 1;
  r[1].control_option = 0;
  note_figure_mode_change();
  EXPECT_EQ(figure_mode_changed(), 1);
  EXPECT_EQ(figure_mode_changed(), 0) << "the flag is taken once";
  find_fixed_figures();
  EXPECT_EQ(fixed_figure_present(), 1);
  clear_fixed_figure_present();
  EXPECT_EQ(fixed_figure_present(), 0);
  reset_side_select();
}

}  // namespace
