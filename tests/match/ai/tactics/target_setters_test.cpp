// The target setters of the positioning jobs (clamps, idle offsets, the
// run-speed cap, the raw restart setter), the z spacing of two team-mates,
// the blends, and the pressure mode they refresh.
#include <gtest/gtest.h>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/pressure_mode.h"
#include "match/ai/tactics/target_setters.h"
#include "match/core/match_shorthands.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kStandWatching = 4;

// A side-0 outfield player moving to his target in open play, the analyses
// long past their early runs, nobody on the ball.
MatchPlayer& mover(int fps_kind = 0, std::uint8_t id = 6) {
  kvtest::reset_scenario(3, fps_kind);
  g_computer_players.in_play_ticks = 255;
  g_computer_players.play_ticks = 255;
  MatchPlayer& p = player_by_id(id);
  p.action_state = kActMoveToTarget;
  p.sub_state = 1;
  p.rethink_flags = 0;
  p.speed = 0;
  p.speed_cap = 0;
  p.command_bits = 0;
  p.marking_mode = 0;
  p.mark_step = 0;
  p.job_target_x = p.job_target_z = 0;
  p.x = -2000.0f;
  p.z = 0.0f;
  return p;
}

TEST(TargetSetters, ClampsHoldTheSignOfTheRequest) {
  const struct {
    const char* name;
    std::uint8_t situation;
    float ball_x, x, z, want_x, want_z;
  } cases[] = {
      {"in play", kSituationOpenPlay, 0.0f, 20000.0f, -9000.0f, 12953.0f, -8217.0f},
      {"in play, play deep in the opponents' half", kSituationOpenPlay, 9000.0f, 20000.0f, 100.0f, 12441.0f, 100.0f},
      {"in play, toward his own goal", kSituationOpenPlay, 0.0f, -13000.0f, 9000.0f, -12953.0f, 8217.0f},
      {"out of play", kSituationThrowIn, 0.0f, -14000.0f, 8217.5f, -13337.0f, 8217.5f},
      {"on the pitch", kSituationOpenPlay, 0.0f, 12953.9f, 0.0f, 12953.9f, 0.0f},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = mover();
    set_game_state(1, c.situation);
    g_ball_play.focus_point_x = static_cast<std::int32_t>(c.ball_x);
    g_ball_play.focus_point_z = 0;
    set_target_position(&p, c.x, c.z);
    EXPECT_EQ(p.target_x, c.want_x) << c.name;
    EXPECT_EQ(p.target_z, c.want_z) << c.name;
  }
}

TEST(TargetSetters, AnIdlePlayerDrawsAnOffsetThatShiftsHisLaterTargets) {
  MatchPlayer& p = mover();
  p.sub_state = kStandWatching;
  const std::uint32_t seed = g_match_random.state;
  set_target_position(&p, p.x + 100.0f, p.z);
  // The offsets are drawn x first, from -512 to 512 in steps of 256.
  g_match_random.state = seed;
  const auto ox = static_cast<std::int16_t>(match_random_below(5) * 256 - 512);
  const auto oz = static_cast<std::int16_t>(match_random_below(5) * 256 - 512);
  EXPECT_EQ(p.job_target_x, ox);
  EXPECT_EQ(p.job_target_z, oz);
  p.sub_state = 1;
  set_target_position(&p, 1000.0f, 2000.0f);
  EXPECT_EQ(p.target_x, 1000.0f + ox);
  EXPECT_EQ(p.target_z, 2000.0f + oz);
  // Not idle: moving, far from the point, or due to re-think.
  for (int k = 0; k < 3; ++k) {
    MatchPlayer& q = mover();
    q.sub_state = kStandWatching;
    if (k == 0) q.speed = 100;
    if (k == 1) q.x += 300.0f;
    if (k == 2) {
      q.rethink_flags = 1;
      g_match_frame.frame_counter = q.id;
    }
    set_target_position(&q, -2000.0f, 0.0f);
    EXPECT_EQ(q.job_target_x, 0) << k;
    EXPECT_EQ(q.job_target_z, 0) << k;
  }
}

// A figure the keep-clear cycle holds on its point (its step byte set) only
// takes the point; the byte the active-player switch reads of a marked
// opponent holds nothing.
class MarkingHold : public ::testing::TestWithParam<int> {};

