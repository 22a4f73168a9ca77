#include "shell/console/pad_library.h"

namespace {
struct PadLibraryState {
  std::uint32_t pressed[8] = {};
  std::uint32_t held[8] = {};
};
PadLibraryState g_pads;
}  // namespace

void init_pads() { g_pads = PadLibraryState{}; }
void update_pads() {}
std::uint32_t pad_pressed(int n) { return (n >= 0 && n < 8) ? g_pads.pressed[n] : 0; }
std::uint32_t pad_held(int n) { return (n >= 0 && n < 8) ? g_pads.held[n] : 0; }
int pad_held_all(int n, std::uint32_t mask) { return (pad_held(n) & mask) == mask ? 1 : 0; }
