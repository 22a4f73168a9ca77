#include "graphics/characters/match_models.h"

#include "match/core/neighbour_calls.h"

void pose_player_from_motion(std::uint8_t) { note_neighbour_call("pose_player_from_motion"); }
void apply_player_model_params() { note_neighbour_call("apply_player_model_params"); }
void set_breath_clock(std::uint32_t) { note_neighbour_call("set_breath_clock"); }
void breath_step() { note_neighbour_call("breath_step"); }
void breath_draw() { note_neighbour_call("breath_draw"); }
