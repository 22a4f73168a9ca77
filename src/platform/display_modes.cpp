#include "platform/display_modes.h"

#include <SDL.h>

namespace plat {

namespace {

ModeFormat format_of(Uint32 f) {
  switch (f) {
    case SDL_PIXELFORMAT_ARGB8888: return ModeFormat::A8R8G8B8;
    case SDL_PIXELFORMAT_RGB888: return ModeFormat::X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return ModeFormat::R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return ModeFormat::X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555: return ModeFormat::A1R5G5B5;
    case SDL_PIXELFORMAT_ARGB4444: return ModeFormat::A4R4G4B4;
    case SDL_PIXELFORMAT_RGB444: return ModeFormat::X4R4G4B4;
    default: return ModeFormat::Other;
  }
}

}  // namespace

std::vector<DisplayMode> display_modes() {
  std::vector<DisplayMode> modes;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return modes;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) break;
    modes.push_back({m.w, m.h, format_of(m.format)});
  }
  return modes;
}

}  // namespace plat
