#include <gtest/gtest.h>

#include "match/core/match_frame.h"
#include "match/harness/match_harness.h"
#include "shell/game_main.h"

namespace {

TEST(InMatchMode, RunsOneMatchFramePerDispatchAndStaysInTheMatch) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  clear_system_modes();
  set_system_mode(0, kModeInMatch);
  const std::uint32_t before = g_match_frame.frame_counter;
  dispatch_system_mode();
  dispatch_system_mode();
  EXPECT_EQ(g_match_frame.frame_counter, before + 2);
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
}

}  // namespace
