// Angle and distance arithmetic of the motion code: the 16-bit arctangent,
// the full-resolution angle distance and the square root.
#pragma once

#include <cstdint>

std::uint16_t atan2_angle16(std::int32_t s, std::int32_t c);
std::uint32_t angle_distance(std::uint16_t a, std::uint16_t b);
float sqrt_f(float x);

struct CharacterModel;

// Returns |src| and writes src / |src|; a zero vector gives (0, 0, 0) and 0.
float vec3_normalize(float* dst, const float* src);

// A contact key: a body point relative to the figure's root in motion
// space (x, height negative upward, z), one key per two frames.
struct ContactKey {
  std::int16_t x = 0, y = 0, z = 0;
};

// The argument of contact_point_to_pitch, built by its caller. The root is
// the figure's pitch position; without a model the body scale is 1.
struct ContactPointQuery {
  const CharacterModel* model = nullptr;
  std::uint16_t motion = 0;
  std::uint8_t mirror = 0;
  std::int32_t frame = 0;
  std::uint16_t facing = 0;
  std::uint16_t bone = 0;
  const ContactKey* key_a = nullptr;
  const ContactKey* key_b = nullptr;  // null: the first key alone
  const float* root = nullptr;        // pitch units; null: the origin
};

// The pitch position of a body point of a motion for a figure with the
// query's facing, mirror flag and build.
void contact_point_to_pitch(float* out, const ContactPointQuery& q);
