/*
 * Moves pixel data into surfaces, converting format and size on the way, builds mip chains and
 * adjusts requested texture parameters to what a device accepts. Source texels are decoded to
 * 8-bit RGBA, resampled to the destination size, then encoded into the locked destination. Loading
 * from a surface locks it and passes its memory to the load-from-memory function, and mip
 * filtering feeds each level through the same resample and store steps. DXT data can be decoded
 * but not encoded, so a DXT destination takes only a straight block copy. The set of disabled
 * formats is shared by the whole process and affects only the requirements check.
 */
#include "platform/d3dx8_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "platform/byte_order.h"

namespace plat {

namespace {

// Read only by format_supported; loading and filtering do not look at it.
std::set<std::uint32_t> g_disabled_formats;

// Common form between decoding and encoding, so any readable format can be converted to any
// writable one without a routine for each pair.
struct Rgba {
  std::uint8_t r, g, b, a;
};

// Scales a bits-wide value to 0..255, with max / 2 added so the division rounds to nearest. For 5
// bits, 16 gives (4080 + 15) / 31 = 132 and 31 gives exactly 255. v must already be masked to its
// width.
std::uint8_t expand(std::uint32_t v, int bits) {
  const std::uint32_t max = (1u << bits) - 1;
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

Rgba from_565(std::uint16_t c) {
  return {expand((c >> 11) & 31, 5), expand((c >> 5) & 63, 6), expand(c & 31, 5), 255};
}

// Reads one little-endian texel. The X formats report alpha 255 whatever their spare bits hold,
// and a format without a case comes back as transparent black.
Rgba decode_texel(D3DFORMAT format, const std::uint8_t* p) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: {
      std::uint32_t v = load_u32_le(p);
      return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v),
              format == D3DFMT_X8R8G8B8 ? std::uint8_t{255} : static_cast<std::uint8_t>(v >> 24)};
    }
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5: {
      std::uint16_t v = load_u16_le(p);
      return {expand((v >> 10) & 31, 5), expand((v >> 5) & 31, 5), expand(v & 31, 5),
              (format == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? std::uint8_t{255} : std::uint8_t{0}};
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      std::uint16_t v = load_u16_le(p);
      return {expand((v >> 8) & 15, 4), expand((v >> 4) & 15, 4), expand(v & 15, 4),
              format == D3DFMT_X4R4G4B4 ? std::uint8_t{255} : expand(v >> 12, 4)};
    }
    case D3DFMT_R5G6B5: return from_565(load_u16_le(p));
    default: return {0, 0, 0, 0};
  }
}

