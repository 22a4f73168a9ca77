// Angle and distance arithmetic of the motion code: the 16-bit arctangent,
// the full-resolution angle distance and the square root.
#pragma once

#include <cstdint>

#include "graphics/data/skeleton_post.h"

std::uint16_t atan2_angle16(std::int32_t s, std::int32_t c);
std::uint32_t angle_distance(std::uint16_t a, std::uint16_t b);
float sqrt_f(float x);

struct CharacterModel;
struct MatchPlayer;

// The contact-point scratch: the contact point of a motion that the
// contact-point routines leave for the code that reads it right after them.
// Lifetime: per match (in g_match_state).
extern BoneWorldPosition& g_bone_world_position;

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
// The same for a figure at his own position, into BoneWorldPosition (the
// query's root is set here).
void contact_point_at_figure(const MatchPlayer* player, ContactPointQuery& q);

// The contact point of a scene motion at a fractional frame for the figure
// at its own position, into BoneWorldPosition: the keys around the frame
// (one per two frames) mixed by the frame's place between them, the first
// alone near the motion's end. The body scale applies only with use_scale
// set.
void scene_contact_point(const MatchPlayer* player, std::uint16_t motion, float frame, std::uint16_t facing,
                         std::uint8_t mirror, std::uint8_t use_scale);
// Samples the contact point of the figure's current motion at frames 0, 2,
// 4, ... (no body scale) into the scene's contact samples, as many as the
// scene set; returns that count (0 for a figure without a motion player).
int sample_scene_contact_points(const MatchPlayer* player);
