// The vertex-shader generator: exact program text for the example feature
// sets, and the device's translation of generated programs checked against
// a small CPU interpreter of vs.1.1 on random inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/device/graphics_device.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/vertex_shader_gen.h"
#include "platform/d3dx8.h"
#include "renderer_test_device.h"
#include "support/gfx_window.h"

namespace {

using namespace plat;

// Ends each line with a newline, the last one included, because the tests compare the generated
// text character by character.
std::string lines(std::initializer_list<const char*> l) {
  std::string s;
  for (const char* x : l) s += std::string(x) + "\n";
  return s;
}

TEST(VertexShaderText, ExamplePrograms) {
  ShaderFeatures unlit;
  unlit.colour = 1;
  unlit.tex_sets = 1;
  EXPECT_EQ(generate_vertex_shader(unlit),
            lines({"vs.1.1", "m4x4 oPos,v0,c58", "dp4 oFog,v0,c67", "mul oD0,v1,c72", "mov oT0.xy,v2"}));

  ShaderFeatures lit;
  lit.normals = 1;
  lit.tex_sets = 1;
  lit.directional = 1;
  lit.kind = 1;
  EXPECT_EQ(generate_vertex_shader(lit),
            lines({"vs.1.1", "m4x4 oPos,v0,c58", "dp4 oFog,v0,c67", "dp3 r11.x,v1,c95", "max r11.x,r11.x,c57.x",
                   "mul r10,r11.x,c94", "mul r9.xyz,r10,c69", "add r9.xyz,r9,c68", "mul oD0.xyz,r9,c72",
                   "mov r8.w,c69", "mul oD0.w,r8,c72", "mov oT0.xy,v2"}));

  // With neither normals nor colour the texture coordinates arrive in v1 instead of v2: input
  // registers are numbered by the features present, without gaps.
  ShaderFeatures shadow;
  shadow.tex_sets = 1;
  shadow.kind = 3;
  EXPECT_EQ(generate_vertex_shader(shadow), lines({"vs.1.1", "m4x4 oPos,v0,c58", "dp4 oFog,v0,c67",
                                                   "dp4 oD0.w,v0,c75", "mov oD0.xyz,c72", "mov oT0.xy,v1"}));

  ShaderFeatures skinned = lit;
  skinned.weights_stream = 1;
  skinned.bones = 2;
  // Only the skinning part is compared. Each bone index is scaled to a constant address in r10 and
  // loaded into a0.x; the first bone's weighted position and normal start the sums in r11 and r8,
  // and mad adds the second bone's. The later transforms must then read r11 in place of v0.
  const std::string head =
      lines({"vs.1.1", "mul r10,v2,c57.z", "mov a0.x,r10.x", "m4x3 r11,v0,c[a0.x+0]", "mul r11.xyz,r11.xyz,v1.x",
             "m3x3 r8,v3,c[a0.x+0]", "mul r8.xyz,r8.xyz,v1.x", "mov a0.x,r10.y", "m4x3 r9,v0,c[a0.x+0]",
             "mad r11.xyz,r9.xyz,v1.y,r11.xyz", "m3x3 r9,v3,c[a0.x+0]", "mad r8.xyz,r9.xyz,v1.y,r8.xyz",
             "mov r11.w,v0.w", "m4x4 oPos,r11,c58", "dp4 oFog,r11,c67"});
  EXPECT_EQ(generate_vertex_shader(skinned).substr(0, head.size()), head);
}

// Three lights share one register: each dot product goes to its own component of r11, so a single
// max clamps them together. The directions sit two constants apart, at c95, c93 and c91, since a
// light's colour lies just below its direction.
TEST(VertexShaderText, ThreeDirectionalLightsFormOneGroup) {
  ShaderFeatures f;
  f.normals = 1;
  f.kind = 1;
  f.directional = 3;
  std::string t = generate_vertex_shader(f);
  EXPECT_NE(t.find("dp3 r11.x,v1,c95\ndp3 r11.y,v1,c93\ndp3 r11.z,v1,c91\nmax r11.xyz,r11.xyz,c57.x\n"),
            std::string::npos)
      << t;
}

// Register numbers must rise in the order the elements lie in the stream, because the program text
// relies on the same numbering. Weights, bone indices and colour are each packed into one
// D3DCOLOR.
TEST(VertexShaderText, DeclarationFollowsTheFeatures) {
  ShaderFeatures f;
  f.weights_stream = 1;
  f.bones = 2;
  f.normals = 1;
  f.colour = 1;
  f.tex_sets = 2;
  std::vector<std::uint32_t> d = build_vertex_declaration(f);
  const std::vector<std::uint32_t> want = {D3DVSD_STREAM(0),
                                           D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                           D3DVSD_REG(1, D3DVSDT_D3DCOLOR),
                                           D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                                           D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                           D3DVSD_REG(4, D3DVSDT_D3DCOLOR),
                                           D3DVSD_REG(5, D3DVSDT_FLOAT2),
                                           D3DVSD_REG(6, D3DVSDT_FLOAT2),
                                           D3DVSD_END()};
  EXPECT_EQ(d, want);
}

// ---------------------------------------------------------------------------
// A CPU interpreter of the vs.1.1 subset the generator writes.

struct Vec {
  float v[4] = {0, 0, 0, 0};
};

// Holds the register files and runs program text on them. Nothing is cleared between runs, so
// temporaries and outputs keep their values from the previous vertex until the program writes them
// again.
struct Machine {
  Vec c[96], in[16], r[12], out_pos, out_d[2], out_t[4], out_fog;
  int a0 = 0;