// Narrows channels by dropping low bits, which exactly undoes expand: 5-bit 16 became 132, and 132
// >> 3 is 16 again. One-bit alpha is set from 128 upwards. The X formats get the alpha in their
// spare bits, which decode_texel ignores. A format without a case writes nothing.
void encode_texel(D3DFORMAT format, const Rgba& c, std::uint8_t* p) {
  std::uint32_t v = 0;
  std::uint32_t bytes = format_bytes_per_pixel(format);
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      v = (static_cast<std::uint32_t>(c.a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
          (static_cast<std::uint32_t>(c.g) << 8) | c.b;
      break;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
      v = ((c.a >= 128 ? 1u : 0u) << 15) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
      break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: v = ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4); break;
    case D3DFMT_R5G6B5: v = ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3); break;
    default: return;
  }
  // Low byte first, matching the little-endian loads in decode_texel; 16-bit formats store just
  // the low two bytes of v.
  for (std::uint32_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Decodes one 4x4 block into out[16].
void decode_block(D3DFORMAT format, const std::uint8_t* block, Rgba out[16]) {
  // DXT1 blocks hold colour alone; the other DXT formats put 8 bytes of alpha in front of it.
  const std::uint8_t* colour = format == D3DFMT_DXT1 ? block : block + 8;
  const std::uint16_t c0 = load_u16_le(colour), c1 = load_u16_le(colour + 2);
  Rgba p[4];
  p[0] = from_565(c0);
  p[1] = from_565(c1);
  // In DXT1 the order of the two endpoints selects the mode. With c0 > c1 there are two blends at
  // one third and two thirds, so reds 255 and 0 give 170 and 85. Otherwise there is one midpoint,
  // and entry 3 is transparent black. The raw 16-bit values must be compared, not the expanded
  // colours. Formats with separate alpha use four colours in either order.
  if (format != D3DFMT_DXT1 || c0 > c1) {
    p[2] = {static_cast<std::uint8_t>((2 * p[0].r + p[1].r) / 3), static_cast<std::uint8_t>((2 * p[0].g + p[1].g) / 3),
            static_cast<std::uint8_t>((2 * p[0].b + p[1].b) / 3), 255};
    p[3] = {static_cast<std::uint8_t>((p[0].r + 2 * p[1].r) / 3), static_cast<std::uint8_t>((p[0].g + 2 * p[1].g) / 3),
            static_cast<std::uint8_t>((p[0].b + 2 * p[1].b) / 3), 255};
  } else {
    p[2] = {static_cast<std::uint8_t>((p[0].r + p[1].r) / 2), static_cast<std::uint8_t>((p[0].g + p[1].g) / 2),
            static_cast<std::uint8_t>((p[0].b + p[1].b) / 2), 255};
    p[3] = {0, 0, 0, 0};
  }
  const std::uint32_t indices = load_u32_le(colour + 4);
  // Two bits per texel, row by row from the top left, starting at the lowest bits.
  for (int i = 0; i < 16; ++i) out[i] = p[(indices >> (2 * i)) & 3];
  if (format == D3DFMT_DXT3 || format == D3DFMT_DXT2) {
    // Replaces the palette's alpha with explicit 4-bit values, two per byte, low half first: texel
    // 5 uses the high half of block[2].
    for (int i = 0; i < 16; ++i) out[i].a = expand((block[i / 2] >> (4 * (i & 1))) & 15, 4);
  } else if (format == D3DFMT_DXT5 || format == D3DFMT_DXT4) {
    const int a0 = block[0], a1 = block[1];
    int a[8];
    a[0] = a0;
    a[1] = a1;
    // Endpoint order picks the alpha mode too. If a0 > a1, six blends fill entries 2 to 7, so 255
    // and 0 give 218 for entry 2. Otherwise four blends fill entries 2 to 5, and the last two are
    // fixed at 0 and 255.
    if (a0 > a1) {
      for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
      for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a0 + i * a1) / 5;
      a[6] = 0;
      a[7] = 255;
    }
    std::uint64_t bits = 0;
    // Gathers the six index bytes into 48 bits, since 3-bit indices cross byte boundaries.
    for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i].a = static_cast<std::uint8_t>(a[(bits >> (3 * i)) & 7]);
  }
}

// Decodes a w x h rectangle of src (pitch in bytes; for DXT, rows of blocks)
// starting at (x, y).
std::vector<Rgba> decode_rect(D3DFORMAT format, const std::uint8_t* src, std::uint32_t pitch, int x, int y, int w,
                              int h) {
  // The caller must keep the rectangle inside src and pass a positive size; nothing is checked
  // here.
  std::vector<Rgba> out(static_cast<std::size_t>(w) * h);
  if (format_is_compressed(format)) {
    const std::uint32_t block_bytes = format_block_bytes(format);
    Rgba block[16];
    const std::uint8_t* decoded = nullptr;
    for (int ty = 0; ty < h; ++ty) {
      for (int tx = 0; tx < w; ++tx) {
        const int sx = x + tx, sy = y + ty;
        const std::uint8_t* b = src + static_cast<std::size_t>(sy / 4) * pitch + static_cast<std::size_t>(sx / 4) * block_bytes;
        // Neighbouring texels mostly share a block, so it is decoded again only when the address
        // changes. The rectangle may start inside a block: texel (5, 6) is in block column 1, row
        // 1, at entry 2 * 4 + 1 = 9.
        if (b != decoded) {
          decode_block(format, b, block);
          decoded = b;
        }
        out[static_cast<std::size_t>(ty) * w + tx] = block[(sy & 3) * 4 + (sx & 3)];
      }
    }
    return out;
  }
  const std::uint32_t bpp = format_bytes_per_pixel(format);
  for (int ty = 0; ty < h; ++ty)
    for (int tx = 0; tx < w; ++tx)
      out[static_cast<std::size_t>(ty) * w + tx] =
          decode_texel(format, src + static_cast<std::size_t>(y + ty) * pitch + static_cast<std::size_t>(x + tx) * bpp);
  return out;
}

