// The result screens' layout file and text bank: the file numbers, the
// sets (one per node of the screens) and the numbers of the text parts the
// screens fill. The generator writes the file to these numbers.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kResultLayoutFile = 0x10205;
// Text bank 13 of the language table.
inline constexpr int kResultTextBank = 13;

// The draw layer of the screens' own sprites (the in-match interface's).
inline constexpr int kResultDrawLayer = 3;

// The result screens' texture pack (language text key 107) and its sheet:
// the best player's badge.
inline constexpr int kResultPackKey = 107;
inline constexpr std::uint32_t kResultSheetTexture = 20326;
inline constexpr std::int16_t kBestPlayerBadge[4] = {1, 169, 36, 19};  // u, v, w, h

// Sets of the layout.
inline constexpr int kResultBoardSet = 0;
inline constexpr int kResultMenuSet = 1;
inline constexpr int kResultCursorSet = 2;
inline constexpr int kResultPageSet = 3;
inline constexpr int kResultMessageSet = 4;
inline constexpr int kResultSets = 5;

// Board: the two scores and names, the title, five period rows of two
// goals each and their labels.
inline constexpr int kBoardScorePart = 0;      // + side
inline constexpr int kBoardNamePart = 2;       // + side
inline constexpr int kBoardTitlePart = 8;
inline constexpr int kBoardPeriodPart = 9;     // + 2 x row + side
inline constexpr int kBoardPeriodLabelPart = 19;  // + row
inline constexpr int kBoardPeriodRows = 5;
// The board's box shapes, its animations by the periods shown: two halves;
// two halves and a shoot-out; four periods; four periods and a shoot-out.
inline constexpr int kBoardShapeHalves = 0;
inline constexpr int kBoardShapeHalvesShootout = 1;
inline constexpr int kBoardShapePeriods = 2;
inline constexpr int kBoardShapePeriodsShootout = 3;
inline constexpr int kBoardShapes = 4;
// The two emblems' squares (parts without text).
inline constexpr int kBoardEmblemPart = 4;     // + side
// Menu: three entries, one line apart; the cursor bar moves by the pitch.
inline constexpr int kMenuEntryPart = 24;      // + entry
inline constexpr int kMenuEntries = 4;
inline constexpr float kMenuLinePitch = 28.0f;
// The board's rows (parts without text): row 0 the menu's plate, row 1 the
// cursor bar's line, one pitch high (the bar goes down by its height for
// each entry), row 2 the board.
inline constexpr int kMenuPlatePart = 36;
inline constexpr int kMenuLinePart = 37;
inline constexpr int kBoardPlatePart = 38;
// Page: a header, a help line and a grid of lines x columns.
inline constexpr int kPageHeaderPart = 30;
inline constexpr int kPageHelpPart = 31;
inline constexpr int kPageGridPart = 100;      // + line x columns + column
inline constexpr int kPageLines = 14;
inline constexpr int kPageColumns = 5;
// The pitch pictures under the heat cells (parts without text): the
// possession page's, under its rows, and the player detail's, beside his
// statistics.
inline constexpr int kPagePitchPart = 32;
inline constexpr int kDetailPitchPart = 33;
// The goals page's picture of the attacked half, under the goal's details.
inline constexpr int kGoalPitchPart = 34;
// The ratings' comment box, under the rows.
inline constexpr int kCommentPart = 35;
// The result menu's hint in the button help bar: the confirm button's key
// and its text (system bank).
inline constexpr std::int32_t kResultMenuMessageKey = 5;
inline constexpr std::uint32_t kResultMenuMessage = 0x6C0024;
// The back button's hint of the statistics pages and the player detail.
inline constexpr std::int32_t kResultBackMessageKey = 6;
inline constexpr std::uint32_t kResultBackMessage = 0x6C0029;
// The player detail's statistic list: the captions of its items, in the
// list's order, from this text id on (bank 13); the items of a field player
// and of a goalkeeper, whose saves follow.
inline constexpr std::uint32_t kDetailCaptionFirst = 0x3B0050;
inline constexpr int kDetailFieldItems = 32;
inline constexpr int kDetailStatisticItems = 44;
// Message window: the message and the caption under it.
inline constexpr int kMessageTextPart = 40;
inline constexpr int kMessageCaptionPart = 41;

constexpr int page_grid_part(int line, int column) { return kPageGridPart + line * kPageColumns + column; }
