// The overlay panels: the manager's open set with its exclusive pairs and
// out-of-range requests, the hold times, the scenes' panel rules, and the
// match-up and line-up cards drawn with every label inside its card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>
#include <vector>

#include "hud_fixture.h"
#include "core/system_values.h"
#include "match/core/environment.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "modes/match_sequence.h"
#include "presentation/hud_core.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_overlay_panels.h"
#include "presentation/ui_text_images.h"
#include "shell/game_main.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "writers/demo_hud.h"
#include "writers/demo_manifest.h"
#include "writers/layout_writer.h"
#include "core/fade.h"
#include "graphics/device/screen_state.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "frontend/frontend.h"
#include "shell/console/game_objects.h"
#include "shell/console/panel_player.h"
#include "ui2d/loading_screen.h"
#include "ui2d/screen_cover.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "writers/demo_ui2d.h"

namespace {

using hudtest::HudDrawTest;
using hudtest::HudTest;

constexpr FileId kStyle0Layout = 0x100B6;

int red(std::uint32_t v) { return static_cast<int>((v >> 16) & 255); }
int green(std::uint32_t v) { return static_cast<int>((v >> 8) & 255); }
int blue(std::uint32_t v) { return static_cast<int>(v & 255); }

// The generated panel layout, installed as the set of display style 0 is
// once loaded.
void install_panel_layout() {
  const std::vector<std::uint8_t> layout = writers::write_layout_file(writers::demo_panel_layout_data());
  ASSERT_NE(add_layout_file(kStyle0Layout, layout.data(), layout.size()), nullptr);
  g_panel_resources = new PanelResourceSet{};
  g_panel_resources->step = 2;
  g_panel_resources->layouts[0] = kStyle0Layout;
  g_panel_resources->layout_count = 1;
}

class PanelTest : public HudTest {
 protected:
  void TearDown() override {
    reset_overlay_panels();
    free_layout_file(kStyle0Layout);
    HudTest::TearDown();
  }
};

class PanelDrawTest : public HudDrawTest {
 protected:
  void TearDown() override {
    reset_overlay_panels();
    free_player_text_images();
    free_layout_file(kStyle0Layout);
    HudDrawTest::TearDown();
  }
};

TEST_F(PanelTest, OpenSetKeepsPairsExclusiveAndIgnoresOtherNumbers) {
  install_panel_layout();
  init_panel_manager();
  request_panel(13, 1);
  request_panel(-1, 1);
  EXPECT_EQ(g_panel_manager.open_mask, 0u);
  set_panel_argument(100);
  request_panel(5, 1);
  EXPECT_EQ(g_panel_manager.open_mask, 1u << 5);
  EXPECT_EQ(g_panel_manager.argument, 0) << "an open request uses the argument up";
  EXPECT_EQ(g_lineup_card.side, 0);
  // Opening 5 again changes nothing and leaves a new argument in place.
  set_panel_argument(77);
  request_panel(5, 1);
  EXPECT_EQ(g_panel_manager.argument, 77);
  // 6 closes 5 first; the card shows side 1.
  request_panel(6, 1);
  EXPECT_EQ(g_panel_manager.open_mask, 1u << 6);
  EXPECT_EQ(g_lineup_card.side, 1);
  EXPECT_NE(g_lineup_card.element, nullptr);
  // Panel 0 is never marked open; the group table, which display style 0
  // does not show, is marked open and finishes on its first update.
  request_panel(0, 1);
  EXPECT_EQ(g_panel_manager.open_mask, 1u << 6);
  request_panel(9, 1);
  EXPECT_EQ(g_panel_manager.open_mask, 1u << 6 | 1u << 9);
  update_open_panels();
  EXPECT_EQ(g_panel_manager.open_mask, 1u << 6);
  request_panel(1, 1);
  EXPECT_EQ(any_panel_open(), 1);
  EXPECT_NE(g_matchup_card.element, nullptr);
  close_all_panels();
  EXPECT_EQ(g_panel_manager.open_mask, 0u);
  EXPECT_EQ(g_matchup_card.element, nullptr);
  EXPECT_EQ(g_lineup_card.element, nullptr);
}

TEST_F(PanelTest, HoldTimesAndTheLifeCycleEndInTheManagersClose) {
  const std::int32_t cases[][2] = {{100, 20}, {81, 1}, {80, 1}, {50, 1}, {1, 1}, {0, 0}, {-5, -5}};
  for (const auto& c : cases) EXPECT_EQ(panel_hold_value(c[0]), c[1]) << c[0];

  install_panel_layout();
  init_panel_manager();
  // Argument 100: 40 fade steps in, a hold of 20, 40 out; the manager
  // closes the card on the update that reports it finished.
  set_panel_argument(100);
  set_panel_open(1, 1);
  int frames = 0;
  bool saw_full = false;
  while (panel_open(1) && frames < 400) {
    update_open_panels();
    ++frames;
    if (g_matchup_card.step == 4) saw_full = true;
  }
  EXPECT_TRUE(saw_full);
  EXPECT_EQ(panel_open(1), 0);
  EXPECT_EQ(g_matchup_card.element, nullptr);
  EXPECT_GT(frames, 100);
  EXPECT_LT(frames, 120);
  // Argument 0 holds at full alpha until closed.
  set_panel_argument(0);
  set_panel_open(1, 1);
  for (int f = 0; f < 600; ++f) update_open_panels();
  EXPECT_EQ(panel_open(1), 1);
  EXPECT_EQ(g_matchup_card.step, 4);
  set_panel_open(1, 0);
  EXPECT_EQ(g_matchup_card.element, nullptr);
  // A card that could not be built finishes at once.
  free_panel_resources();
  set_panel_open(5, 1);
  EXPECT_EQ(panel_open(5), 1);
  update_open_panels();
  EXPECT_EQ(panel_open(5), 0);
}

TEST_F(PanelTest, ScenesOpenTheirCardsOnlyInThePresentation) {
  install_panel_layout();
  init_panel_manager();
  SequenceState& s = g_sequence;
  s.count = 1;
  s.position = 0;
  s.sequence_kind = 0;
  s.extra = 6;
  g_sim_rate.sim_fps = 60;
  s.list[0].id = 2;
  set_system_mode(0, kModeInMatch);
  open_scene_panels(1);
  EXPECT_EQ(any_panel_open(), 0) << "outside the presentation nothing opens";
  set_system_mode(0, kModeMatchSequence);
  open_scene_panels(1);
  EXPECT_EQ(panel_open(5), 1);
  // Half way through its panel time scene 2 swaps side 0's card for side 1's.
  for (s.scene_frames = 0; s.scene_frames < 200; ++s.scene_frames) update_scene_panels();
  EXPECT_EQ(panel_open(5), 0);
  EXPECT_EQ(panel_open(6), 1);
  EXPECT_EQ(g_lineup_card.hold_value, 103) << "(360 + 6) / 2 frames less the 80 of the fades";
  open_scene_panels(0);
  EXPECT_EQ(any_panel_open(), 0);
  // Scene 3 shows the match-up card; list kind 10 shows nothing.
  s.list[0].id = 3;
  open_scene_panels(1);
  EXPECT_EQ(panel_open(1), 1);
  open_scene_panels(0);
  s.sequence_kind = 10;
  open_scene_panels(1);
  EXPECT_EQ(any_panel_open(), 0);
  reset_sequence_state();
}

// White text pixels (and the card's band) of a frame lie inside a box.
void expect_text_inside(const std::vector<std::uint32_t>& f, const float* box, int min_count, const char* what) {
  SCOPED_TRACE(what);
  int count = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t p = f[y * 640 + x];
      if (std::min({red(p), green(p), blue(p)}) < 180) continue;
      const float ux = x * 512.0f / 640.0f - 256.0f, uy = y * 448.0f / 480.0f - 224.0f;
      ++count;
      if (!(ux >= box[0] - 1 && ux <= box[0] + box[2] + 1 && uy >= box[1] - 1 && uy <= box[1] + box[3] + 3)) ++outside;
    }
  EXPECT_GT(count, min_count);
  EXPECT_EQ(outside, 0);
}

