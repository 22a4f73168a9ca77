// Pixel-probe tests of the Direct3D 8 stand-in: draw into known regions,
// read the pixels back, compare with a tolerance.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "support/gfx_window.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/d3dx8_texture.h"

using namespace plat;
using testsupport::colour_near;

namespace {

struct TlVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr std::uint32_t kTlFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dev = testsupport::gfx_device();
    ASSERT_NE(dev, nullptr);
    dev->SetVertexShader(kTlFvf);
    dev->SetRenderState(D3DRS_LIGHTING, 0);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
  }

  // The baseline every test leaves, whether its assertions held or not: no
  // texture, stream or index buffer bound and every resource the test made
  // released, so the next test's device reset cannot fail on a leftover
  // default-pool resource and no binding leaks into it.
  void TearDown() override {
    if (!dev) return;
    for (std::uint32_t s = 0; s < 4; ++s) dev->SetTexture(s, nullptr);
    dev->SetStreamSource(0, nullptr, 0);
    dev->SetIndices(nullptr, 0);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)();
    owned.clear();
  }

  // Releases r in TearDown (nothing for nullptr).
  template <class T>
  T* own(T* r) {
    if (r) owned.push_back([r] { r->Release(); });
    return r;
  }

  // A quad covering pixels [x0, x1) x [y0, y1) with Direct3D pixel centres.
  void quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f) {
    TlVertex v[4] = {{x0, y0, z, 1, c, 0, 0}, {x1, y0, z, 1, c, 1, 0}, {x0, y1, z, 1, c, 0, 1}, {x1, y1, z, 1, c, 1, 1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
  }

  std::uint32_t pixel(int x, int y, Direct3DSurface8* s = nullptr) {
    std::uint32_t p = 0;
    EXPECT_TRUE(dev->read_pixels(s, x, y, 1, 1, &p));
    return p;
  }

  Direct3DDevice8* dev = nullptr;
  std::vector<std::function<void()>> owned;
};

TEST_F(DeviceTest, ClearFillsTheViewportOnly) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff102030u, 1.0f, 0);
  EXPECT_EQ(pixel(0, 0), 0xff102030u);
  D3DVIEWPORT8 vp{100, 50, 20, 10, 0.0f, 1.0f};
  ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000u, 1.0f, 0);
  EXPECT_EQ(pixel(100, 50), 0xffff0000u);
  EXPECT_EQ(pixel(119, 59), 0xffff0000u);
  EXPECT_EQ(pixel(99, 50), 0xff102030u);
  EXPECT_EQ(pixel(120, 59), 0xff102030u);
  EXPECT_EQ(pixel(100, 60), 0xff102030u);
  D3DRECT r{0, 0, 640, 480};
  dev->Clear(1, &r, D3DCLEAR_TARGET, 0xff00ff00u, 1.0f, 0);  // clipped to the viewport
  EXPECT_EQ(pixel(0, 0), 0xff102030u);
  EXPECT_EQ(pixel(105, 55), 0xff00ff00u);
}

TEST_F(DeviceTest, PretransformedQuadCoversExactPixelsTopRowFirst) {
  quad(10, 20, 30, 25, 0xffff8000u);
  EXPECT_EQ(pixel(10, 20), 0xffff8000u);
  EXPECT_EQ(pixel(29, 24), 0xffff8000u);
  EXPECT_EQ(pixel(9, 20), 0xff000000u);
  EXPECT_EQ(pixel(30, 20), 0xff000000u);
  EXPECT_EQ(pixel(10, 19), 0xff000000u);
  EXPECT_EQ(pixel(10, 25), 0xff000000u);
}

TEST_F(DeviceTest, TexelsMapToPixelsWithTheHalfPixelOffset) {
  Direct3DTexture8* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  own(tex);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
          0xff000000u | static_cast<std::uint32_t>(x * 60) << 16 | static_cast<std::uint32_t>(y * 60);
  tex->UnlockRect(0);
  D3DSURFACE_DESC d;
  ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
  EXPECT_EQ(d.Width, 4u);
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  quad(99.5f, 99.5f, 103.5f, 103.5f, 0xffffffffu);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_TRUE(colour_near(pixel(100 + x, 100 + y), 0xff000000u | static_cast<std::uint32_t>(x * 60) << 16 |
                                                           static_cast<std::uint32_t>(y * 60)))
          << x << "," << y << " " << std::hex << pixel(100 + x, 100 + y);
}

