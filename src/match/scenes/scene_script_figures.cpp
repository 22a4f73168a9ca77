// Scene-script figures (see the header). One frame of an open entry with a
// model: the frame advances by the rate; the bank in slot 5 and the motion
// pick a row of sways and a step scale (other motions of a known bank keep
// the last values; unknown banks only advance the clock); each sway whose
// window holds the new frame turns the heading a step; the travel data at
// the frame before the advance gives the step, which moves the figure; the
// model takes the place, the heading and the frame.
#include "match/scenes/scene_script_figures.h"

#include "graphics/characters/character_model.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/model_kind_setup.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"

SceneScriptFigureTable g_scene_script_figures;

void reset_scene_script_figures() { g_scene_script_figures = SceneScriptFigureTable{}; }

namespace {

constexpr int kSceneBankSlot = 5;

struct Sway {
  std::int16_t start, end, degrees;
};
struct SwayRow {
  std::uint8_t first_key, last_key;
  MotionId first_motion, last_motion;
  std::int32_t step_scale;
  Sway sways[3];
  std::uint8_t sway_count;
};
constexpr SwayRow kSwayRows[] = {
    {1, 6, 1441, 1441, 1536, {{88, 216, -110}, {240, 328, 125}}, 2},
    {1, 6, 1442, 1442, 1280, {{68, 134, 115}, {212, 328, -180}, {480, 520, 65}}, 3},
    {7, 7, 1440, 1440, 1280, {{164, 288, -202}}, 1},
    {8, 9, 1436, 1436, 1280, {{164, 288, -202}}, 1},
    {10, 10, 1440, 1440, 1792, {{280, 336, -166}}, 1},
    {11, 12, 1436, 1436, 1792, {{280, 336, -166}}, 1},
    {16, 16, 1436, 1436, 1280, {{164, 288, -202}}, 1},
    {16, 16, 1438, 1438, 1792, {{280, 336, -166}}, 1},
    {71, 71, 1436, 1443, 0, {}, 0},
    {142, 142, 1434, 1434, 1792, {{96, 148, 90}}, 1},
};

// A bank key whose other motions keep the step scale and heading: the keys
// with rows above, but 71.
bool keeps_values(int key) { return (key >= 1 && key <= 12) || key == 16 || key == 142; }

// The heading step of a sway this frame (Angle16 units).
std::int32_t sway_step(const Sway& s, float rate) {
  const float base = g_motion_table.base_rate > 0.0f ? g_motion_table.base_rate : 1.0f;
  const float r = rate != 0.0f ? rate : 1.0f;
  std::int32_t d = static_cast<std::int32_t>(static_cast<float>((s.end - s.start) / 2) / r / base);
  if (d < 1) d = 1;
  return s.degrees * 1000 / d * 182 / 2000;
}

}  // namespace

SceneScriptFigure* situation_script_entry(int n) {
  return n >= 0 && n < kSceneScriptFigures ? &g_scene_script_figures.entries[n] : nullptr;
}

void open_scene_script(int n) {
  SceneScriptFigure* e = situation_script_entry(n);
  if (!e) return;
  *e = SceneScriptFigure{};
  e->open = 1;
  e->model = charmodel_of(kSceneScriptModelBase + n);
}

void close_scene_script(int n) {
  if (SceneScriptFigure* e = situation_script_entry(n)) e->open = 0;
}

void init_scene_script(SceneScriptFigure* e, MotionId motion, float start_frame) {
  if (!e) return;
  e->motion = motion;
  e->frame = start_frame;
  e->rate = g_motion_table.base_rate;
  e->mirror = 0;
}

void set_scene_script_mirror(SceneScriptFigure* e, int value) {
  if (e) e->mirror = static_cast<std::uint8_t>(value);
}

void step_scene_script(SceneScriptFigure* e) {
  if (!e || !e->model || !e->open) return;
  const float before = e->frame;
  e->frame += e->rate;
  const int key = find_motion_key(motion_bank_file(kSceneBankSlot));
  const SwayRow* row = nullptr;
  for (const SwayRow& r : kSwayRows)
    if (key >= r.first_key && key <= r.last_key && e->motion >= r.first_motion && e->motion <= r.last_motion) row = &r;
  if (!row && !keeps_values(key)) return;
  if (row) {
    e->step_scale = row->step_scale;
    const int at = static_cast<int>(e->frame);
    for (int i = 0; i < row->sway_count; ++i) {
      const Sway& s = row->sways[i];
      if (at < s.start || at >= s.end) continue;
      const std::int32_t step = sway_step(s, e->rate);
      e->heading = static_cast<std::uint16_t>(e->heading + (e->mirror ? -step : step));
    }
  }
  const TravelStep t = motion_travel_step(e->motion, static_cast<int>(before));
  const std::int32_t turn = t.direction * 256;
  e->step_direction = static_cast<std::uint16_t>(e->heading + (e->mirror ? -turn : turn));
  e->step_length = t.speed_fraction * e->step_scale / 256;
  if (e->step_length != 0) {
    const float divisor = g_sim_rate.speed_divisor > 0.0f ? g_sim_rate.speed_divisor : 256.0f;
    e->step_x = static_cast<float>(dir_step_x(e->step_direction, e->step_length)) / divisor;
    e->step_z = static_cast<float>(dir_step_z(e->step_direction, e->step_length)) / divisor;
    e->x += e->step_x;
    e->z += e->step_z;
  } else {
    e->step_x = e->step_z = 0.0f;
  }
  place_scene_script_model(e);
}

void place_scene_script_model(SceneScriptFigure* e) {
  CharacterModel* m = e ? e->model : nullptr;
  if (!m) return;
  m->facing = static_cast<std::int16_t>(e->heading);
  if (m->position) {
    m->position[0] = e->x;
    m->position[2] = e->z;
  }
  pose_model_from_motions(m, motion_record(e->motion), e->frame, e->mirror != 0, nullptr, 0.0f, false, 1.0f);
}

int scene_script_at_frame(const SceneScriptFigure* e, int n) {
  if (!e) return 0;
  const float d = e->frame - static_cast<float>(n);
  return -e->rate / 2.0f < d && d <= e->rate / 2.0f ? 1 : 0;
}

int scene_script_finished(const SceneScriptFigure* e) {
  if (!e) return 0;
  return e->frame + 0.001f >= static_cast<float>(motion_length(e->motion)) ? 1 : 0;
}

void model_set_part_flags(CharacterModel* model, int part, int on) {
  if (!model) return;
  model_set_part_mask(model->instance, part, on ? kMaskAll : kMaskHide);
}
