/*
 * Decides which attackers are dangerous and hands defenders a man to mark. run_marking_cycle
 * spreads the work over a 20-frame cycle: grade the attackers, pick runner markers, refresh
 * marked_by, hand out men by duty, by threat and for threats left open, then refresh marked_by
 * again. The stages share fields on the players and in g_defending.marking, so each relies on what
 * earlier ones, or the previous cycle, left there. marking_target links a defender to his man;
 * marked_by is the reverse link, which find_markers rebuilds. An x multiplied by a side's sign
 * grows toward the goal that side attacks.
 */
#include "match/ai/tactics/threat_markers.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/man_marking.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/team_relations.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/defending_records.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"

using namespace defending_fields;
using match_shorthands::dist_sq_to;
using match_shorthands::side_sign;

namespace {

constexpr std::uint8_t kNone = 255;
// A passing mark that lives inside analyse_threats alone: it replaces class 3 before grading, so
// that the grading can favour men who were dangerous last time, and is cleared to 0 before the
// function ends.
constexpr std::uint8_t kWasDangerous = 255;
constexpr std::uint8_t kDangerous = 3;
constexpr std::uint8_t kJobThrowIn = 3;
constexpr std::uint8_t kJobLaneRun = 13;
constexpr std::uint8_t kJobMarking = 39;
constexpr std::uint8_t kJobBackLine = 43;
// The first id of a side is skipped everywhere here, so loops run over this many players; it is
// also the fixed capacity of IdList and the length sort_ids_by_z_distance walks.
constexpr int kOutfield = kPlayersPerSide - 1;
constexpr std::int32_t kLargest = 0x7fffffff;
// The in-play cycle and its marking slots (60 Hz frames).
constexpr int kCycle = 20;
// Frame offsets within the cycle. Their order is the data flow: grades first, then runner markers,
// then marked_by before the hand-outs that test it, and marked_by once more at the end.
constexpr int kThreatSlot = 0, kRunnerSlot = 4, kMarkerSlotA = 6, kSlotDutySlot = 8, kThreatMarkSlot = 10,
              kOpenThreatSlot = 14, kMarkerSlotB = 16;
// The box's half width, and the wide line the marking reference z stops at.
constexpr float kWideZ = kBoxHalfWidth;
constexpr float kBoxX = kBoxLineX;
constexpr float kCentreZ = 2344.0f;
// Squared distances: a close marker (1536), a near one (2048), a loose one (2560).
constexpr std::uint32_t kClose2 = 0x240000, kNear2 = 0x400000, kLoose2 = 0x640000;

// The role preference lists of the markers of the two flank runners.
constexpr std::uint8_t kRunnerMarkerRoles[2][15] = {
    {9, 16, 23, 20, 21, 13, 19, 27, 28, 14, 26, 30, 12, 28, 26},
    {8, 15, 22, 18, 17, 11, 19, 25, 24, 10, 26, 29, 12, 24, 26},
};

float ta(float v) { return std::fabs(std::trunc(v)); }
std::int64_t ti(float v) { return static_cast<std::int64_t>(std::fabs(std::trunc(v))); }
bool valid_id(std::int32_t id) { return id >= 1 && id <= 22; }
// A z of exactly 0 counts with the positive half.
bool same_half_z(float a, float b) { return (a < 0.0f) == (b < 0.0f); }
bool in_list(std::uint8_t v, std::initializer_list<std::uint8_t> l) {
  for (std::uint8_t x : l)
    if (x == v) return true;
  return false;
}
bool is_side_active(const MatchPlayer& p) { return g_active_player_pair[p.side & 1].active == p.id; }
bool open_way_of(int side) { return g_rule_event.open_lane[side & 1] != 0; }
bool alert() { return g_team_analysis.attack_alert != 0; }
// Never below 1, because the result is used as a divisor in the decay of the grades.
std::uint32_t period(int i) {
  const std::int32_t t = scaled_frames(i);
  return t < 1 ? 1u : static_cast<std::uint32_t>(t);
}
std::uint32_t d2(const MatchPlayer& a, std::uint8_t id) { return dist_sq_to(&a, id); }
std::uint32_t d2(const MatchPlayer& a, const MatchPlayer& b) { return squared_distance(a.x, a.z, b.x, b.z); }

// Adds 1 to step over the side's first id. Ids index the slots directly, so outfield(team, i) is
// this id plus i, with i from 0 to kOutfield - 1.
std::uint8_t first_outfield(int team) { return static_cast<std::uint8_t>(first_id_of_side(side_of_team(team)) + 1); }
MatchPlayer& outfield(int team, int i) { return g_match_players.slots[first_outfield(team) + i]; }

// The defending and the attacking team, and the pitch sides they play on.
struct Sides {
  // Teams and pitch sides are numbered separately: player loops take a team, while the offside
  // lines and open lanes are indexed by side.
  int dteam, ateam, dside, aside;
  float sd;
};
Sides sides_now() {
  Sides s{};
  s.dteam = defending_team();
  s.ateam = s.dteam ^ 1;
  s.dside = outfield(s.dteam, 0).side & 1;
  s.aside = s.dside ^ 1;
  s.sd = s.dside == 0 ? 1.0f : -1.0f;
  return s;
}

bool in_play_without_keeper_ball() {
  return get_game_state(1) == kSituationOpenPlay && g_ball_play.keeper_ball_flag == 0;
}

// A marker on a marking job in one of the phases given.
bool marks_in_phase(std::uint8_t id, std::initializer_list<std::uint8_t> phases) {
  // An unmarked man has marked_by 0, which fails here, so callers may pass marked_by unchecked.
  if (!valid_id(id)) return false;
  const MatchPlayer& m = player_by_id(id);
  return m.job == kJobMarking && in_list(m.job_phase, phases);
}

// A deep marker close to the man his marking job follows.
bool close_deep_marker(const MatchPlayer& d) {
  const std::int32_t t = marked_player_of(&d);
  return d.job == kJobMarking && d.role > 7 && valid_id(t) && d2(d, static_cast<std::uint8_t>(t)) < kClose2 &&
         player_position_line_ex(&d, 1) == 2;
}

// Id 0 or any other invalid id gives class 0, so a defender without a man can be asked about
// directly.
std::uint8_t threat_of(std::uint8_t id) { return valid_id(id) ? threat_class_of(&player_by_id(id)) : 0; }

// The grade of one attacker q by the zone of play, or -1 when no rule fires.
struct ThreatScene {
  // rx and rz are the ball or the restart spot, o the defending side's offside line, m the
  // attacking side's middle x, s the attackers' sign. k grows with the defending team's back line
  // percentage in steps of 14, so 70 gives 5, and widens several of the bands.
  float rx, rz, o, m, s;
  int k;
  std::uint8_t zone;
};

// The rules of a zone are tried in order and the first that fits decides, so reordering them
// changes grades. 3 is dangerous; 2 and 1 are milder. The caller must have put the kWasDangerous
// mark in place beforehand.
int grade_attacker(const ThreatScene& c, const MatchPlayer& q) {
  const float s = c.s;
  // A man who was dangerous at the last run gets 1280 units more room below, which keeps his grade
  // from flickering at the edge of a limit.
  const bool prev3 = threat_class_of(&q) == kWasDangerous;
  // A position a third of the way from where he stands to his target, so a run under way counts
  // before it is finished.
  const float p = (2.0f * q.x + q.target_x) / 3.0f;
  // Looks ahead along x only for a man moving toward the goal he attacks; one moving back is
  // judged where he stands.
  const float xq = s * q.vx > 0.0f ? q.x + static_cast<float>(frames_for_sim_rate(44)) * q.vx : q.x;
  const bool shooting = in_state5_tail(&q);
  const bool same_side = same_half_z(q.z, c.rz);
  const float ao = ta(c.o);
  const float sx = s * q.x, srx = s * c.rx;
  if (c.zone == 2 || c.zone == 3) {
    if (shooting || (q.job == kJobLaneRun && sx > srx)) return 3;
    const float e = ao > kBoxX ? std::trunc((ao - kBoxX) / 2.0f) : 0.0f;
    if (sx + 1024.0f > srx && ta(p + 24.0f * q.vx - c.o) < e + (prev3 ? 1280.0f : 0.0f) + 2048.0f &&
        ta(blend_tenths(q.z, -c.rz / 2.0f, 2.0f)) < 3368.0f)
      return 3;
    if (holds_run_slot(&q) && sx + 2048.0f > srx && same_side) return 2;
    if ((sx + 2048.0f > srx && player_has_open_run_to_goal(&q)) || ta(q.x - c.o) < 1536.0f) return 3;
    if (ta(blend_tenths(q.z, -c.rz, 1.0f)) < kWideZ && srx - 2048.0f < sx && sx > s * c.m) return 2;
    if (s * xq > srx) return 2;
    // The band around the reference widens with k: at k = 4 it reaches 14 * 512 = 7168 to either
    // side, and the two x limits drop as well.
    if (ta(q.z - c.rz) <= static_cast<float>((c.k + 10) * 512) && s * xq >= srx - 768.0f * c.k &&
        s * xq > 3272.0f - 512.0f * c.k)
      return 1;
    return -1;
  }
  if (c.zone == 4 || c.zone == 5) {
    if (shooting) return 3;
    // The same idea as in zones 2 and 3, but with two thirds of the excess and a smaller base of
    // 1280. The extra for a formerly dangerous man replaces the 512 for an open run; they do not
    // add up.
    const float e = ao > kBoxX ? std::trunc((ao - kBoxX) * 2.0f / 3.0f) : 0.0f;
    const float w = e + (prev3 ? 1280.0f : (player_has_open_run_to_goal(&q) ? 512.0f : 0.0f));
    if (ta(p + 24.0f * q.vx - c.o) < w + 1280.0f) {
      if (ta(q.z) < kWideZ) return 3;
      if (ta(blend_tenths(q.z, -c.rz / 2.0f, 1.0f)) < 5672.0f) return 2;
    }
    // The limit moves back as the reference moves away from the goal line: at 3000 units from it,
    // the limit is 7449 - 1000 = 6449.
    if (sx > 7449.0f - (kGoalLineX - ta(c.rx)) / 3.0f && ta(q.z) < 3368.0f) return 2;
    if (sx > 6544.0f - 512.0f * c.k) return 1;
    return -1;
  }
  // The remaining zones use no extra for a deep line. Grade 3 goes to a shot, an open run near the
  // reference, or a man near the offside line.
  if (shooting) return 3;
  const float h = prev3 ? 1280.0f : 0.0f;
  if (sx + h + 2048.0f > srx && player_has_open_run_to_goal(&q)) return 3;
  if (ta(p - c.o) < h + 2048.0f) return 3;
  if (ta(q.z) < kWideZ && srx - 2048.0f < sx && sx > s * c.m) return 2;
  if (holds_run_slot(&q) && sx + 2048.0f > srx && same_side) return 1;
  if (s * std::trunc(q.vx) > 0.0f && srx - 512.0f * c.k < s * xq) return 1;
  return -1;
}

// A list of up to ten ids, 255 for the empty entries at its end.
struct IdList {
  std::uint8_t id[kOutfield];
  int n = 0;
  IdList() {
    for (std::uint8_t& v : id) v = kNone;
  }
  // An id beyond the capacity is dropped silently; with one entry per outfield player of a team
  // the list cannot overflow.
  void add(std::uint8_t v) {
    if (n < kOutfield) id[n++] = v;
  }
  // Closes the gap without changing the order and refills the tail with 255, which the sort relies
  // on to skip unused entries.
  bool remove(std::uint8_t v) {
    for (int i = 0; i < n; ++i) {
      if (id[i] != v) continue;
      for (int j = i; j + 1 < n; ++j) id[j] = id[j + 1];
      id[--n] = kNone;
      return true;
    }
    return false;
  }
};

// The cost search of the open-threat hand-out: the defender of the pool
// cheapest for t below 8729, his already marking t counting in his favour.
std::uint8_t cheapest_open_marker(const IdList& pool, const MatchPlayer& t) {
  auto best = static_cast<std::uint32_t>(kTouchLineZ);
  std::uint8_t winner = 0;
  for (int i = 0; i < pool.n; ++i) {
    const MatchPlayer& d = player_by_id(pool.id[i]);
    auto cost = static_cast<std::uint32_t>(ti(t.z - (3.0f * d.z + d.target2_z) / 4.0f) + ti(t.x - d.x));
    // Works as stickiness. For a raw cost of 2048, the defender already on t pays (6144 + 1536) /
    // 4 = 1920, any other 4096, so a newcomer must be clearly nearer to take the man over.
    cost = marking_target_of(&d) == t.id ? (3 * cost + 1536) / 4 : cost + 2048;
    if (cost < best) best = cost, winner = d.id;
  }
  return winner;
}

// Greedy: men earlier in the list choose first, and a chosen defender leaves the pool, so he
// cannot receive two men here. A man for whom nobody is cheap enough is passed over and the pool
// stays as it was.
void assign_from_pool(IdList& pool, const IdList& men) {
  for (int i = 0; i < men.n; ++i) {
    const MatchPlayer& t = player_by_id(men.id[i]);
    const std::uint8_t w = cheapest_open_marker(pool, t);
    if (w == 0) continue;
    MatchPlayer* d = &player_by_id(w);
    marking_target(d) = t.id;
    marking_reason(d) = 0;
    pool.remove(w);
  }
}

// The conditions every defender of the open-threat pools meets.
bool open_pool_common(const MatchPlayer& d) {
  if (d.slot_duty >= 2) return false;
  if (d.job == kJobMarking && in_list(d.job_phase, {5, 7, 8, 9, 10})) return false;
  if (close_deep_marker(d)) return false;
  const std::uint8_t r = marking_reason_of(&d);
  // Reasons 1 and 4 are set by assign_runner_marker; those pairs must not be broken up by this
  // hand-out.
  if (r == 1 || r == 4) return false;
  const std::uint8_t t = marking_target_of(&d);
  // A defender whose current man is below class 3 may be taken off him, but one on a dangerous man
  // stays.
  return t == 0 || threat_of(t) != kDangerous;
}

}  // namespace

