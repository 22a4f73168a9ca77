/*
 * Poses the figures of a match and loads their motion banks. A player id leads to a match slot,
 * its motion player and its character model; the current motion, blended with the earlier one
 * while a blend runs, then goes into the model's node sets, followed by the shape animations. Bank
 * loads work by slot: a caller starts a load and polls until the slot holds its bank or the load
 * has been given up. The extra slot also keeps its key in g_motion_banks.
 */
#include "graphics/characters/match_models.h"

#include <algorithm>

#include "graphics/characters/motion_banks.h"
#include "graphics/characters/shape_anims.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"


void pose_model_from_motions(CharacterModel* m, const MotionRecord* current, float frame, bool mirror,
                             const MotionRecord* previous, float previous_frame, bool previous_mirror,
                             float progress) {
  // A model in a state other than 2 is left untouched, as is one without an instance or node sets.
  ModelInstance* inst = m && m->state == 2 ? m->instance : nullptr;
  if (!inst || inst->node_sets.empty()) return;
  // A model of one node set (the scene staff) plays its motion unblended.
  const bool blends = inst->node_sets.size() >= 2;
  // With one node set both arguments name the same set, so previous is passed as null: there is no
  // second set to hold the blend source. Set 0 becomes current only when the call succeeds.
  if (pose_node_sets_from_motions(inst->node_sets[0], inst->node_sets[blends ? 1 : 0], current, frame, mirror,
                                  blends ? previous : nullptr, previous_frame, previous_mirror, progress))
    inst->current_node_set = 0;
}


void pose_player_from_motion(std::uint8_t id) {
  // Ids wrap round the slot count, so the index stays in range.
  const int slot = id % kMatchPlayerSlots;
  const MatchPlayer& p = g_match_players.slots[slot];
  const MotionPlayer* mp = motion_player_of(p);
  CharacterModel* m = p.motion_slot < kPlayerModels ? charmodel_of(p.motion_slot) : nullptr;
  if (!mp || !m) return;
  m->facing = static_cast<std::int16_t>(p.facing);
  const MotionRecord* previous =
      mp->blend_progress < 1.0f ? motion_record(static_cast<std::uint16_t>(mp->blend_from_motion)) : nullptr;
  pose_model_from_motions(m, motion_record(mp->motion_id), mp->frame, mp->mirror != 0, previous,
                          mp->blend_from_frame, mp->blend_from_mirror != 0, mp->blend_progress);
  // Shape animations take whole frames: frame 12.7 is passed as 12.
  update_shape_anims(m, motion_record(mp->motion_id), static_cast<int>(mp->frame), mp->mirror != 0);
}
void apply_player_model_params() { note_neighbour_call("apply_player_model_params"); }

void start_motion_bank_load(int slot, int motion_key_index) {
  free_motion_bank(slot);
  const std::uint32_t file =
      motion_key_index >= 0 && motion_key_index < kNoExtraMotionKey ? motion_key(motion_key_index) : 0;
  set_motion_bank_file(slot, file);
  load_motion_bank(slot);
}
int motion_bank_slot_loaded(int slot) { return motion_bank_loaded(slot) || motion_bank_given_up(slot) ? 1 : 0; }
void load_extra_motion_bank(int key) {
  // The range test comes before the narrowing to eight bits; a key of 256 would otherwise be
  // stored as key 0.
  g_motion_banks.extra_key = key >= 0 && key < kNoExtraMotionKey ? static_cast<std::uint8_t>(key) : kNoExtraMotionKey;
  start_motion_bank_load(kExtraMotionBankSlot, key);
}
bool extra_motion_bank_ready() { return motion_bank_slot_loaded(kExtraMotionBankSlot) != 0; }
int extra_motion_key() { return g_motion_banks.extra_key; }
void reset_extra_motion_bank() {
  reset_motion_bank_slot(kExtraMotionBankSlot);
  g_motion_banks.extra_key = kNoExtraMotionKey;
}

void set_model_detail_level(std::uint8_t id, int level, int locked) {
  const MatchPlayer& p = g_match_players.slots[id % kMatchPlayerSlots];
  CharacterModel* m = p.motion_slot < kPlayerModels ? charmodel_of(p.motion_slot) : nullptr;
  charmodel_apply_lod(m, level);
  charmodel_set_lod_lock(m, locked);
}
