// Body moves against an opponent: a defender near his own goal steps into
// the line of an opponent who is about to strike, only against the states
// that strike and only near his goal; the shoulder kinds choose the block
// or the shoulder moves, the others the step, turn and jump moves; a player
// on the ball never starts one.
#include <gtest/gtest.h>

#include <set>

#include "match/actions/contest/blocking.h"
#include "match/actions/contest/body_move.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kDefender = 14;  // side 1, his own goal at +x
constexpr std::uint8_t kStriker = 5;    // side 0

class BodyMove : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The defender at x, facing and running at the striker 600 nearer the
  // halfway line, the ball between them running slowly toward the striker.
  static MatchPlayer& set_up(std::uint32_t seed, float x, std::uint8_t striker_state, std::uint16_t striker_sub,
                             int fps_kind = 0) {
    kvtest::reset_scenario(seed, fps_kind);
    kvtest::place_scenario_player({.id = kStriker, .x = x - 600.0f, .z = 0.0f, .facing = 0,
                                   .action_state = striker_state, .sub_state = striker_sub});
    g_active_player_pair[0] = {.active = kStriker, .second = kNoPlayer};
    g_active_player_pair[1] = {.active = kDefender, .second = kNoPlayer};
    kvtest::place_moving_ball(x - 250.0f, kBallRestHeight, 0.0f, 0x8000, 1024);
    set_ball_state(1);
    g_loose_ball.frames_since_touch = 30.0f;
    MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = x, .z = 0.0f, .facing = 0x8000,
                                                    .speed = 2048, .action_state = 7});
    p.move_angle = 0x8000;
    p.control_kind = 1;
    kvtest::refresh_player_geometry();
    return p;
  }
};

TEST_F(BodyMove, AgainstAStrikerOnlyNearHisOwnGoal) {
  struct Case {
    const char* name;
    float x;
    std::uint8_t state;
    std::uint16_t sub;
    bool starts;
  };
  const Case cases[] = {
      {"diving header near goal", 10000.0f, 33, 0, true},
      {"air shot just jumping", 10000.0f, 34, 1, true},
      {"air shot later", 10000.0f, 34, 2, false},
      {"volley shot early", 10000.0f, 39, 3, true},
      {"volley shot after the kick", 10000.0f, 39, 4, false},
      {"standing opponent", 10000.0f, 0, 0, false},
      {"far from his goal", 6000.0f, 33, 0, false},
  };
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const Case& c : cases) {
      MatchPlayer& p = set_up(7, c.x, c.state, c.sub, rate.fps_kind);
      const bool started = try_start_body_move(&p, 0);
      EXPECT_EQ(started, c.starts) << c.name << " at " << rate.name;
      if (started) {
        EXPECT_EQ(p.action_state, kActChallenge) << c.name;
        EXPECT_GE(p.sub_state, 192) << c.name;
        EXPECT_LE(p.sub_state, 196) << c.name;
        EXPECT_EQ(meeting_fields::challenge_target(&p), kStriker) << c.name;
      } else {
        EXPECT_EQ(p.action_state, 7) << c.name;
      }
    }
  }
}

TEST_F(BodyMove, ShoulderKindsChooseTheBlockOrAShoulderMove) {
  std::set<std::uint16_t> seen_shoulder, seen_step;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    for (int kind : {1, 3}) {
      MatchPlayer& p = set_up(seed, 2000.0f, 0, 0);
      // The striker turned away: the shoulder kinds lean into him.
      player_by_id(kStriker).facing = static_cast<std::uint16_t>(0x8000 + 0x2000 * (seed % 3));
      kvtest::refresh_player_geometry();
      ASSERT_TRUE(try_start_body_move(&p, kind)) << "kind " << kind << " seed " << seed;
      (kind == 3 ? seen_shoulder : seen_step).insert(p.sub_state);
    }
  }
  for (std::uint16_t s : seen_shoulder) EXPECT_TRUE(s == 192 || (s >= 203 && s <= 205)) << s;
  for (std::uint16_t s : seen_step) EXPECT_TRUE(s >= 192 && s <= 196) << s;
  EXPECT_GT(seen_shoulder.size(), 1u);
  EXPECT_GT(seen_step.size(), 1u);
}

