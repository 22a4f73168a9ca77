// Private half of the Direct3D 8 stand-in: the device's GL objects and its
// shadowed state. Included by d3d8*.cpp only.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include <unordered_map>
#include <utility>

#include "platform/d3d8.h"

namespace plat {

struct GlFormat {
  GLenum internal = 0;
  GLenum format = 0;
  GLenum type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};
const GlFormat& gl_format_of(D3DFORMAT format);
bool gl_has_s3tc();

struct DeviceImpl;
void gl_make_current(DeviceImpl* impl);

// The private record of a surface.
struct SurfaceLocal {
  GLuint renderbuffer = 0;           // depth surfaces and plain render targets
  GLuint texture = 0;                // plain colour render targets: a texture used as renderbuffer
  std::vector<std::uint8_t> memory;  // system-memory contents (non-texture surfaces)
  bool locked = false;
  std::uint32_t lock_flags = 0;
  RECT lock_rect;
};

// Zero-filled bytes in system memory for a copy of a resource's contents.
// A copy of a page or more has pages of its own, so that a dropped copy goes
// back to the system at once instead of leaving a hole in the heap, and
// pages never written cost nothing.
class HostCopy {
 public:
  HostCopy() = default;
  HostCopy(HostCopy&& other) noexcept { *this = std::move(other); }
  HostCopy& operator=(HostCopy&& other) noexcept;
  HostCopy(const HostCopy&) = delete;
  HostCopy& operator=(const HostCopy&) = delete;
  ~HostCopy() { release(); }
  // Replaces the contents with `size` zero bytes; false when no memory.
  bool allocate(std::size_t size);
  void release();
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

// One level of a texture. Its contents live in the GL texture where there
// is one: the level holds a copy in the Direct3D format only from a lock to
// the next Present, so that a level filled and then read (a mip chain
// filtered from the level above) is not read back from GL. A level locked
// again after its copy was dropped is read back from GL once and keeps its
// copy from then on (a texture the game rewrites often, such as a movie
// frame). A texture without a GL texture (system memory, scratch) keeps its
// contents in the copy always; render-target levels have none.
struct TextureLevel {
  std::uint32_t width = 0, height = 0, pitch = 0;
  HostCopy memory;
  bool written = false;  // GL holds contents other than the zeros it was created with
  bool keep = false;     // keeps its copy (see above)
  Direct3DSurface8* surface = nullptr;  // created on demand
  bool locked = false;
  std::uint32_t lock_flags = 0;
  RECT lock_rect;
};
// Bytes of a level's contents in the Direct3D format.
std::size_t level_bytes(const TextureLevel& l, D3DFORMAT format);

// The private record of a texture.
struct TextureLocal {
  std::vector<TextureLevel> levels;
  GLuint texture = 0;
  bool copies_listed = false;  // on the device's list of copies dropped at Present
};

// The private record of a vertex or index buffer.
struct BufferLocal {
  std::vector<std::uint8_t> memory;
  GLuint buffer = 0;
  bool locked = false;
  std::uint32_t lock_offset = 0, lock_size = 0, lock_flags = 0;
};

// One declaration element of stream 0: register, type, byte offset.
struct VertexElement {
  std::uint32_t reg = 0, type = 0, offset = 0;
};
struct VertexShader {
  std::vector<VertexElement> elements;
  std::uint32_t stride = 0;
  std::string body;  // GLSL statements of the translated program
};
// Turns vs.1.1 text into GLSL statements over c[], v<n>, r<n>, a0x and the
// outputs oPos, oD0, oD1, oT0..oT3, oFog. False with a message on errors.
bool translate_vs11(const std::string& text, std::string& body, std::string& error);
bool is_shader_handle(std::uint32_t handle);

struct FixedProgram {
  GLuint program = 0;
  GLint u_wvp = -1, u_wv = -1, u_viewport = -1, u_depth = -1, u_tfactor = -1, u_alpha_ref = -1;
  GLint u_fog = -1, u_fog_colour = -1, u_material = -1, u_ambient = -1, u_light_dir = -1, u_light_col = -1;
  GLint u_light_count = -1;
  GLint u_c = -1;
};

constexpr std::uint32_t kMaxLights = 8;

// What decides the text of a generated program, as a fixed-size value: the
// vertex format (or the vertex-shader handle, always word 0), one word of
// render-state bits, and three words per enabled texture stage; the words of
// stages after the first disabled one stay 0 (an enabled stage never has an
// all-zero first word, its colour operation being at least 1).
struct ProgramKey {
  static constexpr std::size_t kWords = 2 + 3 * kMaxTextureStages;
  std::array<std::uint32_t, kWords> words{};
  bool operator==(const ProgramKey&) const = default;
};
struct ProgramKeyHash {
  std::size_t operator()(const ProgramKey& k) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint32_t w : k.words) h = (h ^ w) * 0x100000001b3ull;
    return static_cast<std::size_t>(h);
  }
};

