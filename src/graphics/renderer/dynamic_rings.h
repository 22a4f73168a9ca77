// Dynamic vertex and index rings for immediate-mode drawing.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

constexpr std::uint32_t kRingElements = 4096;
constexpr std::uint32_t kRingVertexStride = 24;

// Two buffers per ring; reset by rings_create (per device life).
struct DynamicRings {
  plat::Direct3DVertexBuffer8* vertex[2] = {nullptr, nullptr};
  plat::Direct3DIndexBuffer8* index[2] = {nullptr, nullptr};
  std::uint32_t vertex_current = 0, vertex_used = 0, vertex_start = 0;
  std::uint32_t index_current = 0, index_used = 0, index_start = 0;
  bool ready = false;
};
extern DynamicRings g_rings;

void* vertex_ring_lock(std::uint32_t n);
std::uint32_t vertex_ring_unlock();
void* index_ring_lock(std::uint32_t n);
std::uint32_t index_ring_unlock();
void index_ring_set(std::uint32_t base_vertex);
void rings_create();
void rings_release();
void rings_init();
void rings_term();
