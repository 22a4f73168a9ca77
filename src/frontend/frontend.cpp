/*
 * Runs the menus as nested step machines that keep their counters in g_front_end. mode_front_end
 * opens the memory areas, brings in the code modules and then calls front_end_step until it
 * returns 1. That function dispatches on the state: set-up loads the shared resources, entering
 * prepares pads and music, the menu screens run, and a leaving state releases the resources and
 * sets the next top-level mode. Each exit puts the state back to set-up, so the next entry loads
 * everything afresh.
 */
#include "frontend/frontend.h"

#include "frontend/controller_config.h"
#include "frontend/layout_items.h"
#include "frontend/menu_screens.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/team_grids.h"
#include "frontend/side_select.h"
#include "filesys/load_queue.h"
#include "match/core/team_data.h"
#include "modes/system_data_file.h"
#include "modes/team_records.h"
#include "shell/game_main.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "ui2d/fonts.h"
#include "ui2d/image_catalog.h"
#include "ui2d/layouts.h"
#include "ui2d/loading_screen.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"
#include "ui2d/text_banks.h"
#include "frontend/text_entry/keyboard_input.h"
#include "frontend/competition/setup_screen.h"
#include "ui2d/textures_2d.h"

FrontEnd g_front_end;

namespace {

constexpr FileId kSharedMenuLayout = 0x1001B;
constexpr FileId kChartLayout = 0x10289;
constexpr FileId kListLayout = 0x102C2;
constexpr int kFrontEndArea = 23;
constexpr int kMenuFont = 1;
constexpr int kMenuTextBank = 19;
constexpr int kBackgroundPacks[3] = {82, 236, 235};
constexpr int kModuleMenus = 20, kModuleTitle = 3, kModuleShop = 33;
constexpr std::uint32_t kMenuHeaderTitle = 0x12C0019;
constexpr std::uint32_t kKeptMenuTextures[3] = {20240, 20233, 20015};
constexpr std::uint32_t kFrontEndTextures[4] = {20240, 20233, 20015, 20241};

std::uint32_t play_mode() { return g_match_settings.play_mode; }

FileId text_pack(int text_key) { return language_key_file(text_key); }

void empty_slots(std::initializer_list<int> slots) {
  for (int s : slots) clear_module_slot(s);
}

// Step 0 falls through, so loading begins in the same call. Step 1 then repeats until
// load_front_end_resources returns 1, and the state moves on one call later.
void front_end_setup() {
  FrontEnd& f = g_front_end;
  switch (f.setup_step) {
    case 0:
      f.menu_screen = 0;
      install_team_grid_services();
      // The user name typed in an earlier run.
      competition_load_user_name();
      f.setup_step = 1;
      [[fallthrough]];
    case 1:
      if (load_front_end_resources() != 1) return;
      f.setup_step = 2;
      return;
    default:
      f.state = kFrontEndEnter;
      f.setup_step = 0;
      return;
  }
}

void front_end_enter_menus() {
  FrontEnd& f = g_front_end;
  // Nothing below happens until both are idle. The rest then runs in a single call, which also
  // moves the state on, so it is done once per entry.
  if (!sound_slot_idle(kMenuMusicChannel) || !loads_idle()) return;
  build_pad_bindings();
  reset_menu_controls();
  // load_side_options has to see play mode 0 here. The real value goes back straight after,
  // because the test for mode 10 below and the later exits depend on it.
  const std::uint32_t saved = g_match_settings.play_mode;
  g_match_settings.play_mode = 0;
  load_side_options();
  g_match_settings.play_mode = saved;
  copy_pad_states();
  f.team_settings_before_match = 0;
  menu_header_set(0, 6, static_cast<std::int32_t>(kMenuHeaderTitle), 1);
  set_menu_header_text(0);
  // Play mode 10 reopens the menus at screen 13 instead of the main menu, with the main menu's
  // choices preset to item 6, sub-item 5 and option value 1.
  if (play_mode() == 10) {
    f.menu_screen = 13;
    f.main_menu_choice[0] = 6;
    f.main_menu_choice[1] = 5;
    f.main_menu_choice[2] = 1;
    g_main_menu.reopen_sub_list = 1;
    f.menu_control[0][4] = 2;
    SD_call(kMenuMusicGallery);
  } else {
    g_main_menu.reopen_sub_list = 0;
    SD_call(kMenuMusic);
  }
  set_system_mode(1, 0);
  set_system_mode(2, 0);
  f.state = kFrontEndMenus;
}

std::int32_t front_end_to_title() {
  FrontEnd& f = g_front_end;
  switch (f.title_step) {
    case 0:
      SD_stop(kMenuMusic);
      f.title_step = 1;
      return 0;
    case 1:
      // The tests run from left to right, so the release is not called while the music or a load
      // is still busy. It needs more than one call itself, hence the return to this step.
      if (!sound_slot_idle(kMenuMusic) || !loads_idle() || !release_front_end_resources()) return 0;
      f.title_step = 2;
      return 0;
    default:
      empty_slots({4, 5, 6});
      set_system_mode(0, kModeTitle);
      f.state = kFrontEndSetup;
      f.title_step = 0;
      return 1;
  }
}

std::int32_t front_end_start_match() {
  FrontEnd& f = g_front_end;
  const std::uint32_t mode = play_mode();
  // Runs once, before the release begins. Play mode 10 is the one mode that does not have its
  // teams applied here.
  if (f.match_step == 0) {
    SD_stop(kMenuMusic);
    if (mode == 5 || mode == 7 || mode == 10) hide_loading_screen(0);
    if (mode != 10) apply_match_teams();
    f.match_step = 1;
    return 0;
  }
  if (!release_front_end_resources()) return 0;
  f.match_step = 0;
  f.state = kFrontEndSetup;
  empty_slots({6});
  // Slot 6 is emptied for every play mode. Modes 5, 7 and 10 also empty 4 and 5, while the default
  // way into the match start leaves those two alone.
  switch (mode) {
    case 5: empty_slots({4, 5}); set_system_mode(0, kModeNone); break;
    case 7: empty_slots({4, 5}); set_system_mode(0, kModePrepareMatchB); break;
    case 10: empty_slots({4, 5}); set_system_mode(0, kModePrepareMatchC); break;
    default: set_system_mode(0, kModeMatchStart); break;
  }
  return 1;
}

}  // namespace

