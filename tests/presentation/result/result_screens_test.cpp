// The result screens' rules that do not need the screen itself: the minute
// and period conversions, which statistics pages a match offers, the
// ratings roster, the order of the condition messages and the texts the
// screens put up (read back from the display's part texts).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory_area.h"
#include "core/fade.h"
#include "core/packed_block.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/model_instance.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "support/gfx_window.h"
#include "ui2d/draw_layers.h"
#include "match/ai/tactics/match_injuries.h"
#include "frontend/unlocks.h"
#include "match/core/match_rules.h"
#include "match/core/match_state.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/core/match_frame.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "presentation/hud_popups.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_score_clock.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/stadium_effects.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "shell/console/pad_library.h"
#include "ui2d/fonts.h"
#include "ui2d/layouts.h"
#include "ui2d/message_windows.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "writers/demo_hud.h"
#include "writers/font_writer.h"
#include "writers/demo_result.h"
#include "writers/demo_ui2d.h"

namespace {

constexpr std::uint8_t kStoppage = 0x80;

class ResultScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_match_state();
    reset_result_records();
  }
  void TearDown() override {
    reset_result_records();
    reset_match_state();
  }
};

TEST(MinuteConversions, StoppageMinutesBelongToThePeriodBefore) {
  EXPECT_EQ(minute_display(47 | kStoppage), 45);
  EXPECT_EQ(minute_display(93 | kStoppage), 90);
  EXPECT_EQ(minute_display(110 | kStoppage), 105);
  EXPECT_EQ(minute_display(30), 30);
  EXPECT_EQ(minute_period(89), 1);
  EXPECT_EQ(minute_period(105), 3);
  EXPECT_EQ(minute_period(47 | kStoppage), 0);
  EXPECT_EQ(minute_slice(44), 2);
  EXPECT_EQ(minute_slice(47 | kStoppage), 2);
  char s[16];
  format_minute(s, sizeof s, 47 | kStoppage);  // no text bank loaded: the plain forms
  EXPECT_STREQ(s, "45'+");
  format_minute(s, sizeof s, 80);
  EXPECT_STREQ(s, "80'");
  EXPECT_EQ(group_mark_cell(2), 7);
  EXPECT_EQ(group_mark_cell(3), 17);
}

TEST_F(ResultScreensTest, SlicesFollowThePeriodReached) {
  EXPECT_EQ(period_slice_count(0), 3);
  EXPECT_EQ(period_slice_count(1), 6);
  EXPECT_EQ(period_slice_count(3), 8);
  EXPECT_EQ(period_slice_count(4), 6);  // a shoot-out after normal time
  g_match_settings.extra_time = 1;
  EXPECT_EQ(period_slice_count(4), 8);
}

TEST_F(ResultScreensTest, OptionalPagesJoinTheCycleOnlyWithSomethingToShow) {
  const auto cycle = [] {
    std::string pages;
    int p = 0;
    for (int i = 0; i < 7; ++i) pages += std::to_string(p = next_available_page(p, 1));
    return pages;
  };
  EXPECT_EQ(cycle(), "1401401");
  EXPECT_EQ(next_available_page(0, -1), 4);
  g_match_report.scorer_count[1] = 1;
  g_match_summary.goal_total = 1;
  EXPECT_EQ(cycle(), "1245012");
  g_match_report.card_count[0] = 2;
  g_match_summary.substitution_count[1] = 1;
  EXPECT_EQ(cycle(), "1234560");
}

TEST_F(ResultScreensTest, SubstitutesFollowThePlayerTheyReplaced) {
  TeamSheet& sheet = g_team_data.sheets[1];
  const std::uint8_t subs[3][2] = {{12, 4}, {13, 9}, {14, 12}};  // the third replaces the first substitute
  for (int k = 0; k < 3; ++k) {
    sheet.requests[k].in_slot = subs[k][0];
    sheet.requests[k].out_slot = subs[k][1];
    set_lineup_index(1, subs[k][0], static_cast<std::uint8_t>(11 + k));
    PlayerMatchRecord* rec = player_match_record(1, subs[k][0]);
    ASSERT_NE(rec, nullptr);
    rec->slot = subs[k][0];
    rec->minute_entered = static_cast<std::uint8_t>(50 + k);
  }
  sheet.requests[3].in_slot = sheet.requests[3].out_slot = 20;  // equal players end the list
  build_ratings_roster();
  const RatingsRoster& r = g_ratings_roster;
  EXPECT_EQ(r.count[0], 11);
  ASSERT_EQ(r.count[1], 14);
  const std::uint8_t expected[14] = {0, 1, 2, 3, 4, 12, 14, 5, 6, 7, 8, 9, 13, 10};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(r.order[1][i], expected[i]) << i;
}

TEST(RatingTexts, HalfPointsAndNoRating) {
  char s[8];
  format_rating(s, sizeof s, 13);
  EXPECT_STREQ(s, "6.5");
  format_rating(s, sizeof s, 20);
  EXPECT_STREQ(s, "10.0");
  format_rating(s, sizeof s, kNoRatingCode);
  EXPECT_STREQ(s, "-");
}

