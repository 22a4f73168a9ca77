// Private helpers of the match camera files: small vector arithmetic on
// CamVec and the frame's base rate.
#pragma once

#include <cmath>

#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "presentation/match_camera.h"

namespace camera_detail {

inline CamVec vec(float x, float y, float z, float w = 1.0f) {
  CamVec v;
  v.x = x, v.y = y, v.z = z, v.w = w;
  return v;
}
inline CamVec add(const CamVec& a, const CamVec& b) { return vec(a.x + b.x, a.y + b.y, a.z + b.z, a.w); }
inline CamVec sub(const CamVec& a, const CamVec& b) { return vec(a.x - b.x, a.y - b.y, a.z - b.z, a.w); }
inline CamVec scale(const CamVec& a, float k) { return vec(a.x * k, a.y * k, a.z * k, a.w); }
inline float dot3(const CamVec& a, const CamVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length3(const CamVec& a) { return std::sqrt(dot3(a, a)); }
inline CamVec cross3(const CamVec& a, const CamVec& b) {
  return vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Base-rate units a logic frame adds (1.0 at 60 frames a second, 1.2 at 50).
float base_rate();
// 16-bit angle to radians.
inline float angle_radians(std::uint32_t a) { return static_cast<float>(a & 0xffff) * (2.0f * plat::D3DX_PI / 65536.0f); }

// True when the player's motion plays mirrored: bank shots filmed round
// him then take the mirrored form of their path.
inline bool motion_mirrored(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp && mp->mirror;
}

// Writes the depth-band switch from bit 1 of camera_flags.
void sync_depth_band_switch();

}  // namespace camera_detail
