// The movement-mode choice of the positioning code: how hard a player goes
// to his target point (walk, trot, run, sprint), the near test of the
// shuffle walk, whether a target is far enough off for him to go, and the
// jobs that hold a player to his place.
//
// Until the team tactics decide the pressure of each player, the level comes
// from the distance to the target alone: 4 while the run command is held,
// else 0 (walk) close in, 1 (trot) at middle range and 3 (run) far off. A
// trotting caller goes up to a run a little farther out than a running one
// comes down, so a player on the boundary does not change gait every frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The caller's gait passed as the last argument of pressure_level.
inline constexpr int kPressureCallerTrot = 1;
inline constexpr int kPressureCallerRun = 3;

// 0 walk, 1 or 2 trot, 3 run (the caller picks the run by the gap between
// bearing and watch angle), 4 sprint allowed.
int pressure_level(const MatchPlayer* player, std::uint16_t bearing, std::uint32_t watch_gap,
                   std::uint32_t facing_distance, std::uint32_t dist_sq, std::uint32_t ball_dist_sq, int caller);
// The shuffle walk keeps going while this holds (distances scaled by the
// caller).
bool pressure_test_near(const MatchPlayer* player, std::uint32_t dist_sq, std::uint32_t ball_dist_sq, int flag);
// False for the positioning jobs 8, 24, 25, 36, 42 and 46.
bool player_job_reserved(const MatchPlayer* player);
bool target_far_enough(const MatchPlayer* player, std::uint32_t dist_sq);
