/*
 * Picks, for the side in possession, which player should take on each attacking run or support
 * job, and writes his id into the holder entries of g_defending. run_attack_analyses spreads the
 * choosers over the slots of a ten-frame cycle. A typical chooser clears or checks its old entry,
 * gates on the play and the team's attack level, then scans the side's slots. The scans read a
 * player's current job but do not set it, so an entry is a proposal that later passes compare with
 * the job. Many tests draw random numbers as they go, so reordering them changes the outcomes.
 */
#include "match/ai/tactics/run_analyses.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/ai/tactics/pressure_mode.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/forward_runs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/support_runs.h"
#include "match/core/team_relations.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_frame.h"
#include "match/core/match_scores.h"
#include "match/core/controlled_players.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_geometry.h"
#include "match/core/ball.h"
#include "match/core/defending_records.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"

namespace df = decision_fields;
using match_shorthands::side_sign;

namespace {

// The always cycle (in 60 Hz frames) and the slots of the analyses here.
constexpr int kAlwaysPeriod = 10;
// Slot 2 has no analysis in run_attack_analyses. Job 13's chooser reads the entries that slots 1
// and 3 fill, so moving a slot changes how old those entries are when they are read.
constexpr int kRunFromDeepSlot = 0, kMiddleSlot = 1, kRunnersSlot = 3, kWaitOnLineSlot = 4, kLineRunsSlot = 5,
              kDropSlot = 6, kLaneRunSlot = 7, kShadowSlot = 8, kCountersSlot = 9;
// Job 8 is the pool most choosers draw from: jobs 15 (team-mates), 17, 19, 20 and 31 name men who
// are on it, and a flank entry survives while its man is still on it.
constexpr std::uint8_t kJobSupport = 8, kJobFlankA = 9, kJobFlankB = 10, kJobHoldLine = 36;
constexpr std::uint8_t kJobCoverBehind = 29;
constexpr std::uint8_t kJobFollowMate = 16, kJobMarking = 39, kJobHoldLineAlt = 42;
// A back is followed once he stands this far into the opponents' half; his
// follower stands no further up than kFollowerDeepestX and, in the second
// search, no more than kFollowerReach up-field of him.
constexpr float kFollowFromX = 2304.0f, kFollowerDeepestX = 8976.667f, kFollowerReach = 4096.0f;
// How far behind the ball a player may stand and still cover behind it (a
// little further once he does).
constexpr float kCoverBehind = 2048.0f, kCoverBehindJob = 2560.0f;
constexpr std::uint8_t kJobWideRun = 24, kJobDropToBall = 31;
// A flank runner is not chosen from deeper than this (by the attack sign).
constexpr float kDeepestRunner = -6732.5f;
// Two flank runners this far apart across the pitch do not clash.
constexpr float kAcross = kTouchLineZ;

bool team_out(int team) { return g_ball_play.out_of_possession[team & 1] != 0; }
bool one_in(std::int32_t n) { return match_random_below(n) == 0; }
// Zero counts as positive, so a man or a ball exactly on the long axis belongs to the positive
// half when halves are compared.
float sgn(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The filters every scan of the runner choice shares, in their order (the
// rating roll draws only for a player who passes those before it).
bool runner_filters(const MatchPlayer* q) {
  if (!player_is_active(q) || q->id == g_ball_play.ball_owner) return false;
  if (g_active_player_pair[q->side & 1].active == q->id) return false;
  // The roll stands before the run test, so a man who is already on a run still goes through it.
  if (!lineup_rating_roll(q) || job_run_class(q) != 0) return false;
  // Multiplying by the side sign makes up-field positive for both sides: at sign -1 a man at x
  // 7000 reads -7000 and is too deep, just as one at -7000 is at sign 1.
  return side_sign(q) * q->x >= kDeepestRunner;
}

// The depth limit of a full-back's overlap by his position byte: the run
// starts once the ball is up-field of it. Returns false to skip him.
bool full_back_limit(std::uint8_t b, bool left, std::uint8_t opponent, float& limit) {
  // The left back (role 8) reads the bytes as they are; the right back
  // (role 9) reads them mirrored (3 <-> 7, 4 <-> 6).
  if (!left) {
    // Bytes 0 and 5 are their own mirror images. A right back with byte 3 is read as 7 and so has
    // to win the one-in-four draw below, while a left back with byte 3 goes straight to his limit.
    // The byte is a copy, so the caller's value stays as it was.
    if (b == 3) b = 7;
    else if (b == 7) b = 3;
    else if (b == 4) b = 6;
    else if (b == 6) b = 4;
  }
  // A lower limit lets the overlap start with the ball further back. With the ball at -5000 by the
  // attack sign, byte 4 (limit -6144) may go, while bytes 3 and 5 (limits -2048 and -4096) must
  // wait. Bytes outside this list skip the man.
  switch (b) {
    case 4: limit = -6144.0f; return true;
    case 6:
      if (!one_in(2)) return false;
      limit = -4096.0f;
      return true;
    case 5: limit = -4096.0f; return true;
    case 7:
      // Byte 7 falls through on purpose: after winning its draw it takes the same limit as byte 0.
      if (!one_in(4)) return false;
      [[fallthrough]];
    // With more than two opposing forwards counted near the line, the ball must be 2048 into the
    // opponents' half, which is 4096 further up than otherwise, before the back leaves.
    case 0: limit = count_forwards_near_line(opponent, 0) > 2 ? 2048.0f : -2048.0f; return true;
    case 3: limit = -2048.0f; return true;
    default: return false;
  }
}

// Scan three: whether the player passes his role's gate and which flank
// entry he may fill (9 or 10, 0 none).
int third_scan_entry(const MatchPlayer* q, std::uint8_t b, int level) {
  const float s = side_sign(q);
  int role = q->role;
  const auto line_gate = [&] {
    if (!one_in(7 * player_position_line(q))) return false;
    const int need = g_computer_players.play_ticks < play_watch_runs(64) ? 3 : 2;
    return level >= need;
  };
  // The first switch settles some roles at once and rewrites others as 10 or 13. Those then pass
  // the same gate as the native roles and are rewritten again to 15 or 16 for the last switch. For
  // example, role 31 with byte 3 becomes 10, passes the line gate, becomes 15 and ends with entry
  // 9.
  switch (role) {
    case 12: case 19: case 33: case 38: return 0;
    case 26:
      // Role 26 serves either flank by the half he stands on: entry 9 on the negative half and 10
      // on the other. Bytes leaning towards that flank give one chance in four, bytes 0 and 5 one
      // in ten, the rest none.
      if (s * q->z < 0.0f) {
        if (b == 0 || b == 5) return one_in(10) ? 9 : 0;
        if (b == 3 || b == 4) return one_in(4) ? 9 : 0;
        return 0;
      }
      if (b == 0 || b == 5) return one_in(10) ? 10 : 0;
      if (b == 6 || b == 7) return one_in(4) ? 10 : 0;
      return 0;
    case 31: case 32: case 36: case 37:
      if (b == 0) {
        if (!one_in(20)) return 0;
      } else if (b == 4) {
        if (!one_in(10)) return 0;
      } else if (b != 3) {
        return 0;
      }
      role = 10;
      break;
    case 34: case 35: case 39: case 40:
      // The mirror of the group above: byte 7 passes freely, 6 takes the place of 4, and the role
      // becomes 13 so that it ends at entry 10.
      if (b == 0) {
        if (!one_in(20)) return 0;
      } else if (b == 6) {
        if (!one_in(10)) return 0;
      } else if (b != 7) {
        return 0;
      }
      role = 13;
      break;
    default: break;
  }
  if (role == 10 || role == 11) {
    if (!(b == 0 || (b >= 3 && b <= 5)) || !line_gate()) return 0;
    role = 15;  // the default rule
  } else if (role == 13 || role == 14) {
    if ((b >= 1 && b <= 4) || b == 8 || !line_gate()) return 0;
    role = 16;
  }
  // The two halves mirror each other. On the entry 10 side bytes 1 and 8 pass one time in four and
  // 2 to 4 never; on the entry 9 side (the default) bytes 1 and 2 pass one time in four and 6 to 8
  // never. Roles 29 and 30 ignore the byte.
  switch (role) {
    case 16: case 20: case 21: case 23: case 27: case 28:
      if (b == 1 || b == 8) return one_in(4) ? 10 : 0;
      if (b >= 2 && b <= 4) return 0;
      return 10;
    case 30: return 10;
    case 29: return 9;
    default:
      if (b == 1 || b == 2) return one_in(4) ? 9 : 0;
      if (b >= 6 && b <= 8) return 0;
      return 9;
  }
}

}  // namespace

// Sorts jobs into 1 for the flank runs, 2 for the other runs and 0 for no run. Zero means
// available to several scans here, so a new running job has to be added, or its man could be named
// for a second one. Jobs 29, 30 and 31 count as 0.
int job_run_class(const MatchPlayer* p) {
  const std::uint8_t j = p->job;
  if (j >= 9 && j <= 11) return 1;
  if (j == 1 || j == 2 || j == 6 || j == 13 || (j >= 15 && j <= 26) || j == 28 || j == 32) return 2;
  return 0;
}

bool free_behind_ball(const MatchPlayer* p) {
  if (play_deep_opp_3008(p) || team_out(p->team)) return false;
  // The larger limit for a man already on the job stops him flickering in and out of it: 2300
  // behind the ball is too far to be newly named but near enough to stay.
  const float behind = p->job == kJobCoverBehind ? kCoverBehindJob : kCoverBehind;
  // The distance is signed, so a man level with the ball or ahead of it gives zero or less and
  // passes.
  if (side_sign(p) * (g_ball.m.x - p->x) > behind) return false;
  return job_run_class(p) == 0;
}

// Runs the choosers whose slot is due. Job 16 has no call of its own here: age_analysis_counters
// starts that choice once the ball holder is known.
void run_attack_analyses() {
  if (slot_runs(kAlwaysPeriod, kRunFromDeepSlot)) choose_job28_holder();
  if (slot_runs(kAlwaysPeriod, kMiddleSlot)) {
    choose_job15_runner();
    choose_job20_holder();
  }
  if (slot_runs(kAlwaysPeriod, kRunnersSlot)) choose_jobs_9_to_11();
  if (slot_runs(kAlwaysPeriod, kWaitOnLineSlot)) choose_job23_holder();
  if (slot_runs(kAlwaysPeriod, kLineRunsSlot)) choose_jobs_21_22();
  if (slot_runs(kAlwaysPeriod, kDropSlot)) {
    choose_job31_holder();
    choose_job30_holder();
  }
  if (slot_runs(kAlwaysPeriod, kLaneRunSlot)) {
    choose_job13_runner();
    choose_job17_markers();
  }
  if (slot_runs(kAlwaysPeriod, kShadowSlot)) choose_job19_holder();
  // The counters are aged here once per cycle, not once per frame, so a hold of 20 lasts about
  // twenty cycles.
  if (slot_runs(kAlwaysPeriod, kCountersSlot)) {
    choose_job29_holders();
    age_analysis_counters();
  }
}

// Fills the two flank entries in passes of falling priority: full-backs on the ball's half, then
// the wide men, then other roles. Working copies start from the men already held, so a holder
// keeps his place unless a later pass replaces or clears him.
void choose_jobs_9_to_11() {
  JobHolderSlots& h = g_defending.holders;
  // 1.
  if (!analysis_ready()) {
    h.holder_9 = h.holder_10 = h.holder_11 = 0;
    return;
  }
  // 2.
  const auto drop = [](std::uint8_t& entry, std::uint8_t run) {
    if (!is_player_id(entry) || entry > 22) {
      entry = 0;
      return;
    }
    const MatchPlayer& q = player_by_id(entry);
    // A named man keeps his entry while he waits on job 8, is on this very run or holds the line
    // on job 36. Once he has moved to another job the entry is freed for someone else.
    if (team_out(q.team) || (q.job != kJobSupport && q.job != run && q.job != kJobHoldLine)) entry = 0;
  };
  drop(h.holder_9, kJobFlankA);
  drop(h.holder_10, kJobFlankB);
  const MatchPlayer* p0 = &player_by_id(side_outfield_players(0));
  // Leaving here keeps whatever the check above let stand in entries 9 and 10.
  if (team_out(p0->team)) return;
  h.holder_11 = 0;
  const int side = p0->side & 1;
  const float s = side_sign(side);
  const float bz = g_ball.m.z, bx = g_ball.m.x;
  // 3. The side's tactics force a flank open. (No side names a player for
  // the line run by its tactics yet.)
  int l = 0, m = 0;
  // l governs entry 9 and m entry 10: 0 is shut, 1 is open because of the ball or a run already
  // going, 2 is forced open by a tactic. Tactic 5 forces the flank the ball is on.
  if (side_tactic_active(p0, 3)) m = 2;
  if (side_tactic_active(p0, 5)) (s * bz < 0.0f ? m : l) = 2;
  if (side_tactic_active(p0, 4)) l = 2;
  // 4.
  const auto runs = [](std::uint8_t id, std::uint8_t run) { return is_player_id(id) && player_by_id(id).job == run; };
  // The ball's own flank is opened. The far one stays open just for a run already under way, and
  // while the ball is within 1024 of the middle: with a job 10 runner and the ball at -500, m
  // becomes 1, but at -2000 it stays 0 and entry 10 is emptied at the end.
  if (s * bz < 0.0f) {
    l = std::max(l, 1);
    if (m == 0 && runs(h.holder_10, kJobFlankB) && s * bz > -1024.0f) m = 1;
  } else {
    m = std::max(m, 1);
    if (l == 0 && runs(h.holder_9, kJobFlankA) && s * bz < 1024.0f) l = 1;
  }
  std::uint8_t f9 = h.holder_9, f10 = h.holder_10;
  // The scans leave out the side's first slot. last is the side's final slot, inclusive.
  const int first = first_id_of_side(side) + 1;
  const int last = first_id_of_side(side) + kPlayersPerSide - 1;
  const std::uint8_t opponent = static_cast<std::uint8_t>(first_id_of_side(side ^ 1) + 1);
  // 255 matches no role, so an empty entry passes the tests for the other full-back below.
  const auto role_of = [](std::uint8_t id) { return is_player_id(id) ? player_by_id(id).role : 255; };
  // 5. The full-backs' overlaps on the ball's half.
  for (int id = first; id <= last; ++id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    if (sgn(q->z) != sgn(bz) || !runner_filters(q)) continue;
    const std::uint8_t b = player_position_byte(q);
    float limit = 0.0f;
    // One full-back goes at a time: the left back stays while the right back holds entry 10, and
    // the other way round.
    if (q->role == 8 && f9 == 0 && role_of(f10) != 9) {
      // limit is set whenever full_back_limit returns true, so the call has to stay in front of
      // the comparison.
      if (full_back_limit(b, true, opponent, limit) && s * bx > limit) f9 = q->id;
    } else if (q->role == 9 && f10 == 0 && role_of(f9) != 8) {
      if (full_back_limit(b, false, opponent, limit) && s * bx > limit) f10 = q->id;
    }
  }
  // 6. The wide men, last slot first.
  for (int id = last; id >= first; --id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    if (sgn(q->z) != sgn(bz) && l != 2) continue;
    if (!runner_filters(q)) continue;
    const std::uint8_t b = player_position_byte(q);
    // A wide man may replace a holder who is far enough from him across the pitch. One closer than
    // that keeps the entry, so two runners do not swap over the same ground.
    const auto clash = [&](std::uint8_t f) { return f != 0 && std::fabs(player_by_id(f).z - q->z) < kAcross; };
    if (q->role == 15 || q->role == 22) {
      if (clash(f9)) continue;
      // Bytes leaning to the other flank are let in less often: 6 one time in two, and 7 one time
      // in four through two draws in a row.
      const bool take = b == 0 || (b >= 3 && b <= 5) || (b == 6 && one_in(2)) || (b == 7 && one_in(2) && one_in(2));
      if (take) f9 = q->id;
    } else if (q->role == 16 || q->role == 23) {
      if (clash(f10)) continue;
      const bool take = b == 0 || (b >= 5 && b <= 7) || (b == 4 && one_in(2)) || (b == 3 && one_in(2) && one_in(2));
      if (take) f10 = q->id;
    } else if (q->role == 29) {
      f9 = q->id;
    } else if (q->role == 30 && f10 == 0) {
      f10 = q->id;
    }
  }
  // 7. Anybody else on the ball's half, last slot first.
  const int level = team_attack_level(p0->team & 1);
  const bool lane_clear = carrier_lane_clear();
  for (int id = last; id >= first; --id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    // With the carrier's lane clear, roles above 23 are left out and the flank has to come from
    // roles 10 to 23.
    if (sgn(q->z) != sgn(bz) || q->role < 10 || q->role > 40 || (lane_clear && q->role > 23)) continue;
    if (!runner_filters(q)) continue;
    // The entry is worked out before the check for a free place, so the draws are made even when
    // both entries are filled.
    const int entry = third_scan_entry(q, player_position_byte(q), level);
    if (entry == 9 && f9 == 0) f9 = q->id;
    else if (entry == 10 && f10 == 0) f10 = q->id;
  }
  // 8. A man on a wide run on the line closes his flank.
  for (int id = first; id <= last; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || q.job != kJobWideRun) continue;
    // A man already on job 24 occupies the flank he stands on, so the entry there is emptied even
    // if a scan has just filled it.
    if (s * q.z > 0.0f) f10 = 0;
    else f9 = 0;
  }
  // 9.
  h.holder_9 = l != 0 ? f9 : 0;
  h.holder_10 = m != 0 ? f10 : 0;
}

// Names one man from job 8 to drop towards the ball while the play is deep in the side's own part.
// Nobody is looked for while a team-mate is already on job 31.
void choose_job31_holder() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_31 = 0;
    return;
  }
  // 1.
  if (is_player_id(h.holder_31) && h.holder_31 <= 22) {
    const MatchPlayer& q = player_by_id(h.holder_31);
    if (team_out(q.team) || !play_deep_own_6016(&q)) h.holder_31 = 0;
  }
  // 2, 3.
  const MatchPlayer* p0 = &player_by_id(side_outfield_players(0));
  if (!play_deep_own_6016(p0)) return;
  const int side = p0->side & 1;
  const int first = first_id_of_side(side) + 1;
  const int last = first_id_of_side(side) + kPlayersPerSide - 1;
  for (int id = first; id <= last; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (player_is_active(&q) && q.job == kJobDropToBall) return;
  }
  // 4.
  std::uint8_t chosen = 0;
  for (int id = first; id <= last; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || q.job != kJobSupport) continue;
    const std::uint8_t r = q.role;
    if (!((r >= 10 && r <= 14) || r == 17 || r == 19 || r == 21)) continue;
    if (std::fabs(std::trunc(q.z - g_ball.m.z)) >= 4364.5f) continue;
    // The first man who fits is taken, and each later one replaces him with his own line-up rating
    // as the chance. With two who fit, the second wins at a rate set by his rating alone.
    if (chosen == 0 || match_random_chance(df::lineup_rating(&q))) chosen = q.id;
  }
  // When nobody fits, an entry that passed the check above stays in force.
  if (chosen != 0) h.holder_31 = chosen;
}

