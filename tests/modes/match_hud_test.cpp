// The score and clock over a running match: two generated teams through the
// shell to the kick-off; the 2D layers drawn over pitch green and read
// back show the HUD's band with the goals and the clock; the clock's digits
// follow the match clock and the goals change after a scripted goal; the
// end of the match takes the HUD down again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/fade.h"
#include "graphics/device/graphics_device.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/player_match_records.h"
#include "match/core/team_data.h"
#include "modes/match_emblems.h"
#include "presentation/hud_elements.h"
#include "ui2d/sprites.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "presentation/hud_core.h"
#include "shell/game_main.h"
#include "presentation/hud_score_clock.h"

#include "presentation/match_interface_setup.h"
#include "support/shell_run.h"
#include "writers/demo_hud.h"

namespace {

constexpr std::uint32_t kPitchGreen = 0xff2e8b3au;  // D3D colour of the cleared background

// A box of the 512 x 448 console screen (centred, y down) in back-buffer
// pixels.
struct PixelBox {
  int x0, y0, x1, y1;
};
PixelBox to_pixels(const float box[4]) {
  const float sx = static_cast<float>(backbuffer_width()) / 512.0f;
  const float sy = static_cast<float>(backbuffer_height()) / 448.0f;
  return {static_cast<int>((box[0] + 256.0f) * sx), static_cast<int>((box[1] + 224.0f) * sy),
          static_cast<int>((box[0] + box[2] + 256.0f) * sx), static_cast<int>((box[1] + box[3] + 224.0f) * sy)};
}

std::vector<std::uint32_t> crop(const std::vector<std::uint32_t>& screen, const PixelBox& b) {
  std::vector<std::uint32_t> out;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) out.push_back(screen[static_cast<std::size_t>(y) * backbuffer_width() + x]);
  return out;
}

bool is_text(std::uint32_t p) { return ((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200; }
bool is_band(std::uint32_t p) {
  const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  return b > r && b > g && r < 80 && g < 90;
}
int count(const std::vector<std::uint32_t>& pixels, bool (*pred)(std::uint32_t)) {
  int n = 0;
  for (std::uint32_t p : pixels) n += pred(p) ? 1 : 0;
  return n;
}

// Frames of play. The screen fade is stepped by its draw, which the in-match
// frame does not run yet: the test runs it after each frame, so the
// kick-off's fade-in ends and the whistle goes.
void play(kvtest::ShellRun& shell, int n) {
  for (int i = 0; i < n; ++i) {
    shell.frames(1);
    draw_screen_fade();
  }
}

TEST(MatchHud, ScoreAndClockOverTheRunningMatch) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  for (int i = 0; i < 600 && g_in_match.step != 6; ++i) shell.frames(1);
  ASSERT_EQ(g_in_match.step, 6u);
  EXPECT_TRUE(hud_exists());
  EXPECT_NE(hud_layout_file(), 0u);
  // Play runs to the kick-off; once faded in the HUD shows and fades in.
  for (int i = 0; i < 1200 && !(g_score_clock.clock_enabled && g_hud.current_alpha == 255); ++i) play(shell, 1);
  ASSERT_EQ(g_hud.current_alpha, 255);
  ASSERT_EQ(g_score_clock.clock_enabled, 1);
  play(shell, 2);

  const PixelBox band = to_pixels(writers::kHudPanelBox);
  const PixelBox left_goals = to_pixels(writers::kHudGoalsBox[0]);
  const PixelBox minutes = to_pixels(writers::kHudMinuteBox);
  const PixelBox seconds = to_pixels(writers::kHudSecondBox);
  std::vector<std::uint32_t> screen = kvtest::draw_2d_screen(kPitchGreen);
  const std::vector<std::uint32_t> band_pixels = crop(screen, band);
  EXPECT_GT(count(band_pixels, is_band), static_cast<int>(band_pixels.size()) / 3) << "the dark band over the pitch";
  EXPECT_GT(count(crop(screen, left_goals), is_text), 10) << "the left side's goals";
  EXPECT_GT(count(crop(screen, minutes), is_text), 10) << "the minutes";
  EXPECT_STREQ(score_clock_text(kScoreLeftGoals), "0");
  EXPECT_STREQ(score_clock_text(kScoreRightGoals), "0");
  // Both teams' emblems beside their goals, drawn from the match's emblem
  // set over the band: hiding an emblem's sprite changes its box.
  for (int i = 0; i < 2; ++i) {
    Sprite* emblem = group_sprite_at(ui_element_sprite_group(g_score_clock.element), i);
    ASSERT_NE(emblem, nullptr);
    EXPECT_NE(emblem->texture, nullptr) << "emblem " << i;
    const PixelBox box = to_pixels(writers::kHudEmblemBox[i]);
    const std::vector<std::uint32_t> shown = crop(screen, box);
    set_sprite_visible(emblem, 0);
    const std::vector<std::uint32_t> hidden = crop(kvtest::draw_2d_screen(kPitchGreen), box);
    set_sprite_visible(emblem, 1);
    int changed = 0;
    for (std::size_t k = 0; k < shown.size(); ++k) changed += shown[k] != hidden[k] ? 1 : 0;
    EXPECT_GT(changed, static_cast<int>(shown.size()) / 5) << "emblem " << i;
  }
  // Away from the band the pitch shows through.
  EXPECT_EQ(screen[static_cast<std::size_t>(backbuffer_height() / 2) * backbuffer_width() + backbuffer_width() / 2] &
                0xffffffu,
            kPitchGreen & 0xffffffu);

  // The clock follows the match clock.
  const std::string clock_before =
      std::string(score_clock_text(kClockMinutes)) + ":" + score_clock_text(kClockSeconds);
  const std::vector<std::uint32_t> digits_before = crop(screen, seconds);
  std::int32_t minute = 0, second = 0;
  const auto elapsed_before = match_clock_elapsed();
  for (int i = 0; i < 240 && match_clock_elapsed() < elapsed_before + 4 * 60; ++i) play(shell, 1);
  // The HUD reads the clock before the frame's match step.
  clock_reading(minute, second);
  play(shell, 1);
  char expected[8];
  std::snprintf(expected, sizeof expected, "%02d", second);
  EXPECT_STREQ(score_clock_text(kClockSeconds), expected);
  const std::string clock_after = std::string(score_clock_text(kClockMinutes)) + ":" + score_clock_text(kClockSeconds);
  EXPECT_NE(clock_after, clock_before);
  screen = kvtest::draw_2d_screen(kPitchGreen);
  EXPECT_NE(crop(screen, seconds), digits_before) << "the seconds' digits changed on screen";

  // A scripted goal for side 0 (on the left in the first half).
  const std::vector<std::uint32_t> goals_before = crop(screen, left_goals);
  side_match_record(0).goals += 1;
  play(shell, 1);
  EXPECT_STREQ(score_clock_text(kScoreLeftGoals), "1");
  screen = kvtest::draw_2d_screen(kPitchGreen);
  EXPECT_NE(crop(screen, left_goals), goals_before) << "the new score on screen";
  EXPECT_GT(count(crop(screen, left_goals), is_text), 10);

  // The end of the match takes the HUD and its resources down.
  g_in_match.end_request = 1;
  for (int i = 0; i < 600 && get_system_mode(0) == kModeInMatch; ++i) shell.frames(1);
  EXPECT_FALSE(hud_exists());
  EXPECT_EQ(g_hud_loader, nullptr);
  EXPECT_FALSE(emblem_list_open());
}

}  // namespace
