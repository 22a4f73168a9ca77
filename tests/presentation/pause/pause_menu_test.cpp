// The pause menu and its squad and camera screens on the generated pause
// layout and texts: what the menu shows for the entries of a match, its
// greyed entries and cursor, resuming, the members list queuing a
// substitution, the takers list naming the corner taker on the team sheet,
// and the camera screen's choice reaching the match camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "match/core/ball.h"
#include "match/core/action_codes.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/core/match_player.h"
#include "match/core/out_of_play.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/corner.h"
#include "match/core/controller_rows.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_rules.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "modes/match_modes.h"
#include "presentation/camera_kinds.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "presentation/hud_core.h"
#include "presentation/pause/condition_icons.h"
#include "ui2d/draw_layers.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"
#include "presentation/hud_fixture.h"
#include "presentation/hud_notices.h"
#include "presentation/hud_radar.h"
#include "presentation/match_interface_setup.h"
#include "presentation/pause/camera_settings.h"
#include "presentation/pause/controls_help.h"
#include "presentation/pause/frame_rate_menu.h"
#include "modes/game_data.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause/squad_menus.h"
#include "presentation/pause_control.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/result/result_screens.h"
#include "presentation/stadium_effects.h"
#include "presentation/ui_text_images.h"
#include "graphics/renderer/display_list.h"
#include "match/core/match_clock.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "ui2d/layouts.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui2d.h"
#include "writers/demo_pause.h"
#include "writers/demo_ui2d.h"
#include "writers/layout_writer.h"
#include "writers/text_bank_writer.h"

namespace {

std::string line_text(const MenuItem& item) {
  const TextLabel* l = layout_item_label(item.node);
  const char* s = l ? text_label_string(l) : nullptr;
  return s ? s : "";
}

class PauseMenuTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    reset_object_lists();
    init_pad_event_handlers();
    mnPadEvInit();
    reset_pause_control();
    reset_pause_menu();
    reset_squad_menus();
    reset_controls_help();
    reset_camera_settings();
    reset_line_up_changes();
    reset_replay_recorder();
    reset_replay_situation();
    const std::vector<std::uint8_t> layout = writers::write_layout_file(writers::demo_pause_layout_data());
    ASSERT_NE(add_layout_file(writers::kPauseLayoutFile, layout.data(), layout.size()), nullptr);
    const std::vector<std::uint8_t> bank = writers::demo_pause_text_bank({});
    ASSERT_NE(text_bank_loaded(language_bank_file(12), bank.data(), bank.size(), 1), nullptr);
    for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
    g_controller_slots.rows[0].controller_index = 0;
    g_controller_slots.rows[0].team_index = 0;
    for (int id = 1; id <= 22; ++id) {
      g_match_players.slots[id].id = static_cast<std::uint8_t>(id);
      g_match_players.slots[id].team = g_match_players.slots[id].side = static_cast<std::uint8_t>(id <= 11 ? 0 : 1);
    }
    for (int team = 0; team < 2; ++team) clear_substitution_requests(team);
    g_substitution_state.substitution_limit = 3;
    g_match_rules.bytes[3] = 18;
    g_match_frame.stack.level[0] = kPhasePlay;
    g_match_frame.stack.level[1] = kSituationOpenPlay;
    g_pause_resources.context[0] = g_pause_resources.context[1] = 0;
    g_menu_pad_slot = 0;
    set_pause_phase(1);
  }
  void TearDown() override {
    reset_pause_menu();
    reset_squad_menus();
    reset_controls_help();
    reset_camera_settings();
    reset_pause_control();
    free_layout_file(writers::kPauseLayoutFile);
    hudtest::HudTest::TearDown();
  }
  // The interface pack, whose HUD sheet holds the rows' pictures.
  static bool load_interface_pack() {
    const std::vector<std::uint8_t> stored = writers::demo_interface_pack({});
    void* unpacked = unpack_block_in_area(stored.data(), stored.size(), 1);
    if (!unpacked) return false;
    const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
    const bool loaded = texture_pack_loaded(0x30000, static_cast<std::uint8_t*>(unpacked), size, 1, false) != nullptr;
    heap_free(unpacked);
    return loaded;
  }
  // Steps the logic objects (the menu tasks) n times.
  static void step(int n) {
    for (int i = 0; i < n; ++i) run_logic_objects();
  }
};

TEST_F(PauseMenuTest, TheMenuOfAMatchShowsItsEntriesWithTheUnavailableOnesGreyed) {
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_NE(g_pause_menu, nullptr);
  PauseMenu& m = *g_pause_menu;
  ASSERT_EQ(m.count, 12);
  EXPECT_EQ(line_text(m.items[0]), "Resume");
  EXPECT_EQ(line_text(m.items[5]), "Camera Settings");
  EXPECT_EQ(line_text(m.items[11]), "Quit Match");
  EXPECT_EQ(line_text(m.items[19]), "1P") << "the controller that paused";
  for (int i = 12; i < 18; ++i) EXPECT_FALSE(text_visible(layout_item_label(m.items[i].node))) << i;
  // The window follows the number of entries.
  EXPECT_EQ(layout_animation_index(m.list.slots[4].instance), 12 - 5);
  // Open play: no set piece to name takers for; the fixed greyed entries.
  for (int i : {2, 4, 6, 7, 10}) EXPECT_EQ(m.disabled[i], 1) << i;
  for (int i : {0, 1, 3, 5, 8, 9, 11}) EXPECT_EQ(m.disabled[i], 0) << i;
  EXPECT_EQ(m.items[0].colour, 20);
  EXPECT_EQ(m.items[2].colour, 22);
  EXPECT_EQ(m.items[1].colour, 21);
  // Down from team settings passes over the greyed takers.
  move_pause_selection(1);
  move_pause_selection(1);
  EXPECT_EQ(m.selection, 3);
}

