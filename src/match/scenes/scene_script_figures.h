// Scene-script figures: figures of a scene that are not among the 23 match
// figures (a substitute walking on, officials, onlookers), each a character
// model driven by a motion clock of its own, with a scripted sway of its
// heading and a walk whose step comes from the motion's per-frame travel
// data. The sway and the step scale are chosen by the motion bank in slot 5
// (its index in the motion key table) and the motion played.
#pragma once

#include <cstdint>

#include "match/motion/motion_table.h"

struct CharacterModel;

inline constexpr int kSceneScriptFigures = 4;
// The character model list index of entry 0; entry n uses this + n.
inline constexpr int kSceneScriptModelBase = 24;

struct SceneScriptFigure {
  CharacterModel* model = nullptr;
  std::uint8_t open = 0;
  std::int32_t step_length = 0;
  std::int32_t step_scale = 0;  // 0, 1280, 1536 or 1792
  MotionId motion = 0;
  std::uint8_t mirror = 0;
  std::uint16_t heading = 0;
  std::uint16_t step_direction = 0;
  float rate = 0.0f;  // frames advanced per logic frame
  float x = 0.0f, z = 0.0f;
  float step_x = 0.0f, step_z = 0.0f;
  float frame = 0.0f;
};

// Lifetime: the scenes open and close entries; reset for tests.
struct SceneScriptFigureTable {
  SceneScriptFigure entries[kSceneScriptFigures];
};
extern SceneScriptFigureTable g_scene_script_figures;
void reset_scene_script_figures();

// Clears entry n and opens it on character model n + 24.
void open_scene_script(int n);
void close_scene_script(int n);
// Entry n, null outside 0..3.
SceneScriptFigure* situation_script_entry(int n);
void init_scene_script(SceneScriptFigure* entry, MotionId motion, float start_frame);
void set_scene_script_mirror(SceneScriptFigure* entry, int value);
// One frame: the clock, the sway, the step; the model follows.
void step_scene_script(SceneScriptFigure* entry);
// The entry's model to its place and heading, posed at its frame.
void place_scene_script_model(SceneScriptFigure* entry);
int scene_script_at_frame(const SceneScriptFigure* entry, int n);
int scene_script_finished(const SceneScriptFigure* entry);

// Switches sub-part `part` of a character model on in every level of
// detail or off in all of them (a card or notebook in a hand, a flag).
void model_set_part_flags(CharacterModel* model, int part, int on);
