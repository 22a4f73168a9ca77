// The competitions in the running game: League, Cup and Tournament open
// their screens from the main menu; a cup's draw is filled and confirmed;
// a name typed on the keyboard with a dead key is shown again after the
// game starts anew.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <set>
#include <string>

#include "frontend/competition/competition_settings.h"
#include "frontend/competition/placement_table.h"
#include "frontend/competition/setup_screen.h"
#include "ui2d/textures_2d.h"
#include "ui2d/sprites.h"
#include "frontend/frontend.h"
#include "frontend/menu_screens.h"
#include "frontend/resource_queue.h"
#include "frontend/pad_bindings.h"
#include "frontend/text_entry/keyboard_input.h"
#include "platform/system.h"
#include "frontend/text_entry/text_entry.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "platform/win.h"
#include "shell/console/input_devices.h"
#include "shell/console/memory_card.h"
#include "shell/console/pad_records.h"
#include "shell/game_main.h"
#include "shell/shell.h"
#include "support/png_out.h"
#include "support/shell_run.h"
#include "graphics/device/graphics_device.h"
#include <algorithm>
#include <cstdlib>
#include "ui2d/layouts.h"
#include "ui2d/window_frames.h"
#include "frontend/layout_items.h"
#include "modes/emblem_sprites.h"
#include "modes/emblems.h"
#include "modes/team_strength.h"
#include "writers/demo_competition.h"
#include "ui2d/scroll_help.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_encoding.h"
#include "ui2d/text_labels.h"
#include "ui2d/message_windows.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikEscape = 0x01, kDikDown = 0xD0, kDikUp = 0xC8;

template <typename Fn>
bool frames_until(kvtest::ShellRun& shell, int limit, Fn&& done) {
  for (int i = 0; i < limit && !done(); ++i) shell.frames(1);
  return done();
}

// The card file that keeps the user name, on the host.
std::filesystem::path name_card_file() { return std::filesystem::path(card_root()) / "folder1" / "KV5USER"; }

void to_main_menu(kvtest::ShellRun& shell, const std::vector<char>* card_file = nullptr) {
  ASSERT_TRUE(shell.start());
  if (card_file) {
    // What the first run saved: a stopped run takes its saves with it,
    // where a real restart would find them.
    std::filesystem::create_directories(name_card_file().parent_path());
    std::ofstream(name_card_file(), std::ios::binary).write(card_file->data(), static_cast<std::streamsize>(card_file->size()));
  }
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  g_match_settings.play_mode = 0;
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_front_end.menu_screen == 0 && g_main_menu.step == 2; }));
  shell.frames(30);
}

// The main menu's choice of item `item` (sub-item 0) from an open sub-list
// (a menu built again after a back opens on its sub-list), as the
// sub-list's decide gives it.
void choose(kvtest::ShellRun& shell, int item) {
  if (g_front_end.menu_control[0][4] == 0) {
    shell.press_key(kDikEnter, 1);  // item 0's sub-list
    shell.frames(12);
  }
  ASSERT_EQ(g_front_end.menu_control[0][4], 1);
  g_front_end.main_menu_choice[0] = item;
  g_front_end.main_menu_choice[1] = 0;
  shell.press_key(kDikEnter, 1);
}

// The window's messages reach its procedure, as the message pump does it.
void pump() {
  plat::Message m;
  while (plat::peek_message(m, true)) plat::dispatch_message(m);
}

// A key pressed on the keyboard: down for two frames, then up. The entry's
// key repeat runs on the wall clock (500 ms before the first repeat), so
// once the entry has taken the key its repeat is put off for the press:
// two slow frames on a loaded machine would type the key twice.
void vk(kvtest::ShellRun& shell, int key) {
  constexpr std::uint32_t kNoRepeatMs = 3600000;
  plat::inject_key(g_shell.main_window, static_cast<std::uint32_t>(key), true, false, false);
  pump();
  for (int i = 0; i < 10 && g_keyboard_input.held_key != key; ++i) shell.frames(1);
  g_keyboard_input.next_repeat = plat::time_get_time() + kNoRepeatMs;
  shell.frames(1);
  plat::inject_key(g_shell.main_window, static_cast<std::uint32_t>(key), false, false, false);
  pump();
  shell.frames(2);
}

