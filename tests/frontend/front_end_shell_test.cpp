#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/match_screens.h"
#include "frontend/team_grids.h"
#include "ui2d/team_grid.h"
#include "frontend/menu_screens.h"
#include "frontend/controller_config.h"
#include "frontend/side_select.h"
#include "match/core/team_data.h"
#include "modes/kit_clash.h"
#include "modes/team_kit_textures.h"
#include "modes/game_data.h"
#include "modes/team_records.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "graphics/device/graphics_device.h"
#include "platform/input_scripted.h"
#include "support/png_out.h"
#include "shell/game_main.h"
#include "sound/sound_commands.h"
#include "support/shell_run.h"
#include "ui2d/draw_layers.h"
#include "ui2d/state_nodes.h"
#include "ui2d/easy_help.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/image_catalog.h"
#include "core/memory_area.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikEscape = 0x01, kDikDown = 0xD0, kDikLeft = 0xCB, kDikRight = 0xCD;

std::vector<std::uint32_t> screen() { return kvtest::draw_2d_screen(); }

using kvtest::blue;
using kvtest::bright;
using kvtest::count_in;
using kvtest::gold;
using kvtest::green;
using kvtest::navy;
using kvtest::red;
using kvtest::white;

std::vector<std::uint32_t> g_sounds;
void record_sound(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::int32_t* handled) {
  g_sounds.push_back(code);
  default_command_hook(code, a, b, c, handled);
}

void save(const std::vector<std::uint32_t>& frame, const char* name) {
  if (const char* dir = std::getenv("KV_SCREENSHOTS"))
    testsupport::write_png(std::string(dir) + "/" + name, frame, backbuffer_width(), backbuffer_height());
}

// The front end's item positions of the generated main menu.
constexpr float kItemX = -40.0f, kItemTop = -150.0f, kItemPitch = 30.0f;

