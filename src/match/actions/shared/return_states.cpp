/*
 * Looks after the edges of a player's action: the state he goes back to, what is dropped when an
 * action ends, and who chases the ball or makes room for it. The chaser routines pick a pressing
 * pair for a side, copy it into the active pair and send its first free member.
 * clear_teammates_from_ball reads that active pair to decide whether a player may move his mates
 * aside. Ball searches move one shared target cursor, so the code here saves it first and puts it
 * back afterwards.
 */
#include "match/actions/shared/return_states.h"

#include <cmath>

#include "match/core/action_steps.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/offside.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kPowerGaugeByte = 2;
constexpr std::uint8_t kGaugeModeByte = 6;
// Beyond the lines by a yard: the player is off the pitch.
constexpr float kReturnLimitX = kGoalLineX + 256.0f;
// Both limits lie 256 units outside their lines, so a player just over a line is not yet sent
// back.
constexpr float kReturnLimitZ = kTouchLineZ + 256.0f;

void clear_gauge(MatchPlayer* p) { p->state_bytes[kPowerGaugeByte] = 0; }

}  // namespace

// Sorts the current action state into four cases: keep it with the gauge, keep it with the gauge
// cleared, turn it into 9 or 10 by position, or drop it along with any pending action.
void remember_return_state(MatchPlayer* p) {
  switch (p->action_state) {
    case kActGaugeKick: case kActKickRun: case kActKickRunOther: case kActFirstTimePass:
      p->return_state = p->action_state;
      return;
    case kActFirstTimeStrike: case kActFirstTimeKick: case kActFirstTimeTakeOver:
      clear_gauge(p);
      p->return_state = p->action_state;
      return;
    case kActWaitFirstTime: {
      clear_gauge(p);
      const float sign = (p->side & 1) == 0 ? 1.0f : -1.0f;
      // The sign turns side 1's x round so that one threshold serves both sides: a side 1 player
      // at x -5000 gives 5000, above 4096, and gets 9, while a side 0 player there gets 10.
      p->return_state = p->x * sign > 4096.0f ? 9 : 10;
      return;
    }
    case kActRunWithBall: case kActTouch: case kActReceivePass: case kActMeetBall: case kActRunToBall:
      // In these ball states a return state stored earlier is kept; only the low byte is compared
      // with the empty marker.
      if ((p->return_state & 0xff) != kNoReturnState) return;
      clear_pending_ball_action(p);
      return;
    default:
      clear_gauge(p);
      p->return_state = kNoReturnState;
      clear_pending_ball_action(p);
      return;
  }
}

void clear_pending_ball_action(MatchPlayer* p) {
  clear_gauge(p);
  // Receiving and meeting the ball keep their return state, so the player can still go on to it
  // after this call.
  if (p->action_state != kActReceivePass && p->action_state != kActMeetBall) p->return_state = kNoReturnState;
  p->state_bytes[kGaugeModeByte] = 0;
  // Only the ball's controller may stop it. The rest state is set before the frames are simulated,
  // so the new path starts from it, and the short lock makes ball_contact_this_frame refuse a
  // deflected ball until it has run out.
  if (g_ball_play.ball_controller == p->id) {
    g_ball.m.flight_state = kBallAtRest;
    simulate_ball_frames(scaled_frames(24));
    g_ball.retouch_lock = static_cast<std::uint8_t>(scaled_frames(2));
  }
}

void take_ball_possession(MatchPlayer* p) {
  const std::uint8_t s = get_game_state(1);
  // In these three game states the call does nothing at all: no touch is recorded and the
  // controller stays as it was.
  if (s == 4 || s == 7 || s == 9) return;
  record_ball_touch(p->id);
  g_ball_play.ball_controller = p->id;
  ball_caught(p);
}

