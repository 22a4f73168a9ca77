// Character-model switches and calls the match frame makes each frame:
// rendering and posing switches, the per-match model frame and figure poses;
// the breath effect it drives is graphics/data/breath.h. Least behaviour so
// far.
#pragma once

#include <cstdint>

#include "graphics/data/breath.h"

void set_model_rendering(int on);
int get_model_pose_enabled();
int get_model_draw_enabled();
void setup_model_frame();
void charmodel_create(int slot);
void pose_player_from_motion(std::uint8_t id);
void apply_player_model_params();
// Motion bank slots loaded by motion key, and the level of detail of a
// figure's model. Least behaviour so far: a load completes at once.
void start_motion_bank_load(int slot, int motion_key);
int motion_bank_slot_loaded(int slot);
void set_model_detail_level(std::uint8_t id, int level, int locked);
