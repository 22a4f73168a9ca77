// Writers for animation clips: skeletal clips (per-bone tracks, modes 0, 6
// and 7, and packed poses, modes 1 to 5, each plain or with 16-bit packed
// encodings), camera clips (nine channels with a keyed-channel mask) and the
// shape-channel clips of morph meshes. Pure bytes out, little-endian, with
// every offset counted from the clip's first byte.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace writers {

// One bone of a pose: rotation quaternion (x, y, z, w) and position.
struct BonePose {
  std::array<float, 4> rotation{0, 0, 0, 1};
  std::array<float, 3> position{0, 0, 0};
};

// Packed-pose clip. Entry i ends span i at `time`; its data is pose i, which
// the players take as the start of span i and as the end of span i - 1.
// Which bones store a position in entry i follows the mode (1 every bone,
// 2 root bones, 3 every bone in entry 0 only, 4 root bones and every bone in
// entry 0, 5 none); `roots` marks the root bones in node order.
struct PackedClipSpec {
  int mode = 1;
  bool packed = false;  // 16-bit quaternions and half positions
  bool loop = false;
  float duration = 1.0f;
  std::vector<bool> roots;
  struct Entry {
    float time = 0.0f;
    std::vector<BonePose> pose;
  };
  std::vector<Entry> entries;
};
std::vector<std::uint8_t> write_packed_clip(const PackedClipSpec& spec);

// Per-bone track clip (modes 0, 6 and 7). Each key-table entry holds, per
// bone, the index of the rotation record and of the position record that
// start its span (the span runs to the next record).
struct TrackClipSpec {
  int mode = 0;
  bool packed = false;  // UF16 times, 16-bit quaternions, half (non-root) positions
  bool loop = false;
  float duration = 1.0f;
  std::vector<bool> roots;
  struct RotKey {
    float time = 0.0f;
    std::array<float, 4> rotation{0, 0, 0, 1};
  };
  struct PosKey {
    float time = 0.0f;
    std::array<float, 3> position{0, 0, 0};
  };
  std::vector<std::vector<RotKey>> rotation_tracks;  // one per bone
  std::vector<std::vector<PosKey>> position_tracks;  // one per bone; empty: no track
  struct Entry {
    float time = 0.0f;
    std::vector<std::array<std::uint8_t, 2>> indices;  // per bone {rotation, position}
  };
  std::vector<Entry> entries;
};
std::vector<std::uint8_t> write_track_clip(const TrackClipSpec& spec);

// Camera clip channels in order: 0 orientation, 1 position, 2 colour scale,
// 3 near, 4 far, 5 field of view, 6-8 spare values.
struct CameraKeyValues {
  std::array<float, 4> rotation{0, 0, 0, 1};
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 3> colour{1, 1, 1};
  float near_clip = 50.0f, far_clip = 16000.0f, fov = 0.8f;
  float spare1 = 0.0f, spare2 = 0.0f, spare3 = 0.0f;
};
struct CameraClipSpec {
  bool packed = false;  // 16-bit orientation, half colour and scalars
  bool loop = false;
  float duration = 1.0f;
  std::uint32_t keyed_mask = 0x3;  // channels stored in every key record
  CameraKeyValues constants;       // the channels whose mask bit is clear
  struct Key {
    float time = 0.0f;
    CameraKeyValues values;
  };
  std::vector<Key> keys;
};
std::vector<std::uint8_t> write_camera_clip(const CameraClipSpec& spec);

// Shape-channel clip of a morph mesh: interpolation kind (4 keyed linear),
// length in frames and one key list per channel; a key is an 11-bit frame
// and a 5-bit value in 1/32.
struct ChannelClipSpec {
  std::uint8_t kind = 4;
  std::uint16_t length = 1;
  struct Key {
    std::uint16_t frame = 0;  // 0..2047
    std::uint8_t value = 0;   // 0..31, in 1/32
  };
  std::vector<std::vector<Key>> channels;
};
std::vector<std::uint8_t> write_channel_clip(const ChannelClipSpec& spec);

// Encodings of the packed keys (the players' decoders invert them).
std::uint16_t encode_uf16(float v);
std::uint16_t encode_half(float v);
std::uint16_t encode_quat16(float v);

}  // namespace writers
