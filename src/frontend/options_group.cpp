/*
 * Steps the system screens' language change and picks which option screen gets the frame. The
 * change is a state machine held in the front end's flow_step: steps 0 to 2 set up and run the
 * screen, 3 and 4 wait for loads, and 5 waits for the fade and returns to the main menu. Each call
 * handles one step at most, so it must be called again every frame until it leaves.
 */
#include "frontend/options_group.h"

#include "core/memory_area.h"
#include "filesys/load_queue.h"
#include "frontend/device_slots.h"
#include "frontend/display_settings.h"
#include "frontend/frontend.h"
#include "frontend/gallery/gallery.h"
#include "frontend/gallery/points_shop.h"
#include "frontend/option_screens.h"
#include "frontend/screen_dressing.h"
#include "frontend/sound_settings.h"
#include "frontend/system_screens.h"
#include "ui2d/screen_cover.h"

namespace {

constexpr std::uint32_t kCommentaryHeader = 0x60008, kTextHeader = 0x9000B;
constexpr int kSystemModule = 10;
constexpr int kSystemModuleSlot = 5;
constexpr int kOptionsGuides = 2;

}  // namespace

void system_screen_flow() {
  FrontEnd& f = g_front_end;
  // Read again on every call: the option value must not change between steps 0 and 1, or header
  // and screen kind would disagree.
  const bool commentary = f.main_menu_choice[2] != 0;
  switch (f.flow_step) {
    case 0:
      show_menu_header(static_cast<std::int32_t>(commentary ? kCommentaryHeader : kTextHeader));
      clear_module_slot(kSystemModuleSlot);
      set_screen_guides(kCloseGuides);
      f.flow_step = 1;
      return;
    case 1:
      screen_cover_drop_picture();
      set_module_resident(kSystemModule);
      set_system_screen_kind(commentary ? kSystemScreenCommentaryLanguage : kSystemScreenTextLanguage);
      f.flow_step = 2;
      return;
    case 2:
      if (run_system_screen() == 1) f.flow_step = 3;
      return;
    case 3:
      if (loads_idle()) f.flow_step = 4;
      return;
    case 4:
      // Idle is tested again a call later, so a load begun since step 3 still delays the new
      // frame.
      if (!loads_idle()) return;
      set_screen_guides(kOptionsGuides);
      update_screen_frame(kFrameSubList);
      f.flow_step = 5;
      return;
    default:
      if (!update_screen_fade()) return;
      // Cleared before leaving; a leftover 5 would start the next visit at the fade.
      f.flow_step = 0;
      back_to_main_menu();
      return;
  }
}

void options_group() {
  switch (g_front_end.main_menu_choice[1]) {
    case 0: view_option_screen(); return;
    case 2: pc_controller_options(); return;
    case 4: sound_settings_screen(); return;
    case 5: gallery_group(); return;
    case 6: points_shop_screen(); return;
    case 7: display_settings_screen(); return;
    case 9: system_screen_flow(); return;
    default:
      // Sub-items 1, 3 and 8 have no screen: back at once.
      g_front_end.flow_step = 0;
      back_to_main_menu();
      return;
  }
}
