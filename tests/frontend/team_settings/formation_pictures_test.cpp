// The formation pages drawn on the headless device with the generated team
// settings pack: the board's run arrows, mentality bars and marking view,
// the instruction pop-up's run glyphs, the status pop-up's icon, the
// direction selector's marks and the position editor's frame and zones.
// Each case reads pixels back where a picture must stand (and where it
// must not).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "frontend/team_settings/direction_selector.h"
#include "frontend/team_settings/formation_board.h"
#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/list_popups.h"
#include "frontend/team_settings/player_card.h"
#include "frontend/team_settings/player_list.h"
#include "frontend/team_settings/position_editor.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/team_records.h"
#include "support/gfx_window.h"
#include "ui2d/draw_layers.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_node.h"
#include "ui2d/ui2d.h"
#include "ui2d/fonts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/text_banks.h"
#include "writers/demo_team_settings.h"
#include "writers/demo_ui2d.h"
#include "writers/font_writer.h"
#include "ts_fixture.h"

namespace {

using namespace formation;

std::uint32_t rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

class FormationPictures : public tstest::TeamSettingsWorld {
 public:
  plat::Direct3DDevice8* device = nullptr;
  TeamEditWork w;
  void SetUp() override {
    TeamSettingsWorld::SetUp();
    device = testsupport::gfx_device();
    ASSERT_NE(device, nullptr);
    g_graphics.device = device;
    g_graphics.render_width = 640;
    g_graphics.render_height = 480;
    init_presets();
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    init_node_systems();
    update_depth_mapping();
    const std::vector<std::uint8_t> stored = writers::demo_team_settings_pack(writers::DemoContext{});
    void* unpacked = unpack_block_in_area(stored.data(), stored.size(), 1);
    ASSERT_NE(unpacked, nullptr);
    const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
    ASSERT_NE(texture_pack_loaded(writers::kTeamSettingsPackFile, static_cast<std::uint8_t*>(unpacked), size, 1, false),
              nullptr);
    heap_free(unpacked);
    load_edit_work(0, w, 0, 2);
  }
  void TearDown() override {
    reset_2d_frame();
    TexTerm();
    release_presets();
    g_graphics.device = nullptr;
    TeamSettingsWorld::TearDown();
  }
  void draw() {
    device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
    testsupport::draw_2d_frame(device);
  }
  // The pixel under a point of the centred 512 x 448 screen.
  std::uint32_t pixel_at(float x, float y) {
    const int px = static_cast<int>(std::floor((x + 256.0f) * 640.0f / 512.0f));
    const int py = static_cast<int>(std::floor((y + 224.0f) * 480.0f / 448.0f));
    std::uint32_t v = 0;
    device->read_pixels(nullptr, px, py, 1, 1, &v);
    return v & 0xffffffu;
  }
  // Pixels of a colour inside a box of the screen (every pixel of the
  // back buffer whose centre lies inside it).
  int count_near(float x, float y, float wdt, float hgt, std::uint32_t colour, int tolerance = 12) {
    const std::vector<std::uint32_t> f = testsupport::read_rgb_frame(device);
    int n = 0;
    const int x0 = static_cast<int>(std::ceil((x + 256.0f) * 1.25f)), x1 = static_cast<int>((x + wdt + 256.0f) * 1.25f);
    const int y0 = static_cast<int>(std::ceil((y + 224.0f) * 480.0f / 448.0f));
    const int y1 = static_cast<int>((y + hgt + 224.0f) * 480.0f / 448.0f);
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px)
        if (px >= 0 && py >= 0 && px < 640 && py < 480 &&
            testsupport::colour_near(f[static_cast<std::size_t>(py) * 640 + px], colour, tolerance))
          ++n;
    return n;
  }
};

// A lone defender at a known spot with one run (direction 5, forward on
// side 0) and an attacking mentality; everyone else off the sheet.
void lone_player(TeamEditWork& w, int run, int mentality) {
  std::uint8_t* set = current_block(w);
  for (int p = 0; p < kEditStarters; ++p) {
    if (p != 1) w.absent[slot_at(w, p)] = 1;
    std::memset(set + kRunBytes + 9 * p, 0, 9);
  }
  set[kDepths + 0] = 24, set[kWidths + 0] = 52;
  set[kRoles + 1] = 1;  // a centre back: line 1
  set[kRunBytes + 9 + run] = 1;
  set[kLines + 1] = static_cast<std::uint8_t>(mentality);
}

