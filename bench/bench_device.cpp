// Frames per second of the Direct3D 8 stand-in at 640x480, headless: an
// empty frame, a frame of 1,000 textured pre-transformed quads drawn one
// DrawPrimitiveUP each, the same quads from a dynamic buffer, and 1,000
// transformed quads that each change the texture and the world matrix (the
// per-object pattern of model drawing). Each frame is presented and waited
// for.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench_device_setup.h"
#include "platform/d3d8.h"
#include "platform/win.h"

using namespace plat;

namespace {

// The field order follows D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, and sizeof(Vertex) is the
// stride passed to the draws, so fields and format must change together. With rhw present, x and y
// are already screen pixels and no matrix applies.
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR c;
  float u, v;
};
// Matches D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1: without rhw the position goes through the
// world, view and projection matrices.
struct ModelVertex {
  float x, y, z;
  D3DCOLOR c;
  float u, v;
};

// Sums the processor time of all threads, so over an interval it can exceed the wall clock.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames per second (wall clock) and the CPU time of the whole process per
// frame (all threads, the software rasteriser's among them), which a busy
// machine disturbs far less than the wall clock.
struct Rate {
  double fps;
  double cpu_ms;
};

// Runs 20 untimed frames, then times 300 with both clocks. For example, 300 frames in 1.5 s using
// 0.6 s of processor time give 200 fps and 2 ms per frame.
template <typename Frame>
Rate frame_rate(Direct3DDevice8* dev, Frame frame) {
  for (int i = 0; i < 20; ++i) frame();  // warm up (programs, buffers)
  // Waits out the warm-up frames so that their work doesn't fall inside the timed span; the second
  // finish() brings the last timed frames into it.
  dev->finish();
  const int frames = 300;
  auto t0 = std::chrono::steady_clock::now();
  const double c0 = process_cpu_seconds();
  for (int i = 0; i < frames; ++i) frame();
  dev->finish();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {frames / s, (process_cpu_seconds() - c0) * 1000.0 / frames};
}

}  // namespace

