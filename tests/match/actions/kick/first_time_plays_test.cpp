// The first-time plays (action states 13, 55 and 68): the choice of the play,
// the ball contact, the follow turn and the entries of the computer players.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/action_states.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kPlayer = 5;     // side 0, attacking +x
constexpr std::uint8_t kMate = 7;
constexpr std::uint8_t kOpponent = 16;  // side 1
constexpr std::int32_t kShotPowerMax = 0x7000;
// A kick of loft L leaves with vertical speed -188 L (upward negative).
constexpr float kVerticalPerLoft = -188.0f;

using kvtest::kRates;
using kvtest::RateCase;

class FirstTimePlays : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static MatchPlayer& player(float x, float z, std::uint16_t facing, std::uint8_t state, std::uint16_t sub,
                             std::int32_t speed = 6000, std::uint16_t motion = 20) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = x, .z = z, .facing = facing, .speed = speed,
                                                    .motion = motion, .action_state = state, .sub_state = sub});
    p.move_angle = facing;
    p.control_kind = 2;
    return p;
  }
  static MatchPlayer& opponent(float x, float z, std::uint16_t facing, std::int32_t speed = 3000) {
    MatchPlayer& o = kvtest::place_scenario_player(
        {.id = kOpponent, .x = x, .z = z, .facing = facing, .speed = speed, .motion = 20, .action_state = 1});
    o.move_angle = facing;
    g_active_player_pair[1].active = kOpponent;
    return o;
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, FirstTimePlays, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

TEST(FirstTimeStates, StatesThirteenFiftyFiveAndSixtyEightHaveTheirHandler) {
  for (std::uint8_t code : {13, 55, 68}) {
    EXPECT_TRUE(action_state_built(code)) << int(code);
    EXPECT_EQ(action_state_entry(code).handler, first_time_play_update) << int(code);
  }
}

// With a team-mate on the ball who is not playing it toward his own goal,
// sub-state 0 hands the player straight back to state 1 without a play and
// without drawing from the random stream.
TEST_P(FirstTimePlays, TeamMatesBallSendsHimBackToTheRun) {
  MatchPlayer& mate = kvtest::place_scenario_player({.id = kMate, .x = 1000.0f, .motion = 20, .action_state = 1});
  kvtest::place_ball_held_path(1000.0f, kBallRestHeight, 0.0f, 0, 0);
  g_ball_play.ball_owner = mate.id;
  g_ball_play.touch_ids[0] = mate.id;
  MatchPlayer& p = player(0.0f, 0.0f, 0, 13, 0);
  kvtest::refresh_player_geometry();
  const std::uint32_t draws = match_random_state();
  first_time_play_update(&p);
  EXPECT_EQ(p.action_state, 1);
  EXPECT_EQ(p.sub_state, 0);
  EXPECT_EQ(match_random_state(), draws);
}

// ... but a ball his own side sends toward his own goal is still played.
TEST_P(FirstTimePlays, BallHeadingForOwnGoalIsDetected) {
  MatchPlayer& p = player(-12000.0f, 0.0f, 0, 13, 0);
  kvtest::place_ball_held_path(-13400.0f, kBallRestHeight, 0.0f, 0x8000, 4000);
  EXPECT_TRUE(ball_heading_for_own_goal(&p));
  kvtest::place_ball_held_path(-13400.0f, kBallRestHeight, 6000.0f, 0x8000, 4000);
  EXPECT_FALSE(ball_heading_for_own_goal(&p)) << "wide of the penalty area";
  kvtest::place_ball_held_path(-13000.0f, kBallRestHeight, 0.0f, 0x8000, 4000);
  EXPECT_FALSE(ball_heading_for_own_goal(&p)) << "short of the line";
}

// A plan whose look-ahead point and the ball's point now both lie more than
// 80 off his facing, with an opponent on the ball, gives no play; the
// handler then sends him to run for the ball (state 27, no entry request).
TEST_P(FirstTimePlays, NoPlayWhenTheBallIsBehindHimAndAnOpponentHasIt) {
  MatchPlayer& o = opponent(-1000.0f, 0.0f, 0);
  kvtest::place_ball_held_path(-900.0f, kBallRestHeight, 0.0f, 0, 0);
  g_ball_play.ball_owner = o.id;
  g_ball_play.touch_ids[0] = o.id;
  MatchPlayer& p = player(0.0f, 0.0f, 0, 13, 0);
  kvtest::refresh_player_geometry();
  FirstTimePlan plan;
  EXPECT_EQ(plan_first_time_play(&p, &o, &plan), 0);
  EXPECT_EQ(plan.plan_switched, 1);
  EXPECT_EQ(choose_first_time_play(&p), 0);
  first_time_play_update(&p);
  EXPECT_EQ(p.action_state, 27);
  EXPECT_EQ(p.work_byte_d, 255);
  EXPECT_EQ(p.receiver, kOpponent) << "the play was aimed at the holder";
}

// The poke challenge needs the opponent to face away from the player.
TEST_P(FirstTimePlays, PokeOnlyAtAnOpponentFacingAway) {
  struct Case {
    const char* name;
    std::uint16_t opponent_facing;
    int started;
  };
  const Case cases[] = {{"facing away", 0x0000, 1}, {"facing him", 0x8000, 0}, {"side on", 0x4000, 0}};
  for (const Case& k : cases) {
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    MatchPlayer& o = opponent(300.0f, 0.0f, k.opponent_facing);
    kvtest::place_ball_held_path(360.0f, kBallRestHeight, 0.0f, 0, 0);
    MatchPlayer& p = player(0.0f, 0.0f, 0, 13, 0);
    kvtest::refresh_player_geometry();
    EXPECT_EQ(try_poke_challenge(&p, &o), k.started) << k.name;
    if (k.started) {
      EXPECT_EQ(p.sub_state, 20) << k.name;
      EXPECT_EQ(motion_player_of(p)->motion_id, 725) << k.name;
      EXPECT_EQ(p.receiver, kOpponent) << k.name;
      EXPECT_LE(p.move_speed, p.top_speed * 95 / 100 > 6000 - 2048 ? p.top_speed * 95 / 100 : 6000 - 2048) << k.name;
      EXPECT_GE(p.move_speed, 6000 - 2048) << k.name;
    }
  }
}

// A contact while the keeper holds the ball does nothing at all.
TEST_P(FirstTimePlays, ContactWhileTheKeeperHoldsTheBallDoesNothing) {
  MatchPlayer& p = player(0.0f, 0.0f, 0, 13, 8, 6000, 774);
  kvtest::place_ball_held_path(40.0f, kBallRestHeight, 0.0f, 0, 2000);
  g_ball_play.keeper_ball_flag = 1;
  p.action_flags = 1;
  p.action_param_b = 1;
  const MatchBall ball = g_ball;
  const std::uint32_t draws = match_random_state();
  first_time_contact(&p, 0);
  EXPECT_TRUE(g_ball == ball);
  EXPECT_EQ(p.action_flags, 1);
  EXPECT_EQ(match_random_state(), draws);
}

// A strike near goal on a free ball is a shot whose power before the loft
// deduction lies between the ball's own speed + 2048 and 0x7000: a ball
// arriving at 0x7000 leaves at exactly 0x7000 less the loft's share.
TEST_P(FirstTimePlays, FirstTimeShotPowerStaysInRange) {
  struct Case {
    const char* name;
    std::int32_t ball_speed;
  };
  const Case cases[] = {{"fast ball: capped", kShotPowerMax}, {"slow ball", 0}};
  for (const Case& k : cases) {
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    MatchPlayer& p = player(10000.0f, 0.0f, 0, 13, 8, 6000, 774);
    // Past the key frame the closing-in wait does not hold the touch.
    motion_player_of(p)->frame = 60.0f;
    motion_contact_point(&p, 774, 60, p.facing, motion_player_of(p)->mirror);
    kvtest::place_ball_held_path(g_bone_world_position.x, g_bone_world_position.y, g_bone_world_position.z, 0x8000,
                                 k.ball_speed);
    g_loose_ball.frames_since_touch = 100.0f;
    g_ball_play.touch_ids[0] = kOpponent;
    p.action_flags = 1;
    p.action_param_b = 1;
    kvtest::refresh_player_geometry();
    first_time_contact(&p, 0);
    EXPECT_EQ(g_ball.state, 4) << k.name;
    EXPECT_EQ(p.action_flags, 0) << k.name;
    const std::int32_t loft = static_cast<std::int32_t>(std::lround(g_ball.m.vertical_speed / kVerticalPerLoft));
    const std::int32_t before_loft = g_ball.m.speed + 188 * loft;
    EXPECT_LE(before_loft, kShotPowerMax) << k.name;
    EXPECT_GE(before_loft, k.ball_speed == kShotPowerMax ? kShotPowerMax : 0x2C00) << k.name;
    EXPECT_EQ(g_ball_play.touch_ids[0], kPlayer) << k.name;
  }
}

// The follow turn is never chosen while a keeper has the ball.
TEST_P(FirstTimePlays, FollowTurnNeverWhileTheKeeperHasTheBall) {
  MatchPlayer& p = player(0.0f, 0.0f, 0, 13, 12, 6000, 733);
  kvtest::place_ball_held_path(-3000.0f, kBallRestHeight, 0.0f, 0x8000, 3000);
  kvtest::refresh_player_geometry();
  g_ball_play.ball_controller = kKeeperIdSide1;
  EXPECT_EQ(follow_ball_turn(&p), 0);
  EXPECT_EQ(p.sub_state, 12);
}

TEST_P(FirstTimePlays, TeamMateInStateThirteenAndLowBallPlayable) {
  MatchPlayer& p = player(0.0f, 0.0f, 0, 1, 0);
  EXPECT_FALSE(teammate_in_state_13(&p));
  kvtest::place_scenario_player({.id = kOpponent, .motion = 20, .action_state = 13});
  EXPECT_FALSE(teammate_in_state_13(&p)) << "an opponent does not count";
  kvtest::place_scenario_player({.id = kMate, .motion = 20, .action_state = 13});
  EXPECT_TRUE(teammate_in_state_13(&p));

  struct Case {
    const char* name;
    float y;
    std::uint32_t dist_sq;
    bool playable;
  };
  const Case cases[] = {{"low and near", kBallRestHeight, 0x400000u, true},
                        {"just too far", kBallRestHeight, 0x400001u, false},
                        {"too high", -600.0f, 0x1000u, false}};
  for (const Case& k : cases) {
    kvtest::place_ball_held_path(500.0f, k.y, 0.0f, 0, 0);
    EXPECT_EQ(low_ball_playable(&p, k.dist_sq), k.playable) << k.name;
  }
}

// At difficulty levels 0 and 1 only a player already in action state 65 may
// choose an interception run; the refusal draws nothing.
TEST_P(FirstTimePlays, NoInterceptionRunAtLevelsZeroAndOneOutsideStateSixtyFive) {
  for (int level : {0, 1}) {
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    g_computer_players.skill_setting = static_cast<std::uint8_t>(level);
    opponent(1200.0f, 300.0f, 0x8000, 5000);
    kvtest::place_moving_ball(1500.0f, kBallRestHeight, 800.0f, 0xC000, 5000);
    MatchPlayer& p = player(0.0f, 0.0f, 0x0800, 1, 0, 7000);
    kvtest::refresh_player_geometry();
    const std::uint32_t draws = match_random_state();
    EXPECT_FALSE(choose_intercept_run(&p)) << "level " << level;
    EXPECT_EQ(p.action_state, 1) << "level " << level;
    EXPECT_EQ(match_random_state(), draws) << "level " << level;
  }
}

// The running volley is never entered within 16 frames of a touch, by the
// last toucher, or with a ball owner.
TEST_P(FirstTimePlays, RunningVolleyRefusals) {
  struct Case {
    const char* name;
    float frames_since_touch;
    std::uint8_t last_toucher;
    std::uint8_t owner;
  };
  const Case cases[] = {{"just touched", 16.0f, kOpponent, 0},
                        {"his own touch", 60.0f, kPlayer, 0},
                        {"an owner", 60.0f, kOpponent, kOpponent}};
  for (const Case& k : cases) {
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    opponent(12000.0f, 3000.0f, 0x8000);
    kvtest::place_moving_ball(9000.0f, -300.0f, 2000.0f, 0x8000, 6000);
    MatchPlayer& p = player(8000.0f, 1000.0f, 0x0000, 1, 0, 7000);
    g_loose_ball.frames_since_touch = k.frames_since_touch;
    g_ball_play.touch_ids[0] = k.last_toucher;
    g_ball_play.ball_owner = k.owner;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(try_running_volley_entry(&p, 0, 1), 0) << k.name;
    EXPECT_EQ(p.action_state, 1) << k.name;
  }
}

// The handler plays a chosen play to its end and leaves the state; the same
// seed gives the same sequence of draws and the same player record.
TEST_P(FirstTimePlays, SameSeedSameDraws) {
  auto run = [&]() {
    kvtest::reset_scenario(777, GetParam().fps_kind);
    MatchPlayer& o = opponent(-3000.0f, 2000.0f, 0);
    (void)o;
    kvtest::place_moving_ball(900.0f, kBallRestHeight, 100.0f, 0x8000, 3000);
    g_ball_play.touch_ids[0] = kOpponent;
    g_loose_ball.frames_since_touch = 40.0f;
    player(0.0f, 0.0f, 0, 13, 0);
    bool left = false;
    for (int i = 0; i < 3 * g_sim_rate.sim_fps; ++i) {
      kvtest::run_scenario_frames(1);
      const std::uint8_t s = player_by_id(kPlayer).action_state;
      left = left || (s != 13 && s != 55 && s != 68);
    }
    return std::make_pair(match_random_state(), left);
  };
  const auto a = run();
  const auto b = run();
  EXPECT_EQ(a.first, b.first);
  EXPECT_TRUE(a.second) << "the play ended within three seconds";
}

}  // namespace