  // The address register has no slot here; run() stores a0 itself before it would ask for a
  // destination.
  Vec* dest(const std::string& name) {
    if (name == "oPos") return &out_pos;
    if (name == "oFog") return &out_fog;
    if (name.rfind("oD", 0) == 0) return &out_d[name[2] - '0'];
    if (name.rfind("oT", 0) == 0) return &out_t[name[2] - '0'];
    if (name[0] == 'r') return &r[std::stoi(name.substr(1))];
    return nullptr;
  }
  Vec reg(const std::string& name) {
    if (name[0] == 'v') return in[std::stoi(name.substr(1))];
    if (name[0] == 'r') return r[std::stoi(name.substr(1))];
    if (name.rfind("c[a0.x+", 0) == 0) return c[a0 + std::stoi(name.substr(7))];
    return c[std::stoi(name.substr(1))];
  }
  // Source operand with negation and swizzle (a single letter replicates).
  Vec source(std::string s) {
    bool neg = s[0] == '-';
    if (neg) s = s.substr(1);
    std::string sw = "xyzw";
    std::size_t dot = s.rfind('.');
    std::string name = s;
    // The dot in c[a0.x+3] belongs to the address, so an operand ending in a bracket has no
    // swizzle. Short swizzles are padded with their last letter: x becomes xxxx and xyz becomes
    // xyzz.
    if (dot != std::string::npos && s.back() != ']') {
      name = s.substr(0, dot);
      sw = s.substr(dot + 1);
      while (sw.size() < 4) sw += sw.back();
    }
    Vec base = reg(name), out;
    for (int i = 0; i < 4; ++i) out.v[i] = (neg ? -1 : 1) * base.v[std::string("xyzw").find(sw[i])];
    return out;
  }
  // Runs the text one line at a time: the opcode ends at the first space and commas separate the
  // operands. This depends on the generator writing no space after a comma.
  void run(const std::string& text) {
    std::istringstream is(text);
    std::string line;
    std::getline(is, line);  // version
    while (std::getline(is, line)) {
      std::string op = line.substr(0, line.find(' '));
      std::vector<std::string> args;
      std::stringstream rest(line.substr(line.find(' ') + 1));
      std::string a;
      while (std::getline(rest, a, ',')) args.push_back(a);
      std::string dn = args[0], mask = "xyzw";
      if (dn.find('.') != std::string::npos) {
        mask = dn.substr(dn.find('.') + 1);
        dn = dn.substr(0, dn.find('.'));
      }
      Vec s[3];
      // The four-letter matrix opcodes (m4x4, m4x3, m3x3) name only the first row of their matrix
      // in the second source, so that operand is left for the matrix branch to read row by row.
      for (std::size_t i = 1; i < args.size() && i < 4; ++i)
        if (op[0] != 'm' || op.size() != 4 || i == 1) s[i - 1] = source(args[i]);
      // The result is built apart from the registers and written at the end, so that mul
      // r8.xyz,r8.xyz,v1.x reads the old r8 throughout.
      Vec res;
      auto dot = [](const Vec& x, const Vec& y, int n) {
        float d = 0;
        for (int i = 0; i < n; ++i) d += x.v[i] * y.v[i];
        return d;
      };
      // Scalar results go to all four components, and the write mask then picks where they land,
      // as in dp3 r11.y.
      auto all = [&](float f) {
        for (float& x : res.v) x = f;
      };
      // rsq and rcp read w, which holds the chosen component because source() replicates a
      // single-letter swizzle.
      if (op == "mov") res = s[0];
      else if (op == "add") for (int i = 0; i < 4; ++i) res.v[i] = s[0].v[i] + s[1].v[i];
      else if (op == "sub") for (int i = 0; i < 4; ++i) res.v[i] = s[0].v[i] - s[1].v[i];
      else if (op == "mul") for (int i = 0; i < 4; ++i) res.v[i] = s[0].v[i] * s[1].v[i];
      else if (op == "mad") for (int i = 0; i < 4; ++i) res.v[i] = s[0].v[i] * s[1].v[i] + s[2].v[i];
      else if (op == "max") for (int i = 0; i < 4; ++i) res.v[i] = std::max(s[0].v[i], s[1].v[i]);
      else if (op == "min") for (int i = 0; i < 4; ++i) res.v[i] = std::min(s[0].v[i], s[1].v[i]);
      else if (op == "dp3") all(dot(s[0], s[1], 3));
      else if (op == "dp4") all(dot(s[0], s[1], 4));
      else if (op == "rsq") all(1.0f / std::sqrt(std::fabs(s[0].v[3])));
      else if (op == "rcp") all(1.0f / s[0].v[3]);
      else if (op == "lit") {
        // The input carries the diffuse dot product in x, the specular one in y and the exponent
        // in w. The specular result is zero when x is not positive, so a surface facing away gets
        // no highlight.
        float x = s[0].v[0], y = s[0].v[1], w = std::clamp(s[0].v[3], -128.0f, 128.0f);
        res.v[0] = 1;
        res.v[1] = std::max(x, 0.0f);
        res.v[2] = x > 0 ? std::pow(std::max(y, 0.0f), w) : 0.0f;
        res.v[3] = 1;
      } else if (op[0] == 'm' && op.size() == 4) {
        // For m4x3 each dot product takes 4 components and there are 3 rows, so c[a0.x+0] reads
        // offsets 0, 1 and 2. The fourth result component stays 0 with three rows; the skinned
        // programs set r11.w afterwards.
        int cols = op[1] - '0', rows = op[3] - '0';
        std::string m = args[2];
        for (int i = 0; i < rows; ++i) {
          std::string rn = m.rfind("c[", 0) == 0 ? "c[a0.x+" + std::to_string(std::stoi(m.substr(7)) + i) + "]"
                                                 : "c" + std::to_string(std::stoi(m.substr(1)) + i);
          res.v[i] = dot(s[0], reg(rn), cols);
        }
      } else {
        ADD_FAILURE() << "instruction " << op;
      }
      // Loading the address register rounds down, so 15.0006 selects offset 15 and 14.9999 would
      // select 14.
      if (dn == "a0") {
        a0 = static_cast<int>(std::floor(res.v[0]));
        continue;
      }
      Vec* d = dest(dn);
      for (char m : mask) {
        // In the character set w comes just before x, so it needs its own case; x, y and z give 0,
        // 1 and 2.
        int k = m == 'w' ? 3 : m - 'x';
        d->v[k] = res.v[k];
      }
    }
  }
};

// Gives each test a device and leaves none behind. The shaders are released while
// g_graphics.device is still set, and the pointer is cleared after that.
class VertexShaderDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = attach_test_device();
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    release_vertex_shaders();
    g_graphics.device = nullptr;
  }
  Direct3DDevice8* device_ = nullptr;
};

