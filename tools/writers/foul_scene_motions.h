// The lengths the foul scenes' motion sets give their scene motions: each
// scene motion of the sets at key positions 73..83 plays the catalogue row
// of its base motion, stretched so that it runs past the last frame the
// foul scene acts on (the referee's card and notebook frames, the ball put
// down or handed over, the paired reactions' cue frames).
#pragma once

#include <cstddef>
#include <cstdint>

namespace writers {

inline constexpr int kFirstFoulSceneKey = 73;
inline constexpr int kLastFoulSceneKey = 83;

// The length in 60 Hz frames the foul scenes need of a base motion's scene
// version; 0 when the catalogue row's own length serves.
std::uint16_t foul_scene_motion_length(int base);

// The assistant's flag motion, the first of the offside-flag set at key
// position 142, plays to frame 140, where the flag scene ends it: the length
// that set's scene motion `slot` needs, 0 when its catalogue row serves.
inline constexpr int kFlagSceneKey = 142;
inline constexpr std::uint16_t kFlagMotionFrames = 150;
constexpr std::uint16_t flag_scene_motion_length(int position, std::size_t slot) {
  return position == kFlagSceneKey && slot == 0 ? kFlagMotionFrames : 0;
}

}  // namespace writers
