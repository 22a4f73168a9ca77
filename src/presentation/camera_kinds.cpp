// Camera kind switching, fog presets and the scene camera dispatcher.
//
// The scripted situation camera 28 has no camera of its own here: the
// dispatcher leaves the camera where it is for it, as it does for kinds 11,
// 25 to 27 and 31 to 33.
#include "presentation/camera_kinds.h"
#include "presentation/director_camera.h"
#include "presentation/foul_shots.h"
#include "presentation/goal_shots.h"
#include "presentation/shootout_shots.h"


#include "modes/show_list_loader.h"
#include "presentation/effects/show_list.h"
#include "graphics/data/view_params.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/motion/match_pad_records.h"
#include "presentation/match_camera.h"
#include "presentation/match_display.h"
#include "presentation/presentation.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/restart_shots.h"
#include "presentation/view_camera.h"

SceneCameraState g_scene_camera;
StadiumFog g_stadium_fog;

void reset_scene_camera_state() { g_scene_camera = SceneCameraState{}; }

namespace {

constexpr float kNearClip = 50.0f;
constexpr float kFarClip = 16000.0f;
constexpr float kDefaultProjection = 1430.0f;
constexpr float kCornerProjection = 714.97241f;
constexpr float kLowViewEyeHeight = -9196.0f;
constexpr float kLowViewProjection = 1450.0f;

constexpr float kFogFactors[13] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.7f, 0.7f, 0.7f, 0.2f, 0.2f, 0.4f, 0.6f, 1.0f};

// Lists the kinds on which fog preset 3 takes effect. Kinds 22, 23, 27 to 30, 34 and 35 also ask
// for preset 3 on entry but are absent here, so they keep whatever fog the previous kind left.
bool broadcast_kind(int kind) {
  switch (kind) {
    case 1: case 2: case 3: case 4: case 6: case 10: case 14: case 19: case 20: case 21: return true;
    default: return false;
  }
}

// Loads one of the two stadium settings, so i must be 0 or 1; it is not checked. The clear colour
// and the fog colour come from separate tables and may differ.
void apply_fog_entry(int i, float density_factor) {
  const FogEntry& e = g_stadium_fog.entry[i];
  const std::uint8_t* colour = g_stadium_fog.colour[i];
  set_clear_color(colour[0], colour[1], colour[2], 128);
  set_fog_colour(e.r, e.g, e.b);
  // The scaled density is cut to a whole number before it is set: density 96 with factor 0.2 gives
  // 19.2, which becomes 19.
  set_fog_density(static_cast<float>(static_cast<int>(static_cast<float>(e.density) * density_factor)));
  set_fog_range(e.start, e.end);
  set_model_fog(1);
}

void set_default_clip() { set_clip_planes(kNearClip, kFarClip); }

}  // namespace

float view_type_fog_factor(int view_type) { return view_type >= 0 && view_type < 13 ? kFogFactors[view_type] : 1.0f; }

void set_camera_kind(int kind) {
  kind &= 0xFF;
  // Asking for the current kind again does nothing, so its step machine is not restarted.
  // enter_camera_kind skips this test and runs the leave and enter actions even for the same kind.
  if (kind == g_scene_camera.kind) return;
  if (g_camera_kind_callback) g_camera_kind_callback(kind);
}

void enter_camera_kind(int kind) {
  if (g_camera_kind_callback) g_camera_kind_callback(kind & 0xFF);
}

int get_camera_kind() { return g_scene_camera.kind; }

// Puts the step machine back to its start for a newly entered kind. step_frames and corner_frames
// are not touched, so code that counts with them has to reset them itself.
int clear_camera_cues() {
  g_scene_camera.aux = 0;
  g_scene_camera.step = 0;
  g_scene_camera.scene_state = 0;
  g_scene_camera.path_result = 0;
  return 0;
}

void set_camera_step(int step) { g_scene_camera.step = static_cast<std::uint8_t>(step); }

void apply_camera_fog_preset(int preset) {
  switch (preset) {
    case 0:
      set_clear_color(0, 0, 0, 128);
      set_model_fog(0);
      break;
    case 1: apply_fog_entry(0, 1.0f); break;
    case 2: apply_fog_entry(1, 1.0f); break;
    case 3:
      // Reads the kind already stored, which is why change_camera_kind stores it before running
      // the enter action. This return also skips the low_view reset below.
      if (!broadcast_kind(g_scene_camera.kind)) return;
      apply_fog_entry(0, view_type_fog_factor(g_scene_camera.view_type));
      break;
    default: break;
  }
  // Reached for an unknown preset number too, so such a call still drops low_view although it
  // leaves the fog alone.
  if (g_scene_camera.low_view == 1) g_scene_camera.low_view = 0;
}

