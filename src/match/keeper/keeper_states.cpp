#include "match/keeper/keeper_states.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/shared/action_states.h"
#include "match/actions/carry/approach_motion.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/keeper/keeper_fields.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_step.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_choice.h"
#include "match/keeper/keeper_positioning.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_cover.h"

namespace {

constexpr std::uint32_t kGoToTarget = 0x10000;
// A loose ball this near, this low and this slow is gathered in the hands.
constexpr std::uint32_t kGatherReach = 160;
constexpr float kGatherHeight = -200.0f;
constexpr std::int32_t kGatherSpeed = 12288;
// The kick out of the hands: power, loft and the spread of its direction.
constexpr std::int32_t kKickOutPower = 22528;
constexpr std::int32_t kKickOutLoft = 36;
constexpr std::int32_t kKickOutSpread = 0x1800;
constexpr std::uint16_t kStandMotion = 0;
constexpr float kArrivedRange = 128.0f;
constexpr std::int32_t kRunLevel = 6400;
constexpr std::int32_t kApproachDistance = 512;
// The walk back to a kept point: the blend into standing and the slowing in
// play; the walk motion and its blend at a stoppage.
constexpr std::uint8_t kStandBlendFrames = 4;
constexpr std::int32_t kWalkBackSlowing = 1024;
constexpr std::uint16_t kRestartWalkMotion = 447;
constexpr int kRestartWalkBlendFrames = 8;
// The recovery: the ready stance, the motion of lying still, the motion
// kinds of the penalty stance and reactions, the body's walking contact.
constexpr std::uint16_t kReadyMotion = 302;
constexpr std::uint16_t kSetStance = 423;
constexpr std::uint16_t kLieStillMotion = 670;
constexpr std::uint16_t kFirstPenaltyKind = 54, kLastPenaltyKind = 57;
constexpr std::uint8_t kContactWalking = 3;
// The farthest advanced position in front of his goal.
constexpr std::int32_t kAdvancedStepOut = 6144;
// The meeting search of his step out to collect a ball: its kind, the extra
// reach of the search and the reach height.
constexpr int kCollectKind = 1;
constexpr std::int32_t kCollectReach = 512, kCollectHeight = 544;

using keeper_fields::keeper_timer;

bool is_keeper(const MatchPlayer* p) { return p->role == kKeeperRole && is_keeper_id(p->id); }
// The ball itself (not its predicted point) lies within his reach.
bool ball_at_feet(const MatchPlayer* p) {
  const float dx = g_ball.m.x - p->x, dz = g_ball.m.z - p->z;
  const float r = static_cast<float>(kGatherReach);
  return g_ball.state != kBallKickedOff && dx * dx + dz * dz <= r * r;
}
float own_goal_x(const MatchPlayer* p) { return p->side == 0 ? -kGoalLineX : kGoalLineX; }

void stand_still(MatchPlayer* p) {
  p->speed = 0;
  p->move_speed = 0;
  if (MotionPlayer* mp = motion_player_of(*p); mp && mp->motion_id != kStandMotion) set_motion(mp, kStandMotion, 0);
}

void back_to_positioning(MatchPlayer* p) {
  p->action_state = kActKeeperPosition;
  p->sub_state = kSubEntry;
}

// Takes the ball in his hands when he owns it, or when it lies loose, low
// and slow within his reach and he may handle it. True when he did.
bool gather_ball(MatchPlayer* p) {
  if (!keeper_may_handle_ball(p)) return false;
  const BallPlayState& play = g_ball_play;
  const bool owns = play.ball_owner == p->id;
  const bool loose_in_reach = play.ball_owner == 0 && play.ball_controller == 0 && ball_at_feet(p) &&
                              g_ball.m.y > kGatherHeight && g_ball.m.speed < kGatherSpeed &&
                              ball_claim_allowed(p, 1);
  if (!owns && !loose_in_reach) return false;
  if (owns) ball_caught(p);
  else keeper_catch_ball(p);
  stand_still(p);
  p->action_state = kActKeeperHolding;
  p->sub_state = kSubEntry;
  return true;
}

// Kicks the ball upfield out of his hands or off the ground.
void kick_upfield(MatchPlayer* p) {
  const std::int32_t spread = match_random_below(2 * kKickOutSpread) - kKickOutSpread;
  const std::uint16_t upfield = angle_to_point(p->x, p->z, -own_goal_x(p), 0.0f);
  kick_ball(p, static_cast<std::uint16_t>(upfield + spread), kKickOutPower, kKickOutLoft);
}

// A loose low ball at his feet that he may not take in his hands (outside
// his area, or played back to him by a team-mate) is cleared upfield.
bool clear_ball_at_feet(MatchPlayer* p) {
  const BallPlayState& play = g_ball_play;
  if (play.ball_controller != 0 || (play.ball_owner != 0 && play.ball_owner != p->id)) return false;
  if (!is_keeper(p) || !ball_at_feet(p) || g_ball.m.y <= kGatherHeight) return false;
  kick_upfield(p);
  back_to_positioning(p);
  return true;
}

// One frame toward the point (x, z): the keeper's close approach with the
// carry motions, capped at his run level, until he is within 128 of it; then
// he stands. True when he stands there.
bool walk_to(MatchPlayer* p, float x, float z) {
  p->target_x = x;
  p->target_z = z;
  const float dx = x - p->x, dz = z - p->z;
  if (dx * dx + dz * dz <= kArrivedRange * kArrivedRange) {
    stand_still(p);
    return true;
  }
  const std::uint16_t a = angle_to_point(p->x, p->z, x, z);
  approach_motion_step(p, a, a, kRunLevel - 12 * p->speed_cap, kApproachDistance);
  return false;
}

}  // namespace

