/*
 * Finds the contact keys of a scene motion by way of its base motion, and owns the sample buffer
 * the scenes share.
 */
#include "match/scenes/scene_contacts.h"

#include "match/motion/motion_contact.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"

SceneContactSamples g_scene_contact_samples;

void reset_scene_contact_samples() { g_scene_contact_samples = SceneContactSamples{}; }

const ContactKey* scene_contact_table(std::uint16_t motion, int n, int* bone) {
  static constexpr ContactKey kNone = kDefaultContactPoint;
  std::uint16_t base = motion;
  if (motion >= kFirstCompositeMotion) base = scene_base_motion(motion);
  // Still composite, so no table applies; bone may be null.
  if (base >= kFirstCompositeMotion) {
    if (bone) *bone = 0;
    return &kNone;
  }
  return motion_contact_table(base, n, bone);
}
