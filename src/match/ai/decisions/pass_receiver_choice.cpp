/*
 * Chooses which team-mate the ball player should pass to in a given direction.
 * collect_pass_candidates fills the shared pass_candidates slots from the passer's list of near
 * team-mates, pick_pass_receiver scores them, and nearer_mate_on_line may swap the pick for a
 * closer man on the same line. choose_pass_receiver_ex runs these in order, and the order matters
 * because the pick reads what the collection left behind. The side's receiver_hint bars one player
 * from the search and is cleared once a pick has been made.
 */
#include "match/ai/decisions/pass_receiver_choice.h"

#include <cmath>

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr int kCandidateSlots = 11;
constexpr std::uint8_t kOnBallState = 2, kRunAtSpeedState = 3;
constexpr std::uint8_t kFullReadiness = 255;
constexpr std::uint8_t kRunFilterKind = 80, kSecondSweepKind = 80, kThirdSweepKind = 50;
constexpr std::uint8_t kAnyPlanCandidate = 10;
// Role kinds of the early picks.
constexpr std::uint8_t kRoleTarget = 11, kRoleDeep = 12, kRoleWide = 13, kRoleZone1 = 1, kRoleZone0 = 0;

std::uint8_t* candidates() { return g_computer_players.pass_candidates; }

// Limits are squared. With the ball owned the reach is 9216; with it loose, 7680 if the passer
// roughly faces it and 6656 if not.
std::uint32_t search_range(const MatchPlayer* p, std::uint8_t k) {
  if (k == kSetPieceSearch) return sq(3328);
  if (g_ball_play.ball_owner != 0) return sq(9216);
  return angle_distance(p->facing, p->ball_angle) < 0x2000 ? sq(7680) : sq(6656);
}

// k is the lowest readiness accepted, except for the set-piece search, which skips that test. A k
// of 255 also skips the three tests nested below it. The sweep number sets how far ahead the
// mate's position is projected.
bool qualifies(const MatchPlayer* p, const MatchPlayer& c, int sweep, std::uint8_t k, std::uint16_t angle,
               std::uint32_t width, float px, float pz, std::uint32_t range) {
  const SideAiState& s = side_ai(p);
  if (!player_is_active(&c) || c.role == 0 || c.id == p->id || c.id == s.receiver_hint) return false;
  const float sign = side_sign(&c);
  // Drops a mate running back toward his own goal while facing more than a quarter turn from the
  // way he wants to go.
  if (k >= kRunFilterKind && sweep == 1 && sign * c.vx < -8.0f && angle_distance(c.facing, c.wanted_angle) > 0x4000)
    return false;
  if (k != kSetPieceSearch) {
    if (k > pass_readiness(&c)) return false;
    if (k != kFullReadiness) {
      if (c.id == g_ball_play.touch_ids[0] && s.attack_plan != kAnyPlanCandidate && g_ball_play.ball_owner == 0)
        return false;
      // A mate running at speed toward the passer is not offered.
      if (c.action_state == kRunAtSpeedState && angle_distance(c.facing, bearing_between(&c, p)) < 0x4000) return false;
      if (play_deep_own_8729(p) && dist_sq_between(p, &c) < sq(2304)) return false;
    }
  }
  // Sweeps 1, 2 and 3 look 2, 4 and 6 steps of velocity ahead: at vx 40, sweep 3 aims 240 further
  // on. Only the direction uses the projected point; the range uses present positions.
  const float ahead = 2.0f * static_cast<float>(sweep);
  const std::uint16_t to = angle_to_point(px, pz, c.x + ahead * c.vx, c.z + ahead * c.vz);
  return angle_distance(to, angle) < width && dist_sq_between(p, &c) < range;
}

bool passes_filter(const MatchPlayer* p, const MatchPlayer& c, int filter) {
  if (filter == 1) return side_sign(p) * c.x >= 8217.0f && trunc_abs(c.z) <= static_cast<std::int32_t>(kBoxHalfWidth);
  if (filter == 2) return dist_sq_between(p, &c) < sq(6400);
  return true;
}

