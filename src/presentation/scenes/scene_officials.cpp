/*
 * Runs the match officials as scripted figures in the scenes: gives them models, places them,
 * steps them frame by frame and puts them out of view. Loading opens a script entry with a hidden
 * model per official; setup then checks that the bodies are there, starts the models and raises
 * kOfficialsBuilt in the sequence flags. Placing, updating and hiding do nothing until that flag
 * is set, and release clears it. Motion, clock and place live in the script entry, while the
 * active mark, base heading and fallback speed live in g_scene_officials.
 */
#include "presentation/scenes/scene_officials.h"

#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/characters/scene_models.h"
#include "match/ai/tactics/match_officials.h"
#include "match/core/match_random.h"
#include "match/core/referee_model.h"
#include "match/core/sim_rate.h"
#include "match/scenes/scene_script_figures.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_figures_local.h"

SceneOfficialRecord g_scene_officials;

void reset_scene_officials() { g_scene_officials = SceneOfficialRecord{}; }

namespace {

constexpr float kOutOfView = -50000.0f;
constexpr MotionId kStanding = 447;

// Walking speeds the scene's motion file gives the officials' motions (a
// motion not listed does not carry him).
struct SpeedRow {
  FileId file;
  MotionId motion;
  std::int32_t speed;
};
constexpr SpeedRow kSpeeds[] = {{0x100A1, 1464, 0}, {0x100A1, 1465, 0}, {0x100A6, 1434, 1792}, {0x100A9, 1454, 0},
                                {0x100A9, 1455, 0}, {0x100AA, 1438, 0}, {0x100AA, 1439, 0}, {0x100AB, 1443, 0},
                                {0x100AB, 1444, 0}, {0x100AD, 1445, 384}};
// Loop windows of the officials' motions: past `at` the clock goes back to
// `to` (the walk-out's walk, the pairs' standing motion).
struct LoopRow {
  FileId file;
  MotionId motion;
  float at, to;
};
constexpr LoopRow kLoops[] = {{0x100A6, 1434, 63.0f, 0.0f}, {0x100AD, 1445, 133.0f, 16.0f}};

// Gives null for an index outside 0..kSceneOfficials-1; the calls that take an official's number
// test for it.
SceneScriptFigure* entry(int n) { return n >= 0 && n < kSceneOfficials ? situation_script_entry(n) : nullptr; }

}  // namespace

bool scene_officials_built() { return (g_sequence.flags & seqflag::kOfficialsBuilt) != 0; }

void load_scene_officials() {
  // Built officials are kept as they are; they must be released before others can be loaded.
  if (scene_officials_built()) return;
  for (int n = 0; n < kSceneOfficials; ++n) {
    if (!charmodel_of(kSceneScriptModelBase + n)) charmodel_create(kSceneScriptModelBase + n);
    open_scene_script(n);
    SceneScriptFigure* e = entry(n);
    setup_scene_model(e->model, kRefereeModelKind, match_official_body(n + 1));
    charmodel_set_visible(e->model, 0);
    g_scene_officials.officials[n] = SceneOfficialState{};
  }
}

namespace {
// Frees a model only while its script entry is open, and clears the pointer so that the entry no
// longer refers to it.
void drop_officials() {
  for (int n = 0; n < kSceneOfficials; ++n) {
    SceneScriptFigure* e = entry(n);
    if (e->open) free_scene_model(e->model);
    e->model = nullptr;
    close_scene_script(n);
  }
  reset_scene_officials();
}
}  // namespace

bool setup_scene_officials() {
  if (scene_officials_built()) return true;
  // An official whose body did not come cannot be shown: the scenes go on
  // without the three.
  for (int n = 0; n < kSceneOfficials; ++n) {
    // All entries are checked before one is started, so a single missing body drops the whole set.
    // Dropped entries hold no model, so setup keeps failing until the officials are loaded again.
    const SceneScriptFigure* e = entry(n);
    if (!e->open || !e->model || !body_model_part(e->model, 0).bytes) {
      drop_officials();
      return false;
    }
  }
  for (int n = 0; n < kSceneOfficials; ++n) {
    SceneScriptFigure* e = entry(n);
    start_scene_model(e->model);
    charmodel_set_visible(e->model, 0);
    if (e->model && e->model->position) e->model->position[1] = kOutOfView;
  }
  g_sequence.flags |= seqflag::kOfficialsBuilt;
  return true;
}

