// Loose-ball contacts, taking the loose ball and challenges for a controlled
// ball, on scenario pitches where only the placed players stand near the
// ball.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/characters/character_model.h"
#include "match/core/ball.h"
#include "match/core/challenge.h"
#include "match/core/loose_ball.h"
#include "match/keeper/contact_reach.h"
#include "match/core/loose_ball_take.h"
#include "match/core/match_random.h"
#include "match/motion/motion_geometry.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

using kvtest::ScenarioPlayer;

float ball_distance_from(const MatchPlayer& p) {
  const float dx = g_ball.m.x - p.x, dz = g_ball.m.z - p.z;
  return std::sqrt(dx * dx + dz * dz);
}

class LooseBall : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    g_loose_ball.frames_since_touch = 100.0f;
  }
};

// Two players able to take a slow ball in the same frame: only the one in the
// lower slot gets it; the keeper holding the ball stops every contact. The
// second row is the same play mirrored to the other side.
TEST_F(LooseBall, OnlyTheLowerSlotGetsTheContact) {
  struct Case {
    std::uint8_t low, high;
    float sign;
  };
  for (const Case c : {Case{3, 5, 1.0f}, Case{14, 16, -1.0f}}) {
    for (const bool keeper_holds : {false, true}) {
      SCOPED_TRACE(testing::Message() << "low " << int(c.low) << " keeper " << keeper_holds);
      SetUp();
      const std::uint16_t facing = c.sign > 0 ? 0 : kHalfTurn;
      kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, facing, 1000);
      kvtest::place_scenario_player(ScenarioPlayer{c.high, -c.sign * 30.0f, 8.0f, facing, 0, 0, 0, 0, 5});
      kvtest::place_scenario_player(ScenarioPlayer{c.low, -c.sign * 30.0f, -8.0f, facing, 0, 0, 0, 0, 5});
      g_ball_play.keeper_ball_flag = keeper_holds ? 1 : 0;
      loose_ball_contacts();
      if (keeper_holds) {
        EXPECT_EQ(g_ball_play.ball_owner, 0);
        EXPECT_EQ(g_ball_play.touch_ids[0], kNoPlayer);
      } else {
        EXPECT_EQ(g_ball_play.ball_owner, c.low);
        EXPECT_EQ(g_ball_play.ball_controller, c.low);
        EXPECT_EQ(g_ball_play.touch_ids[0], c.low);
        EXPECT_EQ(g_ball_play.touch_ids[1], kNoPlayer);
      }
    }
  }
}

TEST_F(LooseBall, ContactKindsWithoutATouchAreNeverTried) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 1000);
  for (const std::uint8_t kind : {0, 9, 100, 254}) {
    kvtest::place_scenario_player(ScenarioPlayer{4, -20.0f, 0.0f, 0, 0, 0, 0, 0, kind});
    loose_ball_contacts();
    EXPECT_EQ(g_ball_play.touch_ids[0], kNoPlayer) << int(kind);
  }
}

// In open play a figure the view has culled is skipped and the next slot
// takes the ball; at a set piece the culled byte is not looked at.
TEST_F(LooseBall, CulledFigureIsSkippedInOpenPlayOnly) {
  for (const std::uint8_t situation : {1, 3}) {
    SetUp();
    set_game_state(1, situation);
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 1000);
    kvtest::place_scenario_player(ScenarioPlayer{5, -30.0f, 8.0f, 0, 0, 0, 0, 0, 5});
    kvtest::place_scenario_player(ScenarioPlayer{3, -30.0f, -8.0f, 0, 0, 0, 0, 0, 5});
    charmodel_create(player_by_id(3).motion_slot)->culled = 1;
    loose_ball_contacts();
    EXPECT_EQ(g_ball_play.ball_owner, situation == 1 ? 5 : 3) << int(situation);
    reset_character_models();
  }
}

// The contact pass runs inside the ball update of every open-play frame.
TEST_F(LooseBall, OpenPlayFramesGiveTheBallToThePlayerOnIt) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 600);
  kvtest::place_scenario_player(ScenarioPlayer{7, -30.0f, 0.0f, 0, 0, 0, 0, 0, 5});
  kvtest::run_scenario_frames(1);
  EXPECT_EQ(g_ball_play.ball_controller, 7);
}

