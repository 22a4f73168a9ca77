#include "match/scenes/injury_stoppage.h"

#include <algorithm>
#include <cmath>

#include "core/fade.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/skeletal_anim.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/characters/player_appearance.h"
#include "graphics/characters/scene_models.h"
#include "match/actions/shared/all_players.h"
#include "match/core/ball.h"
#include "match/core/match_output.h"
#include "match/motion/motion_table.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_props.h"
#include "match/scenes/scene_script_figures.h"
#include "match/scenes/shootout_scenes.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_down.h"
#include "match/scenes/player_down_scenes.h"
#include "platform/math_constants.h"

namespace {
// The injury scene's prop: the stretcher (scene file 34, one animated prop
// from resource slot 0). Its clips come from scene file 35 in slot 2.
constexpr int kStretcherModelFile = 34;
const ScenePropListRow kStretcherProps[] = {{0, 1, nullptr, {1, 1, 1, 1}}, {}};
const ScenePropSet kStretcherPropSet{kStretcherModelFile, kStretcherProps};
ScenePropSlot g_stretcher_prop[1];
// Set while the staged stretcher is in the scene: the clip it plays and
// the figure it was put on.
struct StretcherUse {
  bool active = false;
  int clip = 0;
  int figure = 0;
};
StretcherUse g_stretcher_use;
}  // namespace

const ScenePropSlot& stretcher_prop() { return g_stretcher_prop[0]; }

void reset_injury_stoppage() {
  g_injury_stoppage = InjuryStoppage{};
  g_stretcher_prop[0] = ScenePropSlot{};
  g_stretcher_use = StretcherUse{};
}

namespace {
// Written once as the game starts; no per-match reset.
std::uint8_t g_injury_scene_byte = 0;
}  // namespace
void set_injury_scene_byte(std::uint8_t value) { g_injury_scene_byte = value; }
std::uint8_t injury_scene_byte() { return g_injury_scene_byte; }

namespace {

// Slots of the situation handler table (see MatchPhaseHandlers).
constexpr int kInjurySlot = 3;
constexpr int kReturningSlot = 11;

constexpr std::uint8_t kStateWalkToRestart = 253;
constexpr std::uint8_t kStateRefereeWalk = 224;
constexpr std::uint16_t kStanding = 447;
constexpr std::uint16_t kFirstComposite = 1434;
constexpr std::uint16_t kTreatmentMotion = 1334;
constexpr std::uint16_t kComingOnMotion = 1434;
constexpr std::uint8_t kRoleKeeper = 0;
// Beside the pitch, where treatment is given, and where a returning player
// waits to come on.
constexpr float kTreatmentX = 4488.3335f;
constexpr float kTreatmentZ = kTouchLineZ + 512.0f;
constexpr float kComingOnZ = kTouchLineZ + 128.0f;
constexpr std::uint16_t kFacingOntoPitch = 0x4000;
constexpr float kReplacedZ = kTouchLineZ;
// Injury levels of the stoppage: 1 taken off for treatment, 2 carried off.
constexpr std::uint8_t kLevelTreatment = 1;
constexpr std::uint8_t kLevelCarried = 2;
constexpr int kFadeSpeedAt60 = 32;

std::uint8_t fps() { return g_sim_rate.sim_fps; }
bool fade(int kind) { return request_screen_fade(kind, kFadeSpeedAt60 * 60 / fps()) != 0; }

SquadPlayer& squad_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }

MatchPlayer* focus_player() {
  const InjuryStoppage& s = g_injury_stoppage;
  std::uint8_t id = s.collapsing_player ? s.collapsing_player : g_match_players.state.injured_player;
  if (!is_player_id(id) || id > 22) return nullptr;
  return &g_match_players.slots[id];
}

void set_standing(MatchPlayer& p) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    set_motion(mp, kStanding, 0);
    mp->motion_changed = 0;
  }
}

void show(MatchPlayer& p, bool shown) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    mp->active = shown ? 1 : 0;
    mp->model_visible = shown ? 1 : 0;
  }
}

