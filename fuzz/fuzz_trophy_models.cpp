// Feeds arbitrary bytes to the trophy room's reader of its model file; a
// file it accepts must give nineteen models that each pass the model-block
// check, and one it refuses must leave none behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/gallery/trophy_room.h"
#include "graphics/renderer/model_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool taken = take_trophy_models(data, size);
  for (const TrophyModel& m : g_trophy_room.models) {
    if (taken != !m.copy.empty()) std::abort();
    if (taken && !mesh_data_check(m.mesh, nullptr)) std::abort();
  }
  free_trophy_models();
  return 0;
}
