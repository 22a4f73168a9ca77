// Two men of opposite sides under one dropping ball: the man running to its
// landing point lets the opposing active player beside him play for the same
// ball, so both meet under it rather than one standing off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/actions/kick/kick_reach.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/shared/ball_views.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kRunner = 7;     // side 0
constexpr std::uint8_t kOpponent = 16;  // side 1
constexpr std::uint8_t kOtherOpponent = 18;
constexpr std::int32_t kContactHeight = -419;

// A long ball high above the two men, dropping slowly toward them, nobody
// having touched it for a while; the runner at the centre of the pitch, the
// opponent `beside` from him across the pitch, both at full pace.
void two_men_under_a_dropping_ball(int rate, float beside) {
  kvtest::reset_scenario(11, rate);
  kvtest::place_moving_ball(700.0f, -1400.0f, 150.0f, 0x8000, 1024);
  simulate_ball_frames(prediction_length());
  g_loose_ball.frames_since_touch = 120.0f;
  MatchPlayer& p = kvtest::place_scenario_player({.id = kRunner, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 3000});
  MatchPlayer& o = kvtest::place_scenario_player(
      {.id = kOpponent, .x = 100.0f, .z = beside, .facing = 0x8000 + 0x4000, .speed = 3000});
  kvtest::place_scenario_player({.id = kOtherOpponent, .x = 3000.0f, .z = 3000.0f});
  p.control_kind = 1;
  o.control_kind = 1;
  p.top_speed = o.top_speed = 8142;
  g_active_player_pair[0] = {.active = kRunner, .second = 255};
  g_active_player_pair[1] = {.active = kOpponent, .second = 255};
  kvtest::refresh_player_geometry();
  *player_ball_view(&p) = PlayerBallView{};
  *player_ball_view(&o) = PlayerBallView{};
}

bool fresh(const PlayerBallView& v) { return v.state == 0 && v.stamp == g_match_frame.frame_counter; }

float apart(float x1, float z1, float x2, float z2) { return std::hypot(x1 - x2, z1 - z2); }

// How far a point lies from the ball's predicted flight (0 on one of its
// frames).
float off_flight(float x, float z) {
  float best = 1e9f;
  for (int i = 0; i < prediction_length(); ++i)
    best = std::min(best, apart(x, z, g_ball.prediction.x[i], g_ball.prediction.z[i]));
  return best;
}

// The opponent plays for the ball only while he is within 512 of the man and
// the landing point within 1024; he plays from his own view while it is
// fresh, searches his meeting point when it is not, and the man's landing
// point is put back whole afterwards.
TEST(ContestedLanding, TheOpponentBesideHimPlaysForTheBall) {
  struct Case {
    const char* name;
    float beside;         // the opponent across the pitch from him
    float landing_x;      // the landing point in the cursor, ahead of him
    std::uint8_t active;  // the opposing active player
    bool fresh_view;      // the opponent's view already fresh
    bool plays;
  };
  const Case cases[] = {
      {"opponent 300 away, landing 700 ahead", 300.0f, 700.0f, kOpponent, false, true},
      {"opponent 500 away", 500.0f, 700.0f, kOpponent, false, true},
      {"opponent 530 away", 530.0f, 700.0f, kOpponent, false, false},
      {"landing 1000 ahead", 300.0f, 1000.0f, kOpponent, false, true},
      {"landing 1030 ahead", 300.0f, 1030.0f, kOpponent, false, false},
      {"his own view still fresh", 300.0f, 700.0f, kOpponent, true, true},
      {"no opposing active player", 300.0f, 700.0f, 255, false, false},
      {"the active opponent far off", 300.0f, 700.0f, kOtherOpponent, false, false},
  };
  for (int rate = 0; rate < 2; ++rate) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at rate " << rate);
      two_men_under_a_dropping_ball(rate, c.beside);
      MatchPlayer& p = player_by_id(kRunner);
      MatchPlayer& o = player_by_id(kOpponent);
      g_active_player_pair[1].active = c.active;
      kvtest::refresh_player_geometry();
      PlayerBallView& ov = *player_ball_view(&o);
      if (c.fresh_view) {
        ov.state = 0;
        ov.own_x = 555.0f, ov.own_height = -300.0f, ov.own_z = 55.0f;
        ov.own_frames = 40;
        ov.stamp = g_match_frame.frame_counter;
      }
      const PlayerBallView before = ov;
      g_ball.sim.x = c.landing_x, g_ball.sim.y = -419.0f, g_ball.sim.z = 0.0f;
      g_ball.target_frame = 33;
      g_ball.target_index = 34;
      g_ball.target_height = -420;
      const std::uint32_t draws = match_random_state();

      EXPECT_EQ(opponent_contests_landing(&p, kContactHeight), c.plays);

      EXPECT_EQ(g_ball.sim.x, c.landing_x);
      EXPECT_EQ(g_ball.sim.y, -419.0f);
      EXPECT_EQ(g_ball.sim.z, 0.0f);
      EXPECT_EQ(g_ball.target_frame, 33);
      EXPECT_EQ(g_ball.target_index, 34);
      EXPECT_EQ(g_ball.target_height, -420);
      EXPECT_EQ(match_random_state(), draws) << "playing for the ball draws nothing";
      if (c.plays && !c.fresh_view) {
        EXPECT_TRUE(fresh(ov)) << "he searched his meeting point and keeps it as his view";
        EXPECT_LT(off_flight(ov.own_x, ov.own_z), 1.0f) << "his view is a point of the ball's flight";
      } else {
        EXPECT_EQ(ov, before);
      }
    }
  }
}

// A kicker running to the landing point of a long ball with the opposing
// active player beside him: after his step the opponent has read the same
// flight and plays for the same landing point, while the kicker's own view
// still holds his own meeting point, at both rates.
TEST(ContestedLanding, BothMenOfALongBallPlayForTheSameLandingPoint) {
  for (int rate = 0; rate < 2; ++rate) {
    SCOPED_TRACE(testing::Message() << "rate " << rate);
    two_men_under_a_dropping_ball(rate, 300.0f);
    MatchPlayer& p = player_by_id(kRunner);
    MatchPlayer& o = player_by_id(kOpponent);
    run_to_ball_step(&p, 0.0f, 0.0f, 0, kContactHeight);
    const PlayerBallView& pv = *player_ball_view(&p);
    const PlayerBallView& ov = *player_ball_view(&o);
    ASSERT_TRUE(fresh(pv));
    ASSERT_TRUE(fresh(ov)) << "the opponent beside him stood off the ball";
    EXPECT_LT(apart(pv.own_x, pv.own_z, p.x, p.z), 1024.0f);
    EXPECT_LT(apart(ov.own_x, ov.own_z, pv.own_x, pv.own_z), 256.0f)
        << "kicker's point " << pv.own_x << "," << pv.own_z << " opponent's " << ov.own_x << "," << ov.own_z;
    EXPECT_LT(off_flight(pv.own_x, pv.own_z), 1.0f) << "the kicker keeps his own meeting point on the flight";
  }
}

}  // namespace
