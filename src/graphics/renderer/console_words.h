// Console draw-state words, model pass words and the 3D clip rectangle.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

// Alpha test on, not-equal, reference 0; depth test on, console
// greater-equal (the device's less-equal).
constexpr std::uint32_t kAlphaTestDefault = 15;
constexpr std::uint32_t kDepthTestDefault = 0x50000;

// Model pass words. Reset: reset_model_pass_words (per normal-pass reset).
struct ModelPassWords {
  std::uint32_t alpha_test = kAlphaTestDefault;
  bool alpha_test_changed = true;
  std::uint32_t depth_test = kDepthTestDefault;
  bool depth_test_changed = true;
  bool fog = false;
  std::uint32_t cull_override = 0;
  plat::D3DCULL cull_mode = plat::D3DCULL_CW;
};
extern ModelPassWords g_pass_words;

// The 3D clip rectangle in back-buffer pixels, inclusive. Reset:
// reset_clip_rect (per frame).
struct ClipRect {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
extern ClipRect g_clip_rect;

void apply_alpha_test_word(std::uint32_t word);
void apply_depth_test_word(std::uint32_t word);
void apply_test_word(std::uint32_t word);
void disable_depth_write();
void apply_clamp_word(std::uint32_t word);
void apply_blend_char(char c);

void set_model_alpha_test(std::uint32_t word);
void set_model_depth_test(std::uint32_t word);
void reset_model_alpha_test();
void reset_model_depth_state();
void set_model_fog(int on);
void set_cull_override(std::uint32_t value, int flag);
void clear_cull_override();
void reset_model_pass_words();
void apply_model_pass_words();
void apply_model_fog();

void set_clip_rect(int left, int top, int right, int bottom);
void set_clip_rect_packed(std::uint32_t xy, std::uint32_t x1y1);
void reset_clip_rect();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_clip_rect_record();