TEST_F(DeviceTest, StageOperationsMatchTheirFormulas) {
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff808080u);
  struct Case {
    std::uint32_t op, arg1, arg2, arg0;
    D3DCOLOR diffuse, expect;
  } cases[] = {
      {D3DTOP_MODULATE2X, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0, 0xff204060u, 0xff204060u},
      {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0, 0xff204060u, 0xff102030u},
      {D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0, 0xff204060u, 0xffa0c0e0u},
      {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR | D3DTA_COMPLEMENT, 0, 0xff204060u, 0xff7f7f7fu},
      {D3DTOP_BLENDFACTORALPHA, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0, 0xff204060u, 0xff204060u},
      {D3DTOP_MULTIPLYADD, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_TFACTOR, 0xff204060u, 0xff90a0b0u},
  };
  int x = 0;
  for (const Case& c : cases) {
    dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    dev->SetTextureStageState(0, D3DTSS_COLORARG0, c.arg0);
    quad(static_cast<float>(x), 0, static_cast<float>(x + 4), 4, c.diffuse);
    EXPECT_TRUE(colour_near(pixel(x + 1, 1), c.expect, 3)) << c.op << " " << std::hex << pixel(x + 1, 1);
    x += 8;
  }
}

TEST_F(DeviceTest, AlphaTestBlendAndDepthFollowTheirStates) {
  // Alpha test NOTEQUAL 0 drops alpha-0 pixels.
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  dev->SetRenderState(D3DRS_ALPHAREF, 0);
  quad(0, 0, 4, 4, 0x00ffffffu);
  EXPECT_EQ(pixel(1, 1), 0xff000000u);
  quad(0, 0, 4, 4, 0x01ffffffu);
  EXPECT_EQ(pixel(1, 1), 0xffffffffu);
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  // Source alpha blending.
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  quad(10, 0, 14, 4, 0x80ff0000u);
  EXPECT_TRUE(colour_near(pixel(11, 1), 0xff800000u));
  // Additive.
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  quad(10, 0, 14, 4, 0x8000ff00u);
  EXPECT_TRUE(colour_near(pixel(11, 1), 0xff808000u));
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  // Depth LESSEQUAL: a farther quad stays hidden, a nearer one wins.
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  quad(20, 0, 24, 4, 0xff0000ffu, 0.5f);
  quad(20, 0, 24, 4, 0xffff0000u, 0.7f);
  EXPECT_EQ(pixel(21, 1), 0xff0000ffu);
  quad(20, 0, 24, 4, 0xff00ff00u, 0.2f);
  EXPECT_EQ(pixel(21, 1), 0xff00ff00u);
  // Without depth writes the nearer quad draws but leaves the depth.
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  quad(20, 0, 24, 4, 0xffffffffu, 0.1f);
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  quad(20, 0, 24, 4, 0xff123456u, 0.15f);
  EXPECT_EQ(pixel(21, 1), 0xff123456u);
}

TEST_F(DeviceTest, CullModesFollowDirect3DWinding) {
  // Clockwise on screen (y down): (0,0) (4,0) (0,4).
  TlVertex cw[3] = {{40, 0, 0.5f, 1, 0xffffffffu, 0, 0}, {44, 0, 0.5f, 1, 0xffffffffu, 0, 0},
                    {40, 4, 0.5f, 1, 0xffffffffu, 0, 0}};
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(TlVertex));
  EXPECT_EQ(pixel(41, 1), 0xffffffffu);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(TlVertex));
  EXPECT_EQ(pixel(41, 1), 0xff000000u);
}

