// Shorthands shared by the attacking tasks of the computer ball player (the
// flank attack, the shot task, the take-on, the runner pass, the build-up,
// hold-and-relay and the skill sequences). Private to those files.
//
// Angles are 16-bit turns (0 = +x, 0x4000 = -z). "Within X" is an angle
// distance below X, "at most X" one of X or less. The direction preference
// lists are the side's sector lists: each side's two forward lists (one per
// half of the pitch, leading forward and outward), the straight lists along
// either attack direction and the inward lists of both halves.
#pragma once

#include <cstdint>

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/long_ball.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

namespace attack_task {

constexpr std::uint16_t kNoAngle = 0xffff;

using decision_geometry::sq;
constexpr std::uint16_t a16(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xffffu); }

inline SideAiState& team_ai(const MatchPlayer* p) { return g_computer_players.side[p->team & 1]; }
inline std::uint8_t skill() { return g_computer_players.skill_level; }
inline std::uint8_t open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1]; }
// Someone controls the ball.
inline bool ball_held() { return g_ball_play.ball_owner != 0; }
inline bool holds_ball(const MatchPlayer* p) { return g_ball_play.ball_owner == p->id; }

inline std::int32_t abs_x(const MatchPlayer* p) { return decision_geometry::trunc_abs(p->x); }
inline std::int32_t abs_z(const MatchPlayer* p) { return decision_geometry::trunc_abs(p->z); }
// x seen in the attack frame (s x x).
inline float ahead_x(const MatchPlayer* p) { return decision_geometry::side_sign(p) * p->x; }
inline std::uint16_t attack_direction(const MatchPlayer* p) { return (p->side & 1) == 0 ? 0 : 0x8000; }
// Toward z = 0.
inline std::uint16_t inward(const MatchPlayer* p) { return p->z >= 0.0f ? 0x4000 : 0xc000; }

inline bool within(std::uint16_t a, std::uint16_t b, std::uint32_t x) { return angle_distance(a, b) < x; }
inline bool at_most(std::uint16_t a, std::uint16_t b, std::uint32_t x) { return angle_distance(a, b) <= x; }

inline bool opponent_within(const MatchPlayer* p, float d) { return nearest_opponent_within(p, d); }
inline std::int32_t fps() { return g_sim_rate.sim_fps; }
inline std::int32_t speed_cap(const MatchPlayer* p) { return decision_geometry::speed_cap_of(p); }

// The preference lists of a side.
inline int forward_list(int side, bool z_positive) {
  if ((side & 1) == 0) return z_positive ? kListD : kListC;
  return z_positive ? kListF : kListE;
}
inline int own_forward_list(const MatchPlayer* p) { return forward_list(p->side, p->z > 0.0f); }
inline int straight_list(int side) { return (side & 1) == 0 ? kListA : kListB; }
// Its first entry leads back toward the side's own goal.
inline int backward_list(int side) { return (side & 1) == 0 ? kListB : kListA; }
inline int inward_list(bool z_positive) { return z_positive ? kListG : kListH; }

}  // namespace attack_task

namespace attack_task {
// The team's second tactic percentage (the long-ball and cross bias of its
// set-up).
inline std::int32_t side_tactic_2(const MatchPlayer* p) { return side_tactic_percent(p, 2); }
}  // namespace attack_task
