/*
 * Hands off-the-ball jobs to players of the side with the ball and gives each runner the point he
 * should head for. take_attacking_job settles who does what, from the holder slots in g_defending
 * and from the job tests; the job functions then compute a target, pass it to set_target_position
 * and call end_positioning_job when their exit condition holds. A runner's state lives in
 * job_phase, where 0 usually means not yet set up, and in scratch fields (ai_task, ai_subtask,
 * job_target, ai_saved_commands) that mean something different in each job. Lengthwise comparisons
 * multiply x by side_sign first, so that larger is further forward for either side.
 */
#include "match/ai/tactics/attacking_jobs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "match/actions/contest/ball_hunt.h"
#include "match/ai/tactics/attack_run_local.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/second_family_services.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/challenge_decisions.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/run_analyses.h"
#include "match/ai/tactics/support_runs.h"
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
#include "match/core/match_shorthands.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace attack_runs;

namespace {

// These are the values p->job holds. The entries table in take_attacking_job writes the same
// numbers as literals, so a change here must be made there too.
constexpr std::uint8_t kJobKeeperBall = 7;
constexpr std::uint8_t kJobSupport = 8;
constexpr std::uint8_t kJobFlankA = 9, kJobFlankB = 10, kJobLineRun = 11;
constexpr std::uint8_t kJobBallPlayer = 12, kJobActiveSupport = 14;
constexpr std::uint8_t kJobRunInBehind = 18;
constexpr std::uint8_t kJobChannelRun = 21, kJobLineDrift = 22, kJobWaitOnLine = 23;
constexpr std::uint8_t kJobWideRun = 24, kJobCentreRun = 25, kJobFarSide = 26, kJobCoverBehind = 29;
constexpr std::uint8_t kJobDropToBall = 31, kJobBoxRun = 32, kJobRoundMarker = 33, kJobFlankCut = 34;
constexpr std::uint8_t kJobPress = 37, kJobMarking = 39, kJobSecondCover = 41, kJob45 = 45, kJobPaused = 55;
constexpr std::uint8_t kNeutralPressure = 4;
// The run toward the line is timed on the line as it will stand this many
// frames on.
constexpr int kLineLookAhead = 50;
// Job 16 ends once the follower is this near his mate (squared): 2048 while
// the side defends and either of them moves, 3072 while it has the ball.
constexpr std::uint32_t kFollowFarSq = 4194304u, kFollowNearSq = 9437183u;
// Job 8 stands this far onside of the opponents' line, and this far in z
// from his nearest team-mate (more toward the touch lines).
constexpr float kOnsideMargin = 128.0f;
constexpr float kSupportSpacing = 1280.0f, kSupportSpacingGrowth = 2048.0f;
// The runs keep this far in z from their nearest team-mate (the run
// beyond the line a little more).
constexpr float kRunSpacing = 1280.0f, kChannelSpacing = 1536.0f;
// The attacked goal's centre is farther than 4608 (squared).
constexpr std::uint32_t kFarFromGoalSq = 21233664u;
// Widths of the pitch the runs aim at.
constexpr float kFlankZ = 7705.0f, kWideZ = kBoxHalfWidth, kNearPostZ = 2344.0f, kDeepWideZ = 7720.0f, kMidWideZ = 5928.0f;
constexpr float kDeepRunX = 7705.0f, kBoxEdgeX = kBoxLineX;

// Possession is looked up by team, the active pair and the lines by side.
bool side_out(const MatchPlayer* p) { return !team_has_ball(p); }
bool is_side_active(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].active == p->id; }
// L(n): the opponents' line n frames on.
float their_line_ahead(const MatchPlayer* p) { return their_line_in(p, kLineLookAhead); }

// The ball holder faces the player: his facing lies within `width` of his
// bearing to him.
bool holder_faces(const MatchPlayer* p, std::uint32_t width) {
  // With nobody on the ball nobody faces him. Angles are 16 bits to the full turn, so a width of
  // 0x4000 accepts a quarter turn to either hand.
  if (!has_holder()) return false;
  const MatchPlayer& h = player_by_id(ball_holder());
  return angle_distance(h.facing, bearing_to(&h, p)) < width;
}

// A runner in behind (job 18) in phase 1 or 4 near him breaks a run off.
bool mate_breaks_run(const MatchPlayer* p) {
  // The man himself, the ball holder and inactive players do not count; one such runner nearer
  // than 1280 is enough.
  const int first = first_id_of_side(p->side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (q.id == p->id || q.id == ball_holder() || !player_is_active(&q)) continue;
    if (q.job != kJobRunInBehind || (q.job_phase != 1 && q.job_phase != 4)) continue;
    if (dist_sq(p->x, p->z, q.x, q.z) < 1280u * 1280u) return true;
  }
  return false;
}

// A job without a case here gives false, and the callers take that as the order to end the job.
bool holds_entry(const MatchPlayer* p, std::uint8_t job) {
  const JobHolderSlots& h = g_defending.holders;
  switch (job) {
    case kJobFlankA: return h.holder_9 == p->id;
    case kJobFlankB: return h.holder_10 == p->id;
    case kJobLineRun: return h.holder_11 == p->id;
    case kJobDropToBall: return h.holder_31 == p->id;
    default: return false;
  }
}

// Both sides of the width agree (the centre line counted positive).
bool same_half_as_ball(const MatchPlayer* p) { return sgn(p->z) == sgn(ball_z()); }
// Strictly wider: a man exactly as wide as the ball fails.
bool wider_than_ball_on_its_half(const MatchPlayer* p) {
  return same_half_as_ball(p) && std::fabs(p->z) > std::fabs(ball_z());
}

// The job's handout rule for an exclusive point on the line: true when
// nobody of the side runs it, or (already in it) at most one does.
// An opponent outfield player stands within 1024 of the point (square).
bool opponent_near_point(const MatchPlayer* p, float x, float z) {
  return count_outfield_near_point((p->team & 1) ^ 1, 1024.0f, x, z) > 0;
}

// The count includes the runner himself, so the same test both admits a man and lets him go on in
// job24_test and job25_test. Two men in the job at once make it false for both.
bool job_free_for(const MatchPlayer* p, std::uint8_t job) {
  const int n = count_side_in_job(p->side & 1, job);
  return p->job == job ? n <= 1 : n == 0;
}

}  // namespace

