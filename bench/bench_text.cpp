// Text of the 2D layer on the headless device: labels drawn per second (a
// 40-character label in the generated menu font, glyph cache warm: the
// per-frame refresh, submission and drawing of 100 such labels a frame) and
// the time to build a 256 x 32 text texture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3d8.h"
#include "platform/win.h"
#include "core/memory_area.h"
#include "ui2d/draw_layers.h"
#include "ui2d/text_labels.h"
#include "ui2d/text_reader.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "writers/demo_ui2d.h"

using namespace plat;

namespace {

constexpr const char* kLabelText = "Kickvale Rovers 2 - 1 Northby Athletic!!";  // 40 characters
// Has to come out as a 256 x 32 texture in font 23. BM_TextToTexture256x32 checks this first and
// skips itself otherwise, so a change of text or font can stop that benchmark.
constexpr const char* kTextureText = "Rovers 2 - 1 Athletic";

LResult proc(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) { return def_window_proc(w, m, wp, lp); }

Direct3DDevice8* g_device = nullptr;

// Both benchmarks call this, and the library may enter a benchmark function several times while it
// looks for an iteration count. The static flag therefore lets the window, device and font be made
// only once, and they are kept until the process ends.
bool setup() {
  static bool done = false;
  if (done) return g_device != nullptr;
  done = true;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  register_window_class("KvTextBench", proc);
  WindowHandle window = create_window("KvTextBench", "bench", 0, 0, 640, 480);
  Direct3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!window || !d3d) return false;
  D3DPRESENT_PARAMETERS pp;
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.hDeviceWindow = window;
  pp.Windowed = 1;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &pp, &g_device))) return false;
  // The device is created directly here, so the graphics layer's device and render size are filled
  // in by hand before the 2D layer is started.
  g_graphics.device = g_device;
  g_graphics.render_width = 640;
  g_graphics.render_height = 480;
  init_presets();
  init_memory_areas();
  switch_current_area(1);
  TexInit();
  init_node_systems();
  register_font_aliases();
  writers::FontSpec spec;
  if (!writers::demo_font_spec(23, &spec)) return false;
  const std::vector<std::uint8_t> bytes = writers::write_font(spec);
  // The font data is copied to the heap because bytes ends with this function, while the font is
  // used by the benchmarks afterwards.
  auto* block = static_cast<std::uint8_t*>(heap_malloc(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), block);
  return font_loaded_data(23, block, bytes.size());
}

void BM_LabelsDrawn(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("no device or font");
    return;
  }
  constexpr int kLabels = 100;
  std::vector<TextLabel*> labels;
  for (int i = 0; i < kLabels; ++i) {
    // The labels are 4 units apart, from y = -220 to -220 + 4 * 99 = 176, so they overlap.
    const float at[3] = {-250.0f, -220.0f + 4.0f * static_cast<float>(i), 10.0f};
    labels.push_back(create_text_label(23, at, kLabelText));
  }
  // The update list runs before the layer is drawn, so each frame pays for the refresh as well as
  // the drawing. The finish keeps the drawing inside the pass that caused it.
  auto frame = [&] {
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000040u, 1.0f, 0);
    g_device->BeginScene();
    run_update_list();
    run_draw_layer(0);
    g_device->EndScene();
    g_device->finish();
  };
  frame();  // lays the labels out and fills the glyph cache
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations() * kLabels);
  // Without this the labels would still be there when the function is entered again or the next
  // benchmark runs.
  for (TextLabel* l : labels) free_text_label(l);
}

void BM_TextToTexture256x32(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("no device or font");
    return;
  }
  TextTexture* probe = text_to_texture(23, 0, 0, kTextureText);
  // The byte width is doubled to get pixels, two to a byte: 128 bytes make the 256 wanted.
  if (!probe || probe->texture_byte_width * 2 != 256 || probe->texture_height != 32) {
    state.SkipWithError("the text does not give a 256 x 32 texture");
    return;
  }
  free_text_texture(probe);
  for (auto _ : state) {
    TextTexture* t = text_to_texture(23, 0, 0, kTextureText);
    benchmark::DoNotOptimize(t);
    // Freed in every pass so that textures do not pile up, which means the time covers building
    // and freeing together.
    free_text_texture(t);
  }
}

}  // namespace

// Wall time is used because drawing may run on threads that the benchmark thread's CPU time leaves
// out. The labels per second follow from it too.
BENCHMARK(BM_LabelsDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextToTexture256x32)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