// ---------------------------------------------------------------- runs on the line

namespace {

constexpr std::uint8_t kJobChannelRun = 21, kJobLineDrift = 22, kJobWaitOnLine = 23, kJobRunFromDeep = 28;
constexpr std::uint8_t kJobLastLineRun = 30;
// Half the width of the box and of the pitch's middle third, where a man
// near the ball's z counts as level with it.
constexpr float kNearBallZ = 2182.25f, kLevelZ = 4364.5f, kWideOfBallZ = kTouchLineZ, kMidOppZ = 5819.33f;

// The cast drops the fraction before the sign, so -3.9 becomes 3. The distances built on this are
// whole units.
std::uint32_t abs_u(float v) { return static_cast<std::uint32_t>(std::abs(static_cast<std::int32_t>(v))); }
float abs_t(float v) { return static_cast<float>(abs_u(v)); }

int side_in_job(int side, std::uint8_t job) { return count_side_in_job(side, job); }

// The other full-back (role 9 for 8, 8 for 9) of the side is on a run.
bool other_full_back_running(const MatchPlayer* x) {
  // Meant for a man of role 8 or 9; any other role would be compared with role 8.
  const std::uint8_t other = x->role == 8 ? 9 : 8;
  const int first = first_id_of_side(x->side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (player_is_active(&q) && q.role == other && job_run_class(&q) != 0) return true;
  }
  return false;
}

// The ball holder faces x within width, with the holder when there is one.
const MatchPlayer* holder_facing(const MatchPlayer* x, std::uint32_t width) {
  // The holder may belong to either side. With no holder, or with x outside the angle, the result
  // is null, so callers must test it before use.
  const std::uint8_t h = g_ball_play.ball_owner;
  if (!is_player_id(h)) return nullptr;
  const MatchPlayer& holder = player_by_id(h);
  if (angle_distance(holder.facing, match_shorthands::bearing_to(&holder, x)) >= width) return nullptr;
  return &holder;
}

bool in_roles(int role, std::initializer_list<int> roles) {
  for (int r : roles)
    if (r == role) return true;
  return false;
}

// The scan does not stop at the first success, so the highest slot that passes wins. When nobody
// passes, the entry becomes 0 and the old name is lost.
void name_last_candidate(std::uint8_t& entry, int side, std::uint8_t job) {
  std::uint8_t chosen = 0;
  const int first = first_id_of_side(side) + 1;
  for (int id = first; id < first_id_of_side(side) + kPlayersPerSide; ++id)
    if (run_candidate_test(&g_match_players.slots[id], job)) chosen = static_cast<std::uint8_t>(id);
  entry = chosen;
}

}  // namespace

