// The start-up pictures at 50 Hz through the shell's start-up modes (the
// start-up flow test follows them at 60 Hz to the title), and the dimming
// overlay against the loading screen.
#include "modes/title_screen.h"

#include <gtest/gtest.h>

#include "shell/console/game_objects.h"
#include "core/memory_area.h"
#include "core/system_values.h"
#include "support/shell_run.h"
#include "ui2d/loading_screen.h"
#include "ui2d/ui2d.h"

namespace {

TEST(StartupPictures, AtFiftyHertzAPictureGroupLasts150Frames) {
  kvtest::ShellRun shell;
  ASSERT_TRUE(shell.start());
  set_rate_mode(1, 0);
  EXPECT_EQ(kvtest::startup_picture_frames(shell, 0), 150);
  shell.stop();
}

class DimmingOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    init_node_systems();
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    reset_title_screen();
    create_loading_screen();
  }
  void TearDown() override {
    reset_title_screen();
    free_loading_screen();
    // The list heads and object lists live in memory the next test's start
    // takes back; leave none behind for it to hand out.
    reset_object_list_records();
    reset_game_object_records();
  }
  int alpha_after(int frames) {
    for (int i = 0; i < frames; ++i) update_dimming_overlay();
    return dimming_overlay_alpha();
  }
};

TEST_F(DimmingOverlay, StaysClearWhileTheLoadingScreenRuns) {
  create_dimming_overlay(0);
  loading_screen()->state = 4;
  set_dimming_overlay_mode(1);
  EXPECT_EQ(alpha_after(30), 0);
  EXPECT_TRUE(g_title_screen.overlay.shown);
  // Once the loading screen is idle the veil rises by 16 a frame to 153.
  loading_screen()->state = 1;
  EXPECT_EQ(alpha_after(1), 16);
  EXPECT_EQ(alpha_after(20), 153);
  // A loading screen starting again clears it.
  loading_screen()->state = 3;
  EXPECT_EQ(alpha_after(10), 0);
  // Mode 0 fades it out and hides it.
  loading_screen()->state = 1;
  alpha_after(20);
  set_dimming_overlay_mode(0);
  EXPECT_EQ(alpha_after(5), 73);
  EXPECT_EQ(alpha_after(5), 0);
  alpha_after(1);
  EXPECT_FALSE(g_title_screen.overlay.shown);
}

}  // namespace