bool team_has_no_blocked_player(const MatchPlayer& p) {
  for (const SquadPlayer& q : g_team_data.squads[p.team & 1])
    if (q.blocked) return false;
  return true;
}

// Whether the injury needs the stretcher; an injury of level 1 on a field
// player whose team has nobody else off for treatment takes him off the
// sheet here.
bool injury_needs_stretcher() {
  InjuryStoppage& s = g_injury_stoppage;
  std::uint8_t& level = g_stoppage_scene.injury_level;
  if (s.collapsing_player) {
    level = 0;
    return false;
  }
  MatchPlayer* f = focus_player();
  if (!f || level == 0) {
    level = 0;
    return false;
  }
  if (level == kLevelCarried) return true;
  SquadPlayer& q = squad_of(*f);
  if (level == kLevelTreatment && team_has_no_blocked_player(*f) && f->role != kRoleKeeper) {
    q.on_sheet = 0;
    q.blocked = 1;
    s.taken_off = 1;
    return true;
  }
  if (injury_class(q, true) == 2) {
    level = kLevelCarried;
    return true;
  }
  level = 0;
  return false;
}

// The stoppage's level from the injured player's record when nothing drew
// it before (the stoppage entered by the restart checks); a level drawn by
// the foul or the players-down scene stands, 0 too.
void set_injury_level() {
  const MatchPlayer* f = focus_player();
  if (!f || g_stoppage_scene.injury_level_drawn || g_match_settings.injuries == 0) return;
  draw_injury_level(*f);
}

void place_beside_pitch(MatchPlayer& p, float z) {
  p.x = (p.team & 1) ? kTreatmentX : -kTreatmentX;
  p.z = z;
  p.y = 0.0f;
  p.facing = p.move_angle = kFacingOntoPitch;
  p.vx = p.vy = p.vz = 0.0f;
  p.speed = 0;
}

// Every figure back to its restart walk; the models of players on the
// sheet (or off for treatment) shown, the others hidden.
void release_figures(const MatchPlayer* injured) {
  for (int id = 0; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const SquadPlayer& q = squad_of(p);
    if (&p == injured) {
      if (!q.blocked) {
        const MotionPlayer* mp = motion_player_of(p);
        if (mp && mp->motion_id >= kFirstComposite) set_standing(p);
        p.action_state = kStateWalkToRestart;
        p.sub_state = kSubEntry;
      }
    } else if (id == 0) {
      set_standing(p);
      p.action_state = kStateRefereeWalk;
      p.sub_state = kSubEntry;
    } else {
      set_standing(p);
      if (q.on_sheet && !q.blocked) {
        p.action_state = kStateWalkToRestart;
        p.sub_state = kSubEntry;
      }
    }
    if (id != 0) show(p, q.on_sheet || q.blocked);
  }
}

// Where play goes on after the stoppage: the restart step that stopped for
// it, or after a foul the free kick (the referee's restart for kind 10).
void resume_play() {
  InjuryStoppage& s = g_injury_stoppage;
  std::uint8_t situation = kSituationFreeKick, step = 0;
  if (s.restart_setup && s.return_situation != 255) {
    situation = s.return_situation;
    step = s.return_step;
  } else if (g_match_flow.restart_kind == kRestartKindPlayerDown) {
    situation = kSituationRestartKind9;
  } else {
    g_match_flow.restart_kind = kRestartKindFreeKick;
  }
  s.restart_setup = 0;
  s.return_situation = 255;
  set_game_state(1, situation);
  set_game_state(2, step);
}

void resume_after_injury() {
  send_injured_off_for_treatment();
  if (MatchPlayer* f = focus_player()) {
    const SquadPlayer& q = squad_of(*f);
    if (!q.on_sheet && !q.blocked) {
      show(*f, false);
      f->x = kOffPitchX;
      f->z = kReplacedZ;
      f->vx = f->vy = f->vz = 0.0f;
      f->speed = 0;
    }
  }
  resume_play();
}