// Judges one man for job 21, 22, 23 or 28. It builds a flag for each of the four, whichever job is
// asked about, and the last switch reads the one wanted. The flags rest on fresh draws, so asking
// about the same man for two jobs can give answers that do not fit together.
bool run_candidate_test(const MatchPlayer* x, std::uint8_t job) {
  // 1.
  if (!player_is_active(x) || g_active_player_pair[x->side & 1].active == x->id) return false;
  if (!lineup_rating_roll(x) || is_pad_controlled(x)) return false;
  if ((x->role == 8 || x->role == 9) && other_full_back_running(x)) return false;
  // 2.
  const int side = x->side & 1;
  const int c21 = side_in_job(side, kJobChannelRun), c22 = side_in_job(side, kJobLineDrift);
  const int c23 = side_in_job(side, kJobWaitOnLine), c28 = side_in_job(side, kJobRunFromDeep);
  const float s = side_sign(x);
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const int line = player_position_line(x);
  const std::uint8_t b = player_position_byte(x);
  const int role = x->role;
  const std::int32_t rating = df::lineup_rating(x);
  const std::int32_t g = df::rated(x, df::kAbilityG, 40), k = df::rated(x, df::kAbilityK, 20);
  const bool fq = df::flag(x, df::kFlagQ) != 0, fr = df::flag(x, df::kFlagR) != 0, fs = df::flag(x, df::kFlagS) != 0;
  const bool fn28 = df::flag(x, df::kFlagN28) != 0, fw = df::flag(x, df::kFlagW) != 0, fx = df::flag(x, df::kFlagX) != 0;
  const int level = team_attack_level(x->team & 1);
  const float dz = abs_t(x->z - bz), dx = abs_t(x->x - bx);
  // 3. Flag C.
  bool c = false;
  // Flag C, for job 23, needs a forward role and a spell of play that has gone on for some time.
  if (role > 28 && g_computer_players.play_ticks > play_watch_runs(64)) {
    c = play_midpoint_opp_half(x) && dz < kMidOppZ;
    if (g_rule_event.open_lane[side] != 0) c = false;
    if ((!fn28 || line > 1) && !match_random_chance(rating / 10)) c = false;
  }
  // 4. Flag A.
  bool a = false;
  const auto pass_test = [&] {
    // The holder's angle widens with k: at 50 it is 274 * 32 = 8768, about 48 degrees to either
    // side on a 16-bit circle.
    const MatchPlayer* h = holder_facing(x, static_cast<std::uint32_t>((k + 224) * 32));
    if (h == nullptr || !fq) return;
    if (line == 1) {
      const auto reach = static_cast<std::uint32_t>(5 * g + 2816);
      if (match_shorthands::dist_sq_to(x, h) < reach * reach) a = true;
    } else if (line == 2) {
      a = true;
    }
  };
  const bool deep_roles = in_roles(role, {29, 30, 31, 33, 35, 36, 38, 40});
  if (in_roles(role, {15, 16, 22, 23})) {
    if (x->job != 9 && x->job != 10) {
      // A wide man whose byte points to the half he stands on gets no flag A here, though step 6
      // may still give him one.
      const bool own_flank = s * x->z >= 0.0f ? (b >= 6 && b <= 8) : (b >= 2 && b <= 4);
      if (!own_flank) pass_test();
    }
  } else if (role >= 24 && role <= 28) {
    pass_test();
  } else if (deep_roles && s * x->x <= s * g_team_positions.lines.offside_x[side ^ 1]) {
    const float reach = static_cast<float>(5 * g + 768 * line + 512 - (fq ? 2048 : 0));
    if (holder_facing(x, 0x2000) != nullptr && dx < reach) {
      if (fq) a = dz < kWideOfBallZ;
      else if (!fx) a = dz < kNearBallZ && match_random_chance(g);
      else a = dz < kLevelZ;
    }
  }
  // 5. Flag B.
  bool bflag = false, d_blocked = false;
  if (deep_roles) {
    // Flag B starts from half the rating: 70 gives 35, raised to 65 with flag W or to 45 with N28
    // or X.
    std::int32_t u = rating / 2;
    if (fw) u += 30;
    else if (fn28 || fx) u += 10;
    // The ball may be at most 512 up-field of him, so a man whom the ball has clearly passed does
    // not start this run.
    if (match_random_chance(u) && dz < kNearBallZ && dx < 3072.0f && s * bx < s * x->x + 512.0f) bflag = true;
  }
  // A team-mate already on job 22 or 28 rules out both B and D, which keeps the side to one such
  // run at a time.
  if (c22 > 0 || c28 > 0) {
    bflag = false;
    d_blocked = true;
  }
  // 6. The extra A.
  if ((line != 0 || level > 2) && level != 0 &&
      (defending_fields::threat_class_of(x) > 2 || player_has_open_run_to_goal(x))) {
    if (!(role < 8 && line < 2 && level < 4) && (role > 16 || line > 1 || level > 2)) {
      const std::int32_t v = line == 0 ? g / 20 : line == 1 ? g / 4 : g / 2;
      // He must still be behind the ball. The cone count comes last, so it is made just for men
      // who have won the roll.
      if (s * x->x < s * bx && match_random_chance(v) &&
          count_players_in_cone(x, x->wanted_angle, 16, 76195440u, 1) == 0)
        a = true;
    }
  }
  // 7. Flag D.
  bool d = false;
  if (!d_blocked) {
    const float from_front = abs_t(x->x - g_team_positions.lines.front_x[side]);
    std::int32_t u = 0;
    // The band measures how far he is from the side's front line. A rating of 70 inside it gives
    // 14, and 44 with flag R; outside it the base is 0.
    if (from_front >= 1536.0f && from_front <= 4096.0f) u = rating / 5 + (fr ? 30 : fs ? 15 : 0);
    if (role >= 31 && role <= 35) u += 15;
    d = line < 2 && a && match_random_chance(u);
  }
  // 8.
  if (dx > static_cast<float>(32 * k) + 6732.5f) a = bflag = d = false;
  // Clearing A here does not take D back, although D was drawn from it; D has its own test below.
  if (team_ai_support_target(x, kJobChannelRun) != 0) a = false;
  if (team_ai_support_target(x, kJobLineDrift) != 0) bflag = false;
  if (team_ai_support_target(x, kJobWaitOnLine) != 0) c = false;
  if (team_ai_support_target(x, kJobRunFromDeep) != 0) d = false;
  // 9.
  const bool in_line_run = x->job == kJobChannelRun || x->job == kJobLineDrift;
  switch (job) {
    // The number allowed at once grows with the attack level: level 0 or 1 allows one man on job
    // 21, level 4 allows three.
    case kJobChannelRun: return a && c21 < level / 2 + 1 && !in_line_run;
    // Job 22 allows level / 2 men, so at levels 0 and 1 nobody gets it.
    case kJobLineDrift: return player_zone_code(x->id) != 4 && bflag && c22 < level / 2 && !in_line_run;
    case kJobWaitOnLine: return c && c23 == 0;
    // Flag R is required here, while in step 7 it just raised the chance.
    case kJobRunFromDeep: return d && c28 == 0 && fr && !in_line_run && x->job != kJobRunFromDeep;
    default: return false;
  }
}

