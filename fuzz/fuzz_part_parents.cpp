// Feeds arbitrary bytes as a model part to the parent-table reader of the
// node sets: every parent it gives must name an earlier node, and nothing
// may be read past the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/characters/model_instance.h"
#include "graphics/renderer/model_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  const MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  const std::vector<int> parents = model_part_parents(block);
  for (std::size_t i = 0; i < parents.size(); ++i)
    if (parents[i] < -1 || parents[i] >= static_cast<int>(i)) std::abort();
  return 0;
}
