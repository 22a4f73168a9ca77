/*
 * Plays a camera clip: it advances a time, decodes the two key records around it and blends them
 * into a matrix, a colour scale, clip distances and a field of view. A CameraAnim is initialised
 * once, given a clip with camera_anim_set and then moved on by camera_anim_update. The set call
 * does all the bounds checks and decodes the constant channels; updates rely on that and decode
 * just the keyed channels into the same two keys. The clip's bytes therefore have to stay in place
 * and unchanged while it is set.
 */
#include "graphics/data/camera_anim.h"

#include <cmath>

#include "core/game_time.h"

using plat::D3DXMATRIX;
using plat::D3DXQUATERNION;
using plat::D3DXVECTOR3;

namespace {

constexpr std::uint32_t kAllChannels = 0x1ff;

// --- plain decoders ---
std::uint32_t plain_rotation(const AnimData& c, std::uint32_t at, CameraKey* k) {
  for (int i = 0; i < 4; ++i) k->rotation[i] = c.f32(at + 4 * i);
  return at + 16;
}
std::uint32_t plain_position(const AnimData& c, std::uint32_t at, CameraKey* k) {
  for (int i = 0; i < 3; ++i) k->position[i] = c.f32(at + 4 * i);
  return at + 12;
}
std::uint32_t plain_colour(const AnimData& c, std::uint32_t at, CameraKey* k) {
  for (int i = 0; i < 3; ++i) k->colour[i] = c.f32(at + 4 * i);
  return at + 12;
}
// The target member is a template argument, so each scalar channel gets its own function with the
// common decoder signature.
template <float CameraKey::*Field>
std::uint32_t plain_scalar(const AnimData& c, std::uint32_t at, CameraKey* k) {
  k->*Field = c.f32(at);
  return at + 4;
}

// --- packed decoders ---
std::uint32_t packed_rotation(const AnimData& c, std::uint32_t at, CameraKey* k) {
  for (int i = 0; i < 4; ++i) k->rotation[i] = decode_quat16(c.u16(at + 2 * i));
  return at + 8;
}
std::uint32_t packed_colour(const AnimData& c, std::uint32_t at, CameraKey* k) {
  for (int i = 0; i < 3; ++i) k->colour[i] = decode_half(c.u16(at + 2 * i));
  return at + 6;
}
template <float CameraKey::*Field>
std::uint32_t packed_scalar(const AnimData& c, std::uint32_t at, CameraKey* k) {
  k->*Field = decode_half(c.u16(at));
  return at + 2;
}

// The index is the channel number and also its bit in the keyed mask, so this table, the packed
// one and both size tables have to keep one order.
constexpr CameraChannelDecoder kPlainDecoders[kCameraChannels] = {
    plain_rotation,
    plain_position,
    plain_colour,
    plain_scalar<&CameraKey::near_clip>,
    plain_scalar<&CameraKey::far_clip>,
    plain_scalar<&CameraKey::fov>,
    plain_scalar<&CameraKey::spare1>,
    plain_scalar<&CameraKey::spare2>,
    plain_scalar<&CameraKey::spare3>,
};
constexpr CameraChannelDecoder kPackedDecoders[kCameraChannels] = {
    packed_rotation,
    plain_position,  // positions stay f32 in packed clips
    packed_colour,
    packed_scalar<&CameraKey::near_clip>,
    packed_scalar<&CameraKey::far_clip>,
    packed_scalar<&CameraKey::fov>,
    packed_scalar<&CameraKey::spare1>,
    packed_scalar<&CameraKey::spare2>,
    packed_scalar<&CameraKey::spare3>,
};
// Each size has to equal the distance its decoder advances: camera_clip_sound measures with these
// tables, but decode_channels moves by the decoders' return values.
constexpr std::uint32_t kPlainSizes[kCameraChannels] = {16, 12, 12, 4, 4, 4, 4, 4, 4};
constexpr std::uint32_t kPackedSizes[kCameraChannels] = {8, 12, 6, 2, 2, 2, 2, 2, 2};

bool packed_clip(const AnimData& clip) { return (anim_flags(clip) & kAnimFlagPacked) != 0; }

// Drops mask bits above the nine channels, which have no decoder.
std::uint32_t keyed_mask(const AnimData& clip) { return clip.u32(anim_field::kRotationTracks) & kAllChannels; }
std::uint32_t record_size(const AnimData& clip) { return clip.u16(anim_field::kKeyRecordSize); }

// A camera clip whose key table, key records and constant block all lie in
// its bytes, with records long enough for the keyed channels.
bool camera_clip_sound(const AnimData& clip) {
  // Comes first because the header reads below need at least a whole header.
  if (!is_anim_data(clip)) return false;
  const bool packed = packed_clip(clip);
  const std::uint32_t keyed = keyed_mask(clip);
  const std::uint32_t size = record_size(clip);
  if (size < camera_channels_size(keyed, packed)) return false;
  // Channels that are not keyed form the constant block. A packed clip with keyed mask 0x003 needs
  // records of at least 8 + 12 = 20 bytes and a constant block of 6 + 6 * 2 = 18.
  if (!clip.has(clip.u32(anim_field::kPositionTracks), camera_channels_size(~keyed & kAllChannels, packed)))
    return false;
  AnimKeyTable table;
  if (!anim_key_table(clip, 4, &table)) return false;
  // Computed in 64 bits, since a large count times the record size could wrap in 32 and pass the
  // test below.
  const std::uint64_t records = static_cast<std::uint64_t>(table.count) * size;
  return table.offset + 4ull * table.count + records <= clip.size;
}

void decode_channels(const CameraAnim* anim, std::uint32_t at, std::uint32_t mask, CameraKey* key) {
  // Channels lie back to back in bit order and absent ones take no space: in a plain clip, mask
  // 0x005 puts the rotation at `at` and the colour at `at` + 16.
  for (int i = 0; i < kCameraChannels; ++i)
    if (mask & (1u << i)) at = anim->decoders[i](anim->clip, at, key);
}

float mix(float a, float b, float t) { return (1.0f - t) * a + t * b; }

}  // namespace

