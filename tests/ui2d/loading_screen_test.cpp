// The loading screen's states, its stop and its indicator, and the
// indicator layout the generator writes, read back from the device.
#include <gtest/gtest.h>

#include <vector>

#include "shell/console/game_objects.h"
#include "ui2d/draw_layers.h"
#include "ui2d/layouts.h"
#include "graphics/device/screen_state.h"
#include "shell/system_values.h"
#include "ui2d/loading_screen.h"
#include "ui2d/screen_cover.h"
#include "ui2d/ui2d.h"
#include "ui2d_fixture.h"
#include "writers/demo_ui2d.h"
#include "writers/layout_writer.h"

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

}  // namespace