void keeper_state_130_update(MatchPlayer* p) {
  if (!is_keeper(p)) {
    p->action_state = kActMoveToTarget;
    p->sub_state = kSubEntry;
    return;
  }
  p->return_state = 255;
  if (g_ball_play.ball_owner == p->id && !keeper_may_handle_ball(p)) {
    p->action_state = kActStand;
    p->sub_state = kSubEntry;
    return;
  }
  if (gather_ball(p) || clear_ball_at_feet(p)) return;
  // With the command to go to his target the computer step's target stands.
  const bool commanded = (p->command_bits & kGoToTarget) != 0;
  if (!commanded && keeper_collect_check(p, keeper_holds_spot(p))) {
    // A ball coming to him: he steps out to where he meets it.
    find_ball_meeting_frame(p, p->speed, kCollectKind, kCollectReach, keeper_fields::reach_height(p, kCollectHeight));
  } else if (!commanded) {
    const std::int32_t d = keeper_step_out_distance(p);
    keeper_move_step(p, d, 0);
    // No danger near his goal: he stands farther out.
    const auto v = static_cast<std::int32_t>(std::sqrt(squared_distance(p->x, p->z, g_ball.sim.x, g_ball.sim.z)));
    if (keeper_may_stand_advanced(0, v, p)) keeper_move_step(p, std::min(d * 15 / 10, kAdvancedStepOut), 0);
  }
  KeeperTarget t{g_ball.sim.x, g_ball.sim.z};
  keep_target_in_front_of_line(p, t);
  keeper_fields::kept_x(p) = static_cast<std::int32_t>(t.x);
  keeper_fields::kept_z(p) = static_cast<std::int32_t>(t.z);
  keeper_fields::dive_aux(p) = 0;
  const bool at_point = walk_to(p, t.x, t.z);
  // Set at his point, he side-steps across when the attacker in front of
  // him shapes to shoot.
  if (at_point && !commanded) {
    const MatchPlayer* q = player_if_any(active_player_of_side((p->side ^ 1) & 1));
    // Set at his point he turns to the direction he watches, in the set
    // stance with the attacker near, else the ready stance; a shot on its
    // way finds him set as he stood.
    const bool near = q && keeper_fields::dist_sq(q->x, q->z, p->x, p->z) <= 4096u * 4096u;
    if (g_ball.state != kBallShot) turn_or_stand(p, keeper_fields::keeper_look_angle(p), near ? kSetStance : kReadyMotion);
    keeper_cover_step(p, q, angle_to_point(p->x, p->z, t.x, t.z), keeper_fields::dist_int(p->x, p->z, t.x, t.z));
  }
}

