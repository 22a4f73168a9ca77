// Texts of the competition screens and the text entry: the settings rows'
// captions and values, the competition names, the set-up's lines and help,
// and the on-screen keyboard's tabs, buttons and phrases.
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

struct CompetitionText {
  std::uint16_t table, entry;
  const char* text;
};

// The texts of the menu-text bank's tables (0x66, 0x6A, 0xC8, 0xCA, 0x12C,
// 0x1F6, 0x206) and of the guides' table 0x6C of the system texts.
const std::vector<CompetitionText>& competition_menu_texts();
// The texts of the front-end bank's table 2.
const std::vector<CompetitionText>& competition_front_texts();

}  // namespace writers