void set_view_defaults() {
  set_clip_planes(kNearClip, kFarClip);
  set_projection_distance(kDefaultProjection);
  // Negative y is up in this world, so the eye starts 10000 above the pitch and looks at its
  // centre.
  set_camera_eye(0.0f, -10000.0f, 5000.0f);
  set_camera_target(0.0f, 0.0f, 0.0f);
}

void set_match_camera_settings(int view_type, int zoom, int follow_controller) {
  // The values are checked while still int, before the narrowing casts; a stored 258 would
  // otherwise wrap to view type 2 and a stored -1 to 255.
  SceneCameraState& s = g_scene_camera;
  s.view_type = static_cast<std::uint8_t>(view_type >= 0 && view_type <= kLastViewType ? view_type : kDefaultViewType);
  s.view_height = static_cast<std::uint8_t>(zoom >= 0 && zoom <= kLastZoom ? zoom : 0);
  s.follow_controller = follow_controller >= 0 && follow_controller < kNoFollow ? follow_controller : kNoFollow;
}

void reset_camera_kind() {
  reset_camera();
  // The kind is cleared before the callback, so change_camera_kind runs the leave action of kind
  // 0, which does nothing, and not that of the kind being abandoned. The callback is called
  // directly because set_camera_kind would see an unchanged kind and return.
  g_scene_camera.kind = 0;
  if (g_camera_kind_callback) g_camera_kind_callback(0);
  g_scene_camera.step = 0;
  reset_match_camera();
  set_view_defaults();
  g_scene_camera.path_result = 0;
  // Must come after the callback: entering kind 0 applies fog preset 0, which would set low_view
  // back to 0.
  g_scene_camera.low_view = 1;
}

void set_scene_fx_mask(std::uint8_t bits) { g_scene_camera.scene_fx_mask = bits; }
std::uint8_t scene_fx_mask() { return g_scene_camera.scene_fx_mask; }

// ------------------------------------------------------------ the dispatcher

void change_camera_kind(int kind) {
  // The order matters: the leave action belongs to the old kind, and the enter action reads the
  // new one from g_scene_camera, through fog preset 3.
  leave_camera_kind(g_scene_camera.kind);
  g_scene_camera.kind = static_cast<std::uint8_t>(kind & 0xFF);
  // The restart walk turns the pad direction by the camera's kind.
  g_match_pads.view.camera_kind = g_scene_camera.kind;
  enter_camera_kind_actions(g_scene_camera.kind);
}

void leave_camera_kind(int kind) {
  switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 12: case 23: case 27:
      break;
    case 13:
      set_view_framing(3);
      reset_match_camera();
      break;
    case 15:
      hud_request_32();
      reset_match_camera();
      set_scene_camera();
      break;
    case 19: case 20: case 21:
      reset_match_camera();
      // Restores what entering 19 to 21 saved. In a switch from 19 to 20 the old value is put back
      // here and then saved again on entry, so a chain of these kinds still ends at the projection
      // it began with.
      set_projection_distance(g_scene_camera.saved_projection);
      break;
    case 24:
      show_stop();
      free_show_list();
      reset_match_camera();
      break;
    case 28:
      reset_match_camera();
      set_scene_camera();
      break;
    case 32:
      set_view_framing(3);
      set_scene_camera();
      break;
    default:
      // Takes the kinds up to 35 that have no case of their own, such as 14, 16 to 18 and 22.
      // Larger values do nothing.
      if (kind <= 35) reset_match_camera();
      break;
  }
}

void enter_camera_kind_actions(int kind) {
  switch (kind) {
    case 0: apply_camera_fog_preset(0); break;
    case 1: case 2: case 3: case 10: case 22: case 23: case 27: case 28: case 29: case 30: case 34: case 35:
      clear_camera_cues();
      apply_camera_fog_preset(3);
      set_default_clip();
      break;
    // Kind 4 keeps the step, the scene state and the clip planes of the kind before it; only the
    // fog is set up.
    case 4: apply_camera_fog_preset(3); break;
    case 5: case 8: case 15: case 16: case 17: case 18:
      clear_camera_cues();
      apply_camera_fog_preset(1);
      set_default_clip();
      break;
    case 6:
      clear_camera_cues();
      apply_camera_fog_preset(3);
      set_default_clip();
      set_view_framing(3);
      apply_view_camera();
      break;
    // These kinds do not clear the cues, so step, aux and scene_state carry over from the previous
    // kind.
    case 7: case 12: case 13:
      apply_camera_fog_preset(1);
      set_default_clip();
      break;
    case 9:
      clear_camera_cues();
      apply_camera_fog_preset(1);
      set_default_clip();
      set_projection_distance(kCornerProjection);
      // The counter lives outside the cues, so clear_camera_cues does not restart it and kind 9
      // does so here.
      g_scene_camera.corner_frames = 0;
      break;
    case 11: case 31: case 32: case 33: apply_camera_fog_preset(1); break;
    case 14:
      clear_camera_cues();
      apply_camera_fog_preset(3);
      set_default_clip();
      clear_camera_flags(kCamFixedSpot);
      break;
    case 19: case 20: case 21:
      clear_camera_cues();
      apply_camera_fog_preset(3);
      set_default_clip();
      g_scene_camera.saved_projection = get_projection_distance();
      break;
    case 24:
      clear_camera_cues();
      apply_camera_fog_preset(2);
      set_default_clip();
      break;
    case 25: case 26:
      apply_camera_fog_preset(1);
      set_scene_fx_mask(0);
      break;
    default: break;
  }
}

