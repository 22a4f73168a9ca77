/*
 * Deals out the players around a restart. The taking side gets its box slots, stay-back and cover
 * men and a partner for the taker; the defending side gets two corner men and its markers. The
 * results stay in shared player fields, the free-kick record and the match flow. Marking first
 * fills a MarkingScene, then lists and sorts the attackers, reviews the old marks and gives the
 * attackers still listed their cheapest defenders. place_restart_markers makes a fresh deal and
 * stores the places, while restart_marking_setups repeats roles and marks on a timer and keeps
 * marks that still hold.
 */
#include "match/setpieces/set_piece_roles.h"

#include <algorithm>
#include <cmath>

#include "match/actions/shared/player_geometry.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/man_marking.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/core/match_shorthands.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/setpieces/free_kick_wall.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_fields.h"

namespace {
using match_shorthands::dist_sq_to;
using match_shorthands::side_sign;
using set_piece_fields::assignment;
using set_piece_fields::assignment_of;
using set_piece_fields::box_slot;

constexpr int kSlots = 7;
// A free kick or throw-in less than a tenth of the half into the opponents'
// half gets no roles.
constexpr float kRolesFromX = 1346.5f;
// Left in assign_companion when roles are dealt; a free kick or throw-in too deep for roles puts 0
// there instead.
constexpr std::uint16_t kRolesDealt = 60;
constexpr std::uint8_t kCornerJob = 1;
constexpr std::uint8_t kShortCornerPhase = 2;
// The 6-bit field the scale by build reads (word 9, bit 14).
constexpr int kBuildWord = 9, kBuildBit = 14, kBuildWidth = 6;
// The same for every candidate, so it shifts the scores without changing who wins.
constexpr int kPickBase = 148;

// Zero counts as positive, so a spot exactly on the middle line still falls on one definite side.
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }
bool in_range(std::uint8_t v, int lo, int hi) { return v >= lo && v <= hi; }

bool is_focus(const MatchPlayer& p) {
  return p.id == g_match_flow.restart_taker || p.id == g_match_flow.restart_second;
}

std::int32_t pick_score(const MatchPlayer& p, int line, int line_weight) {
  const auto a = static_cast<std::int32_t>(squad_ability_bits(squad_player_of(p), kBuildWord, kBuildBit, kBuildWidth));
  return a + line_weight * line + kPickBase;
}

// Seven entries, each below seven and none repeated, can only be a permutation of 0 to 6. This
// guards the slot dealing against a record that was never filled.
bool slot_order_valid(const std::uint8_t (&order)[kSlots]) {
  bool seen[kSlots] = {};
  for (std::uint8_t v : order) {
    if (v >= kSlots || seen[v]) return false;
    seen[v] = true;
  }
  return true;
}

// The side that takes the restart (the corner's is the taker's side too).
int taking_side() { return side_of_id(g_match_flow.restart_taker); }
}  // namespace

