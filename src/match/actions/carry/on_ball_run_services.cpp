#include "match/actions/carry/on_ball_run_services.h"

#include <algorithm>
#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/carry/on_ball_local.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/proximity.h"
#include "match/motion/motion_geometry.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/keeper/keeper_contacts.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"

using namespace action_local;

namespace {
constexpr std::uint32_t kFacingPadGap = 14;
// Beyond these a player is off the pitch and is turned back.
constexpr float kOffPitchLineX = 13721.0f;
constexpr float kOffPitchLineZ = 8985.0f;
constexpr std::uint32_t kNearKeeperSq = 0x24000;
constexpr std::int32_t kReachSlack = 96;
constexpr std::int32_t kReachHeight = 64;
constexpr std::uint16_t kFreeRunMotion = 922;
}  // namespace

std::uint32_t latch_command_0x200(MatchPlayer* p) {
  std::int32_t& countdown = p->action_param_f;
  const std::uint32_t g = gap(pad_direction(p), p->facing);
  if (p->new_press_bits & static_cast<std::int32_t>(kRunAtBallBit)) {
    countdown = st(6);
  } else if ((p->command_bits & kRunAtBallBit) && st(2) > 0 &&
             g_match_frame.frame_counter % static_cast<std::uint32_t>(st(2)) == 0) {
    ++countdown;
  }
  if (countdown > 0) {
    p->command_bits |= kRunAtBallBit;
    if ((p->command_bits & kPadDirectionMask) && g <= kFacingPadGap) --countdown;
  }
  return g;
}

std::int32_t speed_needed_to_reach_ball(const MatchPlayer* p) {
  const float reach = -static_cast<float>(scale_by_ability(p, kReachHeight));
  for (int i = 0; i < kPredictionFrames; ++i) {
    if (pred_y(i) < reach) continue;
    const std::int32_t d = static_cast<std::int32_t>(std::hypot(pred_x(i) - p->x, pred_z(i) - p->z));
    return static_cast<std::int32_t>(static_cast<float>(std::max(d - kReachSlack, 0)) * sim_rate_factor() /
                                     static_cast<float>(i + 1));
  }
  return p->top_speed;
}

bool enter_return_state_if_queued(MatchPlayer* p) {
  if (p->return_state == kNoActionState) return false;
  enter_return_state(p);
  return true;
}

void brake_to_stand(MatchPlayer* p, std::int32_t amount) { reduce_player_speed(p, amount); }

int count_side_outfield_players(int side) {
  int n = 0;
  for (std::uint8_t id = first_id_of_side(side); id <= last_id_of_side(side); ++id) {
    const MatchPlayer& q = player_by_id(id);
    if (q.role != kKeeperRole && q.x != kOffPitchX) ++n;
  }
  return n;
}

int dribble_close_mode(const MatchPlayer* p) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  const bool dash_with_direction = (p->command_bits & kDashCommand) && (p->command_bits & kPadDirectionMask);
  if ((owner != 0 && owner != p->id) || p->wait_timer != 0 || motion_of(p) == kFreeRunMotion || dash_with_direction)
    return 128;
  return 255;
}

void pull_back_onto_pitch(MatchPlayer* p) {
  if (std::fabs(p->x) <= kOffPitchLineX && std::fabs(p->z) <= kOffPitchLineZ) return;
  if (g_ball_play.ball_owner == p->id) return;
  if ((p->action_state == kActRunWithBall && p->sub_state == sub_code(RunWithBallStep::kPadWalk)) ||
      (p->action_state == kActWalkToRestart && p->sub_state == sub_code(WalkToRestartStep::kBackOntoPitch)))
    return;
  const float bx = std::clamp(p->x, -kOffPitchLineX, kOffPitchLineX);
  const float bz = std::clamp(p->z, -kOffPitchLineZ, kOffPitchLineZ);
  if (gap(p->move_angle, angle_to_point(p->x, p->z, bx, bz)) > 64) enter_state(p, kActWalkToRestart, sub_code(WalkToRestartStep::kBackOntoPitch));
}

