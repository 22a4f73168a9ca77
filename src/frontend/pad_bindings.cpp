/*
 * Turns pad events into one code per controller and word, which the menu screens read by polling.
 * Building registers a single handler for every table row plus an object whose update empties the
 * words; clearing takes both away again. The built flag pairs the two calls, so repeating either
 * one does no harm.
 */
#include "frontend/pad_bindings.h"

#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "ui2d/ui2d.h"

MenuPadWords g_menu_words;
PadBindingState g_pad_bindings;

// Registered in this order for every controller. The guarded repeat and
// held bindings leave their own button's first-press code in place: the
// pad-event service delivers a frame's pressed events before its repeat and
// held ones.
const PadBinding kPadBindingTable[kPadBindings] = {
    {kEventDown, kEventRepeat, 0, kMenuDown, 0},
    {kEventUp, kEventRepeat, 0, kMenuUp, 0},
    {kEventRight, kEventRepeat, 0, kMenuRight, 0},
    {kEventLeft, kEventRepeat, 0, kMenuLeft, 0},
    {5, kEventPressed, 2, kMenuDecide, 0},
    {6, kEventPressed, 2, kMenuBack, 0},
    {11, kEventPressed, 2, kMenuExtra, 0},
    {12, kEventPressed, 2, kMenuEdit, 0},
    {7, kEventPressed, 2, 0x100, 0},
    {8, kEventPressed, 2, 0x200, 0},
    {7, kEventRepeat, 2, 0x400, 0x100},
    {8, kEventRepeat, 2, 0x800, 0x200},
    {9, kEventPressed, 2, 0x1000, 0},
    {10, kEventPressed, 2, 0x2000, 0},
    {9, kEventRepeat, 2, 0x4000, 0x1000},
    {10, kEventRepeat, 2, 0x8000, 0x2000},
    {13, kEventPressed, 2, kMenuHelp, 0},
    {11, kEventHeld, 2, 0x200000, kMenuExtra},
    {kEventDown, kEventPressed, 1, kMenuPressDown, 0},
    {kEventUp, kEventPressed, 1, kMenuPressUp, 0},
    {kEventRight, kEventPressed, 1, kMenuPressRight, 0},
    {kEventLeft, kEventPressed, 1, kMenuPressLeft, 0},
};

namespace {

std::int32_t* word_of(int word) {
  switch (word) {
    case 0: return g_menu_words.dir;
    case 1: return g_menu_words.dir_press;
    default: return g_menu_words.button;
  }
}

// One handler serves all 22 bindings: each (button, kind) pair is bound once.
int menu_binding_handler(int controller, int button, int kind, int) {
  if (controller < 0 || controller >= kMenuControllers) return 0;
  for (const PadBinding& b : kPadBindingTable) {
    if (b.button != button || b.kind != kind) continue;
    std::int32_t& w = word_of(b.word)[controller];
    // The code replaces the word rather than being combined with it, so the last event delivered
    // wins. Button 7 pressed writes 0x100; a repeat in the same frame finds its guard 0x100 and
    // leaves it, while on a later frame the emptied word takes 0x400.
    if (b.guard == 0 || w != b.guard) w = b.code;
    break;
  }
  return 0;
}

int menu_words_update(void*) {
  clear_menu_words();
  return 0;
}

void zero_words() { g_menu_words = MenuPadWords{}; }

}  // namespace

void clear_menu_words() { zero_words(); }

void build_pad_bindings() {
  // A second registration would overwrite the stored ids, and the first handlers could no longer
  // be removed.
  if (g_pad_bindings.built) return;
  for (int n = 0; n < kMenuControllers; ++n)
    for (int k = 0; k < kPadBindings; ++k)
      g_pad_bindings.ids[n][k] =
          add_pad_event_handler(n, kPadBindingTable[k].button, kPadBindingTable[k].kind, menu_binding_handler);
  g_pad_bindings.object = create_object(nullptr, menu_words_update, nullptr, 0, 0, "Mdsl_PadInit");
  if (g_pad_bindings.object) add_display_object(g_pad_bindings.object);
  g_pad_bindings.built = 1;
}

int clear_pad_bindings() {
  if (g_pad_bindings.built) {
    for (auto& row : g_pad_bindings.ids)
      for (std::int32_t& id : row) {
        if (id) remove_pad_event_handler(id);
        id = 0;
      }
    if (g_pad_bindings.object) {
      // Taken off the display list before it is freed, so the list never holds a dead object.
      unlink_object(g_pad_bindings.object);
      object_free(g_pad_bindings.object);
      g_pad_bindings.object = nullptr;
    }
    // Nothing empties the words once the object is gone, so the last code would otherwise stay
    // readable.
    zero_words();
  }
  g_pad_bindings.built = 0;
  return 0;
}

void reset_pad_binding_state() {
  // Also sets built to 0, so the next build registers everything anew; the menu words are left as
  // they are.
  g_pad_bindings = PadBindingState{};
}
