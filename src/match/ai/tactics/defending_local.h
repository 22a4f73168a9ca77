// The small readings the defending side's cover and back-line jobs share:
// the side's sign, the range of a player id, whether the player's team is
// out of possession, the side's line depth and offside line, and the limit
// their job targets keep. Private to those files; nothing here is state.
#pragma once

#include <cstdint>

#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"

namespace defending_local {

// Targets of the cover and back-line jobs stay inside this.
inline constexpr float kJobTargetLimitX = 12057.0f;

inline float sign_of(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1.0f : -1.0f; }
inline bool valid_id(std::uint8_t id) { return id >= 1 && id <= 22; }
inline bool team_defends(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] != 0; }
inline float line_depth(const MatchPlayer* p) { return g_team_positions.line_depth_x[p->side & 1]; }
inline float own_line(const MatchPlayer* p) { return g_team_positions.lines.offside_x[p->side & 1]; }

}  // namespace defending_local