// The follow turn: a ball running away behind him with nobody on it turns
// him (state 13, sub-state 18 or 19); a ball near him, or a small turn
// without an opponent on the ball, does not. The ball owner word 0 means
// nobody (it once measured the distance to the referee's slot instead).
TEST_P(FirstTimePlays, FollowTurnWhenTheBallRunsBehindHim) {
  struct Case {
    const char* name;
    float ball_x, ball_z;
    bool turns;
  };
  const Case cases[] = {{"behind him, nobody on it", -3000.0f, 0.0f, true},
                        {"behind him to one side", -2000.0f, 1500.0f, true},
                        {"within 640 of him", -600.0f, 0.0f, false},
                        {"ahead of him, small turn", 3000.0f, 300.0f, false}};
  for (const Case& k : cases) {
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    MatchPlayer& p = player(0.0f, 0.0f, 0, 13, 12, 6000, 733);
    kvtest::place_ball_held_path(k.ball_x, kBallRestHeight, k.ball_z, 0x8000, 3000);
    g_ball_play.ball_owner = 0;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(follow_ball_turn(&p), k.turns ? 1 : 0) << k.name;
    if (k.turns) {
      EXPECT_EQ(p.action_state, 13) << k.name;
      EXPECT_TRUE(p.sub_state == 18 || p.sub_state == 19) << k.name;
      const std::uint16_t m = motion_player_of(p)->motion_id;
      EXPECT_EQ(m, p.sub_state == 18 ? 653 : 654) << k.name;
      EXPECT_GT(p.turn_step, 0) << k.name;
    } else {
      EXPECT_EQ(p.sub_state, 12) << k.name;
    }
  }
}