void dump(const std::vector<std::uint32_t>& f, const char* name) {
  const char* dir = std::getenv("KV_PANEL_DUMP");
  if (!dir) return;
  const std::string path = std::string(dir) + "/" + name + ".ppm";
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fprintf(out, "P6\n640 480\n255\n");
    for (std::uint32_t p : f) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(red(p)), static_cast<unsigned char>(green(p)),
                                    static_cast<unsigned char>(blue(p))};
      std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
  }
}

TEST_F(PanelDrawTest, MatchUpAndLineUpCardsKeepEveryLabelInside) {
  install_panel_layout();
  init_panel_manager();
  // Long names, which must be squeezed into their rows.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < kSquadSize; ++i) {
      SquadPlayer& p = g_team_data.squads[side][i];
      std::snprintf(p.name, sizeof p.name, "Maximilian Wolkenstein-Oberhausen %d", i);
      p.number = static_cast<std::uint8_t>(i);
      p.on_sheet = 1;
      p.absent = 0;
    }
  make_player_name_images();
  make_player_number_images();

  set_panel_argument(0);
  set_panel_open(1, 1);
  for (int f = 0; f < 50; ++f) update_open_panels();
  ASSERT_EQ(g_matchup_card.step, 4);
  draw_frame();
  std::vector<std::uint32_t> f = frame();
  dump(f, "matchup");
  expect_text_inside(f, writers::kPanelMatchUpBox, 20, "match-up card");
  set_panel_open(1, 0);

  for (int side = 0; side < 2; ++side) {
    set_panel_argument(0);
    set_panel_open(5 + side, 1);
    for (int fr = 0; fr < 50; ++fr) update_open_panels();
    ASSERT_EQ(g_lineup_card.step, 4);
    EXPECT_EQ(g_lineup_card.row_count, 11) << "the first eleven of the listed players";
    EXPECT_GE(g_lineup_card.listed_count, 11);
    draw_frame();
    f = frame();
    dump(f, side == 0 ? "lineup0" : "lineup1");
    expect_text_inside(f, writers::kPanelLineUpBox[side], 200, side == 0 ? "line-up card 0" : "line-up card 1");
    // Eleven name rows: text in each row's band.
    const float* b = writers::kPanelLineUpBox[side];
    for (int r = 0; r < 11; ++r) {
      const float uy = b[1] + 30 + 18.0f * r + 8.0f;
      const int y = static_cast<int>((uy + 224.0f) * 480.0f / 448.0f);
      int lit = 0;
      for (int x = 0; x < 640; ++x) lit += std::min({red(f[y * 640 + x]), green(f[y * 640 + x]), blue(f[y * 640 + x])}) >= 180;
      EXPECT_GT(lit, 5) << "row " << r;
    }
  }
}

