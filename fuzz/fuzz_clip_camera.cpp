// Feeds arbitrary bytes to the camera clip player: set-up, seeks and
// updates across the clip, looping and not. The bytes are read in place.
#include <cstddef>
#include <cstdint>

#include "graphics/data/camera_anim.h"
#include "core/game_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_animation_time_scale(60.0f);
  if (size > (1u << 20)) return 0;
  const AnimData clip{data, static_cast<std::uint32_t>(size)};
  CameraAnim anim;
  camera_anim_init(&anim);
  if (!camera_anim_set(&anim, clip, 0.0f) && !anim.clip) return 0;
  camera_anim_set(&anim, clip, 0.0f);  // the same clip again
  for (float t : {0.0f, 0.1f, 0.5f, 1.0f, 2.5f, 100.0f, -1.0f}) {
    camera_anim_seek(&anim, t);
    camera_anim_update(&anim, 0);
    camera_anim_update(&anim, 1);
  }
  return 0;
}
