// How the controller options flow runs:
//
//   state 0  open (front end: the device slots; paused match: straight to
//            the button configuration of the controller that paused)
//   state 1  device slots: back or leave -> 4; decide -> 2 for the slot
//   state 2  button configuration: back -> device slots (front end) or 4;
//            confirmed -> 3
//   state 3  controller settings of the slot until they close -> as back
//   state 4  close, 1 returned
//
// The device-slot screen keeps its own list of up to 16 devices and, per
// slot, the device chosen now and the one of the opening; nothing reaches
// the input layer until the player decides or leaves with changed slots,
// and then the settings file is written behind a saving message. The list
// is rebuilt every 60 frames, so devices plugged in or pulled out while the
// screen is open are taken into account.
#include "frontend/device_slots.h"

#include <algorithm>
#include <cstring>

#include "frontend/button_config.h"
#include "frontend/controller_settings.h"
#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/screen_dressing.h"
#include "modes/match_modes.h"
#include "shell/console/input_devices.h"
#include "shell/console/pad_library.h"
#include "shell/console/pad_records.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_window.h"
#include "ui2d/screen_cover.h"

HitRegionTable g_hit_regions;
DeviceSlotWork g_device_slots;
ControllerOptionsFlow g_controller_options;

namespace {

constexpr int kLayoutEntry = 14;  // the screen's layout in the language's menu bundle
// These layout points double as hit ids. They form four blocks of eight, one point per slot: rows
// 18 to 25, left arrows 26 to 33, right arrows 34 to 41 and decide 42 to 49. The slot is therefore
// (id - 18) % 8, and id 37 is the right arrow of slot 3.
constexpr int kRowPoint = 18, kLeftArrowPoint = 26, kRightArrowPoint = 34, kDecidePoint = 42;
constexpr int kBackButton = 50, kDecideButton = 51;
constexpr int kRowLabelPart = 0;  // text parts 0..7 name the slots' devices
// Text parts 9 and 10 caption the back and OK buttons, 16..23 the slots.
constexpr int kButtonCaptions[2] = {9, 10}, kSlotCaptions[2] = {16, 23};
constexpr std::uint32_t kHeaderText = 0x3860001, kHelpText = 0x3860004, kSavingText = 0x3870012;
constexpr std::uint32_t kOptionsCover = 20159;
constexpr int kGuides = 2;
constexpr int kRescanFrames = 60;
constexpr int kSavingFrames = 30;
constexpr float kScreenWidth = 512, kScreenHeight = 448;
constexpr int kPointerMarker = 15;
constexpr int kLeftArrowShape = 2, kRightArrowShape = 3;
constexpr std::uint8_t kRowIdle[4] = {255, 255, 255, 255};
constexpr std::uint8_t kRowCursor[4] = {255, 208, 64, 255};

DeviceSlotWork& ds() { return g_device_slots; }
ControllerOptionsFlow& flow() { return g_controller_options; }

// The zero id is refused first because unused list entries carry it too. Callers get -1 both for
// an empty slot and for a device that is no longer listed.
int list_index_of(const DeviceGuid& id) {
  const DeviceSlotWork& w = ds();
  if (id.is_zero()) return -1;
  for (int i = 0; i < w.device_count; ++i)
    if (w.devices[i].id == id) return i;
  return -1;
}

// A device that is not in the list is passed over, so callers may hand in the zero id of an empty
// slot without testing it.
void mark_assigned(const DeviceGuid& id, std::uint32_t flag) {
  const int i = list_index_of(id);
  if (i >= 0) ds().devices[i].assigned = flag;
}

bool front_end_mode() { return in_front_end_mode(); }

void write_row_labels() {
  DeviceSlotWork& w = ds();
  for (int n = 0; n < kControllerCount; ++n) {
    if (!w.labels[n]) continue;
    const int i = list_index_of(w.current[n].id);
    set_label_string(w.labels[n], i >= 0 ? w.devices[i].name : "--------");
    set_label_colour(w.labels[n], n == w.cursor ? kRowCursor : kRowIdle);
  }
}

// Cursor frame on the cursor row; its arrows only where a step would find
// another device.
void device_slot_redraw() {
  DeviceSlotWork& w = ds();
  write_row_labels();
  if (!w.item) return;
  move_marker_to_part(kRowCursorMarker, w.item, kRowPoint + w.cursor);
  const DeviceGuid now = w.current[w.cursor].id;
  // Moving a marker shows it: the arrows are placed first, then shown or not.
  move_marker_to_part(kRowLeftArrow, w.item, kLeftArrowPoint + w.cursor);
  move_marker_to_part(kRowRightArrow, w.item, kRightArrowPoint + w.cursor);
  // The step is only tried here, not taken. An empty slot with nothing free compares zero with
  // zero, which hides the arrow. For slots 1 to 7, a held device with no free one beyond it
  // compares with zero too, but the arrow stays, because that step empties the slot.
  show_marker(kRowLeftArrow, step_slot_device(w.cursor, -1) != now);
  show_marker(kRowRightArrow, step_slot_device(w.cursor, +1) != now);
}

// Keeps the flow's slot equal to the cursor, since pc_controller_options picks the device to
// configure by selected_slot. The highlight is offset by 3 because items 1 and 2 are the decide
// and back buttons.
void select_slot(int slot) {
  DeviceSlotWork& w = ds();
  w.cursor = slot;
  flow().selected_slot = slot;
  w.highlight[0] = slot + 3;
  w.highlight[1] = 1;
}

// A step that finds nothing yields the zero id, and storing that empties the slot.
void step_device(int slot, int direction) {
  set_slot_device(slot, step_slot_device(slot, direction));
  SD_call(kSoundMenuValue);
}

// 0 nothing, else the screen's result.
int device_slot_mouse() {
  DeviceSlotWork& w = ds();
  const bool clicked = mouse_button(0, 1) != 0;
  if (!mouse_moved() && !clicked) return 0;
  // A click acts on what was under the pointer before this frame's hover.
  const int action = w.mouse_action;
  const int acted_slot = w.cursor;
  const int highlighted = w.highlight[0];
  const std::int32_t hit = mouse_hit();
  if (hit >= kRowPoint && hit < kBackButton) {
    // The remainder removes the block and leaves the slot, so hovering over an arrow or a decide
    // point also moves the cursor to its row.
    const int slot = (hit - kRowPoint) % kControllerCount;
    select_slot(slot);
    w.mouse_action = hit < kLeftArrowPoint ? 0 : hit < kRightArrowPoint ? 1 : hit < kDecidePoint ? 2 : 3;
  } else if (hit == kBackButton) {
    // The cursor stays on its row while a button is hovered; that row is the one the OK button
    // decides for.
    w.highlight[0] = 2, w.highlight[1] = 1, w.mouse_action = 4;
  } else if (hit == kDecideButton) {
    w.highlight[0] = 1, w.highlight[1] = 1, w.mouse_action = 3;
  } else {
    // Off every region only the pending action is dropped, so a click there does nothing while the
    // cursor and highlight stay as they were.
    w.mouse_action = 0;
  }
  if (!clicked) return 0;
  switch (action) {
    case 1:
    case 2:
      step_device(acted_slot, action == 1 ? -1 : +1);
      return 0;
    case 3:
      // A decide on an empty slot is ignored, as in device_slot_pad, because the button
      // configuration is set up from the slot's device id.
      if (highlighted == 2 || w.current[acted_slot].id.is_zero()) return 0;
      w.highlight[1] = 2;
      SD_call(kSoundMenuDecide);
      return kSlotsToButtons;
    case 4:
      w.highlight[1] = 2;
      SD_call(kSoundMenuDecide);
      return kSlotsLeave;
    default: return 0;
  }
}

int device_slot_pad() {
  DeviceSlotWork& w = ds();
  const std::int32_t dir = g_menu_words.dir[0], button = g_menu_words.button[0];
  if (dir & (kMenuUp | kMenuDown)) {
    // Adding the count less one is a step up without going negative: from slot 0, (0 + 7) % 8
    // gives slot 7.
    const int next = (w.cursor + ((dir & kMenuUp) ? kControllerCount - 1 : 1)) % kControllerCount;
    select_slot(next);
    SD_call(kSoundMenuCursor);
    return 0;
  }
  if (dir & (kMenuLeft | kMenuRight)) {
    step_device(w.cursor, (dir & kMenuLeft) ? -1 : +1);
    return 0;
  }
  if (button == kMenuDecide && !w.current[w.cursor].id.is_zero()) {
    SD_call(kSoundMenuDecide);
    return kSlotsToButtons;
  }
  // Back on the controller returns kSlotsBack, for which device_slot_screen does not apply the
  // changed slots. The mouse's back button returns kSlotsLeave, which does apply and save them.
  if (button == kMenuBack) {
    SD_call(kSoundMenuBack);
    return kSlotsBack;
  }
  return 0;
}

void controller_options_open() {
  ControllerOptionsFlow& f = flow();
  f = ControllerOptionsFlow{};
  f.fade_pending = 1;
  update_screen_frame(kFrameBackdrop);
}

int controller_options_close() {
  if (front_end_mode()) {
    // The main menu releases the backdrop picture the cover shows now.
    screen_cover_drop_picture();
    update_screen_frame(kFrameSubList);
  } else {
    release_screen_frame();
    clear_menu_header();
  }
  screen_text(0);
  free_pointer_sprite();
  if (front_end_mode()) back_to_main_menu();
  return 1;
}

}  // namespace

