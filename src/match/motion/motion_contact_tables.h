// The contact-track data of the motions: the shapes of the tracks (one
// point per two frames of the body part that meets the ball) and which
// track each base motion uses.
#pragma once

#include <array>
#include <cstdint>

enum class TrackShape : std::uint8_t {
  kDefault,  // the default point alone
  kFixed,    // one fixed point
  kChest,    // the chest, held to the key pair, then down to the foot
  kHead,     // forehead, rising in the jump
  kTackle,   // a foot reaching along the ground
  kHands,    // both hands rising above the head up to the key pair, then gathered to the chest
  kDive,     // hands stretched to the side
  kSlide,    // a foot sliding forward on the ground
  kThrow,    // hands behind the head, over and forward
  kStrike,   // a foot held on the strike point up to the key pair, then swung through
  kSwing,    // a foot swinging from behind the body through the ball, fastest on the key pair
  kLeap,     // forehead rising above the standing head up to the key pair, then down
  kVolley,   // a foot raised to the ball in the air (to height, or the thigh when none), held there up to the key pair, then swung through and down
  kHeldChest,  // the chest held where it meets the ball from the first pair to the key pair, then down to the foot
  kSave,       // the keeper's hands from the chest out to the save point (side, height) by the key pair, held two pairs
  kSideDive,   // the keeper's hands at the dive's height (height) from the first pair, stretched out to the side (side) by the key pair, then held
  kHeldHead,   // the forehead lifted by the leap to the jumping head's height by two pairs before the key pair, held there to the key pair, then nodding through and down
  kNod,        // the forehead held at the standing head's height from the first pair to the key pair, then nodding through and down
  kOverarm,    // the keeper's hands with the ball from the chest up over the head at the standing reach halfway to the key pair, then down in front to the release at a low ball's top on the key pair, then up
  kUnderarm,   // the keeper's hands with the ball from the chest swung down and forward to the release at a low ball's top on the key pair, then up
  kHandsToFoot,  // the ball held at the chest, let drop two pairs before the key pair onto the foot that meets it at a low ball's top on the key pair, then swung through
};

struct ContactTrackSpec {
  TrackShape shape = TrackShape::kDefault;
  std::uint8_t key_pair = 0;  // the pair of the key frame
  std::uint8_t left = 0;      // the left-side version (x negated)
  // kSave and kSideDive: where the hands meet the ball, to the side of the body and
  // over the ground, for a keeper of middle height. kVolley: the height over the
  // ground the foot is raised to (0: the thigh).
  std::int16_t side = 0;
  std::int16_t height = 0;
};

inline constexpr int kContactTrackCount = 117;
extern const std::array<ContactTrackSpec, kContactTrackCount> kContactTrackSpecs;
// Track index of base ids 0..999 (the ids below 7 use the default point).
extern const std::array<std::uint8_t, 1000> kBaseContactChoice;
