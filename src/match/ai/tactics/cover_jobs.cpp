/*
 * Chooses which players of the side without the ball take jobs 45, 48 and 50 to 53, and moves them
 * while they hold those jobs. run_cover_analyses is the timed entry: its analyses write a player
 * id, or 0 for nobody, into g_defending.holders, and they also keep the press flags and the
 * back-line follow counter. The job handlers turn a player's state into a target position or end
 * his job; those of 45, 48 and 53 end it as soon as the slot names someone else.
 * team_ai_support_target holds the exit tests, which handlers and the job-51 analysis share, so a
 * changed exit also changes who is picked. Several early returns leave a slot as it was instead of
 * clearing it, and that difference matters.
 */
#include "match/ai/tactics/cover_jobs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/back_line_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/defending_local.h"
#include "match/ai/tactics/direction_pairs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/ai/tactics/run_analyses.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/defending_records.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"

using namespace defending_fields;
using namespace defending_local;

namespace {

// The two schedules of the team-AI tick (60 Hz frames) and the slots here.
constexpr int kInPlayPeriod = 20, kAlwaysPeriod = 10;
// Slot numbers count within their own period: those of jobs 50, 48 and 52 belong to the 20-frame
// schedule, those of 45, 53 and 51 to the 10-frame one.
constexpr int kJob50Slot = 2, kJob48Slot = 12, kJob52Slot = 18, kJob45Slot = 9, kJob53Slot = 1, kJob51Slot = 6;
// The press toward the own goal follows the lane-runner and show-for-pass
// analyses of its slot.
constexpr int kPressSlot = 7;
// Beyond this x either way the keeper of that goal leads the press.
constexpr float kKeeperPressX = 7193.0f;
constexpr std::uint32_t kPressWindow = 32;

constexpr std::uint8_t kJobSupport = 8, kJobHoldLine = 36, kJobMarking = 39, kJobLineHold = 42;
// Threat classes of the threat analysis.
constexpr std::uint8_t kDangerous = 3;
// The pair's second drops off this far behind the ball's man, and no
// deeper than the box line.
constexpr float kDropBehind = 2560.0f;
// Compared with the absolute x, so it bounds the drop-off near either end of the pitch.
constexpr float kDropLimitX = kBoxLineX;
constexpr float kDropAcross = 1024.0f;
constexpr float kDropStep = 1024.0f;
// The shadow stands this far goal-side of the chaser; the holder is the
// nearest to a point this far ahead of him.
constexpr float kShadowGap = 2048.0f;
constexpr float kShadowAhead = 1536.0f;
// The goal guard: a dangerous attacker within this of the centre line is
// followed unless his marker stands closer than the marker gap.
constexpr float kGuardMiddleZ = 3368.0f;
// Squared because it is compared with the players' stored squared distances, which saves a root.
constexpr std::uint32_t kMarkerGapSq = 2048u * 2048u;
constexpr std::int32_t kGuardMinReach = 1024;
constexpr float kGuardThird = 0.33333334f;
// Although it borrows the touch-line value, this bounds a score made of distance, angle and
// penalties, not a position.
constexpr float kGuardScoreLimit = kTouchLineZ;
// Angles are 16-bit with 0x10000 as a full turn, so this is a little over 39 degrees either side
// of the line to goal.
constexpr std::uint32_t kGuardHeadingWindow = 0x1C01;
// A ball holder at least this fast (less twelve per point of the first
// defender's speed cap) sets the guard off.
constexpr std::int32_t kFastHolderBase = 512, kSpeedCapStep = 12;
// 67.5 degrees either side of the holder's line to goal.
constexpr std::uint32_t kPairAlongGoalWindow = 0x3000;
// All bounds are inclusive. Roles below 8 count as defenders for the pair test, 8 to 16 can need
// cover beside such a pair, and 17 to 23 may guard the goal under a stricter line test.
constexpr std::uint8_t kFirstFullBackRole = 8, kLastDefenderRole = 16, kFirstMidfieldRole = 17,
                       kLastMidfieldRole = 23;
// The keeper is back when he stands deep and central (or very deep), or,
// with his side on the ball, anywhere in his own half.
constexpr float kKeeperBackX = 6732.5f;
constexpr float kKeeperMiddleZ = 2344.0f;
// The exit rows of the runs of the side with the ball.
constexpr std::uint8_t kJobCrowdRun = 17, kJobChannelRun = 21, kJobLineDrift = 22, kJobWaitOnLine = 23;
constexpr std::uint8_t kJobRunFromDeep = 28, kJobLastLineRun = 30;
constexpr std::uint8_t kZoneGoal = 4;
constexpr float kNearPostZ = 2344.0f, kWaitOnLineReachZ = 5819.33f;
// The back line is this far from a player the guard test still counts.
constexpr float kLineReach = 2048.0f;
constexpr std::uint8_t kLastDropOffRole = 28;
// The deep cover never drops deeper than the box line.
constexpr float kDeepCoverLimitX = kBoxLineX;
constexpr float kWideBallZ = kBoxHalfWidth;
// The square of the distance from the centre spot to a goal line. The job-51 search starts from
// it, so a candidate at least that far from the ball is not taken.
constexpr auto kPitchLengthSq = static_cast<std::uint32_t>(kGoalLineX) * static_cast<std::uint32_t>(kGoalLineX);
constexpr std::uint8_t kFreeOneMarking = 1;
// The pair faces away from its goal when both look at the ball more than
// this far from the direction of their own goal.
constexpr std::uint32_t kTurnedFromGoal = 0x6000;
constexpr std::uint8_t kLastSupportRole = 7;
constexpr float kSupportReachZ = kTouchLineZ;

// Side 0 attacks toward positive x and side 1 toward negative x. Multiplying an x by this sign
// makes larger values mean further up-field for either side, and a side's own goal line is at
// minus kGoalLineX times the sign.
float sign_of_side(int side) { return (side & 1) == 0 ? 1.0f : -1.0f; }
bool open_way_of(int side) { return g_rule_event.open_lane[side & 1] != 0; }
bool ball_on_its_way() { return g_ball.state == kBallPassed || g_ball.state == kBallGoalKick; }
std::int32_t t32(float v) { return static_cast<std::int32_t>(v); }
float trunc_abs(float v) { return std::fabs(std::trunc(v)); }

// The pair is the side's two players nearest the action by record, active and second; most
// searches here pass over them because they already have the ball to deal with.
bool in_pair(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return pair.active == p->id || pair.second == p->id;
}

// Both members of the side's pair are defenders (roles below 8).
bool pair_of_defenders(int side) {
  const ActivePlayerPair& pair = g_active_player_pair[side & 1];
  return player_by_id(pair.active).role < kFirstFullBackRole && player_by_id(pair.second).role < kFirstFullBackRole;
}

// Used as a handle for the side with the ball: callers read its side, team or sign and seldom care
// which player it is.
const MatchPlayer& attacking_first() { return player_by_id(side_outfield_players(0)); }
const MatchPlayer& defending_first() { return player_by_id(side_outfield_players(1)); }

bool in_play_cycle() { return get_game_state(1) == kSituationOpenPlay && g_ball_play.keeper_ball_flag == 0; }

std::uint8_t mark_cover_of(int team) { return g_defending.marking.mark_cover[team & 1]; }

// The score the line-cover exit weighs: near the ball, and the more the
// farther he stands goal-side of it.
double cover_score(const MatchPlayer& q) {
  // Positive when he stands between the ball and his own goal, negative when the ball has passed
  // him.
  const float d = sign_of(&q) * g_ball.m.x - sign_of(&q) * q.x;
  // The product keeps the sign of d, so standing goal-side lowers the score and standing up-field
  // raises it; lower is better. At 1000 from the ball and 600 goal-side he scores 1000000 - 360000
  // = 640000, and 600 on the wrong side 1360000. Doubles keep these squares from losing digits.
  return static_cast<double>(q.ball_dist_sq) - static_cast<double>(d) * std::fabs(static_cast<double>(d));
}

// The squared distance between two players' records.
std::uint32_t dist_sq_between(const MatchPlayer& a, std::uint8_t b) { return a.dist_sq[player_slot(b)]; }

}  // namespace