// Moves each active player on by his x velocity and returns the second deepest, in pitch
// coordinates. Depths of -5000, -3000 and -3500 in that order leave last at -5000 and second first
// at -3000, then at -3500, which is the line.
float projected_offside_line(int side, int frames) {
  // In a drill that judges no offside the side-1 line stands just beyond
  // side 0's front man, wherever side 1 stands.
  if (side == 1 && mode5_active() && !mode5_rule_b()) return lines().front_x[0] + 1024.0f;
  const float n = static_cast<float>(frames_for_sim_rate(frames));
  const float s = side_sign(side);
  float last = 0.0f, second = 0.0f;
  int count = 0;
  const int first = first_id_of_side(side);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q)) continue;
    // Toward his own goal at half speed.
    const float step = s * q.vx < 0.0f ? q.vx * 0.5f : q.vx;
    // With s = 1, x = 1000 and n = 50, a vx of 20 gives 2000, but a vx of -20 is halved and gives
    // 500.
    const float v = s * (q.x + step * n);  // smaller is deeper
    // The count guards the starting zeros, which are no player's position; without it a man at a
    // positive depth could never replace them.
    if (count == 0 || v < last) {
      second = last;
      last = v;
    } else if (count == 1 || v < second) {
      second = v;
    }
    ++count;
  }
  // v carries the side's sign, so a second multiplication turns it back into pitch x. A lone
  // active player is the line himself.
  if (count >= 2) return s * second;
  if (count == 1) return s * last;
  return side == 0 ? kGoalLineX : lines().front_x[0] + 1024.0f;
}

// A rating of 1 or less fails without a draw. Above that the answer is random, so two calls for
// the same man may differ.
bool lineup_rating_roll(const MatchPlayer* p) {
  const std::int32_t r = df::lineup_rating(p);
  if (r <= 1) return false;
  return match_random_chance(r + 20);
}

// Exactly one side must be out of possession: with both flags equal nobody clearly has the ball
// and no runs are handed out. Play must also be open and have lasted long enough.
bool analysis_ready() {
  const BallPlayState& b = g_ball_play;
  if (b.out_of_possession[0] == b.out_of_possession[1] || b.keeper_ball_flag != 0) return false;
  if (get_game_state(1) != kSituationOpenPlay) return false;
  return g_computer_players.in_play_ticks >= in_play_watch_runs(16);
}

int count_side_in_job(int side, std::uint8_t job) {
  int n = 0;
  const int first = first_id_of_side(side);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (player_is_active(&q) && q.job == job) ++n;
  }
  return n;
}

// The steps run in order of priority and the first that claims the player ends the search. True
// means his job is settled, which includes keeping the one he has; false means nothing here
// claimed him.
bool take_attacking_job(MatchPlayer* p) {
  using defending_fields::marking_target;
  // 1.
  if (g_ball_play.keeper_ball_flag != 0) {
    set_player_job_if_changed(p, kJobKeeperBall);
    marking_target(p) = 0;
    return true;
  }
  // 2, 3.
  const std::uint8_t job = p->job;
  // A man in one of these jobs is not moved from here, whatever slot names him; only the
  // keeper-ball case above comes before this.
  if (job == kJobBallPlayer || job == kJobActiveSupport || job == kJobPress || job == kJobSecondCover ||
      job == kJobPaused)
    return false;
  if (!analysis_ready() || is_side_active(p) || p->action_state != kActMoveToTarget) return false;
  // A reference, not a copy, so that a slot changed while choose_job16_runner runs in step 6 is
  // seen by the steps after it.
  const JobHolderSlots& h = g_defending.holders;
  // 4.
  if (h.holder_45 == p->id) {
    set_player_job_if_changed(p, kJob45);
    marking_target(p) = 0;
    return true;
  }
  // 5.
  const std::uint8_t target = marking_target(p);
  // A marking target outranks every run below. Even while marking is blocked the answer is true,
  // so he gets no run instead. If he is already marking, job_target is not refreshed here.
  if (target != 0) {
    if (marking_blocked(p) || job == kJobMarking) return true;
    set_player_job(p, kJobMarking);
    df::job_target(p) = target;
    return true;
  }
  // 6.
  choose_job16_runner(p);
  // 7. The exclusive entries, in their order.
  const int side = p->side & 1;
  // The order decides for a man named twice: one in both holder_11 and holder_22 gets job 11. The
  // table copies the slots, so it has to be built after step 6. All four holder_17 slots are
  // searched, whichever side he is on.
  const std::pair<std::uint8_t, std::uint8_t> entries[] = {
      {h.holder_9, 9},   {h.holder_10, 10}, {h.holder_11, 11}, {h.holder_19, 19},       {h.holder_20, 20},
      {h.holder_30, 30}, {h.holder_28, 28}, {h.holder_22, 22}, {h.holder_21, 21},       {h.holder_23, 23},
      {h.holder_13, 13}, {h.holder_15[side], 15}, {h.holder_17[0], 17}, {h.holder_17[1], 17},
      {h.holder_17[2], 17}, {h.holder_17[3], 17}};
  for (const auto& [holder, run] : entries) {
    if (holder != p->id) continue;
    if (job != run) set_player_job(p, run);
    return true;
  }
  // 8.
  if (h.holder_31 == p->id) {
    set_player_job_if_changed(p, kJobDropToBall);
    return true;
  }
  // 9.
  if (h.holder_16[side] == p->id) {
    set_player_job_if_changed(p, 16);
    // Written on each call, even when the job is unchanged, so a man already in job 16 takes up a
    // new mate; job_follow_mate reads it as the mate's id.
    p->ai_task = h.param_16[side];
    return true;
  }
  // 10. (Job 34's test decides nothing.)
  if (job != kJobSupport) return false;
  // Only a man in job 8 gets this far. The first test that passes wins, and as several of them
  // draw random numbers, moving one changes how often those after it are reached.
  std::uint8_t next = 0;
  if (job34_test(p)) next = kJobFlankCut;
  else if (job18_test(p) || run_in_behind_start_test(p)) next = kJobRunInBehind;
  else if (job33_test(p)) next = kJobRoundMarker;
  else if (job32_test(p)) next = kJobBoxRun;
  else if (job26_test(p)) next = kJobFarSide;
  else if (job24_test(p)) next = kJobWideRun;
  else {
    job25_test(p);  // asked, its answer unused
    if (job29_test(p)) next = kJobCoverBehind;
  }
  if (next == 0) return false;
  set_player_job_if_changed(p, next);
  return true;
}

// ---------------------------------------------------------------- job 8

bool support_stay_up_test(const MatchPlayer* p) {
  // He must stand beyond 7961 toward the attacked goal and less than 4392 from the centre line in
  // z; anyone else is refused without a draw.
  const float s = side_sign(p);
  if (!(p->x * s > 7961.0f && tabs(p->z) < 4392.0f)) return false;
  if (df::flag(p, df::kFlagW) == 0) {
    // A draw above 24 refuses him. With kFlagX at 0 and a rating of 60, m is 50 - 12 = 38; a
    // higher rating shrinks m and makes refusal rarer. With kFlagW set there is no draw at all.
    const std::int32_t m = 5 * (10 + df::flag(p, df::kFlagX)) - rated_g(p) / 5;
    if (match_random_below(m) > 24) return false;
  }
  return play_deep_opp_3008(p) && !has_holder();
}

