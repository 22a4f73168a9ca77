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
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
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
#include "match/core/controlled_players.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/carry/ball_carry.h"
#include "match/keeper/keeper_come_out.h"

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
// The phases of the resting state.
constexpr std::uint8_t kPhaseEnter = 0, kPhaseTrack = 1, kPhaseSet = 2, kPhaseMove = 3, kPhaseCollect = 128,
                       kPhaseCollectMove = 129, kPhaseAdvance = 144, kPhaseAdvancedSet = 145;
constexpr std::uint8_t kModeNone = 255;
// The least speed from which he sprints (else he sets off first).
constexpr std::int32_t kSprintFromSpeed = 2048;
// The walk-turn motion, the walking speed of a short step to his point and
// the speed word below which it applies.
constexpr std::uint16_t kWalkTurnMotion = 701;
constexpr std::int32_t kWalkSpeed = 4352;
constexpr std::int32_t kNearTargetSpeedBound = 0x20000;
// The pad's run button, which keeps a driven keeper on his way.
constexpr std::uint32_t kPadRunBit = 0x800;
// The landing height whose crossing point he watches while set.
constexpr float kCollectLandingHeight = -640.0f;
// The farthest advanced position in front of his goal.
constexpr std::int32_t kAdvancedStepOut = 6144;
// The meeting search of his step out to collect a ball: its kind, the extra
// reach of the search and the reach height.
constexpr int kCollectKind = 1;
constexpr std::int32_t kCollectReach = 512, kCollectHeight = 544;

using keeper_fields::keeper_timer;
using action_local::gap;

float fx_of(std::int32_t v) { return static_cast<float>(v); }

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

std::int32_t distance_to(const MatchPlayer* p, const KeeperTarget& t) {
  return keeper_fields::dist_int(p->x, p->z, t.x, t.z);
}

// The speed that takes him to a point v away in a second: the walk below
// 512 away.
std::int32_t speed_for_distance(const MatchPlayer* p, std::int32_t v) {
  const auto w = static_cast<std::int32_t>(static_cast<float>(v) * action_local::sim_rate_factor());
  return w < kNearTargetSpeedBound ? action_local::pace_limit(p, kWalkSpeed) : w;
}

// Steps out onto a ball coming to him: the meeting point becomes his target.
KeeperTarget start_collect_step(MatchPlayer* p, std::uint16_t look, std::uint16_t stance) {
  find_ball_meeting_frame(p, p->speed, kCollectKind, kCollectReach, keeper_fields::reach_height(p, kCollectHeight));
  turn_or_stand(p, look, stance);
  keeper_fields::position_phase(p) = kPhaseCollect;
  return {g_ball.sim.x, g_ball.sim.z};
}

// Phase 3: the way he moves to his point, chosen again each time his
// decision countdown runs out.
void choose_approach_mode(MatchPlayer* p, const MatchPlayer* q, std::uint16_t u, std::uint16_t look, std::int32_t v,
                          std::uint32_t gf) {
  using namespace keeper_fields;
  std::uint8_t& mode = approach_mode(p);
  const std::uint32_t gq = q ? gap(angle_to_point(q->x, q->z, p->x, p->z), p->own_goal_angle) : 0;
  decision_timer(p) = static_cast<std::uint8_t>(action_local::st(4));
  const bool owned = action_local::someone_in_possession();
  const std::int32_t pen = p->speed_cap;
  if (keeper_may_stand_advanced(0, v, p)) {
    position_phase(p) = kPhaseAdvance;
    mode = kModeNone;
    return;
  }
  if (settle_countdown(p) > action_local::st(8) && v < 3072) {
    mode = (gap(p->facing, u) > 8 || gap(p->move_angle, u) > 8 ||
            action_local::ball_free_frames() <= static_cast<float>(action_local::st(32)))
               ? 1
               : 8;
    return;
  }
  const bool braking_near_goal = p->speed < 4352 - 12 * pen && gf > 63 && p->own_goal_dist_sq <= 1536u * 1536u;
  const bool attacker_through = q && dist_sq(q->x, q->z, g_ball.m.x, g_ball.m.z) <= 512u * 512u && gq < 33 &&
                                v < 2048 && gap(q->move_angle, q->goal_angle) <= 96 && q->goal_dist_sq <= 6144u * 6144u;
  const bool free_to_move = (is_ball_owner(p) || !is_pad_controlled(p) || (p->command_bits & kPadRunBit) == 0) &&
                            (gq < 16 || v <= 1024) && (owned || v <= 2048) &&
                            (v <= static_cast<std::int32_t>(2 * gf) + 512 || mode != 0);
  if (!(braking_near_goal || attacker_through || free_to_move)) {
    mode = 0;
    return;
  }
  const bool marked = marker_dist_sq(p, g_ball.m.x, g_ball.m.z) <= 4096u * 4096u;
  if (marked || action_local::other_side_touched_last(p)) {
    if (gq < 24 || v <= 512) {
      if (!(mode == 1 && gap(u, look) <= 24)) mode = v < static_cast<std::int32_t>(2 * gf) + 512 ? 4 : 3;
    } else {
      mode = 2;
    }
  } else {
    mode = v > 2047 ? 1 : 4;
  }
}

