// Match start: mode 5, the set-up steps and the background loader.
//
// mode_match_start (sub-state):
//   0  mark overlay module 3 resident
//   1  wait for an idle load queue; reset the set-up
//   2  run match_setup_step: 1 -> mode 8, 2 -> mode 9
// match_setup_step:
//   0  environment set-up, kit number fonts, the flag catalogues
//   1  wait for an idle load queue
//   2  reset the background loader (and the environment loader when the
//      environment is not loaded); the team settings run
//   4  background loader, one stage at a time; leave when the catalogue
//      loader is at rest and the loader has started
//   5  background loader to its end
//   6  wait for an idle load queue; the sequence byte decides
// The team settings screen runs in step 4 beside the loader: the users look
// at their teams (and change them) before every match.
#include "modes/match_start.h"

#include "filesys/load_queue.h"
#include "frontend/team_settings/team_settings.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/kit_textures.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "modes/match_environment.h"
#include "modes/modes.h"
#include "match/core/team_data.h"
#include "modes/team_kit_textures.h"
#include "shell/game_main.h"
#include "core/memory_area.h"
#include "ui2d/image_catalog.h"

MatchSetupState g_match_setup;

namespace {

constexpr int kIdleFramesBetweenStages = 3;
constexpr int kFigures = 22;
constexpr int kBindingKinds = 4;
constexpr int kDefaultWeather = 0;
// The team settings screen's resources and the flag catalogue of the menus.
constexpr int kTeamSettingsArea = 11;
constexpr int kTeamSettingsHeaps[2] = {kTeamSettingsArea, kTeamSettingsArea};


int catalogue_loader_step() {
  MatchSetupState& m = g_match_setup;
  switch (m.catalogue_stage) {
    case 0:
      m.team_textures_pending = 0;
      m.catalogue_stage = 1;
      return 0;
    case 1:
      if (!image_catalog_loaded(2) || !image_catalog_loaded(1)) return 0;
      m.catalogue_stage = 2;
      [[fallthrough]];
    case 2:
      m.catalogue_stage = 3;
      return 0;
    case 3:
      m.catalogue_stage = 4;
      return 0;
    case 4:
      build_match_kit_textures();
      m.team_textures_pending = 1;
      free_kit_number_fonts();
      m.catalogue_stage = 5;
      return 0;
    default:
      m.catalogue_stage = 0;
      return 1;
  }
}

}  // namespace

void reset_match_start() { g_match_setup = MatchSetupState{}; }

void mode_match_start() {
  switch (get_system_mode(1)) {
    case 0:
      set_module_resident(3);
      set_system_mode(1, 1);
      return;
    case 1:
      if (!loads_idle()) return;
      reset_match_setup();
      set_system_mode(1, 2);
      [[fallthrough]];
    default: {
      const int result = match_setup_step();
      if (result == kSetupToMatch) {
        clear_module_slot(5);
        set_match_run_kind(0);
        set_system_mode(0, kModeInMatch);
      } else if (result == kSetupToSequence) {
        set_system_mode(0, kModeMatchSequence);
      }
    }
  }
}

void reset_match_setup() { g_match_setup.setup_step = 0; }

int match_setup_step() {
  MatchSetupState& m = g_match_setup;
  switch (m.setup_step) {
    case 0:
      prepare_match_environment(kDefaultWeather);
      if (!area_is_open(kTeamSettingsArea)) open_memory_area(kTeamSettingsArea);
      open_replay_memory_area();
      load_kit_number_fonts();
      if (!m.team_settings_done) team_settings_load_resources(kTeamSettingsHeaps, 0);
      m.setup_step = 1;
      return kSetupRunning;
    case 1:
      if (!loads_idle()) return kSetupRunning;
      m.setup_step = 2;
      return kSetupRunning;
    case 2:
      m.load_stage = 0;
      m.idle_frames = kIdleFramesBetweenStages;
      m.catalogue_stage = 0;
      if (!m.environment_loaded) reset_environment_load();
      m.front_end_flow = 0;
      // The front end has no team settings flow of its own: the set-up runs
      // the screen itself.
      // A rematch with reselected teams has had its team settings.
      if (!m.team_settings_done) team_settings_open(kScreenModePreMatch, -1);
      m.settings_running = m.team_settings_done ? 0 : 1;
      m.team_settings_done = 0;
      m.setup_step = 4;
      return kSetupRunning;
    case 3:
    case 4:
      if (m.front_end_flag == 1) g_match_settings.start_sequence = 0;
      match_background_load(1);
      if (m.settings_running && team_settings_step()) {
        team_settings_commit();
        m.settings_running = 0;
        // Figures prepared while the screen ran take the committed line-up.
        if (m.players_prepared) prepare_match_players();
      }
      if (!m.settings_running && (m.catalogue_stage == 0 || m.catalogue_stage > 4) && m.load_stage > 0) {
        free_image_catalog(1);
        free_image_catalog(2);
        set_team_textures_pending();
        m.team_textures_pending = 1;
        close_memory_area(kTeamSettingsArea);
        m.setup_step = 5;
      }
      return kSetupRunning;
    case 5:
      if (!match_background_load(0)) return kSetupRunning;
      m.setup_step = 6;
      [[fallthrough]];
    default:
      if (!loads_idle()) return kSetupRunning;
      return g_match_settings.start_sequence == 0 ? kSetupToMatch : kSetupToSequence;
  }
}

