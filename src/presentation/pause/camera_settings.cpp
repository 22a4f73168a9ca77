/*
 * Runs the pause menu's camera screen and the radar-mode and stamina-bar display flags. Pad
 * handlers change the kind, target or zoom in the one open CameraSettings, and refresh then
 * redraws the items, brings the radar into line and hands the choice to g_pause_control. A menu
 * task steps the fade, turns the dial and times the single posed frame that shows the new view.
 * Opening starts from the live scene camera; confirm writes the view options and cancel reads them
 * back. Closing just starts the fade, and the task's exit hook frees the screen.
 */
#include "presentation/pause/camera_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "frontend/text_format.h"
#include "frontend/unlocks.h"
#include "graphics/characters/model_instance.h"
#include "match/core/controller_rows.h"
#include "modes/game_data.h"
#include "platform/math_constants.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_core.h"
#include "presentation/hud_panels.h"
#include "presentation/hud_radar.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause_control.h"
#include "shell/console/pad_events.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/window_frames.h"

CameraSettings* g_camera_settings = nullptr;

namespace {


constexpr int kPlayerCameraFeature = 10;  // kind 12
constexpr int kKindFourFeature = 9;
constexpr int kPlayerCamera = 12;
constexpr int kKindFour = 4;
// View option bytes of the camera kind, zoom and target.
constexpr int kViewKind = 5, kViewZoom = 6, kViewTarget = 7;
constexpr int kPoseCountdown = 2;

// Display-flag bits of the radar's modes.
constexpr std::uint16_t kRadarUpright = 1u << 1;
constexpr std::uint16_t kRadarModeLevel = 1u << 6;
constexpr std::uint16_t kRadarModeUpright = 1u << 7;

// The kinds' names: the name, then (when the kind has one) the separator
// 14:24 and the suffix; whether the kind has a zoom.
struct KindText {
  // Ids for get_text. A suffix of 0 means the name stands alone, which kind_text tests before it
  // fetches the separator.
  std::uint32_t name;
  std::uint32_t suffix;
  bool zoom;
};
constexpr KindText kKindTexts[kCameraKinds] = {
    {0xE0002, 0xE0003, true},  {0xE0002, 0xE0004, true}, {0xE0002, 0xE0005, true}, {0xE000A, 0, true},
    {0xE0015, 0, false},       {0xE000B, 0, false},      {0xE0011, 0, false},      {0xE0012, 0, false},
    {0xE000C, 0, true},        {0xE0006, 0xE0007, false}, {0xE0006, 0xE0008, false}, {0xE0006, 0xE0009, false},
    {0xE0016, 0, false},
};
constexpr std::uint32_t kSeparatorText = 0xE0018;
constexpr std::uint32_t kNoTargetText = 0xE0017;
constexpr std::uint32_t kZoomNoneText = 0x6C0038;
constexpr std::uint32_t kTargetFormat = 0x6C0067;

// The screen on the pause layout: node 19 with its title (part 0), the
// kind's caption and value (1, 2), the target's (3, 4) and the zoom's (5,
// 6); anchors 0 and 1 are the two rows; a frame marks the row.
constexpr int kCameraNode = 19;
constexpr MenuListEntry kCameraRows[] = {
    {kCameraNode, kMenuRowText, 0}, {kCameraNode, kMenuRowText, 1}, {kCameraNode, kMenuRowText, 2},
    {kCameraNode, kMenuRowText, 3}, {kCameraNode, kMenuRowText, 4}, {kCameraNode, kMenuRowText, 5},
    {kCameraNode, kMenuRowText, 6}, {-1, kMenuRowFrame, -5},
};
// The order matches the part numbers in kCameraRows, so these values index CameraSettings::items
// directly; a row added or moved there has to be mirrored here.
enum CameraItem { kItemTitle, kItemKindCaption, kItemKind, kItemTargetCaption, kItemTarget, kItemZoomCaption, kItemZoom };
constexpr std::uint8_t kRowSelected = 0, kRowOther = 3, kRowGrey = 22;

bool upright_kind(int kind) { return kind >= 9 && kind <= 11; }

// Rows whose controller drives a figure.
bool target_in_use(int pad) {
  // A driven_player_id of 255 marks a row that drives no figure, so a controller that is merely
  // assigned does not count as a target.
  for (const ControllerSlot& r : g_controller_slots.rows)
    if (r.controller_index == pad && r.driven_player_id != 255) return true;
  return false;
}

bool any_figure_driven() {
  for (const ControllerSlot& r : g_controller_slots.rows)
    if (r.controller_index < kAssistController && r.driven_player_id != 255) return true;
  return false;
}

bool hud_active() { return (g_hud.flags & kHudActive) != 0; }

// The display-flag setters store their bit and, with the HUD up, apply it
// at once. Turning the radar on from here keeps it shown even with the bit
// clear (faintly: the radar reads the bit for its opacity) until the match
// applies the bit again.
void store_radar_on(int on) {
  if (on) g_hud_display_flags = static_cast<std::uint16_t>(g_hud_display_flags | kHudRadarOn);
  else g_hud_display_flags = static_cast<std::uint16_t>(g_hud_display_flags & ~kHudRadarOn);
  if (hud_active()) radar_set_on(1);
}

void store_radar_group_mode(bool upright, int bit) {
  // Both bits are worked out in a local and stored in one write. The other group's mode bit is
  // left alone, so level and upright views each remember their own mode: upright with bit 1 sets
  // bits 7 and 1 and keeps bit 6 as it was.
  std::uint16_t f = g_hud_display_flags;
  const std::uint16_t mode = upright ? kRadarModeUpright : kRadarModeLevel;
  f = static_cast<std::uint16_t>(bit ? f | mode : f & ~mode);
  f = static_cast<std::uint16_t>(upright ? f | kRadarUpright : f & ~kRadarUpright);
  g_hud_display_flags = f;
  if (hud_active()) radar_set_view(upright ? 1 : 0, bit ? 1 : 0);
}

// While the screen is open the kind being edited wins over the live camera, so the radar functions
// follow the choice before the match camera has taken it over.
int current_kind() { return g_camera_settings ? g_camera_settings->kind : g_scene_camera.view_type; }

void kind_text(int kind, char* out, std::size_t size) {
  // The kind indexes the table unchecked and must be 0 to 12. A missing name or suffix prints as
  // nothing, and a missing separator as a space.
  const KindText& k = kKindTexts[kind];
  const char* name = get_text(k.name);
  if (!name) name = "";
  if (!k.suffix) {
    std::snprintf(out, size, "%s", name);
    return;
  }
  const char* sep = get_text(kSeparatorText);
  const char* suffix = get_text(k.suffix);
  std::snprintf(out, size, "%s%s%s", name, sep ? sep : " ", suffix ? suffix : "");
}

// The choice goes to the match camera at once: the pause driver applies it
// on the next frame on which poses are computed.
void apply_choice(const CameraSettings& c) {
  // The three values narrow to bytes, which their ranges allow, and the pending mark is set once
  // they are in place.
  PauseControl& p = g_pause_control;
  p.camera_kind_choice = static_cast<std::uint8_t>(c.kind);
  p.camera_value_choice = static_cast<std::uint8_t>(c.zoom);
  p.camera_byte_choice = static_cast<std::uint8_t>(c.target);
  p.camera_change_pending = 1;
}

// The dial: eight pieces of radius 50 fanning upward from the bottom
// middle of the screen's part 2, pale at the centre; the spread is the
// view's width, wider for smaller zooms, and pulses gently.
constexpr int kDialPart = 2;
constexpr float kDialRadius = 50.0f;
constexpr int kDialUp = 16384;
constexpr int kDialNarrowest = 2048, kDialPerZoom = 1200, kDialPulse = 384;
constexpr std::uint32_t kDialPulseFrames = 64;
constexpr std::uint8_t kDialColour[4] = {240, 200, 60, 160};
constexpr std::uint8_t kDialCentreColour[4] = {255, 255, 255, 230};

void build_dial(CameraSettings& c) {
  float rect[4] = {};
  // Without a rectangle for the part, dial_group stays null and animate_dial returns early. The
  // list has to be built before this, since slots[0] supplies the layout instance.
  if (!layout_part_rect(c.list.slots[0].instance, rect, kDialPart)) return;
  c.dial_group = create_menu_sprite_group(0, layout_part_depth(c.list.slots[0].instance, kDialPart) - 1.0f);
  // Half the width across and the full height down gives the bottom middle of the part, the point
  // the pieces fan out from.
  const float centre[2] = {rect[0] + rect[2] / 2.0f, rect[1] + rect[3]};
  create_dial_sprites(c.dial_group, c.dial, kCameraDialPieces, centre, kDialColour, kDialCentreColour);
}

void animate_dial(CameraSettings& c) {
  if (!c.dial_group) return;
  // The counter moves on with each call that has a dial, so a refresh nudges the pulse one frame
  // further than the task steps alone. The fade value doubles as the dial's alpha, keeping it in
  // time with the list.
  const int half = camera_dial_half_spread(c.zoom, c.dial_frames++);
  layout_dial(c.dial, kCameraDialPieces, kDialUp - half, kDialUp + half, kDialRadius);
  set_group_alpha(c.dial_group, c.fade[0]);
}

void refresh(CameraSettings& c) {
  // Reads the mode under the new kind's group and stores it back, which looks redundant but
  // switches the radar between its level and upright views when the kind crosses from one group to
  // the other.
  set_radar_mode(radar_mode());
  char text[96];
  kind_text(c.kind, text, sizeof text);
  set_item_string(&c.items[kItemKind], text);
  const bool zoom = camera_kind_has_zoom(c.kind);
  set_item_visible(&c.items[kItemZoomCaption], zoom);
  set_item_visible(&c.items[kItemZoom], zoom);
  set_group_visible(c.dial_group, zoom ? 1 : 0);
  animate_dial(c);
  if (c.zoom == 0) set_item_text_id(&c.items[kItemZoom], kZoomNoneText);
  else set_item_number(&c.items[kItemZoom], c.zoom);
  if (c.kind == kPlayerCamera) {
    set_item_string(&c.items[kItemTarget], " ");
  } else if (c.target == kCameraNoTarget) {
    set_item_text_id(&c.items[kItemTarget], kNoTargetText);
  } else {
    // The bank's text is data: only its number placeholder is filled.
    const char* format = get_text(kTargetFormat);
    // Controllers count from 0 inside and from 1 on screen, so target 2 is shown as 3.
    format_bank_text(text, sizeof text, format ? format : "%d", {format_int(c.target + 1)});
    set_item_string(&c.items[kItemTarget], text);
  }
  // The same three conditions make camera_settings_row refuse to move, so a grey target cannot be
  // reached; keep the two tests in step. Grey is tested before the selected colour and wins over
  // it.
  const bool grey = assigned_row_count() == 0 || c.kind == kPlayerCamera || c.no_controller;
  set_item_colour(&c.items[kItemKind], c.row == 0 ? kRowSelected : kRowOther);
  set_item_colour(&c.items[kItemTarget], grey ? kRowGrey : c.row == 1 ? kRowSelected : kRowOther);
  float rect[4] = {};
  // Layout parts 0 and 1 are the anchors of the two rows, so the row number serves as the part
  // number.
  if (layout_part_rect(c.list.slots[0].instance, rect, c.row)) frame_set_rect(menu_list_frame(c.list), rect);
  // Restarting the countdown on each change means a quick run of changes poses the figures once,
  // after the last of them, instead of once per press.
  c.pose_countdown = kPoseCountdown;
  c.refresh_pending = 1;
  apply_choice(c);
}

void release(CameraSettings& c, std::int32_t keep) { release_pad_handlers(c.handler_ids, kMenuPadRows, keep); }

void close_screen(CameraSettings& c, std::int32_t keep) {
  release(c, keep);
  // Nothing is freed here. The object has to outlive the fade, because the task still steps it
  // until pause_menu_fade reports the end.
  c.fade[1] = 255;
}

int value_down(int, int, int, int) { return camera_settings_value(-1); }
int value_up(int, int, int, int) { return camera_settings_value(1); }
int on_page_down(int, int, int, int) { return camera_settings_zoom(-1); }
int on_page_up(int, int, int, int) { return camera_settings_zoom(1); }

void camera_settings_exit(void* argument) {
  auto* c = static_cast<CameraSettings*>(argument);
  free_sprite_group(c->dial_group);
  free_menu_list(&c->list);
  // The global is cleared only if it still points at this screen, so a late exit cannot drop a
  // newer one.
  if (g_camera_settings == c) g_camera_settings = nullptr;
  delete c;
  leave_pause_sub_menu();
}

}  // namespace