// The view button cycles ratings, shirt numbers and cards; without a card
// in the match the cards view is skipped.
TEST(RatingViews, TheCardsViewOnlyWhenSomeoneHasACard) {
  const int cases[][3] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(next_view_mode(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(ConditionMessages, IndexByKindAndSeverity) {
  EXPECT_EQ(injury_message_index(1, 0, 0), 1);
  EXPECT_EQ(injury_message_index(1, 2, 0), 3);
  EXPECT_EQ(injury_message_index(2, 1, 0), 5);
  EXPECT_EQ(injury_message_index(3, 1, 0), 7);
  EXPECT_EQ(injury_message_index(3, 2, 1), 9);
  EXPECT_EQ(injury_message_index(3, 1, 1), 0);  // no change with recovery: no message
  EXPECT_EQ(injury_message_index(0, 2, 2), 0);
}

TEST_F(ResultScreensTest, ConditionMessagesWalkSlotsWithBothSidesAtEachSlot) {
  const int injured[3][2] = {{1, 9}, {0, 5}, {1, 3}};
  for (const auto& p : injured) {
    SquadPlayer& sp = g_team_data.squads[p[0]][p[1]];
    sp.blocked = 1;  // off for treatment at the final whistle
    std::snprintf(sp.name, sizeof sp.name, "Player %d-%d", p[0], p[1]);
  }
  std::string order;
  ASSERT_EQ(run_condition_messages(), 0);  // the first message is up
  for (int i = 0; i < 3; ++i) {
    const std::string text = result_display_string(kResultMessageSet, kMessageTextPart);
    order += text.substr(0, text.find(' ', 7)) + ";";
    EXPECT_EQ(result_display_visible(kResultMessageSet), 1);
    // The window closes (its handler's work) and the walk goes on.
    result_display_show(kResultMessageSet, 0);
    if (i < 2) {
      EXPECT_EQ(next_condition_message(), 1);
    }
  }
  EXPECT_EQ(order, "Player 1-3;Player 0-5;Player 1-9;");
  EXPECT_EQ(next_condition_message(), 0);
}

// The screens' texts from the generated bank, and the pad events of
// controller 0 as the logic step delivers them.
class ResultTextsTest : public ResultScreensTest {
 protected:
  void SetUp() override {
    ResultScreensTest::SetUp();
    init_memory_areas();
    switch_current_area(1);
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    g_pad_library = PadLibrary{};
    reset_object_lists();
    init_pad_event_handlers();
    mnPadEvInit();
    reset_text_bank_state();
    const std::vector<std::uint8_t> bank = writers::demo_text_bank_13({});
    ASSERT_NE(text_bank_loaded(language_bank_file(kResultTextBank), bank.data(), bank.size(), 1), nullptr);
  }
  void TearDown() override {
    reset_text_bank_state();
    g_pad_events = PadEventSystem{};
    ResultScreensTest::TearDown();
  }
  static void press(std::uint32_t buttons) {
    for (PadState& st : g_pad_library.states) st = PadState{};
    // A fresh press is also the first repeat.
    g_pad_library.states[0].pressed = g_pad_library.states[0].held = g_pad_library.states[0].repeat = buttons;
    pad_event_update(g_pad_events.work);
    g_pad_library.states[0] = PadState{};
    pad_event_update(g_pad_events.work);
  }
  static std::string page(int line, int column) {
    return result_display_string(kResultPageSet, page_grid_part(line, column));
  }
};

// The result layout on the headless device with the page set shown, for
// the screens' sprites; draw() renders the 2D layer and reads it back.
struct ResultPageOnScreen {
  plat::Direct3DDevice8* device = testsupport::gfx_device();
  bool loaded = false;
  ResultPageOnScreen() {
    if (!device) return;
    g_graphics.device = device;
    g_graphics.render_width = 640;
    g_graphics.render_height = 480;
    TexInit();
    init_node_systems();
    init_presets();
    update_depth_mapping();
    layout = writers::demo_result_layout({});
    loaded = add_layout_file(kResultLayoutFile, layout.data(), layout.size()) != nullptr;
    result_display_show(kResultPageSet, 1);
  }
  ~ResultPageOnScreen() {
    if (!device) return;
    free_result_display();
    free_layout_file(kResultLayoutFile);
    reset_2d_frame();
    TexTerm();
    release_presets();
    g_graphics.device = nullptr;
  }
  bool ready() const { return device && loaded; }
  // The layout's font, as the result flow loads it.
  static void load_font() {
    const int font_number = result_display_font();
    writers::FontSpec spec;
    ASSERT_TRUE(writers::demo_font_spec(font_number, &spec)) << font_number;
    const std::vector<std::uint8_t> font = writers::write_font(spec);
    auto* block = static_cast<std::uint8_t*>(heap_malloc(font.size()));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, font.data(), font.size());
    ASSERT_TRUE(font_loaded_data(font_number, block, font.size()));
  }
  std::vector<std::uint32_t> draw() const {
    device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
    testsupport::draw_2d_frame(device);
    return testsupport::read_rgb_frame(device);
  }
  // The pixel at a point of the 512 x 448 screen.
  static std::uint32_t pixel(const std::vector<std::uint32_t>& frame, float x, float y) {
    const int px = static_cast<int>((x + 256.0f) * 640.0f / 512.0f), py = static_cast<int>((y + 224.0f) * 480.0f / 448.0f);
    return frame[static_cast<std::size_t>(py) * 640 + px] & 0xffffffu;
  }
  static bool white(std::uint32_t c) { return ((c >> 16) & 255) > 200 && ((c >> 8) & 255) > 200 && (c & 255) > 200; }
  // The white (text) points of a rectangle {x, y, w, h}, one a unit.
  static int white_pixels(const std::vector<std::uint32_t>& frame, const float rect[4]) {
    int n = 0;
    for (float y = rect[1]; y < rect[1] + rect[3]; y += 1.0f)
      for (float x = rect[0]; x < rect[0] + rect[2]; x += 1.0f) n += white(pixel(frame, x, y));
    return n;
  }
  std::vector<std::uint8_t> layout;
};

// An injury record whose classes without and with the healed levels are c0
// and c1 (0 none, 1 up to 20 days, 2 longer).
void give_injury(SquadPlayer& p, int c0, int c1) {
  for (int grade = 0; grade < 16; ++grade)
    for (int kind = 0; kind < 18; ++kind)
      for (int level = 0; level < 8; ++level)
        for (int recovery = 0; recovery <= level; ++recovery) {
          p.injury_grade = grade;
          p.injury_kind = kind;
          p.injury_level = static_cast<std::uint8_t>(level);
          p.injury_recovery = static_cast<std::uint8_t>(recovery);
          if (injury_class(p, false) == c0 && injury_class(p, true) == c1 && (c0 == c1) == (recovery == 0)) return;
        }
  FAIL() << "no injury of classes " << c0 << ", " << c1;
}

// After the match every changed injury state is told, one window at a time
// closed by its button, in the walk's order; then the match-time flags go
// and a spared injury keeps its healed levels.
TEST_F(ResultTextsTest, ConditionMessagesTellEachInjuryStateThenClearItsMatchFlags) {
  struct Case {
    int side, slot;
    std::uint8_t off, pending, spared;
    int c0, c1;
    const char* message;  // "" for none
  };
  const Case cases[] = {
      {0, 2, 1, 0, 0, 2, 2, "was badly injured in this match."},
      {1, 2, 0, 1, 0, 0, 0, "aggravated an old knock."},
      {0, 4, 0, 0, 0, 2, 1, "is still recovering from his serious injury."},
      {1, 6, 0, 0, 1, 1, 0, "will be fit again soon."},  // spared: told all the same
      {0, 7, 0, 0, 0, 1, 1, ""},                           // nothing healed: nothing to tell
  };
  for (const Case& c : cases) {
    SquadPlayer& p = g_team_data.squads[c.side][c.slot];
    give_injury(p, c.c0, c.c1);
    p.blocked = c.off;
    p.treatment_pending = c.pending;
    p.injury_spared = c.spared;
    p.on_sheet = 1;
    std::snprintf(p.name, sizeof p.name, "P%d%d", c.side, c.slot);
  }
  std::vector<std::string> told;
  for (int frame = 0; frame < 20 && !run_condition_messages(); ++frame) {
    if (!result_display_visible(kResultMessageSet)) continue;
    told.push_back(result_display_string(kResultMessageSet, kMessageTextPart));
    press(PAD_FACE_TOP);
  }
  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (*c.message) expected.push_back("P" + std::to_string(c.side) + std::to_string(c.slot) + " " + c.message);
  // The walk: (0, 2), (1, 2), (0, 4), (1, 6).
  EXPECT_EQ(told, expected);
  EXPECT_EQ(result_display_visible(kResultMessageSet), 0);
  for (const Case& c : cases) {
    const SquadPlayer& p = g_team_data.squads[c.side][c.slot];
    EXPECT_EQ(p.blocked, 0) << c.side << c.slot;
    EXPECT_EQ(p.treatment_pending, 0) << c.side << c.slot;
    const bool keeps_recovery = c.spared || !*c.message;
    EXPECT_EQ(p.injury_recovery != 0, keeps_recovery && c.c0 != c.c1) << c.side << c.slot;
  }
  // Told and still out for more than 20 days: off the sheet.
  EXPECT_EQ(g_team_data.squads[0][4].on_sheet, 0);
  EXPECT_EQ(g_team_data.squads[1][6].on_sheet, 1);
}

// The button help bar: the result menu's confirm hint, the back pair of the
// statistics pages and the player detail, the ratings' confirm hint with
// what the view button shows next; each screen's row replaces the one
// before (so the menu's hint goes with the menu), and the menu's comes back
// with the menu.
TEST_F(ResultTextsTest, EachScreenPutsItsHintsIntoTheHelpBar) {
  // The system bank and the match interface's bank (table 10) as in a match.
  const std::vector<std::uint8_t> system = writers::demo_text_bank_1({}), hud = writers::demo_text_bank_11({});
  ASSERT_NE(text_bank_loaded(language_bank_file(1), system.data(), system.size(), 1), nullptr);
  ASSERT_NE(text_bank_loaded(language_bank_file(11), hud.data(), hud.size(), 1), nullptr);
  const auto hints = [] {
    std::string row;
    for (const MessageSlot& s : g_message_bar.slots)
      if (s.key != kMessageEmptyKey) row += std::to_string(s.key) + " " + s.text + ";";
    return row;
  };
  const std::string menu = "5 " + std::string(get_text(kResultMenuMessage)) + ";";
  // The plain back text is one the bar never shows as a hint: the pages'
  // and the detail's pair leaves the bar empty.
  ASSERT_STREQ(get_text(kResultBackMessage), "Back");
  const std::string back;
  ASSERT_EQ(menu, "5 Choose;");
  init_message_windows();
  const int layer_before = message_layer();
  g_result_work.sub_step = 0;
  EXPECT_EQ(result_menu_step(), 0);
  EXPECT_EQ(hints(), menu);
  EXPECT_EQ(message_layer(), kResultDrawLayer) << "the bar on the result screens' layer";
  g_result_work.sub_step = 7;
  result_menu_step();
  open_stats_page(0);
  EXPECT_EQ(hints(), back);
  close_stats_page(-1);
  g_player_blocks.player_count[0] = g_player_blocks.player_count[1] = 11;
  for (int i = 0; i < 11; ++i) g_player_blocks.slots[0][i] = g_player_blocks.slots[1][i] = static_cast<std::uint8_t>(i);
  ASSERT_EQ(run_player_ratings(), 0);
  EXPECT_EQ(hints(), "11 Shirt numbers;5 Details;");
  press(PAD_FACE_LEFT);  // the view: shirt numbers; the ratings come next (no cards)
  EXPECT_EQ(hints(), "11 Ratings;5 Details;");
  press(PAD_FACE_BOTTOM);
  EXPECT_EQ(hints(), back);
  press(PAD_FACE_TOP);
  press(PAD_FACE_TOP);
  EXPECT_EQ(run_player_ratings(), 1);
  g_result_work.sub_step = 0;
  EXPECT_EQ(result_menu_step(), 0);
  EXPECT_EQ(hints(), menu);
  g_result_work.sub_step = 7;
  result_menu_step();
  close_result_screen();
  EXPECT_EQ(message_layer(), layer_before);
  free_message_windows();
  g_result_work = ResultWork{};
}

// A player sent off for a second caution shows three lines: his caution,
// then the second caution and the sending-off at one minute; the number
// after the card is the cautions he carries into his next match, which the
// second caution leaves at what he brought (none), while a single caution
// adds one. A single match shows no number.
TEST_F(ResultTextsTest, TheCardsPageCountsASecondCautionAsNoCarriedCaution) {
  MatchReportRecord& r = g_match_report;
  const std::uint8_t cards[4][3] = {{12, kCardCaution, 4}, {60, kCardCaution, 7}, {75, kCardSecondCaution, 4},
                                    {75, kCardSendingOff, 4}};
  r.card_count[0] = 4;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) r.cards[0][i][k] = cards[i][k];
  std::snprintf(g_team_data.squads[0][4].short_name, sizeof g_team_data.squads[0][4].short_name, "Vance");
  std::snprintf(g_team_data.squads[0][7].short_name, sizeof g_team_data.squads[0][7].short_name, "Orrin");
  g_match_settings.play_mode = kPlayModeCup;
  ASSERT_TRUE(stats_page_available(3));
  open_stats_page(3);
  const std::string names[4] = {"Vance", "Orrin", "Vance", "Vance"};
  const std::string figures[4] = {"12' Y 0", "60' Y 1", "75' Y Y 0", "75' R 0"};
  for (int line = 0; line < 4; ++line) {
    EXPECT_EQ(page(line, 0), names[line]) << line;
    EXPECT_EQ(page(line, 1), figures[line]) << line;
  }
  EXPECT_EQ(page(4, 0), "");
  close_stats_page(-1);
  g_match_settings.play_mode = kPlayModeSingleMatch;
  open_stats_page(3);
  EXPECT_EQ(page(1, 1), "60' Y");
  close_stats_page(-1);
}

// The board's emblems: one per side on its own half of the board, each over
// a shadow 3 units down and right, shown with a texture and hidden without,
// and following the board's page forms.
TEST_F(ResultTextsTest, TheBoardShowsEachTeamsEmblemOverItsShadow) {
  init_node_systems();
  const std::vector<std::uint8_t> layout = writers::demo_result_layout({});
  ASSERT_NE(add_layout_file(kResultLayoutFile, layout.data(), layout.size()), nullptr);
  setup_result_screen();
  RegisteredTexture emblem_texture[2] = {};
  float corners[2][2][4][4] = {};
  for (int side = 0; side < 2; ++side) {
    Sprite* emblem = board_emblem_sprite(side, 0);
    Sprite* shadow = board_emblem_sprite(side, 1);
    ASSERT_NE(emblem, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(emblem->visible, 0) << "no emblem set in this match: nothing shown";
    show_emblem_sprites(side, &emblem_texture[side]);
    EXPECT_EQ(emblem->visible, 1);
    EXPECT_EQ(shadow->visible, 1);
    EXPECT_EQ(emblem->texture, &emblem_texture[side]);
    EXPECT_EQ(shadow->texture, &emblem_texture[side]);
    EXPECT_EQ(shadow->colours[0][3], 128);
    EXPECT_EQ(shadow->colours[0][0] | shadow->colours[0][1] | shadow->colours[0][2], 0);
    EXPECT_EQ(emblem->colours[0][0], 255);
  }
  result_screen_frame();
  for (int side = 0; side < 2; ++side)
    for (int shadow = 0; shadow < 2; ++shadow) get_sprite_vertices(board_emblem_sprite(side, shadow), corners[side][shadow]);
  for (int side = 0; side < 2; ++side) {
    const auto& e = corners[side][0];
    const float w = e[3][0] - e[0][0], h = e[3][1] - e[0][1];
    EXPECT_GE(w, 24.0f);
    EXPECT_FLOAT_EQ(w, h);
    EXPECT_FLOAT_EQ(w, corners[0][0][3][0] - corners[0][0][0][0]) << "both emblems one size";
    EXPECT_TRUE(side == 0 ? e[3][0] < 0.0f : e[0][0] > 0.0f) << "on its own half";
    EXPECT_GE(e[0][1], -212.0f);
    EXPECT_LE(e[3][1], -108.0f);
    EXPECT_FLOAT_EQ(corners[side][1][0][0], e[0][0] + 3.0f);
    EXPECT_FLOAT_EQ(corners[side][1][0][1], e[0][1] + 3.0f);
  }
  show_emblem_sprites(1, nullptr);
  EXPECT_EQ(board_emblem_sprite(1, 0)->visible, 0);
  EXPECT_EQ(board_emblem_sprite(1, 1)->visible, 0);
  show_scoreboard(0);
  EXPECT_EQ(board_emblem_sprite(0, 0)->group->visible, 0);
  set_page_form(-1);  // the emblems alone
  EXPECT_EQ(board_emblem_sprite(0, 0)->group->visible, 1);
  EXPECT_EQ(result_display_visible(kResultBoardSet), 0);
  set_page_form(-3);
  EXPECT_EQ(board_emblem_sprite(0, 0)->group->visible, 0);
  close_result_screen();
  EXPECT_EQ(board_emblem_sprite(0, 0), nullptr);
  free_layout_file(kResultLayoutFile);
}

// A goal in the summary's goal list, its slice entry with it.
void add_goal(int side, std::uint8_t minute, int scorer, int code = 0, int steps = 0) {
  MatchSummary& s = g_match_summary;
  const int n = s.goal_total++;
  GoalMove& m = s.goal_moves[n];
  m = GoalMove{};
  m.side = static_cast<std::uint8_t>(side);
  m.minute = minute;
  m.scorer = static_cast<std::uint8_t>(scorer);
  m.goal_code = static_cast<std::uint8_t>(code);
  m.steps = static_cast<std::uint8_t>(steps);
  for (int j = 0; j < steps; ++j) m.step[j].codes[1] = static_cast<std::uint8_t>(scorer);
  const int slice = goal_minute_slice(minute);
  s.slice_entries[side][slice][s.slice_entry_count[side][slice]++] =
      GoalSliceEntry{m.scorer, m.goal_code, static_cast<std::int32_t>(n)};
  g_team_data.squads[side][scorer].number = static_cast<std::uint8_t>(scorer);  // shirt scorer + 1
}

// The goals page opens on the first goal's slice, keeps it in view, walks
// the goals of a slice and crosses to the other side from the first line,
// and refuses (silently) a move past either end.
TEST_F(ResultScreensTest, TheGoalsPageCursorFollowsTheSlicesAndTheirGoals) {
  g_match_frame.period = 1;
  add_goal(0, 80, 9);  // 1-0 in the 80th minute: slice 5 of 6
  open_stats_page(5);
  const GoalsPageState& g = goals_page_state();
  EXPECT_EQ(g.slice_count, 6);
  EXPECT_EQ(g.view_start, 2);
  EXPECT_EQ(g.cursor_slot, 3);
  EXPECT_EQ(g.cursor_side, 0);
  EXPECT_EQ(g.goal, 0);
  EXPECT_EQ(result_display_string(kResultPageSet, page_grid_part(3, 0)), std::string("[10]"));
  EXPECT_EQ(move_goal_cursor(0, 1), 0u) << "no slice after the last";
  EXPECT_EQ(move_goal_cursor(0, -1), 0x8400F802u);
  EXPECT_EQ(g.goal, -1) << "an empty slice shows no goal";
  close_stats_page(-1);

  g_match_summary = MatchSummary{};
  add_goal(1, 3, 4);
  add_goal(0, 10, 7);
  add_goal(0, 12, 8, 1);
  open_stats_page(5);
  EXPECT_EQ(g.view_start, 0);
  EXPECT_EQ(g.cursor_slot, 0);
  EXPECT_EQ(g.cursor_side, 0) << "side 0 scored in the first slice with a goal";
  EXPECT_EQ(move_goal_cursor(0, -1), 0u) << "up at the first slice with the view at 0";
  // Side 0's goals run outward to the left of the minute: 10 then 11.
  EXPECT_EQ(result_display_string(kResultPageSet, page_grid_part(0, 0)), std::string("9* [8]"));
  EXPECT_EQ(move_goal_cursor(1, 0), 0x8400F802u);
  EXPECT_EQ(g.goal, 2);
  EXPECT_EQ(move_goal_cursor(1, 0), 0u) << "past the slice's last goal";
  EXPECT_EQ(move_goal_cursor(-1, 0), 0x8400F802u);
  EXPECT_EQ(move_goal_cursor(-1, 0), 0x8400F802u) << "from the first line to the other side";
  EXPECT_EQ(g.cursor_side, 1);
  EXPECT_EQ(g.goal, 0);
  EXPECT_EQ(result_display_string(kResultPageSet, page_grid_part(0, 4)), std::string("[5]"));
  close_stats_page(-1);
}

// A goal opens with all its build-up steps shown; then every two seconds a
// phase with none, then the last stored step, then one more, and so round;
// a goal without steps shows none.
TEST_F(ResultScreensTest, TheGoalsBuildUpStepsAppearOneByOne) {
  g_match_frame.period = 1;
  add_goal(0, 20, 6, 1, 2);
  open_stats_page(5);
  const GoalsPageState& g = goals_page_state();
  const int fps = g_sim_rate.sim_fps;
  ASSERT_GT(fps, 0);
  std::vector<std::string> phases;
  for (int frame = 1; frame <= 6 * fps; ++frame) {
    blink_goal_steps();
    if (frame % (2 * fps) == 1)
      phases.push_back(std::string(g.step_visible[0] ? "0" : "-") + (g.step_visible[1] ? "1" : "-"));
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"01", "--", "-1"}));
  show_goal(-1, 0);
  for (int frame = 0; frame < 4 * fps; ++frame) blink_goal_steps();
  EXPECT_FALSE(g.step_visible[0] || g.step_visible[1]);
  close_stats_page(-1);
}

