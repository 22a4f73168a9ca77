// Feeds arbitrary bytes to the model-block check as a whole block; a block
// that passes is walked as the device-data code walks it (display list,
// list-form conversion, header queries), which must stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/data/mesh.h"
#include "graphics/renderer/model_data.h"
#include "graphics/renderer/model_device_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's length, so reads past it are caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  (void)model_runtime_size(block);
  (void)model_texture_index(block, 7);
  if (!mesh_data_check(block, nullptr)) return 0;
  std::vector<std::uint16_t> list = list_form_indices(block);
  if (list.size() % 3 != 0) std::abort();
  return 0;
}
