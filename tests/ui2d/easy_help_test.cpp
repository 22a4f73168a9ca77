// The easy-help line: fitting, tightening, the cross-fade on a change and
// the scroll of a wide text after 64 frames.
#include <gtest/gtest.h>

#include <string>

#include "shell/console/game_objects.h"
#include "ui2d/easy_help.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui2d.h"
#include "ui2d/layouts.h"
#include "ui2d/screen_cover.h"
#include "ui2d_fixture.h"
#include "writers/demo_ui2d.h"
#include "writers/layout_writer.h"

namespace {

// Each test starts with emptied object lists and one help line whose set-up step has already run,
// so from then on one run_logic_objects() call counts as one frame.
class EasyHelpTest : public ui2dtest::Ui2dTest {
 protected:
  void SetUp() override {
    Ui2dTest::SetUp();
    // The pool is a global that outlives a test, so it goes back to its default state before the
    // lists are reset and the help object is created.
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    // The widths in the tests rest on this font: each letter advances 10 units.
    ASSERT_TRUE(ui2dtest::install_font(kHelpFont, ui2dtest::box_font(ui2dtest::ascii_codes())));
    create_easy_help();
    run_logic_objects();  // the object's set-up step
  }
  void TearDown() override {
    free_easy_help();
    // Runs after each test, including those that never enable the filter window.
    free_filter_window();
    Ui2dTest::TearDown();
  }
  // Runs frames until the line has built labels for its text.
  int until_labels() {
    // Returns the number of frames run, 0 if the labels already stand. The cap of 20 keeps a line
    // that never builds labels from hanging the test.
    int n = 0;
    while (!g_easy_help.labels[0] && n < 20) {
      run_logic_objects();
      ++n;
    }
    return n;
  }
};

TEST_F(EasyHelpTest, ShortTextStaysStillAndMediumTextIsTightened) {
  show_help_text_plain("Short help");
  EXPECT_LE(until_labels(), 2);
  for (int i = 0; i < 100; ++i) run_logic_objects();
  // A second label exists only for a scrolling text, so null here means the line stands still.
  EXPECT_EQ(g_easy_help.labels[1], nullptr);
  EXPECT_EQ(g_easy_help.labels[0]->x, kHelpTextX);
  EXPECT_EQ(g_easy_help.fade, 255);
  EXPECT_EQ(g_easy_help.text_alpha, 255);
  EXPECT_EQ(g_easy_help.labels[0]->colour[3], 255);

  // 50 letters: 500 wide, 450 with the tighter spacing.
  show_help_text_plain(std::string(50, 'm').c_str());
  // The old text fades out before the new one is built.
  run_logic_objects();
  // One frame after the change the old label is still in place and only its alpha has dropped.
  EXPECT_STREQ(text_label_string(g_easy_help.labels[0]), "Short help");
  EXPECT_LT(g_easy_help.text_alpha, 255);
  for (int i = 0; i < 20; ++i) run_logic_objects();
  EXPECT_EQ(std::string(text_label_string(g_easy_help.labels[0])), std::string(50, 'm'));
  // A spacing of -1 on 50 letters takes 50 off the 500 units, and at 450 the text needs no second
  // label.
  EXPECT_EQ(g_easy_help.labels[0]->char_spacing, -1.0f);
  EXPECT_EQ(g_easy_help.labels[1], nullptr);
  for (int i = 0; i < 100; ++i) run_logic_objects();
  EXPECT_EQ(g_easy_help.labels[0]->x, kHelpTextX);

  // The same text again changes nothing.
  const std::uint8_t flags = g_easy_help.text_flags;
  // Unchanged flags show that an equal string does not start another fade.
  set_help_text(std::string(50, 'm').c_str());
  EXPECT_EQ(g_easy_help.text_flags, flags);
}

TEST_F(EasyHelpTest, WideTextScrollsAfter64Frames) {
  // 70 letters are 700 wide and would still be 630 when tightened, so the spacing stays 0 and the
  // text scrolls.
  show_help_text_plain(std::string(70, 'w').c_str());
  until_labels();
  ASSERT_NE(g_easy_help.labels[1], nullptr);
  EXPECT_EQ(g_easy_help.labels[0]->char_spacing, 0.0f);
  const float width = g_easy_help.text_width;
  EXPECT_EQ(g_easy_help.labels[1]->x, kHelpTextX + width + kHelpGap);
  // The frame that built the labels is the first of the 64-frame delay.
  for (int i = 0; i < 62; ++i) run_logic_objects();
  EXPECT_EQ(g_easy_help.labels[0]->x, kHelpTextX);  // still for 63 frames
  // One building frame plus 62 waiting frames make 63; this is the 64th, the first that moves the
  // text.
  run_logic_objects();
  EXPECT_LT(g_easy_help.labels[0]->x, kHelpTextX);
  for (int i = 0; i < 7; ++i) run_logic_objects();
  EXPECT_FLOAT_EQ(g_easy_help.speed, 1.2f);
  // The ribbon: a label that leaves on the left comes back after the other.
  for (int i = 0; i < 2000; ++i) run_logic_objects();
  const float a = g_easy_help.labels[0]->x, b = g_easy_help.labels[1]->x;
  // Either label may be in front after the wraps, hence the absolute distance.
  EXPECT_NEAR(std::abs(a - b), width + kHelpGap, 2.0f);
  EXPECT_GE(std::min(a, b), -width - 256.0f - 2.0f);
}

TEST_F(EasyHelpTest, HidingFadesTheLineAndTheFilterWindowToggles) {
  show_help_text_plain("Short help");
  until_labels();
  EXPECT_EQ(set_easy_help_shown(0), 1);
  for (int i = 0; i < 4; ++i) run_logic_objects();
  EXPECT_EQ(g_easy_help.fade, 0);
  enable_filter_window();
  ASSERT_NE(filter_window_node(0), nullptr);
  EXPECT_EQ(filter_window_node(0)->depth, 16000.0f);
  EXPECT_EQ(filter_window_node(1)->texture_filter.low, 1u);
  EXPECT_EQ(filter_window_node(1)->enabled, 1);
  disable_filter_window();
  // Disabling clears the flag but keeps the node, so it can still be read here.
  EXPECT_EQ(filter_window_node(0)->enabled, 0);
}

TEST_F(EasyHelpTest, GeneratedFrameAndMarkers) {
  const std::vector<std::uint8_t> frame = writers::write_layout_file(writers::demo_help_frame_layout_data());
  // The frame layout is registered before the text is shown, so that the next frame can build both
  // frame instances and the clip.
  ASSERT_NE(add_layout_file(kHelpFrameLayout, frame.data(), frame.size()), nullptr);
  const std::vector<std::uint8_t> markers = writers::write_layout_file(writers::demo_marker_layout_data());
  ASSERT_NE(add_layout_file(kMarkerLayout, markers.data(), markers.size()), nullptr);
  show_help_text_plain("Short help");
  run_logic_objects();
  ASSERT_NE(g_easy_help.frame[0], nullptr);
  ASSERT_NE(g_easy_help.frame[1], nullptr);
  ASSERT_NE(g_easy_help.clip, nullptr);
  EXPECT_EQ(g_easy_help.clip->rect[0], -240.0f);
  EXPECT_GT(g_easy_help.clip->depth_a, g_easy_help.clip->depth_b);
  EXPECT_EQ(layout_visible(g_easy_help.frame[0]), 1);
  set_easy_help_shown(0);
  for (int i = 0; i < 5; ++i) run_logic_objects();
  // Once faded out, the line gives up its frame and clip rather than keeping them hidden.
  EXPECT_EQ(g_easy_help.frame[0], nullptr);
  EXPECT_EQ(g_easy_help.clip, nullptr);

  ASSERT_NE(load_marker_layout(), nullptr);
  const float at[4] = {12, 34, 5, 0};
  LayoutInstance* m = create_marker_at(2, at);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->set_index, 2);
  EXPECT_EQ(m->position[0], 12.0f);
  EXPECT_EQ(m->position[1], 34.0f);
  EXPECT_EQ(layout_play_mode(m), 2);
  // Freeing a layout file also frees its instances, so the marker goes first, while its pointer is
  // still valid.
  free_layout_instance(m);
  free_marker_layout();
  free_layout_file(kMarkerLayout);
  free_layout_file(kHelpFrameLayout);
}

}  // namespace
