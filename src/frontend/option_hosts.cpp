// Host steps, one per frame once its condition holds:
//   0 cover the match (fade 1)      5 run the screen until it returns 1
//   1 hide the pause menu, module 3 6 free what was loaded, unbind the pads
//   2 load the texture pack, bank   7 show the pause menu again
//   3 (idle) unbind pads, layouts   8 (uncovered) empty module slot 4, done
//   4 (idle) bind the menu pads
#include "frontend/option_hosts.h"

#include "core/memory_area.h"
#include "frontend/device_slots.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/sound_settings.h"
#include "modes/system_data_file.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_header.h"
#include "ui2d/screen_cover.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_node.h"

OptionHost g_pc_options_host;
OptionHost g_sound_options_host;
SystemScreenLoader g_system_screen_loader;
PanelFrame g_panel_frame;

namespace {

constexpr FileId kHeaderLayout = 0x1001E;
constexpr int kHostHeaps[2] = {11, 11};
constexpr int kResidentModule = 3;
constexpr int kEmptiedModuleSlot = 4;
// The system screens' resources.
constexpr int kSystemHeaps[2] = {11, 23};
constexpr int kSystemTextBank = 19;
constexpr std::uint32_t kSystemKeptTextures[3] = {20240, 20233, 20015};
constexpr int kKeptTextureFlag = 12;
constexpr float kPanelRootSize = 200.0f;

PauseHostOps g_ops;

void show_pause_display(int show) {
  if (g_ops.show_pause_display) g_ops.show_pause_display(show);
}

// Step and loaded_header stay 0 from the struct's initialisers. A layout_count above 0 marks the
// host as filled in, which pause_pc_options_host tests before it runs.
OptionHost pc_host_defaults() {
  OptionHost h;
  h.text_key = 233;
  h.text_bank = 17;
  h.layouts[0] = 0x102C5;
  h.layouts[1] = 0x102D3;
  h.layouts[2] = 0x102D4;
  h.layout_count = 3;
  return h;
}

OptionHost sound_host_defaults() {
  OptionHost h;
  h.text_key = 239;
  h.text_bank = 19;
  h.layouts[0] = 0x102C7;
  h.layout_count = 1;
  return h;
}

// The keys have to be the ones run_host loaded with, so the host's fields must not change while
// its screen is up. Clearing loaded_header keeps a second call from unloading a header layout this
// host no longer holds.
void free_host_resources(OptionHost& h) {
  free_texture_pack(language_key_file(h.text_key));
  unload_language_bank(h.text_bank);
  for (int i = 0; i < h.layout_count; ++i) unload_layout_file(h.layouts[i]);
  // The header layout belongs to whoever loaded it.
  if (h.loaded_header) unload_layout_file(kHeaderLayout);
  h.loaded_header = 0;
}

// Shared by both hosts and called once a frame: 0 while running, 1 on the frame the last fade
// ends, with step back at 0 for the next opening. The waits on loads_idle keep the layouts from
// being requested before the texts are in, and the screen from running before its layouts are.
int run_host(OptionHost& h, int (*screen)(), void (*release)()) {
  switch (h.step) {
    case 0:
      if (start_screen_fade(kCoverFade)) h.step = 1;
      return 0;
    case 1:
      show_pause_display(0);
      set_module_resident(kResidentModule);
      h.step = 2;
      [[fallthrough]];
    case 2:
      load_texture_pack_in(language_key_file(h.text_key), kHostHeaps);
      load_language_bank(h.text_bank);
      h.step = 3;
      return 0;
    case 3:
      if (!loads_idle()) return 0;
      clear_pad_bindings();
      for (int i = 0; i < h.layout_count; ++i) load_layout_file_here(h.layouts[i]);
      // Looked up before the load, since afterwards the layout would be found in either case and
      // the host could not tell whether it has to unload it.
      h.loaded_header = find_layout_file(kHeaderLayout) ? 0 : 1;
      if (h.loaded_header) load_layout_file_here(kHeaderLayout);
      h.step = 4;
      return 0;
    case 4:
      if (!loads_idle()) return 0;
      build_pad_bindings();
      h.step = 5;
      return 0;
    case 5:
      if (screen() == 1) h.step = 6;
      return 0;
    case 6:
      release();
      clear_pad_bindings();
      // What the screen changed in the options is kept for the next run.
      save_system_data();
      h.step = 7;
      return 0;
    case 7:
      show_pause_display(1);
      h.step = 8;
      return 0;
    default:
      if (!update_screen_fade()) return 0;
      clear_module_slot(kEmptiedModuleSlot);
      h.step = 0;
      return 1;
  }
}

int sound_screen_done() { return sound_settings_screen() == 1 ? 1 : 0; }

}  // namespace