void end_injury_stoppage() {
  InjuryStoppage& s = g_injury_stoppage;
  MatchPlayer* f = focus_player();
  if (f && !s.taken_off) request_substitution_if_long_injury(*f);
  release_figures(f);
  g_stoppage_scene.injury_level = 0;
  g_stoppage_scene.injury_level_drawn = 0;
  g_stoppage_scene.injury_grade = 0;
  resume_after_injury();
  if (f) squad_of(*f).injury_flag = 0;
  MatchStateRecord& r = g_match_players.state;
  r.injury_pending = 0;
  // The stoppage took the injured player over: his injury stands.
  confirm_marked_injury();
  s.collapsing_player = 0;
  s.taken_off = 0;
}

}  // namespace

int take_over_marked_injury() {
  const InjuryMarker& m = g_match_injuries.down;
  MatchStateRecord& r = g_match_players.state;
  if (r.injury_pending || !m.active || !is_player_id(m.player_id) || m.player_id > 22) return 0;
  const MatchPlayer& p = g_match_players.slots[m.player_id];
  r.injured_player = p.id;
  r.injured_team = p.team;
  r.injured_slot = p.squad_slot;
  r.injury_pending = 1;
  g_stoppage_scene.injury_level = 0;
  if (g_match_settings.injuries) draw_injury_level(p);
  g_stoppage_scene.injury_level_drawn = 1;
  return 1;
}

void draw_injury_level(const MatchPlayer& p) {
  g_stoppage_scene.injury_level = static_cast<std::uint8_t>(injury_outcome(squad_of(p), p.team & 1));
  g_stoppage_scene.injury_level_drawn = 1;
}

std::uint8_t treatment_seconds(std::uint8_t setting, int injury_class) {
  static constexpr std::uint8_t kSecondsByLength[6][3] = {{5, 10, 15},  {10, 20, 30}, {15, 30, 45},
                                                          {20, 40, 60}, {25, 50, 75}, {30, 60, 90}};
  const int c = injury_class < 0 ? 0 : (injury_class > 2 ? 2 : injury_class);
  return kSecondsByLength[setting < 6 ? setting : 1][c];
}

void send_injured_off_for_treatment() {
  InjuryStoppage& s = g_injury_stoppage;
  if (!s.taken_off) {
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (!squad_of(p).blocked) continue;
      if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, kTreatmentMotion, 0);
      place_beside_pitch(p, kTreatmentZ);
    }
    return;
  }
  MatchPlayer* f = focus_player();
  if (!f) return;
  SquadPlayer& q = squad_of(*f);
  advance_match_clock(5);
  q.injury_recovery = 0;
  if (MotionPlayer* mp = motion_player_of(*f)) {
    set_motion(mp, kTreatmentMotion, 0);
    mp->active = 1;
  }
  const int slot = f->id % kMatchPlayerSlots;
  s.treatment_countdown[slot] = fps();
  s.treatment_seconds[slot] = treatment_seconds(g_match_settings.match_length, injury_class(q, false));
  place_beside_pitch(*f, kTreatmentZ);
  f->action_state = kActPlayerDown;
  f->sub_state = sub_code(PlayerDownStep::kTreatment);
  s.taken_off = 0;
}

void bring_on_at_touch_line(MatchPlayer& p, std::uint16_t motion) {
  if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, motion, 0);
  place_beside_pitch(p, kComingOnZ);
  p.job = 0;
  p.action_state = kStateWalkToRestart;
  p.sub_state = kSubEntry;
  show(p, true);
}

