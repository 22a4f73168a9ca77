// Character-model switches and calls the match frame makes each frame:
// rendering and posing switches, the per-match model frame, figure poses
// and the breath effect. Least behaviour so far.
#pragma once

#include <cstdint>

void set_model_rendering(int on);
int get_model_pose_enabled();
int get_model_draw_enabled();
void setup_model_frame();
void charmodel_create(int slot);
void pose_player_from_motion(std::uint8_t id);
void apply_player_model_params();
void set_breath_clock(std::uint32_t clock);
void breath_step();
void breath_draw();
