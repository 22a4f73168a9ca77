#include "graphics/renderer/display_list.h"

void begin_model_frame() {}
void end_model_frame() {}
