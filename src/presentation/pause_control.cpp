/*
 * Turns a Start press, or the loss of a playing pad, into a match pause and carries that pause
 * from its first frame to the resume. Two logic objects do the work: the watch decides whether
 * pausing is allowed and checks the pads, and the driver steps the pause through its sounds, the
 * opening of the menu and the closing. Both meet in pause_request, which moves the phase from 0 to
 * 1 and so wakes the driver. They share g_pause_control, while the phase itself lives in
 * g_in_match.pause_state. Set-up has to run before either object exists, and tear-down retires
 * them by clearing their home pointers. The end of the code keeps the line marker's draw task in
 * step with the marker.
 */
#include "presentation/pause_control.h"

#include "core/fade.h"
#include "filesys/load_queue.h"
#include "graphics/characters/model_instance.h"
#include "match/core/controller_rows.h"
#include "match/core/line_marker.h"
#include "match/core/match_frame.h"
#include "match/core/neighbour_calls.h"
#include "match/core/play_modes.h"
#include "match/core/shootout.h"
#include "match/core/team_data.h"
#include "match/scenes/shootout_scenes.h"
#include "modes/match_modes.h"
#include "presentation/camera_kinds.h"
#include "presentation/pause/lineup_rules.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/replay_playback.h"
#include "presentation/view_camera.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "shell/console/pad_library.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/ui2d.h"

PauseControl g_pause_control;
ReplayOverlayTask g_replay_overlay_task;

namespace {

// Pad slots and port bits are numbered differently: slot 1 is bit 4, and slots 2 to 4 are bits 1
// to 3. The two tables are inverses, so a change to one needs the matching change in the other.
constexpr int kSlotToBit[kPadSlots] = {0, 4, 1, 2, 3, 5, 6, 7};
constexpr int kBitToSlot[kPadSlots] = {0, 2, 3, 4, 1, 5, 6, 7};
constexpr std::uint8_t kNoPad = 255;
constexpr int kPortOneTaps = 0x0E;   // port 1's multitap positions 2..4
constexpr int kPortTwoTaps = 0xE0;   // port 2's multitap positions 2..4
constexpr int kPortOneBits = 0x0F;
constexpr int kPortTwoBits = 0xF0;
constexpr FileId kPauseLayoutFile = 0x10203;
constexpr SoundId kSoundsPause = 0x82000000;
constexpr int kCameraDistancePreset = 3;
constexpr std::uint32_t kRefreshEvery = 8;
constexpr std::uint32_t kRefreshPhase = 3;
constexpr int kFadeInSpeed = 64;

// The steps of an open pause, advanced by the driver. They are separate from the phase, where 0 is
// no pause, 1 a running pause and 2 one that is closing.
enum PauseStep : std::int16_t { kStepFirstFrame = 0, kStepOpening = 1, kStepOpen = 2 };

// The two side pad bytes behind the rows: the match keeps none yet, so
// every playing pad is named by a row.
constexpr std::uint8_t kSidePads[2] = {kNoPad, kNoPad};
// Both entries are 255, so the fallbacks that compare against them never match a real slot from 0
// to 7.
const std::uint8_t* side_pads() { return kSidePads; }

// The object's work: itself, so that an object taken down by the tear-down
// (or replaced by a new set-up) ends on its next step.
struct PauseObjectWork {
  GameObject* self = nullptr;
};

GameObject* create_pause_object(ObjectUpdateFn update, GameObject** home) {
  GameObject* o = create_object(nullptr, update, nullptr, sizeof(PauseObjectWork), 0, "Pausesetup");
  if (!o) return nullptr;
  static_cast<PauseObjectWork*>(o->work)->self = o;
  add_logic_object(o);
  *home = o;
  return o;
}

// False as well when the home pointer is null, which is how tear-down ends an object without
// destroying it.
bool still_current(void* work, GameObject* current) {
  return current && static_cast<PauseObjectWork*>(work)->self == current;
}

// The usable pads (by slot) as port bits.
std::uint32_t connected_port_bits() {
  // Usable slots 0 and 1 (mask 0x03) become port bits 0 and 4 (0x11), the same numbering as
  // active_pad_mask, so the two can be masked against each other.
  const int slots = pad_connected_mask();
  std::uint32_t bits = 0;
  for (int s = 0; s < kPadSlots; ++s)
    if (slots & (1 << s)) bits |= 1u << kSlotToBit[s];
  return bits;
}

void remove_pause_keys() {
  for (std::int32_t& id : g_pause_control.pause_key_ids) {
    if (id >= 0) remove_pad_event_handler(id);
    // Clearing the id makes a second call harmless and keeps a later install from removing a
    // handler that is already gone.
    id = -1;
  }
}

void finish_closing() {
  PauseControl& p = g_pause_control;
  // The phase goes back to 0 last, because that lifts the match freeze; the line-up and the model
  // poses are dealt with before play runs again.
  resume_after_line_up_change();
  set_model_pose_enabled(1);
  if (p.pause_open_count > 0) --p.pause_open_count;
  set_pause_phase(0);
}

}  // namespace

