/*
 * Builds the vertex shader for the current feature set and makes it current on the device.
 * Generator writes the program text in one pass: input numbering, morphing, skinning, position and
 * fog, colour, then texture coordinates. select_vertex_shader looks the feature key up in the
 * handle cache and on a miss has create_vertex_shader assemble the text and pair it with a
 * declaration. Text and declaration number the inputs separately, so their orders must change
 * together. Several temporaries exist because a vs.1.1 instruction may read only one constant
 * register.
 */
#include "graphics/renderer/vertex_shader_gen.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>

#include "graphics/device/graphics_device.h"
#include "graphics/renderer/model_renderer.h"
#include "platform/d3dx8.h"

using namespace plat;

ShaderFeatures g_shader_features;

std::uint64_t ShaderFeatures::key() const {
  const std::uint8_t v[] = {weights_stream, bones,       morph_streams, normals, colour,   tex_sets,
                            tangent,        kind,        directional,   point,   wrap,     specular,
                            specular_map,   environment_map, uv_transform};
  // Treats the values as digits in base 257: with only environment_map and uv_transform set to 1
  // the key is 1 * 257 + 1 = 258. Fifteen digits exceed 64 bits, so the arithmetic wraps.
  // Comparison and the shader cache see features only through this number, so a new field must
  // join the list.
  std::uint64_t k = 0;
  for (std::uint8_t b : v) k = k * 257 + b;
  return k;
}

namespace {

// Register files of an operand.
enum File : std::uint8_t { kNone = 0, kTemp = 1, kConst = 2, kInput = 3, kAddr = 4, kColOut = 5, kTexOut = 6, kPos = 7,
                           kFog = 8, kRel = 9 };

// A register operand; select acts as the write mask on a destination and the swizzle on a source,
// and empty means the whole register.
struct Op {
  File file = kNone;
  int number = 0;
  std::string select;  // component letters
  bool negate = false;
  Op sel(const std::string& s) const {
    Op o = *this;
    o.select = s;
    return o;
  }
  Op neg() const {
    Op o = *this;
    o.negate = !o.negate;
    return o;
  }
  bool none() const { return file == kNone; }
};

Op reg(File f, int n) { return Op{f, n, "", false}; }
Op c(int n) { return reg(kConst, n); }
Op v(int n) { return reg(kInput, n); }
const char kComp[] = "xyzw";
std::string comp(int i) { return std::string(1, kComp[i]); }
std::string mask(int n) { return n >= 4 ? std::string() : std::string("xyzw", static_cast<std::size_t>(n)); }

std::string print(const Op& o) {
  char buf[32];
  switch (o.file) {
    case kTemp: std::snprintf(buf, sizeof buf, "r%d", o.number); break;
    case kConst: std::snprintf(buf, sizeof buf, "c%d", o.number); break;
    case kInput: std::snprintf(buf, sizeof buf, "v%d", o.number); break;
    case kAddr: std::snprintf(buf, sizeof buf, "a%d", o.number); break;
    case kColOut: std::snprintf(buf, sizeof buf, "oD%d", o.number); break;
    case kTexOut: std::snprintf(buf, sizeof buf, "oT%d", o.number); break;
    case kPos: std::snprintf(buf, sizeof buf, "oPos"); break;
    case kFog: std::snprintf(buf, sizeof buf, "oFog"); break;
    case kRel: std::snprintf(buf, sizeof buf, "c[a0.x+%d]", o.number); break;
    default: std::snprintf(buf, sizeof buf, "c0"); break;
  }
  std::string s = o.negate ? "-" : "";
  s += buf;
  if (!o.select.empty()) s += "." + o.select;
  return s;
}

class Generator {
 public:
  explicit Generator(const ShaderFeatures& f) : f_(f) {
    // Leaves 11 at the front, so the first temp() gives r11 and the next r10.
    for (int i = 11; i >= 0; --i) ring_.push_back(i);
  }
  std::string run();