void set_pause_host_ops(const PauseHostOps& ops) { g_ops = ops; }

// Nothing is freed here; what a host has loaded must be given back before. The pause menu's ops
// are dropped as well, so they have to be installed again.
void reset_option_hosts() {
  g_pc_options_host = pc_host_defaults();
  g_sound_options_host = sound_host_defaults();
  g_ops = PauseHostOps{};
}

int pause_pc_options_host() {
  OptionHost& h = g_pc_options_host;
  // Covers a first opening without a reset_option_hosts before it: an unfilled host has no layouts
  // and would load with text key 0.
  if (h.layout_count == 0) h = pc_host_defaults();
  return run_host(h, pc_controller_options, free_pc_options_resources);
}

int pause_sound_options_host() {
  OptionHost& h = g_sound_options_host;
  if (h.layout_count == 0) h = sound_host_defaults();
  return run_host(h, sound_screen_done, free_sound_options_resources);
}

void free_pc_options_resources() { free_host_resources(g_pc_options_host); }
void free_sound_options_resources() { free_host_resources(g_sound_options_host); }

// ------------------------------------------------------------- system screens

int load_system_screen_resources() {
  SystemScreenLoader& l = g_system_screen_loader;
  if (l.step == 0) {
    queue_resource(kQueuedTexturePackOnce, static_cast<std::int32_t>(language_key_file(kMenuTextPack)), 1,
                   kSystemHeaps);
    load_language_bank(kSystemTextBank);
    queue_resource(kQueuedLayoutBundle, static_cast<std::int32_t>(language_bundle_key(0)), 1, kSystemHeaps);
    l.step = 1;
    return 0;
  }
  // The kept textures come out of the menu text pack, so they are registered once the queue has
  // run empty, not in the frame that queued the pack.
  if (!queue_idle()) return 0;
  for (std::uint32_t t : kSystemKeptTextures) register_kept_texture(kMenuTextPack, t, kKeptTextureFlag);
  // Back at 0, a further call would queue the whole set again, so the caller stops at the first 1.
  l.step = 0;
  return 1;
}

// The kept textures are released before the pack they were registered from is freed.
int release_system_screen_resources() {
  release_screen_frame();
  unload_language_bank(kSystemTextBank);
  release_kept_textures();
  free_resource(static_cast<std::int32_t>(language_key_file(kMenuTextPack)));
  clear_menu_header();
  set_screen_guides(kFreeGuides);
  free_resource(static_cast<std::int32_t>(language_bundle_key(0)));
  return 1;
}

// ------------------------------------------------------------- panel frame

void open_panel_frame(float x, float y, float depth, float width0, float height0, float width1, float height1) {
  // A panel still open is closed first, as its node pointers would otherwise be overwritten and
  // lost.
  close_panel_frame();
  PanelFrame& p = g_panel_frame;
  p.root = create_root_node();
  const float root_rect[4] = {0.0f, 0.0f, kPanelRootSize, kPanelRootSize};
  set_node_rect(p.root, root_rect, nullptr);
  set_node_depth(p.root, 0.0f);
  set_node_visible(p.root, 1);
  p.group = create_group_node(p.root);
  set_node_depth(p.group, depth);
  set_node_visible(p.group, 1);
  p.frame = create_frame_node(p.group);
  set_node_visible(p.frame, 1);
  set_frame_node_style(p.frame, static_cast<int>(depth));
  float rect[4];
  // Reads the frame's own rectangle so that just its position is replaced; the size is set through
  // the two part sizes further down.
  get_node_rect(p.frame, rect);
  rect[0] = x;
  rect[1] = y;
  set_node_rect(p.frame, rect, nullptr);
  const float size0[2] = {width0, height0}, size1[2] = {width1, height1};
  set_frame_node_part_size(p.frame, 0, size0);
  set_frame_node_part_size(p.frame, 1, size1);
  static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  set_frame_node_colour(p.frame, kWhite);
}

// Takes 0 to 255; the cast keeps the low eight bits, so 256 would come out as 0. Without an open
// panel the call does nothing.
void set_panel_frame_opacity(int alpha) {
  if (g_panel_frame.frame) set_frame_node_alpha(g_panel_frame.frame, static_cast<std::uint8_t>(alpha));
}

// The struct is emptied at the end, so a second call finds null pointers and frees nothing.
void close_panel_frame() {
  PanelFrame& p = g_panel_frame;
  if (p.frame) free_frame_node(p.frame);
  if (p.root) free_root_node(p.root);
  p = PanelFrame{};
}

