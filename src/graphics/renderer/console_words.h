// Console draw-state words and the 3D clip rectangle.
#pragma once

void set_clip_rect(int left, int top, int right, int bottom);
