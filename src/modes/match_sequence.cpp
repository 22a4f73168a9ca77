// The match presentation sequence.
//
// Mode 9 (sub-state): 0 automatic kind; 1 run kind; 3..5 the step table
// (0 reset, 1 load, 2 play scenes, 3 end of scenes, 4 reset for play,
// 5 final loads, 6 never done); 7..10 hand over to mode 8.
//
// Scenes: the scene mask has bit (id - 1) for every scene still to play;
// advance_scene walks the list and counts the current scene's frames, and a
// scene ends when its handler (the presentation's scene director) clears
// its bit.
#include "modes/match_sequence.h"

#include <algorithm>
#include <cstring>

#include "filesys/load_queue.h"
#include "frontend/controller_config.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_rules.h"
#include "match/core/player_models.h"
#include "graphics/characters/model_instance.h"
#include "match/core/sim_rate.h"
#include "modes/match_environment.h"
#include "modes/match_rosters.h"
#include "modes/match_start.h"
#include "modes/modes.h"
#include "match/core/team_data.h"
#include "match/setpieces/referee_walk.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "modes/team_styles.h"
#include "presentation/hud_overlay_panels.h"
#include "presentation/presentation.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_preload.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "shell/game_main.h"
#include "sound/match_sound.h"
#include "core/memory_area.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"
#include "ui2d/text_banks.h"

// Starts with sequence_kind at kAutomaticKind, which tells build_scene_list to work out the kind
// itself and write it back here. The step functions, the scene runner and the skip code below
// share their data through this object.
SequenceState g_sequence;

// The pad service of the shell: pressed buttons of controller n.
std::uint32_t pad_pressed(int n);