// Whether the button guide shows the text `text_id`.
bool guide_shows(std::uint32_t text_id) {
  const char* want = get_text(text_id);
  for (const MessageWindow& w : g_message_bar.windows)
    if (want && w.text && std::strcmp(w.text, want) == 0) return true;
  return false;
}

std::string user_name() {
  char name[46];
  get_user_name(name);
  return name;
}

void remove_name_card() {
  card_delete(0, 0, "/KV5USER/KV5USER");
}

// From the main menu to the naming of user 1 in a cup's filled draw: the
// text entry is open and polls its input from the next frame.
void open_naming_of_the_first_user(kvtest::ShellRun& shell) {
  choose(shell, 2);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_competition_settings.step == 2; }));
  shell.frames(20);
  shell.press_key(kDikEnter, 2);  // the accept row
  ASSERT_TRUE(frames_until(shell, 900, [] { return g_competition_settings.setup_step == 2; }));
  fill_draw_at_random();
  g_competition_setup.cursors[0].area = kAreaUsers;
  shell.frames(2);
  shell.press_key(kDikEnter, 2);
  ASSERT_TRUE(frames_until(shell, 60, [] { return g_setup_screen.naming_step == 3; }));
  shell.press_key(kDikEnter, 2);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_setup_screen.naming_step == 10; }));
  shell.frames(1);
}

// The card file as the first run left it.
std::vector<char> saved_name_card() {
  std::ifstream in(name_card_file(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The game starts anew on the saved card: its user name, and the first
// user's name on the next competition's set-up screen, are `name`.
void expect_name_after_a_restart(const std::vector<char>& saved, const char* name) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  to_main_menu(shell, &saved);
  EXPECT_EQ(user_name(), name);
  choose(shell, 2);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_competition_settings.step == 2; }));
  shell.frames(20);
  shell.press_key(kDikEnter, 2);
  ASSERT_TRUE(frames_until(shell, 900, [] { return g_competition_settings.setup_step == 2; }));
  EXPECT_EQ(user_name(), name);
  char shown[46];
  wide_to_utf8(g_competition_setup.users[0].name, shown, sizeof shown);
  EXPECT_STREQ(shown, name);
  remove_name_card();
}

TEST(CompetitionGame, LeagueCupAndTournamentOpenTheirScreensAndBackReturnsToTheMenu) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  to_main_menu(shell);
  // Cup (play mode 1, screen 10) and tournament (play mode 2, screen 9)
  // open their settings lists; the league (career, screen 11) its side
  // select first.
  struct Case {
    int item, screen;
    std::uint32_t play_mode;
  } cases[] = {{2, 10, 1}, {3, 9, 2}, {1, 11, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    choose(shell, c.item);
    ASSERT_TRUE(frames_until(shell, 600, [&] { return g_front_end.menu_screen == c.screen; }));
    EXPECT_EQ(g_match_settings.play_mode, c.play_mode);
    if (c.screen == 11) {
      ASSERT_TRUE(frames_until(shell, 600, [] { return g_front_end.flow_step == 1; }));
      shell.frames(60);
      shell.press_key(kDikEscape, 2);
    } else {
      ASSERT_TRUE(frames_until(shell, 600, [] { return g_competition_settings.step == 2; }));
      EXPECT_EQ(g_competition_settings.screen, c.item == 2 ? kCupScreen : kLeagueScreen);
      shell.frames(20);
      shell.press_key(kDikEscape, 2);
    }
    ASSERT_TRUE(frames_until(shell, 900, [] { return g_front_end.menu_screen == 0 && g_main_menu.step == 2; }));
    shell.frames(30);
  }
}