// Scans the outfield players of the other side in id order and returns the first who is unmarked
// and passes in_state5_tail, not the nearest. Zero means nobody, which works because player ids
// start above 0. The argument matters only for its side.
std::uint8_t loose_ball_chaser(const MatchPlayer* p) {
  const int first = first_id_of_side((p->side & 1) ^ 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (player_is_active(&q) && marked_by_of(&q) == 0 && in_state5_tail(&q)) return static_cast<std::uint8_t>(id);
  }
  return 0;
}

// Tells whether a defender can be spared for line cover. Only the pair's active player is barred
// here; the second may still qualify, so callers that want neither must test in_pair themselves.
bool support_candidate(const MatchPlayer* p) {
  if (p->role > kLastSupportRole || g_active_player_pair[p->side & 1].active == p->id) return false;
  if (p->action_state != kActMoveToTarget || job_run_class(p) != 0) return false;
  if (std::fabs(p->z - g_ball.m.z) > kSupportReachZ || p->job == kJobDropOff || p->job == kJobGoalGuard) return false;
  // A marker can be spared while his man's threat class is below 2. A record that names no valid
  // player does not bar him.
  if (p->job == kJobMarking) {
    const auto m = static_cast<std::uint8_t>(marked_player_of(p));
    if (is_player_id(m) && threat_class_of(&player_by_id(m)) >= 2) return false;
  }
  return true;
}

namespace {

// The line cover ends when the side's pair has turned from its goal, or
// when a better-placed defender could take it.
std::uint8_t line_cover_exit(const MatchPlayer* x) {
  // Returns 1 to end the job and 0 to go on. The single way to go on is at the bottom: the team
  // has mark cover set, the opponents have a valid active player, no better candidate exists and
  // he is in a zone below 4.
  const int side = x->side & 1;
  const ActivePlayerPair& pair = g_active_player_pair[side];
  const auto turned = [](std::uint8_t id) {
    const MatchPlayer& q = player_by_id(id);
    // 0x6000 is 135 degrees, so a player counts as turned when the ball lies almost opposite to
    // his own goal. Both of the pair must be so, and a line coverer who is himself in the pair
    // skips this test.
    return angle_distance(q.ball_angle, q.own_goal_angle) > kTurnedFromGoal;
  };
  if (!in_pair(x) && turned(pair.active) && turned(pair.second)) return 1;
  if (mark_cover_of(x->team) != 0 && valid_id(g_active_player_pair[side ^ 1].active)) {
    const double mine = cover_score(*x);
    const int first = first_id_of_side(side);
    for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
      const MatchPlayer& q = g_match_players.slots[id];
      // Compared are team-mates who are running to a target, mark nobody and are outside the pair.
      // The cheap score test comes before support_candidate, and one better-placed man is enough
      // to end the job.
      if (q.id == x->id || q.action_state != kActMoveToTarget || marking_target_of(&q) != 0 || in_pair(&q)) continue;
      if (cover_score(q) < mine && support_candidate(&q)) return 1;
    }
    if (player_zone_code(x->id) < 4) return 0;
  }
  return 1;
}

}  // namespace

