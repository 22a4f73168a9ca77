// The highlights programme's camera file: a relocatable block of three
// camera clips, the animated shots 17, 18 and 19 of the programme camera.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "writers/clip_writer.h"

namespace writers {

struct ProgrammeCameraSpec {
  std::array<CameraClipSpec, 3> shots;
};

// The demo's three shots: a sweep from behind the goal round to the corner
// (17), a rise from the goal line over the penalty area (18) and a long
// climb along the touch line (19), each a second and a half of eye travel.
ProgrammeCameraSpec demo_programme_camera_spec();
// The block, unpacked (count 3, table, the three clips).
std::vector<std::uint8_t> write_programme_camera_file(const ProgrammeCameraSpec& spec);

}  // namespace writers