// The range test comes first, so a kind outside the table answers false instead of reading past
// its end.
bool camera_kind_has_zoom(int kind) { return kind >= 0 && kind < kCameraKinds && kKindTexts[kind].zoom; }

int next_camera_kind(int kind, int d, bool controller_available) {
  for (int tries = 0; tries < kCameraKinds; ++tries) {
    // Adding kCameraKinds before the remainder keeps a step back from going negative: from 0, (0 -
    // 1 + 13) % 13 = 12. With feature 9 locked, a step forward from 3 passes over 4 and returns 5.
    // If nothing is accepted, 13 steps lead back to the starting kind.
    kind = (kind + d + kCameraKinds) % kCameraKinds;
    if (kind == kPlayerCamera &&
        !(feature_unlocked(kPlayerCameraFeature) && assigned_row_count() == 1 && controller_available))
      continue;
    if (kind == kKindFour && !feature_unlocked(kKindFourFeature)) continue;
    return kind;
  }
  return kind;
}

int next_camera_target(int target, int d) {
  for (int tries = 0; tries < kCameraTargets; ++tries) {
    // Wraps over nine values, 8 being no target. With controllers 0 and 2 driving figures, forward
    // steps go 0, 2, 8, 0. Since 8 is accepted at once, a search by single steps ends there at the
    // latest.
    target = (target + d + kCameraTargets) % kCameraTargets;
    if (target == kCameraNoTarget || target_in_use(target)) return target;
  }
  return kCameraNoTarget;
}