// ------------------------------------------------------------- hit regions

void clear_hit_regions() { g_hit_regions = HitRegionTable{}; }

// Once the table is full, further regions are dropped without notice. Order matters, as hit_at
// returns the first region that holds the point.
void add_hit_region(float x, float y, float w, float h, std::int32_t id) {
  HitRegionTable& t = g_hit_regions;
  if (t.count >= kHitRegions) return;
  t.regions[t.count++] = HitRegion{x, y, w, h, id};
}

void add_point_regions(LayoutInstance* item, int first_point, int last_point, std::int32_t first_id) {
  if (!item) return;
  for (int p = first_point; p <= last_point; ++p) {
    float rect[4] = {};
    if (!layout_part_rect(item, rect, p)) continue;
    // Layout rectangles are measured from the screen's centre and hit regions from its corner, so
    // half the screen is added: x -100 becomes 156. The id follows the point number, so a point
    // the layout lacks leaves a gap and does not shift the later ids.
    add_hit_region(rect[0] + kScreenWidth / 2, rect[1] + kScreenHeight / 2, rect[2], rect[3],
                   first_id + (p - first_point));
  }
}

std::int32_t hit_at(float x, float y) {
  const HitRegionTable& t = g_hit_regions;
  for (int i = 0; i < t.count; ++i) {
    const HitRegion& r = t.regions[i];
    // The right and lower edges are excluded, so two regions that touch never both claim the
    // shared edge.
    if (r.id != kNoHit && r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h) return r.id;
  }
  return kNoHit;
}

