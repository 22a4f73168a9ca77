/*
 * Checks the state that steers the game from frame to frame: the system mode levels and their
 * dispatcher, frame skipping, the soft reset watch, the end-of-frame hooks and the recorded frame
 * values. Nearly all of it is global, so the tests set what they depend on first. A soft reset
 * needs two calls per frame, the watch and then the fade drawing, because the sequence waits for
 * the fade to advance.
 */
#include <gtest/gtest.h>

#include "graphics/device/frame_layer.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "shell/shell.h"
#include "core/fade.h"
#include "core/system_values.h"
#include "shell/task_list.h"

namespace {

class SystemModeTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_system_modes(); }
};

TEST_F(SystemModeTest, SettingALevelClearsDeeperLevelsEvenWhenUnchanged) {
  set_system_mode(0, kModeFrontEnd);
  set_system_mode(1, 3);
  set_system_mode(2, 7);
  // A planted count shows that setting the same mode again still restarts the level.
  g_system_mode.level[0].frame_counter = 9;
  set_system_mode(0, kModeFrontEnd);
  EXPECT_EQ(get_system_mode(0), kModeFrontEnd);
  EXPECT_EQ(g_system_mode.level[0].frame_counter, 0u);
  EXPECT_EQ(get_system_mode(1), 0u);
  EXPECT_EQ(get_system_mode(2), 0u);

  set_system_mode(1, 5);
  set_system_mode(2, 2);
  // Advancing adds one to the level (5 becomes 6) and clears the deeper levels, just as setting it
  // does.
  advance_system_mode(1);
  EXPECT_EQ(get_system_mode(1), 6u);
  EXPECT_EQ(get_system_mode(2), 0u);
}

TEST_F(SystemModeTest, DispatcherRedirectsOrLeavesModesWithoutHandlers) {
  struct Case {
    std::uint32_t mode;
    std::uint32_t after;
  };
  // The two front-end entry modes redirect to kModeFrontEnd; the others, including the unknown 99,
  // stay as they are.
  const Case cases[] = {{kModeToFrontEnd, kModeFrontEnd}, {kModeToFrontEndAlt, kModeFrontEnd},
                        {kModeIdle, kModeIdle},           {kModeNone, kModeNone},
                        {99, 99}};
  for (const Case& c : cases) {
    clear_system_modes();
    set_system_mode(0, c.mode);
    // A value on level 1 reveals whether a redirect went through the normal mode change, which
    // clears deeper levels.
    set_system_mode(1, 4);
    dispatch_system_mode();
    EXPECT_EQ(get_system_mode(0), c.after) << "mode " << c.mode;
    // Every level counts the call, after the handler ran.
    EXPECT_EQ(g_system_mode.level[0].frame_counter, 1u) << "mode " << c.mode;
    EXPECT_EQ(g_system_mode.level[2].frame_counter, 1u) << "mode " << c.mode;
    if (c.after != c.mode) {
      EXPECT_EQ(get_system_mode(1), 0u);
    }
  }
}

TEST(FrameSkip, DropsMinOfTicksAnd3MinusOnePresentsThenPresentsOneWithoutLooking) {
  struct Case {
    int late_ticks;
    std::vector<bool> skipped;  // decisions of consecutive frames, the tick count held
  };
  // The number of drops is min(ticks, 3) - 1, so 2 ticks drop one frame and 3, 4 or 5 drop two.
  // The frame after the drops is presented although the ticks are still late, which keeps the
  // picture moving under constant load.
  const Case cases[] = {
      {1, {false, false, false}},
      {2, {true, false, true, false}},
      {3, {true, true, false, true, true, false}},
      {4, {true, true, false, true}},
      {5, {true, true, false, true}},
  };
  for (const Case& c : cases) {
    // The counter carries the remaining drops from one call to the next, so each case starts it at
    // zero.
    int counter = 0;
    for (size_t i = 0; i < c.skipped.size(); ++i)
      EXPECT_EQ(frame_skip_decision(counter, false, 1, c.late_ticks), c.skipped[i])
          << "ticks " << c.late_ticks << " frame " << i;
  }
}

TEST(FrameSkip, BlendOverlayAndHalfRateNeverDrop) {
  // A pending count of 2 separates the two cases: the blend overlay leaves it alone, while an
  // interval of 2 clears it.
  int counter = 2;
  EXPECT_FALSE(frame_skip_decision(counter, true, 1, 5));
  EXPECT_EQ(counter, 2);
  EXPECT_FALSE(frame_skip_decision(counter, false, 2, 5));
  EXPECT_EQ(counter, 0);
}

class SoftResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_system_modes();
    set_system_mode(0, kModeFrontEnd);
    set_rate_mode(0, 0);
    init_screen_fade();
    soft_reset_init();
    g_frame_values = FrameValues{};
    g_pad_library = PadLibrary{};
  }
  // One frame as the main loop runs it: logic (the watch), then drawing,
  // where the fade advances.
  void frame() {
    soft_reset_watch();
    draw_screen_fade();
  }
};

