// The team settings screen and the side select in the running game: the
// ordinary road opens the screen before the match with both sides' halves,
// two starters swapped there start the match in each other's place, a
// formation picked there with one player moved on the diagram is the
// formation the team kicks off in, the guided help draws its windows over
// the running pages and gives the set-up back, and the side select's
// markers move between the left, the centre and the right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>
#include <string>

#include "frontend/frontend.h"
#include "frontend/menu_screens.h"
#include "frontend/side_select.h"
#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/memory_page.h"
#include "frontend/team_settings/tactic_panels.h"
#include "frontend/team_settings/team_settings.h"
#include "frontend/team_settings/tutorial.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/setpieces/corner.h"
#include "match/setpieces/restart_places.h"
#include "modes/match_start.h"
#include "modes/memory_slot_file.h"
#include "modes/team_records.h"
#include "shell/game_main.h"
#include "support/png_out.h"
#include "support/shell_run.h"
#include "ui2d/sub_menu.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikDown = 0xD0, kDikUp = 0xC8, kDikRight = 0xCD, kDikW = 0x11;

void key(kvtest::ShellRun& shell, int dik, int wait = 12) {
  shell.press_key(dik, 1);
  shell.frames(wait);
}

template <typename Fn>
bool frames_until(kvtest::ShellRun& shell, int limit, Fn&& done) {
  for (int i = 0; i < limit && !done(); ++i) shell.frames(1);
  return done();
}

// Pictures for a person to look at, when KV_TEST_PICTURES names a folder.
void keep_picture(const kvtest::Picture& p, const char* name) {
  const char* dir = std::getenv("KV_TEST_PICTURES");
  if (dir && !p.pixels.empty()) testsupport::write_png(std::string(dir) + "/" + name + ".png", p.pixels, p.width, p.height);
}

void to_main_menu(kvtest::ShellRun& shell) {
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  g_match_settings.play_mode = 0;
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_front_end.menu_screen == 0 && g_main_menu.step == 2; }));
  shell.frames(30);
}

bool marker_colour_at(const kvtest::Picture& p, float x, float y, std::uint32_t rgb) {
  return kvtest::count_in(p, x - 20, y + 8, 40, 14, [rgb](std::uint32_t c) {
           const int dr = static_cast<int>((c >> 16) & 255) - static_cast<int>((rgb >> 16) & 255);
           const int dg = static_cast<int>((c >> 8) & 255) - static_cast<int>((rgb >> 8) & 255);
           const int db = static_cast<int>(c & 255) - static_cast<int>(rgb & 255);
           return std::abs(dr) < 40 && std::abs(dg) < 40 && std::abs(db) < 40;
         }) > 100;
}

// From the title to the side select's first step.
void to_side_select(kvtest::ShellRun& shell) {
  ASSERT_NO_FATAL_FAILURE(to_main_menu(shell));
  key(shell, kDikEnter, 30);  // item 0's list
  key(shell, kDikEnter, 30);  // the ordinary match: the side select
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_front_end.menu_screen == 5 && g_side_select.step == 2; }))
      << "screen " << g_front_end.menu_screen << " side select step " << int(g_side_select.step);
}

// From the title to the open team settings screen with the keyboard on the
// home side: teams as the end-to-end run takes them, then the kits and the
// settings.
void to_team_settings(kvtest::ShellRun& shell) {
  ASSERT_NO_FATAL_FAILURE(to_side_select(shell));
  shell.frames(20);
  key(shell, kDikEnter, 30);  // the keyboard plays the home side
  for (int i = 0; i < 4; ++i) key(shell, kDikEnter, 60);
  ASSERT_TRUE(frames_until(shell, 1200, [] { return g_front_end.flow_step == 4; }));
  shell.frames(30);
  key(shell, kDikEnter, 30);
  ASSERT_TRUE(frames_until(shell, 1200, [] { return g_front_end.flow_step == 5; }));
  shell.frames(30);
  key(shell, kDikEnter, 30);
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_match_setup.settings_running == 1 && g_team_settings.state == 3; }));
  shell.frames(30);
}

