/*
 * Chooses and runs the positioning jobs of players who are off the ball, mostly on the side
 * without it. take_defending_job walks a fixed order of priorities, reading the holder entries in
 * g_defending and the marking target in the player's job bytes. The job handlers then turn
 * job_phase and the AI block into a target point or a ball attack. A handler whose own test fails
 * leaves through end_positioning_job, which frees the holder entry, clears the shared words and
 * picks the follow-on job. The AI words mean something different in each job, so they must be
 * cleared between two jobs. The tests near the end judge from positions and angles whether the
 * pair's second man should step in.
 */
#include "match/ai/tactics/defending_jobs.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/challenge_decisions.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/back_line_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/threat_markers.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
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

namespace {

constexpr std::uint8_t kJobKeeperBall = 7;
constexpr std::uint8_t kJobSupport = 8;
constexpr std::uint8_t kJobHoldLine = 36;
constexpr std::uint8_t kJobPress = 37;
constexpr std::uint8_t kJobMarking = 39;
constexpr std::uint8_t kJobSecondCover = 41;
constexpr std::uint8_t kJobStayOnside = 46;
constexpr std::uint8_t kNeutralPressure = 4;
// Ball states the cover and the step-in tests read: passes and the
// keeper's long kicks.
constexpr std::uint16_t kBallFlight = kBallPassed, kBallFlightHigh = kBallPassedIntoBox, kBallRunsFree = kBallGoalKick;
constexpr float kWideZ = kBoxHalfWidth;
constexpr float kGoalX = kGoalLineX;
// The back stop ends his line job once the loose ball is this far from
// halfway.
constexpr float kBackStopBallX = 4488.3335f;
constexpr auto kWideZi = static_cast<std::int32_t>(kBoxHalfWidth);

float sign_of_side(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1.0f : -1.0f; }
// Drops the fraction before the comparison, so a limit is passed in whole units: -2580.9 becomes
// 2580 and does not count as more than 2580.
float trunc_abs(float v) { return std::fabs(std::trunc(v)); }
// Indexed by team, while the active pair, the lines and the holder entries are indexed by side.
// The two indexes must not be swapped.
bool team_has_ball(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] == 0; }
std::uint8_t active_of(int side) { return g_active_player_pair[side & 1].active; }
std::uint8_t second_of(int side) { return g_active_player_pair[side & 1].second; }
bool is_side_active(const MatchPlayer* p) { return active_of(p->side) == p->id; }
// Ids run from 1 to 22 and 0 means nobody. This has to pass before an id from the active pair or
// the ball owner is used to look up a player or a slot.
bool valid_id(std::uint8_t id) { return id >= 1 && id <= 22; }
bool open_way_of(int side) { return g_rule_event.open_lane[side & 1] != 0; }
// Works in unsigned 32 bits, where a negative v still gives the right square. The result fits
// while v is within 65535 either way; beyond that it wraps, so distances must stay below it.
std::uint32_t sq(std::int32_t v) { return static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(v); }

struct Point {
  float x = 0.0f, z = 0.0f;
};

Point defence_target(const MatchPlayer* p) {
  Point t;
  compute_defence_target(p, 0, t.x, t.z);
  return t;
}

// Clears the holder entry only when it names this player.
void free_entry(std::uint8_t& entry, std::uint8_t id) {
  if (entry == id) entry = 0;
}

