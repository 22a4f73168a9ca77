// Feeds arbitrary bytes to the scene-camera script reader; a set it accepts
// is installed and each script run from a fresh director, with shots
// allowed at once, and the two situation scripts with callers at the ends of
// their ranges.
#include <cstddef>
#include <cstdint>

#include "presentation/director_camera.h"
#include "presentation/match_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  SceneScriptSet set;
  const char* error = nullptr;
  if (!parse_scene_script_file(data, size, &set, &error)) return 0;
  install_scene_scripts(set);
  for (int id = 0; id < kSceneScripts; ++id) {
    g_match_camera = MatchCamera{};
    reset_match_camera();
    reset_director_camera();
    g_director.scene_length = 100.0f;
    g_director.shot_time = 50.0f;
    run_scene_script(scene_script(id));
  }
  const std::uint8_t players[2] = {255, 26};
  run_situation_script(&players[0], &players[1], -1);
  run_situation_script(&players[1], &players[0], 0x7fffffff);
  reset_scene_scripts();
  reset_director_camera();
  return 0;
}