// Answers whether a job should end: 0 keep it, 1 end it, 2 change over to the other back-line job.
// A job without a case gets 0, so a new job with an exit must be added here or it will not end
// through this test.
std::uint8_t team_ai_support_target(const MatchPlayer* x, std::uint8_t job) {
  const bool defends = team_defends(x);
  const float s = sign_of(x);
  const std::uint8_t zone = player_zone_code(x->id);
  switch (job) {
    case kJobCrowdRun:
      return (!is_player_id(g_ball_play.ball_owner) || open_way_of(x->side) ||
              (zone == kZoneGoal && trunc_abs(x->z) < kNearPostZ) || defends)
                 ? 1
                 : 0;
    case kJobChannelRun:
      return defends && (player_position_line(x) == 0 || play_midpoint_own_half(x) || s * x->x < s * g_ball.m.x) ? 1
                                                                                                                : 0;
    case kJobLineDrift: return (zone == kZoneGoal || trunc_abs(x->z) > kBoxHalfWidth || defends) ? 1 : 0;
    case kJobWaitOnLine: return (trunc_abs(x->z - g_ball.m.z) > kWaitOnLineReachZ || zone > 3) ? 1 : 0;
    case kJobRunFromDeep: return defends && (player_position_line(x) == 0 || play_midpoint_own_half(x)) ? 1 : 0;
    case kJobLastLineRun:
      return (defends || play_midpoint_own_half(x) ||
              g_computer_players.play_ticks > play_watch_runs(32))
                 ? 1
                 : 0;
    case kJobBackLine: {
      // The step test gives the line wanted now: 0 none, 1 job 43, 2 job 44. For a job-43 player 0
      // ends the job, 2 makes him change and 1 keeps him; the job-44 case below mirrors this.
      const int r = back_line_step_test(x);
      return r == 0 ? 1 : (r == 2 ? 2 : 0);
    }
    case kJobBackLineUp: {
      const int r = back_line_step_test(x);
      return r == 0 ? 1 : (r == 1 ? 2 : 0);
    }
    case kJobLineHolder:
      // The count must pass 16 scaled frames before the alert and zone are looked at, so a holder
      // is not dropped in his first moments.
      if (line_holder_count_of(x) <= scaled_frames(16)) return 0;
      return (g_team_analysis.attack_alert == 0 || zone > 3) ? 1 : 0;
    case kJobShadowChaser: return loose_ball_chaser(x) == 0 ? 1 : 0;
    case kJobLineCover: return line_cover_exit(x);
    case kJobCoverGoal: {
      const MatchPlayer& k = player_by_id(first_id_of_side(x->side & 1));
      // The keeper's x in his side's own direction: negative in his own half, more so the nearer
      // he is to his goal line.
      const float f = sign_of(x) * k.x;
      const bool middle = std::fabs(k.z) < kKeeperMiddleZ;
      if (f < -kKeeperBackX && k.speed == 0 && middle) return 1;
      if (f < -kBoxLineX && middle) return 1;
      return !team_defends(x) && f < 0.0f ? 1 : 0;
    }
    default: return 0;
  }
}

// ---------------------------------------------------------------- jobs

void job_drop_off(MatchPlayer* p) {
  // While a ball is travelling with no owner, he takes a point goal-side of where it is going;
  // otherwise he backs off in steps. Losing slot 45 ends the job before either.
  const float s = sign_of(p);
  if (p->job_phase == 0) p->job_phase = 1;
  if (g_defending.holders.holder_45 != p->id) {
    end_positioning_job(p);
    return;
  }
  if (g_ball_play.ball_owner == 0 && ball_on_its_way()) {
    const MatchPlayer& o = player_by_id(g_active_player_pair[(p->side & 1) ^ 1].active);
    const BallPlayState& b = g_ball_play;
    float x = 0.0f, z = 0.0f;
    // Without a known focus point the target is built from the opponents' active man and the
    // ball's z. With one, both coordinates come from the point. The z is blended with his own so
    // that he does not swing fully across.
    if (b.focus_point_x == kNoPoint) {
      z = blend_tenths(g_ball.m.z, p->z, 5);
      x = o.x - kDropBehind * s;
    } else {
      z = blend_tenths(static_cast<float>(b.focus_point_z), p->z, 5);
      x = static_cast<float>(b.focus_point_x) - kDropBehind * s;
    }
    if (trunc_abs(x) <= kDropLimitX) {
      z = blend_tenths(z, 0.0f, 1);
    } else {
      // Past the box line the depth is pulled halfway back to it, not cut off. copysign keeps the
      // limit at the same end of the pitch as x.
      x = blend_tenths(x, std::copysign(kDropLimitX, x), 5);
      z = blend_tenths(z, 0.0f, 2);
    }
    // Level with the ball's man across the pitch: step aside of him.
    const float across = p->z - o.z;
    // Done last, so that the blends above cannot bring him level again. With the man at z 1000 and
    // himself at 1500 the gap is 500, so z becomes 1000 + 1024 = 2024; exactly level, he goes to
    // the positive side.
    if (trunc_abs(across) < kDropAcross) z = o.z + (across < 0.0f ? -kDropAcross : kDropAcross);
    set_target_position(p, x, z);
    return;
  }
  // At least 1, since it is used as a divisor just below.
  const std::uint32_t turn = static_cast<std::uint32_t>(std::max<std::int32_t>(1, scaled_frames(22)));
  // Each player re-aims once every turn frames, on a frame set by his id, and repeats his held
  // command in between. This spreads the work and keeps the target from creeping on each frame.
  if (p->id % turn != g_match_frame.frame_counter % turn) {
    p->command_bits = p->held_command_bits;
    return;
  }
  float x = p->x - kDropStep * s;
  // Stops the retreat 2560 behind the ball. For side 0 with the ball at x 3000 and the player at
  // 1000, the step gives -24, which is deeper than 440, so he goes to 440.
  if (s * x < s * g_ball.m.x - kDropBehind) x = g_ball.m.x - kDropBehind * s;
  set_target_position(p, x, p->z);
}