namespace {

// Controller rows with a controller below this drive a pad.
constexpr std::uint8_t kPadRowsInUse = 8;
// Side levels up to this one are the low levels.
constexpr int kLowSideLevel = 1;
// Roles the presentation order passes over.
constexpr std::uint8_t kSkippedRoleA = 29, kSkippedRoleB = 30;
// The stadium's light state of a night match.
constexpr std::uint8_t kNightLightState = 8;

// duration is in seconds: scene_may_end multiplies it by the frame rate. advance_scene copies the
// whole row into g_sequence when it enters a scene.
struct SceneRow {
  std::uint8_t kind, duration, extra;
};
// Indexed by scene id minus 1, so scene 3 reads the third row: kind 2, duration 16, extra 6. Ids
// may share a kind, as scenes 8 and 9 do with kind 6. Each id used in the lists needs a row here,
// and none may go above 32, because each takes one bit of the 32-bit scene mask.
constexpr SceneRow kScenes[kSceneIds] = {
    {1, 6, 6},   {1, 12, 12}, {2, 16, 6}, {2, 16, 20}, {3, 4, 4},  {4, 5, 3},  {5, 5, 3},
    {6, 30, 30}, {6, 30, 30}, {7, 8, 8},  {7, 8, 8},   {8, 4, 8},  {8, 4, 8},  {8, 4, 6},
    {9, 6, 5},   {9, 6, 5},   {10, 6, 5}, {10, 6, 5},  {11, 18, 6}, {12, 4, 3}, {13, 2, 2},
    {13, 2, 2},  {14, 5, 4},  {14, 5, 4}, {14, 5, 4},  {15, 4, 4}, {15, 4, 4}, {16, 4, 4},
};

// The compiled scene lists: scene id and the item's parameters p0, p1, p2
// (p0 the side or flag bits; p1 bit 0 the referee takes part, bit 1 the
// three scene officials with him; p2 a variant), ended by id 0. In the
// walk-out (scene 6) the referee walks out with the three officials.
using L = SceneListEntry;
// Omitted parameters are zero. {6, {27, 3, 1}} is scene 6 with p0 27, p1 3 (bits 0 and 1, so the
// referee and the three officials) and p2 1. build_scene_list stops at id 0, so a list without
// that last entry would be read past its end.
constexpr L kFirst0[] = {{3}, {1, {3}}, {5}, {6, {27, 3, 1}}, {10, {1}}, {11, {2, 1}}, {15, {1}}, {16, {2}}, {19, {3}},
                         {20, {3, 1}}, {0}};
constexpr L kFirst1[] = {{3},        {1, {3}},      {5},     {6, {27, 3, 15}}, {10, {1, 1, 1}}, {11, {2, 1, 1}},
                         {13, {1, 0, 1}}, {15, {1}}, {16, {2}}, {19, {3}},        {20, {3, 1}},    {0}};
constexpr L kFirst2[] = {{3},      {1, {3}},  {5},       {6, {27, 3, 3}}, {13, {1, 0, 2}}, {15, {1}},
                         {16, {2}}, {19, {3}}, {20, {3, 1}}, {0}};
constexpr L kFirst3[] = {{3},      {1, {3}},  {5},       {6, {27, 3, 3}}, {13, {1, 0, 4}}, {15, {1}},
                         {16, {2}}, {19, {3}}, {20, {3, 1}}, {0}};
constexpr L kFirst4[] = {{3}, {1, {1}}, {5}, {6, {25, 3, 3}}, {13, {1, 0, 3}}, {15, {1}}, {19, {3}}, {20, {3, 1}}, {0}};
constexpr L kFirst5[] = {{3}, {1, {3}}, {5}, {7, {27, 0, 6}}, {19, {3}}, {20, {3, 1}}, {0}};
constexpr L kFirst8[] = {{3},       {1, {3}},  {5},       {6, {27, 3, 15}}, {10, {1, 1, 2}}, {11, {2, 1, 2}},
                         {15, {1}}, {16, {2}}, {19, {3}}, {20, {3, 1}},     {0}};
constexpr L kFirst9[] = {{3},       {1, {3}},  {5},       {9, {2, 0, 10}}, {14, {2}},   {8, {1, 0, 6}},
                         {13, {1, 0, 5}}, {15, {1}}, {16, {2}}, {19, {3}}, {20, {3, 1}}, {0}};
constexpr L kFirst10[] = {{3},         {1, {3}},  {5},       {6, {0, 3}},       {7, {3, 0, 14}}, {10, {1, 1}},
                          {11, {2, 1}}, {13, {1, 0, 5}}, {14, {2}}, {15, {1}}, {16, {2}},     {17, {1}},
                          {18, {2}},    {19, {3}},       {20, {3, 1}}, {0}};
constexpr L kSecond0[] = {{3}, {6, {11, 3, 1}}, {23, {27}}, {27, {27}}, {28, {27, 1}}, {0}};
constexpr L kSecond1[] = {{3}, {6, {11, 3, 1}}, {13, {1, 0, 2}}, {26, {27, 0, 64}}, {27, {27, 0, 80}}, {28, {27, 1}}, {0}};
constexpr L kSecond2[] = {{3}, {6, {11, 3, 1}}, {26, {27, 0, 64}}, {27, {27, 0, 80}}, {28, {27, 1}}, {0}};
constexpr L kSecond3[] = {{3}, {6, {11, 3, 1}}, {25, {27}}, {26, {27}}, {28, {27, 1}}, {0}};
constexpr L kSecond4[] = {{3}, {6, {25, 3, 1}}, {26, {27, 0, 64}}, {27, {27, 0, 80}}, {28, {27, 1}}, {0}};
// The first index is the set (kSecondSet chooses 1), the second the kind. Kinds may share a list:
// in the first set 6 uses the list of 3, and kinds 9 and 10 have the same list in both sets. Kind
// 11 has none, and build_scene_list then falls back to kind 10 of the first set.
constexpr const L* kLists[2][kSequenceKinds] = {
    {kFirst0, kFirst1, kFirst2, kFirst3, kFirst4, kFirst5, kFirst3, kFirst2, kFirst8, kFirst9, kFirst10, nullptr},
    {kSecond0, kSecond1, kSecond2, kSecond3, kSecond4, kSecond2, kSecond3, kSecond2, kSecond2, kFirst9, kFirst10,
     nullptr},
};

constexpr int kSkipScene = 1;
constexpr int kSkipSequence = 2;
constexpr std::uint32_t kSkipSceneButton = 0x4000;
constexpr std::uint32_t kSkipSequenceButton = 0x8;
// Frames taken off the skip window, so that a scene may end by itself this long before its full
// duration is over.
constexpr int kWindowMargin = 12;
constexpr int kEnvironmentArea = 5;
constexpr int kSceneArea = 10;

bool is_national(TeamId id) { return id <= 56; }

int frame_rate() { return g_sim_rate.sim_fps; }

int step_reset() {
  reset_sequence_state();
  reset_event_scenes();
  return 1;
}

// Spreads the loading over many frames: sub_step holds the place, a return of 0 asks for another
// call, and run_match_step puts sub_step back to 0 after the final 1. States that need queued
// files wait for loads_idle before they go on.
int step_load() {
  SequenceState& s = g_sequence;
  switch (s.sub_step) {
    case 0:
      s.sub_step = 1;
      return 0;
    case 1:
      set_module_resident(18);
      set_module_resident(27);
      s.sub_step = 2;
      return 0;
    case 2:
      if (!loads_idle()) return 0;
      s.sub_step = 3;
      [[fallthrough]];
    case 3:
      // The scenes' sounds (the opening's crowd, the show's fireworks) go
      // through the match cues from here on.
      install_match_sound_cues();
      // A sequence started without the match start loads the whole
      // environment here.
      if (!g_match_setup.environment_loaded) {
        reset_area_5();
        set_environment_load_area(kEnvironmentArea);
        load_environment_all();
        g_match_setup.environment_loaded = 1;
      }
      load_panel_resources();
      s.sub_step = 5;
      return 0;
    case 5:
      // The cards' resources finish loading beside the scenes: a card
      // asked for before they are ready stays unbuilt.
      panel_resources_step();
      if (!loads_idle()) return 0;
      init_panel_manager();
      s.sub_step = 12;
      return 0;
    case 12:
      // Must come before sub-step 16: it also sets kSecondSet and kHomeChant, from which that step
      // decides whether the stadium scene files are loaded.
      build_scene_list();
      s.sub_step = 16;
      return 0;
    case 16:
      if (!loads_idle()) return 0;
      // The first set takes the files; the second takes them only when the home crowd has a chant.
      // The answer is kept because the next sub-step sets up the textures only if the files were
      // loaded.
      s.scene_files = !(s.flags & seqflag::kSecondSet) || (s.flags & seqflag::kHomeChant) ? 1 : 0;
      if (s.scene_files) load_stadium_scene(kSceneArea);
      g_environment_loader.environment_mode = s.scene_files ? 2 : 0;
      s.sub_step = 17;
      return 0;
    case 17:
      if (!loads_idle()) return 0;
      if (s.scene_files) setup_stadium_scene_textures();
      s.sub_step = 18;
      return 0;
    case 18:
      // The figures take their players' looks: bodies, heads, faces and kits.
      reset_figure_model_kinds();
      setup_all_player_appearance();
      apply_all_model_marks();
      rebuild_player_models();
      s.sub_step = 19;
      return 0;
    default:
      // Nonzero means the rebuild still has work, so this sub-step repeats until it is done; the
      // lines below then run once.
      if (finish_player_model_rebuild()) return 0;
      set_model_rendering(1);
      // The kick-off set-up gives the figures their roles only after the
      // scenes; the cast order, the kick-off groups and the takers read them.
      take_formation_roles();
      build_lineup_order();
      clear_scene_player_bytes();
      // Undone by leave_scene_rate in step_reset_for_play, once the scenes are over.
      enter_scene_rate();
      return 1;
  }
}

// One frame of the scenes: the figures, the list runner, the scene
// preloader, the current scene's handler, then its camera.
int step_play() {
  if (!(g_sequence.flags & seqflag::kNoCrowdUpdate)) update_scene_figures();
  // Goes before the handler and the camera so that kind, params and scene_frames already belong to
  // this frame's scene. A newly entered scene is handled in the same frame, with scene_frames at
  // 1.
  advance_scene();
  if (!(g_sequence.flags & seqflag::kNoSceneEvent)) update_scene_preload();
  run_event_scene();
  drive_scene_camera();
  panel_resources_step();
  update_open_panels();
  // The mask is empty when the last scene's bit has been cleared or when advance_scene has dropped
  // the rest after a skip. Either way the step ends in this same call.
  return g_sequence.scene_mask == 0 ? 1 : 0;
}

// The crowd's cloth, the smoke and what the shows threw stop at the kick-off.
constexpr std::uint32_t kSceneEffects = kFxCrowdFlags | kFxScarves | kFxBanners | kFxSmoke | kFxFireworks | kFxPaper |
                                        kFxStreamers;

int step_reset_for_play() {
  fx_disable(kSceneEffects);
  leave_scene_rate();
  // The scenes hide the referee and stand him where they stage him: he takes
  // the field again at his kick-off place.
  referee_restart_setup(1);
  g_event_scenes.driver = kDriverNone;
  release_scene_preload();
  reset_sequence_state();
  release_stadium_scene();
  release_scene_panels();
  return 1;
}

// Holds the sequence in step 5 until the load queue is empty; only then does mode_match_sequence
// clear the module slot and hand over.
int step_final_loads() { return loads_idle(); }

}  // namespace

