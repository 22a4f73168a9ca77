// Model display lists.
#pragma once

void begin_model_frame();
void end_model_frame();