// Roles are dealt in a fixed order: box players picked by role and ability, then fill-ins up to
// the forward count, then stay-back and cover men from whoever is left. Later steps skip players
// who already hold an assignment, so changing the order changes who gets what. A throw-in only
// counts its forwards and records the one sent.
void assign_set_piece_roles(int shuffle, int kind) {
  if (kind != kRolesFreeKick && kind != kRolesCorner && kind != kRolesThrowIn) return;
  FreeKickRecord& r = g_free_kick;
  // 1.
  if (!slot_order_valid(r.slot_order))
    for (int i = 0; i < kSlots; ++i) r.slot_order[i] = static_cast<std::uint8_t>(i);
  // Only the first five entries change places; those at positions 5 and 6 stay put. The check
  // above has to come first, since swapping keeps a permutation but cannot repair a broken order.
  if (shuffle)
    for (int i = 0; i < 5; ++i) std::swap(r.slot_order[i], r.slot_order[match_random_below(5)]);
  // 2.
  r.assign_companion = kRolesDealt;
  r.assign_count = 0;
  if (!is_player_id(g_match_flow.restart_taker)) return;
  const int side = taking_side();
  const float dir = side_sign(side);
  const int first = first_id_of_side(side) + 1;
  const int last = last_id_of_side(side);
  // 4 (before the depth test, so that a free kick too deep for roles leaves
  // no assignment behind: the word has other uses between restarts).
  if (kind != kRolesThrowIn) {
    for (int id = first; id <= last; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      // At a corner a player in the short-corner phase keeps the assignment he already has, so a
      // repeated deal does not take him out of his part.
      if (kind == kRolesCorner && p.job == kCornerJob && p.job_phase == kShortCornerPhase) continue;
      assignment(p) = set_piece_fields::kNoAssignment;
    }
  }
  // Multiplying by the side's direction makes one test serve both ends: a side attacking toward
  // negative x with the ball at -2000 gets 2000 and passes. Corners skip the test.
  if (kind != kRolesCorner && dir * g_match_flow.restart_x < kRolesFromX) {
    r.assign_companion = 0;
    return;
  }
  const int level = team_attack_level(player_by_id(g_match_flow.restart_taker).team);
  // 3.
  const int forward_count = level == 0 ? 2 : 3;
  // 5.
  std::uint8_t a = 0, b = 0, c = 0;
  std::int32_t best_b = -1, best_c = -1;
  for (int id = first; id <= last; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const int line = player_position_line_ex(&p, 0);
    if (!player_is_active(&p) || is_focus(p) || line == 0) continue;
    if (p.role == 5) {
      if (a == 0) a = p.id;
    } else if ((in_range(p.role, 1, 3) || p.role == 6 || p.role == 7) && (level > 3 || line == 2)) {
      const std::int32_t s = pick_score(p, line, 10);
      if (s > best_b) best_b = s, b = p.id;
    } else if (in_range(p.role, 8, 16)) {
      const std::int32_t s = pick_score(p, line, 20);
      if (s > best_c) best_c = s, c = p.id;
    }
  }
  // The attack level decides how many of the three picks go: none at level 0, a alone at 1 and 2,
  // a and b at 3, all three from 4 up. Id 0 stands for nobody, so a dropped pick needs no further
  // flag.
  if (level == 0) a = 0;
  if (level <= 2) b = 0;
  if (level <= 3) c = 0;
  r.forward_sent[side] = b;
  // 6.
  const bool deals_slots = kind != kRolesThrowIn;
  // The running count picks the next entry of the slot order, so the shuffle decides who goes
  // where. At a throw-in the count still rises but no player field is written.
  auto take_slot = [&](MatchPlayer& p) {
    if (deals_slots) {
      assignment(p) = set_piece_fields::kBoxSlot;
      box_slot(p) = r.slot_order[r.assign_count % kSlots];
    }
    ++r.assign_count;
  };
  for (std::uint8_t id : {a, b, c})
    if (id != 0) take_slot(player_by_id(id));
  // 7.
  for (int id = last; id >= first && r.assign_count < kSlots && r.assign_count < forward_count; --id) {
    MatchPlayer& p = g_match_players.slots[id];
    // The walk runs from the highest id down and fills up to the forward count. At level 1 with a
    // found, the count is already 1, so two more players with roles above 9 are taken; at level 4
    // with all three picks, none are.
    if (p.role <= 9 || !player_is_active(&p) || is_focus(p) || p.id == a || p.id == b || p.id == c) continue;
    // A player who kept his assignment through the clearing at a corner may still hold a box slot;
    // without this he would be given a second one and counted.
    if (deals_slots && assignment_of(p) == set_piece_fields::kBoxSlot) continue;
    take_slot(p);
  }
  if (!deals_slots) return;
  // 8.
  int stay_back = level <= 1 ? 3 : 2;
  int cover = stay_back;
  // The first pass offers the stay-back places to roles up to 7, the second to anyone still
  // unassigned. Once those are full, roles above 7 become cover: at a free kick as many as there
  // were stay-back places, at a corner all the rest from level 2 up. Lower roles left over keep no
  // assignment.
  for (int pass = 0; pass < 2; ++pass) {
    for (int id = first; id <= last; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (assignment_of(p) != set_piece_fields::kNoAssignment || (pass == 0 && p.role > 7)) continue;
      if (stay_back > 0) {
        assignment(p) = set_piece_fields::kStayBack;
        --stay_back;
      } else if (p.role > 7) {
        if (kind == kRolesFreeKick && cover > 0) {
          assignment(p) = set_piece_fields::kCover;
          --cover;
        } else if (kind == kRolesCorner && level >= 2) {
          assignment(p) = set_piece_fields::kCover;
        }
      }
    }
  }
}