// A tournament's draw (in halves or groups) shows the picture of the region
// its settings chose, under the grid.
TEST(CompetitionGame, ATournamentsDrawShowsItsRegionPicture) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  to_main_menu(shell);
  choose(shell, 3);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_competition_settings.step == 2; }));
  shell.frames(20);
  shell.press_key(kDikEnter, 2);  // the accept row
  ASSERT_TRUE(frames_until(shell, 900, [] { return g_competition_settings.setup_step == 2; }));
  const CompetitionSetup& c = g_competition_setup;
  ASSERT_NE(c.kind, kKindColumns);
  shell.frames(30);
  ASSERT_NE(g_setup_screen.region_picture, nullptr);
  const std::uint32_t texture = region_picture_texture(committed_region());
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(g_setup_screen.region_picture->texture, find_texture(texture));
  const std::vector<std::uint32_t> screen = kvtest::draw_2d_screen();
  if (const char* shot = std::getenv("KV_SHOT2")) testsupport::write_png(shot, screen, backbuffer_width(), backbuffer_height());
  const auto sea_or_land = [](std::uint32_t p) { return kvtest::blue(p) > 100 || kvtest::red(p) > 150; };
  EXPECT_GT(kvtest::count_in(screen, -250, 128, 56, 24, sea_or_land), 400) << "the region picture";
}

// Pixels of two read-back screens that differ, as white on black.
std::vector<std::uint32_t> changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::vector<std::uint32_t> d(a.size());
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d[i] = a[i] != b[i] ? 0xffffffu : 0;
  return d;
}

