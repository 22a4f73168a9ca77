// The generated humanoid's body blocks (five levels of detail) and head,
// written once for a character test: plain, or kit-textured (shirt with the
// kit texture and the number panel, head untextured beside it).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/characters/character_model.h"
#include "writers/humanoid_writer.h"
#include "writers/mesh_writer.h"

struct HumanoidBlocks {
  std::vector<std::vector<std::uint8_t>> bodies;
  std::vector<std::uint8_t> head;
  MeshData parts[kPlayerLodLevels];
  MeshData head_block;
  explicit HumanoidBlocks(bool kit_textured = false) {
    for (int nodes : {19, 19, 19, 12, 7}) {
      writers::HumanoidOptions o;
      o.nodes = nodes;
      o.kit_textured = kit_textured;
      o.key = (kit_textured ? 0x4b495430u : 0x48554d30u) + static_cast<std::uint32_t>(nodes);
      bodies.push_back(writers::write_mesh_data(writers::make_humanoid_body(o)));
    }
    writers::HumanoidOptions o;
    o.kit_textured = kit_textured;
    o.key = 0x48454144;
    head = writers::write_mesh_data(writers::make_humanoid_head(o));
    for (int i = 0; i < kPlayerLodLevels; ++i)
      parts[i] = MeshData{bodies[static_cast<std::size_t>(i)].data(), static_cast<std::uint32_t>(bodies[static_cast<std::size_t>(i)].size())};
    head_block = MeshData{head.data(), static_cast<std::uint32_t>(head.size())};
  }
};