TEST(SideSelectGame, TheMarkerMovesBetweenTheLeftTheCentreAndTheRight) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_NO_FATAL_FAILURE(to_side_select(shell));
  shell.frames(30);
  constexpr float kRow0 = -150.0f, kColumn = 110.0f;
  constexpr std::uint32_t kLeftBlue = 0x1E5ABE, kCentre = 0xEBEBEB, kRightRed = 0xBE2828;
  kvtest::Picture p = shell.presented_frame();
  keep_picture(p, "side_select_left");
  EXPECT_EQ(g_side_select.records[0].side_position, -1);
  EXPECT_TRUE(marker_colour_at(p, -kColumn, kRow0, kLeftBlue)) << "controller 1 stands on the left";
  // Each row is labelled on its left; a playing controller's row shows its
  // control type and toggle on its right.
  const auto bright = [](std::uint32_t c) { return ((c >> 16) & 255) > 200 && ((c >> 8) & 255) > 200 && (c & 255) > 200; };
  const auto label_pixels = [&](const kvtest::Picture& q, int row) {
    return kvtest::count_in(q, -248, kRow0 + 34.0f * static_cast<float>(row) + 3, 84, 24, bright);
  };
  const auto option_pixels = [&](const kvtest::Picture& q) { return kvtest::count_in(q, 164, kRow0, 84, 30, bright); };
  EXPECT_GT(label_pixels(p, 0), 20) << "controller 1's label";
  EXPECT_GT(label_pixels(p, 5), 20) << "an idle controller's label";
  EXPECT_GT(option_pixels(p), 20) << "the playing controller's control type";
  key(shell, kDikRight, 30);
  p = shell.presented_frame();
  keep_picture(p, "side_select_centre");
  EXPECT_EQ(g_side_select.records[0].side_position, 0);
  EXPECT_TRUE(marker_colour_at(p, 0, kRow0, kCentre)) << "in the centre after one move right";
  EXPECT_FALSE(marker_colour_at(p, -kColumn, kRow0, kLeftBlue));
  EXPECT_LT(option_pixels(p), 5) << "a controller that does not play has no control type";
  key(shell, kDikRight, 30);
  p = shell.presented_frame();
  keep_picture(p, "side_select_right");
  EXPECT_EQ(g_side_select.records[0].side_position, 1);
  EXPECT_TRUE(marker_colour_at(p, kColumn, kRow0, kRightRed)) << "on the right after a second";
}