// Tells whether a player may not be given a man, or must lose the one he has. Without the ball,
// the job and action lists keep defenders who are busy with the ball or another duty out of the
// hand-outs; with the ball, little more than the active player near it is barred.
bool marking_blocked(const MatchPlayer* p) {
  if (!player_is_active(p)) return true;
  if (p->job == 38) return true;
  const bool active = is_side_active(*p);
  if (g_ball_play.out_of_possession[p->team & 1] != 0) {
    if (active && p->action_state != kActMoveToTarget) return true;
    if (in_list(p->job, {15, 16, 43, 44, 48, 50, 51, 52})) return true;
    const std::int32_t a = p->action_state;
    if (a == kActBallHunt || a == kActCloseDown || a == kActCover || a == kActPostGuard || a == kActRunToBall ||
        a == kActBallHuntJoined)
      return true;
    // Walking to a restart is exempt from the busy test, so such a player can still take a man.
    if (a != kActWalkToRestart && player_is_busy(p)) return true;
    return false;
  }
  // 0x100000 is 1024 squared, so the active player is blocked within 1024 units of the ball.
  return active && p->ball_dist_sq < 0x100000u;
}

// Reads the classes left by the last analyse_threats; level 0 counts every active outfield
// attacker.
std::uint8_t count_threats_at_least(std::uint8_t level) {
  const Sides s = sides_now();
  std::uint8_t n = 0;
  for (int i = 0; i < kOutfield; ++i) {
    const MatchPlayer& q = outfield(s.ateam, i);
    if (player_is_active(&q) && threat_class_of(&q) >= level) ++n;
  }
  return n;
}

