// Shared by the character tests: the generated humanoid's body parts (one
// per level of detail) and head, and a frame of the character passes drawn
// on the headless model-test device and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/renderer/renderer_test_device.h"
#include "writers/humanoid_writer.h"

struct HumanoidBlocks {
  std::vector<std::vector<std::uint8_t>> bodies;
  std::vector<std::uint8_t> head;
  MeshData parts[kPlayerLodLevels];
  MeshData head_block;
  HumanoidBlocks() {
    for (int nodes : {19, 19, 19, 12, 7}) {
      writers::HumanoidOptions o;
      o.nodes = nodes;
      o.key = 0x48554d30u + static_cast<std::uint32_t>(nodes);
      bodies.push_back(writers::write_mesh_data(writers::make_humanoid_body(o)));
    }
    head = writers::write_mesh_data(writers::make_humanoid_head());
    for (int i = 0; i < kPlayerLodLevels; ++i)
      parts[i] = MeshData{bodies[static_cast<std::size_t>(i)].data(),
                          static_cast<std::uint32_t>(bodies[static_cast<std::size_t>(i)].size())};
    head_block = MeshData{head.data(), static_cast<std::uint32_t>(head.size())};
  }
};

class CharacterDrawTest : public ModelDrawTest {
 protected:
  // The character update and the pose, opaque (with shadows) and main
  // passes of one frame, read back.
  std::vector<std::uint32_t> frame() {
    device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u | kBackground, 1.0f, 0);
    device_->BeginScene();
    charmodel_frame_update();
    model_pose_pass();
    model_opaque_pass();
    model_main_pass();
    device_->EndScene();
    std::vector<std::uint32_t> px(640 * 480);
    EXPECT_TRUE(device_->read_pixels(nullptr, 0, 0, 640, 480, px.data()));
    for (auto& p : px) p &= 0xffffff;
    return px;
  }
  static int top_row(const std::vector<std::uint32_t>& px) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (at(px, x, y) != kBackground) return y;
    return -1;
  }
  static int bottom_row(const std::vector<std::uint32_t>& px) {
    for (int y = 479; y >= 0; --y)
      for (int x = 0; x < 640; ++x)
        if (at(px, x, y) != kBackground) return y;
    return -1;
  }

  HumanoidBlocks blocks_;
};
