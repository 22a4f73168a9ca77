// The generated stadium drawn whole through its three drawing passes from
// the stadium camera at kick-off (the eye over the main stand, looking at
// the centre spot), on the headless 640x480 device (Mesa's software
// rasteriser): frames per second without figures and with the 22 players
// as skinned 2,000-triangle figures at their kick-off places, then the
// floodlit stadium at night in the rain with the figures (the rain streaks,
// the floodlight glows and flare, the splash and corner flag modules, and
// the goal's smoke and flashes shown), and that night with everything a
// stadium show puts up besides (the crowd's flags, scarves and banners,
// fireworks, paper and streamers). The frames
// are not presented (set KV_BENCH_PRESENT to present them); on a shared
// machine compare the CPU time with the wall time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "bench_renderer_setup.h"
#include "core/memory_area.h"
#include "graphics/data/mesh.h"
#include "graphics/data/view_params.h"
#include "graphics/device/graphics_device.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3d8.h"
#include "presentation/stadium_data.h"
#include "presentation/effects/crowd_cloth.h"
#include "presentation/effects/smoke_plumes.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "writers/demo_effects.h"
#include "writers/demo_models.h"
#include "writers/demo_stadium.h"
#include "writers/mesh_writer.h"

using namespace plat;

namespace {

constexpr int kFigures = 22;
constexpr float kRenderScale = 0.2f;
// Kick-off places of one team (pitch units); the other team mirrored.
constexpr float kPlaces[11][2] = {{-12800, 0},   {-9000, -5500}, {-9500, -1800}, {-9500, 1800}, {-9000, 5500}, {-5000, -6000},
                                  {-5200, -1500}, {-5200, 1500},  {-5000, 6000},  {-300, -400},  {-2600, 900}};

struct Timing {
  double fps, cpu_ms;
};

Timing measure(Direct3DDevice8* dev, const std::function<void()>& frame) {
  for (int i = 0; i < 10; ++i) frame();
  dev->finish();
  const int frames = 30;
  const auto t0 = std::chrono::steady_clock::now();
  const std::clock_t c0 = std::clock();
  for (int i = 0; i < frames; ++i) frame();
  dev->finish();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {frames / s, 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC / frames};
}

}  // namespace