// Sets the flag when all four conditions hold, otherwise clears it. Mode 3, view type 3, eye y
// -10000 and projection 1430 give 1. A call with mode 1 therefore just clears the flag.
void low_view_check(int mode) {
  g_scene_camera.low_view = mode == 3 && g_scene_camera.view_type == 3 && get_camera_eye_y() < kLowViewEyeHeight &&
                                    get_projection_distance() < kLowViewProjection
                                ? 1
                                : 0;
}

void save_camera_pair() {
  g_scene_camera.saved_eye = get_camera_eye();
  g_scene_camera.saved_target = get_camera_target();
}

void update_scene_camera() {
  SceneCameraState& s = g_scene_camera;
  // Refreshed before the switch, so it follows the zoom even for kinds without a camera here. Zoom
  // 9 gives 144; view types 4 and 5 get no bonus.
  s.horizontal_bonus = (s.view_type == 4 || s.view_type == 5) ? 0 : s.view_height * 16;
  switch (s.kind) {
    case 1:
      opening_zoom_step();
      low_view_check(3);
      break;
    case 2:
      if (s.view_type == 6 || s.view_type == 7) {
        plat::D3DXVECTOR4 eye = get_camera_eye();
        // Moves the eye 80% of the way to the point (0, -3584, 16640). An eye at (0, -10000, 5000)
        // goes to (0, -4867.2, 14312).
        set_camera_eye(0.2f * eye.x, 0.2f * eye.y - 2867.2f, 0.2f * eye.z + 13312.0f);
        s.heading = 0x4000;
        s.extra_distance = 0;
        stadium_view_reset(0);
      }
      apply_view_camera();
      low_view_check(3);
      break;
    case 3:
      apply_view_camera();
      low_view_check(3);
      break;
    case 4:
      // With any match camera flag set the path camera drives the view; with none set the ordinary
      // view camera does.
      if (camera_flags() != 0) match_camera_frame();
      else apply_view_camera();
      break;
    case 5:
      taker_close_up_step();
      low_view_check(1);
      // Comes after the step, so the saved pair is the one this frame shows.
      save_camera_pair();
      break;
    case 6:
      restart_follow_step();
      low_view_check(3);
      break;
    case 7:
      restart_behind_ball_step();
      low_view_check(1);
      break;
    case 8:
      restart_near_view_step(1);
      low_view_check(1);
      break;
    case 9:
      restart_near_view_step(2);
      low_view_check(1);
      break;
    case 10:
      snap_restart_framing();
      low_view_check(3);
      break;
    case 12:
    case 13:
      // 12 for the replays and event shots, 13 for the snapshot playback.
      replay_close_up_camera();
      low_view_check(1);
      break;
    case 15: match_camera_frame(); break;
    case 16: injury_stoppage_shot(); break;
    case 14: scene_camera_sequence(); break;
    case 17: shootout_walk_shots(); break;
    case 18: shootout_kick_camera(); break;
    case 19: goal_fly_camera(); break;
    case 20: goal_celebration_camera(); break;
    case 21: situation_director_camera(); break;
    case 22: director_camera_step(); break;
    case 23: high_behind_ball_step(); break;
    case 24: show_list_step(); break;
    case 29: player_return_shot(); break;
    case 30: figure_path_shot(); break;
    case 34: injury_approach_scene(); break;
    case 35: injury_scene_shot(); break;
    default: break;
  }
}

// Runs the dispatcher during play. It does nothing in a shootout or for run kinds other than 0 and
// 6, and once the game state is above 1 it lets through just kinds 2, 3 and 10, so the other shots
// are not stepped from here.
void update_scene_camera_in_play() {
  if (get_game_state(1) == kSituationShootout) return;
  const std::uint32_t run = match_run_kind();
  if (run != 0 && run != 6) return;
  const int kind = g_scene_camera.kind;
  if (get_game_state(1) > 1 && kind != 2 && kind != 3 && kind != 10) return;
  update_scene_camera();
}

void reset_stadium_fog() {
  // This brings back the built-in colours and fog ranges of StadiumFog, not zeros.
  g_stadium_fog = StadiumFog{};
}