// The sampler parameters of one stage as GL has them.
struct SamplerKey {
  GLint mag = 0, min = 0, wrap_s = 0, wrap_t = 0;
  float lod_bias = 0.0f, min_lod = 0.0f;
  float border[4] = {};
  bool operator==(const SamplerKey&) const = default;
};

// Uniform groups of the generated programs, uploaded separately when their
// shadowed state changed (all of them after a program switch).
enum UniformGroup : std::uint32_t {
  kUniformTransforms = 1u << 0,  // world x view, world x view x projection
  kUniformViewport = 1u << 1,    // viewport rectangle and depth range
  kUniformValues = 1u << 2,      // texture factor, alpha reference
  kUniformFog = 1u << 3,         // fog range, density and colour
  kUniformMaterial = 1u << 4,    // material and ambient colour
  kUniformLights = 1u << 5,      // directional lights (in view space)
  kUniformAll = (1u << 6) - 1,
};

struct DeviceImpl {
  Direct3DDevice8* self = nullptr;
  WindowHandle window = nullptr;
  void* gl_context = nullptr;
  D3DCAPS8 caps;
  D3DPRESENT_PARAMETERS params;
  bool lost = false;
  bool destroying = false;
  bool scene_open = false;
  std::uint32_t default_pool_live = 0;

  Direct3DSurface8* backbuffer = nullptr;   // implicit, owned
  Direct3DSurface8* auto_depth = nullptr;   // implicit, owned (may be null)
  Direct3DSurface8* render_target = nullptr;  // referenced
  Direct3DSurface8* depth_surface = nullptr;  // referenced
  std::uint32_t target_width = 0, target_height = 0;

  GLuint vao = 0;
  GLuint up_vertex_buffer = 0, up_index_buffer = 0;
  GLuint read_fbo = 0;
  std::map<std::tuple<GLuint, GLint, GLuint>, GLuint> fbos;
  GLuint bound_draw_fbo = 0;
  GLuint samplers[kMaxTextureStages] = {};

  // Shadowed Direct3D state.
  std::array<std::uint32_t, kRenderStateCount> rs{};
  std::array<std::array<std::uint32_t, kTextureStageStateCount>, kMaxTextureStages> tss{};
  Direct3DTexture8* textures[kMaxTextureStages] = {};
  D3DMATRIX world, view, projection;
  D3DVIEWPORT8 viewport;
  D3DMATERIAL8 material;
  D3DLIGHT8 lights[kMaxLights];
  bool light_enabled[kMaxLights] = {};
  std::uint32_t fvf = 0;
  Direct3DVertexBuffer8* stream = nullptr;
  std::uint32_t stream_stride = 0;
  Direct3DIndexBuffer8* indices = nullptr;
  std::uint32_t base_vertex = 0;

  // Dirty groups, applied at the next draw.
  bool rs_dirty = true;
  bool program_dirty = true;
  std::uint32_t uniform_dirty = kUniformAll;
  std::uint32_t sampler_dirty = 0xf;
  std::uint32_t texture_dirty = 0xf;
  bool viewport_dirty = true;

  // What GL has now.
  std::array<std::uint32_t, kRenderStateCount> applied_rs{};
  bool applied_valid = false;
  GLuint applied_textures[kMaxTextureStages] = {};
  SamplerKey applied_samplers[kMaxTextureStages];
  bool applied_sampler_valid[kMaxTextureStages] = {};
  const FixedProgram* current_program = nullptr;
  std::uint32_t enabled_attribs = 0;