// Looks for the taker's partner by role, in the order of a preference list. The list is the outer
// loop, so an earlier role beats a lower id. Nobody suitable leaves kNoPlayer.
void choose_short_corner_player() {
  MatchFlowValues& f = g_match_flow;
  if (mode5_active() && mode5_extra_flag()) {
    f.restart_second = kNoPlayer;
    return;
  }
  // None is kNoPlayer: id 0 is the referee's, and the walks compare ids
  // with the second focus player.
  f.restart_second = kNoPlayer;
  if (!is_player_id(f.restart_taker)) return;
  static constexpr std::uint8_t kList1[21] = {29, 22, 15, 8,  25, 18, 11, 24, 17, 10, 32,
                                              37, 26, 31, 36, 33, 16, 23, 19, 12, 38};
  static constexpr std::uint8_t kList2[21] = {30, 23, 16, 9,  27, 20, 13, 28, 21, 14, 34,
                                              39, 26, 35, 40, 33, 15, 22, 19, 12, 38};
  const int side = taking_side();
  // The corner's flank is judged relative to the attacking direction, so the lists change over
  // with the ends: at z 2500 a side with sign 1 uses kList2, one with sign -1 uses kList1.
  const std::uint8_t* list = sign_of(f.restart_z) == side_sign(side) ? kList2 : kList1;
  const int first = first_id_of_side(side) + 1;
  for (int i = 0; i < 21; ++i) {
    for (int id = first; id <= last_id_of_side(side); ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.id == f.restart_taker || !player_is_active(&p) || p.role != list[i]) continue;
      f.restart_second = p.id;
      return;
    }
  }
}

// Takes two defenders out of marking and gives them fixed places in the corner's quarter. The
// choice must stay the same as in corner_post_defenders, which keeps these men out of the marker
// deal.
void place_corner_post_defenders() {
  if (mode5_active() && !mode5_kind4()) return;
  const MatchFlowValues& f = g_match_flow;
  if (!is_player_id(f.restart_taker)) return;
  const int defending = taking_side() ^ 1;
  const float sx = sign_of(f.restart_x), sz = sign_of(f.restart_z);
  std::uint8_t wide = 0, post = 0;
  for (int id = first_id_of_side(defending) + 1; id <= last_id_of_side(defending); ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (!player_is_active(&p)) continue;
    // The else keeps one man from taking both parts. A role above 14 on the far flank can still
    // become the second man, as can a later one once the wide place is filled.
    if (wide == 0 && p.role > 14 && sign_of(p.z) == sz) wide = p.id;
    else if (post == 0 && p.role > 7) post = p.id;
  }
  if (wide != 0) {
    MatchPlayer& w = player_by_id(wide);
    defending_fields::marking_target(&w) = 0;
    // The signs of the restart spot mirror the place: a corner at negative x and positive z sends
    // him to (-11033, 5416).
    store_place_target(&w, 11033.0f * sx, 5416.0f * sz);
  }
  if (post != 0) {
    MatchPlayer& p = player_by_id(post);
    defending_fields::marking_target(&p) = 0;
    store_place_target(&p, 13369.0f * sx, 835.0f * sz);
    defending_fields::job_hold(&p) = static_cast<std::uint8_t>(scaled_frames(6));
  }
}

