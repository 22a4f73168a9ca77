// The screen fade is a small state machine driven from two sides: a mode
// calls request_screen_fade every frame until it returns 1, and the task
// list runs draw_screen_fade once a frame, which moves the fade value by the
// speed and hands the matching fade level to the renderer's overlay. The
// fade finishes when the renderer's overlay comes to rest (fully black or
// fully clear).
#include "core/fade.h"

#include "graphics/device/frame_layer.h"
#include "graphics/device/screen_state.h"

namespace {

// 128 / 255: fade value (0..255) to the renderer's fade level (128..0).
constexpr float kFadeValueToLevel = 0.5019608f;
constexpr float kFadeLevelClear = 128.0f;
constexpr std::int16_t kFadeValueBlack = 255;

// Screen-fade request. Reset: init_screen_fade (per session).
ScreenFadeRequest g_screen_fade;

// The clear colour and the one it is reset to. Reset: never.
struct FadeClearColour {
  int colour[4] = {};
  int reset_colour[4] = {};
};
FadeClearColour g_clear_colour;

}  // namespace

// --- screen fade ---

int request_screen_fade(int kind, int speed) {
  ScreenFadeRequest& f = g_screen_fade;
  f.speed = static_cast<std::uint8_t>(speed);
  if (static_cast<std::uint32_t>(kind) != f.kind) f.state = kFadeIdle;
  if (f.state == kFadeFinished) return 1;
  if (f.state == kFadeIdle) {
    f.kind = static_cast<std::uint32_t>(kind);
    f.state = kFadeRunning;
    set_fade_colour(1, 0, 0, 0, 0);
    if (kind == kFadeKindIn) {
      f.value = kFadeValueBlack;
      set_fade_level(0.0f);
    } else {
      f.value = 0;
      set_fade_level(kFadeLevelClear);
    }
  }
  return 0;
}

void draw_screen_fade() {
  ScreenFadeRequest& f = g_screen_fade;
  if (f.state != kFadeRunning) return;
  int v = f.value;
  v = f.kind == kFadeKindIn ? v - f.speed : v + f.speed;
  if (v < 0) v = 0;
  if (v > kFadeValueBlack) v = kFadeValueBlack;
  f.value = static_cast<std::int16_t>(v);
  set_fade_level(kFadeLevelClear - static_cast<float>(v) * kFadeValueToLevel);
  if (fade_at_rest()) f.state = kFadeFinished;
}

int screen_fade_idle() { return g_screen_fade.state == kFadeIdle || g_screen_fade.state == kFadeFinished; }
int screen_fade_in_done() { return g_screen_fade.kind == kFadeKindIn && g_screen_fade.state == kFadeFinished; }

void screen_fade_clear() {
  g_screen_fade.state = kFadeIdle;
  set_fade_level(kFadeLevelClear);
}

int screen_shown() {
  switch (g_screen_fade.kind) {
    case kFadeKindOut: return g_screen_fade.state == kFadeIdle;
    case kFadeKindIn: return g_screen_fade.state == kFadeFinished;
    default: return 1;
  }
}

void init_screen_fade() {
  g_screen_fade.kind = kFadeKindIn;
  g_screen_fade.state = kFadeIdle;
  g_screen_fade.value = 0;
  set_fade_mode_1(0);
}

const ScreenFadeRequest& screen_fade_request() { return g_screen_fade; }

void apply_fade_clear_color() {
  const int* c = g_clear_colour.colour;
  set_clear_color(c[0], c[1], c[2], c[3]);
}

void set_fade_clear_color(int red, int green, int blue, int alpha) {
  int* c = g_clear_colour.colour;
  c[0] = red;
  c[1] = green;
  c[2] = blue;
  c[3] = alpha;
}

void reset_fade_clear_color() {
  for (int i = 0; i < 4; ++i) g_clear_colour.colour[i] = g_clear_colour.reset_colour[i];
}

void reset_screen_fade() {
  g_screen_fade = ScreenFadeRequest{};
  g_clear_colour = FadeClearColour{};
}