// Clears everything but the kind, the control bytes and the place in the step table. It runs
// inside run_match_step, which adds 1 to step afterwards: if step fell to 0 here during step 4,
// the sequence would go on at step 1 and load everything again.
void reset_sequence_state() {
  const std::uint8_t kind = g_sequence.sequence_kind;
  const std::uint8_t control[2] = {g_sequence.control[0], g_sequence.control[1]};
  const std::uint8_t step = g_sequence.step, sub_step = g_sequence.sub_step;
  g_sequence = SequenceState{};
  g_sequence.sequence_kind = kind;
  std::memcpy(g_sequence.control, control, sizeof control);
  g_sequence.step = step;
  g_sequence.sub_step = sub_step;
}

const char* sequence_caption() {
  const char* text = get_text(0x360053);
  return text ? text : "";
}

// n runs from 0 to 6. Any other number, or a text the banks do not have, gives an empty string, so
// the result is never null.
const char* sequence_text(int n) {
  static constexpr std::uint32_t kTexts[7] = {0x190024, 0x190043, 0x19001b, 0x19001c, 0x19001e, 0x190021, 0x190042};
  if (n < 0 || n >= 7) return "";
  const char* text = get_text(kTexts[n]);
  return text ? text : "";
}

// i is a place on the team sheet, which holds an index into the squad; an index of kSquadSize or
// more is refused before the squad is read. Only an absent value of exactly 1 rules out a player
// who is on the sheet.
int squad_player_available(int side, int i) {
  if (side < 0 || side > 1 || i < 0 || i >= kSheetSlots) return 0;
  const std::uint8_t slot = g_team_data.sheets[side].line_up[static_cast<std::size_t>(i)];
  if (slot >= kSquadSize) return 0;
  const SquadPlayer& p = g_team_data.squads[side][slot];
  return p.on_sheet && p.absent != 1 ? 1 : 0;
}

