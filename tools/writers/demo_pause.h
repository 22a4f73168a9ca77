// The pause menu's data: its layout file (0x10203, every screen of the
// pause drawn from one file, a set per screen), its texture pack (language
// text key 104) and its texts (text bank 12).
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/layouts.h"
#include "writers/demo_manifest.h"
#include "writers/text_bank_writer.h"

namespace writers {

inline constexpr FileId kPauseLayoutFile = 0x10203;
inline constexpr FileId kPausePackFile = 0x30079;  // language text key 104
inline constexpr FileId kPauseTextBankFile = 0x30077;  // language bank 12

// The sets of the pause layout and what they hold.
inline constexpr int kPauseSetBackground = 0;  // anchor 0: the first line
inline constexpr int kPauseSetCursor = 1;      // anchor 1: the first line
inline constexpr int kPauseSetSubFrame = 2;    // anchor 2: the sub-menus' window
inline constexpr int kPauseSetWindow = 4;      // key k: the window for 5 + k entries
inline constexpr int kPauseSetLines = 5;       // text parts 0 title, 1 controller, 2..19 lines
inline constexpr int kPauseSetFrameRate = 14;  // text parts 60 title, 61 value; anchors 37, 38 the arrows
inline constexpr int kPauseSetRowMarker = 15;  // anchor 0: a members row's marker strip
inline constexpr int kPauseSetMembers = 17;    // text parts 0..22 numbers, 23 title, 24 count, 25 caption;
                                               // anchors 0..22 the rows, 26..48 the names' places
inline constexpr int kPauseMembersRows = 23;
inline constexpr int kPauseMembersNamePart = 26;
inline constexpr float kPauseMembersNameX = 28.0f;   // from the row's left edge
inline constexpr float kPauseMembersNameW = 100.0f;  // a name is squeezed to this width
inline constexpr int kPauseSetTakers = 18;     // text parts 0..10 rows, 11..21 marks, 22, 23 captions, 24 foot
inline constexpr int kPauseSetCamera = 19;     // text parts 0..6; anchors 0, 1 the rows
inline constexpr int kPauseSetHelp = 20;       // text parts 0 title, 1..11 headings, 12..22 lines, 23 page
inline constexpr int kPauseSets = 21;
inline constexpr float kPauseLinePitch = 22.0f;
inline constexpr float kPauseFirstLineY = -118.0f;
inline constexpr std::uint32_t kPauseSwatchTexture = 20162;

LayoutData demo_pause_layout_data();
std::vector<std::uint8_t> demo_pause_layout(const DemoContext&);
std::vector<std::uint8_t> demo_pause_pack(const DemoContext&);
// The pause menu's text tables (table 12 also carries the result menu's
// leave and play-again entries; table 56 is the controls help).
std::vector<TextTableSpec> pause_text_tables();
std::vector<std::uint8_t> demo_pause_text_bank(const DemoContext&);

}  // namespace writers
