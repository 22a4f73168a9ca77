// The decision tests' empty pitch: the match world reset from a seed and
// every player parked far off the pitch on his side and team with his squad
// slot. With `idle` each is also an outfield player of role 5 (a keeper of
// role 0), in no action state and not ready for a pass, so a test places
// only the players its scene needs.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"
#include "match/harness/match_harness.h"

namespace kvtest {

inline void park_players_off_pitch(std::uint32_t seed, int fps_kind, bool idle = true) {
  reset_match_world(seed, fps_kind);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = place_player(static_cast<std::uint8_t>(id), 40000.0f, 0.0f);
    p.side = static_cast<std::uint8_t>(side_of_id(p.id));
    p.team = p.side;
    p.squad_slot = static_cast<std::uint8_t>((id - 1) % 11);
    if (!idle) continue;
    p.role = is_keeper_id(p.id) ? 0 : 5;
    p.action_state = kNoActionState;
    p.pass_readiness = 0;
  }
}

}  // namespace kvtest