int main() {
  benchsupport::BenchDevice bench = benchsupport::start_bench_renderer("KvBenchStadium");
  Direct3D8* d3d = bench.d3d;
  Direct3DDevice8* dev = bench.device;
  if (!dev) return 1;

  fx_reset();
  writers::StadiumLook look;
  const auto parts = writers::write_stadium_parts(look);
  std::vector<std::vector<std::uint8_t>> stadium(parts.begin(), parts.end());
  ByteSpan spans[kStadiumFileParts];
  for (int i = 0; i < kStadiumFileParts; ++i)
    spans[i] = {stadium[static_cast<std::size_t>(i)].data(), static_cast<std::uint32_t>(stadium[static_cast<std::size_t>(i)].size())};
  if (const char* error = fx_set_resources(spans)) {
    std::fprintf(stderr, "stadium refused: %s\n", error);
    return 1;
  }
  fx_setup();
  fx_load_screen_models();
  fx_match_setup();
  fx_set_param1(1);
  fx_set_param0(1);

  writers::MeshDataSpec spec = writers::make_skinned_figure(writers::FigureOptions{});
  std::vector<std::uint8_t> figure_bytes = writers::write_mesh_data(spec);
  MeshData figure{figure_bytes.data(), static_cast<std::uint32_t>(figure_bytes.size())};
  std::vector<RuntimeMesh> figures(kFigures);
  for (RuntimeMesh& m : figures)
    if (mesh_instance_build(figure, &m) != 0) return 1;

  reset_camera();
  set_camera_eye(0.0f, -3584.0f, 16640.0f);
  set_camera_target(0.0f, 0.0f, 0.0f);
  snapshot_view_params();

  std::size_t stadium_bytes = 0;
  for (const auto& p : stadium) stadium_bytes += p.size();
  auto frame = [&](bool with_figures) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
    dev->BeginScene();
    begin_model_frame();
    fx_task_update();
    fx_task_a();
    if (with_figures) {
      for (int i = 0; i < kFigures; ++i) {
        const float side = i < 11 ? 1.0f : -1.0f;
        const float* p = kPlaces[i % 11];
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, -kRenderScale * side * p[0], 0.0f, kRenderScale * side * p[1]);
        draw_model(figure, &figures[static_cast<std::size_t>(i)], world);
      }
    }
    fx_task_b();
    fx_task_c();
    end_model_frame();
    dev->EndScene();
    if (std::getenv("KV_BENCH_PRESENT")) dev->Present(nullptr, nullptr, nullptr, nullptr);
  };
  const Timing bare = measure(dev, [&] { frame(false); });
  const Timing full = measure(dev, [&] { frame(true); });

  // The rainy night: the same camera, the effect pictures added.
  fx_reset();
  look.night = true;
  look.weather = 1;
  const auto night_parts = writers::write_stadium_parts(look);
  std::vector<std::vector<std::uint8_t>> night(night_parts.begin(), night_parts.end());
  for (int i = 0; i < kStadiumFileParts; ++i)
    spans[i] = {night[static_cast<std::size_t>(i)].data(), static_cast<std::uint32_t>(night[static_cast<std::size_t>(i)].size())};
  const std::vector<std::uint8_t> effects = writers::write_effect_resources();
  if (fx_set_resources(spans) || fx_set_effect_resources({effects.data(), static_cast<std::uint32_t>(effects.size())})) {
    std::fprintf(stderr, "rainy night stadium refused\n");
    return 1;
  }
  g_stadium_select.weather = 1;
  g_stadium_select.light = 1;
  fx_set_plume_allowed(1);
  fx_setup();
  fx_load_screen_models();
  fx_match_setup();
  fx_goal_defaults();
  smoke_set_ignition(1, 1);
  fx_set_param1(1);
  fx_set_param0(1);
  const Timing rainy = measure(dev, [&] { frame(true); });
  // And everything a show puts up besides: the crowd's flags, scarves and
  // banners, fireworks, paper and streamers.
  constexpr std::uint32_t kShowCrowd = kFxCrowdFlags | kFxScarves | kFxBanners | kFxFireworks | kFxPaper | kFxStreamers;
  fx_start(kShowCrowd);
  fx_enable(kShowCrowd);
  crowd_flags_set_pattern(0);
  crowd_scarves_set_pattern(0);
  const Timing crowded = measure(dev, [&] { frame(true); });
  std::printf("stadium: %zu bytes in its parts\n", stadium_bytes);
  std::printf("stadium alone: %.1f frames/s, %.2f ms a frame (process CPU %.2f ms)\n", bare.fps, 1000.0 / bare.fps,
              bare.cpu_ms);
  std::printf("stadium and %d figures: %.1f frames/s, %.2f ms a frame (process CPU %.2f ms)\n", kFigures, full.fps,
              1000.0 / full.fps, full.cpu_ms);
  std::printf("night with rain, glows, smoke and %d figures: %.1f frames/s, %.2f ms a frame (process CPU %.2f ms)\n",
              kFigures, rainy.fps, 1000.0 / rainy.fps, rainy.cpu_ms);
  std::printf("and the show's flags, scarves, banners, fireworks, paper and streamers: %.1f frames/s, %.2f ms a frame "
              "(process CPU %.2f ms)\n",
              crowded.fps, 1000.0 / crowded.fps, crowded.cpu_ms);
  figures.clear();
  fx_reset();
  renderer_term();
  TexTerm();
  g_graphics.device = nullptr;
  dev->Release();
  d3d->Release();
  return 0;
}
