#include "presentation/match_interface_setup.h"

#include <iterator>

#include "core/memory_area.h"
#include "filesys/load_queue.h"
#include "match/core/match_frame.h"
#include "modes/game_data.h"
#include "modes/match_emblems.h"
#include "modes/match_modes.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_core.h"
#include "presentation/menu_list.h"
#include "presentation/pause/lineup_rules.h"
#include "presentation/pause_control.h"
#include "presentation/result/result_flow.h"
#include "presentation/ui_text_images.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/preload.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_services.h"

HudLoader* g_hud_loader = nullptr;
PauseResources g_pause_resources;

namespace {

constexpr FileId kHudLayoutByStyle[16] = {0x101F2, 0x101F3, 0x101F3, 0x101F4, 0x101F5, 0x101F6, 0x101F7, 0x101F8,
                                          0x101F9, 0x101FA, 0x101FB, 0x101FC, 0x101FD, 0x101FE, 0x10200, 0x101FF};
constexpr FileId kReplayPanelLayout = 0x10204;
constexpr int kHudFont = 24;
constexpr int kHudBank = 11;
constexpr std::int8_t kHudArea = 3;
constexpr int kStages = 4;
constexpr int kSetUpLevel = 2;
// The match run kind of the start sequence, which keeps the camera it has.
constexpr std::uint32_t kRunKindStartSequence = 4;

// The HUD's resource rows: {type, id, release class}; class 0 goes when the
// set-up ends, class 1 at the end of the match.
struct HudResourceRow {
  std::int32_t type;
  std::int32_t id;  // 0: the HUD style's layout file
  std::int32_t release_class;
};
constexpr HudResourceRow kHudRows[] = {{4, 0, 1}, {4, static_cast<std::int32_t>(kReplayPanelLayout), 1},
                                       {0, kHudFont, 0}, {3, kHudBank, 1}};
constexpr int kHudRowCount = static_cast<int>(std::size(kHudRows));

ResourceRequest g_rows[kHudRowCount];

// The pause menu's texture pack (language text key 104), layout and texts
// (language bank 12), on the HUD's heaps.
constexpr ResourceRequest kPauseRows[] = {{1, 104, kHudArea}, {4, 0x10203, kHudArea}, {3, 12, kHudArea}};
constexpr int kPauseRowCount = static_cast<int>(std::size(kPauseRows));
constexpr SoundId kSoundMono = 0x82000003;
constexpr SoundId kSoundStereo = 0x82000004;

void release_class(int cls) {
  if (!g_hud_loader || !g_hud_loader->requests) return;
  for (int i = 0; i < kHudRowCount; ++i)
    if (kHudRows[i].release_class == cls) free_preload(1, &g_hud_loader->requests[i]);
}

// Waits end when everything is resident, or when the load queue has gone
// idle with something still missing (a file that cannot arrive).
bool requests_settled(const ResourceRequest* list, int count) {
  return preload_done(list, count) || loads_idle();
}

}  // namespace

FileId hud_layout_file_of_style(std::uint32_t style) { return kHudLayoutByStyle[style & 15]; }

void create_hud_loader() {
  select_hud_style();
  if (!g_hud_loader) g_hud_loader = new HudLoader{};
}

FileId hud_layout_file() { return g_hud_loader ? g_hud_loader->layout_file : 0; }

int hud_loader_step() {
  HudLoader* l = g_hud_loader;
  if (!l) return 1;
  if (!(l->flags & 1)) {
    if (l->sub_steps[0] == 0) {
      for (int i = 0; i < kHudRowCount; ++i) {
        const std::int32_t id =
            kHudRows[i].id ? kHudRows[i].id : static_cast<std::int32_t>(hud_layout_file_of_style(hud_style()));
        g_rows[i] = ResourceRequest{kHudRows[i].type, id, kHudArea};
      }
      l->requests = g_rows;
      l->request_count = kHudRowCount;
      start_preload(l->requests, l->request_count);
      l->sub_steps[0] = 1;
      return 0;
    }
    if (!requests_settled(l->requests, l->request_count)) return 0;
    l->layout_file = static_cast<FileId>(l->requests[0].id);
    l->sub_steps[0] = 0;
    l->flags |= 1;
    l->stage = 1;
  }
  if (!(l->flags & 2)) {
    reset_memory_area_if_empty(21);
    build_match_text_tables();
    l->flags |= 2;
    l->stage = 2;
  }
  if (!(l->flags & 4)) {
    hud_create();
    hud_show(0);
    l->flags |= 4;
    l->stage = 3;
  }
  if (!(l->flags & 8)) {
    release_class(0);
    l->flags |= 8;
    l->stage = 4;
  }
  return (l->flags & 15) == 15 ? 1 : 0;
}

