#include "match/motion/motion_geometry.h"

#include <cmath>
#include <cstdlib>

#include "graphics/characters/character_model.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/scene_contacts.h"
#include "platform/math_constants.h"

namespace {
// Entry i: the angle of slope i/256 in Angle16 units, truncated to a
// multiple of 16.
struct AtanTable {
  std::int16_t entry[257];
  AtanTable() {
    const double two_pi = kTwoPiDouble;
    for (int i = 0; i <= 256; ++i)
      entry[i] = static_cast<std::int16_t>(static_cast<int>(std::atan(i / 256.0) * 4096.0 / two_pi) * 16);
  }
};
const AtanTable& atan_table() {
  static const AtanTable table;
  return table;
}
}  // namespace

std::uint16_t atan2_angle16(std::int32_t s, std::int32_t c) {
  // The octant k: the table angle g is added to or taken from its base.
  int k;
  if (c >= 0 && s >= 0) k = s > c ? 1 : 0;
  else if (c >= 0) k = 6 + (-static_cast<std::int64_t>(s) <= c ? 1 : 0);
  else if (s >= 0) k = 2 + (s <= -static_cast<std::int64_t>(c) ? 1 : 0);
  else k = 4 + (-static_cast<std::int64_t>(s) > -static_cast<std::int64_t>(c) ? 1 : 0);
  // The magnitudes in 32 unsigned bits (2^31 fits); the slope's numerator
  // m * 256 stays below 2^31 once m is below 2^23.
  const std::uint32_t as = s < 0 ? 0u - static_cast<std::uint32_t>(s) : static_cast<std::uint32_t>(s);
  const std::uint32_t ac = c < 0 ? 0u - static_cast<std::uint32_t>(c) : static_cast<std::uint32_t>(c);
  std::uint32_t m = as < ac ? as : ac, n = as < ac ? ac : as;
  if (n == 0) return 0;
  while (m >= (1u << 23)) {
    m /= 2;
    n /= 2;
  }
  const std::int32_t g = atan_table().entry[(m * 256u) / n];
  // Even octants add g to their base, odd ones take it away.
  const std::int32_t base = ((k + 1) / 2) * 0x4000;
  return static_cast<std::uint16_t>((k & 1) == 0 ? base + g : base - g);
}

std::uint32_t angle_distance(std::uint16_t a, std::uint16_t b) {
  const std::uint32_t d = static_cast<std::uint16_t>(b - a);
  return d <= 0x8000 ? d : 0x10000 - d;
}

float sqrt_f(float x) { return static_cast<float>(std::sqrt(static_cast<long double>(x))); }

float vec3_normalize(float* dst, const float* src) {
  const float length = sqrt_f(src[0] * src[0] + src[1] * src[1] + src[2] * src[2]);
  if (length == 0.0f) {
    dst[0] = dst[1] = dst[2] = 0.0f;
    return 0.0f;
  }
  const float x = src[0], y = src[1], z = src[2];
  dst[0] = x / length;
  dst[1] = y / length;
  dst[2] = z / length;
  return length;
}

namespace {
// Pitch units to the scene's world space and back: x and height negated,
// a fifth of the size.
constexpr float kWorldPerPitchUnit = 0.2f;
constexpr float kPitchPerWorldUnit = 5.0f;
constexpr float kBodyScaleFactor = 8.0f;
}  // namespace

