// The small readings the jobs of the side with the ball share (its
// attacking jobs and its runs behind the line and near the ball): the
// ball, its holder, the side's lines, the opponents' line as it will stand,
// the player's zone and the abilities the runs weigh. Private to those
// files; nothing here is state.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"

namespace df = decision_fields;

namespace attack_runs {

// The match shorthands these files read, brought in with the readings.
using match_shorthands::bearing_to;
using match_shorthands::dist_sq_to;
using match_shorthands::side_sign;
using match_shorthands::trunc_i;

// The sign of v, 0 counted positive.
inline float sgn(float v) { return v < 0.0f ? -1.0f : 1.0f; }
// |v| truncated toward zero.
inline float tabs(float v) { return static_cast<float>(std::abs(match_shorthands::trunc_i(v))); }
// The square of v truncated toward zero, and a squared distance of such.
inline std::uint32_t sq(float v) {
  const auto u = static_cast<std::uint32_t>(std::abs(match_shorthands::trunc_i(v)));
  return u * u;
}
inline std::uint32_t dist_sq(float ax, float az, float bx, float bz) { return sq(ax - bx) + sq(az - bz); }
inline float ball_x() { return g_ball.m.x; }
inline float ball_z() { return g_ball.m.z; }
inline std::uint8_t ball_holder() { return g_ball_play.ball_owner; }
inline bool has_holder() { return is_player_id(ball_holder()); }
inline bool team_has_ball(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] == 0; }
inline const TeamLinesRecord& lines() { return g_team_positions.lines; }
inline float own_off(const MatchPlayer* p) { return lines().offside_x[p->side & 1]; }
inline float their_off(const MatchPlayer* p) { return lines().offside_x[(p->side & 1) ^ 1]; }
inline float own_front(const MatchPlayer* p) { return lines().front_x[p->side & 1]; }
inline float own_mid(const MatchPlayer* p) { return lines().mid_x[p->side & 1]; }
// L(n): the opponents' line as it will stand n frames on, truncated.
inline float their_line_in(const MatchPlayer* p, int frames) {
  return static_cast<float>(match_shorthands::trunc_i(projected_offside_line((p->side & 1) ^ 1, frames)));
}
inline std::uint8_t zone_of(const MatchPlayer* p) { return player_zone_code(p->id); }
inline std::int32_t rated_g(const MatchPlayer* p) {
  return decision_fields::rated(p, decision_fields::kAbilityG, 40);
}
inline std::int32_t rated_k(const MatchPlayer* p) {
  return decision_fields::rated(p, decision_fields::kAbilityK, 20);
}

// Own (their) outfield players inside the square of half-size r round a
// point.
inline int own_near(const MatchPlayer* p, float r, float x, float z) {
  return count_outfield_near_point(p->team & 1, r, x, z);
}
inline int their_near(const MatchPlayer* p, float r, float x, float z) {
  return count_outfield_near_point((p->team & 1) ^ 1, r, x, z);
}

struct Point {
  float x = 0.0f, z = 0.0f;
};
// The player's attack formation target (it may set his beyond-the-line
// check).
inline Point attack_target(MatchPlayer* p) {
  Point t;
  compute_attack_target(p, 0, t.x, t.z);
  return t;
}

}  // namespace attack_runs