TEST_P(MarkingHold, AKeepClearFigureOnlyTakesThePoint) {
  for (const std::uint8_t step : {1, 2, 17, 20}) {
    MatchPlayer& p = mover(GetParam());
    p.mark_step = step;
    p.pressure_mode = 2;
    p.action_param_a = 1234;
    const std::uint32_t seed = g_match_random.state;
    set_target_position(&p, 9000.0f, 0.0f);
    EXPECT_EQ(p.target_x, 9000.0f) << int{step};
    EXPECT_EQ(p.pressure_mode, 2) << int{step};
    EXPECT_EQ(p.action_param_a, 1234) << int{step};
    EXPECT_EQ(p.command_bits, 0u) << int{step};
    EXPECT_EQ(g_match_random.state, seed) << "no pressure draw, step " << int{step};
  }
  MatchPlayer& q = mover(GetParam());
  q.marking_mode = 3;
  q.pressure_mode = 2;
  q.action_param_a = 1234;
  set_target_position(&q, 9000.0f, 0.0f);
  EXPECT_NE(q.action_param_a, 1234) << "the switch byte does not hold the run speed";
}

INSTANTIATE_TEST_SUITE_P(BothRates, MarkingHold, ::testing::Values(0, 1));

// The keep-clear setter: the pitch clamp, the dash of a player turning back
// to a far point, and the point laid on a dashing player's bent heading.
class MarkingSetter : public ::testing::TestWithParam<int> {
 protected:
  // Player 6 standing at (-2000, 0) on his old point, running toward +x.
  MatchPlayer& runner() {
    MatchPlayer& p = mover(GetParam());
    p.target_x = p.x;
    p.target_z = p.z;
    p.move_angle = p.facing = p.wanted_angle = 0;
    p.ball_angle = 0x2000;
    p.pressure_mode = 4;
    g_ball_play.ball_owner = 0;
    g_ball_play.keeper_ball_flag = 0;
    return p;
  }
};

TEST_P(MarkingSetter, ThePointIsKeptOnThePitchInAndOutOfPlay) {
  const struct {
    std::uint8_t situation;
    float x, z, want_x, want_z;
  } cases[] = {
      {kSituationOpenPlay, 20000.0f, -9000.0f, 12953.0f, -8217.0f},
      {kSituationFreeKick, -14000.0f, 8300.0f, -12953.0f, 8217.0f},
      {kSituationOpenPlay, 12953.9f, 8217.9f, 12953.9f, 8217.9f},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = runner();
    set_game_state(1, c.situation);
    set_marking_target_position(&p, c.x, c.z);
    EXPECT_EQ(p.target_x, c.want_x) << c.x;
    EXPECT_EQ(p.target_z, c.want_z) << c.x;
    EXPECT_EQ(p.command_bits, 0u) << c.x;
  }
}

TEST_P(MarkingSetter, APlayerTurningBackToAFarPointDashes) {
  const struct {
    const char* name;
    float old_way;
    std::uint16_t ball_angle;
    std::uint8_t situation;
    std::uint8_t keeper_ball;
    bool dash;
  } cases[] = {
      {"far from his old point, the ball behind his run", 2100.0f, 0x8000, kSituationOpenPlay, 0, true},
      {"the ball just over a quarter turn off", 2100.0f, 0x4001, kSituationOpenPlay, 0, true},
      {"the ball a quarter turn off", 2100.0f, 0x4000, kSituationOpenPlay, 0, false},
      {"near his old point", 2040.0f, 0x8000, kSituationOpenPlay, 0, false},
      {"out of play", 2100.0f, 0x8000, kSituationFreeKick, 0, false},
      {"a keeper holds the ball", 2100.0f, 0x8000, kSituationOpenPlay, 1, false},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = runner();
    set_game_state(1, c.situation);
    g_ball_play.keeper_ball_flag = c.keeper_ball;
    p.target_x = p.x + c.old_way;
    p.ball_angle = c.ball_angle;
    // The new point lies behind him: no bend.
    set_marking_target_position(&p, p.x - 3000.0f, p.z);
    EXPECT_EQ((p.command_bits & match_shorthands::kDashCommand) != 0, c.dash) << c.name;
    EXPECT_EQ(p.target_x, -5000.0f) << c.name;
    EXPECT_EQ(p.target_z, 0.0f) << c.name;
    EXPECT_EQ(p.pressure_mode, 4) << c.name;
  }
}

