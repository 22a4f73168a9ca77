// The end-of-period behaviour's (state 46) names for the action words of a
// figure's MatchPlayer record (the same words are the run's parameters in
// the field states): the last action started, the actions chosen while
// walking, the step of the wandering and the frames before the next edge
// check. Not for use outside src/match/scenes.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace end_behaviour_fields {

inline std::int32_t& current_action(MatchPlayer* p) { return p->action_param_a; }
inline std::int32_t& action_count(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& walk_stage(MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t& edge_cooldown(MatchPlayer* p) { return p->action_param_d; }

}  // namespace end_behaviour_fields