void look_at_near_keeper(MatchPlayer* p) {
  const std::uint8_t keeper = first_id_of_side((p->side & 1) ^ 1);
  if (p->dist_sq[player_slot(keeper)] < kNearKeeperSq) set_head_look_at_player(p, keeper);
}

bool is_running_motion(std::uint16_t m) { return is(m, {20, 38, 554, 555, 562, 692}); }

void accelerate_toward_speed(MatchPlayer* p, std::int32_t speed, std::int32_t step) {
  approach_speed(p, speed, std::max(step, 1));
}

void set_motion_rate_from_ability(MatchPlayer* p, float rate) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->rate = rate;
}

void walk_to_point_with_motion(MatchPlayer* p, float x, float z, std::uint16_t) {
  walk_toward_point(p, angle_to_point(p->x, p->z, x, z));
}

bool active_player_goes_for_ball(MatchPlayer* p) {
  const std::uint8_t holder = g_ball_play.ball_owner != 0 ? g_ball_play.ball_owner : g_ball_play.ball_controller;
  // A ball still booked to himself while he is off it is one he left lying:
  // only a team-mate's ball keeps him from going.
  const bool his_side_has_it = holder != 0 && holder != p->id && side_of_id(holder) == p->side;
  if (!ball_in_play() || g_active_player_pair[p->side & 1].active != p->id || his_side_has_it || p->chase_timer != 0)
    return false;
  // The chase runs at the target cursor, which still holds whatever the last
  // probe or view left there: a point of another player, or his own view of
  // an earlier flight of the ball. He chases his own meeting point with this
  // flight: his fresh view, else a new search.
  search_player_ball_view(p, p);
  return start_ball_chase(p);
}

// A ball coming at him through the air, met by the motion its path and
// height call for: the meeting choice walks the ball's predicted path for
// the frame and motion (ground control in state 14, a header, a volley or
// another reception start) and starts it. The search runs at most once in
// a player's update.
bool try_meet_arriving_ball(MatchPlayer* p, std::uint16_t angle) {
  if (g_player_frame.update_once_flags & kArrivingBallSearchRan) return false;
  g_player_frame.update_once_flags |= kArrivingBallSearchRan;
  return choose_ball_meeting_motion(p, angle, 1) != 0;
}
// A runner may treat the ball as his when he is on it; when another player
// is on it, only when that player faces away from it (more than a quarter
// turn off his angle to it) and stands farther from it; a loose ball is his
// unless the opposing active player stands nearer its landing point.
bool ball_claim_check(MatchPlayer* p, std::uint16_t) {
  constexpr std::uint32_t kFacesAway = 64;
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner == p->id) return true;
  if (owner != 0) {
    if (owner >= kMatchPlayerSlots) return false;
    const MatchPlayer& o = player_by_id(owner);
    return gap(o.facing, o.ball_angle) > kFacesAway && o.ball_dist_sq > p->ball_dist_sq;
  }
  const std::uint8_t oid = opposing_active_id(p);
  if (oid < 1 || oid >= kMatchPlayerSlots) return true;
  const MatchPlayer& o = player_by_id(oid);
  float lx = 0.0f, lz = 0.0f;
  on_ball_local::landing_point(lx, lz);
  return squared_distance(o.x, o.z, lx, lz) >= squared_distance(p->x, p->z, lx, lz);
}

