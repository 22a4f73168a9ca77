#include "match/scenes/scene_props.h"

#include <algorithm>
#include <cmath>

#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/model_instance.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/scenes/foul_situation.h"
#include "platform/d3dx8.h"
#include "platform/math_constants.h"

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

// --- the main scene prop table ---

MainScenePropTable g_main_scene_props;

void reset_main_scene_props() { g_main_scene_props = MainScenePropTable{}; }

namespace {

// The model of each prop kind: animated (a node model), plain (a mesh), or
// none (kind 0 and the onlookers of kind 8).
enum class PropModel : std::uint8_t { kNone, kAnimated, kPlain };
constexpr PropModel kPropKinds[kPropKindCount] = {
    PropModel::kNone,     PropModel::kAnimated, PropModel::kPlain,    PropModel::kAnimated,
    PropModel::kAnimated, PropModel::kAnimated, PropModel::kAnimated, PropModel::kAnimated,
    PropModel::kNone,     PropModel::kAnimated, PropModel::kPlain};
constexpr float kPropSpace = 0.2f;
constexpr float kAngleToRadians = kTwoPi / 65536.0f;

// The slot's matrix: its base matrix turned by the non-zero rotations in
// the order x, z, y, at its position; the model's part 0 reads it.
void build_prop_matrix(ScenePropSlot* slot, float rx, float ry, float rz) {
  plat::D3DXMATRIX m = slot->base, turn;
  const float angles[3] = {rx, rz, ry};
  for (int i = 0; i < 3; ++i) {
    const float a = wrap_prop_angle(angles[i]);
    if (a == 0.0f) continue;
    if (i == 0) plat::D3DXMatrixRotationX(&turn, a);
    if (i == 1) plat::D3DXMatrixRotationZ(&turn, a);
    if (i == 2) plat::D3DXMatrixRotationY(&turn, a);
    plat::D3DXMatrixMultiply(&m, &m, &turn);
  }
  m.m[3][0] = slot->position[0];
  m.m[3][1] = slot->position[1];
  m.m[3][2] = slot->position[2];
  slot->matrix = m;
  if (ModelInstance* model = slot->model) {
    for (int c = 0; c < 3; ++c) model->position[c] = slot->position[c];
    model->angles[1] = wrap_prop_angle(ry);
    set_part_slot_data(model, 0, &slot->matrix);
  }
}

}  // namespace

float wrap_prop_angle(float a) {
  float t = a / kTwoPi;
  t -= std::floor(t);
  if (t > 0.5f) t -= 1.0f;
  return t * kTwoPi;
}

void create_scene_prop(ScenePropSlot* slot, int model_slot, int kind, const void* data, const float* vector) {
  if (!slot) return;
  slot->kind = static_cast<std::uint8_t>(kind);
  slot->place_step = 0;
  slot->data = data;
  slot->model = nullptr;
  const PropModel model = kind >= 0 && kind < kPropKindCount ? kPropKinds[kind] : PropModel::kNone;
  if (model == PropModel::kNone) return;
  const float v[4] = {vector ? vector[0] : 1.0f, vector ? vector[1] : 1.0f, vector ? vector[2] : 1.0f,
                      vector ? vector[3] : 1.0f};
  ModelInstance* inst = create_model_instance(model_slot, 1, model == PropModel::kAnimated ? 1 : 2);
  if (!inst) return;
  plat::D3DXMatrixScaling(&slot->base, v[0], v[1], v[2]);
  if (model == PropModel::kAnimated)
    for (std::size_t i = 0; i + 3 < inst->colour_table.size(); i += 4) {
      inst->colour_table[i] = v[0];
      inst->colour_table[i + 1] = v[1];
      inst->colour_table[i + 2] = v[2];
      inst->colour_table[i + 3] = v[0];
    }
  // Hidden until placed, at the origin, unturned.
  inst->enabled = 0;
  for (float& p : inst->position) p = 0.0f;
  inst->position[3] = 1.0f;
  slot->model = inst;
  slot->position[0] = slot->position[1] = slot->position[2] = 0.0f;
  slot->position[3] = 1.0f;
}

int create_scene_props(ScenePropSlot* slots, int capacity, const ScenePropListRow* list) {
  if (!slots || !list) return 0;
  int counts[kPropKindCount] = {};
  int n = 0;
  for (; n < capacity && list[n].kind != 0; ++n) {
    const ScenePropListRow& row = list[n];
    create_scene_prop(&slots[n], row.model_slot, row.kind, row.data, row.vector);
    if (row.kind < kPropKindCount) slots[n].instance_number = static_cast<std::uint8_t>(counts[row.kind]++);
  }
  return n;
}

int create_main_scene_props(const ScenePropListRow* list) {
  return create_scene_props(g_main_scene_props.slots, kMainScenePropSlots, list);
}

void release_props_of_list(ScenePropSlot* slots, int rows) {
  if (!slots) return;
  for (int i = 0; i < rows; ++i) {
    if (slots[i].model) scene_model_destroy(slots[i].model);
    slots[i].model = nullptr;
    slots[i].place_step = 0;
  }
}

void release_scene_props() { release_props_of_list(g_main_scene_props.slots, kMainScenePropSlots); }

int scene_prop_list_rows(const ScenePropListRow* list) {
  int n = 0;
  while (list && list[n].kind != 0) ++n;
  return n;
}

