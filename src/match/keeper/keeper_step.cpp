// The keeper's control step, in the order of its switch on his action state:
//
//   0, 1, 3          field-player states: back to 130 when free of the ball;
//                    with the ball, try an on-ball action; in play, a ball
//                    about to be carried into his own goal stops him (10)
//   2, 4-6, 8-11,    on-ball states: the goal-mouth test queues state 10;
//   27, 64           state 10 claims a loose ball; a driven keeper becomes
//                    his side's active player
//   14, 129, 146,    the ball in his hands or at his feet: he is the active
//   148, 149, 151    player and the keeper's ball phase is 4
//   65               taking the ball over from a team-mate
//   7                the walk to a target: back to 130 when free of the ball
//   positioning      the facing, the claim and shot-alert flags, then the
//                    decision by possession, then the state's own tail
//
// The guard point (keeper_guard_point) is the point on the line from the
// guard origin behind the goal toward the reference point, at a distance that
// grows with the keeper's ability and the angle of the threat and is held in
// 939..3840 before the limit by the ball's distance from the goal.
#include "match/keeper/keeper_step.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/carry/carry_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/contest/contest_tests.h"
#include "match/core/action_codes.h"
#include "match/keeper/keeper_choice.h"
#include "match/keeper/keeper_fields.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/touch_terms.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/neighbour_calls.h"
#include "match/setpieces/restarts.h"
#include "match/motion/motion_geometry.h"
#include "match/keeper/keeper_positioning.h"
#include "match/keeper/keeper_services.h"

namespace {

using namespace keeper_fields;

// Controller indices 0..7 are pads; anything else drives nobody.
constexpr std::uint8_t kLastPadController = 7;
constexpr std::uint32_t kPressButton = 0x8000;
constexpr std::uint32_t kNearOpponentSq = 768u * 768u;
constexpr std::int32_t kStaminaInHands = -200;
constexpr std::uint8_t kKeeperBallPhase = 4;
// The touch count past which a ball on a keeper no longer counts as in his
// hands (the ball update counts three touches or fewer as held).
constexpr std::uint8_t kTouchRunNotHeld = 4;
constexpr std::uint32_t kFarFromGoalSq = 3072u * 3072u;
constexpr std::uint32_t kGuardBlendSq = 5120u * 5120u;
constexpr std::uint32_t kGuardShrinkSq = 3840u * 3840u;
constexpr std::int32_t kMinGuard = 939;
constexpr std::int32_t kMaxGuard = 3840;
constexpr std::int32_t kMaxGuardLength = 3072;
constexpr float kTouchLine = kTouchLineZ;

bool pad_driven(const MatchPlayer* k) { return k->controller_index <= kLastPadController; }
MatchPlayer* own_active(const MatchPlayer* k) { return player_if_any(active_player_of_side(k->side & 1)); }
MatchPlayer* opposing_active_of(const MatchPlayer* k) { return player_if_any(active_player_of_side((k->side ^ 1) & 1)); }
int slot_of(const MatchPlayer* p) { return player_slot(p->id); }
std::uint16_t u16(std::uint32_t a) { return static_cast<std::uint16_t>(a); }

void set_work_point(float x, float z) {
  g_ball.sim.x = x;
  g_ball.sim.z = z;
}

// The ball's predicted point at ScaledFrameTable entry 10 lies in his own
// goal between the posts.
bool goal_mouth_test(const MatchPlayer* k) {
  const int f = st(10);
  return std::fabs(pred_z(f)) <= kPostHalfWidth && s_of(k) * pred_x(f) < -kGoalLineX;
}

void send_to_130(MatchPlayer* k) {
  k->walk_step = 0;
  kept_x(k) = static_cast<std::int32_t>(k->x);
  kept_z(k) = static_cast<std::int32_t>(k->z);
  enter_state(k, kActKeeperPosition, kSubEntry);
}

void make_side_active(MatchPlayer* k) { g_active_player_pair[k->side & 1].active = k->id; }

// Steps 2.2 and 2.3 of the on-ball states.
void on_ball_tail(MatchPlayer* k) {
  if (k->action_state == kActFirstTimeKick && k->sub_state <= sub_code(FirstTimeKickStep::kRunToBall) && !someone_in_possession())
    make_way_for_keeper(k, active_player_of_side(k->side & 1), 1);
  if (!pad_driven(k)) return;
  const bool running_kick = (k->action_state == kActKickRun || k->action_state == kActKickRunOther) && k->sub_state > sub_code(KickRunStep::kRun) &&
                            newest_toucher() == k->id && g_ball.state == kBallSetPieceKick;
  if (!running_kick) make_side_active(k);
  keeper_pad_step(k);
}

void on_ball_states(MatchPlayer* k) {
  if (is_ball_owner(k) && (k->action_state == kActReceivePass || k->action_state == kActTouch) && goal_mouth_test(k)) k->return_state = kActFirstTimeKick;
  on_ball_tail(k);
}

void positioning_branch(MatchPlayer* k);

// States 0, 1 and 3. True when the keeper was sent to 130.
void field_player_states(MatchPlayer* k) {
  if (ball_claim_allowed(k, 1) || keeper_free_of_ball(k)) {
    send_to_130(k);
    positioning_branch(k);
    return;
  }
  const bool owner = is_ball_owner(k);
  if (owner) {
    if (g_ball.keeper_ball_phase <= 3) g_ball.keeper_ball_phase = kKeeperBallPhase;
    // A ball at his feet is played as a field player's, not held.
    if (g_ball_play.touch_run < kTouchRunNotHeld) g_ball_play.touch_run = kTouchRunNotHeld;
    if (try_start_receive_action(k, k->facing)) return;
  }
  if (ball_in_play()) {
    if (owner && goal_mouth_test(k)) {
      enter_state(k, kActFirstTimeKick, kSubEntry);
      return;
    }
    if (!owner) {
      on_ball_tail(k);
      return;
    }
  }
  on_ball_states(k);
}

void take_over_state(MatchPlayer* k) {
  const std::uint8_t mate = active_player_of_side(k->side & 1);
  if (k->sub_state > sub_code(FirstTimeKickStep::kRunToBall)) {
    make_way_for_keeper(k, mate, 1);
    return;
  }
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner == 0 && ball_free_frames() <= static_cast<float>(st(4)) && newest_toucher() != k->id) {
    if (gap(g_ball.m.direction, angle_to_point(k->x, k->z, pred_x(0), pred_z(0))) <= 64) {
      send_to_130(k);
      positioning_branch(k);
      return;
    }
  } else if (owner != 0 && owner != k->id) {
    if (gap(g_ball.m.direction, body_direction(k)) <= 64) {
      send_to_130(k);
      positioning_branch(k);
      return;
    }
  }
  make_way_for_keeper(k, mate, 1);
}

