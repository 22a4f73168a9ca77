// Texts of the competition screens and the text entry: the settings rows'
// captions and values, the competition names, the set-up's lines and help,
// and the on-screen keyboard's tabs, buttons and phrases.
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/layouts.h"
#include "writers/demo_manifest.h"

namespace writers {

struct CompetitionText {
  std::uint16_t table, entry;
  const char* text;
};

// The texts of the menu-text bank's tables (0x66, 0x6A, 0xC8, 0xCA, 0x12C)
// and of the guides' table 0x6C of the system texts.
const std::vector<CompetitionText>& competition_menu_texts();
// The texts of the front-end bank's table 2.
const std::vector<CompetitionText>& competition_front_texts();
// The on-screen keyboard's tabs, buttons, guide and phrases (tables 0x1F6
// and 0x206), which text bank 25 carries.
const std::vector<CompetitionText>& text_entry_texts();
std::vector<std::uint8_t> demo_text_bank_25(const DemoContext&);

// The on-screen keyboard's layout file (0x10300): nine sets, each one frame.
// 0 the background, 1..4 the cursor frame's sizes (tab, function button,
// phrase row, key), 5 the key cells with an anchor per cell, 6 the text
// field's frame with the text's part, 7 the legend, 8 the positions of the
// places. Anchors of sets 0..7 stand relative to the grid's (or the text
// field's) origin; the positions are screen points (centred: the grid in the lower half).
namespace text_entry_layout {
constexpr std::uint32_t kFile = 0x10300;
constexpr int kLayoutSets = 9;
constexpr int kSetBackground = 0, kSetKeys = 5, kSetField = 6, kSetLegend = 7, kSetPositions = 8;
constexpr int kGridRows = 5, kKeyColumns = 15;
constexpr std::int16_t kTabAnchor = 100, kFunctionAnchor = 200, kFieldTextPart = 96;
constexpr int kPlaces = 11, kFieldPositions = 12;
constexpr float kTabWidth = 64, kCellWidth = 20, kCellHeight = 22, kFunctionGap = 8, kFunctionWidth = 60;
constexpr float kGridX = -216, kGridY = 70, kFieldAbove = 30;
constexpr float kFieldTextX = 36, kFieldTextY = 4, kFieldWidth = 300, kFieldHeight = 24;
}  // namespace text_entry_layout
LayoutData text_entry_layout_data();
std::vector<std::uint8_t> demo_text_entry_layout(const DemoContext&);
// The on-screen keyboard's texture pack (language text key 243): the key
// cap its layout draws every key cell and function button with.
namespace text_entry_layout {
constexpr std::uint32_t kPackFile = 0x30104;
constexpr std::uint32_t kKeyCapTexture = 20330;
constexpr int kKeyCapSide = 32;
}  // namespace text_entry_layout
std::vector<std::uint8_t> demo_text_entry_pack(const DemoContext&);

// The competition set-up screen's layout (entry 10 of each language's menu
// bundle; the languages differ in no text here, so every bundle carries the
// same file). Each set is one frame. Set 0 (the screen's frame item) holds
// the places of the information line (part 0), the team information panel
// (part 1, part 3 with more than 16 teams in halves), the grid for more
// than 16 teams (part 2) and the emblem box (part 4). Set 15 holds the
// pointer frame's places: round the grid (24; 27 and 28 with more than 16
// teams) and round the table (25; 26 with more than 16 teams). Set 16 holds
// the confirm and users rows. Sets 17..24
// are the owner markers of users 1..8, a badge each in its own colour.
// Screen points are centred console units.
namespace setup_layout {
constexpr int kBundleEntry = 10;
constexpr int kFrameSet = 0, kPointerSet = 15, kRowsSet = 16, kFirstMarkerSet = 17, kMarkerSets = 8, kSets = 25;
// Set 16: the confirm row (place 29, caption text part 3) and the users
// row (place 30, caption text part 4) under the table.
constexpr float kConfirmRowRect[4] = {8, 178, 240, 18};
constexpr float kUsersRowRect[4] = {8, 199, 240, 18};
constexpr std::uint32_t kConfirmRowText = 0x6C0050, kUsersRowText = 0x6C0051;
constexpr float kGridRect[4] = {-255, -164, 258, 252};
// The information line starts beside the emblem box, above the grid.
constexpr float kEmblemBoxRect[4] = {-236, -178, 16, 16};
constexpr float kInfoRect[4] = {-216, -176, 228, 14};
constexpr float kTableRect[4] = {2, -172, 254, 346};
constexpr float kPanelAt[2] = {-96, 120};
constexpr std::int16_t kPanelDepth = 1960;
constexpr float kMarkerSide = 10;
// The table's items. Each holds a place per slot: the slot's part where the
// emblem stands (its size the emblem's) and the marker part where its
// owner's badge stands (the placement table's part tables); a key
// per total (the item plays the key of its competition's total). Kind 2
// (two columns of ten): set 8 the emblems, set 7 the name labels' places
// (32 + the emblem slot), set 2's part 5 and set 3's part 6 the first
// slot's frame and the steps between columns and rows. Kind 1 (eight
// groups of four): set 10 the emblems (key (total - 8) / 4), set 9 the
// frame item with the region picture's place (part 7); sets 11, 12 and 13
// draw nothing. Kind 0 with 16 teams or fewer: set 26 (key = total), the
// region picture at its part 7.
constexpr int kPhaseOriginSet = 2, kPhaseStepSet = 3, kColumnNamesSet = 7, kColumnTableSet = 8;
constexpr int kGroupFrameSet = 9, kGroupTableSet = 10, kHalvesTableSet = 26, kTableSets = 27;
constexpr int kRegionPart = 7;
constexpr int kPhaseOriginPart = 5, kPhaseStepPart = 6;
constexpr float kTableX[2] = {8, 132}, kTableTop = -168, kTableHeight = 340, kColumnWidth = 120;
constexpr float kRegionRect[4] = {-254, 124, 64, 32};
// Kind 0 with more than 16 teams: the second layout, a file per total
// (0x10231 + total - 17). Set 0 the frame item with the place of team i's
// name item at the slot part of team i, 14 units above where the name item
// stands, and the region picture's place (part 7); set 1 the name item:
// part 0 the emblem, the wide marker part the owner's badge, part 2 the
// name label.
constexpr std::uint32_t kWideLayoutFirst = 0x10231;
constexpr int kWideFirstTotal = 17, kWideLastTotal = 32;
constexpr int kWideFrameSet = 0, kWideNameSet = 1;
constexpr int kWideEmblemPart = 0, kWideNamePart = 2;
constexpr float kWideNameDrop = 14;
}  // namespace setup_layout
LayoutData competition_setup_layout_data();
LayoutData competition_wide_table_layout_data(int total);
// The second layouts' files, one per total of 17..32.
std::vector<DemoFileRow> competition_wide_table_layout_rows();
// Where the table's slot (group, row) of a kind and total stands: x, y and
// the emblem's side. The first half of the groups stands in the left
// column, the rest in the right, one row under the other.
void setup_slot_place(int kind, int total, int group, int row, float out[3]);

}  // namespace writers