namespace {
using defending_fields::marking_target;
using defending_fields::marking_target_of;
using defending_fields::threat_class_of;

// Set on top of an id in a marking target: the defender still has his man but may be given
// another. Ids up to 22 leave this bit free. assign_restart_markers strips it at its end, so 0x89
// goes back to 9 and an unchanged loose mark becomes an ordinary one.
constexpr std::uint8_t kLooseMark = 0x80;
constexpr int kMarkedAttackers = 5;
constexpr std::uint8_t kMustBeMarked = 3;
constexpr std::uint8_t kNoMarkJob = 41;
constexpr std::uint8_t kBusyMarkerJob = 38;
constexpr std::uint8_t kBusyMarkerState = 22;
constexpr float kDeepSpotX = kBoxLineX;
constexpr float kMiddleBandZ = 2344.0f, kWideAttackerZ = 3368.0f, kWideSpotZ = kBoxHalfWidth;

// What one marker deal works from. The r pair is the restart spot, the ball pair the predicted
// ball, so distances to the ball and the restart's flank may differ. free_attacker means that at
// least one attacker of the highest threat class has no marker.
struct MarkingScene {
  int attacking_team = 0;
  std::uint8_t situation = 0;
  float rx = 0.0f, rz = 0.0f;
  float ball_x = 0.0f, ball_z = 0.0f;
  bool free_attacker = false;
  std::uint8_t wide_post = 0, near_post = 0;
};

bool attacker(const MatchPlayer& p, int team) { return (p.team & 1) == team && !is_keeper_id(p.id); }

// Both values are cut to whole units before the subtraction, so 10.9 and 8.2 give 4. The 64-bit
// square keeps differences beyond 46340 from overflowing.
std::int64_t int_sq(float a, float b) {
  const auto d = static_cast<std::int64_t>(static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b));
  return d * d;
}

}  // namespace

// The corner's two post defenders (wide man, post man), as
// place_corner_post_defenders picks them.
void corner_post_defenders(std::uint8_t& wide, std::uint8_t& post) {
  // Picks by the players' present z, so the wide man can change as players cross the middle; the
  // result is worked out anew for each marker deal.
  wide = post = 0;
  if (!is_player_id(g_match_flow.restart_taker)) return;
  const int defending = side_of_id(g_match_flow.restart_taker) ^ 1;
  const float sz = sign_of(g_match_flow.restart_z);
  for (int id = first_id_of_side(defending) + 1; id <= last_id_of_side(defending); ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (!player_is_active(&p)) continue;
    if (wide == 0 && p.role > 14 && sign_of(p.z) == sz) wide = p.id;
    else if (post == 0 && p.role > 7) post = p.id;
  }
}