TEST(TeamSettingsGame, TheKeyboardsSideSwapsTwoStartersWhoThenStartInEachOthersPlace) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_NO_FATAL_FAILURE(to_team_settings(shell));
  TeamSettingsSide& home = g_team_settings.sides[0];
  TeamSettingsSide& away = g_team_settings.sides[1];
  EXPECT_EQ(home.controller, 0);
  EXPECT_EQ(away.controller, kTsControllerNone) << "the computer's side";
  EXPECT_EQ(home.active, 1);
  EXPECT_EQ(away.sub_state, 0);
  const kvtest::Picture open = shell.presented_frame();
  keep_picture(open, "team_settings_open");
  constexpr std::uint32_t kHomeBlue = 0x0A396F, kAwayRed = 0x8C181B;
  EXPECT_TRUE(marker_colour_at(open, -246 + 60, -208 - 8, kHomeBlue)) << "the home half's header shows over the stadium";
  EXPECT_TRUE(marker_colour_at(open, 88 + 60, -208 - 8, kAwayRed)) << "and the away half's";
  // Each half's banner shows its team's emblem at its own end of the header.
  const auto emblem_pixels = [&open](float cx, std::uint32_t strip) {
    return kvtest::count_in(open, cx - 8, -198 - 8, 16, 16, [strip](std::uint32_t c) {
      int far = 0;
      for (int shift : {16, 8, 0})
        far += std::abs(static_cast<int>((c >> shift) & 255) - static_cast<int>((strip >> shift) & 255));
      return far > 90;
    });
  };
  EXPECT_GT(emblem_pixels(-246 + 11, kHomeBlue), 40) << "the home emblem";
  EXPECT_GT(emblem_pixels(246 - 11, kAwayRed), 40) << "the away emblem";
  const std::uint8_t third = slot_at(home.work, 3), seventh = slot_at(home.work, 7);
  key(shell, kDikDown);   // the line-up item
  key(shell, kDikEnter);  // the list
  ASSERT_EQ(home.sub_state, 2);
  for (int i = 0; i < 3; ++i) key(shell, kDikDown);
  key(shell, kDikEnter);
  for (int i = 0; i < 4; ++i) key(shell, kDikDown);
  keep_picture(shell.presented_frame(), "team_settings_swap");
  key(shell, kDikEnter);
  EXPECT_EQ(slot_at(home.work, 3), seventh);
  EXPECT_EQ(slot_at(home.work, 7), third);
  // The list wraps at its row count and scrolls a row at a time.
  const int rows = home.list.row_count;
  for (int i = 7; i < rows - 1; ++i) key(shell, kDikDown, 10);
  EXPECT_EQ(home.list.cursor_row, rows - 1);
  EXPECT_EQ(home.list.top_row, rows - 11);
  keep_picture(shell.presented_frame(), "team_settings_scrolled");
  key(shell, kDikW);    // back to the menu
  key(shell, kDikUp);
  key(shell, kDikEnter);  // done
  EXPECT_EQ(home.sub_state, 0);
  // The walk-out plays its scenes before the match (about a minute).
  ASSERT_TRUE(frames_until(shell, 6000, [] { return get_system_mode(0) == kModeInMatch; }));
  EXPECT_EQ(g_team_data.sheets[0].line_up[3], seventh);
  EXPECT_EQ(g_team_data.sheets[0].line_up[7], third);
  ASSERT_TRUE(frames_until(shell, 3000, [seventh] { return g_match_players.slots[4].squad_slot == seventh; }))
      << "the home side's fourth figure is the player from the eighth place";
  EXPECT_EQ(g_match_players.slots[8].squad_slot, third);
}