namespace {

// Steps of situation 16 and of situation 15 at level 2.
enum : std::uint8_t { k16Start, k16FadeOut, k16Stage, k16Show, k16FadeEnd, k16End };
enum : std::uint8_t { k15Start, k15Load, k15Place, k15Wait, k15End };

// The scene: motion bank slot 5 and resource slot 5; the stretcher scene's
// motions are bank key 71, the treatment's 81 (the foul scene's keys 74,
// 80 and 81 serve as they are), the collapse's 77, the return's 72.
constexpr int kSceneSlot = 5;
constexpr int kStretcherKey = 71, kTreatmentKey = 81, kCollapseKey = 77, kReturnKey = 72;
constexpr int kFoulSceneKeys[] = {74, 80, 81};
constexpr int kStretcherFile = 35, kTreatmentFile = 152, kCollapseFile = 151;
constexpr int kStretcherSlot = 2;
// The loader's steps: the bearers' models set up, then started, the
// stretcher and its clips, the scene's motion bank, its camera file.
enum : std::uint8_t {
  kLoadBearers,
  kLoadStartBearers,
  kLoadStretcher,
  kLoadClips,
  kLoadStretcherBank,
  kLoadSceneBank,
  kLoadBankWait,
  kLoadCameraFile,
  kLoadCameraWait,
  kLoaded
};
constexpr int kInjuryCameraKind = 16, kReturnCameraKind = 29, kPlayCameraKind = 0;
constexpr int kSceneSeconds = 5, kReturnSeconds = 4;
// Every load or fade of these scenes gives up after two seconds (a screen
// that draws no fade never reports it done).
constexpr int kWaitSeconds = 2;
constexpr float kStretcherX = 12457.0f;
constexpr std::uint16_t kBearersFacing = 0xc000;
// The display values of the return: back from treatment, back with an
// injury still on him.
constexpr std::int32_t kValueBackInjured = 1, kValueBack = 5;

struct Bearer {
  float dx, dz;
  std::uint16_t motion;
};
// The four bearers around the injured player, and his own motion: carried
// off, or seen to where he lies.
constexpr Bearer kCarryBearers[kSceneScriptFigures] = {
    {-163.4f, 191.7f, 1442}, {205.3f, 161.5f, 1443}, {167.5f, -439.2f, 1440}, {-168.2f, -429.6f, 1441}};
constexpr Bearer kTendBearers[kSceneScriptFigures] = {
    {-163.8f, 217.7f, 1437}, {166.5f, 197.4f, 1439}, {174.1f, -394.0f, 1436}, {-160.1f, -383.7f, 1438}};
constexpr std::uint16_t kCarriedMotion = 1435, kTendedMotion = 1434;
// The bearers' looks by a coin of four: the kit variant of each (it picks
// his hair and cap, and the first bearer's picks the scene texture list).
constexpr std::uint8_t kBearerVariants[2][kSceneScriptFigures] = {{9, 10, 9, 8}, {11, 17, 14, 9}};
constexpr int kBearerLookCoin = 4;
constexpr std::uint8_t kDefaultHeight = 180;
// The stretcher's clips (slot 2's pointers) and their end mode (loop).
constexpr int kCarriedClip = 0, kReadyClip = 1, kClipLoops = 1;
// Held in state 70 while he waits at the touch line to come on.
constexpr std::uint16_t kHeldComingOn = 6;

bool waited_too_long() { return ++g_injury_stoppage.injury_wait_frames >= kWaitSeconds * fps(); }
bool fade_done(int kind) {
  if (fade(kind) || waited_too_long()) {
    g_injury_stoppage.injury_wait_frames = 0;
    return true;
  }
  return false;
}

bool bank_holds_key(int key) {
  const std::uint32_t file = motion_key(key);
  return file != 0 && motion_bank_loaded(kSceneSlot) && motion_bank_file(kSceneSlot) == file;
}
// Starts loading the bank of `key` into slot 5; false when the data has
// no such bank (the scene goes on without it).
bool start_bank_load(int key) {
  const std::uint32_t file = motion_key(key);
  if (file == 0) return false;
  set_motion_bank_file(kSceneSlot, file);
  return load_motion_bank(kSceneSlot) != 0;
}
// Starts loading scene file n into a resource slot; false without it.
bool start_file_load(int n, int slot) {
  const FileId file = scene_file_id(n);
  return file != 0 && resource_slot_load(file, slot) != 0;
}

// The four bearers' scene models: each entry opened on a model of its own
// (list index 24 + n), dressed as scene staff of the injured player's
// height in the looks a coin of four picks; the first bearer's model asks
// for the scene texture list.
void setup_bearer_models() {
  const MatchPlayer* f = focus_player();
  const CharacterModel* injured = f ? charmodel_of(f->motion_slot) : nullptr;
  const std::uint8_t height = injured && injured->look.height ? injured->look.height : kDefaultHeight;
  const int looks = match_random_below(kBearerLookCoin) == kBearerLookCoin - 1 ? 1 : 0;
  for (int n = 0; n < kSceneScriptFigures; ++n) {
    if (!charmodel_of(kSceneScriptModelBase + n)) charmodel_create(kSceneScriptModelBase + n);
    open_scene_script(n);
    std::uint8_t record[kSceneAppearanceBytes] = {};
    record[kSceneRecordHeight] = height;
    record[kSceneRecordVariant] = kBearerVariants[looks][n];
    SceneScriptFigure* e = situation_script_entry(n);
    setup_scene_model(e->model, kSceneStaffKind, record);
    charmodel_set_visible(e->model, 0);
  }
  load_scene_file_for(kSceneTextureListFile, situation_script_entry(0)->model);
}

// One step of the stoppage's loader: the stretcher scene's bearers and
// their motions and scene file, then the treatment (or collapse) motions
// and scene file. Each wait is bounded; what the data has not got is gone
// without.
void injury_scene_load() {
  InjuryStoppage& s = g_injury_stoppage;
  switch (s.injury_load_step) {
    case kLoadBearers:
      setup_bearer_models();
      s.injury_wait_frames = 0;
      s.injury_load_step = kLoadStartBearers;
      return;
    case kLoadStartBearers:
      // Their body and texture list read (the wait is bounded; a model
      // whose body never came is built without it and draws nothing).
      if ((!loads_idle() || scene_texture_list_loading()) && !waited_too_long()) return;
      for (int n = 0; n < kSceneScriptFigures; ++n)
        if (const SceneScriptFigure* e = situation_script_entry(n)) start_scene_model(e->model);
      s.injury_wait_frames = 0;
      s.injury_load_step = kLoadStretcher;
      return;
    case kLoadStretcher:
      // The stretcher (its own wait is bounded), then its clips.
      if (!load_scene_props(g_stretcher_prop, 1, kStretcherPropSet)) return;
      s.injury_load_step = start_file_load(kStretcherFile, kStretcherSlot) ? kLoadClips : kLoadStretcherBank;
      return;
    case kLoadClips:
      if (resource_slot_loaded(kStretcherSlot) || waited_too_long()) s.injury_load_step = kLoadStretcherBank;
      return;
    case kLoadStretcherBank:
      s.injury_wait_frames = 0;
      s.injury_load_step = start_bank_load(kStretcherKey) ? kLoadBankWait : kLoadCameraFile;
      return;
    case kLoadSceneBank: {
      s.injury_wait_frames = 0;
      bool kept = false;
      if (!s.collapsing_player)
        for (int key : kFoulSceneKeys) kept = kept || bank_holds_key(key);
      if (kept) s.injury_load_step = kLoadCameraFile;
      else
        s.injury_load_step =
            start_bank_load(s.collapsing_player ? kCollapseKey : kTreatmentKey) ? kLoadBankWait : kLoadCameraFile;
      return;
    }
    case kLoadBankWait:
      if ((loads_idle() && motion_bank_loaded(kSceneSlot)) || waited_too_long()) s.injury_load_step = kLoadCameraFile;
      return;
    case kLoadCameraFile:
      s.injury_wait_frames = 0;
      s.injury_load_step =
          start_file_load(s.collapsing_player ? kCollapseFile : kTreatmentFile, kSceneSlot) ? kLoadCameraWait : kLoaded;
      return;
    case kLoadCameraWait:
      if (resource_slot_loaded(kSceneSlot) || waited_too_long()) {
        s.injury_wait_frames = 0;
        s.injury_load_step = kLoaded;
      }
      return;
    default: return;
  }
}

void start_motion(MatchPlayer& p, std::uint16_t motion) {
  if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, motion, 0);
}