void reset_pause_control() {
  g_pause_control = PauseControl{};
  g_in_match.pause_state = 0;
}

int pad_port_bit(int slot) { return slot >= 0 && slot < kPadSlots ? kSlotToBit[slot] : -1; }
int port_bit_pad(int bit) { return bit >= 0 && bit < kPadSlots ? kBitToSlot[bit] : -1; }

// Returns the row that holds the pad, the pad's own number if it is a side pad, or -1.
int pad_row(int pad) {
  for (int r = 0; r < kControllerRows; ++r)
    if (g_controller_slots.rows[r].controller_index == pad) return r;
  const std::uint8_t* sides = side_pads();
  return pad == sides[0] || pad == sides[1] ? pad : -1;
}

// A pad without a row counts as side 0, so the result alone does not show that the pad plays. Use
// pad_plays for that.
int side_of_pad(int pad) {
  for (int r = 0; r < kControllerRows; ++r)
    if (g_controller_slots.rows[r].controller_index == pad) return g_controller_slots.rows[r].team_index & 1;
  const std::uint8_t* sides = side_pads();
  return pad == sides[1] && pad != sides[0] ? 1 : 0;
}

// The first match in row order wins, which need not be the lowest pad number. Rows without a pad
// and rows held by the assist controller are passed over; -1 means the side has no pad.
int first_pad_of_side(int side) {
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = g_controller_slots.rows[r];
    if (row.team_index == side && row.controller_index != kNoPad && row.controller_index != kAssistController)
      return row.controller_index;
  }
  const std::uint8_t pad = side == 0 || side == 1 ? side_pads()[side] : kNoPad;
  return pad == kNoPad ? -1 : pad;
}

int assigned_row_count() {
  int n = 0;
  for (int r = 0; r < kControllerRows; ++r)
    if (g_controller_slots.rows[r].controller_index < kAssistController) ++n;
  return n;
}

bool pad_plays(int pad) {
  if (pad < 0 || pad >= kPadSlots) return false;
  for (int r = 0; r < kControllerRows; ++r)
    if (g_controller_slots.rows[r].controller_index == pad) return true;
  return pad == side_pads()[0] || pad == side_pads()[1];
}

// Counts pads, not rows: a pad named by two rows counts once here but twice in assigned_row_count.
int playing_pad_count() {
  int n = 0;
  for (int pad = 0; pad < kPadSlots; ++pad)
    if (pad_plays(pad)) ++n;
  return n;
}

// Built in port bits: playing pads 0 and 2 give bits 0 and 1, so 0x03. The watch compares this
// stored mask with the connected pads, so it must be rebuilt whenever the rows change.
std::uint16_t update_active_pad_mask() {
  std::uint16_t mask = 0;
  for (int pad = 0; pad < kPadSlots; ++pad)
    if (pad_plays(pad)) mask = static_cast<std::uint16_t>(mask | (1u << kSlotToBit[pad]));
  g_pause_control.active_pad_mask = mask;
  return mask;
}

std::uint32_t refresh_connected_pad_snapshot() {
  g_pause_control.connected_pad_snapshot = static_cast<std::uint32_t>(pad_refresh_slot_mask());
  return g_pause_control.connected_pad_snapshot;
}

std::uint8_t pause_phase() { return g_in_match.pause_state; }

void set_pause_phase(std::uint8_t phase) {
  g_in_match.pause_state = phase;
  // While paused the match frame runs nothing but its sound hooks, and the
  // view camera goes straight to a new view instead of easing into it.
  g_match_frame.freeze = phase != 0 ? 1 : 0;
  g_view_camera.pause_flag = phase != 0;
}

// A shoot-out inside an ordinary match gives 3, the same as the shoot-out mode itself, while in
// the competition modes it turns 2 into 4. Drills give 5 whatever the situation.
int pause_context() {
  const bool shootout = get_game_state(1) == kSituationShootout;
  switch (g_match_settings.play_mode) {
    case kPlayModeCup:
    case kPlayModeLeague:
    case kPlayModeCareer:
    case 14: return shootout ? 4 : 2;
    case kPlayModeDrills: return 5;
    case kPlayModeShootout: return 3;
    default: return shootout ? 3 : 0;
  }
}

bool match_flow_allows_pause() {
  if (g_pause_control.match_ending || g_in_match.end_request) return false;
  if (get_game_state(0) != kPhasePlay) return false;
  const std::uint8_t s = get_game_state(1);
  return s != kSituationPeriodEnd && s != kSituationReplay && s != kSituationHighlights;
}

