// View parameters: the live camera and its per-frame snapshots.
#pragma once

void view_snapshot_reset();
void reset_camera();
void snapshot_view_params();
void depth_band_update();
