// Helpers of the air kicks that pick a kick motion's variant and keep a kick
// inside what the motion can do: which variant of an air-kick motion fits
// the run to the ball (choose_kick_motion_variant, which leaves its pick in
// g_kick_motion_choice), whether a direction is one the player can play
// (aim_direction_acceptable), and how far a kick may leave the direction its
// motion sends the ball (clamp_aim_to_motion, aim_toward_ball_from_body).
//
// Like the other kick and reach helpers they read the contact point triple
// (g_bone_world_position) that the caller filled, and keep nothing between
// calls except what they write into g_kick_motion_choice and the triple.
#pragma once

#include <cstdint>

struct MatchPlayer;

// What choose_kick_motion_variant chose besides the motion. Lifetime: a
// scratch of one call chain of the kick planners; reset with the match.
struct KickMotionChoice {
  std::uint8_t mirror = 0;
  std::int32_t run_speed = 0;
  std::uint16_t run_direction = 0;  // from the contact point to the ball
  std::uint16_t facing = 0;
  bool operator==(const KickMotionChoice&) const = default;
};
extern KickMotionChoice g_kick_motion_choice;
void reset_kick_motion_choice();

// The variant of the air-kick motion w that fits the run: b the run speed,
// c the speed needed to reach the ball point, d the speed the turn allows,
// to_ball the direction from the contact point to the ball, f the motion's
// facing, g the direction from the player to the predicted ball, h the aim,
// mirror the mirror flag, m the contact frame, n the look-ahead frame.
// Returns the chosen motion (w when no variant fits) and fills
// g_kick_motion_choice.
std::uint16_t choose_kick_motion_variant(MatchPlayer* player, std::uint16_t w, std::int32_t b, std::int32_t c,
                                         std::int32_t d, std::uint16_t to_ball, std::uint16_t f, std::uint16_t g,
                                         std::uint16_t h, int mirror, int m, int n);

// Whether the player can play the ball along a: b a second direction (the
// direction to the predicted ball point), c and d two gaps (guide direction
// to move angle; aim to the reversed ball direction).
bool aim_direction_acceptable(std::uint16_t a, const MatchPlayer* player, std::uint16_t b, std::uint32_t c,
                              std::uint32_t d);

// The base direction of the player's current motion moved toward the aim
// by at most the motion's window; the facing for a motion without one.
std::uint16_t clamp_aim_to_motion(const MatchPlayer* player, std::uint16_t aim);

// The aim when the contact point is within 32 of the ball; otherwise the
// aim turned by at most 8192 toward the ball as seen from his body bone
// (overwrites the contact point triple).
std::uint16_t aim_toward_ball_from_body(MatchPlayer* player, std::uint16_t aim);
