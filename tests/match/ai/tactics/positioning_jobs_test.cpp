// The positioning-job dispatcher: its re-think schedule, the players it
// leaves alone, the jobs of the side's active player, the fall-back of
// unknown jobs, and the per-frame upkeep of every player.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

MatchPlayer& computer_player(std::uint8_t id) {
  MatchPlayer& p = player_by_id(id);
  p.control_kind = 2;
  p.rethink_flags = 0;
  return p;
}

class RethinkSchedule : public ::testing::TestWithParam<int> {};

TEST_P(RethinkSchedule, EachPlayerOnHisSlotFlagsShortenThePeriod) {
  kvtest::reset_scenario(3, GetParam());
  const auto t22 = static_cast<std::uint32_t>(scaled_frames(22));
  const auto t4 = static_cast<std::uint32_t>(scaled_frames(4));
  const auto t2 = static_cast<std::uint32_t>(scaled_frames(2));
  MatchPlayer& p = computer_player(7);
  int due = 0;
  for (std::uint32_t n = 0; n < 10 * t22; ++n) {
    g_match_frame.frame_counter = n;
    if (ai_update_slot_due(&p)) {
      ++due;
      EXPECT_EQ(n % t22, 7u % t22);
    }
  }
  EXPECT_EQ(due, 10);
  // With a re-think flag: every T(4) frames, every T(2) for the marking job.
  p.rethink_flags = 4;
  g_match_frame.frame_counter = 7 + t4;
  EXPECT_TRUE(ai_update_slot_due(&p) || (7 + t4) % t22 == 7 % t22);
  EXPECT_TRUE(rethink_turn_due(&p));
  p.job = 39;
  g_match_frame.frame_counter = 7 + t2;
  EXPECT_TRUE(rethink_turn_due(&p));
  p.rethink_flags = 0;
  EXPECT_FALSE(rethink_turn_due(&p));
}

INSTANTIATE_TEST_SUITE_P(BothRates, RethinkSchedule, ::testing::Values(0, 1));

// A ball played toward a player flags the opponents marking him, and only
// them: a marker of someone else, a team-mate in the marking job and a
// player in another job are left alone.
TEST(Dispatcher, ABallTowardAPlayerFlagsHisMarkers) {
  kvtest::reset_scenario(3);
  constexpr std::uint8_t kReceiver = 7;
  struct Case {
    std::uint8_t id, job, target;
    bool flagged;
  };
  const Case cases[] = {{15, 39, kReceiver, true}, {16, 39, 8, false}, {17, 12, kReceiver, false},
                        {6, 39, kReceiver, false}};
  for (const Case& c : cases) {
    MatchPlayer& m = computer_player(c.id);
    m.job = c.job;
    m.job_bytes[1] = c.target;
  }
  flag_markers_of(kReceiver);
  for (const Case& c : cases)
    EXPECT_EQ((player_by_id(c.id).rethink_flags & kRethinkMarkers) != 0, c.flagged) << int(c.id);
  flag_markers_of(0);  // nobody: nothing happens
}

TEST(Dispatcher, PausedAndFrozenPlayersAreLeftAlone) {
  kvtest::reset_scenario(3);
  MatchPlayer& p = computer_player(6);
  p.command_bits = 0x20;
  p.job = 8;
  p.job_bytes[7] = 5;  // the job pause countdown
  run_positioning_job(&p);
  EXPECT_EQ(p.command_bits, 0x20u);
  EXPECT_EQ(p.job, 8);
  p.job_bytes[7] = 0;
  for (std::uint8_t state : {53, 253}) {
    p.action_state = state;
    run_positioning_job(&p);
    EXPECT_EQ(p.command_bits, 0x20u);
  }
}

