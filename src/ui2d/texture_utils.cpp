/*
 * Builds, copies and edits registered textures on the CPU. The creating functions prepare pixels
 * in a temporary buffer, put them into a new image with power-of-two sides where they choose the
 * size, and register it; if registration fails the image is freed and null returned. Callers hand
 * over 4-bit pixels with the left pixel in the high nibble and palettes in plain order with alpha
 * up to 255, whereas images keep the left pixel low and palettes reordered with alpha up to 128.
 * The read and write functions convert between the two forms at that border.
 */
#include "ui2d/texture_utils.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"
#include "ui2d/textures_2d.h"

namespace {

// Format codes 1 to 4 are 4, 8, 16 and 32 bits a pixel. The 0 for other codes is what callers test
// to refuse them.
int image_type_of_code(int code) {
  switch (code) {
    case 1: return kImageType4Bit;
    case 2: return kImageType8Bit;
    case 3: return kImageType16Bit;
    case 4: return kImageType32Bit;
    default: return 0;
  }
}

// Row bytes of a picture w pixels wide in a format code.
int row_bytes(int code, int w) {
  switch (code) {
    case 1: return w / 2;
    case 2: return w;
    case 3: return 2 * w;
    case 4: return 4 * w;
    default: return 0;
  }
}

// A negative area means the current one. The block is freed here if no image can be made in it;
// otherwise the caller owns the image.
ImageBuffer* new_image(int code, int w, int h, std::uint32_t number, int area) {
  const int type = image_type_of_code(code);
  if (!type) return nullptr;
  if (area < 0) area = heap_current_area();
  void* block = image_alloc(type, w, h, area);
  if (!block) return nullptr;
  ImageBuffer* image = image_create(block, number, type, w, h);
  if (!image) heap_free(block);
  return image;
}

// Takes over the image in either case: it ends up registered or freed, so callers must not touch
// it after a null result.
RegisteredTexture* register_or_free(ImageBuffer* image) {
  RegisteredTexture* r = register_texture(image);
  if (!r) heap_free(image);
  return r;
}

int palette_kind_of_code(int code) { return code == 1 ? 1 : code == 2 ? 2 : 0; }

}  // namespace

// Smallest power of two not below n, and at least 2: 5 gives 8, 64 stays 64, and 0 gives 2.
int power_of_two_side(int n) {
  int side = 2;
  while (side < n) side <<= 1;
  return side;
}

namespace {

// Entries 8..15 and 16..23 of every 32 trade places (256-entry palettes
// only; the exchange is its own inverse), then each alpha is converted.
template <typename Alpha>
void exchange_palette(std::uint8_t* p, int kind, Alpha alpha) {
  if (!p || (kind != 1 && kind != 2)) return;
  const int entries = kind == 1 ? 16 : 256;
  // Entries trade places, so they are read from a copy; working in place would overwrite one half
  // of a pair before it was read.
  std::vector<std::uint8_t> source(p, p + 4 * entries);
  static const int kSwap[4] = {0, 8, -8, 0};
  for (int i = 0; i < entries; ++i) {
    // In a 256-entry palette entry 10 lies in the second block of eight and takes entry 18, and
    // entry 18 takes entry 10. The first and fourth blocks of each 32 stay put.
    const int j = kind == 1 ? i : i + kSwap[(i / 8) % 4];
    std::memcpy(p + 4 * i, &source[static_cast<std::size_t>(4 * j)], 4);
    p[4 * i + 3] = alpha(p[4 * i + 3]);
  }
}

}  // namespace

// Halves alpha, except that 255 becomes 128 so that opaque stays the top value. The low bit is
// lost: 129 is stored as 64 and comes back as 128.
void palette_to_stored(std::uint8_t* p, int kind) {
  exchange_palette(p, kind, [](std::uint8_t a) { return a == 255 ? std::uint8_t{128} : static_cast<std::uint8_t>(a / 2); });
}

// Inverse of palette_to_stored: 128 returns to 255 and lower values are doubled.
void palette_from_stored(std::uint8_t* p, int kind) {
  exchange_palette(p, kind, [](std::uint8_t a) { return a == 128 ? std::uint8_t{255} : static_cast<std::uint8_t>(2 * a); });
}

// Swaps the two pixels in each byte of a 4-bit picture, so a second call undoes the first. Rows
// times width counts pixels; half of that is bytes.
void convert_nibble_order(int rows, int width, int code, std::uint8_t* pixels) {
  if (code != 1 || !pixels) return;
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(width) / 2;
  for (std::size_t i = 0; i < n; ++i) pixels[i] = static_cast<std::uint8_t>((pixels[i] >> 4) | (pixels[i] << 4));
}