TEST_F(FormationPictures, TheBoardLightsOnlyTheArrowsOfThePlayersRuns) {
  lone_player(w, 5, 2);
  for (int side = 0; side < 2; ++side) {
    FormationBoard b;
    const float bx = -80, by = -50;
    build_board(b, bx, by, side, 7000);
    board_load_team(b, &w);
    board_show(b, 1);
    board_set_mode(b, 2);
    draw();
    float c[2];
    formation_to_board(side, 24, 52, c);
    const Rgba lit = board_line_colour(1, false);
    const std::uint32_t lit_rgb = rgb(lit.r, lit.g, lit.b);
    // Direction 5 is to the right on side 0's board and to the left on the
    // mirrored one; the opposite arrow stays dark.
    const float ahead = side == 0 ? 9.0f : -9.0f;
    EXPECT_GT(count_near(bx + c[0] + ahead - 5, by + c[1] - 5, 10, 10, lit_rgb), 6) << "side " << side;
    EXPECT_EQ(count_near(bx + c[0] - ahead - 5, by + c[1] - 5, 10, 10, lit_rgb), 0) << "side " << side;
    EXPECT_EQ(count_near(bx + c[0] - 5, by + c[1] - 14, 10, 10, lit_rgb), 0) << "no run upward, side " << side;
    // Mode 0 has no arrows at all.
    board_set_mode(b, 0);
    draw();
    EXPECT_EQ(count_near(bx + c[0] + ahead - 5, by + c[1] - 5, 10, 10, lit_rgb), 0);
    board_free(b);
  }
  EXPECT_EQ(board_arrow_direction(0, 4), 5);
  EXPECT_EQ(board_arrow_direction(1, 0), 5);
  EXPECT_EQ(board_arrow_direction(1, 4), 1);
}

// Mode 5: the line from the selected player to a team-mate of relation
// value 80 (level 3) in its level colour over a black band; a value of 30
// draws none.
TEST_F(FormationPictures, TheRelationLineTakesTheColourOfItsLevel) {
  std::uint8_t* set = current_block(w);
  for (int p = 3; p < kEditStarters; ++p) w.absent[slot_at(w, p)] = 1;
  set[kDepths + 0] = 10, set[kWidths + 0] = 20;
  set[kDepths + 1] = 40, set[kWidths + 1] = 20;
  w.relations[slot_at(w, 1)][slot_at(w, 2)] = 80;
  w.relations[slot_at(w, 1)][slot_at(w, 0)] = 30;
  FormationBoard b;
  const float bx = -80, by = -50;
  build_board(b, bx, by, 0, 7000);
  board_load_team(b, &w);
  board_show(b, 1);
  b.selected = 1;
  board_set_mode(b, 5);
  draw();
  float a[2], c[2], k[2];
  formation_to_board(0, 10, 20, a);
  formation_to_board(0, 40, 20, c);
  formation_to_board(0, 2, 52, k);
  const float mx = bx + (a[0] + c[0]) / 2, my = by + (a[1] + c[1]) / 2;
  EXPECT_GT(count_near(mx - 4, my - 3, 8, 6, rgb(100, 200, 96)), 4) << "level 3 green";
  EXPECT_GT(count_near(mx - 4, my - 5, 8, 10, rgb(0, 0, 0), 8), 0) << "the black band beside it";
  const float kx = bx + (a[0] + k[0]) / 2, ky = by + (a[1] + k[1]) / 2;
  EXPECT_EQ(count_near(kx - 3, ky - 3, 6, 6, rgb(162, 180, 156), 30), 0) << "no line to the keeper";
  board_free(b);
}

