// The camera settings screen of the pause menu: the match camera's kind
// (0..12), zoom (0..9) and the controller it follows (0..7, 8 none). Each
// change is applied at once, so the frozen match behind the menu shows the
// new view; confirming stores the values in the view options, cancelling
// brings back the stored ones. The radar's view follows the camera kind
// (kinds 9 to 11 are the upright views), so the radar-mode operations of the
// display options live here too.
#pragma once

#include <cstdint>

#include "presentation/menu_list.h"

struct GameObject;
struct Sprite;
struct SpriteGroup;

inline constexpr int kCameraKinds = 13;
inline constexpr int kCameraZooms = 10;
inline constexpr int kCameraTargets = 9;
inline constexpr int kCameraNoTarget = 8;
inline constexpr int kCameraSettingsItems = 8;
inline constexpr int kCameraDialPieces = 8;

// Lifetime: while the screen is open.
struct CameraSettings {
  std::int32_t kind = 0, zoom = 0, target = kCameraNoTarget;
  std::int32_t row = 0;  // 0 kind, 1 target
  std::uint8_t changed = 0;
  std::uint8_t no_controller = 0;
  std::uint8_t refresh_pending = 0;
  std::uint8_t pose_countdown = 0;
  std::int32_t fade_result = 0;
  std::int32_t controller = 0;
  std::int32_t handler_ids[kMenuPadRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
  MenuList list;
  MenuItem items[kCameraSettingsItems];
  std::uint8_t fade[2] = {};
  GameObject* task = nullptr;
  // The zoom dial: its pieces fan out from the bottom of its layout part,
  // wider for smaller zooms, the spread pulsing with the screen's frames.
  SpriteGroup* dial_group = nullptr;
  Sprite* dial[kCameraDialPieces] = {};
  std::uint32_t dial_frames = 0;
};
extern CameraSettings* g_camera_settings;
// The dial's half spread (16-bit angle units) for a zoom at a frame of
// the screen.
int camera_dial_half_spread(int zoom, std::uint32_t frame);

bool camera_kind_has_zoom(int kind);
// The next kind from `kind` by d (+1 or -1), passing over the kinds that
// are not offered: 12 needs shop feature 10, exactly one controller row with
// a controller and a controller available; 4 needs shop feature 9.
int next_camera_kind(int kind, int d, bool controller_available);
// The next target by d, passing over the controllers no row with a figure
// uses (8, no target, always stays).
int next_camera_target(int target, int d);

int camera_settings_open(int controller);
int camera_settings_confirm(int controller, int button, int kind, int id);
int camera_settings_cancel(int controller, int button, int kind, int id);
int camera_settings_row(int controller, int button, int kind, int id);
int camera_settings_value(int d);
int camera_settings_zoom(int d);
// The screen's task step (exposed for tests): 1 once it has closed.
int camera_settings_step(void* argument);

// The radar's display mode: 0 off, 1 + the mode bit of the current camera
// kind's group; set_radar_mode stores it back through the display flags.
int radar_mode();
void set_radar_mode(int mode);
// The team panels' stamina part (display flag bit 9), applied at once with
// the HUD up; and whether the first team panel shows it now.
void hud_set_stamina_bars(int on);
int team_panel_stamina_enabled();

void reset_camera_settings();
