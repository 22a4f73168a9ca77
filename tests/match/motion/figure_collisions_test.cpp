// Collisions between figures: who touches, how far each is pushed, right of
// way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
  b->collision_class = 255;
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

TEST_F(FigureCollisions, TwoMenGoingUpTogetherArePushedApartWithoutRightOfWay) {
  // Two opponents side by side, 100 apart across the run, both running
  // straight on at 5000 in the jump states: neither has right of way, each
  // is pushed J / 2 = 10 along his run turned 0x3800 off it, away from the
  // other. On the ground each then steps back by 10 / (5000 / 256 + 10) of
  // that push and keeps his speed; in the air there is no step back and the
  // speed drops twice by 1 percent.
  struct Case {
    float height;
    std::int32_t speed;
    float apart;
  };
  const float push_across = 10.0f * static_cast<float>(std::sin(0x3800 * 2.0 * M_PI / 65536.0));
  const float back_off = 10.0f / (5000 / 256 + 10);
  for (int fps_kind : {0, 1}) {
    for (const Case k : {Case{0.0f, 5000, 100.0f + 2.0f * push_across * (1.0f - back_off)},
                         Case{-200.0f, (5000 * 99 / 100) * 99 / 100, 100.0f + 2.0f * push_across}}) {
      kvtest::reset_scenario(12345, fps_kind);
      MatchPlayer& a = kvtest::place_scenario_player(
          {.id = 5, .speed = 5000, .motion = 20, .action_state = 36, .sub_state = 4});
      MatchPlayer& b = kvtest::place_scenario_player(
          {.id = 16, .z = 100.0f, .speed = 5000, .motion = 20, .action_state = 37, .sub_state = 4});
      for (MatchPlayer* p : {&a, &b}) {
        p->move_angle = 0;
        p->move_speed = 5000;
        p->y = k.height;
        p->vx = p->vz = 0.0f;
      }
      kvtest::refresh_player_geometry();
      EXPECT_EQ(contact_priority(&a, &b), 0);
      EXPECT_EQ(contact_priority(&b, &a), 0);
      resolve_player_collisions();
      const std::string at = "height " + std::to_string(k.height) + " rate " + std::to_string(fps_kind);
      EXPECT_NEAR(std::fabs(b.z - a.z), k.apart, 1.0f) << at;
      EXPECT_NEAR(a.x, b.x, 0.5f) << at;  // pushed alike
      EXPECT_GT(a.x, 0.0f) << at;         // still carried along the run
      EXPECT_EQ(a.speed, k.speed) << at;
      EXPECT_EQ(b.speed, k.speed) << at;
      EXPECT_EQ(a.move_speed, 5000) << at;
    }
  }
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