std::int32_t mouse_hit() {
  // The position is packed in one word, x in the low 16 bits and y in the high 16. Clamping turns
  // an x of 600 into 511, which can still hit a region reaching the edge.
  const std::uint32_t p = mouse_position();
  const int x = std::clamp(static_cast<int>(p & 0xFFFF), 0, static_cast<int>(kScreenWidth) - 1);
  const int y = std::clamp(static_cast<int>(p >> 16), 0, static_cast<int>(kScreenHeight) - 1);
  return hit_at(static_cast<float>(x), static_cast<float>(y));
}

// ------------------------------------------------------------- saving window

void open_saving_window(SavingWindow* w, std::uint32_t text_id) {
  if (!w) return;
  // Closing first releases a window that is still open and sets the frame count back to zero.
  close_saving_window(w);
  w->window = window_create_default();
  if (w->window) {
    MenuWindowContent content;
    content.title = {kContentTextId, nullptr, text_id};
    window_set_contents(w->window, &content);
    window_open_zoom(w->window);
  }
}

// Calls 1 to 30 return 0, the window being hidden on call 30; call 31 releases it and returns 1.
// The count runs even when no window could be created, so a caller waiting for the 1 still gets
// it.
int run_saving_window(SavingWindow* w) {
  if (!w) return 1;
  ++w->frames;
  if (w->window) window_update(w->window);
  if (w->frames == kSavingFrames && w->window) window_hide(w->window);
  if (w->frames <= kSavingFrames) return 0;
  close_saving_window(w);
  return 1;
}

