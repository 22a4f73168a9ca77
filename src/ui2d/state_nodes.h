// Render-state nodes: invisible members of a draw layer that change the
// render state (blending, clamping, alpha and depth test, depth writes,
// texture filter, scissor) for everything drawn after them in that layer.
// A StatePair brackets a depth band: its first node turns depth rejection
// off, its second restores every default word.
#pragma once

#include <cstdint>

#include "ui2d/draw_layers.h"

// Register words of the 2D layer and their defaults.
constexpr std::uint32_t kBlendWordDefault = 0x44;   // source alpha, inverse source alpha
constexpr std::uint32_t kBlendWordAdditive = 0x48;  // source alpha, one
constexpr std::uint32_t kBlendWordOff = 0x2a;
constexpr std::uint32_t kClampWordDefault = 5;
constexpr std::uint32_t kTestWordDefault = 0x5000d;
constexpr std::uint32_t kFilterWordDefault = 97;
constexpr std::uint32_t kStateNodeDrawSize = 144;

// Mask bits of a node.
constexpr std::uint8_t kStateBlend = 0x01;
constexpr std::uint8_t kStateClamp = 0x02;
constexpr std::uint8_t kStateTest = 0x04;
constexpr std::uint8_t kStateDepthWrite = 0x08;
constexpr std::uint8_t kStateFilter = 0x10;
constexpr std::uint8_t kStateScissor = 0x20;

struct RenderStateNode {
  StateWord alpha_blend, texture_clamp, test, depth_write, texture_filter, scissor;
  UpdateEntry* update_entry = nullptr;
  DrawEntry* draw_entry = nullptr;
  float depth = 0.0f;
  std::uint8_t mask = 0;
  std::uint8_t enabled = 0;
  std::uint8_t layer = 0;
};

struct StatePair {
  RenderStateNode* first = nullptr;
  RenderStateNode* second = nullptr;
  std::int32_t active = 0;
};

struct ScissorCorners {
  std::int16_t x0, y0, x1, y1;
};

RenderStateNode* create_state_node();
RenderStateNode* create_state_node_updated();
void free_state_node(RenderStateNode* node);
void reset_state_node(RenderStateNode* node);
void set_state_test_word(RenderStateNode* node, std::uint32_t low, std::uint32_t high);
void set_state_test_default(RenderStateNode* node);
void set_state_filter_word(RenderStateNode* node, std::uint32_t low, std::uint32_t high);
void set_state_scissor_full(RenderStateNode* node);
void set_state_scissor_corners(RenderStateNode* node, const ScissorCorners& corners);
void set_state_scissor_rect(RenderStateNode* node, const float rect[4]);
void set_state_depth(RenderStateNode* node, float depth);
void set_state_layer(RenderStateNode* node, int layer);
void set_state_enabled(RenderStateNode* node, std::uint8_t enabled);
void apply_state_node(void* node);
void submit_state_node(void* node);

StatePair* create_state_pair(float depth_a, float depth_b);
void free_state_pair(StatePair* pair);
void set_state_pair_layer(StatePair* pair, int layer);
void set_state_pair_depths(StatePair* pair, float depth_a, float depth_b);
void prepare_filter_node(RenderStateNode* node, float depth);

// The translation of each word into device states.
void apply_blend_word(std::uint32_t word);
void apply_filter_word(std::uint32_t word);
void apply_depth_write_word(std::uint32_t word);
void apply_scissor_word(const StateWord& word);