int available_squad_count(int side) {
  int n = 0;
  for (int i = 0; i < kSheetSlots; ++i) n += squad_player_available(side, i);
  return n;
}

void clear_scene_player_bytes() { std::memset(g_sequence.scene_player_bytes, 0, sizeof g_sequence.scene_player_bytes); }

const SceneListEntry* scene_list(int set, int kind) {
  if (set < 0 || set > 1 || kind < 0 || kind >= kSequenceKinds) return nullptr;
  return kLists[set][kind];
}

int in_match_sequence_mode() { return get_system_mode(0) == kModeMatchSequence ? 1 : 0; }

// Runs one step function per call. A nonzero low byte in its result means the step is done:
// sub_step returns to 0 and step goes up by 1, at most to 6, where nothing more runs. The low byte
// returned is the step after that move, so the call that finishes step 5 already reports 6.
int run_match_step() {
  SequenceState& s = g_sequence;
  int result = 0;
  switch (s.step) {
    case 0: result = step_reset(); break;
    case 1: result = step_load(); break;
    case 2: result = step_play(); break;
    case 3: result = 1; break;
    case 4: result = step_reset_for_play(); break;
    case 5: result = step_final_loads(); break;
    default: result = 0; break;
  }
  if (result & 0xff) {
    s.sub_step = 0;
    if (s.step < 6) ++s.step;
  }
  return (result & ~0xff) | s.step;
}