TEST_F(FormationPictures, TheMentalityBarGrowsWithTheMentalityBesideTheMarker) {
  int lit[3] = {};
  for (int m = 0; m < 3; ++m) {
    lone_player(w, 5, m);
    FormationBoard b;
    build_board(b, -80, -50, 0, 7000);
    board_load_team(b, &w);
    board_show(b, 1);
    board_set_mode(b, 3);
    draw();
    float c[2];
    formation_to_board(0, 24, 52, c);
    // The bar's box: 12 left of the marker, 4.5 up, 16 x 10.
    lit[m] = count_near(-80 + c[0] - 20, -50 + c[1] - 9.5f, 16, 10, rgb(255, 255, 255), 8);
    EXPECT_EQ(count_near(-80 + c[0] + 4, -50 + c[1] - 9.5f, 16, 10, rgb(255, 255, 255), 8), 0) << "nothing on the right";
    EXPECT_TRUE(testsupport::colour_near(pixel_at(-80 + c[0], -50 + c[1]), rgb(255, 255, 255), 8)) << "white markers";
    board_free(b);
  }
  EXPECT_GT(lit[0], 0);
  EXPECT_GT(lit[1], lit[0]);
  EXPECT_GT(lit[2], lit[1]);
}

// Modes 6 and 7: the other side's markers dimmed, and a marking line from
// the selected player to the man he marks (mode 6) or to the target being
// chosen (mode 7), only while that man is in the other side's line-up.
TEST_F(FormationPictures, TheMarkingLineJoinsThePlayerAndTheManHeMarks) {
  TeamEditWork other;
  load_edit_work(1, other, 0, 2);
  lone_player(w, 5, 1);
  std::uint8_t* set = current_block(w);
  set[kMarkingKinds + 1] = 2, set[kMarkedPositions + 1] = 4;
  std::uint8_t* theirs = current_block(other);
  theirs[kDepths + 3] = 12, theirs[kWidths + 3] = 20;  // their number 4, deep on our right
  FormationBoard b;
  const float bx = -80, by = -50;
  build_board(b, bx, by, 0, 7000);
  board_load_team(b, &w);
  board_show_opponents(b, &other);
  board_show(b, 1);
  board_select_position(b, 1);
  board_set_mode(b, 6);
  float mine[2], his[2];
  formation_to_board(0, 24, 52, mine);
  formation_to_board(1, 12, 20, his);
  EXPECT_NEAR(his[0], 36 * 157.0f / 48, 1e-3) << "the other side's places are mirrored";
  const float mx = bx + (mine[0] + his[0]) / 2, my = by + (mine[1] + his[1]) / 2;
  auto line_at_middle = [&] {
    draw();
    const Rgba c = marking_line_colour();
    return count_near(mx - 2, my - 2, 4, 4, rgb(c.r, c.g, c.b), 24);
  };
  EXPECT_GT(line_at_middle(), 2) << "the pulsing band halfway along";
  // His marker is picked out in his own line colour, bright.
  const Rgba bright = board_line_colour(role_line(theirs[kRoles + 4]), false);
  EXPECT_GT(count_near(bx + his[0] - 3, by + his[1] - 3, 6, 6, rgb(bright.r, bright.g, bright.b), 10), 4);

  // Without the man in their line-up there is no line.
  other.absent[slot_at(other, 4)] = 1;
  board_show_opponents(b, &other);
  EXPECT_EQ(line_at_middle(), 0);
  other.absent[slot_at(other, 4)] = 0;
  board_show_opponents(b, &other);

  // A zone marker draws no line; mode 7 draws one to the chosen target.
  set[kMarkingKinds + 1] = 1;
  board_load_team(b, &w);
  EXPECT_EQ(line_at_middle(), 0);
  board_set_mode(b, 7);
  EXPECT_EQ(line_at_middle(), 0) << "no target yet";
  board_set_target(b, 4);
  EXPECT_GT(line_at_middle(), 2);
  board_set_target(b, 11);
  EXPECT_EQ(line_at_middle(), 0) << "above 10 is no target";
  board_free(b);
}

class PopupPictures : public FormationPictures {
 public:
  PlayerListPanel list;
  void SetUp() override {
    FormationPictures::SetUp();
    list_create(list, -246, -40, 0, kSettingsDepth);
    list_refresh(list, &w);
  }
  void TearDown() override {
    list_free(list);
    FormationPictures::TearDown();
  }
  // The pop-up's place on the screen.
  Rect popup_place() { return Rect{list.popup->x, list.popup->y, list.popup->w, list.popup->h}; }
};