void set_look_angle(MatchPlayer* k) {
  if (k->ball_dist < 192 && pred_y(0) < -384.0f) {
    keeper_look_angle_word(k) = k->facing;
  } else if (get_game_state(1) == kSituationFreeKick) {
    keeper_look_angle_word(k) = gap(k->ball_angle, k->facing) <= 32
                                    ? k->facing
                                    : u16(turn_angle_toward(k->ball_angle, body_direction(k), 0x1000));
  } else if (someone_in_possession() || ball_free_frames() >= static_cast<float>(st(8))) {
    keeper_look_angle_word(k) = k->ball_angle;
  }
}

void copy_target(MatchPlayer* k) {
  keeper_target_x(k) = static_cast<std::int16_t>(static_cast<std::int32_t>(g_ball.sim.x));
  keeper_target_z(k) = static_cast<std::int32_t>(g_ball.sim.z);
}

void positioning_branch(MatchPlayer* k) {
  if (keeper_countdown(k) != 0) --keeper_countdown(k);
  set_look_angle(k);
  claim_allowed(k) = ball_claim_allowed(k, 1) ? 1 : 0;
  keeper_shot_alert(k) = ball_heading_for_goal(k) ? 1 : 0;
  const std::uint8_t situation = get_game_state(1);
  if (situation != kSituationOpenPlay && situation != kSituationOffside && !match_phase_flag()) return;
  if (is_ball_owner(k)) {
    k->command_bits = kGoToTarget;
    dribble_touch_unless_far(k);
    keeper_mode(k) = 0;
  } else {
    if (s_of(k) * g_ball.m.x > 0.0f && !match_phase_flag()) return;
    g_keeper_step.keeper_action_flag = 0;
    keeper_pad_step(k);
    if ((k->command_bits & kGoToTarget) == 0) {
      if (!someone_in_possession()) keeper_loose_ball_choice(k);
      else if (own_side_touched_last(k)) keeper_vs_own_ball(k);
      else keeper_vs_opponent_ball(k);
    }
  }
  switch (k->action_state) {
    case kActDown: case kActKeeperSpring: case kActKeeperLanding: case kActKeeperGather: case kActKeeperSet:
    case kActKeeperStance: case kActKeeperRush: case kActKeeperStretch:
      if ((k->command_bits & kGoToTarget) == 0) keeper_move_step(k, keeper_step_out_distance(k), 0);
      copy_target(k);
      break;
    case 128:
      send_to_130(k);
      keeper_reaction_check(k);
      break;
    case kActKeeperPosition:
      if (claim_allowed_of(k) == 0 && (g_ball_play.ball_controller == k->id || is_ball_owner(k))) enter_state(k, kActStand, kSubEntry);
      keeper_reaction_check(k);
      break;
    case kActKeeperMeet: case kActKeeperCatch: case kActKeeperBodySave: case kActKeeperBodySaveOther:
    case kActKeeperBodySaveLate: case kActKeeperLowPickUp:
      g_keeper_step.keeper_action_flag = 1;
      break;
    case kActKeeperCrossDive: case kActKeeperDiveMiddle: case kActKeeperDiveHigh: case kActKeeperDiveLow:
    case kActKeeperSmother: case kActKeeperJump: case kActKeeper152: case 160: case 162:
      break;
    default:
      keeper_reaction_check(k);
      break;
  }
}