TEST(FrontEndShell, TheTitleLeadsIntoTheMainMenuDrawnFromGeneratedDataThatAnswersThePad) {
  kvtest::ShellRun shell;
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  // The front end's start loaded its texts and the shared layouts.
  for (FileId id : {0x1001a, 0x1001c, 0x10020, 0x1001d}) EXPECT_NE(find_layout_file(id), nullptr) << std::hex << id;
  EXPECT_NE(find_text_bank(language_bank_file(2)), nullptr);

  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  for (int i = 0; i < 3000 && g_main_menu.step != 2; ++i) shell.frames(1);
  ASSERT_EQ(g_main_menu.step, 2) << "the main menu takes input";
  shell.frames(30);

  // Built from the generated data: the shared resources, the header, the
  // help line with item 0's help, the screen frame and the ten items.
  EXPECT_EQ(g_front_end.resources_loaded, 1);
  EXPECT_EQ(g_front_end.state, kFrontEndMenus);
  EXPECT_NE(find_layout_pack(language_bundle_key(0)), nullptr);
  EXPECT_NE(find_text_bank(language_bank_file(19)), nullptr);
  EXPECT_EQ(g_screen_dressing.frame_kind, kFrameMenu);
  EXPECT_EQ(g_front_end.main_menu_choice[0], 0);
  ASSERT_NE(g_main_menu.items, nullptr);
  EXPECT_STREQ(g_easy_help.text, "Play a single match against the computer or a friend.");

  std::vector<std::uint32_t> frame = screen();
  save(frame, "main_menu.png");
  auto row = [](int i) { return kItemTop + kItemPitch * static_cast<float>(i); };
  EXPECT_GT(count_in(frame, kItemX, row(0), 250, 26, gold), 2000) << "item 0 holds the cursor";
  EXPECT_GT(count_in(frame, kItemX, row(0), 250, 26, white), 40) << "its caption";
  EXPECT_GT(count_in(frame, kItemX, row(6), 250, 26, navy), 2000) << "item 6 at rest";
  EXPECT_GT(count_in(frame, kItemX, row(6), 250, 26, white), 40) << "its caption";
  EXPECT_GT(count_in(frame, -256, 158, 512, 28, bright), 40) << "the help line";

  // Down moves the cursor to item 6 with the cursor sound.
  g_sounds.clear();
  g_sound_config.hook = record_sound;
  shell.press_key(kDikDown, 1);
  shell.frames(20);
  EXPECT_EQ(g_front_end.main_menu_choice[0], 6);
  EXPECT_STREQ(g_easy_help.text, "Change the controls, sound and display.");
  frame = screen();
  EXPECT_GT(count_in(frame, kItemX, row(6), 250, 26, gold), 2000) << "item 6 holds the cursor";
  EXPECT_GT(count_in(frame, kItemX, row(0), 250, 26, navy), 2000) << "item 0 let it go";

  // Decide opens item 6's sub-list on its first reachable row.
  shell.press_key(kDikEnter, 1);
  shell.frames(20);
  EXPECT_EQ(g_main_menu.sub_list_open, 1);
  EXPECT_EQ(g_front_end.menu_control[0][4], 1);
  EXPECT_EQ(g_front_end.main_menu_choice[1], 2);
  EXPECT_EQ(g_screen_dressing.frame_kind, kFrameSubList);
  frame = screen();
  save(frame, "main_menu_sub_list.png");
  EXPECT_GT(count_in(frame, -232, -170, 140, 240, white), 60) << "the sub-list's rows";

  // Back closes it again and the item list takes the pad.
  shell.press_key(kDikEscape, 1);
  shell.frames(20);
  EXPECT_EQ(g_main_menu.sub_list_open, 0);
  EXPECT_EQ(g_front_end.menu_control[0][4], 0);
  EXPECT_EQ(g_screen_dressing.frame_kind, kFrameMenu);
  g_sound_config.hook = default_command_hook;
  // The cursor, decide and back sounds reached the sound driver, in order.
  std::vector<std::uint32_t> menu_sounds;
  for (std::uint32_t id : g_sounds)
    if (id == kSoundMenuCursor || id == kSoundMenuDecide || id == kSoundMenuBack) menu_sounds.push_back(id);
  EXPECT_EQ(menu_sounds, (std::vector<std::uint32_t>{kSoundMenuCursor, kSoundMenuDecide, kSoundMenuBack}));

  // Everything the front end queued, in the order it queued it.
  std::vector<std::pair<int, std::int32_t>> queued;
  for (const QueuedResource* e = g_resource_queue.loaded; e; e = e->next) queued.push_back({e->kind, e->key});
  const std::vector<std::pair<int, std::int32_t>> expected = {
      {0, 0x300fe}, {3, 0x10289}, {3, 0x102c2}, {2, 0x102cc}, {6, 0x300ff},
      {0, 0x30063}, {0, 0x300fd}, {0, 0x300fc}, {7, 33}};
  EXPECT_EQ(queued, expected);

  // Three minutes without input on the item list lead back to the title,
  // and the way out frees what the front end loaded.
  g_main_menu.idle_frames = 60 * 180 - 2;
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  EXPECT_EQ(g_front_end.state, kFrontEndSetup);
  EXPECT_EQ(g_front_end.mode_step, 0);
  EXPECT_EQ(g_front_end.resources_loaded, 0);
  EXPECT_EQ(g_resource_queue.loaded, nullptr);
  EXPECT_EQ(g_resource_queue.pending, nullptr);
  EXPECT_EQ(g_resource_queue.kept, nullptr);
  EXPECT_EQ(find_layout_pack(0x102cc), nullptr);
  EXPECT_EQ(find_layout_file(0x1001b), nullptr);
  EXPECT_EQ(find_layout_file(0x10289), nullptr);
  EXPECT_EQ(find_text_bank(language_bank_file(19)), nullptr);
  EXPECT_EQ(find_texture_pack(0x300fe), nullptr);
  EXPECT_EQ(find_texture(20233), nullptr);
  EXPECT_EQ(g_pad_bindings.built, 0);
  EXPECT_EQ(menu_header_active(), 0);
  EXPECT_EQ(g_main_menu.items, nullptr);
  EXPECT_FALSE(area_is_open(23));
  EXPECT_EQ(area_live_blocks(5), 0u) << "the front end's work area is empty again";
  EXPECT_EQ(image_catalog_loaded(1), 0) << "the moved flag catalogue is given back";
  shell.stop();
}