TEST(Dispatcher, ActivePlayerTakesSupportOrCoverJob) {
  kvtest::reset_scenario(3);
  MatchPlayer& p = computer_player(6);
  g_active_player_pair[0] = {6, 255};
  g_ball_play.ball_owner = 8;  // a team-mate has the ball
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  run_positioning_job(&p);
  EXPECT_EQ(p.job, 14);
  g_ball_play.ball_owner = 17;
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  run_positioning_job(&p);
  EXPECT_EQ(p.job, 37);
  g_ball_play.ball_owner = 6;
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  run_positioning_job(&p);
  EXPECT_EQ(p.job, 12);
}

TEST(Dispatcher, UnknownJobsFallBackAndTheNextFramePicksADefault) {
  kvtest::reset_scenario(3);
  set_game_state(1, kSituationCorner);  // outside play: every frame
  for (std::uint8_t job : {27, 35, 42, 54, 58, 200}) {  // 27: nothing hands it out
    MatchPlayer& p = computer_player(6);
    p.job = job;
    run_positioning_job(&p);
    EXPECT_EQ(p.job, 0) << int(job);
    run_positioning_job(&p);
    EXPECT_EQ(p.job, 1) << "the corner job";
  }
}

TEST(Dispatcher, OffSlotComputerPlayerRepeatsHisHeldWord) {
  kvtest::reset_scenario(3);
  MatchPlayer& p = computer_player(6);
  p.held_command_bits = 0x50;
  p.job = 36;
  g_match_frame.frame_counter = 1;  // not his slot
  ASSERT_FALSE(ai_update_slot_due(&p));
  run_positioning_job(&p);
  EXPECT_EQ(p.command_bits, 0x50u);
  EXPECT_EQ(p.job, 36);
  // Outside play the schedule is not used: his job handler runs.
  set_game_state(1, kSituationThrowIn);
  p.job = 0;
  run_positioning_job(&p);
  EXPECT_EQ(p.job, 3);
}

// Every job from 36 to 54 runs its own handler, the push-up (38) of the side
// with the ball among them: none is left holding the formation place.
TEST(Dispatcher, TheJobsOfTheSideWithoutTheBallHaveTheirHandlers) {
  static bool held = false;
  set_neighbour_call_hook([](const char* name) {
    if (std::string_view(name) == "positioning_job_handler") held = true;
  });
  for (std::uint8_t job = 36; job <= 54; ++job) {
    if (job == 42 || job == 54) continue;  // both become job 0
    kvtest::open_play_with_team_on_ball(1, 3);
    MatchPlayer& p = computer_player(6);
    p.x = -3000.0f;
    p.job = job;
    held = false;
    run_job_handler(&p);
    EXPECT_FALSE(held) << int(job);
  }
  set_neighbour_call_hook(nullptr);
}

// The restart jobs 1 to 7 run their own handlers too; the shoot-out's job
// ends once the shoot-out is over.
TEST(Dispatcher, TheRestartJobsHaveTheirHandlers) {
  static bool held = false;
  set_neighbour_call_hook([](const char* name) {
    if (std::string_view(name) == "positioning_job_handler") held = true;
  });
  for (std::uint8_t job = 1; job <= 7; ++job) {
    kvtest::open_play_with_team_on_ball(1, 3);
    set_game_state(1, job == 5 ? kSituationShootout : kSituationOpenPlay);
    MatchPlayer& p = computer_player(6);
    p.job = job;
    held = false;
    run_job_handler(&p);
    EXPECT_FALSE(held) << int(job);
    if (job == 5) {
      EXPECT_EQ(p.job, 5) << "kept through the shoot-out";
      set_game_state(1, kSituationOpenPlay);
      run_job_handler(&p);
      EXPECT_NE(p.job, 5);
    }
  }
  set_neighbour_call_hook(nullptr);
}

// The way to his place goes through the full target setter: in the off-ball
// move his run-speed cap climbs by halves toward the wanted speed and his
// pressure mode follows his job's rule (far off, it steps toward neutral);
// going for the ball he keeps his cap, which only the off-ball move reads.
class FormationPlaceRun : public ::testing::TestWithParam<int> {};