// A tournament in halves of 16 and of 24 teams (the second layout) and in
// groups of 24: each user's slot carries its owner's marker at the right
// end of its row, the pointer frame stands
// round the grid or the table as the cursor goes, and the strength panel of
// the focused team stands under the grid (hidden in the wide table).
TEST(CompetitionGame, TheSetUpScreenShowsOwnerMarkersThePointerAndThePanel) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  to_main_menu(shell);
  choose(shell, 3);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_competition_settings.step == 2; }));
  shell.frames(20);
  shell.press_key(kDikEnter, 2);  // the accept row
  ASSERT_TRUE(frames_until(shell, 900, [] { return g_competition_settings.setup_step == 2; }));
  namespace L = writers::setup_layout;
  const auto on = [](std::uint32_t p) { return p != 0; };
  struct Case {
    int kind, total;
  };
  for (const Case k : {Case{kKindHalves, 16}, Case{kKindHalves, 24}, Case{kKindGroups, 24}}) {
    const int total = k.total;
    const bool wide = k.kind == kKindHalves && total > 16;
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " total " << total);
    OptionRow* rows = g_competition_settings.templates[kLeagueScreen];
    rows[3].initial = k.kind;
    rows[6].initial = total;
    rows[7].initial = 2;
    release_placement_screen();
    build_placement_screen();
    CompetitionSetup& c = g_competition_setup;
    ASSERT_EQ(c.total, total);
    fill_draw_at_random();
    c.cursors[0].area = kAreaGrid;
    g_setup_screen.screen_flags |= 1;
    shell.frames(40);
    SetupDressing& s = g_setup_dressing;
    ASSERT_NE(s.layout, nullptr);
    // More than 16 teams: the second layout of the total, a name item per
    // team; else the halves' table item of the main layout.
    EXPECT_EQ(s.wide_layout != nullptr, wide);
    for (int i = 0; i < total; ++i) EXPECT_EQ(s.wide_items[1 + i] != nullptr, wide) << i;
    EXPECT_EQ(s.items[26] != nullptr, k.kind == kKindHalves && !wide);
    EXPECT_EQ(s.items[10] != nullptr, k.kind == kKindGroups) << "the groups' table";
    ASSERT_NE(s.pointer, nullptr);
    ASSERT_NE(s.panel, nullptr);
    const std::vector<std::uint32_t> screen = kvtest::draw_2d_screen();
    if (const char* shot = std::getenv("KV_SHOT3")) testsupport::write_png((std::string(shot) + std::to_string(k.kind) + "_" + std::to_string(total) + ".png").c_str(), screen, backbuffer_width(), backbuffer_height());
    // Owner markers: one for each user's slot, in the owner's colour, at
    // the right end of the table's rows; none for the computer's.
    int markers = 0;
    for (int k = 0; k < kSetupSlotLabels; ++k) {
      if (!s.owner_markers[k]) continue;
      ++markers;
      float at[4] = {};
      get_item_position(s.owner_markers[k], at);
      EXPECT_GE(at[0], L::kTableRect[0]);
      EXPECT_LE(at[0] + L::kMarkerSide, L::kTableRect[0] + L::kTableRect[2]);
      // User 1's badge is red, user 2's blue.
      const bool first = s.marker_owner[k] == 1;
      const auto owner_colour = [first](std::uint32_t p) {
        return first ? kvtest::red(p) > 180 && kvtest::blue(p) < 90 : kvtest::blue(p) > 180 && kvtest::red(p) < 90;
      };
      EXPECT_GT(kvtest::count_in(screen, at[0] + 2, at[1] + 2, L::kMarkerSide - 4, L::kMarkerSide - 4, owner_colour), 20)
          << "owner " << s.marker_owner[k];
      set_item_visible(s.owner_markers[k], 0);
      const std::vector<std::uint32_t> without = kvtest::draw_2d_screen();
      set_item_visible(s.owner_markers[k], 1);
      const std::vector<std::uint32_t> d = changed(screen, without);
      EXPECT_EQ(kvtest::count_in(d, -256, -224, 512, 448, on), kvtest::count_in(d, at[0] - 1, at[1] - 1, L::kMarkerSide + 2, L::kMarkerSide + 2, on))
          << "the marker draws only at its place";
    }
    EXPECT_EQ(markers, 2);
    // The information line and the emblem box of the grid's team stand at
    // the frame item's places: the emblem inside its box, the line's text
    // beside it.
    ASSERT_EQ(g_setup_screen.focus_shown, 1);
    const float* box = L::kEmblemBoxRect;
    const float* info = L::kInfoRect;
    const auto emblem_lit = [](std::uint32_t p) {
      return std::max({kvtest::red(p), kvtest::green(p), kvtest::blue(p)}) - std::min({kvtest::red(p), kvtest::green(p), kvtest::blue(p)}) > 60;
    };
    show_emblem_sprite(kSetupSlotLabels, 0);
    std::vector<std::uint32_t> d = changed(screen, kvtest::draw_2d_screen());
    show_emblem_sprite(kSetupSlotLabels, 1);
    const int in_box = kvtest::count_in(d, box[0], box[1], box[2], box[3], on);
    EXPECT_GT(in_box, 20);
    EXPECT_EQ(kvtest::count_in(d, -256, -224, 512, 448, on), in_box) << "the emblem draws only in its box";
    EXPECT_GT(kvtest::count_in(screen, box[0], box[1], box[2], box[3], emblem_lit), 0);
    set_text_visible(g_setup_screen.info, 0);
    d = changed(screen, kvtest::draw_2d_screen());
    set_text_visible(g_setup_screen.info, 1);
    const int in_line = kvtest::count_in(d, info[0], info[1] - 2, info[2], info[3] + 4, on);
    EXPECT_GT(in_line, 40);
    EXPECT_EQ(kvtest::count_in(d, -256, -224, 512, 448, on), in_line) << "the line draws only at its place";
    // The pointer frame round the grid: it draws along the edges of its
    // place, not inside.
    ASSERT_EQ(s.pointer_shown, 1);
    const float* g = L::kGridRect;
    frame_set_visible(s.pointer, 0);
    d = changed(screen, kvtest::draw_2d_screen());
    frame_set_visible(s.pointer, 1);
    EXPECT_GT(kvtest::count_in(d, g[0] - 4, g[1] - 4, g[2] + 8, 12, on), 300) << "top edge";
    EXPECT_GT(kvtest::count_in(d, g[0] - 4, g[1], 12, g[3], on), 200) << "left edge";
    EXPECT_EQ(kvtest::count_in(d, g[0] + 20, g[1] + 20, g[2] - 40, g[3] - 40, on), 0) << "inside";
    // The panel under the grid while the grid shows its teams.
    ASSERT_TRUE(grid_on_teams());
    EXPECT_EQ(s.panel_shown, 1);
    show_team_chart(s.panel, 0);
    d = changed(screen, kvtest::draw_2d_screen());
    show_team_chart(s.panel, 1);

    const int in_panel = kvtest::count_in(d, L::kPanelAt[0] - 92, L::kPanelAt[1] - 74, 184, 152, on);
    EXPECT_GT(in_panel, 1000);
    EXPECT_EQ(kvtest::count_in(d, -256, -224, 512, 448, on), in_panel) << "the panel draws only at its place";
    // Into the table: the pointer goes round the table; the wide table
    // hides the panel.
    c.cursors[0].area = kAreaTable;
    g_setup_screen.screen_flags |= 1;
    shell.frames(40);  // the pointer frame closes in on its place
    const float* t = L::kTableRect;
    const std::vector<std::uint32_t> table = kvtest::draw_2d_screen();
    frame_set_visible(s.pointer, 0);
    d = changed(table, kvtest::draw_2d_screen());
    EXPECT_GT(kvtest::count_in(d, t[0] + 20, t[1] - 4, t[2] - 40, 12, on), 300) << "the table's top edge";
    EXPECT_EQ(kvtest::count_in(d, g[0] + 20, g[1] - 4, g[2] - 40, 12, on), 0) << "not the grid's";
    EXPECT_EQ(s.panel_shown, wide ? 0 : 1);
    // The confirm and users rows under the table carry their captions, and
    // phase 0's frame goes round the row its cursor is on.
    ASSERT_NE(s.items[16], nullptr);
    EXPECT_GE(L::kConfirmRowRect[1], t[1] + t[3]) << "below the table's last row";
    EXPECT_GE(L::kUsersRowRect[1], L::kConfirmRowRect[1] + L::kConfirmRowRect[3]);
    EXPECT_LE(L::kUsersRowRect[1] + L::kUsersRowRect[3], 224) << "on the screen";
    for (LayoutItem* l : s.row_labels) ASSERT_NE(l, nullptr);
    EXPECT_GT(kvtest::count_in(table, L::kConfirmRowRect[0], L::kConfirmRowRect[1], L::kConfirmRowRect[2], L::kConfirmRowRect[3], kvtest::caption_lit), 40);
    EXPECT_GT(kvtest::count_in(table, L::kUsersRowRect[0], L::kUsersRowRect[1], L::kUsersRowRect[2], L::kUsersRowRect[3], kvtest::caption_lit), 40);
    WindowFrame* phase0 = g_setup_screen.phase_frames[0];
    for (const int area : {int{kAreaConfirm}, int{kAreaUsers}}) {
      SCOPED_TRACE(area);
      c.cursors[0].area = area;
      g_setup_screen.screen_flags |= 1;
      shell.frames(40);
      ASSERT_EQ(g_setup_screen.phase_frame_shown[0], 1);
      const float* row = area == kAreaConfirm ? L::kConfirmRowRect : L::kUsersRowRect;
      const float* other = area == kAreaConfirm ? L::kUsersRowRect : L::kConfirmRowRect;
      const std::vector<std::uint32_t> at_row = kvtest::draw_2d_screen();
      frame_set_visible(phase0, 0);
      d = changed(at_row, kvtest::draw_2d_screen());
      frame_set_visible(phase0, 1);
      EXPECT_GT(kvtest::count_in(d, row[0] - 4, row[1] - 4, row[2] + 8, 8, on), 150) << "the row's top edge";
      EXPECT_EQ(kvtest::count_in(d, other[0] + 20, other[1] + 6, other[2] - 40, other[3] - 12, on), 0) << "not the other row";
      EXPECT_EQ(kvtest::count_in(d, t[0] + 20, t[1] + 20, t[2] - 40, t[3] - 60, on), 0) << "not the table";
    }
    c.cursors[0].area = kAreaGrid;
  }
  // The screen left before the second layout of its total arrived: the
  // queued load is dropped with the screen, and the layout never loads.
  OptionRow* rows = g_competition_settings.templates[kLeagueScreen];
  const FileId twenty = writers::setup_layout::kWideLayoutFirst + (20 - 17);
  ASSERT_EQ(find_layout_file(twenty), nullptr);
  rows[3].initial = kKindHalves;
  rows[6].initial = 20;
  release_placement_screen();
  build_placement_screen();
  const auto queued = [twenty] {
    for (const QueuedResource* e = g_resource_queue.pending; e; e = e->next)
      if (e->key == static_cast<std::int32_t>(twenty)) return true;
    return false;
  };
  ASSERT_TRUE(queued());
  rows[3].initial = kKindGroups;
  rows[6].initial = 24;
  release_placement_screen();
  EXPECT_FALSE(queued());
  build_placement_screen();
  shell.frames(30);
  EXPECT_EQ(find_layout_file(twenty), nullptr);
}