// The bearers stand around the injured player facing the near touch line
// and start their motions; he starts his.
void stage_stretcher_scene(MatchPlayer& f) {
  const Bearer* bearers = g_injury_stoppage.taken_off ? kCarryBearers : kTendBearers;
  for (int n = 0; n < kSceneScriptFigures; ++n) {
    SceneScriptFigure* e = situation_script_entry(n);
    init_scene_script(e, bearers[n].motion, 0.0f);
    e->x = f.x + bearers[n].dx;
    e->z = f.z + bearers[n].dz;
    e->heading = e->step_direction = kBearersFacing;
    if (e->model) {
      charmodel_set_visible(e->model, 1);
      charmodel_mark_in_view(e->model);
    }
    place_scene_script_model(e);
  }
  // Carried off, he lies along the stretcher and his motion takes him the
  // bearers' way, which is the way he faces.
  if (g_injury_stoppage.taken_off) f.facing = f.move_angle = kBearersFacing;
  start_motion(f, g_injury_stoppage.taken_off ? kCarriedMotion : kTendedMotion);
  // The stretcher on him: carried (clip 0) when he is taken off, else lying
  // ready beside him (clip 1).
  g_stretcher_use = {true, g_injury_stoppage.taken_off ? kCarriedClip : kReadyClip, f.id};
  attach_prop_to_figure(&g_stretcher_prop[0], g_stretcher_use.clip, f.id, nullptr, nullptr, 0.0f, kClipLoops);
}

}  // namespace

