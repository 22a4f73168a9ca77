// The pressing pair chosen along a direction.
#include <gtest/gtest.h>

#include <vector>

#include "match/ai/tactics/direction_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

// A sideways run of 232 over the look-ahead from about 256 out on the line
// puts him about 30 (of 256 a turn) off it.
constexpr float kOffLine = 232.0f;

// From (0, 0) along +x with a window of 24: near the point a wide gap still
// counts, far out only the window does, beyond the distance nobody.
TEST(DirectionPairs, NearestTwoInTheLine) {
  struct Placed {
    std::uint8_t id;
    float x, z;
    // Sideways speed: the gap is measured to where he will be.
    float vz = 0.0f;
  };
  struct Case {
    const char* what;
    std::vector<Placed> players;
    std::uint32_t max_dist_sq;
    std::uint8_t first, second;
    std::uint8_t owner = 0;
  };
  const Case cases[] = {
      {"two on the line, nearest first", {{3, 2000, 0}, {4, 1000, 0}}, 4000u * 4000u, 4, 3},
      {"wide but close counts", {{3, 200, 100}, {4, 3000, 0}}, 4000u * 4000u, 3, 4},
      {"wide and far does not", {{3, 2000, 1500}, {4, 3000, 0}}, 4000u * 4000u, 4, kNoPlayer},
      {"beyond the distance", {{3, 5000, 0}}, 4000u * 4000u, kNoPlayer, kNoPlayer},
      {"the man on the ball is left out", {{3, 500, 0}, {4, 900, 0}}, 4000u * 4000u, 4, kNoPlayer, 3},
      // Bound to be 30 off the line where he will be: inside 256 the wide
      // band takes him, at exactly 256 the next band and the window do not.
      {"just inside the near band", {{3, 255, 0, kOffLine}}, 4000u * 4000u, 3, kNoPlayer},
      {"on the near band's edge", {{3, 256, 0, kOffLine}}, 4000u * 4000u, kNoPlayer, kNoPlayer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_scenario();
    for (const Placed& p : c.players) {
      kvtest::place_scenario_player({.id = p.id, .x = p.x, .z = p.z});
      g_match_players.slots[p.id].vz = p.vz / static_cast<float>(g_scaled_frames.entry[4]);
    }
    g_ball_play.ball_owner = c.owner;
    EXPECT_EQ(set_pressing_pair_in_direction(0, 0.0f, 0.0f, 0, 24, c.max_dist_sq), c.first);
    EXPECT_EQ(g_team_positions.pressing_pair[0][0], c.first);
    EXPECT_EQ(g_team_positions.pressing_pair[0][1], c.second);
  }
}

}  // namespace