// Looks for a new man for job 21 or 22 just when the side has nobody on that job. With someone on
// it the entry is left alone.
void choose_jobs_21_22() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_21 = h.holder_22 = 0;
    return;
  }
  const int side = player_by_id(side_outfield_players(0)).side & 1;
  if (count_side_in_job(side, kJobChannelRun) == 0) name_last_candidate(h.holder_21, side, kJobChannelRun);
  if (count_side_in_job(side, kJobLineDrift) == 0) name_last_candidate(h.holder_22, side, kJobLineDrift);
}

void choose_job28_holder() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_28 = 0;
    return;
  }
  const int side = player_by_id(side_outfield_players(0)).side & 1;
  if (count_side_in_job(side, kJobRunFromDeep) == 0) name_last_candidate(h.holder_28, side, kJobRunFromDeep);
}

// Names a man ahead of the ball for a run on the last line. Attack level 0 empties the entry. A
// scan that finds nobody leaves the earlier name in place.
void choose_job30_holder() {
  JobHolderSlots& h = g_defending.holders;
  const MatchPlayer* p0 = &player_by_id(side_outfield_players(0));
  const int side = p0->side & 1;
  if (!analysis_ready() || team_attack_level(p0->team & 1) == 0) {
    h.holder_30 = 0;
    return;
  }
  // 1.
  if (is_player_id(h.holder_30) && player_by_id(h.holder_30).job == kJobLastLineRun) return;
  // The play is read through the man named before, if there is one, and otherwise through the
  // side's first listed player.
  const MatchPlayer* ref = is_player_id(h.holder_30) ? &player_by_id(h.holder_30) : p0;
  if (team_out(ref->team) || play_midpoint_own_half(ref)) return;
  // 2.
  if (g_rule_event.open_lane[side] == 0) {
    const std::uint8_t zone = player_zone_code(p0->id);
    const SideMatchSetup& setup = g_team_data.setups[p0->team & 1];
    if (zone == 4 || zone == 5) return;
    // How often the run is tried depends on the zone: the attack weight in zones 2 and 3, a tactic
    // value adjusted by its level in the others. An open lane skips this whole gate.
    const std::int32_t limit = zone == 2 || zone == 3 ? setup.attack_weight
                                                      : adjust_percent_by_level(setup.tactic[0], setup.tactic_level);
    // The roll runs from 0 to 99 and an equal value passes, so a limit of 30 lets 31 rolls in 100
    // through.
    if (match_random_below(100) > limit) return;
  }
  // 3.
  const float s = side_sign(side);
  const float front = g_team_positions.lines.front_x[side];
  std::uint8_t found = 0;
  const int first = first_id_of_side(side);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || g_active_player_pair[side].active == q.id || player_on_pad(&q) != 0) continue;
    if (team_ai_support_target(&q, kJobLastLineRun) != 0 || player_job_reserved(&q)) continue;
    if (!lineup_rating_roll(&q) || s * q.vx < 0.0f) continue;
    if (defending_fields::threat_class_of(&q) == 3 && defending_fields::marked_by_of(&q) != 0) continue;
    // g is set against 20 to 119: below 20 he never passes, and at 60 he passes on rolls 0 to 40,
    // 41 times in 100.
    if (df::rated(&q, df::kAbilityG, 40) < match_random_below(100) + 20) continue;
    if (q.job == kJobLastLineRun) {
      // A man already on job 30 ends the search and beats a candidate found before him. Otherwise
      // the last who fits is kept.
      found = q.id;
      break;
    }
    const float from_front = abs_t(q.x - front);
    // He must be short of the box line and within 4095 of the side's front line. Roles above 28
    // must also be at least 2048 away from it, which leaves them room for a run.
    if (s * q.x > kBoxLineX || (q.role > 28 && from_front < 2048.0f) || from_front > 4095.0f) continue;
    if (s * q.x > s * g_ball.m.x) found = q.id;
  }
  // 4.
  if (found != 0) h.holder_30 = found;
}

void choose_job23_holder() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_23 = 0;
    return;
  }
  const int side = player_by_id(side_outfield_players(0)).side & 1;
  if (count_side_in_job(side, kJobWaitOnLine) == 0) name_last_candidate(h.holder_23, side, kJobWaitOnLine);
}

// ---------------------------------------------------------------- runs behind the line and near the ball

namespace {

constexpr std::uint8_t kJobLaneRun = 13, kJobFreeForward = 15, kJobShowForPass = 17, kJobBallShadow = 19;
constexpr std::uint8_t kJobHoldMiddle = 20;
// A job-13 runner is taken no farther than this from the reference player.
constexpr float kLaneRunReach = 7168.0f;
constexpr float kWingZ = kBoxHalfWidth;
// The job-19 hold a newly named holder gets.
constexpr std::uint8_t kShadowHold = 20;
constexpr int kPlayTicksSlot = 4;

const MatchPlayer& attacking_first() { return player_by_id(side_outfield_players(0)); }
const MatchPlayer& defending_first() { return player_by_id(side_outfield_players(1)); }
// Null when the ball is free and also when the other side has it.
const MatchPlayer* ball_holder_of_side(int side) {
  const std::uint8_t h = g_ball_play.ball_owner;
  if (!is_player_id(h) || (player_by_id(h).side & 1) != side) return nullptr;
  return &player_by_id(h);
}
bool role_in(int role, int lo, int hi) { return role >= lo && role <= hi; }
// One chance in n (n 1 always).
bool chance_in(std::int32_t n) { return n <= 1 || match_random_below(n) == 0; }

// The job-13 run's reading of the side's other runs.
struct RunFlags {
  bool back = false, mid = false, wing = false;
};
RunFlags side_run_flags(int side) {
  RunFlags f;
  const int first = first_id_of_side(side);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if ((q.role == 8 && q.job == kJobFlankA) || (q.role == 9 && q.job == kJobFlankB)) f.back = true;
    if ((q.role == 15 && q.job == kJobFlankA) || (q.role == 16 && q.job == kJobFlankB)) f.wing = true;
  }
  // The job 15 entry counts by the role of the man named, even before he has started the run, so
  // that job 13 does not send a second man of the same kind.
  const std::uint8_t h15 = g_defending.holders.holder_15[side];
  if (is_player_id(h15) && h15 <= 22) {
    const int r = player_by_id(h15).role;
    if (r == 8 || r == 9) f.back = true;
    if (r == 10 || r == 11 || r == 13 || r == 14) f.mid = true;
    if (r == 15 || r == 16) f.wing = true;
  }
  return f;
}

