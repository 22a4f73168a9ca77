// Kick direction and speed searches.
#include <gtest/gtest.h>

#include "match/actions/kick/kick_path_search.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/actions/receive/receiver_moves.h"

namespace {

constexpr std::uint8_t kKicker = 9;  // side 0
constexpr std::uint8_t kOpponentA = 14;
constexpr std::uint8_t kOpponentB = 15;
// The range search answers this value when it finds no speed, so a found speed must lie below it.
constexpr std::int32_t kNoSpeed = 65280;

// Each test starts with a dead ball at the origin and puts the kicker on the same spot, facing 0
// along +x, so an opponent on the x axis blocks direction 0.
class KickPathSearch : public ::testing::Test {
 protected:
  // Looping tests also call this by hand, so that players, abilities and ball state from one case
  // don't leak into the next.
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario();
    kvtest::register_catalogue_base_banks();
    kvtest::place_ball_held_path(0.0f, kBallRestHeight, 0.0f, 0, 0);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // The kicker on the ball, computer-run, kick kind 0, no receiver, with the
  // passing accuracy field given.
  static MatchPlayer& kicker(std::uint32_t accuracy_field) {
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKicker, .x = 0.0f, .z = 0.0f, .facing = 0});
    k.control_kind = 2;
    k.kick_kind = 0;
    k.receiver = kNoPlayer;
    // The ability is written through the team and squad slot of the placed player, so the
    // placement has to come first.
    kvtest::set_squad_ability(k.team, k.squad_slot, 3, 0, accuracy_field);
    return k;
  }
  // The opponent faces back toward the kicker, 0x8000 being half a turn. Callers refresh the
  // player geometry once after the last placement and before they search.
  static void opponent(std::uint8_t id, float x, float z) {
    kvtest::place_scenario_player({.id = id, .x = x, .z = z, .facing = 0x8000});
  }
};

TEST_F(KickPathSearch, NoInterceptorKeepsTheWantedDirection) {
  MatchPlayer& k = kicker(70);
  const std::uint32_t before = match_random_state();
  EXPECT_EQ(kick_direction_search(&k, 0x1234, 1024, 0), 0x1234);
  EXPECT_EQ(match_random_state(), before) << "nobody near: no draw";
}

// Two opponents right in the way block every try; the zig-zag ends on the
// last try, a0 - 768 x tries / 2, so the tries show: 8 for the weakest
// passer, 14 for the best.
TEST_F(KickPathSearch, TriesFollowThePassingAccuracy) {
  struct Case {
    std::uint32_t field;
    std::uint16_t expected;
  };
  // Eight tries give 0 - 3072, which wraps to 0xF400; fourteen give 0 - 5376, which wraps to
  // 0xEB00. The cast makes that 16-bit wrap explicit.
  const Case cases[] = {{30, static_cast<std::uint16_t>(0 - 768 * 4)}, {99, static_cast<std::uint16_t>(0 - 768 * 7)}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& k = kicker(c.field);
    opponent(kOpponentA, 100.0f, 0.0f);
    opponent(kOpponentB, 100.0f, 0.0f);
    kvtest::refresh_player_geometry();
    EXPECT_EQ(kick_direction_search(&k, 0, 1024, 0), c.expected) << "field " << c.field;
    // Both opponents stand on the same spot, so either may come first in side 1's pair.
    const std::uint8_t first = g_team_positions.pressing_pair[1][0];
    EXPECT_TRUE(first == kOpponentA || first == kOpponentB) << "the pair is put back";
  }
}

// Both opponents well off the line: the search ends with a + 1 (a one-step
// search ends so on the first clear opponent).
TEST_F(KickPathSearch, ClearOpponentsGiveOnePastTheWanted) {
  for (int mode : {0, 1}) {
    SetUp();
    MatchPlayer& k = kicker(70);
    // The two stand about 1000 units away, some 42 degrees to either side of direction 0, so
    // neither side is favoured.
    opponent(kOpponentA, 743.0f, 669.0f);
    opponent(kOpponentB, 743.0f, -669.0f);
    kvtest::refresh_player_geometry();
    EXPECT_EQ(kick_direction_search(&k, 0, 1024, mode), 1) << "mode " << mode;
  }
}

