// The on-screen keyboard drawn on the headless device with its generated
// layout file: the panel's background and key cells stand on the screen
// where its labels are written, the cursor frame sits round the cursor's
// cell and follows it, the key cells wear the key cap of the panel's own
// texture pack, and hiding the grid (typing on the keyboard) takes
// the pictures away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "frontend/text_entry/keyboard_input.h"
#include "frontend/text_entry/onscreen_keyboard.h"
#include "frontend/text_entry/text_entry.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "support/gfx_window.h"
#include "ui2d/draw_layers.h"
#include "ui2d/layouts.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"
#include "ui2d/state_nodes.h"
#include "writers/demo_competition.h"
#include "writers/layout_writer.h"

namespace {

namespace tl = writers::text_entry_layout;

class KeyboardPanelDraw : public ::testing::Test {
 protected:
  plat::Direct3DDevice8* device = nullptr;
  void SetUp() override {
    device = testsupport::gfx_device();
    ASSERT_NE(device, nullptr);
    g_graphics.device = device;
    g_graphics.render_width = 640;
    g_graphics.render_height = 480;
    init_presets();
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    init_node_systems();
    update_depth_mapping();
    reset_text_entry_state();
    // The panel's own pack, under the file its language text key names.
    ASSERT_EQ(language_key_file(243), tl::kPackFile);
    const std::vector<std::uint8_t> stored = writers::demo_text_entry_pack({});
    void* unpacked = unpack_block_in_area(stored.data(), stored.size(), 1);
    ASSERT_NE(unpacked, nullptr);
    const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
    ASSERT_NE(texture_pack_loaded(tl::kPackFile, static_cast<std::uint8_t*>(unpacked), size, 1, false), nullptr);
    heap_free(unpacked);
    const std::vector<std::uint8_t> layout = writers::write_layout_file(writers::text_entry_layout_data());
    ASSERT_NE(add_layout_file(tl::kFile, layout.data(), layout.size()), nullptr);
  }
  void TearDown() override {
    destroy_text_entry();
    reset_text_entry_state();
    free_layout_file(tl::kFile);
    reset_2d_frame();
    TexTerm();
    release_presets();
    g_graphics.device = nullptr;
  }
  void draw() {
    device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
    testsupport::draw_2d_frame(device);
  }
  // The brightest channel of the pixel under a point of the centred
  // 512 x 448 screen.
  int light_at(float x, float y) {
    const int px = static_cast<int>(std::floor((x + 256.0f) * 640.0f / 512.0f));
    const int py = static_cast<int>(std::floor((y + 224.0f) * 480.0f / 448.0f));
    std::uint32_t v = 0;
    device->read_pixels(nullptr, px, py, 1, 1, &v);
    return static_cast<int>(std::max({v & 0xffu, (v >> 8) & 0xffu, (v >> 16) & 0xffu}));
  }
};

TEST_F(KeyboardPanelDraw, TheGridIsDrawnOnScreenWithItsCursorFrame) {
  reset_text_entry();
  place_text_entry(9);
  open_text_entry(0, kEntryGeneral, 0, 45, 15, 1, nullptr);
  ASSERT_NE(g_text_entry.panels[tl::kSetKeys], nullptr);
  // The open panel brackets its depths on its layer with a state pair.
  const StatePair* pair = g_text_entry.state_pair;
  ASSERT_NE(pair, nullptr);
  ASSERT_TRUE(pair->first && pair->second);
  EXPECT_EQ(pair->first->depth, 2501.0f);
  EXPECT_EQ(pair->second->depth, 999.0f);
  EXPECT_EQ(pair->first->layer, 3);
  EXPECT_EQ(pair->second->layer, 3);
  // The pad brings the grid up (the keyboard may drive pad slot 0 here).
  if (!(g_text_entry.panel_flags & kPanelGridActive)) show_key_grid(0);
  ASSERT_TRUE(g_text_entry.panel_flags & kPanelGridActive);
  // The whole grid lies on the screen.
  const float right = g_text_entry.grid_x + tl::kTabWidth + tl::kKeyColumns * tl::kCellWidth + tl::kFunctionGap +
                      tl::kFunctionWidth;
  const float bottom = g_text_entry.grid_y + tl::kGridRows * tl::kCellHeight;
  EXPECT_GE(g_text_entry.grid_x, -256.0f);
  EXPECT_LE(right, 256.0f);
  EXPECT_GE(g_text_entry.field_y - 4.0f, -224.0f);
  EXPECT_LE(bottom, 224.0f);
  draw();
  // A key cell (key 22, the middle of row 1) and the background between
  // two cells are lit; far outside the panel stays black.
  float cell[2];
  entry_cell_position(8, 1, cell);
  const int key = light_at(cell[0] + tl::kCellWidth / 2, cell[1] + tl::kCellHeight / 2);
  const int gap = light_at(cell[0], cell[1] + tl::kCellHeight / 2);
  EXPECT_GT(key, 20) << "the key cell";
  EXPECT_GT(light_at(cell[0] + tl::kCellWidth / 2, cell[1] + 1.6f), key + 30) << "the key cap's light upper edge";
  EXPECT_GT(gap, 5) << "the background";
  EXPECT_NE(key, gap);
  EXPECT_EQ(light_at(0.0f, -200.0f), 0);
  // The cursor frame round cell (1, 0), then round (2, 0).
  float first[2], second[2];
  entry_cell_position(1, 0, first);
  entry_cell_position(2, 0, second);
  const float edge_y = first[1] + tl::kCellHeight / 2;
  EXPECT_GT(light_at(first[0] - 1.0f, edge_y), light_at(second[0] + tl::kCellWidth + 1.0f, edge_y))
      << "the frame's left edge on the first key";
  send_key_event(11, 0, 0);  // grid right
  ASSERT_EQ(g_text_entry.column, 2);
  draw();
  EXPECT_GT(light_at(second[0] + tl::kCellWidth + 1.0f, edge_y), light_at(first[0] - 1.0f - tl::kCellWidth, edge_y))
      << "the frame's right edge on the second key";
  // Typing on the keyboard hides the grid's pictures.
  hide_key_grid();
  draw();
  EXPECT_EQ(light_at(cell[0] + tl::kCellWidth / 2, cell[1] + tl::kCellHeight / 2), 0);
  close_text_entry();
  EXPECT_EQ(g_text_entry.state_pair, nullptr) << "closing frees the pair";
}

}  // namespace
