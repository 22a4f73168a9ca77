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
// progress of 1.0, when no blend is active). A model of one node set
// plays the current motion alone.
void pose_model_from_motions(CharacterModel* model, const MotionRecord* current, float frame, bool mirror,
                             const MotionRecord* previous, float previous_frame, bool previous_mirror,
                             float progress);
void apply_player_model_params();
// A motion bank slot loaded by motion key: the slot is freed and the bank
// file of that key position is queued into it (a key with no file, or one
// the queue refuses, gives the load up at once). The slot counts as loaded
// once it holds the bank or its load has been given up, so a caller never
// waits for a bank that cannot come and goes on without it.
void start_motion_bank_load(int slot, int motion_key);
int motion_bank_slot_loaded(int slot);
// The level of detail of a figure's model, and whether it is held there
// (a held level is not chosen again by distance).
void set_model_detail_level(std::uint8_t id, int level, int locked);

// The extra motion bank slot: the motion set a restart taker or a scene
// needs (motion keys 84..105 for the takers, 160 none loaded).
inline constexpr int kExtraMotionBankSlot = 4;
inline constexpr std::uint8_t kNoExtraMotionKey = 160;
// Frees the extra slot and starts loading the bank of that key into it.
void load_extra_motion_bank(int key);
// True when the extra slot holds its data, or its load has been given up.
bool extra_motion_bank_ready();
// The key of the bank in the extra slot, kNoExtraMotionKey for none.
int extra_motion_key();
// The extra slot back to holding no set, without freeing (tests: a new
// match world, whose first restart loads its own set).
void reset_extra_motion_bank();