// The kind gives the base score, and space around the mate then adds at most 3. In kinds 1 and 2
// the first test sets the score to 2 and the later ones add to it.
std::int32_t score_of(const MatchPlayer* p, const MatchPlayer& c, int kind) {
  std::int32_t score = 1;
  switch (kind) {
    case 1:
      if (angle_distance(c.goal_angle, c.move_angle) < 0x4000) score = 2;
      if (!nearest_opponent_within(&c, 1024.0f)) score += 1;
      if (lane_is_clear(&c, p->goal_angle, 24, sq(2048))) score += 1;
      break;
    case 2:
      if (lane_is_clear(&c, c.goal_angle, 32, sq(2560))) score = 2;
      if (!nearest_opponent_within(&c, 1024.0f)) score += 1;
      break;
    case 3:
      // Distance counts in whole steps of 512: a mate 3000 away scores 101 - 5 = 96. The space
      // points below can therefore lift him over one up to two steps nearer.
      score = 101 - static_cast<std::int32_t>(std::sqrt(static_cast<float>(dist_sq_between(p, &c)))) / 512;
      break;
    default:
      if (side_ai(p).active_turned_away != 0) {
        const std::int32_t dx = trunc_abs(p->x - c.x);
        if (dx < 4096) score = 2;
        if (dx < 2048) score += 1;
      }
      break;
  }
  if (!nearest_opponent_within(&c, 3072.0f)) score += 1;
  const std::uint8_t space = space_kind(&c);
  if (space == 1) score += 2;
  else if (space >= 2 && space <= 4) score += 1;
  return score;
}

// Rolls that can settle the choice regardless of score. They run in order and stop at the first
// success, so a role value of 30 wins its roll half the time but later rolls may not be drawn at
// all.
bool early_pick(const MatchPlayer* p, const MatchPlayer& c) {
  const std::uint8_t zone = player_zone_code(p->id);
  if (g_computer_players.side[c.team & 1].key_receiver == c.id && match_random_below(4) == 0) return true;
  if (match_random_below(60) < find_set_piece_role(&c, kRoleTarget)) return true;
  if (play_deep_opp_6016(p) && match_random_below(60) < find_set_piece_role(&c, kRoleDeep)) return true;
  if (trunc_abs(p->x) > 7193 && trunc_abs(p->z) > static_cast<std::int32_t>(kBoxHalfWidth) && match_random_below(60) < find_set_piece_role(&c, kRoleWide))
    return true;
  if (zone == 1 && match_random_below(60) < find_set_piece_role(&c, kRoleZone1)) return true;
  return zone >= 1 && zone <= 3 && match_random_below(60) < find_set_piece_role(&c, kRoleZone0);
}

}  // namespace

bool is_team_mate(const MatchPlayer* p, std::uint8_t id) {
  return id != p->id && is_player_id(id) && id <= 22 && side_of_id(id) == side_of_id(p->id);
}

void collect_pass_candidates(MatchPlayer* p, std::uint16_t angle, std::uint8_t k, std::uint32_t width) {
  const std::uint32_t range = search_range(p, k);
  // The slots are cleared first because a slot is written only for a mate who qualifies; an old id
  // would otherwise be scored again.
  for (int i = 0; i < kCandidateSlots; ++i) candidates()[i] = kNoPassReceiver;
  const float px = p->x + 2.0f * p->vx, pz = p->z + 2.0f * p->vz;
  const std::uint8_t* near = p->near_ids[p->side & 1];
  // A further sweep runs only if the one before found nobody. A k of 80 or more gets one sweep, 50
  // to 79 two and below 50 three; the set-piece search gets one.
  for (int sweep = 1; sweep <= 3; ++sweep) {
    if (sweep == 2 && (k >= kSecondSweepKind || k == kSetPieceSearch)) break;
    if (sweep == 3 && k >= kThirdSweepKind) break;
    bool any = false;
    for (int i = 0; i < kCandidateSlots; ++i) {
      const std::uint8_t id = near[i];
      if (!is_player_id(id) || id > 22) continue;
      const MatchPlayer& c = player_by_id(id);
      if (qualifies(p, c, sweep, k, angle, width, px, pz, range)) {
        // The slot keeps the mate's place in the near list, so gaps can remain and the scoring
        // follows that list's order.
        candidates()[i] = id;
        any = true;
      }
    }
    if (any) break;
  }
}