void start_walk_to_point(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (get_game_state(1) == kSituationOpenPlay) {
    if (mp) start_motion_blend(mp, kStandMotion, 0, kStandBlendFrames);
    reduce_player_speed(p, kWalkBackSlowing);
    if (p->speed == 0) p->move_angle = p->facing;
    const float ahead = static_cast<float>(action_local::st(8));
    keeper_fields::kept_x(p) = static_cast<std::int32_t>(p->x + p->vx * ahead);
    keeper_fields::kept_z(p) = static_cast<std::int32_t>(p->z + p->vz * ahead);
    action_local::enter_state(p, kActKeeperPosition, kSubEntry);
    return;
  }
  if (mp) set_motion(mp, kRestartWalkMotion, 0);
  action_local::reblend(p, kRestartWalkBlendFrames);
  action_local::enter_state(p, kActWalkToRestart, kSubEntry);
}

void keeper_walk_to_target_state(MatchPlayer* p) {
  p->contact_kind = kContactBodyOnly;
  walk_to_point_and_stop(p, angle_to_point(p->x, p->z, p->target_x, p->target_z), keeper_fields::keeper_look_angle(p));
}

void keeper_recover_step(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  const std::uint16_t m = mp ? mp->motion_id : kStandMotion;
  if (mp && (m == 631 || m == 632 || m == 419)) {
    // Getting up with the ball: the facing turns against the mirror's sense.
    const std::int32_t step = mp->mirror ? -static_cast<std::int32_t>(p->turn_step) : p->turn_step;
    if (angle_gap(p->facing, p->wanted_angle) <= p->turn_step) p->facing = p->wanted_angle;
    else p->facing = static_cast<std::uint16_t>(p->facing + step);
    player_motion_step(p);
    if (action_local::motion_done(p)) play_next_motion_blended(mp);
    return;
  }
  if (mp && (m == 508 || m == 630 || m == 1000 || m == kLieStillMotion)) {
    if (m != kLieStillMotion) player_motion_step(p);
    if (action_local::motion_done(p)) {
      set_motion(mp, kReadyMotion, 0);
      action_local::reblend(p, 4);
    }
    return;
  }
  const std::uint16_t kind = kind_for_motion(m);
  if (kind >= kFirstPenaltyKind && kind <= kLastPenaltyKind) {
    reduce_player_speed(p, kWalkBackSlowing);
    return;
  }
  if (g_ball.state == kBallStruckFirstTime) {
    const float dx = keeper_fields::dive_x(p) - p->x, dz = keeper_fields::dive_z(p) - p->z;
    if (dx * dx + dz * dz > kArrivedRange * kArrivedRange) {
      const std::uint16_t a = angle_to_point(p->x, p->z, keeper_fields::dive_x(p), keeper_fields::dive_z(p));
      approach_motion_step(p, a, p->facing, kRunLevel - 12 * p->speed_cap, kApproachDistance);
    }
    return;
  }
  if (p->action_state == kActKeeperStance) keeper_fields::keeper_look_angle_word(p) = p->wanted_angle;
  keeper_state_130_update(p);
  p->contact_kind = kContactWalking;
}

void count_down_keeper_countdown(MatchPlayer* player) {
  std::uint8_t& countdown = keeper_timer(player);
  if (countdown != 0) countdown = static_cast<std::uint8_t>(countdown - 1);
}

void special_state_dispatch(MatchPlayer* player) {
  const ActionStateEntry& e = action_state_entry(player->action_state);
  if (e.route == ActionStateRoute::kSpecialDispatch) e.handler(player);
  count_down_keeper_countdown(player);
}
