// The pass to the task's target judged with a team-mate's help; may play
// the variant-2 pass and plan a one-two. True when it played.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool pass_to_task_target(MatchPlayer* passer, MatchPlayer* mate, std::uint32_t dist_sq);
