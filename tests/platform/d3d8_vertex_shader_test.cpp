// vs.1.1 programs through the assembler stand-in and the GLSL translation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "support/gfx_window.h"

using namespace plat;
using testsupport::colour_near;

namespace {

// The field order must match kDecl: three floats for v0, then the packed colour for v1.
// sizeof(Vertex) is also the stride passed to DrawPrimitiveUP, so an added field changes both.
struct Vertex {
  float x, y, z;
  D3DCOLOR colour;
};

// FLOAT3 leaves w unset in the stream and Direct3D fills it with 1, so programs can copy v0
// straight to oPos.
const std::uint32_t kDecl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_D3DCOLOR),
                               D3DVSD_END()};

// Returns 0 when assembly fails. The EXPECT macros do not stop the test, so callers assert on the
// handle before drawing with it.
std::uint32_t make_shader(Direct3DDevice8* dev, const std::string& text) {
  D3DXBuffer* code = nullptr;
  D3DXBuffer* errors = nullptr;
  EXPECT_EQ(D3DXAssembleShader(text.data(), static_cast<std::uint32_t>(text.size()), 0, nullptr, &code, &errors), D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  if (!code) return 0;
  std::uint32_t handle = 0;
  EXPECT_EQ(dev->CreateVertexShader(kDecl, static_cast<const std::uint32_t*>(code->GetBufferPointer()), &handle, 0),
            D3D_OK);
  code->Release();
  return handle;
}

// Draws a quad over x 0..16, y 0..16 of the back buffer with the shader.
std::uint32_t draw_and_probe(Direct3DDevice8* dev, std::uint32_t shader) {
  // A pixel the quad misses keeps this opaque black, which the tests read as "nothing drawn".
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
  // With depth testing and culling off, only the shader's output position decides whether the quad
  // appears.
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Stage 0 passes the diffuse colour through, so the probed pixel is oD0 with no texture mixed
  // in.
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  EXPECT_EQ(dev->SetVertexShader(shader), D3D_OK);
  // Clip space covering the top-left 16x16 pixels of 640x480.
  float x0 = -1.0f, x1 = -1.0f + 32.0f / 640.0f, y0 = 1.0f, y1 = 1.0f - 32.0f / 480.0f;
  Vertex v[4] = {{x0, y0, 0.5f, 0xff00ff00u}, {x1, y0, 0.5f, 0xff00ff00u}, {x0, y1, 0.5f, 0xff00ff00u},
                 {x1, y1, 0.5f, 0xff00ff00u}};
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
  std::uint32_t p = 0;
  // Pixel (8, 8) lies in the middle of the 16x16 quad, away from its edges.
  dev->read_pixels(nullptr, 8, 8, 1, 1, &p);
  return p;
}

TEST(VertexShader, PositionThroughConstantsAndColourInputByteOrder) {
  Direct3DDevice8* dev = testsupport::gfx_device();
  ASSERT_NE(dev, nullptr);
  // m4x4 expands to four dot products against c58 to c61, one for each component of oPos.
  std::uint32_t s = make_shader(dev, "vs.1.1\nm4x4 oPos,v0,c58\nmov oD0,v1\n");
  ASSERT_NE(s, 0u);
  float identity_rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  dev->SetVertexShaderConstant(58, identity_rows, 4);
  EXPECT_TRUE(colour_near(draw_and_probe(dev, s), 0xff00ff00u));
  // x = 20 is beyond the quad's right edge at 16, so the clear colour must survive there.
  std::uint32_t outside = 0;
  dev->read_pixels(nullptr, 20, 8, 1, 1, &outside);
  EXPECT_EQ(outside, 0xff000000u);
  // Rows of the matrix are the constants: scaling x by 0 collapses the quad.
  float squash[4] = {0, 0, 0, 0};
  // Only c58 changes and the other three rows stay identity. Every vertex then gets x = 0, the
  // triangles have no area and the probe reads the clear colour.
  dev->SetVertexShaderConstant(58, squash, 1);
  EXPECT_EQ(draw_and_probe(dev, s), 0xff000000u);
  // An FVF code replaces the shader as the current one before its handle is deleted.
  dev->SetVertexShader(D3DFVF_XYZ);
  dev->DeleteVertexShader(s);
  EXPECT_EQ(dev->SetVertexShader(s), D3DERR_INVALIDCALL);
}

// Each case turns the result of an instruction into a colour. With a0.x = 1 the first reads c6, so
// 0.25, 0.5, 1 become 40, 80, ff. For sge, 0.25 >= 0.5 gives 0, while 0.5 >= 0.5 and 1 >= 0 give
// 1, hence 00ffff. The mad yields -0.25 in each colour channel.
TEST(VertexShader, InstructionSemanticsFollowDirect3D) {
  Direct3DDevice8* dev = testsupport::gfx_device();
  ASSERT_NE(dev, nullptr);
  const float constants[][4] = {
      {1.7f, 0, 0, 0},          // c4: a0 takes the floor, 1
      {0, 0, 0, 0},             // c5
      {0.25f, 0.5f, 1.0f, 1},   // c6: read as c[a0.x+5]
      {-4.0f, 0, 0, 0},         // c7: rsq of |x|
      {0.5f, 0.5f, 0.0f, 2.0f}  // c8: lit -> (1, 0.5, 0.25, 1)
  };
  // Five registers from c4 on, so the array order fixes which c number each row has.
  dev->SetVertexShaderConstant(4, constants, 5);
  struct Case {
    const char* body;
    std::uint32_t expect;
  } cases[] = {
      {"mov a0.x,c4.x\nmov oD0,c[a0.x+5]\n", 0x4080ffu},
      {"rsq r0.x,c7.x\nmov oD0,c5\nmov oD0.xw,r0.x\n", 0x800000u},
      {"lit r1,c8\nmov oD0,r1.yzxw\n", 0x8040ffu},
      {"sge r2,c6,c8\nmov oD0,r2\n", 0x00ffffu},
      {"mov r3,c6\nmad oD0,r3,c5,-c6.x\nmov oD0.w,c6.w\n", 0x000000u},  // saturated below 0
  };
  for (const Case& c : cases) {
    std::string text = std::string("vs.1.1\nmov oPos,v0\n") + c.body;
    std::uint32_t s = make_shader(dev, text);
    ASSERT_NE(s, 0u) << c.body;
    // The tolerance of 2 absorbs rounding: 0.5 * 255 is 127.5, which may land on 7f or 80.
    std::uint32_t p = draw_and_probe(dev, s);
    // The back buffer has no alpha: colour channels only.
    EXPECT_TRUE(colour_near(p & 0xffffffu, c.expect, 2)) << c.body << std::hex << p;
    dev->SetVertexShader(D3DFVF_XYZ);
    dev->DeleteVertexShader(s);
  }
}

// The texts fail in turn for a missing version line, an unknown instruction, a write to an input
// register, a bad swizzle letter, a missing source operand and a register number out of range.
TEST(VertexShader, AssemblerReportsBadText) {
  const char* bad[] = {"mov oPos,v0\n", "vs.1.1\nfoo r0,v0\n", "vs.1.1\nmov v0,r0\n", "vs.1.1\nmov r0,v0.q\n",
                       "vs.1.1\nmov r0\n", "vs.1.1\nmov r99,v0\n"};
  for (const char* text : bad) {
    D3DXBuffer* code = nullptr;
    D3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXAssembleShader(text, static_cast<std::uint32_t>(std::strlen(text)), 0, nullptr, &code, &errors),
              D3DERR_INVALIDCALL)
        << text;
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    // More than one byte means the message holds text and not just a terminator.
    EXPECT_GT(errors->GetBufferSize(), 1u);
    errors->Release();
  }
}

}  // namespace