TEST_F(PopupPictures, TheStatusPopUpShowsTheIconOfItsCode) {
  ListData& d = list.data;
  struct Case {
    std::uint8_t code;
    std::uint32_t colour;  // the icon's own colour in the generated sheet
  } cases[] = {{10, rgb(230, 30, 30)}, {11, rgb(240, 140, 30)}, {13, rgb(150, 150, 150)}};
  list.popup_mode = 1;
  for (const Case& c : cases) {
    d.status[5] = c.code;
    d.injury_days[5] = 9;  // an injury shows with the days he is out
    list_move_cursor(list, 5, false, true);
    ASSERT_EQ(list.popup_kind, kPopupStatus);
    ASSERT_NE(list.popup, nullptr);
    draw();
    const Rect r = popup_place();
    // Side 0: the icon cell at x 1, 21 x 20, the icon 15 x 15 inside it.
    EXPECT_GT(count_near(r.x + 4, r.y + 3, 15, 15, c.colour, 10), 10) << "code " << int(c.code);
    EXPECT_EQ(count_near(r.x + 30, r.y + 3, 100, 15, c.colour, 10), 0) << "only in its cell, code " << int(c.code);
  }
  EXPECT_EQ(status_icon_uv(3, 0).u, 152);
  EXPECT_EQ(status_icon_uv(3, 1).u, 216);
  EXPECT_EQ(status_icon_uv(8, 1).v, 207);
  EXPECT_EQ(status_icon_uv(12, 1).u, 104);
  EXPECT_EQ(status_icon_uv(16, 0).w, 0) << "no icon past 15";
}

TEST_F(PopupPictures, TheInstructionPopUpDrawsTheRunGlyphsInTheirCells) {
  ListData& d = list.data;
  d.runs[3][5] = 1;  // forward only
  list.instructions_switch = 1;
  list_move_cursor(list, 3, false, true);
  set_list_popup_mode(list, 2);
  ASSERT_EQ(list.popup_kind, kPopupInstructions);
  draw();
  const Rect r = popup_place();
  const std::uint32_t mark = rgb(128, 128, 128), grey = rgb(205, 205, 205);
  // The first cell (82, 1, 35, 20) holds the arrow: its mark colour and the
  // grey around it; its right half more than its left (it points right).
  const int left = count_near(r.x + 92, r.y + 4, 7, 15, mark, 6), right = count_near(r.x + 100, r.y + 4, 7, 15, mark, 6);
  EXPECT_GT(left + right, 12);
  EXPECT_GT(right, left) << "direction 5 points forward, to the right";
  EXPECT_GT(count_near(r.x + 83, r.y + 2, 4, 17, grey, 6), 10) << "the cell's grey beside the glyph";
  EXPECT_EQ(count_near(r.x + 119, r.y + 2, 31, 17, mark, 6), 0) << "no second run: the second cell is plain";

  // The mirrored side draws direction 5 pointing the other way.
  d.mirror = 1;
  refresh_list_popup(list);
  draw();
  const Rect m = popup_place();
  EXPECT_GT(count_near(m.x + 92, m.y + 4, 7, 15, mark, 6), count_near(m.x + 100, m.y + 4, 7, 15, mark, 6));
}

TEST_F(FormationPictures, TheSelectorColoursEachGlyphByItsMark) {
  DirectionSelector s;
  create_direction_selector(s, 0, -76, -46, 7000);
  open_direction_selector(s, 0);
  set_direction_available(s, 3, 0);
  set_direction_picked(s, 5, 1);
  draw();
  // Cell 3 (up) at (110, 24) unavailable grey, cell 5 (right) at (134, 49)
  // picked yellow, cell 7 (down) at (110, 74) available white.
  EXPECT_GT(count_near(-76 + 110, -46 + 24, 15, 15, rgb(128, 128, 128), 6), 8);
  EXPECT_GT(count_near(-76 + 134, -46 + 49, 15, 15, rgb(255, 224, 77), 6), 8);
  EXPECT_GT(count_near(-76 + 110, -46 + 74, 15, 15, rgb(255, 255, 255), 6), 8);
  // The picked direction's arrow in the header's first box (92, 3).
  EXPECT_GT(count_near(-76 + 92, -46 + 3, 15, 15, rgb(128, 128, 128), 6), 8);
  // A third pick is not stored, and its cell keeps its available colour.
  set_direction_picked(s, 1, 1);
  set_direction_picked(s, 7, 1);
  draw();
  EXPECT_GT(count_near(-76 + 110, -46 + 74, 15, 15, rgb(255, 255, 255), 6), 8);
  EXPECT_EQ(count_near(-76 + 110, -46 + 74, 15, 15, rgb(255, 224, 77), 6), 0);
  free_direction_selector(s);
}