int radar_mode() {
  if (!(g_hud_display_flags & kHudRadarOn)) return 0;
  // The bit is looked up in the current kind's group, so the answer can change between 1 and 2
  // when the kind changes though no flag has.
  const std::uint16_t bit = upright_kind(current_kind()) ? kRadarModeUpright : kRadarModeLevel;
  return 1 + ((g_hud_display_flags & bit) ? 1 : 0);
}

void set_radar_mode(int mode) {
  const bool upright = upright_kind(current_kind());
  // Off still records which view group is current, and leaves both mode bits as they were. Modes 1
  // and 2 become bit values 0 and 1, the reverse of radar_mode.
  if (mode == 0) {
    store_radar_on(0);
    g_hud_display_flags = static_cast<std::uint16_t>(upright ? g_hud_display_flags | kRadarUpright
                                                             : g_hud_display_flags & ~kRadarUpright);
    if (hud_active()) radar_set_view_group(upright ? 1 : 0);
    return;
  }
  store_radar_on(1);
  store_radar_group_mode(upright, mode - 1);
}

void hud_set_stamina_bars(int on) {
  g_hud_display_flags = static_cast<std::uint16_t>(on ? g_hud_display_flags | kHudPanelStamina
                                                      : g_hud_display_flags & ~kHudPanelStamina);
  if (hud_active()) team_panels_set_stamina(on);
}