void return_to_pitch_check(MatchPlayer* p) {
  if (std::fabs(p->x) < kReturnLimitX && std::fabs(p->z) < kReturnLimitZ) return;
  // The ball owner may leave the pitch without being turned round, and the next test spares a
  // player who is already walking back.
  if (g_ball_play.ball_owner == p->id) return;
  if ((p->action_state == kActRunWithBall && p->sub_state == sub_code(RunWithBallStep::kPadWalk)) || (p->action_state == kActWalkToRestart && p->sub_state == sub_code(WalkToRestartStep::kBackOntoPitch)))
    return;
  // Beyond a touchline he heads straight in to z 0 at his own x; otherwise he is beyond a goal
  // line and heads for x 0 at his own z. Past both lines at a corner, the touchline rule wins.
  const float tx = std::fabs(p->z) >= kReturnLimitZ ? p->x : 0.0f;
  const float tz = std::fabs(p->z) >= kReturnLimitZ ? 0.0f : p->z;
  // A player already moving within 64 of the way back is left to his present action.
  if (angle_gap(p->move_angle, angle_to_point(p->x, p->z, tx, tz)) > 64) {
    p->action_state = kActWalkToRestart;
    p->sub_state = sub_code(WalkToRestartStep::kBackOntoPitch);
  }
}

void refresh_angles_to_ball() {
  // Uses the ball's position at the moment of the call, so the angles go stale as soon as the ball
  // or a player moves.
  for (std::uint8_t id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(id);
    p.ball_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
  }
}

void stand_when_motion_done(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  // A played value of 255 marks a motion that has run out; one still playing is not cut short.
  if (mp && mp->played == 255) set_motion(mp, 0, 0);
}

int trait_bit17(const MatchPlayer* p) {
  return static_cast<int>(squad_ability_bits(squad_player_of(*p), 8, 17, 1));
}

namespace {

constexpr std::uint8_t kPadControlKind = 1;
constexpr int kArrivalSearchKind = 35;

// By the point (x, z), or by arrival when by_arrival is set.
void send_side_chaser(const MatchPlayer* asker, int side, int mode, int switch_control, int switch_kind, bool by_arrival,
                      float x, float z) {
  // Callers may pass side ^ 1 of any side value, so only the low bit is kept as the index.
  side &= 1;
  // Mode 2 reuses the pair already chosen; the other modes choose a new one and make it the side's
  // active pair.
  if (mode != 2) {
    if (by_arrival) set_pressing_pair_by_arrival(side, 0, kArrivalSearchKind);
    else set_pressing_pair_to_point(side, x, z);
    g_active_player_pair[side] = {.active = g_team_positions.pressing_pair[side][0],
                                  .second = g_team_positions.pressing_pair[side][1]};
  }
  // Sends one player at most. An empty entry, the asker and an engaged player are passed over, so
  // the runner may be the second of the pair although the first stays the active player.
  for (const std::uint8_t id : g_team_positions.pressing_pair[side]) {
    MatchPlayer* q = player_if_any(id);
    if (!q || q == asker || player_is_engaged(q)) continue;
    // No switching assistance is kept for the pads: a pad player chases on
    // his own.
    if (q->control_kind == kPadControlKind) return;
    q->action_state = kActRunToBall;
    q->sub_state = kSubEntry;
    q->loose_ball_word = 255;
    if (switch_control) update_controlled_players(q, switch_kind);
    return;
  }
}

}  // namespace

namespace {

// Mode 0 sends a chaser for the player's own side only; the other modes send one for the opposing
// side as well.
void assign_chasers(MatchPlayer* p, int mode, int switch_control, bool by_arrival, float x, float z) {
  g_ball_play.keeper_ball_flag = 0;
  send_side_chaser(p, p->side, mode, switch_control, 1, by_arrival, x, z);
  if (mode == 0) return;
  // The opposing side's control switch uses kind 5 when no side is under offside watch, and kind 1
  // otherwise.
  const int kind = g_offside_watch.watched_side == kNoWatchedSide ? 5 : 1;
  send_side_chaser(p, p->side ^ 1, mode, switch_control, kind, by_arrival, x, z);
}

}  // namespace

