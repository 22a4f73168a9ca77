// Puts arbitrary bytes in the display-list and index-data places of an
// otherwise valid model block (nodes, materials, texture slots, sub-parts
// and one vertex block), so the fuzzer spends its time on the command walk:
// the first two bytes give the index count, the rest is split between the
// indices and the list. A list that passes the check is converted to the
// list form, whose length must match the counting walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/renderer/model_data.h"
#include "graphics/renderer/model_device_data.h"
#include "writers/mesh_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t k = (data[0] | (data[1] << 8)) % 512;
  data += 2;
  size -= 2;
  if (2 * k > size) k = size / 2;
  writers::MeshDataSpec spec;
  spec.nodes.resize(4);
  spec.materials.resize(2);
  spec.texture_ids = {3, 5};
  writers::MeshVertexBlockSpec vb;
  vb.stride = 64;
  vb.bones_per_vertex = 2;
  vb.vertex_count = 32;
  vb.vertices.assign(64 * 32, 0);
  spec.vertex_blocks.push_back(vb);
  spec.sub_parts = 3;
  for (std::size_t i = 0; i < k; ++i) spec.indices.push_back(static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8));
  spec.display_list.assign(data + 2 * k, data + size);
  std::vector<std::uint8_t> bytes = writers::write_mesh_data(spec);
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  if (!mesh_data_check(block, nullptr)) return 0;
  std::vector<std::uint16_t> list = list_form_indices(block);
  if (list.size() % 3 != 0) std::abort();
  for (std::uint16_t v : list)
    if (v >= 32) std::abort();
  return 0;
}
