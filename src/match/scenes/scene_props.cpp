#include "match/scenes/scene_props.h"

#include <algorithm>

#include "graphics/characters/model_instance.h"

ScenePropTable g_scene_props;

void reset_scene_props() { g_scene_props = ScenePropTable{}; }

void place_prop(SceneProp* prop, const float placement[8], int, int) {
  if (!prop || !placement) return;
  std::copy(placement, placement + 8, prop->placement);
  prop->placed = 1;
  if (ModelInstance* inst = prop->instance) {
    for (int c = 0; c < 3; ++c) inst->position[c] = placement[c];
    inst->angles[1] = placement[5];
  }
}

int scene_prop_variant(const SceneProp* prop) {
  if (!prop || prop->kind >= kScenePropKinds) return 0;
  const ScenePropEntry& e = g_scene_props.entries[prop->kind];
  return e.variant ? e.variant(prop->data) : 0;
}

void setup_scene_prop(SceneProp* prop) {
  if (!prop || prop->kind >= kScenePropKinds) return;
  const ScenePropEntry& e = g_scene_props.entries[prop->kind];
  if (e.setup) e.setup(prop, prop->data);
}
