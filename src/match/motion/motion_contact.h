// Motion contact points: where the body part that meets the ball is at a
// frame of a motion (the foot at a pass's key frame, the forehead in a
// header, the keeper's hands in a dive), as a pitch position for a figure
// at his position with a given facing and mirror flag. Each motion has a
// compiled track of one point per two frames; stands and run loops use the
// default point. The result goes into BoneWorldPosition.
#pragma once

#include <cstdint>

#include "match/motion/motion_geometry.h"

struct MatchPlayer;

inline constexpr ContactKey kDefaultContactPoint{0, -32, -152};
inline constexpr ContactKey kFixedContactPoint{59, -28, -108};

// The track of a motion (its entries and count) for the lookups and tests.
struct ContactTrack {
  const ContactKey* entries = nullptr;
  int count = 0;
  int clamp_pair = -1;  // pairs beyond it read this pair (-1: the last entry)
};
ContactTrack motion_contact_track(std::uint16_t motion);
// The track entry of pair n (clamped into the track) and the contact part.
const ContactKey* motion_contact_table(std::uint16_t motion, int n, int* part);

void motion_contact_point(const MatchPlayer* player, std::uint16_t motion, int frame, std::uint16_t facing,
                          std::uint8_t mirror);
void motion_contact_point_at(const MatchPlayer* player, std::uint16_t motion, float frame, std::uint16_t facing,
                             std::uint8_t mirror);
// The contact point the motion reaches at its key frame (the frame its ball
// contact is timed for), for the figure at his present position. A meeting
// test that weighs the distance to the ball against the motion's own travel
// to its key frame measures from here: the foot may swing well ahead of where
// it stood at the first frame, and the travel covers only the body's run.
// Motions without a key frame give the first frame's point.
void motion_key_contact_point(const MatchPlayer* player, std::uint16_t motion, std::uint16_t facing,
                              std::uint8_t mirror);
void motion_contact_height(const MatchPlayer* player, std::uint16_t motion, std::uint8_t frame);
// The height of the motion's contact point at its first frame (negative is up).
float contact_height(const MatchPlayer* player, std::uint16_t motion);
