/*
 * Checks the shell around the game: fatal error text, startup checks, the main window's style and
 * messages, the full-screen key guard, the button latch and the link from match outputs to HUD
 * request words. Code that ends the process runs in death tests, where a child process exits and
 * its code and error output are compared. Window tests use a real hidden window and either send
 * messages straight to its procedure or inject keys and take the results from the message queue.
 * The queue and the shell's globals are shared, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/device/graphics_device.h"
#include "platform/system.h"
#include "platform/win.h"
#include "match/core/match_output.h"
#include "presentation/hud_requests.h"
#include "shell/game_main.h"
#include "shell/match_outputs.h"
#include "shell/shell.h"

namespace {

TEST(FatalText, FormatsEntryAndDetailWithinTheLimit) {
  struct Case {
    int index;
    const char* detail;
    std::string expected;
  };
  // There are four entries, 0 to 3. An index outside them, such as 4 or -1, falls back to entry 0,
  // and a null detail reads as an empty one.
  const Case cases[] = {
      {0, "mutex", "Fatal error has occured. (mutex)"},
      {1, "init", "Can't initialized Direct3D. (init)"},
      {2, "", "File IO error. ()"},
      {3, nullptr, "Can't read file. ()"},
      {4, "x", "Fatal error has occured. (x)"},
      {-1, "x", "Fatal error has occured. (x)"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_fatal_text(c.index, c.detail), c.expected) << c.index;
}

TEST(FatalText, TooLongDetailShowsTheEntryAlone) {
  // "Can't read file." is 16 characters: with 4 more, a detail of 1004 fits
  // and 1005 does not.
  std::string fits(1004, 'd');
  // The longest accepted text is 16 + 3 + 1004 = 1023 characters, counting the space and brackets.
  // One more and the detail is left out whole, not cut.
  std::string too_long(1005, 'd');
  EXPECT_EQ(format_fatal_text(3, fits.c_str()), "Can't read file. (" + fits + ")");
  EXPECT_EQ(format_fatal_text(3, too_long.c_str()), "Can't read file.");
}

TEST(FatalErrorDeathTest, ShowsTheBoxAndExitsWithZero) {
  // The last argument is a pattern matched against the child's error output, hence the escaped
  // brackets. The exit code is 0 even for a fatal error.
  EXPECT_EXIT(fatal_error(1, "init"), ::testing::ExitedWithCode(0), "Fatal error: Can't initialized Direct3D. \\(init\\)");
}

class StartupChecksDeathTest : public ::testing::Test {
 protected:
  // With the registry file gone no install directory is recorded, which is what the first test
  // below relies on.
  void SetUp() override { std::remove(plat::registry_file_path().c_str()); }
  void TearDown() override { std::remove(plat::registry_file_path().c_str()); }
};

TEST_F(StartupChecksDeathTest, NotInstalledShowsTheMessageAndExitsWithZero) {
  EXPECT_EXIT(startup_checks(), ::testing::ExitedWithCode(0), "The game is not properly installed.");
}

TEST_F(StartupChecksDeathTest, SecondInstanceEndsQuietlyWithZero) {
  // The install entry must exist, or startup would stop at that check before reaching the instance
  // lock.
  ASSERT_TRUE(plat::registry_write("installdir", "/tmp/"));
  ASSERT_EQ(plat::acquire_instance_lock(kInstanceMutexName), plat::InstanceLockResult::Acquired);
  // The child drops its inherited descriptor, opens the lock anew and finds
  // it held by this process.
  EXPECT_EXIT(
      {
        plat::release_instance_lock();
        std::exit(startup_checks() == 0 ? 0 : 7);
      },
      ::testing::ExitedWithCode(0), "");
  plat::release_instance_lock();
  // With the lock free, startup returns 1 to continue. It runs in a child so that the lock it
  // takes ends with that process; exit code 7 marks a wrong return value.
  EXPECT_EXIT(std::exit(startup_checks() == 1 ? 0 : 7), ::testing::ExitedWithCode(0), "");
}

TEST(MainWindowStyle, FollowsTheShowCommand) {
  using namespace plat;
  const std::uint32_t base = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  struct Case {
    int show;
    std::uint32_t extra;
  };
  // Hide (0), normal (1) and default (10) add nothing, so the window is created invisible and has
  // to be shown later. The minimised and maximised commands add their state along with WS_VISIBLE.
  const Case cases[] = {{0, 0},
                        {1, 0},
                        {2, WS_VISIBLE | WS_MINIMIZE},
                        {3, WS_VISIBLE | WS_MAXIMIZE},
                        {4, WS_VISIBLE},
                        {5, WS_VISIBLE},
                        {6, WS_VISIBLE | WS_MINIMIZE},
                        {7, WS_VISIBLE | WS_MINIMIZE},
                        {8, WS_VISIBLE},
                        {9, WS_VISIBLE},
                        {10, 0}};
  for (const Case& c : cases) EXPECT_EQ(main_window_style(c.show), base | c.extra) << c.show;
}

// The window procedure against a real (hidden, offscreen) window.
class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A class left registered by an earlier test would make the registration below fail.
    plat::unregister_window_class(kWindowClassName);
    ASSERT_EQ(register_main_window_class(nullptr), 0);
    window_ = create_main_window(plat::SW_HIDE, nullptr, kClientWidth, kClientHeight);
    ASSERT_NE(window_, nullptr);
    g_shell.main_window = window_;
    // Creating a window may queue messages, and the tests expect their own message to come first.
    plat::clear_message_queue();
  }
  void TearDown() override {
    // The close test destroys the window itself, so it must not be destroyed a second time here.
    if (plat::is_window(window_)) plat::destroy_window(window_);
    // Destroying the window can queue WM_QUIT, so the queue is cleared afterwards to keep it from
    // the next test.
    plat::clear_message_queue();
    g_shell.main_window = nullptr;
  }
  // Searching removes messages up to and including the match, so a second search sees only what
  // came later.
  bool queued(std::uint32_t message) {
    plat::Message m;
    while (plat::peek_message(m, true))
      if (m.message == message) return true;
    return false;
  }
  plat::WindowHandle window_ = nullptr;
};

TEST_F(WindowProcTest, MinimumTrackingSizeIs320x240) {
  plat::MinMaxInfo info;
  plat::send_message(window_, plat::WM_GETMINMAXINFO, 0, reinterpret_cast<plat::LParam>(&info));
  EXPECT_EQ(info.min_track_width, 320);
  EXPECT_EQ(info.min_track_height, 240);
}

TEST_F(WindowProcTest, CreateGivesTheKeyGuardItsWindow) { EXPECT_EQ(g_key_guard.window, window_); }

TEST_F(WindowProcTest, AltF4PostsCloseAndCloseEndsInQuit) {
  plat::inject_key(window_, plat::VK_F4, true, true, false);
  plat::Message m;
  ASSERT_TRUE(plat::peek_message(m, true));
  EXPECT_EQ(m.message, plat::WM_SYSKEYDOWN);
  // Alt+F4 does not close the window directly: handling the key posts WM_CLOSE, which has to be
  // fetched and dispatched in turn.
  plat::dispatch_message(m);
  ASSERT_TRUE(plat::peek_message(m, true));
  EXPECT_EQ(m.message, plat::WM_CLOSE);
  // Marking the shell active first makes it visible that closing the window clears the flag.
  set_active();
  plat::dispatch_message(m);
  EXPECT_FALSE(plat::is_window(window_));
  EXPECT_EQ(is_active(), 0);
  EXPECT_TRUE(queued(plat::WM_QUIT));
}

TEST_F(WindowProcTest, CursorHidesOverTheClientAndReturnsOverTheFrame) {
  g_shell.cursor_shown = 1;
  plat::send_message(window_, plat::WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(g_shell.cursor_shown, 0);
  // WM_SETCURSOR carries the hit-test code in its lParam: over the client area the cursor stays
  // hidden, over the caption it comes back.
  plat::send_message(window_, plat::WM_SETCURSOR, 0, plat::HTCLIENT);
  EXPECT_EQ(g_shell.cursor_shown, 0);
  plat::send_message(window_, plat::WM_SETCURSOR, 0, plat::HTCAPTION);
  EXPECT_EQ(g_shell.cursor_shown, 1);
}

TEST_F(WindowProcTest, AltEnterMaximiseAndFullScreenHotKeyAskForTheOtherMode) {
  // Both modes must be possible, or a request to switch would have nothing to switch to.
  g_graphics.windowed_possible = g_graphics.fullscreen_possible = 1;
  g_graphics.fullscreen_now = 0;
  g_graphics.fullscreen_requested = 0;
  // Bit 29 of the lParam is the Alt flag of a Windows key message, which makes this Alt+Enter.
  plat::send_message(window_, plat::WM_SYSKEYDOWN, plat::VK_RETURN, 1 << 29);
  EXPECT_EQ(g_graphics.fullscreen_requested, 1);
  g_graphics.fullscreen_requested = 0;
  // A result of 0 means the command was handled here, so the window is not also maximised in the
  // usual way.
  EXPECT_EQ(plat::send_message(window_, plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, 0), 0);
  EXPECT_EQ(g_graphics.fullscreen_requested, 1);
  // Alt+Tab only acts in full screen.
  g_graphics.fullscreen_requested = 0;
  plat::send_message(window_, plat::WM_HOTKEY, kHotKeyAltTab, 0);
  EXPECT_EQ(g_graphics.fullscreen_requested, 0);
  g_graphics.fullscreen_now = 1;
  // In full screen with full screen requested, the hot key must turn the request back to windowed.
  g_graphics.fullscreen_requested = 1;
  plat::send_message(window_, plat::WM_HOTKEY, kHotKeyAltShiftTab, 0);
  EXPECT_EQ(g_graphics.fullscreen_requested, 0);
  g_graphics.fullscreen_now = 0;
  // A plain Enter is text entry, not a mode switch.
  g_graphics.fullscreen_requested = 0;
  plat::send_message(window_, plat::WM_KEYDOWN, plat::VK_RETURN, 0);
  EXPECT_EQ(g_graphics.fullscreen_requested, 0);
}

TEST_F(WindowProcTest, ScreenSaverCommandIsSwallowed) {
  EXPECT_EQ(plat::send_message(window_, plat::WM_SYSCOMMAND, plat::SC_SCREENSAVE, 0), 0);
  EXPECT_TRUE(plat::is_window(window_));
}

TEST_F(WindowProcTest, HotKeysRegisterOnlyWhileTheGuardIsOn) {
  fullscreen_key_guard_on();
  EXPECT_EQ(g_key_guard.active, 1);
  // The arguments after the key are down, Alt and Shift. While the guard is on, Alt+Tab arrives as
  // WM_HOTKEY; once it is off, the same key arrives as an ordinary WM_SYSKEYDOWN.
  plat::inject_key(window_, plat::VK_TAB, true, true, false);
  plat::Message m;
  ASSERT_TRUE(plat::peek_message(m, true));
  EXPECT_EQ(m.message, plat::WM_HOTKEY);
  EXPECT_EQ(m.wparam, static_cast<plat::WParam>(kHotKeyAltTab));
  plat::inject_key(window_, plat::VK_TAB, true, true, true);
  ASSERT_TRUE(plat::peek_message(m, true));
  EXPECT_EQ(m.wparam, static_cast<plat::WParam>(kHotKeyAltShiftTab));
  fullscreen_key_guard_off();
  EXPECT_EQ(g_key_guard.active, 0);
  plat::inject_key(window_, plat::VK_TAB, true, true, false);
  ASSERT_TRUE(plat::peek_message(m, true));
  EXPECT_EQ(m.message, plat::WM_SYSKEYDOWN);
}

TEST(ButtonLatch, CollectsPressesOnlyWhileEnabledAndClearsOnEnable) {
  set_button_latch(0);
  button_latch_add(0x0008);
  EXPECT_EQ(get_button_latch(), 0);
  set_button_latch(1);
  button_latch_add(0x0008);
  button_latch_add(0x4000);
  EXPECT_EQ(get_button_latch(), 0x4008);
  // Enabling clears what was collected (0x0008 | 0x4000 = 0x4008), even when the latch is already
  // on.
  set_button_latch(1);
  EXPECT_EQ(get_button_latch(), 0);
  set_button_latch(0);
}

}  // namespace

// The game's output table sends the free kick's displays to their request
// words: the panel's notice and its show bit (21-22), the distance in metres
// (27-28) and the aim help with the taker's side (51).
TEST(GameMatchOutputs, TheFreeKickDisplaysReachTheirRequestWords) {
  install_game_match_outputs();
  // Starts from empty words, so the bits checked below come from these calls alone.
  reset_hud_request();
  match_output().hud_event_banner(kBannerIndirectFreeKick);
  match_output().hud_event_banner_post();
  match_output().hud_kick_distance_value(25);
  match_output().hud_aim_help(1, 1);
  EXPECT_EQ(g_hud_request.word[22], 4u);
  EXPECT_EQ(g_hud_request.word[21] & 0x5u, 0x5u);
  EXPECT_EQ(g_hud_request.word[28], 25u);
  EXPECT_EQ(g_hud_request.word[27] & 0x3u, 0x3u);
  EXPECT_EQ(g_hud_request.word[51] & 0x7u, 0x7u);
  // Switching a display off leaves bit 0 of its word set and clears the bits above it, so word 27
  // goes from 3 to 1 and word 51 from 7 to 1.
  match_output().hud_kick_distance(0);
  match_output().hud_aim_help(0, 0);
  EXPECT_EQ(g_hud_request.word[27] & 0x3u, 0x1u);
  EXPECT_EQ(g_hud_request.word[51] & 0x7u, 0x1u);
  reset_hud_request();
  // The output table is global; clearing it keeps later tests from writing to the HUD through it.
  clear_match_outputs();
}
