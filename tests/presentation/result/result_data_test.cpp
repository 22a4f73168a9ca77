// The generated layout and texts of the result screens fit what the screens
// ask of them: every text part they fill is in its node's frame and inside
// the screen, and every text id they show is in the generated banks.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "presentation/result/result_layout.h"
#include "ui2d/layouts.h"
#include "writers/demo_hud.h"
#include "writers/demo_manifest.h"
#include "writers/demo_pause.h"
#include "writers/demo_result.h"

namespace {

const LayoutTextPart* part_of(const LayoutData& d, int set, int id) {
  const LayoutFrame& f = d.frames[d.sets[static_cast<std::size_t>(set)].keys[0].frame];
  for (const LayoutTextPart& t : f.text_parts)
    if (t.id == id) return &t;
  return nullptr;
}

TEST(ResultLayout, EveryFilledPartSitsOnScreenInItsNode) {
  const std::vector<std::uint8_t> bytes = writers::demo_result_layout(writers::DemoContext{});
  LayoutData d;
  ASSERT_TRUE(parse_layout_file(bytes.data(), bytes.size(), &d));
  ASSERT_EQ(d.sets.size(), static_cast<std::size_t>(kResultSets));
  std::vector<std::pair<int, int>> wanted = {{kResultBoardSet, kBoardTitlePart},
                                             {kResultBoardSet, kBoardPlatePart},
                                             {kResultMenuSet, kMenuPlatePart},
                                             {kResultCursorSet, kMenuLinePart},
                                             {kResultPageSet, kPageHeaderPart},
                                             {kResultPageSet, kPageHelpPart},
                                             {kResultMessageSet, kMessageTextPart},
                                             {kResultMessageSet, kMessageCaptionPart}};
  for (int side = 0; side < 2; ++side) {
    wanted.push_back({kResultBoardSet, kBoardScorePart + side});
    wanted.push_back({kResultBoardSet, kBoardNamePart + side});
    wanted.push_back({kResultBoardSet, kBoardEmblemPart + side});
  }
  for (int r = 0; r < kBoardPeriodRows; ++r) {
    wanted.push_back({kResultBoardSet, kBoardPeriodLabelPart + r});
    for (int side = 0; side < 2; ++side) wanted.push_back({kResultBoardSet, kBoardPeriodPart + 2 * r + side});
  }
  for (int i = 0; i < kMenuEntries; ++i) wanted.push_back({kResultMenuSet, kMenuEntryPart + i});
  for (int l = 0; l < kPageLines; ++l)
    for (int c = 0; c < kPageColumns; ++c) wanted.push_back({kResultPageSet, page_grid_part(l, c)});
  for (const auto& [set, id] : wanted) {
    const LayoutTextPart* t = part_of(d, set, id);
    ASSERT_NE(t, nullptr) << set << ":" << id;
    const float x = t->x / 16.0f, y = t->y / 16.0f, w = t->width / 16.0f, h = t->height / 16.0f;
    EXPECT_GE(x, -256.0f);
    EXPECT_LE(x + w, 256.0f);
    EXPECT_GE(y, -224.0f);
    EXPECT_LE(y + h, 224.0f);
    EXPECT_GE(h, 9.0f) << "too low to read: " << set << ":" << id;
  }
  // The menu's lines do not overlap: the cursor bar moves by their pitch,
  // the height of the menu's line row, from that row's place.
  const LayoutTextPart* line = part_of(d, kResultCursorSet, kMenuLinePart);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->height, static_cast<int>(kMenuLinePitch * 16));
  EXPECT_EQ(line->y + line->height / 2,
            part_of(d, kResultMenuSet, kMenuEntryPart)->y + part_of(d, kResultMenuSet, kMenuEntryPart)->height / 2)
      << "the first line's row is centred on the first entry";
  for (int i = 1; i < kMenuEntries; ++i)
    EXPECT_EQ(part_of(d, kResultMenuSet, kMenuEntryPart + i)->y - part_of(d, kResultMenuSet, kMenuEntryPart + i - 1)->y,
              static_cast<int>(kMenuLinePitch * 16));
}

// The text ids the screens show, from the generated banks that carry them.
TEST(ResultTexts, TheScreensTextsAreInTheBanks) {
  std::set<std::uint32_t> present;
  for (const writers::TextTableSpec& t : writers::result_text_tables())
    for (const auto& e : t.entries) present.insert((static_cast<std::uint32_t>(t.id) << 16) + e.id);
  writers::TextTableSpec ten, eleven;
  writers::add_result_texts(ten, eleven);
  for (const auto& e : ten.entries) present.insert(0xA0000u + e.id);
  for (const auto& e : eleven.entries) present.insert(0xB0000u + e.id);
  // Table 12 travels in the pause menu's bank and table 0x67 in the HUD's.
  for (const writers::TextTableSpec& t : writers::pause_text_tables())
    if (t.id == 12)
      for (const auto& e : t.entries) present.insert(0xC0000u + e.id);
  for (const writers::HudText& h : writers::kHudTexts) present.insert(h.id);
  for (std::uint32_t id : {0xA0045u, 0xA0040u, 0xA0097u, 0xA0098u, 0xA00ADu, 0xA0099u, 0xA0008u, 0xA0000u, 0xA0068u,
                           0xB000Du, 0xB002Eu, 0xC000Fu, 0xC0040u, 0x3B000Bu, 0x3B000Cu, 0x3B0013u, 0x3B0014u,
                           0x3B0015u, 0x3B0020u, 0x3B0021u, 0x670029u, 0x3B001Bu, 0x3B001Cu, 0x12B0001u, 0x12B0009u,
                           0x12B000Au, 0x12B006Au})
    EXPECT_TRUE(present.count(id)) << std::hex << id;
  // The captions of the team statistics page and the player detail.
  for (std::uint32_t id = 0x3B0030; id <= 0x3B003C; ++id) EXPECT_TRUE(present.count(id)) << std::hex << id;
  for (std::uint32_t id : {0x3B004Cu, 0x3B004Du}) EXPECT_TRUE(present.count(id)) << std::hex << id;
  for (std::uint32_t id = 0x3B0050; id < 0x3B0050 + kDetailStatisticItems; ++id) EXPECT_TRUE(present.count(id)) << std::hex << id;
  // Tables 10 and 11 travel in the HUD's bank: bank 13 must not carry them,
  // or the first bank loaded would hide the other's entries.
  for (const writers::TextTableSpec& t : writers::result_text_tables()) EXPECT_TRUE(t.id != 10 && t.id != 11);
}

}  // namespace