// Probes a player's meeting point unless his view is valid; the point is
// then in the ball's work point.
void probe_view(MatchPlayer* p, const MatchPlayer* k, std::int32_t speed, int kind, std::int32_t step,
                std::int32_t height) {
  if (load_player_ball_view(p, k)) return;
  find_ball_meeting_frame(p, speed, kind, step, height);
  if (p == k || p->action_state == kActMoveToTarget) refresh_player_ball_view(p);
}

}  // namespace

void reset_keeper_step_state() { g_keeper_step = KeeperStepState{}; }

bool keeper_free_of_ball(const MatchPlayer* k) {
  if (is_ball_owner(k)) return false;
  if (newest_toucher() == k->id && g_ball.state == kBallDeflected && pad_driven(k) && !ball_claim_allowed(k, 1)) return false;
  if (k->action_state == kActRunWithBall && is(k->sub_state, {16, 18, 19, 20, 55, 56})) return false;
  if (k->action_state == kActRunAtSpeed && (k->sub_state == sub_code(RunAtSpeedStep::kStartRun) || k->sub_state == sub_code(RunAtSpeedStep::kRun))) return false;
  return true;
}

void player_cpu_step(MatchPlayer* k) {
  note_neighbour_call("player_cpu_step");
  switch (k->action_state) {
    case kActStand: case kActRunWithBall: case kActRunAtSpeed:
      field_player_states(k);
      return;
    case kActTouch: case kActGaugeKick: case kActKickRun: case kActKickRunOther: case kActFirstTimePass:
    case kActFirstTimeStrike: case kActFirstTimeKick: case kActReceivePass: case kActRunToBall:
    case kActSkillMove:
      on_ball_states(k);
      return;
    case kActSideVolley: case kActScissorVolley: case kActOverheadKick: case kActDivingHeader:
    case kActAirShot: case kActJumpPlay: case kActJumpClear: case kActVolley: case kActVolleyShot:
    case kActVolleyClear: case kActRunningVolley: case kActWaitFirstTime:
    case kActGoalKick: case kActCorner: case kActFreeKick: case kActPenaltyBystander: case kActStoopingVolley:
    case kActFirstTimeRunningPlay:
      keeper_pad_step(k);
      return;
    case kActMoveToTarget:
      if (ball_in_play() && keeper_free_of_ball(k) && !(k->job == 1 && own_side_touched_last(k))) {
        send_to_130(k);
        positioning_branch(k);
      }
      return;
    case kActMeetBall:
      if (is_ball_owner(k)) {
        update_controlled_players(k, 4);
        g_ball.keeper_ball_phase = kKeeperBallPhase;
      }
      keeper_pad_step(k);
      if (last_touch_not_own_side(k) && !pad_driven(k) && dist_sq_to_opposing_active(k) < kNearOpponentSq)
        k->new_press_bits |= static_cast<std::int32_t>(kPressButton);
      return;
    case kActKeeperHolding: case kActKeeperThrow: case kActKeeperKickOut: case kActKeeperCarry:
    case kActKeeperHoldPose:
      change_player_stamina(k, kStaminaInHands);
      if (is_ball_owner(k)) {
        update_controlled_players(k, 4);
        g_ball.keeper_ball_phase = kKeeperBallPhase;
        // In his hands the ball counts as held by its height alone; the
        // carry and pose states count it held whatever its height.
        g_ball_play.touch_run = kTouchRunNotHeld;
        keeper_pad_step(k);
      }
      return;
    case kActFirstTimeTakeOver:
      take_over_state(k);
      return;
    case kActDown: case kActKeeperPosition: case kActKeeperSpring: case kActKeeperLanding:
    case kActKeeperStance: case kActKeeperCrossDive: case kActKeeperDiveMiddle: case kActKeeperDiveHigh:
    case kActKeeperDiveLow: case kActKeeperSmother: case kActKeeperRush:
    case kActKeeperJump: case kActKeeperComeOut: case kActKeeperGroundBall:
      positioning_branch(k);
      return;
    default:
      return;
  }
}