void job_goal_guard(MatchPlayer* p) {
  const int side = p->side & 1;
  const float s = sign_of(p);
  // The guard point: between the ball's point a little ahead and the centre
  // of his own goal line, a third of the ball's distance from the line out.
  const int f = prediction_frame(scaled_frames(8));
  const float gx = g_ball.prediction.x[f], gz = g_ball.prediction.z[f];
  const std::uint16_t g = angle_to_point(gx, gz, -kGoalLineX * s, 0.0f);
  // A ball 6000 from the goal line gives 2000. At 3000 out a third is 1000, which is raised to
  // 1024. A ball beyond the line gives a negative length that is not raised, so the step then runs
  // backward along the line.
  std::int32_t l = t32((kGoalLineX - trunc_abs(g_ball.m.x)) * kGuardThird);
  if (l >= 0 && l < kGuardMinReach) l = kGuardMinReach;
  const float guard_x = gx + static_cast<float>(dir_step_x(g, l));
  const float guard_z = gz + static_cast<float>(dir_step_z(g, l));
  // Following an attacker is allowed only while neither the opponents' lane nor the carrier's is
  // open; with a lane open the guard point itself comes first.
  const bool way_shut = !open_way_of(side ^ 1) && !carrier_lane_clear();
  float x = guard_x, z = guard_z;
  if (p->job_phase == 0) {
    guarded_attacker(p) = 0;
    p->job_phase = 1;
  }
  if (p->job_phase == 1) {
    std::uint8_t d = 0;
    const int first = first_id_of_side(side ^ 1);
    for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
      const MatchPlayer& q = g_match_players.slots[id];
      if (!player_is_active(&q) || threat_class_of(&q) != kDangerous || trunc_abs(q.z) > kGuardMiddleZ) continue;
      // An attacker is left to his marker when that marker is within 2048. The scan does not stop
      // at the first match, so with several loose attackers the highest id is followed.
      const std::uint8_t m = marked_by_of(&q);
      if (m == 0 || dist_sq_between(q, m) > kMarkerGapSq) d = static_cast<std::uint8_t>(id);
    }
    if (way_shut && d != 0) {
      // Only on this frame does he aim at the attacker's exact spot. From the next one phase 2
      // keeps the guard point's x and blends just the z toward the attacker.
      p->job_phase = 2;
      guarded_attacker(p) = d;
      x = player_by_id(d).x;
      z = player_by_id(d).z;
    }
  } else {
    // Letting go takes several frames: the id is cleared on one, the phase returns to 1 on the
    // next, and a new search can start on the one after.
    if (guarded_attacker(p) == 0) {
      p->job_phase = 1;
    } else {
      const MatchPlayer& a = player_by_id(static_cast<std::uint8_t>(guarded_attacker(p)));
      z = blend_tenths(z, a.z, 4);
      if (threat_class_of(&a) == 0 || marked_by_of(p) != 0 || !way_shut) guarded_attacker(p) = 0;
    }
  }
  // The slot is tested after the phases have been updated, so a guard who has lost it still runs
  // them once before the job ends.
  if (g_defending.holders.holder_48 == p->id) set_target_position(p, x, z);
  else end_positioning_job(p);
}

void job_shadow_chaser(MatchPlayer* p) {
  const std::uint8_t c = loose_ball_chaser(p);
  shadowed_chaser(p) = c;
  // The exit test must come before the chaser's record is read, because the id is 0 when there is
  // no chaser.
  if (team_ai_support_target(p, kJobShadowChaser) != 0) {
    end_positioning_job(p);
    return;
  }
  const MatchPlayer& q = player_by_id(c);
  set_target_position(p, q.x - kShadowGap * sign_of(p), q.z);
}

void job_cover_goal(MatchPlayer* p) {
  if (team_ai_support_target(p, kJobCoverGoal) != 0) {
    end_positioning_job(p);
    return;
  }
  set_target_position(p, -kGoalLineX * sign_of(p), 0.0f);
}

void job_line_cover(MatchPlayer* p) {
  const float s = sign_of(p);
  // 3. The exit test fired last frame: the job ends before anything else.
  if (p->job_phase == 3) {
    end_positioning_job(p);
    return;
  }
  // 1, 2. Between the line depth and the back line, a little back, on the
  // ball's side of the width.
  p->job_phase = 1;
  float x = (line_depth(p) + own_line(p)) * 0.5f - 512.0f * s;
  const float z = blend_tenths(p->z, g_ball.m.z * 0.6666667f, 6);
  if (team_ai_support_target(p, kJobLineCover) != 0) p->job_phase = 3;
  // 4. Never closer to the ball's x than the zone allows.
  const std::uint8_t zone = player_zone_code(p->id);
  const float k = zone == 3 ? 1664.0f : (zone == 4 || zone == 5 ? 1024.0f : 1792.0f);
  // Keeps him a minimum distance goal-side of the ball. In zone 3 with the ball at x 0, side 0 and
  // x at -1000, the gap is under 1664, so x becomes -1664. A point too close on the up-field side
  // is moved goal-side as well.
  if (trunc_abs(x - g_ball.m.x) < k) x = g_ball.m.x - k * s;
  if (!team_defends(p)) {
    end_positioning_job(p);
    return;
  }
  // The clamp comes last because the push away from the ball can carry x past the pitch limit.
  set_target_position(p, std::clamp(x, -kJobTargetLimitX, kJobTargetLimitX), z);
}