// Finds the entry from p->job, so it must run while the job being left is still stored there. Jobs
// 15 and 16 keep one entry for each side, and jobs 17 and 29 have several entries that are all
// searched.
void free_holder_entry(const MatchPlayer* p) {
  JobHolderSlots& h = g_defending.holders;
  const std::uint8_t id = p->id;
  const int side = p->side & 1;
  switch (p->job) {
    case 9: free_entry(h.holder_9, id); break;
    case 10: free_entry(h.holder_10, id); break;
    case 11: free_entry(h.holder_11, id); break;
    case 13: free_entry(h.holder_13, id); break;
    case 15: free_entry(h.holder_15[side], id); break;
    case 16: free_entry(h.holder_16[side], id); break;
    case 17:
      for (std::uint8_t& e : h.holder_17) free_entry(e, id);
      break;
    case 19: free_entry(h.holder_19, id); break;
    case 20: free_entry(h.holder_20, id); break;
    case 21: free_entry(h.holder_21, id); break;
    case 22: free_entry(h.holder_22, id); break;
    case 23: free_entry(h.holder_23, id); break;
    case 28: free_entry(h.holder_28, id); break;
    case 29:
      for (std::uint8_t& e : h.holder_29) free_entry(e, id);
      break;
    case 30: free_entry(h.holder_30, id); break;
    case 31: free_entry(h.holder_31, id); break;
    case 45: free_entry(h.holder_45, id); break;
    case 47: free_entry(h.holder_47, id); break;
    case 48: free_entry(h.holder_48, id); break;
    case 50: free_entry(h.holder_50, id); break;
    case 51: free_entry(h.holder_51, id); break;
    case 52: free_entry(h.holder_52, id); break;
    case 53: free_entry(h.holder_53, id); break;
    default: break;
  }
}

// The in-possession runs after which a player who loses the ball stays
// level with the opponents' line (job 46).
bool is_forward_run(std::uint8_t job) {
  return job == 13 || job == 18 || job == 21 || job == 22 || job == 23 || job == 30 || job == 33;
}

}  // namespace

namespace {

// A man sent to a new job while his carry from the other phase lasts heads
// for his formation point at once: the full setter takes it (his idle
// offsets, the pressure step and the run-speed cap). The keepers have no
// formation cells (their point is only the middle of the goal-area line):
// their own jobs place them.
void take_formation_target(MatchPlayer* p, float x, float z) {
  if (p->id == kKeeperIdSide0 || p->id == kKeeperIdSide1) return;
  set_target_position(p, x, z);
}

}  // namespace

// Replaces the whole state with a default-built one, so holder entries and pair flags go together.
// The players' own job numbers are not touched here.
void reset_defending_state() { g_defending = DefendingState{}; }

// Leaves the current job and chooses the next. The holder entry goes first because it is found
// through the old job number, then the AI block and the marking target are cleared so the next job
// does not read leftovers. A restart situation overrides everything after that: free kick, offside
// and kind 9 give job 2, a throw-in job 3, a corner job 1.
void end_positioning_job(MatchPlayer* p) {
  // 1, 2.
  free_holder_entry(p);
  clear_ai_block(p);
  marking_target(p) = 0;
  // 3.
  switch (get_game_state(1)) {
    case kSituationFreeKick:
    case kSituationOffside:
    case kSituationRestartKind9: set_player_job(p, 2); return;
    case kSituationThrowIn: set_player_job(p, 3); return;
    case kSituationCorner: set_player_job(p, 1); return;
    default: break;
  }
  // Kept before the job is overwritten, because step 5 still asks which run he was on.
  const std::uint8_t left = p->job;
  float x = 0.0f, z = 0.0f;
  // 4. The side on the ball.
  if (team_has_ball(p)) {
    if (p->stay_back != 0) {
      set_player_job(p, kJobHoldLine);
      compute_defence_target(p, 1, x, z);
      take_formation_target(p, x, z);
    } else {
      set_player_job(p, kJobSupport);
    }
    return;
  }
  // 5. The side without it.
  if (p->stay_forward != 0) {
    set_player_job(p, kJobSupport);
    compute_attack_target(p, 1, x, z);
    take_formation_target(p, x, z);
  } else if (is_forward_run(left)) {
    set_player_job_if_changed(p, kJobStayOnside);
  } else {
    set_player_job(p, kJobHoldLine);
  }
}