void close_saving_window(SavingWindow* w) {
  if (!w) return;
  if (w->window) window_release(w->window);
  *w = SavingWindow{};
}

// ------------------------------------------------------------- pointer

void open_pointer_sprite() {
  create_marker(kPointerMarker, 0);
  move_pointer_sprite();
}

void move_pointer_sprite() {
  const std::uint32_t p = mouse_position();
  move_marker(kPointerMarker, static_cast<float>(p & 0xFFFF) - kScreenWidth / 2,
              static_cast<float>(p >> 16) - kScreenHeight / 2);
  show_marker(kPointerMarker, 1);
}

void free_pointer_sprite() { free_marker(kPointerMarker); }

// ------------------------------------------------------------- devices

void load_device_list() {
  // Rebuilding clears every assigned flag. init_slot_devices or revalidate_slot_devices must
  // follow, or step_slot_device would offer devices that other slots already hold.
  DeviceSlotWork& w = ds();
  w.device_count = std::min(input_device_count(), kListedDevices);
  for (int i = 0; i < kListedDevices; ++i) {
    DeviceEntry& e = w.devices[i];
    e = DeviceEntry{};
    if (i >= w.device_count || !input_device_guid(i, &e.id)) continue;
    if (!input_device_name(e.id, e.name, kDeviceNameBytes)) e.name[0] = '\0';
    e.name[kDeviceNameBytes - 1] = '\0';
  }
}

// Needs the device list loaded, since only listed devices can be marked. Both copies start equal,
// so slot_devices_changed is false until a slot is altered.
void init_slot_devices() {
  DeviceSlotWork& w = ds();
  for (int n = 0; n < kControllerCount; ++n) {
    w.current[n] = w.initial[n] = SlotDevice{};
    DeviceGuid id;
    if (!controller_device_guid(n, &id) || id.is_zero()) continue;
    mark_assigned(id, 1);
    w.current[n] = w.initial[n] = SlotDevice{id, static_cast<std::uint32_t>(n)};
  }
}

// Sets the assigned flags again after a rescan and deals with devices that have gone: slot 0 falls
// back to the keyboard, the other slots become empty. The opening's copy is left alone, so a lost
// device counts as a change.
void revalidate_slot_devices() {
  DeviceSlotWork& w = ds();
  for (int n = 0; n < kControllerCount; ++n) {
    SlotDevice& s = w.current[n];
    if (s.id.is_zero()) continue;
    if (list_index_of(s.id) >= 0) {
      mark_assigned(s.id, 1);
    } else if (n == 0) {
      s = SlotDevice{w.keyboard, 0};
      mark_assigned(w.keyboard, 1);
    } else {
      s = SlotDevice{};
    }
  }
}

DeviceGuid step_slot_device(int slot, int direction) {
  const DeviceSlotWork& w = ds();
  if (slot < 0 || slot >= kControllerCount) return DeviceGuid{};
  const int own = list_index_of(w.current[slot].id);
  // A slot without a listed device starts at the end it steps away from, index 0 going right or 15
  // going left, and may try all 16 places. A slot with one starts beside it and tries the other
  // 15.
  int index = own < 0 ? (direction > 0 ? 0 : kListedDevices - 1) : own + direction;
  const int tries = own < 0 ? kListedDevices : kListedDevices - 1;
  for (int t = 0; t < tries; ++t, index += direction) {
    if (index < 0 || index >= kListedDevices) {
      if (slot != 0) break;  // only slot 0 wraps
      // Stepping left from index 0 gives (-1 + 16) % 16 = 15. Unused places in the list have a
      // zero id and are skipped below.
      index = (index + kListedDevices) % kListedDevices;
    }
    const DeviceEntry& e = w.devices[index];
    if (e.id.is_zero() || e.assigned) continue;
    // The keyboard is offered to slot 0 alone.
    if (e.id == w.keyboard && slot != 0) continue;
    return e.id;
  }
  return DeviceGuid{};
}

