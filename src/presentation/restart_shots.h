// Restart and stoppage shots: the per-frame cameras of kinds 5, 7, 8, 9, 16,
// 23, 24, 29, 30 and 35. Kinds 5, 7, 8, 9 and 23 set the live camera
// directly; the stoppage kinds configure the match camera and run
// match_camera_frame every frame.
#pragma once

struct FixedSpotShot;

void taker_close_up_step();
void restart_behind_ball_step();
void restart_near_view_step(int variant);
void high_behind_ball_step();
void show_list_step();
void eye_soft_limit(int near);
void injury_stoppage_shot();
void player_return_shot();
void figure_path_shot();
void injury_scene_shot();

// A fixed-spot shot the match asks for (its restart cut-scene and the
// close-ups of its restart reactions), run by camera kind 15: the player
// framed, a still camera on the spot, the limit bits cleared, the zoom, view
// distance, depth bands and camera flags.
void start_fixed_spot_shot(const FixedSpotShot& shot);