 private:
  Op temp() {
    int n = 0;
    if (!ring_.empty()) {
      n = ring_.front();
      ring_.pop_front();
    }
    ++refs_[n];
    return reg(kTemp, n);
  }
  void free(const Op& o) {
    if (o.file != kTemp) return;
    // Inputs and constants were skipped above, so callers may free P or N without knowing whether
    // a step replaced it with a temporary.
    if (refs_[o.number] > 0 && --refs_[o.number] == 0) ring_.push_back(o.number);
  }
  void emit(const char* m, const Op& d, const Op& a) { text_ += std::string(m) + " " + print(d) + "," + print(a) + "\n"; }
  void emit(const char* m, const Op& d, const Op& a, const Op& b) {
    text_ += std::string(m) + " " + print(d) + "," + print(a) + "," + print(b) + "\n";
  }
  void emit(const char* m, const Op& d, const Op& a, const Op& b, const Op& e) {
    text_ += std::string(m) + " " + print(d) + "," + print(a) + "," + print(b) + "," + print(e) + "\n";
  }
  // A += x y
  void accumulate(Op& acc, const Op& x, const Op& y) {
    // The first term allocates the register and has no old sum to add; an acc still empty
    // afterwards means no light contributed.
    if (acc.none()) {
      acc = temp();
      emit("mul", acc, x, y);
    } else {
      emit("mad", acc, x, y, acc);
    }
  }
  void normalise(const Op& a) {
    Op t = temp();
    emit("dp3", t.sel("x"), a, a);
    emit("rsq", t.sel("x"), t.sel("x"));
    emit("mul", a, a, t.sel("x"));
    free(t);
  }
  void lighting(const Op& P, const Op& N, const Op& C, bool has_colour);

