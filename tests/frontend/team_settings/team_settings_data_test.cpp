// The generated data the team settings screen reads: its texture pack is a
// valid pack, its text bank holds every entry of the side menus, the
// notices and the guided help, and the fixed-figure snapshot decides when the hand-off runs.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "frontend/figure_handoff.h"
#include "frontend/side_select.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "frontend/team_settings/formation_board.h"
#include "frontend/team_settings/memory_page.h"
#include "frontend/team_settings/tutorial.h"
#include "frontend/team_settings/widgets.h"
#include "modes/match_officials.h"
#include "platform/byte_order.h"
#include "ui2d/fonts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/text_labels.h"
#include "writers/demo_hud.h"
#include "writers/demo_manifest.h"
#include "writers/demo_ui2d.h"
#include "writers/font_writer.h"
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
  void TearDown() override {
    unload_all_text_banks();
    TeamSettingsWorld::TearDown();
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
  // Every position code has a short name; the two centre-back codes share one.
  for (int code = 0; code < 17; ++code) EXPECT_STRNE(position_code_text(code), "") << code;
  EXPECT_STREQ(position_code_text(1), position_code_text(3));
  EXPECT_STRNE(position_code_text(1), position_code_text(2));
  EXPECT_STREQ(position_code_text(17), "");
  // The guided help's topic labels are a table of their own.
  for (int topic = 0; topic < kTutorialTopics; ++topic)
    EXPECT_STRNE(settings_text_or_blank(tutorial_topic_text(topic)), "") << topic;
  for (std::uint32_t id : {0x3f0011u, 0x3f0012u, 0x3f0013u, 0x3f0014u, 0x10c0005u, 0x10c0006u})
    EXPECT_NE(text_of_entry(bank, id), nullptr) << std::hex << id;
  unload_all_text_banks();
}

// The radar chart's half ground fits the card's chart: opaque inside the
// half hexagon whose straight edge is the chart's vertical axis, clear
// outside its slanted edges, and the axis icons lie inside the sheet.
TEST(TeamSettingsSheet, TheRadarGroundIsHalfAHexagonOnTheVerticalAxis) {
  const int* c = writers::kRadarHalfCell;
  const std::vector<std::uint8_t> px = writers::demo_team_settings_sheet();
  const int w = writers::kTeamSettingsSheetWidth, h = writers::kTeamSettingsSheetHeight;
  ASSERT_LE(c[0] + c[2], w);
  ASSERT_LE(c[1] + c[3], h);
  ASSERT_LE(writers::kRadarAxisCell[0] + writers::kRadarAxisCell[2], w);
  ASSERT_LE(writers::kRadarAxisCell[1] + 6 * writers::kRadarAxisCell[3], h);
  auto alpha = [&](int u, int v) { return px[(static_cast<std::size_t>(c[1] + v) * w + (c[0] + u)) * 4 + 3]; };
  EXPECT_EQ(alpha(c[2] - 1, c[3] / 2), 255) << "the centre";
  EXPECT_EQ(alpha(c[2] - 1, 1), 255) << "the top corner on the axis";
  EXPECT_EQ(alpha(0, c[3] / 2), 255) << "the left edge's middle";
  EXPECT_EQ(alpha(0, 0), 0) << "outside the upper slant";
  EXPECT_EQ(alpha(0, c[3] - 1), 0) << "outside the lower slant";
}

// The in-match bank names the referees in a table apart from the position
// codes, so neither hides the other's texts while both banks are loaded; it
// names the confirm button of each pad layout, and the guided help's texts
// hold the usual name where the side's own is to stand.
TEST_F(TeamSettingsData, TheInMatchBankKeepsOutOfThePositionCodesAndNamesTheConfirmButton) {
  std::vector<std::uint8_t> hud = writers::demo_text_bank_11(writers::DemoContext{});
  TextBank* bank = text_bank_loaded(0x30073, hud.data(), hud.size(), 1);
  ASSERT_NE(bank, nullptr);
  for (std::uint32_t entry = 0; entry < 0x40; ++entry) EXPECT_EQ(text_of_entry(bank, 0x650000 + entry), nullptr) << entry;
  EXPECT_NE(text_of_entry(bank, plat::load_u32_le(official_preset(0) + kPresetNameText)), nullptr);
  std::set<std::string> names;
  for (int layout : {9, 10, 11, 0}) {
    const char* name = text_of_entry(bank, confirm_button_text(layout));
    ASSERT_NE(name, nullptr) << layout;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 4u) << "each layout names its own button";
  std::vector<std::uint8_t> own = writers::demo_team_settings_text_bank(writers::DemoContext{});
  TextBank* help = text_bank_loaded(writers::kTeamSettingsTextBankFile, own.data(), own.size(), 1);
  ASSERT_NE(help, nullptr);
  const char* placeholder = text_of_entry(bank, confirm_button_text(0));
  int holding = 0;
  for (std::uint32_t entry = 0; entry < 0x6c; ++entry) {
    const char* t = text_of_entry(help, 0x1070000 + entry);
    holding += t && std::strstr(t, placeholder) != nullptr;
  }
  EXPECT_GT(holding, 0);
  unload_all_text_banks();
}

