// The model renderer started on a headless benchmark device: the device
// handed to the graphics layer, the memory areas, the texture registry and
// the renderer, with no lights yet.
#pragma once

#include <cstdint>

#include "bench_device_setup.h"
#include "core/memory_area.h"
#include "graphics/device/graphics_device.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/texture_registry.h"

namespace benchsupport {

// The benchmark device of the given window class with the renderer started
// on it; a null device on failure.
inline BenchDevice start_bench_renderer(const char* window_class) {
  BenchDevice bench = create_bench_device(window_class, plat::D3DCREATE_HARDWARE_VERTEXPROCESSING);
  plat::Direct3DDevice8* dev = bench.device;
  if (!dev) return bench;
  g_graphics.device = dev;
  dev->GetDeviceCaps(&g_graphics.caps);
  g_graphics.device_type = plat::D3DDEVTYPE_HAL;
  g_graphics.behavior_flags_set = true;
  g_graphics.behavior_flags = plat::D3DCREATE_HARDWARE_VERTEXPROCESSING;
  init_memory_areas();
  TexInit();
  renderer_init();
  reset_renderer_values();
  clear_lights();
  return bench;
}

}  // namespace benchsupport