// Returns true when his job is settled, whether newly given or kept, and false when nothing here
// applies. The order of the steps is the priority: the keeper's ball beats everything, then the
// holders of 51 and 45, the back line, a marking order, the other holders and last job 46.
bool take_defending_job(MatchPlayer* p) {
  // 1.
  if (g_ball_play.keeper_ball_flag != 0) {
    set_player_job_if_changed(p, kJobKeeperBall);
    marking_target(p) = 0;
    return true;
  }
  // 2.
  if (is_side_active(p) || p->action_state != kActMoveToTarget) return false;
  if (p->job == 12 || p->job == 14 || p->job == kJobPress || p->job == kJobSecondCover || p->job == 55) return false;
  // 3. (The holders of jobs 45 and 51 are named by the side analyses.)
  const JobHolderSlots& h = g_defending.holders;
  if (h.holder_51 == p->id || h.holder_45 == p->id) {
    // When both entries name the same man, the line cover wins over the drop-off.
    set_player_job_if_changed(p, h.holder_51 == p->id ? 51 : 45);
    marking_target(p) = 0;
    return true;
  }
  // 4.
  if (p->job == kJobBackLine || p->job == kJobBackLineUp) {
    marking_target(p) = 0;
    return true;
  }
  // 5. The zonal back line, or the line stepped up from it.
  const int step = back_line_step_test(p);
  if (step == 1) {
    set_player_job(p, kJobBackLine);
    zone_opponent(p) = 0;
    // Where his run takes him, unless the keep-clear cycle holds him on
    // its point.
    if (marking_kind(p) == 0) {
      const auto k = static_cast<float>(frames_for_sim_rate(44));
      p->target_x = p->x + k * p->vx;
      p->target_z = p->z + k * p->vz;
    }
    marking_target(p) = 0;
    return true;
  }
  if (step == 2) {
    set_player_job(p, kJobBackLineUp);
    zone_opponent(p) = 0;
    marking_target(p) = 0;
    return true;
  }
  // 6.
  const std::uint8_t target = marking_target(p);
  if (target != 0) {
    // A man busy on a job no marking order takes him off keeps it.
    if (marking_blocked(p) || p->job == kJobMarking) return true;
    // The job is set before the next test. With reason 4 and fewer than two counted outfield
    // players of his team within 2048, he therefore enters job 39 without marked_player being
    // written here.
    set_player_job(p, kJobMarking);
    if (marking_reason_of(p) == 4 && count_outfield_near_point(p->team, 2048.0f, p->x, p->z) < 2) return true;
    marked_player(p) = target;
    return true;
  }
  // 7, 8. The holder entries of jobs 53, 48, 52, 50 and the side's job 16.
  if (!analysis_ready()) return false;
  // The order of the table is the priority if one man is named twice: 53, then 48, 52 and 50.
  const std::uint8_t singles[][2] = {{h.holder_53, 53}, {h.holder_48, 48}, {h.holder_52, 52}, {h.holder_50, 50}};
  for (const auto& e : singles) {
    if (e[0] == p->id) {
      set_player_job_if_changed(p, e[1]);
      return true;
    }
  }
  if (h.holder_16[p->side & 1] == p->id) {
    set_player_job_if_changed(p, 16);
    // Written after the job is set and on every pass, so a holder who already has job 16 still
    // picks up a changed parameter.
    p->ai_task = g_defending.holders.param_16[p->side & 1];
    return true;
  }
  // 9.
  if ((p->job == kJobHoldLine || p->job == 42) && job46_test(p)) {
    set_player_job_if_changed(p, kJobStayOnside);
    return true;
  }
  return false;
}

// Whether he should wait short of the opponents' line, with a margin that stops him flickering in
// and out. Take a side attacking toward positive x and a man at 3000. To enter, the ball must be
// no further than 3000 and the line at 4024 or beyond. Once on job 46, he stays until the ball
// passes 3512 or the line drops below 3512.
bool job46_test(const MatchPlayer* p) {
  const float s = sign_of_side(p);
  const float e = p->job == kJobStayOnside ? 512.0f : 0.0f;
  if (s * g_ball.m.x > s * p->x + e) return false;
  const float their_line = g_team_positions.lines.offside_x[(p->side & 1) ^ 1];
  if (s * their_line < s * p->x + 1024.0f - e) return false;
  switch (player_position_line_ex(p, 1)) {
    case 0: return false;
    case 2: return true;
    default: return p->role > 28;
  }
}

