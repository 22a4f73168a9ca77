// Small services between the 2D layer and the game logic: the interface
// colour table, the busy indicator (three spinning sprites), the pulsing
// highlight colour, the piecewise-linear curves they run on, and the
// sprite set-up shortcuts the screens use.
#pragma once

#include <cstdint>

struct Sprite;
struct SpriteGroup;
struct StatePair;
struct RegisteredTexture;
struct TextTexture;

// Interface colours.
constexpr int kUiColourCount = 11;
// 0 with entry i copied; -1 for a null out; -2 for another i.
int ui_colour(int i, std::uint8_t out[4]);
const std::uint8_t* ui_colour_table();

// A point of a curve: time in frames, value.
struct CurvePoint {
  float time, value;
};
// Piecewise linear, repeating with the period of the last point's time.
float curve_value(int count, const CurvePoint* points, float time);

// Busy indicator (work area of its game object, zero-filled).
struct BusyIndicator {
  std::int32_t state = 0;
  SpriteGroup* group = nullptr;
  Sprite* sprites[3] = {};
  StatePair* pair = nullptr;
  std::int32_t alpha = 0, target_alpha = 0;
  std::int32_t start_frame = 0;
  std::int32_t state1_frames = 0;
  float elapsed = 0.0f;
  float position[2] = {-216.0f, 184.0f};
  std::int32_t requested_layer = 0;
  std::uint32_t flags = 0;  // bit 0 finish, bit 1 layer change, bit 2 depth change
};
void start_busy_indicator();
void finish_busy_indicator();
void set_busy_indicator_layer(int layer);
// Asks for the group's depth to follow the renderer's near clip.
void set_busy_indicator_near();
// The running indicator's work area, null without one.
BusyIndicator* busy_indicator();
int busy_indicator_update(void* work);
int busy_indicator_exit(void* work);

// Pulse: a triangle wave between 128 and 240 over 120 frames.
struct PulseState {
  float t = 0.0f;
  std::uint16_t cycles = 0;
};
void pulse_start();
void pulse_stop();
int pulse_running();
// Advances the pulse by one frame (its object's step).
void pulse_step();
std::uint8_t pulse_value(std::uint8_t* out);
void pulse_colour(std::uint8_t out[4]);
PulseState& pulse_state();

// Sprite set-up shortcuts.
void setup_sprite(Sprite* sprite, const float* position, const float* rect, const std::int16_t* texture_rect,
                  RegisteredTexture* texture);
void setup_sprite_fraction(Sprite* sprite, const float* position, const float* rect, const float* uvq,
                           RegisteredTexture* texture);
Sprite* add_setup_sprite(float x, float y, const float* rect, const std::int16_t* texture_rect, SpriteGroup* group,
                         RegisteredTexture* texture);
Sprite* add_setup_sprite_fraction(float x, float y, const float* rect, const float* uvq, SpriteGroup* group,
                                  RegisteredTexture* texture);
void setup_text_sprite(Sprite* sprite, const float* rect, TextTexture* text, int horizontal, int vertical);
void set_sprite_z(Sprite* sprite, float z);
void set_sprite_rect_lerp(Sprite* sprite, const float* a, const float* b, float t);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_ui_service_objects();
