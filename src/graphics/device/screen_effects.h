// Screen-effects host and render targets.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

// A texture that can be rendered to, with a separate render surface when the
// device cannot render into the texture itself.
struct RenderTarget {
  plat::Direct3DTexture8* texture = nullptr;
  plat::Direct3DSurface8* render_surface = nullptr;
  plat::Direct3DSurface8* level_surface = nullptr;
  plat::Direct3DTexture8* saved_copy = nullptr;
  std::uint32_t refs = 1;
  std::uint32_t width = 0, height = 0, levels = 0, usage = 0;
  plat::D3DFORMAT format = plat::D3DFMT_UNKNOWN;
  std::uint32_t value = 0;
};

plat::HRESULT create_render_target(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                   std::uint32_t usage, plat::D3DFORMAT format, RenderTarget** out,
                                   std::uint32_t value);
plat::HRESULT render_target_begin(int full, RenderTarget* target, std::uint32_t level);
plat::HRESULT render_target_end(RenderTarget* target);
plat::HRESULT render_target_resize(RenderTarget* target, std::uint32_t width, std::uint32_t height,
                                   plat::D3DFORMAT format);
void render_target_restore(RenderTarget* target);
void render_target_release(RenderTarget* target);
plat::HRESULT set_render_and_depth(plat::Direct3DSurface8* surface, plat::Direct3DSurface8* depth);
plat::HRESULT set_render_keep_depth(plat::Direct3DSurface8* surface);
void set_depth_surface(plat::Direct3DSurface8* depth);
void release_render_binding();
RenderTarget* bound_render_target();

// Effect modules (fixed table: fade, blend overlay, depth bands, screen).
struct EffectModule {
  void (*create)() = nullptr;
  void (*release)() = nullptr;
  void (*begin_frame)() = nullptr;
  void (*end_of_scene)() = nullptr;
  void (*scene_pass)() = nullptr;
  void (*final_pass)() = nullptr;
  void (*lost)() = nullptr;
  void (*restored)() = nullptr;
  std::uint8_t request = 0;
  std::uint8_t enabled = 0;
};
constexpr int kEffectModuleCount = 4;
constexpr int kFadeModule = 0;
constexpr int kBlendOverlayModule = 1;
constexpr int kDepthBandModule = 2;
constexpr int kScreenModule = 3;
EffectModule& effect_module(int index);

void request_effect_size(int width, int height);
void set_effects_high_quality(int on);
int effects_high_quality();
void start_effects();
void begin_effects_frame();
void end_effects_frame();
void shutdown_effects();
void effects_skip_compose(int flag);
void draw_screen_effects();
void next_effect_pass();
int effects_state();
RenderTarget* effect_target_in_use();
RenderTarget* effect_target_previous();
int saved_backbuffer_width();
int saved_backbuffer_height();
int effect_width();
int effect_height();
void draw_frame_blend();

void set_effect_light(int slot, const float direction[3], const float colour[4]);
const float* effect_light_direction();
const float* effect_light_colour();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_effect_modules();
