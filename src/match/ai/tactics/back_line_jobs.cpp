/*
 * Works out where defenders of the side without the ball should stand, in three ways: as a back
 * line that shares out the pitch's width in zones, as a line holder who steps across when crowded,
 * and as a spare man who evens up numbers in three lanes. Each handler starts from defence_target,
 * bends that point, and passes it to set_target_position unless it ends or changes the job first.
 * Depths are compared after multiplying by the player's sign, so a larger value is further from
 * his own goal for either side. Between runs the state lives in the player: job_phase, the zone
 * opponent, the holder's count and the lane to fill.
 */
#include "match/ai/tactics/back_line_jobs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/defending_local.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/sim_rate.h"

using namespace defending_fields;
using namespace defending_local;

namespace {

constexpr std::uint8_t kJobMarking = 39;
constexpr std::uint8_t kZonalMarking = 2;
constexpr std::uint8_t kLastBackRole = 9;
constexpr std::uint8_t kFirstWideMidRole = 24;
constexpr std::uint8_t kDangerous = 3;
// The width the zonal line splits: touch line to touch line as the jobs
// read it.
constexpr auto kLineWidthZi = static_cast<std::int32_t>(kTouchLineZ);
constexpr std::int32_t kCentreBandZi = 2344;
constexpr auto kDeepBallX = static_cast<std::int32_t>(kBoxLineX);
constexpr auto kHalfPitchXi = static_cast<std::int32_t>(kGoalLineX);
// Sizes both the holder table and the list of opponents. The loops that fill them take a side's
// slots except the first without a bounds check, so kPlayersPerSide - 1 must not exceed it.
constexpr int kZoneEntries = 10;
constexpr std::int16_t kNoEdge = 0x7fff;

std::int32_t ti(float v) { return static_cast<std::int32_t>(v); }
// The fraction is dropped before the comparison: a distance of 2048.9 counts as 2048 and does not
// pass a "> 2048" test.
std::int32_t tabs(float v) { return std::abs(ti(v)); }
std::uint8_t other_active(const MatchPlayer* p) { return g_active_player_pair[(p->side & 1) ^ 1].active; }
float hold_x(float x) { return std::clamp(x, -kJobTargetLimitX, kJobTargetLimitX); }

BackLinePoint defence_target(const MatchPlayer* p) {
  BackLinePoint t;
  compute_defence_target(p, 0, t.x, t.z);
  return t;
}

// The shared zone table of the job-43 players: each holder's zone of the
// width. It is rebuilt by every run of the target, so nothing keeps it
// between runs.
struct Job43Zones {
  std::uint8_t holder[kZoneEntries] = {};
  std::int16_t from_z[kZoneEntries] = {};
  std::int16_t to_z[kZoneEntries] = {};
};

// Exchange sort by a key: a later entry moves ahead only when strictly
// nearer.
template <typename Key>
void exchange_sort(std::uint8_t* ids, int n, Key key) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (key(ids[j]) < key(ids[i])) std::swap(ids[i], ids[j]);
}

int count_job43_near_line(const MatchPlayer* p, float reach) {
  int n = 0;
  const int first = first_id_of_side(p->side & 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (q.id == p->id || !player_is_active(&q) || q.job != kJobBackLine) continue;
    if (tabs(own_line(p) - q.x) < reach) ++n;
  }
  return n;
}

}  // namespace

std::uint8_t formation_marking_mode(int) { return 0; }

