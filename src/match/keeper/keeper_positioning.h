// The goalkeeper's positioning questions of his resting state: how far in
// front of his goal he stands, whether he may take an advanced position,
// whether he steps out to collect a ball coming to him and whether a pad
// drives him (which opponent reaches the ball first is a keeper service;
// where he stands is the keeper's choice, keeper_target_point).
#pragma once

#include <cstdint>

struct MatchPlayer;

// 1024..4608: 3/10 of his distance to the ball point (at most 4608), less
// the more his watched direction turns from the line up the pitch; at most
// 1536 for a keeper of slow reflexes. Refreshes both active players' views.
std::int32_t keeper_step_out_distance(MatchPlayer* keeper);
// No danger near his goal: he may stand advanced. flag widens the reach
// from the goal centre (3584 to 4096); v is his distance to his target.
bool keeper_may_stand_advanced(int flag, std::int32_t v, const MatchPlayer* keeper);
// He steps out to collect a loose ball that lands in front of his line or
// a shot he can reach before the opposing active player; hold: he holds his
// spot this frame (his reaction delay).
bool keeper_collect_check(const MatchPlayer* keeper, bool hold);
// A controller row drives the keeper and he does not own the ball.
bool keeper_pad_driven(const MatchPlayer* keeper);