TEST_F(PanelDrawTest, FormationCardsStageTheirMarkersOntoTheSpots) {
  install_panel_layout();
  init_panel_manager();
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kSquadSize; ++i) {
      SquadPlayer& p = g_team_data.squads[side][i];
      std::snprintf(p.name, sizeof p.name, "Bartholomew Featherstonehaugh %d", i);
      p.on_sheet = 1;
      p.absent = i == 3 || i == 7 ? 1 : 0;  // nine of the eleven can play
    }
    SideMatchSetup& setup = g_team_data.setups[side];
    for (int s = 0; s < 10; ++s) {
      setup.places[s] = static_cast<std::uint8_t>(6 + 4 * s);        // along
      setup.places[10 + s] = static_cast<std::uint8_t>(20 + 7 * s);  // across
    }
  }
  // Across byte 0 puts a side-0 player at the right edge of the pitch part
  // and a side-1 player at its left edge.
  for (int side = 0; side < 2; ++side) {
    g_team_data.setups[side].places[10] = 0;
    set_panel_open(7 + side, 1);
    float pitch[4] = {}, anchor[4] = {};
    layout_part_rect(ui_element_layout(g_formation_card.element), pitch, side == 0 ? 74 : 76);
    layout_part_rect(ui_element_layout(g_formation_card.element), anchor, side == 0 ? 73 : 75);
    EXPECT_FLOAT_EQ(g_formation_card.spots[1][0] + anchor[0], side == 0 ? pitch[0] + pitch[2] : pitch[0]);
    set_panel_open(7 + side, 0);
    g_team_data.setups[side].places[10] = 20;
  }
  make_player_name_images();

  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    set_panel_argument(0);
    set_panel_open(7 + side, 1);
    const FormationCard& c = g_formation_card;
    ASSERT_NE(c.element, nullptr);
    EXPECT_EQ(c.listed_count, 9);
    if (side == 1) {
      EXPECT_EQ(c.listed[8], 0) << "side 1 lists its slots the other way round";
    }
    // The keeper at the top of the pitch for side 0, at the bottom for side 1.
    EXPECT_EQ(c.spots[0][1] < c.spots[5][1], side == 0);
    // Opening fade, 10 frames, then the icons over 20 updates, then the tags.
    int frames = 0;
    while (c.step != 7 && frames < 100) update_open_panels(), ++frames;
    Sprite* icon = group_sprite_at(ui_element_sprite_group(c.element), 3);
    Sprite* tag = group_sprite_at(ui_element_sprite_group(c.element), 2);
    std::uint8_t a = 0;
    std::vector<int> icon_alpha;
    while (c.step == 7) {
      update_open_panels();
      get_sprite_alpha(icon, &a);
      icon_alpha.push_back(a);
    }
    ASSERT_EQ(icon_alpha.size(), 21u);
    EXPECT_EQ(icon_alpha[0], 12);   // 0.05 x 255
    EXPECT_EQ(icon_alpha[19], 255);
    EXPECT_EQ(icon_alpha[20], 255) << "the 21st update stays at 1.0 as the stage ends";
    float before[4][4], after[4][4];
    get_sprite_vertices(tag, before);
    while (c.step != 21) update_open_panels();
    get_sprite_vertices(tag, after);
    EXPECT_NEAR(before[0][1] - after[0][1], 20.0f, 0.5f) << "the tag slid up onto its spot";
    // The players the card does not list keep their sprites hidden.
    for (int i = 28; i < kFormationSprites; ++i)
      EXPECT_EQ(group_sprite_at(ui_element_sprite_group(c.element), i)->visible, 0) << i;
    draw_frame();
    const std::vector<std::uint32_t> f = frame();
    dump(f, side == 0 ? "formation0" : "formation1");
    expect_text_inside(f, writers::kPanelFormationBox[side], 100, "formation card");
    for (int fr = 0; fr < 100; ++fr) update_open_panels();
    EXPECT_EQ(panel_open(7 + side), 1) << "argument 0 holds until closed";
  }
  set_panel_open(7, 1);
  EXPECT_EQ(panel_open(8), 0) << "7 and 8 exclude each other";
}