void job_support(MatchPlayer* p) {
  // 1.
  if (p->stay_forward == 0 && side_out(p)) {
    // stay_forward skips this whole guard. Without it the active man leaves at once, and the
    // others stay only while support_stay_up_test passes; that test may draw again on each call,
    // so a man kept this time can leave on the next.
    const bool active = is_side_active(p);
    if (active) end_positioning_job(p);
    if (active) return;
    if (!support_stay_up_test(p)) {
      end_positioning_job(p);
      return;
    }
  }
  // 2.
  Point t = attack_target(p);
  if (p->job_phase == 0) {
    p->job_phase = 1;
    p->ai_subtask = 0;
  }
  // 3. Onside of the opponents' line as it will stand 50 frames on (in a
  // drill only while offside is judged).
  if (!mode5_active() || mode5_rule_b()) {
    const float s = side_sign(p);
    const float line = their_line_ahead(p);
    // The margin takes the side's sign as well. For s = -1 and a line at -6000, a target at -7000
    // is pulled back to -5872.
    if (t.x * s > line * s - kOnsideMargin) t.x = line - kOnsideMargin * s;
  }
  // 4. Spaced from the nearest team-mate: 1280 on the centre line, growing
  // to 3328 at the touch line.
  std::int32_t partner = static_cast<std::int32_t>(p->ai_subtask);
  // ai_subtask remembers the spacing partner between calls; it is unsigned, hence the trip through
  // a signed local. Halfway out to the touch line the spacing is 1280 + 1024 = 2304.
  keep_z_spacing(p, kSupportSpacing + std::trunc(kSupportSpacingGrowth * tabs(p->z) / kTouchLineZ), partner, t.z);
  p->ai_subtask = static_cast<std::uint32_t>(partner);
  set_target_position(p, t.x, t.z);
}

// ---------------------------------------------------------------- jobs 9-11

bool exclusive_run_exit_test(MatchPlayer* p) {
  // Below attack level 4 a mate running in behind close by ends the run, unless the side tactic
  // belonging to this job is active. True means the job has already been ended, so the caller must
  // set no target afterwards.
  bool broken = false;
  if (team_attack_level(p->team & 1) < 4) {
    bool is_protected = false;
    if (p->job == kJobFlankA) is_protected = side_tactic_active(p, 4);
    else if (p->job == kJobFlankB) is_protected = side_tactic_active(p, 3);
    else if (p->job == kJobLineRun) is_protected = side_tactic_active(p, 2) || side_tactic_active(p, 7);
    broken = !is_protected && mate_breaks_run(p);
  }
  if (broken || ball_holder() == p->id || is_side_active(p)) {
    end_positioning_job(p);
    return true;
  }
  return false;
}

// k is the phase the test speaks for. h is 1 when he is already in that phase and loosens the
// limits, so that a borderline position does not switch him back and forth.
bool flank_run_test(const MatchPlayer* p, int k) {
  // A man on the move in phase k passes without any further look; the loosened limits matter only
  // once he has stopped.
  if (p->job_phase == k && p->speed > 0) return true;
  const int h = p->job_phase == k ? 1 : 0;
  const float hf = static_cast<float>(h);
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  switch (k) {
    case 3: return p->x * s > their_line_ahead(p) * s;
    case 4: return tabs(p->z - bz) > kTouchLineZ - 512.0f * hf;
    case 5: {
      if (bx * s > kBoxEdgeX - 512.0f * hf) return true;
      if (play_midpoint_own_half(p)) return false;
      // The reach is 4096 on entry and 4608 once in the phase, squared because the cone count
      // compares squared distances. Two players in the way ahead, or on the way to the corner,
      // make the test true.
      const auto reach = static_cast<std::uint32_t>((8 + h) * 512);
      const std::uint32_t reach_sq = reach * reach;
      if (bx * s - p->x * s > 2048.0f - 512.0f * hf &&
          count_players_in_cone(p, p->wanted_angle, static_cast<std::uint32_t>(32 + 4 * h), reach_sq, 2) >= 2)
        return true;
      const std::uint16_t corner = angle_to_point(p->x, p->z, kGoalLineX * s, kTouchLineZ * sgn(p->z));
      return count_players_in_cone(p, corner, static_cast<std::uint32_t>(64 + 4 * h), reach_sq, 2) >= 2;
    }
    case 6: {
      // Entry needs him standing still, within 2048 of the opponents' line, with a readiness of 0
      // or less and between 1024 and 3072 across from the ball. Once in the phase these widen to
      // 2560, 20, and 512 to 3584.
      const float across = tabs(p->z - bz);
      return tabs(p->x - their_off(p)) < static_cast<float>((4 + h) * 512) && p->pass_readiness <= 20 * h &&
             (p->speed == 0 || h == 1) && static_cast<float>((2 - h) * 512) < across &&
             across < static_cast<float>((6 + h) * 512);
    }
    case 7:
      return sgn(bz) == sgn(p->z) &&
             !lane_is_clear(p, p->ball_angle, static_cast<std::uint32_t>(24 + 4 * h),
                            p->ball_dist_sq + static_cast<std::uint32_t>(h) * 262144u);
    case 8: return sgn(bz) == sgn(p->z);
    case 9: return sgn(bz) != sgn(p->z);
    default: return false;
  }
}