int back_line_step_test(const MatchPlayer* p) {
  const int side = p->side & 1;
  const float s = sign_of(p);
  // 1.
  if (formation_marking_mode(p->team) != kZonalMarking || !lineup_rating_roll(p) || !analysis_ready()) return 0;
  if (player_is_engaged(p) || p->action_state == kActEscortRun) return 0;
  if (valid_id(g_ball_play.ball_owner) && !team_defends(p)) return 0;
  const float line = own_line(p);
  const float mid = g_team_positions.lines.mid_x[side];
  const std::int32_t from_line = tabs(p->x - line);
  // 2.
  if (from_line < 2048 && p->role <= kLastBackRole) return 1;
  // 3.
  int c = 0;
  const int first = first_id_of_side(side ^ 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || q.id == g_active_player_pair[side ^ 1].active) continue;
    const bool near_line = threat_class_of(&q) == kDangerous || s * q.x <= s * line + 3072.0f;
    if (near_line && marked_by_of(&q) == 0 && s * q.x <= s * mid) ++c;
  }
  // 4.
  const std::uint8_t zone = player_zone_code(p->id);
  const std::int32_t least = zone == 3 ? 2048 : (zone == 4 || zone == 5 ? 2560 : 1536);
  const int n = count_job43_near_line(p, static_cast<float>(std::max(from_line, least)));
  // 5.
  if (s * mid < s * p->x) return 0;
  if (p->job == kJobBackLine) ++c;
  if ((p->role >= kFirstWideMidRole && c < count_side_in_job(side, kJobBackLine)) || c < n) return 0;
  // 6.
  return from_line <= 3072 ? 1 : 2;
}

// The target is computed before the exit test, and job43_target writes the zone opponent as it
// goes. A switch of job must therefore clear that field afterwards, or the new job would start
// with a man picked under the old one. On a switch the point already computed still serves for
// this run.
void job_back_line(MatchPlayer* p) {
  // 1.
  if (back_stop_end_test(p)) {
    end_positioning_job(p);
    return;
  }
  // 2, 3.
  if (p->job_phase == 0) p->job_phase = 1;
  BackLinePoint t = defence_target(p);
  const float s = sign_of(p);
  // 4, 5. The stepped-up line stands 1024 ahead of the line depth; the
  // zonal line takes its man. The exit test ends the job or switches
  // between the two.
  const bool stepped_up = p->job == kJobBackLineUp;
  if (stepped_up) t.x = line_depth(p) + 1024.0f * s;
  else t = job43_target(p, t);
  const std::uint8_t r = team_ai_support_target(p, p->job);
  if (r == 1) {
    end_positioning_job(p);
    return;
  }
  if (r == 2) {
    set_player_job_if_changed(p, stepped_up ? kJobBackLine : kJobBackLineUp);
    zone_opponent(p) = 0;
  }
  // 6.
  set_target_position(p, t.x, t.z);
}