void reset_front_end() { g_front_end = FrontEnd{}; }

void mode_front_end() {
  FrontEnd& f = g_front_end;
  switch (f.mode_step) {
    case 0:
      empty_slots({4, 5, 6});
      // Also takes the catalogues that release_front_end_resources leaves in place in play modes 0
      // and 12.
      free_image_catalog(1);
      free_image_catalog(2);
      open_front_end_areas();
      SD_call(0x82000014);
      f.mode_step = 1;
      return;
    case 1:
      set_module_resident(kModuleMenus);
      set_module_resident(kModuleTitle);
      f.mode_step = 2;
      return;
    case 2:
      if (loads_idle()) f.mode_step = 3;
      return;
    default:
      // The step stays at 3 for as long as the front end runs. The areas are closed only after an
      // exit is reported, by which time the shared resources in them have been released.
      if (front_end_step() == 1) {
        close_front_end_areas();
        f.mode_step = 0;
      }
      return;
  }
}

// Returns 1 only in the call that completes an exit. States that break out of the switch also run
// the resource queue that frame; the title and match exits return directly and do not.
std::int32_t front_end_step() {
  FrontEnd& f = g_front_end;
  switch (f.state) {
    case kFrontEndSetup: front_end_setup(); break;
    case kFrontEndEnter: front_end_enter_menus(); break;
    case kFrontEndMenus:
      if (run_menu_screen() == 2) f.state = kFrontEndStartMatch;
      break;
    case kFrontEndToCompetition:
      if (release_front_end_resources()) {
        // The release returns early when nothing is loaded, without touching the bindings, so they
        // are cleared here too.
        clear_pad_bindings();
        // The menu music plays on only for play mode 4 with sub-item 0.
        if (!(play_mode() == 4 && f.main_menu_choice[1] == 0)) SD_stop(kMenuMusic);
        empty_slots({6, 5});
        f.state = kFrontEndSetup;
        set_system_mode(0, kModeIdle);
        return 1;
      }
      break;
    case kFrontEndRestart:
      if (release_front_end_resources()) {
        clear_pad_bindings();
        f.state = kFrontEndSetup;
        set_system_mode(0, kModeToFrontEnd);
        SD_stop(kMenuMusic);
        return 1;
      }
      break;
    case kFrontEndToTitle: return front_end_to_title();
    case kFrontEndStartMatch: return front_end_start_match();
    default: break;
  }
  run_resource_queue();
  return 0;
}

void set_front_end_state(int n) { g_front_end.state = static_cast<std::uint16_t>(n); }
void set_menu_screen(int n) { g_front_end.menu_screen = static_cast<std::uint16_t>(n); }

void back_to_main_menu() {
  // In another top-level mode this does nothing: the menu screen stays and nothing is saved.
  if (get_system_mode(0) != kModeFrontEnd) return;
  g_front_end.menu_screen = 0;
  // What the screen changed in the options is kept for the next run.
  save_system_data();
}

