/*
 * Drives a standing player one frame at a time through a step code kept in sub_state. The entry
 * step picks the motion and branches on who owns the ball; later frames reach the other steps
 * through the switch in player_state_0_update. The step over the ball writes a closing opponent's
 * id into aim_field, and the shielding and turning-away steps find him again by that id. The steps
 * also offer start_ball_action a chance to take the player away, and a step that hands him over
 * normally returns at once, so that it does not write over the new state.
 */
#include "match/actions/carry/standing_state.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/actions/carry/carry_states.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/carry/on_ball_local.h"
#include "match/actions/carry/on_ball_run_services.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/carry/turn_moves.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"

using namespace on_ball_local;

namespace {

constexpr std::uint16_t kStand = 0;
constexpr std::uint16_t kStandOverBall = 25;
constexpr std::uint16_t kShield = 111;
constexpr std::uint16_t kTurnAway = 819;
constexpr std::uint16_t kStartRun = 106;
// Motion 111 is started with this frame, and shield_step sets its rate to 0 from here on while
// nothing moves, so a quiet shield holds one pose instead of playing through.
constexpr int kShieldHoldFrame = 6;
constexpr std::uint32_t kBallAtFeetSq = 82944;  // 288 squared
constexpr std::int32_t kChallengeLook = 16;     // scaled frames ahead
constexpr float kTurnAwayStep = 192.0f;
// Larger than the ranges shield_step compares with, so an opponent given this distance counts as
// out of reach.
constexpr std::int32_t kFarDistSq = 0x7fffffff;

// The challenger O's position n scaled frames ahead.
float ahead_x(const MatchPlayer* o, int n) { return o->x + o->vx * static_cast<float>(st(n)); }
// The look-ahead takes his present velocity as constant for st(n) frames; a turn or a brake in
// that time is not foreseen.
float ahead_z(const MatchPlayer* o, int n) { return o->z + o->vz * static_cast<float>(st(n)); }

// The ball position (or its next predicted point) moved `step` units in
// direction a.
void point_from_ball(float bx, float bz, std::uint16_t a, float step, float& x, float& z) {
  // The callers pass an angle already turned by 0x8000, so the point they get lies on the far side
  // of the ball from the direction they started with.
  x = bx + static_cast<float>(dir_step_x(a, static_cast<std::int32_t>(step)));
  z = bz + static_cast<float>(dir_step_z(a, static_cast<std::int32_t>(step)));
}

// The lowest bit of side is the team index, and flipping it gives the other team. With no outfield
// player counted there, nobody is looked up and the head goes to mode 0.
void look_at_opposing_active(MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  if (count_side_outfield_players(other) >= 1) set_head_look_at_player(p, g_active_player_pair[other].active);
  else set_head_look_mode(p, 0);
}

// Finds the opponent on_ball_step stored. The field is 16 bits wide and also serves as an angle
// elsewhere, so values above 0xff are refused: 0x0105 cut to a byte would name player 5. Both
// callers handle the null result.
MatchPlayer* challenger(MatchPlayer* p) {
  const std::uint16_t id = aim_field(p);
  return id <= 0xff ? player_if_any(static_cast<std::uint8_t>(id)) : nullptr;
}

void entry_step(MatchPlayer* p);
void no_ball_step(MatchPlayer* p);

// Clears the height, the gauge, the contact frame and the queued state before branching. The owner
// may start a ball action in this same frame, but on_ball_step first runs on a later one; without
// the ball no_ball_step runs at once, so he may leave state 0 in the frame he entered it.
void entry_step(MatchPlayer* p) {
  p->y = 0.0f;
  apply_turn_motion_step(p);
  reset_kick_gauge(p);
  contact_frame(p) = 0;
  p->return_state = kNoActionState;
  if (is_ball_owner(p)) {
    // A motion 25 already playing is left alone, so entering again does not throw it back to its
    // start.
    if (motion_of(p) != kStandOverBall) restart_motion(p, kStandOverBall, 0, 4);
    if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(turn_moves::foot_bit(p));
    p->sub_state = sub_code(StandStep::kOnBall);
    latch_command_0x200(p);
    start_ball_action(p, 0);
    return;
  }
  if (motion_of(p) != kStand) restart_motion(p, kStand, 0, 4);
  action_kind(p) = 1;
  skill_pct(p) = static_cast<std::uint8_t>(rescale_percent(ab(p, 0, 16), 20));
  second_skill_pct(p) = static_cast<std::uint8_t>(rescale_percent(ab(p, 1, 0), 50));
  p->sub_state = sub_code(StandStep::kNoBall);
  no_ball_step(p);
}

// A chain of hand-overs in falling priority: the stoppage, the run for the ball, the claim, the
// loose ball, and last the control level. The first that applies ends the frame. Whoever reaches
// the bottom with control level 0 leaves state 0 there, a keeper and an outfield player for
// different states.
void no_ball_step(MatchPlayer* p) {
  const std::uint8_t situation = get_game_state(1);
  // Restart kind 9 does not count as a stoppage here, every other situation outside open play
  // does, and open play itself counts as one while keeper_possession holds.
  const bool stopped = situation != kSituationRestartKind9 && (situation != kSituationOpenPlay || keeper_possession());
  if (stopped && !is_ball_controller(p)) {
    if (is_pad_controlled_live(p)) enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kPadWalk));
    else enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  // Until the team's decisions send him, his side's active player goes for a
  // ball his side does not hold (a person's player too while his pad gives
  // no direction).
  if (!(pad_given() && is_pad_controlled(p)) && active_player_goes_for_ball(p)) return;
  // While a set piece is being kicked the claim is not updated and cannot end the step; at other
  // times a claim of 0 does.
  if (g_ball.state != kBallSetPieceKick && update_ball_claim(p) == 0) return;
  if (turn_on_spot(p, p->ball_angle, 1) == 0) {
    reduce_player_speed(p, 1024);
    p->move_angle = p->facing;
  }
  if (!control_switch_allowed(p) && (ball_meeting_choice(p) || start_loose_ball_run(p))) return;
  update_active_pair(p);
  // An owner whose touched ball has run 384 or more away gives it up before start_ball_action is
  // asked, so that call already finds him without ownership.
  if (is_ball_owner(p) && g_ball.state == kBallTouched && p->ball_dist >= 384) g_ball_play.ball_owner = 0;
  latch_command_0x200(p);
  if (player_control_level(p) != 0) {
    start_ball_action(p, 0);
    return;
  }
  if (p->role == kKeeperRole) {
    keeper_walk(p) = 0;
    enter_state(p, kActKeeperPosition, kSubEntry);
  } else {
    enter_state(p, kActMoveToTarget, sub_code(MoveToTargetStep::kStartMove));
  }
}