TEST_F(PauseMenuTest, TheGeneratedDataHoldsEveryTextAndWindowTheScreensAskFor) {
  // The system texts (bank 1) are there from the start-up on.
  const std::vector<std::uint8_t> system = writers::demo_text_bank_1({});
  ASSERT_NE(text_bank_loaded(language_bank_file(1), system.data(), system.size(), 1), nullptr);
  for (int context : {0, 2, 3, 4}) {
    std::uint8_t entries[kPauseMenuMaxEntries];
    const int n = pause_entries(context, true, entries);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t id = pause_entry_text(static_cast<PauseEntry>(entries[i]), context);
      EXPECT_NE(get_text(id), nullptr) << std::hex << id;
    }
  }
  for (std::uint32_t id : {0xC0029u, 0xC0039u, 0xC0001u, 0xE0018u, 0xE0017u, 0x6C0038u, 0x6C0067u, 0xF0006u, 0xF0008u})
    EXPECT_NE(get_text(id), nullptr) << std::hex << id;
  for (int slot = 0; slot < 8; ++slot)
    for (std::uint32_t snapshot : {0x11u, 0xFFu}) EXPECT_NE(get_text(pause_controller_label(slot, snapshot)), nullptr);
  // A window for every number of entries, and the sets the screens build on.
  const LayoutFile* layout = find_layout_file(writers::kPauseLayoutFile);
  ASSERT_NE(layout, nullptr);
  for (int count = 5; count <= kPauseMenuMaxEntries; ++count) {
    EXPECT_NE(layout_key(layout, writers::kPauseSetWindow, count - 5), nullptr) << count;
    EXPECT_NE(layout_key(layout, writers::kPauseSetLines, std::min(count - 5, 10)), nullptr) << count;
  }
  for (int set = 0; set < writers::kPauseSets; ++set) EXPECT_NE(layout_set(layout, set), nullptr) << set;
}

TEST_F(PauseMenuTest, PauseKeysListenOnThePlayingPadsOrOnSlotZero) {
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  EXPECT_EQ(install_pause_keys(), 1);
  EXPECT_GE(g_pause_control.pause_key_ids[0], 0);
  g_controller_slots.rows[0].controller_index = 4;
  g_controller_slots.rows[1].controller_index = 6;
  g_controller_slots.rows[1].team_index = 1;
  EXPECT_EQ(install_pause_keys(), 2);
  EXPECT_EQ(g_pause_control.pause_key_ids[0], -1);
  EXPECT_GE(g_pause_control.pause_key_ids[4], 0);
  EXPECT_GE(g_pause_control.pause_key_ids[6], 0);
  teardown_pause_objects();
  for (std::int32_t id : g_pause_control.pause_key_ids) EXPECT_EQ(id, -1);
  EXPECT_EQ(pause_phase(), 0);
}

TEST_F(PauseMenuTest, ResumingFadesTheMenuOutAndEndsThePause) {
  ASSERT_EQ(open_pause_menu(), 1);
  step(8);
  EXPECT_EQ(pause_resume(0, kEventFaceTop, kEventPressed, -1), 3);
  for (int i = 0; i < 16 && g_pause_menu; ++i) step(1);
  EXPECT_EQ(g_pause_menu, nullptr);
  EXPECT_EQ(pause_phase(), 2) << "closing: the driver lets play run once the loads settle";
  EXPECT_EQ(g_menu_pad_slot, 255);
}

// The replay entry: refused while the ring holds nothing; otherwise the
// match runs its replay of the paused moment with the menu hidden, and once
// the replay has handed the moment back the match stands still again under
// the menu, with what the replay changed put back.
TEST_F(PauseMenuTest, TheReplayEntryPlaysThePausedMomentAndComesBackToTheMenu) {
  ASSERT_EQ(open_pause_menu(), 1);
  PauseMenu& m = *g_pause_menu;
  ASSERT_EQ(m.entries[10], kEntryReplay);
  EXPECT_EQ(m.disabled[10], 1) << "nothing recorded";
  EXPECT_EQ(open_pause_replay(0, kEventFaceBottom, kEventPressed, -1), 1);
  EXPECT_EQ(get_game_state(1), kSituationOpenPlay);
  EXPECT_EQ(pause_phase(), 1);
  close_pause_menu(-1);

  g_replay_recorder.header = 1;
  set_pause_phase(1);
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(g_pause_menu->disabled[10], 0);
  step(8);
  g_match_players.state.replay_bytes[0] = 3;
  g_match_clock.added_time_running = 1;
  g_pause_control.pause_allowed = 1;
  ASSERT_EQ(open_pause_replay(0, kEventFaceBottom, kEventPressed, -1), 1);
  EXPECT_EQ(get_game_state(1), kSituationReplay);
  EXPECT_EQ(g_replay_situation.kind, kReplayPaused);
  EXPECT_EQ(pause_phase(), 0) << "the match runs the replay";
  EXPECT_EQ(g_pause_control.pause_allowed, 0);
  EXPECT_EQ(g_match_players.state.replay_bytes[0], 7);
  EXPECT_EQ(g_match_clock.added_time_running, 0);
  EXPECT_EQ(replay_running_flag(), 1);
  EXPECT_EQ(g_pause_menu->sub_open, 1);
  EXPECT_FALSE(text_visible(layout_item_label(g_pause_menu->items[0].node))) << "the menu is hidden";
  step(20);
  EXPECT_EQ(pause_phase(), 0) << "still in the replay";
  // The replay's end puts the match back in its own situation.
  g_match_frame.stack.level[1] = kSituationOpenPlay;
  step(1);
  EXPECT_EQ(pause_phase(), 1);
  step(6);
  EXPECT_EQ(g_pause_menu->sub_open, 0);
  EXPECT_TRUE(text_visible(layout_item_label(g_pause_menu->items[0].node)));
  EXPECT_EQ(g_pause_control.pause_allowed, 1);
  EXPECT_EQ(g_match_players.state.replay_bytes[0], 3);
  EXPECT_EQ(g_match_clock.added_time_running, 1);
  EXPECT_EQ(replay_running_flag(), 0);
}