std::int32_t load_front_end_resources() {
  FrontEnd& f = g_front_end;
  if (f.resources_loaded == 1) return 1;
  static constexpr int kHeaps[3] = {11, kFrontEndArea, -1};
  switch (f.load_step) {
    case 0: {
      close_memory_area(5);
      open_memory_area(5);
      load_layout_file_default(kSharedMenuLayout);
      static constexpr int kCatalogue1[2] = {11, 5};
      static constexpr int kCatalogue2[2] = {11, 21};
      load_image_catalog(1, kCatalogue1);
      load_image_catalog(2, kCatalogue2);
      load_font_default(kMenuFont);
      set_queue_paused(0);
      queue_resource(kQueuedTexturePackOnce, static_cast<std::int32_t>(text_pack(kMenuTextPack)), 1, kHeaps);
      queue_resource(kQueuedLayoutFile, static_cast<std::int32_t>(kChartLayout), 1, kHeaps);
      queue_resource(kQueuedLayoutFile, static_cast<std::int32_t>(kListLayout), 1, kHeaps);
      queue_resource(kQueuedLayoutBundle, static_cast<std::int32_t>(language_bundle_key(0)), 1, kHeaps);
      queue_resource(kQueuedTextBank, static_cast<std::int32_t>(language_bank_file(kMenuTextBank)), 0, nullptr);
      f.load_step = 1;
      return 0;
    }
    case 1:
      // The next step loads the list layout and the lines below use the text pack. Both were
      // queued in step 0, so they must have arrived first.
      if (!queue_idle()) return 0;
      for (std::uint32_t t : kKeptMenuTextures) register_pack_texture(kMenuTextPack, t, 12);
      if (image_catalog_loaded(1)) move_image_catalog_to_area(1, 1);
      f.load_step = 2;
      return 0;
    default:
      load_layout(kListLayout);
      // These are queued but not waited for: the function reports success while they may still be
      // pending, and front_end_step goes on running the queue.
      for (int key : kBackgroundPacks) queue_resource(kQueuedTexturePackOnce, static_cast<std::int32_t>(text_pack(key)), 1, kHeaps);
      queue_resource(kQueuedCodeModule, kModuleShop, 0, nullptr);
      f.resources_loaded = 1;
      f.load_step = 0;
      return 1;
  }
}

std::int32_t release_front_end_resources() {
  FrontEnd& f = g_front_end;
  if (f.resources_loaded == 0) return 1;
  // The first call only cancels what is under way. Freeing waits for a later call that finds the
  // queue idle, so no resource is freed while a load is still finishing.
  if (f.release_step == 0) {
    cancel_all_loads();
    clear_pending_resources();
    f.release_step = 1;
    return 0;
  }
  if (!queue_idle()) return 0;
  release_screen_frame();
  clear_pad_bindings();
  clear_menu_header();
  screen_text(0);
  set_screen_guides(kFreeGuides);
  // What stays depends on where the player goes. Play mode 12 keeps the catalogues, font and
  // shared layout but drops the text bank; mode 6 drops the first three and keeps the text bank;
  // mode 0 keeps only the catalogues of these.
  const std::uint32_t mode = play_mode();
  if (mode != 0 && mode != 12) {
    free_image_catalog(1);
    free_image_catalog(2);
  }
  if (mode == 0 || mode == 5 || mode == 6 || mode == 7) free_font(kMenuFont);
  if (mode != 12) free_layout_file(kSharedMenuLayout);
  if (mode != 6) unload_text_bank(language_bank_file(kMenuTextBank));
  free_screen_cover();
  for (std::uint32_t t : kFrontEndTextures) release_pack_texture(kMenuTextPack, t);
  free_all_resources();
  // Cleared last, because a 0 here makes further calls return 1 at once.
  f.resources_loaded = 0;
  f.release_step = 0;
  return 1;
}

void reset_menu_controls() {
  for (auto& r : g_front_end.menu_control)
    for (std::uint16_t& w : r) w = 0;
  g_front_end.screen_result = kScreenResultNone;
}

// The start-up of the front end: its text bank and the shared layouts of
// the help line, the markers, the loading indicator and the help bar's
// cursor, loaded once and kept.
int front_end_startup_step() {
  FrontEnd& f = g_front_end;
  if (f.startup_step == 0) {
    load_front_end_texts();
    f.startup_step = 1;
    return 0;
  }
  // The first call always returns 0, so even texts that load immediately take two calls.
  if (!loads_idle()) return 0;
  f.startup_step = 0;
  return 1;
}

void keyboard_message(std::uint32_t message, std::uint32_t virtual_key) {
  record_key_message(message, virtual_key);
}
