// Feeds arbitrary bytes to the event scenes' shot table reader; a table it
// accepts is installed and every shot started once (random row and the
// variants past the row count), with the match camera run on each.
#include <cstddef>
#include <cstdint>

#include "core/game_time.h"
#include "presentation/match_camera.h"
#include "presentation/scenes/event_scenes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 18)) return 0;
  SceneShotTable table;
  const char* error = nullptr;
  if (!parse_scene_shot_file(data, size, &table, &error)) return 0;
  install_scene_shot_table(table);
  g_match_camera = MatchCamera{};
  reset_match_camera();
  for (int shot = 0; shot < kSceneShots; ++shot) {
    start_scene_shot(shot, 1.0f, shot & 1 ? 255 : shot);
    for (int frame = 0; frame < 3; ++frame) match_camera_frame();
  }
  reset_scene_shot_table();
  return 0;
}
