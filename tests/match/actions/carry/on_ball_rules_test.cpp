// The on-ball rules with numbers of their own: the ability accessor, the
// stamina drain by the weather, the touch spread's divisor, the opponent
// queries, the ball-meeting search on rolling and out-of-play paths, the aim
// at the ball point, and the stop-motion choice.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/receive/ball_meeting.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

TEST(AbilityAccessor, MapsTheThreeFormsAndRefusesWordsOutsideTheRecord) {
  SquadPlayer sp;
  sp.ability[2] = 55u << 14;
  sp.base_ability[1] = 23u;
  sp.ability[9] = 0x3fu << 14;
  EXPECT_EQ(squad_ability(sp, 2, 14), 55u);
  EXPECT_EQ(ability_word_at_byte(92), 2);
  EXPECT_EQ(squad_ability(sp, ability_word_at_byte(92), 14), 55u);
  // Words after the ten packed ones are the base copy: (11,0) is base word 1.
  EXPECT_EQ(squad_ability(sp, 11, 0), 23u);
  EXPECT_EQ(ability_word_at_byte(128), 11);
  EXPECT_EQ(squad_ability_bits(sp, 9, 14, 6), 0x3fu);
  // Outside the record, misaligned, or a field that leaves the word: 0.
  EXPECT_EQ(ability_word_at_byte(90), -1);
  EXPECT_EQ(ability_word_at_byte(80), -1);
  EXPECT_EQ(ability_word_at_byte(84 + 4 * 20), -1);
  EXPECT_EQ(squad_ability(sp, -1, 0), 0u);
  EXPECT_EQ(squad_ability(sp, 20, 0), 0u);
  EXPECT_EQ(squad_ability(sp, 2, 30), 0u);
}

class OnBallRules : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario(4242, 0);
    p = &kvtest::place_scenario_player({.id = 6, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 4096});
    kvtest::refresh_player_geometry();
  }
  SquadPlayer& squad() { return g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize]; }
  MatchPlayer* p = nullptr;
};

TEST_F(OnBallRules, StaminaDrainGrowsWithHeatAndHumidityUpToATenth) {
  struct Case {
    float temperature, humidity;
    std::int32_t amount, expected;
  } cases[] = {
      {30.0f, 80.0f, -100, -104},   // w = 2 + 2
      {45.0f, 100.0f, -100, -110},  // capped at 10
      {20.0f, 50.0f, -100, -100},   // cool: no extra
      {45.0f, 100.0f, 100, 100},    // restoring never grows
  };
  for (const Case& c : cases) {
    g_match_environment.temperature = c.temperature;
    g_match_environment.humidity = c.humidity;
    squad().stamina = 5000;
    EXPECT_EQ(change_player_stamina(p, c.amount), c.expected) << c.temperature << " " << c.humidity;
    EXPECT_EQ(squad().stamina, 5000 + c.expected);
  }
}

TEST_F(OnBallRules, StaminaHeldAtZeroWhileTheTotalKeepsTheSumAndStandersKeepTheirs) {
  squad().stamina = 50;
  squad().stamina_total = 1000;
  EXPECT_EQ(change_player_stamina(p, -80), -80);
  EXPECT_EQ(squad().stamina, 0);
  EXPECT_EQ(squad().stamina_total, 920u);
  p->speed = 0;
  squad().stamina = 70;
  EXPECT_EQ(change_player_stamina(p, -80), 0);
  EXPECT_EQ(squad().stamina, 70);
}

TEST_F(OnBallRules, TouchErrorNeverDividesByLessThan320AndDrawsInItsOrder) {
  // A weak controller under a hard ball in motion 874 (control 2): without
  // the floor the divisor would be 2 x 256 = 512 or the drawn 272..319.
  kvtest::set_squad_ability(p->team, p->squad_slot, 6, 0, 0);
  g_ball.m.speed = 30000;
  g_loose_ball.frames_since_touch = 1.0f;
  set_motion(motion_player_of(*p), 874, 0);
  const std::uint32_t seed = match_random_state();
  const std::int32_t e = touch_error_amount(p, 1000, 1);
  // Replay the draws: h's two draws, then the divisor's.
  set_match_random_state(seed);
  const std::int32_t k = 0;
  std::int32_t h = match_random_below(1000 / 5);
  const std::int32_t f = 1000 * ((198 - k) / 2);
  h += match_random_below(f / 396) + f / 792 + (100 - k) * 1000 / 100;
  const std::int32_t c = std::max(272 + match_random_below(48), 320);
  EXPECT_EQ(e, h * 256 / c);
  EXPECT_EQ(c, 320);
}