// Takes the general defence point and returns the zonal one. Only the z of the incoming point
// survives, since the x is replaced by the line depth in step 8. Every call recomputes the zones
// of all holders from their present positions, then reads only the caller's own zone. The side
// effect is the zone opponent, which the next call may read back in step 13.
BackLinePoint job43_target(MatchPlayer* p, BackLinePoint t) {
  const int side = p->side & 1;
  const float s = sign_of(p);
  const FormationAnchorPoint anchor = formation_anchor(side);
  // The touch line on the anchor's side is the origin for both sorts and for the zones, so all
  // holders number the zones from the same end.
  const std::int32_t zr = anchor.z >= 0.0f ? kLineWidthZi : -kLineWidthZi;
  const float zrf = static_cast<float>(zr);
  // 1.
  Job43Zones zones;
  std::fill(std::begin(zones.from_z), std::end(zones.from_z), kNoEdge);
  std::fill(std::begin(zones.to_z), std::end(zones.to_z), kNoEdge);
  // 2.
  const std::int32_t ball_x = tabs(g_ball.m.x);
  const std::int32_t e = std::max(0, ball_x - kDeepBallX);
  // 3. The opponents to take: at or behind the ball near the side's front,
  // inside the width that narrows as the ball goes deep, and free.
  const float front = s * g_team_positions.lines.front_x[side];
  const std::uint8_t o_active = other_active(p);
  // With the ball on halfway the full width counts; at either goal line it is 6144 less on each
  // flank, and midway between them 3072 less.
  const std::int32_t reach_z = kLineWidthZi - 6144 * ball_x / kHalfPitchXi;
  std::uint8_t opp[kZoneEntries] = {};
  int n_opp = 0;
  const int first_o = first_id_of_side(side ^ 1);
  for (int id = first_o + 1; id < first_o + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q)) continue;
    const float a = s * q.x;
    // An opponent level with the ball or upfield of it may be 1280 beyond the front, plus two
    // thirds of the ball's excess over kDeepBallX: an excess of 300 gives 1480. One nearer this
    // side's goal than the ball gets a flat 2560.
    const bool near_front =
        s * g_ball.m.x <= a ? a - 1280.0f - static_cast<float>(2 * e / 3) <= front : a - 2560.0f <= front;
    if (!near_front || q.id == o_active || tabs(q.z) > reach_z || marked_by_of(&q) != 0) continue;
    opp[n_opp++] = q.id;
  }
  // 4. The side's job-43 players take the entries in slot order.
  int n_mates = 0;
  const int first = first_id_of_side(side);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (player_is_active(&q) && q.job == kJobBackLine) zones.holder[n_mates++] = q.id;
  }
  // 5.
  if (player_zone_code(p->id) == 5 && n_opp < n_mates && valid_id(o_active) && n_opp < kZoneEntries)
    opp[n_opp++] = o_active;
  // 6.
  std::int32_t zmax = -kLineWidthZi, zmin = kLineWidthZi;
  for (int i = 0; i < n_opp; ++i) {
    const std::int32_t z = ti(player_by_id(opp[i]).z);
    zmax = std::max(zmax, z);
    zmin = std::min(zmin, z);
  }
  const auto from_anchor_side = [zrf](std::uint8_t id) { return std::fabs(player_by_id(id).z - zrf); };
  // This order decides who is picked in step 10: of several opponents in one zone, the one nearest
  // the anchor's touch line.
  exchange_sort(opp, n_opp, from_anchor_side);
  zmax = std::max(zmax, kCentreBandZi);
  zmin = std::min(zmin, -kCentreBandZi);
  // 7.
  exchange_sort(zones.holder, n_mates, from_anchor_side);
  // 8.
  t.x = line_depth(p);
  if (carrier_lane_clear()) t.x -= 768.0f * s;
  // 9. The zones split the width at the midpoints between neighbours.
  int own = -1;
  for (int k = 0; k < n_mates; ++k) {
    // Each zone begins where the previous one ended, so there are no gaps. With the anchor on the
    // positive side and holders at z 3000, 1000 and -2000, the edges are the touch line, 2000,
    // -500 and the other touch line.
    zones.from_z[k] = static_cast<std::int16_t>(k == 0 ? zr : zones.to_z[k - 1]);
    zones.to_z[k] = static_cast<std::int16_t>(
        k + 1 < n_mates ? ti((player_by_id(zones.holder[k]).z + player_by_id(zones.holder[k + 1]).z) * 0.5f) : -zr);
    if (zones.holder[k] == p->id) own = k;
  }
  // 10. His own zone (the whole width when he holds no entry).
  const float edge_a = own < 0 ? zrf : static_cast<float>(zones.from_z[own]);
  const float edge_b = own < 0 ? -zrf : static_cast<float>(zones.to_z[own]);
  const float lo = std::min(edge_a, edge_b), hi = std::max(edge_a, edge_b);
  std::uint8_t candidate = 0;
  for (int i = 0; i < n_opp && candidate == 0; ++i) {
    const float z = player_by_id(opp[i]).z;
    // Both comparisons are strict, so a man exactly on an edge belongs to neither neighbour and is
    // not taken twice.
    if (z > lo && z < hi) candidate = opp[i];
  }
  // 11. Deep in his half the point slides toward the anchor's side.
  if (play_midpoint_own_half(p)) {
    const std::int32_t b = ball_x;
    const float j = std::trunc(blend_percent(anchor.z * 0.6666667f, 0.0f, static_cast<float>(b >> 8)));
    // The weight is the ball's distance from halfway over 256 up to 6169, which gives 24. Beyond
    // that it jumps and follows the second formula: 6170 gives 32 and 8217 gives 38.
    const std::uint8_t w = b <= 6169 ? static_cast<std::uint8_t>(b >> 8)
                                     : static_cast<std::uint8_t>((b + ti((b - 6169) * 0.5f)) / 512 + 20);
    t.z = blend_percent(t.z, j, w);
  }
  // 12.
  t.z = std::clamp(t.z, static_cast<float>(zmin), static_cast<float>(zmax));
  // 13.
  std::uint8_t o_id = candidate;
  // With the ball loose and nobody in his zone, he keeps the active opponent if he had him on the
  // previous run. The field still holds that earlier value here, so this must come before the
  // writes below.
  if (o_id == 0 && g_ball_play.ball_owner == 0 && valid_id(o_active) && zone_opponent_of(p) == o_active) o_id = o_active;
  if (o_id == 0) {
    t.x += 256.0f * s;
    zone_opponent(p) = 0;
  } else {
    // 14.
    zone_opponent(p) = o_id;
    const MatchPlayer& o = player_by_id(o_id);
    // Halfway between where the man is and where he is heading, so the defender anticipates his
    // run.
    const float m = (o.z + o.target_z) * 0.5f;
    // A man in the defending half is followed more closely: the point is first brought within 2048
    // of him, then the weight grows with his depth. At 5120 from halfway it is 20 + 40 = 60,
    // against a flat 40 in the other half.
    if (s * o.x <= 0.0f) {
      const float dz = t.z - o.z;
      if (tabs(dz) > 2048) t.z = o.z + (dz < 0.0f ? -2048.0f : 2048.0f);
      t.z = blend_percent(t.z, m, static_cast<float>((tabs(o.x) >> 8) + 40));
    } else {
      t.z = blend_percent(t.z, m, 40.0f);
    }
    // 15. In his box against a man in it: goal-side of him, close.
    if (in_own_box(p) && in_attacking_box(&o)) {
      t.z = blend_tenths(t.z, o.z, 5);
      // The goal-side gap grows with the present distance and stops at 768: 100 apart gives 356,
      // and 512 or more gives 768.
      const float l = static_cast<float>(std::min(tabs(p->x - o.x) + 256, 768));
      // A man not heading toward this goal is covered from where he stands; one running at it is
      // covered from the middle of his run, so the defender drops with him.
      if (s * o.x <= s * o.target_x) t.x = blend_tenths(t.x, o.x - l * s, 5);
      else t.x = blend_tenths(t.x, (o.x + o.target_x) * 0.5f - l * s, 5);
    }
  }
  // 16. Apart from the holders of the zones before his own.
  const std::uint8_t zone = player_zone_code(p->id);
  const float g = zone == 3 ? 1536.0f : (zone == 4 || zone == 5 ? 1024.0f : 2048.0f);
  // Only earlier holders are respected, so of two neighbours just the later one gives way and they
  // do not push each other about. The point lands 256 inside the required gap, on the side it was
  // already on: with a gap of 1536, a holder at 1000 and a point at 1500, it moves to 2280.
  for (int k = 0; k < n_mates && zones.holder[k] != p->id; ++k) {
    const float hz = player_by_id(zones.holder[k]).z;
    if (static_cast<float>(tabs(t.z - hz)) < g) t.z = hz - (g - 256.0f) * (hz - t.z >= 0.0f ? 1.0f : -1.0f);
  }
  // 17.
  if (s * t.x > 0.0f) t.x = 0.0f;
  return t;
}