TEST_F(DeviceTest, TransformedGeometryUsesRowVectorMatricesAndDepthZeroToOne) {
  struct V {
    float x, y, z;
    D3DCOLOR c;
  };
  dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  D3DXMATRIX world, view, proj;
  D3DXMatrixTranslation(&world, 1.0f, 0.0f, 0.0f);
  D3DXVECTOR3 eye{0, 0, -5}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2, 640.0f / 480.0f, 1.0f, 100.0f);
  dev->SetTransform(D3DTS_WORLD, &world);
  dev->SetTransform(D3DTS_VIEW, &view);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
  // A small square around the origin, moved right by the world matrix.
  V v[4] = {{-0.2f, 0.2f, 0, 0xff00ff00u}, {0.2f, 0.2f, 0, 0xff00ff00u}, {-0.2f, -0.2f, 0, 0xff00ff00u},
            {0.2f, -0.2f, 0, 0xff00ff00u}};
  dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V));
  // x = 1 at distance 5 with a 90 degree fov: 320 + 320 * (1/5) / (4/3) = 368.
  EXPECT_EQ(pixel(368, 240), 0xff00ff00u);
  EXPECT_EQ(pixel(320, 240), 0xff000000u);
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  dev->SetTransform(D3DTS_WORLD, &id);
  dev->SetTransform(D3DTS_VIEW, &id);
  dev->SetTransform(D3DTS_PROJECTION, &id);
  dev->SetVertexShader(kTlFvf);
  // Depth 0..1: z = 0.95 in clip space still passes a depth test against 1.0.
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  quad(0, 100, 4, 104, 0xffff0000u, 0.95f);
  EXPECT_EQ(pixel(1, 101), 0xffff0000u);
  quad(0, 100, 4, 104, 0xff0000ffu, 0.96f);
  EXPECT_EQ(pixel(1, 101), 0xffff0000u);
}

TEST_F(DeviceTest, BuffersDrawListsStripsAndFansWithBaseVertex) {
  Direct3DVertexBuffer8* vb = nullptr;
  Direct3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(64 * sizeof(TlVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                    D3DPOOL_DEFAULT, &vb), D3D_OK);
  own(vb);
  ASSERT_EQ(dev->CreateIndexBuffer(64 * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                   &ib), D3D_OK);
  own(ib);
  std::uint8_t* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 8 * sizeof(TlVertex), &p, D3DLOCK_DISCARD), D3D_OK);
  TlVertex a[4] = {{0, 200, 0.5f, 1, 0xffff0000u, 0, 0}, {8, 200, 0.5f, 1, 0xffff0000u, 0, 0},
                   {0, 208, 0.5f, 1, 0xffff0000u, 0, 0}, {8, 208, 0.5f, 1, 0xffff0000u, 0, 0}};
  std::memcpy(p, a, sizeof a);
  vb->Unlock();
  // Appended without disturbing the first range.
  ASSERT_EQ(vb->Lock(4 * sizeof(TlVertex), 4 * sizeof(TlVertex), &p, D3DLOCK_NOOVERWRITE), D3D_OK);
  TlVertex b[4] = {{20, 200, 0.5f, 1, 0xff00ff00u, 0, 0}, {28, 200, 0.5f, 1, 0xff00ff00u, 0, 0},
                   {28, 208, 0.5f, 1, 0xff00ff00u, 0, 0}, {20, 208, 0.5f, 1, 0xff00ff00u, 0, 0}};
  std::memcpy(p, b, sizeof b);
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
  const std::uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  dev->SetStreamSource(0, vb, sizeof(TlVertex));
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(pixel(4, 204), 0xffff0000u);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 4, 2), D3D_OK);
  EXPECT_EQ(pixel(24, 204), 0xff00ff00u);
  // Indexed with base vertex 4: the same list indices draw the second quad's
  // vertices (a fan's vertex order makes a list of one triangle here).
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
  dev->SetIndices(ib, 4);
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3D_OK);
  EXPECT_EQ(pixel(22, 201), 0xff00ff00u);
  EXPECT_EQ(pixel(4, 204), 0xff000000u);
  // A draw past the end of the buffer is refused.
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 60, 2), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, RenderTargetTextureIsDrawnThenSampledUpright) {
  Direct3DTexture8* rt = nullptr;
  ASSERT_EQ(dev->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  own(rt);
  Direct3DSurface8* level = nullptr;
  Direct3DSurface8* back = nullptr;
  Direct3DSurface8* depth = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &level), D3D_OK);
  own(level);
  dev->GetRenderTarget(&back);
  own(back);
  dev->GetDepthStencilSurface(&depth);
  own(depth);
  ASSERT_EQ(dev->SetRenderTarget(level, nullptr), D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ffu, 1.0f, 0);
  quad(0, 0, 64, 8, 0xffff0000u);  // top band red
  EXPECT_EQ(pixel(5, 2, level), 0xffff0000u);
  EXPECT_EQ(pixel(5, 20, level), 0xff0000ffu);
  ASSERT_EQ(dev->SetRenderTarget(back, depth), D3D_OK);
  dev->SetTexture(0, rt);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  quad(299.5f, 299.5f, 363.5f, 331.5f, 0xffffffffu);
  EXPECT_EQ(pixel(305, 302), 0xffff0000u);
  EXPECT_EQ(pixel(305, 320), 0xff0000ffu);
  // CopyRects from the target into a system-memory surface keeps rows.
  Direct3DSurface8* sys = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(64, 32, D3DFMT_A8R8G8B8, &sys), D3D_OK);
  own(sys);
  ASSERT_EQ(dev->CopyRects(level, nullptr, 0, sys, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<std::uint32_t*>(lr.pBits)[0], 0xffff0000u);
  EXPECT_EQ(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + 20 * lr.Pitch)[0], 0xff0000ffu);
  sys->UnlockRect();
}

