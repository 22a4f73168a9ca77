/*
 * Turns prop lists into model instances, places them in prop space, steps their clips and releases
 * them. Creation fills a slot with a hidden model and then runs the kind's set-up from the prop
 * table; placing or attaching shows the model and rebuilds the slot matrix that its part 0 reads.
 * A slot's place step tells the first placement from later ones, which decides when a clip starts.
 * The onlookers, kind-9 and kind-10 props share the main table, so their create functions release
 * all of it first. The loader's step and wait count are shared too, so one load must reach its end
 * before another begins.
 */
#include "match/scenes/scene_props.h"

#include <algorithm>
#include <cmath>

#include "core/game_time.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/view_params.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/scene_script_figures.h"
#include "platform/d3dx8.h"
#include "platform/math_constants.h"

ScenePropTable g_scene_props;

// The installed callbacks go as well, so set-ups and variants must be installed again before props
// that rely on them are made.
void reset_scene_props() { g_scene_props = ScenePropTable{}; }

// Only the position and the turn about y reach the instance. The whole placement stays in the
// record, from which run_kind_setup passes it on to the slot with all its rotations.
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
// A full turn is 65536 angle units, so 16384 becomes a quarter turn, pi / 2.
constexpr float kAngleToRadians = kTwoPi / 65536.0f;

// The slot's matrix: its base matrix turned by the non-zero rotations in
// the order x, z, y, at its position; the model's part 0 reads it.
void build_prop_matrix(ScenePropSlot* slot, float rx, float ry, float rz) {
  // Each call starts from the base matrix, so turns replace the earlier ones and do not add up.
  // The base comes first in the product, so its scale acts along the model's own axes.
  plat::D3DXMATRIX m = slot->base, turn;
  // The second entry is rz and the third ry, matching the axis chosen by the loop index; changing
  // the order here changes the resulting pose.
  const float angles[3] = {rx, rz, ry};
  for (int i = 0; i < 3; ++i) {
    const float a = wrap_prop_angle(angles[i]);
    if (a == 0.0f) continue;
    if (i == 0) plat::D3DXMatrixRotationX(&turn, a);
    if (i == 1) plat::D3DXMatrixRotationZ(&turn, a);
    if (i == 2) plat::D3DXMatrixRotationY(&turn, a);
    plat::D3DXMatrixMultiply(&m, &m, &turn);
  }
  // Written after the turns, so that the position itself is not rotated.
  m.m[3][0] = slot->position[0];
  m.m[3][1] = slot->position[1];
  m.m[3][2] = slot->position[2];
  slot->matrix = m;
  if (ModelInstance* model = slot->model) {
    for (int c = 0; c < 3; ++c) model->position[c] = slot->position[c];
    model->angles[1] = wrap_prop_angle(ry);
    // The part gets the address of the slot's own matrix, so the slot must stay where it is while
    // its model lives.
    set_part_slot_data(model, 0, &slot->matrix);
  }
}

// Kinds 8-10 have a set-up of their own in the prop table (the onlooker
// figures, the team props dressed in a side's colours, the placed props set
// at their placement); a set-up that builds the figure of a kind without a
// model hands it to the slot, and one that places the prop places the slot.
void run_kind_setup(ScenePropSlot* slot) {
  constexpr int kFirstSetUpKind = 8;
  if (slot->kind < kFirstSetUpKind || slot->kind >= kPropKindCount) return;
  if (!g_scene_props.entries[slot->kind].setup) return;
  SceneProp prop;
  prop.kind = slot->kind;
  // A prop without data hands its set-up eight zero bytes.
  if (slot->data) std::copy(slot->data, slot->data + kScenePropDataBytes, prop.data);
  prop.placement_number = slot->instance_number;
  prop.instance = slot->model;
  setup_scene_prop(&prop);
  // Once the slot holds the figure the set-up built, release_props_of_list destroys it with the
  // others. This must come before the placing below, which enables the slot's model.
  if (!slot->model) slot->model = prop.instance;
  if (prop.placed) place_scene_prop(slot, prop.placement, nullptr, nullptr);
}