// Each program is drawn as single points; the CPU interpreter says where
// each lands and what colour it has.
TEST_F(VertexShaderDeviceTest, TranslatedProgramsAgreeWithTheInterpreter) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 gen(1405);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), pos01(0.0f, 1.0f);
  std::vector<ShaderFeatures> sets;
  {
    ShaderFeatures f;
    f.normals = 1;
    f.kind = 1;
    f.directional = 2;
    f.point = 1;
    sets.push_back(f);
    // The pushed set is a copy, so f goes on from there: the second set keeps the normals and the
    // three lights and adds colour and three weighted bones.
    f.colour = 1;
    f.weights_stream = 1;
    f.bones = 3;
    sets.push_back(f);
    ShaderFeatures w;
    w.normals = 1;
    w.kind = 5;
    w.wrap = 2;
    w.bones = 1;
    sets.push_back(w);
    ShaderFeatures u;
    u.colour = 1;
    u.weights_stream = 1;
    u.bones = 4;
    sets.push_back(u);
    // Second-stage features: their texture outputs are not compared, but the
    // programs must translate and keep the colour.
    ShaderFeatures e;
    e.normals = 1;
    e.kind = 2;
    e.directional = 1;
    e.tex_sets = 1;
    e.uv_transform = 1;
    e.specular = 1;
    e.environment_map = 1;
    e.specular_map = 1;
    sets.push_back(e);
  }
  int compared = 0;
  for (const ShaderFeatures& f : sets) {
    // create_vertex_shader takes no argument, so the global must hold the same features as the
    // text the interpreter runs.
    g_shader_features = f;
    const std::string text = generate_vertex_shader(f);
    SCOPED_TRACE(text);
    std::uint32_t handle = create_vertex_shader();
    ASSERT_NE(handle, 0u);
    Machine m;
    // Constants: bones near the identity, lights, material, transform.
    for (int b = 0; b < 6; ++b) {
      D3DXMATRIX rot;
      D3DXMatrixRotationZ(&rot, unit(gen) * 0.3f);
      // Each bone fills three constants, bone 5 for example c15 to c17. D3DX matrices multiply row
      // vectors, so the rotation is transposed to let each constant serve as one dot product; the
      // fourth component is a small translation.
      for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 4; ++col)
          m.c[3 * b + r].v[col] = col < 3 ? rot.m[col][r] : unit(gen) * 0.2f;
    }
    // The z component turns an index byte into a constant offset of three per bone. Index 5
    // arrives as 5/255, and times 765.03 gives 15.0006; the excess over 765 keeps rounding error
    // from dropping the floor to 14.
    m.c[57] = Vec{{0, 0.25f, 765.03f, 0.5f}};
    // c58-c61: x, y to clip space as they are, z to 0.5, w = 1.
    m.c[58] = Vec{{0.8f, 0, 0, 0}};
    m.c[59] = Vec{{0, 0.8f, 0, 0}};
    m.c[60] = Vec{{0, 0, 0, 0.5f}};
    m.c[61] = Vec{{0, 0, 0, 1}};
    m.c[67] = Vec{{0, 0, 0, 1}};
    m.c[68] = Vec{{0.1f, 0.15f, 0.2f, 1}};
    m.c[69] = Vec{{0.6f, 0.5f, 0.4f, 1}};
    m.c[72] = Vec{{1, 1, 1, 1}};
    // The light constants need not describe sensible lights, since the interpreter and the device
    // are given the same values.
    for (int r = 87; r < 96; ++r)
      for (int k = 0; k < 4; ++k) m.c[r].v[k] = pos01(gen);
    // All 96 are uploaded, including those left at zero, so no value from an earlier program
    // remains on the device.
    for (int r = 0; r < 96; ++r) device_->SetVertexShaderConstant(static_cast<std::uint32_t>(r), m.c[r].v, 1);
    device_->SetVertexShader(handle);
    // Depth, fog, alpha test, blending and culling are off, and the only active texture stage
    // passes the diffuse colour through, so the pixel shows oD0 unchanged.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_FOGENABLE, 0);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetTexture(0, nullptr);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    std::vector<std::uint32_t> decl = build_vertex_declaration(f);
    // Must agree with the declaration: a set with weights, bones, normals and colour but no
    // texture coordinates takes 12 + 4 + 4 + 12 + 4 = 36 bytes.
    int stride = 12 + (f.weights_stream ? 4 : 0) + (f.bones ? 4 : 0) + (f.normals ? 12 : 0) + (f.colour ? 4 : 0) +
                 8 * f.tex_sets;
    for (int n = 0; n < 24; ++n) {
      std::vector<std::uint8_t> vtx(static_cast<std::size_t>(stride));
      std::size_t at = 0;
      auto put_f = [&](float x) {
        std::memcpy(vtx.data() + at, &x, 4);
        at += 4;
      };
      // A D3DCOLOR lies in memory as blue, green, red, alpha and reaches the shader as red, green,
      // blue, alpha. Swapping the first and third bytes here makes register x receive xyzw[0].
      auto put_c = [&](const std::uint8_t xyzw[4]) {
        vtx[at++] = xyzw[2];
        vtx[at++] = xyzw[1];
        vtx[at++] = xyzw[0];
        vtx[at++] = xyzw[3];
      };
      // Counts the input registers. The blocks below must follow the order of
      // build_vertex_declaration, since each one appends its bytes and fills the next register
      // together.
      int reg = 0;
      float p[3] = {unit(gen), unit(gen), 0.0f};
      for (float x : p) put_f(x);
      m.in[reg++] = Vec{{p[0], p[1], p[2], 1}};
      if (f.weights_stream) {
        // The weights need not add up to one; both sides use them as they come, which can carry a
        // point off the screen.
        std::uint8_t w[4] = {static_cast<std::uint8_t>(gen() % 256), static_cast<std::uint8_t>(gen() % 256),
                             static_cast<std::uint8_t>(gen() % 256), static_cast<std::uint8_t>(gen() % 256)};
        put_c(w);
        m.in[reg++] = Vec{{w[0] / 255.0f, w[1] / 255.0f, w[2] / 255.0f, w[3] / 255.0f}};
      }
      if (f.bones) {
        std::uint8_t b[4];
        // Indices stay below 6, the number of bones whose constants were set above.
        for (auto& x : b) x = static_cast<std::uint8_t>(gen() % 6);
        put_c(b);
        m.in[reg++] = Vec{{b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f}};
      }
      if (f.normals) {
        D3DXVECTOR3 nv{unit(gen), unit(gen), unit(gen)};
        D3DXVec3Normalize(&nv, &nv);
        put_f(nv.x);
        put_f(nv.y);
        put_f(nv.z);
        // The device fills a missing fourth component with 1 for three floats, and the missing
        // pair with 0 and 1 for two, so the interpreter's inputs do the same.
        m.in[reg++] = Vec{{nv.x, nv.y, nv.z, 1}};
      }
      if (f.colour) {
        std::uint8_t col[4] = {static_cast<std::uint8_t>(gen() % 256), static_cast<std::uint8_t>(gen() % 256),
                               static_cast<std::uint8_t>(gen() % 256), 255};
        put_c(col);
        m.in[reg++] = Vec{{col[0] / 255.0f, col[1] / 255.0f, col[2] / 255.0f, 1}};
      }
      for (int t = 0; t < f.tex_sets; ++t) {
        float uv[2] = {pos01(gen), pos01(gen)};
        put_f(uv[0]);
        put_f(uv[1]);
        m.in[reg++] = Vec{{uv[0], uv[1], 0, 1}};
      }
      m.run(text);
      // Divides by w and maps to a 640 x 480 target with y pointing down: x = 0.4 and y = 0.4 land
      // at 448, 144.
      float x = m.out_pos.v[0] / m.out_pos.v[3], y = m.out_pos.v[1] / m.out_pos.v[3];
      float px = (x + 1) * 320.0f, py = (1 - y) * 240.0f;
      // Points near or beyond the border are skipped so that the 3 x 3 block read back stays
      // inside the target.
      if (px < 2 || px > 637 || py < 2 || py > 477) continue;
      // Clearing before each point keeps the previous one out of the block that is read back.
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
      device_->BeginScene();
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, vtx.data(), static_cast<std::uint32_t>(stride)), D3D_OK);
      device_->EndScene();
      // The point covers one pixel next to its position.
      std::uint32_t around[9] = {};
      ASSERT_TRUE(device_->read_pixels(nullptr, static_cast<int>(px) - 1, static_cast<int>(py) - 1, 3, 3, around));
      // Outputs are clamped before conversion because lighting can exceed 1; 0.5 becomes 128.
      auto sat = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      std::uint32_t want = (sat(m.out_d[0].v[0]) << 16) | (sat(m.out_d[0].v[1]) << 8) | sat(m.out_d[0].v[2]);
      bool found = false;
      // A match at one of the nine pixels is enough, with alpha masked off and a tolerance of 2
      // for rounding differences.
      for (std::uint32_t got : around) found = found || testsupport::colour_near(got & 0xffffff, want, 2);
      EXPECT_TRUE(found) << "vertex " << n << std::hex << " want " << want << " centre " << around[4];
      ++compared;
    }
  }
  // Skipped points are not counted, so this keeps the test from passing with hardly anything
  // compared, out of at most 5 x 24 = 120.
  EXPECT_GE(compared, 40);
}

// Selecting twice with unchanged features must reuse the first shader; changing one feature adds a
// second.
TEST_F(VertexShaderDeviceTest, OneShaderPerFeatureSet) {
  g_shader_features = ShaderFeatures{};
  g_shader_features.colour = 1;
  select_vertex_shader();
  select_vertex_shader();
  EXPECT_EQ(vertex_shader_count(), 1);
  g_shader_features.tex_sets = 1;
  select_vertex_shader();
  EXPECT_EQ(vertex_shader_count(), 2);
  std::uint32_t current = 0;
  device_->GetVertexShader(&current);
  // Direct3D 8 sets the lowest bit in vertex shader handles, while fixed-function vertex formats
  // leave it clear.
  EXPECT_NE(current & 1u, 0u) << "a shader handle, not a fixed-function format";
}

}  // namespace
