// Direct3D 8 stand-in, drawing half: the GL context, render targets, state
// application and the generated fixed-function programs.
//
// Coordinates: every colour buffer here (back buffer, render targets,
// textures) keeps Direct3D's top row at GL row 0. Vertex positions are
// mapped so that Direct3D window pixel (x, y) lands on GL window pixel
// (x, y), with Direct3D's pixel centres at integer coordinates (GL's are at
// +0.5), and depth 0..1 is mapped onto GL's -1..1 clip range in the shader.
// Because y is mirrored, the winding seen by GL is mirrored too: Direct3D's
// clockwise triangles are GL's counter-clockwise ones.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/d3d8.h"
#include "platform/d3d8_impl.h"

namespace plat {

namespace {

// Hard caps on the data one user-pointer draw may bring: 4u << 20 is 4,194,304 bytes of vertices
// and 1u << 20 is 1,048,576 bytes of indices. DrawPrimitiveUP and DrawIndexedPrimitiveUP refuse
// anything larger. The same numbers size the first allocation of the two streaming buffers, but
// stream_up gives the buffer a new store of the exact size on each draw.
constexpr std::uint32_t kUpVertexBytes = 4u << 20;
constexpr std::uint32_t kUpIndexBytes = 1u << 20;
// Written by create_context once a context is current, because the extension can't be queried
// before that. Until then gl_has_s3tc answers false.
bool g_s3tc = false;

// Float-valued render and stage states (fog range, point size, LOD bias) are passed and stored as
// raw 32-bit patterns. memcpy reinterprets the bits without breaking aliasing rules; a numeric
// cast would turn the pattern 0x3f800000 into about 1.07e9 instead of 1.0.
float as_float(std::uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
std::uint32_t as_bits(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Unpacks 0xAARRGGBB into r, g, b, a order, each byte divided by 255. For example 0x80ff0000 gives
// {1.0, 0.0, 0.0, 0.502}.
void colour_to_vec4(D3DCOLOR c, float out[4]) {
  out[0] = static_cast<float>((c >> 16) & 0xff) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xff) / 255.0f;
  out[2] = static_cast<float>(c & 0xff) / 255.0f;
  out[3] = static_cast<float>((c >> 24) & 0xff) / 255.0f;
}

// Writes the diagonal and nothing else, so it relies on a default-constructed D3DMATRIX already
// being zero. If that type ever loses its initialisers, the other twelve elements must be cleared
// here.
D3DMATRIX identity() {
  D3DMATRIX m;
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Plain row-by-column product. With Direct3D's row vectors the left operand is applied first, so
// upload_uniforms builds world x view x projection by multiplying in that reading order.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// D3DCMP_ALWAYS and any value outside the enum, including 0, end in the default branch, so an
// unset function passes everything.
GLenum gl_compare(std::uint32_t f) {
  switch (f) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// A factor that isn't listed falls back to GL_ONE.
GLenum gl_blend(std::uint32_t b) {
  switch (b) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

GLenum gl_blend_op(std::uint32_t op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// The names cross over between the two APIs: Direct3D's INCRSAT and DECRSAT clamp, which GL calls
// plain INCR and DECR, while Direct3D's plain INCR and DECR wrap around, which GL spells with
// _WRAP. Matching the entries by name would swap the two behaviours.
GLenum gl_stencil_op(std::uint32_t op) {
  switch (op) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

// MIRRORONCE shares the repeating mirror with MIRROR, so the two differ from Direct3D only for
// coordinates outside the first mirrored copy. Unknown modes wrap.
GLenum gl_address(std::uint32_t a) {
  switch (a) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
      return GL_MIRRORED_REPEAT;
    default:
      return GL_REPEAT;
  }
}

GLenum gl_primitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

// Turns Direct3D's primitive count into the vertex count GL wants: 10 triangles need 30 vertices
// as a list but 12 as a strip or fan. An unknown type gives 0, which the draw calls treat as
// nothing to do. Strips and fans with 0 primitives still give 1 or 2 here; GL draws nothing from
// so few vertices.
std::uint32_t vertex_count(D3DPRIMITIVETYPE type, std::uint32_t primitives) {
  switch (type) {
    case D3DPT_POINTLIST:
      return primitives;
    case D3DPT_LINELIST:
      return primitives * 2;
    case D3DPT_LINESTRIP:
      return primitives + 1;
    case D3DPT_TRIANGLELIST:
      return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitives + 2;
  }
  return 0;
}

// The caller owns the returned shader and must delete it. A failed compile is printed together
// with its source but still returns the shader name, so the failure shows up again when
// program_for_state links.
GLuint compile(GLenum kind, const std::string& text) {
  GLuint s = glCreateShader(kind);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader compile failed: %s\n%s\n", log, src);
  }
  return s;
}

// ---- fixed-function program generation ----

struct StageKey {
  std::uint32_t colour_op, colour_arg[3], alpha_op, alpha_arg[3], coord, result, textured;
};

// Builds the GLSL expression for one stage argument from its selector and modifier bits. The
// complement is applied before the alpha replicate, so a texture argument in stage 0 with both
// flags becomes "(vec4(1.0) - t0).aaaa". In alpha expressions the replicate is dropped, because
// op_expr appends ".a" anyway. The names used here must match the variables that program_for_state
// declares in the fragment shader.
std::string arg_expr(std::uint32_t arg, int stage, bool alpha) {
  std::string base;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      base = "v_diffuse";
      break;
    case D3DTA_CURRENT:
      base = "cur";
      break;
    case D3DTA_TEXTURE:
      base = "t" + std::to_string(stage);
      break;
    case D3DTA_TFACTOR:
      base = "u_tfactor";
      break;
    case D3DTA_SPECULAR:
      base = "v_specular";
      break;
    case D3DTA_TEMP:
      base = "tmp";
      break;
    default:
      base = "vec4(1.0)";
      break;
  }
  if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
  if ((arg & D3DTA_ALPHAREPLICATE) && !alpha) base = base + ".aaaa";
  return base;
}

// Builds the right-hand side for one stage operation, on either the "rgb" or the "a" part as sw
// says. MODULATE with arguments t0 and cur and sw "rgb" gives "(t0).rgb * (cur).rgb". The result
// isn't wrapped in brackets and may leave 0..1, so the caller puts it inside clamp(). An unknown
// operation passes argument 1 through.
std::string op_expr(std::uint32_t op, const std::string& a1, const std::string& a2, const std::string& a0,
                    int stage, const char* sw) {
  std::string s = std::string(".") + sw;
  std::string x = "(" + a1 + ")" + s, y = "(" + a2 + ")" + s, z = "(" + a0 + ")" + s;
  std::string t = "t" + std::to_string(stage);
  switch (op) {
    case D3DTOP_SELECTARG1:
      return x;
    case D3DTOP_SELECTARG2:
      return y;
    case D3DTOP_MODULATE:
      return x + " * " + y;
    case D3DTOP_MODULATE2X:
      return "2.0 * " + x + " * " + y;
    case D3DTOP_MODULATE4X:
      return "4.0 * " + x + " * " + y;
    case D3DTOP_ADD:
      return x + " + " + y;
    case D3DTOP_ADDSIGNED:
      return x + " + " + y + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
      return "2.0 * (" + x + " + " + y + " - 0.5)";
    // No clamp here: a negative difference is cut to 0 by the clamp that program_for_state wraps
    // around every stage result.
    case D3DTOP_SUBTRACT:
      return x + " - " + y;
    case D3DTOP_ADDSMOOTH:
      return x + " + " + y + " - " + x + " * " + y;
    // In the BLEND operations argument 1 is the "source": mix(y, x, alpha) returns x at alpha 1
    // and y at alpha 0. They differ only in where the alpha comes from: the vertex diffuse, this
    // stage's texture, the texture factor or the current colour.
    case D3DTOP_BLENDDIFFUSEALPHA:
      return "mix(" + y + ", " + x + ", v_diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
      return "mix(" + y + ", " + x + ", " + t + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
      return "mix(" + y + ", " + x + ", u_tfactor.a)";
    // The premultiplied form: argument 1 is added as it is, since its colour is taken to contain
    // the texture alpha already, and only argument 2 is scaled.
    case D3DTOP_BLENDTEXTUREALPHAPM:
      return x + " + " + y + " * (1.0 - " + t + ".a)";
    case D3DTOP_BLENDCURRENTALPHA:
      return "mix(" + y + ", " + x + ", cur.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
      return x + " + (" + a1 + ").a * " + y;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
      return x + " * " + y + " + (" + a1 + ").a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
      return x + " + (1.0 - (" + a1 + ").a) * " + y;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
      return "(1.0 - " + x + ") * " + y + " + (" + a1 + ").a";
    // Both colours are moved from 0..1 to -0.5..0.5, so the factor 4 restores a dot product of
    // vectors in -1..1. Two copies of (0.5, 0.5, 1.0) give 4 * 0.25 = 1.0. The scalar is spread
    // into a vec4 so that the ".rgb" or ".a" swizzle works on it.
    case D3DTOP_DOTPRODUCT3:
      return "vec4(4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5))" + s;
    case D3DTOP_MULTIPLYADD:
      return z + " + " + x + " * " + y;
    // Argument 1 is the weight: at 1 the result is argument 2, at 0 it is argument 0. The
    // vec4(1.0) carries the same swizzle, so the subtraction has matching sizes for colour and
    // alpha.
    case D3DTOP_LERP:
      return "mix(" + y + ", " + z + ", vec4(1.0)" + s + " - " + x + ")";
    default:
      return x;
  }
}

}  // namespace

bool gl_has_s3tc() { return g_s3tc; }

// Maps a Direct3D format to GL's internal format, the layout of the pixels in memory, and a
// swizzle that recreates the channels a shader expects. The entries are static, so the reference
// stays valid for the life of the program. A format that isn't listed is treated as A8R8G8B8.
const GlFormat& gl_format_of(D3DFORMAT format) {
  static const GlFormat argb8{GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
  // The X formats store the same bits as their A counterparts; the swizzle reads alpha as GL_ONE,
  // so whatever sits in the unused bits can't make a texel transparent.
  static const GlFormat xrgb8{GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
  static const GlFormat rgb565{GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
  // The _REV packed types place the first component in the lowest bits. With GL_BGRA that puts
  // blue lowest and alpha in the top bit, which is the bit order of A1R5G5B5; the 4444 entries
  // work the same way.
  static const GlFormat argb1555{GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
                                 {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
  static const GlFormat xrgb1555{GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
                                 {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
  static const GlFormat argb4{GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
  static const GlFormat xrgb4{GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
  // Core GL has no luminance or alpha-only formats, so the bytes are stored in red (and green) and
  // spread by the swizzle. An L8 byte of 0x80 reads as (0.5, 0.5, 0.5, 1), an A8 byte as (0, 0, 0,
  // 0.5), and A8L8 takes its alpha from the second byte.
  static const GlFormat l8{GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
  static const GlFormat a8{GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
  static const GlFormat a8l8{GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
  // Compressed uploads take only the internal format, so the pixel format and type stay 0 and must
  // not be passed to glTexImage2D.
  static const GlFormat dxt1{GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
  static const GlFormat dxt3{GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
  static const GlFormat dxt5{GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
  switch (format) {
    case D3DFMT_X8R8G8B8:
      return xrgb8;
    case D3DFMT_R5G6B5:
      return rgb565;
    case D3DFMT_A1R5G5B5:
      return argb1555;
    case D3DFMT_X1R5G5B5:
      return xrgb1555;
    case D3DFMT_A4R4G4B4:
      return argb4;
    case D3DFMT_X4R4G4B4:
      return xrgb4;
    case D3DFMT_L8:
      return l8;
    case D3DFMT_A8:
      return a8;
    case D3DFMT_A8L8:
      return a8l8;
    case D3DFMT_DXT1:
      return dxt1;
    // DXT2 and DXT4 differ from DXT3 and DXT5 only in holding premultiplied colour. The block
    // layout is the same, so they share an entry.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
      return dxt3;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return dxt5;
    default:
      return argb8;
  }
}

// Called at the start of methods that touch GL, since GL calls go to whichever context is current
// on the thread. The comparison skips the switch when it is already the right one. A null device
// or one without a context is ignored.
void gl_make_current(DeviceImpl* impl) {
  if (impl && impl->gl_context && SDL_GL_GetCurrentContext() != impl->gl_context)
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(native_window(impl->window)), impl->gl_context);
}

// ---------------------------------------------------------------------------
// Context, present parameters, present

bool DeviceImpl::create_context() {
  auto* sdl = static_cast<SDL_Window*>(native_window(window));
  if (!sdl) return false;
  // The attributes only affect contexts created after they are set, so they come before
  // SDL_GL_CreateContext. Version 3.3 core is what the generated "#version 330 core" shaders and
  // the sampler objects need.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  gl_context = SDL_GL_CreateContext(sdl);
  if (!gl_context) {
    std::fprintf(stderr, "GL context failed: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(sdl, gl_context);
  g_s3tc = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;
  // A core profile can't draw without a bound vertex array. This one stays bound for good, so the
  // attribute enables and the element buffer binding it records carry over from draw to draw;
  // enabled_attribs mirrors the former.
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &up_vertex_buffer);
  glBindBuffer(GL_ARRAY_BUFFER, up_vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, kUpVertexBytes, nullptr, GL_STREAM_DRAW);
  glGenBuffers(1, &up_index_buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, up_index_buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, kUpIndexBytes, nullptr, GL_STREAM_DRAW);
  glGenFramebuffers(1, &read_fbo);
  glGenSamplers(kMaxTextureStages, samplers);
  // Each sampler is tied to its texture unit once. A sampler object overrides the filter and wrap
  // settings stored in the texture, so apply_textures can change a stage by editing the sampler
  // and never rebinds it.
  for (std::uint32_t i = 0; i < kMaxTextureStages; ++i) glBindSampler(i, samplers[i]);
  glFrontFace(GL_CCW);
  return true;
}

// Drops the device's references to the stage textures, the vertex stream and the index buffer.
// Marking the slots dirty is left to the callers: reset covers it through reset_states, and
// destroy needs no further drawing.
void DeviceImpl::release_bindings() {
  for (auto& t : textures)
    if (t) {
      t->Release();
      t = nullptr;
    }
  if (stream) stream->Release();
  stream = nullptr;
  if (indices) indices->Release();
  indices = nullptr;
}

// Takes the device apart in dependency order: references first, then surfaces, programs,
// framebuffers and buffers, and the context last, because the GL deletions need it to be current.
void DeviceImpl::destroy() {
  destroying = true;
  gl_make_current(this);
  release_bindings();
  if (render_target) render_target->Release();
  render_target = nullptr;
  if (depth_surface) depth_surface->Release();
  depth_surface = nullptr;
  // The implicit surfaces hold a device reference each; free them directly.
  Direct3DSurface8* implicit[2] = {backbuffer, auto_depth};
  // The members are cleared before the surfaces are deleted, so nothing that runs during the
  // deletion can find a pointer to a half-destroyed surface.
  backbuffer = auto_depth = nullptr;
  for (Direct3DSurface8* s : implicit) delete s;
  for (auto& p : programs) glDeleteProgram(p.second.program);
  programs.clear();
  // last_program points into the map that was just emptied, so it must be reset together with it.
  last_program = nullptr;
  for (auto& f : fbos) glDeleteFramebuffers(1, &f.second);
  fbos.clear();
  glDeleteFramebuffers(1, &read_fbo);
  glDeleteBuffers(1, &up_vertex_buffer);
  glDeleteBuffers(1, &up_index_buffer);
  glDeleteSamplers(kMaxTextureStages, samplers);
  glDeleteVertexArrays(1, &vao);
  if (gl_context) {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(native_window(window)), nullptr);
    SDL_GL_DeleteContext(gl_context);
  }
  gl_context = nullptr;
}

// Puts all states back to Direct3D's defaults and marks everything as needing to be sent again. It
// changes only the shadow copies; GL hears about it at the next prepare_draw. Needs params to be
// set already, because depth testing starts enabled only when there is an automatic depth buffer.
void DeviceImpl::reset_states() {
  rs.fill(0);
  rs[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = 1;
  rs[D3DRS_LASTPIXEL] = 1;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Float states are stored as bit patterns, so the default 1.0 has to go through as_bits;
  // assigning 1 would store a tiny denormal.
  rs[D3DRS_FOGEND] = as_bits(1.0f);
  rs[D3DRS_FOGDENSITY] = as_bits(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xffffffffu;
  rs[D3DRS_STENCILWRITEMASK] = 0xffffffffu;
  rs[D3DRS_TEXTUREFACTOR] = 0xffffffffu;
  rs[D3DRS_CLIPPING] = 1;
  rs[D3DRS_LIGHTING] = 1;
  rs[D3DRS_COLORVERTEX] = 1;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_POINTSIZE] = as_bits(1.0f);
  rs[D3DRS_MULTISAMPLEMASK] = 0xffffffffu;
  rs[D3DRS_COLORWRITEENABLE] = 0xf;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (std::uint32_t s = 0; s < kMaxTextureStages; ++s) {
    auto& t = tss[s];
    t.fill(0);
    // Stage 0 modulates the texture with the current colour and the later stages are off.
    // program_for_state stops at the first disabled colour operation, so only one stage is
    // generated by default.
    t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    t[D3DTSS_TEXCOORDINDEX] = s;
    t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    t[D3DTSS_MAXANISOTROPY] = 1;
    t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  world = view = projection = identity();
  material = D3DMATERIAL8{};
  for (bool& e : light_enabled) e = false;
  fvf = 0;
  rs_dirty = program_dirty = viewport_dirty = true;
  uniform_dirty = kUniformAll;
  // One bit per texture stage, four in all.
  sampler_dirty = texture_dirty = 0xf;
  for (bool& v : applied_sampler_valid) v = false;
  // With applied_valid false the next apply_render_states sends every state without comparing, so
  // GL's real state doesn't matter after a reset.
  applied_valid = false;
}

// Creates or resets the back buffer and everything tied to it. All checks run on a copy of the
// parameters before anything is released, so a call that returns D3DERR_INVALIDCALL leaves the old
// surfaces and params in place. After the checks the order matters: release old surfaces, store
// params, create new ones, reset states, then bind the target, which also sets the viewport.
HRESULT DeviceImpl::apply_present_params(const D3DPRESENT_PARAMETERS& p) {
  gl_make_current(this);
  D3DPRESENT_PARAMETERS np = p;
  int cw = 0, ch = 0;
  client_size(window, cw, ch);
  // A zero size means "use the window's client area". A minimised window may report 0, so at least
  // 1 is used, as a texture of size 0 would be no render target.
  if (np.BackBufferWidth == 0) np.BackBufferWidth = static_cast<std::uint32_t>(std::max(cw, 1));
  if (np.BackBufferHeight == 0) np.BackBufferHeight = static_cast<std::uint32_t>(std::max(ch, 1));
  if (np.BackBufferFormat == D3DFMT_UNKNOWN) np.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (np.BackBufferFormat != D3DFMT_A8R8G8B8 && np.BackBufferFormat != D3DFMT_X8R8G8B8 &&
      np.BackBufferFormat != D3DFMT_R5G6B5 && np.BackBufferFormat != D3DFMT_X1R5G5B5 &&
      np.BackBufferFormat != D3DFMT_A1R5G5B5)
    return D3DERR_INVALIDCALL;
  if (np.EnableAutoDepthStencil && !format_is_depth(np.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  if (np.BackBufferWidth > 8192 || np.BackBufferHeight > 8192) return D3DERR_INVALIDCALL;
  if (np.BackBufferCount == 0) np.BackBufferCount = 1;
  // Outstanding references to the implicit surfaces make a reset fail, as
  // in Direct3D (the caller must release them first).
  if (backbuffer && backbuffer->refs_ > 1u + (render_target == backbuffer ? 1u : 0u)) return D3DERR_INVALIDCALL;
  // The same count as for the back buffer: one reference from the device's own creation, and one
  // more while it is the bound depth surface. With it bound, 2 is fine and 3 means somebody else
  // still holds it.
  if (auto_depth && auto_depth->refs_ > 1u + (depth_surface == auto_depth ? 1u : 0u)) return D3DERR_INVALIDCALL;

  set_window_fullscreen(window, np.Windowed == 0);
  // The bound target may be a surface other than the implicit ones, so it is released here before
  // both slots are cleared.
  if (render_target) render_target->Release();
  if (depth_surface) depth_surface->Release();
  render_target = depth_surface = nullptr;
  Direct3DSurface8* implicit[2] = {backbuffer, auto_depth};
  backbuffer = auto_depth = nullptr;
  for (Direct3DSurface8* s : implicit) delete s;
  params = np;
  // The colour buffer keeps 8 bits per channel whatever the format reads as.
  D3DFORMAT colour = np.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  backbuffer = create_colour_surface(np.BackBufferWidth, np.BackBufferHeight, colour, true, true);
  // The surface reports the format the caller asked for although the texture is RGBA8. read_pixels
  // looks at this field to decide whether alpha is meaningful.
  backbuffer->desc_.Format = np.BackBufferFormat;
  backbuffer->is_backbuffer_ = true;
  if (np.EnableAutoDepthStencil)
    auto_depth = create_depth_surface(np.BackBufferWidth, np.BackBufferHeight, np.AutoDepthStencilFormat, true);
  reset_states();
  release_bindings();
  // Has to come after reset_states and creation: it takes the device's binding references and sets
  // the viewport to the full size of the new target.
  set_render_target(backbuffer, auto_depth);
  // Waiting for vertical sync is used only in full screen and only when the caller asked for an
  // interval of one; every other combination presents at once.
  SDL_GL_SetSwapInterval(np.Windowed == 0 && np.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
  scene_open = false;
  return D3D_OK;
}

// Scales the back buffer into the window and swaps. The back buffer keeps its own size, so the
// window can have any size without a reset.
void DeviceImpl::present() {
  gl_make_current(this);
  auto* sdl = static_cast<SDL_Window*>(native_window(window));
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl, &w, &h);
  // Fetched before any binding is made, because fbo_for rebinds GL_FRAMEBUFFER when it has to
  // create a new object.
  GLuint bb = fbo_for(backbuffer->local_->texture, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, bb);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A blit is clipped by the scissor test, so it is switched off first.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLint sw = static_cast<GLint>(params.BackBufferWidth), sh = static_cast<GLint>(params.BackBufferHeight);
  // The destination's y range runs from h down to 0, which flips the picture: row 0 of the back
  // buffer is the top line, while row 0 of a GL window is the bottom one. Equal sizes copy pixels
  // exactly; otherwise the image is filtered.
  glBlitFramebuffer(0, 0, sw, sh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, (sw == w && sh == h) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(sdl);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Only the draw binding was moved away from the current target, so it is put back from
  // bound_draw_fbo and the next draw needs no bind of its own.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bound_draw_fbo);
  applied_valid = false;  // colour mask and scissor were touched
  rs_dirty = true;
}

// ---------------------------------------------------------------------------
// Textures, surfaces, render targets

void DeviceImpl::create_gl_texture(Direct3DTexture8* t) {
  gl_make_current(this);
  const GlFormat& f = gl_format_of(t->format_);
  glGenTextures(1, &t->local_->texture);
  glBindTexture(GL_TEXTURE_2D, t->local_->texture);
  GLint levels = static_cast<GLint>(t->local_->levels.size());
  // A GL texture is incomplete, and samples as black, if levels up to the maximum are absent.
  // Limiting the range to the levels that exist makes a short chain valid: 3 levels give a maximum
  // of 2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
  bool target = (t->usage_ & D3DUSAGE_RENDERTARGET) != 0;
  // Every other texture starts as zeros, from pages never written (so they
  // cost no memory of their own); level 0 is the largest.
  HostCopy zeros;
  // One block sized for level 0 serves all levels, because the smaller ones read only its
  // beginning.
  if (!target) zeros.allocate(level_bytes(t->local_->levels[0], t->format_));
  for (GLint i = 0; i < levels; ++i) {
    const auto& l = t->local_->levels[static_cast<std::size_t>(i)];
    if (format_is_compressed(t->format_)) {
      GLsizei size = static_cast<GLsizei>(level_bytes(l, t->format_));
      glCompressedTexImage2D(GL_TEXTURE_2D, i, f.internal, static_cast<GLsizei>(l.width),
                             static_cast<GLsizei>(l.height), 0, size, zeros.data());
    } else if (target) {
      // Render targets are RGBA8 whatever format was asked for, and start undefined. The format's
      // swizzle was set above, so sampling still sees the channels of the requested format.
      glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0,
                   GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    } else {
      // Rows in these formats are packed without padding; GL's default alignment of 4 would
      // misread a row such as 3 pixels of 2 bytes, which is 6 bytes long.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(f.internal), static_cast<GLsizei>(l.width),
                   static_cast<GLsizei>(l.height), 0, f.format, f.type, zeros.data());
    }
  }
  // Binding the new texture replaced whatever the active unit held. Without dropping the cached
  // bindings, apply_textures would believe the old texture was still there and skip a bind it
  // needs.
  invalidate_texture_binding();
}

// Copies a whole level from GL into out in the texture's own format. out must have room for
// level_bytes of that level, because GL writes all of it with tightly packed rows.
void DeviceImpl::read_back_level(Direct3DTexture8* t, std::uint32_t level, std::uint8_t* out) {
  gl_make_current(this);
  glBindTexture(GL_TEXTURE_2D, t->local_->texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (format_is_compressed(t->format_)) {
    glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), out);
  } else {
    const GlFormat& f = gl_format_of(t->format_);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), f.format, f.type, out);
  }
  invalidate_texture_binding();
}

// Gives a level system memory for a lock. A level marked as written is read back from GL and its
// copy is then kept. Otherwise the copy is temporary, and the texture is put on copied_textures
// for drop_texture_copies to free; copies_listed keeps it from being listed twice. Returns false
// when the memory can't be had, before anything has changed hands.
bool DeviceImpl::copy_level_for_lock(Direct3DTexture8* t, std::uint32_t level) {
  TextureLevel& l = t->local_->levels[level];
  if (!l.memory.allocate(level_bytes(l, t->format_))) return false;
  if (l.written) {
    read_back_level(t, level, l.memory.data());
    l.keep = true;
  } else if (!t->local_->copies_listed) {
    t->local_->copies_listed = true;
    copied_textures.push_back(t);
  }
  return true;
}

// Frees the temporary copies made for locks, sparing levels that are locked now or marked keep.
// Textures that still have a locked level stay on the list, which is compacted in place: with A, B
// and C listed and only B locked, B moves to slot 0 and the list is cut to one entry.
void DeviceImpl::drop_texture_copies() {
  std::size_t still = 0;
  for (Direct3DTexture8* t : copied_textures) {
    bool locked = false;
    for (TextureLevel& l : t->local_->levels) {
      if (l.locked)
        locked = true;
      else if (!l.keep)
        l.memory.release();
    }
    // A texture locked across the Present waits for the next one.
    t->local_->copies_listed = locked;
    if (locked) copied_textures[still++] = t;
  }
  copied_textures.resize(still);
}

// Writes a full level from memory whose rows are pitch bytes apart. data must cover the entire
// level; partial updates aren't handled here.
void DeviceImpl::upload_raw(Direct3DTexture8* t, std::uint32_t level, const std::uint8_t* data, std::uint32_t pitch) {
  gl_make_current(this);
  const GlFormat& f = gl_format_of(t->format_);
  const auto& l = t->local_->levels[level];
  glBindTexture(GL_TEXTURE_2D, t->local_->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (format_is_compressed(t->format_)) {
    // Compressed rows hold 4x4 blocks, so the height is rounded up to whole blocks: 6 lines make
    // (6 + 3) / 4 = 2 block rows, and a 1-line mip level still makes one.
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                              static_cast<GLsizei>(l.height), f.internal,
                              static_cast<GLsizei>(pitch * ((l.height + 3) / 4)), data);
  } else {
    // GL counts the row length in pixels, so the pitch is divided by the pixel size: 512 bytes at
    // 2 bytes per pixel is 256. It is set back to 0 afterwards because it is global unpack state,
    // and other uploads here assume tight rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / format_bytes_per_pixel(t->format_)));
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                    static_cast<GLsizei>(l.height), f.format, f.type, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  invalidate_texture_binding();
}

Direct3DSurface8* DeviceImpl::new_surface(std::uint32_t w, std::uint32_t h, D3DFORMAT f, std::uint32_t usage,
                                          bool implicit) {
  gl_make_current(this);
  auto* s = new Direct3DSurface8(self, D3DPOOL_DEFAULT);
  // An implicit surface belongs to the device, so it must not keep the device alive. It is marked
  // as not owning a reference and the device's count is lowered by one to match; otherwise the
  // count could never reach zero while the back buffer exists.
  if (implicit) {
    s->owns_device_ref_ = false;
    --self->refs_;
  }
  s->desc_.Format = f;
  s->desc_.Usage = usage;
  s->desc_.Width = w;
  s->desc_.Height = h;
  // For example 640 x 480 at 4 bytes is 1,228,800.
  s->desc_.Size = w * h * format_bytes_per_pixel(f);
  return s;
}

// Makes a one-level RGBA8 texture to render into. f is only recorded in the description; the
// storage doesn't depend on it. The contents are undefined until the first clear or draw.
Direct3DSurface8* DeviceImpl::create_colour_surface(std::uint32_t w, std::uint32_t h, D3DFORMAT f, bool lockable,
                                                    bool implicit) {
  Direct3DSurface8* s = new_surface(w, h, f, D3DUSAGE_RENDERTARGET, implicit);
  (void)lockable;
  glGenTextures(1, &s->local_->texture);
  glBindTexture(GL_TEXTURE_2D, s->local_->texture);
  // Without this GL would expect a full mip chain and treat the texture as incomplete if it were
  // sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
               GL_UNSIGNED_BYTE, nullptr);
  invalidate_texture_binding();
  return s;
}

// Makes a renderbuffer with 24 depth and 8 stencil bits, whatever depth format was asked for. It
// can be attached but not sampled. fbo_for relies on the combined format when it attaches depth
// and stencil with one call.
Direct3DSurface8* DeviceImpl::create_depth_surface(std::uint32_t w, std::uint32_t h, D3DFORMAT f, bool implicit) {
  Direct3DSurface8* s = new_surface(w, h, f, D3DUSAGE_DEPTHSTENCIL, implicit);
  glGenRenderbuffers(1, &s->local_->renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, s->local_->renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  return s;
}

// Finds the GL texture and level behind a surface that can be drawn to. A surface that is a level
// of a texture uses the parent's texture, but only if that was created as a render target. A first
// value of 0 means "not a colour attachment", which callers use to refuse a target or to take the
// system memory path.
std::pair<GLuint, GLint> DeviceImpl::colour_attachment(const Direct3DSurface8* s) const {
  if (!s) return {0, 0};
  if (s->parent_) {
    if (!(s->parent_->usage_ & D3DUSAGE_RENDERTARGET)) return {0, 0};
    return {s->parent_->local_->texture, static_cast<GLint>(s->level_)};
  }
  return {s->local_->texture, 0};
}

// Returns the framebuffer for a combination of colour texture, level and depth buffer, creating it
// on first use. A depth of 0 means colour only, as reads and blits want it. When a new object is
// made, both framebuffer bindings are left on bound_draw_fbo, so a caller should fetch the name
// before relying on a binding. Entries must be removed through drop_fbos when an attachment dies,
// since GL may reuse its name.
GLuint DeviceImpl::fbo_for(GLuint colour, GLint level, GLuint depth) {
  auto key = std::make_tuple(colour, level, depth);
  auto it = fbos.find(key);
  if (it != fbos.end()) return it->second;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, level);
  if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  glBindFramebuffer(GL_FRAMEBUFFER, bound_draw_fbo);
  fbos[key] = fbo;
  return fbo;
}

// Binds the framebuffer for the current target and depth surface and records it in bound_draw_fbo,
// which the rest of the code uses to restore the binding after blits and reads. A target without a
// GL texture gives framebuffer 0.
void DeviceImpl::bind_draw_fbo() {
  auto [colour, level] = colour_attachment(render_target);
  GLuint fbo = colour ? fbo_for(colour, level, depth_surface ? depth_surface->local_->renderbuffer : 0) : 0;
  bound_draw_fbo = fbo;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// The two null arguments mean different things: a null colour keeps the current target, while a
// null depth removes the depth buffer. Both surfaces are checked before any reference moves, so a
// refused call changes nothing.
HRESULT DeviceImpl::set_render_target(Direct3DSurface8* colour, Direct3DSurface8* depth) {
  gl_make_current(this);
  if (colour && colour_attachment(colour).first == 0) return D3DERR_INVALIDCALL;
  if (depth && !depth->local_->renderbuffer) return D3DERR_INVALIDCALL;
  if (colour) {
    // The new reference is taken before the old one is dropped. Setting the same surface again
    // would otherwise let its count touch zero in between.
    colour->AddRef();
    if (render_target) render_target->Release();
    render_target = colour;
  }
  if (depth) depth->AddRef();
  if (depth_surface) depth_surface->Release();
  depth_surface = depth;
  if (!render_target) {
    bound_draw_fbo = 0;
    return D3D_OK;
  }
  bind_draw_fbo();
  target_width = render_target->desc_.Width;
  target_height = render_target->desc_.Height;
  // As in Direct3D, changing the target resets the viewport to all of it with depth 0..1, so
  // callers must set their own viewport afterwards.
  viewport = D3DVIEWPORT8{0, 0, target_width, target_height, 0.0f, 1.0f};
  viewport_dirty = true;
  uniform_dirty |= kUniformViewport;
  return D3D_OK;
}

// Deletes every cached framebuffer that uses the given texture or renderbuffer; 0 means "don't
// match on this one". If the bound one is among them, bound_draw_fbo goes to 0, and prepare_draw
// takes that as the signal to bind a fresh one.
void DeviceImpl::drop_fbos(GLuint colour, GLuint depth) {
  for (auto it = fbos.begin(); it != fbos.end();) {
    if ((colour && std::get<0>(it->first) == colour) || (depth && std::get<2>(it->first) == depth)) {
      gl_make_current(this);
      if (bound_draw_fbo == it->second) {
        bound_draw_fbo = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
      }
      glDeleteFramebuffers(1, &it->second);
      it = fbos.erase(it);
    } else {
      ++it;
    }
  }
}

// Clears the slots without calling Release, so it suits a surface that is being destroyed and
// whose count no longer matters. Its framebuffers go as well, before GL can hand the same names to
// another object.
void DeviceImpl::forget_surface(Direct3DSurface8* s) {
  if (render_target == s) render_target = nullptr;
  if (depth_surface == s) depth_surface = nullptr;
  drop_fbos(s->local_->texture, s->local_->renderbuffer);
}

// Removes each trace of a dying texture: stage slots (without Release), the list of lock copies
// and the framebuffers built on it. copies_listed guarantees that the search finds an entry, so
// erase never gets the end iterator. The bindings are invalidated because a new texture may
// receive the same GL name and look as if it were already bound.
void DeviceImpl::forget_texture(Direct3DTexture8* t) {
  for (std::uint32_t i = 0; i < kMaxTextureStages; ++i)
    if (textures[i] == t) textures[i] = nullptr;
  if (t->local_->copies_listed)
    copied_textures.erase(std::find(copied_textures.begin(), copied_textures.end(), t));
  drop_fbos(t->local_->texture, 0);
  invalidate_texture_binding();
}

// Clears the stream without Release, as for a buffer that is already on its way out.
void DeviceImpl::forget_vertex_buffer(Direct3DVertexBuffer8* b) {
  if (stream == b) stream = nullptr;
}
void DeviceImpl::forget_index_buffer(Direct3DIndexBuffer8* b) {
  if (indices == b) indices = nullptr;
}

// Copies a rectangle without scaling. The source rectangle and its shifted copy must both lie
// inside their surfaces, and depth or compressed sources are refused. Two drawable surfaces are
// copied inside GL; every other pairing goes through a packed block of system memory, read from
// and written to by whichever method each side supports.
HRESULT DeviceImpl::copy_rect(Direct3DSurface8* src, const RECT& r, Direct3DSurface8* dst, const POINT& p) {
  gl_make_current(this);
  const D3DSURFACE_DESC& sd = src->desc_;
  const D3DSURFACE_DESC& dd = dst->desc_;
  if (!rect_within(r, sd.Width, sd.Height)) return D3DERR_INVALIDCALL;
  std::int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (p.x < 0 || p.y < 0 || p.x + w > static_cast<std::int32_t>(dd.Width) ||
      p.y + h > static_cast<std::int32_t>(dd.Height))
    return D3DERR_INVALIDCALL;
  if (format_is_depth(sd.Format) || format_is_compressed(sd.Format)) return D3DERR_INVALIDCALL;
  auto [src_tex, src_level] = colour_attachment(src);
  auto [dst_tex, dst_level] = colour_attachment(dst);
  if (src_tex && dst_tex) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_for(src_tex, src_level, 0));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_for(dst_tex, dst_level, 0));
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(r.left, r.top, r.right, r.bottom, p.x, p.y, p.x + w, p.y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, bound_draw_fbo);
    // The colour mask and the scissor test were changed behind the shadow copy, so the next draw
    // has to send all render states again.
    applied_valid = false;
    rs_dirty = true;
    return D3D_OK;
  }
  // Through system memory, in the surfaces' own format.
  std::uint32_t bpp = format_bytes_per_pixel(sd.Format);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * bpp);
  if (src_tex) {
    // read_pixels delivers 32-bit pixels, so the buffer fits only if the source format is also 4
    // bytes wide.
    if (bpp != 4) return D3DERR_INVALIDCALL;
    self->read_pixels(src, r.left, r.top, w, h, reinterpret_cast<std::uint32_t*>(pixels.data()));
  } else {
    D3DLOCKED_RECT lr;
    if (FAILED(src->LockRect(&lr, &r, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    // Copied row by row, because a locked surface's rows are lr.Pitch bytes apart while the
    // temporary block has them w * bpp apart.
    for (std::int32_t y = 0; y < h; ++y)
      std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w * bpp,
                  static_cast<const std::uint8_t*>(lr.pBits) + static_cast<std::ptrdiff_t>(y) * lr.Pitch,
                  static_cast<std::size_t>(w) * bpp);
    src->UnlockRect();
  }
  if (dst_tex) {
    const GlFormat& f = gl_format_of(dd.Format);
    glBindTexture(GL_TEXTURE_2D, dst_tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, dst_level, p.x, p.y, w, h, f.format, f.type, pixels.data());
    invalidate_texture_binding();
    return D3D_OK;
  }
  RECT dr{p.x, p.y, p.x + w, p.y + h};
  D3DLOCKED_RECT lr;
  if (FAILED(dst->LockRect(&lr, &dr, 0))) return D3DERR_INVALIDCALL;
  for (std::int32_t y = 0; y < h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + static_cast<std::ptrdiff_t>(y) * lr.Pitch,
                pixels.data() + static_cast<std::size_t>(y) * w * bpp, static_cast<std::size_t>(w) * bpp);
  dst->UnlockRect();
  return D3D_OK;
}

// Reads a rectangle as 0xAARRGGBB words, top line first, without any flip since row 0 is already
// the top. A null surface means the current render target. out must hold width * height words.
// Returns false for an empty or out-of-range rectangle, or a surface that isn't a colour
// attachment.
bool Direct3DDevice8::read_pixels(Direct3DSurface8* surface, int x, int y, int width, int height,
                                  std::uint32_t* out) {
  gl_make_current(impl_);
  if (!surface) surface = impl_->render_target;
  if (!surface || !out || width <= 0 || height <= 0) return false;
  auto [tex, level] = impl_->colour_attachment(surface);
  if (!tex) return false;
  const D3DSURFACE_DESC& d = surface->desc_;
  if (x < 0 || y < 0 || x + width > static_cast<int>(d.Width) || y + height > static_cast<int>(d.Height)) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo_for(tex, level, 0));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Binding GL_FRAMEBUFFER sets both the read and the draw binding, so drawing continues into the
  // current target.
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->bound_draw_fbo);
  bool has_alpha = d.Format == D3DFMT_A8R8G8B8;
  // The texture behind the surface stores alpha even when the format has none, so it is forced to
  // opaque: 0x00123456 becomes 0xff123456.
  if (!has_alpha)
    for (int i = 0; i < width * height; ++i) out[i] |= 0xff000000u;
  return true;
}

// ---------------------------------------------------------------------------
// State calls

HRESULT Direct3DDevice8::BeginScene() {
  if (impl_->scene_open) return D3DERR_INVALIDCALL;
  impl_->scene_open = true;
  return D3D_OK;
}

HRESULT Direct3DDevice8::EndScene() {
  if (!impl_->scene_open) return D3DERR_INVALIDCALL;
  impl_->scene_open = false;
  glFlush();
  return D3D_OK;
}

// Clears the chosen buffers inside the viewport, or inside each rectangle cut to the viewport.
// Asking for depth or stencil without a depth surface fails before anything is cleared.
HRESULT Direct3DDevice8::Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color,
                               float z, std::uint32_t stencil) {
  DeviceImpl* d = impl_;
  gl_make_current(d);
  if (!d->render_target) return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !d->depth_surface) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float c[4];
    colour_to_vec4(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    // glClear obeys the write masks, while Direct3D's Clear ignores them, so each buffer that is
    // to be cleared has its mask opened first. The application's masks return through
    // applied_valid at the end.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    glClearStencil(static_cast<GLint>(stencil & 0xff));
    glStencilMask(0xff);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // glClear ignores the GL viewport and is limited only by the scissor box, so the scissor does
  // the clipping.
  glEnable(GL_SCISSOR_TEST);
  const D3DVIEWPORT8& v = d->viewport;
  // Intersects a box with the viewport and skips it when nothing is left, which also covers
  // inverted rectangles. With a viewport at (100, 100) of 200 x 200, the rectangle (50, 50)-(150,
  // 150) becomes a scissor of 50 x 50 at (100, 100). No y flip is needed, as row 0 is the top.
  auto clear_box = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    x1 = std::max<std::int32_t>(x1, static_cast<std::int32_t>(v.X));
    y1 = std::max<std::int32_t>(y1, static_cast<std::int32_t>(v.Y));
    x2 = std::min<std::int32_t>(x2, static_cast<std::int32_t>(v.X + v.Width));
    y2 = std::min<std::int32_t>(y2, static_cast<std::int32_t>(v.Y + v.Height));
    if (x2 <= x1 || y2 <= y1) return;
    glScissor(x1, y1, x2 - x1, y2 - y1);
    glClear(mask);
  };
  if (count == 0 || !rects) {
    // The huge box is cut down to exactly the viewport.
    clear_box(0, 0, 0x7fffffff, 0x7fffffff);
  } else {
    for (std::uint32_t i = 0; i < count; ++i) clear_box(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  glDisable(GL_SCISSOR_TEST);
  d->applied_valid = false;  // masks were opened
  d->rs_dirty = true;
  return D3D_OK;
}

// Stores the matrix and marks the uniforms that depend on it. An identical matrix returns early,
// which spares the products and uploads at the next draw. The comparison is bytewise, so 0.0 and
// -0.0 count as different; that costs an upload and nothing more.
HRESULT Direct3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  D3DMATRIX* shadow = nullptr;
  std::uint32_t groups = kUniformTransforms;
  switch (state) {
    case D3DTS_WORLD:
      shadow = &impl_->world;
      break;
    case D3DTS_VIEW:
      shadow = &impl_->view;
      groups |= kUniformLights;  // light directions are kept in view space
      break;
    case D3DTS_PROJECTION:
      shadow = &impl_->projection;
      break;
    default:
      return D3D_OK;  // texture transforms are not used by the fixed-function path here
  }
  if (std::memcmp(shadow, matrix, sizeof *matrix) == 0) return D3D_OK;
  *shadow = *matrix;
  impl_->uniform_dirty |= groups;
  return D3D_OK;
}

HRESULT Direct3DDevice8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const {
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD:
      *matrix = impl_->world;
      return D3D_OK;
    case D3DTS_VIEW:
      *matrix = impl_->view;
      return D3D_OK;
    case D3DTS_PROJECTION:
      *matrix = impl_->projection;
      return D3D_OK;
    default:
      *matrix = identity();
      return D3D_OK;
  }
}

// A viewport that is empty or reaches past the current target is refused and the old one stays. It
// feeds two places: glViewport, and the uniforms the vertex shader uses for the half-pixel shift
// and the depth range, hence the two dirty marks.
HRESULT Direct3DDevice8::SetViewport(const D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  if (viewport->X + viewport->Width > impl_->target_width || viewport->Y + viewport->Height > impl_->target_height ||
      viewport->Width == 0 || viewport->Height == 0)
    return D3DERR_INVALIDCALL;
  if (std::memcmp(&impl_->viewport, viewport, sizeof *viewport) == 0) return D3D_OK;
  impl_->viewport = *viewport;
  impl_->viewport_dirty = true;
  impl_->uniform_dirty |= kUniformViewport;
  return D3D_OK;
}

HRESULT Direct3DDevice8::GetViewport(D3DVIEWPORT8* viewport) const {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = impl_->viewport;
  return D3D_OK;
}

HRESULT Direct3DDevice8::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  if (std::memcmp(&impl_->material, material, sizeof *material) == 0) return D3D_OK;
  impl_->material = *material;
  impl_->uniform_dirty |= kUniformMaterial;
  return D3D_OK;
}

HRESULT Direct3DDevice8::GetMaterial(D3DMATERIAL8* material) const {
  if (!material) return D3DERR_INVALIDCALL;
  *material = impl_->material;
  return D3D_OK;
}

HRESULT Direct3DDevice8::SetLight(std::uint32_t index, const D3DLIGHT8* light) {
  if (!light || index >= kMaxLights) return D3DERR_INVALIDCALL;
  if (std::memcmp(&impl_->lights[index], light, sizeof *light) == 0) return D3D_OK;
  impl_->lights[index] = *light;
  impl_->uniform_dirty |= kUniformLights;
  return D3D_OK;
}

HRESULT Direct3DDevice8::LightEnable(std::uint32_t index, int enable) {
  if (index >= kMaxLights) return D3DERR_INVALIDCALL;
  if (impl_->light_enabled[index] != (enable != 0)) {
    impl_->light_enabled[index] = enable != 0;
    impl_->uniform_dirty |= kUniformLights;
  }
  return D3D_OK;
}

// Records the value and sorts the change by its cost: states that alter the generated shader text
// ask for another program, states that are only numbers in a shader ask for a uniform group, and
// the rest need just apply_render_states. A new state that program_for_state reads has to be added
// to the first group, or draws would go on with the old program.
HRESULT Direct3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) {
  if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
  if (impl_->rs[state] == value) return D3D_OK;
  impl_->rs[state] = value;
  impl_->rs_dirty = true;
  switch (state) {
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_SPECULARENABLE:
    case D3DRS_LIGHTING:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
      impl_->program_dirty = true;
      break;
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_ALPHAREF:
      impl_->uniform_dirty |= kUniformValues;
      break;
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
      impl_->uniform_dirty |= kUniformFog;
      break;
    // The ambient colour travels with the material group, because upload_uniforms sends both in
    // the same block.
    case D3DRS_AMBIENT:
      impl_->uniform_dirty |= kUniformMaterial;
      break;
    default:
      break;
  }
  return D3D_OK;
}

HRESULT Direct3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) const {
  if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
  *value = impl_->rs[state];
  return D3D_OK;
}

// Puts a texture in a stage and takes a reference on it; null empties the stage. The shader text
// depends only on whether a stage has a texture, so exchanging one texture for another keeps the
// program.
HRESULT Direct3DDevice8::SetTexture(std::uint32_t stage, Direct3DTexture8* texture) {
  if (stage >= kMaxTextureStages) return D3DERR_INVALIDCALL;
  Direct3DTexture8*& slot = impl_->textures[stage];
  if (slot == texture) return D3D_OK;
  if (texture) texture->AddRef();
  bool had = slot != nullptr;
  if (slot) slot->Release();
  slot = texture;
  impl_->texture_dirty |= 1u << stage;
  // The sampler is affected as well: sampler_key picks a filter without mipmaps for a texture of
  // one level.
  impl_->sampler_dirty |= 1u << stage;
  if (had != (texture != nullptr)) impl_->program_dirty = true;
  return D3D_OK;
}

// The caller receives its own reference and must release it. An empty stage gives a null pointer
// with D3D_OK.
HRESULT Direct3DDevice8::GetTexture(std::uint32_t stage, Direct3DTexture8** texture) const {
  if (stage >= kMaxTextureStages || !texture) return D3DERR_INVALIDCALL;
  *texture = impl_->textures[stage];
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

// Addressing, filter and LOD states belong to the stage's sampler object; all the others, such as
// operations, arguments and the coordinate index, are part of the program text.
HRESULT Direct3DDevice8::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                              std::uint32_t value) {
  std::uint32_t* slot = impl_->stage_state(stage, type);
  if (!slot) return D3DERR_INVALIDCALL;
  if (*slot == value) return D3D_OK;
  *slot = value;
  switch (type) {
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_ADDRESSW:
    case D3DTSS_BORDERCOLOR:
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
    case D3DTSS_MIPMAPLODBIAS:
    case D3DTSS_MAXMIPLEVEL:
    case D3DTSS_MAXANISOTROPY:
      impl_->sampler_dirty |= 1u << stage;
      break;
    default:
      impl_->program_dirty = true;
      break;
  }
  return D3D_OK;
}

HRESULT Direct3DDevice8::GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                              std::uint32_t* value) const {
  const std::uint32_t* slot = impl_->stage_state(stage, type);
  if (!slot || !value) return D3DERR_INVALIDCALL;
  *value = *slot;
  return D3D_OK;
}

HRESULT Direct3DDevice8::ValidateDevice(std::uint32_t* passes) const {
  if (passes) *passes = 1;
  return D3D_OK;
}

// The handle is either a vertex format (FVF) code or the handle of a created shader; both are kept
// in fvf and told apart by is_shader_handle at draw time. An unknown shader handle is refused
// here.
HRESULT Direct3DDevice8::SetVertexShader(std::uint32_t handle) {
  if (is_shader_handle(handle) && !impl_->shaders.count(handle)) return D3DERR_INVALIDCALL;
  if (impl_->fvf != handle) {
    impl_->fvf = handle;
    impl_->program_dirty = true;
  }
  return D3D_OK;
}

HRESULT Direct3DDevice8::GetVertexShader(std::uint32_t* handle) const {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = impl_->fvf;
  return D3D_OK;
}

// Only 0, meaning the texture stages, is accepted; there are no pixel shaders.
HRESULT Direct3DDevice8::SetPixelShader(std::uint32_t handle) { return handle == 0 ? D3D_OK : D3DERR_INVALIDCALL; }

// Only stream 0 exists. The new buffer is referenced before the old one is released, so setting
// the same buffer again, perhaps with another stride, can't destroy it. Nothing is marked dirty,
// because each draw sets its attribute pointers anew.
HRESULT Direct3DDevice8::SetStreamSource(std::uint32_t stream, Direct3DVertexBuffer8* buffer, std::uint32_t stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  if (buffer) buffer->AddRef();
  if (impl_->stream) impl_->stream->Release();
  impl_->stream = buffer;
  impl_->stream_stride = stride;
  return D3D_OK;
}

// base_vertex_index is added to every index by DrawIndexedPrimitive. The user-pointer draws don't
// use it.
HRESULT Direct3DDevice8::SetIndices(Direct3DIndexBuffer8* buffer, std::uint32_t base_vertex_index) {
  if (buffer) buffer->AddRef();
  if (impl_->indices) impl_->indices->Release();
  impl_->indices = buffer;
  impl_->base_vertex = base_vertex_index;
  return D3D_OK;
}

std::uint32_t Direct3DDevice8::program_count() const { return static_cast<std::uint32_t>(impl_->programs.size()); }
std::uint64_t Direct3DDevice8::state_change_count() const { return impl_->state_changes; }
void Direct3DDevice8::finish() {
  gl_make_current(impl_);
  glFinish();
}

// ---------------------------------------------------------------------------
// Applying state at draw time

void DeviceImpl::apply_render_states() {
  if (viewport_dirty) {
    glViewport(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y), static_cast<GLsizei>(viewport.Width),
               static_cast<GLsizei>(viewport.Height));
    viewport_dirty = false;
  }
  if (!rs_dirty) return;
  rs_dirty = false;
  // True if any of the listed states differs from what GL has, or if GL's state is unknown. States
  // that share one GL call are listed together, since the call needs all their values.
  auto changed = [&](std::initializer_list<std::uint32_t> states) {
    if (!applied_valid) return true;
    for (std::uint32_t s : states)
      if (applied_rs[s] != rs[s]) return true;
    return false;
  };
  if (changed({D3DRS_ZENABLE})) {
    if (rs[D3DRS_ZENABLE] != D3DZB_FALSE)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    ++state_changes;
  }
  if (changed({D3DRS_ZWRITEENABLE})) {
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    ++state_changes;
  }
  if (changed({D3DRS_ZFUNC})) {
    glDepthFunc(gl_compare(rs[D3DRS_ZFUNC]));
    ++state_changes;
  }
  if (changed({D3DRS_ALPHABLENDENABLE})) {
    if (rs[D3DRS_ALPHABLENDENABLE])
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    ++state_changes;
  }
  if (changed({D3DRS_SRCBLEND, D3DRS_DESTBLEND})) {
    glBlendFunc(gl_blend(rs[D3DRS_SRCBLEND]), gl_blend(rs[D3DRS_DESTBLEND]));
    ++state_changes;
  }
  if (changed({D3DRS_BLENDOP})) {
    glBlendEquation(gl_blend_op(rs[D3DRS_BLENDOP]));
    ++state_changes;
  }
  if (changed({D3DRS_CULLMODE})) {
    // Mirrored y: Direct3D's clockwise faces are GL's counter-clockwise ones.
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      // GL_FRONT is the counter-clockwise side, which create_context selected, and so stands for
      // Direct3D's clockwise faces.
      glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    }
    ++state_changes;
  }
  if (changed({D3DRS_STENCILENABLE})) {
    if (rs[D3DRS_STENCILENABLE] && depth_surface)
      glEnable(GL_STENCIL_TEST);
    else
      glDisable(GL_STENCIL_TEST);
    ++state_changes;
  }
  if (changed({D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK})) {
    glStencilFunc(gl_compare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                  rs[D3DRS_STENCILMASK]);
    ++state_changes;
  }
  if (changed({D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS})) {
    glStencilOp(gl_stencil_op(rs[D3DRS_STENCILFAIL]), gl_stencil_op(rs[D3DRS_STENCILZFAIL]),
                gl_stencil_op(rs[D3DRS_STENCILPASS]));
    ++state_changes;
  }
  if (changed({D3DRS_STENCILWRITEMASK})) {
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    ++state_changes;
  }
  if (changed({D3DRS_COLORWRITEENABLE})) {
    std::uint32_t m = rs[D3DRS_COLORWRITEENABLE];
    // The mask's bits are red 1, green 2, blue 4 and alpha 8, so the default 0xf writes all
    // channels and 0x7 protects the alpha.
    glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    ++state_changes;
  }
  if (changed({D3DRS_ZBIAS})) {
    if (rs[D3DRS_ZBIAS]) {
      // A higher bias must bring the polygon nearer, so the offset is negative: a bias of 2 moves
      // it two smallest depth steps towards the viewer. The slope factor stays 0. Only filled
      // polygons are shifted.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(0.0f, -static_cast<float>(rs[D3DRS_ZBIAS]));
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    ++state_changes;
  }
  if (changed({D3DRS_FILLMODE})) {
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                     : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                             : GL_FILL);
    ++state_changes;
  }
  // Every state above has now been either sent or found equal, so the whole array can be taken
  // over as applied.
  applied_rs = rs;
  applied_valid = true;
}

namespace {
// The GL sampler parameters of a stage's state; single is true for a texture
// of one level, which never samples a mip chain.
SamplerKey sampler_key(const std::array<std::uint32_t, kTextureStageStateCount>& t, bool single) {
  SamplerKey k;
  // Filters are ordered none, point, linear, anisotropic and up, so ">=" treats the higher kinds
  // as linear. GL folds the filter within a level and the one between levels into a single value,
  // which gives the six cases below.
  const bool min_linear = t[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
  GLenum min;
  if (t[D3DTSS_MIPFILTER] == D3DTEXF_NONE || single)
    min = min_linear ? GL_LINEAR : GL_NEAREST;
  else if (t[D3DTSS_MIPFILTER] == D3DTEXF_POINT)
    min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else
    min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  k.mag = t[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  k.min = static_cast<GLint>(min);
  k.wrap_s = static_cast<GLint>(gl_address(t[D3DTSS_ADDRESSU]));
  k.wrap_t = static_cast<GLint>(gl_address(t[D3DTSS_ADDRESSV]));
  k.lod_bias = as_float(t[D3DTSS_MIPMAPLODBIAS]);
  // The state names the most detailed level that may be used, and GL's minimum LOD has the same
  // effect: 2 keeps levels 0 and 1 from being sampled.
  k.min_lod = static_cast<float>(t[D3DTSS_MAXMIPLEVEL]);
  colour_to_vec4(t[D3DTSS_BORDERCOLOR], k.border);
  return k;
}
}  // namespace

// The one bounds check for stage states; null tells the callers that the stage or the type is out
// of range.
std::uint32_t* DeviceImpl::stage_state(std::uint32_t stage, std::uint32_t type) {
  return stage < kMaxTextureStages && type < kTextureStageStateCount ? &tss[stage][type] : nullptr;
}

// Brings the texture units and samplers in line with the stages marked dirty. Both parts compare
// with what was last applied, so setting a value and setting it back before the draw costs no GL
// call.
void DeviceImpl::apply_textures() {
  for (std::uint32_t s = 0; s < kMaxTextureStages; ++s) {
    std::uint32_t bit = 1u << s;
    if (texture_dirty & bit) {
      GLuint gl = textures[s] ? textures[s]->local_->texture : 0;
      if (applied_textures[s] != gl) {
        glActiveTexture(GL_TEXTURE0 + s);
        glBindTexture(GL_TEXTURE_2D, gl);
        applied_textures[s] = gl;
        ++state_changes;
      }
      texture_dirty &= ~bit;
    }
    if (sampler_dirty & bit) {
      // The stage's sampler key; GL hears only the parameters that differ
      // from what its sampler already has.
      const SamplerKey k = sampler_key(tss[s], textures[s] && textures[s]->local_->levels.size() <= 1);
      const SamplerKey& a = applied_samplers[s];
      const bool all = !applied_sampler_valid[s];
      if (all || !(k == a)) {
        GLuint sm = samplers[s];
        if (all || k.mag != a.mag) glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, k.mag);
        if (all || k.min != a.min) glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, k.min);
        if (all || k.wrap_s != a.wrap_s) glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, k.wrap_s);
        if (all || k.wrap_t != a.wrap_t) glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, k.wrap_t);
        if (all || k.lod_bias != a.lod_bias) glSamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, k.lod_bias);
        if (all || k.min_lod != a.min_lod) glSamplerParameterf(sm, GL_TEXTURE_MIN_LOD, k.min_lod);
        if (all || std::memcmp(k.border, a.border, sizeof k.border) != 0)
          glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, k.border);
        applied_samplers[s] = k;
        applied_sampler_valid[s] = true;
        ++state_changes;
      }
      sampler_dirty &= ~bit;
    }
  }
}

namespace {
// The translated program with its inputs, helpers and the same output
// mapping as the fixed-function path.
std::string shader_vertex_text(const VertexShader& shader) {
  std::string vs = "#version 330 core\n";
  // Tracks which of the 16 inputs the vertex declaration supplies. A register may appear twice but
  // must be declared once, or the GLSL wouldn't compile.
  bool declared[16] = {};
  for (const VertexElement& e : shader.elements) {
    if (declared[e.reg]) continue;
    declared[e.reg] = true;
    vs += "layout(location=" + std::to_string(e.reg) + ") in vec4 v" + std::to_string(e.reg) + ";\n";
  }
  vs += "uniform vec4 c[96];\nuniform vec4 u_viewport;\nuniform vec2 u_depth;\n";
  vs += "out vec4 v_diffuse;\nout vec4 v_specular;\nout vec4 v_tc[4];\nout float v_fog;\n";
  vs += "const float kMax = 3.402823e38;\n";
  vs += "float rsq_d3d(float x) { return x == 0.0 ? kMax : inversesqrt(abs(x)); }\n";
  vs += "float rcp_d3d(float x) { return x == 1.0 ? 1.0 : (x == 0.0 ? kMax : 1.0 / x); }\n";
  vs += "vec4 lit_d3d(vec4 s) {\n  float p = clamp(s.w, -128.0, 128.0);\n  float y = max(s.y, 0.0);\n"
        "  float spec = s.x > 0.0 ? (y == 0.0 ? (p == 0.0 ? 1.0 : 0.0) : pow(y, p)) : 0.0;\n"
        "  return vec4(1.0, max(s.x, 0.0), spec, 1.0);\n}\n";
  vs += "vec4 expp_d3d(float w) { return vec4(exp2(floor(w)), fract(w), exp2(w), 1.0); }\n";
  vs += "float logp_d3d(float w) { return w == 0.0 ? -kMax : log2(abs(w)); }\n";
  vs += "void main() {\n";
  // An input the shader may read but the declaration lacks becomes a local with (0, 0, 0, 1), so
  // the translated body can use any of v0 to v15.
  for (int i = 0; i < 16; ++i)
    if (!declared[i]) vs += "  vec4 v" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
  // The names from here on (r0 to r11, a0x, oPos, oD0, oT0, oFog and so on) are the ones available
  // to shader.body, which is pasted in unchanged. Outputs start with defaults, so a body that
  // leaves one unwritten still gives defined values.
  for (int i = 0; i < 12; ++i) vs += "  vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
  vs += "  int a0x = 0;\n  vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n  vec4 oD0 = vec4(1.0);\n  vec4 oD1 = vec4(0.0);\n";
  vs += "  vec4 oT0 = vec4(0.0, 0.0, 0.0, 1.0);\n  vec4 oT1 = oT0;\n  vec4 oT2 = oT0;\n  vec4 oT3 = oT0;\n  vec4 oTx = oT0;\n";
  vs += "  vec4 oFog = vec4(1.0);\n";
  vs += shader.body;
  vs += "  v_diffuse = clamp(oD0, 0.0, 1.0);\n  v_specular = clamp(oD1, 0.0, 1.0);\n";
  vs += "  v_tc[0] = oT0;\n  v_tc[1] = oT1;\n  v_tc[2] = oT2;\n  v_tc[3] = oT3;\n";
  vs += "  v_fog = clamp(oFog.x, 0.0, 1.0);\n";
  // Maps the position to this renderer's convention. Adding p.w / width shifts by 1/width after
  // the divide, which is half a pixel because -1..1 spans the width; y is negated as the top is
  // row 0. Depth is put into MinZ..MaxZ and then into -1..1, times p.w because the divide follows:
  // 0.25 with range 0..1 becomes -0.5, and GL's window depth is 0.25 again.
  vs += "  vec4 p = oPos;\n  float z = u_depth.x + (p.z / p.w) * (u_depth.y - u_depth.x);\n";
  vs += "  gl_Position = vec4(p.x + p.w / u_viewport.z, -p.y + p.w / u_viewport.w, (2.0 * z - 1.0) * p.w, p.w);\n";
  vs += "}\n";
  return vs;
}
}  // namespace

// Finds or builds the GL program for the current states. The states are packed into a key, the key
// is looked up, and only a new key leads to generating, compiling and linking. Anything that
// influences the text must be in the key, or two different states would share one program. Returns
// null only for a shader handle that isn't known. The pointers handed out lead into programs, so
// its entries must stay where they are when others are added.
const FixedProgram* DeviceImpl::program_for_state(std::uint32_t fvf_in_use) {
  std::uint32_t current_shader_handle = fvf_in_use;
  // The key holds only what changes the generated text.
  const VertexShader* shader = nullptr;
  if (is_shader_handle(fvf_in_use)) {
    auto found = shaders.find(fvf_in_use);
    if (found == shaders.end()) return nullptr;
    shader = &found->second;
    fvf_in_use = 0;  // no fixed-function inputs
  }
  bool rhw = (fvf_in_use & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  std::uint32_t tex_count = (fvf_in_use & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // Lighting needs a normal and an untransformed position; without them the vertex colour is used
  // as it is, even with D3DRS_LIGHTING set.
  bool lighting = !rhw && rs[D3DRS_LIGHTING] && (fvf_in_use & D3DFVF_NORMAL);
  std::uint32_t fog_mode = 0;  // 0 none, 1 from specular alpha, 2 linear, 3 exp, 4 exp2
  if (rs[D3DRS_FOGENABLE]) {
    // The table fog mode wins over the vertex mode. Already transformed vertices ignore the vertex
    // mode and, without table fog, take the fog factor from the specular alpha, which is mode 1.
    std::uint32_t m = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE]
                      : rhw                                 ? D3DFOG_NONE
                                                            : rs[D3DRS_FOGVERTEXMODE];
    fog_mode = m == D3DFOG_LINEAR ? 2 : m == D3DFOG_EXP ? 3 : m == D3DFOG_EXP2 ? 4 : 1;
    if (shader) fog_mode = 5;  // the program's oFog
  }
  ProgramKey key;
  std::size_t used = 0;
  auto put = [&](std::uint32_t v) { key.words[used++] = v; };
  // The first word must be the shader handle or the vertex format, because drop_shader_programs
  // finds a shader's programs by comparing words[0].
  if (shader)
    put(current_shader_handle);
  else
    put((fvf_in_use & (D3DFVF_POSITION_MASK | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_NORMAL)) | (tex_count << 8));
  // The comparison function sits in the low bits, the fog mode from bit 8, then one bit each for
  // specular, lighting and vertex-coloured lighting. Alpha test GREATEREQUAL (7) with linear fog
  // (2) and specular gives 0x1207. The function counts as 0 while the test is off, so changing it
  // then doesn't create another program.
  put((rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : 0) | (fog_mode << 8) |
      (rs[D3DRS_SPECULARENABLE] ? 1u << 12 : 0) | (lighting ? 1u << 13 : 0) |
      (lighting && rs[D3DRS_COLORVERTEX] && (fvf_in_use & D3DFVF_DIFFUSE) ? 1u << 14 : 0));
  StageKey stages[kMaxTextureStages];
  std::uint32_t stage_count = 0;
  for (std::uint32_t s = 0; s < kMaxTextureStages; ++s) {
    const auto& t = tss[s];
    // The first stage with a disabled colour operation ends the chain, whatever the later stages
    // contain, and those don't enter the key.
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    StageKey& k = stages[stage_count++];
    k.colour_op = t[D3DTSS_COLOROP];
    k.colour_arg[0] = t[D3DTSS_COLORARG1];
    k.colour_arg[1] = t[D3DTSS_COLORARG2];
    k.colour_arg[2] = t[D3DTSS_COLORARG0];
    k.alpha_op = t[D3DTSS_ALPHAOP];
    k.alpha_arg[0] = t[D3DTSS_ALPHAARG1];
    k.alpha_arg[1] = t[D3DTSS_ALPHAARG2];
    k.alpha_arg[2] = t[D3DTSS_ALPHAARG0];
    k.coord = t[D3DTSS_TEXCOORDINDEX] & 0xffff;
    k.result = t[D3DTSS_RESULTARG] == D3DTA_TEMP ? 1 : 0;
    k.textured = textures[s] ? 1 : 0;
    // Three words per active stage. MODULATE (4) for colour, SELECTARG1 (2) for alpha, coordinate
    // set 0 and a texture present give 4 | 2 << 8 | 1 << 25 = 0x02000204. The two words that
    // follow hold the arguments, one byte each.
    put(k.colour_op | (k.alpha_op << 8) | (k.coord << 16) | (k.result << 24) | (k.textured << 25));
    put(k.colour_arg[0] | (k.colour_arg[1] << 8) | (k.colour_arg[2] << 16));
    put(k.alpha_arg[0] | (k.alpha_arg[1] << 8) | (k.alpha_arg[2] << 16));
  }
  // Consecutive draws often end up with the same key, and this spares them the map lookup.
  if (last_program && key == last_key) return last_program;
  auto it = programs.find(key);
  if (it != programs.end()) {
    last_key = key;
    last_program = &it->second;
    return last_program;
  }

  // Vertex shader.
  std::string vs = shader ? shader_vertex_text(*shader) : std::string();
  if (!shader) vs = "#version 330 core\n";
  if (!shader) {
  // The input locations are a contract with setup_attributes: 0 position, 1 normal, 2 diffuse, 3
  // specular, 4 to 7 texture coordinates. The names that follow must match those queried after
  // linking.
  vs += "layout(location=0) in vec4 a_pos;\nlayout(location=1) in vec3 a_normal;\n";
  vs += "layout(location=2) in vec4 a_diffuse;\nlayout(location=3) in vec4 a_specular;\n";
  for (int i = 0; i < 4; ++i) vs += "layout(location=" + std::to_string(4 + i) + ") in vec4 a_tc" + std::to_string(i) + ";\n";
  vs += "uniform mat4 u_wvp;\nuniform mat4 u_wv;\nuniform vec4 u_viewport;\nuniform vec2 u_depth;\n";
  vs += "uniform vec4 u_fog;\nuniform vec4 u_material[4];\nuniform vec4 u_ambient;\n";
  vs += "uniform vec4 u_light_dir[8];\nuniform vec4 u_light_col[8];\nuniform int u_light_count;\n";
  vs += "out vec4 v_diffuse;\nout vec4 v_specular;\nout vec4 v_tc[4];\nout float v_fog;\n";
  vs += "void main() {\n";
  // Positions with rhw are window pixels. 0.5 moves the centre from Direct3D's place to GL's, and
  // glViewport reverses the mapping: with a viewport 640 wide at 0, x = 0 gives -0.9984, which is
  // window x 0.5. Multiplying by w = 1/rhw leaves the position unchanged after the divide but
  // gives perspective-correct interpolation. An rhw of 0 counts as w = 1.
  if (rhw) {
    vs += "  float w = (a_pos.w == 0.0) ? 1.0 : 1.0 / a_pos.w;\n";
    vs += "  vec2 ndc = 2.0 * (a_pos.xy + 0.5 - u_viewport.xy) / u_viewport.zw - 1.0;\n";
    vs += "  gl_Position = vec4(ndc * w, (2.0 * a_pos.z - 1.0) * w, w);\n";
    vs += "  float eye_z = w;\n";
  } else {
    vs += "  vec4 p = u_wvp * vec4(a_pos.xyz, 1.0);\n";
    vs += "  float z = u_depth.x + (p.z / p.w) * (u_depth.y - u_depth.x);\n";
    vs += "  gl_Position = vec4(p.x + p.w / u_viewport.z, -p.y + p.w / u_viewport.w, (2.0 * z - 1.0) * p.w, p.w);\n";
    vs += "  float eye_z = (u_wv * vec4(a_pos.xyz, 1.0)).z;\n";
  }
  bool has_diffuse = (fvf_in_use & D3DFVF_DIFFUSE) != 0;
  bool has_specular = (fvf_in_use & D3DFVF_SPECULAR) != 0;
  // The lit colour is emissive plus ambient plus one diffuse term per light, in view space. The
  // material indices follow the order in upload_uniforms: 0 diffuse, 1 ambient, 3 emissive. Light
  // directions point away from the light, hence the minus in the dot product. Alpha comes from the
  // diffuse source alone.
  if (lighting) {
    vs += "  vec3 n = normalize(mat3(u_wv) * a_normal);\n";
    vs += "  vec4 md = ";
    vs += (rs[D3DRS_COLORVERTEX] && has_diffuse) ? "a_diffuse;\n" : "u_material[0];\n";
    vs += "  vec3 c = u_material[3].rgb + u_ambient.rgb * u_material[1].rgb;\n";
    vs += "  for (int i = 0; i < u_light_count; ++i) c += u_light_col[i].rgb * md.rgb * max(dot(n, -u_light_dir[i].xyz), 0.0);\n";
    vs += "  v_diffuse = clamp(vec4(c, md.a), 0.0, 1.0);\n";
  } else {
    vs += has_diffuse ? "  v_diffuse = a_diffuse;\n" : "  v_diffuse = vec4(1.0);\n";
  }
  vs += has_specular ? "  v_specular = a_specular;\n" : "  v_specular = vec4(0.0, 0.0, 0.0, 1.0);\n";
  // All four coordinate outputs are written, since the fragment shader may read a set that the
  // vertex format doesn't have.
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::string n = std::to_string(i);
    vs += i < tex_count ? "  v_tc[" + n + "] = a_tc" + n + ";\n" : "  v_tc[" + n + "] = vec4(0.0, 0.0, 0.0, 1.0);\n";
  }
  // v_fog is the share of the object's own colour: 1 means no fog, 0 nothing but fog. u_fog holds
  // start, end, density and 1 / (end - start). Linear fog from 10 to 110 at distance 60 gives (110
  // - 60) * 0.01 = 0.5.
  switch (fog_mode) {
    case 1:
      vs += "  v_fog = v_specular.a;\n";
      break;
    case 2:
      vs += "  v_fog = clamp((u_fog.y - abs(eye_z)) * u_fog.w, 0.0, 1.0);\n";
      break;
    case 3:
      vs += "  v_fog = clamp(exp(-u_fog.z * abs(eye_z)), 0.0, 1.0);\n";
      break;
    case 4:
      vs += "  v_fog = clamp(exp(-pow(u_fog.z * abs(eye_z), 2.0)), 0.0, 1.0);\n";
      break;
    default:
      vs += "  v_fog = 1.0;\n";
      break;
  }
  vs += "}\n";
  }

  // Fragment shader: the texture stages in order.
  std::string fs = "#version 330 core\n";
  fs += "in vec4 v_diffuse;\nin vec4 v_specular;\nin vec4 v_tc[4];\nin float v_fog;\n";
  fs += "uniform sampler2D s0, s1, s2, s3;\nuniform vec4 u_tfactor;\nuniform float u_alpha_ref;\n";
  fs += "uniform vec3 u_fog_colour;\nout vec4 o_colour;\n";
  // "cur" starts as the vertex colour, so D3DTA_CURRENT in stage 0 means the diffuse colour.
  fs += "void main() {\n  vec4 cur = v_diffuse;\n  vec4 tmp = vec4(0.0);\n";
  for (std::uint32_t s = 0; s < stage_count; ++s) {
    const StageKey& k = stages[s];
    std::string n = std::to_string(s);
    // A stage without a texture sees opaque white. This leaves the other factor of a modulate
    // unchanged.
    if (k.textured)
      fs += "  vec4 t" + n + " = texture(s" + n + ", v_tc[" + std::to_string(std::min<std::uint32_t>(k.coord, 3)) + "].xy);\n";
    else
      fs += "  vec4 t" + n + " = vec4(1.0);\n";
    std::string c1 = arg_expr(k.colour_arg[0], static_cast<int>(s), false);
    std::string c2 = arg_expr(k.colour_arg[1], static_cast<int>(s), false);
    std::string c0 = arg_expr(k.colour_arg[2], static_cast<int>(s), false);
    // The colour and alpha results go into separate locals first. Writing the colour straight to
    // "cur" would let the alpha expression of the same stage read the new value instead of the old
    // one.
    fs += "  vec3 rgb" + n + " = clamp(" + op_expr(k.colour_op, c1, c2, c0, static_cast<int>(s), "rgb") + ", 0.0, 1.0);\n";
    if (k.alpha_op == D3DTOP_DISABLE) {
      fs += "  float a" + n + " = cur.a;\n";
    } else {
      std::string a1 = arg_expr(k.alpha_arg[0], static_cast<int>(s), true);
      std::string a2 = arg_expr(k.alpha_arg[1], static_cast<int>(s), true);
      std::string a0 = arg_expr(k.alpha_arg[2], static_cast<int>(s), true);
      fs += "  float a" + n + " = clamp(" + op_expr(k.alpha_op, a1, a2, a0, static_cast<int>(s), "a") + ", 0.0, 1.0);\n";
    }
    fs += std::string("  ") + (k.result ? "tmp" : "cur") + " = vec4(rgb" + n + ", a" + n + ");\n";
  }
  if (rs[D3DRS_SPECULARENABLE]) fs += "  cur.rgb = clamp(cur.rgb + v_specular.rgb, 0.0, 1.0);\n";
  // The alpha test is part of the shader, since core GL has none. Alpha is rounded to 0..255 to
  // compare like the 8-bit reference: 0.5 becomes floor(128.0) = 128. The pixel is discarded when
  // the comparison does not hold. ALWAYS adds no code, and the ops table is indexed by the D3DCMP
  // values 1 to 8.
  std::uint32_t alpha_func = rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : 0;
  if (alpha_func && alpha_func != D3DCMP_ALWAYS) {
    static const char* const ops[] = {"", "false", "<", "==", "<=", ">", "!=", ">=", "true"};
    fs += "  float a8 = floor(cur.a * 255.0 + 0.5);\n";
    if (alpha_func == D3DCMP_NEVER)
      fs += "  discard;\n";
    else
      fs += std::string("  if (!(a8 ") + ops[alpha_func] + " u_alpha_ref)) discard;\n";
  }
  // Fog comes last, after the stages and specular, and changes only rgb, so the alpha used for
  // blending stays as it was.
  if (fog_mode) fs += "  cur.rgb = mix(u_fog_colour, cur.rgb, v_fog);\n";
  fs += "  o_colour = cur;\n}\n";

  FixedProgram prog;
  GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
  prog.program = glCreateProgram();
  glAttachShader(prog.program, v);
  glAttachShader(prog.program, f);
  glLinkProgram(prog.program);
  // An attached shader is only marked here and lives until its program is deleted, so deleting the
  // program later frees all three.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(prog.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(prog.program, sizeof log, nullptr, log);
    std::fprintf(stderr, "program link failed: %s\n", log);
  }
  // glUniform1i acts on the program in use, so it must be bound first. Sampler s0 to s3 are tied
  // to units 0 to 3 once, matching the units that apply_textures fills.
  glUseProgram(prog.program);
  for (int i = 0; i < 4; ++i) glUniform1i(glGetUniformLocation(prog.program, ("s" + std::to_string(i)).c_str()), i);
  // A uniform that the text lacks or the compiler dropped gives -1. GL ignores writes to -1, so
  // most uploads need no test.
  prog.u_wvp = glGetUniformLocation(prog.program, "u_wvp");
  prog.u_wv = glGetUniformLocation(prog.program, "u_wv");
  prog.u_viewport = glGetUniformLocation(prog.program, "u_viewport");
  prog.u_depth = glGetUniformLocation(prog.program, "u_depth");
  prog.u_tfactor = glGetUniformLocation(prog.program, "u_tfactor");
  prog.u_alpha_ref = glGetUniformLocation(prog.program, "u_alpha_ref");
  prog.u_fog = glGetUniformLocation(prog.program, "u_fog");
  prog.u_fog_colour = glGetUniformLocation(prog.program, "u_fog_colour");
  prog.u_material = glGetUniformLocation(prog.program, "u_material");
  prog.u_ambient = glGetUniformLocation(prog.program, "u_ambient");
  prog.u_light_dir = glGetUniformLocation(prog.program, "u_light_dir");
  prog.u_light_col = glGetUniformLocation(prog.program, "u_light_col");
  prog.u_light_count = glGetUniformLocation(prog.program, "u_light_count");
  prog.u_c = glGetUniformLocation(prog.program, "c");
  // The new program is now bound, but its uniforms are still unset. Clearing current_program makes
  // prepare_draw see a change and upload all of them.
  current_program = nullptr;
  last_key = key;
  last_program = &programs.emplace(key, prog).first->second;
  return last_program;
}

// Deletes the programs built from one vertex shader. current_program and last_program may point at
// an erased entry, so they are cleared first; prepare_draw looks for a program again when the
// current one is null.
void DeviceImpl::drop_shader_programs(std::uint32_t handle) {
  for (auto it = programs.begin(); it != programs.end();) {
    if (it->first.words[0] == handle) {
      if (current_program == &it->second) current_program = nullptr;
      if (last_program == &it->second) last_program = nullptr;
      glDeleteProgram(it->second.program);
      it = programs.erase(it);
    } else {
      ++it;
    }
  }
}

// Sends the requested uniform groups to p, which must be the program in use. Values belong to a
// program, so after a switch the caller has to ask for all groups.
void DeviceImpl::upload_uniforms(const FixedProgram* p, std::uint32_t groups) {
  if ((groups & kUniformTransforms) && (p->u_wvp >= 0 || p->u_wv >= 0)) {
    D3DMATRIX wv = multiply(world, view);
    D3DMATRIX wvp = multiply(wv, projection);
    // Row-vector matrices read as GL column-major are already transposed,
    // so "M * v" in GLSL is Direct3D's "v x M".
    if (p->u_wvp >= 0) glUniformMatrix4fv(p->u_wvp, 1, GL_FALSE, &wvp.m[0][0]);
    if (p->u_wv >= 0) glUniformMatrix4fv(p->u_wv, 1, GL_FALSE, &wv.m[0][0]);
  }
  if (groups & kUniformViewport) {
    glUniform4f(p->u_viewport, static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                static_cast<float>(viewport.Width), static_cast<float>(viewport.Height));
    glUniform2f(p->u_depth, viewport.MinZ, viewport.MaxZ);
  }
  float c[4];
  if (groups & kUniformValues) {
    colour_to_vec4(rs[D3DRS_TEXTUREFACTOR], c);
    glUniform4fv(p->u_tfactor, 1, c);
    glUniform1f(p->u_alpha_ref, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xff));
  }
  if (groups & kUniformFog) {
    float start = as_float(rs[D3DRS_FOGSTART]), end = as_float(rs[D3DRS_FOGEND]);
    // The reciprocal lets the shader multiply instead of divide. Equal start and end would divide
    // by zero, so 1 is used.
    float inv = end != start ? 1.0f / (end - start) : 1.0f;
    glUniform4f(p->u_fog, start, end, as_float(rs[D3DRS_FOGDENSITY]), inv);
    colour_to_vec4(rs[D3DRS_FOGCOLOR], c);
    glUniform3f(p->u_fog_colour, c[0], c[1], c[2]);
  }
  // A program without u_light_count isn't lit, and neither material nor lights apply. Skipping
  // them loses nothing, because switching to a lit program later requests all groups. Groups that
  // unlit programs need must stay above this line.
  if (p->u_light_count < 0) return;
  if (groups & kUniformMaterial) {
    const D3DCOLORVALUE* mats[4] = {&material.Diffuse, &material.Ambient, &material.Specular, &material.Emissive};
    float m[16];
    for (int i = 0; i < 4; ++i) {
      m[i * 4] = mats[i]->r;
      m[i * 4 + 1] = mats[i]->g;
      m[i * 4 + 2] = mats[i]->b;
      m[i * 4 + 3] = mats[i]->a;
    }
    glUniform4fv(p->u_material, 4, m);
    colour_to_vec4(rs[D3DRS_AMBIENT], c);
    glUniform4fv(p->u_ambient, 1, c);
  }
  if (groups & kUniformLights) {
    // Eight vec4s each, the size of the arrays in the shader. Active lights are packed to the
    // front: with lights 0 and 3 enabled they fill slots 0 and 1, and the count is 2. Only
    // directional lights are passed on.
    float dirs[32] = {}, cols[32] = {};
    int n = 0;
    for (std::uint32_t i = 0; i < kMaxLights; ++i) {
      if (!light_enabled[i] || lights[i].Type != D3DLIGHT_DIRECTIONAL) continue;
      // Direction into view space (row vector x view, no translation).
      const D3DVECTOR& d = lights[i].Direction;
      for (int k = 0; k < 3; ++k) dirs[n * 4 + k] = d.x * view.m[0][k] + d.y * view.m[1][k] + d.z * view.m[2][k];
      float len = std::sqrt(dirs[n * 4] * dirs[n * 4] + dirs[n * 4 + 1] * dirs[n * 4 + 1] + dirs[n * 4 + 2] * dirs[n * 4 + 2]);
      // A zero direction can't be normalised; it stays zero and adds no light.
      if (len > 0.0f)
        for (int k = 0; k < 3; ++k) dirs[n * 4 + k] /= len;
      cols[n * 4] = lights[i].Diffuse.r;
      cols[n * 4 + 1] = lights[i].Diffuse.g;
      cols[n * 4 + 2] = lights[i].Diffuse.b;
      ++n;
    }
    glUniform4fv(p->u_light_dir, 8, dirs);
    glUniform4fv(p->u_light_col, 8, cols);
    glUniform1i(p->u_light_count, n);
  }
}

// Switches only the arrays whose state differs, found by XOR: with 0b0011 enabled and 0b0101
// wanted the difference is 0b0110, so array 1 goes off and array 2 on. Arrays left on without
// valid data could make GL read a stale buffer.
void DeviceImpl::enable_attribs(std::uint32_t want) {
  std::uint32_t diff = want ^ enabled_attribs;
  for (GLuint i = 0; i < 16; ++i)
    if (diff & (1u << i)) {
      if (want & (1u << i))
        glEnableVertexAttribArray(i);
      else
        glDisableVertexAttribArray(i);
    }
  enabled_attribs = want;
}

// Describes the vertex layout to GL. glVertexAttribPointer records the buffer bound to
// GL_ARRAY_BUFFER at the time of the call, so the vertex buffer must be bound before. base is the
// byte offset of vertex 0 in it. Inputs that aren't enabled read GL's constant attribute value.
void DeviceImpl::setup_attributes(std::uint32_t f, std::uint32_t stride, std::uintptr_t base) {
  std::uint32_t want = 0;
  if (is_shader_handle(f)) {
    auto found = shaders.find(f);
    if (found != shaders.end()) {
      for (const VertexElement& e : found->second.elements) {
        const void* at = reinterpret_cast<const void*>(base + e.offset);
        GLsizei st = static_cast<GLsizei>(stride);
        switch (e.type) {
          case D3DVSDT_D3DCOLOR:
            // A D3DCOLOR lies in memory as the bytes B, G, R, A. The size GL_BGRA swaps them into
            // rgba order, and GL accepts it only with normalised values, hence GL_TRUE.
            glVertexAttribPointer(e.reg, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, st, at);
            break;
          case D3DVSDT_UBYTE4:
            glVertexAttribPointer(e.reg, 4, GL_UNSIGNED_BYTE, GL_FALSE, st, at);
            break;
          case D3DVSDT_SHORT2:
          case D3DVSDT_SHORT4:
            glVertexAttribPointer(e.reg, e.type == D3DVSDT_SHORT2 ? 2 : 4, GL_SHORT, GL_FALSE, st, at);
            break;
          default:
            // The float types are numbered from 0 for one component, so type + 1 is the component
            // count: FLOAT3 is 2 and gives 3.
            glVertexAttribPointer(e.reg, static_cast<GLint>(e.type + 1), GL_FLOAT, GL_FALSE, st, at);
            break;
        }
        want |= 1u << e.reg;
      }
    }
    enable_attribs(want);
    return;
  }
  std::uintptr_t offset = base;
  // Adds one input at the running offset and moves on by its size. FVF fields have a fixed order
  // in memory, so the calls below must stay in that order: position, normal and one 2-float
  // coordinate set land at 0, 12 and 24.
  auto attrib = [&](GLuint loc, GLint size, GLenum type, GLboolean norm, std::uint32_t bytes) {
    glVertexAttribPointer(loc, size, type, norm, static_cast<GLsizei>(stride), reinterpret_cast<const void*>(offset));
    want |= 1u << loc;
    offset += bytes;
  };
  std::uint32_t pos = f & D3DFVF_POSITION_MASK;
  if (pos == D3DFVF_XYZRHW) {
    attrib(0, 4, GL_FLOAT, GL_FALSE, 16);
  } else {
    attrib(0, 3, GL_FLOAT, GL_FALSE, 12);
    if (pos >= D3DFVF_XYZB1) offset += 4 * ((pos - D3DFVF_XYZ) / 2);
  }
  if (f & D3DFVF_NORMAL) attrib(1, 3, GL_FLOAT, GL_FALSE, 12);
  // The point size takes up space in the vertex but isn't an input of the shader, so it is only
  // stepped over.
  if (f & D3DFVF_PSIZE) offset += 4;
  if (f & D3DFVF_DIFFUSE) attrib(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  if (f & D3DFVF_SPECULAR) attrib(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  std::uint32_t count = std::min<std::uint32_t>((f & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t n = fvf_texcoord_floats(f, i);
    attrib(4 + i, static_cast<GLint>(n), GL_FLOAT, GL_FALSE, n * 4);
  }
  enable_attribs(want);
}

// Brings GL up to date before a draw: target, render states, textures, program, then uniforms. The
// program must precede the uniforms, since they go to the program in use and a switch marks them
// all dirty. On false nothing may be drawn; the draw calls then still return D3D_OK, so a lost
// device skips drawing quietly.
bool DeviceImpl::prepare_draw(std::uint32_t fvf_in_use) {
  if (lost || !render_target) return false;
  gl_make_current(this);
  // 0 means that drop_fbos deleted the bound framebuffer, or none was bound yet.
  if (bound_draw_fbo == 0 && render_target) bind_draw_fbo();
  apply_render_states();
  apply_textures();
  if (program_dirty || !current_program) {
    const FixedProgram* p = program_for_state(fvf_in_use);
    if (!p) return false;
    if (p != current_program) {
      glUseProgram(p->program);
      current_program = p;
      uniform_dirty = kUniformAll;
      constants_dirty = true;
      ++state_changes;
    }
    program_dirty = false;
  }
  if (uniform_dirty) {
    upload_uniforms(current_program, uniform_dirty);
    uniform_dirty = 0;
  }
  // The shader constants stay marked dirty while a program without them is in use, so a change
  // made meanwhile isn't lost.
  if (constants_dirty && current_program->u_c >= 0) {
    glUniform4fv(current_program->u_c, static_cast<GLsizei>(kMaxVertexShaderConstants), vs_constants);
    constants_dirty = false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Draw calls

HRESULT Direct3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t start_vertex,
                                       std::uint32_t primitive_count) {
  DeviceImpl* d = impl_;
  if (!d->stream || d->stream_stride == 0) return D3DERR_INVALIDCALL;
  std::uint32_t n = vertex_count(type, primitive_count);
  if (n == 0) return D3D_OK;
  std::uint64_t end = (static_cast<std::uint64_t>(start_vertex) + n) * d->stream_stride;
  if (end > d->stream->local_->memory.size()) return D3DERR_INVALIDCALL;
  if (!d->prepare_draw(d->fvf)) return D3D_OK;
  glBindBuffer(GL_ARRAY_BUFFER, d->stream->local_->buffer);
  d->setup_attributes(d->fvf, d->stream_stride, 0);
  glDrawArrays(gl_primitive(type), static_cast<GLint>(start_vertex), static_cast<GLsizei>(n));
  return D3D_OK;
}

// The index range is checked against the index buffer, but the index values themselves aren't
// read. The minimum index and vertex count are only hints in Direct3D and go unused.
HRESULT Direct3DDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t /*min_index*/,
                                              std::uint32_t /*num_vertices*/, std::uint32_t start_index,
                                              std::uint32_t primitive_count) {
  DeviceImpl* d = impl_;
  if (!d->stream || !d->indices || d->stream_stride == 0) return D3DERR_INVALIDCALL;
  std::uint32_t n = vertex_count(type, primitive_count);
  if (n == 0) return D3D_OK;
  std::uint32_t isize = d->indices->desc_.Format == D3DFMT_INDEX32 ? 4 : 2;
  if ((static_cast<std::uint64_t>(start_index) + n) * isize > d->indices->local_->memory.size()) return D3DERR_INVALIDCALL;
  if (!d->prepare_draw(d->fvf)) return D3D_OK;
  glBindBuffer(GL_ARRAY_BUFFER, d->stream->local_->buffer);
  d->setup_attributes(d->fvf, d->stream_stride, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->indices->local_->buffer);
  // GL takes the start as a byte offset: index 6 in a 16-bit buffer is byte 12. base_vertex is
  // added to each index by GL, so the attribute pointers can stay at vertex 0.
  glDrawElementsBaseVertex(gl_primitive(type), static_cast<GLsizei>(n),
                           isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(start_index) * isize),
                           static_cast<GLint>(d->base_vertex));
  return D3D_OK;
}

namespace {
// A fresh store per draw: the driver never waits for, nor copies, the
// storage of earlier draws. The data starts at offset 0.
void stream_up(GLenum target, GLuint buffer, const void* data, std::uint32_t bytes) {
  glBindBuffer(target, buffer);
  glBufferData(target, bytes, data, GL_STREAM_DRAW);
}
}  // namespace

// Draws vertices straight from the caller's memory, which is copied by stream_up and so needs to
// stay valid only during the call. Data over the 4 MiB cap is refused.
HRESULT Direct3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitive_count,
                                         const void* vertex_data, std::uint32_t stride) {
  DeviceImpl* d = impl_;
  if (!vertex_data || stride == 0) return D3DERR_INVALIDCALL;
  std::uint32_t n = vertex_count(type, primitive_count);
  if (n == 0) return D3D_OK;
  std::uint64_t bytes = static_cast<std::uint64_t>(n) * stride;
  if (bytes > kUpVertexBytes) return D3DERR_INVALIDCALL;
  if (!d->prepare_draw(d->fvf)) return D3D_OK;
  stream_up(GL_ARRAY_BUFFER, d->up_vertex_buffer, vertex_data, static_cast<std::uint32_t>(bytes));
  d->setup_attributes(d->fvf, stride, 0);
  glDrawArrays(gl_primitive(type), 0, static_cast<GLsizei>(n));
  // Direct3D: the stream source is unset after an UP draw.
  if (d->stream) d->stream->Release();
  d->stream = nullptr;
  return D3D_OK;
}

// Like DrawPrimitiveUP, with the indices streamed as well. The indices count from the start of
// vertex_data, so the copy begins at vertex 0 and runs to min_index + num_vertices; copying only
// the used part would require rewriting the indices.
HRESULT Direct3DDevice8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t min_index,
                                                std::uint32_t num_vertices, std::uint32_t primitive_count,
                                                const void* index_data, D3DFORMAT index_format,
                                                const void* vertex_data, std::uint32_t stride) {
  DeviceImpl* d = impl_;
  if (!vertex_data || !index_data || stride == 0) return D3DERR_INVALIDCALL;
  std::uint32_t n = vertex_count(type, primitive_count);
  if (n == 0) return D3D_OK;
  std::uint32_t isize = index_format == D3DFMT_INDEX32 ? 4 : 2;
  std::uint64_t vbytes = static_cast<std::uint64_t>(min_index + num_vertices) * stride;
  if (vbytes > kUpVertexBytes || static_cast<std::uint64_t>(n) * isize > kUpIndexBytes) return D3DERR_INVALIDCALL;
  if (!d->prepare_draw(d->fvf)) return D3D_OK;
  stream_up(GL_ARRAY_BUFFER, d->up_vertex_buffer, vertex_data, static_cast<std::uint32_t>(vbytes));
  d->setup_attributes(d->fvf, stride, 0);
  // The element buffer binding stays in the vertex array after the draw, which is why
  // DrawIndexedPrimitive binds its own buffer each time.
  stream_up(GL_ELEMENT_ARRAY_BUFFER, d->up_index_buffer, index_data, n * isize);
  glDrawElements(gl_primitive(type), static_cast<GLsizei>(n), isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                 nullptr);
  // Both the stream and the indices are unset afterwards, so a caller has to set them again before
  // the next buffer-based draw.
  if (d->stream) d->stream->Release();
  d->stream = nullptr;
  if (d->indices) d->indices->Release();
  d->indices = nullptr;
  return D3D_OK;
}

}  // namespace plat