constexpr int kAverageHeightCm = 183;

// What a prop follows of its figure.
struct PropFigureView {
  float x = 0, y = 0, z = 0;
  std::uint16_t facing = 0;
  float frame = 0, rate = 1.0f;
  bool visible = false;
  int height_cm = kAverageHeightCm;
  const ModelInstance* model = nullptr;
};

// Figures below 23 always give a view, even when hidden or without a model; from 23 on, figure 23
// is script entry 0, and false means there is no such entry. Script figures keep y 0 and the
// average height, since neither is read from their entry.
bool view_of_figure(int figure, PropFigureView& v) {
  constexpr int kMatchFigures = 23;
  if (figure < kMatchFigures) {
    const MatchPlayer& p = g_match_players.slots[figure % kMatchFigures];
    const MotionPlayer* mp = motion_player_of(p);
    const CharacterModel* cm = p.motion_slot < kPlayerModels ? charmodel_of(p.motion_slot) : nullptr;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.facing = p.facing;
    v.frame = mp ? mp->frame : 0.0f;
    v.rate = mp ? mp->rate : 1.0f;
    v.visible = cm && cm->visible && !cm->culled;
    v.model = cm ? cm->instance : nullptr;
    // A slot with id 0 keeps the average height, so it adds no height correction.
    if (p.id != 0) v.height_cm = model_height(&p);
    return true;
  }
  const SceneScriptFigure* e = situation_script_entry(figure - kMatchFigures);
  if (!e) return false;
  v.x = e->x;
  v.z = e->z;
  v.facing = e->heading;
  v.frame = e->frame;
  v.rate = e->rate;
  v.visible = e->open && e->model && e->model->visible && !e->model->culled;
  v.model = e->model ? e->model->instance : nullptr;
  return true;
}

// The prop's nodes take the figure's colour rows.
void take_figure_colours(ModelInstance* prop, const ModelInstance* figure, const std::int8_t* colour_map) {
  constexpr float kNoRowGrey = 0.125f;
  const std::size_t rows = figure ? figure->colour_table.size() / 4 : 0;
  const float alpha = rows ? figure->colour_table[3] : 1.0f;
  for (std::size_t i = 0; i + 3 < prop->colour_table.size(); i += 4) {
    const int row = colour_map ? colour_map[i / 4] : static_cast<int>(i / 4);
    float* out = &prop->colour_table[i];
    if (row >= 0 && static_cast<std::size_t>(row) < rows) {
      std::copy_n(&figure->colour_table[static_cast<std::size_t>(row) * 4], 4, out);
    } else {
      out[0] = out[1] = out[2] = kNoRowGrey;
      out[3] = alpha;
    }
  }
}

}  // namespace

// Works in turns: 3/2 pi is 0.75 of a turn, becomes -0.25 and returns -pi / 2. Exactly half a turn
// stays +pi, and -pi also comes out as +pi.
float wrap_prop_angle(float a) {
  float t = a / kTwoPi;
  t -= std::floor(t);
  if (t > 0.5f) t -= 1.0f;
  return t * kTwoPi;
}