void keeper_vs_opponent_ball(MatchPlayer* k) {
  const float gx = own_goal_x(k);
  const std::int32_t d = dist_int(g_ball.m.x, g_ball.m.z, gx, 0.0f);
  const std::int32_t a = static_cast<std::int32_t>(rescale_percent(ability(k, 108, 7), 40));
  MatchPlayer* t = opposing_active_of(k);
  float& rx = g_keeper_step.ref_x[k->side & 1];
  float& rz = g_keeper_step.ref_z[k->side & 1];
  if (d > 6144 - a / 5) {
    const bool in_own_area = penalty_box_side_of_point(k->x, k->z) == static_cast<int>(-s_of(k));
    if (t && k->action_state == kActKeeperComeOut && !in_own_area) {
      rx = t->x;
      rz = t->z;
      keeper_guard_point(k, t);
    }
    return;
  }
  keeper_mode(k) = 0;
  if (!t) return;
  std::uint32_t u = 0xffffffffu;
  if (MatchPlayer* o = own_active(k)) {
    probe_view(o, k, o->top_speed, 0, 256, -384);
    u = dist_sq(g_ball.m.x, g_ball.m.z, g_ball.sim.x, g_ball.sim.z);
  }
  probe_view(t, k, t->top_speed, 0, 512, -384);
  const float bx = g_ball.sim.x, bz = g_ball.sim.z;
  rx = bx;
  rz = bz;
  probe_view(k, k, k->top_speed, 0, 256, reach_height(k, 648));
  const float kx = g_ball.sim.x, kz = g_ball.sim.z;
  const std::uint32_t V = dist_sq(g_ball.m.x, g_ball.m.z, kx, kz);
  const std::uint32_t A = dist_sq(k->x, k->z, kx, kz);
  std::uint64_t H = dist_sq(g_ball.m.x, g_ball.m.z, bx, bz);
  const std::uint32_t T = dist_sq(t->x, t->z, bx, bz);
  const std::int32_t g = (0x8000 - static_cast<std::int32_t>(angle_distance(g_ball.m.direction, body_direction(k)))) >> 5;
  if (g <= 512) H += static_cast<std::uint64_t>((512 - g) * (512 - g));
  const bool nearer_point = distance_of_squared(V) <= distance_of_squared(u) + 384;
  if (V < H && A < T && nearer_point) {
    k->command_bits = kGoToTarget;
    if (keeper_timer(k) == 0) keeper_timer(k) = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2);
    return;
  }
  keeper_guard_point(k, t);
}