// The back-line jobs never end while the man's defending carry lasts, which
// is always while his side is out of possession (it climbs on every such
// frame). Once his side has had the ball long enough to wear it down, they
// end, except for a back (role 16 or less, not the active man) in his own
// area while the ball is loose, the play in his half and the ball more than
// 4488 from halfway (more by the back line's weight).
bool back_stop_end_test(const MatchPlayer* p) {
  if (p->stay_back != 0) return false;
  if (is_side_active(p) || !in_own_box(p) || g_ball_play.ball_owner != 0 || !play_midpoint_own_half(p) ||
      p->role > 16)
    return true;
  // The weight pushes the limit outward: a weight of 7 adds 7 * 512 / 14 = 256, so the ball must
  // be more than about 4744 from halfway to keep him in the job.
  const float g = static_cast<float>(back_line_weight(p->team & 1) * 512 / 14);
  return !(trunc_abs(g_ball.m.x) > kBackStopBallX + g);
}

// False for one case: the side's line player, role above 7, moving to his target, with the ball
// held or at a set-piece kick and already past third_x. He alone may then step in front of the
// line depth.
bool line_cap_applies(const MatchPlayer* p) {
  const int side = p->side & 1;
  const float s = sign_of_side(p);
  const bool held = valid_id(g_ball_play.ball_owner) || g_ball.state == kBallSetPieceKick;
  const bool all = g_team_positions.lines.line_player[side] == p->id && p->role > 7 &&
                   p->action_state == kActMoveToTarget && held &&
                   s * g_ball.m.x > s * g_team_positions.lines.third_x[side];
  return !all;
}

// Holds his formation point against the line depth, which works in opposite ways in the two
// phases. In phase 1 the depth is a floor that he may not drop behind; in phase 2, for roles up to
// 9, it is a ceiling that he may not step beyond.
void job_hold_line(MatchPlayer* p) {
  // 1, 2.
  if (back_stop_end_test(p)) {
    end_positioning_job(p);
    return;
  }
  Point t = defence_target(p);
  const float s = sign_of_side(p);
  const float depth = g_team_positions.line_depth_x[p->side & 1];
  // 3.
  if (p->job_phase == 0) {
    hold_line_slot(p) = 0;
    p->job_phase = 1;
  }
  if (p->job_phase == 1) {
    // 4.
    if (p->role <= 9) p->job_phase = 2;
    // A man already running back while the way is open should not turn round for a target ahead of
    // him, so his target becomes a point further along his run. The floor on the next line can
    // still pull that point up to the line depth.
    if (carrier_lane_clear() && open_way_of(p->side ^ 1) && s * p->vx < 0.0f && s * t.x > s * p->x)
      t.x = p->x + static_cast<float>(frames_for_sim_rate(64)) * p->vx;
    if (s * depth > s * t.x) t.x = depth;
  } else {
    // 5.
    if (s * depth < s * t.x && line_cap_applies(p)) t.x = depth;
  }
  // 6.
  keep_z_spacing(p, 1024.0f, hold_line_slot(p), t.z);
  set_target_position(p, t.x, t.z);
}

void job_stay_onside(MatchPlayer* p) {
  if (back_stop_end_test(p)) {
    end_positioning_job(p);
    return;
  }
  const float s = sign_of_side(p);
  if (p->job_phase == 0) {
    p->job_phase = 1;
    spacing_mate(p) = 0;
  }
  // Where the opponents' line will be: their line as the tick last found it.
  const float line = g_team_positions.lines.offside_x[(p->side & 1) ^ 1];
  Point t;
  if (p->job_phase == 1) {
    t = defence_target(p);
    if (s * line < s * p->x) p->job_phase = 2;
    if (!job46_test(p)) {
      end_positioning_job(p);
      return;
    }
    // While his side has the ball he is not pulled back to a formation point behind him; he keeps
    // his depth and adjusts only across the pitch.
    if (team_has_ball(p) && s * p->x > s * t.x) t.x = p->x;
  } else {
    t.x = line - 1536.0f * s;
    t.z = p->z;
    if (s * line > s * p->x) p->job_phase = 1;
    if (!job46_test(p)) {
      end_positioning_job(p);
      return;
    }
  }
  keep_z_spacing(p, 1024.0f, spacing_mate(p), t.z);
  set_target_position(p, t.x, t.z);
}

