/*
 * Runs a ladder of tests, the surest causes first, and stops at the first that holds. The keeper
 * and the body contact are tested before the opposing active player is looked up, and he counts
 * only in one of the listed challenge states. Distances and bearings come from the kicker's own
 * tables, indexed by the other player's slot.
 */
#include "match/actions/kick/kick_pressure.h"

#include "match/actions/shared/player_predicates.h"
#include "match/core/abilities.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"

namespace {
constexpr std::uint32_t kKeeperNearSq = 512u * 512u;
constexpr std::uint32_t kInLineGap = 48;
constexpr std::uint32_t kCloseSq = 256u * 256u;
constexpr std::uint32_t kFacingSq = 384u * 384u;
constexpr std::uint32_t kFacingGap = 80;
constexpr std::uint32_t kDuelSq = 768u * 768u;
constexpr std::uint8_t kChallengeStates[] = {12, 13, 53, 55, 68};
constexpr int kBalanceWord = 1, kBalanceBit = 0;

bool in_challenge(const MatchPlayer& o) {
  for (std::uint8_t s : kChallengeStates)
    if (o.action_state == s) return true;
  return false;
}

std::int32_t balance(const MatchPlayer& p) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(p), kBalanceWord, kBalanceBit), 50));
}
}  // namespace

bool kicker_under_pressure(const MatchPlayer* k) {
  const int keeper = player_slot(first_id_of_side((k->side & 1) ^ 1));
  if (k->dist_sq[keeper] < kKeeperNearSq && angle_gap(k->bearings[keeper], k->goal_angle) <= kInLineGap) return true;
  if (k->contact_flag != 0) return true;
  const MatchPlayer* o = opposing_active_player(k);
  if (!o || !in_challenge(*o)) return false;
  const int slot = player_slot(o->id);
  const std::uint32_t d = k->dist_sq[slot];
  if (d < kCloseSq) return true;
  const std::uint16_t to_kicker = static_cast<std::uint16_t>(k->bearings[slot] + kHalfTurn);
  if (d < kFacingSq && angle_gap(o->facing, to_kicker) <= kFacingGap) return true;
  // The only random draw, made last so that the cases above leave the shared stream untouched.
  // Balances of 90 and 60 give a chance value of 10 to stay free.
  if (d < kDuelSq && angle_gap(k->bearings[slot], k->goal_angle) <= kInLineGap)
    return !match_random_chance(balance(*k) - balance(*o) - 20);
  return false;
}