// The cut-out near his own goal: a computer player running in at level 2,
// his side's active player, with the opposing forward about to reach a low
// ball in front of the goal, goes for it (state 13, sub-state 0). The
// receive decision of the arriving ball is what takes him there; at level 1
// the same ball leaves him running.
TEST_P(FirstTimePlays, CutOutNearHisOwnGoalThroughTheReceiveDecision) {
  struct Case {
    int level;
    bool goes;
  };
  for (const Case k : {Case{2, true}, Case{1, false}}) {
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    g_computer_players.skill_setting = static_cast<std::uint8_t>(k.level);
    const float px = -11000.0f, pz = 0.0f;
    MatchPlayer& o = opponent(-10500.0f, 0.0f, angle_to_point(-10500.0f, 0.0f, px, pz), 1000);
    o.vx = o.vz = 0.0f;
    kvtest::place_ball_held_path(px, kBallRestHeight, pz, 0x8000, 2000);
    MatchPlayer& p = player(px, 550.0f, angle_to_point(px, 550.0f, px, pz), 1, 0, 6000);
    g_active_player_pair[0].active = kPlayer;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(try_start_receive_action(&p, p.facing) != 0, k.goes) << "level " << k.level;
    EXPECT_EQ(p.action_state, k.goes ? 13 : 1) << "level " << k.level;
    EXPECT_EQ(p.sub_state, 0) << "level " << k.level;
  }
}
