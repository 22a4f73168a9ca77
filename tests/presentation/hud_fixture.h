// Shared set-up of the in-match interface tests: memory areas, the 2D
// layer's registries and object lists, box fonts in slots 23 and 24 (and
// the alias 33), the generated HUD layout and the HUD's text bank.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hudtest {

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Font 24, the HUD layout and text bank 11, as the HUD loader wants them.
void install_hud_resources();

// Live blocks of every memory area, for leak checks.
std::vector<std::uint32_t> area_blocks();

}  // namespace hudtest