std::uint8_t pick_pass_receiver(MatchPlayer* p, int filter, int score_kind) {
  const bool early = score_kind != 3 && player_zone_code(p->id) < 4;
  std::uint8_t best = kNoPassReceiver;
  std::int32_t best_score = 0;
  for (int i = 0; i < kCandidateSlots; ++i) {
    const std::uint8_t id = candidates()[i];
    if (id == kNoPassReceiver) continue;
    const MatchPlayer& c = player_by_id(id);
    if (!passes_filter(p, c, filter)) continue;
    const std::int32_t score = score_of(p, c, score_kind);
    // Only a higher score replaces the best, so on a tie the earlier slot wins.
    if (best == kNoPassReceiver || score > best_score) {
      best = id;
      best_score = score;
    }
    // Returns this mate at once, even if an earlier one scored higher. Earlier slots roll first
    // and so have the better chance.
    if (early && early_pick(p, c)) return id;
  }
  return best;
}

// Answers 0 for no change: while a one-two is recorded, for a receiver nearer than 1280, or when
// nobody stands on the line. If several do, the highest id is returned, not the nearest man. The
// line is 1024 angle units to either side, under 6 degrees.
std::uint8_t nearer_mate_on_line(const MatchPlayer* p, std::uint8_t receiver) {
  if (side_ai(p).one_two[0][0] != kNoPassReceiver) return 0;
  if (!is_player_id(receiver) || receiver > 22) return 0;
  const MatchPlayer& r = player_by_id(receiver);
  const std::uint32_t r_sq = dist_sq_between(p, &r);
  if (r_sq < sq(1280)) return 0;
  std::uint8_t found = 0;
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int k = 1; k < kPlayersPerSide; ++k) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + k));
    if (!player_is_active(&m) || m.id == p->id || m.id == receiver) continue;
    if (pass_readiness(&m) > 19 && dist_sq_between(p, &m) < r_sq &&
        angle_distance(bearing_between(p, &m), bearing_between(p, &r)) < 1024)
      found = m.id;
  }
  return found;
}

std::uint8_t choose_pass_receiver_ex(MatchPlayer* p, std::uint16_t angle, std::uint8_t k, std::uint32_t width,
                                     int filter, int score_kind) {
  SideAiState& s = side_ai(p);
  // A lock-out with a hint set uses up the hint and answers none; without a hint the search goes
  // on.
  if (s.pass_lockout != 0 && s.receiver_hint != kNoPassReceiver) {
    s.receiver_hint = 0;
    return kNoPassReceiver;
  }
  if (s.designated_player != p->id) return kNoPassReceiver;
  collect_pass_candidates(p, angle, k, width);
  const std::uint8_t pick = pick_pass_receiver(p, filter, score_kind);
  // Must follow the collection, which still reads the hint to leave that player out.
  s.receiver_hint = 0;
  if (pick == kNoPassReceiver) return kNoPassReceiver;
  const std::uint8_t nearer = nearer_mate_on_line(p, pick);
  return nearer != 0 ? nearer : pick;
}

std::uint8_t choose_pass_receiver(MatchPlayer* p, std::uint16_t angle, std::uint8_t k, std::uint32_t width) {
  // The set-piece search scores by nearness among mates within 6400; other searches use no filter
  // and the default score.
  return k == kSetPieceSearch ? choose_pass_receiver_ex(p, angle, k, width, 2, 3)
                              : choose_pass_receiver_ex(p, angle, k, width, 0, 0);
}

// Turns the choice into a pass task, but only when the passer is placed to kick. The lock-out test
// is repeated here so that the hint is used up even if a test below returns first.
bool choose_pass_receiver_near(MatchPlayer* p, std::uint16_t angle, std::uint8_t k, std::uint32_t width) {
  SideAiState& s = side_ai(p);
  if (s.pass_lockout != 0 && s.receiver_hint != kNoPassReceiver) {
    s.receiver_hint = 0;
    return false;
  }
  if (p->action_state == kOnBallState &&
      (angle_distance(p->facing, ai_player_heading(p)) > 4096 || g_ball.m.y < -256.0f))
    return false;
  if (angle_distance(p->facing, p->ball_angle) > 0x4000) return false;
  const std::uint8_t r = choose_pass_receiver(p, angle, k, width);
  if (r == kNoPassReceiver) return false;
  ai_set_pass_task(p, r, 1, k);
  return true;
}
