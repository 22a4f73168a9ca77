#include "graphics/renderer/model_renderer.h"

namespace {
struct RendererValues {
  float far_clip = 100000.0f;
  float fog_near = 10000.0f;
  float fog_far = 100000.0f;
};
RendererValues g_renderer;
}  // namespace

void reset_renderer_values() { g_renderer = RendererValues{}; }
void renderer_init() {}
void renderer_term() {}
void clear_lights() {}
void set_far_clip(float distance) { g_renderer.far_clip = distance; }
