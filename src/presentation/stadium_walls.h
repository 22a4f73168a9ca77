// The stadium's walls for the ball: four-cornered faces per side of the
// pitch (boards, walls, stands), grown by the ball's radius when bound so
// that the ball's centre can be tested against them.
//
// WallData block (offsets from the block start): four u32 offsets of the
// slots of the face lists of the x < 0, z >= 0, z < 0 and x >= 0 sides, and
// the offset of the bounds record. A slot is a u32 offset of a face list:
// i16 count, then 15 x i16 per face (four corners, the normal in 1/4096).
// Bounds: u16 enabled, i16 x min, z min, x max, z max, u16 point present,
// i16 point x, 2 bytes, i16 point z.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "presentation/stadium_data.h"

struct WallFace {
  std::int16_t corner[4][3] = {};
  std::int16_t normal[3] = {};
};
enum WallSide : int { kWallSideXNeg = 0, kWallSideZPos = 1, kWallSideZNeg = 2, kWallSideXPos = 3 };
struct WallBounds {
  std::uint16_t enabled = 0;
  std::int16_t x_min = 0, z_min = 0, x_max = 0, z_max = 0;
  std::uint16_t point_present = 0;
  std::int16_t point_x = 0, point_z = 0;
};
struct WallData {
  std::array<std::vector<WallFace>, 4> sides;
  WallBounds bounds;
  bool bound = false;
};
constexpr int kWallTypes = 3;
constexpr std::uint32_t kWallFaceLimit = 4096;

// Reads a block (an empty span reads as no walls); false with the reason
// when it does not fit.
bool read_wall_data(ByteSpan block, WallData* out, const char** error);
// Grows every face by the ball's radius (the binding step).
void grow_wall_face(WallFace* face);
bool wall_data_bind(int type, ByteSpan block, const char** error = nullptr);
void wall_data_unbind_all();
// 0 no face met; 1 a face of type 1; 2 a face of type 0.
int wall_hit(float hit[3], float reflected[3], const float start[3], const float move[3]);
int outside_wall_bounds(const float point[3]);
int wall_bounds_point(float* x, float* z);