void keeper_vs_own_ball(MatchPlayer* k) {
  MatchPlayer* o = player_if_any(g_ball_play.ball_owner);
  if (!o) return;
  const bool mid_band = k->ball_dist >= 769 && k->ball_dist <= 4095;
  const bool ball_stays_in =
      keeper_shot_alert(k) == 0 || std::fabs(pred_x(fr(18) + fr(10))) <= kGoalLineX;
  if (mid_band && dist_sq_to_opposing_active(k) <= 4096u * 4096u && ball_stays_in && o->ball_dist >= 512) {
    if (claim_allowed_of(k)) keeper_loose_ball_choice(k);
    else keeper_guard_point(k, k);
    return;
  }
  // The carrier's and the keeper's meeting points come from their ball views
  // only: the dribble touches that would probe them afresh are not built yet,
  // and a probe here would overwrite the carrier's own view while he plays
  // the ball. Without both views the keeper does not take the ball over.
  if (!load_player_ball_view(o, k)) return;
  const std::int32_t f0 = g_ball.target_frame;
  if (!load_player_ball_view(k, k)) return;
  const std::int32_t f1 = g_ball.target_frame;
  const bool positioning = k->action_state == kActKeeperPosition || k->action_state == kActKeeperComeOut;
  if (k->ball_dist < 768 && positioning && gap(keeper_look_angle(k), o->facing) >= 80 && f0 > f1 + st(8)) {
    g_ball_play.ball_owner = 0;
    g_restart_wait.ball_claim_countdown = static_cast<std::uint8_t>(st(16));
    enter_state(k, kActFirstTimeTakeOver, kSubEntry);
    if (!player_is_engaged(o)) enter_state(o, kActEaseOff, kSubEntry);
  }
}

