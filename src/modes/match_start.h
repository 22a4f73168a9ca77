// Match start (top-level mode 5): the match set-up machine that puts the
// team settings in front of the player while a background loader brings in
// the interface catalogues and the kit textures, the stadium environment,
// the pause resources, the motion banks and the players' models; then mode 9
// (the presentation before kick-off) or mode 8 (the match) by the
// match-start sequence byte.
#pragma once

#include <cstdint>

// Lifetime: one match start; reset_match_setup restarts the set-up step,
// the environment-loaded flag survives across matches (a second match in the
// same stadium skips the environment stage). reset_match_start (tests)
// clears all.
struct MatchSetupState {
  std::uint8_t setup_step = 0;
  std::uint8_t load_stage = 0;
  std::uint8_t idle_frames = 0;
  std::uint8_t catalogue_stage = 0;
  std::uint8_t environment_stage = 0;
  std::uint8_t environment_loaded = 0;
  std::uint8_t binding_player = 1;
  std::uint8_t binding_kind = 0;
  std::uint16_t bindings = 0;
  std::uint8_t front_end_flow = 0;
  // The front end's flag: 1 clears the match-start sequence byte and
  // changes how the catalogue loader finishes.
  std::uint8_t front_end_flag = 0;
  std::uint8_t team_textures_pending = 0;
  std::uint8_t pause_resources = 0;
  std::uint8_t motion_banks = 0;
  std::uint8_t players_prepared = 0;
  // The team settings screen runs beside the loader.
  std::uint8_t settings_running = 0;
  // The teams' settings were made before (the rematch's reselection): the
  // set-up does not open the screen.
  std::uint8_t team_settings_done = 0;
};
extern MatchSetupState g_match_setup;
void reset_match_start();

// Results of match_setup_step.
inline constexpr int kSetupRunning = 0;
inline constexpr int kSetupToMatch = 1;
inline constexpr int kSetupToSequence = 2;

int match_setup_step();
void reset_match_setup();
int match_background_load(int interleaved);
int load_match_environment(int interleaved);
void reset_environment_load();
void prepare_match_players();
int bind_player_models();