// Returns 2 when no dangerous man is loose, 1 when one has no marker or a distant one, and 0 when
// one has no defender around the spot just ahead of him. 0 ends the search, since nothing can be
// worse. assign_threat_markers stores the result in mark_cover.
std::uint8_t threat_cover_state() {
  const Sides s = sides_now();
  std::uint8_t c = 2;
  for (int i = 0; i < kOutfield && c != 0; ++i) {
    const MatchPlayer& p = outfield(s.ateam, i);
    if (!player_is_active(&p)) continue;
    const std::uint8_t m = marked_by_of(&p);
    // 1.
    if (marks_in_phase(m, {5, 7, 10})) continue;
    if (p.action_state == kActReceivePass || threat_class_of(&p) != kDangerous) continue;
    // 2.
    const float sp = side_sign(p);
    bool loose = !valid_id(m);
    // An attacker nearer the goal than his marker counts as loose beyond 1536 units; with the
    // marker on the goal side, 2560 are allowed.
    if (!loose) loose = d2(p, m) > (sp * p.x > sp * player_by_id(m).x ? kClose2 : kLoose2);
    if (loose && c == 2) c = 1;
    // 3.
    if (count_outfield_near_point(s.dteam, 1536.0f, p.x + 768.0f * sp, p.z) == 0) c = 0;
  }
  return c;
}

