// Breath effect: in very cold weather every figure breathes out five small
// puffs when its face opens the mouth. One BreathRecord per figure is
// spawned and aged by breath_step and drawn by breath_draw as projected
// screen sprites; a record lives 161 frames of the breath clock.
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

struct MotionRecord;

constexpr int kBreathSlots = 23;
constexpr int kBreathPuffs = 5;
constexpr std::uint32_t kBreathTexture = 9970;

// Render-space points and vectors are 4 floats. 192 bytes, from the heap of
// the current memory area.
struct BreathRecord {
  float spawn_time = 0.0f;
  float release_age = 0.0f;
  std::uint32_t unused[2] = {0, 0};
  float spawn_point[4] = {};
  float release_point[4] = {};
  float anchor[4] = {};
  float emitter[4] = {};
  float velocities[kBreathPuffs][4] = {};
  float angles[kBreathPuffs] = {};
  std::uint8_t spare[12] = {};
};
static_assert(sizeof(BreathRecord) == 192);

// What the effect reads of one figure: its motion player, its character
// model and instance, the face shape words of the instance's first morph
// mesh, and node matrix 16 (the head) of the current body part times the
// instance's world matrix.
struct BreathFigure {
  bool motion_active = false;
  bool model_built = false;  // character model state 2
  bool has_morphs = false;   // the instance's morph array is set
  bool culled = false;
  int lod = 0;
  const MotionRecord* motion = nullptr;
  float face[4] = {};
  plat::D3DXMATRIX head;
};
// False when the slot has no figure to read.
using BreathFigureSource = bool (*)(int slot, BreathFigure* out);

// The effect's records. Reset: breath_free_all (when the match camera starts
// or is reset); the clock is set every drawn frame.
struct BreathState {
  float clock = 0.0f;
  BreathRecord* records[kBreathSlots] = {};  // per figure slot, null when none
  BreathFigureSource figure_source = nullptr;
};
extern BreathState g_breath;

void set_breath_clock(float t);
void breath_step();
void breath_draw();
void breath_free_all();
void breath_spawn(int slot, const BreathFigure& figure);
void breath_update(int slot, const BreathFigure& figure);

// One puff of a record at the current clock: its alpha byte, size, position
// and angle; false when it is not drawn.
struct BreathPuff {
  std::uint8_t alpha = 0;
  float size = 0.0f;
  float position[3] = {};
  float angle = 0.0f;
};
bool breath_puff(const BreathRecord& record, int k, float clock, BreathPuff* out);

// The figure of a slot. Character models are not built yet, so no figure
// has a built model and none breathes; tests install their own source.
bool breath_figure(int slot, BreathFigure* out);
void set_breath_figure_source(BreathFigureSource source);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_breath_state();