TEST_F(OnBallRules, OpponentQueriesSwitchToTheSecondWhileTheFirstIsReeling) {
  MatchPlayer& a = kvtest::place_scenario_player({.id = 15, .x = 300.0f, .z = 0.0f});
  MatchPlayer& b = kvtest::place_scenario_player({.id = 16, .x = 0.0f, .z = 600.0f});
  g_active_player_pair[1] = {.active = 15, .second = 16};
  kvtest::refresh_player_geometry();
  EXPECT_EQ(dist_sq_to_opposing_active(p), 90000u);
  a.action_state = 16;
  EXPECT_EQ(dist_sq_to_opposing_active(p), 360000u);
  EXPECT_EQ(dist_sq_to_opposing_first_active(p), 90000u);
  (void)b;
  g_match_settings.play_mode = kPlayModeDrills;
  g_active_player_pair[1] = {.active = 0, .second = 0};
  EXPECT_EQ(dist_sq_to_opposing_first_active(p), kNoOpponentDistSq);
}

TEST_F(OnBallRules, TargetPointsArePulledBackInsideThePitch) {
  set_target_clamped(p, 20000.0f, -12000.0f);
  EXPECT_EQ(p->target_x, kTargetLimitX);
  EXPECT_EQ(p->target_z, -kTargetLimitZ);
}

TEST_F(OnBallRules, PressingPartnerOfALonePlayerIsHimself) {
  g_active_player_pair[0] = {.active = 6, .second = 255};
  g_team_positions.pressing_pair[0][0] = 6;
  g_team_positions.pressing_pair[0][1] = 255;
  EXPECT_EQ(pressing_partner(p), 6);
}

// The ball-meeting search on three paths, at both rates.
class MeetingFrame : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_scenario(777, GetParam());
    p = &kvtest::place_scenario_player({.id = 6, .x = 0.0f, .z = 0.0f, .facing = 0});
  }
  MatchPlayer* p = nullptr;
};

TEST_P(MeetingFrame, ARollingBallIsMetNearThePlayer) {
  kvtest::place_moving_ball(1500.0f, kBallRestHeight, 0.0f, 0x8000, 9000);
  const std::int32_t first = find_ball_meeting_frame(p, 6400, 0, 32, -420);
  EXPECT_GT(first, 0);
  EXPECT_LT(g_ball.target_frame, prediction_length() - 1) << "no frame was accepted";
  EXPECT_GE(g_ball.target_index, first);
  // A player who has not read the ball takes a ball coming straight at him
  // only at his feet (within the ball's one-frame travel).
  EXPECT_LT(std::fabs(g_ball.sim.x - p->x), 64.0f);
  EXPECT_NE(g_ball.target_height, 0);
}

// The men going up for a ball in the air (36, 37), whose jump plan times
// the meeting, have read its flight: their search is alert (the view's flag
// is set) and takes a ball rolling at them where they first reach it. Anyone
// else, the volley states (38 to 40) among them, takes it only at his feet.
TEST_P(MeetingFrame, MenWhoseJumpPlanTimesTheMeetingHaveReadTheBall) {
  struct Case {
    std::uint8_t state;
    bool reads;
  } cases[] = {{0, false}, {14, false}, {27, false}, {36, true}, {37, true}, {38, false}, {39, false}, {40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int{c.state});
    SetUp();
    p->action_state = c.state;
    EXPECT_EQ(ball_read_check(p), c.reads);
    kvtest::place_moving_ball(1500.0f, kBallRestHeight, 0.0f, 0x8000, 9000);
    g_loose_ball.frames_since_touch = 100.0f;  // long since kicked: no fresh-kick rule applies
    find_ball_meeting_frame(p, 6400, 0, 32, -420);
    const PlayerBallView* view = player_ball_view(p);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->alert, c.reads ? 1 : 0);
    const float from_feet = std::fabs(g_ball.sim.x - p->x);
    if (c.reads) EXPECT_GT(from_feet, 64.0f);
    else EXPECT_LT(from_feet, 64.0f);
  }
}