// The rows of a list screen: the sub menu at the left of the screen.
bool list_rows_drawn(const std::vector<std::uint32_t>& frame) { return count_in(frame, -232, -170, 200, 80, white) > 60; }
// The home grid's panel: its page icons or emblems and their names.
bool team_board_drawn(const std::vector<std::uint32_t>& frame) { return count_in(frame, -236, -110, 220, 200, white) > 60; }
// The name of the team under a side's cursor, in the row above its grid.
int side_name_pixels(const std::vector<std::uint32_t>& frame, int side) {
  return count_in(frame, side == 0 ? -236.0f : 16.0f, -172, 220, 24, white);
}

// The outfield shirt colour of a side's kit (first or second) and the
// pixels of that colour in the middle of the side's shirt on the kit screen.
std::uint32_t kit_shirt(int side, bool second) {
  std::uint32_t c = 0;
  kit_colours(&c, g_match_teams.ids[side], second ? 3 : 1, 0, 0);
  return c;
}
int shirt_pixels(const std::vector<std::uint32_t>& frame, int side, std::uint32_t rgba) {
  const int r = static_cast<int>(rgba & 255), g = static_cast<int>((rgba >> 8) & 255), b = static_cast<int>((rgba >> 16) & 255);
  const float x = side == 0 ? -200.0f : 52.0f;
  return count_in(frame, x, 2, 48, 20, [&](std::uint32_t p) {
    return std::abs(red(p) - r) < 12 && std::abs(green(p) - g) < 12 && std::abs(blue(p) - b) < 12;
  });
}

// The strength chart under the team grids: the home side's lines light
// blue, the away side's light red.
bool home_line(std::uint32_t p) { return blue(p) > 200 && blue(p) > red(p) + 30 && red(p) > 110; }
bool away_line(std::uint32_t p) { return red(p) > 200 && red(p) > blue(p) + 30 && blue(p) > 110 && green(p) > 100; }
constexpr float kChartRect[4] = {-48.0f, 104.0f, 96.0f, 88.0f};
int chart_pixels(const std::vector<std::uint32_t>& frame, bool (*line)(std::uint32_t)) {
  return count_in(frame, kChartRect[0], kChartRect[1], kChartRect[2], kChartRect[3], line);
}
// The left end of the option list's page indicator (its arrow and border).
constexpr float kPageIndicator[4] = {130.0f, 130.0f, 20.0f, 22.0f};

