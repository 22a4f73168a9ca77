// Shoulder duels, the strength contest and the hold from behind.
#include <gtest/gtest.h>

#include "match/actions/contest/shoulder_challenges.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

class ShoulderChallenges : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
  static std::uint16_t motion(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }
  // The player's opponent at a distance along an angle from him.
  static MatchPlayer& opponent_at(const MatchPlayer& p, std::uint16_t angle, std::int32_t distance,
                                  const kvtest::ScenarioPlayer& base) {
    kvtest::ScenarioPlayer s = base;
    s.x = p.x + static_cast<float>(dir_step_x(angle, distance));
    s.z = p.z + static_cast<float>(dir_step_z(angle, distance));
    return kvtest::place_scenario_player(s);
  }
};

// A runner closing on an opponent beside him starts the duel motion his
// bearing to the opponent asks for: leaning in from behind-on, shoulder to
// shoulder further round.
TEST_F(ShoulderChallenges, DuelMotionFollowsTheBearingToTheOpponent) {
  struct Case {
    const char* name;
    std::uint16_t angle;  // of the opponent from the runner, facing 0
    std::uint16_t motion;
  };
  const Case cases[] = {{"just ahead: lean in", 0x0800, 40},
                        {"ahead to the side: 42", 0x3000, 42},
                        {"alongside: 39", 0x4800, 39}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    g_ball_play.out_of_possession[0] = 1;
    place_ball_at_rest(3000.0f, 0.0f);
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 6000, .motion = 17});
    p.move_angle = 0;
    MatchPlayer& q = opponent_at(p, k.angle, 150, {.id = 16, .speed = 5000, .motion = 17});
    q.move_angle = 0;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(shoulder_challenge_step(&p, 0, 6400), 1) << k.name;
    EXPECT_EQ(motion(p), k.motion) << k.name;
    EXPECT_EQ(p.receiver, q.id) << k.name << ": the duel partner";
    EXPECT_EQ(p.move_speed, 6000) << k.name;
  }
}

// No duel while a turn is in progress, with the opponent far off, or out
// of play.
TEST_F(ShoulderChallenges, NoDuelWhenTurningFarOrOutOfPlay) {
  struct Case {
    const char* name;
    std::uint8_t turn_lock;
    std::int32_t distance;
  };
  const Case cases[] = {{"turn in progress", 4, 150}, {"beyond 384 units", 0, 400}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    g_ball_play.out_of_possession[0] = 1;
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 6000, .motion = 17});
    p.locomotion_timer = k.turn_lock;
    opponent_at(p, 0x3400, k.distance, {.id = 16, .speed = 5000, .motion = 17});
    kvtest::refresh_player_geometry();
    EXPECT_EQ(shoulder_challenge_step(&p, 0, 6400), 0) << k.name;
    EXPECT_EQ(motion(p), 17) << k.name;
  }
}

// The weaker of two players loses speed every frame by the contest value;
// the opponent's hold value drains only on every fourth (scaled) frame.
TEST_F(ShoulderChallenges, ContestSlowsTheWeakerAndDrainsTheHoldOnEveryFourthFrame) {
  struct Case {
    const char* name;
    std::uint8_t form, other_sharpness;  // f = (form - other sharpness) / 2
    std::int32_t speed_loss_per_frame;
    int hold_drop_per_drain;
  };
  const Case cases[] = {{"weaker (f = -10)", 10, 30, 10, 1}, {"stronger (f = 10)", 30, 10, 5, 2}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 5000, .motion = 17});
    MatchPlayer& q = opponent_at(p, 0x4000, 150, {.id = 16, .speed = 5000, .motion = 17});
    g_active_player_pair[1].active = q.id;
    p.form_value = k.form;  // nobody touched the ball: his second struggle byte counts
    q.sharpness = k.other_sharpness;
    hold_value(&q) = 50;
    const int every = g_scaled_frames.entry[4];
    ASSERT_GE(every, 2);
    int drains = 0;
    for (int f = 0; f < 2 * every; ++f) {
      g_match_frame.frame_counter = static_cast<std::uint32_t>(f);
      shoulder_contest_tick(&p);
      if (f % every == 0) ++drains;
    }
    EXPECT_EQ(p.speed, 5000 - 2 * every * k.speed_loss_per_frame) << k.name;
    EXPECT_EQ(hold_value(&q), 50 - drains * k.hold_drop_per_drain) << k.name;
    EXPECT_EQ(q.speed, 5000) << k.name;
  }
}

