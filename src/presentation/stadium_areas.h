// Stand areas and emitter points: the places in the stands where the crowd
// effects happen, as four-cornered areas tagged with the kinds of effect
// they allow, and lists of single points.
//
// Block: 13 u32 offsets (area lists of rows 1, 3, 2, 0; point lists A..D;
// the light point list; the sky area list; three banner point lists). Area
// list: i32 count, 64-byte areas (four f32 corners, f32 direction x and z,
// f32 size, u16 kind bits, u16 used bits). Point list: i32 count, 16-byte
// entries (x, y, z, value). Banner list: i32 count, (x, y, z). Light list:
// i32 count, 20-byte entries (value, two i16, x, y, z). Offset 0 is an
// empty list.
//
// Picks of one kind go evenly over the row's areas of that kind: each is
// used once before any is used again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "presentation/stadium_data.h"

struct StandArea {
  float corner[4][3] = {};
  float direction[2] = {};
  float size = 0.0f;
  std::uint16_t kind = 0;
  std::uint16_t used = 0;
};
struct StandPoint {
  float p[3] = {};
  float value = 0.0f;
};
struct LightPoint {
  float value = 0.0f;
  std::int16_t a = 0, b = 0;
  float p[3] = {};
};
constexpr int kStandRows = 4;
constexpr std::uint32_t kStandListLimit = 4096;
struct StandAreas {
  std::array<std::vector<StandArea>, kStandRows> rows;  // by row 0..3
  std::array<std::uint16_t, kStandRows> kind_mask{};
  std::array<std::vector<StandPoint>, 4> points;        // A, B, C, D
  std::vector<LightPoint> lights;
  std::vector<StandArea> sky;
  std::array<std::vector<std::array<float, 3>>, 3> banners;
};
bool read_stand_areas(ByteSpan block, StandAreas* out, const char** error);
bool stand_areas_bind(ByteSpan block, const char** error = nullptr);

void point_in_area(const StandArea* area, float out[3]);
void point_on_area_edge(const StandArea* area, float out[3]);
// The picked area (null for none).
StandArea* pick_area(int row, int kind_bit);
int display_shown(int row);
int flag_area_point(float out[3], int row);
int banner_area_point(float out[3], int row);
int streamer_area_point(float out[3], int row);
int area_edge_point(float out[3], float direction[3], int row, int kind_bit);
int sized_area_point(int kind_flag, int row, float out[3], float* size);
int kind8_count(int row);
int kind24_count(int flag, int row);
int kind10_shown(int row);
int point_list_count(int list, int row);
int point_list_entry(int list, int row, int index, float out[3], float* value);
// The banner points of a row: their count, and the first entry in `first`.
int banner_points(int row, const std::array<float, 3>** first);
int light_point_count();
int light_point(int n, float out[3], float* value, std::int16_t pair[2]);
int sky_area_count();
void sky_area_point(float out[3]);
void set_flash_points(const std::vector<std::array<float, 3>>* list);
int flash_point(float out[3]);
