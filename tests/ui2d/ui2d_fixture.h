// Shared set-up of the 2D layer tests: memory areas, the texture registry,
// the 2D start-up registration, and (for drawing tests) the headless
// 640 x 480 device; fonts and files made with the writers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"
#include "writers/font_writer.h"

struct LayoutFile;
struct RegisteredTexture;

namespace ui2dtest {

// Copies bytes into a block of the current memory area (as the load queue
// hands files over).
std::uint8_t* arena_copy(const std::vector<std::uint8_t>& bytes);

// A font of solid box glyphs: every glyph `advance` wide (box of
// advance - 2 pixels) and `rows` tall, for the given codes.
writers::FontSpec box_font(const std::vector<std::uint32_t>& codes, int advance = 10, int rows = 12,
                           int line_height = 16, int colours = 16);
// The letters, digits, space and punctuation of ASCII.
std::vector<std::uint32_t> ascii_codes();
// Loads a font spec into slot n; false when refused.
bool install_font(int n, const writers::FontSpec& spec);

// Loads a generated texture pack (its stored bytes) under key; false when
// refused.
bool load_generated_pack(std::uint32_t key, const std::vector<std::uint8_t>& stored);
// Loads the generated interface pack (sheet 20000, labels 20001, icons
// 20002) as pack 0x30000; false when refused.
bool load_interface_pack();
// A registered 2 x 2 8-bit texture with pixels 1, 2, 3, 4 and a grey
// palette; null when refused.
::RegisteredTexture* small_texture(std::uint32_t number);
// A layout file of one 10 x 10 quad in one one-key set, added under key.
::LayoutFile* add_quad_layout(std::uint32_t key);

class Ui2dTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Drawing tests: the device is the shared headless 640 x 480 one.
class Ui2dDrawTest : public Ui2dTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Clears the back buffer to black, with depth 1.
  void clear();
  // Runs the update list and the four layers in task order.
  void draw_frame();
  std::uint32_t pixel(int x, int y);
  std::vector<std::uint32_t> frame();
  plat::Direct3DDevice8* device_ = nullptr;
};

}  // namespace ui2dtest