void create_scene_prop(ScenePropSlot* slot, int model_slot, int kind, const std::uint8_t* data, const float* vector) {
  if (!slot) return;
  slot->kind = static_cast<std::uint8_t>(kind);
  slot->place_step = 0;
  slot->data = data;
  // The old model is dropped without being destroyed, so a slot in use must be released before it
  // is filled again.
  slot->model = nullptr;
  // A kind outside the table counts as having no model.
  const PropModel model = kind >= 0 && kind < kPropKindCount ? kPropKinds[kind] : PropModel::kNone;
  if (model != PropModel::kNone) {
    const float v[4] = {vector ? vector[0] : 1.0f, vector ? vector[1] : 1.0f, vector ? vector[2] : 1.0f,
                        vector ? vector[3] : 1.0f};
    ModelInstance* inst = create_model_instance(model_slot, 1, model == PropModel::kAnimated ? 1 : 2);
    // Without an instance the slot stays empty and the kind's set-up does not run.
    if (!inst) return;
    // The base holds nothing but the scale; build_prop_matrix adds the turns and the position.
    plat::D3DXMatrixScaling(&slot->base, v[0], v[1], v[2]);
    if (model == PropModel::kAnimated) {
      scene_model_build_nodes(inst, nullptr);
      for (std::size_t i = 0; i + 3 < inst->colour_table.size(); i += 4) {
        inst->colour_table[i] = v[0];
        inst->colour_table[i + 1] = v[1];
        inst->colour_table[i + 2] = v[2];
        inst->colour_table[i + 3] = v[0];
      }
    }
    // Hidden until placed, at the origin, unturned.
    inst->enabled = 0;
    for (float& p : inst->position) p = 0.0f;
    inst->position[3] = 1.0f;
    slot->model = inst;
    slot->position[0] = slot->position[1] = slot->position[2] = 0.0f;
    slot->position[3] = 1.0f;
  }
  // Last, because the set-up may place the prop, and the steps above would hide it again and put
  // it back at the origin.
  run_kind_setup(slot);
}

int create_scene_props(ScenePropSlot* slots, int capacity, const ScenePropListRow* list) {
  if (!slots || !list) return 0;
  int counts[kPropKindCount] = {};
  int n = 0;
  // The capacity is tested before the row is read, so a list without an end row is still fine if
  // it has at least `capacity` rows.
  for (; n < capacity && list[n].kind != 0; ++n) {
    const ScenePropListRow& row = list[n];
    // Numbers count separately for each kind: a list of kinds 9, 10, 9 gets 0, 0, 1. The number is
    // set before creation because the set-up receives it as its placement number.
    slots[n].instance_number = row.kind < kPropKindCount ? static_cast<std::uint8_t>(counts[row.kind]++) : 0;
    create_scene_prop(&slots[n], row.model_slot, row.kind, row.data, row.vector);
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
    // Back to 0, so that the next prop in this slot is enabled and starts its clip at its first
    // placement.
    slots[i].place_step = 0;
  }
}

void release_scene_props() { release_props_of_list(g_main_scene_props.slots, kMainScenePropSlots); }

int scene_prop_list_rows(const ScenePropListRow* list) {
  int n = 0;
  while (list && list[n].kind != 0) ++n;
  return n;
}

// With the queue idle at once a load takes four calls: release and request, wait, create, finish.
// A missing file takes two, as step 0 jumps straight to step 3.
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
    // The count rises only on calls that find the queue busy; the 240th of these goes on to the
    // next step.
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
    // Going back to step 0 lets the next call start a new load.
    default:
      t.load_step = 0;
      return 1;
  }
}

int load_scene_props(ScenePropSlot* slots, int capacity, const ScenePropSet& set) {
  return load_scene_props_step(slots, capacity, set, true);
}

// The number of slots to release comes from the set's list, so this must be the set they were made
// from. The models go before the resource slots.
void unload_scene_props(ScenePropSlot* slots, const ScenePropSet& set) {
  release_props_of_list(slots, scene_prop_list_rows(set.list));
  release_resource_slots_0_1();
  release_resource_slots_2_3();
}

