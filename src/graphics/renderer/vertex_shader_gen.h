// The vertex-shader generator: vs.1.1 programs written as text at run time,
// one per feature set, assembled and created on first use and kept for the
// rest of the run.
//
// The feature set (ShaderFeatures) is filled by the model renderer before
// each draw command (weights stream, bones per vertex, normals, vertex
// colour, texture sets, tangent, material kind, light counts, specular and
// second-stage features, UV transform, morph streams). The generated code
// reads the constant registers the model renderer loads:
//   c0..c56 bone palette, c57 (0, 0.25, 765.03, 0.5), c58-c61 world x view x
//   projection, c62 camera position, c63 specular light direction, c64-c66
//   world, c67 fog row, c68-c70 material, c72 tint, c73-c74 specular-map
//   rows, c75-c76 UV transform (c75 the shadow plane in the shadow pass),
//   c77-c79 environment rotation, c81.. morph weights, c87-c95 lights.
// Inputs follow the declaration order: v0 position, then weights, bone
// indices, normal, tangent, colour and texture sets as present; morph
// target offsets come on streams 1..n.
//
// Temporaries are handed out from a ring r11, r10, ... r0 and go back to
// its other end when freed, so the register numbers of a program depend on
// the order of the steps; the examples in the tests pin them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShaderFeatures {
  std::uint8_t weights_stream = 0;
  std::uint8_t bones = 0;          // bones per vertex, 0..4 used
  std::uint8_t morph_streams = 0;
  std::uint8_t normals = 0;
  std::uint8_t colour = 0;
  std::uint8_t tex_sets = 0;
  std::uint8_t tangent = 0;
  std::uint8_t kind = 0;           // 0 unlit, 3 shadow, others lit
  std::uint8_t directional = 0, point = 0, wrap = 0;
  std::uint8_t specular = 0;
  std::uint8_t specular_map = 0;
  std::uint8_t environment_map = 0;
  std::uint8_t uv_transform = 0;

  bool operator<(const ShaderFeatures& o) const { return key() < o.key(); }
  bool operator==(const ShaderFeatures& o) const { return key() == o.key(); }
  std::uint64_t key() const;
};

// The current feature set (filled by the model renderer's draw-flag set-up).
extern ShaderFeatures g_shader_features;

// Program text of a feature set (at most kShaderTextBytes).
constexpr std::size_t kShaderTextBytes = 16 * 1024;
std::string generate_vertex_shader(const ShaderFeatures& f);
// Declaration tokens of a feature set, ended by the end token.
std::vector<std::uint32_t> build_vertex_declaration(const ShaderFeatures& f);
// Generates, assembles and creates the device shader of the current
// features; 0 on failure.
std::uint32_t create_vertex_shader();
// Looks up (or makes) the shader of the current features and sets it when
// it differs from the current one; a failed creation falls back to the
// fixed-function position-only format and is retried at the next draw.
void select_vertex_shader();
// Forgets the current shader (the model renderer's state cache reset).
void forget_current_vertex_shader();
// Number of distinct shaders made so far, and dropping them all (device
// shut-down and tests).
int vertex_shader_count();
void release_vertex_shaders();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_shader_features();
