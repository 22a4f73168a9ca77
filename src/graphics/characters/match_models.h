// Character-model calls the match frame makes each frame: figure poses and
// the breath effect (least behaviour so far), beside the model switches and
// character models it also uses.
#pragma once

#include <cstdint>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"

void pose_player_from_motion(std::uint8_t id);
void apply_player_model_params();
void set_breath_clock(std::uint32_t clock);
void breath_step();
void breath_draw();
