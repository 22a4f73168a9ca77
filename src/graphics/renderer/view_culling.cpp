/*
 * Decides whether a model or display-list box can be skipped: 1 means wholly outside, 0 means
 * draw, which is also the answer for a missing, unknown or truncated volume. model_cull_test reads
 * the bounding record and picks the test. Its box and point cases store the matrix that cull_box
 * later reuses, so they must run before it; the sphere case leaves that matrix alone. Spheres need
 * build_side_planes to have run for the current screen values.
 */
#include "graphics/renderer/view_culling.h"

#include <cmath>
#include <cstring>

#include "graphics/data/mesh.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/render_camera.h"
#include "platform/byte_order.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using namespace plat;

ViewCulling g_view_culling;

namespace {

// Goes through an integer and memcpy, so the data needs no alignment.
float f32(const std::uint8_t* p) {
  std::uint32_t v = load_u32_le(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Outcode bits of one projected point: -x, +x, -y, +y, -z, +z.
int outcode(const D3DXMATRIX& m, float x, float y, float z) {
  float q[4];
  for (int j = 0; j < 4; ++j) q[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
  float inv = 1.0f / q[3];
  float px = q[0] * inv, py = q[1] * inv, pz = q[2] * inv;
  // Flipping the signs gives q / |w|, which keeps a point behind the eye on its own side: x = 4
  // with w = -2 divides to -2 and is turned back to 2, beyond +x.
  if (inv < 0.0f) {
    px = -px;
    py = -py;
    pz = -pz;
  }
  return (px <= -1.0f ? 1 : 0) | (px >= 1.0f ? 2 : 0) | (py <= -1.0f ? 4 : 0) | (py >= 1.0f ? 8 : 0) |
         (pz <= -1.0f ? 16 : 0) | (pz >= 1.0f ? 32 : 0);
}

#if defined(__SSE__)
// The same outcode with the four clip coordinates computed in one SSE
// register, in the same order of operations (so the results are equal).
int outcode_simd(const D3DXMATRIX& m, float x, float y, float z) {
  __m128 q = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(x), _mm_loadu_ps(m.m[0])),
                                              _mm_mul_ps(_mm_set1_ps(y), _mm_loadu_ps(m.m[1]))),
                                   _mm_mul_ps(_mm_set1_ps(z), _mm_loadu_ps(m.m[2]))),
                        _mm_loadu_ps(m.m[3]));
  float w[4];
  _mm_storeu_ps(w, q);
  float inv = 1.0f / w[3];
  __m128 p = _mm_mul_ps(q, _mm_set1_ps(inv));
  if (inv < 0.0f) p = _mm_sub_ps(_mm_setzero_ps(), p);
  int low = _mm_movemask_ps(_mm_cmple_ps(p, _mm_set1_ps(-1.0f)));
  int high = _mm_movemask_ps(_mm_cmpge_ps(p, _mm_set1_ps(1.0f)));
  // Interleaves the two masks into the bit order of outcode: beyond +y alone, high & 2 becomes 8.
  // The w lane is dropped, as after the division it holds about 1 and could count as beyond.
  return (low & 1) | ((high & 1) << 1) | ((low & 2) << 1) | ((high & 2) << 2) | ((low & 4) << 2) | ((high & 4) << 3);
}
#endif

// The variant of each test, chosen on its first use and kept for the run.
// Reset: never (per process).
using Outcode = int (*)(const D3DXMATRIX&, float, float, float);
Outcode g_box_variant = nullptr;
Outcode g_points_variant = nullptr;

Outcode choose_variant() {
#if defined(__SSE__)
  if (g_renderer_caps.fast_culling) return outcode_simd;
#endif
  return outcode;
}

}  // namespace

int box_outside_variant(const D3DXMATRIX& m, const float b[6], bool simd) {
  Outcode f = outcode;
#if defined(__SSE__)
  if (simd) f = outcode_simd;
#else
  (void)simd;
#endif
  int all = 63;
  // The bits of i pick each coordinate from one of two opposite corners; i = 5 takes b[3], b[1],
  // b[5]. A side survives the AND only if all eight corners are beyond it: codes 2 and 10 leave 2,
  // codes 1 and 2 leave 0.
  for (int i = 0; i < 8; ++i) all &= f(m, b[(i & 1) ? 3 : 0], b[(i & 2) ? 4 : 1], b[(i & 4) ? 5 : 2]);
  return all ? 1 : 0;
}