TEST(TeamSettingsGame, APickedFormationWithOneMovedPlayerIsWhereTheTeamKicksOff) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_NO_FATAL_FAILURE(to_team_settings(shell));
  TeamSettingsSide& home = g_team_settings.sides[0];
  ASSERT_EQ(home.sub_state, 1);
  key(shell, kDikDown);
  key(shell, kDikDown);
  key(shell, kDikEnter);  // the formation menu
  ASSERT_EQ(home.sub_state, 5);
  key(shell, kDikEnter);  // the picker
  ASSERT_EQ(home.sub_state, 6);
  key(shell, kDikDown, 20);  // 4-5-1
  key(shell, kDikDown, 20);  // 4-4-2
  keep_picture(shell.presented_frame(), "formation_picker_groups");
  key(shell, kDikEnter, 20);
  ASSERT_EQ(home.step, 2);
  key(shell, kDikEnter, 20);
  ASSERT_EQ(home.sub_state, 5);
  std::uint8_t picked[kFormationBlockSize] = {};
  build_formation(&home.work, picked, 2, 1, 0);
  const int set = home.work.edit.formation_set;
  ASSERT_EQ(set, 0);
  EXPECT_EQ(std::memcmp(picked + formation::kDepths, current_block(home.work) + formation::kDepths, 31), 0)
      << "the depths, widths and roles of 4-4-2 A-1";
  key(shell, kDikDown);
  key(shell, kDikEnter);  // move a player
  ASSERT_EQ(home.sub_state, 7);
  key(shell, kDikDown);
  key(shell, kDikDown);
  key(shell, kDikEnter);  // the player in line-up position 2
  ASSERT_EQ(home.sub_state, 21);
  ASSERT_TRUE(frames_until(shell, 120, [&] { return home.step == 2; }));
  // The home side's diagram is mirrored: up on the screen is across the
  // grid's width, right is back toward the own goal.
  for (int i = 0; i < 6; ++i) key(shell, kDikUp, 8);
  for (int i = 0; i < 3; ++i) key(shell, kDikRight, 8);
  keep_picture(shell.presented_frame(), "position_editor");
  key(shell, kDikEnter);
  ASSERT_TRUE(frames_until(shell, 120, [&] { return home.sub_state == 7; })) << "the editor slides away first";
  std::uint8_t want[kFormationBlockSize];
  std::memcpy(want, current_block(home.work), sizeof want);
  EXPECT_EQ(want[formation::kDepths + 1], picked[formation::kDepths + 1] - 3);
  EXPECT_EQ(want[formation::kWidths + 1], picked[formation::kWidths + 1] + 12);
  EXPECT_EQ(std::memcmp(picked + formation::kRoles, want + formation::kRoles, 11), 0) << "his role stays";
  key(shell, kDikW);  // the formation menu
  key(shell, kDikW);  // the main menu, on the formation item
  ASSERT_EQ(home.sub_state, 1);
  key(shell, kDikUp);
  key(shell, kDikUp);
  key(shell, kDikEnter);  // done
  EXPECT_EQ(home.sub_state, 0);
  // The walk-out plays its scenes before the match (about a minute).
  ASSERT_TRUE(frames_until(shell, 6000, [] { return get_system_mode(0) == kModeInMatch; }));
  const SideMatchSetup& setup = g_team_data.setups[0];
  EXPECT_EQ(std::memcmp(setup.formation_blocks[setup.formation % 3] + formation::kDepths, want + formation::kDepths, 31), 0)
      << "the match plays the edited set";
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_match_flow.restart_taker != 255; })) << "the kick-off places";
  // Line-up position 2 is the home side's third figure.
  const MatchPlayer& p = g_match_players.slots[3];
  float x = 0, z = 0;
  formation_place(&p, x, z);
  // Where he would stand without the move.
  std::uint8_t* live = g_team_data.setups[0].formation_blocks[setup.formation % 3];
  const std::uint8_t moved[2] = {live[formation::kDepths + 1], live[formation::kWidths + 1]};
  live[formation::kDepths + 1] = picked[formation::kDepths + 1];
  live[formation::kWidths + 1] = picked[formation::kWidths + 1];
  float old_x = 0, old_z = 0;
  formation_place(&p, old_x, old_z);
  live[formation::kDepths + 1] = moved[0];
  live[formation::kWidths + 1] = moved[1];
  keep_picture(shell.presented_frame(), "formation_kick_off");
  // The kick-off stands each player a few units back by his number and
  // narrows the side that does not kick off; the spacing of team-mates
  // may step him aside once.
  const bool kicking = g_match_flow.restart_taker < 12;
  const float width_factor = kicking ? 1.0f : 0.666667f;
  constexpr float kSpacingSlack = 600.0f;
  EXPECT_NEAR(p.z, z * width_factor, kSpacingSlack);
  EXPECT_NEAR(p.x, x - 96.0f * (p.side == 0 ? 1.0f : -1.0f), kSpacingSlack);
  EXPECT_GT(std::fabs(z - old_z), 2 * kSpacingSlack) << "the move is large enough to tell apart";
  EXPECT_LT(std::fabs(p.z - z * width_factor), std::fabs(p.z - old_z * width_factor));
}