// The gate of the job-13 scan by role (drawing as it goes): true sends the
// player on to the evaluation.
bool lane_runner_role_gate(const MatchPlayer* x, const RunFlags& f, int level) {
  // Roles are passed down a chain (5, then 8, 10, 15, 22), picking up the tests of each stage.
  // Take role 8 with byte 0 at level 2: no other back may be running, the ball needs an owner, k
  // and g must be at least 40, no wing man may be running, and k 75 then gives one chance in five.
  const std::uint8_t b = player_position_byte(x);
  const std::int32_t k = df::rated(x, df::kAbilityK, 20), g = df::rated(x, df::kAbilityG, 40);
  const bool b_back = b == 1 || b == 2 || b == 8, b_middle = b >= 4 && b <= 6;
  int role = x->role;
  bool native_mid = role == 10 || role == 11 || role == 13 || role == 14;
  if (role == 1 || role == 2 || role == 3 || role == 6 || role == 7 || role == 12)
    return b_middle && !play_deep_opp_3008(x);
  if (role == 4) return false;
  if (role == 5) {
    if (b_middle) return !play_midpoint_opp_half(x);
    if (!b_back) return !play_deep_opp_3008(x);
    role = 8;
  }
  if (role == 8 || role == 9) {
    if (f.back) return false;
    role = 10;
    // A back moved into this group is no longer held up by a running midfielder; that test is for
    // the native midfield roles.
    native_mid = false;
  }
  if (role_in(role, 10, 14) && role != 12) {
    if (native_mid && f.mid) return false;
    if (b_back) return false;
    if (b_middle) {
      if (play_midpoint_opp_half(x)) return false;
    } else {
      if (!is_player_id(g_ball_play.ball_owner) || play_deep_opp_6016(x)) return false;
      // The demand falls as the level rises: 50 at level 1, 40 at level 2, none from level 3.
      if (level < 3 && (k < (6 - level) * 10 || g < (6 - level) * 10)) return false;
    }
    role = 15;
  }
  if (role == 15 || role == 16) {
    if (f.wing) return false;
    role = 22;
  }
  if (role == 22 || role == 23) {
    if (b_back) return false;
    const std::int32_t t = k / 10;
    // k of 80 and above passes without a draw, the seventies pass one time in five, the sixties
    // one in ten, anything lower one in twenty.
    return t >= 8 || (t == 7 ? chance_in(5) : t == 6 ? chance_in(10) : chance_in(20));
  }
  if (role_in(role, 17, 21) || role_in(role, 24, 28)) {
    // Flag R makes a refusal possible: with k 50 one man in 15 is turned away. Without the flag he
    // goes straight through.
    if (df::flag(x, df::kFlagR) != 0 && match_random_below(k / 10 + 10) == 0) return false;
    return true;
  }
  // Roles 0 and 29 up, by the zone of the play.
  const std::uint8_t zone = player_zone_code(x->id);
  const std::int32_t t = k / 10;
  // A k of 50 gives one chance in 15 here, and a higher k improves it. From zone 4 up no draw is
  // needed.
  if (zone <= 1) return chance_in(20 - t);
  if (zone <= 3) {
    if (t == 4 || t == 5) return chance_in(20);
    if (t == 6 || t == 7) return chance_in(10);
    if (t == 8 || t == 9) return chance_in(5);
    return false;
  }
  return true;
}

}  // namespace

// The low four bits of kind are the run class to count. Adding 16 leaves out men who are short of
// the side's mid line, so 17 counts the flank runs at or beyond it.
int count_side_runs(const MatchPlayer* p, int kind) {
  const int side = p->side & 1;
  const float s = side_sign(side);
  const float mid = g_team_positions.lines.mid_x[side];
  int n = 0;
  const int first = first_id_of_side(side);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || job_run_class(&q) != (kind & 15)) continue;
    if (kind >= 16 && q.x * s < mid * s) continue;
    ++n;
  }
  return n;
}

// Names the nearest suitable man for job 13. An entry that is already set ends the call, even when
// it has just been cleared, so a replacement is not looked for until the next run.
void choose_job13_runner() {
  JobHolderSlots& h = g_defending.holders;
  // 1.
  if (h.holder_13 != 0) {
    if (!is_player_id(h.holder_13) || h.holder_13 > 22) {
      h.holder_13 = 0;
      return;
    }
    const MatchPlayer& q = player_by_id(h.holder_13);
    // A named man has until the next run of this analysis to take up job 13; otherwise he loses
    // the entry.
    if (team_out(q.team) || q.job != kJobLaneRun) h.holder_13 = 0;
    return;
  }
  // 2.
  if (!analysis_ready()) return;
  const MatchPlayer& p0 = attacking_first();
  const int side = p0.side & 1;
  const float s = side_sign(side);
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const MatchPlayer* holder = is_player_id(g_ball_play.ball_owner) ? &player_by_id(g_ball_play.ball_owner) : nullptr;
  // 3.
  bool wide = false;
  if (holder != nullptr && !play_deep_own_3008(&p0) && !play_deep_opp_3008(&p0) && std::fabs(p0.z) > kWingZ) {
    const std::uint16_t touch_line = holder->z >= 0.0f ? 0xC000 : 0x4000;
    // The holder counts as playing wide when he faces the touch line on his own half to within
    // 0x1000, a sixteenth of a turn.
    wide = angle_distance(holder->facing, touch_line) < 0x1000;
  }
  // 4.
  if (!(play_deep_opp_3008(&p0) && std::fabs(bz) < kWingZ && player_zone_code(p0.id) != 4) && !wide) return;
  // 5.
  const int level = team_attack_level(p0.team & 1);
  const int running = count_side_in_job(side, kJobLaneRun);
  // Levels 1 to 3 allow one runner on job 13, level 4 allows a second. At level 0 there is none.
  if (level == 0 || (level < 4 && running != 0) || running >= 2) return;
  // 6. The reference player and his direction.
  const std::uint8_t active = g_active_player_pair[side].active;
  const MatchPlayer* own_holder = ball_holder_of_side(side);
  const bool holder_theirs = holder != nullptr && own_holder == nullptr;
  const MatchPlayer* q = nullptr;
  std::uint16_t d = 0;
  // With the ball free or with the other side, the run is planned around the active player,
  // provided he was not the last recorded to touch it. Otherwise the side's own holder is used,
  // then the active player.
  if ((holder == nullptr || holder_theirs) && is_player_id(active) && g_ball_play.touch_ids[0] != active) {
    q = &player_by_id(active);
    const std::int32_t w = static_cast<std::int32_t>(df::ability(q, df::kAbilityW));
    // At levels 1 and 2 this ends the whole analysis unless his W ability is 90 or more or wins
    // its roll.
    if (level < 3 && !match_random_chance(w) && w < 90) return;
    d = q->facing;
  } else {
    q = own_holder != nullptr ? own_holder : (is_player_id(active) ? &player_by_id(active) : nullptr);
    if (q == nullptr) return;
    // During a touch his facing can differ from where he means to go, so the wanted angle is
    // taken.
    d = q->action_state == kActTouch ? q->wanted_angle : q->facing;
  }
  // 7.
  const RunFlags flags = side_run_flags(side);
  // 8, 9. Last slot first.
  std::uint32_t best = static_cast<std::uint32_t>(kLaneRunReach * kLaneRunReach);
  const int first = first_id_of_side(side) + 1;
  for (int id = first + kPlayersPerSide - 2; id >= first; --id) {
    MatchPlayer* x = &g_match_players.slots[id];
    if (!player_is_active(x) || x->id == g_ball_play.ball_owner || x->id == active) continue;
    // The flank entries are left out so that one man is not named for two runs.
    if (x->id == h.holder_9 || x->id == h.holder_10 || x->id == h.holder_11) continue;
    if (player_job_reserved(x) || !lineup_rating_roll(x)) continue;
    if (!lane_runner_role_gate(x, flags, level)) continue;
    // The evaluation.
    const int line = player_position_line(x);
    if (df::flag(x, df::kFlagQ) == 0 && !match_random_chance(df::rated(x, df::kAbilityG, 40) + 20 * line)) continue;
    // A strong player needs less stamina: a rating of 59 draws 0 to 39, so 39 per cent or more is
    // always enough.
    if (match_random_below(99 - rated_ability(x)) > player_stamina_percent(x)) continue;
    if (std::fabs(bx) >= kBoxLineX) {
      // Once the ball is past the box line, the man must himself be well forward and inside the
      // width of the box. The direction test below is then skipped.
      if (!(x->x * s > 7193.0f && std::fabs(x->z) < kWingZ)) continue;
    } else {
      // Roles below 10 may go just with the play far up when their side lacks the ball or its
      // holder has a role below 17. Role 5 is spared the second case.
      const bool deep_needed = x->role < 10 && (own_holder == nullptr || (x->role != 5 && own_holder->role < 17));
      if (deep_needed && !play_deep_opp_6016(x)) continue;
      const std::int32_t dp = df::rated(x, df::kAbilityD, 30);
      // The permitted angle grows with the level and with the D ability: level 3 and 69 give 9 - 3
      // + 41 = 47.
      const std::int32_t turn = 3 * level - (99 - dp) / 10 + 41;
      if (static_cast<std::int32_t>(angle_gap(d, match_shorthands::bearing_to(q, x))) >= turn) {
        const std::uint8_t rel = team_relation_byte(x, q);
        // A man outside the angle can still go if his relation to the reference player is 90 or
        // more or wins its roll.
        if (!match_random_chance(rel) && rel < 90) continue;
      }
    }
    const std::uint32_t dq = match_shorthands::dist_sq_to(q, x);
    if (dq < best) {
      // Each nearer candidate is named in turn and his job age starts again.
      best = dq;
      h.holder_13 = x->id;
      job_age(x) = 0;
    }
  }
}

