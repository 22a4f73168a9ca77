// Reach and contact tests: whether a player's current motion reaches the
// ball, whether the ball is touched in this very frame, and whether two
// players' bodies touch.
//
// Bodies are 24 parts, each a skeleton bone with a contact radius (the
// radius is read by the match core's ball-contact check). Some parts are
// the midpoint of two others (composite parts) and three are a bone with an
// offset in the bone's own frame. The second half of a composite part is
// cached for one frame (one entry: player, part, position), so asking again
// for the same player and part within the frame does not query the
// skeleton again; clear_body_part_cache empties it at the start of every
// match frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

inline constexpr int kBodyParts = 24;

struct BodyPart {
  std::uint8_t bone;
  std::uint8_t radius;
};
// The constant body-part table.
const BodyPart& body_part(int part);

struct BodyPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The frame cache of composite parts. Host-side scratch derived from the
// posed skeletons; emptied every frame, so it is not part of the match
// state.
struct BodyPartCache {
  std::uint8_t player = 255;
  std::uint8_t part = 255;
  BodyPoint point;
  // Skeleton queries made through the cache (for tests).
  std::uint32_t queries = 0;
};
extern BodyPartCache g_body_part_cache;
void clear_body_part_cache();

// World position of a body part (0..23) of the player.
BodyPoint body_part_position(MatchPlayer* player, int part);
// True when a part of the player touches a part of the other; the part sets
// are chosen by kind 0..5 (above 5: all own parts against the feet).
bool ball_contact_body_part(MatchPlayer* player, MatchPlayer* other, int kind);
// The player's feet against those of the opposing pressing player; on a
// touch the opponent goes into the contact state.
bool feet_touch_opponent(MatchPlayer* player);
// Whether his current motion reaches a ball at distance a with margin b; a
// finished motion 706-708 gives way to the stand here.
bool ball_within_motion_reach(MatchPlayer* player, std::int32_t a, std::int32_t b);
// Whether the contact point of his motion touches the ball's position of
// this frame; a touch is recorded, the ball placed by kind (0 left, 1 at
// its predicted point, 2 at the contact point), and a player on the ball
// who misses it loses it. The squared gap is left in the frame values
// (meet_contact_gap).
bool ball_contact_this_frame(MatchPlayer* player, int placement);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_body_part_cache();