void place_scene_prop(ScenePropSlot* slot, const float placement[8], const ScenePropFigure* figure, const float* parent) {
  if (!slot || !placement) return;
  // Only the first placement enables the model; a prop hidden later stays hidden when it is placed
  // again.
  if (slot->place_step == 0 && slot->model) slot->model->enabled = 1;
  slot->place_step = 1;
  float x = placement[0], y = placement[1], z = placement[2], ry = placement[5];
  // A parent takes precedence over a figure. Its yaw is added to the prop's, but the offset is
  // added as it stands, not turned by that yaw.
  if (parent) {
    ry = wrap_prop_angle(ry + parent[5]);
    x += parent[0];
    y += parent[1];
    z += parent[2];
  } else if (figure) {
    // A facing of 49152 is 3/2 pi; with the added quarter turn it makes a full turn, so ry is
    // unchanged. A facing of 16384 turns the prop by half a turn.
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

// The slot keeps its position; the three angles replace the earlier rotation.
void turn_scene_prop(ScenePropSlot* slot, float rx, float ry, float rz) {
  if (slot) build_prop_matrix(slot, rx, ry, rz);
}

void attach_prop_to_figure(ScenePropSlot* slot, int clip, int figure, const std::int8_t* colour_map,
                           const float* offset, float yaw, int end_mode) {
  if (!slot || !slot->model) return;
  ModelInstance* model = slot->model;
  float ry = yaw, pos[3] = {0.0f, 0.0f, 0.0f};
  float t = 0.0f, rate = 1.0f;
  PropFigureView v;
  const bool has_figure = figure != kNoPropFigure && view_of_figure(figure, v);
  // Leaving before the place step is set means the clip still starts on the first call that finds
  // the figure shown.
  if (figure != kNoPropFigure && !has_figure) {
    model->enabled = 0;
    return;
  }
  if (!offset) {
    if (has_figure) {
      ry = wrap_prop_angle(yaw - (static_cast<float>(v.facing) * kAngleToRadians + kHalfPi));
      pos[0] = -kPropSpace * v.x;
      pos[1] = kPropSpace * v.y;
      pos[2] = kPropSpace * v.z;
    }
  } else {
    constexpr float kHeightUnits = -2.56f;
    ry = wrap_prop_angle(yaw + offset[5]);
    for (int c = 0; c < 3; ++c) pos[c] += offset[c];
    // Only the difference from 183 cm counts: a figure of 193 cm gives 10 * -2.56 * 0.2 = -5.12 on
    // y.
    if (has_figure) pos[1] += static_cast<float>(v.height_cm - kAverageHeightCm) * kHeightUnits * kPropSpace;
  }
  if (has_figure) {
    t = v.frame;
    rate = v.rate;
    if (!v.visible) {
      model->enabled = 0;
      return;
    }
  }
  for (int c = 0; c < 3; ++c) slot->position[c] = pos[c];
  slot->position[3] = 1.0f;
  build_prop_matrix(slot, 0.0f, ry, 0.0f);
  model->enabled = 1;
  // First call that shows the prop: the clip starts at the figure's frame and is not advanced yet.
  // Rate and colours are taken only here, so later changes to them on the figure do not reach the
  // prop.
  if (slot->place_step == 0) {
    if (clip != kNoPropClip) scene_model_start_slot_clip(model, clip, t);
    if (!offset && has_figure) {
      scene_model_set_rate(model, frames_to_seconds(rate));
      take_figure_colours(model, v.model, colour_map);
    }
    slot->place_step = 1;
    return;
  }
  // The clip follows the figure's motion frame.
  if (t != 0.0f) scene_model_set_clip_time(model, frames_to_seconds(t) - scene_model_clip_rate(model));
  // The time set above lies one clip rate before the figure's frame, leaving room for this
  // advance. Without a figure, or at frame 0, the time is not set and the clip simply runs on.
  if (clip != kNoPropClip) anim_clip_advance(model, end_mode);
}

int prop_clip_step(ScenePropSlot* slot, int loops, int end_frame, int loop_frame) {
  if (!slot || !slot->model) return 0;
  const MotionRecord* r = motion_record(slot->motion);
  // The motion record keeps its window in half frames' count, so a stored 70 means frame 140.
  if (end_frame < 0) end_frame = 2 * record_window_end_half(r);
  if (loop_frame < 0) loop_frame = 2 * record_window_start_half(r);
  ModelInstance* model = slot->model;
  const bool finished = scene_model_clip_done(model) != 0;
  const bool through =
      finished || (end_frame != 0 && scene_model_clip_at(model, frames_to_seconds(static_cast<float>(end_frame))));
  if (!through) return 0;
  // Counting before the comparison is what makes `loops` 0 endless, as the count is then at least
  // 1. With 3, the first two passes go back to the loop frame and the third returns 1.
  slot->loops += 1;
  if (slot->loops != loops) {
    scene_model_set_clip_time(model, frames_to_seconds(static_cast<float>(loop_frame)));
    return 0;
  }
  slot->loops = 0;
  return 1;
}

void place_prop_rows() {
  constexpr float kRowStep = 88.0f;
  constexpr int kRowLength = kPropRowProps / 2;
  constexpr int kLoopClip = 1;
  for (int i = 0; i < kRowLength; ++i) {
    const float fi = static_cast<float>(i);
    // The front row takes slots 0..3 at x 0, 88, 176 and 264. The back row takes slots 4..7 at the
    // same x, lower in y and further along -z.
    const float front[8] = {kRowStep * fi, 2000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const float back[8] = {kRowStep * fi, 1900.0f, -150.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    attach_prop_to_figure(&g_main_scene_props.slots[i], i % kRowLength, kNoPropFigure, nullptr, front, 0.0f,
                          kLoopClip);
    // The clip number is shifted by one, giving the back row clips 1, 2, 3, 0, so a prop and the
    // one behind it play different clips.
    attach_prop_to_figure(&g_main_scene_props.slots[kRowLength + i], (i + 1) % kRowLength, kNoPropFigure, nullptr,
                          back, 0.0f, kLoopClip);
  }
}

namespace {

constexpr int kOnlookerKind = 8;
constexpr int kOnlookerDataBase = 17;
// Each onlooker's data: its first byte 17 + i.
constexpr std::uint8_t kOnlookerData[kOnlookers][kScenePropDataBytes] = {
    {kOnlookerDataBase}, {kOnlookerDataBase + 1}, {kOnlookerDataBase + 2}, {kOnlookerDataBase + 3},
    {kOnlookerDataBase + 4}};
constexpr std::uint16_t kOnlookerMotions[kOnlookers] = {1213, 1284, 1216, 1322, 1214};
// The motion that loops a window of its own, and that window.
constexpr std::uint16_t kShortLoopMotion = 1284;
constexpr int kShortLoopEnd = 140, kShortLoopStart = 20;
// Where each stands: across the view (a, in 40-unit steps) and back from
// the front row (b).
constexpr float kOnlookerAcross[kOnlookers] = {0.75f, -0.2f, -1.0f, 0.5f, 0.9f};
constexpr float kOnlookerBack[kOnlookers] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f};

ScenePropSlot* onlooker_slots() { return &g_main_scene_props.slots[kFirstOnlookerSlot]; }

}  // namespace

void create_onlookers() {
  release_scene_props();
  ScenePropSlot* slots = onlooker_slots();
  for (int i = 0; i < kOnlookers; ++i) {
    slots[i].instance_number = static_cast<std::uint8_t>(i);
    // Kind 8 has no model of its own, so the slot stays empty unless the kind's set-up supplies a
    // figure.
    create_scene_prop(&slots[i], 0, kOnlookerKind, kOnlookerData[i], nullptr);
  }
  place_onlookers();
}

void place_onlookers() {
  ScenePropSlot* slots = onlooker_slots();
  // Slot 15 stands for the whole crowd: while it is empty nothing is placed and no random numbers
  // are drawn.
  if (!slots[0].model) return;
  // The crowd stands 800 units along the view from the eye, its rows
  // across the view along whichever pitch axis lies nearer across it.
  constexpr float kAhead = 800.0f, kLift = 500.0f, kRowLift = 120.0f, kRowBack = 160.0f, kAcrossStep = 40.0f;
  const plat::D3DXVECTOR4 eye = get_camera_eye();
  const plat::D3DXVECTOR4 u = get_view_direction();
  // The larger horizontal part of the view direction decides: looking mostly along z puts the rows
  // along x, otherwise they run along z.
  const bool across_x = std::fabs(u.x) <= std::fabs(u.z);
  // The yaw snaps to one of four quarter turns. A view with x 0.6 and z -0.8 counts as looking
  // along -z and gives pi.
  const float yaw = across_x ? (u.z > 0.0f ? 0.0f : kPi) : (u.x <= 0.0f ? kHalfPi : -kHalfPi);
  // Pitch to prop space: x changes sign and all three parts are scaled by 0.2.
  const float base[3] = {-(eye.x + kAhead * u.x) * kPropSpace, (kLift + eye.y + kAhead * u.y) * kPropSpace,
                         (eye.z + kAhead * u.z) * kPropSpace};
  // The step for one whole row, of which each onlooker takes his share. Looking level along +z it
  // is 160 in z and 120 * 0.2 = 24 in y; x is negated as in the base point.
  const float back[3] = {-kRowBack * u.x, (kRowLift + kAhead * u.y) * kPropSpace, kRowBack * u.z};
  for (int i = 0; i < kOnlookers; ++i) {
    float placement[8] = {};
    for (int c = 0; c < 3; ++c) placement[c] = base[c] + kOnlookerBack[i] * back[c];
    // For example 0.75 * 40 = 30 prop units to one side of the middle.
    const float across = kOnlookerAcross[i] * kAcrossStep;
    if (across_x)
      placement[0] -= across;
    else
      placement[2] += across;
    placement[5] = yaw;
    // The draws are made for every onlooker, shown or not, in this order.
    const std::uint16_t motion = kOnlookerMotions[match_random_below(kOnlookers)];
    const int ratio = 1000 + match_random_below(3000);
    ScenePropSlot& slot = slots[i];
    // Skipped only after both draws, so a missing figure does not shift the random numbers of
    // those that follow.
    if (!slot.model) continue;
    place_scene_prop(&slot, placement, nullptr, nullptr);
    // place_scene_prop enables a model only at its first placement; this shows the figure again on
    // later ones.
    slot.model->enabled = 1;
    scene_model_start_motion(slot.model, motion, static_cast<float>(frame_at_ratio(motion, ratio, false)));
    // prop_clip_step looks up the loop window by this motion, so it must match the motion just
    // started.
    slot.motion = motion;
    slot.loops = 0;
  }
}

void step_onlookers() {
  constexpr int kHoldEnd = 0, kForEver = 0;
  ScenePropSlot* slots = onlooker_slots();
  for (int i = 0; i < kOnlookers; ++i) {
    ScenePropSlot& slot = slots[i];
    if (!slot.model) continue;
    // The clip advances before its loop test, so a clip that reaches the end frame goes back
    // within the same step.
    anim_clip_advance(slot.model, kHoldEnd);
    if (slot.motion == kShortLoopMotion)
      prop_clip_step(&slot, kForEver, kShortLoopEnd, kShortLoopStart);
    else
      prop_clip_step(&slot, kForEver);
  }
}

void create_kind9_props(const std::uint8_t* data) {
  constexpr int kKind = 9;
  release_scene_props();
  // The extra row stays at kind 0 and ends the list.
  ScenePropListRow rows[kKind9Props + 1] = {};
  for (int i = 0; i < kKind9Props; ++i) rows[i] = {0, kKind, data, {1.0f, 1.0f, 1.0f, 1.0f}};
  create_main_scene_props(rows);
}

// Each slot keeps the data pointer, and turn_props_to_figures reads it later, so the bytes must
// outlive the props.
void create_kind10_props(const std::uint8_t* data) {
  constexpr int kKind = 10;
  constexpr std::uint8_t kModelSlots[kKind10Props] = {0, 1, 0, 1, 1, 0, 1, 0, 1, 1};
  constexpr float kSize = 0.390625f;
  release_scene_props();
  ScenePropListRow rows[kKind10Props + 1] = {};
  for (int i = 0; i < kKind10Props; ++i) rows[i] = {kModelSlots[i], kKind, data, {kSize, kSize, kSize, 1.0f}};
  create_main_scene_props(rows);
}

void turn_props_to_figures() {
  constexpr int kDefaultFigure = 1;
  constexpr float kToPitch = 5.0f;
  for (int i = 0; i < kKind10Props; ++i) {
    ScenePropSlot& slot = g_main_scene_props.slots[i];
    if (!slot.model) continue;
    const std::uint8_t id = slot.data ? slot.data[1] : kNoPlayer;
    // A prop without data, or whose byte 1 is not a player id, turns to figure 1.
    const MatchPlayer& f = g_match_players.slots[player_slot(is_player_id(id) ? id : kDefaultFigure)];
    // Undoes the prop space scaling: a slot at x -100 lies at pitch x 500.
    const std::uint16_t a = angle_to_point(-kToPitch * slot.position[0], kToPitch * slot.position[2], f.x, f.z);
    // The yaw is pi / 2 minus the bearing, so a bearing of 16384 gives 0. The half turn about z is
    // applied before the yaw and is passed each time because turning replaces all three angles.
    turn_scene_prop(&slot, 0.0f, -(static_cast<float>(a) * kAngleToRadians - kHalfPi), kPi);
  }
}

void load_scene_model_file(int scene_file_index) { load_scene_file_variant_into(scene_file_index, 0, nullptr); }

void load_scene_file_variant_into(int n, int resource_slot, const std::uint8_t* data) {
  constexpr int kPlacedPropFile = 38, kTeamPropFileA = 62, kTeamPropFileB = 89;
  if (n == kPlacedPropFile || n == kTeamPropFileA || n == kTeamPropFileB) {
    // The table is indexed here by the file number, not by a prop kind, so the variant callbacks
    // for these files must be installed at entries 38, 62 and 89.
    const ScenePropEntry& e = g_scene_props.entries[n];
    if (e.variant) n += e.variant(data);
  }
  // When the table has no file for the index nothing is requested, and the resource slot is left
  // as it was.
  if (const FileId file = scene_file_id(n)) resource_slot_load(file, resource_slot);
}

void load_scene_file_variant(int scene_file_index, const std::uint8_t* data) {
  load_scene_file_variant_into(scene_file_index, 0, data);
}

void copy_prop_model_setting(ModelInstance* prop, const ModelInstance* figure) {
  if (prop && figure) prop->light_set = figure->light_set;
}

// The refusals common to all kinds come before the switch, so a refused scene draws no random
// number.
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
    // 0x2000 is 45 degrees. On the +x half the facing is not tested.
    case 2: return f.x >= 0.0f || angle_distance(r.facing, f.wanted_angle) <= 0x2000;
    case 0: {
      const MotionPlayer* mp = motion_player_of(f);
      const std::uint16_t m = mp ? mp->motion_id : 0;
      // In these five motions chance decides in place of the facing; only here does this function
      // use up a draw from the match random stream.
      if (m == 1061 || m == 1070 || m == 1080 || m == 1443 || m == 1444) return match_random_below(100) > 30;
      // The referee's facing is first turned back by about 123 degrees, the cast wrapping below
      // zero (facing 0 becomes 43150); the result may lie up to 90 degrees from the wanted angle.
      return angle_distance(static_cast<std::uint16_t>(r.facing - 22386), f.wanted_angle) <= 0x4000;
    }
    default: return false;
  }
}
