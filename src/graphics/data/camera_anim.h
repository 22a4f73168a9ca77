// Camera animation: scripted camera moves stored as camera clips in the
// AnimData container.
//
// A camera clip animates one transform with up to nine channels: 0
// orientation, 1 position, 2 colour scale, 3 near clip, 4 far clip, 5 field
// of view and 6-8 three spare values. Channels whose bit is set in the keyed
// mask (header 0x14) are stored in every key record; the others are constant
// and stored once at header 0x18. Key table: u32 count, count f32 times, then
// count key records of the record size (header 0x0e). Each channel has a
// plain and a packed decoder (flag bit 1), chosen when a clip is set.
//
// A clip whose key table, key records or constant block do not fit in its
// bytes is not taken: the record then has no clip and keeps its pose.
#pragma once

#include <cstdint>

#include "graphics/data/anim_data.h"
#include "platform/d3dx8.h"

inline constexpr int kCameraChannels = 9;

// A decoded key record; the spares are never written by the decoders.
struct CameraKey {
  float rotation[4] = {0, 0, 0, 1};
  float position[4] = {};
  float colour[4] = {};
  float fov = 0.0f, spare1 = 0.0f, near_clip = 0.0f, far_clip = 0.0f, spare2 = 0.0f, spare3 = 0.0f;
  float key_spares[2] = {};
};

// One channel decoder: reads the channel at `at` into the key and returns
// the position after it.
using CameraChannelDecoder = std::uint32_t (*)(const AnimData& clip, std::uint32_t at, CameraKey* key);

struct CameraAnim {
  AnimData clip;
  float time = 0.0f;
  float speed = 0.0f;
  float duration = 0.0f;
  plat::D3DXMATRIX matrix{};
  float colour[4] = {};
  float fov = 0.0f, spare1 = 0.0f, near_clip = 0.0f, far_clip = 0.0f;
  float spares[4] = {};  // spare2, spare3 and the two key spares
  CameraKey key_a, key_b;
  float elapsed = 0.0f, span = 0.0f;
  const CameraChannelDecoder* decoders = nullptr;
  std::uint8_t started = 0;
};

void camera_anim_init(CameraAnim* anim);
// Returns the clip's loop flag; 0 and no clip for something that is not a
// well-formed camera clip.
int camera_anim_set(CameraAnim* anim, const AnimData& clip, float time);
void camera_anim_seek(CameraAnim* anim, float time);
int camera_anim_update(CameraAnim* anim, int loop);
// Bytes of the channels in `mask` in the given encoding.
std::uint32_t camera_channels_size(std::uint32_t mask, bool packed);
