// Shared set-up of the in-match interface tests: memory areas, the 2D
// layer's registries and object lists, box fonts in slots 23 and 24 (and
// the alias 33), the generated HUD layout and the HUD's text bank.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"

namespace hudtest {

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The HUD drawn on the shared headless 640 x 480 device, with the
// interface pack (the HUD sheets among it) loaded.
class HudDrawTest : public HudTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the update list and the four layers in task order on a black
  // screen whose depth buffer holds `depth` (0: a match drawn nearer than
  // anything, which the HUD must not be hidden by).
  void draw_frame(float depth = 1.0f);
  // The pixel under a point of the 512 x 448 console screen (centred).
  std::uint32_t pixel_at(float x, float y);
  std::vector<std::uint32_t> frame();
  plat::Direct3DDevice8* device_ = nullptr;
};

// Font 24, the HUD layout and text bank 11, as the HUD loader wants them.
void install_hud_resources();

// Live blocks of every memory area, for leak checks.
std::vector<std::uint32_t> area_blocks();

}  // namespace hudtest