// Phase 0 is the crossroads: if line_push_test allows it he takes phase 2, or 4, 5 or 9 where
// their tests hold; otherwise he stays at 0 and keeps the formation target. A phase whose test
// fails falls back to 0 or 2, and the choice from 0 is made on the next call.
void flank_run_step(MatchPlayer* p, int flank) {
  const float s = side_sign(p);
  // The width sign of the run: -s on flank 0, +s on flank 1.
  const float w = flank == 0 ? -s : s;
  const float bx = ball_x();
  // 1.
  Point t = attack_target(p);
  // 2.
  std::uint8_t& phase = p->job_phase;
  if (phase == 0) {
    df::ai_saved_commands(p) = 0;
    if (line_push_test(p, 1)) {
      phase = 2;
      if (flank_run_test(p, 4)) phase = 4;
      else if (flank_run_test(p, 5)) phase = flank_run_test(p, 9) ? 9 : 5;
    }
  }
  // 3.
  const float line = their_line_ahead(p);
  const float mid = own_mid(p);
  // Dropping back stops at the side's own middle line.
  auto not_behind_mid = [&](float x) { return x * s < mid * s ? mid : x; };
  switch (phase) {
    case 2: {
      t.x = line;
      // Where the line is further than this from the ball in x, he aims 6732.5 ahead of the ball
      // instead.
      if (tabs(bx - t.x) > 6732.5f) t.x = bx + 6732.5f * s;
      if (!nearest_opponent_within(p, 1536.0f) || player_has_open_run_to_goal(p)) {
        const float off = their_off(p);
        if (t.x * s > off * s - 320.0f) t.x = off - 320.0f * s;
      }
      t.z = kFlankZ * w;
      keep_z_spacing(p, kRunSpacing, df::ai_saved_commands(p), t.z);
      // Test 6 is asked last, so phase 6 wins when both hold.
      if (flank_run_test(p, 3)) phase = 3;
      if (flank_run_test(p, 6)) phase = 6;
      break;
    }
    case 3:
      t.x = not_behind_mid(line - 1024.0f * s);
      t.z = p->z;
      if (!flank_run_test(p, 3)) phase = 0;
      break;
    case 6:
      t.x = not_behind_mid(p->x - 1024.0f * s);
      t.z = p->z;
      if (!flank_run_test(p, 6)) phase = 0;
      break;
    case 4: {
      t.z = kWideZ * w;
      if (holder_faces(p, 0x4000)) t.z *= 1.25f;
      // With no opponent within 1792 he keeps his present z, and the widening above is dropped.
      if (!nearest_opponent_within(p, 1792.0f)) t.z = p->z;
      if (mode5_active()) {
        // In a drill he stands a third of the way from the ball back to his
        // side's front man.
        t.x = (2.0f * bx + own_front(p)) / 3.0f;
      } else {
        // The weight is in tenths, hence the cap of 10. A position line of 4 gives 8, or 10 when
        // the play points an eighth of a turn or more away from his wanted angle; a line of 5
        // would then give 12 and is cut to 10.
        std::int32_t wt = 2 * player_position_line(p);
        const std::uint16_t play_dir = has_holder() ? player_by_id(ball_holder()).facing : g_ball.m.direction;
        if (angle_distance(p->wanted_angle, play_dir) >= 0x2000) wt += 2;
        t.x = blend_tenths(bx, their_off(p), static_cast<float>(std::min<std::int32_t>(wt, 10)));
      }
      // While this test holds he does not drop back toward his own goal: he holds his x, or comes
      // 128 inside the opponents' line if he is beyond it.
      if (play_midpoint_own_half(p) && t.x * s < p->x * s) {
        t.x = p->x;
        if (t.x * s > their_off(p) * s) t.x = their_off(p) - 128.0f * s;
      }
      if (!flank_run_test(p, 4)) phase = 0;
      break;
    }
    case 5:
    case 7:
    case 8: {
      // Phase 5 lasts only until here and becomes 7 or 8 for good. The exit below therefore asks
      // test 5 from another phase, so the strict entry limits apply and moving does not keep him
      // in.
      if (phase == 5) phase = flank_run_test(p, 7) ? 7 : 8;
      t.x = kDeepRunX * s;
      // He stays 2048 behind the ball until it is so deep that 7705 is already that far back. With
      // s = 1 a ball at 8000 puts him at 5952, and one at 9753 or beyond leaves him at 7705.
      if (bx * s < t.x * s + 2048.0f) t.x = bx - 2048.0f * s;
      t.z = (phase == 7 ? kDeepWideZ : kMidWideZ) * w;
      // When he is in zone 4 and the holder has no opponent within 1536, he comes inside instead
      // of staying wide.
      if (has_holder() && zone_of(p) == 4 && !nearest_opponent_within(&player_by_id(ball_holder()), 1536.0f))
        t.z = kNearPostZ * w;
      if (!flank_run_test(p, 5)) phase = 2;
      break;
    }
    case 9:
      t.x = kBoxEdgeX * s;
      t.z = kNearPostZ * w;
      if (!flank_run_test(p, 9)) phase = 2;
      break;
    default: break;
  }
  // 4.
  set_target_position(p, t.x, t.z);
}

namespace {
void flank_run(MatchPlayer* p, int flank) {
  // The slot is his licence for the run: once it names someone else, he leaves before any target
  // is computed. exclusive_run_exit_test ends the job itself, so nothing is left to do when it
  // returns true.
  if (!holds_entry(p, p->job)) {
    end_positioning_job(p);
    return;
  }
  if (!exclusive_run_exit_test(p)) flank_run_step(p, flank);
}
}  // namespace

void job_flank_run_a(MatchPlayer* p) { flank_run(p, 0); }
void job_flank_run_b(MatchPlayer* p) { flank_run(p, 1); }

void job_line_run(MatchPlayer* p) {
  if (!holds_entry(p, kJobLineRun)) {
    end_positioning_job(p);
    return;
  }
  if (exclusive_run_exit_test(p)) return;
  Point t = attack_target(p);
  if (p->job_phase == 0) p->job_phase = 1;
  const float s = side_sign(p);
  // The higher zones draw him in toward the centre: a formation z of 3000 becomes 1500 in zone 2,
  // 500 in zone 4 and 375 in zone 5. Other zones leave it alone.
  switch (zone_of(p)) {
    case 2: t.z *= 0.5f; break;
    case 3: t.z *= 0.25f; break;
    case 4: t.z *= 0.16666667f; break;
    case 5: t.z *= 0.125f; break;
    default: break;
  }
  t.x = their_line_ahead(p) - 128.0f * s;
  // His own idle offset across, on top of the one the setter adds: the
  // line runner's point lies twice his offset off the scaled z.
  t.z += static_cast<float>(p->job_target_z);
  set_target_position(p, t.x, t.z);
}

// ---------------------------------------------------------------- jobs 21-23

namespace {

// The leading :: reaches the global function of the same name; without it this wrapper would not
// find the version that takes x and z apart.
void turn_back_point(MatchPlayer* p, int mode, Point& t) { ::turn_back_point(p, mode, t.x, t.z); }

// The runs on the line end once the side's exit test for the job says so.
bool line_run_exit(MatchPlayer* p) {
  if (team_ai_support_target(p, p->job) == 0) return false;
  end_positioning_job(p);
  return true;
}

}  // namespace