// The frame-rate window: any direction toggles the value; only confirming
// hands it to the match (two logic steps a displayed frame) and keeps it in
// the view options; the drills show and keep the normal rate.
TEST_F(PauseMenuTest, TheFrameRateChoiceReachesTheMatchOnlyWhenConfirmed) {
  ASSERT_EQ(open_pause_menu(), 1);
  step(8);
  const auto close_window = [] {
    for (int i = 0; i < 32 && g_frame_rate_menu; ++i) step(1);
    return g_frame_rate_menu == nullptr;
  };
  g_match_frame.half_rate = 0;
  ASSERT_EQ(open_frame_rate_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  ASSERT_NE(g_frame_rate_menu, nullptr);
  EXPECT_EQ(g_pause_menu->sub_open, 1);
  EXPECT_EQ(line_text(g_frame_rate_menu->items[1]), "Normal");
  frame_rate_toggle(0, 0, 0, -1);
  EXPECT_EQ(g_frame_rate_menu->value, 1);
  EXPECT_EQ(line_text(g_frame_rate_menu->items[1]), "Smooth");
  EXPECT_EQ(frame_rate_cancel(0, 0, 0, -1), 3);
  ASSERT_TRUE(close_window());
  EXPECT_EQ(g_match_frame.half_rate, 0) << "cancelled";
  EXPECT_EQ(g_pause_menu->sub_open, 0);

  ASSERT_EQ(open_frame_rate_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  frame_rate_toggle(0, 0, 0, -1);
  EXPECT_EQ(frame_rate_confirm(0, 0, 0, -1), 3);
  ASSERT_TRUE(close_window());
  EXPECT_EQ(g_match_frame.half_rate, 1);
  if (const std::uint8_t* options = view_options()) {
    EXPECT_EQ(options[3], 1);
  }

  g_match_settings.play_mode = kPlayModeDrills;
  ASSERT_EQ(open_frame_rate_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  EXPECT_EQ(g_frame_rate_menu->value, 0) << "the drills show the normal rate";
  frame_rate_toggle(0, 0, 0, -1);
  frame_rate_confirm(0, 0, 0, -1);
  ASSERT_TRUE(close_window());
  EXPECT_EQ(g_match_frame.half_rate, 1) << "and change nothing";
  g_match_settings.play_mode = 0;
  g_match_frame.half_rate = 0;
}

TEST_F(PauseMenuTest, TheMembersListQueuesASubstitutionForTheNextStoppage) {
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(open_members_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  ASSERT_NE(g_members_menu, nullptr);
  MembersMenu& m = *g_members_menu;
  EXPECT_EQ(m.rows, 18);
  EXPECT_EQ(m.rows_in_mode, 11) << "browsing moves among the starters";
  for (int i = 0; i < 5; ++i) members_down(0, 0, 0, -1);
  members_confirm(0, 0, 0, -1);
  EXPECT_EQ(m.marked, 5);
  EXPECT_EQ(m.mode, 1);
  EXPECT_EQ(members_row_colour(m, 5), 15);
  // Across to the bench: the substitute for him.
  members_column(0, 0, 0, -1);
  EXPECT_EQ(m.cursor, 16);
  members_confirm(0, 0, 0, -1);
  EXPECT_EQ(m.mode, 0);
  EXPECT_EQ(g_substitution_state.subs_pending[0], 1);
  EXPECT_EQ(g_team_data.sheets[0].requests[0].in_slot, 16);
  EXPECT_EQ(g_team_data.sheets[0].requests[0].out_slot, 5);
  // Confirming the marked row again only takes the mark away.
  members_confirm(0, 0, 0, -1);
  members_confirm(0, 0, 0, -1);
  EXPECT_EQ(m.mode, 0);
  EXPECT_EQ(m.marked, -1);
  EXPECT_EQ(members_cancel(0, 0, 0, -1), 3);
  for (int i = 0; i < 16 && g_members_menu; ++i) step(1);
  EXPECT_EQ(g_members_menu, nullptr);
}

// The members list's rows carry their player's position cell and, on the
// first page, his condition icon; the second page shows his stamina bar,
// as wide and as opaque as his share of full stamina.
TEST_F(PauseMenuTest, TheMembersRowsShowConditionIconsAndStaminaBars) {
  ASSERT_TRUE(load_interface_pack());
  const auto player = [](int position) -> SquadPlayer& {
    return g_team_data.squads[0][g_team_data.sheets[0].line_up[static_cast<std::size_t>(position)]];
  };
  player(1).injury_class = 2;
  player(2).max_stamina = 1000;
  player(2).stamina = 250;
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(open_members_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  ASSERT_NE(g_members_menu, nullptr);
  MembersMenu& m = *g_members_menu;
  std::int16_t injured[4], normal[4];
  ASSERT_TRUE(condition_icon_texels(12, injured));
  ASSERT_TRUE(condition_icon_texels(condition_icon_of(player(0)), normal));
  const auto u_of = [](const Sprite* s) { return static_cast<int>(s->uvs[0] & 0xffffu); };
  for (int r = 0; r < m.rows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(m.cells[r]->visible, 1);
    EXPECT_EQ(m.icons[r]->visible, 1);
    EXPECT_EQ(m.bar_frames[r]->visible, 0);
  }
  EXPECT_NE(u_of(m.icons[1]), u_of(m.icons[0])) << "the injured player's icon differs";
  EXPECT_GT(m.icons[3]->position[1], m.icons[2]->position[1]) << "one row below the other";
  members_page(0, 0, 0, -1);
  EXPECT_EQ(m.icons[0]->visible, 0);
  EXPECT_EQ(m.bar_frames[2]->visible, 1);
  const float frame_w = m.bar_frames[2]->corners[1][0] - m.bar_frames[2]->corners[0][0];
  const float bar_w = m.bars[2]->corners[1][0] - m.bars[2]->corners[0][0];
  EXPECT_FLOAT_EQ(frame_w, 32.0f);
  EXPECT_FLOAT_EQ(bar_w, 30.0f * 0.25f) << "a quarter of his stamina left";
  for (int i = 0; i < 16; ++i) step(1);
  EXPECT_EQ(m.bars[2]->colours[0][3], m.bar_frames[2]->colours[0][3] / 4) << "and a quarter of the frame's alpha";
  members_page(0, 0, 0, -1);
  EXPECT_EQ(m.icons[0]->visible, 1);
  EXPECT_EQ(members_cancel(0, 0, 0, -1), 3);
  for (int i = 0; i < 16 && g_members_menu; ++i) step(1);
  EXPECT_EQ(g_members_menu, nullptr);
}

// Each members row shows its player's number as text and his name picture
// at the row's name place, a long name squeezed to the place; the cursor
// row, the marked row and the rows of a queued substitution carry a marker
// at the row, and the markers left over are hidden.
TEST_F(PauseMenuTest, TheMembersRowsShowNamePicturesAndMarkTheirRows) {
  const auto slot_at = [](int position) { return g_team_data.sheets[0].line_up[static_cast<std::size_t>(position)]; };
  for (int slot = 0; slot < kSquadSize; ++slot) std::snprintf(g_team_data.squads[0][slot].name, 46, "Kel %d", slot);
  std::snprintf(g_team_data.squads[0][slot_at(3)].name, 46, "Abernathy-Quillon Westerholm");
  g_team_data.squads[0][slot_at(2)].number = 8;
  ASSERT_EQ(make_player_name_images(), 1);
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(open_members_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  ASSERT_NE(g_members_menu, nullptr);
  MembersMenu& m = *g_members_menu;
  for (int i = 0; i < 16; ++i) step(1);
  // One 2D placement pass puts the layout's pictures at their parts.
  const auto place_2d = [] {
    const std::int32_t saved = g_frame_2d.switch_word;
    g_frame_2d.switch_word |= kSwitchPlacement;
    run_update_list();
    g_frame_2d.switch_word = saved;
  };
  place_2d();
  EXPECT_EQ(line_text(m.items[2]), "9") << "the row's text is the shirt number";
  const auto width = [](const Sprite* s) { return s->corners[1][0] - s->corners[0][0]; };
  for (int r = 0; r < kMembersRows; ++r) {
    SCOPED_TRACE(r);
    const Sprite* name = m.items[kMembersNameItem + r].sprite;
    ASSERT_NE(name, nullptr);
    if (r >= m.rows) {
      EXPECT_EQ(name->visible, 0) << "rows past the squad are taken away";
      continue;
    }
    EXPECT_EQ(name->visible, 1);
    const TextTexture* image = player_name_image(0, slot_at(r));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(name->texture, image->registered) << "his own name picture";
    EXPECT_LE(width(name), 100.0f);
    float row[4] = {};
    ASSERT_TRUE(layout_part_rect(m.list.slots[0].instance, row, r));
    EXPECT_NEAR(name->position[1], row[1] + 1.0f, 0.5f) << "on its row";
    EXPECT_GT(name->position[0], row[0] + 20.0f) << "right of the number";
  }
  EXPECT_FLOAT_EQ(width(m.items[kMembersNameItem + 3].sprite), 100.0f) << "a long name is squeezed";
  // Browsing: only the cursor row is marked.
  EXPECT_EQ(m.marker_row[0], 0);
  EXPECT_EQ(m.marker_row[1], -1);
  EXPECT_EQ(m.items[kMembersMarkerItem + 1].sprite->visible, 0);
  // Queue 5 off for 16 on, then mark row 2: markers stand at 2 (the marked
  // row and the cursor), 5 and 16, each at its row.
  for (int i = 0; i < 5; ++i) members_down(0, 0, 0, -1);
  members_confirm(0, 0, 0, -1);
  members_column(0, 0, 0, -1);
  members_confirm(0, 0, 0, -1);
  ASSERT_EQ(g_substitution_state.subs_pending[0], 1);
  for (int i = 0; i < 3; ++i) members_up(0, 0, 0, -1);
  members_confirm(0, 0, 0, -1);
  ASSERT_EQ(m.marked, 2);
  members_down(0, 0, 0, -1);
  step(1);
  place_2d();
  const int expected[] = {2, 3, 5, 16};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(m.marker_row[k], expected[k]);
    float row[4] = {};
    ASSERT_TRUE(layout_part_rect(m.list.slots[0].instance, row, expected[k]));
    float strip[4] = {};
    ASSERT_TRUE(layout_part_rect(m.list.slots[1 + k].instance, strip, 0));
    EXPECT_FLOAT_EQ(strip[1], row[1]);
    EXPECT_EQ(m.items[kMembersMarkerItem + k].sprite->visible, 1);
  }
  EXPECT_EQ(m.marker_row[4], -1);
  // The marked row's marker takes the starters' tint; the cursor's and the
  // substitution's keep their row colour over grey.
  std::uint8_t marked[4], cursor[4], queued[4];
  members_marker_colour(m, 2, marked);
  members_marker_colour(m, 3, cursor);
  members_marker_colour(m, 5, queued);
  EXPECT_EQ(std::memcmp(cursor, queued, 3), 0) << "rows 3 and 5 share their alternating colour";
  EXPECT_NE(std::memcmp(marked, cursor, 3), 0);
  EXPECT_EQ(m.items[kMembersMarkerItem].sprite->colours[0][0], marked[0]);
  EXPECT_EQ(members_cancel(0, 0, 0, -1), 1) << "back to browsing";
  EXPECT_EQ(members_cancel(0, 0, 0, -1), 3);
  for (int i = 0; i < 16 && g_members_menu; ++i) step(1);
  EXPECT_EQ(g_members_menu, nullptr);
  free_player_text_images();
}

TEST_F(PauseMenuTest, TheTakersListNamesTheCornerTakerOnTheTeamSheet) {
  g_match_frame.stack.level[1] = kSituationCorner;
  g_match_flow.restart_kind = 2;
  g_match_flow.restart_taker = 7;
  g_match_flow.restart_z = -3000.0f;  // the side 0 attacks +x: on its left
  g_line_up_changes.designated_pair[0] = 6;
  ASSERT_TRUE(load_interface_pack());
  g_team_data.squads[0][g_team_data.sheets[0].line_up[9]].on_sheet = 0;
  ASSERT_EQ(taker_menu_available(0), 1);
  EXPECT_EQ(taker_menu_available(1), 0);
  ASSERT_EQ(open_pause_menu(), 1);
  EXPECT_EQ(g_pause_menu->disabled[2], 0) << "the takers entry";
  ASSERT_EQ(open_taker_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  ASSERT_NE(g_taker_menu, nullptr);
  EXPECT_EQ(g_taker_menu->cursor, 6);
  // Every row shows its player's position cell (grey when he is absent)
  // and condition icon, the icon right of the cell.
  for (int r = 0; r < kTakerRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(g_taker_menu->cells[r]->visible, 1);
    EXPECT_EQ(g_taker_menu->icons[r]->visible, 1);
    EXPECT_GT(g_taker_menu->icons[r]->position[0], g_taker_menu->cells[r]->position[0]);
    EXPECT_EQ(g_taker_menu->cells[r]->colours[0][0], r == 9 ? 128 : 255);
  }
  g_team_data.squads[0][g_team_data.sheets[0].line_up[9]].on_sheet = 1;
  EXPECT_FALSE(g_taker_menu->second_column);
  // Under the rows, the cursor player's stronger foot: left for the foot bit.
  const MenuItem& foot = g_taker_menu->items[kTakerFootItem];
  EXPECT_EQ(line_text(foot), "Right foot");
  g_team_data.squads[0][g_team_data.sheets[0].line_up[7]].ability[0] |= 1u;
  taker_down(0, 0, 0, -1);
  EXPECT_EQ(line_text(foot), "Left foot");
  EXPECT_TRUE(text_visible(layout_item_label(foot.node)));
  taker_down(0, 0, 0, -1);
  EXPECT_EQ(taker_confirm(0, 0, 0, -1), 3);
  EXPECT_EQ(g_line_up_changes.designated_pair[0], 8);
  EXPECT_EQ(g_team_data.sheets[0].takers[kTakerCornerLeft], g_team_data.sheets[0].line_up[8]);
  for (int i = 0; i < 16 && g_taker_menu; ++i) step(1);
  EXPECT_EQ(g_taker_menu, nullptr);
  // A corner on the other side of the pitch is the right-hand one.
  g_match_flow.restart_z = 3000.0f;
  ASSERT_EQ(set_designated_taker(0, 4), 1);
  EXPECT_EQ(g_team_data.sheets[0].takers[kTakerCornerRight], g_team_data.sheets[0].line_up[4]);
  // An absent player cannot take it.
  g_team_data.squads[0][g_team_data.sheets[0].line_up[3]].on_sheet = 0;
  EXPECT_EQ(set_designated_taker(0, 3), 0);
}

// In a played corner: the pause's takers list names another corner taker
// while the corner waits for its taker; on resuming, the corner is set up
// again and the newly named player takes it.
TEST_F(PauseMenuTest, TheCornerTakerNamedInThePauseTakesTheCorner) {
  kvtest::reset_scenario(4242, 0);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  // A defender of side 1 puts the ball over his own goal line at +x.
  constexpr std::uint8_t kToucher = 20;
  g_ball.prev_x = 13520.0f - 64.0f;
  g_ball.prev_z = -4000.0f;
  kvtest::place_ball(13520.0f, kBallRestHeight, -4000.0f);
  record_ball_touch(kToucher);
  g_match_flow.out_toucher = kToucher;
  ASSERT_GT(handle_ball_out(), 0);
  ASSERT_EQ(get_game_state(1), kSituationCorner);
  const int fps = g_sim_rate.sim_fps;
  const auto waiting_for_taker = [] {
    return get_game_state(1) == kSituationCorner && is_player_id(g_match_flow.restart_taker) &&
           player_by_id(g_match_flow.restart_taker).action_state == kActCorner;
  };
  for (int i = 0; i < 30 * fps && !waiting_for_taker(); ++i) kvtest::run_scenario_frames(1);
  ASSERT_TRUE(waiting_for_taker());
  const std::uint8_t first_taker = g_match_flow.restart_taker;
  ASSERT_EQ(side_of_id(first_taker), 0);

  // The pause: the takers list, two rows down from the present taker. The
  // pad that opened it plays side 0 while the menu is open (the computer
  // takes the corner itself afterwards).
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].team_index = 0;
  g_pause_resources.context[0] = g_pause_resources.context[1] = 0;
  set_pause_phase(1);
  ASSERT_EQ(open_pause_menu(), 1);
  save_designated_pair();
  ASSERT_EQ(taker_menu_available(0), 1);
  ASSERT_EQ(open_taker_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  ASSERT_NE(g_taker_menu, nullptr);
  const int from = g_taker_menu->cursor;
  taker_down(0, 0, 0, -1);
  taker_down(0, 0, 0, -1);
  ASSERT_EQ(taker_confirm(0, 0, 0, -1), 3);
  for (int i = 0; i < 16 && g_taker_menu; ++i) step(1);
  const int position = (from + 2) % kStarterCount;
  const std::uint8_t named_slot = g_team_data.sheets[0].line_up[static_cast<std::size_t>(position)];
  std::uint8_t named = kNoPlayer;
  for (int id = 1; id <= 11; ++id)
    if (g_match_players.slots[id].squad_slot == named_slot) named = static_cast<std::uint8_t>(id);
  ASSERT_NE(named, kNoPlayer);
  ASSERT_NE(named, first_taker);
  reset_pause_menu();
  resume_after_line_up_change();
  set_pause_phase(0);
  g_controller_slots.rows[0] = ControllerSlot{};

  // Play resumes: the corner is settled again and the named player crosses it.
  // On the way the corner may roll for its scene, which hands back to the
  // corner when it does not play.
  const auto corner_pending = [] {
    return get_game_state(1) == kSituationCorner || get_game_state(1) == kSituationCornerScene;
  };
  for (int i = 0; i < 40 * fps && corner_pending(); ++i) kvtest::run_scenario_frames(1);
  EXPECT_EQ(get_game_state(1), kSituationOpenPlay);
  EXPECT_EQ(g_match_flow.restart_taker, named);
  EXPECT_EQ(g_ball_play.touch_ids[0], named) << "the first taker was " << int(first_taker);
}

TEST_F(PauseMenuTest, FreeKickDesignationsFollowTheDistanceToGoal) {
  g_match_frame.stack.level[1] = kSituationFreeKick;
  g_match_flow.restart_kind = 0;
  g_match_flow.restart_taker = 15;   // the offender
  g_match_flow.restart_second = 7;   // side 0 kicks towards +x
  TeamSheet& sheet = g_team_data.sheets[0];
  const struct {
    float x;
    int kind;
  } cases[] = {{13465.0f - 6000.0f, kTakerShortFreeKick}, {13465.0f - 9000.0f, kTakerLongFreeKick}, {0.0f, -1}};
  for (const auto& c : cases) {
    std::memset(sheet.takers, 255, sizeof sheet.takers);
    g_match_flow.restart_x = c.x;
    g_match_flow.restart_z = 0.0f;
    ASSERT_EQ(set_designated_taker(0, 9), 1);
    for (int k = 0; k < kTakerCount; ++k)
      EXPECT_EQ(sheet.takers[k], k == c.kind ? sheet.line_up[9] : 255) << c.x << " taker " << k;
  }
  // At a throw-in the sheet keeps its takers.
  g_match_frame.stack.level[1] = kSituationThrowIn;
  g_match_flow.restart_taker = 7;
  std::memset(sheet.takers, 255, sizeof sheet.takers);
  ASSERT_EQ(set_designated_taker(0, 9), 1);
  for (int k = 0; k < kTakerCount; ++k) EXPECT_EQ(sheet.takers[k], 255);
}

// At a throw-in the takers list starts below the goalkeeper, has no second
// column and shows no stronger foot.
TEST_F(PauseMenuTest, AtAThrowInTheTakersListHasOneColumnAndNoFoot) {
  g_match_frame.stack.level[1] = kSituationThrowIn;
  g_match_flow.restart_kind = 2;
  g_match_flow.restart_taker = 7;
  ASSERT_EQ(taker_menu_available(0), 1);
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(open_taker_menu(0, kEventFaceBottom, kEventPressed, -1), 1);
  ASSERT_NE(g_taker_menu, nullptr);
  EXPECT_EQ(g_taker_menu->throw_in, 1);
  EXPECT_FALSE(g_taker_menu->second_column);
  EXPECT_EQ(g_taker_menu->cursor, 1);
  EXPECT_FALSE(text_visible(layout_item_label(g_taker_menu->items[kTakerFootItem].node)));
  EXPECT_FALSE(text_visible(layout_item_label(g_taker_menu->items[0].node))) << "the goalkeeper's row";
  EXPECT_EQ(taker_cancel(0, 0, 0, -1), 3);
  for (int i = 0; i < 16 && g_taker_menu; ++i) step(1);
  EXPECT_EQ(g_taker_menu, nullptr);
}

TEST_F(PauseMenuTest, TheCameraScreenHandsItsChoiceToTheMatchCamera) {
  set_match_camera_settings(2, 3, 8);
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(camera_settings_open(0), 1);
  ASSERT_NE(g_camera_settings, nullptr);
  EXPECT_EQ(g_camera_settings->kind, 2);
  EXPECT_EQ(g_camera_settings->zoom, 3);
  camera_settings_value(1);
  EXPECT_EQ(g_camera_settings->kind, 3);
  EXPECT_EQ(g_pause_control.camera_change_pending, 1);
  EXPECT_EQ(g_pause_control.camera_kind_choice, 3);
  camera_settings_zoom(-1);
  EXPECT_EQ(g_pause_control.camera_value_choice, 2);
  // The pause driver applies it on the frame the figures are posed.
  struct FakeObject {
    GameObject* self;
  };
  int marker = 0;
  GameObject* fake = reinterpret_cast<GameObject*>(&marker);
  g_pause_control.driver = fake;
  g_pause_control.pause_step = 2;
  FakeObject work{fake};
  for (int i = 0; i < 6 && g_pause_control.camera_change_pending; ++i) {
    step(1);
    pause_driver_update(&work);
  }
  EXPECT_EQ(g_pause_control.camera_change_pending, 0);
  EXPECT_EQ(g_scene_camera.view_type, 3);
  EXPECT_EQ(g_scene_camera.view_height, 2);
  g_pause_control.driver = nullptr;
}

// The followed player's line is written from a bank text that holds its
// number's place; the text is data, so nothing but that place is filled.
TEST_F(PauseMenuTest, TheCameraScreensFollowedPlayerLineFillsOnlyItsNumber) {
  const std::vector<std::uint8_t> bank =
      writers::write_text_bank({{0x6C, {{0x67, 0, "Player %s%n %d"}}}});
  ASSERT_NE(text_bank_loaded(language_bank_file(40), bank.data(), bank.size(), 1), nullptr);
  set_match_camera_settings(2, 3, 1);
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(camera_settings_open(0), 1);
  constexpr int kTargetItem = 4;
  EXPECT_EQ(line_text(g_camera_settings->items[kTargetItem]), "Player %s%n 2");
}

// The zoom dial: pieces laid out between two angles; on the camera screen
// it fans upward, wider for a smaller zoom, and only for kinds with a zoom.
TEST_F(PauseMenuTest, TheZoomDialFansOutWiderForSmallerZooms) {
  SpriteGroup* g = create_menu_sprite_group(0, 100.0f);
  Sprite* pieces[2] = {};
  const float centre[2] = {5.0f, 6.0f};
  const std::uint8_t colour[4] = {1, 2, 3, 4}, middle[4] = {9, 9, 9, 9};
  create_dial_sprites(g, pieces, 2, centre, colour, middle);
  layout_dial(pieces, 2, 0, 16384, 10.0f);
  EXPECT_FLOAT_EQ(pieces[0]->position[0], 5.0f);
  EXPECT_EQ(pieces[0]->colours[0][0], 9) << "the fixed first vertex";
  EXPECT_EQ(pieces[0]->colours[1][0], 1);
  EXPECT_NEAR(pieces[0]->corners[0][0], 0.0f, 1e-4f);
  EXPECT_NEAR(pieces[0]->corners[1][0], 10.0f, 1e-3f);
  EXPECT_NEAR(pieces[0]->corners[2][0], 7.0711f, 1e-3f);
  EXPECT_NEAR(pieces[0]->corners[2][1], -7.0711f, 1e-3f);
  EXPECT_NEAR(pieces[0]->corners[3][1], -3.8268f, 1e-3f) << "the middle angle";
  EXPECT_NEAR(pieces[1]->corners[2][0], 0.0f, 1e-3f);
  EXPECT_NEAR(pieces[1]->corners[2][1], -10.0f, 1e-3f) << "the last piece ends at the end angle";
  free_sprite_group(g);

  for (std::uint32_t f = 0; f < 64; ++f) EXPECT_GT(camera_dial_half_spread(3, f), camera_dial_half_spread(4, f));
  set_match_camera_settings(2, 3, 8);
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(camera_settings_open(0), 1);
  CameraSettings& c = *g_camera_settings;
  ASSERT_NE(c.dial_group, nullptr);
  EXPECT_EQ(c.dial_group->visible, 1);
  const auto spread = [&c] {
    const float* a = c.dial[0]->corners[1];
    const float* b = c.dial[kCameraDialPieces - 1]->corners[2];
    return std::atan2(-b[1], b[0]) - std::atan2(-a[1], a[0]);
  };
  EXPECT_LT(c.dial[0]->corners[1][1], 0.0f) << "upward";
  const float at_zoom_3 = spread();
  camera_settings_zoom(-1);
  EXPECT_GT(spread(), at_zoom_3 + 0.2f) << "zoom 2 is wider";
  camera_settings_value(2);  // kind 4 (or 5 while 4 is locked): no zoom
  ASSERT_FALSE(camera_kind_has_zoom(c.kind));
  EXPECT_EQ(c.dial_group->visible, 0);
}

// The camera screen's refresh shows the radar of the chosen kind's view
// group, faintly while the options have it off; switching to an upright
// kind switches the radar's view at once.
TEST_F(PauseMenuTest, TheCameraScreenShowsTheRadarOfItsViewAtOnce) {
  hud_create();
  g_hud_display_flags = static_cast<std::uint16_t>(g_hud_display_flags & ~kHudRadarOn);
  set_match_camera_settings(8, 3, 8);
  ASSERT_EQ(open_pause_menu(), 1);
  ASSERT_EQ(camera_settings_open(0), 1);
  EXPECT_EQ(g_radar.opacity_factor, 64) << "shown faintly with the radar off in the options";
  EXPECT_EQ(g_radar.view >> 1, 0) << "the level view for kind 8";
  camera_settings_value(1);  // kind 9: an upright view
  EXPECT_EQ(g_radar.view >> 1, 1);
  camera_settings_value(-1);
  EXPECT_EQ(g_radar.view >> 1, 0);
  hud_destroy();
}

// A full-screen screen over the pause hides the HUD and gives back the
// distance readout and the team panels' stamina part as they were.
TEST_F(PauseMenuTest, AFullScreenScreenGivesTheHudBackAsItWas) {
  hud_create();
  hud_set_stamina_bars(1);
  ASSERT_EQ(team_panel_stamina_enabled(), 1) << "side 0 has a controller";
  distance_set_value(30);
  fx_set_param0(1);
  HiddenMatchState hidden;
  hide_match_for_screen(1, &hidden);
  EXPECT_EQ(g_fx_params.active, 0) << "the stadium goes with the figures";
  EXPECT_EQ(model_drawing_suppressed(), 1);
  hud_set_stamina_bars(0);
  distance_set_on(0);
  EXPECT_EQ(team_panel_stamina_enabled(), 0);
  hide_match_for_screen(0, &hidden);
  EXPECT_EQ(team_panel_stamina_enabled(), 1);
  EXPECT_EQ(distance_is_on(), 1);
  EXPECT_EQ(distance_value(), 30);
  EXPECT_NE(g_hud_display_flags & kHudPanelStamina, 0);
  EXPECT_EQ(g_fx_params.active, 1);
  EXPECT_EQ(model_drawing_suppressed(), 0);
  hud_destroy();
}

// In the result flow a full-screen screen takes the scoreboard away with the
// stadium, and gives back the scoreboard, not the figures or the HUD.
TEST_F(PauseMenuTest, InTheResultFlowAFullScreenScreenHidesOnlyTheScoreboard) {
  g_pause_control.match_ending = 1;
  show_scoreboard(1);
  fx_set_param0(1);
  set_model_drawing_suppressed(1);  // the result screens draw no figures
  HiddenMatchState hidden;
  hide_match_for_screen(1, &hidden);
  EXPECT_EQ(g_scoreboard.board_shown, 0);
  EXPECT_EQ(g_fx_params.active, 0);
  EXPECT_EQ(hidden.saved, 0) << "no HUD values are kept in the result flow";
  hide_match_for_screen(0, &hidden);
  EXPECT_EQ(g_scoreboard.board_shown, 1);
  EXPECT_EQ(g_fx_params.active, 1);
  EXPECT_EQ(model_drawing_suppressed(), 1) << "the result flow keeps the figures off";
  g_pause_control.match_ending = 0;
  fx_set_param0(0);
  set_model_drawing_suppressed(0);
}

TEST_F(PauseMenuTest, TheControlsHelpScrollsItsPagesAndTurnsThemRound) {
  ASSERT_EQ(open_pause_menu(), 1);
  g_match_frame.stack.level[1] = kSituationOpenPlay;
  g_ball_play.ball_owner = 14;  // the other side has the ball: defending
  ASSERT_EQ(open_controls_help(0, kEventFaceBottom, kEventPressed, -1), 1);
  ASSERT_NE(g_controls_help, nullptr);
  ControlsHelp& h = *g_controls_help;
  EXPECT_EQ(h.page, 0);
  EXPECT_EQ(h.first_line, 0);
  EXPECT_EQ(line_text(h.items[0]), "Controls: Defending");
  // A heading in the heading column and style, a line one indent in.
  EXPECT_EQ(line_text(h.items[1]), "Moving");
  EXPECT_EQ(h.line_style[0], kHelpStyleHeading);
  EXPECT_EQ(h.items[1].colour, kHelpStyleHeading);
  EXPECT_FALSE(text_visible(layout_item_label(h.items[12].node)));
  EXPECT_TRUE(text_visible(layout_item_label(h.items[13].node)));
  EXPECT_EQ(h.line_style[1], kHelpStyleLine);
  // Scrolling stops at the top and at the last eleven lines.
  EXPECT_EQ(help_up(0, 0, 0, -1), 1);
  EXPECT_EQ(h.first_line, 0);
  ASSERT_GT(h.total_lines, kHelpShownLines) << "the page is longer than the list";
  for (int i = 0; i < 40; ++i) help_down(0, 0, 0, -1);
  EXPECT_EQ(h.first_line, h.total_lines - kHelpShownLines);
  EXPECT_FLOAT_EQ(h.scroll_position, 1.0f);
  EXPECT_FLOAT_EQ(h.scroll_size, 11.0f / static_cast<float>(h.total_lines));
  // Pages wrap both ways and open at their first line.
  help_left(0, 0, 0, -1);
  EXPECT_EQ(h.page, 5);
  EXPECT_EQ(h.first_line, 0);
  help_right(0, 0, 0, -1);
  help_right(0, 0, 0, -1);
  EXPECT_EQ(h.page, 1);
  EXPECT_EQ(line_text(h.items[0]), "Controls: Attacking");
  EXPECT_EQ(help_cancel(0, 0, 0, -1), 3);
  for (int i = 0; i < 16 && g_controls_help; ++i) step(1);
  EXPECT_EQ(g_controls_help, nullptr);
  EXPECT_EQ(g_pause_menu->sub_open, 0);
}

TEST_F(PauseMenuTest, TheControlsHelpOpensOnThePageOfTheSituation) {
  const struct {
    std::uint8_t situation;
    bool attacking, keeper_kick;
    int page;
  } cases[] = {{kSituationOpenPlay, false, false, 0}, {kSituationOpenPlay, true, false, 1},
               {kSituationOpenPlay, false, true, 1},  {kSituationCorner, false, false, 4},
               {kSituationFreeKick, true, false, 4},  {kSituationThrowIn, true, false, 4}};
  for (auto c : cases) {
    int page = -1, first = -2;
    help_start_page(c.situation, c.attacking, c.keeper_kick, &page, &first);
    EXPECT_EQ(page, c.page) << int(c.situation);
  }
  // A free kick opens the set pieces where the free-kick heading begins.
  g_match_frame.stack.level[1] = kSituationFreeKick;
  ASSERT_EQ(open_controls_help(0, kEventFaceBottom, kEventPressed, -1), 1);
  ControlsHelp& h = *g_controls_help;
  EXPECT_EQ(h.page, 4);
  EXPECT_GT(h.first_line, 0);
  EXPECT_STREQ(h.buffer + h.line_offset[h.first_line], "Free kicks");
  EXPECT_EQ(line_text(h.items[1]), "Free kicks");
  // Every text of every page variant is in the generated bank.
  for (int page = 0; page < kHelpPages; ++page) {
    EXPECT_NE(get_text(help_page_title(page)), nullptr) << page;
    for (int kind = 0; kind < 4; ++kind) {
      int n = 0;
      const std::uint32_t* lines = help_page_lines(page, kind, &n);
      for (int i = 0; i < n; ++i) EXPECT_NE(get_text(lines[i] & ~kHeadingLineBit), nullptr) << std::hex << lines[i];
    }
  }
  const struct {
    bool analogue;
    int kind, variant;
  } kinds[] = {{true, 0, 2}, {true, 3, 1}, {false, 3, 3}, {false, 2, 0}};
  for (auto k : kinds) EXPECT_EQ(help_controller_kind(k.analogue, k.kind), k.variant);
}

TEST(CameraSettingsRules, KindsAndTargetsOnOffer) {
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  // Kind 12 needs a bought feature: from 11 forward the kinds wrap to 0.
  EXPECT_EQ(next_camera_kind(11, 1, true), 0);
  EXPECT_EQ(next_camera_kind(0, -1, true), 11);
  EXPECT_EQ(next_camera_kind(3, 1, true), 5) << "kind 4 is not bought";
  // Targets: only controllers that drive a figure, and none.
  g_controller_slots.rows[2].controller_index = 5;
  g_controller_slots.rows[2].driven_player_id = 7;
  EXPECT_EQ(next_camera_target(8, 1), 5);
  EXPECT_EQ(next_camera_target(5, 1), 8);
  EXPECT_EQ(next_camera_target(8, -1), 5);
  EXPECT_TRUE(camera_kind_has_zoom(0));
  EXPECT_FALSE(camera_kind_has_zoom(9));
  g_controller_slots.rows[2] = ControllerSlot{};
}

}  // namespace