void set_slot_device(int slot, const DeviceGuid& id) {
  DeviceSlotWork& w = ds();
  if (slot < 0 || slot >= kControllerCount) return;
  // The old device is released before the new one is marked; in the other order, setting a slot to
  // the device it already holds would leave that device looking free.
  mark_assigned(w.current[slot].id, 0);
  mark_assigned(id, 1);
  // An empty slot reads as the empty slots of the opening.
  w.current[slot] = id.is_zero() ? SlotDevice{} : SlotDevice{id, static_cast<std::uint32_t>(slot)};
}

// Empty slots compare equal because they are stored with slot number 0 as well as a zero id,
// whichever slot they belong to.
bool slot_devices_changed() {
  const DeviceSlotWork& w = ds();
  for (int n = 0; n < kControllerCount; ++n)
    if (!(w.current[n] == w.initial[n])) return true;
  return false;
}

void apply_slot_devices() {
  const DeviceSlotWork& w = ds();
  for (int n = 0; n < kControllerCount; ++n) {
    // A zero id is sent only to a slot that held a device at the opening; a slot empty both then
    // and now is not touched.
    if (!w.current[n].id.is_zero()) assign_controller_device(n, w.current[n].id);
    else if (!w.initial[n].id.is_zero()) assign_controller_device(n, DeviceGuid{});
  }
}

// ------------------------------------------------------------- the screen

int wait_opening_fade() { return update_screen_fade(); }

int options_fade_out(int a) {
  return start_screen_fade(a == 1 && !front_end_mode() ? kCoverFade : kOptionsCover);
}

void device_slot_open() {
  DeviceSlotWork& w = ds();
  // Must come before the record is overwritten, which would lose the pointer to a window still
  // open.
  close_saving_window(&w.saving);
  w = DeviceSlotWork{};
  load_device_list();
  input_device_guid(0, &w.keyboard);
  init_slot_devices();
  flow().selected_slot = 0;
  w.highlight[0] = 3;
  w.highlight[1] = 1;
  w.layout = load_layout(language_bundle_key(kLayoutEntry));
  w.item = w.layout ? create_layout_item(w.layout, 0, 0, 0, 0, 1) : nullptr;
  for (int n = 0; n < kControllerCount && w.item; ++n) w.labels[n] = create_part_label(w.item, kRowLabelPart + n);
  show_part_captions(w.item, kButtonCaptions[0], kButtonCaptions[1]);
  show_part_captions(w.item, kSlotCaptions[0], kSlotCaptions[1]);
  create_row_markers(kLeftArrowShape, kRightArrowShape);
  clear_hit_regions();
  // The first id equals the first point, so device_slot_mouse can compare hits directly with the
  // point constants.
  add_point_regions(w.item, kRowPoint, kDecidePoint + kControllerCount - 1, kRowPoint);
  add_point_regions(w.item, kBackButton, kDecideButton, kBackButton);
  show_menu_header(static_cast<std::int32_t>(kHeaderText));
  set_screen_guides(kGuides);
  screen_text(kHelpText);
  open_pointer_sprite();
}

int device_slot_input() {
  DeviceSlotWork& w = ds();
  if (++w.rescan_frames >= kRescanFrames) {
    w.rescan_frames = 0;
    pad_refresh_slot_mask();
    load_device_list();
    revalidate_slot_devices();
  }
  // The mouse is served first; the controller is read only when the mouse gave no result this
  // frame.
  if (const int r = device_slot_mouse()) return r;
  return device_slot_pad();
}