// The loading screen of a match that the front end does not start shows
// the formation cards as its hints through the panel player: side 1's card
// first, side 0's seven seconds later, each on the loading layer, faded in
// over the picture with every label inside its card.
TEST_F(PanelDrawTest, LoadingScreenShowsTheFormationCardsInTurn) {
  install_panel_layout();
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kSquadSize; ++i) {
      SquadPlayer& p = g_team_data.squads[side][i];
      std::snprintf(p.name, sizeof p.name, "Featherstonehaugh %d", i);
      p.on_sheet = 1;
    }
    SideMatchSetup& setup = g_team_data.setups[side];
    for (int s = 0; s < 10; ++s) {
      setup.places[s] = static_cast<std::uint8_t>(6 + 4 * s);
      setup.places[10 + s] = static_cast<std::uint8_t>(20 + 7 * s);
    }
  }
  make_player_name_images();
  PanelTableEntry saved[kPanelEntries];
  std::copy(std::begin(g_panel_table), std::end(g_panel_table), saved);
  const LoadingPanelServices saved_services = g_loading_panel_services;
  install_overlay_panel_services();
  g_front_end.state = kFrontEndMenus;
  g_list_head_pool = ListHeadPool{};
  reset_object_lists();
  init_screen_fade();
  set_fade_level(128.0f);
  const std::vector<std::uint8_t> indicator = writers::write_layout_file(writers::demo_loading_layout_data());
  ASSERT_NE(add_layout_file(kLoadingLayoutFile, indicator.data(), indicator.size()), nullptr);
  open_replay_memory_area();
  const std::vector<std::uint8_t> pack = writers::demo_loading_picture_pack({});
  void* unpacked = unpack_block_in_area(pack.data(), pack.size(), 1);
  ASSERT_NE(unpacked, nullptr);
  ASSERT_NE(texture_pack_loaded(writers::kLoadingPicturePack, static_cast<std::uint8_t*>(unpacked),
                                packed_block_output_size(pack.data(), pack.size()), 1, false),
            nullptr);
  heap_free(unpacked);
  create_loading_screen();
  run_logic_objects();
  run_logic_objects();
  ASSERT_EQ(request_loading_picture(), 1);
  const LoadingScreen* w = loading_screen();
  EXPECT_EQ(w->panel_flag, 1) << "the cards' resources are asked for";
  start_loading_screen(1);
  for (int side : {1, 0}) {
    SCOPED_TRACE(side);
    const int hints = 2 - side;
    for (int i = 0; i < 1200 && !(w->state == 4 && w->hint_count == hints); ++i) {
      run_logic_objects();
      draw_screen_fade();
    }
    ASSERT_EQ(w->hint_count, hints);
    EXPECT_EQ(w->hint_kind, 7 + side);
    EXPECT_EQ(g_panel_player.current, 7 + side);
    const FormationCard& c = g_formation_card;
    ASSERT_NE(c.element, nullptr);
    EXPECT_EQ(c.side, side);
    EXPECT_EQ(ui_element_layout(c.element)->layer, 1) << "on the loading layer";
    // The card alone: the picture, the cover and the indicator out of the
    // way for the one drawing.
    set_group_visible(w->picture_group, 0);
    if (g_screen_cover.group) set_group_visible(g_screen_cover.group, 0);
    for (LayoutInstance* in : w->indicator)
      if (in) set_layout_visible(in, 0);
    draw_frame();
    const std::vector<std::uint32_t> f = frame();
    dump(f, side == 0 ? "loading_formation0" : "loading_formation1");
    expect_text_inside(f, writers::kPanelFormationBox[side], 100, "formation card over the loading picture");
    set_group_visible(w->picture_group, 1);
    if (g_screen_cover.group) set_group_visible(g_screen_cover.group, 1);
  }
  hide_loading_screen(0);
  for (int i = 0; i < 60 && w->state != 1; ++i) {
    run_logic_objects();
    draw_screen_fade();
  }
  EXPECT_EQ(w->state, 1);
  EXPECT_EQ(g_panel_player.current, 0) << "the finish closes the card";
  EXPECT_EQ(g_formation_card.element, nullptr);
  EXPECT_EQ(g_panel_resources, nullptr) << "and frees the cards' resources";
  free_loading_screen();
  reset_screen_cover();
  free_layout_file(kLoadingLayoutFile);
  std::copy(std::begin(saved), std::end(saved), g_panel_table);
  g_loading_panel_services = saved_services;
  panel_player_reset();
  reset_front_end();
}