// k is the phase being asked about. For k = 2 the answer also tells who crowds him, 1 for his own
// side and 2 for opponents, and his own side is looked at first; the other tests answer 0 or 1.
std::uint8_t channel_run_test(const MatchPlayer* p, int k) {
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  switch (k) {
    case 2:
      if (own_near(p, 1536.0f, p->x, p->z) >= 2) return 1;
      return their_near(p, 1536.0f, p->x, p->z) >= 1 ? 2 : 0;
    case 3: {
      // Measured from the further forward of the opponents' line and the ball. With that at 6000
      // he enters phase 3 beyond 6128 and leaves it only at 5616 or less, so he does not flicker
      // on the line.
      const float h = p->job_phase == 3 ? 1.0f : 0.0f;
      const float f = std::max(their_off(p) * s, bx * s);
      return p->x * s > f + 128.0f - 512.0f * h ? 1 : 0;
    }
    case 4: {
      const std::uint32_t h = p->job_phase == 4 ? 1u : 0u;
      // The ball must be travelling within 0x2000 of the direction toward him and be less than
      // 4096 away across; once in the phase these become 0x3000 and 5120.
      const bool toward = angle_distance(static_cast<std::uint16_t>(p->ball_angle + 0x8000), g_ball.m.direction) <
                          (h + 2) * 0x1000u;
      return toward && tabs(bz - p->z) < static_cast<float>((h + 4) * 1024) && !player_has_open_run_to_goal(p) ? 1
                                                                                                              : 0;
    }
    default: return 0;
  }
}

bool wait_on_line_test(const MatchPlayer* p) {
  return player_has_open_run_to_goal(p) && defending_fields::threat_class_of(p) == 3 &&
         tabs(p->x - ball_x()) < 3072.0f;
}

// Phase 1 runs beyond the line, 2 steps sideways out of a crowd, 3 comes back from beyond the
// line, 4 moves off the path of a ball coming at him, and 5 ends the job. job_target holds the
// sidestep: 1 toward smaller z, 2 toward larger z, 0 none.
void job_channel_run(MatchPlayer* p) {
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  // 1.
  Point t = attack_target(p);
  std::uint8_t& phase = p->job_phase;
  auto& escapes = p->ai_task;
  std::int32_t& d = df::job_target(p);
  // 2.
  if (phase == 0) {
    escapes = 0;
    df::ai_saved_commands(p) = 0;
    phase = 1;
  }
  // Picks the side to run in, away from the players counted.
  const auto pick_side = [&](int (*count)(const MatchPlayer*, float, float, float)) {
    // Each entry into phase 2 counts as one escape. The side of smaller z is tried first; with
    // nobody round the point ahead, or with both sides taken, d stays 0 and he runs straight on.
    escapes += 1;
    phase = 2;
    d = 0;
    const float ax = p->x + 512.0f * s;
    if (count(p, 1536.0f, ax, p->z) > 0) {
      if (count(p, 1280.0f, ax, p->z - 1536.0f) == 0) d = 1;
      else if (count(p, 1280.0f, ax, p->z + 1536.0f) == 0) d = 2;
    }
  };
  const auto off_ball_z = [&](float z) {
    // Any z within 1536 of the ball's is set to 1280 from it, on the side where it lies. With the
    // ball at 0, both 300 and 1400 become 1280.
    if (tabs(z - bz) < 1536.0f) return bz + 1280.0f * sgn(z - bz);
    return z;
  };
  switch (phase) {
    case 1:
      // 3.
      t.x = their_off(p) + 1024.0f * s;
      t.z = blend_tenths(t.z, p->z, 5.0f);
      d = p->z > 0.0f ? 1 : 2;
      if (channel_run_test(p, 2) == 1) pick_side(own_near);
      if (channel_run_test(p, 2) == 2) pick_side(their_near);
      if (channel_run_test(p, 3) != 0) phase = 3;
      break;
    case 2: {
      // 4.
      t.x = their_off(p) + 1024.0f * s;
      if (d == 1 || d == 2) {
        const float side_step = d == 1 ? -1024.0f : 1024.0f;
        t.z = player_has_open_run_to_goal(p) ? p->z : p->z + side_step;
        t.z = off_ball_z(t.z);
        // The sidestep is over once he is well clear of the ball across, or close to it in x; from
        // the next call he keeps his own z.
        if (tabs(p->z - bz) > 2909.6667f || tabs(p->x - bx) < 2048.0f) d = 0;
      } else {
        t.z = off_ball_z(p->z);
      }
      if (channel_run_test(p, 4) != 0) {
        phase = 4;
      } else if (channel_run_test(p, 3) != 0) {
        phase = 3;
      } else {
        // A marker still level with him in zone 4 (within 256 in z) makes him turn the other way.
        // If no sidestep is on, he starts one toward the centre line.
        const std::uint8_t marker = defending_fields::marked_by_of(p);
        if (zone_of(p) == 4 && is_player_id(marker) && tabs(p->z - player_by_id(marker).z) < 256.0f)
          d = d == 1 ? 2 : d == 2 ? 1 : (p->z <= 0.0f ? 2 : 1);
      }
      break;
    }
    case 3:
      // 5.
      turn_back_point(p, 0, t);
      if (channel_run_test(p, 3) == 0) phase = 1;
      break;
    case 4:
      // 6.
      t.x = their_off(p) + 1024.0f * s;
      // He moves away from the ball across the pitch until he is 3584 from it, then holds his z.
      t.z = tabs(p->z - bz) < 3584.0f ? p->z + 1024.0f * sgn(p->z - bz) : p->z;
      if (channel_run_test(p, 4) == 0) phase = 1;
      break;
    default:
      // 7.
      end_positioning_job(p);
      return;
  }
  // 8.
  keep_z_spacing(p, kChannelSpacing, df::ai_saved_commands(p), t.z);
  if (tabs(t.x) > kGoalAreaLineX) t.x = kGoalAreaLineX * sgn(t.x);
  if (line_run_exit(p)) return;
  set_target_position(p, t.x, t.z);
  // A rating of 60 allows 60 / 20 + 1 = 4 escapes; the fifth sets phase 5, and the next call ends
  // the job through the default case.
  if (static_cast<std::int32_t>(escapes) > rated_g(p) / 20 + 1) phase = 5;
}