void posed_root_place(const CharacterModel* m, std::uint16_t facing, float& x, float& z) {
  ModelInstance* inst = m && m->state == 2 ? m->instance : nullptr;
  if (!inst || inst->node_sets.empty()) return;
  AnimPlayer& pose = inst->node_sets[0].pose;
  if (!pose.nodes) return;
  anim_evaluate_pose(&pose);
  // The root in the model's frame (render units, forward +z), turned as the
  // model is placed (charmodel_place) and back to pitch units.
  const float rx = pose.nodes->world_position.x, rz = pose.nodes->world_position.z;
  const float a = -(static_cast<float>(facing) + 16384.0f) * 2.0f * kPi / 65536.0f;
  const float wx = rx * std::cos(a) + rz * std::sin(a), wz = -rx * std::sin(a) + rz * std::cos(a);
  constexpr float kPitchPerRender = 5.0f;
  x += -kPitchPerRender * wx;
  z += kPitchPerRender * wz;
}

void bearer_place(const SceneScriptFigure* e, float& x, float& z) {
  x = e ? e->x : 0.0f;
  z = e ? e->z : 0.0f;
  if (e) posed_root_place(e->model, e->heading, x, z);
}

namespace {

// The staged stretcher goes with the first bearer where his motion takes
// him, and its clip runs on. Put on a figure that was not shown at the
// time, it is put on him again first.
void follow_stretcher() {
  ScenePropSlot& prop = g_stretcher_prop[0];
  const SceneScriptFigure* e = situation_script_entry(0);
  if (!g_stretcher_use.active || !prop.model || !e) return;
  if (!prop.place_step) {
    attach_prop_to_figure(&prop, g_stretcher_use.clip, g_stretcher_use.figure, nullptr, nullptr, 0.0f, kClipLoops);
    return;
  }
  constexpr float kAtFigure[8] = {0, 0, 0, 1, 0, 0, 0, 1};
  float x = 0, z = 0;
  bearer_place(e, x, z);
  const ScenePropFigure bearer{x, 0.0f, z, e->heading};
  place_scene_prop(&prop, kAtFigure, &bearer, nullptr);
  anim_clip_advance(prop.model, kClipLoops);
}

void step_bearers() {
  if (!g_injury_stoppage.stretcher) return;
  for (int n = 0; n < kSceneScriptFigures; ++n) step_scene_script(situation_script_entry(n));
  follow_stretcher();
}

void release_stretcher_scene() {
  InjuryStoppage& s = g_injury_stoppage;
  if (s.stretcher) unload_scene_props(g_stretcher_prop, kStretcherPropSet);
  g_stretcher_use = StretcherUse{};
  for (int n = 0; n < kSceneScriptFigures; ++n) {
    SceneScriptFigure* e = situation_script_entry(n);
    if (e->open) free_scene_model(e->model);
    e->model = nullptr;
    close_scene_script(n);
  }
  s.stretcher = 0;
  s.injury_load_step = 0;
  s.injury_wait_frames = 0;
  resource_slot_release(kStretcherSlot);
  resource_slot_release(kSceneSlot);
}

// The injured player alone: every other figure still, hidden.
void show_focus_alone(MatchPlayer* f) {
  for (int id = 0; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (&p == f) {
      show(p, true);
      continue;
    }
    if (PlayerControl* c = player_entry(&p).control) {
      c->reaction_code = 0;
      c->reaction_step = 0;
    }
    if (const MotionPlayer* mp = motion_player_of(p); mp && mp->motion_id >= kFirstComposite) set_standing(p);
    show(p, false);
  }
}

// The five-second scene: the bearers at work, the caption up, a skip on
// the injured player's pads ends it. True at its end.
bool injury_scene_show(const MatchPlayer* f) {
  InjuryStoppage& s = g_injury_stoppage;
  update_all_players();
  const std::uint16_t length = static_cast<std::uint16_t>(kSceneSeconds * fps());
  if (s.frames < length) fade(kFadeKindIn);
  step_bearers();
  if (f) scene_skip_pads_for_player(f->id);
  if (scene_skip_pressed() & kSceneSkipButtons) {
    g_celebration_memory.skipped = 1;
    s.frames = static_cast<std::uint16_t>(length + 1);
  }
  s.frames = static_cast<std::uint16_t>(s.frames + 1);
  if (s.frames > length) return true;
  if (s.frames > 2 && !s.taken_off) match_output().hud_caption_fade();
  return false;
}

}  // namespace