// Keeps the player over the ball and looks for an opponent closing on him. Starting a shield
// returns at once, but starting a turn away falls through to the ball checks below, so a player
// who turns out not to own the ball still ends in the no-ball step.
void on_ball_step(MatchPlayer* p) {
  look_at_opposing_active(p);
  action_kind(p) = 3;
  if (MotionPlayer* mp = motion_player_of(*p); mp && mp->motion_id == kStandOverBall) wrap_motion_end(mp);
  else restart_motion(p, kStandOverBall, 0, 4);
  dribble_touch_unless_far(p);
  latch_command_0x200(p);
  brake_to_stand(p, 1024);
  const int other = (p->side & 1) ^ 1;
  if (p->ball_dist < 272) {
    set_pressing_pair_near_player(other, p, 1);
    if (MatchPlayer* o = player_if_any(g_team_positions.pressing_pair[other][0])) {
      const std::int32_t d = tdist(p->x, p->z, ahead_x(o, kChallengeLook), ahead_z(o, kChallengeLook));
      const std::uint16_t b = angle_to_point(o->x, o->z, p->x, p->z);
      // b points from the opponent to the player, so a facing near b means the opponent is at his
      // back. He counts when his predicted spot is within 256, he moves within 48 of the line to
      // the player, and the player's facing is no more than 96 from b, which leaves out an
      // opponent squarely ahead.
      if (d < 256 && gap(p->facing, b) <= 96 && gap(b, o->move_angle) <= 48) {
        // The shield needs the opponent straight behind and facing him. With the player's facing
        // 20 from b and the opponent's 40 from b, the second test fails and he turns away instead.
        if (gap(o->facing, b) <= 32 && gap(b, p->facing) < 32) {
          restart_motion(p, kShield, kShieldHoldFrame, 6);
          // Half speed holds only for the start; shield_step sets the rate to the full base rate
          // or to 0 whenever it reaches its motion code.
          if (MotionPlayer* mp = motion_player_of(*p)) mp->rate = g_motion_table.base_rate / 2.0f;
          p->wait_timer = static_cast<std::uint8_t>(st(16));
          p->return_state = kNoActionState;
          run_mode(p) = 0;
          aim_field(p) = o->id;
          p->sub_state = sub_code(StandStep::kShield);
          start_ball_action(p, kContextQueueOnly);
          return;
        }
        restart_motion(p, kTurnAway, 0, 6);
        // The mirror follows the side of b he faces. With b at 0x4000, a facing of 0x7000 gives
        // 0x3000 and a mirrored motion; a facing of 0x1000 wraps to 0xd000 and plays it plain.
        if (MotionPlayer* mp = motion_player_of(*p))
          mp->mirror = static_cast<std::uint16_t>(p->facing - b) <= 0x8000 ? 1 : 0;
        p->wait_timer = static_cast<std::uint8_t>(st(16));
        // He is to face along the opponent's line to the ball, and the target lies 192 from the
        // ball on the side the opponent looks from. Together they put his body between the two
        // with his back to the opponent.
        wanted_facing(p) = o->ball_angle;
        point_from_ball(g_ball.m.x, g_ball.m.z, a16(o->ball_angle + 0x8000), kTurnAwayStep, p->target_x, p->target_z);
        p->return_state = kNoActionState;
        aim_field(p) = o->id;
        if (is_ball_controller(p)) {
          g_ball_play.ball_controller = 0;
          g_ball.m.flight_state = 0;
        }
        action_kind(p) = 0;
        // turn_away_step charges the gauge every frame, so it has to start from 0.
        power_gauge(p) = 0;
        p->sub_state = sub_code(StandStep::kTurnAway);
      }
    }
  }
  if (std::fabs(std::trunc(g_ball.m.vertical_speed)) > 2256.0f && try_meet_arriving_ball(p, p->ball_angle)) return;
  if (start_ball_action(p, 0)) return;
  // His own deflection that stays slow and within 288 becomes his ball again. Without this the
  // next line would send him to the no-ball step although the ball lies at his feet.
  if (g_ball.state == kBallDeflected && newest_toucher() == p->id && g_ball.m.speed < 3072 && p->ball_dist_sq < kBallAtFeetSq)
    g_ball_play.ball_owner = p->id;
  if (!is_ball_owner(p)) p->sub_state = sub_code(StandStep::kNoBall);
}

