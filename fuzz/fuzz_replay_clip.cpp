// Feeds arbitrary bytes as a replay clip arriving in the clip buffer (any
// size up to the buffer and past it) and as a scene's prop list: the clip is
// copied into the ring only when it holds a whole ring, its first and last
// recorded frames are found; the prop list's count and offset are checked
// before any entry is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "modes/replay_reel.h"
#include "presentation/replay_playback.h"
#include "core/memory_area.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    return true;
  }();
  (void)ready;
  static const ReplayClipEntry clip{};
  start_replay_reel(0, &clip, 1, nullptr);
  if (!g_replay_reel.buffer) std::abort();
  // The input repeated to a clip length chosen by its first bytes.
  const std::uint32_t length = size >= 3 ? (static_cast<std::uint32_t>(data[0]) << 16 | data[1] << 8 | data[2]) % (kClipBufferBytes + 1) : 0;
  for (std::uint32_t i = 0; size && i < length; ++i) g_replay_reel.buffer[i] = data[i % size];
  g_replay_reel.loaded_bytes = length;
  start_replay_clip();
  if (g_replay_reel.start < 0 || g_replay_reel.end >= kReplayRingFrames || g_replay_reel.start > g_replay_reel.end) std::abort();
  heap_free(g_replay_reel.buffer);
  g_replay_reel.buffer = nullptr;

  const int count = scene_prop_count(data, size);
  std::vector<ModelInstance*> models(static_cast<std::size_t>(count), nullptr);
  create_scene_prop_models(models.data(), data, size, SceneMeshTable{});
  destroy_scene_prop_models(models.data(), data, size);
  return 0;
}