// Equal sizes return the texels untouched whatever the filter. Apart from POINT and NONE, the
// filter value makes no difference: the sizes alone choose between averaging and bilinear
// blending. All four sizes must be positive, because they are used as divisors and edge limits.
std::vector<Rgba> resample(const std::vector<Rgba>& src, int sw, int sh, int dw, int dh, std::uint32_t filter) {
  if (sw == dw && sh == dh) return src;
  std::vector<Rgba> out(static_cast<std::size_t>(dw) * dh);
  const bool point = filter == D3DX_FILTER_POINT || filter == D3DX_FILTER_NONE;
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      Rgba& o = out[static_cast<std::size_t>(y) * dw + x];
      if (point) {
        // Integer division picks the source texel at or before the scaled position: from 8 wide to
        // 4, x = 3 reads column 6.
        o = src[static_cast<std::size_t>(y * sh / dh) * sw + x * sw / dw];
        continue;
      }
      // When neither axis grows, each output texel averages its own span of source texels. Spans
      // meet without gaps or overlap: from 5 wide to 2, they are columns 0..1 and 2..4.
      if (dw <= sw && dh <= sh) {
        const int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
        const int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx) {
            const Rgba& s = src[static_cast<std::size_t>(sy) * sw + sx];
            sum[0] += s.r;
            sum[1] += s.g;
            sum[2] += s.b;
            sum[3] += s.a;
          }
        // Adding n / 2 before dividing rounds to nearest; plain truncation would darken the image
        // a little with every mip level.
        const std::uint32_t n = static_cast<std::uint32_t>((x1 - x0) * (y1 - y0));
        o = {static_cast<std::uint8_t>((sum[0] + n / 2) / n), static_cast<std::uint8_t>((sum[1] + n / 2) / n),
             static_cast<std::uint8_t>((sum[2] + n / 2) / n), static_cast<std::uint8_t>((sum[3] + n / 2) / n)};
        continue;
      }
      // Reached when at least one axis grows. Texel centres are lined up, hence the half offsets:
      // from 2 wide to 4, x = 1 maps to 0.25, which is 75% of column 0 and 25% of column 1.
      // Clamping makes the borders repeat the edge texel.
      const float fx = std::clamp((x + 0.5f) * sw / dw - 0.5f, 0.0f, static_cast<float>(sw - 1));
      const float fy = std::clamp((y + 0.5f) * sh / dh - 0.5f, 0.0f, static_cast<float>(sh - 1));
      const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      const int jx = std::min(ix + 1, sw - 1), jy = std::min(iy + 1, sh - 1);
      const float ax = fx - ix, ay = fy - iy;
      auto at = [&](int sx, int sy) { return src[static_cast<std::size_t>(sy) * sw + sx]; };
      auto mix = [&](std::uint8_t Rgba::*m) {
        const float top = at(ix, iy).*m * (1 - ax) + at(jx, iy).*m * ax;
        const float bottom = at(ix, jy).*m * (1 - ax) + at(jx, jy).*m * ax;
        return static_cast<std::uint8_t>(top * (1 - ay) + bottom * ay + 0.5f);
      };
      o = {mix(&Rgba::r), mix(&Rgba::g), mix(&Rgba::b), mix(&Rgba::a)};
    }
  }
  return out;
}

// Sets only the far corner; left and top come from RECT's own initial values, which must be zero
// for the rectangle to cover the surface.
RECT full_rect(const D3DSURFACE_DESC& d) {
  RECT r;
  r.right = static_cast<std::int32_t>(d.Width);
  r.bottom = static_cast<std::int32_t>(d.Height);
  return r;
}

// Finds out by creating a small scratch texture and releasing it at once. The 4x4 size is also one
// whole DXT block, so compressed formats can be probed the same way.
bool format_supported(Direct3DDevice8* device, D3DFORMAT format) {
  if (g_disabled_formats.count(format)) return false;
  Direct3DTexture8* probe = nullptr;
  if (FAILED(device->CreateTexture(4, 4, 1, 0, format, D3DPOOL_SCRATCH, &probe))) return false;
  probe->Release();
  return true;
}

// Writes decoded texels into a locked destination rectangle.
HRESULT store(Direct3DSurface8* dest, const RECT& rect, const std::vector<Rgba>& texels) {
  D3DSURFACE_DESC desc;
  dest->GetDesc(&desc);
  D3DLOCKED_RECT locked;
  // The locked pointer already addresses the rectangle's top-left corner, so the loops count from
  // 0 and must not add rect.left or rect.top.
  if (FAILED(dest->LockRect(&locked, &rect, 0))) return D3DERR_INVALIDCALL;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const std::uint32_t bpp = format_bytes_per_pixel(desc.Format);
  auto* bits = static_cast<std::uint8_t*>(locked.pBits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      encode_texel(desc.Format, texels[static_cast<std::size_t>(y) * w + x],
                   bits + static_cast<std::size_t>(y) * locked.Pitch + static_cast<std::size_t>(x) * bpp);
  dest->UnlockRect();
  return D3D_OK;
}

// Shared last step of loading and mip filtering; a null dest_rect means the whole surface. texels
// must hold sw * sh entries.
HRESULT load_texels(Direct3DSurface8* dest, const RECT* dest_rect, const std::vector<Rgba>& texels, int sw, int sh,
                    std::uint32_t filter) {
  D3DSURFACE_DESC desc;
  dest->GetDesc(&desc);
  // encode_texel can write neither DXT blocks nor formats of unknown size, so these are refused
  // before anything is locked.
  if (format_is_compressed(desc.Format) || format_bytes_per_pixel(desc.Format) == 0) return D3DERR_INVALIDCALL;
  const RECT r = dest_rect ? *dest_rect : full_rect(desc);
  const int dw = r.right - r.left, dh = r.bottom - r.top;
  // An empty rectangle must stop here, since resample divides by the destination size.
  if (dw <= 0 || dh <= 0) return D3DERR_INVALIDCALL;
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE;
  return store(dest, r, resample(texels, sw, sh, dw, dh, filter));
}

}  // namespace

