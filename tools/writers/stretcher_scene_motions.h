// The stretcher bearers' motions of the injury scene's set (key position
// 71). The scene stands the four bearers round the injured player facing
// the near touch line and moves them by no step of their own, so each
// bearer motion carries its path in its root: the bearers come on from the
// touch line ahead of them with the stretcher, reach their places round the
// player, stoop and lift him, and carry him off toward the touch line
// (1440..1443); the bearers who only see to him (1436..1439) set the
// stretcher down by him and stay. The four share one path, so the
// stretcher between their hands keeps its shape. The injured player's own
// two motions fit them: seen to (1434) he lies while they work and gets up
// before the scene's five seconds are over; carried off (1435) he lies
// until the stretcher is set down by him, is lifted with it and goes with
// the bearers, his root on their path from the lift on.
#pragma once

#include <algorithm>
#include <cstdint>

namespace writers {

inline constexpr int kStretcherSceneKey = 71;
inline constexpr std::uint16_t kFirstTendingBearerMotion = 1436, kFirstCarryingBearerMotion = 1440;
inline constexpr std::uint16_t kLastBearerMotion = 1443;
inline constexpr std::uint16_t kInjuredSeenToMotion = 1434, kInjuredCarriedMotion = 1435;
// 60 Hz frames: the walk on ends at the player, the lift follows, then the
// carry runs past the scene's five seconds and its closing fade.
inline constexpr float kBearerArriveFrame = 120.0f, kBearerLiftEndFrame = 180.0f;
// The stretcher is on the ground at the deepest of the bearers' stoop; the
// player seen to gets up after they have set it down, and is up well
// before the scene's end (300 frames).
inline constexpr float kStretcherDownFrame = 150.0f;
inline constexpr float kInjuredGetUpFrame = 200.0f, kInjuredUpFrame = 260.0f;
inline constexpr std::uint16_t kBearerMotionFrames = 420;
// Pitch units: where the walk on starts, ahead of the places, and the carry
// off's pace (about 2 m/s).
inline constexpr float kBearerWalkOnDistance = 1280.0f, kBearerCarryPerFrame = 9.0f;

constexpr bool stretcher_bearer_motion(int position, std::uint16_t motion) {
  return position == kStretcherSceneKey && motion >= kFirstTendingBearerMotion && motion <= kLastBearerMotion;
}
constexpr bool injured_on_stretcher_motion(int position, std::uint16_t motion) {
  return position == kStretcherSceneKey && (motion == kInjuredSeenToMotion || motion == kInjuredCarriedMotion);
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

// The carried injured player's root: where he fell until the lift, then
// on the carrying bearers' path.
inline float injured_player_travel(std::uint16_t motion, float frame) {
  if (motion != kInjuredCarriedMotion || frame < kBearerArriveFrame) return 0.0f;
  return stretcher_bearer_travel(kFirstCarryingBearerMotion, frame);
}

// How far up the stretcher is from the ground to the bearers' hands (0 to
// 1) at a frame of the scene: carried on, set down by him as they stoop,
// and, when he is carried off, lifted again with him on it.
inline float stretcher_lift(bool carried, float frame) {
  const auto smooth = [](float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
  };
  if (frame < kStretcherDownFrame) return 1.0f - smooth((frame - kBearerArriveFrame) / (kStretcherDownFrame - kBearerArriveFrame));
  if (!carried) return 0.0f;
  return smooth((frame - kStretcherDownFrame) / (kBearerLiftEndFrame - kStretcherDownFrame));
}

}  // namespace writers