int match_background_load(int interleaved) {
  MatchSetupState& m = g_match_setup;
  if (interleaved) {
    if (!loads_idle()) {
      m.idle_frames = kIdleFramesBetweenStages;
      return 0;
    }
    if (m.idle_frames > 0) {
      --m.idle_frames;
      return 0;
    }
  }
  switch (m.load_stage) {
    case 0:
      if (catalogue_loader_step()) m.load_stage = 1;
      break;
    case 1:
      m.load_stage = m.environment_loaded ? 3 : 2;
      break;
    case 2:
      if (!load_match_environment(interleaved)) break;
      m.load_stage = 3;
      [[fallthrough]];
    case 3:
      m.pause_resources = 1;
      m.load_stage = 4;
      if (interleaved) break;
      [[fallthrough]];
    case 4:
      set_module_resident(18);
      m.load_stage = 5;
      if (interleaved) break;
      [[fallthrough]];
    case 5:
      m.motion_banks |= 1;
      m.load_stage = 6;
      break;
    case 6:
      m.motion_banks |= 2;
      m.load_stage = 7;
      break;
    case 7:
      prepare_match_players();
      m.load_stage = 8;
      break;
    default: {
      const int done = bind_player_models();
      if (interleaved) return done;
      return 1;
    }
  }
  if (!interleaved) return m.load_stage > 4 ? 1 : 0;
  return 0;
}

int load_match_environment(int interleaved) {
  MatchSetupState& m = g_match_setup;
  switch (m.environment_stage) {
    case 0:
      m.environment_stage = 1;
      [[fallthrough]];
    case 1:
      if (load_environment_stepwise()) m.environment_stage = 2;
      return 0;
    case 2:
      if (!loads_idle()) return 0;
      m.environment_stage = 3;
      [[fallthrough]];
    case 3:
      unpack_environment_files();
      setup_stadium_effects();
      start_match_sound();
      m.environment_stage = 4;
      if (interleaved) return 0;
      [[fallthrough]];
    case 4:
      m.environment_loaded = 1;
      m.environment_stage = 5;
      return 1;
    default:
      return 1;
  }
}

void reset_environment_load() {
  reset_environment_loader();
  g_match_setup.environment_stage = 0;
}

void prepare_match_players() {
  // Each figure's team (figure div 12) and its squad slot from that team's
  // sheet (entry figure mod 12).
  for (int figure = 1; figure <= kFigures; ++figure) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(figure));
    const int team = figure / 12;
    p.team = static_cast<std::uint8_t>(team);
    p.squad_slot = g_team_data.sheets[team].line_up[static_cast<std::size_t>(figure % 12)];
  }
  g_match_setup.players_prepared = 1;
  g_match_setup.binding_player = 1;
  g_match_setup.binding_kind = 0;
  g_match_setup.bindings = 0;
}

int bind_player_models() {
  MatchSetupState& m = g_match_setup;
  while (m.bindings < kFigures * kBindingKinds) {
    if (get_system_mode(0) == kModeFrontEnd && m.binding_kind >= 2) return 0;
    // The binding player's model, when it is in use: its face textures, head
    // model, kit textures and body model, one kind per pass.
    CharacterModel* model = charmodel_of(m.binding_player);
    if (model && model->state != 0) {
      switch (m.binding_kind) {
        case 0: charmodel_bind_face_textures(model); break;
        case 1: charmodel_bind_head_model(model); break;
        case 2: charmodel_bind_kit_textures(model); break;
        default: charmodel_bind_body_model(model); break;
      }
    }
    ++m.bindings;
    if (++m.binding_player > kFigures) {
      m.binding_player = 1;
      m.binding_kind = static_cast<std::uint8_t>((m.binding_kind + 1) % kBindingKinds);
    }
    if (!loads_idle()) return 0;
  }
  return 1;
}