// A tournament's set-up screen in a second game session of the same
// process: the first session's emblems went with it, and the grid's cells
// show their emblems as they did the first time.
TEST(CompetitionGame, ASecondSessionsSetUpGridShowsItsEmblems) {
  const auto grid_emblem_pixels = [](kvtest::ShellRun& shell) {
    to_main_menu(shell);
    choose(shell, 3);
    EXPECT_TRUE(frames_until(shell, 600, [] { return g_competition_settings.step == 2; }));
    shell.frames(20);
    shell.press_key(kDikEnter, 2);  // the accept row
    EXPECT_TRUE(frames_until(shell, 900, [] { return g_competition_settings.setup_step == 2; }));
    shell.frames(30);
    const std::vector<std::uint32_t> screen = kvtest::draw_2d_screen();
    const auto coloured = [](std::uint32_t p) {
      const int hi = std::max({kvtest::red(p), kvtest::green(p), kvtest::blue(p)});
      const int lo = std::min({kvtest::red(p), kvtest::green(p), kvtest::blue(p)});
      return hi - lo > 60;
    };
    const float* g = writers::setup_layout::kGridRect;
    return kvtest::count_in(screen, g[0], g[1], g[2], g[3], coloured);
  };
  int first = 0;
  {
    kvtest::ShellRun shell;
    kvtest::ShellRunStop stop{shell};
    first = grid_emblem_pixels(shell);
  }
  EXPECT_GT(first, 4000) << "the grid's emblems in the first session";
  EXPECT_EQ(emblem_cache_count(), 0) << "no emblem outlives its session";
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  EXPECT_GT(grid_emblem_pixels(shell), first * 3 / 4) << "the grid's emblems in the second session";
}