  std::unordered_map<ProgramKey, FixedProgram, ProgramKeyHash> programs;
  // The key and program of the last lookup: consecutive draws mostly share
  // their program, so the map is not searched for them.
  ProgramKey last_key;
  const FixedProgram* last_program = nullptr;
  std::map<std::uint32_t, VertexShader> shaders;
  std::uint32_t next_shader = 1;
  float vs_constants[kMaxVertexShaderConstants * 4] = {};
  bool constants_dirty = true;
  std::uint64_t state_changes = 0;

  bool create_context();
  void destroy();
  // Releases the bound textures, vertex stream and index buffer.
  void release_bindings();
  HRESULT apply_present_params(const D3DPRESENT_PARAMETERS& p);
  std::uint32_t implicit_default_pool() const { return (backbuffer ? 1 : 0) + (auto_depth ? 1 : 0); }
  void reset_states();
  void present();
  // The capture the next Present fills (capture_next_present).
  Direct3DDevice8::FrameCapture* capture = nullptr;

  void create_gl_texture(Direct3DTexture8* t);
  void upload_raw(Direct3DTexture8* t, std::uint32_t level, const std::uint8_t* data, std::uint32_t pitch);
  // Reads a level's contents back from its GL texture in the Direct3D format
  // (level_bytes bytes at out).
  void read_back_level(Direct3DTexture8* t, std::uint32_t level, std::uint8_t* out);
  // Gives a level of a texture in GL its copy for a lock: zeros for a level
  // never written, else its contents read back from GL. False when no memory.
  bool copy_level_for_lock(Direct3DTexture8* t, std::uint32_t level);
  // Textures whose levels hold copies to drop at the next Present.
  std::vector<Direct3DTexture8*> copied_textures;
  // Drops the copies of those levels that are not locked and not kept.
  void drop_texture_copies();
  // A surface record with its description filled in; implicit surfaces hold
  // no device reference.
  Direct3DSurface8* new_surface(std::uint32_t w, std::uint32_t h, D3DFORMAT f, std::uint32_t usage, bool implicit);
  Direct3DSurface8* create_colour_surface(std::uint32_t w, std::uint32_t h, D3DFORMAT f, bool lockable, bool implicit);
  Direct3DSurface8* create_depth_surface(std::uint32_t w, std::uint32_t h, D3DFORMAT f, bool implicit);
  HRESULT set_render_target(Direct3DSurface8* colour, Direct3DSurface8* depth);
  HRESULT copy_rect(Direct3DSurface8* src, const RECT& r, Direct3DSurface8* dst, const POINT& p);
  // GL colour texture and level behind a surface, or texture 0.
  std::pair<GLuint, GLint> colour_attachment(const Direct3DSurface8* s) const;
  GLuint fbo_for(GLuint colour, GLint level, GLuint depth);
  void bind_draw_fbo();

  // Deletes the framebuffers that use a colour texture or a depth
  // renderbuffer (0 matches none).
  void drop_fbos(GLuint colour, GLuint depth);
  void forget_surface(Direct3DSurface8* s);
  void forget_texture(Direct3DTexture8* t);
  void forget_vertex_buffer(Direct3DVertexBuffer8* b);
  void forget_index_buffer(Direct3DIndexBuffer8* b);
  void invalidate_texture_binding() {
    for (GLuint& t : applied_textures) t = 0xffffffffu;
  }

  // The one checked way to a stage's shadowed state: nullptr for a stage or
  // state out of range.
  std::uint32_t* stage_state(std::uint32_t stage, std::uint32_t type);

  // Drawing.
  bool prepare_draw(std::uint32_t fvf_in_use);
  void apply_render_states();
  void apply_textures();
  const FixedProgram* program_for_state(std::uint32_t fvf_in_use);
  // Deletes the programs generated for a vertex-shader handle.
  void drop_shader_programs(std::uint32_t handle);
  // Uploads the uniform groups whose bits are set.
  void upload_uniforms(const FixedProgram* p, std::uint32_t groups);
  // Enables exactly the vertex attribute arrays whose bits are set.
  void enable_attribs(std::uint32_t want);
  void setup_attributes(std::uint32_t fvf_in_use, std::uint32_t stride, std::uintptr_t base);
};

}  // namespace plat