  const ShaderFeatures& f_;
  std::deque<int> ring_;
  int refs_[12] = {};
  std::string text_;
};

// Sums the light terms in A, then writes oD0 and perhaps oD1. Light constants are packed downward
// from c95 in the order directional, point, wrap, and whoever loads them must keep that order. Two
// directional lights use c95/c94 and c93/c92, so a point light after them starts at c91.
void Generator::lighting(const Op& P, const Op& N, const Op& C, bool has_colour) {
  int cursor = 95;
  Op A;
  if (f_.directional) {
    int g = std::min<int>(f_.directional, 4);
    Op t = temp();
    // Each light's dot product gets its own component, so a single max clamps the group at zero; a
    // register therefore limits it to four.
    for (int i = 0; i < g; ++i) emit("dp3", t.sel(comp(i)), N, c(cursor - 2 * i));
    emit("max", t.sel(mask(g)), t.sel(mask(g)), c(57).sel("x"));
    for (int i = 0; i < g; ++i) accumulate(A, t.sel(comp(i)), c(cursor - 2 * i - 1));
    cursor -= 2 * g;
    free(t);
  }
  if (f_.point) {
    Op t1 = temp(), t2 = temp();
    for (int i = 0; i < f_.point; ++i) {
      emit("sub", t2.sel("xyz"), c(cursor), P);
      emit("dp3", t1.sel("x"), N.sel("xyz"), t2.sel("xyz"));
      emit("max", t1.sel("x"), t1.sel("x"), c(57).sel("x"));
      emit("dp3", t2.sel("x"), t2.sel("xyz"), t2.sel("xyz"));
      // The squared distance becomes 1/d, which completes the normalised dot product, and rcp then
      // recovers d for the divisor x + y * d. With d = 2, x = 1 and y = 0.5 the light is halved.
      emit("rsq", t2.sel("x"), t2.sel("x"));
      emit("mul", t1.sel("x"), t1.sel("x"), t2.sel("x"));
      emit("rcp", t2.sel("x"), t2.sel("x"));
      emit("mad", t2.sel("x"), t2.sel("x"), c(cursor - 1).sel("y"), c(cursor - 1).sel("x"));
      emit("rcp", t2.sel("x"), t2.sel("x"));
      emit("mul", t1.sel("x"), t1.sel("x"), t2.sel("x"));
      accumulate(A, t1.sel("x"), c(cursor - 2));
      cursor -= 3;
    }
    free(t1);
    free(t2);
  }
  if (f_.wrap) {
    int g = std::min<int>(f_.wrap, 4);
    Op t = temp();
    for (int i = 0; i < g; ++i) emit("dp3", t.sel(comp(i)), N, c(cursor - 3 * i));
    // Maps the cosine from -1..1 to 0..1, so light fades out around the back instead of stopping
    // at ninety degrees.
    emit("mad", t.sel(mask(g)), t.sel(mask(g)), c(57).sel("w"), c(57).sel("w"));
    for (int i = 0; i < g; ++i) {
      accumulate(A, c(cursor - 3 * i - 1), t.sel(comp(i)));
      // v0.w is 1, since a three-float input is expanded with w = 1; the term is thus added
      // unscaled.
      accumulate(A, c(cursor - 3 * i - 2), v(0).sel("w"));
    }
    cursor -= 3 * g;
    free(t);
  }
  const Op d0 = reg(kColOut, 0);
  if (A.none()) {
    Op t = temp();
    emit("mov", t, c(68));
    emit("mul", d0, t, c(72));
    free(t);
  } else {
    Op t = temp();
    if (has_colour) {
      emit("mad", t.sel("xyz"), A, C, c(68));
    } else {
      // Here the material factor is c69, so the single mad used above would read two constants,
      // c69 and c68.
      emit("mul", t.sel("xyz"), A, c(69));
      emit("add", t.sel("xyz"), t, c(68));
    }
    emit("mul", d0.sel("xyz"), t, c(72));
    if (has_colour) {
      emit("mul", d0.sel("w"), C, c(72));
    } else {
      Op t2 = temp();
      emit("mov", t2.sel("w"), c(69));
      emit("mul", d0.sel("w"), t2, c(72));
      free(t2);
    }
    free(t);
    free(A);
  }
  if (f_.specular && !f_.specular_map) {
    Op t = temp();
    // lit wants cosines in x and y and the exponent in w, and returns the power in z, or zero when
    // x is not positive; both cosines are the same here.
    emit("dp3", t.sel("xy"), N, c(63).neg());
    emit("mov", t.sel("w"), c(70).sel("w"));
    emit("lit", t, t);
    emit("mul", reg(kColOut, 1), t.sel("z"), c(70));
    free(t);
  }
}

std::string Generator::run() {
  text_ = "vs.1.1\n";
  int next = 1;
  Op weights, bone_index, normal, colour, tex;
  if (f_.weights_stream) weights = v(next++);
  if (f_.bones) bone_index = v(next++);
  if (f_.normals) normal = v(next++);
  if (f_.tangent) ++next;
  if (f_.colour) colour = v(next++);
  // Only the first texture set is read; tangent and further sets just advance the numbering. With
  // weights, bones, normals and two sets, tex is v4 and morph inputs start at v6.
  if (f_.tex_sets) tex = v(next);
  next += f_.tex_sets;
  const int first_morph = next;

  Op P = v(0), N = normal;
  const Op C = f_.colour ? colour : c(69);
  bool lights = f_.directional || f_.point || f_.wrap;
  bool need_normal = f_.specular || f_.specular_map || f_.environment_map ||
                     (lights && f_.kind != 0 && f_.kind != 3 && f_.kind != 6 && f_.normals);
  if (need_normal && N.none()) {
    N = temp();
    emit("mov", N.sel("xyz"), c(57).sel("x"));
  }
  if (f_.morph_streams) {
    Op R = temp();
    // Inputs cannot be written, so the offsets add to a copy. Four weights share a constant:
    // target 5, counted from 0, uses c82.y.
    emit("mov", R, v(0));
    for (int i = 0; i < f_.morph_streams; ++i)
      emit("mad", R.sel("xyz"), v(first_morph + i), c(81 + i / 4).sel(comp(i % 4)), R);
    P = R;
  }
  if (f_.bones) {
    const Op rel = reg(kRel, 0), a0 = reg(kAddr, 0).sel("x");
    Op P2 = temp(), T = temp(), N2;
    // A D3DCOLOR byte b arrives as b / 255, so times 765.03 it is slightly above 3b, the first of
    // the bone's three constants. Bone 2 gives 6.0002, which a0 floors to 6; without the excess,
    // rounding could leave 5.
    emit("mul", T, bone_index, c(57).sel("z"));
    if (f_.bones == 1) {
      emit("mov", a0, T.sel("x"));
      emit("m4x3", P2, P, rel);
      if (need_normal) {
        N2 = temp();
        emit("m3x3", N2, N, rel);
      }
    } else {
      Op U = temp();
      emit("mov", a0, T.sel("x"));
      emit("m4x3", P2, P, rel);
      emit("mul", P2.sel("xyz"), P2.sel("xyz"), weights.sel("x"));
      if (need_normal) {
        N2 = temp();
        emit("m3x3", N2, N, rel);
        emit("mul", N2.sel("xyz"), N2.sel("xyz"), weights.sel("x"));
      }
      for (int i = 1; i < f_.bones; ++i) {
        emit("mov", a0, T.sel(comp(i)));
        emit("m4x3", U, P, rel);
        emit("mad", P2.sel("xyz"), U.sel("xyz"), weights.sel(comp(i)), P2.sel("xyz"));
        if (need_normal) {
          emit("m3x3", U, N, rel);
          emit("mad", N2.sel("xyz"), U.sel("xyz"), weights.sel(comp(i)), N2.sel("xyz"));
        }
      }
    }
    free(T);
    // P and N are the unskinned sources for each bone, so they can be given back only after the
    // loop.
    free(P);
    if (!N2.none()) {
      free(N);
      N = N2;
    }
    P = P2;
    // m4x3 writes only xyz, but the position and fog products below also read w.
    emit("mov", P2.sel("w"), v(0).sel("w"));
  }
  emit("m4x4", reg(kPos, 0), P, c(58));
  emit("dp4", reg(kFog, 0), P, c(67));

  const Op d0 = reg(kColOut, 0);
  if (f_.kind == 0) {
    if (f_.colour) emit("mul", d0, C, c(72));
    else emit("mov", d0, c(72));
  } else if (f_.kind == 3) {
    // Alpha carries the position's dot product with the plane in c75, a register the UV transform
    // also reads.
    emit("dp4", d0.sel("w"), P, c(75));
    if (f_.colour) emit("mul", d0.sel("xyz"), C, c(72));
    else emit("mov", d0.sel("xyz"), c(72));
  } else {
    lighting(P, N, C, f_.colour != 0);
  }

  int out = 0;
  if (f_.tex_sets) {
    const Op t0 = reg(kTexOut, 0).sel("xy");
    if (!f_.uv_transform) {
      emit("mov", t0, tex);
    } else {
      Op t = temp();
      // The first coordinate becomes u * c75.x + v * c76.x + c75.z, the second uses the matching y
      // and w parts.
      emit("mad", t.sel("xy"), tex.sel("x"), c(75).sel("xy"), c(75).sel("zw"));
      emit("mad", t0, tex.sel("y"), c(76), t);
      free(t);
    }
    out = 1;
  }
  if (f_.environment_map) {
    Op a = temp(), b = temp(), cc = temp();
    emit("add", a, c(62), P.neg());
    normalise(a);
    Op d = temp();
    emit("m3x3", d, N, c(64));
    // Reflects the eye direction a about the normal d, building 2 (d.a) d - a in cc.
    emit("dp3", cc, d, a);
    emit("mul", cc.sel("xyz"), d, cc);
    free(d);
    emit("add", cc.sel("xyz"), cc, cc);
    emit("add", cc.sel("xyz"), cc, a.neg());
    emit("m3x3", b, cc, c(77));
    // Sphere-map lookup: xy / sqrt((1 - z) / 2) * 0.25 + 0.5. A reflection of (0, 0, -1) hits the
    // centre, (0.5, 0.5); (1, 0, 0) gives 1.414 * 0.25 + 0.5 = 0.854 in the first coordinate.
    emit("mad", cc.sel("x"), b.sel("z").neg(), c(57).sel("w"), c(57).sel("w"));
    emit("rsq", cc.sel("x"), cc.sel("x"));
    emit("mul", cc.sel("xy"), b, cc.sel("x"));
    emit("mad", reg(kTexOut, out).sel("xy"), cc, c(57).sel("y"), c(57).sel("w"));
    free(a);
    free(b);
    free(cc);
    ++out;
  }
  if (f_.specular_map) {
    // With w = 1 the w of c73 and c74 acts as an offset. A stream normal has it by expansion; a
    // temporary had only xyz written.
    if (N.file != kInput) emit("mov", N.sel("w"), v(0).sel("w"));
    emit("dp4", reg(kTexOut, out).sel("x"), N, c(73));
    emit("dp4", reg(kTexOut, out).sel("y"), N, c(74));
  }
  return text_;
}

struct ShaderCache {
  std::map<std::uint64_t, std::uint32_t> handles;
  std::uint32_t current = 0;
  bool current_known = false;
};
// Reset: release_vertex_shaders (device shut-down, tests).
ShaderCache g_shaders;

}  // namespace

