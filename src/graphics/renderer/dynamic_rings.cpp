// Dynamic vertex and index rings.
//
// Each ring is a pair of 4096-element dynamic buffers. Requests are served
// from consecutive ranges of the current buffer with a no-overwrite lock, so
// the device may still draw from earlier ranges; a request that does not fit
// switches to the other buffer of the pair and starts again at element 0.
// A request larger than a whole buffer is refused (null) rather than let the
// lock run past the buffer's end.
#include "graphics/renderer/dynamic_rings.h"

#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"

using namespace plat;

DynamicRings g_rings;

namespace {
void on_lost(void*) { rings_release(); }
void on_restored(void*) { rings_create(); }
}  // namespace

void* vertex_ring_lock(std::uint32_t n) {
  DynamicRings& r = g_rings;
  if (!r.ready || n > kRingElements) return nullptr;
  Direct3DDevice8* dev = get_d3d_device();
  std::uint8_t* p = nullptr;
  if (kRingElements - r.vertex_used >= n) {
    if (FAILED(r.vertex[r.vertex_current]->Lock(r.vertex_used * kRingVertexStride, n * kRingVertexStride, &p,
                                                 D3DLOCK_NOOVERWRITE)))
      return nullptr;
    dev->SetStreamSource(0, r.vertex[r.vertex_current], kRingVertexStride);
  } else {
    r.vertex_current ^= 1;
    r.vertex_used = 0;
    dev->SetStreamSource(0, r.vertex[r.vertex_current], kRingVertexStride);
    if (FAILED(r.vertex[r.vertex_current]->Lock(0, n * kRingVertexStride, &p, 0))) return nullptr;
  }
  r.vertex_start = r.vertex_used;
  r.vertex_used += n;
  return p;
}

std::uint32_t vertex_ring_unlock() {
  if (g_rings.ready) g_rings.vertex[g_rings.vertex_current]->Unlock();
  return g_rings.vertex_start;
}

void* index_ring_lock(std::uint32_t n) {
  DynamicRings& r = g_rings;
  if (!r.ready || n > kRingElements) return nullptr;
  std::uint8_t* p = nullptr;
  if (kRingElements - r.index_used >= n) {
    if (FAILED(r.index[r.index_current]->Lock(r.index_used * 2, n * 2, &p, D3DLOCK_NOOVERWRITE))) return nullptr;
  } else {
    r.index_current ^= 1;
    r.index_used = 0;
    if (FAILED(r.index[r.index_current]->Lock(0, n * 2, &p, D3DLOCK_DISCARD))) return nullptr;
  }
  r.index_start = r.index_used;
  r.index_used += n;
  return p;
}

std::uint32_t index_ring_unlock() {
  if (g_rings.ready) g_rings.index[g_rings.index_current]->Unlock();
  return g_rings.index_start;
}

void index_ring_set(std::uint32_t base_vertex) {
  if (g_rings.ready) get_d3d_device()->SetIndices(g_rings.index[g_rings.index_current], base_vertex);
}

void rings_create() {
  Direct3DDevice8* dev = get_d3d_device();
  g_rings = DynamicRings{};
  if (!dev) return;
  for (int set = 0; set < 2; ++set) {
    if (FAILED(dev->CreateVertexBuffer(kRingElements * kRingVertexStride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                       D3DPOOL_DEFAULT, &g_rings.vertex[set])) ||
        FAILED(dev->CreateIndexBuffer(kRingElements * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_DEFAULT, &g_rings.index[set])))
      return;
  }
  g_rings.ready = true;
}

void rings_release() {
  Direct3DDevice8* dev = get_d3d_device();
  if (dev) {
    // The device must not keep the buffers alive through its bindings.
    dev->SetStreamSource(0, nullptr, 0);
    dev->SetIndices(nullptr, 0);
  }
  for (int set = 0; set < 2; ++set) {
    if (g_rings.vertex[set]) g_rings.vertex[set]->Release();
    if (g_rings.index[set]) g_rings.index[set]->Release();
  }
  g_rings = DynamicRings{};
}

void rings_init() {
  rings_create();
  on_device_lost(on_lost, nullptr);
  on_device_restored(on_restored, nullptr);
}

void rings_term() {
  rings_release();
  remove_device_lost(on_lost, nullptr);
  remove_device_restored(on_restored, nullptr);
}