TEST_F(SoftResetTest, InactivityTimesOutAfter480SecondsAtEitherRate) {
  for (int rate : {0, 1}) {
    // The previous rate leaves a reset in progress, so the fixture is set up again; the rate
    // follows because SetUp sets it to 0.
    SetUp();
    set_rate_mode(rate, 0);
    const std::uint32_t limit = (rate == 0 ? 60u : 50u) * 480u;
    // The limit is 60 * 480 = 28800 calls, or 50 * 480 = 24000. The loop stops one call short, so
    // the next call is the one that times out.
    for (std::uint32_t i = 1; i < limit; ++i) soft_reset_watch();
    EXPECT_EQ(g_soft_reset.step, 0u) << "rate " << rate;
    soft_reset_watch();
    // The watch moves through more than one step in the call that triggers it, so the check is for
    // at least 2.
    EXPECT_GE(g_soft_reset.step, 2u) << "rate " << rate;
    EXPECT_EQ(g_soft_reset.reason, static_cast<std::uint32_t>(kResetInactivity));
  }
}

TEST_F(SoftResetTest, APressOnPad0RestartsTheInactivityCount) {
  for (int i = 0; i < 1000; ++i) soft_reset_watch();
  EXPECT_EQ(g_soft_reset.inactivity_frames, 1000u);
  g_pad_library.states[0].pressed = PAD_FACE_BOTTOM;
  soft_reset_watch();
  EXPECT_EQ(g_soft_reset.inactivity_frames, 0u);
  // Presses on other pads do not count.
  g_pad_library.states[0].pressed = 0;
  g_pad_library.states[1].pressed = PAD_FACE_BOTTOM;
  soft_reset_watch();
  EXPECT_EQ(g_soft_reset.inactivity_frames, 1u);
}

TEST_F(SoftResetTest, SelectAndStartHeldOnPad0StartAtOnce) {
  // START alone must not trigger the reset; both buttons have to be held together.
  g_pad_library.states[0].held = PAD_START;
  soft_reset_watch();
  EXPECT_EQ(g_soft_reset.step, 0u);
  g_pad_library.states[0].held = PAD_SELECT | PAD_START;
  soft_reset_watch();
  EXPECT_GE(g_soft_reset.step, 2u);
  EXPECT_EQ(g_soft_reset.reason, static_cast<std::uint32_t>(kResetButtons));
}

TEST_F(SoftResetTest, ExternalRequestRunsTheSequenceAndReturnsToTheTitle) {
  request_soft_reset();
  int frames = 0;
  // The frame limit keeps a sequence that gets stuck from hanging the test.
  while (get_system_mode(0) != kModeTitle && frames < 1000) {
    frame();
    ++frames;
  }
  ASSERT_LT(frames, 1000);
  EXPECT_EQ(g_soft_reset.reason, static_cast<std::uint32_t>(kResetExternal));
  EXPECT_EQ(g_frame_values.soft_reset_request, 1);
  // Step and request must both be cleared on arrival, or the reset would begin again from the
  // title.
  EXPECT_EQ(g_soft_reset.step, 0u);
  EXPECT_EQ(g_soft_reset.external_request, 0u);
  // The screen fades in again.
  for (int i = 0; i < 100 && g_soft_reset.fade_in_pending; ++i) frame();
  EXPECT_EQ(g_soft_reset.fade_in_pending, 0u);
  EXPECT_EQ(request_screen_fade(kFadeKindIn, kSoftResetFadeSpeed), 1);
}

TEST_F(SoftResetTest, DisabledWatchDoesNothing) {
  g_soft_reset.enabled = 0;
  request_soft_reset();
  soft_reset_watch();
  EXPECT_EQ(g_soft_reset.step, 0u);
}

TEST(EndFrameHooks, HookOneHandsBackToHookZeroOutsideSceneModes) {
  clear_system_modes();
  set_system_mode(0, kModeFrontEnd);
  // Hook 1 gives way within a single call when the mode is not a scene mode.
  g_end_frame_hooks = EndFrameHookState{};
  set_end_frame_hook(1);
  EXPECT_EQ(g_end_frame_hooks.hook_index, 1);
  end_frame_hooks();
  EXPECT_EQ(g_end_frame_hooks.hook_index, 0);
}

TEST(EndFrameHooks, HookZeroAppliesALogicIntervalRequest) {
  g_end_frame_hooks = EndFrameHookState{};
  set_logic_interval(1);
  g_end_frame_hooks.logic_interval_request = 1;
  end_frame_hooks();
  // The request is not the interval itself: a request of 1 gives an interval of 2 and is then
  // cleared so that it applies once.
  EXPECT_EQ(get_logic_interval(), 2);
  EXPECT_EQ(g_end_frame_hooks.logic_interval_request, 0);
  // The interval outlives this test, so it goes back to 1.
  set_logic_interval(1);
}

TEST(RecordFrameValues, CountsFramesAndTakesTheConsoleScreen) {
  g_frame_values = FrameValues{};
  record_frame_values();
  record_frame_values();
  EXPECT_EQ(g_frame_values.frame_count, 2u);
  EXPECT_EQ(g_frame_values.screen_width, 512);
  EXPECT_EQ(g_frame_values.screen_height, 448);
}

}  // namespace
