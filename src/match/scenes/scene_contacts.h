// What the scene code keeps for the contact points of scene motions: the
// contact keys of a scene motion, chosen by the base motion it stands for,
// and the samples of a figure's contact point along its current motion.
#pragma once

#include <cstdint>

#include "match/motion/motion_geometry.h"

inline constexpr int kSceneContactSampleCount = 8;

// Filled by sample_scene_contact_points; the scene code sets `count` (at
// most 8) before it samples. Lifetime: the running scene;
// reset_scene_contact_samples (tests) clears it.
struct SceneContactSamples {
  std::uint8_t count = 0;
  float x[kSceneContactSampleCount] = {};
  float y[kSceneContactSampleCount] = {};
  float z[kSceneContactSampleCount] = {};
};
extern SceneContactSamples g_scene_contact_samples;
void reset_scene_contact_samples();

// The contact key of a scene motion at key index n (one key per two
// frames), and in *bone the body part whose scale applies. A composite id
// takes the keys of the base motion it stands for in the loaded scene set;
// one that stands for none (or an id past the table) has the default point
// on the root.
const ContactKey* scene_contact_table(std::uint16_t motion, int n, int* bone);
