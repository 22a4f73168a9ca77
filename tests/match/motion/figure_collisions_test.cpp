// Collisions between figures: who touches, how far each is pushed, right of
// way.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/motion/figure_collisions.h"

namespace {

class FigureCollisions : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }

  // Two walkers of the two sides on the x axis, `gap` apart, walking at
  // each other.
  static std::pair<MatchPlayer*, MatchPlayer*> walkers(float gap) {
    MatchPlayer& a = kvtest::place_scenario_player({.id = 5, .facing = 0, .speed = 1000, .motion = 20});
    MatchPlayer& b = kvtest::place_scenario_player({.id = 16, .x = gap, .facing = 0x8000, .speed = 1000, .motion = 20});
    a.move_angle = 0;
    b.move_angle = 0x8000;
    kvtest::refresh_player_geometry();
    return {&a, &b};
  }
};

TEST_F(FigureCollisions, TouchingStartsAt136Units) {
  struct Case {
    float gap;
    bool pushed;
  };
  for (const Case k : {Case{137.0f, false}, Case{136.0f, true}, Case{100.0f, true}}) {
    kvtest::reset_scenario();
    auto [a, b] = walkers(k.gap);
    resolve_player_collisions();
    EXPECT_EQ(a->x != 0.0f || a->z != 0.0f, k.pushed) << k.gap;
    EXPECT_EQ(b->x != k.gap || b->z != 0.0f, k.pushed) << k.gap;
  }
}

TEST_F(FigureCollisions, EvenPairIsPushedTwentyAwayAndFourAlong) {
  // J = (136 - 100) / 2 + 2 = 20 and n = 0: each moves 20 units straight
  // away, then 4 along his run turned an eighth of a turn away from the
  // other figure.
  auto [a, b] = walkers(100.0f);
  resolve_player_collisions();
  const float along = 4.0f * std::sqrt(0.5f);
  EXPECT_NEAR(a->x, -20.0f + along, 1.0f);
  EXPECT_NEAR(b->x, 120.0f - along, 1.0f);
  EXPECT_NEAR(std::fabs(a->z), along, 1.0f);
  EXPECT_NEAR(std::fabs(b->z), along, 1.0f);
}

TEST_F(FigureCollisions, StraightRunnerIsPushedHalfAndSlowed) {
  auto [a, b] = walkers(100.0f);
  // He runs straight on at 5000, facing away from the other's facing.
  a->speed = 5000;
  a->move_speed = 5000;
  a->facing = a->move_angle = 0x8000;
  b->facing = 0;
  resolve_player_collisions();
  EXPECT_NEAR(a->x, -10.0f, 1.0f);
  EXPECT_EQ(a->speed, (5000 * 97 / 100) * 97 / 100);
  EXPECT_EQ(a->move_speed, 5000 * 97 / 100);
}

TEST_F(FigureCollisions, RightOfWayAndPassThrough) {
  MatchPlayer& walker = kvtest::place_scenario_player({.id = 5, .motion = 20, .action_state = 7});
  MatchPlayer& volley = kvtest::place_scenario_player({.id = 16, .x = 100.0f, .motion = 20, .action_state = 13});
  EXPECT_EQ(contact_priority(&walker, &volley), 2);
  EXPECT_EQ(contact_priority(&volley, &walker), 0);
  // A figure that takes no part in collisions is passed through.
  auto [a, b] = walkers(100.0f);
  b->contact_kind = 255;
  resolve_player_collisions();
  EXPECT_EQ(a->x, 0.0f);
  EXPECT_EQ(b->x, 100.0f);
}

TEST_F(FigureCollisions, RightOfWayMovesTheYieldingFigureFurther) {
  auto [a, b] = walkers(100.0f);
  b->action_state = 13;  // a gives way: n = 500
  resolve_player_collisions();
  // a: 30 away and 6 along; b: 10 away and 2 along.
  EXPECT_LT(a->x, -24.0f);
  EXPECT_LT(b->x - 100.0f, 12.0f);
}

TEST_F(FigureCollisions, ContactMarksCountDown) {
  auto [a, b] = walkers(100.0f);
  a->contact_mark = 2;
  b->contact_mark = 0;
  resolve_player_collisions();
  // Equal strength: no new mark, the old one counts down.
  EXPECT_EQ(a->contact_mark, 1);
  EXPECT_EQ(b->contact_mark, 0);
}

}  // namespace
