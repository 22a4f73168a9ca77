#include "graphics/characters/match_models.h"

#include "graphics/characters/motion_banks.h"
#include "match/core/neighbour_calls.h"

void pose_player_from_motion(std::uint8_t) { note_neighbour_call("pose_player_from_motion"); }
void apply_player_model_params() { note_neighbour_call("apply_player_model_params"); }

void start_motion_bank_load(int, int) { note_neighbour_call("start_motion_bank_load"); }
int motion_bank_slot_loaded(int) { return 1; }
void load_extra_motion_bank(int key) {
  g_motion_banks.extra_key = key >= 0 && key < kNoExtraMotionKey ? static_cast<std::uint8_t>(key) : kNoExtraMotionKey;
  start_motion_bank_load(kExtraMotionBankSlot, key);
}
bool extra_motion_bank_ready() { return motion_bank_slot_loaded(kExtraMotionBankSlot) != 0; }
int extra_motion_key() { return g_motion_banks.extra_key; }

void set_model_detail_level(std::uint8_t, int, int) { note_neighbour_call("set_model_detail_level"); }