void situation_16_update() {
  InjuryStoppage& s = g_injury_stoppage;
  MatchPlayer* f = focus_player();
  switch (get_game_state(2)) {
    case k16Start:
      s.frames = 0;
      s.taken_off = 0;
      s.injury_wait_frames = 0;
      set_injury_level();
      s.stretcher = injury_needs_stretcher() ? 1 : 0;
      s.injury_load_step = s.stretcher ? kLoadBearers : kLoadSceneBank;
      match_output().clear_camera_cues();
      match_output().camera_kind(kInjuryCameraKind);
      advance_game_state(2);
      break;
    case k16FadeOut:
      if (!fade_done(kFadeKindOut)) break;
      show_focus_alone(f);
      advance_game_state(2);
      break;
    case k16Stage:
      if (s.injury_load_step < kLoaded) break;
      if (f) {
        charmodel_set_lod_lock(charmodel_of(f->id), 1);
        match_output().hud_show(0);
        match_output().hud_player_caption(player_slot(f->id));
      }
      set_ball_model_flag(0);
      if (s.stretcher && f) {
        f->x = std::clamp(f->x, -kStretcherX, kStretcherX);
        stage_stretcher_scene(*f);
      }
      advance_game_state(2);
      break;
    case k16Show:
      if (injury_scene_show(f)) advance_game_state(2);
      break;
    case k16FadeEnd:
      if (fade_done(kFadeKindOut)) advance_game_state(2);
      update_all_players();
      step_bearers();
      break;
    default:
      if (f) charmodel_set_lod_lock(charmodel_of(f->id), 0);
      match_output().hud_caption_off();
      set_ball_model_flag(1);
      release_stretcher_scene();
      match_output().camera_kind(kPlayCameraKind);
      end_injury_stoppage();
      return;
  }
  injury_scene_load();
}