TEST_F(DeviceTest, ProgramsAreCachedByStateAndUnchangedStatesAreDropped) {
  quad(0, 0, 4, 4, 0xffffffffu);
  std::uint32_t programs = dev->program_count();
  std::uint64_t changes = dev->state_change_count();
  for (int i = 0; i < 10; ++i) {
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    quad(0, 0, 4, 4, 0xffffffffu);
  }
  EXPECT_EQ(dev->program_count(), programs);
  EXPECT_EQ(dev->state_change_count(), changes);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  quad(0, 0, 4, 4, 0xffffffffu);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  quad(0, 0, 4, 4, 0xffffffffu);
  EXPECT_LE(dev->program_count(), programs + 1);
}

TEST_F(DeviceTest, LostDeviceRefusesResetUntilDefaultPoolIsReleased) {
  Direct3DTexture8* managed = nullptr;
  ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  own(managed);
  // Released by the test itself (the reset waits for it); nothing between
  // here and that release can end the test early.
  Direct3DTexture8* rt = nullptr;
  EXPECT_EQ(dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
  dev->force_device_lost();
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS pp;
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.hDeviceWindow = testsupport::gfx_window();
  pp.Windowed = 1;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  EXPECT_EQ(dev->default_pool_count(), 1u);
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  if (rt) rt->Release();
  EXPECT_EQ(dev->Reset(&pp), D3D_OK);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, CapsAndFormatsReportWhatTheGameTestsFor) {
  D3DCAPS8 caps;
  dev->GetDeviceCaps(&caps);
  EXPECT_GE(caps.MaxSimultaneousTextures, 3u);
  EXPECT_GE(caps.VertexShaderVersion, d3d_vs_version(1, 1));
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_MODULATE2X);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_BLENDFACTORALPHA);
  EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
  Direct3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_GT(d3d->GetAdapterModeCount(0), 0u);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                   D3DFMT_A8R8G8B8), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   D3DFMT_D24S8), D3D_OK);
  EXPECT_NE(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 1), D3D_OK);
  EXPECT_NE(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, 1), D3D_OK);
  d3d->Release();
}

