/*
 * Builds and tears down the world the in-match interface tests run in. HudTest starts from cleared
 * memory areas, resets the 2D registries and the match and HUD state, then loads generated fonts,
 * a layout and a text bank. HudDrawTest wraps that with a graphics device: it fills the global
 * graphics state before the base set-up and adds the interface textures after it. A drawing test
 * then calls draw_frame first and reads the result back through pixel_at or frame.
 */
#include "hud_fixture.h"

#include <cstring>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "support/gfx_window.h"
#include "writers/demo_ui2d.h"
#include "match/core/match_state.h"
#include "modes/match_emblems.h"
#include "presentation/hud_core.h"
#include "presentation/hud_requests.h"
#include "presentation/match_interface_setup.h"
#include "presentation/menu_list.h"
#include "presentation/ui_text_images.h"
#include "shell/console/game_objects.h"
#include "graphics/renderer/texture_registry.h"
#include "ui2d/draw_layers.h"
#include "ui2d/fonts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/layouts.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "writers/demo_hud.h"
#include "writers/font_writer.h"
#include "writers/layout_writer.h"

namespace hudtest {

namespace {

// Returns null when the allocation fails. The copy is not freed here; install_box_font hands it on
// to the font loader.
std::uint8_t* arena_copy(const std::vector<std::uint8_t>& bytes) {
  auto* p = static_cast<std::uint8_t*>(heap_malloc(bytes.size()));
  if (p) std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

// Solid box glyphs for the printable ASCII characters.
void install_box_font(int n) {
  writers::FontSpec f;
  f.cell_width = 10;
  f.line_height = 16;
  f.colours = 16;
  f.palette = writers::glyph_ramp_palette();
  for (std::uint32_t code = 0x20; code <= 0x7e; ++code) {
    // One coverage byte per pixel of an 8 x 12 box: 255 makes it solid, while the space stays at 0
    // and so draws nothing.
    std::vector<std::uint8_t> coverage(8 * 12, code == ' ' ? 0 : 255);
    f.glyphs.push_back(writers::glyph_from_coverage(code, 10, 16, 8, 12, coverage));
  }
  const std::vector<std::uint8_t> bytes = writers::write_font(f);
  ASSERT_TRUE(font_loaded_data(n, arena_copy(bytes), bytes.size()));
}

}  // namespace

// Entry n is the count for area n, so a snapshot taken before some work can be compared with one
// taken after it.
std::vector<std::uint32_t> area_blocks() {
  std::vector<std::uint32_t> v;
  for (int n = 0; n < kMemoryAreaCount; ++n) v.push_back(area_live_blocks(n));
  return v;
}

void HudTest::SetUp() {
  init_memory_areas();
  switch_current_area(1);
  // The object lists live in the memory areas just cleared: lists an earlier
  // test made there would point at freed blocks.
  reset_game_object_records();
  reset_object_lists();
  TexInit();
  init_node_systems();
  register_font_aliases();
  reset_match_state();
  reset_hud_request();
  reset_hud_for_tests();
  reset_match_interface_setup();
  install_box_font(23);
  install_hud_resources();
}

// A failed ASSERT returns from this function only; the caller carries on.
void install_hud_resources() {
  install_box_font(24);
  const std::vector<std::uint8_t> layout = writers::write_layout_file(writers::demo_hud_layout_data());
  ASSERT_NE(add_layout_file(0x101F2, layout.data(), layout.size()), nullptr);
  const std::vector<std::uint8_t> bank = writers::demo_text_bank_11({});
  ASSERT_NE(text_bank_loaded(language_bank_file(11), bank.data(), bank.size(), 1), nullptr);
}

// TexTerm comes last, mirroring TexInit, after the layout, text banks and fonts have been
// released.
void HudTest::TearDown() {
  reset_hud_for_tests();
  reset_match_emblems();
  reset_menu_text_colours();
  free_match_text_tables();
  free_layout_file(0x101F2);
  unload_all_text_banks();
  reset_2d_frame();
  free_glyph_cache();
  free_fonts();
  TexTerm();
}

void HudDrawTest::SetUp() {
  device_ = testsupport::gfx_device();
  ASSERT_NE(device_, nullptr);
  g_graphics.device = device_;
  g_graphics.render_width = 640;
  g_graphics.render_height = 480;
  init_presets();
  HudTest::SetUp();
  update_depth_mapping();
  const std::vector<std::uint8_t> stored = writers::demo_interface_pack({});
  void* unpacked = unpack_block_in_area(stored.data(), stored.size(), 1);
  ASSERT_NE(unpacked, nullptr);
  const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
  ASSERT_NE(texture_pack_loaded(0x30000, static_cast<std::uint8_t*>(unpacked), size, 1, false), nullptr);
  // The unpacked block is only needed while the pack is being registered.
  heap_free(unpacked);
}

// The base tear-down runs first, while the device is still set.
void HudDrawTest::TearDown() {
  HudTest::TearDown();
  reset_clip_rect();
  release_presets();
  g_graphics.device = nullptr;
}

void HudDrawTest::draw_frame(float depth) {
  device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u, depth, 0);
  testsupport::draw_2d_frame(device_);
}

// Maps centred console units to device pixels: (0, 0) gives (320, 240) and (-256, -224) gives (0,
// 0). x = 256 would give 640, one past the last column. The mask drops the top byte, leaving
// 0xRRGGBB.
std::uint32_t HudDrawTest::pixel_at(float x, float y) {
  const int px = static_cast<int>((x + 256.0f) * 640.0f / 512.0f);
  const int py = static_cast<int>((y + 224.0f) * 480.0f / 448.0f);
  std::uint32_t v = 0;
  device_->read_pixels(nullptr, px, py, 1, 1, &v);
  return v & 0xffffffu;
}

std::vector<std::uint32_t> HudDrawTest::frame() { return testsupport::read_rgb_frame(device_); }

}  // namespace hudtest