void release_scene_officials() {
  if (!scene_officials_built()) return;
  drop_officials();
  g_sequence.flags &= ~seqflag::kOfficialsBuilt;
}

void update_scene_official(int n) {
  SceneScriptFigure* e = entry(n);
  if (!e || !e->model || !scene_officials_built()) return;
  SceneOfficialState& o = g_scene_officials.officials[n];
  // An inactive official is still stepped while the scene's figures move.
  if (!o.active && !(g_sequence.flags & seqflag::kFiguresMove)) return;
  const FileId file = motion_bank_file(kSceneMotionBankSlot);
  e->frame += e->rate;
  const int length = motion_length(e->motion);
  if (length > 0 && e->frame >= static_cast<float>(length)) e->frame -= static_cast<float>(length);
  // The overshoot is carried over to keep the motion even: with file 0x100AD and motion 1445, a
  // clock at 133.5 goes to 16.5.
  for (const LoopRow& l : kLoops)
    if (l.file == file && l.motion == e->motion && e->frame >= l.at) e->frame = l.to + (e->frame - l.at);
  std::int32_t speed = o.speed;
  // A matching row overrides the record's speed, even with 0; without one that speed stands.
  for (const SpeedRow& r : kSpeeds)
    if (r.file == file && r.motion == e->motion) speed = r.speed;
  if (scenefig::half_rate()) speed *= 2;
  const TravelStep t = motion_travel_step(e->motion, static_cast<int>(e->frame));
  // The travel direction is added to the base heading, not to the last heading, so turns do not
  // pile up from frame to frame.
  e->heading = static_cast<std::uint16_t>(o.base_heading + t.direction * 256);
  e->step_direction = e->heading;
  // Speed is scaled in 256ths: 1792 with a fraction of 128 gives a step of 896.
  e->step_length = speed * t.speed_fraction / 256;
  // The fallback keeps the division valid while no positive divisor is set.
  const float divisor = g_sim_rate.speed_divisor > 0.0f ? g_sim_rate.speed_divisor : 256.0f;
  e->step_x = static_cast<float>(dir_step_x(e->heading, e->step_length)) / divisor;
  e->step_z = static_cast<float>(dir_step_z(e->heading, e->step_length)) / divisor;
  e->x += e->step_x;
  e->z += e->step_z;
  place_scene_script_model(e);
}

void place_scene_official(int n, float x, float z, std::uint16_t heading, MotionId motion, float frame, float rate) {
  SceneScriptFigure* e = entry(n);
  if (!e || !e->model || !scene_officials_built()) return;
  SceneOfficialState& o = g_scene_officials.officials[n];
  o.active = 1;
  o.base_heading = heading;
  init_scene_script(e, motion, frame);
  e->rate = rate;
  e->x = x;
  e->z = z;
  e->heading = e->step_direction = heading;
  if (e->model->position) e->model->position[1] = 0.0f;
  charmodel_set_visible(e->model, 1);
  charmodel_mark_in_view(e->model);
  place_scene_script_model(e);
}

void hide_scene_officials() {
  if (!scene_officials_built()) return;
  for (int n = 0; n < kSceneOfficials; ++n) {
    SceneScriptFigure* e = entry(n);
    if (!e->model) continue;
    SceneOfficialState& o = g_scene_officials.officials[n];
    init_scene_script(e, kStanding, 0.0f);
    if (e->model->position) e->model->position[1] = kOutOfView;
    // Marked active just for this call, since the update would otherwise return before applying
    // the standing motion.
    o.active = 1;
    update_scene_official(n);
    o.active = 0;
    charmodel_set_visible(e->model, 0);
  }
}
