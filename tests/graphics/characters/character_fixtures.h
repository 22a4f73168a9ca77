// Fixtures of the character tests: the generated humanoid's body blocks
// (five levels of detail) and head, plain or kit-textured (shirt with the
// kit texture and the number panel, head untextured beside it); and one
// frame of the character passes read back from the test device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3d8.h"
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

// Clears to the background, runs the per-frame task and the pose, opaque
// and main passes, and returns the 640x480 frame (RGB, alpha masked off).
inline std::vector<std::uint32_t> draw_character_frame(plat::Direct3DDevice8* device, std::uint32_t background) {
  device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u | background, 1.0f, 0);
  device->BeginScene();
  TexFlush();
  charmodel_frame_update();
  model_pose_pass();
  model_opaque_pass();
  model_main_pass();
  device->EndScene();
  std::vector<std::uint32_t> px(640 * 480);
  EXPECT_TRUE(device->read_pixels(nullptr, 0, 0, 640, 480, px.data()));
  for (auto& p : px) p &= 0xffffff;
  return px;
}
