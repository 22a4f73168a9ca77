// The team settings screen's data: its text bank (language bank 10: the
// side menus, the position codes, the notices and the questions) and its
// texture pack (language text key 83: the background picture, the screen's
// cell sheet and the position icons).
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"

namespace writers {

inline constexpr FileId kTeamSettingsTextBankFile = 0x3005d;  // language bank 10
inline constexpr FileId kTeamSettingsPackFile = 0x30064;      // language text key 83
inline constexpr std::uint32_t kTeamSettingsBackground = 20159;
inline constexpr std::uint32_t kTeamSettingsSheet = 20158;
inline constexpr std::uint32_t kTeamSettingsIcons = 20001;

// The screen's cell sheet (RGBA): white, so marks take their vertex
// colour, with the pitch picture of the formation board and the position
// editor in the cell (1, 1, 262, 169), the two frame pictures, the run
// direction arrows (the selector's at v 240, the board's at v 212), the
// mentality bars at u 470, the status icons (u 104..230, v 207..253), the
// controller button glyphs (u 423..508, v 0..125), the memory grid's
// command icons (u 264..377, v 0..14), the board's number icon (u 384..397,
// v 1..14), the radar chart's half ground
// (u 264..310, v 97..203) and its axis icons (u 234..261, v 172..255).
inline constexpr int kTeamSettingsSheetWidth = 512, kTeamSettingsSheetHeight = 256;
inline constexpr int kPitchCell[4] = {1, 1, 262, 169};
// The plain and the shaded frame, each three 8 x 8 cells a side.
inline constexpr int kFrameCell[2] = {464, 100}, kShadedFrameCell[2] = {487, 199};
// The player card's radar chart: the left half of its hexagonal ground
// (the card draws it twice, the second mirrored) and the six axis icons
// below one another.
inline constexpr int kRadarHalfCell[4] = {264, 97, 47, 107};
inline constexpr int kRadarAxisCell[4] = {234, 172, 28, 14};
// The button glyphs by set, style and variant (u, v, w, h), and set 1's
// three shoulder keys by style.
inline constexpr int kButtonGlyphCells[2][2][4][4] = {
    {{{462, 48, 30, 16}, {462, 32, 30, 16}, {462, 0, 30, 16}, {462, 16, 30, 16}},
     {{500, 48, 9, 16}, {500, 32, 9, 16}, {500, 0, 9, 16}, {500, 16, 9, 16}}},
    {{{423, 65, 38, 16}, {423, 1, 38, 16}, {423, 17, 38, 16}, {423, 33, 38, 16}},
     {{491, 100, 18, 8}, {491, 64, 18, 8}, {491, 73, 18, 8}, {491, 82, 18, 8}}}};
inline constexpr int kShoulderGlyphCells[2][3][4] = {{{423, 97, 38, 16}, {423, 49, 38, 16}, {423, 81, 38, 16}},
                                                     {{491, 118, 18, 8}, {491, 91, 18, 8}, {491, 109, 18, 8}}};
// The memory grid's five command icons (22 x 15 each, in a row): two
// blanks for the commands never offered, taking over the other side's
// slots, swapping the two sides' slots, clearing every slot.
inline constexpr int kCommandIconCells[5][2] = {{264, 0}, {287, 0}, {310, 0}, {333, 0}, {356, 0}};
inline constexpr int kCommandIconSize[2] = {22, 15};
// The formation board's number label icon: a shirt, 14 x 14.
inline constexpr int kNumberIconCell[4] = {384, 1, 14, 14};
std::vector<std::uint8_t> demo_team_settings_sheet();

std::vector<std::uint8_t> demo_team_settings_text_bank(const DemoContext&);
std::vector<std::uint8_t> demo_team_settings_pack(const DemoContext&);

}  // namespace writers