// Takes width and height from size[2] and size[3]. For codes 1 and 2 the caller's palette is
// converted in place and is left in stored form on success.
RegisteredTexture* create_texture_from_pixels(std::uint32_t number, int code, const std::int16_t size[4],
                                              const std::uint8_t* pixels, std::uint8_t* palette) {
  if (!size || !pixels || code < 1 || code > 4 || ((code == 1 || code == 2) && !palette)) return nullptr;
  const int w = size[2], h = size[3];
  if (w <= 0 || h <= 0) return nullptr;
  const int W = power_of_two_side(w), H = power_of_two_side(h);
  // The picture goes into the top left corner and the padding stays zero: 100 by 60 ends up in 128
  // by 64.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(row_bytes(code, W)) * H, 0);
  for (int y = 0; y < h; ++y)
    std::memcpy(&buffer[static_cast<std::size_t>(y) * row_bytes(code, W)], pixels + static_cast<std::size_t>(y) * row_bytes(code, w),
                static_cast<std::size_t>(row_bytes(code, w)));
  ImageBuffer* image = new_image(code, W, H, number, -1);
  if (!image) return nullptr;
  convert_nibble_order(H, W, code, buffer.data());
  image_set_pixels(image, buffer.data());
  if (code == 1 || code == 2) {
    palette_to_stored(palette, palette_kind_of_code(code));
    image_set_palette(image, palette);
  }
  return register_or_free(image);
}

// Shrinks or copies a picture without blending, by picking one source pixel for each target pixel.
// It accepts codes 2 and 3 only, and refuses enlargement and a number already in use.
RegisteredTexture* create_resampled_texture(int code, const std::uint8_t* pixels, const std::uint8_t* palette,
                                            std::uint32_t number, const std::int16_t* ss, const std::int16_t* ts) {
  if (!pixels || !ss || !ts || (code != 2 && code != 3) || (code == 2 && !palette)) return nullptr;
  if (find_texture(number)) return nullptr;
  const int sw = ss[0], sh = ss[1], tw = ts[0], th = ts[1];
  if (tw <= 0 || th <= 0 || tw > sw || th > sh) return nullptr;
  const int W = power_of_two_side(tw), H = power_of_two_side(th);
  const int bpp = code == 2 ? 1 : 2;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(W) * H * bpp, 0);
  // Source pixels for each target pixel: from 100 to 40 wide the step is 2.5, and truncation picks
  // columns 0, 2, 5, 7 and 10.
  const float step_x = static_cast<float>(sw) / static_cast<float>(tw);
  const float step_y = static_cast<float>(sh) / static_cast<float>(th);
  float ay = 0.0f;
  for (int r = 0; r < th; ++r) {
    float ax = 0.0f;
    for (int c = 0; c < tw; ++c) {
      // Equal sizes use the loop counters directly and do not depend on the float sums.
      const int sr = (tw == sw && th == sh) ? r : static_cast<int>(ay);
      const int sc = (tw == sw && th == sh) ? c : static_cast<int>(ax);
      std::memcpy(&buffer[(static_cast<std::size_t>(r) * W + c) * bpp], pixels + (static_cast<std::size_t>(sr) * sw + sc) * bpp, bpp);
      ax += step_x;
    }
    ay += step_y;
  }
  ImageBuffer* image = new_image(code, W, H, number, -1);
  if (!image) return nullptr;
  image_set_pixels(image, buffer.data());
  if (code == 2) {
    // Converted in a copy, because this caller's palette is read-only.
    std::vector<std::uint8_t> pal(palette, palette + 1024);
    palette_to_stored(pal.data(), 2);
    image_set_palette(image, pal.data());
  }
  return register_or_free(image);
}

// Returns 0 when the whole range is taken. Nothing is reserved: the same number comes back until a
// texture is registered under it.
std::int32_t free_derived_texture_number() {
  for (std::int32_t n = kDerivedTextureFirst; n <= kDerivedTextureLast; ++n)
    if (!find_texture(static_cast<std::uint32_t>(n))) return n;
  return 0;
}

RegisteredTexture* clone_registered_texture_in(std::uint32_t source, std::uint32_t number, int area) {
  if (!find_texture(source)) return nullptr;
  // clone_texture is given no area, so the current area is switched around the call. It is put
  // back before the result is tested, so a failed clone does not leave the wrong area current.
  const int previous = heap_current_area();
  heap_set_current_area(area);
  ImageBuffer* copy = clone_texture(source, number);
  heap_set_current_area(previous);
  if (!copy) return nullptr;
  return register_or_free(copy);
}

