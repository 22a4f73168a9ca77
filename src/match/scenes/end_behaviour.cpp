/*
 * Steps one player per call after a period has ended: the high four bits of his sub-state select
 * the start, walk, jog, pair or group handler, and the handler moves the sub-state on. Most steps
 * first renew target_x and target_z through walk_off_target, then walk or turn toward that point.
 * Choosers leave their pick in scene_motion, and start_end_action turns it into a running action.
 * The start, walk and jog handlers finish with keep_on_pitch_check, which can replace what they
 * just decided. scene_distance, walk_stage and edge_cooldown carry over between frames, and
 * reset_end_behaviour clears them together.
 */
#include "match/scenes/end_behaviour.h"

#include <algorithm>
#include <cmath>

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
#include "match/scenes/end_behaviour_local.h"
#include "match/actions/off_ball/walking.h"
#include "match/motion/motion_table.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

namespace {
using namespace end_behaviour_fields;
using namespace end_behaviour_local;

constexpr std::uint16_t kSubFirstGait = 0, kSubSlowing = 1, kSubInjured = 3, kSubUpAgain = 4;
constexpr std::uint16_t kSubWalkAfterInjury = 22;
// Sub-states from here on do nothing.
constexpr std::uint16_t kSubStateLimit = 112;
constexpr float kExitZ = 15712.2f;
constexpr float kKeeperHomeX = 13209.0f;
constexpr float kAhead = 1024.0f;
constexpr float kWanderAhead = 3840.0f;
constexpr float kWanderNear = 2048.0f;
constexpr float kNeighbourReach = 2048.0f;
constexpr std::int32_t kFastSlowDown = 4864;
// Angles are 16-bit with 65536 to a turn, so this is about 52 degrees, and kTurnAfterAction below
// is 67.5 degrees.
constexpr std::uint32_t kFacingExit = 9472;
constexpr std::uint32_t kTurnAfterAction = 0x3000;
constexpr std::uint16_t kStandMotion = 447;
constexpr std::uint16_t kLyingMotion = 1014, kGettingUpMotion = 677;
constexpr std::uint16_t kWideTurnMotion = 1120, kTurnMotion = 1118, kWalkOffMotion = 1113;
constexpr std::int32_t kWalkOffSpeed = 1664;


bool is_stand(std::uint16_t m) { return m == 0 || m == 447 || m == 274 || m == 749; }

void point_ahead(const MatchPlayer* p, float d, float& x, float& z) {
  x = p->x + along_x(p->facing, d);
  z = p->z + along_z(p->facing, d);
}

void walk(PlayerTableEntry e) { scripted_walk_step(e, e.player->target_x, e.player->target_z); }

// Kinds 8 and 9: from team-mate to team-mate on the pitch. The nearest of
// the first four team-mates of his list who is inside the pitch, in no
// scene, farther than 2048 and not lying injured becomes the target.
void wander_target(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // Stage 1 means a target is already held: it stays until he is within 1024 of it, and the call
  // that notices this only clears the stage. The new target is picked on the next call.
  if (walk_stage(p) == 1) {
    if (target_distance_sq(p) <= kAhead * kAhead) walk_stage(p) = 0;
    return;
  }
  const MatchPlayer* best = nullptr;
  constexpr int kLooked = 4;
  for (int i = 0; i < kLooked; ++i) {
    const std::uint8_t id = p->near_ids[p->side & 1][i];
    // The first entry that is not a player id ends the search, even if fewer than four were looked
    // at.
    if (!is_player_id(id)) break;
    const MatchPlayer& q = g_match_players.slots[player_slot(id)];
    const MotionPlayer* mp = motion_player_of(q);
    if (!mp || !mp->active || std::fabs(q.x) >= kGoalLineX || std::fabs(q.z) >= kTouchLineZ) continue;
    if (get_player(player_slot(id)).control->scene_slot != 0 || q.sub_state == kSubInjured) continue;
    if (p->dist_sq[player_slot(id)] <= static_cast<std::uint32_t>(kWanderNear * kWanderNear)) continue;
    best = &q;
    break;
  }
  if (best) {
    p->target_x = best->x;
    p->target_z = best->z;
  } else {
    // With no suitable team-mate he heads 3840 units toward a point level with the exit, at nine
    // tenths of his own x, so he drifts slightly toward the middle.
    const std::uint16_t a = angle_to_point(p->x, p->z, 0.9f * p->x, kExitZ);
    p->target_x = p->x + along_x(a, kWanderAhead);
    p->target_z = p->z + along_z(a, kWanderAhead);
  }
  walk_stage(p) += 1;
}

// Bends the way to the target around the first player of either side who
// stands within 2048 in that direction.
void steer_target_around_neighbours(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint16_t a = direction_to_target(p);
  const auto reach = static_cast<std::int32_t>(kNeighbourReach);
  const std::uint8_t own = neighbour_in_direction(e, a, reach, p->side & 1);
  const std::uint8_t other = neighbour_in_direction(e, a, reach, (p->side & 1) ^ 1);
  std::uint8_t b = own ? own : other;
  // Zero means nobody is in the way. When both sides have someone, the opponent counts only if he
  // is strictly nearer; a tie keeps the team-mate.
  if (own && other && p->dist_sq[player_slot(other)] < p->dist_sq[player_slot(own)]) b = other;
  if (!b) return;
  constexpr int kAside = 2048, kMaxBend = 2048;
  const auto wanted =
      static_cast<std::uint16_t>(p->move_angle + (faces_other_player(e, b) ? -kAside : kAside));
  // The signed 16-bit cast gives the short way round across the wrap: a = 65000 and wanted = 500
  // yield 1036, not -64500. The bend is then held to 2048 (11.25 degrees) either side of the
  // direct line, so a = 1000 and wanted = 7048 end at 3048.
  const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(wanted - a));
  const int bend = std::clamp(static_cast<int>(diff), -kMaxBend, kMaxBend);
  const auto d = static_cast<std::uint16_t>(a + bend);
  // This overwrites the real target. Most destinations are worked out again on the next call, but
  // a wanderer in stage 1 keeps the bent point as his target.
  p->target_x = p->x + along_x(d, kNeighbourReach);
  p->target_z = p->z + along_z(d, kNeighbourReach);
}