void assign_chasers_to_point(MatchPlayer* p, int mode, int switch_control, float x, float z) {
  assign_chasers(p, mode, switch_control, false, x, z);
}

void assign_chasers_by_arrival(MatchPlayer* p, int mode, int switch_control) {
  // The zeros are fillers; the search by arrival does not read the point.
  assign_chasers(p, mode, switch_control, true, 0.0f, 0.0f);
}

namespace {

constexpr std::uint8_t kMoveOffJobRequest = 17;
// This is 384 squared, the same distance as kBallNearSq below.
constexpr std::uint32_t kNearBallSq = 0x24000;
constexpr std::uint32_t kMateNearSq = 1048576;       // 1024 squared
constexpr std::uint32_t kMateCloseSq = 102400;       // 320 squared
constexpr std::uint32_t kMateFarSq = 4194304;        // 2048 squared
constexpr std::uint32_t kPointNearSq = 1048576;      // 1024 squared
constexpr std::uint32_t kHoldGroundSq = 512u * 512u;
constexpr std::uint32_t kBallNearSq = 384u * 384u;

bool kicking_motion(const MatchPlayer* p) {
  const std::uint8_t c = action_local::motion_class_of(p);
  return (c == 3 || c == 4) && p->action_state != kActChallenge;
}

// The frame at which p meets the ball as `asker` sees it (the last frame when
// he has no view), the cursor left as found.
std::int32_t view_frame(const MatchPlayer* p, const MatchPlayer* asker) {
  const TargetCursor saved = save_target_cursor();
  search_player_ball_view(p, asker);
  // Must be read before the cursor is restored, as the restore may put the old target frame back.
  const std::int32_t frame = g_ball.target_frame;
  restore_target_cursor(saved);
  return frame;
}

// Whether team-mate t, in his action state, is to be cleared for p.
bool mate_qualifies(const MatchPlayer* p, const MatchPlayer* t, bool kicking, bool in_possession) {
  switch (t->action_state) {
    case kActMoveToTarget: case kActReceivePass: case kActBallHunt: case kActRunInAfterKick: case kActEaseOff:
    case kActBallHuntJoined:
      return true;
    case kActCloseDown: case kActCover: {
      const std::int32_t mine = view_frame(p, t);
      const MatchPlayer* o = opposing_active_player(p);
      const std::int32_t theirs = o ? view_frame(o, p) : 255;
      // The mate gives way if p meets the ball no later than the opponent, or no more than st(8)
      // frames after the mate himself. With p at 30, the opponent at 25, the mate at 24 and st(8)
      // equal to 8, 30 is within 32 and he is cleared.
      return mine <= theirs || mine <= view_frame(t, t) + action_local::st(8);
    }
    case kActRunToBall: {
      // A mate running to the ball gives way only while the side has possession, he is not moving
      // up, and p is no later than the opponent.
      if (!in_possession || t->sub_state == sub_code(RunToBallStep::kMoveUp)) return false;
      const MatchPlayer* o = opposing_active_player(p);
      return !o || view_frame(p, t) <= view_frame(o, p);
    }
    case kActKeeperPosition: case kActKeeperComeOut:
      return kicking;
    default:
      return false;
  }
}

// t follows p (action state 69) after the kind of move-off in `away`.
void follow_player(MatchPlayer* t, MatchPlayer* p, std::uint8_t away) {
  // Keeps the kind of move-off: 0 for a mate close to p, 1 for one near the target point.
  pass_aim_counter(t) = away;
  t->receiver = p->id;
  t->action_state = kActEscortRun;
  t->sub_state = kSubEntry;
  t->action_param_a = p->action_state;
  mark_target_position(t, p->id);
}

void request_move_off(MatchPlayer* t, const MatchPlayer* p) {
  // Leaves the mate's action state alone; the request only stores a job and whom it concerns.
  t->job_target_byte = kMoveOffJobRequest;
  t->marked_index = p->id;
}

}  // namespace