namespace {
// Decides who needs a marker. At a free kick short of the box line these are the attackers ahead
// of the ball, at a deeper one those beyond that line. A throw-in accepts every non-zero threat
// class; the other situations want the highest class in the attacked half.
bool listed_attacker(const MarkingScene& s, const MatchPlayer& a) {
  if (!player_is_active(&a) || is_ball_owner(&a)) return false;
  const float dir = side_sign(a);
  const std::uint8_t kind = threat_class_of(&a);
  switch (s.situation) {
    case kSituationFreeKick:
      if (a.id == g_match_flow.restart_taker || kind != kMustBeMarked) return false;
      return std::fabs(s.rx) < kDeepSpotX ? dir * a.x > dir * s.rx : dir * a.x > kDeepSpotX;
    case kSituationThrowIn: return a.id != g_match_flow.restart_taker && kind != 0;
    default: return !is_focus(a) && kind == kMustBeMarked && dir * a.x > 0.0f;
  }
}

// Smaller keys are served first. A throw-in goes by distance from the spot; elsewhere depth counts
// double: an attacker 1000 from the middle and 500 off the line scores 2000 and comes before one
// 3000 wide on the line.
std::uint32_t list_key(const MarkingScene& s, const MatchPlayer& a) {
  if (s.situation == kSituationThrowIn) return static_cast<std::uint32_t>(int_sq(a.x, s.rx) + int_sq(a.z, s.rz));
  const float line = team_lines_of_side((a.side & 1) ^ 1).offside_line_x;
  return static_cast<std::uint32_t>(std::fabs(a.z) + 2.0f * std::fabs(a.x - line));
}

// The marker-availability test of the positioning code: a defender who is
// inactive, on the job that holds the ball carrier, or his side's active
// player right at the ball.
bool marker_unavailable(const MarkingScene& s, const MatchPlayer& d) {
  if (!player_is_active(&d) || d.job == kBusyMarkerJob) return true;
  if (g_active_player_pair[d.side & 1].active != d.id) return false;
  return int_sq(d.x, s.ball_x) + int_sq(d.z, s.ball_z) < 1024 * 1024;
}

// A firm mark rules a defender out, a loose one does not. Because a new mark is stored without the
// loose bit, a defender chosen for one attacker drops out for the next.
bool marker_candidate(const MarkingScene& s, const MatchPlayer& d) {
  const std::uint8_t mark = marking_target_of(&d);
  if (mark != 0 && (mark & kLooseMark) == 0) return false;
  if (d.job == kNoMarkJob || d.action_state == kBusyMarkerState || marker_unavailable(s, d)) return false;
  if (is_pad_controlled(&d)) return false;
  if (s.situation == kSituationFreeKick && is_in_set_piece_list(&d)) return false;
  if (s.situation == kSituationCorner && (d.id == s.wide_post || d.id == s.near_post)) return false;
  return true;
}

// The cost of defender d marking attacker a; false when d may not mark him.
bool marking_cost(const MarkingScene& s, const MatchPlayer& d, const MatchPlayer& a, std::uint64_t& cost) {
  const bool throw_in = s.situation == kSituationThrowIn;
  const bool free_kick_open = s.situation == kSituationFreeKick && s.free_attacker;
  const float dir_d = side_sign(d);
  const std::uint8_t kind = threat_class_of(&a);
  const std::uint8_t mark = marking_target_of(&d);
  const bool loose_was_a = mark == (a.id | kLooseMark);
  const bool upfield = dir_d * d.x > dir_d * a.x;
  cost = dist_sq_to(&d, a);
  // A defender upfield of his man pays for the depth twice: 300 upfield and 400 across costs
  // 250000 plus 90000.
  if (!throw_in && upfield) cost += static_cast<std::uint64_t>(int_sq(a.x, d.x));
  auto wide_excluded = [&] {
    if (free_kick_open) return false;
    const bool across = sign_of(a.z) != sign_of(d.z) && std::fabs(a.z) > kWideAttackerZ;
    // With the restart near the middle, these roles are not pulled across to a wide man on the
    // other flank. A free kick with an unmarked dangerous attacker lifts this bar.
    return (std::fabs(s.rz) < kMiddleBandZ && across) || (throw_in && kind <= 1);
  };
  const std::uint8_t role = d.role;
  const int line_d = player_position_line_ex(&d, 0);
  const bool deep_role_ok = in_range(role, 24, 28) && team_attack_level(d.team) < 3 && player_position_line_ex(&a, 1) < 2;
  if (role == 8 || role == 9 || role == 15 || role == 16 || (in_range(role, 24, 28) && !deep_role_ok)) {
    if (wide_excluded()) return false;
  } else if (role == 17 || role == 19 || role == 21 || deep_role_ok) {
    cost += loose_was_a ? static_cast<std::uint64_t>(line_d + 3) * 9u * (1u << 18)
                        : 9ull * (1u << 20) * static_cast<std::uint64_t>(line_d + 1);
  } else if (in_range(role, 29, 40)) {
    if (!free_kick_open) return false;
  } else if (role <= 7 || role > 40) {
    if (!player_has_open_run_to_goal(&a)) {
      // Integer arithmetic, so multiply before dividing: 600 becomes 500, and with the second
      // discount 400. Roles 10 to 14, 18, 20, 22 and 23 match no branch and keep the plain cost.
      cost = cost * 5 / 6;
      const std::uint8_t zone = player_zone_code(a.id);
      if (a.role >= 29 && (zone == 4 || (zone == 3 && std::fabs(s.rz) >= kWideSpotZ))) cost = cost * 4 / 5;
      if (throw_in) {
        const float line = team_lines_of_side(d.side & 1).offside_line_x;
        const bool near_line = std::fabs(a.x - line) <= 4096.0f;
        const bool off_ball = int_sq(a.x, s.ball_x) + int_sq(a.z, s.ball_z) > 5120LL * 5120LL;
        const bool own_half = dir_d * a.x < 0.0f;
        // At a throw-in these roles take a man without an open run only when all four conditions
        // hold; one with an open run skips this test.
        if (!(near_line && off_ball && own_half && kind == 2)) return false;
      }
    }
  }
  // More than 768 upfield of the attacker costs a further 2048 squared. Corners are spared.
  if (s.situation != kSituationCorner && dir_d * d.x > dir_d * a.x + 768.0f) cost += 1u << 22;
  if (loose_was_a) {
    // Overwrites all that was added above, so a defender nearly always wins his own loose man
    // back: 16, or 4 for the low roles, halved near goal. A refusal above still stands, since it
    // has already returned.
    cost = 16;
    if (role <= 7) cost /= 4;
    if (in_own_box(&d) || player_zone_code(a.id) >= 4) cost /= 2;
  } else if (mark != 0) {
    const std::uint8_t zone = player_zone_code(a.id);
    // Taking a defender off another loose man costs more the higher the attacker's zone. Up to
    // zone 1 it is 1024 squared plus 768 squared, which equals 1280 squared.
    cost += (1u << 20) + (zone <= 1 ? 768u * 768u : (zone <= 3 ? 1280u * 1280u : 2048u * 2048u));
  }
  return true;
}
}  // namespace