// Phase 0 is the entry, phase 1 holds the line, and phases 2 and 3 step across toward +z and -z by
// his sign. Set pieces hand him to another job before anything else runs, and the exit test comes
// after the count is updated but before a target is set.
void job_line_holder(MatchPlayer* p) {
  // 1.
  switch (get_game_state(1)) {
    case kSituationFreeKick: set_player_job(p, 2); return;
    case kSituationThrowIn: set_player_job(p, 3); return;
    case kSituationCorner: set_player_job(p, 1); return;
    default: break;
  }
  // 2.
  if (back_stop_end_test(p)) {
    end_positioning_job(p);
    return;
  }
  // 3, 4.
  BackLinePoint t = defence_target(p);
  const float s = sign_of(p);
  const float line = own_line(p);
  const std::uint32_t reach_sq = static_cast<std::uint32_t>(kLineWidthZi) * static_cast<std::uint32_t>(kLineWidthZi);
  if (p->job_phase == 0) {
    // Cleared only on entry to the job. Changes between phases 1, 2 and 3 leave it running.
    line_holder_count(p) = 0;
    p->job_phase = 1;
  }
  const std::int32_t from_ball_z = tabs(p->z - g_ball.m.z);
  if (p->job_phase == 1) {
    // 5. With team-mates crowding behind him near the ball he steps across
    // toward the flank that has fewer.
    t.x = line + 128.0f * s;
    t.z = (t.z + p->z) * 0.5f;
    const auto behind = [p](std::uint16_t dir) { return count_players_in_cone(p, dir, 0x30, reach_sq, 2); };
    // Angles are 16-bit with 0x10000 a full turn, so the casts wrap them. 0x8000 is straight
    // behind him and 0x6800 about 146 degrees to either side. Equal counts on both sides leave him
    // in phase 1, and a new phase moves the target only from the next run.
    if (from_ball_z < 2048 && behind(static_cast<std::uint16_t>(p->wanted_angle - 0x8000)) > 2) {
      const int a = behind(static_cast<std::uint16_t>(p->wanted_angle - 0x6800));
      const int b = behind(static_cast<std::uint16_t>(p->wanted_angle + 0x6800));
      if (a >= 2 && a > b) p->job_phase = 3;
      else if (b >= 2 && b > a) p->job_phase = 2;
    }
  } else {
    // 6.
    t.x = line + 128.0f * s;
    // Measured from his present z, so the point keeps moving ahead of him until the ball is more
    // than 3072 away across the pitch. Stepping starts only under 2048, and the gap between the
    // two limits stops him flickering between phases.
    t.z = p->job_phase == 2 ? p->z + 1024.0f * s : p->z - 1024.0f * s;
    if (from_ball_z > 3072) p->job_phase = 1;
  }
  // 7.
  if (s * g_ball.m.x < s * p->x - 4488.3335f) ++line_holder_count(p);
  const std::uint8_t o_id = other_active(p);
  if (valid_id(o_id)) {
    const MatchPlayer& o = player_by_id(o_id);
    if (count_players_in_cone(&o, o.wanted_angle, 0x44, reach_sq, 1) >= 4) ++line_holder_count(p);
  }
  // 8.
  const float depth = line_depth(p);
  // The line depth is the deepest he may be sent; a point nearer his own goal is brought up to it.
  if (s * depth > s * t.x) t.x = depth;
  t.x = hold_x(t.x);
  // 9.
  if (team_ai_support_target(p, kJobLineHolder) != 0) {
    end_positioning_job(p);
    return;
  }
  set_target_position(p, t.x, t.z);
}

