/*
 * Serialises animation clips into little-endian byte blocks: whole poses per key, shared key
 * tracks per bone, camera channels, and small frame/value channels. The first three share a
 * 28-byte header whose last three words are written as zero and patched once the data's place is
 * known. In packed clips most values shrink to 16 bits through the encoders here. All offsets
 * count from the start of the clip.
 */
#include "writers/clip_writer.h"

#include "graphics/data/skeletal_anim.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace writers {

namespace {

// Growing output buffer. The plain writers append, while put_u32 and put_u16 overwrite bytes that
// must already have been written.
class Bytes {
 public:
  std::uint32_t size() const { return static_cast<std::uint32_t>(b_.size()); }
  void u8(std::uint8_t v) { b_.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void put_u32(std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void put_u16(std::uint32_t at, std::uint16_t v) {
    b_[at] = static_cast<std::uint8_t>(v);
    b_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void align4() {
    while (b_.size() % 4) u8(0);
  }
  // Moves the bytes out, so it has to be the last call on the object.
  std::vector<std::uint8_t> take() { return std::move(b_); }

 private:
  std::vector<std::uint8_t> b_;
};

std::uint32_t float_bits(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// The 28-byte header with the offsets filled in later.
void header(Bytes& out, std::uint32_t flags, float duration, std::uint16_t record_size) {
  out.u32(kAnimMagic);
  out.u32(flags);
  out.f32(duration);
  out.u16(0);
  out.u16(record_size);
  out.u32(0);
  out.u32(0);
  out.u32(0);
}

// The mode takes the top four bits, packed is bit 1 and loop is bit 0: mode 3, packed and looping,
// gives 0x30000003.
std::uint32_t clip_flags(int mode, bool packed, bool loop) {
  return (static_cast<std::uint32_t>(mode & 15) << 28) | (packed ? 2u : 0u) | (loop ? 1u : 0u);
}

void quat(Bytes& out, const std::array<float, 4>& q, bool packed) {
  for (float c : q) {
    if (packed)
      out.u16(encode_quat16(c));
    else
      out.f32(c);
  }
}

void vec3(Bytes& out, const std::array<float, 3>& v, bool half) {
  for (float c : v) {
    if (half)
      out.u16(encode_half(c));
    else
      out.f32(c);
  }
}

void scalar(Bytes& out, float v, bool packed) {
  if (packed)
    out.u16(encode_half(v));
  else
    out.f32(v);
}

// The key table of a skeletal clip: its offset at 0x10, the count, then
// {time, data offset} entries whose offsets the caller fills in. Returns the
// first entry's position.
template <typename Entry>
std::uint32_t key_table(Bytes& out, const std::vector<Entry>& entries) {
  out.put_u32(0x10, out.size());
  out.u32(static_cast<std::uint32_t>(entries.size()));
  const std::uint32_t table = out.size();
  for (const auto& e : entries) {
    out.f32(e.time);
    out.u32(0);
  }
  return table;
}

// Writes the channels chosen by the mask in ascending bit order, so a reader needs the same mask
// to find its way. The position stays in full floats even in a packed clip.
void camera_channels(Bytes& out, const CameraKeyValues& v, std::uint32_t channels, bool packed) {
  if (channels & 0x001) quat(out, v.rotation, packed);
  if (channels & 0x002) vec3(out, v.position, false);
  if (channels & 0x004) vec3(out, v.colour, packed);
  if (channels & 0x008) scalar(out, v.near_clip, packed);
  if (channels & 0x010) scalar(out, v.far_clip, packed);
  if (channels & 0x020) scalar(out, v.fov, packed);
  if (channels & 0x040) scalar(out, v.spare1, packed);
  if (channels & 0x080) scalar(out, v.spare2, packed);
  if (channels & 0x100) scalar(out, v.spare3, packed);
}

}  // namespace

// Unsigned 16-bit float with 5 exponent and 11 mantissa bits, used for key times: 1.0 gives 0x7800
// and 1.5 gives 0x7c00. Zero, negative and too small values become 0, too large ones 0xffff.
std::uint16_t encode_uf16(float v) {
  if (v <= 0.0f) return 0;
  // Adds half of the last kept mantissa bit. A carry runs on into the exponent, which is correct
  // for the next power of two.
  const std::uint32_t bits = float_bits(v) + (1u << 11);  // round to nearest
  const int exponent = static_cast<int>(bits >> 23) - 112;
  if (exponent < 0) return 0;
  if (exponent > 31) return 0xffff;
  return static_cast<std::uint16_t>((exponent << 11) | ((bits >> 12) & 0x7ff));
}

// Sign, 5 exponent and 10 mantissa bits: 1.0 gives 0x3c00 and -2.0 gives 0xc000. There are no
// denormals, so magnitudes that round below 2^-14 become a signed zero.
std::uint16_t encode_half(float v) {
  if (v == 0.0f) return 0;
  const std::uint32_t bits = float_bits(v);
  const std::uint32_t sign = bits >> 31;
  const std::uint32_t rounded = (bits & 0x7fffffffu) + (1u << 12);
  int exponent = static_cast<int>(rounded >> 23) - 112;
  if (exponent <= 0) return static_cast<std::uint16_t>(sign << 15);  // below the range: zero
  if (exponent > 31) exponent = 31;
  return static_cast<std::uint16_t>((sign << 15) | (exponent << 10) | ((rounded >> 13) & 0x3ff));
}

// Maps -1..1 to -32767..32767 and clamps what lies outside: 0.5 gives 16384, -1 gives 0x8001. The
// value -32768 is never produced.
std::uint16_t encode_quat16(float v) {
  float s = std::round(v * 32767.0f);
  if (s > 32767.0f) s = 32767.0f;
  if (s < -32767.0f) s = -32767.0f;
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(s));
}

// Stores a full pose for each key and throws std::invalid_argument for a mode outside 1 to 5.
std::vector<std::uint8_t> write_packed_clip(const PackedClipSpec& spec) {
  if (spec.mode < 1 || spec.mode > 5) throw std::invalid_argument("packed clips use modes 1 to 5");
  Bytes out;
  header(out, clip_flags(spec.mode, spec.packed, spec.loop), spec.duration, 0);
  const std::uint32_t table = key_table(out, spec.entries);
  for (std::size_t i = 0; i < spec.entries.size(); ++i) {
    // A packed position takes 6 bytes, so a pose can end off a 4-byte boundary.
    out.align4();
    // Entry i is 8 bytes long and its data offset is the second word, hence + 4.
    out.put_u32(table + static_cast<std::uint32_t>(i) * 8 + 4, out.size());
    const auto& pose = spec.entries[i].pose;
    for (std::size_t b = 0; b < pose.size(); ++b) {
      const bool root = b < spec.roots.size() && spec.roots[b];
      quat(out, pose[b].rotation, spec.packed);
      // Whether a position is stored depends on mode, bone and key. Root positions keep full
      // floats even when the clip is packed.
      if (anim_pose_has_position(spec.mode, root, static_cast<std::uint32_t>(i))) vec3(out, pose[b].position, spec.packed && !root);
    }
  }
  return out.take();
}

// Keys hold only index pairs, and the values sit in per-bone tracks that several keys can refer
// to. Throws for modes other than 0, 6 and 7.
std::vector<std::uint8_t> write_track_clip(const TrackClipSpec& spec) {
  if (spec.mode != 0 && spec.mode != 6 && spec.mode != 7) throw std::invalid_argument("track clips use modes 0, 6, 7");
  const std::size_t bones = spec.rotation_tracks.size();
  Bytes out;
  header(out, clip_flags(spec.mode, spec.packed, spec.loop), spec.duration, 0);
  const std::uint32_t table = key_table(out, spec.entries);
  for (std::size_t i = 0; i < spec.entries.size(); ++i) {
    out.put_u32(table + static_cast<std::uint32_t>(i) * 8 + 4, out.size());
    // Each index is a single byte, so it cannot go beyond 255.
    for (const auto& ix : spec.entries[i].indices) {
      out.u8(ix[0]);
      out.u8(ix[1]);
    }
  }
  out.align4();
  const std::uint32_t rot_tables = out.size();
  out.put_u32(0x14, rot_tables);
  // One offset word per bone, zero until its track is written.
  for (std::size_t b = 0; b < bones; ++b) out.u32(0);
  const std::uint32_t pos_tables = out.size();
  out.put_u32(0x18, pos_tables);
  for (std::size_t b = 0; b < bones; ++b) out.u32(0);

  for (std::size_t b = 0; b < bones; ++b) {
    out.align4();
    out.put_u32(rot_tables + static_cast<std::uint32_t>(b) * 4, out.size());
    out.u32(static_cast<std::uint32_t>(spec.rotation_tracks[b].size()));
    for (const auto& k : spec.rotation_tracks[b]) {
      if (spec.packed)
        out.u16(encode_uf16(k.time));
      else
        out.f32(k.time);
      quat(out, k.rotation, spec.packed);
    }
  }
  for (std::size_t b = 0; b < bones && b < spec.position_tracks.size(); ++b) {
    // A bone without position keys keeps offset 0. Rotation tracks, by contrast, are written even
    // when empty, with count 0.
    if (spec.position_tracks[b].empty()) continue;
    const bool root = b < spec.roots.size() && spec.roots[b];
    out.align4();
    out.put_u32(pos_tables + static_cast<std::uint32_t>(b) * 4, out.size());
    out.u32(static_cast<std::uint32_t>(spec.position_tracks[b].size()));
    for (const auto& k : spec.position_tracks[b]) {
      if (spec.packed)
        out.u16(encode_uf16(k.time));
      else
        out.f32(k.time);
      vec3(out, k.position, spec.packed && !root);
    }
  }
  return out.take();
}

// Channels in the keyed mask are stored once per key, the others a single time as constants.
// Together the two masks cover all nine channels.
std::vector<std::uint8_t> write_camera_clip(const CameraClipSpec& spec) {
  const std::uint32_t keyed = spec.keyed_mask & 0x1ff;
  // Record size: the bytes of the keyed channels in the clip's encoding.
  Bytes probe;
  // Measures a record by writing one: rotation and position take 8 + 12 = 20 bytes packed and 16 +
  // 12 = 28 unpacked.
  camera_channels(probe, CameraKeyValues{}, keyed, spec.packed);
  const std::uint16_t record_size = static_cast<std::uint16_t>(probe.size());

  Bytes out;
  header(out, clip_flags(0, spec.packed, spec.loop), spec.duration, record_size);
  // In camera clips this word holds the channel mask instead of an offset.
  out.put_u32(0x14, keyed);
  out.put_u32(0x18, out.size());
  camera_channels(out, spec.constants, ~keyed & 0x1ff, spec.packed);
  out.align4();
  out.put_u32(0x10, out.size());
  out.u32(static_cast<std::uint32_t>(spec.keys.size()));
  // All times come first and then all records, so each block has a fixed stride.
  for (const auto& k : spec.keys) out.f32(k.time);
  for (const auto& k : spec.keys) camera_channels(out, k.values, keyed, spec.packed);
  return out.take();
}

// Has its own small header instead of the 28-byte one. The channel count is one byte and the
// offsets are 16-bit, so every channel must start below 65536.
std::vector<std::uint8_t> write_channel_clip(const ChannelClipSpec& spec) {
  Bytes out;
  out.u32(0);
  out.u8(spec.kind);
  out.u8(static_cast<std::uint8_t>(spec.channels.size()));
  out.u16(spec.length);
  const std::uint32_t offsets = out.size();
  for (std::size_t i = 0; i < spec.channels.size(); ++i) out.u16(0);
  for (std::size_t i = 0; i < spec.channels.size(); ++i) {
    out.put_u16(offsets + static_cast<std::uint32_t>(i) * 2, static_cast<std::uint16_t>(out.size()));
    out.u16(static_cast<std::uint16_t>(spec.channels[i].size()));
    // Packs a key into 16 bits, the frame in the low 11 and the value in the top 5: frame 100 with
    // value 3 gives 100 + 3 * 2048 = 6244. Higher bits of either are cut off.
    for (const auto& k : spec.channels[i])
      out.u16(static_cast<std::uint16_t>((k.frame & 0x7ff) | ((k.value & 31) << 11)));
  }
  return out.take();
}

}  // namespace writers