// Updates the marks in place, so marks from an earlier call matter. The sort and the review of old
// marks must come before the new choices, which serve only attackers still on the list.
void assign_restart_markers(int flag) {
  if (!flag) return;
  MarkingScene s;
  s.attacking_team = g_ball_play.out_of_possession[0] == 0 ? 0 : 1;
  s.situation = get_game_state(1);
  s.ball_x = g_ball.m.x;
  s.ball_z = g_ball.m.z;
  s.rx = s.ball_x;
  s.rz = s.ball_z;
  const std::uint8_t taker = g_match_flow.restart_taker;
  if ((s.situation == kSituationThrowIn || s.situation == kSituationCorner || s.situation == kSituationGoalKick) &&
      is_player_id(taker))
    restart_position(s.rx, s.rz, taker);
  const int predicted = prediction_frame(scaled_frames(8));
  s.ball_x = g_ball.prediction.x[predicted];
  s.ball_z = g_ball.prediction.z[predicted];
  corner_post_defenders(s.wide_post, s.near_post);
  // 1.
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& a = g_match_players.slots[id];
    if (attacker(a, s.attacking_team) && threat_class_of(&a) == kMustBeMarked && a.marked_index == 0)
      s.free_attacker = true;
  }
  // 3, 4.
  std::uint8_t list[10] = {};
  int n = 0;
  bool unmarked_listed = false;
  for (int id = 1; id <= 22 && n < 10; ++id) {
    const MatchPlayer& a = g_match_players.slots[id];
    if (!attacker(a, s.attacking_team) || !listed_attacker(s, a)) continue;
    list[n++] = a.id;
    // Noted before the list is cut to five, so an unmarked attacker who is later cut still makes a
    // free kick drop the old marks.
    if (a.marked_index == 0) unmarked_listed = true;
  }
  // Equal keys keep id order, which makes the cut to five repeatable.
  std::stable_sort(list, list + n, [&](std::uint8_t l, std::uint8_t r) {
    return list_key(s, player_by_id(l)) < list_key(s, player_by_id(r));
  });
  n = std::min(n, kMarkedAttackers);
  // Closes the gap so the urgency order survives. The result tells whether the man was still
  // listed; a second defender on the same man finds him gone.
  auto unlist = [&](std::uint8_t id) {
    const auto at = std::find(list, list + n, id);
    if (at == list + n) return false;
    std::copy(at + 1, list + n, at);
    --n;
    return true;
  };
  // 5.
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& d = g_match_players.slots[id];
    if ((d.team & 1) == s.attacking_team || is_keeper_id(d.id)) continue;
    std::uint8_t& mark = marking_target(&d);
    if (!is_player_id(mark) || mark > kMatchPlayerSlots - 1) {
      mark = 0;
      continue;
    }
    const MatchPlayer& a = player_by_id(mark);
    bool drop = threat_class_of(&a) != kMustBeMarked;
    // An unmarked attacker at a free kick clears all old marks, so the defenders are shared out
    // again from the start.
    if (s.situation == kSituationFreeKick && unmarked_listed) drop = true;
    if (s.situation == kSituationThrowIn && (d.role == 1 || in_range(d.role, 3, 5) || d.role == 7)) drop = true;
    if (drop) {
      mark = 0;
    } else if (!unlist(a.id)) {
      const float dir_d = side_sign(d);
      if (dir_d * d.x >= dir_d * a.x + 1024.0f || std::fabs(d.z - a.z) >= 2048.0f) mark |= kLooseMark;
    }
  }
  // 6.
  for (int i = 0; i < n; ++i) {
    const MatchPlayer& a = player_by_id(list[i]);
    MatchPlayer* best = nullptr;
    std::uint64_t best_cost = 0;
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& d = g_match_players.slots[id];
      if ((d.team & 1) == s.attacking_team || is_keeper_id(d.id) || !marker_candidate(s, d)) continue;
      std::uint64_t cost = 0;
      if (!marking_cost(s, d, a, cost)) continue;
      // Attackers choose in list order, not for the lowest total cost. A tie keeps the lower id,
      // and an attacker with no eligible defender stays unmarked.
      if (!best || cost < best_cost) best = &d, best_cost = cost;
    }
    if (!best) continue;
    marking_target(best) = a.id;
    defending_fields::marking_reason(best) = 0;
  }
  // 7.
  for (int id = 1; id <= 22; ++id) marking_target(&g_match_players.slots[id]) &= static_cast<std::uint8_t>(~kLooseMark);
}