TEST_F(KickPathSearch, RangeSearchNeverBelowItsMinimum) {
  MatchPlayer& k = kicker(70);
  // The speeds found below start at the minimum plus 256 (1000 gives 1256). The same offset from
  // 65024 is already 65280, the no-speed answer.
  EXPECT_EQ(search_kick_speed_for_range(&k, 2048, 65024, 0), kNoSpeed) << "no room above the minimum";
  EXPECT_EQ(search_kick_speed_for_range(&k, 20000, 50000, 0), kNoSpeed) << "no kick keeps that pace so far";
  std::int32_t previous = 0;
  for (std::int32_t distance : {1024, 3072, 6144}) {
    const std::int32_t s = search_kick_speed_for_range(&k, distance, 1000, 0);
    // This must stop the test, because the no-speed value would pass both lower-bound checks
    // below.
    ASSERT_LT(s, kNoSpeed) << distance;
    EXPECT_GE(s, 1256);
    EXPECT_EQ((s - 1256) % 2048, 0) << "speeds are tried in 2048 steps";
    EXPECT_GE(s, previous) << "a longer kick never needs less";
    previous = s;
  }
}

// While the simulated ball stays inside the radius the speed rises by 4352;
// the first speed that carries it out is kept, with the target where it is.
TEST_F(KickPathSearch, ReceiverSearchStepsOutOfTheRadius) {
  MatchPlayer& k = kicker(70);
  MatchPlayer& r = kvtest::place_scenario_player({.id = 10, .x = 6000.0f, .z = 0.0f});
  const std::int32_t start = 2048, radius = 3000;
  // The limit of 1 << 30 is too high for the ball's speed to meet, so only leaving the radius can
  // end this search. The speeds tried run 2048, 6400, 10752 and so on.
  const std::int32_t s = search_kick_speed_for_receiver(&k, &r, 0, 0, 65000, 1 << 30, 1, start, radius, 0, 0, 0);
  EXPECT_GT(s, start);
  EXPECT_EQ((s - start) % 4352, 0);
  const float tx = static_cast<float>(g_pass_aim_point.aim_point_x);
  // Ball and receiver both lie on z = 0, so x alone gives the distance. Squaring drops its sign,
  // and the 1.0 allows for rounding.
  EXPECT_GE(tx * tx, static_cast<float>(radius) * radius - 1.0f) << "the target lies outside the radius";
  EXPECT_GT(g_ball.arrival_frames, 0);

  // With a limit of 0 any ball is fast enough, so the start speed comes back unchanged.
  EXPECT_EQ(search_kick_speed_for_receiver(&k, &r, 0, 0, 65000, 0, 1, 9000, radius, 0, 0, 0), 9000)
      << "a ball still as fast as asked stops the search at once";
  // The radius is too large to leave, and the first step, 2048 + 4352 = 6400, already passes the
  // end speed of 4000.
  EXPECT_EQ(search_kick_speed_for_receiver(&k, &r, 0, 0, 4000, 1 << 30, 1, start, 1 << 20, 0, 0, 0), 4000)
      << "a search that runs past the end speed answers the end speed";
}

TEST_F(KickPathSearch, LoftAndContactWindow) {
  MatchPlayer& k = kicker(70);
  struct LoftCase {
    float vertical_speed;
    std::int32_t distance;
    std::int32_t expected;
  };
  const LoftCase lofts[] = {{0.0f, 1000, 2}, {7520.0f, 5000, -20}};
  for (const LoftCase& c : lofts) {
    g_ball.m.vertical_speed = c.vertical_speed;
    EXPECT_EQ(kick_loft_for_distance(&k, c.distance, 384), c.expected) << c.vertical_speed;
  }
  // The loft reads the ball's current vertical speed, so the 7520 left by the last case has to be
  // cleared.
  g_ball.m.vertical_speed = 0.0f;
  const std::int32_t l = kick_loft_for_distance(&k, 20000, 384);
  EXPECT_GE(l, 2);
  EXPECT_LE(l, 28) << "capped by the kick motion";

  struct WindowCase {
    std::uint16_t motion;
    std::int32_t window;
  };
  for (const WindowCase& c : {WindowCase{773, 32}, WindowCase{775, 32}, WindowCase{207, 16}}) {
    // Only the motion id changes between cases, which ties the window to the motion being played.
    motion_player_of(k)->motion_id = c.motion;
    EXPECT_EQ(kick_contact_window(&k), c.window) << c.motion;
  }
}

TEST_F(KickPathSearch, SimulatedPathEndsAndSetsTheCursor) {
  g_ball.m.speed = 0;
  simulate_kick_path(0, 0, 12000, 3000, 0, 0.0f, 0, 0);
  EXPECT_GT(g_ball.sim.x, 0.0f);
  // The path advances in steps and can end a little past 3000, hence the 300 units of slack.
  EXPECT_LE(g_ball.sim.x, 3300.0f) << "ends once the target distance is reached";
  EXPECT_GT(g_ball.arrival_frames, 1);
}

}  // namespace
