// The gait that brings a figure to his target in a given number of frames:
// a gait whose reach fits (within one 256-unit band) is kept, a shorter
// way takes the fastest gait that still falls short, a longer one the
// slowest gait that reaches, and beyond a sprint's reach the sprint.
#include <gtest/gtest.h>

#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_functions.h"

namespace {

TEST(ScenePacing, GaitToArriveInKeepsAFittingGaitAndOtherwiseFindsTheNearest) {
  kvtest::reset_match_world(3);
  ASSERT_EQ(g_sim_rate.sim_fps, 60);
  MatchPlayer& p = kvtest::place_player(5, 0.0f, 0.0f);
  PlayerTableEntry e = player_entry(&p);
  // At 60 Hz a gait covers n x speed / 256 in n frames: in 60 frames gait 2
  // 780, gait 3 1140, gait 4 1500, gait 5 1740, gait 6 1920.
  struct Case {
    float distance;
    int asked, gait;
  };
  for (const Case& c : {Case{1150.0f, 3, 3}, Case{1140.0f, 3, 3}, Case{1000.0f, 3, 2}, Case{300.0f, 3, 1},
                        Case{1600.0f, 3, 5}, Case{1700.0f, 3, 5}, Case{3000.0f, 3, 6}, Case{800.0f, 2, 2}}) {
    p.target_x = c.distance;
    p.target_z = 0.0f;
    EXPECT_EQ(gait_to_arrive_in(e, 60, c.asked), c.gait) << c.distance << " asked " << c.asked;
  }
}

}  // namespace
