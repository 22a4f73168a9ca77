// The character tests' drawing fixture: the headless model-test device with
// the generated humanoid's blocks, one frame of the character passes read
// back, and the figure's top and bottom rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/characters/character_fixtures.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/renderer/renderer_test_device.h"
#include "writers/humanoid_writer.h"

class CharacterDrawTest : public ModelDrawTest {
 protected:
  std::vector<std::uint32_t> frame() { return draw_character_frame(device_, kBackground); }
  static int top_row(const std::vector<std::uint32_t>& px) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (at(px, x, y) != kBackground) return y;
    return -1;
  }
  static int bottom_row(const std::vector<std::uint32_t>& px) {
    for (int y = 479; y >= 0; --y)
      for (int x = 0; x < 640; ++x)
        if (at(px, x, y) != kBackground) return y;
    return -1;
  }

  HumanoidBlocks blocks_;
};
