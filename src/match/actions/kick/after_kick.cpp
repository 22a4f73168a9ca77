// The after-kick bookkeeping, in its order: the gate (the kicker is still
// the last toucher of a ball just played), the prediction cursor, then by
// the kick kind who receives and who chases, the offside watch, the
// team-mates standing in the ball's line, and last the other side's answer
// (its keeper's pair or the controller switch to him).
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/after_kick.h"

#include "match/actions/shared/action_local.h"
#include "match/actions/kick/kick_path_search.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/ai/tactics/direction_pairs.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/offside.h"
#include "match/core/rule_event.h"

using action_local::enter_state;
using action_local::gap;
using action_local::is;
using action_local::st;
using meeting_fields::ball_contact_mode;

namespace {

constexpr std::uint16_t kChaseBesideBall = 64;
constexpr std::uint16_t kReceiveRun = 16;
constexpr std::uint32_t kNearTargetSq = 1638400;  // 1280 squared
constexpr std::uint32_t kFarFromOwnTargetSq = 262144;  // 512 squared
constexpr std::int32_t kPredictionHorizon = 224;

// The reception kind state 11 reads: the action word after the target.
using kick_fields::reception_kind;

bool clockwise_of(std::uint16_t d, std::uint16_t c) { return static_cast<std::uint16_t>(d - c) <= 0x8000; }

float target_x() { return static_cast<float>(g_pass_aim_point.aim_point_x); }
float target_z() { return static_cast<float>(g_pass_aim_point.aim_point_z); }

// A team-mate sent to run beside the ball: not the receiver, not engaged and
// without a reserved job.
void send_beside_ball(MatchPlayer* p, std::uint8_t receiver) {
  if (p->id == receiver || player_is_engaged(p) || player_job_reserved(p)) return;
  enter_state(p, kActRunToBall, kChaseBesideBall);
}

// Kinds 1, 3 and 7: the nearest team-mate to the target may take it over;
// the receiver runs onto the ball.
void pass_into_run(MatchPlayer* k, std::uint8_t& r) {
  set_pressing_pair_to_point(k->side & 1, target_x(), target_z());
  const std::uint8_t l = pressing_partner(k);
  if (MatchPlayer* lp = player_if_any(l); lp && lp != k) {
    const bool near = squared_distance(lp->x, lp->z, target_x(), target_z()) <= kNearTargetSq;
    if (near || gap(angle_to_point(lp->x, lp->z, target_x(), target_z()), k->attack_angle) <= 32) r = l;
    else send_beside_ball(lp, r);
  }
  MatchPlayer* rp = player_if_any(r);
  if (!rp || !receiver_can_take_pass(rp)) return;
  update_controlled_players(rp, 1);
  k->receiver = r;
  flag_markers_of(r);
  post_pass_event(k, r, 4, 2);
  const std::uint16_t to_target = angle_to_point(rp->x, rp->z, target_x(), target_z());
  if (gap(to_target, k->attack_angle) >= 48 && gap(to_target, k->bearings[player_slot(r)]) <= 16) {
    enter_state(rp, kActReceivePass, kSubEntry);
    reception_kind(rp) = 0;
  } else {
    enter_state(rp, kActReceivePass, kReceiveRun);
  }
}

void pass_to_feet_of_run(MatchPlayer* k, std::uint8_t r) {
  if (MatchPlayer* rp = player_if_any(r); rp && receiver_can_take_pass(rp)) {
    update_controlled_players(rp, 1);
    enter_state(rp, kActReceivePass, kReceiveRun);
  }
  set_pressing_pair_to_point(k->side & 1, target_x(), target_z());
  if (MatchPlayer* lp = player_if_any(pressing_partner(k)); lp && lp != k) send_beside_ball(lp, r);
}

// Kind 5: both sides race for the ball.
void race_for_ball(MatchPlayer* k, std::uint8_t r) {
  const int side = k->side & 1, other = side ^ 1;
  if (MatchPlayer* rp = player_if_any(r); rp && receiver_can_take_pass(rp)) {
    update_controlled_players(rp, 1);
    k->receiver = r;
    flag_markers_of(r);
    g_active_player_pair[side].active = r;
    enter_state(rp, kActRunToBall, kSubEntry);
  }
  set_pressing_pair_to_point(other, target_x(), 0.0f);
  const std::uint8_t* pair = g_team_positions.pressing_pair[other];
  if (MatchPlayer* pp = player_if_any(pair[0]); pp && !player_is_busy(pp)) {
    update_controlled_players(pp, 5);
    k->receiver = pp->id;
    flag_markers_of(pp->id);
    post_pass_event(k, pp->id, 1, 2);
    g_active_player_pair[other].active = pp->id;
    enter_state(pp, kActRunToBall, kSubEntry);
  }
  g_active_player_pair[other].second = pair[1];
}

// Kind 6: the ball runs on loose; the team-mate nearest where it stops goes.
void loose_ball_after_kick(MatchPlayer* k) {
  simulate_kick_path(g_ball.m.direction, g_ball.m.direction, g_ball.m.speed, g_pass_aim_point.aim_point_x,
                     g_pass_aim_point.aim_point_z, g_ball.m.vertical_speed, 0, 0);
  g_pass_aim_point.aim_point_x = static_cast<std::int32_t>(g_ball.sim.x);
  g_pass_aim_point.aim_point_z = static_cast<std::int32_t>(g_ball.sim.z);
  set_pressing_pair_to_point(k->side & 1, target_x(), target_z());
  const std::uint8_t v = pressing_partner(k);
  if (MatchPlayer* vp = player_if_any(v); vp && vp != k && !player_is_busy(vp)) {
    g_active_player_pair[k->side & 1].second = v;
    enter_state(vp, kActRunToBall, kSubEntry);
  }
}

// The default kinds: the receiver (or the team-mate near the ball after a
// first-time flick) receives, and a pass back to the kicker is a one-two.
void pass_to_receiver(MatchPlayer* k, std::uint8_t r) {
  std::uint8_t v = r;
  MatchPlayer* rp = player_if_any(r);
  if (rp && rp->role != kKeeperRole &&
      is(action_local::motion_of(k), {223, 457, 548, 586, 835, 838, 844, 870})) {
    if (MatchPlayer* lp = player_if_any(pressing_partner(k)); lp && lp->ball_dist >= 1024) v = lp->id;
  }
  MatchPlayer* vp = player_if_any(v);
  const std::uint8_t kind = k->kick_kind;
  if (!vp || !receiver_can_take_pass(vp)) {
    k->kick_kind = 0;
    return;
  }
  update_controlled_players(vp, 1);
  enter_state(vp, kActReceivePass, kSubEntry);
  if (kind == 2 || kind == 9) {
    reception_kind(vp) = kind == 2 ? 2 : 3;
    vp->receiver = k->id;
  } else {
    reception_kind(vp) = k->action_param_f != 0 ? 1 : 0;
  }
  if (kind == 2 || kind == 9 || k->own_goal_run_flag == 1 || kind == 11) k->kick_kind = 2;
}

// Team-mates standing in the ball's line go after it, unless one holding a
// job runs clear of the line toward his own target anyway.
void send_players_in_line(MatchPlayer* k) {
  const std::int64_t d = k->kick_distance;
  const std::int64_t d2 = d * d;
  const auto max_sq = static_cast<std::uint32_t>(d2 > 0xffffffffLL ? 0xffffffffLL : d2);
  const std::uint16_t dir = g_ball.m.direction;
  set_pressing_pair_in_direction(k->side & 1, g_ball.m.x, g_ball.m.z, dir, 24, max_sq);
  const std::uint8_t pair[2] = {g_team_positions.pressing_pair[k->side & 1][0],
                                g_team_positions.pressing_pair[k->side & 1][1]};
  const auto ahead = static_cast<float>(st(16));
  for (std::uint8_t id : pair) {
    MatchPlayer* z = player_if_any(id);
    if (!z || z == k || z->role == kKeeperRole || z->action_state == kActRunToBall || player_is_engaged(z)) continue;
    if (player_job_reserved(z)) {
      const std::uint16_t to_him = k->bearings[player_slot(id)];
      const std::uint16_t to_later = angle_to_point(k->x, k->z, z->x + z->vx * ahead, z->z + z->vz * ahead);
      const std::uint16_t to_target = angle_to_point(k->x, k->z, z->target_x, z->target_z);
      const bool runs_clear = gap(to_him, dir) > 12 && gap(to_later, dir) > 12 &&
                              clockwise_of(to_target, dir) == clockwise_of(to_him, dir) &&
                              squared_distance(z->x, z->z, z->target_x, z->target_z) > kFarFromOwnTargetSq;
      if (runs_clear) continue;
    }
    enter_state(z, kActRunToBall, kChaseBesideBall);
    ball_contact_mode(z) = 0;
  }
}

// The other side answers: its keeper's pair goes for the ball, or a person's
// controller switches to the keeper.
void other_side_answers(MatchPlayer* k) {
  const int other = (k->side & 1) ^ 1;
  MatchPlayer& keeper = player_by_id(first_id_of_side(other));
  if (keeper.control_kind != 0) {
    set_pressing_pair_by_arrival(other, 0, 35);
    ActivePlayerPair& pair = g_active_player_pair[other];
    pair.active = g_team_positions.pressing_pair[other][0];
    if (pair.active == pair.second) pair.second = g_team_positions.pressing_pair[other][1];
  } else if (gap(g_ball.m.direction, k->attack_angle) <= 0x50 || g_ball_play.focus_point_x != kNoPoint) {
    update_controlled_players(&keeper, 0);
  }
}

}  // namespace

