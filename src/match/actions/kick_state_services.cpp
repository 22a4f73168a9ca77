#include "match/actions/kick_state_services.h"

#include "match/actions/action_local.h"
#include "match/actions/first_time_kick.h"
#include "match/actions/meet_over_frames.h"
#include "match/actions/meeting_fields.h"
#include "match/actions/player_predicates.h"
#include "match/actions/player_services.h"
#include "match/actions/run_to_ball.h"
#include "match/ai/team_positions.h"
#include "match/core/ball.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

constexpr std::uint8_t kRunToBallState = 27;
constexpr std::uint8_t kMoveToTargetState = 7;
constexpr std::uint8_t kShotReboundEntry = 48;
constexpr std::uint16_t kMoveUpSubState = 64;

}  // namespace

namespace {

// A first-time kick or clearance is tried once the ball's point ten
// entries ahead lies within this squared distance.
constexpr std::uint32_t kFirstTimeReachSq = 1024u * 1024u;
constexpr std::uint32_t kClearanceGoalSq = 4096u * 4096u;
// The aimed kick: power and loft of a firm first-time kick, and the angle
// error of the least accurate player (none at full accuracy).
constexpr std::int32_t kAimedKickPower = 12288;
constexpr std::int32_t kAimedKickPowerPerPoint = 64;
constexpr std::int32_t kAimedKickLoft = 10;
constexpr std::int32_t kAimedKickErrorPerPoint = 40;

std::int32_t& aim(MatchPlayer* p) { return p->action_param_b; }

// The low meeting motion into state 10, sub-state 7, keeping the aim.
int start_low_first_time_kick(MatchPlayer* p) {
  const int foot = action_local::preferred_foot(p);
  if (!pick_meet_motion_low(p, foot, p->facing, p->facing, 0)) return 0;
  enter_state(p, 10, 7);
  return 1;
}

}  // namespace

void clear_approach_marks(MatchPlayer* p) {
  p->walk_step = 0;
  p->busy_frames = 0;
  p->chase_timer = 0;
}

void kick_toward_aim(MatchPlayer* p) {
  const std::int32_t k = meeting_fields::pct(p, 96, 14, 40);
  const std::int32_t error = match_random_spread((100 - k) * kAimedKickErrorPerPoint);
  const std::uint16_t a = static_cast<std::uint16_t>(aim(p) + error);
  kick_ball(p, avoid_own_goal_direction(p, a), kAimedKickPower + kAimedKickPowerPerPoint * k, kAimedKickLoft);
}

int pick_first_time_kick_motion(MatchPlayer* p) {
  if (dist_sq_int(p->x, p->z, pred_x(st(10)), pred_z(st(10))) > kFirstTimeReachSq) return 0;
  return start_low_first_time_kick(p);
}

int pick_clearance_motion(MatchPlayer* p) {
  if (p->own_goal_dist_sq >= kClearanceGoalSq) return 0;
  if (dist_sq_int(p->x, p->z, pred_x(st(10)), pred_z(st(10))) > kFirstTimeReachSq) return 0;
  if (!start_low_first_time_kick(p)) return 0;
  aim(p) = p->facing;
  return 1;
}

int player_start_trap(MatchPlayer*, int) { return 0; }
int player_start_trap_now(MatchPlayer*) { return 0; }
int player_can_play_ball(MatchPlayer*) { return 0; }
// Least reaction: once his kick motion is over he resumes play.
int player_check_opponent_keeper(MatchPlayer* p) { return finish_motion_and_resume(p); }
std::uint16_t aim_away_from_own_goal(MatchPlayer*, std::uint16_t aim_angle) { return aim_angle; }

std::int32_t kick_loft_bonus(MatchPlayer*) { return 0; }
void shot_curl_setup(MatchPlayer*, std::uint16_t, std::uint32_t) {}
void start_shot_follow_up(MatchPlayer* p, int) {
  const int side = p->side & 1;
  std::uint8_t (&pair)[2][2] = g_team_positions.pressing_pair;
  // The first free member of the shooting side's pressers keeps clear of
  // the shot and then goes for the rebound.
  for (std::uint8_t id : pair[side]) {
    if (!is_player_id(id) || id == p->id) continue;
    MatchPlayer& q = player_by_id(id);
    if (player_is_engaged(&q)) continue;
    run_to_ball_entry(&q) = kShotReboundEntry;
    enter_state(&q, kRunToBallState, 0);
    break;
  }
  // Team-mates on their way to their places move up behind the shot.
  for (int id = first_id_of_side(side); id <= last_id_of_side(side); ++id) {
    MatchPlayer& q = player_by_id(static_cast<std::uint8_t>(id));
    if (&q != p && q.action_state == kMoveToTargetState) enter_state(&q, kRunToBallState, kMoveUpSubState);
  }
  for (auto& side_pair : pair) side_pair[0] = side_pair[1] = kNoPlayer;
}
std::uint16_t limit_run_turn(MatchPlayer*, std::uint16_t direction) { return direction; }
void jump_contest_scaling(MatchPlayer*) {}
std::uint16_t clearance_direction(MatchPlayer*, std::uint16_t direction) { return direction; }
std::uint16_t safe_direction(MatchPlayer* p) { return static_cast<std::uint16_t>(p->own_goal_angle + kHalfTurn); }

int receive_choice(MatchPlayer*, int, int, int) { return 0; }
bool first_touch_not_mine(MatchPlayer*) { return false; }