// The cards' sheet: every named rectangle lies on the sheet, no two share a
// texel, and each holds art; the card layout draws from it first.
TEST(PanelFiles, CardSheetRectanglesAreApartAndHoldTheirArt) {
  const std::vector<std::uint8_t> px = writers::demo_panel_sheet();
  constexpr int kSide = 128;
  ASSERT_EQ(px.size(), static_cast<std::size_t>(kSide * kSide * 4));
  const auto& rects = writers::kPanelSheetRects;
  for (int a = 0; a < writers::kPanelSheetRectCount; ++a) {
    const writers::SheetRect& r = rects[a].rect;
    SCOPED_TRACE(rects[a].name);
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= kSide && r.y + r.h <= kSide);
    int opaque = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) opaque += px[static_cast<std::size_t>((y * kSide + x) * 4 + 3)] > 64;
    EXPECT_GT(opaque, r.w * r.h / 16);
    for (int b = a + 1; b < writers::kPanelSheetRectCount; ++b) {
      const writers::SheetRect& o = rects[b].rect;
      const bool apart = r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
      EXPECT_TRUE(apart) << "overlaps " << rects[b].name;
    }
  }
  const LayoutData d = writers::demo_panel_layout_data();
  ASSERT_FALSE(d.texture_names.empty());
  EXPECT_STREQ(d.texture_names[0].data(), "panel_sheet");
}

