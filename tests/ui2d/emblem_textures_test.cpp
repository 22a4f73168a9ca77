// Emblem textures: the plain 4:3 stretch of a 4-bit emblem and the framed
// composition over two team colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "ui2d/emblem_textures.h"
#include "ui2d/textures_2d.h"
#include "ui2d_fixture.h"

namespace {

using EmblemTest = ui2dtest::Ui2dTest;

TEST_F(EmblemTest, FourBitEmblemBecomesAStretchedIndexedTexture) {
  // Pixel (x, y) = x % 16, stored two a byte.
  std::vector<std::uint8_t> pixels(64 * 32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; x += 2) pixels[static_cast<std::size_t>(y * 32 + x / 2)] = static_cast<std::uint8_t>((x % 16) | ((x + 1) % 16) << 4);
  std::vector<std::uint8_t> palette(16 * 4, 255);
  EXPECT_EQ(build_emblem_texture(nullptr, palette.data(), 1, 28960), 0);
  ASSERT_EQ(build_emblem_texture(pixels.data(), palette.data(), 1, 28960), 1);
  RegisteredTexture* t = find_texture(28960);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(image_type_of(t->image), kImageType8Bit);
  std::vector<std::uint8_t> out(64 * 64);
  image_read_pixels(t->image, out.data());
  for (std::uint8_t v : out) ASSERT_LT(v, 16);
  // Column c takes crop column trunc(c * 0.9375), which is picture column + 2.
  EXPECT_EQ(out[5 * 64 + 0], 2);
  EXPECT_EQ(out[5 * 64 + 63], (59 + 2) % 16);
  EXPECT_EQ(out[5 * 64 + 32], (30 + 2) % 16);
  release_texture(t);
}

TEST_F(EmblemTest, FramedEmblemKeepsTheFrameBesideAndUnderTransparentPixels) {
  EmblemWork e;
  // Left half of the emblem opaque red (index 1), right half transparent
  // (index 0), one row of half-alpha blue (index 2).
  const std::uint8_t pal[12] = {0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 128};
  std::memcpy(e.palette, pal, sizeof pal);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) e.indices[y * 64 + x] = x < 32 ? 1 : 0;
  for (int x = 0; x < 32; ++x) e.indices[0 * 64 + x] = 2;
  std::vector<std::uint8_t> frame(64 * 64, 1);  // colour 1 everywhere
  const std::uint8_t colours[8] = {0, 255, 0, 255, 9, 9, 9, 255};
  std::vector<std::uint16_t> out(48 * 64);
  compose_framed_emblem(e, frame.data(), colours, out.data());
  const std::uint16_t green = (255 >> 3) << 5 | 0x8000, red = (255 >> 3) | 0x8000;
  EXPECT_EQ(out[10 * 64 + 3], green);   // frame beside the emblem
  EXPECT_EQ(out[10 * 64 + 60], green);
  EXPECT_EQ(out[10 * 64 + 8], red);     // alpha 255 replaces the frame exactly
  EXPECT_EQ(out[10 * 64 + 40], green);  // alpha 0 keeps it
  // Alpha 128 mixes about half and half: green 127, blue 128.
  const std::uint16_t mix = out[0 * 64 + 8];
  EXPECT_EQ(mix & 31, 0);
  EXPECT_NEAR((mix >> 5) & 31, 15, 1);
  EXPECT_NEAR((mix >> 10) & 31, 16, 1);
  // Without a loaded catalogue nothing is built.
  std::vector<std::uint8_t> pixels(64 * 64, 1), palette(256 * 4, 255);
  EXPECT_EQ(build_framed_emblem_texture(pixels.data(), palette.data(), 2, 3, 0, colours, 28961), 0);
  EXPECT_EQ(find_texture(28961), nullptr);
}

}  // namespace