// After a stop on a loose ball: with nobody of either side in the cone
// ahead of him (within 16/128 of his facing, nearer than 1024) he is set to
// run on: his run speed is his speed and the run-on counter of the run
// restarts. Gives the number of players in the cone (0 when clear).
int set_run_state_if_clear(MatchPlayer* p, int) {
  constexpr std::uint32_t kConeWidth = 16;
  constexpr std::uint32_t kConeReachSq = 1024u * 1024u;
  const int n = count_players_in_cone(p, p->facing, kConeWidth, kConeReachSq, 2) +
                count_players_in_cone(p, p->facing, kConeWidth, kConeReachSq, 1);
  if (n != 0) return n;
  p->run_speed = p->speed;
  carry_fields::run_on_counter(p) = static_cast<std::uint8_t>(st(16));
  return 0;
}
// With the opposing active player away from him, a ball in the air (still
// above his raised reach, or dropping fast: heights grow downward toward 0)
// and the pad pointing well off his facing, the runner has room to turn
// before he plays it.
bool room_to_turn(const MatchPlayer* p) {
  constexpr std::uint32_t kOpponentNearSq = 512u * 512u;
  constexpr float kDroppingFast = 3008.0f;
  constexpr std::uint32_t kPadOffFacing = 48;
  if (dist_sq_to_opposing_active(p) <= kOpponentNearSq) return false;
  const bool ball_up = g_ball.m.vertical_speed > kDroppingFast || pred_y(0) < on_ball_local::reach(p, 96);
  return ball_up && on_ball_local::pad_given() && gap(pad_direction(p), p->facing) > kPadOffFacing;
}

// A ball running on along his own way to it (its direction within 32 of his
// angle to it now or to its point 16 frames on), above his reach or dropping
// fast, with the opposing active player no nearer than 512: he runs on with
// it rather than stopping for it.
bool ball_running_away(const MatchPlayer* p) {
  constexpr std::uint32_t kOpponentNearSq = 512u * 512u;
  constexpr std::uint32_t kAlongHisWay = 32;
  constexpr float kDroppingFast = 2256.0f;
  if (dist_sq_to_opposing_active(p) < kOpponentNearSq) return false;
  const std::uint16_t dir = g_ball.m.direction;
  const std::uint16_t ahead = angle_to_point(p->x, p->z, pred_x(st(16)), pred_z(st(16)));
  if (gap(dir, p->ball_angle) > kAlongHisWay && gap(dir, ahead) > kAlongHisWay) return false;
  return pred_y(0) < on_ball_local::reach(p, 64) || g_ball.m.vertical_speed > kDroppingFast;
}
// A runner at the ball's point does not outrun it: within 136 of it his
// speed is held to the ball's.
std::int32_t cap_near_ball_speed(const MatchPlayer* p, std::int32_t speed) {
  constexpr std::uint32_t kAtBallSq = 136u * 136u;
  return p->ball_dist_sq < kAtBallSq ? std::min(speed, g_ball.m.speed) : speed;
}

// The same within 196 of the ball's point, unless the pad sends him along
// the ball's way (within 32 of its direction).
std::int32_t cap_to_ball_speed(const MatchPlayer* p, std::int32_t speed) {
  constexpr std::uint32_t kNearBallSq = 0xc400;
  if (p->ball_dist_sq > kNearBallSq) return speed;
  if (on_ball_local::pad_given() && gap(pad_direction(p), g_ball.m.direction) <= 32) return speed;
  return std::min(speed, g_ball.m.speed);
}
// A run turns the runner at most this much a frame (the dodges' turn).
constexpr std::int32_t kRunTurnPerFrame = 512;

// The direction lies more than 5120 off his move angle and the run motion
// cannot take the turn: what is left of the turn (distance, from his
// facing) spread over the rest of the motion needs more a frame than a run
// turns.
bool needs_sharp_turn(const MatchPlayer* p, std::uint32_t distance, std::uint16_t angle) {
  constexpr std::uint32_t kOffMoveAngle = 5120;
  if (angle_distance(p->move_angle, angle) <= kOffMoveAngle) return false;
  if (distance <= static_cast<std::uint32_t>(kRunTurnPerFrame)) return false;
  return turn_rate_to_motion_end(p, angle) > kRunTurnPerFrame;
}
// A running turn hands back to the run once it has played out (a looping
// curve once it wrapped), or once it is past its break-off frame with his
// facing within 16 of the way he wants to go and a run still wanted.
bool turn_can_resume_run(const MatchPlayer* p, std::uint16_t angle, std::int32_t speed) {
  constexpr std::uint32_t kFacingTurned = 16;
  if (motion_done(p)) return true;
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp || speed <= 0 || gap(p->facing, angle) > kFacingTurned) return false;
  return mp->frame >= static_cast<float>(motion_break_frame(mp->motion_id));
}
// A touch on a ball he is not on from the run: the receiving motion toward
// where the ball will be 4 scaled frames on, timed by that motion's own
// rules. The player on the ball plays it with the run's own pushes.
int try_run_touch_action(MatchPlayer* p) {
  if (g_ball_play.ball_owner == p->id) return 0;
  const std::uint16_t a = angle_to_point(p->x, p->z, pred_x(st(4)), pred_z(st(4)));
  return start_receive_motion(p, a);
}