// The offside lines must be found before the deal, whose sort key reads them. Clearing the old
// marks makes this a full new deal, unlike the timed one.
void place_restart_markers() {
  if (g_match_settings.play_mode == kPlayModeDrills) return;
  find_offside_line();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    update_player_ball_geometry(&p, 1);
    marking_target(&p) = 0;
  }
  assign_restart_markers(1);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const std::uint8_t target = marking_target_of(&p);
    if (!is_player_id(target)) continue;
    float x = p.target_x, z = p.target_z;
    mark_player_target(&p, target, x, z);
    store_place_target(&p, x, z);
  }
}

// Expects a call on every frame, since the modulo tests hit single frames, and a non-zero frame
// rate.
void restart_marking_setups() {
  const std::uint8_t s = get_game_state(1);
  if (s != kSituationFreeKick && s != kSituationThrowIn && s != kSituationCorner) return;
  const std::uint32_t fps = g_sim_rate.sim_fps;
  const std::uint32_t frame = g_match_frame.frame_counter;
  // Half a second off the role deals: at 60 frames a second, marks fall on frames 30, 90 and 150,
  // roles on 0 and 240.
  if (frame % fps == fps / 2) assign_restart_markers(1);
  if (s != kSituationCorner && frame % (4 * fps) == 0)
    assign_set_piece_roles(0, s == kSituationThrowIn ? kRolesThrowIn : kRolesFreeKick);
  // Corners are dealt half as often, and with a shuffle, so the box slots change hands every eight
  // seconds.
  if (s == kSituationCorner && frame % (8 * fps) == 0) assign_set_piece_roles(1, kRolesCorner);
}