// A trap leaves the ball at least 64 from the player however close it came,
// and the contact lock holds every other contact off for S[3] frames.
TEST_F(LooseBall, TrapLeavesTheBallAtLeast64Away) {
  const std::uint16_t facings[] = {0, 0x4000, kHalfTurn, 0xc000};
  for (const std::uint16_t facing : facings) {
    for (const float d : {20.0f, 35.0f, 50.0f}) {
      SetUp();
      const std::uint16_t toward_player = static_cast<std::uint16_t>(facing + kHalfTurn);
      // A fast ball coming at him, met face on: the trap branch.
      kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, toward_player, 12000);
      MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{
          6, -static_cast<float>(dir_step_x(facing, static_cast<std::int32_t>(d))),
          -static_cast<float>(dir_step_z(facing, static_cast<std::int32_t>(d))), facing, 0, 0, 0, 0, 5});
      ASSERT_TRUE(take_loose_ball(&p, 3136)) << facing << " " << d;
      EXPECT_TRUE(is_trap_motion(&p));
      EXPECT_GE(ball_distance_from(p), 63.5f) << facing << " " << d;
      EXPECT_EQ(g_ball_play.ball_controller, 6);
      EXPECT_EQ(g_ball.contact_lock, scaled_frames(3));
      EXPECT_EQ(g_ball.state, 5);
    }
  }
}

// Above H(464) the ball is never taken; motions 868 and 882 reach on up to
// H(528), where only a contact motion can take it.
TEST_F(LooseBall, BallTooHighIsNeverTaken) {
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{6, -20.0f, 0.0f, 0, 0, 0, 0, 0, 5});
  // The body contact check ran when it read the player's bones.
  constexpr float kUnreadBone = 12345.0f;
  auto contact_checked = [] {
    const bool read = g_contact_scratch.bone_x != kUnreadBone;
    g_contact_scratch.bone_x = kUnreadBone;
    return read;
  };
  kvtest::place_moving_ball(0.0f, -500.0f, 0.0f, kHalfTurn, 3000);
  g_contact_scratch.bone_x = kUnreadBone;
  EXPECT_FALSE(take_loose_ball(&p, 3136));
  EXPECT_FALSE(contact_checked());
  motion_player_of(p)->motion_id = 868;
  take_loose_ball(&p, 3136);
  EXPECT_TRUE(contact_checked());
  kvtest::place_moving_ball(0.0f, -600.0f, 0.0f, kHalfTurn, 3000);
  EXPECT_FALSE(take_loose_ball(&p, 3136));
  EXPECT_FALSE(contact_checked());
}

TEST_F(LooseBall, ReboundLoftStaysWithinItsRange) {
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{6, -40.0f, 0.0f, 0, 6000, 0, 0, 0, 5});
  for (int i = 0; i < 200; ++i) {
    kvtest::place_moving_ball(0.0f, -300.0f, 0.0f, kHalfTurn, 2000 + 150 * i);
    g_ball.m.vertical_speed = static_cast<float>(-20000 + 200 * i);
    const std::int32_t loft = rebound_loft(&p, static_cast<std::uint16_t>(i * 331));
    EXPECT_GE(loft, -64);
    EXPECT_LE(loft, 64);
  }
}

TEST_F(LooseBall, SlowBallMetFaceOnReboundsTowardHisAngle) {
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{6, -40.0f, 0.0f, 0, 0, 0, 0, 0, 5});
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, kHalfTurn, 2000);
  for (int i = 0; i < 50; ++i) {
    const std::uint16_t r = rebound_direction(&p);
    EXPECT_LE(angle_distance(r, p.ball_angle), 4096u);
  }
}

TEST_F(LooseBall, BallBeatsPlayerClampsTheSharedCounter) {
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{6, -40.0f, 0.0f, kHalfTurn, 0, 0, 0, 0, 5});
  g_ball_play.out_of_possession[p.team] = 1;
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, kHalfTurn, 9000);
  g_loose_ball.frames_since_touch = 300.0f;
  ball_beats_player(&p, 0);
  EXPECT_EQ(g_loose_ball.frames_since_touch, 64.0f);
}

