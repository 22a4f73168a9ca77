/*
 * Starts a body move in the challenge state: a step, jump or shoulder move against a nearby
 * opponent. The kind given by the caller selects the opponent and the direction, a row of gates
 * then tests ball height, distance and angles, and a move code selects the motion and its
 * sub-state. The refusals all come before the first write to the player's own fields here, so
 * callers can go on to another action after a false. Once the gates are passed the move starts
 * without a further test.
 */
#include "match/actions/contest/body_move.h"

#include <algorithm>
#include <cmath>

#include "match/actions/kick/kick_motion_choice.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/stopping.h"
#include "match/core/active_player_pair.h"
#include "match/motion/locomotion.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using match_shorthands::bearing_to;
using match_shorthands::dist_sq_to;

namespace {

constexpr float kNearGoalLineX = 12825.0f;  // beyond it a high fast ball is left alone
constexpr float kNearTouchLineZ = 8089.0f;
constexpr float kHighBall = -896.0f;
constexpr std::int32_t kFastBall = 1663;
constexpr std::uint32_t kOwnGoalNearSq = 5120u * 5120u;
constexpr std::uint32_t kFarFromOwnGoalSq = 4096u * 4096u;
constexpr std::uint32_t kPresserNearSq = 1536u * 1536u;
constexpr std::uint32_t kPresserCloseSq = 768u * 768u;
constexpr std::uint32_t kOpponentNearSq = 512u * 512u;
constexpr std::uint16_t kAttackingApproach = 4;
// The striking steps of an opponent that a defender steps into: the run and
// jump of the air shot, the volley's motion up to its kick.
constexpr std::uint16_t kAirShotRunAndJump = 1;
constexpr std::uint16_t kVolleyKickRunning = 3;  // the ball-approach state of a player going at the ball

// The move codes and what each plays.
enum MoveCode : int { kStepAcross = 0, kSideStep = 1, kTurnedStep = 2, kBackStep = 3, kTurnedJump = 4,
                      // The values matter: codes 0 to 4 are drawn directly as a random number
                      // below 5, and 11 to 13 as kShoulderTurn plus a number below 3, so each
                      // group has to stay consecutive.
                      kBlockStep = 10, kShoulderTurn = 11, kShoulderLean = 12, kShoulderRoll = 13 };
// Pairs a motion with the challenge sub-state entered for it, so the two cannot drift apart when a
// move is chosen.
struct MoveRow {
  std::uint16_t motion;
  std::uint16_t sub_state;
};
constexpr MoveRow kBlockRow = {132, 192};
constexpr MoveRow kSideStepRow = {156, 193};
constexpr MoveRow kShortStepRow = {154, 194};
constexpr MoveRow kBackStepRow = {155, 195};
constexpr MoveRow kTurnedJumpRow = {163, 196};
constexpr MoveRow kShoulderTurnRow = {6, 205};
constexpr MoveRow kShoulderLeanRow = {542, 204};
constexpr MoveRow kShoulderRollRow = {541, 203};

std::uint16_t angle_to_ball_at(const MatchPlayer* p, int frame) {
  return angle_to_point(p->x, p->z, pred_x(frame), pred_z(frame));
}

// The other side's active player; none (no move) when the pair is empty.
MatchPlayer* opposing_active(const MatchPlayer* p) {
  const std::uint8_t id = g_active_player_pair[(p->side & 1) ^ 1].active;
  return is_player_id(id) ? player_if_any(id) : nullptr;
}

// The opponent and the direction of the move; false when the kind refuses.
bool choose_target(MatchPlayer* p, int kind, MatchPlayer** r_out, std::uint16_t* b_out) {
  MatchPlayer* r = nullptr;
  std::uint16_t b = 0;
  switch (kind) {
    case 0: {
      if (p->own_goal_dist_sq >= kOwnGoalNearSq) return false;
      const int ahead = st(16);
      r = opposing_presser_for_point(p, pred_x(ahead), pred_z(ahead));
      if (!r) return false;
      const std::uint32_t e = dist_sq_to(p, r);
      if (e >= kPresserNearSq) return false;
      int g = 0, f = 0;
      // Here g is the random spread and f the first frame of the ball's path to aim at: a diving
      // header gives frames 18 to 25, an air shot 12 to 15, the other two 8 or 9.
      switch (r->action_state) {
        case kActDivingHeader: g = 8, f = 18; break;
        case kActAirShot: if (r->sub_state != kAirShotRunAndJump) return false; g = 4, f = 12; break;
        case kActVolleyShot: if (r->sub_state > kVolleyKickRunning) return false; g = 2, f = 8; break;
        case kActSkillMove: if (r->ball_dist >= 273) return false; g = 2, f = 8; break;
        default: return false;
      }
      b = angle_to_ball_at(p, fr(match_random_below(g) + f));
      // When the chosen point lies well away from the ball and the ball is coming towards him, he
      // goes straight for the ball instead.
      if (gap(b, p->ball_angle) > 63 && gap(p->facing, ball_dir()) > 95 && gap(ball_dir(), p->ball_angle) > 95)
        b = p->ball_angle;
      // A slow ball, or one the opponent does not have close, demands more: he must be within 768
      // units or off the opponent's line to goal, and already facing roughly the right way.
      if (ball_speed() <= 8192 || r->ball_dist > 383) {
        const bool placed = e <= kPresserCloseSq || gap(b, r->goal_angle) > 47;
        if (!placed || gap(p->facing, b) > 63) return false;
      }
      break;
    }
    case 1:
      r = opposing_active(p);
      // Aims at a point between frames 13 and 16 of the ball's path.
      b = angle_to_ball_at(p, fr(16 - match_random_below(4)));
      break;
    case 2:
      // Outside approach state 4 he does not make this move while running along with the ball more
      // than 4096 units from his own goal.
      if (player_ball_approach_state(p) != kAttackingApproach && gap(p->move_angle, ball_dir()) <= 32 &&
          p->own_goal_dist_sq > kFarFromOwnGoalSq)
        return false;
      [[fallthrough]];
    case 3:
      r = opposing_presser_near_ball(p);
      b = p->move_angle;
      break;
    case 4:
      r = opposing_active(p);
      b = g_kick_motion_choice.facing;
      break;
    case 5: {
      r = opposing_presser_near_ball(p);
      // Tested here because the next lines read the opponent's fields; the other kinds rely on the
      // common test at the end.
      if (!r) return false;
      const std::uint16_t to_goal = r->goal_angle;
      b = angle_to_point(p->x, p->z, r->x + static_cast<float>(dir_step_x(to_goal, 256)),
                         r->z + static_cast<float>(dir_step_z(to_goal, 256)));
      break;
    }
    default:
      return false;
  }
  if (!r) return false;
  *r_out = r;
  *b_out = b;
  return true;
}

}  // namespace