void job_deep_cover(MatchPlayer* p) {
  const float s = sign_of(p);
  // 1.
  if (p->job_phase == 0) {
    // The spacing record must start empty, or a mate left from an earlier job would shape his
    // first targets.
    spacing_mate(p) = 0;
    p->job_phase = 1;
  }
  // 2.
  if (g_defending.holders.holder_53 != p->id || mark_cover_of(p->team) == 0) {
    end_positioning_job(p);
    return;
  }
  // Reaching this state does not end the job at once: it sets phase 2, and the following frame
  // ends it. He still gets a target on the present one.
  const bool done = !team_defends(p) || player_zone_code(p->id) >= 4;
  // In front of the back line, on the ball's half of the width.
  float x = (line_depth(p) + own_line(p)) * 0.5f + 1792.0f * s;
  float z = g_ball.m.z * 0.5f;
  if (p->job_phase == 1) {
    // 3. With the ball wide and team-mates already between him and it, he
    // holds the middle instead.
    if (done) p->job_phase = 2;
    // Checked after the done test and able to overwrite it, so a finished cover with a crowded
    // wide ball goes to phase 3 first and leaves by way of phase 2 a frame later. More than two
    // team-mates must stand in the narrow cone between him and the ball.
    if (trunc_abs(g_ball.m.z) > kWideBallZ &&
        count_players_in_cone(p, p->ball_angle, 32, p->ball_dist_sq, 2) > 2)
      p->job_phase = 3;
  } else if (p->job_phase == 2) {
    // 4.
    end_positioning_job(p);
    return;
  } else {
    // 5.
    z = 0.0f;
    // The middle is not given up when the ball comes back inside; phase 3 leaves only through the
    // done test.
    if (done) p->job_phase = 2;
  }
  // 6.
  if (s * x < -kDeepCoverLimitX) x = -kDeepCoverLimitX * s;
  // Spacing is applied after x has its final value and just before the target is set.
  keep_z_spacing(p, 1024.0f, spacing_mate(p), z);
  set_target_position(p, x, z);
}

// ---------------------------------------------------------------- analyses

void run_cover_analyses() {
  // Outside open play, or while the keeper's ball flag is set, slots 50, 48 and 52 are neither
  // refreshed nor cleared here and keep their last holder.
  if (in_play_cycle()) {
    if (slot_runs(kInPlayPeriod, kJob50Slot)) choose_job50_holder();
    if (slot_runs(kInPlayPeriod, kJob48Slot)) choose_job48_holder();
    if (slot_runs(kInPlayPeriod, kJob52Slot)) choose_job52_holder();
  }
  // The job-53 holder follows the job-15 and job-20 analyses of its slot,
  // the job-51 holder the job-31 analysis of its; neither draws from the
  // match stream between them.
  if (slot_runs(kAlwaysPeriod, kJob53Slot)) choose_job53_holder();
  if (slot_runs(kAlwaysPeriod, kJob51Slot)) choose_job51_holder();
  if (slot_runs(kAlwaysPeriod, kPressSlot)) press_toward_own_goal();
  if (slot_runs(kAlwaysPeriod, kJob45Slot)) update_job45_and_follow();
}

// Picks the side that must press, aims its pair along the line from the ball to its own goal, and
// flags its keeper when no outfield player leads. If the analysis is not ready the old flags stay.
void press_toward_own_goal() {
  if (!analysis_ready()) return;
  // 1.
  ComputerPlayers& cp = g_computer_players;
  cp.keeper_pressing[0] = cp.keeper_pressing[1] = 0;
  // 2.
  const float bx = g_ball.m.x;
  // Side 1 defends the goal at positive x, so a ball beyond 7193 there hands the press to side 1
  // whoever has the ball, and likewise side 0 at the other end. In between, the side without the
  // ball presses.
  const MatchPlayer& p = bx > kKeeperPressX    ? player_by_id(first_id_of_side(1))
                         : bx < -kKeeperPressX ? player_by_id(first_id_of_side(0))
                                               : defending_first();
  const int side = p.side & 1;
  // 3.
  const int f = prediction_frame(scaled_frames(2));
  // The ball is taken two scaled frames ahead, so the pair is lined up on where it will be rather
  // than where it is.
  const float x = g_ball.prediction.x[f], z = g_ball.prediction.z[f];
  const std::uint16_t a = angle_to_point(x, z, -kGoalLineX * sign_of(&p), 0.0f);
  const std::uint8_t first = set_pressing_pair_in_direction(side, x, z, a, kPressWindow,
                                                            static_cast<std::uint32_t>(kGoalLineX * kGoalLineX));
  // 4.
  cp.keeper_pressing[side] = first == kNoPlayer || first == first_id_of_side(side) ? 1 : 0;
}