void reset_view_culling() {
  g_view_culling = ViewCulling{};
  D3DXMatrixIdentity(&g_view_culling.cull_matrix);
}

void build_side_planes() {
  float d = g_screen.projection_distance;
  float sw = static_cast<float>(g_screen.screen_width), sh = static_cast<float>(g_screen.screen_height);
  float lp = std::sqrt(sw / 2 * sw / 2 + d * d), lq = std::sqrt(sh / 2 * sh / 2 + d * d);
  float px = sw / 2 / lp, pz = d / lp, qy = sh / 2 / lq, qz = d / lq;
  // Unit normals of planes through the eye and the screen edges, so a dot product is a distance. A
  // width of 640 with d = 320 gives px = pz = 0.707.
  const float planes[4][3] = {{-pz, 0, px}, {pz, 0, px}, {0, qz, qy}, {0, -qz, qy}};
  std::memcpy(g_view_culling.side_planes, planes, sizeof planes);
}

int box_outside(const D3DXMATRIX& m, const float b[6]) {
  if (!g_box_variant) g_box_variant = choose_variant();
  return box_outside_variant(m, b, g_box_variant != outcode);
}

int sphere_outside(const float c[3], float r) {
  D3DXVECTOR3 in{c[0], c[1], c[2]};
  D3DXVECTOR4 v;
  D3DXVec3Transform(&v, &in, &view_matrix());
  // The centre is in world space, and the radius is compared unscaled, so the view matrix must
  // preserve lengths.
  if (v.z + r <= g_screen.near_clip || v.z - r >= g_screen.far_clip) return 1;
  for (const auto& n : g_view_culling.side_planes)
    if (n[0] * v.x + n[1] * v.y + n[2] * v.z <= -r) return 1;
  return 0;
}

int cull_box(const std::uint8_t* command) {
  float b[6];
  for (int i = 0; i < 6; ++i) b[i] = f32(command + 4 + 4 * i);
  return box_outside(g_view_culling.cull_matrix, b);
}

int model_cull_test(const MeshData& block, const D3DXMATRIX& node, const D3DXMATRIX& world) {
  std::uint32_t at = mesh_header_word(block, kMeshBounds);
  if (at == 0 || at >= block.size) return 0;
  const std::uint8_t* r = block.bytes + at;
  switch (r[0]) {
    case 0: {
      if (at + 28 > block.size) return 0;
      // The box skips the node matrix, unlike the sphere and point cases, so its corners must
      // already be relative to world.
      D3DXMatrixMultiply(&g_view_culling.cull_matrix, &world, &view_culling_projection());
      float b[6];
      for (int i = 0; i < 6; ++i) b[i] = f32(r + 4 + 4 * i);
      return box_outside(g_view_culling.cull_matrix, b);
    }
    case 1: {
      if (at + 20 > block.size) return 0;
      D3DXVECTOR3 c{f32(r + 4), f32(r + 8), f32(r + 12)};
      D3DXMATRIX nw;
      D3DXMatrixMultiply(&nw, &node, &world);
      D3DXVECTOR3 w;
      D3DXVec3TransformCoord(&w, &c, &nw);
      const float centre[3] = {w.x, w.y, w.z};
      return sphere_outside(centre, f32(r + 16));
    }
    case 3: {
      if (at + 8 > block.size) return 0;
      std::uint32_t n = load_u16_le(r + 4);
      if (at + 8 + 16ull * n > block.size) return 0;
      D3DXMATRIX nw;
      D3DXMatrixMultiply(&nw, &node, &world);
      D3DXMatrixMultiply(&g_view_culling.cull_matrix, &nw, &view_culling_projection());
      if (!g_points_variant) g_points_variant = choose_variant();
      // An empty point list leaves all six bits set and so counts as outside.
      int all = 63;
      for (std::uint32_t i = 0; i < n; ++i)
        all &= g_points_variant(g_view_culling.cull_matrix, f32(r + 8 + 16 * i), f32(r + 12 + 16 * i),
                                f32(r + 16 + 16 * i));
      return all ? 1 : 0;
    }
    default:
      return 0;
  }
}

int model_cull_test_root(const MeshData& block, RuntimeMesh* mesh, const D3DXMATRIX& world) {
  D3DXMATRIX* nodes = mesh_node_matrices(mesh);
  return model_cull_test(block, nodes[0], world);
}
