// Skinned models on the headless device at 640x480: frames per second with
// 23 skinned 2,000-triangle figures per frame (normal pass and planar
// shadow pass, every figure with its own moving bone palette), the number
// of such figures one 1/60 s frame holds, and the number of distinct
// generated vertex shaders and device programs after drawing them. The
// frames are not presented (set KV_BENCH_PRESENT to present them); on a
// shared machine compare the CPU time with the wall time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "graphics/data/mesh.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/model_device_data.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/texture_registry.h"
#include "graphics/renderer/vertex_shader_gen.h"
#include "bench_renderer_setup.h"
#include "platform/d3d8.h"
#include "platform/win.h"
#include "core/memory_area.h"
#include "writers/demo_models.h"

using namespace plat;

namespace {

constexpr int kPlayers = 23;

}  // namespace

int main() {
  benchsupport::BenchDevice bench = benchsupport::start_bench_renderer("KvBenchModels");
  Direct3D8* d3d = bench.d3d;
  Direct3DDevice8* dev = bench.device;
  if (!dev) return 1;
  const float white[4] = {1, 1, 1, 1}, down[3] = {0.3f, 1.0f, 0.5f};
  // start_bench_renderer leaves the lights cleared, so this light has to be set before the first
  // draw.
  set_light_slot_type1(0, white, down);

  writers::MeshDataSpec spec = writers::make_skinned_figure(writers::FigureOptions{});
  std::vector<std::uint8_t> bytes = writers::write_mesh_data(spec);
  // The block is made from a pointer into bytes, so that vector has to stay alive and unresized
  // for as long as figures are drawn.
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  std::vector<RuntimeMesh> meshes(kPlayers);
  for (RuntimeMesh& m : meshes)
    if (mesh_instance_build(block, &m) != 0) {
      std::fprintf(stderr, "figure refused: %s\n", mesh_last_refusal().c_str());
      return 1;
    }
  int triangles = 0;
  // The indices form a strip: from the third on, each one closes a triangle with the two before
  // it. Triples with a repeated index only join strips and are not counted. For example 0 1 2 2 3
  // 3 4 5 has six triples, of which only 0 1 2 and 3 4 5 count.
  for (std::size_t i = 2; i < spec.indices.size(); ++i) {
    std::uint16_t a = spec.indices[i - 2], b = spec.indices[i - 1], c = spec.indices[i];
    triangles += a != b && b != c && a != c;
  }
  D3DXMATRIX shadow;
  // The same direction as down above, so the planar shadow agrees with the shading.
  const float light[3] = {0.3f, 1.0f, 0.5f};
  shadow_matrix(&shadow, light, 0, 1.0f / 200.0f, 0, 0);

  int frame_no = 0;
  auto frame = [&] {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff205020u, 1.0f, 0);
    dev->BeginScene();
    begin_model_frame();
    for (int p = 0; p < kPlayers; ++p) {
      RuntimeMesh& m = meshes[static_cast<std::size_t>(p)];
      D3DXMATRIX* nodes = mesh_node_matrices(&m);
      for (std::size_t n = 0; n < m.node_matrices.size(); ++n) {
        D3DXMATRIX inv, bend, t;
        // The node matrix is inverse bind, then bend, then bind. With no bend this is the
        // identity, so the figure keeps its bind shape, and any bend turns about the node's own
        // bind frame.
        D3DXMatrixInverse(&inv, nullptr, &m.bind_matrices[n]);
        // The swing stays within 0.02 radian. Figure and node numbers shift the phase, so the
        // palettes differ: frame 10, figure 2, node 3 gives 0.02 * sin(6), about -0.0056.
        D3DXMatrixRotationZ(&bend, 0.02f * std::sin(0.1f * frame_no + p + n));
        D3DXMatrixMultiply(&t, &inv, &bend);
        D3DXMatrixMultiply(&nodes[n], &t, &m.bind_matrices[n]);
      }
      D3DXMATRIX world;
      // The row runs along x from -500 to -500 + 45 * 22 = 490.
      D3DXMatrixTranslation(&world, -500.0f + 45.0f * p, 100.0f, 1400.0f);
      set_pass_mode_normal();
      draw_model(block, &m, world);
      set_pass_mode_shadow();
      draw_model_with_matrices(block, &m, world, 1, &shadow);
    }
    // The pass mode outlasts the draw calls, so the last figure's shadow mode is undone before the
    // frame is closed.
    set_pass_mode_normal();
    end_model_frame();
    dev->EndScene();
    if (std::getenv("KV_BENCH_PRESENT")) dev->Present(nullptr, nullptr, nullptr, nullptr);
    ++frame_no;
  };
  // Ten untimed frames take the first-use work, such as generating shaders. The finish after them
  // keeps their drawing out of the timed part, and the one after the timed loop brings that loop's
  // own drawing in.
  for (int i = 0; i < 10; ++i) frame();
  dev->finish();
  const int frames = 30;
  auto t0 = std::chrono::steady_clock::now();
  std::clock_t c0 = std::clock();
  for (int i = 0; i < frames; ++i) frame();
  dev->finish();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  double fps = frames / s;
  std::printf("figure: %d triangles, %d nodes, 2 bones per vertex\n", triangles, static_cast<int>(spec.nodes.size()));
  std::printf("%d figures per frame (normal + shadow pass): %.1f frames/s, %.2f ms a frame\n", kPlayers, fps,
              1000.0 / fps);
  std::printf("process CPU time (all threads, including the software rasteriser): %.2f ms a frame\n",
              1000.0 * cpu / frames);
  // Scales the measured rate linearly, the frame's fixed costs included: 120 frames/s would give
  // 23 * 120 / 60 = 46 figures.
  std::printf("skinned figures that fit one 1/60 s frame: %.0f\n", kPlayers * fps / 60.0);
  std::printf("generated vertex shaders after %d players: %d; device programs: %u\n", kPlayers,
              vertex_shader_count(), dev->program_count());
  // The meshes, renderer and textures go while the device still exists. The global pointer is
  // cleared before the release so that it never names a released device.
  meshes.clear();
  renderer_term();
  TexTerm();
  g_graphics.device = nullptr;
  dev->Release();
  d3d->Release();
  return 0;
}