std::string generate_vertex_shader(const ShaderFeatures& f) {
  std::string text = Generator(f).run();
  if (text.size() >= kShaderTextBytes) text.resize(kShaderTextBytes - 1);
  return text;
}

// Element order sets the input register numbers and, within stream 0, the byte layout of a vertex,
// so it must match both Generator::run and the vertex data.
std::vector<std::uint32_t> build_vertex_declaration(const ShaderFeatures& f) {
  std::vector<std::uint32_t> t;
  t.push_back(D3DVSD_STREAM(0));
  std::uint32_t r = 0;
  t.push_back(D3DVSD_REG(r++, D3DVSDT_FLOAT3));
  if (f.weights_stream) t.push_back(D3DVSD_REG(r++, D3DVSDT_D3DCOLOR));
  if (f.bones) t.push_back(D3DVSD_REG(r++, D3DVSDT_D3DCOLOR));
  if (f.normals) t.push_back(D3DVSD_REG(r++, D3DVSDT_FLOAT3));
  if (f.tangent) t.push_back(D3DVSD_REG(r++, D3DVSDT_FLOAT3));
  if (f.colour) t.push_back(D3DVSD_REG(r++, D3DVSDT_D3DCOLOR));
  for (int i = 0; i < f.tex_sets; ++i) t.push_back(D3DVSD_REG(r++, D3DVSDT_FLOAT2));
  for (int j = 1; j <= f.morph_streams; ++j) {
    t.push_back(D3DVSD_STREAM(static_cast<std::uint32_t>(j)));
    t.push_back(D3DVSD_REG(r++, D3DVSDT_FLOAT3));
  }
  t.push_back(D3DVSD_END());
  return t;
}

