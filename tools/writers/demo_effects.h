// The demo's stadium effect resources: the effect pictures (glows, smoke,
// flares, fireworks, flashes, the snow, splash and turf sheet, banners) and
// the show lists the camera flies through the stadium along, as the effect
// resource block of the fixed environment file (see
// src/presentation/effects/effect_modules.h and show_list.h).
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

// One show list as stored (unpacked).
struct DemoShot {
  std::int32_t frames = 1;
  float projection[2] = {1430.0f, 1430.0f};
  float eye[2][3] = {};
  float target[2][3] = {};
  std::vector<std::uint32_t> script;  // the end word is added
};
std::vector<std::uint8_t> write_show_list(const std::vector<DemoShot>& shots);
// The demo's show lists 0..4 (list 4 is the looped stadium tour).
std::vector<std::vector<DemoShot>> demo_show_lists();
// The show resource: each list packed.
std::vector<std::uint8_t> write_show_resource(const std::vector<std::vector<std::uint8_t>>& lists);
// The effect pictures as an image list.
std::vector<std::uint8_t> write_effect_pictures();
// The effect resource block and the fixed environment file that holds it.
std::vector<std::uint8_t> write_effect_resources();
std::vector<std::uint8_t> write_effects_file();

}  // namespace writers
