// Private shorthands of the air-shot planner and state (air_shot.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "match/actions/kick/kick_fields.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/core/match_player.h"

namespace air_shot_local {

// Ability (w, b) of packed ability word w, rescaled at base.
inline std::int32_t pct(const MatchPlayer* p, int w, int b, int base) {
  constexpr int kFirstAbilityByte = 84;
  return meeting_fields::pct(p, kFirstAbilityByte + 4 * w, b, base);
}
inline std::int32_t goal_distance(const MatchPlayer* p) {
  return static_cast<std::int32_t>(std::sqrt(static_cast<float>(p->goal_dist_sq)));
}
// The 16-bit difference a - b is at most half a turn (a lies clockwise of b).
inline bool clockwise_of(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint16_t>(a - b) <= 0x8000; }
// The skill percentage byte, a percent chance set at the standing state.
using kick_fields::skill;

}  // namespace air_shot_local
