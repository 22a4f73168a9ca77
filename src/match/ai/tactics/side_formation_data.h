// A side's formation data in its players: whenever the team's current
// formation changes (set-up, the team settings, the tactic switches) its
// eleven players take their positions' bytes from it.
#pragma once

#include <cstdint>

// With F the team's current formation block, the team's 11 players in id
// order take the run flags, the line byte (defence_mode), the marking duty
// and the duty target (the opponent id of F's marked position: + 12 for a
// player of side 0, + 1 for side 1, 0 for none) of their positions; then F's
// four level bytes become the team's active side settings. Team 0 or 1.
void apply_side_formation_data(int team);

// The tactic switches' choice of formation from the team's four active
// tactic codes (0 off): formation 0, then 2 when a code is 12 and the second
// alternative formation is present, then 1 when a code is 11 and the first
// is present (11 wins over 12); the players' data follows.
void select_tactic_formation(int team, const std::uint8_t codes[4]);