// Works for the side with the ball: the chaser is an opponent of attacking_first, and the player
// chosen is one of its own team-mates.
void choose_job50_holder() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_50 = 0;
    return;
  }
  const MatchPlayer& p0 = attacking_first();
  const std::uint8_t a_id = loose_ball_chaser(&p0);
  if (a_id == 0) {
    h.holder_50 = 0;
    return;
  }
  const MatchPlayer& a = player_by_id(a_id);
  const float sa = sign_of(&a);
  const int side = p0.side & 1;
  const int first = first_id_of_side(side);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    // A shadow still standing on the far side of the chaser, nearer the goal he runs at, is kept
    // and the slot stays as it is. Once the chaser has passed him the search runs again.
    if (q.job == kJobShadowChaser && sa * q.x > sa * a.x) return;
  }
  // The nearest outfield player to the point ahead of the chaser, outside
  // the side's pair.
  const float px = a.x + kShadowAhead * sa, pz = a.z;
  std::uint8_t best = 0;
  float best_d = 0.0f;
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || in_pair(&q)) continue;
    const float dx = q.x - px, dz = q.z - pz;
    const float d = dx * dx + dz * dz;
    // The test on best accepts the first candidate whatever his distance, since best_d starts at
    // 0. Equal distances keep the lower id.
    if (best == 0 || d < best_d) best = static_cast<std::uint8_t>(id), best_d = d;
  }
  h.holder_50 = best;
}

// Tells whether the defending side's pair leaves the way to goal uncovered for this player to
// fill. quick skips the position check: it is used for the current slot holder, while new
// candidates must pass the full test.
bool needs_cover_test(const MatchPlayer* p, bool quick) {
  if (!team_defends(p)) return false;
  const int side = p->side & 1;
  const float s = sign_of(p);
  if (!quick) {
    const float line = g_team_positions.lines.offside_x[side];
    // Rejected only when both hold: he is more than 2048 off the offside line in x, and the ball
    // is more than 2048 nearer his own goal than he is, so he could hardly get back.
    if (std::fabs(p->x - line) > kLineReach && s * g_ball.m.x < s * p->x - kLineReach) return false;
  }
  if (pair_of_defenders(side) && p->role >= kFirstFullBackRole && p->role <= kLastDefenderRole) return true;
  if (open_way_of(side ^ 1) && carrier_lane_clear()) return true;
  const std::uint8_t holder = g_ball_play.ball_owner;
  if (valid_id(holder) && player_zone_code(p->id) == 5) {
    const MatchPlayer& hp = player_by_id(holder);
    const ActivePlayerPair& pair = g_active_player_pair[side];
    const bool a_along = angle_distance(hp.bearings[player_slot(pair.active)], hp.goal_angle) < kPairAlongGoalWindow;
    const bool b_along = angle_distance(hp.bearings[player_slot(pair.second)], hp.goal_angle) < kPairAlongGoalWindow;
    // Cover is needed unless both of the pair stand toward the goal as seen from the holder; one
    // man out of the way is enough to call for help.
    return !(a_along && b_along);
  }
  return false;
}

void choose_job48_holder() {
  JobHolderSlots& h = g_defending.holders;
  // A holder who no longer needs to cover is released first, so the early returns below can leave
  // the slot alone without keeping him in it.
  if (h.holder_48 != 0 && !needs_cover_test(&player_by_id(h.holder_48), true)) h.holder_48 = 0;
  if (!analysis_ready()) {
    h.holder_48 = 0;
    return;
  }
  const MatchPlayer& d0 = defending_first();
  const int side = d0.side & 1;
  bool trigger = false;
  if (play_midpoint_own_half(&d0)) {
    const std::uint8_t holder = g_ball_play.ball_owner;
    const bool fast_holder =
        valid_id(holder) &&
        player_by_id(holder).speed >= (kFastHolderBase - static_cast<std::int32_t>(d0.speed_cap)) * kSpeedCapStep;
    trigger = (open_way_of(side ^ 1) && (carrier_lane_clear() || fast_holder)) || pair_of_defenders(side);
  }
  if (!trigger) return;
  const MatchPlayer& o = player_by_id(g_active_player_pair[side ^ 1].active);
  // The opponents' active man must be heading roughly for goal; otherwise nobody new is chosen and
  // the present holder stays.
  if (angle_distance(o.goal_angle, o.wanted_angle) >= kGuardHeadingWindow) return;
  std::uint8_t best = 0;
  std::uint32_t best_score = 0;
  int in_job = 0;
  const int first = first_id_of_side(side);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q)) continue;
    if (in_pair(&q) && q.action_state != kActMoveToTarget) continue;
    if (player_on_pad(&q) != 0 || player_is_busy(&q)) continue;
    const int line = player_position_line(&q);
    const bool role_fits = q.role < kFirstMidfieldRole || (q.role <= kLastMidfieldRole && line < 2) || line == 0;
    if (!role_fits || !needs_cover_test(&q, false)) continue;
    // A marker in a zone below 3 is not pulled off a man of the dangerous class.
    if (q.job == kJobMarking && player_zone_code(q.id) < 3) {
      const std::uint8_t marked = static_cast<std::uint8_t>(marked_player_of(&q));
      if (threat_class_of(&player_by_id(marked)) == kDangerous) continue;
    }
    if (q.job == kJobGoalGuard) ++in_job;
    // Low scores are near the ball and close to its line to goal; the half turn makes his bearing
    // to the ball one from the ball to him. At distance 1500 with a gap of 20 he scores 1820, a
    // marking target adds 1024 for 2844, and standing 800 wider than the ball brings it to 3644.
    std::uint32_t score = q.ball_dist + 16u * angle_gap(static_cast<std::uint16_t>(q.ball_angle + 0x8000u),
                                                       g_ball.ball_goal_angle);
    if (marking_target_of(&q) != 0) score += 1024;
    if (std::fabs(g_ball.m.z) < std::fabs(q.z)) score += static_cast<std::uint32_t>(trunc_abs(q.z - g_ball.m.z));
    if (static_cast<float>(score) >= kGuardScoreLimit) continue;
    if (best == 0 || score < best_score) best = static_cast<std::uint8_t>(id), best_score = score;
  }
  // With a guard already among the eligible players the slot is not handed on, which avoids two
  // men swapping the job.
  if (in_job == 0 && best != 0) h.holder_48 = best;
}