// A set-up stored in a memory slot on the memory page is written to the
// slot file when the screen closes, and the next start reads the same
// record back.
TEST(TeamSettingsGame, ASetUpStoredInAMemorySlotIsReadBackIdenticalAtTheNextStart) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_NO_FATAL_FAILURE(to_team_settings(shell));
  std::filesystem::remove(memory_slot_file_path());
  TeamSettingsSide& home = g_team_settings.sides[0];
  ASSERT_EQ(home.sub_state, 1);
  // A set-up of its own: strategy level 3 and the first tactic letter C.
  for (int i = 0; i < 12 && home.menu.cursor != 3; ++i) key(shell, kDikDown);
  key(shell, kDikEnter);  // the tactics menu
  ASSERT_EQ(home.sub_state, 12);
  key(shell, kDikEnter);  // the strategy level
  ASSERT_EQ(home.sub_state, 13);
  for (int i = 0; i < 4 && home.menu.options.cursor != 3; ++i) key(shell, kDikDown);
  key(shell, kDikEnter);
  ASSERT_EQ(home.sub_state, 12);
  EXPECT_EQ(current_block(home.work)[tactics::kLevel], 3);
  key(shell, kDikW);  // the main menu
  ASSERT_EQ(home.sub_state, 1);
  for (int i = 0; i < 12 && home.menu.cursor != 8; ++i) key(shell, kDikDown);
  key(shell, kDikEnter);  // the memory page
  ASSERT_EQ(home.sub_state, 32);
  ASSERT_TRUE(frames_until(shell, 240, [] { return side_slot_grid(0).x == side_slot_grid(0).target_x; }));
  key(shell, kDikUp);     // the current set-up
  key(shell, kDikEnter);  // picked
  key(shell, kDikDown);   // slot 1
  keep_picture(shell.presented_frame(), "memory_page");
  key(shell, kDikEnter);  // stored
  std::vector<std::uint8_t> want(kTeamRecordSize);
  work_to_team_record(home.work, want.data());
  EXPECT_EQ(std::vector<std::uint8_t>(memory_slot(0, 0), memory_slot(0, 0) + kTeamRecordSize), want);
  ASSERT_TRUE(frames_until(shell, 120, [&] { return home.step == 1; }));
  key(shell, kDikW);  // the main menu
  ASSERT_EQ(home.sub_state, 1);
  for (int i = 0; i < 12 && home.menu.cursor != 0; ++i) key(shell, kDikUp);
  key(shell, kDikEnter);  // done
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_team_settings.state == 6; }));
  ASSERT_TRUE(std::filesystem::exists(memory_slot_file_path())) << "written when the screen closed";
  // The next start reads it into empty slots.
  reset_memory_slots();
  reset_memory_slot_file();
  ASSERT_TRUE(load_memory_slots());
  EXPECT_EQ(std::vector<std::uint8_t>(memory_slot(0, 0), memory_slot(0, 0) + kTeamRecordSize), want);
  EXPECT_EQ(memory_slot(0, 0)[teamrec::kFormationBlock0 + tactics::kLevel], 3);
}

// Both corners' taker named on the takers page is the player the match
// sends to either flag.
TEST(TeamSettingsGame, TheCornerTakerNamedOnTheTakersPageTakesTheMatchsCorners) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_NO_FATAL_FAILURE(to_team_settings(shell));
  TeamSettingsSide& home = g_team_settings.sides[0];
  ASSERT_EQ(home.sub_state, 1);
  for (int i = 0; i < 12 && home.menu.cursor != 6; ++i) key(shell, kDikDown);
  key(shell, kDikEnter);  // the takers menu
  ASSERT_EQ(home.sub_state, 26);
  key(shell, kDikEnter);  // the five kinds
  ASSERT_EQ(home.sub_state, 27);
  const std::uint8_t chosen = slot_at(home.work, 9);
  for (int cell = 0; cell < 2; ++cell) {
    if (cell == 1) key(shell, kDikDown);  // the other corner's cell
    ASSERT_EQ(home.taker_cell, cell);
    key(shell, kDikEnter);
    ASSERT_EQ(home.step, 2);
    for (int i = 0; i < 12 && home.list.cursor_row != 9; ++i) key(shell, kDikDown, 10);
    keep_picture(shell.presented_frame(), "takers_page");
    key(shell, kDikEnter);
    ASSERT_EQ(home.step, 1);
    EXPECT_EQ(home.work.edit.work[lineup::kTakers + static_cast<std::size_t>(cell)], chosen);
  }
  key(shell, kDikW);  // the takers menu
  key(shell, kDikW);  // the main menu
  ASSERT_EQ(home.sub_state, 1);
  for (int i = 0; i < 12 && home.menu.cursor != 0; ++i) key(shell, kDikUp);
  key(shell, kDikEnter);  // done
  EXPECT_EQ(home.sub_state, 0);
  ASSERT_TRUE(frames_until(shell, 6000, [] { return get_system_mode(0) == kModeInMatch; }));
  EXPECT_EQ(g_team_data.sheets[0].takers[0], chosen);
  EXPECT_EQ(g_team_data.sheets[0].takers[1], chosen);
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_match_flow.restart_taker != 255; })) << "the kick-off places";
  const int side = g_match_players.slots[1].team == 0 ? g_match_players.slots[1].side : g_match_players.slots[12].side;
  std::uint8_t want = kNoPlayer;
  for (int k = 1; k < kPlayersPerSide; ++k) {
    const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first_id_of_side(side) + k));
    if (p.squad_slot == chosen) want = p.id;
  }
  ASSERT_NE(want, kNoPlayer);
  EXPECT_EQ(designated_corner_taker(side, 4000.0f), want);
  EXPECT_EQ(designated_corner_taker(side, -4000.0f), want);
}