// Running onto the ball (kind 2) away from his own goal, a defender whose
// run lies along the ball's line, up to and including gap 32 of it, has no
// body move to make; a run more across the line, or any run near his own
// goal, may make one.
TEST_F(BodyMove, RunningOntoTheBallAlongItsLineMakesNoMove) {
  struct Case {
    const char* name;
    float x;
    std::uint16_t ball_off;  // the ball's direction off the defender's run
    bool starts;
  };
  const Case cases[] = {
      {"along the ball's line", 2000.0f, 0, false},
      {"at gap 32 of the line", 2000.0f, 0x2000, false},
      {"at the far end of gap 32", 2000.0f, 0x20ff, false},
      {"at gap 33 of the line", 2000.0f, 0x2100, true},
      {"along the line near his own goal", 10000.0f, 0, true},
  };
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const Case& c : cases) {
      MatchPlayer& p = set_up(4, c.x, 0, 0, rate.fps_kind);
      kvtest::place_moving_ball(c.x - 250.0f, kBallRestHeight, 0.0f, static_cast<std::uint16_t>(0x8000 + c.ball_off),
                                1024);
      kvtest::refresh_player_geometry();
      const bool started = try_start_body_move(&p, 2);
      EXPECT_EQ(started, c.starts) << c.name << " at " << rate.name;
      EXPECT_EQ(p.action_state, c.starts ? kActChallenge : 7) << c.name << " at " << rate.name;
    }
  }
}

TEST_F(BodyMove, APlayerOnTheBallNeverStartsOne) {
  for (int kind = 0; kind <= 5; ++kind) {
    MatchPlayer& p = set_up(3, 10000.0f, 33, 0);
    g_ball_play.ball_owner = kDefender;
    EXPECT_FALSE(try_start_body_move(&p, kind)) << kind;
    EXPECT_EQ(p.action_state, 7);
  }
}

// A defender facing the opponent who is about to strike the ball toward him
// throws a body move into its line (state 12, the block or a shoulder move
// against that opponent); against an opponent in a plain run he does not.
TEST_F(BodyMove, ABlockOfAKickStartsTheBodyMoveAgainstTheKicker) {
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const std::uint16_t motion : {std::uint16_t{237}, std::uint16_t{0}}) {
      SCOPED_TRACE(testing::Message() << rate.name << ", kicker's motion " << motion);
      kvtest::reset_scenario(5, rate.fps_kind);
      // The kicker deep in his own half, facing up the pitch (+x) with the
      // ball at his feet; the defender 500 in front of him, facing him.
      MatchPlayer& q = kvtest::place_scenario_player(
          {.id = kStriker, .x = -3600.0f, .z = 0.0f, .facing = 0, .motion = motion, .action_state = 0});
      set_motion(motion_player_of(q), motion, 0);
      kvtest::place_moving_ball(-3540.0f, kBallRestHeight, 0.0f, 0, 0);
      g_ball_play.ball_owner = kStriker;
      g_ball_play.touch_ids[0] = kStriker;
      g_ball_play.out_of_possession[1] = 1;
      g_active_player_pair[0] = {.active = kStriker, .second = kNoPlayer};
      g_active_player_pair[1] = {.active = kDefender, .second = kNoPlayer};
      MatchPlayer& p = kvtest::place_scenario_player(
          {.id = kDefender, .x = -3100.0f, .z = 0.0f, .facing = 0x8000, .speed = 1024, .action_state = 7});
      p.move_angle = 0x8000;
      p.control_kind = 1;
      kvtest::refresh_player_geometry();
      // The kicker's side has him as its pressing man, as the match's
      // pressing pairs would.
      set_pressing_pair_near_ball(0, 1);
      const int started = try_block_kick(&p);
      if (motion == 237) {
        EXPECT_NE(started, 0);
        EXPECT_EQ(p.action_state, kActChallenge);
        EXPECT_TRUE(p.sub_state == 192 || (p.sub_state >= 203 && p.sub_state <= 205)) << p.sub_state;
      } else {
        EXPECT_EQ(started, 0);
        EXPECT_EQ(p.action_state, 7);
      }
    }
  }
}

}  // namespace
