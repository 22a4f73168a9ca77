// The shared headless test device made the graphics layer's device, with
// its capabilities, for the model renderer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/data/mesh.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/model_device_data.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"
#include "support/gfx_window.h"

inline plat::Direct3DDevice8* attach_test_device() {
  plat::Direct3DDevice8* d = testsupport::gfx_device();
  if (!d) return nullptr;
  g_graphics.device = d;
  d->GetDeviceCaps(&g_graphics.caps);
  g_graphics.device_type = plat::D3DDEVTYPE_HAL;
  g_graphics.render_width = 640;
  g_graphics.render_height = 480;
  return d;
}

// Models drawn on the test device: the renderer is set up on the hardware
// vertex-shader path and everything is given back in TearDown.
class ModelDrawTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kBackground = 0x202020;

  void SetUp() override {
    device_ = attach_test_device();
    ASSERT_NE(device_, nullptr);
    init_memory_areas();
    TexInit();
    use_path(true);
    renderer_init();
    reset_renderer_values();
    clear_lights();
  }
  void TearDown() override {
    mesh_release_all();
    renderer_term();
    TexTerm();
    reset_screen_values();
    g_graphics.behavior_flags_set = false;
    g_graphics.behavior_flags = 0;
    g_graphics.device = nullptr;
  }

  // Hardware vertex shaders (strip form) or software processing (list form).
  void use_path(bool hardware) {
    g_graphics.behavior_flags_set = true;
    g_graphics.behavior_flags =
        hardware ? plat::D3DCREATE_HARDWARE_VERTEXPROCESSING : plat::D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    detect_renderer_caps();
    ASSERT_EQ(g_renderer_caps.hardware_vertex_shaders, hardware);
  }

  // Draws the mesh once and reads the whole frame.
  std::vector<std::uint32_t> draw_frame(const MeshData& block, RuntimeMesh* mesh, const plat::D3DXMATRIX& world) {
    device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u | kBackground, 1.0f, 0);
    device_->BeginScene();
    begin_model_frame();
    draw_model(block, mesh, world);
    end_model_frame();
    device_->EndScene();
    std::vector<std::uint32_t> px(640 * 480);
    EXPECT_TRUE(device_->read_pixels(nullptr, 0, 0, 640, 480, px.data()));
    for (auto& p : px) p &= 0xffffff;
    return px;
  }

  static std::uint32_t at(const std::vector<std::uint32_t>& px, int x, int y) { return px[y * 640 + x]; }

  plat::Direct3DDevice8* device_ = nullptr;
};
