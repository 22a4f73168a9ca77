#include "graphics/characters/match_models.h"

#include "match/core/neighbour_calls.h"

void pose_player_from_motion(std::uint8_t) { note_neighbour_call("pose_player_from_motion"); }
void apply_player_model_params() { note_neighbour_call("apply_player_model_params"); }
