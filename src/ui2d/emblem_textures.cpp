/*
 * Turns a packed 64 x 64 emblem into a registered texture, in two forms. Both builders first
 * expand the input into an EmblemWork, which gives the later steps one index a byte whatever the
 * input format. The plain form crops and stretches the indices and keeps the palette; the framed
 * form reads a frame picture from a catalogue, blends the emblem over it in RGBA and packs the
 * result to 16 bits. The builders return 0 on refused input or when no image is made, and register
 * a texture only once its pixels are set.
 */
#include "ui2d/emblem_textures.h"

#include <cstring>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"
#include "ui2d/image_catalog.h"
#include "ui2d/textures_2d.h"

namespace {

// A half-range alpha: 255 becomes 128, anything else half of it.
std::uint8_t half_alpha(std::uint8_t a) { return a == 255 ? 128 : static_cast<std::uint8_t>(a / 2); }

ImageBuffer* new_texture(int type, std::uint32_t number) {
  return image_create(image_alloc(type, kEmblemSide, kEmblemSide, heap_current_area()), number, type, kEmblemSide,
                      kEmblemSide);
}

}  // namespace

bool unpack_emblem(const std::uint8_t* pixels, const std::uint8_t* palette, int format, EmblemWork* out) {
  // The checks come before out is touched, so a refused call leaves the caller's work as it was.
  if (!pixels || !palette || !out || (format != 1 && format != 2)) return false;
  *out = EmblemWork{};
  for (int y = 0; y < kEmblemSide; ++y)
    for (int x = 0; x < kEmblemSide; ++x) {
      std::uint8_t v;
      if (format == 1) {
        // Two pixels share a byte: x = 5 reads byte 2 of the row and, being odd, takes the high
        // nibble.
        const std::uint8_t b = pixels[y * 32 + x / 2];
        v = (x & 1) ? static_cast<std::uint8_t>(b >> 4) : static_cast<std::uint8_t>(b & 15);
      } else {
        v = pixels[y * kEmblemSide + x];
      }
      out->indices[y * kEmblemSide + x] = v;
    }
  std::memcpy(out->palette, palette, static_cast<std::size_t>(format == 1 ? 16 : 256) * 4);
  return true;
}

void crop_emblem(const EmblemWork& work, std::uint8_t out[kEmblemRows * 60]) {
  for (int r = 0; r < kEmblemRows; ++r)
    for (int c = 0; c < 60; ++c) out[r * 60 + c] = work.indices[(r + 8) * kEmblemSide + c + 2];
}

// Nearest-column sampling with 60 / 64 = 0.9375: column 32 reads crop column 30, and column 63
// gives 59.06, so 59, the last one.
void stretch_emblem_texture(const std::uint8_t crop[kEmblemRows * 60], std::uint8_t out[kEmblemRows * kEmblemSide]) {
  for (int r = 0; r < kEmblemRows; ++r)
    for (int c = 0; c < kEmblemSide; ++c)
      out[r * kEmblemSide + c] = crop[r * 60 + static_cast<int>(static_cast<float>(c) * 0.9375f)];
}