// The goal diagram's geometry: pitch points of the attacked half on the
// picture (the centre line at the bottom, the goal line at the top), where
// a path enters the picture, and when the corner mark shows.
TEST(GoalDiagram, PointsPathStartsAndTheCornerMark) {
  const float picture[4] = {10.0f, 20.0f, 174.58f, 134.65f};
  const struct {
    float x, z, sx, sy;
  } points[] = {{0, 0, 97.29f, 154.65f}, {13465, 8729, 184.58f, 20.0f}, {6732.5f, -8729, 10.0f, 87.325f}};
  for (const auto& pt : points) {
    float out[2];
    goal_diagram_point(picture, pt.x, pt.z, out);
    EXPECT_NEAR(out[0], pt.sx, 0.01f) << pt.x << "," << pt.z;
    EXPECT_NEAR(out[1], pt.sy, 0.01f) << pt.x << "," << pt.z;
  }
  const float square[4] = {0, 0, 100, 100};
  const struct {
    float start[2], c[2], a[2], out[2];
  } starts[] = {
      {{50, 60}, {70, 40}, {90, 10}, {50, 60}},      // inside: its own start
      {{50, 120}, {50, 80}, {50, 10}, {50, 100}},    // below: where it crosses towards C
      {{40, 140}, {60, 120}, {60, 80}, {60, 100}},   // C below too: where C-A crosses
      {{0, 150}, {0, 130}, {0, 110}, {512, 512}},    // never enters
  };
  for (const auto& c : starts) {
    float out[2];
    goal_path_start(square, c.start, c.c, c.a, out);
    EXPECT_FLOAT_EQ(out[0], c.out[0]) << c.start[1];
    EXPECT_FLOAT_EQ(out[1], c.out[1]) << c.start[1];
  }
  GoalMove m;
  m.goal_code = 1;
  m.steps = 2;
  m.step[0].codes[0] = 0;
  m.step[0].points[2][0] = 13300;
  m.step[0].points[2][1] = -8600;
  m.step[1].codes[0] = 1;  // the other side's step does not count
  int step = -2;
  EXPECT_EQ(goal_corner_mark(m, &step), 2);
  EXPECT_EQ(step, 0);
  m.step[0].points[2][1] = 8600;
  EXPECT_EQ(goal_corner_mark(m, &step), 3);
  m.step[0].points[2][1] = 8400;  // not in the corner area
  EXPECT_EQ(goal_corner_mark(m, &step), -1);
  m.step[0].points[2][1] = 8600;
  m.step[1].codes[0] = 0;  // two steps of the scoring side
  EXPECT_EQ(goal_corner_mark(m, &step), -1);
  m.step[1].codes[0] = 1;
  m.goal_code = 0;
  EXPECT_EQ(goal_corner_mark(m, &step), -1);
}