// Keeps choosing a way to attack the ball for as long as he is the active or near-ball player in
// open play. The marking target is cleared on every run, so no marking order is waiting when the
// press ends. The attack-mode hold is counted down before the choice, so the choice sees the new
// value.
void job_press_ball(MatchPlayer* p) {
  marking_target(p) = 0;
  p->pressure_mode = kNeutralPressure;
  if (p->job_phase == 0) {
    p->job_phase = 1;
    clear_attack_mode(p);
  }
  if (p->attack_mode_hold != 0) --p->attack_mode_hold;
  if (is_active_or_near_ball_player(p) && get_game_state(1) == kSituationOpenPlay) {
    choose_ball_attack_mode(p);
  } else {
    end_positioning_job(p);
  }
}

// Does not count the pause itself; the dispatcher does. A pause that is already 0 ends the job on
// the first run.
void job_marking_pause(MatchPlayer* p) {
  if (job_hold(p) == 0) end_positioning_job(p);
}

// Supports the active player as the second of the pair. Phase 1 steps in or covers close behind;
// phase 2 drops deeper while a pass or a goal kick travels, and goes back to phase 1 once the ball
// leaves those states. The end tests are in phase 1, so he is not released for losing his place in
// the pair while the ball is on its way.
void job_second_cover(MatchPlayer* p) {
  const int side = p->side & 1;
  const float s = sign_of_side(p);
  // 1.
  if (p->job_phase == 0) {
    p->job_phase = 1;
    clear_attack_mode(p);
  }
  if (p->attack_mode_hold != 0) --p->attack_mode_hold;
  marking_target(p) = 0;
  const std::uint8_t a_id = active_of(side);
  if (!valid_id(a_id)) {
    end_positioning_job(p);
    return;
  }
  const MatchPlayer& a = player_by_id(a_id);
  const std::uint16_t state = g_ball.state;
  if (p->job_phase == 1) {
    // 2.
    if (!near_ball_job41_test(p) || second_of(side) != p->id || team_has_ball(p)) {
      end_positioning_job(p);
      return;
    }
    if (state == kBallFlight || state == kBallRunsFree) {
      p->job_phase = 2;
      return;
    }
    choose_ball_attack_mode(p);
    // choose_ball_attack_mode may have started an action, and a new target must not be set over
    // it.
    if (p->action_state != kActMoveToTarget) return;
    Point t;
    // Within 1024 of the active player he takes a point 1024 from that player, on a direction
    // based on his own goal. Further away he aims 2048 from the ball toward his goal, so he
    // arrives behind the play.
    if (p->dist_sq[player_slot(a_id)] < sq(1024)) {
      const std::uint32_t g = turn_angle_toward(p->own_goal_angle, a.bearings[player_slot(p->id)], 0x2000);
      t.x = a.x + static_cast<float>(dir_step_x(g, 1024));
      t.z = a.z + static_cast<float>(dir_step_z(g, 1024));
    } else {
      t.x = g_ball.m.x + static_cast<float>(dir_step_x(p->own_goal_angle, 2048));
      t.z = g_ball.m.z + static_cast<float>(dir_step_z(p->own_goal_angle, 2048));
    }
    set_target_position(p, t.x, t.z);
    return;
  }
  // 3.
  Point t;
  t.x = a.x - 2560.0f * s;
  if (std::fabs(t.x) > kBoxLineX) t.x = std::copysign(kBoxLineX, t.x);
  const BallPlayState& b = g_ball_play;
  // focus_point_x holds kNoPoint when there is no focus point, so it is checked before
  // focus_point_z is read; the ball's own z stands in.
  t.z = b.focus_point_x == kNoPoint ? g_ball.m.z : blend_tenths(static_cast<float>(b.focus_point_z), p->z, 5);
  t.z = blend_tenths(t.z, 0.0f, 1);
  set_target_position(p, t.x, t.z);
  if (state != kBallFlight && state != kBallRunsFree) p->job_phase = 1;
}