void compose_framed_emblem(const EmblemWork& e, const std::uint8_t* frame, const std::uint8_t colours[8],
                           std::uint16_t out[kEmblemRows * kEmblemSide]) {
  std::uint8_t frame_palette[3][4] = {{0, 0, 0, 0}};
  std::memcpy(frame_palette[1], colours, 4);
  std::memcpy(frame_palette[2], colours + 4, 4);
  // Entry 0 keeps alpha 0; the two team colours are halved, so an opaque 255 becomes 128.
  for (auto& p : frame_palette) p[3] = half_alpha(p[3]);
  const float kScale = 1.3333334f;
  std::uint8_t rgba[kEmblemRows * kEmblemSide][4];
  for (int r = 0; r < kEmblemRows; ++r)
    for (int c = 0; c < kEmblemSide; ++c) {
      // Only rows are scaled: row 47 reads frame row 62, while columns map one to one. A frame
      // index of 3 or more falls back to the transparent entry.
      const std::uint8_t i = frame[static_cast<int>(static_cast<float>(r) * kScale) * kEmblemSide + c];
      std::memcpy(rgba[r * kEmblemSide + c], frame_palette[i < 3 ? i : 0], 4);
    }
  for (int r = 0; r < kEmblemRows; ++r)
    for (int c = 0; c < kEmblemRows; ++c) {
      const int sr = static_cast<int>(static_cast<float>(r) * kScale), sc = static_cast<int>(static_cast<float>(c) * kScale);
      const std::uint8_t* ep = &e.palette[e.indices[sr * kEmblemSide + sc] * 4];
      const int a = ep[3];
      if (a == 0) continue;
      // The 8-column shift centres the 48 columns in 64, at columns 8 to 55.
      std::uint8_t* f = rgba[r * kEmblemSide + c + 8];
      // Weights add up to 255: a frame value of 0 under an emblem value of 255 with alpha 128
      // gives 128.
      for (int k = 0; k < 3; ++k) f[k] = static_cast<std::uint8_t>((f[k] * (255 - a) + ep[k] * a) / 255);
      f[3] = static_cast<std::uint8_t>(a);
    }
  for (int p = 0; p < kEmblemRows * kEmblemSide; ++p) {
    const std::uint8_t* q = rgba[p];
    // Five bits a channel with the first lowest, and the top bit set for nonzero alpha: 255, 0, 0,
    // 128 packs to 0x801F.
    out[p] = static_cast<std::uint16_t>((q[0] >> 3) | (q[1] >> 3) << 5 | (q[2] >> 3) << 10 | (q[3] ? 0x8000 : 0));
  }
}

int build_emblem_texture(const std::uint8_t* pixels, const std::uint8_t* palette, int format, std::uint32_t number) {
  EmblemWork work;
  if (!unpack_emblem(pixels, palette, format, &work)) return 0;
  std::uint8_t crop[kEmblemRows * 60];
  crop_emblem(work, crop);
  // Full texture size although only 48 rows get filled; the 16 rows below stay at index 0.
  std::vector<std::uint8_t> picture(kEmblemSide * kEmblemSide, 0);
  stretch_emblem_texture(crop, picture.data());
  ImageBuffer* image = new_texture(kImageType8Bit, number);
  if (!image) return 0;
  image_set_pixels(image, picture.data());
  image_set_palette(image, work.palette);
  register_texture(image);
  return 1;
}

int build_framed_emblem_texture(const std::uint8_t* pixels, const std::uint8_t* palette, int format, int catalogue,
                                int frame, const std::uint8_t colours[8], std::uint32_t number) {
  EmblemWork work;
  if (!colours || !unpack_emblem(pixels, palette, format, &work)) return 0;
  const auto* data = static_cast<const std::uint8_t*>(image_catalog_data(catalogue));
  if (!image_catalog_loaded(catalogue) || !data || data[4] != 0x40 || data[5] != 0x40) return 0;
  // The frame picture through a passing catalogue image (64 x 64 indices).
  CatalogImage* ci = create_catalog_image(catalogue, frame, 2);
  const ImageBuffer* frame_image = ci && ci->texture ? ci->texture->image : nullptr;
  if (!frame_image || image_width(frame_image) != kEmblemSide || image_height(frame_image) != kEmblemSide ||
      image_type_of(frame_image) != kImageType8Bit) {
    release_catalog_image(ci);
    return 0;
  }
  std::vector<std::uint8_t> indices(kEmblemSide * kEmblemSide, 0);
  image_read_pixels(ci->texture->image, indices.data());
  // The indices are copied out by now, so the passing image can go before the composing starts.
  release_catalog_image(ci);
  std::vector<std::uint16_t> picture(kEmblemSide * kEmblemSide, 0);
  compose_framed_emblem(work, indices.data(), colours, picture.data());
  ImageBuffer* image = new_texture(kImageType16Bit, number);
  if (!image) return 0;
  image_set_pixels(image, picture.data());
  register_texture(image);
  return 1;
}
