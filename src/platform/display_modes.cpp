/*
 * Asks SDL for the modes of display 0, keeping SDL's order and repeating sizes that differ only in
 * refresh rate.
 */
#include "platform/display_modes.h"

#include <SDL.h>

namespace plat {

std::vector<DisplayMode> display_modes() {
  std::vector<DisplayMode> modes;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return modes;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) break;
    modes.push_back({m.w, m.h});
  }
  return modes;
}

}  // namespace plat