namespace {

// The three lanes across the width, from the other side's flanks, in the
// player's frame (z values multiplied by his sign).
struct Lanes {
  float far_c = 0.0f, mid_c = 0.0f, near_c = 0.0f, width = 0.0f;
  bool centre(float vs) const { return mid_c - width * 0.5f <= vs && vs <= mid_c + width * 0.5f; }
  bool far_lane(float vs) const { return vs < far_c + width * 0.5f; }
  bool near_lane(float vs) const { return vs > near_c - width * 0.5f; }
};

// Splits the span between the other side's flanks into thirds and keeps their centres. With the
// sign at 1, the near flank at 3000 and the far one at -3000, the centres are -2000, 0 and 2000
// and the width is 2000. The outer lanes have no outside limit, and their inner edges are strict,
// so a man at exactly 1000 counts as central only.
Lanes lanes_of(const MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  const float s = sign_of(p);
  const float n = g_team_positions.lines.near_flank_z[other], f = g_team_positions.lines.far_flank_z[other];
  Lanes l;
  l.far_c = (f - (f - n) / 6.0f) * s;
  l.mid_c = (f + n) / 2.0f * s;
  l.near_c = (n - (n - f) / 6.0f) * s;
  l.width = static_cast<float>(tabs((n - f) / 3.0f));
  return l;
}

// The z a team-mate covers: the ball's while he goes for it, his man's
// while he marks, else his own.
float covered_z(const MatchPlayer& q) {
  const std::uint8_t st = q.action_state;
  if (st == kActBallHunt || st == kActBallHuntJoined || st == kActCloseDown || st == kActCover) return g_ball.m.z;
  if (st == kActMoveToTarget && q.job == kJobMarking) {
    const auto m = static_cast<std::uint8_t>(marked_player_of(&q));
    return player_by_id(m == kNoPlayer ? 1 : m).z;
  }
  return q.z;
}

}  // namespace