// Unlike clone_registered_texture_in, this refuses an area that is not open and sets the share
// limit of both the previous and the target area to 0 before cloning.
RegisteredTexture* clone_texture_private(std::uint32_t source, std::uint32_t number, int area) {
  if (!find_texture(source) || !area_is_open(area)) return nullptr;
  const int previous = heap_current_area();
  heap_set_current_area(area);
  set_area_share_limit(previous, 0);
  set_area_share_limit(area, 0);
  ImageBuffer* copy = clone_texture(source, number);
  heap_set_current_area(previous);
  if (!copy) return nullptr;
  return register_or_free(copy);
}

RegisteredTexture* clone_registered_texture(std::uint32_t source, std::uint32_t number) {
  return clone_registered_texture_in(source, number, heap_current_area());
}

// Leans an indexed texture by moving its rows right, by p pixels at the top and less further down,
// until row r is not moved. A negative number picks a free derived one and a negative area means
// the current one.
RegisteredTexture* make_slanted_texture(RegisteredTexture* t, int p, int r, const int* limit, std::int32_t number,
                                        int area) {
  if (!t || !t->image) return nullptr;
  if (number < 0) number = free_derived_texture_number();
  if (area < 0) area = heap_current_area();
  const int code = texture_format_code(t);
  if (code != 1 && code != 2) return nullptr;
  if (p == 0) return clone_registered_texture_in(image_texture_number(t->image), static_cast<std::uint32_t>(number), area);
  const int tw = image_width(t->image), th = image_height(t->image);
  // Rows from f on keep their place, and f cannot exceed the image height.
  const int f = r < th ? r : th;
  int l = tw;
  // Number of columns carried over from each row, held between 0 and the image width.
  if (limit) l = *limit < 0 ? 0 : (*limit > tw ? tw : *limit);
  // Row 0 moves furthest, so the new width must hold the shift plus the copied columns.
  const int W = power_of_two_side(p + l);
  // Work in one byte a pixel.
  std::vector<std::uint8_t> src(static_cast<std::size_t>(tw) * th);
  const std::uint8_t* pix = image_pixels(t->image);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      std::uint8_t v;
      if (code == 2) v = pix[static_cast<std::size_t>(y) * tw + x];
      else {
        const std::uint8_t b = pix[(static_cast<std::size_t>(y) * tw + x) / 2];
        // Even columns sit in the low nibble and odd ones in the high nibble; the packing further
        // down writes the same order.
        v = (x & 1) ? (b >> 4) : (b & 15);
      }
      src[static_cast<std::size_t>(y) * tw + x] = v;
    }
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(W) * th, 0);
  for (int i = 0; i < th; ++i) {
    int o = 0;
    // With p 4 and f 16, row 0 moves 4 and row 8 moves 2. Row 13 works out at 0.75, which is
    // rounded to 1 for 4-bit and truncated to 0 for 8-bit.
    if (i < f && f > 0) o = code == 1 ? static_cast<int>(static_cast<float>((f - i) * p) / static_cast<float>(f) + 0.5f)
                                      : (f - i) * p / f;
    for (int x = 0; x < l && o + x < W; ++x)
      dst[static_cast<std::size_t>(i) * W + o + x] = src[static_cast<std::size_t>(i) * tw + x];
  }
  std::vector<std::uint8_t> out;
  if (code == 2) out = dst;
  else {
    out.assign(static_cast<std::size_t>(W) * th / 2, 0);
    for (std::size_t k = 0; k < dst.size(); ++k)
      out[k / 2] |= static_cast<std::uint8_t>((k & 1) ? (dst[k] << 4) : dst[k]);
  }
  ImageBuffer* image = new_image(code, W, th, static_cast<std::uint32_t>(number), area);
  if (!image) return nullptr;
  image_set_pixels(image, out.data());
  // Both images keep palettes in stored form, so this copy needs no conversion.
  copy_palette(image, t->image);
  return register_or_free(image);
}

