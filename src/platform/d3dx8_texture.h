// D3DX 8 texture utilities on the Direct3D 8 stand-in: texture requirement
// checks, loading surfaces from memory or from other surfaces with format
// conversion and scaling, and mip-level filtering.
//
// Every conversion goes through 8-bit RGBA: the source rectangle is decoded
// (DXT blocks included), resampled to the destination rectangle (point,
// linear or box), and encoded into the destination format. Block-compressed
// destinations accept only data of the same format at the same size.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

namespace plat {

constexpr std::uint32_t D3DX_DEFAULT = 0xffffffffu;
constexpr std::uint32_t D3DX_FILTER_NONE = 1;
constexpr std::uint32_t D3DX_FILTER_POINT = 2;
constexpr std::uint32_t D3DX_FILTER_LINEAR = 3;
constexpr std::uint32_t D3DX_FILTER_TRIANGLE = 4;
constexpr std::uint32_t D3DX_FILTER_BOX = 5;

// Adjusts the size to powers of two within the device's limits, the level
// count to the full chain or less, and the format to a supported one.
HRESULT D3DXCheckTextureRequirements(Direct3DDevice8* device, std::uint32_t* width, std::uint32_t* height,
                                     std::uint32_t* levels, std::uint32_t usage, D3DFORMAT* format, D3DPOOL pool);
HRESULT D3DXLoadSurfaceFromMemory(Direct3DSurface8* dest, const void* dest_palette, const RECT* dest_rect,
                                  const void* src, D3DFORMAT src_format, std::uint32_t src_pitch,
                                  const void* src_palette, const RECT* src_rect, std::uint32_t filter,
                                  D3DCOLOR color_key);
HRESULT D3DXLoadSurfaceFromSurface(Direct3DSurface8* dest, const void* dest_palette, const RECT* dest_rect,
                                   Direct3DSurface8* src, const void* src_palette, const RECT* src_rect,
                                   std::uint32_t filter, D3DCOLOR color_key);
// Fills the levels after src_level from it (D3DX_DEFAULT: level 0, box).
HRESULT D3DXFilterTexture(Direct3DTexture8* texture, const void* palette, std::uint32_t src_level,
                          std::uint32_t filter);

// Test hook: treat a texture format as unsupported by the adapter.
void d3dx_set_format_disabled(D3DFORMAT format, bool disabled);

}  // namespace plat
