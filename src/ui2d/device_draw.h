// Device drawing of the 2D layer: the corner transform and projection that
// turn float positions into console vertex words once per change, and the
// conversion of those words into pre-transformed Direct3D vertices at draw
// time (the 512 x 448 console screen mapped onto the back buffer).
#pragma once

#include <cstdint>

// One projected point: x and y in 12.4 fixed point around 2048, the mapped
// depth and the clamped depth.
struct ConsoleVertex {
  std::int32_t x = 0, y = 0, depth = 0, w = 0;
};

// Buffer cursor handed to draw callbacks by a layer run. The 2D drawing
// submits its vertices to the device directly, so nothing is buffered.
struct DrawContext {
  void* buffer = nullptr;
  void* cursor = nullptr;
  void* end = nullptr;
};

// Bytes of drawing data per element of the draw modes 0..4.
std::uint32_t packet_size(int mode, int count, int textures);

void project_points(ConsoleVertex* out, const float* in, const float* offset, std::int32_t count);
void project_packed_points(ConsoleVertex* out, const std::int16_t* in, const float* offset, std::int32_t count);
void transform_points(ConsoleVertex* out, const float* in, const float* offset, const float* scale,
                      const float* rotation, std::int32_t count);
void transform_packed_points(ConsoleVertex* out, const std::int16_t* in, const float* offset, const float* scale,
                             const float* rotation, std::int32_t count);
void get_depth_extent(float out[2]);
bool is_back_facing(const ConsoleVertex* p, int odd);
void set_2d_y_scale(float scale);
float y_scale_2d();
void offset_packed_uvs(float* out, const std::int16_t* in, const float* offset, std::int32_t count);

void* open_draw_buffer(DrawContext* context, std::uint32_t size);
void close_draw_buffer(DrawContext* context);

// Conversion of console words to device values.
float console_texel_to_coordinate(std::uint32_t texel, std::uint32_t size);
std::uint32_t d3d_colour(const std::uint8_t rgba[4]);

// One pre-transformed vertex with colour and texture coordinates (FVF 0x144).
struct Vertex2D {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
// One pre-transformed vertex with colour (FVF 0x44).
struct VertexColour2D {
  float x, y, z, rhw;
  std::uint32_t colour;
};
// One pre-transformed vertex with texture coordinates (FVF 0x104).
struct VertexTex2D {
  float x, y, z, rhw;
  float u, v;
};
constexpr std::uint32_t kFvfColour2D = 0x44;
constexpr std::uint32_t kFvfTex2D = 0x104;
constexpr std::uint32_t kFvfColourTex2D = 0x144;

void console_vertex_position(const ConsoleVertex& c, float out[4]);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_projection_state();
