// Feeds arbitrary bytes to the match camera as camera path data: key paths
// of one to four keys and camera animations, chained, mirrored and played
// backwards, with the camera framing a subject and running its frame
// update. The bytes are read in place.
#include <cstddef>
#include <cstdint>

#include "graphics/data/view_params.h"
#include "presentation/match_camera.h"
#include "shell/system_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  set_animation_time_scale(60.0f);
  const std::uint8_t kind = data[0];
  const std::uint8_t options = data[1];
  const CameraPathData path{data + 2, static_cast<std::uint32_t>(size - 2)};
  reset_camera();
  g_match_camera = MatchCamera{};
  reset_match_camera();
  set_camera_mode((options & 0x80) ? kSubjectBall : 1);
  start_camera_shot(static_cast<std::uint8_t>(options & 3), kind, path, (options >> 2) & 7, 30.0f);
  append_camera_path(path);
  g_match_camera.path.end_action = static_cast<std::uint8_t>((options >> 5) & 3);
  if (options & 0x10) set_camera_response(0.5f);
  for (int frame = 0; frame < 70; ++frame) match_camera_frame();
  return 0;
}