// The selected goal's diagram on the headless device: each step in the
// colour of its kind (the other side's, the team-mates' in turn, the
// scorer's), a step without a player in the colour of the one drawn before
// it, the markers by who acted, the scorer's pass drawn in gold into the
// goal; a goal from the corner area shows the corner mark and not that
// step's lines.
TEST_F(ResultTextsTest, TheGoalDiagramDrawsEachStepsPath) {
  ResultPageOnScreen screen;
  ASSERT_TRUE(screen.ready());
  g_match_frame.period = 1;
  add_goal(0, 30, 9, 0, 3);
  GoalMove& m = g_match_summary.goal_moves[0];
  m.assistant = 7;
  const GoalStep steps[3] = {
      {{0, 9, 3, 0}, {{13465, 0}, {9000, 2000}, {10500, 1500}}},     // the scorer's shot
      {{0, 7, 0, 1}, {{10500, 1500}, {3000, -4000}, {6000, -3000}}},  // the assistant's pass
      {{1, 4, 2, 0}, {{3000, -4000}, {1000, 1000}, {2000, 3000}}},    // the other side's touch
  };
  for (int j = 0; j < 3; ++j) m.step[j] = steps[j];
  open_stats_page(5);
  blink_goal_steps();  // the next frame shows every step
  const GoalDiagram* d = goal_diagram();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->group, nullptr);
  EXPECT_EQ(d->colour[0], 3);
  EXPECT_EQ(d->colour[1], 1);
  EXPECT_EQ(d->colour[2], 0);
  EXPECT_EQ(d->marker_set[0], 27);
  EXPECT_EQ(d->marker_set[1], 29);
  EXPECT_EQ(d->marker_set[2], 28);
  EXPECT_EQ(d->corner_mark, -1);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(d->head[j]->visible, 1) << j;
    EXPECT_EQ(d->marker[j]->visible, 1) << j;
  }
  // The scorer's shot from C into the goal: gold halfway along.
  float c[2], a[2];
  goal_diagram_point(d->picture, 10500, 1500, c);
  goal_diagram_point(d->picture, 13465, 0, a);
  const std::vector<std::uint32_t> frame = screen.draw();
  const std::uint32_t mid = ResultPageOnScreen::pixel(frame, (c[0] + a[0]) / 2, (c[1] + a[1]) / 2);
  EXPECT_GT((mid >> 16) & 255, 200u) << std::hex << mid;
  EXPECT_GT((mid >> 8) & 255, 150u) << std::hex << mid;
  EXPECT_LT(mid & 255, 100u) << std::hex << mid;
  // The assistant's step without its player: the other side's colour, no marker.
  m.step[1].codes[1] = 127;
  show_goal(0, 0);
  blink_goal_steps();
  EXPECT_EQ(d->colour[1], 0);
  EXPECT_EQ(d->marker_set[1], 0);
  EXPECT_EQ(d->marker[1]->visible, 0);
  // Straight from the corner area with a goal code: the mark, not the lines.
  m.goal_code = 1;
  m.steps = 1;
  m.step[0].points[2][0] = 13300;
  m.step[0].points[2][1] = -8600;
  show_goal(0, 1);
  blink_goal_steps();
  EXPECT_EQ(d->corner_mark, 2);
  EXPECT_EQ(d->corner->visible, 1);
  EXPECT_EQ(d->colour[0], 2);
  EXPECT_EQ(d->marker_set[0], 26);
  EXPECT_EQ(d->line[0][0]->visible, 0);
  EXPECT_EQ(d->line[0][1]->visible, 0);
  EXPECT_EQ(d->head[0]->visible, 0);
  show_goal(-1, 0);
  EXPECT_EQ(d->group->visible, 0);
  close_stats_page(-1);
  EXPECT_EQ(goal_diagram(), nullptr);
}

// Group icons: each ratings row shows its player's group mark at his side's
// end of the middle column, the detail only his own beside his team's name,
// and the goals page the scorer's and, for a goal with a goal code, the
// assistant's; each screen takes its icons with it.
TEST_F(ResultTextsTest, GroupIconsShowEachPlayersMark) {
  ResultPageOnScreen screen;
  ASSERT_TRUE(screen.ready());
  PlayerReportBlocks& b = g_player_blocks;
  b.player_count[0] = b.player_count[1] = 11;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 11; ++i) {
      b.slots[side][i] = static_cast<std::uint8_t>(i);
      b.blocks[side][i].words[0] = static_cast<std::uint32_t>((i + side) % 4) << 12;
    }
  ASSERT_EQ(run_player_ratings(), 0);
  const GroupIcons* icons = player_screen_icons();
  ASSERT_NE(icons, nullptr);
  float middle[4] = {};
  for (int side = 0; side < 2; ++side)
    for (int line = 0; line < 11; ++line) {
      const int i = side * 11 + line;
      ASSERT_NE(icons->icon[i], nullptr) << i;
      EXPECT_EQ(icons->mark[i], (line + side) % 4) << i;
      EXPECT_EQ(icons->icon[i]->visible, 1) << i;
      ASSERT_TRUE(result_display_part_rect(kResultPageSet, page_grid_part(line, 2), middle));
      float v[4][4];
      get_sprite_vertices(icons->icon[i], v);
      EXPECT_LT(side ? middle[0] + middle[2] - v[3][0] : v[0][0] - middle[0], 3.0f) << i;
      EXPECT_GT(v[0][1], middle[1]) << i;
      EXPECT_LT(v[3][1], middle[1] + middle[3]) << i;
    }
  press(PAD_DOWN);
  press(PAD_DOWN);
  press(PAD_FACE_BOTTOM);  // the detail of side 0's third player
  icons = player_screen_icons();
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->mark[0], 2);
  EXPECT_EQ(icons->icon[1], nullptr);
  press(PAD_FACE_TOP);
  ASSERT_NE(player_screen_icons(), nullptr);
  EXPECT_NE(player_screen_icons()->icon[21], nullptr);
  press(PAD_FACE_TOP);
  EXPECT_EQ(run_player_ratings(), 1);
  EXPECT_EQ(player_screen_icons(), nullptr);

  g_match_frame.period = 1;
  add_goal(1, 20, 6, 1, 0);
  g_match_summary.goal_moves[0].assistant = 3;
  open_stats_page(5);
  const GroupIcons* goal = goal_icons();
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->mark[0], (6 + 1) % 4);
  EXPECT_EQ(goal->mark[1], (3 + 1) % 4);
  ASSERT_NE(goal->icon[1], nullptr);
  close_stats_page(-1);
  EXPECT_EQ(goal_icons(), nullptr);
}

// The ratings' comment on the selected player sits clipped in its box; a
// comment that fits stays still, a longer one waits two seconds, then runs
// left one unit a frame with its second copy following 20 units behind,
// and starts again after its width and the gap; a player without a comment
// shows none, and the comment goes with the ratings.
TEST_F(ResultTextsTest, ALongCommentRunsAsATicker) {
  ResultPageOnScreen screen;
  ASSERT_TRUE(screen.ready());
  ASSERT_NO_FATAL_FAILURE(screen.load_font());
  PlayerReportBlocks& b = g_player_blocks;
  b.player_count[0] = b.player_count[1] = 11;
  for (int i = 0; i < 11; ++i) b.slots[0][i] = b.slots[1][i] = static_cast<std::uint8_t>(i);
  MatchSummary& s = g_match_summary;
  s.report_count[0] = s.report_count[1] = 11;
  s.reports[0][0].comment = 1;   // a long remark
  s.reports[0][1].comment = 15;  // "A match to remember."
  ASSERT_EQ(run_player_ratings(), 0);
  const CommentTicker& t = rating_comment();
  ASSERT_NE(t.clip, nullptr);
  float box[4];
  ASSERT_TRUE(result_display_part_rect(kResultPageSet, kCommentPart, box));
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(t.clip->rect[k], box[k]);
  ASSERT_GT(t.width, box[2]);
  ASSERT_NE(t.copy[1], nullptr);
  const int fps = g_sim_rate.sim_fps;
  const auto x_of = [&](int i) { return t.copy[i]->x; };
  for (int frame = 0; frame < 2 * fps; ++frame) run_player_ratings();
  EXPECT_FLOAT_EQ(x_of(0), box[0]) << "still for two seconds";
  run_player_ratings();
  EXPECT_FLOAT_EQ(x_of(0), box[0] - 1.0f);
  EXPECT_FLOAT_EQ(x_of(1), box[0] - 1.0f + t.width + 20.0f);
  const int period = static_cast<int>(t.width + 20.0f);
  for (int frame = 1; frame < period; ++frame) run_player_ratings();
  EXPECT_FLOAT_EQ(x_of(0), box[0]) << "wrapped after the width and the gap";
  // Drawn, the text shows inside the box and nothing of it beyond its right
  // edge, where the rest of the first copy runs on.
  const std::vector<std::uint32_t> frame = screen.draw();
  const auto bright = [&](float x0, float x1) {
    const float rect[4] = {x0, box[1], x1 - x0, box[3]};
    return ResultPageOnScreen::white_pixels(frame, rect);
  };
  EXPECT_GT(bright(box[0], box[0] + box[2]), 20);
  EXPECT_EQ(bright(box[0] + box[2] + 2.0f, box[0] + box[2] + 70.0f), 0);
  press(PAD_DOWN);  // the next player's short comment
  ASSERT_NE(t.copy[0], nullptr);
  EXPECT_LE(t.width, box[2]);
  EXPECT_EQ(t.copy[1], nullptr);
  for (int frame = 0; frame < 3 * fps; ++frame) run_player_ratings();
  EXPECT_FLOAT_EQ(x_of(0), box[0]);
  press(PAD_DOWN);  // no comment
  EXPECT_EQ(t.clip, nullptr);
  EXPECT_EQ(t.copy[0], nullptr);
  press(PAD_UP);
  press(PAD_FACE_TOP);
  EXPECT_EQ(t.clip, nullptr);
  EXPECT_EQ(run_player_ratings(), 1);
}