void clear_teammates_from_ball(MatchPlayer* p, int allow_far) {
  using namespace action_local;
  if (!ball_in_play()) return;
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  // Just the side's active or second player may clear the others, so two mates do not send each
  // other away at will.
  if (pair.active != p->id && pair.second != p->id) return;
  const bool kicking = kicking_motion(p);
  const bool in_possession = g_ball_play.out_of_possession[p->team & 1] == 0;
  const float bff = g_loose_ball.frames_since_touch;
  if (!in_possession && !kicking) {
    if (is(g_ball.state, {2, 3, 4, 8, 15}) || someone_in_possession()) return;
  } else if (in_possession && !kicking && (g_ball.state == kBallDeflected || g_ball.state == kBallPokedAway)) {
    // With a deflected or poked ball, wait until it has been free for more than st(32) frames,
    // lies within 512 units and has slowed to 8191 or less.
    if (bff <= static_cast<float>(st(32)) || p->ball_dist_sq > 262143u || g_ball.m.speed > 8191) return;
  }
  const bool far = p->action_state == kActRunToBall || (p->action_state == kActKickRun && p->sub_state >= sub_code(KickRunStep::kFollowStart) && p->sub_state <= sub_code(KickRunStep::kFollowRun));
  // In states 5, 6 and 8 the chosen receiver is left alone, since moving him off would spoil the
  // ball meant for him.
  const std::uint8_t skipped = is(p->action_state, {5, 6, 8}) ? p->receiver : kNoPlayer;
  const TargetCursor saved = save_target_cursor();
  // The point is copied once here, because the qualifying tests in the loop move the cursor for a
  // while.
  const float cx = saved.x, cz = saved.z;
  const int first = p->side == 0 ? kKeeperIdSide0 : kKeeperIdSide1;
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    MatchPlayer* t = &player_by_id(static_cast<std::uint8_t>(id));
    if (t == p || !player_is_active(t) || is_active_or_controlled(t) || t->id == skipped) continue;
    if (!mate_qualifies(p, t, kicking, in_possession)) continue;
    // With the ball within 384 of p and no kick under way, mates in the attacking box keep their
    // places.
    if (p->ball_dist_sq < kNearBallSq && !kicking && in_attacking_box(t)) continue;
    const std::uint32_t d = p->dist_sq[player_slot(t->id)];
    const bool out_of_the_way = own_side_touched_last(p) || t->speed <= pace_limit(p, 4352) ||
                                gap(t->move_angle, g_ball.m.direction) > 32;
    // Within 320 units a mate counts in whatever direction he stands; from there to 1024 he must
    // be roughly in front of p.
    if (d <= kMateNearSq && (d < kMateCloseSq || gap(p->facing, p->bearings[player_slot(t->id)]) < 65) &&
        out_of_the_way) {
      // A mate on his way to a target, more than 512 from p and 384 from the ball, is only asked
      // to move; the others are switched to the escort run.
      if (t->action_state == kActMoveToTarget && d > kHoldGroundSq && t->ball_dist_sq > kBallNearSq)
        request_move_off(t, p);
      else
        follow_player(t, p, 0);
    } else if (allow_far && !someone_in_possession() && far && dist_sq_int(t->x, t->z, cx, cz) < kPointNearSq &&
               d < kMateFarSq) {
      if (t->action_state == kActMoveToTarget) {
        request_move_off(t, p);
      } else {
        // Adding half a turn points him away from the target, and the cast wraps the sum: 0xC000
        // becomes 0x4000. These fields are set here because follow_player fills only
        // action_param_a.
        t->aim_angle_b = static_cast<std::uint16_t>(angle_to_point(t->x, t->z, cx, cz) + 0x8000);
        t->action_param_b = static_cast<std::int32_t>(cx);
        t->action_param_c = static_cast<std::int32_t>(cz);
        follow_player(t, p, 1);
      }
    }
  }
  restore_target_cursor(saved);
}