TEST_F(DeviceTest, SixteenBitAndLuminanceTexturesSampleTheirChannels) {
  struct Case {
    D3DFORMAT format;
    std::uint16_t texel16;
    std::uint8_t texel8;
    D3DCOLOR expect;
  } cases[] = {
      {D3DFMT_R5G6B5, 0xf800, 0, 0xffff0000u},
      {D3DFMT_A1R5G5B5, 0x83e0, 0, 0xff00ff00u},
      {D3DFMT_A4R4G4B4, 0xf00f, 0, 0xff0000ffu},
      {D3DFMT_L8, 0, 0x80, 0xff808080u},
  };
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  int x = 0;
  for (const Case& c : cases) {
    Direct3DTexture8* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK);
    own(t);
    D3DLOCKED_RECT lr;
    t->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 2; ++y)
      for (int i = 0; i < 2; ++i) {
        auto* row = static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch;
        if (c.format == D3DFMT_L8)
          row[i] = c.texel8;
        else
          reinterpret_cast<std::uint16_t*>(row)[i] = c.texel16;
      }
    t->UnlockRect(0);
    dev->SetTexture(0, t);
    quad(static_cast<float>(x), 300, static_cast<float>(x + 4), 304, 0xffffffffu);
    EXPECT_TRUE(colour_near(pixel(x + 1, 301), c.expect, 3)) << c.format << std::hex << " " << pixel(x + 1, 301);
    x += 8;
  }
}

TEST_F(DeviceTest, Dxt1BlocksDecodeWhenCompressionIsReported) {
  Direct3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  bool available = SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1));
  d3d->Release();
  Direct3DTexture8* t = nullptr;
  HRESULT hr = dev->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t);
  own(t);
  if (!available) {
    EXPECT_EQ(hr, D3DERR_INVALIDCALL);
    GTEST_SKIP() << "no S3TC support in this GL";
  }
  ASSERT_EQ(hr, D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(lr.Pitch, 8);
  const std::uint8_t block[8] = {0x00, 0xf8, 0x00, 0x00, 0, 0, 0, 0};  // colour 0 red, every index 0
  std::memcpy(lr.pBits, block, sizeof block);
  t->UnlockRect(0);
  dev->SetTexture(0, t);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  quad(0, 0, 4, 4, 0xffffffffu);
  EXPECT_TRUE(colour_near(pixel(1, 1), 0xffff0000u));
}

// Each uniform group reaches the program that draws, also when it changed
// while another program was current.
TEST_F(DeviceTest, UniformGroupsFollowTheirStateAcrossProgramSwitches) {
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffff0000u);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  quad(0, 0, 4, 4, 0xff00ff00u);
  EXPECT_EQ(pixel(1, 1), 0xffff0000u);
  // A second program (the diffuse colour), during which the factor changes.
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  quad(8, 0, 12, 4, 0xff00ff00u);
  EXPECT_EQ(pixel(9, 1), 0xff00ff00u);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff0000ffu);
  quad(16, 0, 20, 4, 0xff00ff00u);
  // Back to the first program: it draws with the new factor.
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  quad(24, 0, 28, 4, 0xff00ff00u);
  EXPECT_EQ(pixel(25, 1), 0xff0000ffu);
  // The same value set again changes nothing and sends nothing.
  const std::uint64_t changes = dev->state_change_count();
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff0000ffu);
  quad(32, 0, 36, 4, 0xff00ff00u);
  EXPECT_EQ(pixel(33, 1), 0xff0000ffu);
  EXPECT_EQ(dev->state_change_count(), changes);
}

// The per-object pattern: every draw changes the world matrix and the
// texture; each quad lands where its own matrix puts it, in its own texture.
TEST_F(DeviceTest, WorldMatrixAndTextureChangedPerDraw) {
  struct V {
    float x, y, z;
    D3DCOLOR c;
    float u, v;
  };
  Direct3DTexture8* tex[2] = {};
  const D3DCOLOR colours[2] = {0xffff0000u, 0xff0000ffu};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex[i]), D3D_OK);
    own(tex[i]);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex[i]->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = colours[i];
    tex[i]->UnlockRect(0);
  }
  dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // View and projection identity: world x and y are clip coordinates.
  const V v[4] = {{-0.05f, 0.05f, 0.5f, 0xffffffffu, 0, 0},
                  {0.05f, 0.05f, 0.5f, 0xffffffffu, 1, 0},
                  {-0.05f, -0.05f, 0.5f, 0xffffffffu, 0, 1},
                  {0.05f, -0.05f, 0.5f, 0xffffffffu, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, -0.75f + 0.3f * static_cast<float>(i), 0.0f, 0.0f);
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->SetTexture(0, tex[i & 1]);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V));
  }
  for (int i = 0; i < 6; ++i) {
    // Clip x -> pixel: 320 + 320 x.
    const int px = 320 + static_cast<int>(320.0f * (-0.75f + 0.3f * static_cast<float>(i)));
    EXPECT_EQ(pixel(px, 240), colours[i & 1]) << "quad " << i;
  }
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  dev->SetTransform(D3DTS_WORLD, &id);
}