// The editor's frame is lit from the top left; the edited player's line is
// outlined and the area of his position code filled in its colour.
TEST_F(FormationPictures, TheEditorsBevelAndTheEditedPlayersZones) {
  EXPECT_EQ(scale_colour(Rgba{96, 96, 96, 200}, 236).r, 177);
  EXPECT_EQ(scale_colour(Rgba{200, 10, 96, 200}, 208).r, 255) << "capped";
  EXPECT_EQ(scale_colour(Rgba{96, 96, 96, 200}, 48).g, 36);
  EXPECT_EQ(scale_colour(Rgba{96, 96, 96, 200}, 48).a, 200);

  build_formation(nullptr, current_block(w), 2, 1, 0);  // 4-4-2
  PositionEditor e;
  const float ex = -141, ey = -90;
  create_position_editor(e, ex, ey, 0, 0, 0, 7000);
  load_position_editor(e, w);
  int defender = -1;
  for (int p = 1; p <= 10 && defender < 0; ++p)
    if (role_line(current_block(w)[kRoles + p]) == 1) defender = p;
  ASSERT_GT(defender, 0);
  select_edited_player(e, defender);
  draw();
  // The top side of the bevel is brighter than the bottom one, the left
  // than the right.
  const std::uint32_t top = pixel_at(ex + 141, ey + 2), bottom = pixel_at(ex + 141, ey + 178);
  const std::uint32_t left = pixel_at(ex + 3, ey + 90), right = pixel_at(ex + 279, ey + 90);
  EXPECT_GT(top & 0xff, (bottom & 0xff) + 60);
  EXPECT_GT(left & 0xff, (right & 0xff) + 40);
  EXPECT_TRUE(testsupport::colour_near(top, rgb(171, 171, 171), 16)) << std::hex << top;
  // The defence line's outline: its colour at full alpha along the top and
  // bottom of its rect (the code area of a centre back lies well inside).
  const std::int16_t line[4] = {1, 5, 14, 94};
  const Rect r = grid_rect_to_diagram(e, line);
  const std::uint32_t solid = rgb(40, 120, 100);
  EXPECT_GT(count_near(ex + 10 + r.x + 4, ey + 6 + r.y, r.w - 8, 2, solid, 10), 20) << "top edge";
  EXPECT_GT(count_near(ex + 10 + r.x + 4, ey + 6 + r.y + r.h - 2, r.w - 8, 2, solid, 10), 20) << "bottom edge";
  EXPECT_EQ(count_near(ex + 10 + r.x + r.w + 4, ey + 6 + r.y, 20, 2, solid, 10), 0) << "the midfield has none";
  free_position_editor(e);
}

// The compare column marks each value that differs from the left one:
// up in yellow for a small lead, red for ten or more, a grey down mark for
// a small deficit, nothing where they are equal.
TEST_F(FormationPictures, TheCompareColumnMarksEachDifference) {
  std::uint8_t a[40] = {}, b[40] = {};
  auto put7 = [](std::uint8_t* w, int n, int bit, std::uint32_t v) {
    std::uint32_t word = 0;
    std::memcpy(&word, w + 4 * n, 4);
    word = (word & ~(0x7fu << bit)) | (v << bit);
    std::memcpy(w + 4 * n, &word, 4);
  };
  // Page 3 (code 3): rows 0..3 are word 3's fields.
  const int diffs[4] = {10, 3, 0, -5};
  for (int i = 0; i < 4; ++i) put7(a, 3, 7 * i, 50), put7(b, 3, 7 * i, static_cast<std::uint32_t>(50 + diffs[i]));
  PlayerCompareCard c;
  const float cx = -82, cy = -206;
  create_player_card(c, cx, cy, 0, 7000, 0);
  set_card_player(c, a, nullptr, 0);
  enable_card_compare(c);
  set_card_player_current(c, b, nullptr);
  while (c.pages[c.page] != 3) {
    tstest::press(0, 0x200);
    ASSERT_EQ(player_card_input(c, 0), 3);
  }
  tstest::clear_pads();
  draw();
  const std::uint32_t marks[3] = {rgb(248, 64, 116), rgb(255, 242, 0), rgb(115, 115, 115)};
  const int want[4] = {0, 1, -1, 2};  // which mark each row shows (-1 none)
  for (int row = 0; row < 4; ++row) {
    const Rect r = card_item_rect(3, 1, row);
    for (int m = 0; m < 3; ++m) {
      const int n = count_near(cx + 127, cy + r.y + 2, 10, 12, marks[m], 8);
      if (m == want[row]) EXPECT_GT(n, 40) << "row " << row << " mark " << m;
      else EXPECT_EQ(n, 0) << "row " << row << " mark " << m;
    }
  }
  // The value page's body is striped by row, behind the marks.
  EXPECT_TRUE(testsupport::colour_near(pixel_at(cx + 20, cy + 21 + 5), rgb(193, 193, 193), 4));
  EXPECT_TRUE(testsupport::colour_near(pixel_at(cx + 20, cy + 21 + 19 + 8), rgb(180, 180, 180), 4));
  free_player_card(c);
}