// A duel partner off the ball with hold value left receives no contact;
// once the value is gone, the duel puts him into a contact reaction.
TEST_F(ShoulderChallenges, PartnerOffTheBallGoesDownOnlyWhenHisHoldIsGone) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 5000, .motion = 39});
  MatchPlayer& q = opponent_at(p, 0x4000, 150, {.id = 16, .speed = 5000, .motion = 17, .action_state = 1});
  q.move_angle = 0x8000;  // running the other way: the duel is live
  kvtest::refresh_player_geometry();
  g_active_player_pair[1].active = q.id;
  g_match_frame.frame_counter = 1;  // no drain on this frame
  hold_value(&q) = 20;
  const std::uint32_t draws = match_random_state();
  shoulder_contest_tick(&p);
  EXPECT_EQ(q.action_state, 1);
  EXPECT_EQ(match_random_state(), draws);
  hold_value(&q) = 0;
  shoulder_contest_tick(&p);
  EXPECT_TRUE(q.action_state == 16 || q.action_state == 20) << int(q.action_state);
}

// The ball owner barged off his line stumbles (motion 389, state 16/68).
TEST_F(ShoulderChallenges, OwnerBargedOffHisLineStumbles) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 5000, .motion = 39});
  MatchPlayer& q = opponent_at(p, 0x4000, 150, {.id = 16, .speed = 3000, .motion = 17, .action_state = 1});
  // q runs nearly at the player (within 32), his facing a little further
  // round (more than 32 off: the two do not face each other).
  const std::uint16_t to_p = angle_to_point(q.x, q.z, p.x, p.z);
  q.move_angle = static_cast<std::uint16_t>(to_p + 0x1c00);
  q.facing = static_cast<std::uint16_t>(to_p + 0x2400);
  p.move_angle = 0x8000;
  kvtest::refresh_player_geometry();
  g_active_player_pair[1].active = q.id;
  g_ball_play.ball_owner = q.id;
  shoulder_contest_tick(&p);
  EXPECT_EQ(q.action_state, 16);
  EXPECT_EQ(q.sub_state, 68);
  EXPECT_EQ(motion(q), 389);
}

// The hold from behind: a moving challenger close behind takes hold; one
// standing still, or one too far, does not; a player in a late ground
// motion is ignored.
TEST_F(ShoulderChallenges, ChallengerBehindTakesHoldOnlyWhenMovingAndClose) {
  struct Case {
    const char* name;
    std::int32_t challenger_speed;
    std::int32_t distance;
    std::uint16_t player_motion;
    std::int16_t played;
    bool holds;
  };
  const Case cases[] = {{"moving, close behind", 2000, 100, 17, 0, true},
                        {"standing still", 0, 100, 17, 0, false},
                        {"slow and 300 behind", 2000, 300, 17, 0, false},
                        {"late in motion 837", 2000, 100, 837, 11, false}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    place_ball_at_rest(800.0f, 0.0f);
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 2000, .motion = k.player_motion});
    motion_player_of(p)->played = k.played;
    MatchPlayer& r = opponent_at(p, 0x8000, k.distance, {.id = 16, .speed = k.challenger_speed, .motion = 17});
    r.move_angle = 0;
    kvtest::refresh_player_geometry();
    check_challenge_from_behind(&p);
    if (k.holds) {
      EXPECT_EQ(r.action_state, 12) << k.name;
      EXPECT_EQ(r.sub_state, 80) << k.name;
      EXPECT_EQ(motion(r), 766) << k.name;
      EXPECT_EQ(r.receiver, p.id) << k.name << ": the hold partner";
      EXPECT_EQ(r.action_param_b, 1) << k.name;
    } else {
      EXPECT_EQ(r.action_state, 0) << k.name;
      EXPECT_EQ(motion(r), 17) << k.name;
    }
  }
}

// A held player in motion 111 whose hold value runs out goes into contact,
// the challenger lets go (765, state 12/11) and the player's struggle byte
// and hold value are refilled.
TEST_F(ShoulderChallenges, HoldEndsInContactWhenTheValueRunsOut) {
  place_ball_at_rest(800.0f, 0.0f);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 2000, .motion = 111});
  MatchPlayer& r = opponent_at(p, 0x8000, 100, {.id = 16, .speed = 2000, .motion = 766, .action_state = 12,
                                                 .sub_state = 80});
  motion_player_of(r)->frame = 12.0f;
  kvtest::refresh_player_geometry();
  p.sharpness = 99;
  hold_value(&p) = 3;
  g_match_frame.frame_counter = 0;  // a drain frame
  check_challenge_from_behind(&p);
  EXPECT_EQ(motion(r), 765);
  EXPECT_EQ(r.action_state, 12);
  EXPECT_EQ(r.sub_state, 11);
  EXPECT_TRUE(p.action_state == 16 || p.action_state == 20) << int(p.action_state);
  EXPECT_NE(p.sharpness, 99);
}

}  // namespace