// Names the free runner of job 15, first trying the ball holder and then the team-mates nearest
// the active player. An unsuccessful search leaves an earlier name standing.
void choose_job15_runner() {
  JobHolderSlots& h = g_defending.holders;
  // 1.
  if (!analysis_ready()) {
    h.holder_15[0] = h.holder_15[1] = 0;
    return;
  }
  const MatchPlayer& p0 = attacking_first();
  const int side = p0.side & 1;
  std::uint8_t& entry = h.holder_15[side];
  // 2.
  if (play_deep_own_3008(&p0)) {
    entry = 0;
    return;
  }
  if (count_side_in_job(side, kJobFreeForward) != 0) return;
  // 3.
  if (is_player_id(entry) && entry <= 22) {
    const MatchPlayer& q = player_by_id(entry);
    if (team_out(q.team)) entry = 0;
    else if (q.job == kJobFreeForward) return;
  }
  const int level = team_attack_level(p0.team & 1);
  // 4. The ball holder himself.
  if (const MatchPlayer* b = ball_holder_of_side(side)) {
    const std::int32_t g = df::rated(b, df::kAbilityG, 40), k = df::rated(b, df::kAbilityK, 20);
    const std::uint8_t byte = player_position_byte(b);
    if ((role_in(b->role, 1, 7) || role_in(b->role, 10, 14)) && level > 1 && !(byte == 1 || byte == 2 || byte == 8)) {
      bool go = true;
      // For bytes 0, 3 and 7 the chance grows with g and the level: g 60 at level 3 gives one in
      // 15 - 6 - 3 = 6. The remaining bytes go on without a draw.
      if (byte == 0 || byte == 3 || byte == 7) go = match_random_below(15 - g / 10 - level) == 0;
      if (go) {
        const std::int32_t n = k / 10 + (b->role == 5 ? 2 : 0);
        bool named = n > 5;
        if (n >= 3 && n <= 5) {
          named = true;
          // One coin toss for each point short of 6: k 40 gives n 4, two tosses and a quarter
          // chance. Role 5 adds 2 to the same k and is named outright. Below 3 there is no chance.
          for (int i = 0; i < 6 - n && named; ++i) named = chance_in(2);
        }
        if (named) {
          entry = b->id;
          return;
        }
      }
    }
  }
  // 5. The active player's nearest team-mates.
  const std::uint8_t active = g_active_player_pair[side].active;
  if (!is_player_id(active)) return;
  const MatchPlayer& a = player_by_id(active);
  const float o = side_sign(a.side);
  const std::uint8_t second = g_active_player_pair[side].second;
  // The first man to pass everything is named and ends the search, so the order of near_ids
  // decides between equals.
  for (std::uint8_t id : a.near_ids[side]) {
    if (!is_player_id(id) || id > 22 || id == active || id == second) continue;
    const MatchPlayer* x = &player_by_id(id);
    if (x->role == 0 || !player_is_active(x) || player_job_reserved(x) || !lineup_rating_roll(x)) continue;
    // A man on the other half from the ball is passed over half the time.
    if (sgn(x->z) != sgn(g_ball.m.z) && chance_in(2)) continue;
    if (x->job != kJobSupport) continue;
    const std::uint8_t byte = player_position_byte(x);
    const float oz = o * x->z;
    bool step_a = false;
    if (byte == 3) {
      if (oz < 0.0f) continue;
    } else if (byte == 7) {
      if (oz > 0.0f) continue;
    } else if (byte == 4) {
      if (oz < 0.0f || !chance_in(2)) continue;
      step_a = true;
    } else if (byte == 5) {
      if (!chance_in(2)) continue;
      step_a = true;
    } else if (byte == 6) {
      if (oz > 0.0f || !chance_in(2)) continue;
      step_a = true;
    } else if (byte != 0) {
      continue;
    }
    const std::int32_t g = df::rated(x, df::kAbilityG, 40), k = df::rated(x, df::kAbilityK, 20);
    const std::int32_t r = rated_ability(x);
    if (!step_a && match_random_below(4 - g / 20) == 0) continue;
    // Step A.
    std::int32_t u = 0;
    const int role = x->role;
    if (level > 2 && role <= 7 && g_match_frame.period > 0) {
      const std::int32_t lead = team_score(side, 0) - team_score(side ^ 1, 0);
      // Back roles are pushed forward when the side is behind or at least two goals ahead, outside
      // the first period and at levels above 2.
      if (lead < 0 || lead >= 2) {
        u = 2;
        const std::int32_t v = static_cast<std::int32_t>(squad_ability_bits(squad_player_of(*x), 9, 14, 6));
        // Lower values of v add more: 12 gives 2 + 20 / 5 = 6, while 32 or more leaves the 2.
        if (v >= 32) u += (32 - v) / 5;
      }
    }
    bool to_b = true;
    bool fifth = false;
    if (role == 0 || role >= 24) continue;
    if (role == 4) {
      if (player_position_line_ex(x, 0) < 2) continue;
      u += level / 2;
      fifth = true;
    } else if (role == 5) {
      u += level / 2;
      fifth = true;
    } else if (role == 8 || role == 9) {
      if (level < 2) continue;
      if (level <= 3 && player_position_line(x) != 2 && other_full_back_running(x)) continue;
      fifth = true;
    } else if (role_in(role, 10, 14) && role != 12) {
      const MatchPlayer* b = ball_holder_of_side(side);
      if (level <= 3 && b != nullptr && role_in(b->role, 10, 14) && b->role != 12) continue;
      // Half the level can be added three times over: at level 4 with the play in the opponents'
      // half u grows by 6, at level 3 by 2.
      if (play_midpoint_opp_half(x)) u += level / 2;
      if (level > 3) u += level / 2;
      if (level == 2 && g < match_random_below(100) + 20) continue;
      if (level <= 1) continue;
      if (g / 2 + r / 3 < match_random_below(100) + 10) continue;
      u += level / 2;
      fifth = true;
    } else if (role_in(role, 15, 21)) {
      if (g / 2 + r / 3 < match_random_below(50)) continue;
    } else if (role == 22 || role == 23) {
      if (g / 2 + r / 3 < match_random_below(80)) continue;
    } else {
      if (level <= 2) continue;
      // At level 3 the mix is set against 50 to 149: k 60, g 80 and r 75 give 20 + 40 + 25 = 85,
      // which passes 36 times in 100. Level 4 skips this test.
      if (level == 3 && k / 3 + g / 2 + r / 3 < match_random_below(100) + 50) continue;
      if (player_position_line_ex(x, 0) <= 1 && r / 2 + g / 2 < match_random_below(100) + 50) continue;
    }
    // Roles 4, 5, 8 to 11, 13 and 14 must win this extra one-in-five draw as well; the others go
    // straight to step B.
    if (fifth && !chance_in(5)) to_b = false;
    if (!to_b) continue;
    // Step B.
    const std::int32_t j = k / 10 + u + g / 20;
    // A score above 7 names him outright. k 50, u 2 and g 60 give 5 + 2 + 3 = 10; k 30, u 0 and g
    // 40 give 5, which is one chance in eight.
    const bool named = j > 7 || chance_in(j >= 6 ? 4 : j >= 3 ? 8 : 10);
    if (named) {
      entry = x->id;
      return;
    }
  }
}