// The header page stands the radar chart on its hexagonal ground (the
// left half and its mirror) with the six axis icons; the special-ability
// page draws each icon at its place, greyed while the ability is absent.
TEST_F(FormationPictures, TheCardDrawsTheChartGroundAndTheAbilityIcons) {
  PlayerCompareCard c;
  const float cx = -82, cy = -206;
  create_player_card(c, cx, cy, 0, 7000, 0);
  ASSERT_EQ(c.pages[c.page], 0);
  draw();
  const std::uint32_t ground = rgb(24, 36, 58);
  EXPECT_TRUE(testsupport::colour_near(pixel_at(cx + 83 - 12, cy + 83 + 20), ground, 10)) << "left half";
  EXPECT_TRUE(testsupport::colour_near(pixel_at(cx + 83 + 12, cy + 83 + 20), ground, 10)) << "the mirrored half";
  EXPECT_FALSE(testsupport::colour_near(pixel_at(cx + 83 - 45, cy + 83 - 35), ground, 10)) << "outside the hexagon";
  EXPECT_GT(count_near(cx + 69 + 2, cy + 24 + 2, 24, 10, rgb(230, 230, 230), 8), 30) << "the first axis icon";

  std::uint8_t words[40] = {};
  words[3] = 0x40;  // word 0 bit 30: the first special ability
  set_card_player(c, words, nullptr, 0);
  while (c.pages[c.page] != 1) {
    tstest::press(0, 0x200);
    ASSERT_EQ(player_card_input(c, 0), 3);
  }
  tstest::clear_pads();
  draw();
  const Rect first = card_icon_rect(0, 0), second = card_icon_rect(0, 1);
  const std::uint32_t icon = rgb(202, 191, 170);  // the first cell's shade in the icon sheet
  EXPECT_GT(count_near(cx + first.x + 2, cy + first.y + 2, 20, 10, icon, 10), 60) << "present: its own colours";
  EXPECT_EQ(count_near(cx + second.x + 2, cy + second.y + 2, 20, 10, icon, 10), 0) << "absent: greyed";
  EXPECT_FALSE(testsupport::colour_near(pixel_at(cx + 82, cy + 115), rgb(32, 32, 32), 6)) << "no compare picture";
  free_player_card(c);
  // The compare layout of the exchange page stands its picture between
  // the columns.
  create_player_card(c, cx, cy, 0, 7000, kCardCompareLayout);
  while (c.pages[c.page] != 1) {
    tstest::press(0, 0x200);
    ASSERT_EQ(player_card_input(c, 0), 3);
  }
  tstest::clear_pads();
  draw();
  EXPECT_TRUE(testsupport::colour_near(pixel_at(cx + 82, cy + 115), rgb(32, 32, 32), 6));
  free_player_card(c);
}

// The card's and the editor's texts drawn in the generated fonts from the
// generated text bank.
class TextPictures : public FormationPictures {
 public:
  std::vector<std::uint8_t> bank;
  void SetUp() override {
    FormationPictures::SetUp();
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
    bank = writers::demo_team_settings_text_bank(writers::DemoContext{});
    ASSERT_NE(text_bank_loaded(writers::kTeamSettingsTextBankFile, bank.data(), bank.size(), 1), nullptr);
  }
  void TearDown() override {
    unload_all_text_banks();
    free_font(kSettingsFont);
    clear_font_aliases();
    free_glyph_cache();
    FormationPictures::TearDown();
  }
};