namespace {

// The last check of the step-in test: he is right at the ball.
bool at_the_ball(const MatchPlayer* p) { return p->ball_dist < 512; }

// Zones 2 and 3 (and the follow-on of zone 4).
bool step_in_middle(const MatchPlayer* p, std::uint8_t zone) {
  // A man already in an action passes at once, so he is not taken off the job halfway through it.
  if (p->action_state != kActMoveToTarget) return true;
  const int side = p->side & 1;
  const std::int32_t v = side_back_line_percent(p->team & 1);
  // The radius around the goal in which he steps in grows with the back-line percentage: 50 gives
  // 24 * 50 + 4096 = 5296. It grows by another 1024, to 6320, when the active player is more than
  // 1536 from the opponent and over 22.5 degrees off that man's line to goal.
  std::int32_t r = 24 * v + 4096;
  const std::uint8_t o_id = active_of(side ^ 1), a_id = active_of(side);
  if (valid_id(o_id)) {
    const MatchPlayer& o = player_by_id(o_id);
    if (valid_id(a_id) && angle_distance(o.goal_angle, o.bearings[player_slot(a_id)]) > 0x1000 &&
        o.dist_sq[player_slot(a_id)] > sq(1536))
      r += 1024;
    if (o.goal_dist_sq < sq(r)) return true;
  }
  if (open_way_of(side ^ 1)) return true;
  if (carrier_lane_clear() && zone >= 3) return true;
  if (p->job == kJobMarking && valid_id(o_id) && marking_target_of(p) == o_id) return true;
  return at_the_ball(p);
}

}  // namespace