void keeper_guard_point(MatchPlayer* k, const MatchPlayer* t) {
  const float s = s_of(k);
  const int side = k->side & 1;
  const float g0x = -kGuardOriginX * s, g0z = 0.0f;
  const float gx = own_goal_x(k);
  float& rx = g_keeper_step.ref_x[side];
  float& rz = g_keeper_step.ref_z[side];
  // 1. The ball's distance from the goal, the old reference point.
  const std::int32_t gd = dist_int(pred_x(st(5)), pred_z(st(5)), gx, 0.0f);
  const float rx0 = rx, rz0 = rz;
  // 2. A new reference point from the opposing active player's play.
  if (const MatchPlayer* p2 = opposing_active_of(k)) {
    if (is_ball_owner(p2) || gap(p2->facing, g_ball.m.direction) <= 32) {
      const int e = p2->ball_dist_sq > 262144u ? st(15) : st(8);
      rx = pred_x(e);
      rz = pred_z(e);
    } else if (p2->ball_dist_sq <= 262144u) {
      rx = pred_x(st(4));
      rz = pred_z(st(4));
    }
  }
  // 3.
  const std::int32_t dr = dist_int(g0x, g0z, rx, rz);
  const std::uint16_t ag = angle_to_point(rx, rz, g0x, g0z);
  // 4. The rush out of the goal while his own side plays the ball far away.
  if ((someone_in_possession() || g_ball.state == kBallSetPieceKick) && k->ball_dist > 6144 && own_side_touched_last(k) &&
      k->own_goal_dist_sq < kFarFromGoalSq) {
    const float ox = -kRushOriginX * s;
    const std::uint16_t a = angle_to_point(ox, 0.0f, rx, rz);
    const float tz = static_cast<float>(dir_step_z(a, 2048));
    const float tx = ox + static_cast<float>(dir_step_x(a, 2048)) +
                     s * static_cast<float>(std::abs(static_cast<std::int32_t>(tz) / 12));
    set_work_point(tx, tz);
    locomotion_mode(k) = 4;
    approach_timer(k) = static_cast<std::uint8_t>(st(2));
    k->command_bits = kGoToTarget;
    return;
  }
  // 5.
  const bool no_cover = g_team_analysis.no_cover_flag[side] != 0;
  if (!no_cover && k->ball_dist >= 6144) return;
  keeper_drill_hook(k);
  if (std::fabs(pred_z(st(8))) > (k->action_state == kActKeeperComeOut ? 5416.0f : kBoxHalfWidth)) return;
  // 6. A ball coming along the line to goal: the reference point drifts
  // toward the touch line by a random share. The pull uses (z - 8729) on
  // both halves of the pitch, as the game always has.
  const std::uint32_t bg = gap(g_ball.m.direction, ag);
  if (bg <= 32) {
    const std::int32_t r = match_random_below(64);
    const float kk = static_cast<float>((r + 96) * static_cast<std::int32_t>(32 - bg) / 32);
    rz += rz > 0.0f ? kk * (kTouchLine - rz) / kTouchLine : kk * (rz - kTouchLine) / kTouchLine;
  }
  // 7. Ahead by the threat's movement.
  rx += static_cast<float>(st(4)) * t->vx;
  rz += static_cast<float>(st(4)) * t->vz;
  const std::uint16_t at = angle_to_point(g0x, g0z, rx, rz);
  // 8.-9. The guard length.
  const std::int32_t ab = static_cast<std::int32_t>(rescale_percent(ability(k, 108, 7), 40));
  std::int32_t L = (128 - static_cast<std::int32_t>(gap(at, body_direction(k))) * 12 / 10) * (9 * ab + 3072) / 128;
  L = std::min({L, kMaxGuardLength, gd >= 512 ? gd - 384 : gd});
  std::int32_t R = ((static_cast<std::int32_t>(gap(ag, body_direction(k))) + 384) / 4) * L / 128;
  // 10.
  const std::uint32_t gk = gap(ag, angle_to_point(rx, rz, k->x, k->z));
  keeper_mode(k) = 2;
  const std::int32_t dk = dist_int(k->x, k->z, g0x, g0z);
  // 11. Off the ball-goal line: back toward the goal from the old point.
  if (someone_in_possession() && (gk >= 48 || gk >= gap(k->ball_angle, ag) / 4 + 16)) {
    const std::int32_t m =
        std::min(goal_side_cover_distance(k, t, 80) + 512, dist_int(rx0, rz0, gx, 0.0f) * 3 / 4);
    const std::uint16_t a = angle_to_point(rx0, rz0, g0x, g0z);
    set_work_point(rx0 + static_cast<float>(dir_step_x(a, m)), rz0 + static_cast<float>(dir_step_z(a, m)));
    k->command_bits = kGoToTarget;
    return;
  }
  // 12.
  if (!no_cover) return;
  if (const MatchPlayer* o = own_active(k)) {
    const bool lined_up = gap(k->bearings[slot_of(t)], k->bearings[slot_of(o)]) <= 4 ||
                          dist_sq(o->x, o->z, t->x, t->z) <= 320u * 320u;
    if (lined_up && static_cast<std::uint64_t>(k->dist_sq[slot_of(o)]) <
                        static_cast<std::uint64_t>(k->dist_sq[slot_of(t)]) + 65536u)
      return;
  }
  // 13. The near-post boost.
  const std::uint16_t look = keeper_look_angle(k);
  if (k->ball_dist < 2048 && s * pred_x(st(8)) < -kPenaltyAreaDepthX && std::fabs(pred_z(st(8))) < 2344.0f &&
      t->speed > pace_limit(t, 4352) && gap(g_ball.m.direction, look) >= 112 &&
      (k->speed < 2048 || gap(look, k->move_angle) <= 16) && gap(look, ag) >= 120)
    R = R * 15 / 10;
  // 14.
  if (defensive_mode(k) == 2) R = R * 12 / 10;
  else if (defensive_mode(k) == 0) R = R * 8 / 10;
  R = std::max(R, dk * 90 / 100);
  // 15.
  if (no_cover && gap(body_direction(k), g_ball.m.direction) > 64 && gap(body_direction(k) + 0x8000u, ag) <= 32 &&
      R < dr && dr < 4608)
    R = dr - 512;
  // 16.
  R = std::min({R, dk + 640, kMaxGuard});
  // 17. The other side's chasers.
  const int other = side ^ 1;
  set_pressing_pair_to_point(other, gx, 0.0f);
  if (g_active_player_pair[other].active != g_team_positions.pressing_pair[other][0]) {
    set_pressing_pair_near_player(other, k, 0);
    if (g_active_player_pair[other].active != g_team_positions.pressing_pair[other][0]) R = R * 8 / 10;
  }
  // 18.
  R = std::max(R, kMinGuard);
  // 19. Off the line: his present distance, or a blend toward it.
  if (gk >= 4 && k->own_goal_dist_sq < kGuardBlendSq) {
    const std::int32_t w = static_cast<std::int32_t>(gk - 4) * 25;
    R = gk >= 8 ? dk : w * dk / 100 + (100 - w) * R / 100;
    if (k->own_goal_dist_sq > kGuardShrinkSq) R = R * 95 / 100;
  }
  // 20.
  R = std::min(R, gd);
  set_work_point(g0x + static_cast<float>(dir_step_x(at, R)), g0z + static_cast<float>(dir_step_z(at, R)));
  k->command_bits = kGoToTarget;
}
