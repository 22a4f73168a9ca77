#include "ui2d/ui_node.h"

Layer2dNodes g_layer_2d_nodes;

void reset_2d_layer_nodes() { g_layer_2d_nodes = Layer2dNodes{}; }

std::uint32_t get_2d_layer_state() { return g_layer_2d_nodes.state_word; }

int project_2d_points(float (*out)[4], const float (*points)[4], const float* origin, int count) {
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < 4; ++c) out[i][c] = points[i][c] + (origin ? origin[c] : 0.0f);
    out[i][1] *= g_layer_2d_nodes.vertical_scale;
  }
  return count;
}

void queue_node_draw(UiNode* node) {
  if (!node || node->has_parent) return;
  ++g_layer_2d_nodes.queued;
  g_layer_2d_nodes.last_queued = node;
}