void kick_away_ball(MatchPlayer* p) {
  if (g_ball_play.ball_owner == p->id) kick_ball(p, p->facing, p->speed / 2, 0);
}

// The chance, once a frame at gait speed, of choosing a new action on the
// way: 1 in 0.8 seconds of frames.
bool chance_to_choose() { return match_random_below(fps() * 4 / 5) == 0; }

void first_gait(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  reset_end_behaviour(e);
  e.control->scene_distance = 0;
  // After a golden goal, players who do not wander skip the slowing down and go straight to the
  // walk.
  if ((g_period_end.end_flags & kEndGoldenGoal) && !wanders(p)) {
    walk_off_target(e);
    reset_and_request_motion(e, 1);
    walk(e);
    p->sub_state = kSubWalkStart;
    return;
  }
  std::uint8_t gait;
  if (is_stand(figure_motion_id(*p))) {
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
  // Clamping keeps the point ahead inside the pitch, so a player slowing down near a line is not
  // led over it.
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

// Lying injured when the whistle went: he lies on, gets up, turns toward
// where he goes and walks off.
void lying_injured(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = motion_of(p);
  if (!mp) return;
  const float half_rate = g_motion_table.base_rate * 0.5f;
  if (mp->motion_id != kLyingMotion && mp->motion_id != kGettingUpMotion) {
    start_motion_blended(kLyingMotion, mp, 0, 4);
    mp->rate = half_rate;
    p->speed = 0;
    return;
  }
  // This wait serves both motions: lying must finish before getting up starts, and getting up must
  // finish before the turn below is chosen.
  if (!figure_motion_finished(*p)) return;
  if (mp->motion_id == kLyingMotion) {
    set_motion(mp, kGettingUpMotion, 0);
    mp->rate = half_rate;
    return;
  }
  // The reset has to come before walk_off_target: a leftover scene_distance would give a point
  // straight ahead instead of his destination, and the turn would be measured against that.
  reset_end_behaviour(e);
  walk_off_target(e);
  const std::uint16_t toward = direction_to_target(p);
  const std::uint32_t d = angle_distance(p->facing, toward);
  // The thresholds are angle_gap steps (256 a turn): beyond 90 degrees the
  // wide turn, beyond 45 the short one.
  const std::uint32_t gap = angle_gap(p->facing, toward);
  mp->mirror = std::abs(static_cast<int>(toward) - static_cast<int>(p->facing)) > 0x8000 ? 1 : 0;
  if (gap > 32) {
    const std::uint16_t turn = gap > 64 ? kWideTurnMotion : kTurnMotion;
    start_motion_blended(turn, mp, 0, 4);
    const float frames = static_cast<float>(safe_divisor(motion_length(turn)));
    // Spreads the whole turn over the motion's playing time: 16384 over 32 frames at rate 0.5
    // gives 256 a step. safe_divisor guards the division against a zero length.
    p->turn_step = static_cast<std::uint16_t>(static_cast<float>(d) / frames * mp->rate);
  } else {
    start_motion_blended(kStandMotion, mp, 0, 4);
  }
  p->sub_state = kSubUpAgain;
}

void up_again(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = motion_of(p);
  // The stand motion is let through at once, because it was chosen when no turn was needed; a turn
  // motion must play to its end first.
  if (mp && !figure_motion_finished(*p) && mp->motion_id != kStandMotion) return;
  if (wanders(p)) {
    p->sub_state = kSubFirstGait;
    return;
  }
  if (mp) {
    set_motion(mp, kWalkOffMotion, 0);
    mp->rate = g_motion_table.base_rate;
  }
  p->move_angle = p->facing;
  p->speed = kWalkOffSpeed;
  p->sub_state = kSubWalkAfterInjury;
}

void start_steps(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  kick_away_ball(p);
  switch (p->sub_state) {
    case kSubFirstGait:
      first_gait(e);
      // first_gait may have gone directly to the walk. Only if it chose slowing does the first
      // slowing step run in this same frame.
      if (p->sub_state != kSubSlowing) break;
      [[fallthrough]];
    case kSubSlowing:
      slowing(e);
      break;
    case kSubChoose:
      walk_off_target(e);
      choose_action_after_walk(e);
      p->move_angle = p->facing;
      // The action starts at once here, without waiting for a sync point. If none starts, the
      // ordinary walk begins on the next frame.
      if (start_end_action(e, 1)) {
        reset_and_request_motion(e, 1);
        p->sub_state = kSubActionTurning;
      } else {
        p->sub_state = kSubWalkStart;
      }
      break;
    case kSubInjured:
      lying_injured(e);
      break;
    case kSubUpAgain:
      up_again(e);
      break;
    default:
      break;
  }
  keep_on_pitch_check(e);
}

void walk_after_injury(MatchPlayer* p) {
  MotionPlayer* mp = motion_of(p);
  if (mp) {
    // Loops the walk by hand: past the end of the motion's window the frame returns to the
    // window's start. An end of zero or less leaves the frame alone.
    const std::int32_t hi = motion_window_end(mp->motion_id);
    if (hi > 0 && mp->frame >= static_cast<float>(hi))
      mp->frame = static_cast<float>(motion_window_start(mp->motion_id));
  }
  const std::uint16_t toward = direction_to_target(p);
  constexpr std::uint32_t kTurnFrom = 256;
  constexpr int kTurnStep = 64;
  // Turns 64 a call and stops within 256 of the target direction. The step is smaller than that
  // margin, so he cannot swing back and forth across it; a quarter turn takes 252 calls.
  if (angle_distance(p->facing, toward) > kTurnFrom) {
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(toward - p->facing));
    p->facing = static_cast<std::uint16_t>(p->facing + (diff > 0 ? kTurnStep : -kTurnStep));
  }
  scene_fields::target_facing(p) = p->facing;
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
    case kSubAction:
      end_action_step(e);
      break;
    case kSubActionTurning:
      walk_off_target(e);
      // The angle is looked at only once the action has ended. If he still faces more than 67.5
      // degrees away, a turning action is chosen to follow.
      if (end_action_step(e) && angle_distance(p->facing, direction_to_target(p)) > kTurnAfterAction) {
        choose_action_turning(e);
        start_end_action(e, 0);
      }
      break;
    case kSubWalkTurn:
      walk_off_target(e);
      if (angle_distance(p->facing, direction_to_target(p)) <= kFacingExit) p->sub_state = kSubWalkOn;
      walk(e);
      break;
    case kSubWalkOn:
      walk_off_target(e);
      walk(e);
      // The order of the test matters: the random draw happens only at gait speed, so swapping the
      // two would use up extra numbers from the match random stream.
      if (e.control->request.request_phase == kPhaseAtSpeed && chance_to_choose()) choose_action_walking(e);
      // Called every frame, not just after a choice, since a chosen action may have to wait for
      // its gate's sync point.
      start_end_action(e, 0);
      maybe_start_pair(e);
      break;
    case kSubWalkAfterInjury:
      walk_off_target(e);
      walk_after_injury(p);
      break;
    default:
      break;
  }
  keep_on_pitch_check(e);
}

