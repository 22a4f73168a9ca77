// The crowd's cloth behind the two goals (end 0 the home end at stand row
// 1, end 1 the away end at row 0; the second end's motion is mirrored):
//   crowd flags (module 0x2)    up to six flags an end: a pole swung by a
//                               supporter and a cloth of 6 x 5 points that
//                               hangs from it as a spring net under gravity;
//   crowd scarves (module 0x4)  up to fourteen scarves an end, held at two
//                               hand points that swing or twirl, their long
//                               edges two chains under gravity;
//   sheet banners (module 0x8)  one 11 x 11 sheet an end held over the
//                               stand, a damped wave running over it, fed
//                               by random pushes.
// Flags and scarves are in model units (pitch x (-0.2, 0.2, 0.2)); the
// banners in pitch units. Heights are negative upward.
#pragma once

#include <array>
#include <cstdint>

constexpr int kCrowdEnds = 2;
constexpr int kFlagsPerEnd = 6;
constexpr int kFlagColumns = 6, kFlagRows = 5;
constexpr int kScarvesPerEnd = 14;
constexpr int kScarfPairs = 6;
constexpr int kBannerSide = 11;
constexpr int kBannerPoints = kBannerSide * kBannerSide;

struct CrowdFlag {
  float base[3] = {};
  float light = 1.0f;
  std::int16_t period = 0, phase = 0;
  float point[kFlagColumns][kFlagRows][3] = {};
  float velocity[kFlagColumns][kFlagRows][3] = {};
  float pole[3][3] = {};  // the pole matrix rows
  std::uint8_t front[kFlagColumns][kFlagRows][4] = {};
  std::uint8_t back[kFlagColumns][kFlagRows][4] = {};
};

struct CrowdFlagEnd {
  std::int32_t calm = 0;
  int count = 0;
  float box_min[3] = {}, box_max[3] = {};
  CrowdFlag flags[kFlagsPerEnd];
};

// Lifetime: from crowd_flags_start to crowd_flags_stop.
struct CrowdFlags {
  std::uint8_t snap = 0;
  std::uint8_t updating = 0;
  int pattern = -1;
  CrowdFlagEnd ends[kCrowdEnds];
};
extern CrowdFlags* g_crowd_flags;

void crowd_flags_start();
void crowd_flags_stop();
void crowd_flags_set_pattern(int pattern);
void crowd_flags_set_calm(int end, int v);
void crowd_flags_update();
void crowd_flags_draw();

struct CrowdScarf {
  float base[3] = {};
  float light = 1.0f;
  std::uint8_t kind = 0;  // 0 swing, 1 twirl
  std::uint8_t period = 1, phase = 0;
  float vertex[kScarfPairs][2][3] = {};  // pair 0 the hands
  std::uint8_t front[kScarfPairs][2][4] = {};
  std::uint8_t back[kScarfPairs][2][4] = {};
};

struct CrowdScarfEnd {
  int count = 0;
  float matrix[3][3] = {};
  float box_min[3] = {}, box_max[3] = {};
  CrowdScarf scarves[kScarvesPerEnd];
};

// Lifetime: from crowd_scarves_start to crowd_scarves_stop.
struct CrowdScarves {
  std::uint8_t snap = 0;
  std::uint8_t updating = 0;
  int pattern = -1;
  CrowdScarfEnd ends[kCrowdEnds];
};
extern CrowdScarves* g_crowd_scarves;

void crowd_scarves_start();
void crowd_scarves_stop();
void crowd_scarves_set_pattern(int pattern);
void crowd_scarves_update();
void crowd_scarves_draw();

struct BannerEnd {
  std::uint8_t in_use = 0;
  int texture = 0;
  std::array<std::array<float, 4>, kBannerPoints> points{};  // x, y, z, shade
  float box_min[3] = {}, box_max[3] = {};
  float amplitude = 0.0f;
  std::int32_t timer = 0;
  float height[kBannerPoints] = {}, previous[kBannerPoints] = {}, speed[kBannerPoints] = {};
  float vertex[kBannerPoints][3] = {};
  std::uint8_t colour[kBannerPoints][4] = {};
};

// Lifetime: from sheet_banners_start to sheet_banners_stop.
struct SheetBanners {
  std::uint8_t updating = 0;
  float weight[kBannerPoints] = {};
  BannerEnd ends[kCrowdEnds];
};
extern SheetBanners* g_sheet_banners;

void sheet_banners_start();
void sheet_banners_stop();
void sheet_banners_update();
void sheet_banners_draw();
