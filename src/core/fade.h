// The screen fade: a mode requests a fade in or out each frame until it is
// done, and the task list steps it once a frame into the renderer's overlay.
// Also the clear colour the fade's screen is cleared to.
#pragma once

#include <cstdint>

// Screen fade. Kinds: 0 fade in from black, 1 fade out to black.
inline constexpr int kFadeKindIn = 0;
inline constexpr int kFadeKindOut = 1;
inline constexpr std::uint32_t kFadeIdle = 0;
inline constexpr std::uint32_t kFadeRunning = 1;
inline constexpr std::uint32_t kFadeFinished = 2;
struct ScreenFadeRequest {
  std::uint32_t kind = 0;
  std::uint32_t state = 0;
  std::int16_t value = 0;  // 0 clear .. 255 black
  std::uint8_t speed = 0;  // value units per frame
};
int request_screen_fade(int kind, int speed);
void draw_screen_fade();
int screen_fade_idle();
int screen_fade_in_done();
void screen_fade_clear();
int screen_shown();
void init_screen_fade();
const ScreenFadeRequest& screen_fade_request();
void apply_fade_clear_color();
void set_fade_clear_color(int red, int green, int blue, int alpha);
void reset_fade_clear_color();

// Test support: the fade request and clear colours back to their start.
void reset_screen_fade();