// Every display style's card file is generated as the card layout, and no
// other file of the data set shares its id.
TEST(PanelFiles, EveryStyleHasItsOwnCardLayout) {
  const std::vector<std::uint8_t> expected = writers::write_layout_file(writers::demo_panel_layout_data());
  for (std::uint32_t style = 0; style < 16; ++style) {
    const FileId id = panel_layout_file_of_style(style);
    int rows = 0;
    for (const writers::DemoFileRow& row : writers::demo_manifest())
      if (row.id == id) {
        ++rows;
        EXPECT_EQ(row.write({}), expected) << std::hex << id << ": " << row.what;
      }
    EXPECT_EQ(rows, 1) << "style " << style << " file " << std::hex << id;
  }
}

TEST(PanelBadges, SubstituteCategories) {
  const int cases[][2] = {{0, 0}, {1, 23}, {2, 2}, {5, 8}, {13, 23}, {14, 23}, {-1, 23}};
  for (const auto& c : cases) EXPECT_EQ(lineup_badge_of_category(c[0]), c[1]) << c[0];
}

}  // namespace

namespace {

// The fact and competition cards: their figures, and each drawn at full
// alpha with every label inside its card (every language archive carries
// the same generated bank 11, so one bank covers them all).
class InfoCardTest : public PanelTest {};
class InfoCardDrawTest : public PanelDrawTest {};

TEST(InfoCardFigures, WeatherHandicapAndCommentaryValues) {
  const int icons[][3] = {{1, 0, 1}, {2, 1, 3}, {0, 1, 2}, {0, 0, 0}, {3, 0, 0}};
  for (const auto& c : icons) EXPECT_EQ(weather_icon_of(c[0], c[1]), c[2]) << c[0] << "," << c[1];
  const float angles[][2] = {{0, -1.5707964f}, {2, 0.0f}, {5, 2.3561945f}, {7, -2.3561945f}, {8, 0.0f}};
  for (const auto& c : angles) EXPECT_FLOAT_EQ(wind_arrow_angle(static_cast<int>(c[0])), c[1]);
  struct Digits {
    int value, units, tens;
    bool lone;
  };
  const Digits digits[] = {{7, 7, 0, true}, {12, 2, 1, false}, {130, 0, 9, false}, {0, 0, 0, true}, {99, 9, 9, false}};
  for (const Digits& d : digits) {
    const HandicapDigits h = handicap_digits_of(d.value);
    EXPECT_EQ(h.units, d.units) << d.value;
    EXPECT_EQ(h.tens, d.tens) << d.value;
    EXPECT_EQ(h.units_part_moved, d.lone) << d.value;
  }
  const int languages[][3] = {{0, 22, 23}, {4, 30, 31}, {5, 20, 21}, {7, 20, 21}};
  for (const auto& c : languages) {
    set_system_value(0, static_cast<std::uint32_t>(c[0]));
    EXPECT_EQ(commentary_text_entry(0), c[1]);
    EXPECT_EQ(commentary_text_entry(1), c[2]);
  }
  set_system_value(0, 0);
  // Humidity 100 shows 99; wind strength 2 shows 0 m.
  g_match_environment.humidity = 100.0f;
  EXPECT_EQ(weather_humidity_shown(), 99);
  g_match_environment.humidity = 45.0f;
  EXPECT_EQ(weather_humidity_shown(), 45);
  g_match_environment.wind_strength = 2;
  EXPECT_EQ(weather_wind_speed(), 0);
  g_match_environment.wind_strength = 255;
  EXPECT_EQ(weather_wind_speed(), 76);
  g_match_environment.wind_strength = 0;
  EXPECT_EQ(weather_wind_sector(), 8) << "calm: no sector";
  reset_match_environment();
}

TEST_F(InfoCardTest, CompetitionCardsOpenOnlyInTheirStylesAndPageTheStandings) {
  install_panel_layout();
  init_panel_manager();
  const std::uint32_t saved = g_match_settings.play_mode;
  // Display style 0 (kind 0): neither competition card opens.
  g_panel_resources->style = 0;
  request_panel(9, 1);
  request_panel(10, 1);
  EXPECT_EQ(g_group_table_card.element, nullptr);
  EXPECT_EQ(g_standings_card.element, nullptr);
  close_all_panels();

  // A competition's style (kind 1): 25 rows, argument 380: three pages of 100 frames.
  g_match_settings.play_mode = kPlayModeCup;
  select_hud_style();
  ASSERT_NE(hud_style_kind(), 0);
  CompetitionAnswers& a = g_competition_answers;
  a.standing_count = 25;
  for (int i = 0; i < 25; ++i) a.standings[i] = StandingRow{i + 1, 60 - 2 * i, 64 + i};
  set_panel_argument(380);
  request_panel(10, 1);
  const StandingsCard& s = g_standings_card;
  ASSERT_NE(s.element, nullptr);
  EXPECT_EQ(s.pages, 3);
  EXPECT_EQ(s.page_hold, 100);
  std::vector<int> page_starts;
  int frames = 0;
  while (panel_open(10) && frames < 1000) {
    update_open_panels();
    ++frames;
    if (s.step == 3 && (page_starts.empty() || page_starts.back() != s.page_start)) page_starts.push_back(s.page_start);
  }
  EXPECT_EQ(page_starts, (std::vector<int>{0, 10, 20}));
  EXPECT_GT(frames, 380);
  EXPECT_LT(frames, 440);
  // The last page: rows 20..24, then blanks.
  EXPECT_STREQ(standings_cell(1), "21");
  EXPECT_STREQ(standings_cell(26), "12");
  EXPECT_STREQ(standings_cell(27), " ");

  // No rows: one page of blank rows for A - 80 frames.
  reset_competition_answers();
  set_panel_argument(200);
  request_panel(10, 1);
  EXPECT_EQ(g_standings_card.pages, 1);
  EXPECT_EQ(g_standings_card.page_hold, 120);
  update_open_panels();
  EXPECT_STREQ(standings_cell(1), " ");
  close_all_panels();

  // The group table: limits of the figures and the head-to-head texts.
  a.group[0] = GroupTeamRow{64, {120, 3, 255, 7}, {1200, -3}, 9};
  a.group[1] = GroupTeamRow{65, {1, 2, 3, 4}, {5, 6}, 2};
  a.results[1][0] = 1;
  a.results[0][1] = 2;
  a.results[0][3] = 3;
  a.results[2][2] = 1;  // the diagonal stays 0
  a.results[3][1] = 7;  // no code
  set_panel_argument(0);
  request_panel(9, 1);
  ASSERT_NE(g_group_table_card.element, nullptr);
  const char* const expected[][2] = {{"2", "4"},   {"7", "99"},   {"12", "03"}, {"17", "99"}, {"22", "999"},
                                     {"27", "-3"}, {"32", "07"},  {"3", "2"},   {"8", "01"},  {"36", "W"},
                                     {"42", "L"},  {"45", " "},   {"40", " "},  {"33", "04"}};
  for (const auto& e : expected) EXPECT_STREQ(group_table_cell(std::atoi(e[0])), e[1]) << "slot " << e[0];
  EXPECT_STREQ(group_table_cell(41), " ") << "the pair (3, 2) has no result";
  // Code 3's text lives in the front end's table 108, not loaded here: an
  // empty text shows a single space.
  g_match_settings.play_mode = saved;
  select_hud_style();
}

TEST_F(InfoCardDrawTest, FactAndCompetitionCardsKeepEveryLabelInside) {
  install_panel_layout();
  init_panel_manager();
  const std::uint32_t saved = g_match_settings.play_mode;
  g_match_settings.play_mode = kPlayModeCup;
  select_hud_style();
  g_panel_resources->style = hud_style();
  g_match_environment.temperature = -999.0f;
  g_match_environment.wind_strength = 200;
  g_match_environment.humidity = 100.0f;
  g_competition_answers.standing_count = 10;
  for (int i = 0; i < 10; ++i) g_competition_answers.standings[i] = StandingRow{i + 1, 99, 64 + i};
  for (int k = 0; k < 4; ++k) g_competition_answers.group[k] = GroupTeamRow{64 + k, {99, 99, 99, 99}, {999, 999}, k + 1};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) g_competition_answers.results[i][j] = static_cast<std::uint8_t>(i == j ? 0 : 1 + (i + j) % 3);
  struct Case {
    int panel;
    const float* box;
    int min_lit;
  };
  const Case cases[] = {{2, writers::kPanelWeatherBox, 20},    {3, writers::kPanelCommentaryBox, 40},
                        {4, writers::kPanelCompetitionBox, 20}, {11, writers::kPanelHandicapBox, 20},
                        {9, writers::kPanelGroupBox, 100},      {10, writers::kPanelStandingsBox, 100}};
  ensure_digit_set_1();
  for (int language : {0, 2, 6}) {
    set_system_value(0, static_cast<std::uint32_t>(language));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.panel);
      set_panel_argument(0);
      request_panel(c.panel, 1);
      ASSERT_EQ(panel_open(c.panel), 1);
      for (int f = 0; f < 50; ++f) update_open_panels();
      if (c.panel == 11) {
        // No handicap: each side's 0 stands alone at its centred part, no tens.
        EXPECT_EQ(g_handicap_card.shown[2], 1);
        EXPECT_EQ(g_handicap_card.shown[3], 0);
        EXPECT_EQ(group_sprite_at(ui_element_sprite_group(g_handicap_card.card.element), 3)->visible, 0);
      }
      draw_frame();
      const std::vector<std::uint32_t> f = frame();
      dump(f, ("card" + std::to_string(c.panel)).c_str());
      expect_text_inside(f, c.box, c.min_lit, "card");
      request_panel(c.panel, 0);
      EXPECT_EQ(panel_open(c.panel), 0);
    }
  }
  set_system_value(0, 0);
  reset_match_environment();
  g_match_settings.play_mode = saved;
  select_hud_style();
}

}  // namespace