std::uint32_t camera_channels_size(std::uint32_t mask, bool packed) {
  std::uint32_t size = 0;
  for (int i = 0; i < kCameraChannels; ++i)
    if (mask & (1u << i)) size += packed ? kPackedSizes[i] : kPlainSizes[i];
  return size;
}

void camera_anim_init(CameraAnim* anim) {
  *anim = CameraAnim{};
  anim->speed = 1.0f;
}

int camera_anim_set(CameraAnim* anim, const AnimData& clip, float time) {
  if (!camera_clip_sound(clip)) {
    // Dropping the clip makes camera_anim_update return 0 at once; the last matrix and values stay
    // as they were.
    anim->clip = AnimData{};
    return 0;
  }
  anim->decoders = packed_clip(clip) ? kPackedDecoders : kPlainDecoders;
  // Setting the clip that is already playing ignores the time argument and goes on from the
  // current position, so a repeated call does not restart it.
  if (anim->clip == clip) return anim_loops(clip) ? 1 : 0;
  anim->clip = clip;
  anim->time = time;
  anim->started = 0;
  anim->duration = anim_duration(clip);
  const std::uint32_t constants = ~keyed_mask(clip) & kAllChannels;
  // Both keys get the constants, so blending them yields the same value at each time. Constant and
  // keyed channels together cover all nine, so nothing decoded from an earlier clip shows through.
  decode_channels(anim, clip.u32(anim_field::kPositionTracks), constants, &anim->key_a);
  decode_channels(anim, clip.u32(anim_field::kPositionTracks), constants, &anim->key_b);
  return anim_loops(clip) ? 1 : 0;
}

void camera_anim_seek(CameraAnim* anim, float time) {
  anim->time = time;
  anim->started = 0;
}