// The winner side's best player wears the badge of the result sheet (the
// generated pack of language key 107) beside his group icon; the badge goes
// with the ratings.
TEST_F(ResultTextsTest, TheBestPlayerWearsTheBadgeOfTheResultSheet) {
  ResultPageOnScreen screen;
  ASSERT_TRUE(screen.ready());
  const std::vector<std::uint8_t> stored = writers::demo_result_pack({});
  void* unpacked = unpack_block_in_area(stored.data(), stored.size(), 1);
  ASSERT_NE(unpacked, nullptr);
  ASSERT_NE(texture_pack_loaded(language_key_file(kResultPackKey), static_cast<std::uint8_t*>(unpacked),
                                packed_block_output_size(stored.data(), stored.size()), 1, false),
            nullptr);
  ASSERT_NE(find_texture(kResultSheetTexture), nullptr);
  PlayerReportBlocks& b = g_player_blocks;
  b.player_count[0] = b.player_count[1] = 11;
  for (int i = 0; i < 11; ++i) b.slots[0][i] = b.slots[1][i] = static_cast<std::uint8_t>(i);
  g_match_summary.winner_side = 1;
  g_match_summary.best_player = 4;
  ASSERT_EQ(run_player_ratings(), 0);
  Sprite* badge = best_player_badge();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->visible, 1);
  EXPECT_EQ(badge->texture, find_texture(kResultSheetTexture));
  float row[4], v[4][4];
  ASSERT_TRUE(result_display_part_rect(kResultPageSet, page_grid_part(4, 2), row));
  get_sprite_vertices(badge, v);
  EXPECT_GE(v[0][1], row[1]);
  EXPECT_LE(v[3][1], row[1] + row[3]);
  EXPECT_GT((v[0][0] + v[3][0]) / 2, row[0] + row[2] / 2) << "side 1's half of the middle column";
  // The plate's gold a few texels inside its left end.
  const std::vector<std::uint32_t> frame = screen.draw();
  const std::uint32_t c = ResultPageOnScreen::pixel(frame, v[0][0] + 5.0f, (v[0][1] + v[3][1]) / 2);
  EXPECT_GT((c >> 16) & 255, 180u) << std::hex << c;
  EXPECT_GT((c >> 8) & 255, 120u) << std::hex << c;
  EXPECT_LT(c & 255, 100u) << std::hex << c;
  press(PAD_FACE_TOP);
  EXPECT_EQ(run_player_ratings(), 1);
  EXPECT_EQ(best_player_badge(), nullptr);
}

// The result screen adds the match's points (award 18, 50 points) once: not
// after a shoot-out match nor where a rematch is offered; a window still
// showing them when the menu is left goes and does not open again.
TEST_F(ResultTextsTest, TheResultScreenAwardsTheMatchPointsOnce) {
  g_game_data = GameDataTable{};
  auto* record = static_cast<std::uint8_t*>(heap_calloc(1, kSystemDataRecordSize));
  ASSERT_NE(record, nullptr);
  game_data_block(record, kDataSystemRecord);
  const struct {
    std::uint32_t play_mode;
    std::uint8_t variant;
    std::int32_t points;
  } cases[] = {{kPlayModeCup, 0, 150}, {kPlayModeShootout, 0, 100}, {kPlayModeSingleMatch, 2, 100}};
  for (const auto& c : cases) {
    set_points(100);
    g_match_settings.play_mode = c.play_mode;
    g_result_work.reselection_variant = c.variant;
    g_scoreboard = ScoreboardState{};
    g_scoreboard.ready = 1;
    for (int frame = 0; frame < 3; ++frame) result_screen_frame();  // silent: the display flag is 0
    EXPECT_EQ(points(), c.points) << c.play_mode;
  }
  // Shown: the window opens with the points added; leaving the menu closes it.
  set_points(100);
  plat::store_u32_le(record + sysrec::kShopPositionB, 1);
  g_match_settings.play_mode = kPlayModeCup;
  g_result_work.reselection_variant = 0;
  g_scoreboard = ScoreboardState{};
  g_scoreboard.ready = 1;
  result_screen_frame();
  EXPECT_EQ(g_award_window.stage, 1);
  EXPECT_EQ(points(), 150);
  g_result_work.sub_step = 0;
  ASSERT_EQ(result_menu_step(), 0);
  g_result_work.sub_step = 7;
  result_menu_step();
  EXPECT_EQ(g_award_window.stage, 0);
  for (int frame = 0; frame < 3; ++frame) result_screen_frame();
  EXPECT_EQ(g_award_window.stage, 0);
  EXPECT_EQ(points(), 150);
  close_result_screen();
  free_message_windows();
  g_result_work = ResultWork{};
  g_game_data = GameDataTable{};
}

// A side that ran out of players greys the two statistics entries of the
// result menu, which then refuse to open, while leaving still works; the
// score box stays hidden on the menu's board. With full sides both entries
// open and the box shows.
TEST_F(ResultTextsTest, AShortSideGreysTheStatisticsEntriesAndHidesTheScoreBox) {
  for (const bool short_side : {true, false}) {
    for (int team = 0; team < 2; ++team)
      for (int slot = 0; slot < 11; ++slot) g_team_data.squads[team][slot].on_sheet = short_side && team == 0 ? 0 : 1;
    ASSERT_EQ(side_player_shortage() == 1, short_side);
    g_result_work = ResultWork{};
    g_result_work.sub_step = 0;
    ASSERT_EQ(result_menu_step(), 0);
    EXPECT_EQ(g_result_menu.greyed[0], 0) << "leaving is never grey";
    EXPECT_EQ(g_result_menu.greyed[1], short_side ? 1 : 0);
    EXPECT_EQ(g_result_menu.greyed[2], short_side ? 1 : 0);
    EXPECT_EQ(g_scoreboard.score_box, short_side ? 0 : 1);
    press(PAD_DOWN);
    press(PAD_FACE_BOTTOM);  // the statistics
    EXPECT_EQ(g_result_work.sub_step, short_side ? 1 : 7) << short_side;
    if (short_side) {
      press(PAD_UP);
      press(PAD_FACE_BOTTOM);  // leave
      EXPECT_EQ(g_result_work.sub_step, 5);
    }
    g_result_work.sub_step = 7;
    result_menu_step();
  }
  free_message_windows();
  g_result_work = ResultWork{};
}

// The board's rows read their parts back where the layout puts them, and
// the result menu's cursor bar goes down by the line row's height for each
// entry. The bar lies on the menu's plate and under its lines: the selected
// entry's white text shows on the bar, wherever it goes.
TEST_F(ResultTextsTest, TheBoardRowsPlaceTheMenuAndItsCursor) {
  ResultPageOnScreen screen;
  if (!screen.ready()) GTEST_SKIP() << "no headless device";
  ASSERT_NO_FATAL_FAILURE(screen.load_font());
  result_display_show(kResultPageSet, 0);
  float r[4] = {};
  board_node_part_rect(r, 1, 0);
  EXPECT_FLOAT_EQ(r[1], -60.0f);
  EXPECT_FLOAT_EQ(r[3], kMenuLinePitch);
  board_node_part_rect(r, 2, 0);
  EXPECT_FLOAT_EQ(r[2], 472.0f);
  board_node_part_rect(r, 3, 0);
  EXPECT_FLOAT_EQ(r[2], 0.0f) << "no such row";
  g_result_work.sub_step = 0;
  ASSERT_EQ(result_menu_step(), 0);
  // The entries' texts travel in the HUD's and the pause menu's banks.
  static constexpr const char* kEntries[3] = {"Quit Match", "Match Statistics", "Player Ratings"};
  for (int i = 0; i < 3; ++i) result_display_text(kResultMenuSet, kMenuEntryPart + i, kEntries[i]);
  g_result_work.sub_step = 1;
  for (int selection = 0; selection < 3; ++selection) {
    if (selection > 0) {
      press(PAD_DOWN);
      result_menu_step();  // the redraw
    }
    ASSERT_EQ(g_result_menu.selection, selection);
    board_node_part_rect(r, 1, 0);
    EXPECT_FLOAT_EQ(r[1], -60.0f + static_cast<float>(selection) * kMenuLinePitch) << "the bar on line " << selection;
    const std::vector<std::uint32_t> frame = screen.draw();
    const float inside[4] = {r[0] + 2.0f, r[1] + 2.0f, r[2] - 4.0f, r[3] - 6.0f};
    EXPECT_GT(ResultPageOnScreen::white_pixels(frame, inside), 40) << "the selected entry's text on the bar, entry " << selection;
    int blue = 0;
    for (float y = inside[1]; y < inside[1] + inside[3]; y += 1.0f)
      for (float x = inside[0]; x < inside[0] + inside[2]; x += 1.0f) {
        const std::uint32_t c = ResultPageOnScreen::pixel(frame, x, y);
        blue += (c & 255) > 140 && ((c >> 16) & 255) < 80;
      }
    EXPECT_GT(blue, 1000) << "the bar under it, entry " << selection;
  }
  g_result_work.sub_step = 7;
  result_menu_step();
  free_message_windows();
  g_result_work = ResultWork{};
}

