// The cut-scene camera files (see src/presentation/scenes/scene_camera_bank.h
// for the stored format): a pure bytes-out writer, plus the banks the demo
// data carries for the scene files read into resource slot 5.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "writers/clip_writer.h"
#include "writers/demo_manifest.h"

namespace writers {

// A camera pose: eye and target in game units (y grows downward).
struct CameraPose {
  std::array<float, 3> eye{};
  std::array<float, 3> target{};
};
// The clip key values that show `pose` level (no roll) through the match
// camera's animation path.
CameraKeyValues camera_key_for(const CameraPose& pose);

struct SceneCameraBankSpec {
  // Per shot: first path entry (1 and up) and path count.
  std::vector<std::array<std::uint8_t, 2>> shots;
  // Path k is entry k: paths[k - 1].
  std::vector<CameraClipSpec> paths;
};

// The table block, unpacked. Writes what it is given, so tests can make
// broken banks too.
std::vector<std::uint8_t> write_scene_camera_bank(const SceneCameraBankSpec& spec);

// The scene files that carry a camera bank (indexes into the scene file-id
// table): the end-of-period scenes 134 (a period change or a plain result),
// 135 (a competition rule's result) and 136 (a rule's other outcomes), the
// goal scene 140, the foul scene 151, the injury scene 152, the shoot-out
// 153 and the flag scene 154.
std::span<const int> demo_scene_camera_files();
// The demo bank of one of them: 32 shots over 40 paths, each a slow arc
// of 2 to 3.5 seconds round the subject at the origin (the shots are played
// relative to the subject and turned with his heading); every fourth shot
// chains two paths.
SceneCameraBankSpec demo_scene_camera_spec(int scene_file);
inline constexpr int kDemoSceneCameraShots = 32;
inline constexpr int kDemoSceneCameraPaths = 40;

template <int SceneFile>
std::vector<std::uint8_t> demo_scene_camera_file(const DemoContext&);

}  // namespace writers