TEST(FrontEndShell, TheKeyboardGoesFromTheTitleThroughSidesTeamsKitsAndSettingsToTheMatchStart) {
  kvtest::ShellRun shell;
  ASSERT_TRUE(shell.start());
  // One key press, then `wait` frames.
  auto tap = [&](int key, int wait) {
    shell.press_key(key, 1);
    shell.frames(wait);
  };
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  for (int i = 0; i < 3000 && g_main_menu.step != 2; ++i) shell.frames(1);
  ASSERT_EQ(g_main_menu.step, 2);
  shell.frames(30);
  save(screen(), "road_main_menu.png");

  // Item 0, sub-item 0: an ordinary match (play mode 0, screen 5).
  tap(kDikEnter, 20);
  ASSERT_EQ(g_main_menu.sub_list_open, 1);
  shell.press_key(kDikEnter, 1);
  for (int i = 0; i < 600 && !(g_front_end.menu_screen == 5 && g_side_select.step == 2); ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.menu_screen, 5);
  ASSERT_EQ(g_side_select.step, 2) << "the side select takes input";
  EXPECT_EQ(g_match_settings.play_mode, 0u);
  shell.frames(20);
  std::vector<std::uint32_t> frame = screen();
  save(frame, "road_side_select.png");
  EXPECT_TRUE(list_rows_drawn(frame)) << "the controller rows";

  // Backing out of the side select returns to the main menu, which opens
  // again on the first item's list.
  shell.press_key(kDikEscape, 1);
  for (int i = 0; i < 600 && !(g_front_end.menu_screen == 0 && g_main_menu.step == 2); ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.menu_screen, 0);
  ASSERT_EQ(g_main_menu.step, 2);
  shell.frames(20);
  EXPECT_EQ(g_main_menu.sub_list_open, 1);
  if (g_main_menu.sub_list_open == 0) tap(kDikEnter, 20);
  shell.press_key(kDikEnter, 1);
  for (int i = 0; i < 600 && !(g_front_end.menu_screen == 5 && g_side_select.step == 2); ++i) shell.frames(1);
  ASSERT_EQ(g_side_select.step, 2) << "the side select again";
  shell.frames(10);

  // The keyboard's controller walks across: home, centre, away and back.
  EXPECT_EQ(g_side_select.records[0].side_position, -1);
  tap(kDikRight, 2);
  EXPECT_EQ(g_side_select.records[0].side_position, 0);
  tap(kDikRight, 2);
  EXPECT_EQ(g_side_select.records[0].side_position, 1);
  tap(kDikLeft, 2);
  tap(kDikLeft, 2);
  EXPECT_EQ(g_side_select.records[0].side_position, -1);
  shell.press_key(kDikEnter, 1);
  for (int i = 0; i < 60 && g_front_end.flow_step != 1; ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.flow_step, 1) << "on to the team selection";
  EXPECT_EQ(g_side_select.human_sides, 1);
  EXPECT_EQ(g_controller_slots.rows[0].controller_index, 0);
  EXPECT_EQ(g_controller_slots.rows[0].team_index, 0);
  EXPECT_EQ(g_side_menu_pad[0], 0);

  // Teams: each grid opens on its page board with the cursor on the first
  // page; Enter opens the page, Right twice and Enter take its third team
  // for home; the away grid follows: Enter, Right, Enter takes the second.
  shell.frames(10);
  frame = screen();
  save(frame, "road_teams.png");
  EXPECT_TRUE(team_board_drawn(frame)) << "the home side's page board";
  EXPECT_LT(side_name_pixels(frame, 0), 10) << "no team under the cursor on the page board";
  EXPECT_LT(chart_pixels(frame, home_line), 10) << "no team under the cursor: the home pentagon in the centre";
  ASSERT_NE(g_team_grids.grid[0], nullptr);
  EXPECT_EQ(team_grid_in_slot_view(g_team_grids.grid[0]), 0);
  tap(kDikEnter, 2);
  EXPECT_EQ(team_grid_in_slot_view(g_team_grids.grid[0]), 1);
  tap(kDikRight, 1);
  tap(kDikRight, 1);
  shell.frames(30);
  frame = screen();
  save(frame, "road_teams_home.png");
  EXPECT_TRUE(team_board_drawn(frame)) << "the home side's emblem grid";
  EXPECT_GT(side_name_pixels(frame, 0), 60) << "the name of the team under the home cursor, before it is picked";
  EXPECT_LT(side_name_pixels(frame, 1), 10) << "the away grid still on its page board";
  EXPECT_GT(chart_pixels(frame, home_line), 40) << "the strength chart of the team under the home cursor";
  EXPECT_LT(chart_pixels(frame, away_line), 10) << "the away outline waits for the away side's turn";
  tap(kDikEnter, 2);
  EXPECT_EQ(g_team_grids.grid_mode, 1) << "the away side chooses next";
  EXPECT_EQ(g_match_teams.ids[0], 170);
  tap(kDikEnter, 2);
  tap(kDikRight, 1);
  shell.frames(30);
  frame = screen();
  save(frame, "road_teams_away.png");
  EXPECT_GT(chart_pixels(frame, away_line), 12) << "the away team's outline over the home one";
  EXPECT_GT(side_name_pixels(frame, 1), 60) << "the name of the team under the away cursor, before it is picked";
  EXPECT_GT(side_name_pixels(frame, 0), 60) << "the home side's chosen team";
  EXPECT_GT(chart_pixels(frame, home_line), 12);
  shell.press_key(kDikEnter, 1);
  for (int i = 0; i < 60 && g_front_end.flow_step != 4; ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.flow_step, 4) << "on to the kits";
  EXPECT_EQ(g_match_teams.ids[0], 170);
  EXPECT_EQ(g_match_teams.ids[1], 70);
  ASSERT_NE(g_team_grids.grid[0], nullptr) << "the grids stand behind the kits";
  EXPECT_EQ(team_grid_current_team(g_team_grids.grid[0]), 170);
  EXPECT_EQ(team_grid_current_team(g_team_grids.grid[1]), 70);

  // Kits: each side's picture in the colours of its kit; steps right
  // reach the away side's second kit (where the screen starts depends on
  // whether the two clubs' kits clash), and its shirt changes colour.
  shell.frames(10);
  ASSERT_NE(g_kit_selection.state_pair, nullptr);
  EXPECT_EQ(g_kit_selection.state_pair->first->depth, 750.0f);
  EXPECT_EQ(g_kit_selection.state_pair->second->depth, 746.0f);
  frame = screen();
  save(frame, "road_kits.png");
  EXPECT_TRUE(team_board_drawn(frame)) << "the home grid behind the kits";
  EXPECT_GT(shirt_pixels(frame, 0, kit_shirt(0, false)), 800) << "the home side's first shirt";
  for (int i = 0; i < 4 && !(g_kit_choice.choice[0] == 0 && g_kit_choice.choice[1] == 0x3F); ++i) tap(kDikRight, 2);
  EXPECT_EQ(g_kit_choice.choice[0], 0);
  EXPECT_EQ(g_kit_choice.choice[1], 0x3F);
  frame = screen();
  save(frame, "road_kits_second.png");
  EXPECT_GT(shirt_pixels(frame, 1, kit_shirt(1, true)), 800) << "the away side's second shirt";
  EXPECT_GT(shirt_pixels(frame, 0, kit_shirt(0, false)), 800) << "the home side keeps its first";
  // Editing the home side's parts (the edit button's step, taken here
  // directly) shows the part list under the panels on the kit the shirt
  // comes from; Right takes the shirt from the other kit and the list's bar
  // moves to the other line; Escape ends the editing and hides the list.
  const auto warm = [](std::uint32_t p) { return red(p) > blue(p) + 40 && red(p) > 60; };
  const auto line_bar = [&](const std::vector<std::uint32_t>& f, int line) {
    return count_in(f, -70, 159 + 18.0f * static_cast<float>(line), 14, 14, warm);
  };
  EXPECT_LT(line_bar(frame, 0) + line_bar(frame, 1), 20) << "no part list while choosing";
  g_kit_selection.side_mode[0] = 1;
  g_kit_selection.edited_side = 0;
  g_kit_selection.part_cursor[0] = 0;
  g_kit_selection.redraw = 1;
  shell.frames(2);
  frame = screen();
  save(frame, "road_kits_parts.png");
  EXPECT_GT(line_bar(frame, 0), 100) << "the shirt from the first kit";
  EXPECT_LT(line_bar(frame, 1), 20);
  tap(kDikRight, 2);
  EXPECT_EQ(g_kit_choice.choice[0], 1) << "the home shirt from the second kit";
  frame = screen();
  EXPECT_LT(line_bar(frame, 0), 20);
  EXPECT_GT(line_bar(frame, 1), 100) << "the bar on the second kit's line";
  tap(kDikRight, 2);
  EXPECT_EQ(g_kit_choice.choice[0], 0);
  tap(kDikEscape, 2);
  EXPECT_EQ(g_kit_selection.side_mode[0], 0);
  frame = screen();
  EXPECT_LT(line_bar(frame, 0) + line_bar(frame, 1), 20) << "the list goes with the editing";

  // Back to the teams: the grids come up on the teams chosen before, and
  // two Enters take them again.
  shell.press_key(kDikEscape, 1);
  for (int i = 0; i < 120 && !(g_front_end.flow_step == 1 && g_team_selection.step == 2); ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.flow_step, 1) << "back at the teams";
  ASSERT_NE(g_team_grids.grid[0], nullptr);
  EXPECT_EQ(team_grid_current_team(g_team_grids.grid[0]), 170);
  EXPECT_EQ(team_grid_current_team(g_team_grids.grid[1]), 70);
  EXPECT_EQ(g_team_grids.grid_mode, 0);
  tap(kDikEnter, 2);
  shell.press_key(kDikEnter, 1);
  for (int i = 0; i < 120 && !(g_front_end.flow_step == 4 && g_kit_selection.step == 2); ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.flow_step, 4) << "at the kits again";
  EXPECT_EQ(g_match_teams.ids[0], 170);
  EXPECT_EQ(g_match_teams.ids[1], 70);
  for (int i = 0; i < 4 && g_kit_choice.choice[1] != 0x3F; ++i) tap(kDikRight, 2);
  EXPECT_EQ(g_kit_choice.choice[1], 0x3F);
  shell.press_key(kDikEnter, 1);
  for (int i = 0; i < 60 && g_front_end.flow_step != 5; ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.flow_step, 5) << "on to the match settings";
  EXPECT_EQ(g_team_grids.grid[0], nullptr) << "the grids go with the kits' decision";
  EXPECT_EQ(g_team_grids.chart, nullptr) << "and their chart";
  EXPECT_EQ(g_kit_selection.state_pair, nullptr);

  // Settings: a harder computer, and the stadium swaps from 26 to 24.
  shell.frames(10);
  frame = screen();
  save(frame, "road_settings.png");
  EXPECT_TRUE(list_rows_drawn(frame)) << "the settings rows";
  EXPECT_FALSE(marker_visible(0) || marker_visible(1)) << "no value arrows on the accept row";
  EXPECT_GT(count_in(frame, kPageIndicator[0], kPageIndicator[1], kPageIndicator[2], kPageIndicator[3], gold), 20)
      << "the page indicator's arrows around the counter of two pages";
  EXPECT_LT(count_in(frame, 0, 92, 10, 10, gold), 5) << "no arrow before the stadium's value yet";
  tap(kDikDown, 1);
  EXPECT_TRUE(marker_visible(0) && marker_visible(1)) << "the skill's arrows, in the middle of its range";
  tap(kDikRight, 1);
  tap(kDikDown, 1);
  EXPECT_EQ(match_setting(kStadiumRow), 26);
  tap(kDikRight, 1);
  EXPECT_EQ(match_setting(kStadiumRow), 24);
  EXPECT_TRUE(marker_visible(0) && marker_visible(1)) << "the stadium's arrows";
  frame = screen();
  save(frame, "road_settings_stadium.png");
  EXPECT_TRUE(list_rows_drawn(frame)) << "the rows stay when the help line's text changes";
  // The left arrow just before the stadium's value (row 12).
  EXPECT_GT(count_in(frame, 0, 92, 10, 10, gold), 20) << "the left arrow is drawn over the list";
  // Accept on a row takes the cursor to the accept row; accept there starts
  // the match with the rows stored.
  tap(kDikEnter, 1);
  EXPECT_EQ(g_match_settings_screen.list.cursor, 0);
  EXPECT_FALSE(marker_visible(0) || marker_visible(1));
  shell.press_key(kDikEnter, 1);
  ASSERT_TRUE(shell.run_to_mode(kModeMatchStart, 2000));
  EXPECT_EQ(g_match_settings_screen.computer_skill, 3);
  EXPECT_EQ(g_match_settings_screen.stadium, 24);
  EXPECT_EQ(game_options()[1], 3) << "the skill in game option 1";
  EXPECT_EQ(game_options()[13], 24) << "the stadium row in game option 13";
  EXPECT_EQ(g_match_settings.stadium, 9) << "stadium row 24's name row";
  EXPECT_EQ(g_match_settings.play_mode, 0u);
  EXPECT_EQ(g_match_teams.ids[0], 170);
  EXPECT_EQ(g_match_teams.ids[1], 70);
  // The teams applied keep the away side's second outfield kit.
  EXPECT_EQ(g_kit_choice.choice[1] & 7, 7);
  shell.stop();
}