// A continue lets the new sub-mode act in the same call, while a return leaves it for the next
// one. The usual path is 0, 1, 3, 4, 5, 7, 10. Play modes 5 and 7 go 1, 2, 6, 7, 10 and so never
// reach the step table.
void mode_match_sequence() {
  SequenceState& s = g_sequence;
  for (;;) {
    switch (get_system_mode(1)) {
      case 0:
        // control[0] 2 takes the daylight flags from the stadium's light, and control[1] 0 asks
        // for the second set of lists, subject to the earlier tests in choose_sequence_kind.
        // Entering at sub-mode 1 instead leaves the kind and the control bytes as they were.
        s.sequence_kind = kAutomaticKind;
        s.control[0] = 2;
        s.control[1] = 0;
        set_system_mode(1, 1);
        continue;
      case 1:
        set_match_run_kind(4);
        if (g_match_settings.play_mode == 5 || g_match_settings.play_mode == 7) {
          set_system_mode(1, 2);
          continue;
        }
        s.step = 0;
        s.sub_step = 0;
        set_system_mode(1, 3);
        return;
      case 2:
        // The scene-camera path of the drills: the stadium only, until a
        // button.
        start_match_sound();
        g_environment_loader.effect_params[0] = 1;
        set_system_mode(1, 6);
        return;
      case 6:
        if (pad_pressed(0) & kSkipSceneButton) set_system_mode(1, 7);
        return;
      case 3:
        set_module_resident(8);
        set_system_mode(1, 4);
        return;
      case 4:
        if (loads_idle()) set_system_mode(1, 5);
        return;
      case 5:
        // Steps 0 to 5 all run under this sub-mode. Module 8, made resident in sub-mode 3, keeps
        // its slot until the step table reports 6.
        if ((run_match_step() & 0xff) != 6) return;
        clear_module_slot(module_slot(8));
        s.step = 0;
        s.sub_step = 0;
        set_system_mode(1, 7);
        return;
      case 7:
      case 8:
      case 9:
        set_system_mode(1, 10);
        continue;
      default:
        set_match_run_kind(0);
        set_system_mode(0, kModeInMatch);
        return;
    }
  }
}

// Gives 0 unless the scenes are playing (step 2). Scene 8, for example, has kind 6 and so gives
// phase 2. The table covers kinds 0 to 16, and the test for a larger kind keeps the index inside
// it.
int sequence_crowd_phase() {
  if (get_system_mode(0) != kModeMatchSequence || g_sequence.step != 2) return 0;
  static constexpr std::uint8_t kPhase[17] = {0, 1, 1, 1, 2, 2, 2, 4, 4, 5, 5, 7, 8, 3, 6, 7, 8};
  return g_sequence.kind > 16 ? 3 : kPhase[g_sequence.kind];
}

int sequence_skip_all_requested() {
  return get_system_mode(0) == kModeMatchSequence && g_sequence.step >= 2 && (g_sequence.flags & seqflag::kSkipAll)
             ? 1
             : 0;
}

// Says whether the current scene may end, but does not end it: that takes the clearing of its mask
// bit. Before the window is over only a button gives 1; afterwards the answer is always 1. With
// duration 6 and 60 frames a second the window is 360 - 12 = 348 frames, or 180 - 12 = 168 with
// kHalfWindow. A duration of 0 gives a negative window, so the scene may end at once.
int scene_may_end() {
  SequenceState& s = g_sequence;
  const int window = static_cast<int>(s.duration) * frame_rate() / ((s.flags & seqflag::kHalfWindow) ? 2 : 1) -
                     kWindowMargin;
  if (static_cast<int>(s.scene_frames) < window) {
    const int skip = poll_sequence_skip();
    // Outside mode 9 a scene skip is recorded as kSkipAll as well, so both buttons have the same
    // effect there.
    if (skip == kSkipScene)
      s.flags |= get_system_mode(0) == kModeMatchSequence ? seqflag::kSkipScene : seqflag::kSkipAll;
    else if (skip == kSkipSequence)
      s.flags |= seqflag::kSkipAll;
    return skip ? 1 : 0;
  }
  // A recorded scene skip stays in flags until a scene reaches the end of its window or the state
  // is reset.
  s.flags &= ~seqflag::kSkipScene;
  return 1;
}

