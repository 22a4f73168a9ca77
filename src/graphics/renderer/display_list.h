// Model display lists.
#pragma once

void begin_model_frame();
void end_model_frame();
// While set, display lists draw nothing (the frame layer's skipped presents).
void set_model_drawing_suppressed(int flag);
int model_drawing_suppressed();
