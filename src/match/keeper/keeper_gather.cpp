/*
 * Plays the keeper's gather and, when it fails, his set stance. Both states use the same two
 * steps: the first update starts the motion and later ones wait for it to end. Owning the ball
 * decides the way out of the gather: to a pose with the ball in his hands, or into the set stance,
 * which leads back to positioning. The set stance also tests for a shot on every update that has
 * not already left it.
 */
#include "match/keeper/keeper_gather.h"

#include <cstdint>

#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/action_local.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

using namespace action_local;

constexpr std::uint16_t kGatherMotion = 434, kSetMotion = 435, kHoldMotion = 344, kReadyMotion = 302;
constexpr std::int32_t kGatherStamina = -400;
// A gather still without the ball at this frame came to nothing.
constexpr float kGatherGiveUpFrame = 12.0f;
constexpr std::uint32_t kTurnToWatch = 0x400;

bool on_ball(const MatchPlayer* k) { return g_ball_play.ball_owner == k->id; }

// Runs the set state's first update at once, so its motion starts and his speed drops to zero in
// the same frame the gather is given up.
void enter_set(MatchPlayer* k) {
  enter_state(k, kActKeeperSet, static_cast<std::uint16_t>(KeeperGatherStep::kStart));
  keeper_state_134_update(k);
}

}  // namespace

// The stamina change applies on every update, including the one that gives the gather up.
void keeper_state_133_update(MatchPlayer* k) {
  change_player_stamina(k, kGatherStamina);
  MotionPlayer* mp = mp_of(k);
  if (k->sub_state == static_cast<std::uint16_t>(KeeperGatherStep::kStart)) {
    if (!on_ball(k) || !mp) {
      enter_set(k);
      return;
    }
    if (mp->motion_id != kGatherMotion) set_motion(mp, kGatherMotion, 0);
    k->sub_state = static_cast<std::uint16_t>(KeeperGatherStep::kPlay);
    return;
  }
  if (on_ball(k)) {
    if (!motion_done(k) || !mp) return;
    // Starting two frames before the motion's end puts him straight into the finished holding
    // pose.
    set_motion_at_frame(mp, kHoldMotion, static_cast<float>(motion_length(kHoldMotion) - 2));
    const bool shootout = get_game_state(1) == kSituationShootout;
    enter_state(k, shootout ? kActKeeperKickOut : kActKeeperHolding, kSubEntry);
    return;
  }
  if (motion_frame_of(k) >= kGatherGiveUpFrame) enter_set(k);
}

void keeper_state_134_update(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (k->sub_state == static_cast<std::uint16_t>(KeeperGatherStep::kStart)) {
    if (mp) set_motion(mp, kSetMotion, 0);
    k->speed = 0;
    k->move_speed = 0;
    k->sub_state = static_cast<std::uint16_t>(KeeperGatherStep::kPlay);
  } else if (motion_done(k)) {
    if (mp) set_motion(mp, kReadyMotion, 0);
    // His present spot becomes the point he walks back to, so positioning does not pull him to an
    // older one.
    keeper_fields::kept_x(k) = static_cast<std::int32_t>(k->x);
    keeper_fields::kept_z(k) = static_cast<std::int32_t>(k->z);
    enter_state(k, kActKeeperPosition, kSubEntry);
    return;
  }
  if (keeper_shot_reaction_test(k)) {
    special_state_dispatch(k);
    return;
  }
  // Turns at most 0x400 an update, about 5.6 degrees, so a half turn takes 32 updates.
  k->facing = static_cast<std::uint16_t>(turn_angle_toward(keeper_fields::keeper_look_angle(k), k->facing, kTurnToWatch));
}