TEST_P(MarkingSetter, ADashingPlayerRunsOnHisHeadingBentTowardThePoint) {
  // The bend is 2048 a frame at 60 Hz, 2457 at 50 (the same turn a second).
  const std::int32_t bend = GetParam() == 0 ? 2048 : 2457;
  // A point the bend reaches (or one left alone) stays where it was asked.
  constexpr std::int32_t kAsked = 0x10000;
  const struct {
    const char* name;
    std::int32_t off;  // the point's bearing from his run
    std::int32_t want;
  } cases[] = {
      {"well off to the left", 0x0c00, bend},
      {"well off to the right", -0x0c00, -bend},
      {"within the bend", 0x0400, kAsked},
      {"on his run", 0, kAsked},
      {"beyond a sixteenth of a turn: left where it is", 0x1200, kAsked},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = runner();
    p.pressure_mode = 6;  // dashes at any distance
    const auto a = static_cast<std::uint32_t>(c.off) & 0xffffu;
    const float x = p.x + static_cast<float>(dir_step_x(a, 3000)), z = p.z + static_cast<float>(dir_step_z(a, 3000));
    set_marking_target_position(&p, x, z);
    EXPECT_NE(p.command_bits & match_shorthands::kDashCommand, 0u) << c.name;
    EXPECT_EQ(p.pressure_mode, 6) << c.name;
    // The bearing is read from the angle table, so a reached point may lie
    // a table step off the one asked.
    const auto w = static_cast<std::uint32_t>(c.want) & 0xffffu;
    const float want_x = c.want == kAsked ? x : p.x + static_cast<float>(dir_step_x(w, 3000));
    const float want_z = c.want == kAsked ? z : p.z + static_cast<float>(dir_step_z(w, 3000));
    const float tol = c.want == kAsked ? 48.0f : 3.0f;
    EXPECT_NEAR(p.target_x, want_x, tol) << c.name;
    EXPECT_NEAR(p.target_z, want_z, tol) << c.name;
  }
  // Along the touch line the bent heading would leave the pitch: the point
  // is held on it.
  MatchPlayer& p = runner();
  p.pressure_mode = 6;
  p.z = 8100.0f;
  p.move_angle = 0x10000 - 0x0c00;  // toward +x, drifting toward the line
  set_marking_target_position(&p, p.x + 3000.0f, 8217.0f);
  EXPECT_EQ(p.target_z, 8217.0f);
  EXPECT_NE(p.command_bits & match_shorthands::kDashCommand, 0u);
}

// The marking pressure mode: 4 near the new point, at least 4 beyond 2048,
// 6 for an open run toward a point ahead beyond 512.
TEST_P(MarkingSetter, PressureModeByDistanceAndOpenRun) {
  const struct {
    float way;
    std::uint8_t before;
    bool open_run;
    std::uint8_t want;
  } cases[] = {
      {1000.0f, 6, false, 4}, {1000.0f, 1, false, 4}, {2100.0f, 2, false, 4}, {2100.0f, 5, false, 5},
      {2100.0f, 6, false, 6}, {600.0f, 2, true, 6},   {-600.0f, 2, true, 4},  {500.0f, 2, true, 4},
      {2100.0f, 5, true, 6},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = runner();
    if (c.open_run) {
      // Far up in the opponents' half with all of them behind him.
      p.x = 8000.0f;
      for (std::uint8_t id = 13; id <= 22; ++id) player_by_id(id).x = -10000.0f;
    }
    p.pressure_mode = c.before;
    p.target_x = p.x + c.way;
    p.target_z = p.z;
    marking_pressure_mode(&p, static_cast<std::uint32_t>(c.way * c.way));
    EXPECT_EQ(p.pressure_mode, c.want) << c.way << " from " << int{c.before} << (c.open_run ? " open" : "");
  }
}