// Rows are read in order and the first pad with either button pressed decides; if it has both,
// skipping the scene wins. Pad 0 is the fallback only when no row names a controller from 0 to 7.
int poll_sequence_skip() {
  bool any = false;
  for (const ControllerSlot& row : g_controller_slots.rows) {
    if (row.controller_index > 7) continue;
    any = true;
    const std::uint32_t pressed = pad_pressed(row.controller_index);
    if (pressed & kSkipSceneButton) return kSkipScene;
    if (pressed & kSkipSequenceButton) return kSkipSequence;
  }
  if (!any) {
    const std::uint32_t pressed = pad_pressed(0);
    if (pressed & kSkipSceneButton) return kSkipScene;
    if (pressed & kSkipSequenceButton) return kSkipSequence;
  }
  return 0;
}

// Two teams with ids up to 56 give kind 0. Otherwise the home id alone chooses: 90 at home gives
// 7, while 10 at home to 90 falls outside the ranges and gives 8. It also sets the flags that
// build_scene_list reads, and so is called even when the kind is already fixed.
int choose_sequence_kind() {
  SequenceState& s = g_sequence;
  const TeamId home = g_match_teams.ids[0], away = g_match_teams.ids[1];
  int kind = 0;
  if (!is_national(home) || !is_national(away)) {
    const int league = home;
    if (league >= 64 && league <= 83) kind = 5;
    else if (league >= 84 && league <= 103) kind = 7;
    else if (league >= 104 && league <= 121) kind = 2;
    else if (league >= 122 && league <= 141) kind = 6;
    else if (league >= 142 && league <= 159) kind = 3;
    else if (league >= 160 && league <= 179) kind = 4;
    else kind = 8;
  }
  if (home_crowd_has_chant()) s.flags |= seqflag::kHomeChant;
  // The side whose level decides: the side of the last controller row that
  // drives one, else side 0. Levels 0 and 1 are the low levels.
  int side = 0;
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index < kPadRowsInUse) side = row.team_index & 1;
  const bool low_level = match_rules_side_level(side) <= kLowSideLevel;
  switch (s.control[0]) {
    case 2:
      // By the stadium's light state.
      if (g_stadium_select.light == 0) {
        s.flags |= seqflag::kDaylight;
        s.flags &= ~seqflag::kDaylightB;
      } else if (g_stadium_select.light == kNightLightState) {
        s.flags |= seqflag::kDaylight | seqflag::kDaylightB;
      } else {
        s.flags &= ~(seqflag::kDaylight | seqflag::kDaylightB);
      }
      break;
    case 0: s.flags |= seqflag::kDaylight; break;
    case 1: s.flags &= ~seqflag::kDaylight; break;
    default: break;
  }
  // The first test that holds decides: the rule option sets the short form, a low level clears
  // both flags, and otherwise control[1] chooses, except in play mode 14. The stadium and crowd
  // tests below must stay after this, since they set kSecondSet even for a low level.
  if (match_rule_option_on()) {
    s.flags |= seqflag::kShortForm;
  } else if (low_level) {
    s.flags &= ~(seqflag::kShortForm | seqflag::kSecondSet);
  } else if (g_match_settings.play_mode != 14) {
    if (s.control[1] == 2) s.flags |= seqflag::kShortForm;
    else if (s.control[1] == 0 || s.control[1] == 1) s.flags |= seqflag::kSecondSet;
  }
  if (g_match_settings.stadium == 0) {
    // The value includes kSecondSet (0x20000), so an automatic kind ends up with list 5 of the
    // second set, whichever teams play.
    s.flags |= 0x20400;
    kind = 5;
  }
  if (g_environment_setup.crowd_levels[0] <= 1) s.flags |= seqflag::kSecondSet;
  return kind;
}