void set_prediction_cursor_to_target() {
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const std::uint32_t to_target = squared_distance(bx, bz, target_x(), target_z());
  const std::int32_t horizon = action_local::fr(kPredictionHorizon);
  std::int32_t i = 0;
  for (; i < horizon; i += 2) {
    if (squared_distance(bx, bz, action_local::pred_x(i), action_local::pred_z(i)) > to_target) break;
  }
  g_ball.arrival_frames = static_cast<std::uint16_t>(i);
}

bool receiver_can_take_pass(MatchPlayer* p) {
  if (p->action_state == kActContactReaction) {
    update_controlled_players(p, 1);
    return false;
  }
  return is(p->action_state, {4, 5, 6, 8, 9, 15, 24, 44, 48, 67}) || !player_is_engaged(p);
}

void after_kick_bookkeeping(MatchPlayer* k) {
  if (g_ball_play.touch_ids[0] != k->id || action_local::ball_free_frames() >= static_cast<float>(st(8)) ||
      g_ball.state > 2)
    return;
  set_prediction_cursor_to_target();
  std::uint8_t r = k->receiver;
  const std::uint8_t kind = k->kick_kind;
  if (!names_a_receiver(r)) {
    offside_watch_pass(k);
    other_side_answers(k);
    return;
  }
  switch (kind) {
    case 1: case 3: case 7:
      if (kind != 1)
        track_defender_step(k, 2, 1, static_cast<float>(g_ball_play.landing_point_x),
                            static_cast<float>(g_ball_play.landing_point_z));
      pass_into_run(k, r);
      break;
    case 4: pass_to_feet_of_run(k, r); break;
    case 5: race_for_ball(k, r); break;
    case 6: loose_ball_after_kick(k); break;
    default: pass_to_receiver(k, r); break;
  }
  if (kind == 6) offside_watch_pass(k);
  else offside_watch_pass_call(k);
  send_players_in_line(k);
  k->receiver = kNoPlayer;
  if (kind == 5 || kind == 3 || kind == 7) return;
  other_side_answers(k);
}
