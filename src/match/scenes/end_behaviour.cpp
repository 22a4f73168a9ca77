#include "match/scenes/end_behaviour.h"

#include <algorithm>
#include <cmath>

#include "platform/math_constants.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/period_end.h"
#include "match/scenes/end_behaviour_fields.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

namespace {
using namespace end_behaviour_fields;

constexpr std::uint8_t kWalkOn = 73, kJogOn = 74, kStopAndChoose = 75, kTurnedBack = 71;
constexpr std::uint16_t kSubFirstGait = 0, kSubSlowing = 1, kSubChoose = 2;
constexpr std::uint16_t kSubWalkStart = 16, kSubWalkTurn = 20, kSubWalkOn = 21;
constexpr std::uint16_t kSubJogStart = 48, kSubJogOn = 50;
constexpr float kExitZ = 15712.2f;
constexpr float kKeeperHomeX = 13209.0f;
constexpr float kAhead = 1024.0f;
constexpr float kWanderAhead = 3840.0f;
constexpr float kWanderNear = 2048.0f;
constexpr std::int32_t kFastSlowDown = 4864;
constexpr std::uint32_t kFacingExit = 9472;
constexpr std::uint16_t kStandMotion = 447;

int fps() { return g_sim_rate.sim_fps > 0 ? g_sim_rate.sim_fps : 60; }
constexpr float kAngleToRadians = kTwoPi / 65536.0f;

std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}
bool is_stand(std::uint16_t m) { return m == 0 || m == 447 || m == 274 || m == 749; }

std::uint8_t scene_kind_of(const MatchPlayer* p) { return g_period_end.side_reaction[p->side & 1]; }
bool wanders(const MatchPlayer* p) {
  const std::uint8_t k = scene_kind_of(p);
  return k == 8 || k == 9;
}

void point_ahead(const MatchPlayer* p, float d, float& x, float& z) {
  const float a = static_cast<float>(p->facing) * kAngleToRadians;
  x = p->x + d * std::cos(a);
  z = p->z + d * std::sin(a);
}

void walk(PlayerTableEntry e) { scripted_walk_step(e, e.player->target_x, e.player->target_z); }

// Kinds 8 and 9: from team-mate to team-mate on the pitch.
void wander_target(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (walk_stage(p) == 1) {
    const float dx = p->target_x - p->x, dz = p->target_z - p->z;
    if (dx * dx + dz * dz <= kAhead * kAhead) walk_stage(p) = 0;
    return;
  }
  const MatchPlayer* best = nullptr;
  float best_d = 0.0f;
  const int first = first_id_of_side(p->side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (q.id == p->id || std::fabs(q.x) >= kGoalLineX || std::fabs(q.z) >= kTouchLineZ) continue;
    const MotionPlayer* mp = motion_player_of(q);
    if (!mp || !mp->active) continue;
    const float dx = q.x - p->x, dz = q.z - p->z, d = dx * dx + dz * dz;
    if (d <= kWanderNear * kWanderNear || (best && d >= best_d)) continue;
    best = &q;
    best_d = d;
  }
  if (best) {
    p->target_x = best->x;
    p->target_z = best->z;
  } else {
    const std::uint16_t a = angle_to_point(p->x, p->z, 0.9f * p->x, kExitZ);
    p->target_x = p->x + kWanderAhead * std::cos(static_cast<float>(a) * kAngleToRadians);
    p->target_z = p->z + kWanderAhead * std::sin(static_cast<float>(a) * kAngleToRadians);
  }
  walk_stage(p) += 1;
}

void kick_away_ball(MatchPlayer* p) {
  if (g_ball_play.ball_owner == p->id) kick_ball(p, p->facing, p->speed / 2, 0);
}

void first_gait(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  reset_end_behaviour(e);
  e.control->scene_distance = 0;
  if ((g_period_end.end_flags & kEndGoldenGoal) && !wanders(p)) {
    walk_off_target(e);
    reset_and_request_motion(e, 1);
    walk(e);
    p->sub_state = kSubWalkStart;
    return;
  }
  std::uint8_t gait;
  if (is_stand(motion_of(p))) {
    gait = 0;
    p->speed = 0;
  } else if (team_score(p->side & 1, 0) <= team_score((p->side & 1) ^ 1, 0)) {
    gait = p->speed < kFastSlowDown ? 1 : 3;
  } else {
    gait = match_random_below(2) ? 1 : 0;
  }
  reset_and_request_motion(e, gait);
  if (gait == 1) e.control->scene_distance = static_cast<std::uint32_t>(match_random_below(fps()) + fps() / 2);
  p->sub_state = kSubSlowing;
}

void slowing(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  float x, z;
  point_ahead(p, kAhead, x, z);
  p->target_x = std::clamp(x, -kGoalLineX, kGoalLineX);
  p->target_z = std::clamp(z, -kTouchLineZ, kTouchLineZ);
  walk(e);
  if (e.control->scene_distance > 0) e.control->scene_distance -= 1;
  const std::uint8_t phase = e.control->request.request_phase;
  if (phase == kPhaseAtSpeed || phase == kPhaseStopped) {
    e.control->scene_distance = 0;
    reset_end_behaviour(e);
    p->sub_state = kSubChoose;
  }
}

