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

// The victim-down scene (set at key position 73): the victim's four ways
// down (bases 55, 57, 59 and 61) play the fall after a challenge, lying on
// to the scene's cue frames, and get up with the get-up motion after it.
inline constexpr int kVictimDownSceneKey = 73;
inline constexpr std::uint16_t kVictimFallMotion = 380, kGetUpAfterFallMotion = 595;
constexpr bool foul_scene_victim_fall(int position, int base) {
  return position == kVictimDownSceneKey && (base == 55 || base == 57 || base == 59 || base == 61);
}

// The player-down scenes' set (key position 79): the first attendant
// kneels by the player down past frame 152, where the second attendant
// stops walking in and takes up his own motion, and both and the referee
// standing by play their motions on the spot.
inline constexpr int kPlayerDownSceneKey = 79;
constexpr bool scene_motions_on_the_spot(int position) { return position == kPlayerDownSceneKey; }

// The assistant's flag motion, the first of the offside-flag set at key
// position 142, plays to frame 140, where the flag scene ends it: the length
// that set's scene motion `slot` needs, 0 when its catalogue row serves.
inline constexpr int kFlagSceneKey = 142;
inline constexpr std::uint16_t kFlagMotionFrames = 150;
constexpr std::uint16_t flag_scene_motion_length(int position, std::size_t slot) {
  return position == kFlagSceneKey && slot == 0 ? kFlagMotionFrames : 0;
}

// The restart cut-scene's sets: at key position 143 the corner lead's end
// motion (slot 0) runs past frame 44, where the second mate joins, and the
// mates' join motions and the goal kick's end motions (slots 1..4) end
// inside the scene's 4 seconds; at position 144 the placing motions (slots
// 22 and 23) run past frames 150 and 130, where they put the ball down.
// The length a slot needs, 0 when its catalogue row serves.
inline constexpr int kRestartScenePairKey = 143, kRestartScenePlacingKey = 144;
constexpr std::uint16_t restart_scene_motion_length(int position, std::size_t slot) {
  if (position == kRestartScenePairKey && slot <= 4) return 90;
  if (position == kRestartScenePlacingKey && slot == 22) return 170;
  if (position == kRestartScenePlacingKey && slot == 23) return 150;
  return 0;
}

// The corner's near-post man takes his place on the pack motion of kind 68
// and walks in on it: he marks time on the spot, looping its first stride
// while the taker stands at the flag, and is handed on at its frame 140
// once the corner is taken; he then stands.
inline constexpr int kNearPostWalkInKind = 68;
inline constexpr std::uint16_t kNearPostWalkInFrames = 160;
inline constexpr std::uint8_t kNearPostStrideEndHalf = 32;
inline constexpr std::uint16_t kNearPostStandMotion = 447;

}  // namespace writers
