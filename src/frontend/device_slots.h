// The controller options flow: the device-slot screen, where a real input
// device (the keyboard or a game controller) is chosen for each of the eight
// controller slots, then the button configuration of the chosen device and
// the controller settings of its slot. During a paused match the flow skips
// the device slots and works on the controller that paused.
//
// The device-slot and button-configuration screens are worked with the mouse
// as well as with controller 0: a table of hit regions, taken from layout
// points, maps the pointer position to item ids.
#pragma once

#include <cstdint>

#include "core/settings.h"

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;
struct MenuWindow;

inline constexpr int kListedDevices = 16;
inline constexpr int kDeviceNameBytes = 256;
inline constexpr int kHitRegions = 64;
inline constexpr int kNoHit = -1;

// Device-slot screen results.
inline constexpr int kSlotsBack = 1, kSlotsToButtons = 2, kSlotsLeave = 128;

struct DeviceEntry {
  DeviceGuid id;
  char name[kDeviceNameBytes] = {};
  std::uint32_t assigned = 0;  // 1 while some slot holds the device
};

struct SlotDevice {
  DeviceGuid id;  // all zero: no device
  std::uint32_t slot = 0;
  friend bool operator==(const SlotDevice&, const SlotDevice&) = default;
};

struct HitRegion {
  float x = 0, y = 0, w = 0, h = 0;
  std::int32_t id = kNoHit;
};

// Regions in 512 x 448 screen units; the first region holding a point wins.
// Lifetime: per screen (cleared when a screen closes).
struct HitRegionTable {
  HitRegion regions[kHitRegions];
  int count = 0;
};
extern HitRegionTable g_hit_regions;

void clear_hit_regions();
void add_hit_region(float x, float y, float w, float h, std::int32_t id);
// The regions of layout points first..last of an item, with ids from
// first_id on; points the layout lacks add nothing.
void add_point_regions(LayoutInstance* item, int first_point, int last_point, std::int32_t first_id);
std::int32_t hit_at(float x, float y);
// The hit id under the pointer (clamped to the screen first).
std::int32_t mouse_hit();

// The saving message window of the option screens: opened with its text,
// shown for 30 frames, then hidden and closed.
struct SavingWindow {
  MenuWindow* window = nullptr;
  int frames = 0;
};
void open_saving_window(SavingWindow* w, std::uint32_t text_id);
// One frame; 1 on the frame the window has been closed.
int run_saving_window(SavingWindow* w);
void close_saving_window(SavingWindow* w);

// Lifetime: rebuilt on every opening of the device-slot screen.
struct DeviceSlotWork {
  int device_count = 0;
  DeviceEntry devices[kListedDevices];
  DeviceGuid keyboard;
  SlotDevice current[kControllerCount];
  SlotDevice initial[kControllerCount];
  int cursor = 0;
  int highlight[2] = {};  // item (slot + 3, 2 back, 1 decide) and state (1 hovered, 2 pressed)
  int rescan_frames = 0;
  int step = 0;
  int result = 0;
  // The mouse's pending action: 0 none, 1 previous, 2 next device, 3 decide.
  int mouse_action = 0;
  SavingWindow saving;
  LayoutFile* layout = nullptr;
  LayoutInstance* item = nullptr;
  LayoutItem* labels[kControllerCount] = {};
};
extern DeviceSlotWork g_device_slots;

// Lifetime: from controller_options_open to controller_options_close.
struct ControllerOptionsFlow {
  std::uint8_t state = 0;  // ControllerOptionsState
  int fade_pending = 0;    // OptionsFadePending
  int result = 0;          // OptionsResult
  int selected_slot = 0;   // SelectedSlot
};
extern ControllerOptionsFlow g_controller_options;

void reset_controller_options();

int pc_controller_options();
int device_slot_screen();
void device_slot_open();
int device_slot_input();
int device_slot_close(int fade_kind);

void load_device_list();
void init_slot_devices();
void revalidate_slot_devices();
// The device the slot would get by stepping in `direction` (+1 / -1): all
// zero when no free device is found that way.
DeviceGuid step_slot_device(int slot, int direction);
void set_slot_device(int slot, const DeviceGuid& id);
bool slot_devices_changed();
void apply_slot_devices();

int wait_opening_fade();
int options_fade_out(int a);
// The pointer sprite follows the mouse on the mouse-worked screens.
void open_pointer_sprite();
void move_pointer_sprite();
void free_pointer_sprite();
