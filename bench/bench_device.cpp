// Frames per second of the Direct3D 8 stand-in at 640x480, headless: an
// empty frame, and a frame of 1,000 textured pre-transformed quads drawn one
// DrawPrimitiveUP each. Each frame is presented and waited for.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/d3d8.h"
#include "platform/win.h"

using namespace plat;

namespace {

LResult proc(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) { return def_window_proc(w, m, wp, lp); }

struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR c;
  float u, v;
};

template <typename Frame>
double frames_per_second(Direct3DDevice8* dev, Frame frame) {
  for (int i = 0; i < 20; ++i) frame();  // warm up (programs, buffers)
  dev->finish();
  const int frames = 300;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  dev->finish();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return frames / s;
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  register_window_class("KvBench", proc);
  WindowHandle window = create_window("KvBench", "bench", 0, 0, 640, 480);
  Direct3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!window || !d3d) return 1;
  D3DPRESENT_PARAMETERS pp;
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.hDeviceWindow = window;
  pp.Windowed = 1;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  Direct3DDevice8* dev = nullptr;
  if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &pp, &dev))) return 1;

  Direct3DTexture8* tex = nullptr;
  dev->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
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
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (int i = 0; i < 1000; ++i) {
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
  std::uint32_t used = 4096;
  auto ring_quads = [&] {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000040u, 1.0f, 0);
    dev->BeginScene();
    dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    dev->SetTexture(0, tex);
    for (int i = 0; i < 1000; ++i) {
      float x = static_cast<float>((i * 37) % 600), y = static_cast<float>((i * 53) % 440);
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
      used += 4;
    }
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
  };
  double fps_empty = frames_per_second(dev, empty);
  double fps_quads = frames_per_second(dev, quads);
  double fps_ring = frames_per_second(dev, ring_quads);
  std::printf("empty frame: %.0f fps\n1000 textured quads (DrawPrimitiveUP): %.0f fps\n"
              "1000 textured quads (dynamic buffer, no-overwrite): %.0f fps\nfixed-function programs: %u\n",
              fps_empty, fps_quads, fps_ring, dev->program_count());
  dev->SetStreamSource(0, nullptr, 0);
  ring->Release();
  dev->SetTexture(0, nullptr);
  tex->Release();
  dev->Release();
  d3d->Release();
  return 0;
}