// Rewrites the attackers' classes from scratch and lets the defenders' own old ones fade. Zone and
// lines are taken once for the whole team, then each man is graded, and the restart rules and the
// fitness to act come last because they overrule the grade.
void analyse_threats() {
  const Sides s = sides_now();
  MarkingState& ms = g_defending.marking;
  const std::uint8_t situation = get_game_state(1);
  // 1.
  float rx = g_ball.m.x, rz = g_ball.m.z;
  const std::uint8_t taker = g_match_flow.restart_taker;
  // At these restarts the grading measures from the taker's restart position and not from the
  // ball's own coordinates.
  if ((situation == kSituationThrowIn || situation == kSituationCorner || situation == kSituationGoalKick) &&
      valid_id(taker))
    restart_position(rx, rz, taker);
  // 2. (The in-play run counter advances on this slot with the decisions'
  // schedule.)
  ms.decay_counter = static_cast<std::uint8_t>(ms.decay_counter + 1);
  // 3.
  if (ms.decay_counter % period(3) == 0) {
    // Classes earned while this team was attacking fall by one step per pass instead of vanishing
    // at once. Players far up the pitch near the opposing goal skip the passes that are not on the
    // longer period, so theirs fade more slowly.
    for (int i = 0; i < kOutfield; ++i) {
      MatchPlayer& p = outfield(s.dteam, i);
      if (play_deep_opp_6016(&p) && side_sign(p) * p.x > 7961.0f && ta(p.z) < 4392.0f &&
          ms.decay_counter % period(6) != 0)
        continue;
      if (threat_class(&p) != 0) threat_class(&p) -= 1;
    }
  }
  // 4.
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& q = outfield(s.ateam, i);
    // Everyone else starts from 0. The active player gets no mark, so he enjoys no extra room in
    // the grading.
    threat_class(&q) = threat_class_of(&q) == kDangerous && !is_side_active(q) ? kWasDangerous : 0;
  }
  // 5.
  const MatchPlayer& first = outfield(s.ateam, 0);
  ThreatScene c{};
  c.rx = rx;
  c.rz = rz;
  c.s = side_sign(first);
  c.zone = player_zone_code(first.id);
  c.o = g_team_positions.lines.offside_x[s.dside];
  c.m = g_team_positions.lines.mid_x[s.aside];
  c.k = side_back_line_percent(s.dteam) / 14;
  const bool wide_play = c.zone == 2 || c.zone == 3 || c.zone == 4 || c.zone == 5;
  const bool active_graded = c.zone == 4 || c.zone == 5;
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& q = outfield(s.ateam, i);
    if (!player_is_active(&q)) continue;
    // In zones 2 to 5 an attacker still in his own half is no threat and keeps the starting value.
    if (wide_play && c.s * q.x < 0.0f) continue;
    // The active player is graded in zones 4 and 5 and passed over elsewhere.
    if (!active_graded && is_side_active(q)) continue;
    const int g = grade_attacker(c, q);
    if (g >= 0) threat_class(&q) = static_cast<std::uint8_t>(g);
  }
  // 6 - 9.
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& q = outfield(s.ateam, i);
    // Men for whom no rule fired still carry the 255 mark. It has to go here, or any test for a
    // class at or above a level would count them.
    if (threat_class_of(&q) == kWasDangerous) threat_class(&q) = 0;
    if (player_is_active(&q)) {
      if (situation != kSituationOpenPlay && in_attacking_box(&q)) threat_class(&q) = kDangerous;
      // Runs after the box rule and overrides it: at a throw-in a man in the box is capped at 2
      // again, unless his throw-in job is in phase 3 or 4, which gives 3. The taker gets 0.
      if (situation == kSituationThrowIn) {
        if (q.id == taker) threat_class(&q) = 0;
        else if (q.job == kJobThrowIn && (q.job_phase == 3 || q.job_phase == 4)) threat_class(&q) = kDangerous;
        else if (threat_class_of(&q) > 2) threat_class(&q) = 2;
      }
    }
    if (!player_can_act(&q)) threat_class(&q) = 0;
  }
}

// For each active player, picks the nearest active opponent on the marking job whose target he is;
// with equal distances the lower slot wins. Phases 6, 8 and 9 do not count as marking. A target
// alone is not enough: until the defender takes up the marking job, his man still reads as
// unmarked.
void find_markers() {
  for (int team = 0; team < 2; ++team) {
    for (int i = 0; i < kOutfield; ++i) {
      MatchPlayer& p = outfield(team, i);
      if (!player_is_active(&p)) continue;
      marked_by(&p) = 0;
      std::uint32_t best = kLargest;
      for (int j = 0; j < kOutfield; ++j) {
        const MatchPlayer& q = outfield(team ^ 1, j);
        if (!player_is_active(&q) || q.job != kJobMarking || marking_target_of(&q) != p.id) continue;
        if (q.job_phase == 6 || q.job_phase == 8 || q.job_phase == 9) continue;
        const std::uint32_t d = d2(p, q.id);
        if (d < best) best = d, marked_by(&p) = q.id;
      }
    }
  }
}

// Sorts in place by distance from the line z = r, nearest first. ids must have kOutfield entries;
// those holding 255 keep their places and are never looked up as players.
void sort_ids_by_z_distance(std::uint8_t* ids, std::int16_t r) {
  const auto key = [r](std::uint8_t id) { return ti(static_cast<float>(r) - player_by_id(id).z); };
  for (int i = 0; i + 1 < kOutfield; ++i) {
    if (ids[i] == kNone) continue;
    for (int j = i + 1; j < kOutfield; ++j)
      if (ids[j] != kNone && key(ids[j]) < key(ids[i])) std::swap(ids[i], ids[j]);
  }
}