TEST_P(MeetingFrame, ABallLeavingOverTheGoalLineEndsWithTheRunInFrames) {
  kvtest::place_scenario_player({.id = 6, .x = 11000.0f, .z = 2000.0f, .facing = 0});
  kvtest::place_moving_ball(12800.0f, kBallRestHeight, 0.0f, 0, 12000);
  const std::int32_t frames = find_ball_meeting_frame(p, 6400, 0, 0, -420);
  const float dx = g_ball.sim.x - p->x, dz = g_ball.sim.z - p->z;
  const std::int32_t step_len = static_cast<std::int32_t>(6400.0f / g_sim_rate.speed_divisor);
  EXPECT_GE(std::abs(g_ball.sim.x), kGoalLineX);
  EXPECT_EQ(frames, static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz)) / step_len);
  EXPECT_EQ(g_ball.target_frame, frames);
}

TEST_P(MeetingFrame, ABallThatRunsAwayLeavesTheLastFrame) {
  kvtest::place_scenario_player({.id = 6, .x = -7000.0f, .z = 0.0f, .facing = 0});
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 16000);
  const std::int32_t first = find_ball_meeting_frame(p, 5376, 0, 0, -420);
  EXPECT_EQ(g_ball.target_frame, prediction_length() - 1);
  EXPECT_GE(first, 0);
  EXPECT_EQ(g_ball.target_height, 0) << "no frame came within reach";
}

TEST_P(MeetingFrame, ReelingPlayersSearchFromTheLowerFloor) {
  // Asked for 1000, a reeling player is credited 2048 and a fresh one 5376:
  // the run-in frames of a line exit show the step length.
  kvtest::place_scenario_player({.id = 6, .x = 11000.0f, .z = 2000.0f, .facing = 0});
  kvtest::place_moving_ball(12800.0f, kBallRestHeight, 0.0f, 0, 12000);
  const std::int32_t fresh = find_ball_meeting_frame(p, 1000, 0, 0, -420);
  p->action_state = 16;
  const std::int32_t reeling = find_ball_meeting_frame(p, 1000, 0, 0, -420);
  EXPECT_GT(reeling, fresh);
}

TEST_P(MeetingFrame, AimStopsThePlayerWhenTheMarginExceedsTheDistance) {
  kvtest::place_moving_ball(100.0f, kBallRestHeight, 0.0f, 0, 0);
  p->speed = 3000;
  const std::int32_t d = aim_motion_at_ball_point(p, 0, 0, 1000, 100000);
  EXPECT_EQ(p->speed, 0);
  EXPECT_EQ(p->move_speed, 0);
  EXPECT_GT(d, 0);
  EXPECT_LT(d, 100000);
  // Without a margin the speed covers the distance by the frame (the frame
  // beyond the prediction counts as its last).
  const std::int32_t v = aim_motion_at_ball_point(p, 0, 0, 1000, 0);
  const int c = prediction_length() - 1;
  EXPECT_EQ(v, static_cast<std::int32_t>(static_cast<float>(d) * g_sim_rate.speed_divisor / static_cast<float>(c + 1)));
}

INSTANTIATE_TEST_SUITE_P(BothRates, MeetingFrame, ::testing::Values(0, 1));

// The stop-motion choice of a runner with fatigue 0 who faces along his move.
TEST_F(OnBallRules, StopMotionChoiceBySpeedBandAndTurn) {
  struct Case {
    std::uint16_t motion;
    std::int32_t speed;
    std::uint16_t move, wanted;
    std::uint16_t expect_motion;
  } cases[] = {
      {18, 300, 0, 0x6000, 0},       // slow: the stand
      {18, 3600, 0, 0x0400, 696},    // below cap 3840, straight on
      {18, 3900, 0, 0x0400, 704},    // at speed, straight on
      {18, 2000, 0, 0x8000, 910},    // jogging, the angle behind him
      {18, 5000, 0, 0x8000, 188},    // running, a turn of more than 135 degrees
      {18, 5000, 0, 0x3000, 200},    // running, a plant and turn
  };
  for (const Case& c : cases) {
    p->fatigue = 0;
    p->facing = 0;
    p->move_angle = c.move;
    p->speed = c.speed;
    set_motion(motion_player_of(*p), c.motion, 0);
    turn_and_stop_motion(p, c.wanted);
    EXPECT_EQ(motion_player_of(*p)->motion_id, c.expect_motion) << c.speed << " " << c.wanted;
  }
}

TEST_F(OnBallRules, AStandingPlayerStopsAtOnceAndHandsOverTheWatch) {
  set_motion(motion_player_of(*p), 0, 0);
  p->speed = 0;
  p->first_touch_timer = 0;
  p->pressure_mode = 1;
  EXPECT_TRUE(stop_player_motion(p, 1));
  EXPECT_EQ(p->sub_state, 5);
  EXPECT_EQ(p->wait_timer, scaled_frames(10));
}

