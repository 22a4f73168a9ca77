// The movement-mode choice of the positioning code: the gait bands by the
// squared distance to the target, the trot's wider run band, the run
// command, and the jobs that hold a player to his place.
#include <gtest/gtest.h>

#include "match/ai/tactics/pressure_levels.h"
#include "match/core/match_player.h"

namespace {

TEST(PressureLevels, GaitBandsByDistanceAndCaller) {
  struct Case {
    const char* name;
    std::uint32_t s;
    int caller;
    bool run_command;
    int level;
  };
  const Case cases[] = {
      {"at the walk boundary less one", 0x24000 - 1, kPressureCallerRun, false, 0},
      {"at the walk boundary", 0x24000, kPressureCallerRun, false, 1},
      {"runner below his run band", 0x190000 - 1, kPressureCallerRun, false, 1},
      {"runner at his run band", 0x190000, kPressureCallerRun, false, 3},
      {"trotter at the runner's band", 0x190000, kPressureCallerTrot, false, 1},
      {"trotter at his own band", 0x240000, kPressureCallerTrot, false, 3},
      {"run command close in", 0x100, kPressureCallerRun, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer p{};
    if (c.run_command) p.command_bits = 0x800;
    EXPECT_EQ(pressure_level(&p, 0, 0, 0, c.s, 0, c.caller), c.level);
    EXPECT_EQ(pressure_test_near(&p, c.s, 0, 0), c.level == 0);
  }
}

TEST(PressureLevels, JobsThatHoldAPlayerAndFarTargets) {
  for (int job = 0; job < 60; ++job) {
    MatchPlayer p{};
    p.job = static_cast<std::uint8_t>(job);
    const bool free_job = job == 8 || job == 24 || job == 25 || job == 36 || job == 42 || job == 46;
    EXPECT_EQ(player_job_reserved(&p), !free_job) << job;
  }
  MatchPlayer p{};
  EXPECT_FALSE(target_far_enough(&p, 0x3ffff));
  EXPECT_TRUE(target_far_enough(&p, 0x40000));
}

}  // namespace