// Whether the second man should go in and help at the ball. The early tests refuse him outright;
// after them the zone decides how much is needed, and in a zone with no rule of its own he must be
// within 512 of the ball.
bool near_ball_job41_test(const MatchPlayer* p) {
  const int side = p->side & 1;
  const float s = sign_of_side(p);
  // 1.
  float tx = 0.0f, tz = 0.0f;
  ball_target_cache(tx, tz);
  if (tx * s > 0.0f) return false;
  const std::uint8_t zone = player_zone_code(p->id);
  const std::uint8_t holder = g_ball_play.ball_owner;
  // Applies only to a man not yet on job 41, so a pass does not throw out one who already has it.
  if (p->job != kJobSecondCover && holder == 0 &&
      (g_ball.state == kBallFlight || g_ball.state == kBallFlightHigh || (zone == 4 && trunc_abs(g_ball.m.z) > kWideZ)))
    return false;
  if (p->control_kind == 1 && g_computer_players.skill_setting < 2) return false;
  if (!play_midpoint_own_half(p)) return false;
  const std::uint8_t a_id = active_of(side);
  // 2, 3.
  if (zone == 5) {
    bool skip = false;
    if (valid_id(holder)) {
      const MatchPlayer& h = player_by_id(holder);
      if (valid_id(a_id)) {
        const MatchPlayer& a = player_by_id(a_id);
        // The active player is just goal-side of a wide carrier, so the reasons to step in below
        // are skipped. The first comparison keeps the unsigned subtraction from wrapping. The
        // limit is on the difference of squares: a carrier 3000 from goal and an active player at
        // 2800 differ by 1160000, below 1638400; at 2700 it is 1710000 and the skip is off.
        skip = h.goal_dist_sq >= a.own_goal_dist_sq && h.goal_dist_sq - a.own_goal_dist_sq < sq(1280) &&
               trunc_abs(h.z) > 2580.0f;
      }
      if (!skip) {
        if (h.goal_dist_sq < p->own_goal_dist_sq) return true;
        if (h.goal_dist_sq < sq(2344) && angle_distance(h.goal_angle, p->own_goal_angle) < 0x1000 &&
            h.dist_sq[player_slot(p->id)] < sq(1280))
          return true;
        if (valid_id(a_id)) {
          const MatchPlayer& a = player_by_id(a_id);
          if (h.goal_dist_sq < sq(4224) && player_is_engaged(&a)) return true;
          if (h.goal_dist_sq < a.own_goal_dist_sq && h.goal_dist_sq < sq(2816)) return true;
        }
        if (open_way_of(side ^ 1)) return true;
      }
    }
    if (p->action_state != kActMoveToTarget) return true;
    if (valid_id(holder) && valid_id(a_id)) {
      const MatchPlayer& h = player_by_id(holder);
      if (angle_distance(h.bearings[player_slot(a_id)], h.goal_angle) > 0x2000) return true;
    }
    // With no pressing reason left, he goes only if no other opponent is a threat he would be
    // leaving.
    return !opponent_threat_test(p);
  }
  // 4.
  if (zone == 4) {
    // Here the threat is asked first and refuses him, while in zone 5 it comes last, after the
    // reasons to step in.
    if (opponent_threat_test(p)) return false;
    const MatchPlayer& k = player_by_id(first_id_of_side(side));
    const int theirs = count_players_in_cone(&k, k.goal_angle, 24, sq(6144), 1);
    const int ours = count_players_in_cone(&k, k.goal_angle, 24, sq(6144), 2);
    if (theirs >= ours) return at_the_ball(p);
    if (p->action_state != kActMoveToTarget) return true;
    if (trunc_abs(g_ball.m.z) > kWideZ && !open_way_of(side ^ 1)) return at_the_ball(p);
    return step_in_middle(p, zone);
  }
  // 5.
  if (zone == 2 || zone == 3) return step_in_middle(p, zone);
  // 6.
  return at_the_ball(p);
}

// Looks for an opponent other than the ball owner who makes it risky to leave the line. The answer
// counts only for roles up to 9 whose side has no keeper-pressing flag; anyone else gets false.
bool opponent_threat_test(const MatchPlayer* p) {
  const int side = p->side & 1;
  const std::uint8_t holder = g_ball_play.ball_owner;
  const float line = g_team_positions.lines.offside_x[side];
  bool threat = false;
  const std::uint8_t first = first_id_of_side(side ^ 1);
  for (std::uint8_t id = first; id < first + kPlayersPerSide && !threat; ++id) {
    if (id == holder) continue;
    const MatchPlayer& q = player_by_id(id);
    const float sq_sign = sign_of_side(&q);
    int f = 0;
    // The run test is left out for a man who is both far from goal and at least 2560 short of the
    // line. Anyone else counts when he runs within 45 degrees of the goal at more than half of
    // 6400 - 12 * speed_cap, which is 2600 for a cap of 100.
    if (!(q.goal_dist_sq >= sq(kWideZi) + sq(4224) && sq_sign * (line - q.x) >= 2560.0f)) {
      f = angle_distance(q.move_angle, q.goal_angle) < 0x2000 && q.speed > (6400 - 12 * q.speed_cap) / 2 ? 1 : 0;
    }
    const int e = q.goal_dist_sq < sq(3072) ? 1 : 0;
    if (f != 0 || e != 0) threat = true;
    const auto gx = static_cast<std::int32_t>(std::trunc(kGoalX * sq_sign - g_ball.m.x));
    const auto gz = static_cast<std::int32_t>(std::trunc(-g_ball.m.z));
    const std::uint32_t c = (sq(gx) + sq(gz)) / 8448u;
    const auto vx = static_cast<std::int32_t>(std::trunc(q.vx)), vz = static_cast<std::int32_t>(std::trunc(q.vz));
    // Compares his distance to the ball with a reach that grows with his speed and with the ball's
    // distance from goal. With the ball 8448 out, c is 8448, and a speed of 50 reaches about 4596.
    // The product is taken in 64 bits because it can outgrow 32.
    if (static_cast<std::uint64_t>(q.ball_dist_sq) < static_cast<std::uint64_t>(c) * (sq(vx) + sq(vz))) threat = true;
  }
  return threat && g_computer_players.keeper_pressing[side] == 0 && p->role <= 9;
}