void job_line_drift_run(MatchPlayer* p) {
  const float s = side_sign(p);
  const float bz = ball_z();
  std::uint8_t& phase = p->job_phase;
  auto& onside = p->ai_task;
  // 1.
  if (phase == 0) {
    phase = 1;
    onside = 1;
    p->ai_subtask = 0;
  }
  // 2.
  const std::uint8_t byte = player_position_byte(p);
  // An eighth of a turn whose sign picks the diagonal. Position bytes 2 to 4 and 6 to 8 fix it;
  // for the others the half he is in decides, so s = 1 with a positive z gives -0x2000.
  std::int32_t o = 0;
  if (byte >= 2 && byte <= 4) o = 0x2000;
  else if (byte >= 6 && byte <= 8) o = -0x2000;
  else o = static_cast<std::int32_t>(-0x2000 * s * sgn(p->z));
  // 3, 4.
  Point t;
  compute_base_role_position(p, t.x, t.z);
  const float l44 = their_line_in(p, 44);
  t.x = l44 - 128.0f * s;
  // 5.
  if (onside == 1) {
    // ai_task serves as the onside flag here, with 256 of slack each way. For s = 1 and a line at
    // 6000 it clears beyond 6256 and is set again below 5744.
    if (p->x * s > l44 * s + 256.0f) onside = 0;
    // Close to his point he is given one 1536 ahead of himself, so he always has ground to run
    // into while onside.
    if (tabs(p->x - t.x) < 1536.0f) t.x = p->x + 1536.0f * s;
  } else {
    if (p->x * s < l44 * s - 256.0f) onside = 1;
    if (tabs(p->x) > kBoxLineX && angle_distance(g_ball.m.direction, p->wanted_angle) > 0x5000) t.x = l44 - 512.0f * s;
  }
  // 6, 7.
  const auto lane = [&](std::int32_t turn) {
    return lane_is_clear(p, static_cast<std::uint16_t>(p->wanted_angle + turn), 24, 2048u * 2048u);
  };
  // The cones are counted from 512 behind him.
  MatchPlayer behind = *p;
  // Only the local copy is moved, so the cones start behind him while the real player stays
  // untouched.
  behind.x -= 512.0f * s;
  const auto mate_in_cone = [&](std::int32_t turn) {
    return count_players_in_cone(&behind, static_cast<std::uint16_t>(p->wanted_angle + turn), 32, 2048u * 2048u, 2) >
           0;
  };
  // Changes the phase only when more than one own player is round him and a cone holds someone;
  // the diagonal asked first wins if both do.
  const auto crowd_check = [&](std::int32_t first, std::uint8_t first_phase, std::uint8_t second_phase) {
    if (own_near(p, 1536.0f, p->x, p->z) <= 1) return;
    if (mate_in_cone(first)) phase = first_phase;
    else if (mate_in_cone(-first)) phase = second_phase;
  };
  // The swap of phases 4 and 5 in the box reads his own marking hold (the
  // flag the marking code sets), not whether an opponent marks him.
  const bool holds_mark = marking_kind(p) != 0;
  switch (phase) {
    case 1:
      // Either lane being clear is enough to start; the phase then follows o, not the lane that
      // was found clear.
      if (lane(o) || lane(-o)) phase = o == 0x2000 ? 3 : 2;
      break;
    case 2:
      t.z = lane(0) ? p->z : p->z + 1024.0f * s;
      crowd_check(-0x2000, 4, 5);
      break;
    case 3:
      t.z = lane(0) ? p->z : p->z - 1024.0f * s;
      crowd_check(0x2000, 5, 4);
      break;
    case 4:
    case 5: {
      t.x = their_line_in(p, 22) - 128.0f * s;
      if (phase == 4) {
        t.z = p->z + 1024.0f * s;
        if (zone_of(p) == 5 && p->z * s < bz * s && holds_mark) phase = 5;
      } else {
        t.z = p->z - 1024.0f * s;
        if (zone_of(p) == 5 && p->z * s > bz * s && holds_mark) phase = 4;
      }
      const float q = step_toward(t.x, p->x, 1535.0f);
      // With at most one own player round the point ahead, the sidestep is dropped and he runs
      // straight.
      if (own_near(p, 1536.0f, q, p->z) <= 1) t.z = p->z;
      break;
    }
    default: break;
  }
  // 8, 9.
  std::int32_t partner = static_cast<std::int32_t>(p->ai_subtask);
  keep_z_spacing(p, kRunSpacing, partner, t.z);
  p->ai_subtask = static_cast<std::uint32_t>(partner);
  if (line_run_exit(p)) return;
  // 10.
  turn_back_point(p, 1, t);
  set_target_position(p, t.x, t.z);
}

void job_wait_on_line(MatchPlayer* p) {
  // 1. The guard of job 8.
  if (p->stay_forward == 0 && side_out(p)) {
    if (is_side_active(p) || !support_stay_up_test(p)) {
      end_positioning_job(p);
      return;
    }
  }
  const float s = side_sign(p);
  const float bz = ball_z();
  // 2.
  Point t = attack_target(p);
  std::uint8_t& phase = p->job_phase;
  // 3.
  if (phase == 0) {
    p->ai_task = 0;
    df::job_target(p) = 0;
    df::ai_saved_commands(p) = 0;
    phase = 1;
  }
  if (phase == 1) {
    // 4.
    t.x = their_off(p) - 1024.0f * s;
    // First within 1792 of the ball across, then inside the width of the box. The second limit
    // wins when the ball is wide, and the spacing after it may still shift him.
    if (tabs(t.z - bz) > 1792.0f) t.z = bz + 1792.0f * sgn(t.z - bz);
    if (tabs(t.z) > kBoxHalfWidth) t.z = kBoxHalfWidth * sgn(t.z);
    keep_z_spacing(p, kRunSpacing, df::ai_saved_commands(p), t.z);
    if (wait_on_line_test(p)) phase = 3;
  } else {
    // 5.
    t.x = their_line_in(p, 22) - 128.0f * s;
    t.z = p->z;
    if (tabs(p->z - bz) > 1536.0f) t.z = bz + 1664.0f * sgn(p->z - bz);
    if (!wait_on_line_test(p)) phase = 1;
  }
  // 6.
  if (line_run_exit(p)) return;
  set_target_position(p, t.x, t.z);
}

// ---------------------------------------------------------------- job 12

void job_ai_on_ball(MatchPlayer* p) {
  // 1.
  defending_fields::marking_target(p) = 0;
  p->pressure_mode = kNeutralPressure;
  // 2. A new man on the ball starts afresh: no task, no dribble run or
  // skill move left over from the side's last ball player, the sector
  // lists in their first order, and the side's open way read for him.
  if (p->job_phase != 1) {
    ai_set_task(p, 0);
    df::job_target(p) = 0;
    df::ai_saved_commands(p) = 0;
    df::ai_hold_timer(p) = 0;
    SideAiState& side = side_ai(p);
    side.counter = 0;
    side.hold_countdown = 0;
    p->job_phase = 1;
    fill_sector_lists(255);
    // Set to 1 when no opponent stands in his way to goal. job24_test reads it and hands out no
    // wide run while it is set.
    g_rule_event.open_lane[p->side & 1] = count_opponents_in_way(p, p->goal_angle) == 0 ? 1 : 0;
    scan_opponents_around_player(p);
  }
  // 3. A man who is no longer his side's ball player leaves the job at once.
  if (!is_side_ball_player(p)) {
    end_positioning_job(p);
    return;
  }
  run_ai_task(p);
  // Set again after the task has run, so that nothing the task leaves here outlasts the call.
  p->pressure_mode = kNeutralPressure;
}