void start_steps(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  kick_away_ball(p);
  switch (p->sub_state) {
    case kSubFirstGait:
      first_gait(e);
      if (p->sub_state != kSubSlowing) break;
      [[fallthrough]];
    case kSubSlowing:
      slowing(e);
      break;
    case kSubChoose:
      walk_off_target(e);
      p->move_angle = p->facing;
      if (start_end_action(e, 1)) {
        reset_and_request_motion(e, 1);
      } else {
        p->sub_state = kSubWalkStart;
      }
      break;
    default:
      // Up again after lying injured: on toward the exit.
      p->sub_state = wanders(p) ? kSubFirstGait : kSubWalkStart;
      break;
  }
  keep_on_pitch_check(e);
}

void walk_steps(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  switch (p->sub_state) {
    case kSubWalkStart:
      walk_off_target(e);
      reset_and_request_motion(e, 1);
      walk(e);
      p->sub_state = kSubWalkTurn;
      break;
    case kSubWalkTurn:
      walk_off_target(e);
      if (angle_distance(p->facing, angle_to_point(p->x, p->z, p->target_x, p->target_z)) <= kFacingExit)
        p->sub_state = kSubWalkOn;
      walk(e);
      break;
    default:
      walk_off_target(e);
      walk(e);
      start_end_action(e, 0);
      break;
  }
  keep_on_pitch_check(e);
}

void jog_steps(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  walk_off_target(e);
  if (p->sub_state == kSubJogStart) {
    reset_and_request_motion(e, 2);
    p->sub_state = kSubJogOn;
  }
  walk(e);
  start_end_action(e, 0);
  keep_on_pitch_check(e);
}

// Whether a step of d along his move direction takes him off the pitch.
bool move_leaves_pitch(const MatchPlayer* p, float d) {
  const float a = static_cast<float>(p->move_angle) * kAngleToRadians;
  const float x = p->x + d * std::cos(a), z = p->z + d * std::sin(a);
  return std::fabs(x) > kGoalLineX || std::fabs(z) > kTouchLineZ;
}
}  // namespace

void reset_end_behaviour(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  scene_fields::collision_class(p) = scene_fields::kCollisionReacting;
  current_action(p) = 0;
  action_count(p) = 0;
  walk_stage(p) = 0;
  p->action_flags = 0;
  edge_cooldown(p) = 0;
  scene_fields::reaction_countdown(p) = 0;
  e.control->scene_word = 0;
  e.control->scene_distance = 0;
  e.control->scene_slot = 0;
}

void walk_off_target(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (e.control->scene_distance > 0) {
    e.control->scene_distance -= 1;
    point_ahead(p, kAhead, p->target_x, p->target_z);
    return;
  }
  if (wanders(p)) {
    wander_target(e);
    return;
  }
  if (g_period_end.side_scene_kind[p->side & 1] == 5) {
    if (is_keeper_id(p->id)) {
      p->target_x = (p->side & 1) == 0 ? kKeeperHomeX : -kKeeperHomeX;
      p->target_z = 0.0f;
    } else {
      formation_home_point(e, p->target_x, p->target_z);
    }
    return;
  }
  p->target_x = 0.0f;
  p->target_z = kExitZ;
}

bool start_end_action(PlayerTableEntry e, int) {
  MatchPlayer* p = e.player;
  PlayerControl& c = *e.control;
  if (c.scene_motion == 0 || c.scene_motion == c.reaction_code) return false;
  switch (c.scene_motion) {
    case kWalkOn:
    case kJogOn: {
      const bool walk_on = c.scene_motion == kWalkOn;
      c.scene_distance = static_cast<std::uint32_t>(match_random_below(3 * fps()));
      c.reaction_code = static_cast<std::uint8_t>(c.scene_motion);
      c.scene_motion = 0;
      if (walk_on && p->sub_state != kSubWalkTurn && p->sub_state != kSubWalkOn) p->sub_state = kSubWalkStart;
      if (!walk_on && p->sub_state != kSubJogOn) p->sub_state = kSubJogStart;
      return false;
    }
    case kStopAndChoose:
      p->sub_state = kSubChoose;
      c.reaction_code = 0;
      c.scene_motion = 0;
      return true;
    default:
      // The gesture actions come with the end-of-match bank; without them
      // the player walks on.
      c.scene_motion = 0;
      return false;
  }
}

void keep_on_pitch_check(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (edge_cooldown(p) > 0) {
    edge_cooldown(p) -= 1;
    return;
  }
  if (p->z > kTouchLineZ || e.control->reaction_code == kTurnedBack) return;
  if (p->speed >= 2048 && angle_distance(p->facing, p->move_angle) <= 32 && move_leaves_pitch(p, 768.0f)) {
    walk_off_target(e);
    e.control->scene_motion = kTurnedBack;
  } else if (move_leaves_pitch(p, 256.0f)) {
    walk_off_target(e);
    p->speed = 0;
    if (MotionPlayer* mp = motion_player_of(*p)) set_motion(mp, kStandMotion, 0);
    e.control->scene_motion = kWalkOn;
  } else {
    return;
  }
  start_end_action(e, 1);
  edge_cooldown(p) = 4 * fps();
}

void player_state_46_update(MatchPlayer* player) {
  const PlayerTableEntry e = get_player(player->id);
  if (!e.player) return;
  switch (player->sub_state & 0xF0) {
    case 0x00: start_steps(e); break;
    case 0x10: walk_steps(e); break;
    case 0x30: jog_steps(e); break;
    default: break;
  }
}