std::uint32_t create_vertex_shader() {
  Direct3DDevice8* d = get_d3d_device();
  if (!d) return 0;
  std::vector<std::uint32_t> decl = build_vertex_declaration(g_shader_features);
  std::string text = generate_vertex_shader(g_shader_features);
  D3DXBuffer *code = nullptr, *errors = nullptr;
  HRESULT hr = D3DXAssembleShader(text.data(), static_cast<std::uint32_t>(text.size()), 0, nullptr, &code, &errors);
  if (errors) errors->Release();
  if (FAILED(hr) || !code) return 0;
  std::uint32_t handle = 0;
  std::uint32_t usage = g_renderer_caps.hardware_vertex_shaders ? 0 : D3DUSAGE_SOFTWAREPROCESSING;
  hr = d->CreateVertexShader(decl.data(), static_cast<const std::uint32_t*>(code->GetBufferPointer()), &handle, usage);
  code->Release();
  return FAILED(hr) ? 0 : handle;
}

void select_vertex_shader() {
  Direct3DDevice8* d = get_d3d_device();
  if (!d) return;
  // A miss inserts 0, which stands for not created yet.
  std::uint32_t& h = g_shaders.handles[g_shader_features.key()];
  if (h == 0) h = create_vertex_shader();
  if (h == 0) {
    // Removing the zero entry makes the next draw try again and keeps handle 0 out of the count
    // and the later deletes.
    g_shaders.handles.erase(g_shader_features.key());
    d->SetVertexShader(D3DFVF_XYZ);
    g_shaders.current_known = false;
    return;
  }
  if (!g_shaders.current_known || g_shaders.current != h) {
    d->SetVertexShader(h);
    g_shaders.current = h;
    g_shaders.current_known = true;
  }
}

void forget_current_vertex_shader() { g_shaders.current_known = false; }

int vertex_shader_count() { return static_cast<int>(g_shaders.handles.size()); }

void release_vertex_shaders() {
  Direct3DDevice8* d = get_d3d_device();
  // Without a device the handles are only forgotten, not deleted.
  if (d)
    for (auto& [key, h] : g_shaders.handles) d->DeleteVertexShader(h);
  g_shaders = ShaderCache{};
}

void reset_shader_features() {
  g_shader_features = ShaderFeatures{};
}