// Makes D3DXCheckTextureRequirements treat a format as unsupported even if the device can create
// it. Calls do not nest: one enable cancels any number of disables.
void d3dx_set_format_disabled(D3DFORMAT format, bool disabled) {
  if (disabled)
    g_disabled_formats.insert(format);
  else
    g_disabled_formats.erase(format);
}

// Rewrites the caller's values in place; any null pointer is skipped. When no usable format is
// found it returns before changing anything.
HRESULT D3DXCheckTextureRequirements(Direct3DDevice8* device, std::uint32_t* width, std::uint32_t* height,
                                     std::uint32_t* levels, std::uint32_t /*usage*/, D3DFORMAT* format,
                                     D3DPOOL /*pool*/) {
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS8 caps;
  device->GetDeviceCaps(&caps);
  if (format) {
    D3DFORMAT f = *format;
    if (!format_supported(device, f)) {
      // Opaque 16-bit formats fall back to 32 bits without alpha; everything else goes to A8R8G8B8
      // so that possible alpha is kept. If X8R8G8B8 is refused as well, A8R8G8B8 is the last
      // attempt.
      switch (f) {
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_X4R4G4B4: f = D3DFMT_X8R8G8B8; break;
        default: f = D3DFMT_A8R8G8B8; break;
      }
      if (!format_supported(device, f)) f = D3DFMT_A8R8G8B8;
      if (!format_supported(device, f)) return D3DERR_NOTAVAILABLE;
      *format = f;
    }
  }
  // A missing or zero size becomes 256, which also keeps zero out of the rounding and level count
  // below.
  std::uint32_t w = width && *width ? *width : 256;
  std::uint32_t h = height && *height ? *height : 256;
  auto pow2 = [](std::uint32_t n) {
    std::uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
  };
  // Rounding up comes before the limits: 100 becomes 128, and halving a power of two to fit the
  // maximum keeps it one. Each side is halved on its own, so the aspect ratio can change. A
  // maximum of 0 counts as no limit.
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    w = pow2(w);
    h = pow2(h);
  }
  while (caps.MaxTextureWidth && w > caps.MaxTextureWidth) w >>= 1;
  while (caps.MaxTextureHeight && h > caps.MaxTextureHeight) h >>= 1;
  if (width) *width = w;
  if (height) *height = h;
  if (levels) {
    std::uint32_t full = 1;
    // Counts levels down to 1x1, holding the shorter side at 1: 256x64 gives 9.
    for (std::uint32_t a = w, b = h; a > 1 || b > 1; a = std::max(1u, a / 2), b = std::max(1u, b / 2)) ++full;
    if (*levels == 0 || *levels > full) *levels = full;
  }
  return D3D_OK;
}

