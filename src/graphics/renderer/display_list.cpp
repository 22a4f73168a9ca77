#include "graphics/renderer/display_list.h"

namespace {
int g_model_drawing_suppressed = 0;
}  // namespace

void begin_model_frame() {}
void end_model_frame() {}
void set_model_drawing_suppressed(int flag) { g_model_drawing_suppressed = flag; }
int model_drawing_suppressed() { return g_model_drawing_suppressed; }