int device_slot_close(int fade_kind) {
  DeviceSlotWork& w = ds();
  screen_text(0);
  // Called again each frame until the fade is done; until then the picture, labels and hit regions
  // stay in place.
  if (!options_fade_out(fade_kind)) return 0;
  if (!front_end_mode()) clear_menu_header();
  clear_hit_regions();
  free_row_markers();
  for (LayoutItem*& l : w.labels) l = free_part_label(l);
  w.item = free_layout_item(w.item);
  w.layout = nullptr;
  free_pointer_sprite();
  if (fade_kind && !front_end_mode()) set_screen_guides(kFreeGuides);
  return 1;
}

// Step 0 opens, 1 waits for the fade, 2 takes input, 100 runs the saving window and 3 closes. It
// returns 0 until the closing is complete, then the result chosen in step 2.
int device_slot_screen() {
  DeviceSlotWork& w = ds();
  switch (w.step) {
    case 0:
      device_slot_open();
      w.step = 1;
      return 0;
    case 1:
      device_slot_redraw();
      // Coming back from the button configuration the cover it raised is
      // still up: it is lowered here whether or not the flow's opening fade
      // is pending.
      if (wait_opening_fade()) {
        flow().fade_pending = 0;
        w.step = 2;
      }
      return 0;
    case 2: {
      const int r = device_slot_input();
      move_pointer_sprite();
      device_slot_redraw();
      if (r == 0) return 0;
      w.result = flow().result = r;
      if ((r == kSlotsToButtons || r == kSlotsLeave) && slot_devices_changed()) {
        apply_slot_devices();
        open_saving_window(&w.saving, kSavingText);
        save_settings();
        w.step = 100;
      } else {
        w.step = 3;
      }
      return 0;
    }
    case 100:
      if (run_saving_window(&w.saving)) w.step = 3;
      return 0;
    default:
      if (!device_slot_close(w.result == kSlotsBack || w.result == kSlotsLeave)) return 0;
      // The next call opens the screen afresh and reads the slots again from the input layer.
      w.step = 0;
      return flow().result;
  }
}

// ------------------------------------------------------------- the flow

void reset_controller_options() {
  free_pointer_sprite();
  close_saving_window(&g_device_slots.saving);
  g_device_slots = DeviceSlotWork{};
  g_controller_options = ControllerOptionsFlow{};
  clear_hit_regions();
}

int pc_controller_options() {
  ControllerOptionsFlow& f = flow();
  // Where the flow goes after the later screens: back to the device slots in the front end, or to
  // the closing state in a paused match, which never showed them.
  const std::uint8_t after_buttons = front_end_mode() ? 1 : 4;
  switch (f.state) {
    case 0: {
      controller_options_open();
      if (front_end_mode()) {
        f.state = 1;
        return 0;
      }
      // A pause pad number at or above the slot count falls back to slot 0.
      const int pad = g_in_match.pause_pad < kControllerCount ? g_in_match.pause_pad : 0;
      DeviceGuid id;
      controller_device_guid(pad, &id);
      f.selected_slot = pad;
      button_config_setup(id, pad);
      f.state = 2;
      return 0;
    }
    case 1: {
      const int r = device_slot_screen();
      if (r == kSlotsBack || r == kSlotsLeave) {
        f.state = 4;
      } else if (r == kSlotsToButtons) {
        // The slot record is still valid here, because closing the screen frees its picture but
        // leaves the chosen devices in place.
        button_config_setup(ds().current[f.selected_slot].id, f.selected_slot);
        f.state = 2;
      }
      return 0;
    }
    case 2: {
      const int r = button_config_screen();
      if (r == 1) {
        f.state = after_buttons;
      } else if (r == 2) {
        g_controller_settings.chosen_pad = f.selected_slot;
        f.state = 3;
      }
      return 0;
    }
    case 3:
      if (pad_config_screen()) f.state = after_buttons;
      return 0;
    default:
      controller_options_close();
      f.state = 0;
      return 1;
  }
}