TEST_F(OnBallRules, ReturnStatesByTheInterruptedState) {
  struct Case {
    std::uint8_t state;
    float x;
    std::uint16_t before, after;
  } cases[] = {
      {42, 5000.0f, 255, 9},   // on the attacked side of x = 4096
      {42, 3000.0f, 255, 10},  // on the other
      {5, 0.0f, 255, 5},
      {1, 0.0f, 8, 8},         // a set return state is kept
      {1, 0.0f, 255, 255},
      {30, 0.0f, 8, 255},      // any other state clears it
  };
  for (const Case& c : cases) {
    p->action_state = c.state;
    p->x = c.x;
    p->return_state = c.before;
    p->state_bytes[2] = 40;
    remember_return_state(p);
    EXPECT_EQ(p->return_state, c.after) << int(c.state) << " " << c.x;
  }
  EXPECT_EQ(p->state_bytes[2], 0) << "the power gauge is cleared";
}

// A loose ball ahead of the active player (id 4, running at it toward +x):
// a team-mate at his side follows him, one far off is left alone, and
// nothing happens for a player who is not one of the active two.
TEST_F(OnBallRules, TeammatesClearedFromTheBall) {
  auto setup = [] {
    kvtest::reset_scenario();
    kvtest::place_moving_ball(600.0f, kBallRestHeight, 0.0f, 0, 2000);
    g_loose_ball.frames_since_touch = 100.0f;
    g_ball_play.touch_ids[0] = 9;
    MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = 0.0f, .speed = 3000, .action_state = 27});
    kvtest::place_scenario_player({.id = 6, .x = 100.0f, .z = 150.0f, .action_state = 24});
    kvtest::place_scenario_player({.id = 7, .x = -5000.0f, .z = 3000.0f, .action_state = 24});
    g_active_player_pair[0] = {.active = 4, .second = 255};
    kvtest::refresh_player_geometry();
    return &p;
  };
  MatchPlayer* p = setup();
  clear_teammates_from_ball(p, 1);
  const MatchPlayer& near = g_match_players.slots[6];
  EXPECT_EQ(near.action_state, 69);
  EXPECT_EQ(near.receiver, 4);
  EXPECT_EQ(near.action_param_a, 27);
  EXPECT_EQ(g_match_players.slots[7].action_state, 24);

  p = setup();
  g_active_player_pair[0] = {.active = 5, .second = 8};
  clear_teammates_from_ball(p, 1);
  EXPECT_EQ(g_match_players.slots[6].action_state, 24);
}

// Some touch motions take their own control class in place of the caller's:
// from the same random state each gives what motion 0 gives with that class.
// Motion 873 takes 4 only for a slow ball dropping some while after a touch.
class TouchErrorClass : public ::testing::TestWithParam<int> {};

TEST_P(TouchErrorClass, MotionsTakeTheirOwnClass) {
  struct Case {
    std::uint16_t motion;
    float free_frames;
    std::int32_t given, taken;
  };
  kvtest::reset_scenario(4242, GetParam());
  const float late = static_cast<float>(frames_for_sim_rate(48));
  const Case cases[] = {
      {492, 0.0f, 1, 6}, {495, 0.0f, 1, 6}, {796, 0.0f, 1, 8}, {874, 0.0f, 5, 2},
      {873, late, 1, 4}, {873, late - 1.0f, 1, 1}, {0, late, 3, 3},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(4242, GetParam());
    MatchPlayer& q = kvtest::place_scenario_player({.id = 7});
    kvtest::set_squad_ability(q.team, q.squad_slot, 6, 0, 60);
    g_ball.m.speed = 8000;
    g_ball.m.vertical_speed = 500.0f;
    g_loose_ball.frames_since_touch = c.free_frames;
    const std::uint32_t seed = match_random_state();
    set_motion(motion_player_of(q), c.motion, 0);
    const std::int32_t got = touch_error_amount(&q, 3000, c.given);
    set_match_random_state(seed);
    set_motion(motion_player_of(q), 0, 0);
    EXPECT_EQ(got, touch_error_amount(&q, 3000, c.taken)) << c.motion << " after " << c.free_frames;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, TouchErrorClass, ::testing::Values(0, 1));

}  // namespace
