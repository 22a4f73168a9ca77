// The in-match interface: the toolkit's arrays and counters, elements built
// hidden on layer 3, text-image squeezing and digit rows, the HUD's alpha
// and fade-out driven by request words, the score and clock display by its
// states (loss time, the period parity swap), and the HUD loader's
// set-up and unload.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hud_fixture.h"
#include "core/memory_area.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/player_match_records.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "modes/match_emblems.h"
#include "presentation/result/result_flow.h"
#include "presentation/hud_core.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_score_clock.h"
#include "presentation/match_interface_setup.h"
#include "presentation/menu_list.h"
#include "presentation/ui_text_images.h"
#include "presentation/ui_toolkit.h"
#include "ui2d/fonts.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_services.h"

namespace {

using hudtest::HudTest;

// Runs the interface the way a match does: a test creates the HUD or steps the loader, sets the
// match state, posts request words and calls hud_update once per frame, then reads the outcome
// from g_hud, g_score_clock and the layout instances. The HUD and the match state are globals, so
// a test that creates the HUD also takes it down, and the table test resets it for each case.
// Toolkit arrays, elements and text images are tested directly, and their creator frees them. This
// layout id is used both to build elements and to check what the loader brought in.
constexpr FileId kHudLayout = 0x101F2;

// ---------------------------------------------------------------- toolkit

TEST(UiToolkit, PtrArraySlotsAndBounds) {
  PtrArray* a = ptr_array_create(3);
  ASSERT_EQ(ptr_array_count(a), 3);
  // The items are locals, so the array must hold plain pointers and not free them.
  LayoutItem x, y, z, w;
  // Index -1 asks for the next free slot, and the slot used is returned. Any other index names the
  // slot itself.
  EXPECT_EQ(ptr_array_add(a, -1, &x), 0);
  EXPECT_EQ(ptr_array_add(a, -1, &y), 1);
  EXPECT_EQ(ptr_array_add(a, -1, &z), 2);
  EXPECT_EQ(ptr_array_add(a, -1, &w), 0) << "a full array reuses slot 0";
  EXPECT_EQ(ptr_array_get(a, 0), &w);
  // The index comes back unchanged even though nothing was stored, so the return value does not
  // prove success.
  EXPECT_EQ(ptr_array_add(a, 7, &x), 7) << "out of range: stored nowhere";
  EXPECT_EQ(ptr_array_get(a, -1), nullptr);
  EXPECT_EQ(ptr_array_get(a, 3), nullptr);
  ptr_array_free(a);
  PtrArray* empty = ptr_array_create(0);
  // With no slots the add still answers 0; the null read below shows that nothing was kept.
  EXPECT_EQ(ptr_array_add(empty, -1, &x), 0);
  EXPECT_EQ(ptr_array_get(empty, 0), nullptr);
  ptr_array_free(empty);
  EXPECT_EQ(ptr_array_count(nullptr), 0);
}

TEST(UiToolkit, CounterPairsAndButtonGlyphs) {
  CounterPair p;
  // A limit of 3 gives three 0 answers, then 1 from the fourth call on, hence 00011.
  init_counter_pair(&p, 3);
  std::string answers;
  for (int i = 0; i < 5; ++i) answers += static_cast<char>('0' + counter_pair_next(&p));
  EXPECT_EQ(answers, "00011");
  reset_counter_pair(&p);
  EXPECT_EQ(counter_pair_next(&p), 0);
  EXPECT_EQ(counter_pair_next(&p), 0);
  // Finishing skips the rest of the count: the next call answers 1, although just two of the three
  // 0 answers had been used since the reset.
  finish_counter_pair(&p);
  EXPECT_EQ(counter_pair_next(&p), 1);

  std::uint8_t rows[16] = {};
  rows[8 + 5] = 9;  // code 9 in column 5 of the second row
  // The result is the position in the table, 8 + 5 = 13.
  EXPECT_EQ(button_glyph_index(rows, 9), 13);
  EXPECT_EQ(button_glyph_index(rows, 20), 10) << "code 20 is outside the configurable range";
  // Code 29 gets its glyph without a button table, so a null table is accepted for it.
  EXPECT_EQ(button_glyph_index(nullptr, 29), 9);
  EXPECT_EQ(prompt_index_of(5), 3);
  EXPECT_EQ(prompt_index_of(2), 0);
}

// ---------------------------------------------------------------- elements

TEST_F(HudTest, ElementsAreBuiltHiddenAndTransparentOnLayer3) {
  UiElement* e = ui_element_create(kHudLayout, kScoreClockDesc.set);
  ASSERT_NE(ui_element_layout(e), nullptr);
  // Made visible first, so that the hidden state checked below has to come from build_ui_element.
  set_layout_visible(ui_element_layout(e), 1);
  build_ui_element(e, &kScoreClockDesc, kHudLayout);
  const LayoutInstance* in = ui_element_layout(e);
  EXPECT_EQ(in->visible, 0);
  EXPECT_EQ(in->colour[3], 0);
  EXPECT_EQ(in->layer, 3);
  SpriteGroup* g = ui_element_sprite_group(e);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(group_sprite_count(g), 2);
  EXPECT_EQ(group_layer(g), 3);
  for (int part = 0; part < kScoreClockTexts; ++part) {
    // Array 1 of an element holds its text parts, indexed by part number; array 0 holds the
    // sprites.
    TextLabel* l = layout_item_label(ptr_array_get(ui_element_array(e, 1), part));
    ASSERT_NE(l, nullptr) << part;
    EXPECT_EQ(l->layer, 3) << part;
  }
  // The loss-time part takes its text from the layout file's text id.
  EXPECT_STREQ(text_label_string(layout_item_label(ptr_array_get(ui_element_array(e, 1), 5))), "LOSS TIME");
  ui_element_free(e);

  // No provider rows: no sprite holder, whatever the sprite count says.
  HudLayoutDesc bare{};
  bare.sprite_count = 15;
  UiElement* b = ui_element_create(kHudLayout, 0);
  build_ui_element(b, &bare, kHudLayout);
  EXPECT_EQ(ui_element_array(b, 0), nullptr);
  EXPECT_EQ(ui_element_array(b, 1), nullptr);
  ui_element_free(b);
  // A layout that is not loaded gives an element without an instance.
  UiElement* none = ui_element_create(0x12345, 0);
  // The element itself exists even when its layout is missing, so code that uses it has to test
  // the layout pointer and not the element.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(ui_element_layout(none), nullptr);
  ui_element_free(none);
}

// ---------------------------------------------------------------- text images

TEST_F(HudTest, TextImagesSqueezeAndDigitRows) {
  const char* wide[1] = {"ABCDEFGHIJKLMNOP"};  // 16 box glyphs, 160 pixels wide
  // The last argument is the width limit. This table has none and gives the natural width that the
  // two limited ones are compared with.
  TextImageTable* plain = create_text_image_table(wide, 1, 23, 0, 0, 0, 0);
  TextImageTable* fitted = create_text_image_table(wide, 1, 23, 0, 0, -1, 130);
  TextImageTable* hopeless = create_text_image_table(wide, 1, 23, 0, 0, -1, 8);
  const int natural = text_image_width(plain, 0);
  EXPECT_GT(natural, 130);
  EXPECT_LE(text_image_width(fitted, 0), 130) << "squeezed step by step until it fits";
  EXPECT_LT(text_image_width(hopeless, 0), text_image_width(fitted, 0)) << "the last step is used even when too wide";
  // Squeezing has a smallest step: a limit of 8 cannot be met, and the image stays wider than
  // asked.
  EXPECT_GT(text_image_width(hopeless, 0), 8);
  std::int16_t uv[4];
  // Start at 0 so the 16 by 16 expected below must have been written by the call, which fills in a
  // size even when there is no table.
  int w = 0, h = 0;
  EXPECT_EQ(text_image_info(nullptr, 0, uv, nullptr, &w, &h), nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  free_text_image_table(plain);
  free_text_image_table(fitted);
  free_text_image_table(hopeless);

  // Needed before digit_image and player_name_image are used; both are looked up in the tables
  // built here.
  build_match_text_tables();
  SpriteGroup* g = create_sprite_group();
  Sprite* digits[2] = {add_sprite(g), add_sprite(g)};
  // Returns the number of digits shown. Zero still takes one digit, so a score of 0 is not blank.
  EXPECT_EQ(show_digit_row(digits, 2, 0, 0, 100.0f, 0.0f, 0), 1);
  EXPECT_EQ(show_digit_row(digits, 2, 7, 0, 100.0f, 0.0f, 0), 1);
  EXPECT_EQ(digits[0]->visible, 1);
  // The row is filled from the units up: 7 goes to sprite 0, and for 42 sprite 1 holds the 4.
  EXPECT_EQ(digits[0]->texture, digit_image(7, 0)->registered);
  EXPECT_EQ(digits[1]->visible, 0);
  // The unused sprite loses its texture as well as its visibility.
  EXPECT_EQ(digits[1]->texture, nullptr);
  EXPECT_EQ(show_digit_row(digits, 2, 42, 1, 100.0f, 0.0f, 0), 2);
  EXPECT_EQ(digits[1]->texture, digit_image(4, 1)->registered);
  free_sprite_group(g);
  // Name indexes run from 0 to 31; 32 is the first one outside.
  EXPECT_NE(player_name_image(1, 31), nullptr);
  EXPECT_EQ(player_name_image(1, 32), nullptr);
}

// ---------------------------------------------------------------- HUD core

TEST_F(HudTest, ShowingFadesInOverEightFramesAndTheFadeOutOver62Calls) {
  // The alpha rises by 32 a frame: seven frames reach 224, and the eighth would be 256 but stops
  // at 255. The ninth frame shows that it holds there.
  hud_create();
  ASSERT_TRUE(hud_exists());
  EXPECT_EQ(g_hud.current_alpha, 0);
  hud_request_show(1);
  std::vector<int> alphas;
  for (int f = 0; f < 9; ++f) {
    hud_update();
    alphas.push_back(g_hud.current_alpha);
  }
  EXPECT_EQ(alphas, (std::vector<int>{32, 64, 96, 128, 160, 192, 224, 255, 255}));

  // The fade-out through word 12: targets 255, 251, ..., 11 on calls 1 to
  // 62, the elements hidden (target back to 255) on call 63. The step's
  // answer lands in word 12 bit 3, read by the next post.
  std::vector<int> targets;
  int finished_at = -1;
  for (int call = 1; call <= 64; ++call) {
    const int done = hud_request_fade_step();
    // The update takes the word just posted, so each pass runs one fade step and its answer is
    // returned by the post of the next pass.
    hud_update();
    if (done && finished_at < 0) finished_at = call;
    if (!done) targets.push_back(g_hud.target_alpha);
  }
  // Call 63 does the last step, but its answer is first seen on call 64, so 63 targets are
  // collected before done is set.
  ASSERT_EQ(targets.size(), 63u);
  EXPECT_EQ(targets[0], 255);
  EXPECT_EQ(targets[1], 251);
  // Targets fall by 4 a call: call 62 gives 255 - 4 * 61 = 11.
  EXPECT_EQ(targets[61], 11);
  EXPECT_EQ(targets[62], 255);
  EXPECT_EQ(finished_at, 64);
  EXPECT_EQ(g_hud.flags & kHudShown, 0u);
  hud_destroy();
  EXPECT_FALSE(hud_exists());
}

TEST_F(HudTest, ShootOutShowsAtOnceAndStepTimersRun146Steps) {
  // The mode is set before the HUD is created. In a shoot-out one update reaches 255, where the
  // test above needs eight.
  g_match_settings.play_mode = kPlayModeShootout;
  hud_create();
  hud_request_show(1);
  hud_update();
  EXPECT_EQ(g_hud.current_alpha, 255);
  hud_restart_step_timer(1);
  // Counts the nonzero answers before the first 0; the limit of 1000 keeps a timer that does not
  // end from hanging the test.
  int ones = 0;
  while (hud_step_timer(1) && ones < 1000) ++ones;
  EXPECT_EQ(ones, 146);
  // Slots beyond 25 are ignored.
  const int registered = g_hud.order_count;
  // Slot 26 is the first one out of range. An unchanged order count shows that it was not added to
  // the list of registered elements.
  hud_register_element(26, nullptr, nullptr);
  hud_set_element_callbacks(30, nullptr, nullptr);
  EXPECT_EQ(g_hud.order_count, registered);
  hud_destroy();
}

// ---------------------------------------------------------------- score and clock

struct ClockCase {
  const char* name;
  std::uint8_t period, parity;
  // 0 means that the regular time has run out, which starts loss time in periods 0 and 1 but not
  // in period 2.
  std::int32_t frames_left;
  int left_goals, right_goals;  // match sides 0 and 1
  // The expected animation equals the parity, plus 2 in loss time: the second half's loss time
  // gives 1 + 2 = 3.
  int animation;                // -1 hidden
  const char* left_text;
  const char* right_text;
  bool loss_time_shown;
  bool clock_shown;
};

TEST_F(HudTest, ScoreAndClockTable) {
  // With parity 1 the goals 2 and 1 are shown as 1 and 2, because the sides have changed ends. In
  // loss time the loss-time text replaces the minutes.
  const ClockCase cases[] = {
      {"first half running", 0, 0, 1000, 2, 1, 0, "2", "1", false, true},
      {"first half loss time", 0, 0, 0, 2, 1, 2, "2", "1", true, false},
      {"second half swaps sides", 1, 1, 1000, 2, 1, 1, "1", "2", false, true},
      {"second half loss time", 1, 1, 0, 2, 1, 3, "1", "2", true, false},
      {"extra time has no loss time", 2, 0, 0, 3, 3, 0, "3", "3", false, true},
      {"goals above 99 read 99", 0, 0, 1000, 150, 0, 0, "99", "0", false, true},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The HUD's state is global, so each case starts from a clean one and does not inherit the
    // previous alpha or texts.
    reset_hud_for_tests();
    hud_create();
    g_match_frame.period = c.period;
    g_match_frame.period_parity = c.parity;
    g_match_clock.frames_left = c.frames_left;
    side_match_record(0).goals = static_cast<std::uint16_t>(c.left_goals);
    side_match_record(1).goals = static_cast<std::uint16_t>(c.right_goals);
    hud_request_show_refresh();
    // Eight frames are enough for the fade-in to reach full alpha.
    for (int f = 0; f < 8; ++f) hud_update();
    const LayoutInstance* in = ui_element_layout(g_score_clock.element);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->visible, c.animation >= 0 ? 1 : 0);
    EXPECT_EQ(in->key_index, c.animation);
    EXPECT_STREQ(score_clock_text(kScoreLeftGoals), c.left_text);
    EXPECT_STREQ(score_clock_text(kScoreRightGoals), c.right_text);
    // texts_shown holds one bit per text part, so shifting by the part number and masking with 1
    // reads a single part.
    EXPECT_EQ((g_score_clock.texts_shown >> kClockLossTime) & 1, c.loss_time_shown ? 1 : 0);
    EXPECT_EQ((g_score_clock.texts_shown >> kClockMinutes) & 1, c.clock_shown ? 1 : 0);
    hud_destroy();
  }
}

TEST_F(HudTest, ClockFollowsTheMatchClockAndClaimsHideTheDisplay) {
  hud_create();
  start_period(0);
  hud_request_show_refresh();
  hud_update();
  EXPECT_STREQ(score_clock_text(kClockMinutes), "00");
  EXPECT_STREQ(score_clock_text(kClockSeconds), "00");
  EXPECT_STREQ(score_clock_text(kClockPeriodLabel), "1st");
  // Second half: minutes count on from 45.
  g_match_frame.period = 1;
  start_period(1);
  hud_update();
  EXPECT_STREQ(score_clock_text(kClockMinutes), "45");
  EXPECT_STREQ(score_clock_text(kClockPeriodLabel), "2nd");
  // A claim hides both parts; they come back two frames after the last one.
  hud_claim_screen();
  // One claim hides the display for this update and the next; the third update shows it again. A
  // caller that wants it to stay hidden has to keep claiming.
  hud_update();
  EXPECT_EQ(ui_element_layout(g_score_clock.element)->visible, 0);
  hud_update();
  EXPECT_EQ(ui_element_layout(g_score_clock.element)->visible, 0);
  hud_update();
  EXPECT_EQ(ui_element_layout(g_score_clock.element)->visible, 1);
  // The result flow freezes the score: the last goals stay.
  hud_freeze_score(1);
  // The goals change after the freeze, so the text must still show the 0 from before.
  side_match_record(0).goals = 4;
  hud_update();
  EXPECT_STREQ(score_clock_text(kScoreLeftGoals), "0");
  hud_destroy();
}

TEST_F(HudTest, DrillsNeverShowTheScoreOrClock) {
  g_match_settings.play_mode = kPlayModeDrills;
  hud_create();
  hud_request_show_refresh();
  // Enough frames for a normal fade-in to finish, so a hidden display here comes from the mode and
  // not from a fade still running.
  for (int f = 0; f < 8; ++f) hud_update();
  EXPECT_EQ(ui_element_layout(g_score_clock.element)->visible, 0);
  hud_destroy();
}

// ---------------------------------------------------------------- loader

TEST_F(HudTest, SetUpThenUnloadLeavesTheMemoryAreasAsTheyWere) {
  // Both snapshots must be taken before the loader runs, since the unload is judged against them.
  const std::vector<std::uint32_t> before = hudtest::area_blocks();
  const int textures = registered_texture_count();
  set_game_state(2, 0);
  // Counts the steps that were not yet done. The limit of 200 turns a loader that does not finish
  // into a failure instead of a hang.
  int frames = 0;
  while (!ui_setup_step() && frames < 200) ++frames;
  ASSERT_LT(frames, 200);
  EXPECT_TRUE(hud_exists());
  EXPECT_EQ(hud_layout_file(), kHudLayout);
  EXPECT_TRUE(player_names_ready());
  EXPECT_EQ(g_hud.current_alpha, 0) << "the HUD starts hidden";
  EXPECT_TRUE(emblem_list_open());
  // The colours are compared as vectors because comparing the arrays directly would compare their
  // addresses.
  std::uint8_t themed[4];
  ui_colour(4, themed);
  EXPECT_EQ(std::vector<int>(g_menu_text_colours[1], g_menu_text_colours[1] + 4),
            std::vector<int>(themed, themed + 4)) << "the menus take the interface's colours";
  // Starts at 1 because the call that reports completion ends the loop without being counted: two
  // unfinished steps plus the last make 3.
  int steps = 1;
  while (!hud_unload_step() && steps < 10) ++steps;
  EXPECT_EQ(steps, 3) << "the HUD, then the tables, then the resources";
  // The pause resources, the result object and the emblems are released by their own calls, apart
  // from hud_unload_step. Without them the comparison of the memory areas at the end would not
  // start from a full unload.
  unload_pause_resources();
  remove_result_object();
  release_match_emblems();
  EXPECT_FALSE(emblem_list_open());
  EXPECT_FALSE(hud_exists());
  EXPECT_EQ(match_text_table(0), nullptr);
  EXPECT_EQ(registered_texture_count(), textures);
  // The loader released the resources of its rows (the fixture had them in
  // already): with the same three back, every area holds what it held.
  EXPECT_EQ(find_layout_file(kHudLayout), nullptr);
  EXPECT_FALSE(font_loaded(24));
  hudtest::install_hud_resources();
  // Compares the block list of the areas and not just a total, so a block left behind shows up.
  EXPECT_EQ(hudtest::area_blocks(), before);
}

}  // namespace