// ---------------------------------------------------------------- job 14

void job_active_support(MatchPlayer* p) {
  defending_fields::marking_target(p) = 0;
  p->pressure_mode = kNeutralPressure;
  if (p->job_phase == 0) {
    p->job_phase = 1;
    clear_attack_mode(p);
  }
  if (!is_active_or_near_ball_player(p) || get_game_state(1) != kSituationOpenPlay) {
    end_positioning_job(p);
    return;
  }
  // The test for zero keeps the 8-bit counter from wrapping round to 255.
  if (p->attack_mode_hold != 0) p->attack_mode_hold = static_cast<std::uint8_t>(p->attack_mode_hold - 1);
  // The ball-attack decisions: with a team-mate on the ball they press
  // nothing, so he keeps the target he had.
  choose_ball_attack_mode(p);
  const float s = side_sign(p);
  // A gauge kick with nobody on the ball, made facing more than a quarter turn away from goal and
  // over 4608 from it, gets the modifier. Both words are written, so it reads as newly pressed and
  // not only as held.
  if (p->action_state == kActGaugeKick && !has_holder() && angle_distance(p->facing, p->goal_angle) > 0x4000 &&
      dist_sq(p->x, p->z, kGoalLineX * s, 0.0f) > kFarFromGoalSq) {
    p->command_bits |= kCmdModA;
    p->new_press_bits |= static_cast<std::int32_t>(kCmdModA);
  }
}

// ---------------------------------------------------------------- jobs 24-26

bool job24_test(const MatchPlayer* p) {
  if (!team_has_ball(p) || player_has_open_run_to_goal(p)) return false;
  if (g_rule_event.open_lane[p->side & 1] != 0 || carrier_lane_clear() || g_team_analysis.attack_alert != 0)
    return false;
  const float s = side_sign(p);
  if (ball_x() * s > p->x * s || tabs(p->x - own_front(p)) >= 2048.0f || !wider_than_ball_on_its_half(p))
    return false;
  // The lottery is only for getting in; a man already on the wide run is judged by the conditions
  // above and the head count below.
  if (p->job != kJobWideRun) {
    // The odds are small numbers out of 100. With kFlagY set, run_flags[5] clear, and flags 3 and
    // 2 set on the negative side, o is 2 + 4 + 1 = 7.
    std::int32_t o = 1;
    if (df::flag(p, df::kFlagY) != 0) o = p->run_flags[5] != 0 ? 5 : 2;
    std::uint16_t dir = 0;
    if (p->z * s < 0.0f) {
      o += 4 * p->run_flags[3] + p->run_flags[4] + p->run_flags[2];
      dir = static_cast<std::uint16_t>(p->wanted_angle + 0x4000);
    } else {
      o += 4 * p->run_flags[7] + p->run_flags[6] + p->run_flags[8] + 1;
      dir = static_cast<std::uint16_t>(p->wanted_angle - 0x4000);
    }
    // Someone already out on that side halves the odds, rounding down: 7 becomes 3, and then only
    // a draw of 3 or less passes.
    if (count_players_in_cone(p, dir, 48, 76195440u, 2) > 0) o /= 2;
    if (o < match_random_below(100)) return false;
  }
  return job_free_for(p, kJobWideRun);
}

bool job25_test(const MatchPlayer* p) {
  // job_line_centre_run asks this again on each call, so the rating roll is repeated and may end a
  // run whose position is still good.
  if (!lineup_rating_roll(p) || !team_has_ball(p)) return false;
  if (tabs(p->x - own_front(p)) >= 2048.0f || !wider_than_ball_on_its_half(p)) return false;
  return job_free_for(p, kJobCentreRun);
}

bool job26_test(const MatchPlayer* p) {
  if (!lineup_rating_roll(p) || !in_attacking_box(p)) return false;
  if (tabs(p->z) >= kNearPostZ || same_half_as_ball(p) || tabs(p->z - ball_z()) <= 2048.0f) return false;
  // The chance comes to 10, 20, 40 or 50, and a draw equal to it still passes.
  std::int32_t chance = df::flag(p, df::kFlagW) != 0 ? 40 : 10;
  if (df::flag(p, df::kFlagX) != 0) chance += 10;
  if (match_random_below(100) > chance) return false;
  return count_side_in_job(p->side & 1, kJobFarSide) == 0;
}

bool job33_test(const MatchPlayer* p) {
  if (!lineup_rating_roll(p) || !team_has_ball(p)) return false;
  if (count_side_in_job(p->side & 1, kJobRoundMarker) != 0) return false;
  const std::uint8_t marker = defending_fields::marked_by_of(p);
  if (defending_fields::threat_class_of(p) != 3 || !is_player_id(marker)) return false;
  const std::int32_t bonus = (df::flag(p, df::kFlagX) != 0 || df::flag(p, df::kFlagW) != 0) ? 10 : 0;
  // The division drops the remainder: a rating of 90 gives 3, or 13 when either flag is set.
  if (match_random_below(100) > rated_k(p) / 30 + bonus) return false;
  const float s = side_sign(p);
  if (p->x * s < ball_x() * s || tabs(p->x - their_off(p)) >= 2048.0f) return false;
  if (p->ball_dist_sq >= 4096u * 4096u) return false;
  return dist_sq_to(p, marker) < 1024u * 1024u;
}

bool job29_test(const MatchPlayer* p) {
  // The roll stands last, so it is drawn only when there is a holder and fewer than two men cover
  // already.
  if (!has_holder() || count_side_in_job(p->side & 1, kJobCoverBehind) >= 2 || !lineup_rating_roll(p)) return false;
  const int role = p->role;
  if (!(role == 1 || role == 2 || role == 6 || role == 7 || role == 8 || role == 9)) return false;
  return p->x * side_sign(p) <= 0.0f && free_behind_ball(p);
}

void job_line_wide_run(MatchPlayer* p) {
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  // 1.
  if (p->job_phase == 0) {
    // Fixed once for the whole run from the ball's side of the pitch: for s = -1 and a ball at z =
    // -500 the product is positive, phase 3, and the target z is -7705, on the ball's half.
    p->job_phase = bz * s >= 0.0f ? 3 : 2;
    df::job_target(p) = 0;
  }
  // 2.
  Point t = attack_target(p);
  // Two thirds of the way from the ball to the opponents' line: a ball at 3000 and a line at 6000
  // give 5000.
  t.x = (2.0f * their_off(p) + bx) / 3.0f;
  if (p->job_phase == 2) t.z = -kFlankZ * s;
  else if (p->job_phase == 3) t.z = kFlankZ * s;
  // 3.
  keep_z_spacing(p, kRunSpacing, df::job_target(p), t.z);
  // 4.
  const bool going = dist_sq(p->x, p->z, t.x, t.z) > 1048575u && team_has_ball(p) && tabs(p->z - bz) <= kTouchLineZ;
  if (!going && !job24_test(p)) {
    end_positioning_job(p);
    return;
  }
  set_target_position(p, t.x, t.z);
}