int team_panel_stamina_enabled() {
  for (const TeamPanel& p : g_team_panels)
    if (p.element) return p.stamina_enabled;
  return 0;
}

int camera_dial_half_spread(int zoom, std::uint32_t frame) {
  // Zoom 9 gives 2048 and zoom 0 gives 2048 + 1200 * 9 = 12848. The pulse adds up to 384 at frame
  // 16 of 64 and takes as much away at frame 48. The widest half spread, 13232, stays below the
  // quarter turn of 16384, so the fan does not dip under the horizontal.
  const int z = std::clamp(zoom, 0, kCameraZooms - 1);
  const float phase = static_cast<float>(frame % kDialPulseFrames) / static_cast<float>(kDialPulseFrames);
  const float pulse = std::sin(phase * kTwoPi) * static_cast<float>(kDialPulse);
  return kDialNarrowest + kDialPerZoom * (kCameraZooms - 1 - z) + static_cast<int>(pulse);
}

int camera_settings_open(int controller) {
  // Both refusals come before anything is allocated or switched, so a return of 0 leaves the pause
  // menu as it was.
  if (g_camera_settings) return 0;
  LayoutFile* layout = find_layout_file(kPauseLayout);
  if (!layout) return 0;
  auto* c = new CameraSettings{};
  g_camera_settings = c;
  c->controller = controller;
  enter_pause_sub_menu("camera");
  g_pause_control.pose_during_pause = 1;
  SD_call(kSoundMenuDecide);
  // Left steps back, right forward; the shoulder buttons zoom.
  const MenuPadFn handlers[kMenuPadRows] = {camera_settings_confirm, camera_settings_cancel, camera_settings_row,
                                            camera_settings_row,     value_down,             value_up,
                                            on_page_down,            on_page_up};
  register_pad_handlers(controller, c->handler_ids, handlers, kMenuPadRows);
  build_menu_list(&c->list, c->items, kCameraSettingsItems, nullptr, layout, kCameraRows,
                  static_cast<int>(std::size(kCameraRows)));
  c->task = start_menu_task(camera_settings_step, camera_settings_exit, c);
  build_dial(*c);
  // The values come from the camera in use, not from the view options, so a choice not yet stored
  // is what the screen shows.
  c->kind = g_scene_camera.view_type;
  c->zoom = g_scene_camera.view_height;
  c->target = g_scene_camera.follow_controller;
  // Set when exactly one row is assigned and no figure is driven; it bars the player camera and
  // locks the target row. With two rows assigned it stays 0 even if neither drives a figure.
  c->no_controller = assigned_row_count() == 1 && !any_figure_driven() ? 1 : 0;
  c->fade[0] = 0;
  c->fade[1] = 1;
  refresh(*c);
  // Steps once by hand so the fade and countdown start in this frame without waiting for the
  // task's first run.
  camera_settings_step(c);
  return 1;
}

