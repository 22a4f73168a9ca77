// The demo data of the result screens after the final whistle: their
// layout (the scoreboard, the result menu with its cursor bar, the page
// area of the statistics and ratings, the message window) and text bank 13
// with the screens' texts. The texts of tables 10 and 11 the screens share
// with the HUD travel in the HUD's text bank 11 (a table is loaded once,
// from the first bank that carries it).
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/layouts.h"
#include "writers/demo_manifest.h"
#include "writers/text_bank_writer.h"

namespace writers {

LayoutData demo_result_layout_data();
std::vector<std::uint8_t> demo_result_layout(const DemoContext&);
// Text bank 13: tables 12, 59, 103, 105 and 299 of the result screens.
std::vector<TextTableSpec> result_text_tables();
std::vector<std::uint8_t> demo_text_bank_13(const DemoContext&);
// The reselection's texture pack (language text key 108): the page icons
// of its team-select grids.
inline constexpr std::uint32_t kReselectionPackFile = 0x3007D;
std::vector<std::uint8_t> demo_reselection_pack(const DemoContext&);
// The result screens' texture pack (language text key 107): sheet 20326
// with the best player's badge.
inline constexpr std::uint32_t kResultPackFile = 0x3007C;
std::vector<std::uint8_t> demo_result_pack(const DemoContext&);
// The result screens' entries of tables 10 and 11, added to the HUD's.
void add_result_texts(TextTableSpec& table_10, TextTableSpec& table_11);

}  // namespace writers
