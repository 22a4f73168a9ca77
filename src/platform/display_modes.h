// The display modes the desktop offers.
#pragma once

#include <vector>

namespace plat {

// Pixel layouts a display mode can have, named as the game knows them.
enum class ModeFormat { A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4, Other };

struct DisplayMode {
  int width = 0;
  int height = 0;
  ModeFormat format = ModeFormat::Other;
};

// Every mode of the first display (initialises SDL's video part when
// needed); empty when no display can be queried.
std::vector<DisplayMode> display_modes();

}  // namespace plat
