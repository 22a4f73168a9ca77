// Device events, render-state presets and screen state.
#pragma once

#include <cstdint>

#include "graphics/device/console_screen.h"
#include "platform/d3d8.h"

using DeviceEventCallback = void (*)(void* data);
using WindowModeCallback = void (*)(void* data, int windowed);

// One registration. The callback is called without a null check, and the data pointer must stay
// usable until the pair is removed.
struct DeviceEventEntry {
  DeviceEventCallback callback = nullptr;
  void* data = nullptr;
};

void create_device_event_lists();
void on_device_lost(DeviceEventCallback callback, void* data);
void remove_device_lost(DeviceEventCallback callback, void* data);
// The returned entry belongs to the list. It stays valid while other entries come and go, until it
// is removed itself or the list is emptied.
DeviceEventEntry* on_device_restored(DeviceEventCallback callback, void* data);
void remove_device_restored(DeviceEventCallback callback, void* data);
void on_window_mode(WindowModeCallback callback, void* data);
void run_device_lost();
void run_device_restored();
void run_window_mode(int windowed);
int device_lost_count();
int device_restored_count();

// Call after the device exists and before relying on presets 3 and 4.
void init_presets();
void release_presets();
void set_2d_render_preset(int n);
int texture_factor_usable();

float console_x_to_screen(int x);
float console_y_to_screen(int y);
float console_depth_to_z(int z);
// The 2D layer's conversion of the x (bits 4..13) or y (bits 20..29) field.
float packed_x_to_screen(std::uint32_t packed, std::uint32_t ignored, const void* context);
float packed_y_to_screen(std::uint32_t packed, std::uint32_t ignored, const void* context);

// Screen-fade overlay state. Reset: init_fade_state (per session).
struct FadeState {
  std::uint32_t frame_at_setup = 0;
  // 0 is level zero, 1 is set by set_fade_mode_1, 2 is full level, 3 is set by set_fade_colour,
  // and 4 is a level between the ends.
  std::uint32_t mode = 0;
  // Kept within 0..128 by set_fade_level.
  float level = 128.0f;
  std::uint32_t first = 0;
  std::uint32_t extra = 0;
  std::uint32_t red = 0, green = 0, blue = 0;
  // Put back to 0 by set_fade_mode_1 and set_fade_colour, but not by set_fade_level.
  std::uint32_t timer = 0;
};
extern FadeState g_fade;
void init_fade_state();
void set_fade_mode_1(std::uint32_t word);
void set_fade_colour(std::uint32_t first, std::uint32_t extra, std::uint32_t red, std::uint32_t green,
                     std::uint32_t blue);
void set_fade_level(float level);
int fade_is_full();
int fade_at_rest();

// Renderer scene and camera values. Reset: reset_screen_values (per session).
struct ScreenValues {
  float fog_colour[3] = {0.0f, 0.0f, 0.0f};
  float fog_start = 0.0f;
  // Holds the end distance after the density adjustment of set_fog_range, not the number the
  // caller passed.
  float fog_end = 0.0f;
  float fog_density = 0.0f;
  // Derived from the start, end and density. Writing those fields directly leaves this pair stale,
  // so go through the setters.
  float fog_coeff[2] = {0.0f, 0.0f};
  float projection_distance = 0.0f;
  int projection_mode = 0;
  int screen_width = kConsoleScreenWidth, screen_height = kConsoleScreenHeight;
  int virtual_width = kConsoleScreenWidth, virtual_height = kConsoleScreenHeight;
  float near_clip = 1.0f, far_clip = 100000.0f;
  float depth_range[2] = {0.0f, 1.0f};
  float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float axis_scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float aspect = 4.0f / 3.0f;
  int viewport[4] = {0, 0, kConsoleScreenWidth, kConsoleScreenHeight};
  bool projection_override = false;
  // Meaningful just while projection_override is true; both slots are then equal.
  plat::D3DMATRIX override_matrix[2];
  plat::D3DMATRIX view_matrix;
  // Starts true so that a fresh or reset record counts as changed.
  bool dirty = true;
  // 0 normal, 1 flat, 2 shadow, as set by the three set_pass_mode functions.
  int pass_mode = 0;
};
extern ScreenValues g_screen;
void reset_screen_values();

void set_fog_colour(float r, float g, float b);
void set_fog_range(float start, float end);
void set_fog_density(float d);
void set_render_projection_distance(float d);
void set_screen_size(int width, int height);
void set_virtual_screen_size(int width, int height);
void set_render_near_clip(float near_clip);
void set_render_far_clip(float far_clip);
void set_depth_range(float a, float b);
void set_aspect(float a);
void set_viewport(int x, int y, int width, int height);
void set_view_matrix(const plat::D3DMATRIX& m);
void set_projection_override(const plat::D3DMATRIX* m);
void set_ambient_colour(float r, float g, float b);
void set_axis_scale(const float scale[4]);
void set_pass_mode_normal();
void set_pass_mode_flat();
void set_pass_mode_shadow();
float power(float x, float y);

float get_near_clip();
float get_far_clip();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_device_event_lists();