int camera_settings_confirm(int, int, int, int id) {
  CameraSettings* c = g_camera_settings;
  if (!c) return 2;
  if (std::uint8_t* view = view_options()) {
    view[kViewKind] = static_cast<std::uint8_t>(c->kind);
    view[kViewZoom] = static_cast<std::uint8_t>(c->zoom);
    view[kViewTarget] = static_cast<std::uint8_t>(c->target);
  }
  // Applied even when there are no view options to store into, so the choice still holds for the
  // match camera.
  apply_choice(*c);
  c->fade_result = 1;
  close_screen(*c, id);
  SD_call(kSoundMenuDecide);
  return 3;
}

int camera_settings_cancel(int, int, int, int id) {
  CameraSettings* c = g_camera_settings;
  if (!c) return 2;
  if (const std::uint8_t* view = view_options()) {
    // Stored bytes are range-checked one by one, because the kind goes on to index kKindTexts; a
    // bad byte falls back to its default without disturbing the other two. Without view options
    // the edited values stay.
    c->kind = view[kViewKind] < kCameraKinds ? view[kViewKind] : kDefaultViewType;
    c->zoom = view[kViewZoom] < kCameraZooms ? view[kViewZoom] : 0;
    c->target = view[kViewTarget] < kCameraTargets ? view[kViewTarget] : kCameraNoTarget;
  }
  c->changed = 1;
  // The refresh must follow the restore: it is what sends the old values back to the match camera.
  refresh(*c);
  close_screen(*c, id);
  SD_call(kSoundMenuBack);
  return 3;
}

int camera_settings_row(int, int, int, int) {
  CameraSettings* c = g_camera_settings;
  if (!c) return 2;
  if (c->kind == kPlayerCamera || assigned_row_count() == 0 || c->no_controller) return 1;
  // With two rows, up and down are the same move, which is why both pad rows share this handler.
  c->row = (c->row + 1) % 2;
  refresh(*c);
  SD_call(kSoundMenuCursor);
  return 1;
}

int camera_settings_value(int d) {
  CameraSettings* c = g_camera_settings;
  if (!c) return 2;
  if (c->row == 0) c->kind = next_camera_kind(c->kind, d, !c->no_controller);
  else c->target = next_camera_target(c->target, d);
  c->changed = 1;
  refresh(*c);
  SD_call(kSoundMenuValue);
  return 1;
}

int camera_settings_zoom(int d) {
  CameraSettings* c = g_camera_settings;
  if (!c) return 2;
  if (!camera_kind_has_zoom(c->kind)) return 1;
  // Zoom wraps both ways, 0 down to 9 and 9 up to 0, and works whichever row is selected.
  c->zoom = (c->zoom + d + kCameraZooms) % kCameraZooms;
  c->changed = 1;
  refresh(*c);
  SD_call(kSoundMenuValue);
  return 1;
}

int camera_settings_step(void* argument) {
  auto* c = static_cast<CameraSettings*>(argument);
  PauseControl& p = g_pause_control;
  const int done = pause_menu_fade(&c->list, c->fade);
  animate_dial(*c);
  if (done) {
    p.pose_during_pause = 0;
    set_model_pose_enabled(0);
    return 1;
  }
  // Once the choice has settled the figures are posed for one frame for
  // the new view (the pause driver applies the camera on that frame).
  if (c->pose_countdown) {
    --c->pose_countdown;
    if (p.pose_during_pause) {
      p.pose_during_pause = 0;
      set_model_pose_enabled(0);
    }
  } else if (c->refresh_pending) {
    c->refresh_pending = 0;
    p.pose_during_pause = 1;
  } else if (p.pose_during_pause) {
    p.pose_during_pause = 0;
    set_model_pose_enabled(0);
  }
  return 0;
}

void reset_camera_settings() {
  // Deleting null does nothing, so a reset with the screen closed is harmless.
  delete g_camera_settings;
  g_camera_settings = nullptr;
}