// A runner who has lost the ball goes for it again (sub-state 1); the run
// motion carries on, or, when he is in another motion, the run starts from
// the given facing on the given foot.
void dribble_followup_step(MatchPlayer* p, int foot, std::uint16_t facing, int) {
  constexpr std::uint16_t kRunMotion = 554;
  if (!is_running_motion(motion_of(p))) {
    p->facing = facing;
    on_ball_local::restart_motion(p, kRunMotion, 0, 4);
    if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint16_t>(foot & 1);
  }
  p->sub_state = sub_code(RunWithBallStep::kGoForBall);
}
// A runner within 208 of the opposing active player is under his pressure.
// Every 4 scaled frames the two compare the runner's dribbling (ability
// (2, 21)) with the opponent's ability (1, 0), both rescaled at 50: the
// margin against the runner takes 16 speed units a point off his run, the
// margin for him as many points off the opponent's second skill percentage
// (his chance in the contact). A dodge that has played out gives way to the
// next motion.
void challenge_pressure_step(MatchPlayer* p) {
  constexpr std::uint32_t kPressureSq = 208u * 208u;
  constexpr std::int32_t kSpeedPerPoint = 16;
  const std::uint8_t oid = opposing_active_id(p);
  if (oid < 1 || oid >= kMatchPlayerSlots || p->dist_sq[player_slot(oid)] > kPressureSq) return;
  MatchPlayer& o = player_by_id(oid);
  if (MotionPlayer* mp = motion_player_of(*p); mp && mp->motion_id >= 39 && mp->motion_id <= 42 && motion_finished(mp))
    play_next_motion_blended(mp);
  const std::int32_t every = st(4) > 0 ? st(4) : 1;
  if (g_match_frame.frame_counter % static_cast<std::uint32_t>(every) != 0) return;
  const std::int32_t margin = static_cast<std::int32_t>(rescale_percent(on_ball_local::ab(p, 2, 21), 50)) -
                              static_cast<std::int32_t>(rescale_percent(on_ball_local::ab(&o, 1, 0), 50));
  if (margin < 0) {
    reduce_player_speed(p, -margin * kSpeedPerPoint);
  } else if (margin > 0) {
    std::uint8_t& pct = carry_fields::second_skill_pct(&o);
    pct = static_cast<std::uint8_t>(pct > margin ? pct - margin : 0);
  }
}
// While he may still break off his motion he turns on the spot to the
// angle; once he faces it he plays the motion (blend 6), unless he already
// does. True when he faces the angle in that motion.
bool turn_then_play_motion(MatchPlayer* p, std::uint16_t angle, std::uint16_t motion) {
  if (!receiver_local::can_carry_ball(p) || turn_on_spot(p, angle, 1) != 0) return false;
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  if (mp->motion_id != motion) start_motion_blend(mp, motion, 0, 6);
  return true;
}

bool may_push(MatchPlayer* p) {
  constexpr std::uint32_t kTouchReachSq = 2304;  // 48 squared
  return is_ball_controller(p) || p->ball_dist_sq <= kTouchReachSq || ball_contact_check(p, 24, p->facing, 0, 0, 255, 0);
}