void move_by_mode(MatchPlayer* p, std::uint8_t mode, std::uint16_t u, std::uint16_t look, std::int32_t w,
                  std::int32_t v, const KeeperTarget& t) {
  switch (mode) {
    case 0:
      g_ball.sim.x = t.x;
      g_ball.sim.z = t.z;
      approach_ball_step(p, w, 1, 0);
      break;
    case 1: update_locomotion_turning(p, u, look, w, v); break;
    case 3:
      // The sprint's backward run does not start from a stand: he sets off
      // with the approach motions and sprints once he is running.
      if (p->speed >= kSprintFromSpeed) sprint_toward_angle(p, u, look, w, v);
      else approach_motion_step(p, u, look, w, v);
      break;
    case 4: approach_motion_step(p, u, look, w, v); break;
    case 6: walk_to_point_and_stop(p, u, look); break;
    case 8:
      if (gap(look, p->facing) <= 16 && gap(u, p->facing) <= 16) walk_to_point_turn(p, u, kWalkTurnMotion);
      else approach_motion_step(p, u, look, w, v);
      break;
    default: update_locomotion(p, u, look, w, v); break;
  }
}

// One frame of the resting state's phases: track his point, stand set at
// it, move to it by a chosen way, step out to collect a ball, or stand in
// an advanced position while there is no danger.
void resting_phase_step(MatchPlayer* p) {
  using namespace keeper_fields;
  const bool hold = keeper_holds_spot(p);
  const std::uint16_t look = keeper_look_angle(p);
  MatchPlayer* q = player_if_any(active_player_of_side((p->side ^ 1) & 1));
  const std::uint16_t stance =
      q && dist_sq(q->x, q->z, p->x, p->z) <= 4096u * 4096u ? kSetStance : kReadyMotion;
  dive_aux(p) = 0;
  if (decision_timer(p) != 0) --decision_timer(p);
  if (settle_countdown(p) != 0) --settle_countdown(p);
  const std::uint8_t situation = get_game_state(1);
  const bool live = situation == kSituationOpenPlay || situation == kSituationOffside || situation == kSituationShootout;
  KeeperTarget t{fx_of(kept_x(p)), fx_of(kept_z(p))};
  std::uint8_t& phase = position_phase(p);
  if (!action_local::one_of(phase, {kPhaseTrack, kPhaseSet, kPhaseMove, kPhaseCollect, kPhaseCollectMove,
                                    kPhaseAdvance, kPhaseAdvancedSet})) {
    phase = kPhaseTrack;
    p->y = 0.0f;
    p->vy = 0.0f;
  }
  const auto target_at = [&](std::int32_t d) {
    KeeperTarget r = keeper_target_point(p, d, hold);
    keep_target_in_front_of_line(p, r);
    return r;
  };
  switch (phase) {
    case kPhaseTrack: {
      t = target_at(keeper_step_out_distance(p));
      const std::uint16_t u = angle_to_point(p->x, p->z, t.x, t.z);
      const std::int32_t v = distance_to(p, t);
      const std::int32_t w = speed_for_distance(p, v);
      if (keeper_collect_check(p, hold)) {
        t = start_collect_step(p, look, stance);
      } else if (ball_within_motion_reach(p, v, 40)) {
        if (approach_mode(p) == 6) {
          turn_and_stop_motion(p, look);
          phase = kPhaseAdvancedSet;
        } else {
          phase = kPhaseSet;
        }
      } else if (g_match_settings.play_mode == kPlayModeDrills && situation == kSituationFreeKick) {
        // At a drill's free kick he takes his place by the chosen way at
        // once, however the kick stands.
        if (v > 512) {
          decision_timer(p) = 0;
          phase = kPhaseMove;
        }
      } else {
        bool moved = false;
        if (decision_timer(p) == 0) {
          decision_timer(p) = static_cast<std::uint8_t>(action_local::fr(action_local::st(8)));
          if (keeper_may_stand_advanced(0, v, p)) {
            walk_to_point_and_stop(p, u, look);
            phase = kPhaseAdvance;
            moved = true;
          } else if (!hold && (v > 512 || (action_local::other_side_touched_last(p) && v > 320))) {
            decision_timer(p) = 0;
            phase = kPhaseMove;
          }
        }
        if (!moved) {
          const bool owned_by_own = action_local::someone_in_possession() && action_local::own_side_touched_last(p);
          if (gap(u, look) <= 22 && v > 383 && (p->ball_dist > 4096 || owned_by_own))
            update_locomotion(p, u, look, w, v);
          else
            approach_motion_step(p, u, look, w, v);
        }
      }
      break;
    }
    case kPhaseSet: {
      if (keeper_collect_check(p, hold)) {
        t = start_collect_step(p, look, stance);
        break;
      }
      std::uint16_t b = look;
      if (!hold) {
        const bool landing = g_ball_play.landing_point_x != kNoPoint;
        if (landing) {
          predict_ball_path(kCollectLandingHeight, 0);
          b = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
        } else {
          b = angle_to_point(p->x, p->z, action_local::pred_x(action_local::st(8)), action_local::pred_z(action_local::st(8)));
        }
        if (gap(b, look) > 71) b = look;
      }
      turn_or_stand(p, b, stance);
      t = target_at(keeper_step_out_distance(p));
      const std::int32_t v = distance_to(p, t);
      if ((!live && v > 60) || (v > 80 && !hold)) phase = kPhaseTrack;
      if (keeper_cover_step(p, q, angle_to_point(p->x, p->z, t.x, t.z), v)) return;
      break;
    }
    case kPhaseMove: {
      t = target_at(keeper_step_out_distance(p));
      kept_x(p) = static_cast<std::int32_t>(t.x);
      kept_z(p) = static_cast<std::int32_t>(t.z);
      const std::uint16_t u = angle_to_point(p->x, p->z, t.x, t.z);
      const std::int32_t v = distance_to(p, t);
      const std::uint32_t gf = gap(p->facing, u);
      std::int32_t w = std::min(static_cast<std::int32_t>(static_cast<float>(v) * action_local::sim_rate_factor()),
                                p->top_speed);
      if (v < 256 && gap(u, look) <= 22) w = action_local::pace_limit(p, kRunLevel) / 2;
      if (decision_timer(p) == 0 && p->action_state != kActKeeperStance) {
        choose_approach_mode(p, q, u, look, v, gf);
        if (phase != kPhaseMove) break;
      }
      std::uint8_t& mode = approach_mode(p);
      if ((mode == 1 || mode == 2) &&
          dist_sq(p->x, p->z, action_local::pred_x(action_local::fr(12)), action_local::pred_z(action_local::fr(12))) <=
              512u * 512u &&
          action_local::pred_y(action_local::fr(12)) > static_cast<float>(reach_height(p, 704)))
        mode = 3;
      if ((gap(look, action_local::ball_dir()) > 63 || gap(look, p->facing) <= 32) &&
          gap(u, previous_move_angle(p)) > 55) {
        decision_timer(p) = static_cast<std::uint8_t>(action_local::fr(action_local::st(4)));
        mode = 4;
      }
      move_by_mode(p, mode, u, look, w, v, t);
      if (keeper_cover_step(p, q, u, v)) return;
      if (ball_within_motion_reach(p, v, 80)) phase = kPhaseSet;
      break;
    }
    case kPhaseCollect: {
      turn_or_stand(p, look, stance);
      if (distance_to(p, t) > 120 && !hold) phase = kPhaseCollectMove;
      else if (!keeper_collect_check(p, hold)) phase = kPhaseEnter;
      break;
    }
    case kPhaseCollectMove: {
      const std::int32_t v = distance_to(p, t);
      const std::uint16_t u = angle_to_point(p->x, p->z, t.x, t.z);
      approach_motion_step(p, u, look, static_cast<std::int32_t>(static_cast<float>(v) * action_local::sim_rate_factor()), v);
      if (ball_within_motion_reach(p, v, 80)) phase = kPhaseCollect;
      else if (!keeper_collect_check(p, hold)) phase = kPhaseEnter;
      break;
    }
    case kPhaseAdvance: {
      t = target_at(std::min(keeper_step_out_distance(p) * 15 / 10, kAdvancedStepOut));
      const std::uint16_t u = angle_to_point(p->x, p->z, t.x, t.z);
      const std::int32_t v = distance_to(p, t);
      approach_mode(p) = 6;
      if ((p->speed > 512 && gap(p->move_angle, u) > 79) || ball_within_motion_reach(p, v, 80)) {
        turn_and_stop_motion(p, look);
        phase = kPhaseAdvancedSet;
      } else {
        walk_toward_point(p, u);
        if (!keeper_may_stand_advanced(1, v, p)) phase = kPhaseSet;
      }
      break;
    }
    case kPhaseAdvancedSet: {
      const std::int32_t d = std::min(keeper_step_out_distance(p) * 15 / 10, kAdvancedStepOut);
      t = target_at(d);
      const std::int32_t v = distance_to(p, t);
      if (stop_player_motion(p, 0)) {
        turn_or_stand(p, look, kRestartWalkMotion);
        if (!keeper_may_stand_advanced(1, v, p)) phase = kPhaseSet;
      }
      if (!ball_within_motion_reach(p, v, 320)) {
        phase = kPhaseAdvance;
        break;
      }
      if (keeper_advanced_point_due(p)) {
        const KeeperTarget k = keeper_target_point(p, std::min(keeper_step_out_distance(p), kAdvancedStepOut), false);
        kept_x(p) = static_cast<std::int32_t>(k.x);
        kept_z(p) = static_cast<std::int32_t>(k.z);
      }
      t = {fx_of(kept_x(p)), fx_of(kept_z(p))};
      break;
    }
    default: break;
  }
  set_previous_move_angle(p, p->move_angle);
  keep_target_in_front_of_line(p, t);
  p->target_x = t.x;
  p->target_z = t.z;
  kept_x(p) = static_cast<std::int32_t>(t.x);
  kept_z(p) = static_cast<std::int32_t>(t.z);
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
  if ((p->command_bits & kGoToTarget) != 0) {
    KeeperTarget t{g_ball.sim.x, g_ball.sim.z};
    keep_target_in_front_of_line(p, t);
    keeper_fields::kept_x(p) = static_cast<std::int32_t>(t.x);
    keeper_fields::kept_z(p) = static_cast<std::int32_t>(t.z);
    keeper_fields::dive_aux(p) = 0;
    walk_to(p, t.x, t.z);
    return;
  }
  resting_phase_step(p);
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
    keeper_fields::position_phase(p) = kPhaseEnter;
    action_local::enter_state(p, kActKeeperPosition, kSubEntry);
    return;
  }
  if (mp) set_motion(mp, kRestartWalkMotion, 0);
  reblend(p, kRestartWalkBlendFrames);
  action_local::enter_state(p, kActWalkToRestart, kSubEntry);
}

void keeper_walk_to_target_state(MatchPlayer* p) {
  p->collision_class = kContactBodyOnly;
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
      reblend(p, 4);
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
  p->collision_class = kContactWalking;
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