int load_scene_props_step(ScenePropSlot* slots, int capacity, const ScenePropSet& set, bool release_both) {
  MainScenePropTable& t = g_main_scene_props;
  switch (t.load_step) {
    case 0:
      release_resource_slots_0_1();
      if (release_both) release_resource_slots_2_3();
      t.load_wait = 0;
      // A set whose file the data has not got makes no props.
      if (const FileId file = scene_file_id(set.scene_file_index)) {
        resource_slot_load(file, 0);
        t.load_step = 1;
      } else {
        t.load_step = 3;
      }
      return 0;
    case 1:
      // A read that never finishes is given up: the props that cannot be
      // made stay empty and the scene goes on without them.
      if (!loads_idle() && ++t.load_wait < kScenePropLoadWaitFrames) return 0;
      t.load_wait = 0;
      t.load_step = 2;
      return 0;
    case 2:
      create_scene_props(slots, capacity, set.list);
      t.load_step = 3;
      return 0;
    default:
      t.load_step = 0;
      return 1;
  }
}

int load_scene_props(ScenePropSlot* slots, int capacity, const ScenePropSet& set) {
  return load_scene_props_step(slots, capacity, set, true);
}

void unload_scene_props(ScenePropSlot* slots, const ScenePropSet& set) {
  release_props_of_list(slots, scene_prop_list_rows(set.list));
  release_resource_slots_0_1();
  release_resource_slots_2_3();
}

void place_scene_prop(ScenePropSlot* slot, const float placement[8], const ScenePropFigure* figure, const float* parent) {
  if (!slot || !placement) return;
  if (slot->place_step == 0 && slot->model) slot->model->enabled = 1;
  slot->place_step = 1;
  float x = placement[0], y = placement[1], z = placement[2], ry = placement[5];
  if (parent) {
    ry = wrap_prop_angle(ry + parent[5]);
    x += parent[0];
    y += parent[1];
    z += parent[2];
  } else if (figure) {
    ry = wrap_prop_angle(ry - (static_cast<float>(figure->facing) * kAngleToRadians + kHalfPi));
    x -= kPropSpace * figure->x;
    y += kPropSpace * figure->y;
    z += kPropSpace * figure->z;
  }
  slot->position[0] = x;
  slot->position[1] = y;
  slot->position[2] = z;
  slot->position[3] = 1.0f;
  build_prop_matrix(slot, placement[4], ry, placement[6]);
}

void turn_scene_prop(ScenePropSlot* slot, float rx, float ry, float rz) {
  if (slot) build_prop_matrix(slot, rx, ry, rz);
}

void attach_prop_at(ScenePropSlot* slot, int clip, const float offset[4], float yaw, int end_mode) {
  if (!slot || !slot->model) return;
  for (int c = 0; c < 3; ++c) slot->position[c] = offset[c];
  slot->position[3] = 1.0f;
  build_prop_matrix(slot, 0.0f, wrap_prop_angle(yaw), 0.0f);
  if (slot->place_step == 0) {
    slot->model->enabled = 1;
    if (clip != 255) scene_model_start_slot_clip(slot->model, clip, 0.0f);
    slot->place_step = 1;
    return;
  }
  if (clip != 255) anim_clip_advance(slot->model, end_mode);
}

void place_prop_rows() {
  constexpr float kRowStep = 88.0f;
  constexpr int kRowLength = kPropRowProps / 2;
  constexpr int kLoopClip = 1;
  for (int i = 0; i < kRowLength; ++i) {
    const float fi = static_cast<float>(i);
    const float front[4] = {kRowStep * fi, 2000.0f, 0.0f, 0.0f};
    const float back[4] = {kRowStep * fi, 1900.0f, -150.0f, 0.0f};
    attach_prop_at(&g_main_scene_props.slots[i], i % kRowLength, front, 0.0f, kLoopClip);
    attach_prop_at(&g_main_scene_props.slots[kRowLength + i], (i + 1) % kRowLength, back, 0.0f, kLoopClip);
  }
}

bool focus_scene_allowed(int kind) {
  const std::uint8_t id = g_match_flow.restart_taker;
  const MatchPlayer& f = g_match_players.slots[player_slot(is_player_id(id) ? id : 1)];
  const MatchPlayer& r = g_match_players.slots[0];
  constexpr float kFarX = 11417.0f, kFarZ = 6681.0f;
  if (std::fabs(f.x) >= kFarX || std::fabs(f.z) >= kFarZ) return false;
  if (g_match_players.state.injury_pending) return false;
  const StoppageScene& s = g_stoppage_scene;
  if ((s.flags & stoppage_flag::kWalkAway) || (s.flags2 & stoppage_flag2::kBallPart)) return false;
  switch (kind) {
    case 1: return true;
    case 2: return f.x >= 0.0f || angle_distance(r.facing, f.wanted_angle) <= 0x2000;
    case 0: {
      const MotionPlayer* mp = motion_player_of(f);
      const std::uint16_t m = mp ? mp->motion_id : 0;
      if (m == 1061 || m == 1070 || m == 1080 || m == 1443 || m == 1444) return match_random_below(100) > 30;
      return angle_distance(static_cast<std::uint16_t>(r.facing - 22386), f.wanted_angle) <= 0x4000;
    }
    default: return false;
  }
}