TEST_F(LooseBall, BodyHitWithAControllerDoesNothing) {
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{6, -40.0f, 0.0f, kHalfTurn, 0, 0, 0, 0, 5});
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, kHalfTurn, 20000);
  g_ball_play.ball_controller = 15;
  const auto before = kvtest::capture_match();
  EXPECT_FALSE(ball_hits_player(&p, p.ball_angle, 1, 0));
  EXPECT_EQ(kvtest::first_difference(before, kvtest::capture_match()), "");
}

// A relaunched body hit leaves the ball at least 104 from the player, in
// state 11, with backspin between -3072 and -4095.
TEST_F(LooseBall, RelaunchedBodyHitLeavesTheBallClear) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    kvtest::reset_scenario(seed);
    MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{6, -40.0f, 0.0f, kHalfTurn, 3000, 0, 0, 0, 5});
    g_ball_play.out_of_possession[p.team] = 1;
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, kHalfTurn, 20000);
    g_loose_ball.frames_since_touch = 4.0f;
    ASSERT_TRUE(ball_hits_player(&p, p.ball_angle, 1, 0));
    EXPECT_GE(ball_distance_from(p), 103.0f);
    EXPECT_EQ(g_ball.state, 11);
    EXPECT_LE(g_ball.m.spin, -3072);
    EXPECT_GE(g_ball.m.spin, -4095);
  }
}

class Challenge : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

// The poke of a tackle always lies in 4096..28672, whatever the ball speed,
// the challenger's speed and the random draws; the ball is kicked in state 15.
TEST_F(Challenge, PokeStaysWithinItsRange) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (const std::int32_t ball_speed : {0, 3000, 20000, 40000}) {
      for (const std::int32_t speed : {0, 4000, 7000}) {
        kvtest::reset_scenario(seed);
        kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, ball_speed);
        MatchPlayer& owner = kvtest::place_scenario_player(ScenarioPlayer{15, 20.0f, 0.0f, kHalfTurn, 0, 1, 0, 0, 0});
        g_ball_play.ball_controller = owner.id;
        MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{4, -60.0f, 10.0f, 0, speed, 0, 0, 0, 1});
        g_ball_play.touch_ids[0] = seed % 2 ? p.id : owner.id;
        ASSERT_TRUE(challenge_for_ball(&p, 0));
        EXPECT_GE(g_ball.m.speed, kPokeSpeedMin);
        EXPECT_LE(g_ball.m.speed, kPokeSpeedMax);
        EXPECT_EQ(g_ball.state, 15);
      }
    }
  }
}

TEST_F(Challenge, TakeWithNobodyToChallengeMakesTheTakerTheOwner) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 500);
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{8, -30.0f, 0.0f, 0, 0, 0, 0, 0, 5});
  EXPECT_FALSE(challenge_for_ball(&p, 1));
  EXPECT_EQ(g_ball_play.ball_owner, 8);
  EXPECT_EQ(g_ball_play.ball_controller, 8);
}

TEST_F(Challenge, TeamMateWithTheBallIsLeftAlone) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 500);
  kvtest::place_scenario_player(ScenarioPlayer{9, 20.0f, 0.0f, 0, 0, 1, 0, 0, 0});
  g_ball_play.ball_controller = 9;
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{8, -30.0f, 0.0f, 0, 0, 0, 0, 0, 5});
  EXPECT_FALSE(challenge_for_ball(&p, 0));
  EXPECT_EQ(g_ball.m.speed, 500);
  EXPECT_EQ(g_ball_play.ball_controller, 9);
}

TEST_F(Challenge, ControllerOnlyCountsHisTouchRun) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 500);
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{8, -30.0f, 0.0f, 0, 0, 0, 0, 0, 5});
  g_ball_play.ball_controller = 8;
  g_ball_play.touch_run = 2;
  EXPECT_FALSE(challenge_for_ball(&p, 0));
  EXPECT_EQ(g_ball_play.touch_run, 3);
  EXPECT_EQ(g_ball.m.speed, 500);
}

}  // namespace
