#include "graphics/data/view_params.h"

void view_snapshot_reset() {}
void reset_camera() {}
void snapshot_view_params() {}
void depth_band_update() {}