// Finds a marker for one runner by walking a role preference list and returns the marker's id, or
// 0 when the runner needs none or nobody qualifies. Nothing is written unless a winner is found.
std::uint8_t assign_runner_marker(std::uint8_t runner, const std::uint8_t* roles) {
  if (!valid_id(runner)) return 0;
  const Sides s = sides_now();
  const MatchPlayer& r = player_by_id(runner);
  // The holder entries are shared by both sides: a runner of the side
  // without the ball is not marked.
  if ((r.team & 1) != s.ateam) return 0;
  // 1.
  const float sa = side_sign(r);
  const float bx = g_ball.m.x;
  // The runner counts when he is ahead of the ball or, once in the attacking half, up to 3072
  // units behind it.
  const bool ahead = sa * r.x > sa * bx || (sa * r.x > 0.0f && sa * r.x > sa * bx - 3072.0f);
  if (!ahead || marking_blocked(&r) || threat_class_of(&r) == 0 || marked_by_of(&r) != 0) return 0;
  // 2, 3.
  std::int64_t best = kLargest;
  MatchPlayer* winner = nullptr;
  const std::uint8_t dfirst = first_id_of_side(s.dside);
  // The first pass tries the seven preferred roles at plain distance, the second the full list at
  // 2560 extra. A preferred defender 3000 away costs 3000, a later one 300 away costs 2860 and
  // wins.
  const struct {
    std::int64_t penalty;
    int entries;
  } passes[2] = {{0, 7}, {2560, 15}};
  for (const auto& pass : passes) {
    for (int j = 0; j < pass.entries; ++j) {
      const std::uint8_t cid = find_role_player(dfirst, roles[j]);
      if (!valid_id(cid)) continue;
      MatchPlayer& c = player_by_id(cid);
      if (marking_blocked(&c)) continue;
      const int line = player_position_line_ex(&c, 1);
      if ((j >= 2 && line == 2) || (j >= 7 && line != 0) || c.job == kJobBackLine) continue;
      // A defender in the centre and within 3072 of his side's offside line stays there and is not
      // drawn out to a runner.
      if (ta(c.z) < kCentreZ && ta(c.x - g_team_positions.lines.offside_x[c.side & 1]) < 3072.0f) continue;
      if (ta(c.z - r.z) > kTouchLineZ) continue;
      if (!player_is_active(&c) || is_side_active(c) || player_on_pad(&c) != 0) continue;
      const std::int64_t cost =
          pass.penalty + static_cast<std::int64_t>(std::sqrt(static_cast<double>(d2(c, r))));
      if (cost < best) best = cost, winner = &c;
    }
  }
  if (!winner) return 0;
  // 4.
  const std::uint8_t before = marking_target_of(winner);
  // Must come before the target is overwritten: reason 4 records that the defender was pulled off
  // another dangerous man, 1 that he was not. Both protect the pair in the later hand-outs.
  marking_reason(winner) = before != 0 && before != runner && threat_of(before) == kDangerous ? 4 : 1;
  marking_target(winner) = runner;
  return winner->id;
}

void assign_runner_markers() {
  if (!in_play_without_keeper_ball()) return;
  const Sides s = sides_now();
  // In zones 4 and up no runner markers are assigned.
  if (player_zone_code(first_outfield(s.dteam)) >= 4) return;
  assign_runner_marker(g_defending.holders.holder_9, kRunnerMarkerRoles[0]);
  assign_runner_marker(g_defending.holders.holder_10, kRunnerMarkerRoles[1]);
}

// Serves defenders whose slot duty names a fixed opponent. The man is taken when he has a threat
// class and has come far enough toward the defended goal; otherwise the defender's target stays as
// it is.
void assign_slot_markers() {
  const Sides s = sides_now();
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& p = outfield(s.dteam, i);
    if (marking_blocked(&p) || p.slot_duty == 1) continue;
    if (p.slot_duty == 2 || p.slot_duty == 3) {
      const std::uint8_t b = p.duty_target;
      if (!valid_id(b) || !player_is_active(&player_by_id(b))) continue;
      const MatchPlayer& m = player_by_id(b);
      // With the signed x of the man at -3000, duty 3 takes him (below 0) but duty 2 does not; at
      // -3400 both do.
      const float limit = p.slot_duty == 2 ? -3366.25f : 0.0f;
      if (s.sd * m.x < limit && threat_class_of(&m) != 0) {
        marking_target(&p) = b;
        marking_reason(&p) = 0;
      }
    }
    job_hold(&p) = 1;
  }
}

