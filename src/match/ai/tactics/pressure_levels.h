// The movement-mode choice of the positioning code: how hard a player goes
// to his target point (walk, trot, run, sprint), the near test of the
// shuffle walk, whether a target is far enough off for him to go, and the
// jobs that hold a player to his place.
//
// The gait follows the player's pressure mode (pressure_mode.h): 4 while
// the dash command is held; else 0 (walk) in the tightest mode, or in the
// measured one with the ball far off or wide of him; 1 or 2 (trot) in the
// measured and loose modes, or with a loose ball at his feet; 3 (run) from
// the neutral mode up. A player holding a mark trots only close to it.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The caller's gait passed as the last argument of pressure_level.
inline constexpr int kPressureCallerTrot = 1;
inline constexpr int kPressureCallerRun = 3;

// 0 walk, 1 or 2 trot, 3 run (the caller picks the run by the gap between
// bearing and watch angle), 4 sprint allowed. facing_gap is the angle
// distance from his facing to the bearing of his target, dist_sq the
// squared distance to it; the caller is the trot or the run.
int pressure_level(const MatchPlayer* player, std::uint16_t bearing, std::uint32_t watch_gap,
                   std::uint32_t facing_gap, std::uint32_t dist_sq, std::uint32_t ball_dist_sq, int caller);
// The shuffle walk keeps going while this holds (distances scaled by the
// caller).
bool pressure_test_near(const MatchPlayer* player, std::uint32_t dist_sq, std::uint32_t ball_dist_sq, int flag);
// False for the restart jobs (below 8) and the jobs 8, 24, 25, 36, 42 and 46.
bool player_job_reserved(const MatchPlayer* player);
// A target at least 512 off that he goes for at once: only with a marking
// target, a held mark or a pressure mode above 4.
bool far_target_urgent(const MatchPlayer* player, std::uint32_t dist_sq);
