// Private shorthands of the standing and running states (action states 0
// and 1) and of their touch routines: the player's fields as these states
// name them, the ability fields and reach heights they read, and the pad
// direction of the player under update. Not for use outside
// src/match/actions.
#pragma once

#include <cmath>
#include <cstdint>

#include "match/core/match_shorthands.h"
#include "match/actions/carry/carry_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/core/abilities.h"
#include "match/core/team_data.h"
#include "match/motion/match_pad_records.h"

namespace on_ball_local {

using namespace action_local;

// The standing and running states' words of the player record.
using namespace carry_fields;

// Ability (w, b, n): the n-bit field at bit b of packed ability word w.
inline std::uint32_t ab(const MatchPlayer* p, int w, int b, int n = 7) {
  return squad_ability_bits(squad_player_of(*p), w, b, n);
}
// Rk: the height k scaled by the player's reach ability (negative upward).
inline float reach(const MatchPlayer* p, std::int32_t k) { return -static_cast<float>(scale_by_ability(p, k)); }

// The pad direction bits of the player under update (0 none).
inline std::uint32_t& pad_bits() { return g_match_pads.current_direction; }
inline bool pad_given() { return pad_bits() != 0; }
inline bool held(const MatchPlayer* p, std::uint32_t bit) { return (p->command_bits & bit) != 0; }

inline std::int32_t tdist(float x1, float z1, float x2, float z2) {
  const float dx = x1 - x2, dz = z1 - z2;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}
using match_shorthands::a16;
inline std::uint16_t turn(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return a16(turn_angle_toward(target & 0xffffu, current & 0xffffu, step));
}
// The nearest eighth of a turn.
inline std::uint16_t snap_eighth(std::uint16_t a) { return a16((a + 0x1000u) & 0xe000u); }
inline bool has_return_state(const MatchPlayer* p) { return p->return_state != kNoActionState; }
inline void restart_motion(MatchPlayer* p, std::uint16_t m, int frame, int blend) {
  start_motion(p, m, frame);
  reblend(p, blend);
}

// The landing point of the ball's flight, or its last predicted point (the
// path holds fewer frames below 60 Hz; the rest of the table is stale).
inline void landing_point(float& x, float& z) {
  if (g_ball_play.landing_point_x != kNoPoint) {
    x = static_cast<float>(g_ball_play.landing_point_x);
    z = static_cast<float>(g_ball_play.landing_point_z);
  } else {
    const int last = prediction_length() > 1 ? prediction_length() - 1 : 0;
    x = pred_x(last);
    z = pred_z(last);
  }
}

}  // namespace on_ball_local
