// Feeds arbitrary bytes to the highlights programme's camera file reader;
// a file it takes has its three camera clips played from start to end as
// the animated shots play them.
#include <cstddef>
#include <cstdint>

#include "graphics/data/camera_anim.h"
#include "presentation/replay/programme_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  ProgrammeCameraClips clips;
  if (!parse_programme_camera_file(data, size, &clips)) return 0;
  for (const AnimData& clip : clips.clips) {
    CameraAnim anim;
    camera_anim_init(&anim);
    camera_anim_set(&anim, clip, 0.0f);
    for (int step = 0; step <= 8; ++step) {
      camera_anim_seek(&anim, anim.duration * static_cast<float>(step) / 8.0f);
      camera_anim_update(&anim, 0);
    }
  }
  return 0;
}