void job_line_centre_run(MatchPlayer* p) {
  Point t = attack_target(p);
  if (p->job_phase == 0) p->job_phase = 1;
  t.z = 0.0f;
  t.x = (2.0f * their_off(p) + ball_x()) / 3.0f;
  // Set before the test, so the target stands even on the call that ends the job.
  set_target_position(p, t.x, t.z);
  if (!job25_test(p)) end_positioning_job(p);
}

void job_far_side_run(MatchPlayer* p) {
  const float s = side_sign(p);
  // 1.
  if (p->job_phase == 0) p->job_phase = ball_z() * s >= 0.0f ? 2 : 1;
  // 2.
  if (p->job_phase == 3) {
    end_positioning_job(p);
    return;
  }
  const float off = their_off(p);
  float x = their_line_ahead(p) - 128.0f * s;
  const float z = (p->job_phase == 1 ? 747.0f : -747.0f) * s;
  // 3.
  if (p->x * s > off * s) x = off - 256.0f * s;
  // 4.
  if (!job26_test(p)) p->job_phase = 3;
  set_target_position(p, x, z);
}

// ---------------------------------------------------------------- job 16

void job_follow_mate(MatchPlayer* p) {
  // The mate whose place he takes up (255 stands for id 1).
  const std::uint32_t id = p->ai_task == 255 ? 1u : p->ai_task;
  if (id == 0 || id > 22 || p->job_phase == 2) {
    end_positioning_job(p);
    return;
  }
  if (p->job_phase == 0) p->job_phase = 1;
  if (p->job_phase != 1) return;
  // Both targets below are computed on the mate's record, not the follower's, so it is the mate
  // whose beyond-the-line check attack_target may set.
  MatchPlayer& t = player_by_id(static_cast<std::uint8_t>(id));
  const std::uint32_t apart = dist_sq(p->x, p->z, t.x, t.z);
  Point at;
  if (side_out(p)) {
    compute_defence_target(&t, 0, at.x, at.z);
    if (t.role < 8) at.x = blend_tenths(at.x, own_off(p), 5.0f);
    if (!(apart >= kFollowFarSq && (p->speed > 0 || t.speed > 0))) p->job_phase = 2;
  } else {
    at = attack_target(&t);
    // The limit is one less than 3072 squared, so he is done only when strictly nearer than 3072.
    if (apart <= kFollowNearSq) p->job_phase = 2;
  }
  const float s = side_sign(p);
  // He never goes past the halfway line and takes half the mate's width: for s = 1 a place at
  // (3000, 4000) becomes (0, 2000).
  if (at.x * s > 0.0f) at.x = 0.0f;
  set_target_position(p, at.x, at.z / 2.0f);
}

// ---------------------------------------------------------------- jobs 31, 33

void job_drop_to_ball(MatchPlayer* p) {
  if (!holds_entry(p, kJobDropToBall)) {
    end_positioning_job(p);
    return;
  }
  Point t = attack_target(p);
  const float bz = ball_z();
  // Halfway between his formation x and the middle of his own line and the halfway line. A
  // formation x of 2000 and a line at -6000 give about -500.
  t.x = blend_tenths(t.x, own_off(p) / 2.0f, 5.0f);
  t.z = blend_tenths(t.z, bz, 5.0f);
  // Taking the middle in z may bring him level with the ball, so he is put 1280 to one side of it.
  if (tabs(t.z - bz) < 1536.0f) t.z = bz + 1280.0f * sgn(t.z - bz);
  set_target_position(p, t.x, t.z);
}

void job_round_marker(MatchPlayer* p) {
  const float s = side_sign(p);
  const float bz = ball_z();
  std::int32_t& marker = df::job_target(p);
  // 1.
  if (p->job_phase == 0) {
    const std::uint8_t by = defending_fields::marked_by_of(p);
    // Without a recorded marker the first opponent in near_ids stands in; if that is no player
    // either, the job ends at once.
    marker = is_player_id(by) ? by : p->near_ids[(p->side & 1) ^ 1][0];
    if (!is_player_id(static_cast<std::uint8_t>(marker)) || marker > 22) {
      end_positioning_job(p);
      return;
    }
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(marker));
    // He starts on the side of the marker where he already is. With s = 1, a marker at z = 500 and
    // himself at 700, he gets phase 3 and a first target z of 2548.
    p->job_phase = m.z * s <= p->z * s ? 3 : 1;
  } else {
    // 2.
    if (side_out(p) || defending_fields::threat_class_of(p) != 3 || tabs(p->z) > kWideZ ||
        tabs(p->z - p->target2_z) > 5819.3335f || count_outfield_near_point(p->team & 1, 2048.0f, p->x, p->z) > 2 ||
        marker < 1 || marker > 22) {
      end_positioning_job(p);
      return;
    }
  }
  // Both branches above have ended the job unless marker lies in 1 to 22, so the lookup is within
  // range even though job_target is shared with other jobs.
  const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(marker));
  // 3.
  const float x = (their_off(p) + m.x) / 2.0f;
  float z = 0.0f;
  const float near_ball = tabs(p->z - bz);
  switch (p->job_phase) {
    case 1: {
      // Phases 1 and 3 last a single call: they aim at their side and settle the rest of the run,
      // 2 for the side at -2048 * s and 4 for the other. He is switched across when he is already
      // wide on this side or an opponent holds the point, provided the ball is near enough across.
      z = m.z - 2048.0f * s;
      const bool crowded = opponent_near_point(p, x, z);
      p->job_phase = ((p->z * s < -3072.0f && near_ball < 3072.0f) || (crowded && near_ball < 2048.0f)) ? 4 : 2;
      break;
    }
    case 3: {
      z = m.z + 2048.0f * s;
      const bool crowded = opponent_near_point(p, x, z);
      p->job_phase = ((p->z * s > 3072.0f && near_ball < 3072.0f) || (crowded && near_ball < 2048.0f)) ? 2 : 4;
      break;
    }
    case 2: z = m.z - 2048.0f * s; break;
    default: z = m.z + 2048.0f * s; break;
  }
  set_target_position(p, x, z);
}