// Scales an indexed texture by picking the source pixel under each target pixel. A size, when
// given, names the used area to scale from the top left corner; without one the whole image is
// scaled. Scale 1 by 1 clones the texture whole.
RegisteredTexture* make_scaled_texture(RegisteredTexture* t, const float scale[2], const std::int16_t* size,
                                       std::int32_t number, int area) {
  if (!t || !t->image || !scale) return nullptr;
  if (number == -1) number = free_derived_texture_number();
  if (area < 0) area = heap_current_area();
  const int code = texture_format_code(t);
  if (code != 1 && code != 2) return nullptr;
  if (scale[0] == 1.0f && scale[1] == 1.0f)
    return clone_registered_texture_in(image_texture_number(t->image), static_cast<std::uint32_t>(number), area);
  const int iw = image_width(t->image), ih = image_height(t->image);
  const int w = size ? size[0] : iw, h = size ? size[1] : ih;
  // Truncated to whole pixels, so a small factor can reach 0, which is refused below.
  const int tw = static_cast<int>(static_cast<float>(w) * scale[0]);
  const int th = static_cast<int>(static_cast<float>(h) * scale[1]);
  if (tw <= 0 || th <= 0 || scale[0] <= 0.0f || scale[1] <= 0.0f) return nullptr;
  const int W = power_of_two_side(tw), H = power_of_two_side(th);
  const std::uint8_t* pix = image_pixels(t->image);
  auto source = [&](int y, int x) -> std::uint8_t {
    // The given size may reach beyond the image; pixels out there read as index 0.
    if (x >= iw || y >= ih) return 0;
    if (code == 2) return pix[static_cast<std::size_t>(y) * iw + x];
    const std::uint8_t b = pix[(static_cast<std::size_t>(y) * iw + x) / 2];
    return (x & 1) ? (b >> 4) : (b & 15);
  };
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(W) * H, 0);
  // Each target position is divided by the scale and truncated: at scale 2, columns 0 to 3 read
  // source columns 0, 0, 1, 1; at 0.5 they read 0, 2, 4, 6.
  for (int i = 0; i < th; ++i)
    for (int j = 0; j < tw; ++j)
      dst[static_cast<std::size_t>(i) * W + j] =
          source(static_cast<int>(static_cast<float>(i) / scale[1]), static_cast<int>(static_cast<float>(j) / scale[0]));
  std::vector<std::uint8_t> out;
  if (code == 2) out = dst;
  else {
    out.assign(dst.size() / 2, 0);
    for (std::size_t k = 0; k < dst.size(); ++k)
      out[k / 2] |= static_cast<std::uint8_t>((k & 1) ? (dst[k] << 4) : dst[k]);
  }
  ImageBuffer* image = new_image(code, W, H, static_cast<std::uint32_t>(number), area);
  if (!image) return nullptr;
  image_set_pixels(image, out.data());
  copy_palette(image, t->image);
  return register_or_free(image);
}

int texture_palette_bytes(const RegisteredTexture* t) {
  const int code = texture_format_code(t);
  // Four bytes an entry for 256 or 16 entries; 0 tells the callers there is no palette.
  return code == 2 ? 1024 : code == 1 ? 64 : 0;
}

// The buffer needs room for texture_palette_bytes. The image's palette is left as it is; only the
// copy is turned back into plain form.
std::uint8_t* read_texture_palette(const RegisteredTexture* t, std::uint8_t* buffer) {
  if (!t || !buffer || !t->image || !image_palette(t->image)) return nullptr;
  const int bytes = texture_palette_bytes(t);
  if (bytes == 0) return nullptr;
  std::memcpy(buffer, image_palette(t->image), static_cast<std::size_t>(bytes));
  palette_from_stored(buffer, texture_palette_kind(t));
  return buffer;
}

const std::uint8_t* write_texture_palette(RegisteredTexture* t, const std::uint8_t* palette) {
  if (!t || !palette || !t->image) return nullptr;
  const int bytes = texture_palette_bytes(t);
  if (bytes == 0) return nullptr;
  // The stored form is made in a copy, leaving the caller's palette plain; the caller's own
  // pointer is returned as the sign of success.
  std::vector<std::uint8_t> stored(palette, palette + bytes);
  palette_to_stored(stored.data(), texture_palette_kind(t));
  image_set_palette(t->image, stored.data());
  return palette;
}

int texture_image_format_code(const RegisteredTexture* t) { return texture_format_code(t); }

// Leaves the source in place and registers the converted copy under a second number, which must be
// free.
RegisteredTexture* convert_texture_format(std::uint32_t source, std::uint32_t number, int code) {
  const RegisteredTexture* s = find_texture(source);
  if (!s || !s->image || find_texture(number) || !image_type_of_code(code)) return nullptr;
  ImageBuffer* copy = image_convert(source, number, image_type_of_code(code));
  if (!copy) return nullptr;
  return register_or_free(copy);
}

// Bytes of a picture with width size[2] and height size[3] in this texture's format; a negative
// height counts as 0.
std::uint32_t image_bytes_for_size(const RegisteredTexture* t, const std::int16_t size[4]) {
  if (!t || !size) return 0;
  return static_cast<std::uint32_t>(row_bytes(texture_format_code(t), size[2])) * static_cast<std::uint32_t>(size[3] > 0 ? size[3] : 0);
}

