// Shape animations: the face and paired-shape morphs of a character model
// driven by shape-channel clips chosen from the current motion or from the
// face-animation tables.
//
// A face-animation table row: u16 kind word, then three u16 offsets from the
// row start of channel clips (the first clip, then the two paired clips;
// 0 none). A motion record's shape block holds the same three u16 offsets
// from the block start.
//
// Modes (CharacterModel::anim_mode): 0 choose a new face animation, 1 the
// clips of the current motion, 2 the clips of motion anim_a, 3 rows anim_a
// and anim_b of the first and third tables, 4 a chosen face animation played
// by anim_frame.
#pragma once

#include <cstdint>

#include "graphics/characters/character_model.h"

struct MotionRecord;

// The random stream of the face-animation choice (kept apart from the match
// stream so drawing never changes the match). Reset: reset_shape_anims
// (tests; it lives for the whole run).
struct ShapeAnimState {
  std::uint32_t random = 1;
};
extern ShapeAnimState g_shape_anims;
void reset_shape_anims();

// Binds the three morph channels; true when the frame is at or past the
// length of all three clips.
bool charmodel_set_shape_anims(CharacterModel* model, const MotionRecord* motion, int frame, bool mirrored);
// The per-frame step for a model whose instance has morphs.
void update_shape_anims(CharacterModel* model, const MotionRecord* motion, int frame, bool mirrored);