// Names men who are screened from the ball by an opponent, with one entry for each of four
// directions round it. Entries whose man is no longer on job 17 are freed first.
void choose_job17_markers() {
  JobHolderSlots& h = g_defending.holders;
  // 1.
  for (std::uint8_t& e : h.holder_17)
    if (e != 0 && (!is_player_id(e) || e > 22 || player_by_id(e).job != kJobShowForPass)) e = 0;
  // 2.
  const MatchPlayer& p0 = attacking_first();
  const int side = p0.side & 1;
  if (carrier_lane_clear() || g_rule_event.open_lane[side] != 0) return;
  const float s = side_sign(side);
  const float anchor = formation_anchor(side).x;
  // 3.
  const int first = first_id_of_side(side) + 1;
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    const MatchPlayer* x = &g_match_players.slots[id];
    if (!player_is_active(x) || x->job != kJobSupport) continue;
    // While the back line follows the ball, the backs (roles up to 9) go
    // with it.
    if (g_computer_players.back_line_follow != 0 && x->role <= 9) continue;
    if (team_ai_support_target(x, kJobShowForPass) != 0) continue;
    const int role = x->role;
    if (role_in(role, 1, 7)) continue;
    if (role_in(role, 10, 14) && (player_position_line(x) == 0 || play_midpoint_own_half(x))) continue;
    if (role_in(role, 29, 40) &&
        (player_position_line(x) == 2 || (play_deep_opp_3008(x) && df::flag(x, df::kFlagN28) == 0)))
      continue;
    const float fx = x->x * s;
    if (play_midpoint_opp_half(x) && fx < 0.0f) continue;
    // Forward roles must be at least 512 behind the formation anchor; any closer to it, or beyond
    // it, they are left out.
    if (role >= 29 && fx + 512.0f > anchor * s) continue;
    if (x->ball_dist > 6144u) continue;
    // He must also be within 3072 of his own target place, so a man who is far out of position is
    // not called on.
    const float tdx = std::trunc(x->target_x - x->x), tdz = std::trunc(x->target_z - x->z);
    if (tdx * tdx + tdz * tdz > 3072.0f * 3072.0f) continue;
    if (player_zone_code(x->id) >= 4) continue;
    // 4. His lane by his bearing to the ball.
    const std::uint32_t b = static_cast<std::uint32_t>(x->ball_angle >> 8);
    // The top byte divides the turn into 256 steps. A bearing of 0x5000 gives 0x50 and lane 2.
    // Lane 0 takes what remains, from 0xe0 round through zero to 0x20.
    const int lane = b >= 0x21 && b <= 0x3c ? 1 : b >= 0x3d && b <= 0xa0 ? 2 : b >= 0xa1 && b <= 0xdf ? 3 : 0;
    if (h.holder_17[lane] != 0 || is_pad_controlled(x) || player_job_reserved(x)) continue;
    // 5.
    std::uint16_t w = 0;
    // The angle in which an opponent counts as screening him is narrow beyond the anchor and wider
    // up to 4096 behind it. Further back he is skipped.
    if (fx >= anchor * s) w = 0x500;
    else if (fx >= anchor * s - 4096.0f) w = play_midpoint_own_half(x) ? 0x1000 : 0x800;
    else continue;
    // 6. His man: the first opponent nearer the ball in about his direction.
    const std::uint8_t zone = player_zone_code(x->id);
    const int ofirst = first_id_of_side(side ^ 1);
    for (int oid = ofirst; oid < ofirst + kPlayersPerSide; ++oid) {
      const MatchPlayer& o = g_match_players.slots[oid];
      if (!player_is_active(&o)) continue;
      // The opponent's distance is shortened so that one slightly beyond him still counts: in zone
      // 1 an opponent at 8000 counts as 6000 and screens a man at 6100. The 64-bit type leaves
      // room for the multiplication.
      std::uint64_t od = o.ball_dist;
      if (zone <= 1) od = od * 6 / 8;
      else if (zone == 2) od = od * 7 / 8;
      if (od < x->ball_dist && angle_distance(o.ball_angle, x->ball_angle) < w) {
        // One man is named per call, so the other lanes have to wait for later cycles.
        h.holder_17[lane] = x->id;
        return;
      }
    }
  }
}

// Keeps one man on job 19 while its hold lasts. A new one is sought in three scans, each tried
// just when the one before it found nobody.
void choose_job19_holder() {
  JobHolderSlots& h = g_defending.holders;
  ComputerPlayers& cp = g_computer_players;
  // 1.
  if (cp.job19_hold == 0) h.holder_19 = 0;
  if (cp.play_ticks < play_watch_runs(32)) return;
  // 2.
  const MatchPlayer& p0 = attacking_first();
  const int side = p0.side & 1;
  const int first = first_id_of_side(side) + 1;
  int running = 0;
  bool free_up = true;
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q)) continue;
    // 2 means job 19 is already taken and outranks 1, a lane run, whatever the slot order. A lane
    // run blocks the choice just when free_up has been lost.
    if (q.job == kJobBallShadow) running = 2;
    else if (q.job == kJobLaneRun && running == 0) running = 1;
    // One team-mate in the opponents' half with a pass readiness above 1 is enough to clear this.
    if (q.x * side_sign(side) >= 0.0f && q.pass_readiness > 1) free_up = false;
  }
  // 3.
  if (is_player_id(h.holder_19) && h.holder_19 <= 22) {
    const MatchPlayer& q = player_by_id(h.holder_19);
    if (!job19_candidate_test(&q)) h.holder_19 = 0;
    else if (q.job == kJobBallShadow) return;
  }
  // 4.
  if (running == 2 || (running == 1 && !free_up)) return;
  const std::uint8_t dzone = player_zone_code(defending_first().id);
  if (dzone <= 1 || dzone == 4 || carrier_lane_clear() || g_rule_event.open_lane[side] != 0) return;
  const float bz = g_ball.m.z;
  std::uint8_t chosen = 0;
  // 5.
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    // The strictest scan: roles 15 to 28 within 6144 of the ball across the pitch. The highest
    // slot that fits wins.
    const MatchPlayer* q = &g_match_players.slots[id];
    if (!player_is_active(q) || !role_in(q->role, 15, 28)) continue;
    if (job19_candidate_test(q) && q->job == kJobSupport && std::fabs(std::trunc(q->z - bz)) < 6144.0f) chosen = q->id;
  }
  // 6.
  if (chosen == 0) {
    for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
      const MatchPlayer* q = &g_match_players.slots[id];
      if (!player_is_active(q) || !role_in(q->role, 15, 28)) continue;
      // The second scan doubles back over the same roles with a wider limit but drops some by
      // chance: one in ten with flag R, one in seven at a rating of 50 without it.
      const std::int32_t n = df::flag(q, df::kFlagR) != 0 ? 10 : rated_ability(q) / 10 + 2;
      if (match_random_below(n) == 0) continue;
      if (job19_candidate_test(q) && q->job == kJobSupport && std::fabs(std::trunc(q->z - bz)) < kTouchLineZ)
        chosen = q->id;
    }
  }
  // 7.
  if (chosen == 0) {
    for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
      const MatchPlayer* q = &g_match_players.slots[id];
      if (!player_is_active(q)) continue;
      if (q->role >= 29) {
        const std::int32_t g = df::rated(q, df::kAbilityG, 40);
        if (df::flag(q, df::kFlagN28) == 0 || g >= 40 || match_random_below(9 - g / 10) == 0) continue;
      }
      if (q->role <= 14 || (play_midpoint_own_half(q) && q->role <= 9)) continue;
      if (!free_up && match_random_below(10) == 0) continue;
      if (!job19_candidate_test(q) || player_job_reserved(q)) continue;
      // The last scan also accepts a man on job 20, which the first two do not.
      if (q->job != kJobSupport && q->job != kJobHoldMiddle) continue;
      if (std::fabs(std::trunc(q->z - bz)) < kTouchLineZ) chosen = q->id;
    }
  }
  // 8.
  if (chosen == 0) return;
  h.holder_19 = chosen;
  // The hold is added to what is left and stopped at 255, since 250 + 20 would otherwise wrap to
  // 14 in a byte. age_analysis_counters lowers it afterwards, and the entry is dropped when it
  // reaches 0.
  cp.job19_hold = static_cast<std::uint8_t>(std::min(255, cp.job19_hold + kShadowHold));
}

// Keeps up to two men behind the ball on job 29, one for each half of the pitch by the attack
// sign. Both entries are emptied when the play is in the opponents' half, the spell is too young
// or nobody has the ball.
void choose_job29_holders() {
  JobHolderSlots& h = g_defending.holders;
  // 1.
  for (std::uint8_t& e : h.holder_29)
    if (e != 0 && (!is_player_id(e) || e > 22 || !free_behind_ball(&player_by_id(e)))) e = 0;
  // 2.
  const MatchPlayer& p0 = attacking_first();
  if (!analysis_ready() || play_midpoint_opp_half(&p0) ||
      g_computer_players.play_ticks < play_watch_runs(kPlayTicksSlot) || !is_player_id(g_ball_play.ball_owner)) {
    h.holder_29[0] = h.holder_29[1] = 0;
    return;
  }
  // 3.
  const int side = p0.side & 1;
  const float s = side_sign(side);
  std::uint8_t fixed[2] = {0, 0}, candidate[2] = {0, 0};
  const int first = first_id_of_side(side) + 1;
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    if (!player_is_active(q) || g_active_player_pair[side].active == q->id || is_pad_controlled(q)) continue;
    const int half = s * q->z < 0.0f ? 0 : 1;
    if (q->job == kJobCoverBehind) {
      // A man already on the job beats a new candidate for his half, so the entry does not change
      // hands while he stays there.
      fixed[half] = q->id;
      continue;
    }
    if (job_run_class(q) != 0 || !lineup_rating_roll(q)) continue;
    const int role = q->role;
    if (!(role == 1 || role == 2 || role == 6 || role == 7 || role == 8 || role == 9)) continue;
    if (!free_behind_ball(q) || std::fabs(std::trunc(q->z - g_ball.m.z)) >= kTouchLineZ) continue;
    candidate[half] = q->id;
  }
  // 4.
  for (int half = 0; half < 2; ++half) h.holder_29[half] = fixed[half] != 0 ? fixed[half] : candidate[half];
}

