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
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/forward_runs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/active_player_pair.h"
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
constexpr int kRunFromDeepSlot = 0, kRunnersSlot = 3, kWaitOnLineSlot = 4, kLineRunsSlot = 5, kDropSlot = 6;
constexpr std::uint8_t kJobSupport = 8, kJobFlankA = 9, kJobFlankB = 10, kJobHoldLine = 36;
constexpr std::uint8_t kJobWideRun = 24, kJobDropToBall = 31;
// A flank runner is not chosen from deeper than this (by the attack sign).
constexpr float kDeepestRunner = -6732.5f;
// Two flank runners this far apart across the pitch do not clash.
constexpr float kAcross = kTouchLineZ;

bool team_out(int team) { return g_ball_play.out_of_possession[team & 1] != 0; }
bool one_in(std::int32_t n) { return match_random_below(n) == 0; }
float sgn(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The filters every scan of the runner choice shares, in their order (the
// rating roll draws only for a player who passes those before it).
bool runner_filters(const MatchPlayer* q) {
  if (!player_is_active(q) || q->id == g_ball_play.ball_owner) return false;
  if (g_active_player_pair[q->side & 1].active == q->id) return false;
  if (!lineup_rating_roll(q) || job_run_class(q) != 0) return false;
  return side_sign(q) * q->x >= kDeepestRunner;
}

// The depth limit of a full-back's overlap by his position byte: the run
// starts once the ball is up-field of it. Returns false to skip him.
bool full_back_limit(std::uint8_t b, bool left, std::uint8_t opponent, float& limit) {
  // The left back (role 8) reads the bytes as they are; the right back
  // (role 9) reads them mirrored (3 <-> 7, 4 <-> 6).
  if (!left) {
    if (b == 3) b = 7;
    else if (b == 7) b = 3;
    else if (b == 4) b = 6;
    else if (b == 6) b = 4;
  }
  switch (b) {
    case 4: limit = -6144.0f; return true;
    case 6:
      if (!one_in(2)) return false;
      limit = -4096.0f;
      return true;
    case 5: limit = -4096.0f; return true;
    case 7:
      if (!one_in(4)) return false;
      [[fallthrough]];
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
    const int need = g_computer_players.play_ticks < frames_for_sim_rate(64) ? 3 : 2;
    return level >= need;
  };
  switch (role) {
    case 12: case 19: case 33: case 38: return 0;
    case 26:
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

int job_run_class(const MatchPlayer* p) {
  const std::uint8_t j = p->job;
  if (j >= 9 && j <= 11) return 1;
  if (j == 1 || j == 2 || j == 6 || j == 13 || (j >= 15 && j <= 26) || j == 28 || j == 32) return 2;
  return 0;
}

void run_attack_analyses() {
  if (slot_runs(kAlwaysPeriod, kRunFromDeepSlot)) choose_job28_holder();
  if (slot_runs(kAlwaysPeriod, kRunnersSlot)) choose_jobs_9_to_11();
  if (slot_runs(kAlwaysPeriod, kWaitOnLineSlot)) choose_job23_holder();
  if (slot_runs(kAlwaysPeriod, kLineRunsSlot)) choose_jobs_21_22();
  if (slot_runs(kAlwaysPeriod, kDropSlot)) {
    choose_job31_holder();
    choose_job30_holder();
  }
}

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
    if (team_out(q.team) || (q.job != kJobSupport && q.job != run && q.job != kJobHoldLine)) entry = 0;
  };
  drop(h.holder_9, kJobFlankA);
  drop(h.holder_10, kJobFlankB);
  const MatchPlayer* p0 = &player_by_id(side_outfield_players(0));
  if (team_out(p0->team)) return;
  h.holder_11 = 0;
  const int side = p0->side & 1;
  const float s = side_sign(side);
  const float bz = g_ball.m.z, bx = g_ball.m.x;
  // 3. The side's tactics force a flank open. (No side names a player for
  // the line run by its tactics yet.)
  int l = 0, m = 0;
  if (side_tactic_active(p0, 3)) m = 2;
  if (side_tactic_active(p0, 5)) (s * bz < 0.0f ? m : l) = 2;
  if (side_tactic_active(p0, 4)) l = 2;
  // 4.
  const auto runs = [](std::uint8_t id, std::uint8_t run) { return is_player_id(id) && player_by_id(id).job == run; };
  if (s * bz < 0.0f) {
    l = std::max(l, 1);
    if (m == 0 && runs(h.holder_10, kJobFlankB) && s * bz > -1024.0f) m = 1;
  } else {
    m = std::max(m, 1);
    if (l == 0 && runs(h.holder_9, kJobFlankA) && s * bz < 1024.0f) l = 1;
  }
  std::uint8_t f9 = h.holder_9, f10 = h.holder_10;
  const int first = first_id_of_side(side) + 1;
  const int last = first_id_of_side(side) + kPlayersPerSide - 1;
  const std::uint8_t opponent = static_cast<std::uint8_t>(first_id_of_side(side ^ 1) + 1);
  const auto role_of = [](std::uint8_t id) { return is_player_id(id) ? player_by_id(id).role : 255; };
  // 5. The full-backs' overlaps on the ball's half.
  for (int id = first; id <= last; ++id) {
    const MatchPlayer* q = &g_match_players.slots[id];
    if (sgn(q->z) != sgn(bz) || !runner_filters(q)) continue;
    const std::uint8_t b = player_position_byte(q);
    float limit = 0.0f;
    if (q->role == 8 && f9 == 0 && role_of(f10) != 9) {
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
    const auto clash = [&](std::uint8_t f) { return f != 0 && std::fabs(player_by_id(f).z - q->z) < kAcross; };
    if (q->role == 15 || q->role == 22) {
      if (clash(f9)) continue;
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
    if (sgn(q->z) != sgn(bz) || q->role < 10 || q->role > 40 || (lane_clear && q->role > 23)) continue;
    if (!runner_filters(q)) continue;
    const int entry = third_scan_entry(q, player_position_byte(q), level);
    if (entry == 9 && f9 == 0) f9 = q->id;
    else if (entry == 10 && f10 == 0) f10 = q->id;
  }
  // 8. A man on a wide run on the line closes his flank.
  for (int id = first; id <= last; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || q.job != kJobWideRun) continue;
    if (s * q.z > 0.0f) f10 = 0;
    else f9 = 0;
  }
  // 9.
  h.holder_9 = l != 0 ? f9 : 0;
  h.holder_10 = m != 0 ? f10 : 0;
}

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
    if (chosen == 0 || match_random_chance(df::lineup_rating(&q))) chosen = q.id;
  }
  if (chosen != 0) h.holder_31 = chosen;
}

// ---------------------------------------------------------------- runs on the line

namespace {

constexpr std::uint8_t kJobChannelRun = 21, kJobLineDrift = 22, kJobWaitOnLine = 23, kJobRunFromDeep = 28;
constexpr std::uint8_t kJobLastLineRun = 30;
// Half the width of the box and of the pitch's middle third, where a man
// near the ball's z counts as level with it.
constexpr float kNearBallZ = 2182.25f, kLevelZ = 4364.5f, kWideOfBallZ = kTouchLineZ, kMidOppZ = 5819.33f;

std::uint32_t abs_u(float v) { return static_cast<std::uint32_t>(std::abs(static_cast<std::int32_t>(v))); }
float abs_t(float v) { return static_cast<float>(abs_u(v)); }

int side_in_job(int side, std::uint8_t job) { return count_side_in_job(side, job); }

// The other full-back (role 9 for 8, 8 for 9) of the side is on a run.
bool other_full_back_running(const MatchPlayer* x) {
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

void name_last_candidate(std::uint8_t& entry, int side, std::uint8_t job) {
  std::uint8_t chosen = 0;
  const int first = first_id_of_side(side) + 1;
  for (int id = first; id < first_id_of_side(side) + kPlayersPerSide; ++id)
    if (run_candidate_test(&g_match_players.slots[id], job)) chosen = static_cast<std::uint8_t>(id);
  entry = chosen;
}

}  // namespace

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
  if (role > 28 && g_computer_players.play_ticks > static_cast<std::uint32_t>(frames_for_sim_rate(64))) {
    c = play_midpoint_opp_half(x) && dz < kMidOppZ;
    if (g_rule_event.open_lane[side] != 0) c = false;
    if ((!fn28 || line > 1) && !match_random_chance(rating / 10)) c = false;
  }
  // 4. Flag A.
  bool a = false;
  const auto pass_test = [&] {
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
    std::int32_t u = rating / 2;
    if (fw) u += 30;
    else if (fn28 || fx) u += 10;
    if (match_random_chance(u) && dz < kNearBallZ && dx < 3072.0f && s * bx < s * x->x + 512.0f) bflag = true;
  }
  if (c22 > 0 || c28 > 0) {
    bflag = false;
    d_blocked = true;
  }
  // 6. The extra A.
  if ((line != 0 || level > 2) && level != 0 &&
      (defending_fields::threat_class_of(x) > 2 || player_has_open_run_to_goal(x))) {
    if (!(role < 8 && line < 2 && level < 4) && (role > 16 || line > 1 || level > 2)) {
      const std::int32_t v = line == 0 ? g / 20 : line == 1 ? g / 4 : g / 2;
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
    if (from_front >= 1536.0f && from_front <= 4096.0f) u = rating / 5 + (fr ? 30 : fs ? 15 : 0);
    if (role >= 31 && role <= 35) u += 15;
    d = line < 2 && a && match_random_chance(u);
  }
  // 8.
  if (dx > static_cast<float>(32 * k) + 6732.5f) a = bflag = d = false;
  if (team_ai_support_target(x, kJobChannelRun) != 0) a = false;
  if (team_ai_support_target(x, kJobLineDrift) != 0) bflag = false;
  if (team_ai_support_target(x, kJobWaitOnLine) != 0) c = false;
  if (team_ai_support_target(x, kJobRunFromDeep) != 0) d = false;
  // 9.
  const bool in_line_run = x->job == kJobChannelRun || x->job == kJobLineDrift;
  switch (job) {
    case kJobChannelRun: return a && c21 < level / 2 + 1 && !in_line_run;
    case kJobLineDrift: return player_zone_code(x->id) != 4 && bflag && c22 < level / 2 && !in_line_run;
    case kJobWaitOnLine: return c && c23 == 0;
    case kJobRunFromDeep: return d && c28 == 0 && fr && !in_line_run && x->job != kJobRunFromDeep;
    default: return false;
  }
}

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
  const MatchPlayer* ref = is_player_id(h.holder_30) ? &player_by_id(h.holder_30) : p0;
  if (team_out(ref->team) || play_midpoint_own_half(ref)) return;
  // 2.
  if (g_rule_event.open_lane[side] == 0) {
    const std::uint8_t zone = player_zone_code(p0->id);
    const SideMatchSetup& setup = g_team_data.setups[p0->team & 1];
    if (zone == 4 || zone == 5) return;
    const std::int32_t limit = zone == 2 || zone == 3 ? setup.attack_weight
                                                      : adjust_percent_by_level(setup.tactic[0], setup.tactic_level);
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
    if (df::rated(&q, df::kAbilityG, 40) < match_random_below(100) + 20) continue;
    if (q.job == kJobLastLineRun) {
      found = q.id;
      break;
    }
    const float from_front = abs_t(q.x - front);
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
