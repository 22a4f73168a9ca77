// Character-model calls the match frame makes each frame: figure poses,
// beside the model switches and character models it also uses; the breath
// effect it drives is graphics/data/breath.h.
#pragma once

#include <cstdint>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/breath.h"

struct MotionRecord;

// The pose of a figure's model from its motion player: the first node set
// plays the current motion at its frame; while a blend is active the second
// plays the motion blended from, and the first takes the blend of the two
// by the blend progress.
void pose_player_from_motion(std::uint8_t id);
// The same for a model and the two motions' records (previous null, or a
// progress of 1.0, when no blend is active).
void pose_model_from_motions(CharacterModel* model, const MotionRecord* current, float frame, bool mirror,
                             const MotionRecord* previous, float previous_frame, bool previous_mirror,
                             float progress);
void apply_player_model_params();
// Motion bank slots loaded by motion key, and the level of detail of a
// figure's model. Least behaviour so far: a load completes at once.
void start_motion_bank_load(int slot, int motion_key);
int motion_bank_slot_loaded(int slot);
void set_model_detail_level(std::uint8_t id, int level, int locked);

// The extra motion bank slot: the motion set a restart taker or a scene
// needs (motion keys 84..105 for the takers, 160 none loaded).
inline constexpr int kExtraMotionBankSlot = 4;
inline constexpr std::uint8_t kNoExtraMotionKey = 160;
// Frees the extra slot and starts loading the bank of that key into it.
void load_extra_motion_bank(int key);
// True when the extra slot holds its data.
bool extra_motion_bank_ready();
// The key of the bank in the extra slot, kNoExtraMotionKey for none.
int extra_motion_key();