bool grass(std::uint32_t p) { return green(p) > red(p) + 25 && green(p) > blue(p) + 15 && green(p) > 60; }
// Pixels of a rectangle that differ between two frames.
int changed_in(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, float x, float y, float w,
               float h) {
  const int bw = backbuffer_width(), bh = backbuffer_height();
  int n = 0;
  for (int py = 0; py < bh; ++py)
    for (int px = 0; px < bw; ++px) {
      const float cx = static_cast<float>(px) * 512.0f / bw - 256.0f, cy = static_cast<float>(py) * 448.0f / bh - 224.0f;
      const std::size_t k = static_cast<std::size_t>(py) * bw + px;
      if (cx >= x && cx < x + w && cy >= y && cy < y + h && a[k] != b[k]) ++n;
    }
  return n;
}

// The match settings show the stadium's picture beside the stadium row and
// the camera's beside the camera row, standing on its reflection; a value
// too wide for its column opens the pop-up with the cursor bar over it.
TEST(FrontEndShell, TheMatchSettingsShowTheirPreviewsAndAWideValueOnThePopUp) {
  kvtest::ShellRun shell;
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  for (int i = 0; i < 3000 && g_main_menu.step != 2; ++i) shell.frames(1);
  shell.frames(30);
  for (int n = 0; n < 8; ++n) {
    shell.press_key(kDikEnter, 1);
    shell.frames(60);
  }
  ASSERT_EQ(g_front_end.flow_step, 5) << "on the match settings";
  for (int i = 0; i < 120 && g_match_settings_screen.step != 2; ++i) shell.frames(1);
  ASSERT_EQ(g_match_settings_screen.step, 2);
  // The stadium card stands above the stadium row, its picture here:
  constexpr float kStadiumPicture[4] = {-220, -74, 192, 96};
  const auto in_stadium_picture = [&](const std::vector<std::uint32_t>& f, auto&& test) {
    return count_in(f, kStadiumPicture[0], kStadiumPicture[1], kStadiumPicture[2], kStadiumPicture[3], test);
  };
  std::vector<std::uint32_t> frame = screen();
  EXPECT_LT(in_stadium_picture(frame, grass), 200) << "no preview while the cursor is on the accept row";

  shell.press_key(kDikDown, 1);
  shell.frames(2);
  shell.press_key(kDikDown, 1);
  shell.frames(4);
  ASSERT_EQ(g_match_settings_screen.list.cursor, kStadiumRow);
  const std::vector<std::uint32_t> stadium26 = screen();
  save(stadium26, "settings_stadium_preview.png");
  EXPECT_GT(in_stadium_picture(stadium26, grass), 4000) << "the pitch of stadium 26 from its stand";
  EXPECT_GT(in_stadium_picture(stadium26, white), 40) << "its white lines";
  shell.press_key(kDikRight, 1);
  shell.frames(4);
  ASSERT_EQ(match_setting(kStadiumRow), 24);
  const std::vector<std::uint32_t> stadium24 = screen();
  EXPECT_GT(in_stadium_picture(stadium24, grass), 4000) << "stadium 24's pitch";
  EXPECT_GT(changed_in(stadium26, stadium24, kStadiumPicture[0], kStadiumPicture[1], kStadiumPicture[2], kStadiumPicture[3]),
            2000)
      << "another stadium, another picture";

  // The camera row (the second row of the second page) is locked in an
  // ordinary match: opened here by hand, its picture stands below the row.
  OptionList& list = g_match_settings_screen.list;
  list.rows[match_setting_record(kCameraRow)].locked = 0;
  list.page = 1;
  list.cursor = 2;
  list.screen_flags |= 1 | 2 | 4;
  shell.frames(4);
  const std::vector<std::uint32_t> camera0 = screen();
  save(camera0, "settings_camera_preview.png");
  constexpr float kCameraPicture[4] = {-218, -93, 160, 80}, kReflection[4] = {-218, -12, 160, 26};
  const int picture_grass = count_in(camera0, kCameraPicture[0], kCameraPicture[1], kCameraPicture[2], kCameraPicture[3], grass);
  EXPECT_GT(picture_grass, 3000) << "the wide camera's pitch";
  // The reflection: the picture's lower part upside down, fading out.
  const auto dim_grass = [](std::uint32_t p) { return green(p) > red(p) + 8 && green(p) > blue(p) + 4 && green(p) < 140; };
  EXPECT_GT(count_in(camera0, kReflection[0], kReflection[1], kReflection[2], 10, dim_grass), 300) << "the reflection's top";
  EXPECT_LT(count_in(camera0, kReflection[0], kReflection[1] + 18, kReflection[2], 8, grass), 200) << "faded out below";
  shell.press_key(kDikRight, 1);
  shell.frames(4);
  EXPECT_EQ(match_setting(kCameraRow), 1);
  const std::vector<std::uint32_t> camera1 = screen();
  EXPECT_GT(changed_in(camera0, camera1, kCameraPicture[0], kCameraPicture[1], kCameraPicture[2], kCameraPicture[3]), 2000)
      << "the broadcast camera's picture";

  // A stadium of a long name: back on the stadium row its value is wider
  // than the squeezed column, so the pop-up band shows it over the row with
  // the cursor bar in front of the band.
  std::uint8_t* name = stadium_name_row(kStadiumTable[24].name_row);
  ASSERT_NE(name, nullptr);
  std::uint8_t saved[kStadiumRowSize];
  std::memcpy(saved, name, kStadiumRowSize);
  std::snprintf(reinterpret_cast<char*>(name), kStadiumRowSize, "%s", "Grand Municipal Stadium of the United Friends");
  list.page = 0;
  list.cursor = kStadiumRow;
  list.screen_flags |= 1 | 2 | 4;
  shell.frames(4);
  frame = screen();
  save(frame, "settings_popup.png");
  const float row_y = -164.0f + 21.0f * kStadiumRow;
  // The band, wider than the list's value column, and the gold of the bar on it.
  const auto warm = [](std::uint32_t p) { return red(p) > blue(p) + 40 && red(p) > 60; };
  EXPECT_GT(count_in(frame, -190, row_y + 2, 40, 14, warm), 150) << "the cursor bar over the pop-up's band";
  const auto yellow = [](std::uint32_t p) { return red(p) > 200 && green(p) > 150 && blue(p) < 120; };
  EXPECT_GT(count_in(frame, -190, row_y + 2, 190, 14, yellow), 80) << "the name on the band, left of the value column";
  std::memcpy(name, saved, kStadiumRowSize);
  shell.stop();
}

// The short road the scripted kick-off tests take: Enter on every screen,
// with time for each screen to open, reaches the match start with the first
// featured club on both sides, the away side in its second kit.
TEST(FrontEndShell, TenEntersLeadFromTheTitleToTheMatchStart) {
  kvtest::ShellRun shell;
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  for (int i = 0; i < 3000 && g_main_menu.step != 2; ++i) shell.frames(1);
  shell.frames(30);
  // Main-menu list, ordinary match, sides, home page and team, away page and
  // team, kits; the ninth Enter (the settings) starts the match.
  for (int n = 0; n < 8; ++n) {
    shell.press_key(kDikEnter, 1);
    shell.frames(60);
  }
  EXPECT_EQ(g_front_end.flow_step, 5) << "on the match settings";
  shell.press_key(kDikEnter, 1);
  ASSERT_TRUE(shell.run_to_mode(kModeMatchStart, 2000));
  EXPECT_EQ(g_match_teams.ids[0], 64);
  EXPECT_EQ(g_match_teams.ids[1], 64);
  EXPECT_EQ(g_kit_choice.choice[1] & 7, 7);
  shell.stop();
}

}  // namespace
