#include "graphics/characters/match_models.h"

#include "match/core/neighbour_calls.h"

void pose_player_from_motion(std::uint8_t) { note_neighbour_call("pose_player_from_motion"); }
void apply_player_model_params() { note_neighbour_call("apply_player_model_params"); }

void start_motion_bank_load(int, int) { note_neighbour_call("start_motion_bank_load"); }
int motion_bank_slot_loaded(int) { return 1; }
void set_model_detail_level(std::uint8_t, int, int) { note_neighbour_call("set_model_detail_level"); }