std::uint32_t texture_image_bytes(const RegisteredTexture* t) {
  if (!t || !t->image) return 0;
  const std::int16_t whole[4] = {0, 0, static_cast<std::int16_t>(texture_width(t)), static_cast<std::int16_t>(texture_height(t))};
  return image_bytes_for_size(t, whole);
}

// The rectangle is x, y, width and height in pixels, and null means the whole texture. Parts
// beyond the right and bottom edges are cut off. A negative origin or an empty size writes
// nothing, yet still returns the pixels.
const std::uint8_t* write_texture_rect(RegisteredTexture* t, const std::uint8_t* pixels, const std::int16_t* rect) {
  if (!t || !t->image || !pixels) return nullptr;
  const int code = texture_format_code(t);
  const int tw = texture_width(t), th = texture_height(t);
  const int x = rect ? rect[0] : 0, y = rect ? rect[1] : 0, w = rect ? rect[2] : tw, h = rect ? rect[3] : th;
  if (x < 0 || y < 0 || w <= 0 || h <= 0) return pixels;
  // Pixels, or bytes (pixel pairs) for 4-bit images.
  const int unit = code == 1 ? 2 : 1;
  const int bpp = code == 3 ? 2 : code == 4 ? 4 : 1;
  // Horizontal positions of 4-bit images are in bytes of two pixels, so an odd x is rounded down
  // to the pair it lies in.
  const int tx = std::min(x, tw) / unit, twidth = tw / unit;
  // Units left after clipping. For a 4-bit texture 16 wide, x 8 and width 20 give min(8, 14) - 4 =
  // 4 bytes, or 8 pixels.
  const int copy = std::min(twidth, (x + w) / unit) - tx;
  // Source rows are stepped by the full requested width, so the columns clipped off are passed
  // over and the next row starts in the right place.
  const int src_row = row_bytes(code, w);
  const int dst_row = row_bytes(code, tw);
  std::vector<std::uint8_t> image(image_pixels(t->image), image_pixels(t->image) + static_cast<std::size_t>(dst_row) * th);
  for (int r = 0; r < h && y + r < th; ++r) {
    if (copy <= 0) break;
    std::uint8_t* dst = &image[static_cast<std::size_t>(y + r) * dst_row + static_cast<std::size_t>(tx) * bpp];
    const std::uint8_t* src = pixels + static_cast<std::size_t>(r) * src_row;
    std::memcpy(dst, src, static_cast<std::size_t>(copy) * bpp);
    // Converts just the bytes written in this row; the surrounding ones are already in stored
    // order and would be spoiled by another swap.
    if (code == 1) convert_nibble_order(1, 2 * copy, 1, dst);
  }
  image_set_pixels(t->image, image.data());
  return pixels;
}

// Copies a rectangle out in plain order, null meaning the whole texture. Rows follow one another
// without gaps, and their length is that of the clipped rectangle.
std::uint8_t* read_texture_rect(const RegisteredTexture* t, std::uint8_t* buffer, const std::int16_t* rect) {
  if (!t || !buffer || !t->image || !image_pixels(t->image)) return nullptr;
  const int code = texture_format_code(t);
  const int tw = texture_width(t), th = texture_height(t);
  auto clamp = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
  const int left = clamp(rect ? rect[0] : 0, tw), top = clamp(rect ? rect[1] : 0, th);
  // Each edge is clamped by itself: x -4 with width 10 runs from 0 to 6, so 6 pixels a row are
  // written, not 10.
  const int right = clamp(rect ? rect[0] + rect[2] : tw, tw), bottom = clamp(rect ? rect[1] + rect[3] : th, th);
  const int unit = code == 1 ? 2 : 1;
  const int bpp = code == 3 ? 2 : code == 4 ? 4 : 1;
  const int row = row_bytes(code, tw);
  std::vector<std::uint8_t> plain(image_pixels(t->image), image_pixels(t->image) + static_cast<std::size_t>(row) * th);
  // The nibbles are swapped in a copy, so the texture itself stays in stored order.
  convert_nibble_order(th, tw, code, plain.data());
  const std::size_t width = static_cast<std::size_t>((right - left) / unit) * bpp;
  std::uint8_t* out = buffer;
  for (int r = top; r < bottom; ++r) {
    std::memcpy(out, &plain[static_cast<std::size_t>(r) * row + static_cast<std::size_t>(left / unit) * bpp], width);
    out += width;
  }
  return buffer;
}