// The board takes the box shape of the periods played (its animation), and
// in every shape each period row draws inside its own line: the rows stand
// apart from each other and from the labels beside them, under the names.
TEST_F(ResultTextsTest, ThePeriodRowsOfEachBoxShapeStandApart) {
  ResultPageOnScreen screen;
  ASSERT_TRUE(screen.ready());
  ASSERT_NO_FATAL_FAILURE(screen.load_font());
  const std::vector<std::uint8_t> hud_bank = writers::demo_text_bank_11({});
  ASSERT_NE(text_bank_loaded(language_bank_file(11), hud_bank.data(), hud_bank.size(), 1), nullptr);
  result_display_show(kResultPageSet, 0);
  const struct {
    int period;
    std::uint8_t extra_time;
    int shape;
    int rows;
    int shootout_row;  // -1 none
  } cases[] = {{1, 0, kBoardShapeHalves, 2, -1},
               {4, 0, kBoardShapeHalvesShootout, 3, 2},
               {3, 1, kBoardShapePeriods, 4, -1},
               {4, 1, kBoardShapePeriodsShootout, 5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    g_match_frame.period = c.period;
    g_match_settings.extra_time = c.extra_time;
    setup_result_screen();
    ASSERT_EQ(result_display_animation_of(kResultBoardSet), c.shape);
    show_scoreboard(1);
    if (c.shootout_row >= 0) {
      EXPECT_STREQ(result_display_string(kResultBoardSet, kBoardPeriodLabelPart + c.shootout_row), "PK");
    }
    // The rows' parts (label, side 0, side 1) on screen.
    std::vector<std::array<float, 4>> rects[kBoardPeriodRows];
    for (int r = 0; r < c.rows; ++r)
      for (int part : {kBoardPeriodLabelPart + r, kBoardPeriodPart + 2 * r, kBoardPeriodPart + 2 * r + 1}) {
        std::array<float, 4> rect{};
        ASSERT_TRUE(result_display_part_rect(kResultBoardSet, part, rect.data()));
        rects[r].push_back(rect);
      }
    const auto meet = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
      return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
    };
    for (int r = 0; r < c.rows; ++r)
      for (int q = 0; q < c.rows; ++q)
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j)
            if (r != q || i != j) {
              EXPECT_FALSE(meet(rects[r][i], rects[q][j])) << r << "." << i << " meets " << q << "." << j;
            }
    float names[4] = {}, plate[4] = {};
    ASSERT_TRUE(result_display_part_rect(kResultBoardSet, kBoardNamePart, names));
    board_node_part_rect(plate, 2, 0);
    // One row at a time with a label and tall digits: every bright pixel of
    // the box lies inside the row's parts.
    const std::string saved_label[kBoardPeriodRows] = {
        result_display_string(kResultBoardSet, kBoardPeriodLabelPart), result_display_string(kResultBoardSet, kBoardPeriodLabelPart + 1),
        result_display_string(kResultBoardSet, kBoardPeriodLabelPart + 2), result_display_string(kResultBoardSet, kBoardPeriodLabelPart + 3),
        result_display_string(kResultBoardSet, kBoardPeriodLabelPart + 4)};
    for (int r = 0; r < c.rows; ++r) {
      EXPECT_FALSE(saved_label[r].empty()) << "row " << r << " has its label";
      EXPECT_GE(rects[r][0][1], names[1] + names[3]) << "row " << r << " under the names";
      EXPECT_LE(rects[r][0][1] + rects[r][0][3], plate[1] + plate[3]) << "row " << r << " on the board";
      for (int q = 0; q < kBoardPeriodRows; ++q) {
        result_display_text(kResultBoardSet, kBoardPeriodLabelPart + q, q == r ? saved_label[r].c_str() : "");
        for (int side = 0; side < 2; ++side) result_display_text(kResultBoardSet, kBoardPeriodPart + 2 * q + side, q == r ? "8" : "");
      }
      const std::vector<std::uint32_t> frame = screen.draw();
      int inside = 0, outside = 0;
      for (float y = names[1] + names[3] + 1.0f; y < plate[1] + plate[3]; y += 1.0f)
        for (float x = -180.0f; x < 180.0f; x += 1.0f) {
          if (!ResultPageOnScreen::white(ResultPageOnScreen::pixel(frame, x, y))) continue;
          bool in = false;
          for (const auto& rect : rects[r])
            in = in || (x >= rect[0] - 1.0f && x < rect[0] + rect[2] + 1.0f && y >= rect[1] - 1.0f && y < rect[1] + rect[3] + 1.0f);
          (in ? inside : outside) += 1;
        }
      EXPECT_GT(inside, 30) << "row " << r << " drawn";
      EXPECT_EQ(outside, 0) << "row " << r << " spills out of its line";
    }
    close_result_screen();
  }
  g_match_frame.period = 0;
  g_match_settings.extra_time = 0;
}

// Full time takes the players out of the picture and the scene camera's
// path bank (resource slot 5) away; the result screens' files go into
// memory area 11, opened over the scene motions, and the unload closes it
// again, giving the stadium effects their sound back after a reselection.
// Leaving through the menu sets bit 1 of the view options' flag byte and
// clears bits 0, 2 and 3.
TEST_F(ResultTextsTest, FullTimeHidesThePlayersAndTheResultFilesLiveInArea11) {
  constexpr int kResultArea = 11;
  g_game_data = GameDataTable{};
  auto* record = static_cast<std::uint8_t*>(heap_calloc(1, kSystemDataRecordSize));
  ASSERT_NE(record, nullptr);
  game_data_block(record, kDataSystemRecord);
  ASSERT_NE(view_options(), nullptr);
  view_options()[viewopt::kFlagWord] = 0x3F;
  set_model_rendering(1);
  g_resource_slots.slots[5].file_id = scene_file_id(151);
  ASSERT_FALSE(area_is_open(kResultArea));

  prepare_result_screens();
  EXPECT_EQ(get_model_draw_enabled(), 0);
  EXPECT_EQ(g_resource_slots.slots[5].file_id, 0u);
  ASSERT_EQ(run_result_screens(), 0);  // step 0: the files are asked for
  EXPECT_TRUE(area_is_open(kResultArea));
  EXPECT_EQ(g_result_work.step, 1);

  g_result_work.sub_step = 0;
  ASSERT_EQ(result_menu_step(), 0);
  ASSERT_EQ(g_result_menu.codes[g_result_menu.selection], kChainLeave);
  press(PAD_FACE_BOTTOM);
  EXPECT_EQ(view_options()[viewopt::kFlagWord], 0x32);
  int code = 0;
  for (int frame = 0; frame < 4 && !code; ++frame) code = result_menu_step();
  EXPECT_EQ(code, kChainLeave);

  // Step 7 waits for the loads and the fade: none runs here. The
  // reselection's fade had begun (variant byte 1): the stadium effects get
  // their sound back.
  cancel_all_loads();
  screen_fade_clear();
  g_fx_params.sound = 0;
  g_result_work.reselection_variant = 1;
  g_result_work.step = 7;
  run_result_screens();
  EXPECT_EQ(g_result_work.step, 8) << "the unload ran";
  EXPECT_FALSE(area_is_open(kResultArea));
  EXPECT_EQ(g_fx_params.sound, 1);
  g_fx_params = FxParams{};
  free_message_windows();
  g_result_work = ResultWork{};
  g_game_data = GameDataTable{};
}

// Where the rematch is offered the HUD's player card and the score part of
// the score and clock display go; otherwise the HUD is left as it is. Either
// way the screens start from a clear screen: the chain opens on the result
// menu, and the fade the match ended with would hold it black.
TEST_F(ResultTextsTest, TheRematchOfferTakesTheCardAndTheScoreDownAndTheMenuStartsClear) {
  constexpr std::uint16_t kLayoutGivenUp = 599;  // the layout's wait ends this frame
  for (const std::uint32_t mode : {kPlayModeSingleMatch, kPlayModeCup}) {
    const bool offered = mode == kPlayModeSingleMatch;
    g_match_settings.play_mode = mode;
    g_player_card.on = 1;
    g_score_clock.score_enabled = 1;
    screen_fade_clear();
    request_screen_fade(kFadeKindOut, 32);
    ASSERT_EQ(screen_fade_idle(), 0) << "a fade runs";
    g_result_work = ResultWork{};
    g_result_work.step = 2;
    g_result_work.load_wait = kLayoutGivenUp;
    run_result_screens();
    EXPECT_EQ(g_result_work.step, 3) << mode;
    EXPECT_EQ(g_result_work.reselection_variant, offered ? 2 : 0) << mode;
    EXPECT_EQ(g_player_card.on, offered ? 0 : 1) << mode;
    EXPECT_EQ(g_score_clock.score_enabled, offered ? 0 : 1) << mode;
    EXPECT_EQ(screen_fade_idle(), 1) << mode;
    close_result_screen();
  }
  screen_fade_clear();
  g_player_card = PlayerCard{};
  g_score_clock = ScoreClock{};
  g_result_work = ResultWork{};
}

