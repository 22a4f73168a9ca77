// What the end-of-period behaviour's files (end_behaviour.cpp, the action
// table in end_actions.cpp, the pair and group scenes in end_scenes.cpp)
// share: the team's scene kind, the figure's motion player, the direction
// and distance to his target. Not for use outside those files.
#pragma once

#include <cmath>
#include <cstdint>

#include "match/core/figure_motion.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/scenes/period_end.h"

namespace end_behaviour_local {

inline int fps() { return g_sim_rate.sim_fps > 0 ? g_sim_rate.sim_fps : 60; }

// The walk modes of reaction_code and scene_motion beside the actions.
inline constexpr std::uint16_t kTurnedBack = 71, kModeWalkOn = 73, kModeJogOn = 74, kStopAndChoose = 75;
// The actions that play motions of the end-of-match bank.
inline constexpr std::uint16_t kFirstBankAction = 76;

inline constexpr std::uint16_t kSubChoose = 2;
inline constexpr std::uint16_t kSubWalkStart = 16, kSubAction = 17, kSubActionTurning = 18;
inline constexpr std::uint16_t kSubWalkTurn = 20, kSubWalkOn = 21;
inline constexpr std::uint16_t kSubJogStart = 48, kSubJogOn = 50;

inline std::uint8_t scene_kind_of(const MatchPlayer* p) { return g_period_end.side_reaction[p->side & 1]; }
inline std::uint8_t opposing_scene_kind_of(const MatchPlayer* p) {
  return g_period_end.side_reaction[(p->side & 1) ^ 1];
}
// Kinds 8 and 9 stay on the pitch and wander among their team-mates.
inline bool wanders(const MatchPlayer* p) {
  const std::uint8_t k = scene_kind_of(p);
  return k == 8 || k == 9;
}
inline bool bank_loaded() { return (g_period_end.end_flags & kEndBankLoaded) != 0; }

inline MotionPlayer* motion_of(const MatchPlayer* p) { return motion_player_of(*p); }

inline std::uint16_t direction_to_target(const MatchPlayer* p) {
  return angle_to_point(p->x, p->z, p->target_x, p->target_z);
}
// The step of length d along an angle, in the match's own direction
// convention (angle 0 toward +x, 0x4000 toward -z).
inline float along_x(std::uint16_t angle, float d) {
  return static_cast<float>(dir_step_x(angle, static_cast<std::int32_t>(d)));
}
inline float along_z(std::uint16_t angle, float d) {
  return static_cast<float>(dir_step_z(angle, static_cast<std::int32_t>(d)));
}
// Whether the point d ahead along his move direction lies off the pitch.
inline bool point_ahead_off_pitch(const MatchPlayer& p, float d) {
  const float x = p.x + along_x(p.move_angle, d), z = p.z + along_z(p.move_angle, d);
  return std::fabs(x) > kGoalLineX || std::fabs(z) > kTouchLineZ;
}
inline float target_distance_sq(const MatchPlayer* p) {
  const float dx = p->target_x - p->x, dz = p->target_z - p->z;
  return dx * dx + dz * dz;
}

}  // namespace end_behaviour_local