void setup_pause_objects() {
  PauseControl& p = g_pause_control;
  p.pause_allowed = 0;
  p.match_ending = 0;
  p.hud_keep_hidden = 0;
  p.flow_allows = 0;
  set_pause_phase(0);
  // The flags and the phase above are reset even when this returns early. With the objects already
  // set up, their handlers and home pointers stay as they are.
  if (!find_layout_file(kPauseLayoutFile) || p.pause_objects_ready) return;
  // install_pause_keys removes every handler whose id is not negative, so the ids must hold -1
  // before its first run.
  for (std::int32_t& id : p.pause_key_ids) id = -1;
  install_pause_keys();
  p.pause_objects_ready = 1;
  update_active_pad_mask();
  create_pause_object(pause_driver_update, &p.driver);
  create_pause_object(pause_watch_update, &p.watch);
}

// Can be called again after the pads change: each slot's old handler goes before a new one is
// added, so handlers do not pile up.
int install_pause_keys() {
  PauseControl& p = g_pause_control;
  update_active_pad_mask();
  int registered = 0;
  for (int slot = 0; slot < kPadSlots; ++slot) {
    if (p.pause_key_ids[slot] >= 0) remove_pad_event_handler(p.pause_key_ids[slot]);
    p.pause_key_ids[slot] = -1;
    if (!pad_plays(slot)) continue;
    p.pause_key_ids[slot] = add_pad_event_handler(slot, kEventStart, kEventPressed, pause_request);
    ++registered;
  }
  // With no playing pad, slot 0 still gets the Start handler, so the match can be paused. The loop
  // has already cleared that slot's id, so no live handler is lost.
  if (registered == 0) {
    p.pause_key_ids[0] = add_pad_event_handler(0, kEventStart, kEventPressed, pause_request);
    ++registered;
  }
  return registered;
}

// Serves both as the Start handler and as the watch's direct call for a lost pad. It returns 0
// whether or not the pause starts, so a caller has to read the phase to find out.
int pause_request(int slot, int, int, int) {
  PauseControl& p = g_pause_control;
  if (p.pad_missing) return 0;
  refresh_connected_pad_snapshot();
  if (!p.pause_allowed || pause_phase() != 0 || !screen_shown()) return 0;
  suspend_pad_events();
  g_menu_pad_slot = static_cast<std::uint8_t>(slot);
  g_in_match.pause_pad = static_cast<std::uint8_t>(slot);
  // The step is set before the phase, since a non-zero phase is what makes the driver act on it.
  p.pause_step = kStepFirstFrame;
  set_pause_phase(1);
  return 0;
}

void teardown_pause_objects() {
  PauseControl& p = g_pause_control;
  // Once the home pointers are null, a later set-up can store new objects there; an old object
  // still compares its own address with the pointer and ends.
  for (GameObject** o : {&p.driver, &p.watch}) {
    // The object ends on its next step (it is no longer the current one).
    *o = nullptr;
  }
  remove_pause_keys();
  close_pause_menu(-1);
  p.pause_allowed = 0;
  p.pause_objects_ready = 0;
  set_pause_phase(0);
}

namespace {
// The shoot-out's opening scene: its step on level 2.
constexpr std::uint8_t kShootoutOpeningStep = 1;

// While the shoot-out opens, a skip press on any pad asks it to jump to the
// end of its opening scene.
void watch_shootout_skip() {
  if (get_game_state(1) != kSituationShootout || get_game_state(2) != kShootoutOpeningStep) return;
  scene_skip_pads_all();
  if (scene_skip_pressed() & kSceneSkipButtons) request_shootout_skip(1);
}
}  // namespace

