// Private shorthands of the goalkeeper's control step and interception
// choice: the keeper's names for the shared work fields of his MatchPlayer
// record, the fixed points of his goal and the keeper's reach heights. The
// same bytes carry other names in the field-player states (the mode byte is
// the contest states' challenge mode, the shot-alert word their action
// factor). Not for use outside src/match/actions.
#pragma once

#include <cmath>
#include <cstdint>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/neighbour_calls.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"

namespace keeper_fields {

using namespace action_local;

// The keeper's command to go to his target point.
constexpr std::uint32_t kGoToTarget = 0x10000;
// Half-width of the goal mouth between the posts.
constexpr float kPostHalfWidth = 939.0f;
// The guard origin lies this far behind the goal line, the rush origin this
// far in front of it.
constexpr float kGuardOriginX = kGoalLineX + 64.0f;
constexpr float kRushOriginX = kGoalLineX - 64.0f;
// Depth of the keeper's penalty area (side-signed x below -9241 is inside).
constexpr float kPenaltyAreaDepthX = kBoxLineX;

// 0 plain, 1 intercepting, 2 guarding against a carrier.
inline std::uint8_t& keeper_mode(MatchPlayer* p) { return p->state_bytes[0]; }
// ball_claim_allowed (keeper, 1) of this frame.
inline std::uint8_t& claim_allowed(MatchPlayer* p) { return p->state_bytes[1]; }
inline std::uint8_t claim_allowed_of(const MatchPlayer* p) { return p->state_bytes[1]; }
// Keeper countdown of the keeper states (half a second after a rush); the
// carry touch_count, the contest hold_frames, the kick wait_count and
// window_start, the receive meeting_frames.
inline std::uint8_t& keeper_timer(MatchPlayer* p) { return p->state_bytes[3]; }
// ball_heading_for_goal of this frame.
inline std::uint16_t& keeper_shot_alert(MatchPlayer* p) { return p->aim_angle_c; }
inline std::uint16_t keeper_shot_alert_of(const MatchPlayer* p) { return p->aim_angle_c; }
// Counted down by one per frame in the positioning states.
inline std::uint32_t& keeper_countdown(MatchPlayer* p) { return p->loose_ball_word; }
// The angle the keeper is to face (action parameter word 6).
inline std::int32_t& keeper_look_angle_word(MatchPlayer* p) { return p->action_param_f; }
inline std::uint16_t keeper_look_angle(const MatchPlayer* p) { return static_cast<std::uint16_t>(p->action_param_f); }
// x of the keeper's target point; its z is action parameter word 2.
inline std::int16_t& keeper_target_x(MatchPlayer* p) { return p->job_target_x; }
inline std::int32_t& keeper_target_z(MatchPlayer* p) { return p->action_param_c; }
// The point he walks back to when sent to state 130 (words 0 and 1).
inline std::int32_t& kept_x(MatchPlayer* p) { return p->action_param_a; }
inline std::int32_t& kept_z(MatchPlayer* p) { return p->action_param_b; }
// The speed he needs to reach his meeting point (word 4).
inline std::int32_t& needed_speed(MatchPlayer* p) { return p->action_param_d; }
inline std::uint8_t& approach_timer(MatchPlayer* p) { return p->busy_frames; }
inline std::uint8_t pace_penalty(const MatchPlayer* p) { return p->speed_cap; }
// The fastest run toward a meeting point: (576 - pace penalty) x 12.
inline std::int32_t meeting_run_cap(const MatchPlayer* p) { return (576 - p->speed_cap) * 12; }
// 0 defensive, 2 attacking, else normal.
inline std::uint8_t defensive_mode(const MatchPlayer* p) { return p->defence_mode; }

// Where a save is aimed: the dive point (x and z, and its height, negative
// upward), the side he dives to (1: the mirrored dive), the hurried flag and
// the start frame of a save its caller has begun.
inline float& dive_x(MatchPlayer* p) { return p->target2_x; }
inline float& dive_z(MatchPlayer* p) { return p->target2_z; }
inline float& dive_height(MatchPlayer* p) { return p->work_float; }
inline std::uint8_t& dive_side(MatchPlayer* p) { return p->work_bytes_e[0]; }
inline std::uint8_t& hurried(MatchPlayer* p) { return p->work_bytes_e[1]; }
inline std::uint8_t& start_frame(MatchPlayer* p) { return p->work_bytes_e[2]; }
// The motion chosen by the code that enters a save state (action parameter
// word 5; a catch leaves 0 there).
inline std::int32_t& keeper_motion(MatchPlayer* p) { return p->action_param_e; }

// +1 for side 0, -1 for side 1 (his own goal line at x = -13465 s).
inline float s_of(const MatchPlayer* p) { return side_sign_of(p); }
inline float own_goal_x(const MatchPlayer* p) { return -kGoalLineX * s_of(p); }

// Euclidean distance truncated to an integer.
inline std::int32_t dist_int(float x1, float z1, float x2, float z2) {
  const double dx = static_cast<double>(x1) - x2, dz = static_cast<double>(z1) - z2;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}
inline std::uint32_t dist_sq(float x1, float z1, float x2, float z2) { return squared_distance(x1, z1, x2, z2); }

// The squared distance of the points' coordinates truncated to integers,
// in 64 bits.
inline std::int64_t dist_sq_wide(float x1, float z1, float x2, float z2) {
  const std::int64_t dx = static_cast<std::int32_t>(x1) - static_cast<std::int32_t>(x2);
  const std::int64_t dz = static_cast<std::int32_t>(z1) - static_cast<std::int32_t>(z2);
  return dx * dx + dz * dz;
}

// A6(w, b): the 6-bit field at bit b of squad word w.
inline std::uint32_t ability6(const MatchPlayer* p, int byte, int bit) { return (squad_word(p, byte) >> bit) & 0x3f; }
// B = 148 + A6(120, 14), the keeper's reach base.
inline std::int32_t reach_base(const MatchPlayer* p) { return 148 + static_cast<std::int32_t>(ability6(p, 120, 14)); }
// H(k) = trunc(-B x k / 183): a reach height (negative upward).
inline std::int32_t reach_height(const MatchPlayer* p, std::int32_t k) { return -reach_base(p) * k / 183; }
// (B x k / base)^2 against squared distances, the first factor truncated.
inline std::int64_t reach_sq(const MatchPlayer* p, std::int32_t k, std::int32_t base) {
  return static_cast<std::int64_t>(reach_base(p)) * k / base * reach_base(p) * k / base;
}
// -H x k / base as a height (negative upward), H = reach_base.
inline float reach_level(const MatchPlayer* p, std::int32_t k, std::int32_t base) {
  return static_cast<float>(-reach_base(p) * k / base);
}

// The resting and coming-out states (130, 157): the phase of the resting
// state, the countdown that paces his re-decisions, the settling countdown
// (both lowered by the coming-out state), the dive helper flag (cleared
// every frame he rests) and the way he runs to his point (the byte the
// approach motions read as the keeper's walk mode, 3).
inline std::uint8_t& position_phase(MatchPlayer* p) { return p->work_bytes_c[0]; }
inline std::uint8_t& decision_timer(MatchPlayer* p) { return p->work_bytes_c[2]; }
inline std::uint8_t& settle_countdown(MatchPlayer* p) { return p->work_bytes_c[3]; }
inline std::uint8_t& dive_aux(MatchPlayer* p) { return p->work_bytes_c[4]; }
inline std::uint8_t dive_aux(const MatchPlayer* p) { return p->work_bytes_c[4]; }
inline std::uint8_t& approach_mode(MatchPlayer* p) { return p->work_bytes_b[4]; }
// The move angle of his previous frame in the coming-out state.
inline std::uint16_t previous_move_angle(const MatchPlayer* p) {
  return static_cast<std::uint16_t>(p->work_bytes_c[5] | (p->work_bytes_c[6] << 8));
}
inline void set_previous_move_angle(MatchPlayer* p, std::uint16_t a) {
  p->work_bytes_c[5] = static_cast<std::uint8_t>(a & 0xff);
  p->work_bytes_c[6] = static_cast<std::uint8_t>(a >> 8);
}

// The ball in his hands (states 129, 146, 148, 149, 151).
// Frames the ball has been held: the same word as needed_speed.
inline std::int32_t& hold_frames(MatchPlayer* p) { return p->action_param_d; }
// Frames he has stood facing up the pitch with the ball.
inline std::uint8_t& hold_step_counter(MatchPlayer* p) { return p->state_bytes[5]; }
// The save states' count of frames in their last step: the same byte.
inline std::uint8_t& keeper_step_counter(MatchPlayer* p) { return p->state_bytes[5]; }
// The team-mate a throw goes to (0 none).
inline std::uint8_t& throw_receiver(MatchPlayer* p) { return p->state_bytes[6]; }
// Frames he may go on walking with the ball: the same word as
// keeper_shot_alert.
inline std::uint16_t& carry_countdown(MatchPlayer* p) { return p->aim_angle_c; }
// The lead of a throw ahead of its receiver (0..1024): the same word as
// keeper_look_angle.
inline std::int32_t& throw_lead(MatchPlayer* p) { return p->action_param_f; }
inline std::int32_t throw_lead_of(const MatchPlayer* p) { return p->action_param_f; }
// The intermediate direction of a turning motion with the ball.
inline std::uint16_t& second_aim(MatchPlayer* p) { return p->aim_angle_b; }

// The match-phase flag of the match core; no step of the phase sequence
// sets it yet, so it reads clear.
inline bool match_phase_flag() {
  note_neighbour_call("match_phase_flag");
  return false;
}

}  // namespace keeper_fields