// The main hand-out: lists dangerous men who still need a marker and defenders who are free,
// orders both, then gives each man in turn the cheapest defender. Defenders doing well with their
// man are kept out of it. Men who end up without a near marker raise threat_left_open for
// assign_open_threat_markers.
void assign_threat_markers() {
  MarkingState& ms = g_defending.marking;
  // 1.
  ms.threat_left_open = 0;
  if (!in_play_without_keeper_ball()) return;
  const Sides s = sides_now();
  const float sd = s.sd;
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const float line = g_team_positions.lines.offside_x[s.dside];
  // 2. (No formation of ours plays zonally: the formation data carry no
  // marking mode, so every side marks man to man.)
  // 3.
  if (ta(bz) > kWideZ) ms.marking_ref_z = std::copysign(kWideZ, bz);
  else ms.marking_ref_z = blend_percent(ms.marking_ref_z, bz, 3.0f);
  if (carrier_lane_clear() || open_way_of(s.aside) || player_zone_code(kNoPlayer) > 3)
    ms.marking_ref_z = blend_percent(ms.marking_ref_z, 0.0f, 3.0f);
  const float ref = ms.marking_ref_z;
  // 4.
  IdList men;
  for (int i = 0; i < kOutfield; ++i) {
    const MatchPlayer& a = outfield(s.ateam, i);
    if (!player_is_active(&a)) continue;
    const std::uint8_t m = marked_by_of(&a);
    if (valid_id(m) && player_by_id(m).job == kJobMarking) {
      const MatchPlayer& mk = player_by_id(m);
      // These men are already looked after: their marker is in a settled phase, or has a slot duty
      // and stands within 2560 units.
      if (in_list(mk.job_phase, {5, 7, 10}) || (mk.slot_duty > 1 && d2(mk, a.id) < kLoose2)) continue;
    }
    if (a.action_state != kActReceivePass && !is_side_active(a) && threat_class_of(&a) == kDangerous) men.add(a.id);
  }
  // 5.
  std::uint8_t& cover = ms.mark_cover[s.dteam];
  cover = threat_cover_state();
  if (cover == 2) {
    // With everybody covered, the hand-out runs on one turn in four; the other turns leave pairs,
    // pools and swaps untouched. At cover 0 or 1 it runs every time.
    ms.cover_turn = static_cast<std::uint8_t>((ms.cover_turn + 1) % 4);
    if (ms.cover_turn != 0) return;
  }
  // 6.
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& d = outfield(s.dteam, i);
    const std::uint8_t t = marking_target_of(&d);
    // Runs before the pools are built, so a blocked defender or one whose man is no longer a
    // threat lets go even if he gets nobody new.
    if (t != 0 && (marking_blocked(&d) || threat_of(t) == 0)) marking_target(&d) = 0;
  }
  // 7.
  IdList free;
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& d = outfield(s.dteam, i);
    // Defenders more than 6144 from the offside line, or with a slot duty of 2 or more, are not
    // offered here.
    if (marking_blocked(&d) || ta(d.x - line) > 6144.0f || d.slot_duty >= 2) continue;
    const std::uint8_t t = marking_target_of(&d);
    if (t == 0 || !valid_id(t)) {
      free.add(d.id);
      continue;
    }
    const MatchPlayer& tm = player_by_id(t);
    const std::uint8_t zone = player_zone_code(d.id);
    const std::uint8_t reason = marking_reason_of(&d);
    bool stays = (d.job == kJobMarking && in_list(d.job_phase, {5, 7, 8, 9, 10})) || close_deep_marker(d) ||
                 reason == 1 || reason == 4;
    if (!stays && zone == 3) {
      // In zone 3 a defender keeps his man if he is goal side of him, or at most 1280 upfield, and
      // close across the pitch to both man and ball.
      stays = (alert() || (cover >= 2 && d.role <= 9)) && sd * d.x < sd * tm.x + 1280.0f && ta(d.z - tm.z) < 2560.0f &&
              (ta(d.z - bz) < 3072.0f || (same_half_z(d.z, bz) && ta(d.z) < kWideZ));
      stays = stays || (ta(d.x - line) < 1536.0f && ta(d.z) < kCentreZ);
    }
    if (!stays && (zone == 4 || zone == 5))
      stays = sd * d.x < sd * tm.x + 768.0f && (alert() || d.role <= 9) && ta(d.z - tm.z) < 2560.0f;
    // Keeping the pair takes the man off the list. A defender put in the free pool still holds his
    // old target, which earns him the lower cost below.
    if (stays) men.remove(t);
    else free.add(d.id);
  }
  // 8.
  const auto man_key = [&](std::uint8_t id) {
    const MatchPlayer& a = player_by_id(id);
    const float x = sd * a.x > sd * bx ? bx : line;
    // Distance in x weighs four times as much as distance in z. A man moving away from the
    // defended goal adds 16 times his speed, so at speed 20 he drops 320 back in the order.
    std::int64_t k = ti(ref - a.z) + 4 * ti(a.x - x);
    if (sd * a.vx > 0.0f) k += 16 * ti(a.vx);
    return k;
  };
  for (int i = 0; i + 1 < men.n; ++i)
    for (int j = i + 1; j < men.n; ++j)
      if (man_key(men.id[j]) < man_key(men.id[i])) std::swap(men.id[i], men.id[j]);
  // 9.
  const auto plain_key = [&](std::uint8_t id) { return ti(ref - player_by_id(id).z); };
  const auto full_key = [&](std::uint8_t id) {
    const MatchPlayer& d = player_by_id(id);
    return plain_key(id) + (sd * bx < sd * d.x ? 4 * ti(d.x - bx) : 0);
  };
  for (int i = 0; i + 1 < free.n; ++i)
    for (int j = i + 1; j < free.n; ++j)
      if (plain_key(free.id[j]) < full_key(free.id[i])) std::swap(free.id[i], free.id[j]);
  // 10.
  for (int i = 0; i + 1 < free.n; ++i) {
    for (int j = i + 1; j < free.n; ++j) {
      const MatchPlayer& di = player_by_id(free.id[i]);
      const MatchPlayer& dj = player_by_id(free.id[j]);
      // The relation byte widens the reach of the exchange: 0 gives 32 * 16 = 512 units across the
      // pitch, 32 gives 1024. Both players are read again for every j, because a swap changes
      // entry i.
      const std::int32_t w = team_relation_byte(&di, &dj);
      if (ta(di.z - dj.z) > static_cast<float>((w + 32) * 16) || dj.role < 1 || dj.role > 7) continue;
      if ((di.role == 8 && sd * dj.z < sd * di.z) || (di.role == 9 && sd * dj.z > sd * di.z))
        std::swap(free.id[i], free.id[j]);
    }
  }
  // 11. A cost that would fall below zero rules the defender out.
  const bool own_open = open_way_of(s.dside);
  const std::uint8_t cover_now = cover;
  IdList left;
  for (int i = 0; i < men.n; ++i) {
    const MatchPlayer& a = player_by_id(men.id[i]);
    std::int64_t best = 26930;
    std::uint8_t winner = 0;
    for (int f = 0; f < free.n; ++f) {
      const MatchPlayer& d = player_by_id(free.id[f]);
      // With an open lane on the defending side, the defender's present z replaces his target2_z,
      // so what counts is where he is now.
      const float pz = own_open ? d.z : d.target2_z;
      const std::int64_t g = ti(d.x - line);
      // Up to 2048 from the offside line costs nothing; at 3000 the excess of 952 is added.
      std::int64_t q = ti(a.z - (pz + d.z) / 2.0f) + (g >= 2048 ? g - 2048 : 0);
      if (ta(a.z - pz) > 2909.6667f) {
        // Separates far pairs by where they lie. With a.z 6000 and both defender values at 3000, q
        // is 3000 and v = 4364.5 - 9000 + 3000, below zero, so he is out. With a.z 1500 and both
        // at -1500, v is 7364 and he stays in at a high cost.
        const float v = std::trunc(4364.5f - ta(pz + a.z) + static_cast<float>(q));
        if (v < 0.0f) continue;
        q = static_cast<std::int64_t>(v);
      }
      if (marking_target_of(&d) == a.id) {
        // Favours the present marker. For q = 800 he pays 1212 at cover 1, 1112 at cover 2 and
        // 1312 at cover 0, while anyone else pays 2336 and must also pass the distance limits
        // below.
        q = cover_now == 1 ? q * 7 / 8 + 512 : (cover_now == 2 ? q * 3 / 4 + 512 : q + 512);
      } else {
        q += 1536;
        if (ta(a.z - pz) > 4364.5f) continue;
        if (ta(a.z - d.z) > 4096.0f && ta(d.z) < kCentreZ) continue;
        if (ta(a.x - line) > 4096.0f) continue;
        if (ta(a.z) > kWideZ && ta(a.z - bz) > kTouchLineZ) continue;
      }
      if (d.role >= 10) q += 1536;
      // A strict comparison, so on equal cost the defender earlier in free wins; this is where the
      // ordering of that list takes effect.
      if (q < best) best = q, winner = d.id;
    }
    if (winner == 0) {
      left.add(a.id);
      continue;
    }
    MatchPlayer* w = &player_by_id(winner);
    marking_target(w) = a.id;
    marking_reason(w) = 0;
    free.remove(winner);
  }
  // 12.
  for (int f = 0; f < free.n; ++f) {
    MatchPlayer* d = &player_by_id(free.id[f]);
    const std::uint8_t t = marking_target_of(d);
    // marked_by dates from the last find_markers run, so an unchosen defender lets go of a man who
    // already had a marker then.
    if (valid_id(t) && marked_by_of(&player_by_id(t)) != 0) marking_target(d) = 0;
  }
  // 13.
  for (int i = 0; i < left.n; ++i) {
    const std::uint8_t a = left.id[i];
    const MatchPlayer* first = nullptr;
    for (int j = 0; j < kOutfield && !first; ++j)
      if (marking_target_of(&outfield(s.dteam, j)) == a) first = &outfield(s.dteam, j);
    // The man counts as left open when no defender targets him, or when the first one found in
    // slot order is 2048 units or more away.
    if (!first || d2(*first, a) >= kNear2) ms.threat_left_open = 1;
  }
  // 14.
  swap_crossed_markers();
}