// The header's captions stand white on the footer strip below the chart,
// centred between the value cells; a value page's stand black at the left
// of each row. Without the texts the places stay empty.
TEST_F(TextPictures, TheCardShowsItsCaptions) {
  PlayerCompareCard c;
  const float cx = -82, cy = -206;
  const std::uint32_t white = rgb(255, 255, 255), black = rgb(0, 0, 0);
  auto header_caption = [&](int row) { return count_near(cx + 50, cy + 151 + 17 * row + 2, 64, 12, white, 40); };
  create_player_card(c, cx, cy, 0, 7000, 0);
  ASSERT_EQ(c.pages[c.page], 0);
  draw();
  for (int row = 0; row < 3; ++row) EXPECT_GT(header_caption(row), 8) << "row " << row;
  EXPECT_EQ(count_near(cx + 50, cy + 151 + 17 * 3 + 2, 64, 8, white, 40), 0) << "three rows only";
  while (c.pages[c.page] != 3) {
    tstest::press(0, 0x200);
    ASSERT_EQ(player_card_input(c, 0), 3);
  }
  tstest::clear_pads();
  draw();
  for (int row = 0; row < 11; ++row) {
    const Rect r = card_item_rect(3, 0, row);
    EXPECT_GT(count_near(cx + 8, cy + r.y + 2, 60, 12, black, 40), 8) << "row " << row;
  }
  free_player_card(c);
  unload_all_text_banks();
  create_player_card(c, cx, cy, 0, 7000, 0);
  draw();
  EXPECT_EQ(header_caption(0), 0) << "no text, no caption";
  free_player_card(c);
}

// The position editor's title box: the framed cell above the panel's left
// end (or right end with flag bit 0, below the panel with bit 1) with the
// title inside; flags from 4 give none.
TEST_F(TextPictures, TheEditorsTitleBoxStandsWhereItsFlagsSay) {
  const float ex = -141, ey = -90;
  const std::uint32_t fill = rgb(70, 74, 80), white = rgb(255, 255, 255);
  struct Case {
    int flags;
    float x, y;
  } cases[] = {{0, 0, -24}, {1, 162, -24}, {2, 0, 181}, {3, 162, 181}};
  for (const Case& k : cases) {
    PositionEditor e;
    create_position_editor(e, ex, ey, 0, 0, k.flags, 7000);
    draw();
    EXPECT_GT(count_near(ex + k.x + 6, ey + k.y + 6, 108, 12, fill, 10), 100) << "flags " << k.flags;
    EXPECT_GT(count_near(ex + k.x + 4, ey + k.y + 4, 112, 16, white, 40), 8) << "title, flags " << k.flags;
    const float other_x = k.x == 0 ? 162 : 0;
    EXPECT_EQ(count_near(ex + other_x + 6, ey + k.y + 6, 108, 12, fill, 10), 0) << "flags " << k.flags;
    free_position_editor(e);
  }
  PositionEditor e;
  create_position_editor(e, ex, ey, 0, 0, 4, 7000);
  draw();
  EXPECT_EQ(count_near(ex + 6, ey - 18, 108, 12, fill, 10), 0) << "no title box";
  free_position_editor(e);
}

// The generated glyph cells point where their direction goes: more of an
// arrow's pixels lie on its pointing half.
TEST(TeamSettingsSheet, TheDirectionGlyphsPointTheirWay) {
  const std::vector<std::uint8_t> px = writers::demo_team_settings_sheet();
  const int sw = writers::kTeamSettingsSheetWidth;
  auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * sw + x) * 4 + 3]; };
  for (int d = 1; d <= 8; ++d) {
    const Uv uv = direction_glyph_cell_uv(d, 0);
    const double t = (180.0 + 45.0 * (d - 1)) * 3.14159265358979 / 180.0;
    double moment = 0;
    int filled = 0;
    for (int y = 0; y < uv.h; ++y)
      for (int x = 0; x < uv.w; ++x)
        if (alpha(uv.u + x, uv.v + y)) {
          ++filled;
          moment += (x - 7.0) * std::cos(t) + (y - 7.0) * std::sin(t);
        }
    EXPECT_GT(filled, 20) << "direction " << d;
    EXPECT_GT(moment, 0) << "direction " << d;
  }
}

}  // namespace