namespace {

// The pitch position of a motion-space offset (x, height, z, signs as the
// keys are stored after the height and z flip) for a figure with a facing,
// mirror flag, body scale and root position.
void offset_to_pitch(float* out, float x, float y, float z, std::uint8_t mirror, float scale, std::uint16_t facing,
                     const float* root) {
  if (mirror) x = -x;
  x = -kWorldPerPitchUnit * x * scale;
  y = kWorldPerPitchUnit * y * scale;
  z = kWorldPerPitchUnit * z * scale;
  const double t = -static_cast<double>(static_cast<std::int16_t>(facing) + 0x4000) * kTwoPiDouble / 65536.0;
  const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
  const float xr = x * c + z * s;
  const float zr = z * c - x * s;
  const float rx = root ? root[0] : 0.0f, ry = root ? root[1] : 0.0f, rz = root ? root[2] : 0.0f;
  const float wx = xr - rx * kWorldPerPitchUnit;
  const float wy = y - ry * kWorldPerPitchUnit;
  const float wz = zr + rz * kWorldPerPitchUnit;
  out[0] = -kPitchPerWorldUnit * wx;
  out[1] = -kPitchPerWorldUnit * wy;
  out[2] = kPitchPerWorldUnit * wz;
}

float body_scale(const CharacterModel* model, int bone) {
  return model && bone >= 0 && bone < kBones ? model->bone_scales[bone][3] * kBodyScaleFactor : 1.0f;
}

}  // namespace

void contact_point_to_pitch(float* out, const ContactPointQuery& q) {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (q.key_a) {
    const bool mean = q.key_b && (q.frame & 1) && q.frame + 2 < motion_length(q.motion);
    if (mean) {
      x = (static_cast<float>(q.key_a->x) + static_cast<float>(q.key_b->x)) / 2.0f;
      y = -(static_cast<float>(q.key_a->y) + static_cast<float>(q.key_b->y)) / 2.0f;
      z = -(static_cast<float>(q.key_a->z) + static_cast<float>(q.key_b->z)) / 2.0f;
    } else {
      x = q.key_a->x;
      y = -static_cast<float>(q.key_a->y);
      z = -static_cast<float>(q.key_a->z);
    }
  }
  offset_to_pitch(out, x, y, z, q.mirror, body_scale(q.model, q.bone), q.facing, q.root);
}

void contact_point_at_figure(const MatchPlayer* player, ContactPointQuery& q) {
  const float root[3] = {player->x, player->y, player->z};
  q.root = root;
  float out[3];
  contact_point_to_pitch(out, q);
  g_bone_world_position.x = out[0];
  g_bone_world_position.y = out[1];
  g_bone_world_position.z = out[2];
  q.root = nullptr;
}

void scene_contact_point(const MatchPlayer* player, std::uint16_t motion, float frame, std::uint16_t facing,
                         std::uint8_t mirror, std::uint8_t use_scale) {
  if (!(frame >= 0.0f)) frame = 0.0f;
  const int m = static_cast<int>(frame);
  int bone = 0;
  const ContactKey* a = scene_contact_table(motion, m / 2, &bone);
  float w = (frame - static_cast<float>(2 * (m / 2))) / 2.0f;
  w = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
  float x = a->x, y = a->y, z = a->z;
  if (m + 2 < motion_length(motion) && w != 0.0f) {
    const ContactKey* b = scene_contact_table(motion, m / 2 + 1, nullptr);
    x = (1.0f - w) * x + w * static_cast<float>(b->x);
    y = (1.0f - w) * y + w * static_cast<float>(b->y);
    z = (1.0f - w) * z + w * static_cast<float>(b->z);
  }
  const float root[3] = {player->x, player->y, player->z};
  float out[3];
  // The figures carry no model link here, so the body scale is 1 either way.
  const CharacterModel* model = nullptr;
  offset_to_pitch(out, x, -y, -z, mirror, use_scale ? body_scale(model, bone) : 1.0f, facing, root);
  g_bone_world_position.x = out[0];
  g_bone_world_position.y = out[1];
  g_bone_world_position.z = out[2];
}

int sample_scene_contact_points(const MatchPlayer* player) {
  SceneContactSamples& s = g_scene_contact_samples;
  const int n = s.count < kSceneContactSampleCount ? s.count : kSceneContactSampleCount;
  const MotionPlayer* mp = player ? motion_player_of(*player) : nullptr;
  if (!mp) return 0;
  for (int i = 0; i < n; ++i) {
    scene_contact_point(player, mp->motion_id, static_cast<float>(2 * i), player->facing, mp->mirror, 0);
    s.x[i] = g_bone_world_position.x;
    s.y[i] = g_bone_world_position.y;
    s.z[i] = g_bone_world_position.z;
  }
  return n;
}