bool try_start_body_move(MatchPlayer* p, int kind) {
  // 1.
  if (g_ball_play.ball_owner == p->id) return false;
  if (g_ball.m.y < kHighBall && ball_speed() > kFastBall) {
    if (std::fabs(p->x) > kNearGoalLineX || std::fabs(p->z) > kNearTouchLineZ) return false;
  }
  // 2.
  MatchPlayer* r = nullptr;
  std::uint16_t b = 0;
  if (!choose_target(p, kind, &r, &b)) return false;
  // 3.
  if (gap(b, p->move_angle) >= 32) return false;
  // Heights are negative upwards, so this refuses a ball that will be above his ability-scaled
  // height.
  if (pred_y(fr(16)) < static_cast<float>(scale_by_ability(p, -384))) return false;
  // A ball coming almost straight at him is left alone unless the opponent is within 512 units;
  // kind 3 is exempt.
  if (gap(p->ball_angle, ball_dir()) >= 112 && kind != 3 && dist_sq_to(p, r) >= kOpponentNearSq) return false;
  if (gap(b, p->facing) >= 48) return false;
  if (gap(p->facing, bearing_to(p, r)) >= 88) return false;
  // 4.
  p->wanted_angle = b;
  // Has to come before move_angle changes, because the speed lost depends on the turn from the old
  // direction to the new one.
  p->speed = speed_after_turn(p, b, p->move_angle, p->speed + 512, 64);
  p->move_angle = static_cast<std::uint16_t>(turn_angle_toward(b, p->move_angle, 4096));
  // 5.
  const bool attacking = player_ball_approach_state(p) == kAttackingApproach;
  int m = 0;
  if (kind == 3 || kind == 5) {
    // Facings more than 47 apart give one of the three shoulder moves by chance; otherwise he
    // plays the block step.
    m = gap(p->facing, r->facing) > 47 ? kShoulderTurn + match_random_below(3) : kBlockStep;
  } else {
    m = attacking ? kSideStep : match_random_below(5);
  }
  // 6.
  const auto turned_step = [&](void) -> MoveRow {
    // The result of the turn is kept until the motion has been started and then flips that
    // motion's mirror.
    const bool turned = turn_toward_by_motion(p, b) != 0;
    const bool side = match_random_below(2) == 1 || p->speed >= pace_limit(p, 5888);
    const MoveRow row = side ? kSideStepRow : kShortStepRow;
    start_motion(p, row.motion, 0);
    if (turned)
      if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror ^= 1;
    return row;
  };
  MoveRow row = kBlockRow;
  bool started = false;
  switch (m) {
    case kStepAcross:
      // When this test fails nothing is started yet and the row stays at the block step, which the
      // common start below then plays.
      if (kind == 0 && gap(b, r->facing) <= 48) {
        row = turned_step();
        started = true;
      }
      break;
    case kSideStep: row = kSideStepRow; break;
    case kTurnedStep: row = turned_step(); started = true; break;
    case kBackStep: row = kBackStepRow; break;
    case kTurnedJump: {
      const bool turned = turn_toward_by_motion(p, b) != 0;
      row = kTurnedJumpRow;
      start_motion(p, row.motion, 0);
      if (turned)
        if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror ^= 1;
      started = true;
      break;
    }
    case kBlockStep: row = kBlockRow; break;
    case kShoulderTurn: row = kShoulderTurnRow; break;
    case kShoulderLean: row = kShoulderLeanRow; break;
    default: row = kShoulderRollRow; break;
  }
  // The turned moves have already started their motion and perhaps flipped its mirror; starting it
  // again would play it from frame 0 a second time.
  if (!started) start_motion(p, row.motion, 0);
  // The shoulder moves leave the challenge target as it was.
  if (m < kShoulderTurn) meeting_fields::challenge_target(p) = r->id;
  enter_state(p, kActChallenge, row.sub_state);
  // 7.
  meeting_fields::ball_contact_mode(p) = 3;
  // A fast player loses a twentieth, so 7000 becomes 6650. Anyone else gains up to 1024 but is
  // held to the 6400 pace, which also slows a player whose speed lies between the two limits.
  if (p->speed > pace_limit(p, 6912)) p->speed = p->speed * 95 / 100;
  else p->speed = std::min(p->speed + 1024, pace_limit(p, 6400));
  p->move_speed = p->speed;
  reblend(p, 6);
  return true;
}