// Exchanges the men of two defenders whose paths cross, at most one pair per run. First come pairs
// with roles up to 9, then a role up to 7 dragged out wide paired with a nearby role of 10 or
// more. The reach c shrinks from 4096 to 3072 and 2048 in zones 2 and 3, and zones 4 and 5 allow
// no swap.
void swap_crossed_markers() {
  const Sides s = sides_now();
  // 1.
  float c = 4096.0f;
  switch (player_zone_code(first_outfield(s.dteam))) {
    case 2: c = 3072.0f; break;
    case 3: c = 2048.0f; break;
    case 4:
    case 5: return;
    default: break;
  }
  // 2.
  if (open_way_of(s.aside)) return;
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& d = outfield(s.dteam, i);
    if (!player_is_active(&d) || d.job != kJobMarking) continue;
    // Reason 2 means an earlier swap is still in force. Stopping the whole pass keeps two
    // defenders from swapping back and forth.
    if (d.job_phase == 7 || marking_reason_of(&d) == 2) return;
  }
  const auto swap_pair = [](MatchPlayer* p, MatchPlayer* q) {
    std::swap(marking_target(p), marking_target(q));
    marking_reason(p) = 2;
    marking_reason(q) = 2;
  };
  // 3.
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& p = outfield(s.dteam, i);
    const std::uint8_t pt = marking_target_of(&p);
    if (!player_is_active(&p) || p.role > 9) continue;
    // A defender without a man takes part only in these three jobs; he then receives the other's
    // man and the other is left with none.
    if (pt == 0 && p.job != 36 && p.job != 42 && p.job != 49) continue;
    for (int j = 0; j < kOutfield; ++j) {
      MatchPlayer& q = outfield(s.dteam, j);
      const std::uint8_t qt = marking_target_of(&q);
      if (j == i || !player_is_active(&q) || qt == 0 || qt == pt || q.role > 9) continue;
      // Crossed means the order of the targets contradicts that of target2_z. With target2_z at
      // -1000 for p and 1000 for q, a p.target_z of 1800 and q.z of 1200 put p beyond q, so they
      // exchange.
      const bool cross = p.target2_z < q.target2_z
                             ? (p.target_z > q.z || (p.target_z > q.target_z && p.z > q.z))
                             : (p.target_z < q.z || (p.target_z < q.target_z && p.z < q.z));
      if (cross && ta(p.z - q.z) < c && ta(p.x - q.x) < 1536.0f) {
        swap_pair(&p, &q);
        return;
      }
    }
  }
  // 4.
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& p = outfield(s.dteam, i);
    if (!player_is_active(&p) || marking_target_of(&p) == 0 || p.role > 7) continue;
    // Requires p to be at least 4364.5 across the pitch from his target2_z and outside the box's
    // width.
    if (ta(p.z - p.target2_z) < 4364.5f || ta(p.z) < kWideZ) continue;
    for (int j = 0; j < kOutfield; ++j) {
      MatchPlayer& q = outfield(s.dteam, j);
      if (j == i || !player_is_active(&q) || q.role < 10) continue;
      if (ta(p.z - q.z) < 2.0f * c && ta(p.x - q.x) < 3072.0f) {
        swap_pair(&p, &q);
        return;
      }
    }
  }
}