namespace {

// The class a follower of job 16 comes from: 7 for the wide men of the
// middle (roles 8, 10, 11, 15, 22), 1 for the central ones (9, 13, 14, 16,
// 23), 0 for every other role.
int follower_class(int role) {
  switch (role) {
    case 8: case 10: case 11: case 15: case 22: return 7;
    case 9: case 13: case 14: case 16: case 23: return 1;
    default: return 0;
  }
}

}  // namespace

// Finds a team-mate to follow a back who has carried the ball forward; b is the ball holder and
// must not be null. holder_16 is the follower and param_16 the man followed, and the two are
// written together.
void choose_job16_runner(const MatchPlayer* b) {
  JobHolderSlots& h = g_defending.holders;
  const int side = b->side & 1;
  // 1.
  if (h.param_16[side] == b->id) h.holder_16[side] = 0;
  // 2.
  const int role = b->role;
  if (!(role == 1 || role == 3 || role == 4 || role == 5 || role == 7 || role == 12)) return;
  const float s = side_sign(side);
  if (s * b->x < kFollowFromX) return;
  const int first = first_id_of_side(side) + 1;
  const ActivePlayerPair& pair = g_active_player_pair[side];
  const auto mate = [&](const MatchPlayer* q) {
    return player_is_active(q) && q->id != b->id && q->id != pair.active && q->id != pair.second;
  };
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    // One follower per side is enough. Here the active pair counts too, although neither of them
    // can be chosen below.
    if (q->id != b->id && player_is_active(q) && q->job == kJobFollowMate) return;
  }
  // 3.
  std::uint8_t chosen = 0;
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    if (!mate(q) || player_job_reserved(q)) continue;
    const int cls = follower_class(q->role);
    // A carrier of role 7 is not followed by a man of class 7, nor one of role 1 by a man of class
    // 1. Carriers of roles 3, 4, 5 and 12 may get either class.
    if (cls == 0 || cls == role) continue;
    if (s * q->x <= s * b->x && q->job != kJobMarking && s * q->x <= kFollowerDeepestX) chosen = q->id;
  }
  // 4.
  if (chosen == 0) {
    const bool first_found = df::flag(b, df::kFlagI) != 0;
    for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
      const MatchPlayer* q = &g_match_players.slots[id];
      if (!mate(q)) continue;
      const std::uint8_t j = q->job;
      // Men on jobs 8, 29, 36 and 42 may be taken even when their job is reserved; on any other
      // job they must be unreserved.
      if (!(j == kJobSupport || j == kJobCoverBehind || j == kJobHoldLine || j == kJobHoldLineAlt ||
            !player_job_reserved(q)))
        continue;
      if (q->role < 8 || q->role > 23 || s * q->x > kFollowerDeepestX || j == kJobMarking) continue;
      if (first_found) {
        chosen = q->id;
        break;
      }
      // With the carrier at 3000, a man at 7000 is within reach because 7000 - 4096 = 2904, while
      // one at 7200 is not.
      if (s * b->x >= s * q->x - kFollowerReach) chosen = q->id;
    }
  }
  // 5.
  if (chosen == 0) return;
  h.holder_16[side] = chosen;
  h.param_16[side] = b->id;
}

// Names a man to hold the middle on job 20, in three scans that relax as they go. A holder already
// on the job is kept without further tests; one who is not loses the entry first.
void choose_job20_holder() {
  JobHolderSlots& h = g_defending.holders;
  if (!analysis_ready()) {
    h.holder_20 = 0;
    return;
  }
  // 1.
  if (is_player_id(h.holder_20) && h.holder_20 <= 22 && player_by_id(h.holder_20).job == kJobHoldMiddle) return;
  h.holder_20 = 0;
  // 2.
  const MatchPlayer& p0 = attacking_first();
  const int side = p0.side & 1;
  const int level = team_attack_level(p0.team & 1);
  if (level > 3 || !play_deep_opp_3008(&p0)) return;
  const float s = side_sign(side);
  const float mid = g_team_positions.lines.mid_x[side];
  const int first = first_id_of_side(side) + 1;
  const auto no_trait = [](const MatchPlayer* q) {
    return df::flag(q, df::kFlagP) == 0 && df::flag(q, df::kFlagR) == 0 && df::flag(q, df::kFlagS) == 0;
  };
  // 3.
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    if (!player_is_active(q) || !lineup_rating_roll(q)) continue;
    const int role = q->role;
    // The first scan wants a role from 10 to 21, other than 15 and 16, who is not beyond the
    // side's mid line.
    if (!role_in(role, 10, 21) || role == 15 || role == 16 || q->x * s > mid * s) continue;
    if (role >= 17) {
      const int line = player_position_line(q);
      if (!(line == 0 || (line == 1 && no_trait(q)))) continue;
    }
    if (q->job == kJobHoldMiddle || q->job == kJobSupport) {
      h.holder_20 = q->id;
      return;
    }
  }
  // 4.
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    // The second scan drops the line-up roll and the mid-line limit and lets in the wide roles,
    // but accepts just men on job 8.
    if (!player_is_active(q) || !role_in(q->role, 10, 23) || player_position_line(q) >= 2) continue;
    if (q->role >= 17 && !(player_position_line(q) == 0 || no_trait(q))) continue;
    if (q->job == kJobSupport) {
      h.holder_20 = q->id;
      return;
    }
  }
  // 5.
  const std::uint8_t opponent = static_cast<std::uint8_t>(first_id_of_side(side ^ 1) + 1);
  // When the backs near the line already match the forwards there, the last scan is seldom made:
  // at level 2 one time in ten.
  if (count_backs_near_line(p0.id, 1) >= count_forwards_near_line(opponent, 1) && match_random_below(5 * level) != 0)
    return;
  float least = kGoalLineX;
  const float off = g_team_positions.lines.offside_x[side];
  for (int id = first; id < first + kPlayersPerSide - 1; ++id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    if (!player_is_active(q) || !role_in(q->role, 10, 23) || player_position_line(q) >= 2) continue;
    const float d = std::fabs(q->x - off);
    if (d >= least) continue;
    // The mark moves even for a man who is not on job 8, so those after him must be nearer still.
    // The scan stops at the first improvement who is on job 8, who need not be the nearest of all.
    least = d;
    if (q->job == kJobSupport) {
      h.holder_20 = q->id;
      return;
    }
  }
}

// Ages the shared counters, starts the job 16 choice for the current ball holder and keeps a
// measure of how long the play has been in the attacking zones.
void age_analysis_counters() {
  ComputerPlayers& cp = g_computer_players;
  // 1.
  const auto cap = static_cast<std::uint8_t>(std::min(255, frames_for_sim_rate(40)));
  for (std::uint8_t* counter : {&cp.job19_hold, &cp.back_line_follow}) {
    // The test for 0 matters because the counter is a byte: taking one from 0 would give 255,
    // which the cap would turn into a full hold.
    if (*counter != 0) *counter = static_cast<std::uint8_t>(*counter - 1);
    *counter = std::min(*counter, cap);
  }
  // 2.
  if (!analysis_ready()) return;
  // 3.
  if (is_player_id(g_ball_play.ball_owner) && g_ball_play.ball_owner <= 22)
    choose_job16_runner(&player_by_id(g_ball_play.ball_owner));
  // 4. How long the play has stayed in the attacking zones.
  const std::uint8_t zone = player_zone_code(255);
  std::uint8_t& t = cp.attack_zone_ticks;
  if (zone > 3) {
    t = static_cast<std::uint8_t>(std::min<std::int32_t>(t + 1, scaled_frames(20)));
  } else {
    // The measure climbs by one per call but falls faster the further back the play is: from 10 in
    // zone 1 it goes 7, 4, 1, 0. The sum is done as an int, so the result can go below 0 before it
    // is clamped.
    const int drop = zone <= 1 ? 3 : zone == 2 ? 2 : 1;
    t = static_cast<std::uint8_t>(std::max(0, t - drop));
  }
}