// The strategy wheel's button glyphs: the cells the screen reads for each
// set, style and variant are the ones the sheet draws, each a mostly opaque
// key, and a large key shows as many pips as its variant's button number;
// and the memory grid's command icons.
TEST(TeamSettingsSheet, TheButtonGlyphsAndCommandIconsFillTheCellsTheScreenReads) {
  const std::vector<std::uint8_t> px = writers::demo_team_settings_sheet();
  const int w = writers::kTeamSettingsSheetWidth;
  auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; };
  auto check = [&](const Uv& uv, int pips) {
    ASSERT_LE(uv.u + uv.w, w);
    ASSERT_LE(uv.v + uv.h, writers::kTeamSettingsSheetHeight);
    int opaque = 0;
    for (int y = uv.v; y < uv.v + uv.h; ++y)
      for (int x = uv.u; x < uv.u + uv.w; ++x) opaque += alpha(x, y) != 0;
    EXPECT_GT(opaque, uv.w * uv.h * 4 / 10) << uv.u << "," << uv.v;
    if (pips == 0) return;
    int holes = 0;
    for (int x = uv.u + 1, y = uv.v + uv.h / 2; x < uv.u + uv.w - 1; ++x) holes += alpha(x, y) == 0 && alpha(x - 1, y) != 0;
    EXPECT_EQ(holes, pips) << uv.u << "," << uv.v;
  };
  for (int set = 0; set < 2; ++set)
    for (int style = 0; style < 2; ++style)
      for (int variant = 0; variant < 4; ++variant) {
        const Uv uv = button_glyph_uv(set, style, variant, variant);
        const int* cell = writers::kButtonGlyphCells[set][style][variant];
        EXPECT_EQ(uv.u, cell[0]);
        EXPECT_EQ(uv.v, cell[1]);
        check(uv, style == 0 ? variant + 1 : 0);
      }
  for (std::uint32_t bit : {0x100u, 0x200u, 0x400u, 0x800u}) check(shoulder_button_glyph_uv(bit), 0);
  // The memory grid's command icons: where the generator draws them, each
  // showing something on its clear cell.
  for (int k = 0; k < 5; ++k) {
    const Uv uv = command_icon_uv(k);
    EXPECT_EQ(uv.u, writers::kCommandIconCells[k][0]);
    EXPECT_EQ(uv.v, writers::kCommandIconCells[k][1]);
    EXPECT_EQ(uv.w, writers::kCommandIconSize[0]);
    EXPECT_EQ(uv.h, writers::kCommandIconSize[1]);
    int opaque = 0;
    for (int y = uv.v; y < uv.v + uv.h; ++y)
      for (int x = uv.u; x < uv.u + uv.w; ++x) opaque += alpha(x, y) != 0;
    EXPECT_GT(opaque, 20) << k;
    EXPECT_LT(opaque, uv.w * uv.h) << k;
  }
}

// The board's number icon is where the board reads it: a shirt, its body
// solid below the collar and the collar open at the top middle.
TEST(TeamSettingsSheet, TheNumberIconIsAShirtInTheCellTheBoardReads) {
  const int* c = writers::kNumberIconCell;
  EXPECT_EQ(kBoardNumberIcon.u, c[0]);
  EXPECT_EQ(kBoardNumberIcon.v, c[1]);
  EXPECT_EQ(kBoardNumberIcon.w, c[2]);
  EXPECT_EQ(kBoardNumberIcon.h, c[3]);
  const std::vector<std::uint8_t> px = writers::demo_team_settings_sheet();
  const int w = writers::kTeamSettingsSheetWidth;
  auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(c[1] + y) * w + c[0] + x) * 4 + 3]; };
  EXPECT_EQ(alpha(c[2] / 2, 0), 0) << "the collar";
  EXPECT_EQ(alpha(c[2] / 2, c[3] - 1), 255) << "the body";
  EXPECT_EQ(alpha(0, c[3] - 1), 0) << "no sleeve at the hem";
  EXPECT_EQ(alpha(1, 3), 255) << "a sleeve at the shoulder";
  EXPECT_EQ(alpha(c[2] - 2, 3), 255) << "and the other";
}