// The stand that ends a shielding: the queued state, or back over the ball.
void end_shielding(MatchPlayer* p) {
  restart_motion(p, kStand, 0, 8);
  if (has_return_state(p)) {
    enter_return_state(p);
    return;
  }
  p->sub_state = sub_code(StandStep::kOnBall);
  start_ball_action(p, 0);
}

// Turns the body toward its place between opponent and ball, then stands or sidesteps by distance,
// then decides whether the shield goes on. Two distances are kept: d becomes kFarDistSq when the
// opponent is not coming at him, while ahead_sq stays the real one for the exit further down.
void shield_step(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  dribble_touch_unless_far(p);
  MatchPlayer* o = challenger(p);
  if (!o) {
    end_shielding(p);
    return;
  }
  const float ox = o->x + o->vx, oz = o->z + o->vz;
  // If the player is nearer the ball he faces along the opponent's line to it; if the opponent is
  // nearer, he turns to the ball itself.
  const std::uint16_t t = p->ball_dist_sq < o->ball_dist_sq ? angle_to_point(ox, oz, g_ball.m.x, g_ball.m.z)
                                                          : p->ball_angle;
  // The facing stops 0x1000 short of the turn target and turns at most 0x200
  // a frame.
  const std::uint16_t m = turn(p->facing, t, 0x1000);
  // With facing 0 and target 0x4000, m is 0x3000: he counts as turning, moves to 0x0200 this frame
  // and needs 24 frames in all. Once within 0x1000 of the target, m equals the facing and he is at
  // rest.
  bool turning = p->facing != m;
  p->facing = turn(m, p->facing, 0x200);
  const float ax = ahead_x(o, kChallengeLook), az = ahead_z(o, kChallengeLook);
  const std::int64_t ahead_sq = dist_sq_int(p->x, p->z, ax, az);
  const std::uint16_t bx = angle_to_point(o->x, o->z, p->x, p->z);
  std::int64_t d = ahead_sq;
  if (gap(o->move_angle, p->facing) >= 48 || gap(o->facing, bx) >= 64) d = kFarDistSq;
  receiver_local::motion_contact_kind(p);
  // The contact check above can put him into another state, and the rest of the step must not
  // touch that one.
  if (p->action_state != kActStand) return;
  // The limits are 152 and 224 squared. Within 152 he stands firm if the last touch was his; with
  // someone else's touch the same distance falls to the sidestep branch, which reaches out to 224.
  if (d < 23104 && newest_toucher() == p->id) {
    if (o->action_state == kActChallenge || o->action_state == kActBallHunt) turning = true;
    p->speed = 0;
  } else if (d < 50176) {
    // The goal is the point at his present distance from the ball, on the opponent's side of it.
    // He circles the ball instead of closing on it, and stops once within 8 of that point.
    const float r = static_cast<float>(p->ball_dist);
    const float qx = std::trunc(g_ball.m.x - static_cast<float>(dir_step_x(bx, static_cast<std::int32_t>(r))));
    const float qz = std::trunc(g_ball.m.z - static_cast<float>(dir_step_z(bx, static_cast<std::int32_t>(r))));
    p->move_angle = angle_to_point(p->x, p->z, qx, qz);
    if (tdist(p->x, p->z, qx, qz) > 8) {
      approach_speed(p, 2048, 8);
      turning = true;
    } else {
      p->speed = 0;
    }
  } else {
    p->speed = 0;
  }
  if (MotionPlayer* mp = motion_player_of(*p)) {
    if (p->ball_dist_sq < kBallAtFeetSq && !turning) {
      if (mp->frame >= static_cast<float>(kShieldHoldFrame)) mp->rate = 0.0f;
    } else {
      mp->rate = g_motion_table.base_rate;
    }
    if (motion_finished(mp)) restart_motion(p, kShield, kShieldHoldFrame, 4);
  }
  const bool near_ball = p->ball_dist_sq <= 0x40000;
  if (d <= 50176 && near_ball) {
    // With the opponent and the ball both near, one reason is enough to go on: a ball predicted at
    // -96 or less, a running wait_timer, or his own last touch within 320. If the opponent or the
    // ball is far, the shield ends unless the pad gives a direction.
    const bool keep = pred_y(st(8)) <= -96.0f || p->wait_timer != 0 ||
                      (p->ball_dist_sq < 102400 && d <= 65536 && newest_toucher() == p->id);
    if (!keep) {
      end_shielding(p);
      return;
    }
  } else if (!pad_given()) {
    end_shielding(p);
    return;
  }
  if (start_ball_action(p, kContextQueueOnly)) return;
  // The opponent is beyond 224 and his lines to the player and to the ball have parted by 16 or
  // more, so the body no longer covers the ball. Motion 111 is left for on_ball_step to replace.
  if (!pad_given() && ahead_sq > 50176 && !has_return_state(p) && gap(bx, o->ball_angle) >= 16) {
    p->sub_state = sub_code(StandStep::kOnBall);
    return;
  }
  if (has_return_state(p)) {
    // A queued state is entered when the ball needs more speed than the pace limit allows, or when
    // it is low and calm. A ball in between keeps him shielding, and the return also keeps the pad
    // from starting a run past the queued state.
    if (speed_needed_to_reach_ball(p) > pace_limit(p, 4352)) enter_return_state(p);
    else if (!(pred_y(0) <= -160.0f || std::fabs(g_ball.m.vertical_speed) >= 3760.0f)) enter_return_state(p);
    return;
  }
  if (pad_given()) {
    restart_motion(p, kStartRun, 0, 4);
    reset_kick_gauge(p);
    run_to_ball_entry(p) = 0;
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kStartRunFromStand));
  }
}

