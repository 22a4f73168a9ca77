// The loading screen's states, its stop and its indicator, and the
// indicator layout the generator writes, read back from the device.
#include <gtest/gtest.h>

#include <vector>

#include "shell/console/game_objects.h"
#include "ui2d/draw_layers.h"
#include "ui2d/layouts.h"
#include "graphics/device/screen_state.h"
#include "core/fade.h"
#include "ui2d/loading_screen.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/ui2d.h"
#include "ui2d_fixture.h"
#include "writers/demo_ui2d.h"
#include "writers/layout_writer.h"
#include "writers/text_bank_writer.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"

namespace {

class LoadingScreenTest : public ui2dtest::Ui2dTest {
 protected:
  void SetUp() override {
    Ui2dTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    const std::vector<std::uint8_t> bytes = writers::write_layout_file(writers::demo_loading_layout_data());
    ASSERT_NE(add_layout_file(kLoadingLayoutFile, bytes.data(), bytes.size()), nullptr);
    init_screen_fade();
    set_fade_level(128.0f);  // the screen shown
    create_loading_screen();
  }
  void TearDown() override {
    free_loading_screen();
    reset_screen_cover();
    free_layout_file(kLoadingLayoutFile);
    Ui2dTest::TearDown();
  }
  // Steps the logic objects n times and records the states seen.
  std::vector<int> run(int n) {
    std::vector<int> states;
    for (int i = 0; i < n; ++i) {
      run_logic_objects();
      draw_screen_fade();  // the task list's fade step
      const int s = loading_screen()->state;
      if (states.empty() || states.back() != s) states.push_back(s);
    }
    return states;
  }
};

TEST_F(LoadingScreenTest, RunsStatesOneToSixAndBackAfterAStop) {
  EXPECT_EQ(run(3), (std::vector<int>{0, 1}));
  EXPECT_EQ(loading_screen_state(), 1);
  EXPECT_EQ(show_loading_screen(0), 0);  // asked, not yet covering
  EXPECT_EQ(run(30), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(loading_screen_state(), 0);
  EXPECT_EQ(show_loading_screen(0), 1);
  // The five indicator instances, the spare one hidden, the dots running.
  const LoadingScreen* w = loading_screen();
  for (LayoutInstance* in : w->indicator) ASSERT_NE(in, nullptr);
  EXPECT_EQ(layout_visible(w->indicator[4]), 0);
  EXPECT_EQ(layout_play_mode(w->indicator[3]), 2);
  EXPECT_EQ(w->indicator_alpha, 255);
  // A stop leads through the fade out back to state 1, indicator freed.
  EXPECT_EQ(hide_loading_screen(0), 0);
  EXPECT_EQ(run(30), (std::vector<int>{6, 1}));
  for (LayoutInstance* in : loading_screen()->indicator) EXPECT_EQ(in, nullptr);
  EXPECT_EQ(loading_screen_idle(), 1);
  // The cover came down with the screen fade: the screen is shown again.
  EXPECT_EQ(screen_cover_state(), kCoverIdle);
  EXPECT_EQ(loading_screen_state(), 1);
  EXPECT_EQ(hide_loading_screen(0), 1);
}

TEST_F(LoadingScreenTest, StopDuringTheFadeInIsHonouredInStateFour) {
  run(2);
  start_loading_screen(1);
  run(3);  // states 2 and 3
  ASSERT_EQ(loading_screen()->state, 3);
  start_loading_screen(0);
  std::vector<int> states = run(40);
  EXPECT_EQ(states, (std::vector<int>{3, 4, 6, 1}));
}

TEST_F(LoadingScreenTest, AMissingIndicatorLayoutDoesNotHoldTheScreen) {
  free_layout_file(kLoadingLayoutFile);
  run(2);
  start_loading_screen(1);
  // The load of the missing file fails and the queue empties: the screen
  // goes on without an indicator.
  std::vector<int> states = run(40);
  EXPECT_EQ(states.back(), 4);
}

// A picture asked for is shown through a copy under 29999 that goes with
// the finish; a picture that is not registered gives the plain fade.
TEST_F(LoadingScreenTest, PictureIsShownThroughACopyReleasedAtTheFinish) {
  RegisteredTexture* picture = ui2dtest::small_texture(500);
  ASSERT_NE(picture, nullptr);
  run(2);
  EXPECT_EQ(show_loading_screen_picture(0, 500), 0);
  EXPECT_EQ(run(30), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(loading_screen()->shown_picture, static_cast<std::int32_t>(kLoadingPictureCopy));
  ASSERT_NE(find_texture(kLoadingPictureCopy), nullptr);
  EXPECT_EQ(g_screen_cover.id, kLoadingPictureCopy);
  // The owner may free its picture while the copy stays on the cover.
  release_texture(picture);
  run(5);
  EXPECT_EQ(loading_screen()->state, 4);
  hide_loading_screen(0);
  EXPECT_EQ(run(30), (std::vector<int>{6, 1}));
  EXPECT_EQ(find_texture(kLoadingPictureCopy), nullptr);
  EXPECT_EQ(g_screen_cover.group, nullptr);

  EXPECT_EQ(show_loading_screen_picture(0, 500), 0);  // no longer registered
  EXPECT_EQ(run(30), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(loading_screen()->shown_picture, 1);
  EXPECT_EQ(g_screen_cover.id, kCoverFade);
  EXPECT_EQ(find_texture(kLoadingPictureCopy), nullptr);
}

// The loading picture: asked for once, shown by the cover (through its
// copy) and as the hint picture fading in, and freed with its pack when the
// screen finishes.
TEST_F(LoadingScreenTest, LoadingPictureFadesInAsAHintAndGoesWithItsPack) {
  open_replay_memory_area();
  ASSERT_TRUE(ui2dtest::load_generated_pack(writers::kLoadingPicturePack, writers::demo_loading_picture_pack({})));
  ASSERT_NE(find_texture(kLoadingPictureTexture), nullptr);
  run(2);
  EXPECT_EQ(request_loading_picture(), 1);
  EXPECT_EQ(request_loading_picture(), 0);  // already known
  const LoadingScreen* w = loading_screen();
  EXPECT_EQ(w->requested_picture, kLoadingPictureTexture);
  EXPECT_EQ(w->plain_indicator, 1);
  start_loading_screen(1);
  EXPECT_EQ(run(30), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(g_screen_cover.id, kLoadingPictureCopy);
  // The hint picture fades in by 5 a frame, then the wait goes on.
  ASSERT_NE(w->picture_group, nullptr);
  EXPECT_EQ(w->picture_group->visible, 1);
  EXPECT_EQ(run(60), (std::vector<int>{5, 4}));
  EXPECT_EQ(w->panel_alpha, 255);
  EXPECT_EQ(w->picture_sprite->colours[0][3], 255);
  EXPECT_EQ(w->hint_count, 1);
  hide_loading_screen(0);
  EXPECT_EQ(run(30), (std::vector<int>{6, 1}));
  EXPECT_EQ(loading_screen()->picture_group, nullptr);
  EXPECT_EQ(loading_screen()->picture_texture, -1);
  EXPECT_EQ(find_texture(kLoadingPictureTexture), nullptr);
  EXPECT_EQ(find_texture(kLoadingPictureCopy), nullptr);
  EXPECT_FALSE(area_is_open(15));
}

}  // namespace

namespace {

// The generated indicator drawn on the device: the caption box with its
// "Loading..." label and the dots strip.
class LoadingDrawTest : public ui2dtest::Ui2dDrawTest {
 protected:
  void SetUp() override {
    Ui2dDrawTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    init_screen_fade();
    set_fade_level(128.0f);
    ASSERT_TRUE(ui2dtest::load_interface_pack());
    ASSERT_TRUE(ui2dtest::install_font(23, ui2dtest::box_font(ui2dtest::ascii_codes())));
    const std::vector<std::uint8_t> bank = writers::write_text_bank({{1, {{1, 0, "Loading..."}}}});
    ASSERT_NE(text_bank_loaded(0x30002, bank.data(), bank.size(), 1), nullptr);
    const std::vector<std::uint8_t> bytes = writers::write_layout_file(writers::demo_loading_layout_data());
    ASSERT_NE(add_layout_file(kLoadingLayoutFile, bytes.data(), bytes.size()), nullptr);
    create_loading_screen();
  }
  void TearDown() override {
    free_loading_screen();
    reset_screen_cover();
    free_layout_file(kLoadingLayoutFile);
    free_texture_pack(0x30000);
    Ui2dDrawTest::TearDown();
  }
};

TEST_F(LoadingDrawTest, CaptionBoxLabelAndDotsAreDrawn) {
  run_logic_objects();
  run_logic_objects();
  start_loading_screen(1);
  for (int i = 0; i < 40 && loading_screen()->state != 4; ++i) {
    run_logic_objects();
    draw_screen_fade();
  }
  ASSERT_EQ(loading_screen()->state, 4);
  for (int i = 0; i < 60; ++i) run_logic_objects();  // the caption pulses up
  clear();
  draw_frame();
  // The caption box spans console x 96..240, y 176..204: screen x 440..620,
  // y 428..459. The label's glyphs are white boxes on the dark panel.
  int bright = 0, panel = 0;
  for (int y = 428; y < 459; ++y)
    for (int x = 440; x < 620; ++x) {
      const std::uint32_t p = pixel(x, y);
      if ((p & 0xff) > 200 && ((p >> 16) & 0xff) > 200) ++bright;
      else if (p != 0) ++panel;
    }
  EXPECT_GT(bright, 50);
  EXPECT_GT(panel, 1000);
  EXPECT_EQ(pixel(320, 100), 0u);  // nothing over the middle of the screen
  LayoutInstance* caption = loading_screen()->indicator[2];
  ASSERT_NE(caption->first_item, nullptr);
  EXPECT_STREQ(text_label_string(layout_item_label(caption->first_item)), "Loading...");
}

// The generated loading picture as the hint: the night sky at the top, the
// pitch at the bottom, the indicator's caption still over it.
TEST_F(LoadingDrawTest, HintShowsTheGeneratedPicture) {
  open_replay_memory_area();
  ASSERT_TRUE(ui2dtest::load_generated_pack(writers::kLoadingPicturePack, writers::demo_loading_picture_pack({})));
  run_logic_objects();
  run_logic_objects();
  request_loading_picture();
  start_loading_screen(1);
  for (int i = 0; i < 120 && !(loading_screen()->state == 4 && loading_screen()->hint_count == 1); ++i) {
    run_logic_objects();
    draw_screen_fade();
  }
  ASSERT_EQ(loading_screen()->hint_count, 1);
  free_screen_cover();  // the cover's copy shows the same picture; draw the hint alone
  clear();
  draw_frame();
  const std::uint32_t sky = pixel(20, 20), pitch = pixel(100, 440);
  EXPECT_GT(sky & 0xff, (sky >> 16) & 0xff) << "blue night sky";
  EXPECT_LT((sky >> 8) & 0xff, 80u);
  EXPECT_GT((pitch >> 8) & 0xff, 100u) << "green pitch";
  EXPECT_LT((pitch >> 16) & 0xff, 60u);
}

}  // namespace