// The guided help in the running game: its topic menu and text windows are
// drawn, a topic drives the side's own pages with the keyboard left alone,
// and leaving the help gives back the set-up and the keyboard.
TEST(TeamSettingsGame, TheGuidedHelpDrivesThePagesAndGivesTheSetUpBack) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_NO_FATAL_FAILURE(to_team_settings(shell));
  TeamSettingsSide& home = g_team_settings.sides[0];
  ASSERT_EQ(home.sub_state, 1);
  const TeamEditWork before = home.work;
  const std::uint8_t keyboard = home.controller;
  const auto drawn = [](std::uint32_t c) { return c != 0; };
  const kvtest::Picture plain = shell.presented_frame();
  for (int i = 0; i < 12 && home.menu.cursor != 9; ++i) key(shell, kDikDown);
  key(shell, kDikEnter);
  ASSERT_EQ(home.help_view, 1);
  TutorialScreen& help = side_tutorial(0);
  ASSERT_EQ(help.page_state, 1);
  kvtest::Picture menu = shell.presented_frame();
  keep_picture(menu, "guided_help_topics");
  int changed = 0;
  for (std::size_t i = 0; i < menu.pixels.size() && i < plain.pixels.size(); ++i) changed += menu.pixels[i] != plain.pixels[i];
  EXPECT_GT(changed, 5000) << "the topic menu is drawn";
  for (int i = 0; i < 16; ++i) key(shell, kDikDown, 6);
  key(shell, kDikEnter);  // player instructions
  ASSERT_EQ(help.page_state, 2);
  const Rect window = tutorial_window_rect(help, help.step->placement);
  const kvtest::Picture text = shell.presented_frame();
  keep_picture(text, "guided_help_text");
  EXPECT_GT(kvtest::count_in(text, window.x, window.y, window.w, window.h, drawn), window.w * window.h / 2);
  std::set<int> pages;
  for (int i = 0; i < 4000 && help.page_state == 2; ++i) {
    pages.insert(home.sub_state);
    if (help.script_state == 2) key(shell, kDikEnter, 4);
    else shell.frames(1);
  }
  ASSERT_EQ(help.page_state, 1);
  EXPECT_TRUE(pages.count(19)) << "the instruction page ran";
  EXPECT_EQ(home.sub_state, 1);
  key(shell, kDikW);  // the help ends
  EXPECT_EQ(home.help_view, 0);
  EXPECT_EQ(home.controller, keyboard);
  EXPECT_EQ(std::memcmp(home.work.edit.work, before.edit.work, sizeof before.edit.work), 0);
  EXPECT_EQ(home.sub_state, 1);
  ASSERT_EQ(home.menu.cursor, 0);
  key(shell, kDikDown);
  EXPECT_EQ(home.menu.cursor, 1) << "the keyboard drives the menu again";
}

}  // namespace