// Sampler state belongs to the stage: a texture change keeps it, a filter
// change reaches GL even when the texture changes at the same time.
TEST_F(DeviceTest, SamplerStateFollowsTheStageAcrossTextureChanges) {
  Direct3DTexture8* tex[2] = {};
  for (auto& t : tex) {
    ASSERT_EQ(dev->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    own(t);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    static_cast<std::uint32_t*>(lr.pBits)[0] = 0xff000000u;
    static_cast<std::uint32_t*>(lr.pBits)[1] = 0xffffffffu;
    t->UnlockRect(0);
  }
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  // Two texels over 16 pixels: pixel 6 is black when point-sampled, a grey
  // between the two when filtered.
  auto grey_at_6 = [&](int row, Direct3DTexture8* t) {
    dev->SetTexture(0, t);
    quad(0, static_cast<float>(row), 16, static_cast<float>(row + 2), 0xffffffffu);
    return static_cast<int>(pixel(6, row) & 0xff);
  };
  EXPECT_EQ(grey_at_6(40, tex[0]), 0);
  dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  const int filtered = grey_at_6(44, tex[1]);
  EXPECT_GT(filtered, 0x20);
  EXPECT_LT(filtered, 0xe0);
  EXPECT_EQ(grey_at_6(48, tex[0]), filtered);  // the texture changed, the filter stayed
  dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  EXPECT_EQ(grey_at_6(52, tex[1]), 0);
}

// A byte pattern that differs per level, row and byte (the unused bits of
// the X formats included, which the device must keep as written).
std::uint8_t pattern(std::uint32_t level, std::uint32_t row, std::uint32_t byte, std::uint32_t salt) {
  return static_cast<std::uint8_t>(level * 53 + row * 29 + byte * 7 + salt * 101 + 1);
}

// Resource contents across locks: whatever holds them between locks (a
// system-memory copy, the GL object), a lock after a write reads back the
// same bytes, and what is drawn is what was written.
class ResourceContentsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Copies left by earlier tests go at this Present.
    present();
    base_copy_bytes = d3d8_texture_copy_bytes();
  }

  void present() { ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); }
  std::uint64_t copy_bytes() const { return d3d8_texture_copy_bytes() - base_copy_bytes; }

  // Rows of a level as the lock shows them (block rows for DXT).
  static std::uint32_t rows_of(Direct3DTexture8* t, std::uint32_t level) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(level, &d);
    return d.Format == D3DFMT_DXT1 ? (d.Height + 3) / 4 : d.Height;
  }

  // Fills every level with the pattern through a whole-level lock.
  static void fill(Direct3DTexture8* t, std::uint32_t salt) {
    for (std::uint32_t level = 0; level < t->GetLevelCount(); ++level) {
      D3DLOCKED_RECT lr;
      ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
      auto* bits = static_cast<std::uint8_t*>(lr.pBits);
      for (std::uint32_t y = 0; y < rows_of(t, level); ++y)
        for (std::int32_t b = 0; b < lr.Pitch; ++b) bits[y * lr.Pitch + b] = pattern(level, y, b, salt);
      ASSERT_EQ(t->UnlockRect(level), D3D_OK);
    }
  }

  // Whether every level reads back the pattern (read-only lock).
  static bool holds(Direct3DTexture8* t, std::uint32_t salt) {
    for (std::uint32_t level = 0; level < t->GetLevelCount(); ++level) {
      D3DLOCKED_RECT lr;
      if (t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return false;
      const auto* bits = static_cast<const std::uint8_t*>(lr.pBits);
      bool same = true;
      for (std::uint32_t y = 0; y < rows_of(t, level); ++y)
        for (std::int32_t b = 0; b < lr.Pitch; ++b) same = same && bits[y * lr.Pitch + b] == pattern(level, y, b, salt);
      t->UnlockRect(level);
      if (!same) return false;
    }
    return true;
  }

  // Every texel of a 4x4 level 0 set to one colour.
  static void fill_level(Direct3DTexture8* t, std::uint32_t colour) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = colour;
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  }

  // The colour drawn at pixel (tx, ty) by a point-sampled 4x4 quad of the
  // texture's level 0 at the top left corner, each pixel centre on its
  // texel's centre.
  std::uint32_t drawn(Direct3DTexture8* t, int tx, int ty) {
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTexture(0, t);
    quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xffffffffu);
    return pixel(tx, ty);
  }

  std::uint64_t base_copy_bytes = 0;
};