// The board's page forms: form 0 is the board in its animation 2 in a
// handicap match; form -2 the board in animation 1 without the score box;
// form -1 the emblems alone.
TEST_F(ResultScreensTest, PageFormsFollowTheHandicapAndTheScoreBox) {
  for (int team = 0; team < 2; ++team)
    for (int slot = 0; slot < 11; ++slot) g_team_data.squads[team][slot].on_sheet = 1;
  const ScoreboardState& b = g_scoreboard;
  set_page_form(0);
  EXPECT_EQ(b.page_form, 0);
  EXPECT_EQ(b.score_box, 1);
  EXPECT_EQ(b.board_shown, 1);
  g_match_rules.bytes[0] = 2;  // the score handicap, on and flagged
  g_match_rules.bytes[6] = 1;
  g_match_rules.bytes[7] = 1;
  ASSERT_EQ(handicap_flag(), 1);
  set_page_form(0);
  EXPECT_EQ(b.page_form, 2);
  EXPECT_EQ(b.score_box, 1);
  set_page_form(-2);
  EXPECT_EQ(b.page_form, 1);
  EXPECT_EQ(b.score_box, 0);
  EXPECT_EQ(b.board_shown, 1);
  set_page_form(-1);
  EXPECT_EQ(b.score_box, 0);
  EXPECT_EQ(b.board_shown, 0);
}

// The result preparation takes the shoot-out board down: request word 49
// posted with its flag clear.
TEST_F(ResultScreensTest, ThePreparationTakesTheShootoutBoardDown) {
  hud_request_49(1);
  ASSERT_EQ(hud_request_bit(49, 1), 1);
  hud_request_take(49, 0);
  prepare_result_screens();
  EXPECT_EQ(hud_request_bit(49, 0), 1);
  EXPECT_EQ(hud_request_bit(49, 1), 0);
}

// The event list marks the first event of each period in turn; a
// stoppage-time minute belongs to the period before, and a period without
// events ends the marking.
TEST_F(ResultScreensTest, TheEventListMarksWherePeriodsStart) {
  const struct {
    std::vector<std::uint8_t> minutes;
    std::vector<int> starts;
  } cases[] = {
      {{3, 47 | kStoppage, 50, 95, 110}, {0, 2, 3, 4}},
      {{3, 50, 110}, {0, 1, kNoPeriodStart, kNoPeriodStart}},
      {{50, 60}, {kNoPeriodStart, kNoPeriodStart, kNoPeriodStart, kNoPeriodStart}},
      {{}, {kNoPeriodStart, kNoPeriodStart, kNoPeriodStart, kNoPeriodStart}},
  };
  for (const auto& c : cases) {
    g_match_report = MatchReportRecord{};
    g_match_report.event_count = static_cast<std::uint8_t>(c.minutes.size());
    for (std::size_t i = 0; i < c.minutes.size(); ++i) g_match_report.events[i][0] = c.minutes[i];
    int starts[kPeriodMarks];
    event_period_starts(starts);
    EXPECT_EQ(std::vector<int>(starts, starts + kPeriodMarks), c.starts) << c.minutes.size();
  }
}

// The player detail's partners: the team-mates he received balls from
// (his own counts) and those who received balls from him (their counts of
// him), in squad order, himself and team-mates without a ball left out.
TEST_F(ResultScreensTest, PassingPartnersComeFromBothSidesOfEachPass) {
  MatchSummary& s = g_match_summary;
  const std::uint8_t slots[4] = {2, 5, 7, 9};
  const std::int16_t counts[4][4] = {{0, 3, 0, 1}, {4, 0, 0, 0}, {2, 0, 0, 6}, {0, 0, 0, 0}};
  s.report_count[0] = 4;
  for (int j = 0; j < 4; ++j) {
    PlayerReport& r = s.reports[0][j];
    r.slot = slots[j];
    for (int k = 0; k < kMaxReports; ++k) r.partner_slot[k] = k < 4 ? slots[k] : 255;
    for (int k = 0; k < 4; ++k) r.partner_count[k] = counts[j][k];
  }
  PassingPartners p;
  passing_partners(0, 0, p);
  ASSERT_EQ(p.received_count, 2);
  EXPECT_EQ(p.received[0].slot, 5);
  EXPECT_EQ(p.received[0].count, 3);
  EXPECT_EQ(p.received[1].slot, 9);
  EXPECT_EQ(p.received[1].count, 1);
  ASSERT_EQ(p.passed_count, 2);
  EXPECT_EQ(p.passed[0].slot, 5);
  EXPECT_EQ(p.passed[0].count, 4);
  EXPECT_EQ(p.passed[1].slot, 7);
  EXPECT_EQ(p.passed[1].count, 2);
  passing_partners(0, 3, p);  // slot 9: received none, gave slot 2 one and slot 7 six
  EXPECT_EQ(p.received_count, 0);
  ASSERT_EQ(p.passed_count, 2);
  EXPECT_EQ(p.passed[0].slot, 2);
  EXPECT_EQ(p.passed[1].count, 6);
  passing_partners(0, 4, p);  // past the reports
  EXPECT_EQ(p.received_count + p.passed_count, 0);
}

// The player detail lists his statistics fourteen at a time in the list's
// order, scrolled with up and down to the last item and no further: a field
// player's figures and the distance he covered, and after them a
// goalkeeper's saves summed from his kind statistics (a byte that marks
// none counting as nothing).
TEST_F(ResultTextsTest, ThePlayerDetailListsEveryStatisticAndScrollsThroughThem) {
  PlayerReportBlocks& b = g_player_blocks;
  b.player_count[0] = b.player_count[1] = 11;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 11; ++i) {
      b.slots[side][i] = static_cast<std::uint8_t>(i);
      PlayerBlock& blk = b.blocks[side][i];
      for (int w = 1; w < 8; ++w) blk.words[w] = 0x9E3779B9u * static_cast<std::uint32_t>(w + 7 * i + 1);
      // Group mark 0 (the goalkeeper) for slot 0, 2 for the others.
      blk.words[0] = (i == 0 ? 0u : 2u) << 12;
      blk.movement = 5.9f;
      const std::uint8_t kinds[8] = {1, 2, 3, 4, 5, 6, 7, kNoKindStatistic};
      std::memcpy(blk.kind_statistics, kinds, 8);
    }
  // The Part's order of the block's statistics (-1: 33 and 34 together).
  const int order[31] = {4, 5, 6, 7, 8, 9, 1, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                         20, 21, 22, 23, 24, 26, 25, 28, 29, 30, 31, -1, 33, 34, 0};
  const auto expected = [&](const PlayerBlock& blk, int item) -> std::string {
    if (item < 31) {
      const int j = order[item];
      return std::to_string(j < 0 ? block_statistic(blk, 33) + block_statistic(blk, 34) : block_statistic(blk, j));
    }
    if (item == 31) return " 5";
    // k5+k6+k3+k2, k3+k2, k2, k3, k6+k5, k5, k6, k8+k7, k7, k8, k10, k11.
    static const char* kSaves[12] = {"10", "3", "1", "2", "7", "3", "4", "11", "5", "6", "7", "0"};
    return kSaves[item - 32];
  };
  ASSERT_EQ(run_player_ratings(), 0);
  for (int player = 0; player < 2; ++player) {
    if (player == 1) press(PAD_DOWN);  // the ratings' cursor to slot 1
    press(PAD_FACE_BOTTOM);            // the detail
    const PlayerBlock& blk = b.blocks[0][player];
    const int items = player == 0 ? kDetailStatisticItems : kDetailFieldItems;
    for (int top = 0;; ++top) {
      for (int line = 0; line < 14; ++line) {
        const int item = top + line;
        EXPECT_EQ(page(line, 2), get_text(kDetailCaptionFirst + static_cast<std::uint32_t>(item))) << item;
        EXPECT_EQ(page(line, 3), expected(blk, item)) << player << " item " << item;
      }
      if (top == items - 14) break;
      press(PAD_DOWN);
    }
    // At the end down changes nothing; back to the ratings.
    press(PAD_DOWN);
    EXPECT_EQ(page(13, 2), get_text(kDetailCaptionFirst + static_cast<std::uint32_t>(items - 1)));
    EXPECT_STREQ(get_text(kDetailCaptionFirst + kDetailStatisticItems - 1), "One-on-ones won");
    press(PAD_FACE_TOP);
  }
  press(PAD_FACE_TOP);
  EXPECT_EQ(run_player_ratings(), 1);
}

// The detail's pitch map reads back from the block's bit planes the level
// each cell was given when the block was packed.
TEST_F(ResultScreensTest, ThePitchMapReadsBackTheLevelsOfItsCells) {
  MatchSummary& s = g_match_summary;
  s.report_count[1] = 1;
  std::int32_t values[48] = {};
  for (int cell = 0; cell < 48; ++cell) {
    values[cell] = cell % 5 == 0 ? 0 : (cell * 7) % 23;
    s.reports[1][0].zone_presence[cell / 8][cell % 8] = static_cast<std::int16_t>(values[cell]);
  }
  PlayerBlock block;
  zone_map_bits(1, 0, 2, block.zone_maps[2]);
  std::uint8_t expected[48], levels[48];
  rank_levels(values, expected);
  block_zone_levels(block, 2, levels);
  for (int cell = 0; cell < 48; ++cell) EXPECT_EQ(levels[cell], expected[cell]) << cell;
  block.zone_maps[0][0] = block.zone_maps[0][6] = block.zone_maps[0][12] = 1;  // code 7 in cell 0: no level
  block_zone_levels(block, 0, levels);
  EXPECT_EQ(levels[0], 0);
}

TEST_F(ResultScreensTest, NoInjuriesEndTheMessagesAtOnce) {
  EXPECT_EQ(run_condition_messages(), 0);
  EXPECT_EQ(run_condition_messages(), 1);
  EXPECT_EQ(result_display_visible(kResultMessageSet), 0);
}

