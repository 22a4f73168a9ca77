/*
 * Builds small fonts, textures, texture packs and layouts in memory and feeds them to the 2D
 * layer's own loaders, so a test can run without asset files. Specs are turned into bytes by the
 * writers, and those bytes go through the same load calls whose acceptance or refusal the helpers
 * report. The loaders depend on state set up by the base fixture, so they are for use between its
 * set-up and tear-down. The drawing fixture wraps the base one: the device goes into the shared
 * graphics state before the base set-up and leaves it after the base tear-down.
 */
#include "ui2d_fixture.h"

#include <cstring>

#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3d8.h"
#include "core/memory_area.h"
#include "support/gfx_window.h"
#include "ui2d/draw_layers.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/image_catalog.h"
#include "ui2d/text_banks.h"
#include "core/packed_block.h"
#include "ui2d/layouts.h"
#include "ui2d/texture_utils.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "writers/demo_ui2d.h"
#include "writers/layout_writer.h"

namespace ui2dtest {

std::uint8_t* arena_copy(const std::vector<std::uint8_t>& bytes) {
  // An empty input still asks for one byte, so null means a failed allocation and not an empty
  // file. The caller owns the block.
  auto* p = static_cast<std::uint8_t*>(heap_malloc(bytes.size() ? bytes.size() : 1));
  if (p && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

std::vector<std::uint32_t> ascii_codes() {
  std::vector<std::uint32_t> c;
  for (std::uint32_t i = 0x20; i <= 0x7e; ++i) c.push_back(i);
  return c;
}

writers::FontSpec box_font(const std::vector<std::uint32_t>& codes, int advance, int rows, int line_height,
                           int colours) {
  writers::FontSpec f;
  f.cell_width = static_cast<std::uint8_t>(advance);
  f.line_height = static_cast<std::uint8_t>(line_height);
  f.colours = colours;
  if (colours == 16) {
    f.palette = writers::glyph_ramp_palette();
  } else {
    // 256 entries of four bytes, all 255, except that the fourth byte of entry 0 is cleared. Blank
    // pixels use entry 0 and solid ones entry 7.
    f.palette.assign(1024, 255);
    f.palette[3] = 0;
  }
  for (std::uint32_t code : codes) {
    // The box is two pixels narrower than the advance: 10 gives 8, so 12 rows need 96 coverage
    // values. An advance below 2 would turn negative and then huge in the size_t cast.
    const int width = advance - 2;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * rows, code == ' ' ? 0 : 255);
    writers::FontGlyphSpec g = writers::glyph_from_coverage(code, advance, line_height, width, rows, coverage);
    if (colours == 256) {
      g.bytes_per_row = g.box_width = static_cast<std::uint8_t>(width);
      g.pixels.assign(static_cast<std::size_t>(width) * rows, code == ' ' ? 0 : 7);
    }
    f.glyphs.push_back(g);
  }
  return f;
}

bool install_font(int n, const writers::FontSpec& spec) {
  const std::vector<std::uint8_t> bytes = writers::write_font(spec);
  std::uint8_t* block = arena_copy(bytes);
  // An accepted block stays with the loaded font and must not be freed here; only a refused one is
  // still ours.
  if (font_loaded_data(n, block, bytes.size())) return true;
  heap_free(block);
  return false;
}

bool load_generated_pack(std::uint32_t key, const std::vector<std::uint8_t>& stored) {
  void* unpacked = unpack_block_in_area(stored.data(), stored.size(), 1);
  if (!unpacked) return false;
  const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
  const bool ok = texture_pack_loaded(key, static_cast<std::uint8_t*>(unpacked), size, 1, false) != nullptr;
  // The unpacked block is temporary and is released whether or not the pack was accepted.
  heap_free(unpacked);
  return ok;
}

bool load_interface_pack() { return load_generated_pack(0x30000, writers::demo_interface_pack({})); }

RegisteredTexture* small_texture(std::uint32_t number) {
  const std::uint8_t pixels[4] = {1, 2, 3, 4};
  std::vector<std::uint8_t> palette(1024, 200);
  const std::int16_t size[4] = {0, 0, 2, 2};
  return create_texture_from_pixels(number, 2, size, pixels, palette.data());
}

LayoutFile* add_quad_layout(std::uint32_t key) {
  LayoutData d;
  d.texture_names.push_back(writers::layout_name("no_such_texture"));
  LayoutFrame f;
  const std::uint8_t white[4] = {128, 128, 128, 128};
  f.parts.push_back(writers::layout_quad(0, 0, 10, 10, 0, 0, 8, 8, 64, 64, 0, white));
  // push_back copies, so parts and keys have to be added before their frame or set is pushed.
  d.frames.push_back(f);
  LayoutSet s;
  s.keys = {{0, 1}};
  d.sets.push_back(s);
  const std::vector<std::uint8_t> bytes = writers::write_layout_file(d);
  return add_layout_file(key, bytes.data(), bytes.size());
}

void Ui2dTest::SetUp() {
  init_memory_areas();
  switch_current_area(1);
  TexInit();
  init_node_systems();
  register_font_aliases();
}

void Ui2dTest::TearDown() {
  unload_all_text_banks();
  reset_2d_frame();
  free_glyph_cache();
  free_fonts();
  free_image_catalogs();
  TexTerm();
}

void Ui2dDrawTest::SetUp() {
  device_ = testsupport::gfx_device();
  // A null device ends the set-up here, and GoogleTest then skips the test body.
  ASSERT_NE(device_, nullptr);
  g_graphics.device = device_;
  g_graphics.render_width = 640;
  g_graphics.render_height = 480;
  init_presets();
  Ui2dTest::SetUp();
  update_depth_mapping();
  clear();
}

void Ui2dDrawTest::TearDown() {
  Ui2dTest::TearDown();
  reset_clip_rect();
  release_presets();
  g_graphics.device = nullptr;
}

void Ui2dDrawTest::clear() {
  device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
}

void Ui2dDrawTest::draw_frame() { testsupport::draw_2d_frame(device_); }

std::uint32_t Ui2dDrawTest::pixel(int x, int y) {
  std::uint32_t v = 0;
  device_->read_pixels(nullptr, x, y, 1, 1, &v);
  // Drops the top byte, leaving 0xRRGGBB, so the opaque black of clear() reads as 0.
  return v & 0xffffffu;
}

std::vector<std::uint32_t> Ui2dDrawTest::frame() { return testsupport::read_rgb_frame(device_); }

}  // namespace ui2dtest