// Steps to a point 192 from the ball that is worked out anew each frame from the predicted ball
// and the opponent's present angle, while the wanted facing stays as on_ball_step set it. At 0x500
// a frame a half turn takes 26 frames. Coming within 24 of the point turns the step into a shield.
void turn_away_step(MatchPlayer* p) {
  charge_power_gauge(p);
  receiver_local::show_kick_gauge(p, power_gauge(p));
  set_head_look_mode(p, 1);
  dribble_touch_unless_far(p);
  MatchPlayer* o = challenger(p);
  const std::uint16_t away = a16((o ? o->ball_angle : p->facing) + 0x8000);
  point_from_ball(pred_x(0), pred_z(0), away, kTurnAwayStep, p->target_x, p->target_z);
  p->facing = turn(wanted_facing(p), p->facing, 0x500);
  const std::uint16_t a = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  receiver_local::motion_contact_kind(p);
  if (tdist(p->x, p->z, p->target_x, p->target_z) < 24) {
    restart_motion(p, kShield, kShieldHoldFrame, 4);
    p->sub_state = sub_code(StandStep::kShield);
    reduce_player_speed(p, 1024);
  } else {
    player_motion_step(p);
    p->move_angle = a;
  }
  receiver_local::motion_contact_kind(p);
  if (start_ball_action(p, kContextAfterMotion)) return;
  // While wait_timer runs the pad cannot break the turn off, so the body gets across before he may
  // run.
  if (!has_return_state(p) && p->wait_timer == 0 && pad_given()) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  // The queued state is tried first. If neither it nor the pad takes over, the shield follows;
  // otherwise motion 0 replaces the finished turn.
  if (motion_done(p)) {
    if (!enter_return_state_if_queued(p) && !pad_given()) {
      restart_motion(p, kShield, kShieldHoldFrame, 4);
      p->sub_state = sub_code(StandStep::kShield);
    } else {
      restart_motion(p, kStand, kShieldHoldFrame, 4);
    }
  }
}