// Raises hold_second when the pressing man is likely to be beaten and enough team-mates are
// already behind the ball. It only sets the flag and never clears it, and it does nothing when
// nobody owns the ball.
void active_job37_refresh(const MatchPlayer* p) {
  const int side = p->side & 1;
  const float s = sign_of_side(p);
  // 1.
  const std::uint8_t holder = g_ball_play.ball_owner;
  if (!valid_id(holder)) return;
  const MatchPlayer& h = player_by_id(holder);
  // 2.
  bool c = open_way_of(side ^ 1);
  if (carrier_lane_clear() && h.speed > 6400 - 12 * p->speed_cap) c = true;
  // 3.
  const auto k = static_cast<float>(scaled_frames(32));
  const float pp = p->x + k * p->vx, ph = h.x + k * h.vx;
  // With no open way, a man who is inside the ball and will still be goal-side of the carrier, or
  // at most 256 past him, has the attack covered.
  if (!c && std::fabs(g_ball.m.z) > std::fabs(p->z) && s * pp < s * ph + 256.0f) return;
  // 4.
  const std::uint8_t zone = player_zone_code(p->id);
  if (zone < 1 || zone > 5) return;
  // 5.
  bool t = false;
  const std::uint16_t a = ai_player_heading(&h);
  // The carrier's heading is compared with the direction from this man to him. A small angle means
  // that the carrier is moving away and the man is chasing from behind.
  if (angle_distance(a, p->bearings[player_slot(holder)]) < 0x3800) {
    if (angle_distance(h.wanted_angle, a) < 0x3200) t = true;
    if (zone == 5) {
      const std::uint16_t side_dir = h.z >= 0.0f ? 0x4000 : 0xC000;
      if (angle_distance(a, side_dir) < 0x1000) t = true;
    }
  }
  // 6, 7.
  bool go_on = t;
  if (carrier_lane_clear()) {
    const std::uint32_t g = angle_distance(p->ball_angle, p->wanted_angle);
    // The man is too far from the ball for the direction he wants to run: the further away he is,
    // the smaller the error that counts.
    if (zone == 5 && ((p->ball_dist_sq > sq(1536) && g > 0x2000) || (p->ball_dist_sq > sq(768) && g > 0x4000))) go_on = true;
    if (p->ball_dist_sq > sq(2304) && g > 0x4800) go_on = true;
    if (p->role >= 29 && p->ball_dist_sq > sq(1024) && s * pp > s * ph + 256.0f) go_on = true;
  }
  if (!go_on) return;
  // 8.
  const float d = trunc_abs(pp - ph);
  int n = 0;
  const std::uint8_t first = first_id_of_side(side);
  for (std::uint8_t id = static_cast<std::uint8_t>(first + 1); id < first + kPlayersPerSide; ++id) {
    if (id == p->id) continue;
    const MatchPlayer& q = player_by_id(id);
    if (!player_is_active(&q)) continue;
    if (trunc_abs(g_ball.m.z - q.z) <= 2.0f * d + g_ball.m.x / 8.0f + 2048.0f && s * q.x <= s * g_ball.m.x + 512.0f) ++n;
  }
  // Early in play one covering man is discounted, so two count as one, which is no longer enough
  // in zone 2.
  if (g_computer_players.in_play_ticks < in_play_watch_runs(16) && n > 0) --n;
  // 9.
  const int limit = zone == 1 ? 3 : (zone == 2 ? 2 : 1);
  if (n >= limit && (zone != 4 || h.goal_dist_sq < p->own_goal_dist_sq)) g_defending.pair_flags.hold_second = 1;
}
