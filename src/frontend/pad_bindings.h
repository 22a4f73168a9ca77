// Menu pad bindings: 22 pad-event handlers per controller write the menu
// words that every menu screen reads; a drawing-phase object clears the
// words once a frame, so a word holds only the current frame's event.
#pragma once

#include <cstdint>

constexpr int kMenuControllers = 8;
constexpr int kPadBindings = 22;

// Direction words (first press and every auto-repeat).
constexpr std::int32_t kMenuUp = 0x10, kMenuDown = 0x20, kMenuLeft = 0x40, kMenuRight = 0x80;
// First-press direction words.
constexpr std::int32_t kMenuPressUp = 0x20000, kMenuPressDown = 0x40000, kMenuPressRight = 0x80000,
                       kMenuPressLeft = 0x100000;
// Button codes.
constexpr std::int32_t kMenuDecide = 1, kMenuBack = 2, kMenuExtra = 4, kMenuEdit = 8, kMenuHelp = 0x10000;

struct PadBinding {
  int button;
  int kind;  // pad-event kind: 0 pressed, 1 repeat, 2 held
  int word;  // 0 MenuDirWord, 1 MenuDirPressWord, 2 MenuButtonWord
  std::int32_t code;
  std::int32_t guard;  // the write is skipped while the word holds this (0: none)
};
extern const PadBinding kPadBindingTable[kPadBindings];

// Lifetime: the words per frame; the bindings while built.
struct MenuPadWords {
  std::int32_t dir[kMenuControllers] = {};        // MenuDirWord
  std::int32_t dir_press[kMenuControllers] = {};  // MenuDirPressWord
  std::int32_t button[kMenuControllers] = {};     // MenuButtonWord
};
struct PadBindingState {
  std::int32_t ids[kMenuControllers][kPadBindings] = {};
  struct GameObject* object = nullptr;  // MenuPadObject
  std::int32_t built = 0;
};
extern MenuPadWords g_menu_words;
extern PadBindingState g_pad_bindings;

void build_pad_bindings();
int clear_pad_bindings();
void clear_menu_words();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_pad_binding_state();