TEST_F(ResultScreensTest, StatisticsPagesShowTheReport) {
  MatchReportRecord& r = g_match_report;
  r.team_figures[0][0] = 7;
  r.team_figures[0][1] = 3;
  r.possession = 58;
  r.scorer_count[0] = 1;
  r.scorer_slot[0][0] = 9;
  r.scorer_goals[0][0] = 3;
  r.goal_minutes[0][0][0] = 12;
  r.goal_minutes[0][0][1] = 47 | kStoppage;
  r.goal_minutes[0][0][2] = 80;
  std::snprintf(g_team_data.squads[0][9].short_name, sizeof g_team_data.squads[0][9].short_name, "Hartley");
  open_stats_page(0);
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 1)), "7");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 3)), "3");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(9, 1)), "58%");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(9, 3)), "42%");
  close_stats_page(-1);
  open_stats_page(2);
  // His first row: name and two minutes; the third goal on the next row.
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 0)), "Hartley");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 1)), "12' 45'+");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(1, 0)), "");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(1, 1)), "80'");
  EXPECT_EQ(scroll_stats_page(1), 0);  // two rows fit: nothing to scroll
  close_stats_page(-1);
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 0)), "");
}

// The possession page's value bars, drawn on the headless device: each
// pitch row's bar under its caption, side 0's share from the left in red
// and side 1's bar filling the rest in blue; a full or an empty share
// leaves one colour; the bars go with the page.
TEST_F(ResultTextsTest, ThePossessionBarsShowEachRowsShares) {
  ResultPageOnScreen screen;
  ASSERT_TRUE(screen.ready());
  ASSERT_NO_FATAL_FAILURE(screen.load_font());
  const std::uint8_t shares[6] = {100, 75, 50, 25, 0, 60};
  for (int row = 0; row < 6; ++row) g_match_report.row_shares[0][0][row] = shares[row];
  open_stats_page(4);
  float caption[4] = {};
  ASSERT_TRUE(result_display_part_rect(kResultPageSet, page_grid_part(3, 2), caption));
  const float width = caption[2];
  ASSERT_GT(width, 50.0f);
  const std::vector<std::uint32_t> frame = screen.draw();
  const auto pixel = [&](float x, float y) { return ResultPageOnScreen::pixel(frame, x, y); };
  const auto reddish = [](std::uint32_t c) { return ((c >> 16) & 255) > 150 && (c & 255) < 100; };
  const auto bluish = [](std::uint32_t c) { return (c & 255) > 150 && ((c >> 16) & 255) < 100; };
  for (int row = 0; row < 6; ++row) {
    Sprite* bar[2] = {possession_bar(row, 0), possession_bar(row, 1)};
    ASSERT_NE(bar[0], nullptr);
    ASSERT_NE(bar[1], nullptr);
    float v[2][4][4] = {};
    get_sprite_vertices(bar[0], v[0]);
    get_sprite_vertices(bar[1], v[1]);
    const float split = caption[0] + width * shares[row] * 0.01f;
    EXPECT_EQ(bar[0]->visible, shares[row] > 0 ? 1 : 0) << row;
    EXPECT_EQ(bar[1]->visible, shares[row] < 100 ? 1 : 0) << row;
    EXPECT_FLOAT_EQ(v[0][0][0], caption[0]) << row;
    EXPECT_FLOAT_EQ(v[0][3][0], split) << row;
    EXPECT_FLOAT_EQ(v[1][0][0], split) << row;
    EXPECT_FLOAT_EQ(v[1][3][0], caption[0] + width) << row;
    // Pixels a few units inside either end of the row's bar.
    const float y = v[0][0][1] + 2.0f;
    const std::uint32_t left = pixel(caption[0] + 4.0f, y), right = pixel(caption[0] + width - 4.0f, y);
    EXPECT_TRUE(shares[row] > 0 ? reddish(left) : bluish(left)) << row << std::hex << " " << left;
    EXPECT_TRUE(shares[row] < 100 ? bluish(right) : reddish(right)) << row << std::hex << " " << right;
    // The row's caption stands in front of its bar: its white text shows
    // where the bar runs under it.
    const float under[4] = {caption[0] + width / 4, v[0][0][1], width / 2, v[0][3][1] - v[0][0][1]};
    EXPECT_GT(ResultPageOnScreen::white_pixels(frame, under), 3) << "row " << row << "'s caption over its bar";
  }
  close_stats_page(-1);
  EXPECT_EQ(possession_bar(0, 0), nullptr);
}

// The heat cells on the headless device: the possession page's 6 x 8 cells
// over its pitch picture take the alpha of the slice's level codes, brighter
// green for a higher level, and change with the slice; the player detail's
// map shows the levels of the view chosen with the page buttons and goes
// when the ratings come back.
TEST_F(ResultTextsTest, TheHeatCellsShowEachCellsLevel) {
  ResultPageOnScreen screen;
  ASSERT_TRUE(screen.ready());
  // Slice 0: cell (r, c) kept at r + 6 c; slice 1 only one cell used.
  MatchReportRecord& rep = g_match_report;
  for (int i = 0; i < 48; ++i) rep.cell_times[0][i] = static_cast<std::uint8_t>(i % 7 == 0 ? 0 : i);
  rep.cell_times[1][5] = 9;
  g_match_frame.period = 1;
  std::int32_t times[48];
  std::uint8_t codes[48];
  for (int i = 0; i < 48; ++i) times[i] = rep.cell_times[0][i];
  rank_levels(times, codes);
  open_stats_page(4);
  const HeatCells* h = possession_heat_cells();
  ASSERT_NE(h, nullptr);
  float pitch[4] = {};
  ASSERT_TRUE(result_display_part_rect(kResultPageSet, kPagePitchPart, pitch));
  const std::vector<std::uint32_t> frame = screen.draw();
  std::uint32_t green_of_level[5] = {};
  for (int row = 0; row < kHeatRows; ++row)
    for (int c = 0; c < kHeatColumns; ++c) {
      const Sprite* cell = h->cell[row * kHeatColumns + c];
      ASSERT_NE(cell, nullptr);
      const int level = codes[row + 6 * c];
      EXPECT_EQ(cell->colours[0][3], heat_level_alpha(level)) << row << "," << c;
      EXPECT_EQ(cell->colours[0][1], 120);
      float v[4][4];
      get_sprite_vertices(cell, v);
      EXPECT_FLOAT_EQ(v[0][0], pitch[0] + pitch[2] / 8 * static_cast<float>(c));
      EXPECT_FLOAT_EQ(v[0][1], pitch[1] + pitch[3] / 6 * static_cast<float>(row));
      green_of_level[level] = (screen.pixel(frame, (v[0][0] + v[3][0]) / 2, (v[0][1] + v[3][1]) / 2) >> 8) & 255;
    }
  for (int level = 1; level <= 4; ++level)
    EXPECT_GT(green_of_level[level], green_of_level[level - 1] + 10) << level;
  press(PAD_RIGHT);  // the next slice: one cell in use
  h = possession_heat_cells();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->cell[0 * 8 + 0]->colours[0][3], 0);
  EXPECT_EQ(h->cell[5 * 8 + 0]->colours[0][3], heat_level_alpha(4));
  close_stats_page(-1);
  EXPECT_EQ(possession_heat_cells(), nullptr);

  // The detail's map of the first player of side 0.
  PlayerReportBlocks& b = g_player_blocks;
  b.player_count[0] = b.player_count[1] = 11;
  for (int i = 0; i < 11; ++i) b.slots[0][i] = b.slots[1][i] = static_cast<std::uint8_t>(i);
  PlayerBlock& blk = b.blocks[0][0];
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 18; ++k) blk.zone_maps[m][k] = static_cast<std::uint8_t>(0x5A * (m + 1) + 17 * k);
  ASSERT_EQ(run_player_ratings(), 0);
  EXPECT_EQ(detail_heat_cells(), nullptr);
  press(PAD_FACE_BOTTOM);
  for (int view : {0, 1}) {
    if (view == 1) press(PAD_R1);  // page right: the next view
    const HeatCells* d = detail_heat_cells();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->group->visible, 1);
    std::uint8_t levels[48];
    block_zone_levels(blk, view, levels);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(d->cell[i]->colours[0][3], heat_level_alpha(levels[i])) << view << " " << i;
  }
  press(PAD_FACE_TOP);  // back to the ratings
  EXPECT_EQ(detail_heat_cells(), nullptr);
  press(PAD_FACE_TOP);
  EXPECT_EQ(run_player_ratings(), 1);
}

}  // namespace

// The chain's codes lead to their screens; code 2 opens the team settings
// screen over the result screens with the result music stopped, waits while
// it is open and then goes back to the result menu with the music running.
TEST_F(ResultScreensTest, TheTeamSettingsCodeOpensTheScreenAndReturnsToTheMenu) {
  const struct {
    int code;
    ResultScreenFn screen;
  } cases[] = {{kChainResultMenu, result_menu_step},   {kChainTeamSettings, run_result_team_settings},
               {kChainStatistics, run_statistics_pages}, {kChainRatings, run_player_ratings},
               {kChainReselection, run_reselection},   {7, result_menu_step}};
  for (const auto& c : cases) EXPECT_EQ(result_chain_screen(c.code), c.screen) << c.code;

  reset_game_object_records();
  g_pad_events = PadEventSystem{};
  reset_pause_menu();
  ResultWork& w = g_result_work;
  w.music_on = 1;
  w.menu_pad_slot = 0;
  ASSERT_TRUE(team_settings_idle());
  EXPECT_EQ(run_result_team_settings(), 0);
  EXPECT_EQ(w.music_on, 0) << "the result music stops";
  EXPECT_FALSE(team_settings_idle()) << "the team settings screen is opening";
  EXPECT_EQ(run_result_team_settings(), 0) << "waits while it is open";
  reset_pause_menu();  // the screen has closed
  EXPECT_EQ(run_result_team_settings(), kChainResultMenu);
  EXPECT_EQ(w.music_on, 1);
  reset_game_object_records();
  g_pad_events = PadEventSystem{};
}