// Copies the compiled list for the kind into g_sequence, changing or dropping scenes to suit the
// match, then derives count and the mask. With the short form, kFirst0 becomes 3, 2, 5, 6, 10, 11,
// 19, 20: scene 1 turns into 2, and 15 and 16 are dropped. That gives count 8 and mask 0xC0636.
void build_scene_list() {
  SequenceState& s = g_sequence;
  int kind;
  if (s.sequence_kind == kAutomaticKind) {
    kind = choose_sequence_kind();
    s.sequence_kind = static_cast<std::uint8_t>(kind);
  } else {
    // Called for its flags alone; its kind is ignored and the preset one stands.
    choose_sequence_kind();
    kind = s.sequence_kind > 11 ? 10 : s.sequence_kind;
  }
  const SceneListEntry* items = scene_list((s.flags & seqflag::kSecondSet) ? 1 : 0, kind);
  if (!items) items = scene_list(0, 10);
  const bool short_form = s.flags & seqflag::kShortForm;
  int n = 0;
  for (; items->id && n < kSceneListEntries; ++items) {
    std::uint8_t id = items->id;
    if (id == 1 && short_form) id = 2;
    if ((id == 15 || id == 17) && short_form) continue;
    if (id == 16) {
      if (short_form) continue;
      TeamId away = g_match_teams.ids[1];
      if (g_match_settings.play_mode == 14) away = resolve_team_id(away);
      if (is_national(away) && !team_rows_shown(team_style_word(away))) {
        // The flag also lets through a scene 18 that comes later in the list, as in kFirst10. Two
        // entries then share one mask bit: advance_scene plays the first and passes over the
        // second, whose bit is already clear.
        id = 18;
        s.flags |= seqflag::kAnthemReplaced;
      }
    }
    if (id == 18 && !short_form && !(s.flags & seqflag::kAnthemReplaced)) continue;
    s.list[n++] = SceneListEntry{id, {items->params[0], items->params[1], items->params[2], items->params[3]}};
  }
  for (int i = n; i < kSceneListEntries; ++i) s.list[i] = SceneListEntry{};
  s.position = 0;
  s.entered = 0;
  s.count = 0;
  s.scene_mask = 0;
  for (int i = 0; i < kSceneListEntries; ++i)
    if (s.list[i].id) {
      s.scene_mask |= 1u << (s.list[i].id - 1);
      s.count = static_cast<std::uint8_t>(i + 1);
    }
}

// Moves to the first entry whose mask bit is still set and counts one frame of it. Whoever ends a
// scene only clears its bit; position moves here on the next call, and the following scene is
// entered in that same call. Running off the list clears the mask, which ends step_play.
void advance_scene() {
  SequenceState& s = g_sequence;
  for (;;) {
    if (s.position >= s.count || s.position >= kSceneListEntries) {
      s.scene_mask = 0;
      s.scene_frames = 0;
      s.entered = 0;
      s.kind = s.next_kind = 0;
      return;
    }
    const SceneListEntry& e = s.list[s.position];
    if (e.id == 0) {
      s.scene_frames = 0;
      s.entered = 0;
      ++s.position;
      continue;
    }
    if (s.scene_mask & (1u << (e.id - 1))) {
      // Copies the scene's data once per entry. The test is on entered and not on scene_frames, so
      // a handler may set the frame counter back without entering the scene again.
      if (!s.entered) {
        s.entered = 1;
        s.scene_frames = 0;
        const SceneRow& row = kScenes[e.id - 1];
        s.kind = row.kind;
        s.duration = row.duration;
        s.extra = row.extra;
        std::memcpy(s.params, e.params, 4);
        s.next_kind = 0;
        // Looks one entry ahead only. If that entry's bit is already clear, next_kind stays 0 even
        // when a later scene is still to play, and next_params keeps its old bytes.
        if (s.position + 1 < s.count) {
          const SceneListEntry& next = s.list[s.position + 1];
          if (next.id && (s.scene_mask & (1u << (next.id - 1)))) {
            s.next_kind = kScenes[next.id - 1].kind;
            std::memcpy(s.next_params, next.params, 4);
          }
        }
      }
      ++s.scene_frames;
      break;
    }
    s.scene_frames = 0;
    s.entered = 0;
    // Reached only once the current scene's bit is clear, so a request to skip everything lets
    // that scene finish before the rest are dropped.
    if (s.flags & seqflag::kSkipAll) {
      s.scene_mask = 0;
      s.flags &= ~seqflag::kSkipAll;
      s.kind = s.next_kind = 0;
      return;
    }
    ++s.position;
  }
  if (!s.scene_mask) s.kind = s.next_kind = 0;
}