void choose_job52_holder() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_52 = 0;
    return;
  }
  const int side = defending_first().side & 1;
  const float s = sign_of_side(side);
  const MatchPlayer& k = player_by_id(first_id_of_side(side));
  // The search runs only when the keeper has gone past the halfway line. With him at home the slot
  // is left alone, and the exit test of the job sends the man away.
  if (s * k.x <= 0.0f) return;
  std::uint8_t best = 0;
  float best_score = 2.0f * kGoalLineX;
  const int first = first_id_of_side(side);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || s * q.x > 0.0f) continue;
    // Someone already covering in his own half wins at once, so a team-mate who is now deeper does
    // not replace him.
    if (q.job == kJobCoverGoal) {
      best = static_cast<std::uint8_t>(id);
      break;
    }
    const bool free_job =
        q.job == kJobSupport || q.job == kJobHoldLine || q.job == kJobLineHold || !player_job_reserved(&q);
    // His distance from his own goal line, so the deepest free man is chosen. Candidates are in
    // their own half and score at most kGoalLineX, well under the starting value.
    const float score = s * q.x + kGoalLineX;
    if (free_job && score < best_score) best = static_cast<std::uint8_t>(id), best_score = score;
  }
  if (best != 0) h.holder_52 = best;
}

namespace {
// Adds without wrapping: 250 raised by 10 stays at 255 instead of starting again at 4.
std::uint8_t raised(std::uint8_t counter, std::int32_t by) {
  return static_cast<std::uint8_t>(std::min<std::int32_t>(255, counter + by));
}
// The follow counter rises by one only on frames that are a multiple of
// the whole part of the time scale.
bool follow_frame() {
  // The floor of 1 avoids a division by zero when the rate is below one. A rate of 2.5 gives 2, so
  // even frames count.
  const auto scale = static_cast<std::uint32_t>(std::max(1, static_cast<int>(g_sim_rate.motion_rate)));
  return g_match_frame.frame_counter % scale == 0;
}
}  // namespace

// Refills slot 45 from nothing on each run, then feeds two saturating counters. The follow counter
// can gain up to 4 in one run: 2 for a turned carrier, 1 for a pressed or missing one and 1 when
// nobody is about to receive. The keeper reset comes last so that it wipes those gains too.
void update_job45_and_follow() {
  JobHolderSlots& h = g_defending.holders;
  ComputerPlayers& cp = g_computer_players;
  if (!analysis_ready()) {
    h.holder_45 = 0;
    cp.back_line_follow = 0;
    return;
  }
  // 1.
  h.holder_45 = 0;
  if (ball_on_its_way()) {
    const std::uint8_t second = g_active_player_pair[defending_first().side & 1].second;
    if (valid_id(second) && player_by_id(second).role <= kLastDropOffRole) h.holder_45 = second;
  }
  // 2. The back line follows a carrier who turns from his way or is
  // pressed, and a ball nobody holds.
  const MatchPlayer& p0 = attacking_first();
  if (!play_deep_opp_3008(&p0)) {
    const std::uint8_t holder = g_ball_play.ball_owner;
    bool add_one = true;
    if (valid_id(holder)) {
      const MatchPlayer& c = player_by_id(holder);
      // 0x4000 is a quarter turn: the carrier faces at least 90 degrees away from where he wants
      // to go.
      if (angle_distance(c.facing, c.wanted_angle) >= 0x4000) cp.back_line_follow = raised(cp.back_line_follow, 2);
      // With a valid holder the extra point needs an opponent within 2560 of him; without one
      // add_one keeps its true value.
      add_one = nearest_opponent_within(&c, 2560.0f);
    }
    if (add_one && follow_frame()) cp.back_line_follow = raised(cp.back_line_follow, 1);
  }
  // 3. Nobody of the side is about to receive.
  bool readying = false;
  const int first = first_id_of_side(p0.side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id)
    if (player_is_active(&g_match_players.slots[id]) && g_match_players.slots[id].pass_readiness >= 80) readying = true;
  // A single active player with pass_readiness of 80 or more, the keeper included, holds back both
  // additions below.
  if (!readying) {
    if (!play_deep_own_6016(&p0)) cp.job19_hold = raised(cp.job19_hold, scaled_frames(10));
    if (!play_deep_opp_3008(&p0) && follow_frame()) cp.back_line_follow = raised(cp.back_line_follow, 1);
  }
  // 4.
  if (g_ball_play.keeper_ball_flag != 0) cp.back_line_follow = 0;
}

