// The display modes the desktop offers.
#pragma once

#include <vector>

namespace plat {

struct DisplayMode {
  int width = 0;
  int height = 0;
};

// Every mode of the first display (initialises SDL's video part when
// needed); empty when no display can be queried.
std::vector<DisplayMode> display_modes();

}  // namespace plat