// Every cell the screen reads from the sheet has its own place: two
// pictures drawn over one another spoil both.
TEST(TeamSettingsSheet, CellsDoNotOverlap) {
  struct Cell {
    const char* name;
    int u, v, w, h;
  };
  std::vector<Cell> cells;
  const int* p = writers::kPitchCell;
  cells.push_back({"pitch", p[0], p[1], p[2], p[3]});
  cells.push_back({"frame", writers::kFrameCell[0], writers::kFrameCell[1], 24, 24});
  cells.push_back({"shaded frame", writers::kShadedFrameCell[0], writers::kShadedFrameCell[1], 24, 24});
  const int* r = writers::kRadarHalfCell;
  cells.push_back({"radar ground", r[0], r[1], r[2], r[3]});
  const int* a = writers::kRadarAxisCell;
  cells.push_back({"radar axis icons", a[0], a[1], a[2], 6 * a[3]});
  for (const auto& set : writers::kButtonGlyphCells)
    for (const auto& style : set)
      for (const auto& c : style) cells.push_back({"button glyph", c[0], c[1], c[2], c[3]});
  for (const auto& set : writers::kShoulderGlyphCells)
    for (const auto& c : set) cells.push_back({"shoulder glyph", c[0], c[1], c[2], c[3]});
  for (const auto& c : writers::kCommandIconCells)
    cells.push_back({"command icon", c[0], c[1], writers::kCommandIconSize[0], writers::kCommandIconSize[1]});
  const int* n = writers::kNumberIconCell;
  cells.push_back({"number icon", n[0], n[1], n[2], n[3]});
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& x = cells[i];
    EXPECT_LE(x.u + x.w, writers::kTeamSettingsSheetWidth) << x.name;
    EXPECT_LE(x.v + x.h, writers::kTeamSettingsSheetHeight) << x.name;
    for (std::size_t j = i + 1; j < cells.size(); ++j) {
      const Cell& y = cells[j];
      const bool apart = x.u + x.w <= y.u || y.u + y.w <= x.u || x.v + x.h <= y.v || y.v + y.h <= x.v;
      EXPECT_TRUE(apart) << x.name << " at " << x.u << "," << x.v << " and " << y.name << " at " << y.u << "," << y.v;
    }
  }
}

// The pitch picture of the board and the editor: inside the sheet, green
// with white lines where the picture's halfway line and touch lines stand,
// and the rest of the sheet white for the cells coloured by vertex colour.
TEST(TeamSettingsSheet, ThePitchPictureFillsItsCell) {
  using writers::kPitchCell;
  const std::vector<std::uint8_t> px = writers::demo_team_settings_sheet();
  const int w = writers::kTeamSettingsSheetWidth, h = writers::kTeamSettingsSheetHeight;
  ASSERT_EQ(px.size(), static_cast<std::size_t>(w) * h * 4);
  ASSERT_LE(kPitchCell[0] + kPitchCell[2], w);
  ASSERT_LE(kPitchCell[1] + kPitchCell[3], h);
  auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; };
  int green = 0, white = 0;
  for (int y = kPitchCell[1]; y < kPitchCell[1] + kPitchCell[3]; ++y)
    for (int x = kPitchCell[0]; x < kPitchCell[0] + kPitchCell[2]; ++x) {
      const std::uint8_t* p = at(x, y);
      green += p[1] > p[0] + 60 && p[1] > p[2] + 60;
      white += p[0] > 220 && p[1] > 220 && p[2] > 220;
    }
  const int area = kPitchCell[2] * kPitchCell[3];
  EXPECT_GT(green, area * 9 / 10) << "mostly grass";
  EXPECT_GT(white, kPitchCell[2] * 2 + kPitchCell[3] * 2) << "the lines";
  const int mid_x = kPitchCell[0] + kPitchCell[2] / 2, mid_y = kPitchCell[1] + kPitchCell[3] / 2;
  EXPECT_GT(at(mid_x, mid_y + 40)[0], 220) << "the halfway line";
  EXPECT_LT(at(mid_x - 20, mid_y + 10)[0], 100) << "grass beside it";
  // The stripes run across the length: two neighbouring bands differ.
  EXPECT_NE(at(kPitchCell[0] + 10, mid_y + 30)[1], at(kPitchCell[0] + 10 + kPitchCell[2] / 12, mid_y + 30)[1]);
  for (int x : {300, 400, 511})
    for (int y : {0, 100, 255}) EXPECT_EQ(at(x, y)[0] & at(x, y)[1] & at(x, y)[2], 255) << x << "," << y;
}

