// Camera kind 22: the director of the scripted scenes (the end of a
// period). Every 0.1 s a small script proposes the next shot (a player,
// a fixed spot or a camera path, zoom and distances, a duration window and
// a priority); the shot is taken when the current one has run long enough
// or the new one matters more. Players are ranked by side, playing role and
// goals, plus what they are doing in the scene.
//
// Scripts are 12-byte commands (opcode, a, b) grouped in nodes, read from
// the stored script set (scene_script_file.h), asked for when a director or
// a situation script is first needed; run_scene_script walks a node until a
// command ends it and names the next node. The same interpreter runs the two situation scripts that choose the
// camera of a scripted situation for a given player. Without the set no
// script runs and the match camera keeps its shot.
#pragma once

#include <cstdint>

#include "presentation/scene_script_file.h"


inline constexpr int kDirectorEntries = 26;

// The proposal of one script run; reset before every run.
struct ShotRequest {
  float min_time = 0.0f, max_time = 0.0f;
  std::uint32_t priority = 0;
  float zoom = -1.0f;
  float view_distance = -1.0f;
  float projection_target = -1.0f;
  float extra_radius = -1.0f;
  std::uint8_t extra_bits = 0;
  float extra_weight = -1.0f;
  std::int8_t subject = -1;
  std::int8_t spot = -1;
  std::int8_t path = -1;
  std::int8_t second_subject = -1;
  std::int8_t camera_anim = -1;
  std::int8_t path_mirror = -1;
  std::uint32_t flags = 0;
};

// Lifetime: one scene; reset when kind 22 starts (and by
// reset_director_camera in tests).
struct DirectorState {
  float shot_time = 0.0f, shot_min = 0.0f, shot_max = 0.0f;
  std::uint32_t shot_priority = 0;
  std::uint32_t shot_count = 0;
  float scene_time = 0.0f, scene_length = 0.0f;
  float script_timer[2] = {};
  const SceneScript* script[2] = {};
  std::uint8_t scene_phase = 0;
  std::uint8_t caller_player[2] = {};
  std::int32_t caller_value[2] = {};
  std::int32_t base_score[kDirectorEntries] = {};
  std::int32_t score[kDirectorEntries] = {};
  std::uint8_t ranking[kDirectorEntries] = {};
  std::uint32_t excluded_mask = 0, shown_mask = 0;
  std::int8_t shown_history[4] = {-1, -1, -1, -1};
  std::uint8_t condition = 1;
  ShotRequest request;
};
extern DirectorState g_director;
void reset_director_camera();

void director_camera_step();  // kind 22
void run_scene_script(const SceneScript* script);
bool shot_allowed();
int force_director_shot();
void run_situation_script(const std::uint8_t* player1, const std::uint8_t* player2, int value);
// The stable, descending ranking of the 26 current scores.
void rank_director_scores();

// The stored script set, asked for once and kept (Lifetime: the whole run;
// reset_scene_scripts for tests).
enum SceneScriptsState : std::uint8_t { kScriptsNone, kScriptsLoading, kScriptsReady, kScriptsMissing };
struct SceneScriptSetState {
  SceneScriptSet set;
  std::uint8_t state = kScriptsNone;
};
extern SceneScriptSetState g_scene_scripts;
void reset_scene_scripts();
// Asks for the set once; a set that is not in the data or does not read
// leaves the state missing.
void request_scene_scripts();
// Installs a set directly (tests).
void install_scene_scripts(const SceneScriptSet& set);
// Script `id` of the set (SceneScriptId), null until the set is ready.
const SceneScript* scene_script(int id);
