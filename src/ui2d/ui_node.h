// Nodes of the 2D node system, as far as the window kind of the primitive
// drawer needs them: the node header, the layer's state word, the point
// projection of the 2D layer and the draw queue. Least behaviour so far.
#pragma once

#include <cstdint>

struct UiNode;
// A child's draw callback: called with the child and its parent's origin
// (4 floats); returns the value added to the parent's walk total.
using UiNodeDraw = std::int32_t (*)(UiNode* node, const float origin[4]);

struct UiNode {
  std::uint8_t dirty = 0;    // bit 0: geometry changed
  std::uint8_t visible = 1;
  std::uint8_t has_parent = 0;
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  float depth = 0.0f;
  std::int32_t base_value = 0;
  std::int32_t total_value = 0;
  UiNode* first_child = nullptr;
  UiNode* next_sibling = nullptr;
  UiNodeDraw draw = nullptr;
};

// The 2D layer's values that the node kinds read. Reset:
// reset_2d_layer_nodes (per session; tests).
struct Layer2dNodes {
  std::uint32_t state_word = 0x2;  // bit 1: geometry is recomputed
  float vertical_scale = 1.0f;
  std::uint32_t queued = 0;        // nodes queued for drawing since the reset
  const UiNode* last_queued = nullptr;
};
extern Layer2dNodes g_layer_2d_nodes;
void reset_2d_layer_nodes();

std::uint32_t get_2d_layer_state();
// out[i] := points[i] + origin (null: the points as they are), y scaled by
// the layer's vertical scale. Returns count.
int project_2d_points(float (*out)[4], const float (*points)[4], const float* origin, int count);
void queue_node_draw(UiNode* node);