// Sends a spare man to the lane where opponents outnumber his team-mates. The count is taken on
// entry and again whenever the phase reaches 6, while the runs between reuse the stored lane. Only
// a recount can end the job, when no lane is short.
void job_lane_balance(MatchPlayer* p) {
  const int side = p->side & 1;
  const int other = side ^ 1;
  const float s = sign_of(p);
  // 1, 2.
  const Lanes l = lanes_of(p);
  BackLinePoint t = defence_target(p);
  // 3. The recount: team-mates against opponents in each lane.
  if (p->job_phase == 0 || p->job_phase >= 6) {
    const bool recheck = p->job_phase >= 6;
    lane_to_fill(p) = kNoLane;
    int d_centre = 0, d_far = 0, d_near = 0;
    const TeamLinesRecord& lines = g_team_positions.lines;
    const int first = first_id_of_side(side);
    for (int id = first; id < first + kPlayersPerSide; ++id) {
      const MatchPlayer& q = g_match_players.slots[id];
      if (q.id == p->id || !player_is_active(&q) || q.role == p->role) continue;
      const float vs = covered_z(q) * s, fx = s * q.x;
      // Channels of the other side: 0 near flank, 1 far flank, 2 centre.
      if (l.centre(vs) && fx < s * lines.channel_front_x[2][other] + 1280.0f) ++d_centre;
      if (l.far_lane(vs) && fx < s * lines.channel_front_x[1][other] + 1280.0f) ++d_far;
      if (l.near_lane(vs) && fx < s * lines.channel_front_x[0][other] + 1280.0f) ++d_near;
    }
    const float so = -s;
    const int first_o = first_id_of_side(other);
    for (int id = first_o; id < first_o + kPlayersPerSide; ++id) {
      const MatchPlayer& q = g_match_players.slots[id];
      // Opponents count only when more than 768 ahead of their own middle line, seen in their
      // direction of attack. Each one lowers his lane, so a negative balance means the lane is
      // short of defenders.
      if (!player_is_active(&q) || so * q.x <= so * lines.mid_x[other] + 768.0f) continue;
      const float vs = q.z * s;
      if (l.centre(vs)) --d_centre;
      if (l.far_lane(vs)) --d_far;
      if (l.near_lane(vs)) --d_near;
    }
    // 4.
    if (d_centre < 0) lane_to_fill(p) = 0;
    else if (p->z * s <= l.mid_c + l.width * 0.5f) {
      if (d_far < 0) lane_to_fill(p) = 1;
    } else if (d_near < 0) {
      lane_to_fill(p) = 2;
    }
    // 5.
    if (recheck) {
      if (d_centre >= 0 && d_far >= 0 && d_near >= 0) {
        end_positioning_job(p);
        return;
      }
      p->job_phase = 0;
    }
  }
  // 6. One or two steps a frame toward the next recount.
  p->job_phase = static_cast<std::uint8_t>(p->job_phase + 1);
  if (count_outfield_near_point(p->team, 2048.0f, p->x, p->z) >= 2)
    p->job_phase = static_cast<std::uint8_t>(p->job_phase + 1);
  // 7.
  switch (lane_to_fill_of(p)) {
    // The lanes aim at fixed places, the middle and 2048 to either side, rather than at the
    // measured lane centres. Multiplying by the sign turns the player's frame back into pitch
    // coordinates.
    case 0: t.z = blend_tenths(t.z, 0.0f, 8); break;
    case 1: t.z = blend_tenths(t.z, -2048.0f * s, 8); break;
    case 2: t.z = blend_tenths(t.z, 2048.0f * s, 8); break;
    default: break;
  }
  // 8.
  if (deepest_outfield_player(side) == p->id) t.z = blend_tenths(p->z, t.z, 5);
  else t.x = blend_tenths(p->x, own_line(p) + 512.0f * s, 5);
  // 9.
  if (s * g_ball.m.x - 1024.0f < s * p->x) t.x = g_ball.m.x - 1024.0f * s;
  t.x = hold_x(blend_tenths(t.x, line_depth(p), 2));
  set_target_position(p, t.x, t.z);
}
