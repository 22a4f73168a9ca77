/*
 * Turns the ball's speed, climb or fall and its angle to the kicker's run into a clamped incoming
 * share, then uses that share with the base and lift to cap or raise the wanted power.
 */
#include "match/actions/kick/kick_against_ball.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/opponent_queries.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"

namespace {
constexpr std::uint32_t kPressedSq = 0x10000;  // 256 units
constexpr std::int32_t kLeastIncoming = 6144;
constexpr std::int32_t kMostIncoming = 14336;
constexpr std::uint32_t kHeadOnGap = 64;
constexpr int kBalanceWord = 1, kBalanceBit = 0;
}  // namespace

std::int32_t kick_power_against_ball(const MatchPlayer* p, std::int32_t want, std::int32_t lift, std::int32_t base,
                                     std::int32_t extra) {
  const std::int32_t e = extra + 256 * (lift - 16);
  if (dist_sq_to_opposing_active(p) < kPressedSq || p->contact_flag != 0) {
    const auto balance =
        static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), kBalanceWord, kBalanceBit), 50));
    base = base * (balance + 900) / 1000;
  }
  std::int32_t l = (g_ball.m.speed + std::abs(static_cast<std::int32_t>(g_ball.m.vertical_speed)) / 3) * 70 / 100;
  const auto g = static_cast<std::int32_t>(angle_gap(g_ball.m.direction, p->move_angle));
  // The factor grows from 64/64 at gap 0 to 85/64 at gap 63, and the division by 3 truncates
  // first.
  if (g < static_cast<std::int32_t>(kHeadOnGap)) l = ((g + 192) / 3) * l / 64;
  l = std::clamp(l, kLeastIncoming, kMostIncoming);
  const std::int32_t m = (want + std::abs(lift) / 3) * 80 / 100;
  // m serves only the comparisons: a want that passes both bounds comes back unscaled.
  if (m > base + l) return base + l;
  if (m + e < l) return l - e;
  return want;
}