// Every texture format in GL: the copies of the levels go at the Present
// after their lock, the next lock reads the written bytes back from GL, and
// the level read back keeps its copy from then on.
TEST_F(ResourceContentsTest, TextureLevelsReadBackWhatWasWrittenOnceTheirCopiesGo) {
  Direct3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  const bool dxt = SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1));
  d3d->Release();
  std::vector<D3DFORMAT> formats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                                    D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_L8,
                                    D3DFMT_A8,       D3DFMT_A8L8};
  if (dxt) formats.push_back(D3DFMT_DXT1);
  for (D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
    for (D3DFORMAT format : formats) {
      SCOPED_TRACE(::testing::Message() << "format " << format << " pool " << pool);
      Direct3DTexture8* t = nullptr;
      ASSERT_EQ(dev->CreateTexture(16, 8, 3, 0, format, pool, &t), D3D_OK);
      EXPECT_EQ(copy_bytes(), 0u) << "a texture in GL starts without a copy";
      fill(t, 1);
      EXPECT_GT(copy_bytes(), 0u);
      EXPECT_TRUE(holds(t, 1)) << "read in the frame it was written";
      present();
      EXPECT_EQ(copy_bytes(), 0u) << "the copies go at the Present";
      EXPECT_TRUE(holds(t, 1)) << "read back from GL";
      present();
      EXPECT_GT(copy_bytes(), 0u) << "levels read back keep their copies";
      fill(t, 2);
      present();
      EXPECT_TRUE(holds(t, 2));
      t->Release();
      EXPECT_EQ(copy_bytes(), 0u) << "a released texture leaves no copy";
    }
  }
}

// A level never written reads as zeros without a copy left behind; a part
// written through a rectangle after the copy went keeps the rest of the
// level, in the bytes read back and in what is drawn.
TEST_F(ResourceContentsTest, RectangleLocksKeepTheRestOfTheLevel) {
  Direct3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x], 0u);
  t->UnlockRect(0);
  present();
  EXPECT_EQ(copy_bytes(), 0u);
  fill_level(t, 0xff0000ffu);
  present();
  EXPECT_EQ(copy_bytes(), 0u);
  // The texel at (2, 1) turns red; the level is still held in GL only.
  const RECT r{2, 1, 3, 2};
  ASSERT_EQ(t->LockRect(0, &lr, &r, 0), D3D_OK);
  *static_cast<std::uint32_t*>(lr.pBits) = 0xffff0000u;
  t->UnlockRect(0);
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x],
                x == 2 && y == 1 ? 0xffff0000u : 0xff0000ffu)
          << x << "," << y;
  t->UnlockRect(0);
  EXPECT_EQ(drawn(t, 2, 1), 0xffff0000u);
  EXPECT_EQ(drawn(t, 1, 1), 0xff0000ffu);
  t->Release();
}