void choose_job51_holder() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_51 = 0;
    return;
  }
  const MatchPlayer& d0 = defending_first();
  const int side = d0.side & 1;
  const std::uint8_t alert = g_team_analysis.attack_alert;
  // 1. Only while the way to goal is open or the alert runs.
  const bool called = open_way_of(side ^ 1) || alert == 5 || carrier_lane_clear() ||
                      (alert != 0 && formation_marking_mode(d0.team) == kFreeOneMarking);
  if (!called) {
    h.holder_51 = 0;
    return;
  }
  // 2.
  if (play_deep_opp_3008(&d0)) return;
  if (mark_cover_of(d0.team) == 0) {
    h.holder_51 = 0;
    return;
  }
  const std::uint8_t holder = g_ball_play.ball_owner;
  if (!valid_id(holder)) return;
  // 3. The ball must be central; narrower unless the holder's way is open.
  const MatchPlayer& hp = player_by_id(holder);
  float reach = kNearPostZ;
  if (!open_way_of((hp.side & 1) ^ 1)) {
    if (formation_marking_mode(hp.team) == kFreeOneMarking) {
      reach = 3880.0f;
    } else {
      // The cone widens with the holder's distance from the halfway line: 6 at x 0, and 5120 / 512
      // + 6 = 16 at x 5120. With more than two players counted in it nobody new is called.
      const auto width = static_cast<std::uint32_t>(static_cast<std::int32_t>(trunc_abs(hp.x)) / 512 + 6);
      if (count_players_in_cone(&hp, hp.goal_angle, width, hp.goal_dist_sq, 1) > 2) return;
    }
  }
  if (!(std::fabs(g_ball.m.z) < reach)) return;
  // 4. The support candidate nearest the ball, unless one already covers.
  if (player_zone_code(d0.id) == kZoneGoal) return;
  std::uint8_t best = 0;
  std::uint32_t best_d = kPitchLengthSq;
  const int first = first_id_of_side(side);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    // An outfield player already in the job stops the search wherever he comes in the scan, and
    // the slot is not rewritten.
    if (q.job == kJobLineCover) return;
    if (!support_candidate(&q)) continue;
    if (q.ball_dist_sq < best_d) best = static_cast<std::uint8_t>(id), best_d = q.ball_dist_sq;
  }
  // The exit test is run on the chosen man beforehand; without it he could be given a job that his
  // handler ends almost at once.
  if (best != 0 && team_ai_support_target(&player_by_id(best), kJobLineCover) == 0) h.holder_51 = best;
}

void choose_job53_holder() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_53 = 0;
    return;
  }
  // 1.
  if (h.holder_53 != 0) {
    const MatchPlayer& q = player_by_id(h.holder_53);
    // A holder whose side has stopped defending is dropped. One already doing the job is kept with
    // no new search, and one who has not started it yet can be replaced below.
    if (!team_defends(&q)) h.holder_53 = 0;
    else if (q.job == kJobDeepCover) return;
  }
  const MatchPlayer& d0 = defending_first();
  const int side = d0.side & 1;
  // 2.
  if (mark_cover_of(d0.team) == 0) return;
  h.holder_53 = 0;
  // 3.
  if (play_deep_opp_3008(&d0) || team_attack_level(d0.team) >= 4 || player_zone_code(d0.id) >= 4) return;
  // 4. Up to three passes, each a little wider in roles and lines.
  const float line = own_line(&d0), mid = g_team_positions.lines.mid_x[side];
  const float s = sign_of(&d0);
  const int first = first_id_of_side(side);
  // A pass is tried only when the one before found nobody, so a poorer score in an early pass
  // still beats any score in a later one.
  for (int pass = 0; pass < 3; ++pass) {
    std::uint8_t best = 0;
    float best_score = 0.0f;
    for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
      const MatchPlayer& q = g_match_players.slots[id];
      // The roll is called for each active player on each pass, ahead of the role filters. Moving
      // those filters before it would change how often it is called.
      if (!player_is_active(&q) || !lineup_rating_roll(&q)) continue;
      const std::uint8_t r = q.role;
      const int line_ex = player_position_line_ex(&q, 1);
      bool role_fits = false;
      if ((r >= 10 && r <= 14) || (r >= 17 && r <= 21)) {
        const bool narrow = r == 10 || r == 12 || r == 14 || r == 17 || r == 19 || r == 21;
        role_fits = line_ex != 2 && (pass != 0 || narrow);
      } else if (r >= 24 && r <= 28) {
        role_fits = (pass == 1 && line_ex == 0) || (pass == 2 && line_ex <= 1);
      }
      if (!role_fits) continue;
      bool job_fits = q.job == kJobSupport || q.job == 20 || q.job == kJobHoldLine || q.job == kJobLineHold ||
                      q.job == kJobDeepCover || !player_job_reserved(&q);
      // The last pass may also take a marker, provided his man is below the dangerous class.
      if (!job_fits && pass == 2 && q.job == kJobMarking) {
        const auto m = static_cast<std::uint8_t>(marked_player_of(&q));
        job_fits = threat_class_of(&player_by_id(m == kNoPlayer ? 1 : m)) < kDangerous;
      }
      if (!job_fits) continue;
      // In the first two passes he must not be up-field of his side's mid line; the last pass
      // drops this.
      if (pass < 2 && s * q.x > s * mid) continue;
      float wide = std::fabs(q.z);
      if (r >= 10 && r <= 14) wide *= 0.5f;
      // Adds his distance from the centre, from the back line and across from the ball. At z 1000,
      // 500 off the line and with the ball at z 400, role 19 scores 1000 + 500 + 600 = 2100; role
      // 12 in the same place has the first part halved and wins with 1600.
      const float score = wide + std::fabs(q.x - line) + std::fabs(q.z - g_ball.m.z);
      if (best == 0 || score < best_score) best = static_cast<std::uint8_t>(id), best_score = score;
    }
    if (best != 0) {
      h.holder_53 = best;
      return;
    }
  }
}