int pause_watch_update(void* work) {
  PauseControl& p = g_pause_control;
  if (!still_current(work, p.watch)) return 1;
  // The match flow: a pause may start from the moment play runs until the
  // period ends; a change of the flow sets or clears the flag.
  const std::uint8_t allows = match_flow_allows_pause() ? 1 : 0;
  // pause_allowed is written only when the flow changes, so a value set elsewhere in between lasts
  // until the next change.
  if (allows != p.flow_allows) {
    p.flow_allows = allows;
    p.pause_allowed = allows;
  }
  if (!p.pause_allowed || pause_phase() != 0 || p.match_ending) return 0;
  watch_shootout_skip();
  // Playing pads that are not connected, in port bits. Playing 0x11 with connected 0x01 leaves
  // 0x10, which is slot 1.
  std::uint32_t missing = p.active_pad_mask & ~connected_port_bits() & 0xFF;
  if (missing == 0) {
    p.pad_missing = 0;
    return 0;
  }
  // A pad must be missing on two checks in a row before the match pauses; the first check only
  // takes a snapshot and sets the flag. A pad that returns in between clears it.
  if (!p.pad_missing) {
    refresh_connected_pad_snapshot();
    p.pad_missing = 1;
    return 0;
  }
  // Must be cleared before the call below, because pause_request refuses while it is set.
  p.pad_missing = 0;
  const std::uint32_t snap = p.connected_pad_snapshot;
  // If a playing pad sits on multitap positions 2 to 4 and the port's four snapshot bits are not
  // all set, every playing pad of that port counts as missing. With active 0x03, missing 0x02 and
  // snapshot 0x01, missing grows to 0x03, so slot 0 takes the pause instead of slot 2.
  if ((p.active_pad_mask & kPortOneTaps) && (snap & kPortOneBits) != kPortOneBits)
    missing |= p.active_pad_mask & kPortOneBits;
  if ((p.active_pad_mask & kPortTwoTaps) && (snap & kPortTwoBits) != kPortTwoBits)
    missing |= p.active_pad_mask & kPortTwoBits;
  for (int bit = 0; bit < kPadSlots; ++bit)
    if (missing & (1u << bit)) {
      pause_request(kBitToSlot[bit], kEventStart, kEventPressed, -1);
      // One pad is enough: the lowest missing port bit owns the pause.
      break;
    }
  return 0;
}

int pause_driver_update(void* work) {
  PauseControl& p = g_pause_control;
  if (!still_current(work, p.driver)) return 1;
  if (pause_phase() == 0) return 0;
  // Counts down once per paused step and asks for the fade on the step that reaches 0. A countdown
  // already at 0 is left alone, so the fade is requested once.
  if (p.pause_fade_countdown && --p.pause_fade_countdown == 0) request_screen_fade(kFadeKindIn, kFadeInSpeed);
  if (p.match_ending) return 0;
  ++p.pause_frames;
  switch (p.pause_step) {
    case kStepFirstFrame:
      SD_call(kSoundPauseToggle);
      SD_call(kSoundsPause);
      p.pause_step = kStepOpening;
      return 0;
    case kStepOpening:
      set_model_pose_enabled(p.pose_during_pause);
      // The step stays at opening until the menu reports that it opened, so a failed attempt is
      // repeated on the next update. The designated pair is saved once, on success.
      if (open_pause_menu()) {
        save_designated_pair();
        p.pause_step = kStepOpen;
      }
      return 0;
    default: break;
  }
  set_model_pose_enabled(p.pose_during_pause);
  // A camera choice waits here until poses are enabled during the pause, and is then applied once.
  if (p.pose_during_pause && p.camera_change_pending) {
    set_match_camera_settings(p.camera_kind_choice, p.camera_value_choice, p.camera_byte_choice);
    apply_camera_fog_preset(kCameraDistancePreset);
    p.camera_change_pending = 0;
  }
  if (pause_phase() == 2) {
    // Closing waits for pending loads to finish; until then the phase stays 2 and the match stays
    // frozen.
    if (!loads_idle()) return 0;
    finish_closing();
    return 0;
  }
  // While a playing pad is away, the snapshot is renewed on frames 3, 11, 19 and so on, not on
  // every frame.
  if ((p.active_pad_mask & ~connected_port_bits() & 0xFF) && object_frame_count() % kRefreshEvery == kRefreshPhase)
    refresh_connected_pad_snapshot();
  return 0;
}

// Sets requests only. The end request also makes match_flow_allows_pause refuse, so the watch
// withdraws the permission to pause on its next step.
void finish_match_from_pause(bool quit) {
  g_in_match.end_request = 1;
  if (quit) g_in_match.quit_request = 1;
}

void reset_replay_overlay_task() { g_replay_overlay_task = ReplayOverlayTask{}; }

void set_overlay_task_list(OverlayTaskInsert insert, OverlayTaskRemove remove) {
  g_replay_overlay_task.insert = insert;
  g_replay_overlay_task.remove = remove;
}

// The off flag records whether the draw task is in the list (0 means it is). Acting only when it
// disagrees with the marker keeps repeated calls from inserting or removing the task twice.
void update_replay_overlay_task() {
  const ReplayOverlayTask& t = g_replay_overlay_task;
  const bool active = line_marker_active_value() != 0;
  if (active && line_marker_task_off_value() == 1) {
    if (t.insert) t.insert(draw_line_marker, kReplayOverlayTaskPriority);
    set_line_marker_task_off(0);
  } else if (!active && line_marker_task_off_value() == 0) {
    if (t.remove) t.remove(draw_line_marker);
    set_line_marker_task_off(1);
  }
}

void stop_replay_overlay() {
  // The marker is set first, so that the update below sees its new state and can take the draw
  // task out in the same call.
  setup_line_marker(0);
  update_replay_overlay_task();
}
