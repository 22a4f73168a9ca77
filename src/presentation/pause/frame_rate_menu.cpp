/*
 * Runs a small window over the pause menu in which a value of 0 or 1 is toggled and then either
 * applied to the match or dropped. Opening allocates the record, publishes it in the global
 * pointer, registers the pad handlers and starts a menu task. Toggling touches only the record;
 * confirming writes the value out. Confirm and cancel both just start the fade-out, and the task's
 * exit function frees the record and gives the input back to the pause menu.
 */
#include "presentation/pause/frame_rate_menu.h"

#include <iterator>

#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause_control.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/window_frames.h"

FrameRateMenu* g_frame_rate_menu = nullptr;

namespace {

// The window on the pause layout: node 14 with the title (text part 60)
// and the value (61), the two arrows (marker sets 0 and 1 at parts 37 and
// 38) and a frame drawn just in front of the sub-menus' windows.
constexpr int kFrameRateNode = 14;
constexpr std::int16_t kFrameDepth3250 = -5;
constexpr MenuListEntry kFrameRateRows[] = {
    {kFrameRateNode, kMenuRowNode, 0},           {kFrameRateNode, kMenuRowText, 60},
    {kFrameRateNode, kMenuRowText, 61},          {kFrameRateNode, kMenuRowMarker0, 37},
    {kFrameRateNode, kMenuRowMarker0 + 1, 38},   {-1, kMenuRowFrame, kFrameDepth3250},
};
enum FrameRateItem { kItemTitle, kItemValue };
constexpr int kHandlerCount = 6;
// The frame takes the size of part 2 of the pause menu's node slot 2 and
// the place of part 3 of slot 3, both at their animation 5.
constexpr int kFrameSizeSlot = 2, kFramePlaceSlot = 3, kFrameAnimation = 5;
// View option byte that keeps the mode.
constexpr int kViewOptionFrameRate = 3;

bool drills() { return g_match_settings.play_mode == kPlayModeDrills; }

void show_value(FrameRateMenu& f) {
  // Value 0 shows text 0xC001F and value 1 the next id, 0xC0020.
  set_item_text_id(&f.items[kItemValue], kFrameRateValueText + f.value);
}

// Takes the frame's size from one part of the pause menu's layout and its position from another.
// Each node gets its animation set before its part is measured, since the rectangle is read in
// that state. If the size can't be read the frame stays as built; if just the place fails, the
// size part's own position is used.
void place_frame(FrameRateMenu& f) {
  WindowFrame* frame = menu_list_frame(f.list);
  if (!frame || !g_pause_menu) return;
  const MenuList& pause = g_pause_menu->list;
  if (pause.node_count <= kFramePlaceSlot) return;
  LayoutInstance* size_node = pause.slots[kFrameSizeSlot].instance;
  LayoutInstance* place_node = pause.slots[kFramePlaceSlot].instance;
  float rect[4] = {}, place[4] = {};
  try_set_layout_animation(size_node, kFrameAnimation);
  if (!layout_part_rect(size_node, rect, kFrameSizeSlot)) return;
  try_set_layout_animation(place_node, kFrameAnimation);
  if (layout_part_rect(place_node, place, kFramePlaceSlot)) {
    rect[0] = place[0];
    rect[1] = place[1];
  }
  frame_set_rect(frame, rect);
}

int frame_rate_update(void* argument) {
  auto* f = static_cast<FrameRateMenu*>(argument);
  return pause_menu_fade(&f->list, f->fade);
}

void frame_rate_exit(void* argument) {
  auto* f = static_cast<FrameRateMenu*>(argument);
  free_menu_list(&f->list);
  if (g_frame_rate_menu == f) g_frame_rate_menu = nullptr;
  delete f;
  leave_pause_sub_menu();
}

// Common end of confirm and cancel. The handlers are released at once so that the value can't
// change during the fade-out, but the record must stay alive until the task's exit function, since
// the update still fades its list.
int close_menu(std::int32_t keep, SoundId sound) {
  FrameRateMenu* f = g_frame_rate_menu;
  if (!f) return 2;
  release_pad_handlers(f->handler_ids, kMenuPadRows, keep);
  f->fade[1] = 255;
  SD_call(sound);
  return 3;
}

}  // namespace

int open_frame_rate_menu(int, int, int, int) {
  LayoutFile* layout = find_layout_file(kPauseLayout);
  if (g_frame_rate_menu || !layout) return 1;
  SD_call(kSoundMenuDecide);
  enter_pause_sub_menu("frame rate");
  auto* f = new FrameRateMenu{};
  g_frame_rate_menu = f;
  // A flag value other than 1 is taken as 0, so the value starts inside the 0..1 range that the
  // toggle and the text id rely on.
  f->value = drills() ? 0 : static_cast<std::uint8_t>(match_half_rate_flag() == 1 ? 1 : 0);
  const MenuPadFn handlers[kHandlerCount] = {frame_rate_confirm, frame_rate_cancel, frame_rate_toggle,
                                             frame_rate_toggle,  frame_rate_toggle, frame_rate_toggle};
  register_pad_handlers(g_menu_pad_slot, f->handler_ids, handlers, kHandlerCount);
  build_menu_list(&f->list, f->items, kFrameRateItems, nullptr, layout, kFrameRateRows,
                  static_cast<int>(std::size(kFrameRateRows)));
  place_frame(*f);
  for (MenuItem& item : f->items) set_item_colour(&item, 0);
  show_value(*f);
  f->fade[0] = 0;
  f->fade[1] = 1;
  f->task = start_menu_task(frame_rate_update, frame_rate_exit, f);
  return 1;
}

int frame_rate_toggle(int, int, int, int) {
  FrameRateMenu* f = g_frame_rate_menu;
  if (!f) return 2;
  // 1 - 0 gives 1 and 1 - 1 gives 0, so one handler serves all four directions.
  f->value = static_cast<std::uint8_t>(1 - f->value);
  show_value(*f);
  SD_call(kSoundMenuValue);
  return 1;
}

int frame_rate_confirm(int, int, int, int id) {
  FrameRateMenu* f = g_frame_rate_menu;
  if (!f) return 2;
  if (!drills()) {
    g_match_frame.half_rate = f->value;
    if (std::uint8_t* options = view_options()) options[kViewOptionFrameRate] = f->value;
    request_logic_interval(f->value);
  }
  return close_menu(id, kSoundMenuDecide);
}

int frame_rate_cancel(int, int, int, int id) { return close_menu(id, kSoundMenuBack); }

void reset_frame_rate_menu() {
  delete g_frame_rate_menu;
  g_frame_rate_menu = nullptr;
}