// Walks to the point 128 from the ball on its far side from the goal line centre, facing the ball
// on the way, so that ball and goal end up in one line before him. Beyond 320 he moves by full
// locomotion, nearer by steering at a lower pace limit; within 16 he stands over the ball again.
void behind_ball_step(MatchPlayer* p) {
  look_at_opposing_active(p);
  action_kind(p) = 0;
  dribble_touch_unless_far(p);
  latch_command_0x200(p);
  const float goal_x = side_sign_of(p) * kGoalLineX;
  const std::uint16_t a = angle_to_point(g_ball.m.x, g_ball.m.z, goal_x, 0.0f);
  float qx = 0.0f, qz = 0.0f;
  point_from_ball(pred_x(0), pred_z(0), a16(a + 0x8000), 128.0f, qx, qz);
  qx = std::trunc(qx);
  qz = std::trunc(qz);
  const std::uint16_t b = angle_to_point(p->x, p->z, qx, qz);
  const std::int32_t d = tdist(p->x, p->z, qx, qz);
  if (!(motion_of(p) == kStand && d <= 32)) {
    if (d > 320) update_locomotion(p, b, p->ball_angle, pace_limit(p, 5376), d);
    else steer_player_motion(p, b, p->ball_angle, pace_limit(p, 4352), d);
  }
  if (start_ball_action(p, 0)) return;
  if (!is_ball_owner(p)) {
    p->sub_state = sub_code(StandStep::kNoBall);
  } else if (d < 16) {
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(3));
    p->sub_state = sub_code(StandStep::kOnBall);
  }
}

}  // namespace

// Head mode 1 is set before the switch as the default, because the on-ball and behind-ball steps
// replace it with a look at the opposing active player.
void player_state_0_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, -100);
  // The pad direction is ignored for the first frames after the ball was
  // played.
  if (is_ball_owner(p) && ball_free_frames() <= static_cast<float>(st(8))) pad_bits() = 0;
  switch (p->sub_state) {
    case kSubEntry: entry_step(p); break;
    case sub_code(StandStep::kNoBall): no_ball_step(p); break;
    case sub_code(StandStep::kOnBall): on_ball_step(p); break;
    case sub_code(StandStep::kShield): shield_step(p); break;
    case sub_code(StandStep::kTurnAway): turn_away_step(p); break;
    case sub_code(StandStep::kBehindBall): behind_ball_step(p); break;
    default: break;
  }
}
