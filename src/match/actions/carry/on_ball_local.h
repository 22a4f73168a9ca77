// Private shorthands of the standing and running states (action states 0
// and 1) and of their touch routines: the player's fields as these states
// name them, the ability fields and reach heights they read, and the pad
// direction of the player under update. Not for use outside
// src/match/actions.
#pragma once

#include <cmath>
#include <cstdint>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/core/abilities.h"
#include "match/core/team_data.h"

namespace on_ball_local {

using namespace action_local;

// The standing and running states' words of the player record.
inline std::uint16_t& wanted_facing(MatchPlayer* p) { return p->wanted_angle; }
// The second aim field: the challenger's id in the shielding, the planned
// direction of a touch in the running states.
inline std::uint16_t& aim_field(MatchPlayer* p) { return p->aim_angle_b; }
inline std::uint16_t& third_aim(MatchPlayer* p) { return p->aim_angle_c; }
inline std::uint16_t& last_ball_angle(MatchPlayer* p) { return p->chase_angle; }
// The move angle of the last frame of the run.
inline std::uint16_t& exit_angle(MatchPlayer* p) { return p->run_base_angle; }
// The action kind byte (1 standing without the ball, 3 with it ...).
inline std::uint8_t& action_kind(MatchPlayer* p) { return p->contact_kind; }
inline std::uint8_t& power_gauge(MatchPlayer* p) { return p->state_bytes[2]; }
inline std::uint8_t& turn_request(MatchPlayer* p) { return p->state_bytes[1]; }
inline std::uint8_t& motion_busy(MatchPlayer* p) { return p->state_bytes[5]; }
// The keeper's walk byte of state 130.
inline std::uint8_t& keeper_walk(MatchPlayer* p) { return p->state_bytes[0]; }
// The run mode (2 free run, 3 sprint, 4 close dribble); in the shielding
// the same word is the locomotion counter.
inline std::int16_t& run_mode(MatchPlayer* p) { return p->work_short_a; }
// The run's timers, counted down by the per-player update.
inline std::uint8_t& follow_up_delay(MatchPlayer* p) { return p->first_touch_timer; }
inline std::uint8_t& run_on_counter(MatchPlayer* p) { return p->contact_timer; }
inline std::uint8_t& run_mode_timer(MatchPlayer* p) { return p->locomotion_timer; }
inline std::uint8_t& countdown_byte(MatchPlayer* p) { return p->chase_timer; }
inline std::uint8_t& dash_count(MatchPlayer* p) { return p->walk_step; }
// ActionParams words 2 (frames of the approach), 3 (flags) and 6.
inline std::int32_t& pass_run_frames(MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t& run_flags(MatchPlayer* p) { return p->action_flags; }
inline std::int32_t& contact_frame(MatchPlayer* p) { return p->action_param_f; }
// T, the speed the run aims at.
inline std::int32_t target_speed(const MatchPlayer* p) { return p->carry_top_speed; }
// The rescaled skills of a standing player (bases 20 and 50).
inline std::uint8_t& skill_pct(MatchPlayer* p) { return p->tackle_bytes[0]; }
inline std::uint8_t& second_skill_pct(MatchPlayer* p) { return p->tackle_bytes[1]; }

// Ability (w, b, n): the n-bit field at bit b of packed ability word w.
inline std::uint32_t ab(const MatchPlayer* p, int w, int b, int n = 7) {
  return squad_ability_bits(squad_player_of(*p), w, b, n);
}
// Rk: the height k scaled by the player's reach ability (negative upward).
inline float reach(const MatchPlayer* p, std::int32_t k) { return -static_cast<float>(scale_by_ability(p, k)); }

// The pad direction bits of the player under update (0 none).
inline std::uint32_t& pad_bits() { return g_player_frame.current_direction_bits; }
inline bool pad_given() { return pad_bits() != 0; }
inline bool held(const MatchPlayer* p, std::uint32_t bit) { return (p->command_bits & bit) != 0; }

inline std::int32_t tdist(float x1, float z1, float x2, float z2) {
  const float dx = x1 - x2, dz = z1 - z2;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}
inline std::uint16_t a16(std::uint32_t a) { return static_cast<std::uint16_t>(a & 0xffffu); }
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
