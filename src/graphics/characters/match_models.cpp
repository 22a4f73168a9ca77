#include "graphics/characters/match_models.h"

#include "match/core/neighbour_calls.h"

namespace {
int g_model_rendering = 0;  // per session
}

void set_model_rendering(int on) {
  note_neighbour_call("set_model_rendering");
  g_model_rendering = on;
}
int get_model_pose_enabled() { return g_model_rendering; }
int get_model_draw_enabled() { return g_model_rendering; }
void setup_model_frame() { note_neighbour_call("setup_model_frame"); }
void charmodel_create(int) { note_neighbour_call("charmodel_create"); }
void pose_player_from_motion(std::uint8_t) { note_neighbour_call("pose_player_from_motion"); }
void apply_player_model_params() { note_neighbour_call("apply_player_model_params"); }

void start_motion_bank_load(int, int) { note_neighbour_call("start_motion_bank_load"); }
int motion_bank_slot_loaded(int) { return 1; }
void set_model_detail_level(std::uint8_t, int, int) { note_neighbour_call("set_model_detail_level"); }
