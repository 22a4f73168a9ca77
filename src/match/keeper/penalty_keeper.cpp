#include "match/keeper/penalty_keeper.h"

#include <cstdint>

#include "match/core/action_codes.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"
#include "match/motion/motion_table.h"

namespace {

// The keeper's set motion before the run-up ends, and his ready motion.
constexpr std::uint16_t kKeeperSetKind = 54;
constexpr std::uint16_t kKeeperReadyKind = 55;
constexpr std::uint16_t kCrouchMotion = 1000;
constexpr std::uint8_t kCrouchBlend = 4;
constexpr std::uint8_t kReadyReblend = 8;
constexpr float kCrouchRate = 0.7f;
constexpr float kReadyRate = 0.8f;
constexpr std::int32_t kCrouchSpeed = 2048;
// Sub-states of state 54 that the keeper's stance puts him in.
constexpr std::uint16_t kStanceCrouch = 17;
constexpr std::uint16_t kStanceReady = 22;

}  // namespace

void keeper_penalty_stance(MatchPlayer* taker) {
  MatchPlayer& k = player_by_id(opponent_first_id(taker->id));
  MotionPlayer* mp = motion_player_of(k);
  if (!mp) return;
  const std::uint16_t kind = kind_for_motion(mp->motion_id);
  if (kind == kKeeperSetKind) {
    start_motion_blend(mp, kCrouchMotion, 0, kCrouchBlend);
    mp->rate = kCrouchRate * g_motion_table.base_rate;
    k.move_angle = k.facing;
    k.move_speed = kCrouchSpeed;
    k.action_state = kActPenaltyKick;
    k.sub_state = kStanceCrouch;
    return;
  }
  if (kind != kKeeperReadyKind || (k.action_state == kActPenaltyKick && k.sub_state == kStanceReady)) return;
  const float early = 2.0f * static_cast<float>(record_break_frame_half(motion_record(mp->motion_id)));
  if (mp->frame < early) {
    set_motion_at_frame(mp, mp->motion_id, early);
    reblend_motion(mp, kReadyReblend);
  }
  mp->rate = kReadyRate * g_motion_table.base_rate;
  k.action_state = kActPenaltyKick;
  k.sub_state = kStanceReady;
}

void keeper_penalty_dive(MatchPlayer*) { note_neighbour_call("keeper_penalty_dive"); }
void penalty_kick_cue(MatchPlayer*) { note_neighbour_call("penalty_kick_cue"); }
void penalty_ball_angle_step(MatchPlayer*) { note_neighbour_call("penalty_ball_angle_step"); }
