// The pause menu's frame-rate choice: a small window over the menu with
// the current mode between two arrows. Any direction toggles the value;
// confirming hands it to the match (the half-rate flag: 1 runs two logic
// steps for each displayed frame) and keeps it in the view options;
// cancelling leaves everything as it was. In the drills (play mode 5) the
// value shows 0 and confirming changes nothing.
#pragma once

#include <cstdint>

#include "presentation/menu_list.h"

struct GameObject;

inline constexpr int kFrameRateItems = 2;
inline constexpr std::uint32_t kFrameRateValueText = 0xC001F;

// Lifetime: from the entry's opening to the end of its fade-out.
struct FrameRateMenu {
  std::int32_t handler_ids[kMenuPadRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::uint8_t value = 0;
  MenuList list;
  MenuItem items[kFrameRateItems];
  std::uint8_t fade[2] = {};
  GameObject* task = nullptr;
};
extern FrameRateMenu* g_frame_rate_menu;

// The entry's handler (a pad event handler).
int open_frame_rate_menu(int controller, int button, int kind, int id);
int frame_rate_toggle(int controller, int button, int kind, int id);
int frame_rate_confirm(int controller, int button, int kind, int id);
int frame_rate_cancel(int controller, int button, int kind, int id);
// Tests and session end.
void reset_frame_rate_menu();