// The texts of the formation pages: each exists and is short enough for
// the place it is drawn (a side menu row holds about 20 characters of its
// font, a wheel row 12, a board caption 14, a question box about 100).
TEST_F(TeamSettingsData, TheFormationPagesTextsFitTheirPlaces) {
  std::vector<std::uint8_t> bytes = writers::demo_team_settings_text_bank(writers::DemoContext{});
  TextBank* bank = text_bank_loaded(writers::kTeamSettingsTextBankFile, bytes.data(), bytes.size(), 1);
  ASSERT_NE(bank, nullptr);
  struct Use {
    std::uint32_t id;
    std::size_t limit;
  } uses[] = {{0x3c0004, 20}, {0x3c000e, 20}, {0x3c000f, 20}, {0x3c0010, 20}, {0x3c0011, 20}, {0x3c0012, 20},
              {0x3c0023, 20}, {0x3d0020, 12}, {0x3d0021, 12}, {0x3f000a, 14}, {0x3f0024, 14}, {0x10c0003, 100},
              {0x10c0004, 100}, {0x10c0013, 100}};
  for (const Use& u : uses) {
    const char* t = text_of_entry(bank, u.id);
    ASSERT_NE(t, nullptr) << std::hex << u.id;
    EXPECT_GT(std::strlen(t), 0u) << std::hex << u.id;
    EXPECT_LE(std::strlen(t), u.limit) << std::hex << u.id << " \"" << t << "\"";
  }
  unload_all_text_banks();
}

// The player card's captions: every one of the 71 is in the bank and fits
// its place in the label fonts the game draws (33, or 23 for the two
// languages that take it): the header's 96 units, the value pages' 88.
// Their tables belong to this bank alone, so no other bank hides them.
TEST_F(TeamSettingsData, TheCardCaptionsFitTheirPlaces) {
  std::vector<std::uint8_t> bytes = writers::demo_team_settings_text_bank(writers::DemoContext{});
  ASSERT_NE(text_bank_loaded(writers::kTeamSettingsTextBankFile, bytes.data(), bytes.size(), 1), nullptr);
  free_glyph_cache();
  {
    const int font = kSettingsFont;  // the title font draws it smaller
    writers::FontSpec spec;
    ASSERT_TRUE(writers::demo_font_spec(font, &spec));
    const std::vector<std::uint8_t> file = writers::write_font(spec);
    auto* data = static_cast<std::uint8_t*>(heap_malloc(file.size()));
    ASSERT_NE(data, nullptr);
    std::memcpy(data, file.data(), file.size());
    free_font(font);
    ASSERT_TRUE(font_loaded_data(font, data, file.size()));
  }
  register_font_aliases();
  for (int i = 0; i < kCardCaptions; ++i) {
    const char* t = settings_text_c(i);
    ASSERT_STRNE(t, "") << i;
    for (int font : {kSettingsTitleFont, kSettingsFont})
      EXPECT_LE(text_width(t, font), i < 3 ? 96.0f : 88.0f) << "\"" << t << "\" in font " << font;
  }
  EXPECT_STREQ(settings_text_c(71), "");
  free_font(kSettingsFont);
  clear_font_aliases();
  unload_all_text_banks();
  for (const writers::DemoFileRow& row : writers::demo_manifest()) {
    if (std::strncmp(row.what, "text bank", 9) != 0 || row.id == writers::kTeamSettingsTextBankFile) continue;
    std::vector<std::uint8_t> other = row.write(writers::DemoContext{});
    ASSERT_NE(text_bank_loaded(row.id, other.data(), other.size(), 1), nullptr) << row.what;
    for (std::uint32_t table : {0x240000u, 0x250000u}) EXPECT_EQ(text_bank_of(table), nullptr) << row.what;
    unload_all_text_banks();
  }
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

// The guided help's texts: every label and every step's text exists, a
// label fits a row of the topic menu (about 20 characters) and a text the
// smallest window (about 11 lines of 18).
TEST_F(TeamSettingsData, TheGuidedHelpsTextsFitTheirWindows) {
  std::vector<std::uint8_t> bytes = writers::demo_team_settings_text_bank(writers::DemoContext{});
  TextBank* bank = text_bank_loaded(writers::kTeamSettingsTextBankFile, bytes.data(), bytes.size(), 1);
  ASSERT_NE(bank, nullptr);
  for (std::uint32_t id : {0x3f0019u, 0x10c0008u}) EXPECT_NE(text_of_entry(bank, id), nullptr) << std::hex << id;
  for (int topic = 0; topic < kTutorialTopics; ++topic) {
    const char* label = text_of_entry(bank, tutorial_topic_text(topic));
    ASSERT_NE(label, nullptr) << topic;
    EXPECT_LE(std::strlen(label), 20u) << label;
    for (int mode = 0; mode <= 4; ++mode)
      for (const TutorialStep* s = tutorial_topic_script(topic, static_cast<std::uint16_t>(mode), 0); s->kind != kStepEnd;
           ++s) {
        const char* t = text_of_entry(bank, s->text);
        ASSERT_NE(t, nullptr) << topic << " " << std::hex << s->text;
        EXPECT_LE(std::strlen(t), 11u * 18u) << t;
      }
  }
  unload_all_text_banks();
}

}  // namespace
