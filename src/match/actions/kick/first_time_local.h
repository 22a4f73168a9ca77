// Private shorthands of the first-time plays (first_time_plays.cpp, the
// choice and the entries): the geometry of a motion's contact point against
// the ball's predicted path and the speed that brings it there.
#pragma once

#include <cstdint>

#include "graphics/data/skeleton_post.h"
#include "match/core/match_shorthands.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"

namespace first_time_local {

using namespace action_local;
using meeting_fields::flip_mirror;
using meeting_fields::mirror_of;
using meeting_fields::pct;
using meeting_fields::toward;

using match_shorthands::a16;
// 1 when (x - y) mod 65536 is at most half a turn.
inline int side(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint16_t>(x - y) <= 0x8000 ? 1 : 0; }
// +1 while the motion plays unmirrored, -1 mirrored.
inline std::int32_t mirror_sign(const MatchPlayer* p) { return mirror_of(p) ? -1 : 1; }
inline std::uint16_t bearing(const MatchPlayer* p, float x, float z) { return angle_to_point(p->x, p->z, x, z); }
inline std::uint16_t bearing_to_pred(const MatchPlayer* p, int i) { return bearing(p, pred_x(i), pred_z(i)); }
inline std::uint32_t dist_sq_to_pred(const MatchPlayer* p, int i) { return dist_sq_int(p->x, p->z, pred_x(i), pred_z(i)); }
// The ball's predicted point at frame i lies above the scaled height h
// (heights negative upward).
inline bool pred_above(const MatchPlayer* p, int i, std::int32_t h) {
  return pred_y(i) < static_cast<float>(-scale_by_ability(p, h));
}
inline std::int32_t tdist(float x1, float z1, float x2, float z2) {
  const float dx = x1 - x2, dz = z1 - z2;
  return static_cast<std::int32_t>(sqrt_f(dx * dx + dz * dz));
}
// The speed that covers the distance d in n frames: trunc(trunc(d) x
// speed_divisor / (n + 1)).
inline std::int32_t speed_over_frames(std::int32_t d, std::int32_t n) {
  return static_cast<std::int32_t>(static_cast<float>(d) * g_sim_rate.speed_divisor / static_cast<float>(n + 1));
}
// The speed that covers d over a motion's travel t (256 a frame).
inline std::int32_t speed_over_travel(std::int32_t d, std::int32_t t) {
  return static_cast<std::int32_t>(static_cast<float>(d) * g_sim_rate.speed_divisor * 256.0f /
                                   static_cast<float>(t < 1 ? 1 : t));
}
// The contact point of motion m at frame n with facing f and mirror b.
struct Point {
  float x, y, z;
};
inline Point contact_point(const MatchPlayer* p, std::uint16_t m, int n, std::uint16_t f, int b) {
  motion_contact_point(p, m, n, f, static_cast<std::uint8_t>(b));
  return {g_bone_world_position.x, g_bone_world_position.y, g_bone_world_position.z};
}
// The field player a ball-owner or partner word names; 0 (the referee's
// slot) and 255 both mean nobody.
inline MatchPlayer* figure_named(std::uint8_t id) { return id == 0 ? nullptr : player_if_any(id); }
// The player on the ball, nullptr while nobody has it.
inline MatchPlayer* ball_owner_figure() { return figure_named(g_ball_play.ball_owner); }
inline MatchPlayer* opposing_active_first(const MatchPlayer* p) {
  return player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
}
// The player's team has lost the ball to the other side.
inline bool team_out_of_possession(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] != 0; }
using kick_fields::run_frames;
using kick_fields::wait_count;
// The state-27 entry request: 255 none.
inline void run_for_ball(MatchPlayer* p) {
  p->work_byte_d = 255;
  enter_state(p, kActRunToBall, kSubEntry);
}

}  // namespace first_time_local
