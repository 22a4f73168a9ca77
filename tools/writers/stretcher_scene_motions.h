// The stretcher bearers' motions of the injury scene's set (key position
// 71). The scene stands the four bearers round the injured player facing
// the near touch line and moves them by no step of their own, so each
// bearer motion carries its path in its root: the bearers come on from the
// touch line ahead of them with the stretcher, reach their places round the
// player, stoop and lift him, and carry him off toward the touch line
// (1440..1443); the bearers who only see to him (1436..1439) set the
// stretcher down by him and stay. The four share one path, so the
// stretcher between their hands keeps its shape.
#pragma once

#include <algorithm>
#include <cstdint>

namespace writers {

inline constexpr int kStretcherSceneKey = 71;
inline constexpr std::uint16_t kFirstTendingBearerMotion = 1436, kFirstCarryingBearerMotion = 1440;
inline constexpr std::uint16_t kLastBearerMotion = 1443;
// 60 Hz frames: the walk on ends at the player, the lift follows, then the
// carry runs past the scene's five seconds and its closing fade.
inline constexpr float kBearerArriveFrame = 120.0f, kBearerLiftEndFrame = 180.0f;
inline constexpr std::uint16_t kBearerMotionFrames = 420;
// Pitch units: where the walk on starts, ahead of the places, and the carry
// off's pace (about 2 m/s).
inline constexpr float kBearerWalkOnDistance = 1280.0f, kBearerCarryPerFrame = 9.0f;

constexpr bool stretcher_bearer_motion(int position, std::uint16_t motion) {
  return position == kStretcherSceneKey && motion >= kFirstTendingBearerMotion && motion <= kLastBearerMotion;
}
constexpr bool carrying_bearer_motion(std::uint16_t motion) {
  return motion >= kFirstCarryingBearerMotion && motion <= kLastBearerMotion;
}

// How far ahead of his place (along the way he faces) a bearer's root
// stands at a frame of his motion.
inline float stretcher_bearer_travel(std::uint16_t motion, float frame) {
  const float f = std::clamp(frame, 0.0f, static_cast<float>(kBearerMotionFrames));
  if (f < kBearerArriveFrame) {
    const float t = f / kBearerArriveFrame;
    return kBearerWalkOnDistance * (1.0f - t * t * (3.0f - 2.0f * t));
  }
  if (!carrying_bearer_motion(motion) || f < kBearerLiftEndFrame) return 0.0f;
  return kBearerCarryPerFrame * (f - kBearerLiftEndFrame);
}

}  // namespace writers