void jog_steps(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  walk_off_target(e);
  const std::uint16_t before = figure_motion_id(*p);
  if (p->sub_state == kSubJogStart) {
    reset_and_request_motion(e, 2);
    walk(e);
    p->sub_state = kSubJogOn;
  } else if (p->sub_state == kSubJogOn) {
    walk(e);
    if (e.control->request.request_phase == kPhaseAtSpeed && chance_to_choose()) choose_action_jogging(e);
    start_end_action(e, 0);
    maybe_start_pair(e);
  }
  MotionPlayer* mp = motion_of(p);
  // A motion changed by any of the steps above is blended in again over 6, whichever call changed
  // it.
  if (mp && mp->motion_id != before) reblend_motion(mp, 6);
  keep_on_pitch_check(e);
}

}  // namespace

// Clears everything the steps carry between frames, including the scene slot that wander_target
// reads to tell who is in a scene. A caller that wants a scene_distance must set it afterwards, as
// first_gait does.
void reset_end_behaviour(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  scene_fields::collision_class(p) = scene_fields::kCollisionReacting;
  if (MotionPlayer* mp = motion_of(p)) mp->head_look.mode = 0;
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
  // While the count runs he keeps straight on, ahead of every other destination. It drops once per
  // call, so a second call in one frame, as from keep_on_pitch_check, shortens it further.
  if (e.control->scene_distance > 0) {
    e.control->scene_distance -= 1;
    point_ahead(p, kAhead, p->target_x, p->target_z);
  } else if (wanders(p)) {
    wander_target(e);
  } else if (g_period_end.side_scene_kind[p->side & 1] == 5) {
    if (is_keeper_id(p->id)) {
      p->target_x = (p->side & 1) == 0 ? kKeeperHomeX : -kKeeperHomeX;
      p->target_z = 0.0f;
    } else {
      formation_home_point(e, p->target_x, p->target_z);
    }
  } else {
    p->target_x = 0.0f;
    p->target_z = kExitZ;
  }
  steer_target_around_neighbours(e);
}

