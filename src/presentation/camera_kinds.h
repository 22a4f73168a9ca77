// Camera kinds and the scene camera dispatcher.
//
// Every camera of a match is selected by one byte, the CameraKind (1..35, 0
// none), kept in SceneCameraState. Kinds change only through the change
// callback (change_camera_kind, installed at game start): it runs the old
// kind's leave action, stores the new kind and runs its enter action.
// update_scene_camera runs the current kind's camera once per frame: the
// match view camera (view_camera.h), the restart and stoppage shots
// (restart_shots.cpp) or the match camera (match_camera.h). The view of the
// graphics engine carries eye, target and projection distance to drawing.
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

// Lifetime: the whole program; kind 0 until a match or scene sets one.
// reset_scene_camera_state (tests) clears it.
struct SceneCameraState {
  std::uint8_t kind = 0;
  std::uint8_t scene_fx_mask = 0;
  std::uint8_t low_view = 0;
  std::uint16_t step_frames = 0;
  std::uint8_t step = 0;
  std::uint8_t aux = 0;
  std::uint8_t view_type = 0;
  std::uint8_t view_height = 0;
  std::int16_t extra_distance = 0;
  std::int16_t spare2 = 0;
  std::uint16_t heading = 0;
  std::int16_t lead_offset = 0;
  std::uint8_t scene_state = 0;
  std::int32_t follow_controller = 8;
  std::uint8_t path_result = 0;
  // Kept beside the record: the saved camera pair, the view camera's
  // smoothing weight, the projection distance saved on entering kinds 19 to
  // 21 and the corner camera's frame counter.
  plat::D3DXVECTOR4 saved_eye, saved_target;
  float smoothing_weight = 20.0f;
  float saved_projection = 1430.0f;
  std::int32_t corner_frames = 0;
  std::int32_t horizontal_bonus = 0;
};
extern SceneCameraState g_scene_camera;
void reset_scene_camera_state();

// Kind switching (no effect while no callback is installed).
void set_camera_kind(int kind);
void enter_camera_kind(int kind);
int get_camera_kind();
int clear_camera_cues();
// Puts the current kind's step machine at `step` (a scene's cue: the
// celebration routines start kind 20 at its path shot, step 3).
void set_camera_step(int step);
void apply_camera_fog_preset(int preset);
void set_view_defaults();
void reset_camera_kind();
// The user's camera views: 0..12; view 2, the side view from high in the
// main stand, is the default and the fallback of the player view.
constexpr int kDefaultViewType = 2;
constexpr int kLastViewType = 12;
constexpr int kLastZoom = 9;
constexpr int kNoFollow = 8;

// The user's camera choice (the view options' camera kind, zoom and
// follow target) becomes the match camera's settings: view type 0..12,
// zoom 0..9 and the followed controller 0..7 or 8 for none. The values
// come from the stored options: one out of range takes its default
// (view 2, zoom 0, no controller followed).
void set_match_camera_settings(int view_type, int zoom, int follow_controller);
void set_scene_fx_mask(std::uint8_t bits);
std::uint8_t scene_fx_mask();

// The stadium's two distance-fog settings and fog colours.
struct FogEntry {
  std::uint8_t density = 0;
  std::uint8_t r = 0, g = 0, b = 0;
  std::uint16_t start = 0, end = 0;
};
struct StadiumFog {
  std::uint8_t colour[2][3] = {{150, 170, 190}, {110, 120, 130}};
  FogEntry entry[2] = {{96, 170, 185, 200, 9000, 40000}, {160, 120, 125, 135, 4000, 24000}};
};
// Lifetime: the whole program; the stadium's environment replaces it.
extern StadiumFog g_stadium_fog;
float view_type_fog_factor(int view_type);

// The dispatcher.
void change_camera_kind(int kind);
void leave_camera_kind(int kind);
void enter_camera_kind_actions(int kind);
void update_scene_camera();
void update_scene_camera_in_play();
void low_view_check(int mode);
void set_scene_camera();
// Copies the live camera pair into the saved pair.
void save_camera_pair();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_stadium_fog();
