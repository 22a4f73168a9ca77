// The pass receiver, the target point of a pass and the small pass services.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/shared/ball_action_start.h"
#include "match/actions/kick/pass_target.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kPasser = 6;

class PassFixture : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
  // The passer of side 0 on the ball at (x, z), facing +x, a computer player.
  static MatchPlayer& passer_at(float x, float z) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPasser, .x = x, .z = z});
    p.control_kind = 2;
    p.attack_angle = 0;
    kvtest::place_ball_held_path(x + 60.0f, -28.0f, z, 0, 0);
    return p;
  }
  static MatchPlayer& mate_at(std::uint8_t id, float x, float z) {
    return kvtest::place_scenario_player({.id = id, .x = x, .z = z, .action_state = 7});
  }
};

// A team-mate by the ball is not passed to but sent at the ball; of two
// in line the nearer is chosen.
TEST_F(PassFixture, ReceiverChoiceSkipsTheNearMateAndPrefersTheNearerInLine) {
  MatchPlayer& p = passer_at(0.0f, 0.0f);
  MatchPlayer& near = mate_at(7, 300.0f, 0.0f);
  near.job = 8;  // a job that lets him leave it for the ball
  mate_at(8, 3000.0f, 200.0f);
  mate_at(9, 6000.0f, -300.0f);
  kvtest::refresh_player_geometry();
  p.receiver = 0;  // the computer's receiver 0: play toward the goal
  EXPECT_EQ(choose_receiver_by_direction(&p), 8);
  EXPECT_EQ(near.action_state, 27);
  EXPECT_EQ(near.sub_state, 64);
  EXPECT_EQ(pass_fields::pass_direction(&p), p.goal_angle);
  EXPECT_EQ(pass_fields::receiver_bearing(&p), p.goal_angle);
}

// A pad passer who holds the pass button a quarter second looks for the
// farther of two team-mates in line; a short press finds the nearer.
TEST_F(PassFixture, HeldPassButtonPrefersTheFartherMate) {
  struct Case {
    const char* what;
    bool held;
    std::uint8_t receiver;
  };
  const Case cases[] = {{"a short press", false, 8}, {"held a quarter second", true, 9}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = passer_at(0.0f, 0.0f);
    p.control_kind = 0;
    p.facing = 0;
    mate_at(8, 3000.0f, 200.0f);
    mate_at(9, 6000.0f, -300.0f);
    kvtest::refresh_player_geometry();
    pass_fields::move_kind(&p) = 0;
    kick_work_counts(&p)[0] = c.held ? static_cast<std::uint8_t>(g_sim_rate.sim_fps / 4) : 1;
    EXPECT_EQ(choose_receiver_by_direction(&p), c.receiver) << c.what;
  }
}