TEST(CompetitionGame, ACupDrawIsFilledAndANameTypedWithADeadKeyIsShownAfterARestart) {
  std::vector<char> saved;
  {
    kvtest::ShellRun shell;
    kvtest::ShellRunStop stop{shell};
    to_main_menu(shell);
    remove_name_card();
    choose(shell, 2);
    ASSERT_TRUE(frames_until(shell, 600, [] { return g_competition_settings.step == 2; }));
    shell.frames(20);
    shell.press_key(kDikEnter, 2);  // the accept row
    ASSERT_TRUE(frames_until(shell, 900, [] { return g_competition_settings.setup_step == 2; }));
    CompetitionSetup& c = g_competition_setup;
    EXPECT_EQ(c.total, 20);
    ASSERT_NE(c.grid, nullptr);
    EXPECT_GE(c.pool_count, c.total);
    // The random button's fill: every slot a team, none twice.
    fill_draw_at_random();
    std::set<int> teams;
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 10; ++r) {
        const DrawSlot* s = setup_slot(g, r);
        ASSERT_NE(s->team, kSlotFree);
        EXPECT_TRUE(teams.insert(s->team).second) << s->team;
      }
    EXPECT_EQ(c.placed, 20);
    // The table on the screen: the first slot's emblem (20 teams in two
    // columns of ten from y -168: rows 26 units apart, emblems 24 x 24 at
    // the column's left) and its name beside it; no emblem below the last
    // row.
    shell.frames(60);
    const std::vector<std::uint32_t> screen = kvtest::draw_2d_screen();
    if (const char* shot = std::getenv("KV_SHOT")) testsupport::write_png(shot, screen, backbuffer_width(), backbuffer_height());
    const auto coloured = [](std::uint32_t p) {
      const int hi = std::max({kvtest::red(p), kvtest::green(p), kvtest::blue(p)});
      const int lo = std::min({kvtest::red(p), kvtest::green(p), kvtest::blue(p)});
      return hi - lo > 60 || hi > 200;
    };
    for (const float x : {8.0f, 132.0f}) {
      EXPECT_GT(kvtest::count_in(screen, x, -168, 24, 24, coloured), 150) << "the emblem of the column at " << x;
      EXPECT_GT(kvtest::count_in(screen, x + 28, -168, 80, 24, kvtest::caption_lit), 20) << "the name at " << x;
      EXPECT_LT(kvtest::count_in(screen, x, 96, 24, 24, coloured), 5) << "below the last row at " << x;
    }
    // A cup's draw in two columns shows no region picture.
    ASSERT_EQ(c.kind, kKindColumns);
    EXPECT_EQ(g_setup_screen.region_picture, nullptr);
    // The help button opens the screen's help of four lines; it closes
    // again and the screen goes on.
    shell.frames(1);
    g_menu_words.button[0] = kMenuHelp;
    competition_setup_input();
    ASSERT_TRUE(scroll_help_is_open());
    EXPECT_EQ(g_scroll_help.window->lists[0].count + g_scroll_help.window->lists[1].count, 4);
    shell.frames(30);
    help_window_close(g_scroll_help.window);
    ASSERT_TRUE(frames_until(shell, 300, [] { return !scroll_help_is_open(); }));
    // The users row: name user 1 on the keyboard, German layout, ^ then e.
    c.cursors[0].area = kAreaUsers;
    shell.frames(2);
    shell.press_key(kDikEnter, 2);
    ASSERT_TRUE(frames_until(shell, 60, [] { return g_setup_screen.naming_step == 3; }));
    // The question names the user as the information line does.
    EXPECT_STREQ(g_setup_screen.message, "Give a name to USER 1?");
    shell.press_key(kDikEnter, 2);
    ASSERT_TRUE(frames_until(shell, 600, [] { return g_setup_screen.naming_step == 10; }));
    shell.frames(1);  // the entry polls the keyboard from now on
    g_keyboard_input.layout_override = kLayoutGerman;
    g_keyboard_input.glyph_test_off = 1;
    for (int key : {int{'J'}, 220, int{'E'}, int{'R'}, int{'O'}, int{'M'}, int{'E'}}) {
      vk(shell, key);
    }
    EXPECT_STREQ(g_text_entry.buffer, "j\xC3\xAArome");
    // Typing on the keyboard puts the grid and its button guide away.
    EXPECT_FALSE(g_text_entry.panel_flags & kPanelGridActive);
    EXPECT_FALSE(guide_shows(0x1f60026));
    vk(shell, 0x0D);  // Enter confirms
    ASSERT_TRUE(frames_until(shell, 60, [] { return g_setup_screen.naming_step == 0; }));
    EXPECT_EQ(user_name(), "j\xC3\xAArome");
    saved = saved_name_card();
    EXPECT_EQ(saved.size(), 32u);
    // The draw is confirmed: the front end leaves for the competition.
    c.cursors[0].area = kAreaConfirm;
    shell.frames(2);
    shell.press_key(kDikEnter, 2);
    ASSERT_TRUE(frames_until(shell, 600, [] { return g_front_end.state == kFrontEndToCompetition || get_system_mode(0) != kModeFrontEnd; }));
  }
  expect_name_after_a_restart(saved, "j\xC3\xAArome");
}