// One pass that keeps the best two. With roles 5, 9, 9, 7 in slots 1 to 4, slot 2 pushes slot 1
// down to second, slot 3 then takes second place, and slot 4 changes nothing: the result is 2 and
// 3.
void highest_role_figures(int first, int last, std::uint8_t* best) {
  best[0] = best[1] = kNoPlayer;
  for (int id = std::max(first, 0); id <= last && id < kMatchPlayerSlots; ++id) {
    const std::uint8_t role = g_match_players.slots[id].role;
    if (role == kSkippedRoleA || role == kSkippedRoleB) continue;
    if (best[0] == kNoPlayer || role > g_match_players.slots[best[0]].role) {
      best[1] = best[0];
      best[0] = static_cast<std::uint8_t>(id);
    } else if (best[1] == kNoPlayer || role > g_match_players.slots[best[1]].role) {
      best[1] = static_cast<std::uint8_t>(id);
    }
  }
}

// Fills lineup with figure numbers, 1 to 11 for side 0 and 12 to 22 for side 1. The roles must be
// in place first, because highest_role_figures compares them; step_load takes them just before
// this call.
void build_lineup_order() {
  SequenceState& s = g_sequence;
  std::uint8_t on_sheet_count[2] = {};
  for (int side = 0; side < 2; ++side) {
    std::uint8_t order[11];
    int front = 0, back = 10;
    int first_on_sheet = -1;
    for (int i = 0; i < 11; ++i) {
      const int figure = 1 + side * 11 + i;
      const std::uint8_t slot = g_team_data.sheets[side].line_up[static_cast<std::size_t>(i)];
      const bool listed = slot < kSquadSize && g_team_data.squads[side][slot].on_sheet;
      if (listed) {
        if (first_on_sheet < 0) first_on_sheet = figure;
        order[front++] = static_cast<std::uint8_t>(figure);
      } else {
        // Figures not on the sheet fill the array from the end, in reverse order. Each of the 11
        // goes to exactly one end, so order is full after the loop and front is the number on the
        // sheet.
        order[back--] = static_cast<std::uint8_t>(figure);
      }
    }
    on_sheet_count[side] = static_cast<std::uint8_t>(front);
    std::memcpy(s.lineup[side], order, sizeof order);
    // The first on-sheet figure is presented first (the character models
    // carry no marked flag that would put another first). Shuffle the
    // on-sheet part after the first entry.
    const int count = front;
    for (int i = 1; i < count; ++i) {
      const int j = i + random_int(0, static_cast<std::uint32_t>(count - i));
      std::swap(s.lineup[side][i], s.lineup[side][j]);
    }
  }
  // The two figures of highest role are presented second and third on
  // their side.
  std::uint8_t best[2];
  highest_role_figures(1, 22, best);
  for (int rank = 0; rank < 2; ++rank) {
    if (best[rank] == kNoPlayer) continue;
    const int side = best[rank] >= 12 ? 1 : 0;
    std::uint8_t* list = s.lineup[side];
    const int position = rank + 1;
    // Skips a side with too few figures on the sheet, so that the swap cannot pull in one from the
    // part behind them. A figure of high role that is not on the sheet is not found below and
    // changes nothing.
    if (position >= on_sheet_count[side]) continue;
    for (int i = 0; i < on_sheet_count[side]; ++i)
      if (list[i] == best[rank]) {
        std::swap(list[i], list[position]);
        break;
      }
  }
}