TEST_F(PassFixture, NoReceiverWhenThePasserMeansNone) {
  struct Case {
    const char* what;
    std::uint8_t control_kind, move_kind, receiver;
  };
  const Case cases[] = {
      {"a computer passer without a receiver", 2, 0, kNoReceiver},
      {"a pad passer repeating his last direction", 0, 8, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = passer_at(0.0f, 0.0f);
    mate_at(8, 3000.0f, 0.0f);
    kvtest::refresh_player_geometry();
    p.control_kind = c.control_kind;
    pass_fields::move_kind(&p) = c.move_kind;
    p.receiver = c.receiver;
    EXPECT_EQ(choose_receiver_by_direction(&p), kNoReceiver) << c.what;
  }
}

// A one-two (kind 2) goes to the receiver's projected point with no lead;
// with no receiver the target is left alone and only the pull flag clears.
TEST_F(PassFixture, TargetOfAOneTwoIsTheReceiversPointAhead) {
  MatchPlayer& p = passer_at(0.0f, 0.0f);
  MatchPlayer& r = mate_at(8, 3000.0f, 500.0f);
  r.vx = 10.0f;
  r.vz = 0.0f;
  kvtest::refresh_player_geometry();
  pass_fields::move_kind(&p) = 2;
  pass_fields::pass_flags(&p) = 0x7;
  p.receiver = kNoReceiver;
  pass_fields::target_x(&p) = 77;
  compute_pass_target(&p);
  EXPECT_EQ(pass_fields::target_x(&p), 77);
  EXPECT_EQ(pass_fields::pass_flags(&p), 0x5);
  p.receiver = 8;
  compute_pass_target(&p);
  EXPECT_GT(pass_fields::target_x(&p), 3000);
  EXPECT_EQ(pass_fields::target_z(&p), 500);
  EXPECT_EQ(pass_fields::lead(&p), 0);
}

// A ball to feet of a receiver straight ahead is led into the space ahead
// of him, toward the goal the passer attacks, as far as the passer's ability
// allows and only while the defender nearest the point cannot get there
// first.
TEST_F(PassFixture, BallToFeetIsLedIntoFreeSpaceAhead) {
  struct Case {
    const char* what;
    bool marker_ahead;
    std::int32_t lead;
  };
  const Case cases[] = {
      {"nobody near: ability 70 rescaled over 30 is 57, at most 57 x 5 + 768", false, 1024},
      {"a defender just ahead of him", true, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = passer_at(0.0f, 0.0f);
    p.facing = 0;
    mate_at(8, 2500.0f, 600.0f);
    if (c.marker_ahead) kvtest::place_scenario_player({.id = 15, .x = 2650.0f, .z = 600.0f, .action_state = 7});
    kvtest::refresh_player_geometry();
    pass_fields::move_kind(&p) = 0;
    p.receiver = 8;
    compute_pass_target(&p);
    EXPECT_EQ(pass_fields::lead(&p), c.lead) << c.what;
    EXPECT_EQ(pass_fields::target_x(&p), 2500 + c.lead) << c.what;
    EXPECT_EQ(pass_fields::target_z(&p), 600) << c.what;
  }
}

// A receiver already starting his run onto the pass (state 5, first frame)
// is led exactly 512 along the way he wants to face, with no spread.
TEST_F(PassFixture, PassIntoSpaceForARunnerIsLedAlongHisRun) {
  MatchPlayer& p = passer_at(0.0f, 0.0f);
  MatchPlayer& r = kvtest::place_scenario_player({.id = 8, .x = 3000.0f, .z = 0.0f, .action_state = 5});
  r.state_bytes[5] = 1;  // his run's first frame
  r.wanted_angle = 0x4000;
  kvtest::refresh_player_geometry();
  pass_fields::move_kind(&p) = 1;
  p.receiver = 8;
  compute_pass_target(&p);
  EXPECT_EQ(pass_fields::lead(&p), 512);
  EXPECT_EQ(pass_fields::target_x(&p), 3000);
  EXPECT_EQ(pass_fields::target_z(&p), -512);
}

// A pass into space to a free receiver ahead is led at least its base lead
// (640 plus an eighth of the distance or more) toward the attacked goal, for
// every seed.
TEST_F(PassFixture, PassIntoSpaceIsNeverLedLessThanItsBase) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    kvtest::reset_scenario(seed);
    MatchPlayer& p = passer_at(-2000.0f, 0.0f);
    p.facing = 0;
    mate_at(8, 1000.0f, 1000.0f);
    kvtest::refresh_player_geometry();
    pass_fields::move_kind(&p) = 1;
    p.receiver = 8;
    compute_pass_target(&p);
    const std::int32_t dist = static_cast<std::int32_t>(std::sqrt(3000.0 * 3000.0 + 1000.0 * 1000.0));
    EXPECT_GE(pass_fields::lead(&p), 640 + dist / 8) << seed;
    EXPECT_GT(pass_fields::target_x(&p), 1000 + 640) << seed;
  }
}

TEST(CrossLeadLimit, NeverBeyondTheLateralGapOr1280) {
  struct Case {
    std::uint16_t a;
    float pz, rz;
    std::uint32_t crossing;  // the ability at bit 7 of word 108
    std::int32_t want;
  };
  const Case cases[] = {
      {0x4000, 0.0f, 3000.0f, 70, 512},     // straight across: the least lead
      {0x0000, 0.0f, 2000.0f, 70, 2000},    // along the line: the lateral gap
      {0x0000, 0.0f, 300.0f, 70, 1280},     // a small gap counts as 1280
      {0x4000, 0.0f, 3000.0f, 99, 1562},    // a fine crosser leads further
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPasser, .z = c.pz});
    MatchPlayer& r = kvtest::place_scenario_player({.id = 9, .z = c.rz});
    kvtest::set_squad_ability(p.team, p.squad_slot, 6, 7, c.crossing);
    EXPECT_EQ(cross_lead_limit(c.a, &p, &r), c.want) << c.a << " " << c.rz << " " << c.crossing;
  }
}

TEST_F(PassFixture, PressureFromTheKeeperInFrontOrALostCollision) {
  struct Case {
    const char* what;
    float keeper_x;
    std::uint8_t contact_mark;
    int want;
  };
  const Case cases[] = {
      {"the keeper in front within 512", 12800.0f, 0, 1},
      {"a lost collision", 5000.0f, 3, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = passer_at(12400.0f, 0.0f);
    kvtest::place_scenario_player({.id = 12, .x = c.keeper_x, .z = 0.0f});
    p.contact_mark = c.contact_mark;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(opponent_pressure_check(&p), c.want) << c.what;
  }
}

}  // namespace