// A pad's button held for two frames, then let go for two.
void pad_button(kvtest::ShellRun& shell, plat::ScriptedController& pad, int button) {
  pad.state.rgbButtons[button] = 0x80;
  shell.frames(2);
  pad.state.rgbButtons[button] = 0;
  shell.frames(2);
}

void pad_right(kvtest::ShellRun& shell, plat::ScriptedController& pad) {
  pad.state.lX = 65535;
  shell.frames(2);
  pad.state.lX = 32768;
  shell.frames(2);
}

TEST(CompetitionGame, ANameTypedWithAPadOnTheOnScreenKeyboardIsShownAfterARestart) {
  // The pad's buttons by the controller's default map: the first is Start
  // (confirm), the third the bottom face button (press the key under the
  // cursor); the X axis moves the cursor.
  constexpr int kStart = 0, kPress = 2;
  DeviceGuid guid;
  guid.bytes[0] = 0x5A;
  std::vector<char> saved;
  {
    kvtest::ShellRun shell;
    kvtest::ShellRunStop stop{shell};
    shell.input.add_controller(to_plat_guid(guid), plat::kAxisX | plat::kAxisY, 12, 0, 0);
    to_main_menu(shell);
    remove_name_card();
    // The pad drives pad slot 0, so the entry opens with its grid shown.
    ASSERT_EQ(assign_controller_device(0, guid), 1);
    open_naming_of_the_first_user(shell);
    EXPECT_TRUE(g_text_entry.panel_flags & kPanelGridActive) << std::hex << g_text_entry.panel_flags;
    // The panel's layout and its text bank came with the entry.
    EXPECT_NE(find_layout_file(0x10300), nullptr);
    EXPECT_STREQ(get_text(0x1f6002e), "ABC");
    // The button guide of the grid: choose and type.
    EXPECT_TRUE(guide_shows(0x1f60026));
    EXPECT_TRUE(guide_shows(0x1f60025));
    plat::ScriptedController& pad = *shell.input.controller(to_plat_guid(guid));
    // The grid of capitals: "A" under the cursor, "C" and "E" two keys on.
    pad_button(shell, pad, kPress);
    pad_right(shell, pad);
    pad_right(shell, pad);
    pad_button(shell, pad, kPress);
    pad_right(shell, pad);
    pad_right(shell, pad);
    pad_button(shell, pad, kPress);
    EXPECT_STREQ(g_text_entry.buffer, "ACE");
    pad_button(shell, pad, kStart);
    ASSERT_TRUE(frames_until(shell, 60, [] { return g_setup_screen.naming_step == 0; }));
    EXPECT_EQ(find_layout_file(0x10300), nullptr) << "and went with it";
    EXPECT_EQ(user_name(), "ACE");
    saved = saved_name_card();
    EXPECT_EQ(saved.size(), 32u);
  }
  expect_name_after_a_restart(saved, "ACE");
}

}  // namespace
