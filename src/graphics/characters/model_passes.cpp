/*
 * Gives the per-frame model update and three draw passes empty bodies.
 */
#include "graphics/characters/model_passes.h"

void charmodel_frame_update() {}
void model_pose_pass() {}
void model_opaque_pass() {}
void model_main_pass() {}