void keep_on_pitch_check(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (edge_cooldown(p) > 0) {
    edge_cooldown(p) -= 1;
    return;
  }
  // Beyond the touchline on the positive z side, where the exit lies, he may go on; the checks
  // below guard the other edges.
  if (p->z > kTouchLineZ || e.control->reaction_code == kTurnedBack) return;
  // A player at speed 2048 or more, moving within 45 degrees of his facing, is turned back 768
  // units before the edge. Anyone else is stopped dead only at 256.
  if (p->speed >= 2048 && angle_gap(p->facing, p->move_angle) <= 32 && point_ahead_off_pitch(*p, 768.0f)) {
    walk_off_target(e);
    e.control->scene_motion = kTurnedBack;
  } else if (point_ahead_off_pitch(*p, 256.0f)) {
    walk_off_target(e);
    p->speed = 0;
    if (MotionPlayer* mp = motion_of(p)) start_motion_blended(kStandMotion, mp, 0, 6);
    e.control->scene_motion = kModeWalkOn;
  } else {
    return;
  }
  start_end_action(e, 1);
  // Four seconds of frames without another check, 200 at 50 frames a second, give him time to get
  // away from the edge.
  edge_cooldown(p) = 4 * fps();
}

void player_state_46_update(MatchPlayer* player) {
  const PlayerTableEntry e = get_player(player->id);
  if (!e.player) return;
  // The director runs before player 1's sub-state is read, so a scene it starts for him takes
  // effect in this same step.
  if (player->id == 1) end_scene_director();
  if (player->sub_state < kSubStateLimit) {
    // Masking drops the step within the group: 21 is 0x15 and goes to walk_steps, 84 is 0x54 and
    // goes to pair_scene_step.
    switch (player->sub_state & 0xF0) {
      case 0x00: start_steps(e); break;
      case 0x10: walk_steps(e); break;
      case 0x30: jog_steps(e); break;
      case 0x50: pair_scene_step(e); break;
      case 0x60: group_scene_step(e); break;
      default: break;
    }
  }
  keep_player_off_goal_frame(player);
}