int main() {
  benchsupport::BenchDevice bench = benchsupport::create_bench_device("KvBench", 0);
  Direct3D8* d3d = bench.d3d;
  Direct3DDevice8* dev = bench.device;
  // A failed setup returns both pointers null, so this one check covers d3d too.
  if (!dev) return 1;

  Direct3DTexture8* tex = nullptr;
  dev->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  // Squares of 8x8 texels: x=8, y=0 gives bit 8 set and white, x=8, y=8 clears it and gives grey.
  // Rows are stepped by Pitch in bytes, as a locked row may be longer than 64 texels.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
          ((x ^ y) & 8) ? 0xffffffffu : 0xff404040u;
  tex->UnlockRect(0);

  auto empty = [&] {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000040u, 1.0f, 0);
    dev->BeginScene();
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
  };
  auto quads = [&] {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000040u, 1.0f, 0);
    dev->BeginScene();
    dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    dev->SetTexture(0, tex);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Render states stay on the device after the frame: ring_quads and per_draw set no blending
    // themselves and inherit this, so the order of the runs at the end matters.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (int i = 0; i < 1000; ++i) {
      // Scatters the quads but keeps them whole on screen: x + 32 is at most 631 of 640 and y + 32
      // at most 471 of 480.
      float x = static_cast<float>((i * 37) % 600), y = static_cast<float>((i * 53) % 440);
      Vertex v[4] = {{x, y, 0.5f, 1, 0xffffffffu, 0, 0},
                     {x + 32, y, 0.5f, 1, 0xffffffffu, 1, 0},
                     {x, y + 32, 0.5f, 1, 0xffffffffu, 0, 1},
                     {x + 32, y + 32, 0.5f, 1, 0xffffffffu, 1, 1}};
      dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
  };
  // The same quads appended to a 4096-vertex dynamic buffer with
  // no-overwrite locks (the immediate-mode ring pattern).
  Direct3DVertexBuffer8* ring = nullptr;
  dev->CreateVertexBuffer(4096 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &ring);
  // Starts as full, so that the first quad takes the discard branch. The value carries over from
  // frame to frame.
  std::uint32_t used = 4096;
  auto ring_quads = [&] {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000040u, 1.0f, 0);
    dev->BeginScene();
    dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    dev->SetTexture(0, tex);
    for (int i = 0; i < 1000; ++i) {
      float x = static_cast<float>((i * 37) % 600), y = static_cast<float>((i * 53) % 440);
      // No-overwrite promises to leave alone vertices that earlier draws may still be reading;
      // only a wrap to 0 discards the contents. The buffer holds 1024 quads, so the second frame
      // starts at vertex 4000, fits 24 quads and then wraps.
      std::uint32_t flags = D3DLOCK_NOOVERWRITE;
      if (used + 4 > 4096) {
        used = 0;
        flags = D3DLOCK_DISCARD;
      }
      std::uint8_t* p = nullptr;
      ring->Lock(used * sizeof(Vertex), 4 * sizeof(Vertex), &p, flags);
      auto* v = reinterpret_cast<Vertex*>(p);
      v[0] = {x, y, 0.5f, 1, 0xffffffffu, 0, 0};
      v[1] = {x + 32, y, 0.5f, 1, 0xffffffffu, 1, 0};
      v[2] = {x, y + 32, 0.5f, 1, 0xffffffffu, 0, 1};
      v[3] = {x + 32, y + 32, 0.5f, 1, 0xffffffffu, 1, 1};
      ring->Unlock();
      dev->SetStreamSource(0, ring, sizeof(Vertex));
      dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, used, 2);
      // Advanced only after the draw, which uses it as its start vertex.
      used += 4;
    }
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
  };
  // Two textures and a world matrix per draw, view and projection fixed.
  Direct3DTexture8* tex2 = nullptr;
  dev->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex2);
  tex2->LockRect(0, &lr, nullptr, 0);
  // Diagonal bands 16 texels wide: x + y = 15 is white, 16 is green.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
          ((x + y) & 16) ? 0xff20a020u : 0xffffffffu;
  tex2->UnlockRect(0);
  // Here y points up while v runs down the texture, so the lower corners get v = 1.
  const ModelVertex model[4] = {{-1, -1, 0, 0xffffffffu, 0, 1},
                                {-1, 1, 0, 0xffffffffu, 0, 0},
                                {1, -1, 0, 0xffffffffu, 1, 1},
                                {1, 1, 0, 0xffffffffu, 1, 0}};
  auto per_draw = [&] {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000040u, 1.0f, 0);
    dev->BeginScene();
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // The vertices carry no normals; with lighting off their diffuse colour is used directly.
    dev->SetRenderState(D3DRS_LIGHTING, 0);
    D3DMATRIX view = {}, projection = {};
    for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
    view.m[3][2] = 10.0f;  // the camera 10 units back
    projection.m[0][0] = projection.m[1][1] = 1.0f;
    projection.m[2][2] = 1.0f;
    // Copies view z into w for the perspective divide. A quad at world z 0 has view z 10, so its
    // depth is (10 - 0.1) / 10 = 0.99 and its x and y are divided by 10.
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -0.1f;
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &projection);
    for (int i = 0; i < 1000; ++i) {
      D3DMATRIX world = {};
      world.m[0][0] = world.m[1][1] = world.m[2][2] = 0.3f;
      world.m[3][0] = static_cast<float>((i * 37) % 100) / 10.0f - 5.0f;
      world.m[3][1] = static_cast<float>((i * 53) % 80) / 10.0f - 4.0f;
      // The matrix starts zeroed; without this 1, w would be 0 and the view's 10-unit translation
      // would be lost.
      world.m[3][3] = 1.0f;
      dev->SetTransform(D3DTS_WORLD, &world);
      // Odd and even draws alternate, so no two neighbouring draws share a texture, even across
      // frames (999 is odd, 0 even).
      dev->SetTexture(0, (i & 1) ? tex2 : tex);
      dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, model, sizeof(ModelVertex));
    }
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
  };
  const Rate r_empty = frame_rate(dev, empty);
  const Rate r_quads = frame_rate(dev, quads);
  const Rate r_ring = frame_rate(dev, ring_quads);
  const Rate r_per_draw = frame_rate(dev, per_draw);
  std::printf("empty frame: %.0f fps, %.2f ms CPU per frame\n", r_empty.fps, r_empty.cpu_ms);
  std::printf("1000 textured quads (DrawPrimitiveUP): %.0f fps, %.2f ms CPU per frame\n", r_quads.fps, r_quads.cpu_ms);
  std::printf("1000 textured quads (dynamic buffer, no-overwrite): %.0f fps, %.2f ms CPU per frame\n", r_ring.fps,
              r_ring.cpu_ms);
  std::printf("1000 quads, texture and world matrix changed per draw: %.0f fps, %.2f ms CPU per frame\n",
              r_per_draw.fps, r_per_draw.cpu_ms);
  // Read after all four runs, so the count covers every state combination they drew with.
  std::printf("fixed-function programs: %u\n", dev->program_count());
  // A Direct3D 8 device holds references to its bound stream and textures, so they are unbound
  // before their own references are released; the device goes before the Direct3D object that
  // created it.
  dev->SetStreamSource(0, nullptr, 0);
  ring->Release();
  dev->SetTexture(0, nullptr);
  tex2->Release();
  tex->Release();
  dev->Release();
  d3d->Release();
  return 0;
}