// A lock held across a Present keeps its copy; the unlock still uploads it.
TEST_F(ResourceContentsTest, LevelLockedAcrossAPresentKeepsItsCopy) {
  Direct3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  present();
  for (int i = 0; i < 4; ++i) static_cast<std::uint32_t*>(lr.pBits)[3 * lr.Pitch / 4 + i] = 0xff00ff00u;
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  EXPECT_EQ(drawn(t, 3, 3), 0xff00ff00u);
  present();
  EXPECT_EQ(copy_bytes(), 0u);
  t->Release();
}

// The loaders' pattern: level 0 written, the chain filtered from it in the
// same frame, then everything read back from GL after the copies went.
TEST_F(ResourceContentsTest, MipChainFilteredFromItsTopLevelReadsBackAfterThePresent) {
  Direct3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
          x < 2 ? 0xff000000u : 0xff0000ffu;
  t->UnlockRect(0);
  ASSERT_EQ(D3DXFilterTexture(t, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  present();
  EXPECT_EQ(copy_bytes(), 0u);
  ASSERT_EQ(t->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const std::uint32_t*>(lr.pBits)[0], 0xff000000u);
  EXPECT_EQ(static_cast<const std::uint32_t*>(lr.pBits)[1], 0xff0000ffu);
  t->UnlockRect(1);
  ASSERT_EQ(t->LockRect(2, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const std::uint32_t*>(lr.pBits)[0], 0xff000080u);
  t->UnlockRect(2);
  t->Release();
}

// System-memory textures hold their contents themselves, across Presents;
// UpdateTexture puts them into a default-pool texture that reads them back.
TEST_F(ResourceContentsTest, SystemMemoryTexturesKeepTheirContentsAndUpdateOthers) {
  Direct3DTexture8* sys = nullptr;
  Direct3DTexture8* def = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys), D3D_OK);
  ASSERT_EQ(dev->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &def), D3D_OK);
  const std::uint64_t sys_bytes = (8 * 8 + 4 * 4) * 4;
  EXPECT_EQ(copy_bytes(), sys_bytes);
  fill(sys, 3);
  present();
  EXPECT_EQ(copy_bytes(), sys_bytes);
  EXPECT_TRUE(holds(sys, 3));
  ASSERT_EQ(dev->UpdateTexture(sys, def), D3D_OK);
  EXPECT_TRUE(holds(def, 3));
  // Into a level that holds a copy (locked earlier in the frame) as well.
  fill(sys, 4);
  ASSERT_EQ(dev->UpdateTexture(sys, def), D3D_OK);
  present();
  EXPECT_TRUE(holds(def, 4));
  def->Release();
  sys->Release();
}

// A lockable render target: its contents are read from GL for each lock,
// and what is written goes back into the target.
TEST_F(ResourceContentsTest, RenderTargetSurfaceLocksReadAndWriteItsPixels) {
  Direct3DSurface8* rt = nullptr;
  ASSERT_EQ(dev->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 1, &rt), D3D_OK);
  Direct3DSurface8* back = nullptr;
  Direct3DSurface8* depth = nullptr;
  dev->GetRenderTarget(&back);
  dev->GetDepthStencilSurface(&depth);
  ASSERT_EQ(dev->SetRenderTarget(rt, nullptr), D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff102030u, 1.0f, 0);
  ASSERT_EQ(dev->SetRenderTarget(back, depth), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(rt->LockRect(&lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(static_cast<const std::uint32_t*>(lr.pBits)[9], 0xff102030u);
  static_cast<std::uint32_t*>(lr.pBits)[9] = 0xffabcdefu;  // pixel (1, 1)
  ASSERT_EQ(rt->UnlockRect(), D3D_OK);
  std::uint32_t p = 0;
  ASSERT_TRUE(dev->read_pixels(rt, 1, 1, 1, 1, &p));
  EXPECT_EQ(p, 0xffabcdefu);
  ASSERT_EQ(rt->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const std::uint32_t*>(lr.pBits)[9], 0xffabcdefu);
  EXPECT_EQ(static_cast<const std::uint32_t*>(lr.pBits)[8], 0xff102030u);
  rt->UnlockRect();
  if (depth) depth->Release();
  back->Release();
  rt->Release();
}

}  // namespace
