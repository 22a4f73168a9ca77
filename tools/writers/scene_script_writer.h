// The scene-camera script set (see src/presentation/scene_script_file.h for
// the stored format): a pure bytes-out writer, plus the set the demo data
// carries (the director script and the two situation scripts).
#pragma once

#include <cstdint>
#include <vector>

#include "presentation/scene_script_file.h"
#include "writers/demo_manifest.h"

namespace writers {

// A script as its nodes' commands; node 0 is the end node (no commands).
struct SceneScriptSpec {
  std::vector<std::vector<SceneScriptCommand>> nodes;
};
struct SceneScriptSetSpec {
  std::vector<SceneScriptSpec> scripts;  // kSceneScripts for a set the game reads
};

// The stored set, unpacked. Writes what it is given, so tests can make
// broken sets too.
std::vector<std::uint8_t> write_scene_script_set(const SceneScriptSetSpec& spec);

SceneScriptSetSpec demo_scene_script_spec();
std::vector<std::uint8_t> demo_scene_script_file(const DemoContext&);

}  // namespace writers