// A DXT destination gets a block copy; any other goes through decode, resample and encode.
// src_rect is required because it is the only source of the image size. For DXT sources src_pitch
// is the bytes per row of blocks. Palettes and the colour key are ignored.
HRESULT D3DXLoadSurfaceFromMemory(Direct3DSurface8* dest, const void* /*dest_palette*/, const RECT* dest_rect,
                                  const void* src, D3DFORMAT src_format, std::uint32_t src_pitch,
                                  const void* /*src_palette*/, const RECT* src_rect, std::uint32_t filter,
                                  D3DCOLOR /*color_key*/) {
  if (!dest || !src || !src_rect) return D3DERR_INVALIDCALL;
  const int sw = src_rect->right - src_rect->left, sh = src_rect->bottom - src_rect->top;
  if (sw <= 0 || sh <= 0) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  dest->GetDesc(&desc);
  const auto* bytes = static_cast<const std::uint8_t*>(src);
  if (format_is_compressed(desc.Format)) {
    // Compressed data goes in only as it is: same format, same size.
    const RECT r = dest_rect ? *dest_rect : full_rect(desc);
    // Whole blocks are copied, so the source corner must lie on a multiple of 4 and no scaling is
    // possible.
    if (src_format != desc.Format || r.right - r.left != sw || r.bottom - r.top != sh || src_rect->left % 4 ||
        src_rect->top % 4)
      return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    if (FAILED(dest->LockRect(&locked, &r, 0))) return D3DERR_INVALIDCALL;
    // Partial blocks at the right edge count as whole ones: a width of 6 needs 2 blocks, 16 bytes
    // in DXT1.
    const std::uint32_t row = static_cast<std::uint32_t>((sw + 3) / 4) * format_block_bytes(desc.Format);
    const std::uint8_t* from = bytes + static_cast<std::size_t>(src_rect->top / 4) * src_pitch +
                               static_cast<std::size_t>(src_rect->left / 4) * format_block_bytes(desc.Format);
    // One pass per row of blocks, not per row of texels, with each side stepping by its own pitch.
    for (int y = 0; y < (sh + 3) / 4; ++y)
      std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                  from + static_cast<std::size_t>(y) * src_pitch, row);
    dest->UnlockRect();
    return D3D_OK;
  }
  if (!format_is_compressed(src_format) && format_bytes_per_pixel(src_format) == 0) return D3DERR_INVALIDCALL;
  return load_texels(dest, dest_rect, decode_rect(src_format, bytes, src_pitch, src_rect->left, src_rect->top, sw, sh),
                     sw, sh, filter);
}

// A null src_rect means the whole source surface.
HRESULT D3DXLoadSurfaceFromSurface(Direct3DSurface8* dest, const void* dest_palette, const RECT* dest_rect,
                                   Direct3DSurface8* src, const void* /*src_palette*/, const RECT* src_rect,
                                   std::uint32_t filter, D3DCOLOR color_key) {
  if (!dest || !src) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  src->GetDesc(&desc);
  const RECT r = src_rect ? *src_rect : full_rect(desc);
  // Checked here because the load from memory knows only a pointer and pitch, not how large the
  // surface is.
  if (r.left < 0 || r.top < 0 || r.right > static_cast<std::int32_t>(desc.Width) ||
      r.bottom > static_cast<std::int32_t>(desc.Height) || r.left >= r.right || r.top >= r.bottom)
    return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked;
  // Locks the whole surface rather than r, so the pointer is the surface origin and r can be
  // passed on in surface coordinates. The lock must last until the load returns, since texels are
  // read straight from that memory.
  if (FAILED(src->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  const HRESULT hr = D3DXLoadSurfaceFromMemory(dest, dest_palette, dest_rect, locked.pBits, desc.Format,
                                               static_cast<std::uint32_t>(locked.Pitch), nullptr, &r, filter, color_key);
  src->UnlockRect();
  return hr;
}

// Builds each level from the one just above it, so the order must run from large to small. If
// src_level is already the last level, there is nothing to do and it succeeds. After a failure,
// levels written earlier keep their new contents.
HRESULT D3DXFilterTexture(Direct3DTexture8* texture, const void* /*palette*/, std::uint32_t src_level,
                          std::uint32_t filter) {
  if (!texture) return D3DERR_INVALIDCALL;
  if (src_level == D3DX_DEFAULT) src_level = 0;
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
  const std::uint32_t count = texture->GetLevelCount();
  if (src_level >= count) return D3DERR_INVALIDCALL;
  for (std::uint32_t level = src_level + 1; level < count; ++level) {
    D3DSURFACE_DESC from_desc, to_desc;
    texture->GetLevelDesc(level - 1, &from_desc);
    texture->GetLevelDesc(level, &to_desc);
    if (format_is_compressed(from_desc.Format)) return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(level - 1, &locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    std::vector<Rgba> texels =
        decode_rect(from_desc.Format, static_cast<const std::uint8_t*>(locked.pBits),
                    static_cast<std::uint32_t>(locked.Pitch), 0, 0, static_cast<int>(from_desc.Width),
                    static_cast<int>(from_desc.Height));
    // texels is a separate copy, so the source level can be unlocked before the next level is
    // locked for writing.
    texture->UnlockRect(level - 1);
    Direct3DSurface8* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(level, &surface))) return D3DERR_INVALIDCALL;
    const HRESULT hr = load_texels(surface, nullptr, texels, static_cast<int>(from_desc.Width),
                                   static_cast<int>(from_desc.Height), filter);
    // Released before the result is tested, so that a failed load does not leak the surface
    // reference.
    surface->Release();
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

}  // namespace plat