TEST_P(FormationPlaceRun, TheFullSetterStepsTheRunSpeedOfTheOffBallMove) {
  for (const std::uint8_t state : {kActMoveToTarget, kActRunToBall}) {
    kvtest::reset_scenario(3, GetParam());
    g_computer_players.in_play_ticks = 255;
    MatchPlayer& p = computer_player(6);
    p.job = 8;  // the side's default: his attack formation place
    p.x = -12000.0f;
    p.z = 8000.0f;
    p.action_state = state;
    p.pressure_mode = 2;
    p.speed_cap = 0;
    p.action_param_a = 1000;
    kvtest::refresh_player_geometry();
    run_job_handler(&p);
    ASSERT_GT((p.target_x - p.x) * (p.target_x - p.x) + (p.target_z - p.z) * (p.target_z - p.z), 2048.0f * 2048.0f);
    if (state == kActMoveToTarget) {
      EXPECT_EQ(p.action_param_a, (1000 + 6400) / 2) << "far off: halfway to the sprint cap";
      EXPECT_GT(p.pressure_mode, 2) << "far off: a step toward neutral";
    } else {
      EXPECT_EQ(p.action_param_a, 1000);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, FormationPlaceRun, ::testing::Values(0, 1));

// The side's active player without the ball (job 14) takes the ball-attack
// decisions: while the ball is nobody's, a long ball of his side on its way,
// their mode leaves its start; with a team-mate on the ball they press
// nothing, and he keeps the target he had (no formation place is set).
class ActiveSupport : public ::testing::TestWithParam<int> {};

TEST_P(ActiveSupport, DecidesOnALooseBallAndPressesNothingWhileAMateHasIt) {
  for (const bool mate_on_ball : {false, true}) {
    kvtest::reset_scenario(3, GetParam());
    MatchPlayer& p = computer_player(9);
    p.job = 14;
    p.x = 3000.0f;
    p.z = 0.0f;
    p.action_state = kActMoveToTarget;
    p.target_x = 1234.0f;
    p.target_z = -567.0f;
    g_active_player_pair[0] = {9, 255};
    g_ball_play.out_of_possession[0] = 0;
    g_ball_play.out_of_possession[1] = 1;
    if (mate_on_ball) {
      const MatchPlayer& mate = player_by_id(8);
      kvtest::place_moving_ball(mate.x, 0.0f, mate.z, 0, 0);
      set_ball_state(kBallControlled);
      g_ball_play.ball_owner = 8;
    } else {
      kvtest::place_moving_ball(500.0f, -600.0f, 0.0f, 0, 9000);
      g_ball_play.ball_owner = 0;
    }
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    run_job_handler(&p);
    EXPECT_EQ(p.job, 14);
    if (mate_on_ball) {
      EXPECT_EQ(p.command_bits, 0u) << "a mate on the ball";
      EXPECT_EQ(p.action_state, kActMoveToTarget);
      EXPECT_EQ(p.target_x, 1234.0f);
      EXPECT_EQ(p.target_z, -567.0f);
    } else {
      EXPECT_NE(p.attack_mode_phase, 0) << "the ball on its way";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, ActiveSupport, ::testing::Values(0, 1));

TEST(Upkeep, TimersAndStayCounters) {
  kvtest::reset_scenario(3);
  MatchPlayer& p = player_by_id(6);
  p.job_bytes[6] = 254;
  p.job_bytes[7] = 1;
  p.attack_byte = 0;
  p.role = 30;
  g_ball_play.out_of_possession[0] = 0;  // his team has the ball
  g_ball_play.out_of_possession[1] = 1;
  p.stay_back = 200;
  p.stay_forward = 0;
  update_player_upkeep(&p);
  EXPECT_EQ(p.job_bytes[6], 255);
  EXPECT_EQ(p.job_bytes[7], 0);
  EXPECT_EQ(p.attack_byte, 0);
  EXPECT_EQ(p.stay_forward, 1);
  EXPECT_LT(p.stay_back, 200 - 3);  // an attacker drops his stay-back fast
  update_player_upkeep(&p);
  EXPECT_EQ(p.job_bytes[6], 255);
  // Out of possession the stay-back counter rises to 4 seconds of frames.
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  g_ball_play.ball_owner = 17;
  p.stay_back = 0;
  for (int i = 0; i < 1000; ++i) update_player_upkeep(&p);
  EXPECT_EQ(p.stay_back, 4 * g_sim_rate.sim_fps);
}

// The job age counts one a frame (a logic frame at either rate) and stops at
// 255; the beyond-the-line check, once set, runs out after a frame and stays
// out; the job pause runs down beside them. Each counts its own byte: none
// moves another.
TEST(Upkeep, TheJobAgeCountsUpAndTheBeyondTheLineCheckRunsOut) {
  struct Case {
    const char* what;
    std::uint8_t age, check, pause;
    int frames;
    std::uint8_t want_age, want_check, want_pause;
  } cases[] = {
      {"one frame", 0, 1, 0, 1, 1, 0, 0},
      {"ten frames", 3, 1, 5, 10, 13, 0, 0},
      {"the age stops at 255", 250, 0, 0, 9, 255, 0, 0},
      {"a long spell", 0, 0, 30, 600, 255, 0, 0},
      {"the check set again holds one frame", 40, 1, 2, 1, 41, 0, 1},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (fps_kind == 0 ? " at 60 Hz" : " at 50 Hz"));
      kvtest::reset_scenario(3, fps_kind);
      MatchPlayer& p = player_by_id(16);
      job_age(&p) = c.age;
      mark_check_countdown(&p) = c.check;
      p.job_bytes[7] = c.pause;
      const std::uint8_t marking = p.job_bytes[1];
      for (int i = 0; i < c.frames; ++i) update_player_upkeep(&p);
      EXPECT_EQ(job_age(&p), c.want_age);
      EXPECT_EQ(mark_check_countdown(&p), c.want_check);
      EXPECT_EQ(p.job_bytes[7], c.want_pause);
      EXPECT_EQ(p.job_bytes[1], marking) << "the marking target is not a counter";
    }
  }
}

}  // namespace

namespace {

// The keepers' computer path: a keeper on a settled ball at his feet is his
// side's ball player (kind 2) unless he holds it in his hands; the active
// keeper otherwise only reads the pressure round him (3); one running to
// the ball as active player runs his job (1); any other keeper is held (0).
TEST(KeeperControlKind, ByBallAndPairAndHandsFlag) {
  kvtest::reset_scenario(3, 0);
  set_game_state(1, kSituationOpenPlay);
  MatchPlayer& k = kvtest::place_scenario_player({.id = 1, .x = -11000.0f, .z = 0.0f, .facing = 0, .action_state = 0});
  k.control_kind = 2;
  k.role = 0;
  kvtest::place_ball(-10950.0f, kBallRestHeight, 0.0f);
  g_ball_play.ball_owner = 0;
  g_ball_play.ball_controller = 0;
  g_active_player_pair[0] = {.active = 1, .second = 7};
  kvtest::refresh_player_geometry();
  g_ball_play.keeper_ball_flag = 0;
  EXPECT_EQ(ai_control_kind(&k), 2);
  g_ball_play.keeper_ball_flag = 1;  // the ball in his hands: the keeper states play it
  EXPECT_EQ(ai_control_kind(&k), 3);
  g_ball_play.keeper_ball_flag = 0;
  k.control_kind = 0;  // driven from a pad this frame
  EXPECT_EQ(ai_control_kind(&k), 3);
  k.control_kind = 2;
  k.action_state = 27;  // running to meet a ball still far away
  kvtest::place_ball(-6000.0f, kBallRestHeight, 0.0f);
  kvtest::refresh_player_geometry();
  EXPECT_EQ(ai_control_kind(&k), 1);
  g_active_player_pair[0] = {.active = 7, .second = 8};
  EXPECT_EQ(ai_control_kind(&k), 0);
}

}  // namespace