void situation_15_update() {
  MatchStateRecord& r = g_match_players.state;
  InjuryStoppage& s = g_injury_stoppage;
  const bool returning = is_player_id(r.returning_player) && r.returning_player <= 22;
  switch (get_game_state(2)) {
    case k15Start:
      s.frames = 0;
      s.injury_wait_frames = 0;
      s.injury_load_step = 0;
      if (!returning) {
        set_game_state(2, k15End);
        return;
      }
      match_output().hud_show(0);
      match_output().hud_elements(0);
      advance_game_state(2);
      return;
    case k15Load:
      if (s.injury_load_step == 0) {
        s.injury_load_step = start_bank_load(kReturnKey) ? 1 : kLoaded;
        return;
      }
      if (s.injury_load_step == kLoaded || (loads_idle() && motion_bank_loaded(kSceneSlot)) || waited_too_long()) {
        s.injury_wait_frames = 0;
        advance_game_state(2);
      }
      return;
    case k15Place: {
      MatchPlayer& p = g_match_players.slots[r.returning_player];
      SquadPlayer& q = squad_of(p);
      q.on_sheet = 1;
      q.blocked = 0;
      bring_on_at_touch_line(p, static_cast<std::uint16_t>(kComingOnMotion + (match_random_below(2) ? 1 : 0)));
      p.action_state = kActPlayerDown;
      p.sub_state = kHeldComingOn;
      match_output().hud_event_banner(injury_class(q, false) != 0 ? kValueBackInjured : kValueBack);
      MatchPlayer& ref = g_match_players.slots[0];
      ref.action_state = kStateRefereeWalk;
      ref.sub_state = kSubEntry;
      set_standing(ref);
      for (int id = 1; id <= 22; ++id) {
        MatchPlayer& o = g_match_players.slots[id];
        const SquadPlayer& oq = squad_of(o);
        if (&o == &p || !oq.on_sheet || oq.blocked) continue;
        o.facing = angle_to_point(o.x, o.z, 0.0f, 0.0f);
        o.action_state = kStateWalkToRestart;
        o.sub_state = kSubEntry;
      }
      match_output().camera_kind(kReturnCameraKind);
      advance_game_state(2);
      return;
    }
    case k15Wait:
      update_all_players();
      if (s.injury_wait_frames != 0xffff) {
        if (!fade_done(kFadeKindIn)) return;
        s.injury_wait_frames = 0xffff;
      }
      scene_skip_pads_for_player(r.returning_player);
      if (scene_skip_pressed() & kSceneSkipButtons) s.frames = static_cast<std::uint16_t>(kReturnSeconds * fps());
      s.frames = static_cast<std::uint16_t>(s.frames + 1);
      if (s.frames >= kReturnSeconds * fps()) {
        s.injury_wait_frames = 0;
        advance_game_state(2);
      }
      return;
    default:
      if (returning) {
        update_all_players();
        if (!fade_done(kFadeKindOut)) return;
      }
      for (int id = 1; id <= 22; ++id) {
        MatchPlayer& p = g_match_players.slots[id];
        const SquadPlayer& q = squad_of(p);
        show(p, q.on_sheet || q.blocked);
      }
      if (returning) {
        MatchPlayer& p = g_match_players.slots[r.returning_player];
        p.action_state = kStateWalkToRestart;
        p.sub_state = kSubEntry;
      }
      r.returning_player = kNoPlayer;
      s.frames = 0;
      s.injury_load_step = 0;
      s.injury_wait_frames = 0;
      match_output().camera_kind(kPlayCameraKind);
      g_injury_stoppage.restart_setup = 1;
      resume_play();
      return;
  }
}

void install_injury_stoppage_handlers() {
  reset_injury_stoppage();
  g_match_phase_handlers.slot[kInjurySlot] = situation_16_update;
  g_match_phase_handlers.slot[kReturningSlot] = situation_15_update;
  install_player_down_scenes();
}