// Returns 1 only when a clip that does not loop is at its end.
int camera_anim_update(CameraAnim* anim, int loop) {
  if (!anim->clip) return 0;
  // The first update after a set or a seek shows exactly the requested time; later ones advance it
  // first.
  if (anim->started == 0)
    anim->started = 1;
  else
    anim->time += frames_to_seconds(anim->speed);

  int result = 0;
  if (anim->time >= anim->duration) {
    if (loop) {
      anim->time = std::fmod(anim->time, anim->duration);
    } else {
      anim->time = anim->duration;
      result = 1;
    }
  } else if (anim->time < 0.0f) {
    // fmod keeps the sign, so the duration is added: time -3 in a clip of 10 becomes 7.
    anim->time = loop ? std::fmod(anim->time, anim->duration) + anim->duration : 0.0f;
  }

  const AnimData& clip = anim->clip;
  AnimKeyTable table;
  anim_key_table(clip, 4, &table);  // checked when the clip was set
  const std::uint32_t i = anim_find_span(clip, table, anim->time);
  // A key time marks the end of its record's span. With times 10, 20, 30 and time 15 the entry is
  // 1, the span runs from 10 to 20, and records 1 and 2 are blended half and half.
  const float t0 = i == 0 ? 0.0f : anim_key_time(clip, table, i - 1);
  const float t1 = anim_key_time(clip, table, i);
  anim->span = t1 - t0;
  anim->elapsed = anim->time - t0;
  const std::uint32_t records = table.offset + 4 * table.count;
  const std::uint32_t size = record_size(clip);
  const std::uint32_t keyed = keyed_mask(clip);
  // A first key at time 0 and a table with one entry have no span to blend over, so both keys
  // decode the same record.
  const std::uint32_t next = (t1 == 0.0f || i + 1 >= table.count) ? i : i + 1;
  decode_channels(anim, records + i * size, keyed, &anim->key_a);
  decode_channels(anim, records + next * size, keyed, &anim->key_b);

  // A span of no length holds its first key.
  const float t = anim->span != 0.0f ? anim->elapsed / anim->span : 0.0f;
  const CameraKey& a = anim->key_a;
  const CameraKey& b = anim->key_b;
  const D3DXQUATERNION qa{a.rotation[0], a.rotation[1], a.rotation[2], a.rotation[3]};
  const D3DXQUATERNION qb{b.rotation[0], b.rotation[1], b.rotation[2], b.rotation[3]};
  D3DXQUATERNION q;
  plat::D3DXQuaternionSlerp(&q, &qa, &qb, t);
  plat::D3DXMatrixRotationQuaternion(&anim->matrix, &q);
  const D3DXVECTOR3 p{a.position[0] + (b.position[0] - a.position[0]) * t,
                      a.position[1] + (b.position[1] - a.position[1]) * t,
                      a.position[2] + (b.position[2] - a.position[2]) * t};
  D3DXVECTOR3 turned;
  // The position is turned by the rotation and negated into the translation row, so the finished
  // matrix takes the camera position itself to the origin.
  plat::D3DXVec3TransformNormal(&turned, &p, &anim->matrix);
  anim->matrix.m[3][0] = -turned.x;
  anim->matrix.m[3][1] = -turned.y;
  anim->matrix.m[3][2] = -turned.z;
  anim->matrix.m[3][3] = 1.0f;

  anim->near_clip = mix(a.near_clip, b.near_clip, t);
  anim->far_clip = mix(a.far_clip, b.far_clip, t);
  anim->fov = mix(a.fov, b.fov, t);
  anim->spare1 = mix(a.spare1, b.spare1, t);
  // The decoders fill three colour components; the fourth stays 0 in both keys and so in the
  // result.
  for (int c = 0; c < 4; ++c) anim->colour[c] = mix(a.colour[c], b.colour[c], t);
  anim->spares[0] = mix(a.spare2, b.spare2, t);
  anim->spares[1] = mix(a.spare3, b.spare3, t);
  anim->spares[2] = mix(a.key_spares[0], b.key_spares[0], t);
  anim->spares[3] = mix(a.key_spares[1], b.key_spares[1], t);
  return result;
}