// The marking dash test, a table of modes, holders, sides and distances.
TEST_P(MarkingSetter, DashTestByModeHolderSideAndDistance) {
  enum Holder { kNobody, kMate, kMateStill, kMateFacingHim, kOpponent };
  const struct {
    const char* name;
    std::uint8_t mode;
    Holder holder;
    float way;  // the point straight ahead (+) or behind (-) him
    std::int32_t speed;
    bool early, tired, off_run, want;
  } cases[] = {
      {"mode 1 never", 1, kMate, 9000.0f, 0, false, false, false, false},
      {"mode 6 always", 6, kNobody, 100.0f, 0, false, false, false, true},
      {"mode 6 worn out", 6, kNobody, 9000.0f, 0, false, true, false, false},
      {"mode 4 never", 4, kMate, 9000.0f, 0, false, false, false, false},
      {"mode 5, nobody on the ball", 5, kNobody, 9000.0f, 0, false, false, false, false},
      {"mode 5, the holder stands", 5, kMateStill, 9000.0f, 0, false, false, false, false},
      {"mode 5, early analysis runs", 5, kMate, 9000.0f, 0, true, false, false, false},
      {"with the ball, beyond 3072 on his run", 5, kMate, 3100.0f, 0, false, false, false, true},
      {"with the ball, within 3072", 5, kMate, 3000.0f, 0, false, false, false, false},
      {"with the ball, off his run", 5, kMate, 3100.0f, 0, false, false, true, false},
      {"with the ball, the holder faces him", 5, kMateFacingHim, 1100.0f, 0, false, false, false, true},
      {"with the ball, the holder faces him, within 1024", 5, kMateFacingHim, 1000.0f, 0, false, false, false, false},
      {"defending, the point ahead", 5, kOpponent, 3100.0f, 0, false, false, false, false},
      {"defending, the point behind", 5, kOpponent, -3100.0f, 0, false, false, true, true},
      {"at a sprint: two thirds", 5, kMate, 2100.0f, 7000, false, false, false, true},
      {"at a sprint: within two thirds", 5, kMate, 2000.0f, 7000, false, false, false, false},
      {"at a sprint, the point behind his back", 5, kOpponent, -3100.0f, 7000, false, false, true, false},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = runner();
    p.pressure_mode = c.mode;
    p.speed = c.speed;
    p.wanted_angle = c.off_run ? 0x8000 : 0;
    if (c.tired) p.speed_cap = static_cast<std::uint8_t>(rated_ability(&p) / 10 + 16);
    if (c.early) g_computer_players.in_play_ticks = 0;
    p.target_x = p.x + c.way;
    p.target_z = p.z;
    if (c.holder != kNobody) {
      const std::uint8_t id = c.holder == kOpponent ? 17 : 8;
      MatchPlayer& h = player_by_id(id);
      h.x = p.x;
      h.z = p.z + 3000.0f;
      h.speed = c.holder == kMateStill ? 0 : 500;
      kvtest::refresh_player_geometry();
      h.facing = static_cast<std::uint16_t>(match_shorthands::bearing_to(&h, p.id) +
                                            (c.holder == kMateFacingHim ? 0 : 0x8000));
      g_ball_play.ball_owner = id;
      g_ball_play.out_of_possession[p.team & 1] = c.holder == kOpponent ? 1 : 0;
      g_ball_play.out_of_possession[(p.team & 1) ^ 1] = c.holder == kOpponent ? 0 : 1;
    }
    const std::uint32_t d2 = static_cast<std::uint32_t>(c.way * c.way);
    EXPECT_EQ(marking_dash_wanted(&p, d2), c.want) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, MarkingSetter, ::testing::Values(0, 1));

TEST(TargetSetters, RunSpeedCapNeverFallsBelowTheJogAndClimbsByHalves) {
  const std::int32_t h = 10, sprint = 6400 - 12 * h, jog = 4864 - 12 * h;
  const struct {
    const char* name;
    std::uint8_t mode;
    float way;
    bool dash;
    std::int32_t old_cap, want;
  } cases[] = {
      {"mode 0", 0, 8000.0f, false, 3000, jog},
      {"mode 1 near", 1, 500.0f, false, 3000, jog},
      {"mode 5", 5, 500.0f, false, 3000, (3000 + sprint) / 2},
      {"mode 3 close", 3, 1000.0f, false, 6000, jog},
      {"mode 3 far", 3, 1320.0f, false, jog, (jog + 6000) / 2},
      {"mode 3 very far", 3, 20000.0f, false, jog, (jog + sprint) / 2},
      {"dash", 2, 100.0f, true, jog, sprint},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = mover();
    p.speed_cap = h;
    p.pressure_mode = c.mode;
    p.action_param_a = c.old_cap;
    p.command_bits = c.dash ? match_shorthands::kDashCommand : 0;
    set_run_speed_for_target(&p, p.x + c.way, p.z, kTargetRunFrames);
    EXPECT_EQ(p.action_param_a, c.want) << c.name;
  }
  MatchPlayer& q = mover();
  q.action_state = kActRunToBall;
  q.action_param_a = 77;
  set_run_speed_for_target(&q, 9000.0f, 0.0f, kTargetRunFrames);
  EXPECT_EQ(q.action_param_a, 77) << "only the off-ball move has the cap";
}

TEST(TargetSetters, RawSetterKeepsThePointAndRunsFarAtARestart) {
  MatchPlayer& p = mover();
  set_game_state(1, kSituationGoalKick);
  p.job = 4;
  p.pressure_mode = 4;
  set_target_position_raw(&p, p.x - 6000.0f, 8600.0f);
  EXPECT_EQ(p.target_x, -8000.0f);
  EXPECT_EQ(p.target_z, 8600.0f) << "no touch-line clamp";
  EXPECT_EQ(p.pressure_mode, 5);
  EXPECT_NE(p.command_bits & match_shorthands::kDashCommand, 0u);
  // Near: the distance rule, and no dash.
  MatchPlayer& q = mover();
  set_game_state(1, kSituationGoalKick);
  q.job = 4;
  set_target_position_raw(&q, q.x - 2500.0f, 0.0f);
  EXPECT_EQ(q.pressure_mode, 2);
  EXPECT_EQ(q.command_bits & match_shorthands::kDashCommand, 0u);
}

TEST(ZSpacing, ATeamMateTooCloseInZPushesTheTargetAside) {
  const struct {
    const char* name;
    float mate_z, target_z, want_z;
  } cases[] = {
      {"mate just below", -300.0f, 0.0f, -300.0f + 1024.0f},
      {"mate just above", 300.0f, 0.0f, 300.0f - 1024.0f},
      {"target far from the mate's", -300.0f, 3000.0f, 3000.0f},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = mover();
    MatchPlayer& m = player_by_id(7);
    m.x = p.x + 200.0f;
    m.z = c.mate_z;
    m.target_z = c.mate_z;
    p.job_target_x = 256;
    kvtest::refresh_player_geometry();
    std::int32_t slot = 0;
    float z = c.target_z;
    keep_z_spacing(&p, 1024.0f, slot, z);
    EXPECT_EQ(z, c.want_z) << c.name;
    EXPECT_EQ(slot, c.want_z == c.target_z ? 0 : 7) << c.name;
    if (slot != 0) {
      EXPECT_EQ(p.job_target_x, 0) << c.name;
    }
  }
  // Near the touch line the target goes to the inner side of the mate.
  MatchPlayer& p = mover();
  p.z = 8200.0f;
  MatchPlayer& m = player_by_id(7);
  m.x = p.x;
  m.z = m.target_z = 8000.0f;
  kvtest::refresh_player_geometry();
  std::int32_t slot = 0;
  float z = 8100.0f;
  keep_z_spacing(&p, 1024.0f, slot, z);
  EXPECT_EQ(z, 8000.0f - 1024.0f);
}

TEST(Blends, WeightsAreClampedAndStepsReachTheTarget) {
  EXPECT_EQ(blend_tenths(100.0f, 200.0f, -3.0f), 100.0f);
  EXPECT_EQ(blend_tenths(100.0f, 200.0f, 14.0f), 200.0f);
  EXPECT_FLOAT_EQ(blend_tenths(100.0f, 200.0f, 3.0f), 130.0f);
  EXPECT_EQ(blend_percent(100.0f, 200.0f, -1.0f), 100.0f);
  EXPECT_EQ(blend_percent(100.0f, 200.0f, 150.0f), 200.0f);
  EXPECT_FLOAT_EQ(blend_percent(100.0f, 200.0f, 25.0f), 125.0f);
  EXPECT_EQ(step_toward(10.0f, 0.0f, 10.0f), 10.0f) << "distance equal to the step";
  EXPECT_EQ(step_toward(10.7f, 0.0f, 10.5f), 10.7f) << "the distance is truncated";
  EXPECT_EQ(step_toward(-50.0f, 0.0f, 10.0f), -10.0f);
}

// The pressure mode through the full setter: the job rules, the marking
// hold, the early-cycle rule and the dash tests.
class PressureMode : public ::testing::TestWithParam<int> {};

TEST_P(PressureMode, JobRulesStepTheModeTowardTheirGoal) {
  // Job 45: 5 beyond 3072 from the target, 4 within.
  for (const float way : {3100.0f, 3000.0f}) {
    MatchPlayer& p = mover(GetParam());
    p.job = 45;
    set_target_position(&p, p.x + way, p.z);
    EXPECT_EQ(p.pressure_mode, way > 3072.0f ? 5 : 4) << way;
  }
  // Job 50 climbs one step per update up to 6.
  MatchPlayer& p = mover(GetParam());
  p.job = 50;
  p.pressure_mode = 3;
  for (const int want : {4, 5, 6, 6}) {
    set_target_position(&p, p.x + 500.0f, p.z);
    EXPECT_EQ(p.pressure_mode, want);
  }
}

TEST_P(PressureMode, EarlyInTheCycleADefenderClosesInAtOnce) {
  MatchPlayer& p = mover(GetParam());
  g_computer_players.in_play_ticks = 0;
  g_ball_play.out_of_possession[p.team & 1] = 1;
  g_ball.m.x = 6000.0f;  // the play in his opponents' half
  p.job = 45;
  p.pressure_mode = 5;
  const std::uint32_t seed = g_match_random.state;
  set_target_position(&p, p.x + 4000.0f, p.z);
  g_match_random.state = seed;
  const std::int32_t limit = scaled_frames(match_random_below(8));
  EXPECT_EQ(p.pressure_mode, limit > 0 ? 1 : 5);
}

TEST_P(PressureMode, SidesAreMirrored) {
  // The default rule: a player beyond the opponents' back line eases up.
  for (const int side : {0, 1}) {
    MatchPlayer& p = mover(GetParam(), side == 0 ? 6 : 17);
    const float s = side == 0 ? 1.0f : -1.0f;
    g_team_positions.lines.offside_x[side ^ 1] = 1000.0f * s;
    p.x = 1500.0f * s;
    p.job = 29;
    p.pressure_mode = 2;
    set_target_position(&p, p.x + 100.0f * s, p.z);
    EXPECT_EQ(p.pressure_mode, 3) << side;
    p.x = 500.0f * s;
    p.pressure_mode = 2;
    set_target_position(&p, p.x + 100.0f * s, p.z);
    EXPECT_NE(p.pressure_mode, 3) << side;
  }
}

TEST_P(PressureMode, DashTestsFollowTheModeAndTheFitness) {
  MatchPlayer& p = mover(GetParam());
  for (const std::uint8_t m : {1, 2, 3, 4}) {
    p.pressure_mode = m;
    EXPECT_FALSE(run_mode_dash_wanted(&p, 9000u * 9000u)) << int(m);
  }
  p.pressure_mode = 5;
  EXPECT_FALSE(run_mode_dash_wanted(&p, 1024u * 1024u));
  EXPECT_TRUE(run_mode_dash_wanted(&p, 1025u * 1025u));
  p.pressure_mode = 6;
  EXPECT_TRUE(run_mode_dash_wanted(&p, 257u * 257u));
  // In play: mode 6 dashes while he is fresh enough, not when worn out.
  p.speed_cap = 0;
  EXPECT_TRUE(pressure_dash_wanted(&p, 100u));
  p.speed_cap = static_cast<std::uint8_t>(rated_ability(&p) / 10 + 16);
  EXPECT_FALSE(pressure_dash_wanted(&p, 9000u * 9000u));
}

INSTANTIATE_TEST_SUITE_P(BothRates, PressureMode, ::testing::Values(0, 1));

}  // namespace
