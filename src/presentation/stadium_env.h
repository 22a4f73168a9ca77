// The stadium environment record and the stadium's light colours.
//
// The environment block is the fifth stadium data block: three u32 offsets
// (the common record, light set-up 0, light set-up 1). The common record
// holds the stadium's switches and colours (bytes 2..48); `StadiumSelect`
// holds the match's own choices (weather, light, crowd colours) that the
// match preparation sets. Without a bound block every accessor reads as a
// record of zeros with a neutral ball pace.
#pragma once

#include <cstdint>

#include "graphics/characters/light_sets.h"
#include "presentation/stadium_data.h"

constexpr std::uint32_t kEnvCommonBytes = 49;

// The environment block read into its parts.
struct StadiumEnvironment {
  std::uint8_t common[kEnvCommonBytes] = {};
  LightSetup light[2];
  bool bound = false;
};
bool read_stadium_environment(ByteSpan block, StadiumEnvironment* out, const char** error);

// The match's stadium choices. Lifetime: per match, set by the match
// preparation before the stadium is set up; reset_stadium_select (tests).
struct StadiumSelect {
  std::uint8_t weather = 0;
  std::uint8_t fog = 1;
  std::uint8_t light = 0;
  std::uint8_t home_colours = 0x10;
  std::uint8_t away_colours = 0x32;
  std::uint8_t home_neutral = 0;
  std::uint8_t away_neutral = 0;
  std::uint8_t home_display = 1;
  std::uint8_t away_display = 1;
  std::uint8_t banner_texture = 0;
  std::uint8_t rain_steady = 0;
  std::uint16_t screen_texture = 0;
};
extern StadiumSelect g_stadium_select;
void reset_stadium_select();

// Binds the environment block (an empty span unbinds); false with the
// reason when it does not hold a record.
bool stadium_env_bind(ByteSpan block, const char** error = nullptr);
const LightSetup* stadium_env_variant();

bool stadium_env_flag();
bool stadium_env_splash();
bool stadium_env_corner_wave();
bool stadium_env_white_light();
bool stadium_env_view_flag();
bool stadium_env_glare_flag();
int stadium_env_screen_kind();
int stadium_env_plume_strength();
int stadium_env_value12();
float stadium_env_ball_pace();
int stadium_env_net_kind();
int stadium_env_value16();
int stadium_env_value17();
void stadium_env_shade(int* r, int* g, int* b);
void stadium_env_board_value(int* v);
void stadium_env_sky_range(int* top, int* base);
void stadium_env_tint(int which, std::uint8_t rgb[3]);
void stadium_env_sky_colour(int* factor, std::uint8_t rgb[3]);

struct BenchPoints {
  float point[2][3] = {};
  int flag = 0;
};
void stadium_bench_points(BenchPoints* out);
int stadium_env_scene_point(float* x, float* z);

struct LightColour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
void stadium_light_colours(LightColour* ambient, LightColour* sun);

// The light of the cloth modules, set at the end of the stadium set-up.
struct ClothLight {
  std::uint8_t display_shown[2] = {};
  float corner_direction[3] = {};
  float cloth_direction[3] = {};
  float cloth_ambient[4] = {};
  float cloth_diffuse[4] = {};
  float corner_ambient[4] = {};
  float corner_sun[4] = {};
};
extern ClothLight g_cloth_light;
void fx_setup_cloth_light();
// Vertex colour (bytes R, G, B, A) from ambient and diffuse colours, the
// dot product d of the normal with the light direction and a factor k.
void shade_vertex_colour(const float ambient[3], const float diffuse[3], std::uint8_t out[4], float d, float k);
void triangle_normal(const float p[3], float out[3], const float r[3], const float q[3]);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_cloth_light();