// A second hand-out, mainly from roles 10 and up, for men the first one did not settle. Unmarked
// dangerous men come first; class 2 men are served when there are none of those and cover is not
// 0. It uses the cover state and open flag that assign_threat_markers left earlier in the cycle.
void assign_open_threat_markers() {
  MarkingState& ms = g_defending.marking;
  // 1.
  if (!in_play_without_keeper_ball()) return;
  const Sides s = sides_now();
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  ms.wide_ref_z = bz < 0.0f ? -kWideZ : kWideZ;
  const auto wide = static_cast<std::int16_t>(ms.wide_ref_z);
  const float line = g_team_positions.lines.offside_x[s.dside];
  const std::uint8_t cover = ms.mark_cover[s.dteam];
  // 2.
  IdList a_list, b_list;
  for (int i = 0; i < kOutfield; ++i) {
    const MatchPlayer& p = outfield(s.ateam, i);
    if (!player_is_active(&p)) continue;
    if (marks_in_phase(marked_by_of(&p), {5, 10}) || p.job == 9 || p.job == 10) continue;
    const float sa = side_sign(p);
    if (threat_class_of(&p) == kDangerous && marked_by_of(&p) == 0) a_list.add(p.id);
    else if (threat_class_of(&p) == 2 && sa * p.x + 768.0f > sa * bx) b_list.add(p.id);
  }
  // 3.
  if (a_list.n != 0 || cover == 0) b_list = IdList{};
  sort_ids_by_z_distance(a_list.id, wide);
  sort_ids_by_z_distance(b_list.id, wide);
  // 4.
  for (int i = 0; i < kOutfield; ++i) {
    MatchPlayer& d = outfield(s.dteam, i);
    const std::uint8_t t = marking_target_of(&d);
    // Done before the pools are filled, so defenders released here can be handed a man in the same
    // run.
    if (player_is_active(&d) && t != 0 && marker_conflict_test(&d, t) != 0) marking_target(&d) = 0;
  }
  // 5.
  if (ms.threat_left_open != 0 && a_list.n != 0) {
    IdList pool;
    // Each attempt widens the net. The strict pool reaches 2048, 3072, 4096, then 5120 from the
    // line and wants one defender to spare; the looser pool reaches 2048, 4096, 6144, then 8192
    // and needs just enough. If all four fall short, the last loose pool is used as it is.
    for (int attempt = 0; attempt < 4; ++attempt) {
      pool = IdList{};
      for (int i = 0; i < kOutfield; ++i) {
        const MatchPlayer& d = outfield(s.dteam, i);
        if (!marking_blocked(&d) && d.role >= 10 && d.role <= 23 &&
            ta(d.x - line) <= static_cast<float>((attempt + 2) * 1024) && open_pool_common(d))
          pool.add(d.id);
      }
      if (pool.n >= a_list.n + 1) break;
      pool = IdList{};
      for (int i = 0; i < kOutfield; ++i) {
        const MatchPlayer& d = outfield(s.dteam, i);
        if (!player_is_active(&d)) continue;
        // Jobs 48 and 53 get past the blocked test in the looser pool, so these players can be
        // called on when others are short.
        if (d.job != 48 && d.job != 53 && marking_blocked(&d)) continue;
        const bool role_fits = (d.role >= 10 && d.role <= 23) || (d.role >= 24 && player_position_line_ex(&d, 1) == 0);
        if (role_fits && ta(d.x - line) <= static_cast<float>((attempt + 1) * 2048) && open_pool_common(d))
          pool.add(d.id);
      }
      if (pool.n >= a_list.n) break;
    }
    sort_ids_by_z_distance(pool.id, wide);
    assign_from_pool(pool, a_list);
  }
  // 6.
  if (cover != 0 && b_list.n != 0) {
    IdList pool;
    for (int i = 0; i < kOutfield; ++i) {
      const MatchPlayer& d = outfield(s.dteam, i);
      if (!marking_blocked(&d) && d.role >= 10 && d.role <= 14 && open_pool_common(d)) pool.add(d.id);
    }
    if (pool.n < b_list.n + 1) {
      pool = IdList{};
      for (int i = 0; i < kOutfield; ++i) {
        const MatchPlayer& d = outfield(s.dteam, i);
        if (marking_blocked(&d) || !open_pool_common(d)) continue;
        const int l = player_position_line_ex(&d, 1);
        const bool fits = (d.role >= 10 && d.role <= 23) || (d.role >= 24 && d.role <= 28 && l < 2) ||
                          (d.role >= 29 && (play_deep_opp_3008(&d) || (l == 0 && !side_tactic_active(&d, 9))));
        if (fits) pool.add(d.id);
      }
    }
    assign_from_pool(pool, b_list);
  }
}

// Outside play the analysis and the record would run once a cycle. With
// them the restart markers stand at their men's marking points, which the
// throw-in's walk to the places does not wait out within its bound (seed 3
// at 60 Hz walked 32 s): until the restart places keep a marker clear of
// the restart, the restart markers read the grades of the last run in play.
void run_marking_cycle() {
  if (!in_play_without_keeper_ball()) return;
  if (slot_runs(kCycle, kThreatSlot)) analyse_threats();
  if (slot_runs(kCycle, kRunnerSlot)) assign_runner_markers();
  // Needed before the later stages: they skip men who already have a marker, and would otherwise
  // judge by links from the previous cycle.
  if (slot_runs(kCycle, kMarkerSlotA)) find_markers();
  if (slot_runs(kCycle, kSlotDutySlot)) assign_slot_markers();
  if (slot_runs(kCycle, kThreatMarkSlot)) assign_threat_markers();
  if (slot_runs(kCycle, kOpenThreatSlot)) assign_open_threat_markers();
  // Picks up defenders who have taken up the marking job since the hand-outs, so the runner stage
  // of the next cycle sees them.
  if (slot_runs(kCycle, kMarkerSlotB)) find_markers();
}