int hud_unload_step() {
  HudLoader* l = g_hud_loader;
  if (!l) return 1;
  // A stage half-way through its resources finishes first.
  if (l->sub_steps[0] && !(l->flags & 1)) {
    if (!requests_settled(l->requests, l->request_count)) return 0;
    l->sub_steps[0] = 0;
    l->flags |= 1;
  }
  if (l->flags & 4) {
    hud_destroy();
    l->flags &= ~4u;
    l->stage = 2;
    return 0;
  }
  if (l->flags & 2) {
    free_match_text_tables();
    l->flags &= ~2u;
    l->stage = 0;
    return 0;
  }
  if (l->flags & 1) {
    release_class(1);
    // The font goes with the rest when the set-up never released it.
    if (!(l->flags & 8)) release_class(0);
  }
  delete l;
  g_hud_loader = nullptr;
  return 1;
}

void load_pause_resources() {
  PauseResources& p = g_pause_resources;
  if (p.context[0] != 255) return;
  p.screen[0] = 512.0f;
  p.screen[1] = 448.0f;
  const float full[4] = {-256.0f, -224.0f, 512.0f, 448.0f};
  const float origin[4] = {0.0f, 0.0f, 512.0f, 448.0f};
  for (int i = 0; i < 4; ++i) {
    p.full_rect[i] = full[i];
    p.origin_rect[i] = origin[i];
  }
  // The menus' themed text colours come from the interface's colours.
  static constexpr int kUiColours[5][2] = {{4, 1}, {6, 8}, {7, 9}, {8, 10}, {9, 11}};
  for (const auto& c : kUiColours) ui_colour(c[0], g_menu_text_colours[c[1]]);
  // The user's camera choice of the view options becomes the match camera's.
  const std::uint8_t* view = view_options();
  if (view && match_run_kind() != kRunKindStartSequence) {
    set_match_camera_settings(view[viewopt::kCameraKind], view[viewopt::kCameraKind + 1], view[viewopt::kCameraKind + 2]);
    apply_camera_fog_preset(3);
  }
  // Mono or stereo, and the stored volumes.
  const std::uint8_t* sound = sound_options();
  if (sound) {
    SD_call(sound[0] == 1 ? kSoundMono : kSoundStereo);
    apply_stream_volume_option(sound[2]);
    apply_bus_volume_option_b(sound[4]);
    apply_bus_volume_option_a(sound[3]);
  }
  reset_line_up_changes();
  start_preload(kPauseRows, kPauseRowCount);
  p.context[0] = p.context[1] = static_cast<std::uint8_t>(pause_context());
}

void unload_pause_resources() {
  PauseResources& p = g_pause_resources;
  if (p.context[0] == 255) return;
  teardown_pause_objects();
  free_preload(kPauseRowCount, kPauseRows);
  p.data_loaded[0] = p.data_loaded[1] = 0;
  p.context[0] = p.context[1] = 255;
}

void reset_match_interface_setup() {
  delete g_hud_loader;
  g_hud_loader = nullptr;
  g_pause_resources = PauseResources{};
}

int ui_setup_step() {
  switch (get_game_state(kSetUpLevel)) {
    case 0:
      start_match_text_loader();
      set_game_state(kSetUpLevel, 1);
      return 0;
    case 1:
      if (!run_match_text_loader()) return 0;
      set_game_state(kSetUpLevel, 2);
      return 0;
    // The match screens' emblems: the catalogues they come from, the
    // match's emblem set, then the catalogues are let go.
    case 2:
      start_emblem_catalogs();
      set_game_state(kSetUpLevel, 3);
      return 0;
    case 3:
      if (!poll_emblem_catalogs()) return 0;
      set_game_state(kSetUpLevel, 4);
      return 0;
    case 4:
      reset_emblem_release();
      build_match_emblems();
      set_game_state(kSetUpLevel, 5);
      return 0;
    case 5:
      if (!build_match_emblems()) return 0;
      set_game_state(kSetUpLevel, 6);
      return 0;
    case 6:
      free_emblem_catalogs();
      set_game_state(kSetUpLevel, 7);
      return 0;
    case 7:
      load_pause_resources();
      create_hud_loader();
      set_game_state(kSetUpLevel, 8);
      return 0;
    case 8:
      if (!hud_loader_step()) return 0;
      set_game_state(kSetUpLevel, 9);
      return 0;
    case 9:
      setup_pause_objects();
      setup_result_object();
      set_game_state(kSetUpLevel, 10);
      return 1;
    default:
      return 1;
  }
}

void reset_hud_resource_rows() {
  for (auto& e : g_rows) e = ResourceRequest{};
}
