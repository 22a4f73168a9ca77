// The jobs of the side with the ball: the hand-out of a re-think, the
// support job kept onside of the opponents' line as it will stand, the
// flank runs up the wing and their ends, the line of the opponents moved on
// by their velocities, and the choice of the flank runners. Both rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "attack_line_scene.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/run_analyses.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/defending_records.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

class AttackingJobs : public ::testing::TestWithParam<int> {
 protected:
  // Open play, side 0 (attacking +x) on the ball long enough for the side
  // analyses, every player standing in his move-to-target state; side 1's
  // keeper deep at 12000 and its outfield men in a line at x = line_x.
  void SetUp() override {
    kvtest::reset_scenario(7, GetParam());
    kvtest::stand_attack_against_line(kLine);
  }
  static constexpr float kLine = 2200.0f;
};

TEST_P(AttackingJobs, HandOutTurnsEntriesAndMarkingOrdersIntoJobs) {
  struct Case {
    const char* what;
    std::uint8_t job, holder_10, marking, keeper_ball, state;
    bool active;
    bool decided;
    std::uint8_t job_after;
  };
  const Case cases[] = {
      {"the keeper holds the ball", 8, 0, 0, 1, kActMoveToTarget, false, true, 7},
      {"the side's active player", 8, 7, 0, 0, kActMoveToTarget, true, false, 8},
      {"not moving to his target", 8, 7, 0, 0, kActRunToBall, false, false, 8},
      {"the ball player's job", 12, 7, 0, 0, kActMoveToTarget, false, false, 12},
      {"the holder of the job-10 run", 8, 7, 0, 0, kActMoveToTarget, false, true, 10},
      {"a man to mark comes first", 8, 7, 20, 0, kActMoveToTarget, false, true, 39},
      {"nothing for him", 8, 0, 0, 0, kActMoveToTarget, false, false, 8},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = player_by_id(7);
    p.job = c.job;
    p.action_state = c.state;
    p.role_fitness = 0;  // no roll of the step-10 tests succeeds
    g_defending.holders.holder_10 = c.holder_10;
    defending_fields::marking_target(&p) = c.marking;
    g_ball_play.keeper_ball_flag = c.keeper_ball;
    if (c.active) g_active_player_pair[0].active = 7;
    EXPECT_EQ(take_attacking_job(&p), c.decided) << c.what;
    EXPECT_EQ(p.job, c.job_after) << c.what;
    if (c.job_after == 39) {
      EXPECT_EQ(p.ai_target, 20) << c.what;
    }
  }
}

TEST_P(AttackingJobs, ARunnerAlreadyOnHisRunKeepsItsPhase) {
  MatchPlayer& p = player_by_id(7);
  p.job = 10;
  p.job_phase = 2;
  g_defending.holders.holder_10 = 7;
  EXPECT_TRUE(take_attacking_job(&p));
  EXPECT_EQ(p.job, 10);
  EXPECT_EQ(p.job_phase, 2);
}

TEST_P(AttackingJobs, ProjectedLineIsTheSecondLastMovedOnByVelocity) {
  const float n = static_cast<float>(frames_for_sim_rate(50));
  // Side 1 defends +x: one defender drops toward his goal (half speed), one
  // steps up.
  MatchPlayer& back = player_by_id(13);
  back.x = 3000.0f;
  back.vx = 10.0f;
  MatchPlayer& up = player_by_id(14);
  up.x = 2900.0f;
  up.vx = -10.0f;
  EXPECT_FLOAT_EQ(projected_offside_line(1, 50), 3000.0f + 5.0f * n);
  back.vx = -40.0f;
  // He steps up past the other: the line is the next deepest.
  EXPECT_FLOAT_EQ(projected_offside_line(1, 50), std::max({kLine, 2900.0f - 10.0f * n, 3000.0f - 40.0f * n}));
}

// In a drill that judges no offside, side 1's line is side 0's front man
// plus 1024 whatever side 1 does; side 0's line, and side 1's in a match or
// in a drill that judges offside, is the second-last man moved on.
TEST_P(AttackingJobs, ProjectedLineInADrillWithoutOffsideStandsBeyondTheFrontMan) {
  struct Case {
    const char* what;
    bool drill;
    std::uint8_t offside;
    bool front_rule;
  };
  const Case cases[] = {
      {"match", false, 0, false},
      {"drill judging offside", true, 1, false},
      {"drill without offside", true, 0, true},
  };
  for (const Case& c : cases) {
    SetUp();
    const float side0_line = projected_offside_line(0, 50);
    const float side1_line = projected_offside_line(1, 50);
    g_match_settings.play_mode = c.drill ? kPlayModeDrills : 0;
    g_match_settings.drill_kind = 4;
    g_match_settings.drill_offside = c.offside;
    const float want = c.front_rule ? g_team_positions.lines.front_x[0] + 1024.0f : side1_line;
    const float got1 = projected_offside_line(1, 50), got0 = projected_offside_line(0, 50);
    g_match_settings.play_mode = 0;
    g_match_settings.drill_kind = 0;
    g_match_settings.drill_offside = 0;
    if (c.front_rule) {
      ASSERT_NE(want, side1_line) << "the scene tells the two lines apart";
    }
    EXPECT_FLOAT_EQ(got1, want) << c.what;
    EXPECT_FLOAT_EQ(got0, side0_line) << c.what;
  }
}

// A job-8 man whose side lost the ball leaves the job unless he stays up
// front (deep in the opponents' half, with nobody on the ball); the side's
// active man leaves it in any case.
TEST_P(AttackingJobs, SupportEndsWhenTheSideLosesTheBall) {
  struct Case {
    const char* what;
    float x;
    bool active;
    std::uint8_t want;
  };
  const Case cases[] = {
      {"in his own half", -2000.0f, false, 36},
      {"the side's active man", 10000.0f, true, 36},
  };
  for (const Case& c : cases) {
    SetUp();
    g_ball_play.out_of_possession[0] = 1;
    g_ball_play.out_of_possession[1] = 0;
    MatchPlayer& p = player_by_id(7);
    p.x = c.x;
    p.z = 0.0f;
    p.job = 8;
    p.stay_forward = 0;
    if (c.active) g_active_player_pair[0].active = 7;
    job_support(&p);
    EXPECT_EQ(p.job, c.want) << c.what;
  }
  SetUp();
  MatchPlayer& q = player_by_id(7);
  q.job = 8;
  q.stay_forward = 5;  // still carried by the attack
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  job_support(&q);
  EXPECT_EQ(q.job, 8);
}

TEST_P(AttackingJobs, FlankRunnerRunsUpHisWingOnsideAndNotFarAheadOfTheBall) {
  struct Case {
    std::uint8_t job;
    float ball_x;
    float want_x, want_z;
  };
  const Case cases[] = {
      {9, 4000.0f, kLine - 320.0f, -7705.0f},
      {10, 4000.0f, kLine - 320.0f, 7705.0f},
      {9, -6000.0f, -6000.0f + 6732.5f, -7705.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = player_by_id(7);
    p.x = 0.0f;
    p.z = c.job == 9 ? -3000.0f : 3000.0f;
    p.job = c.job;
    (c.job == 9 ? g_defending.holders.holder_9 : g_defending.holders.holder_10) = 7;
    g_ball.m.x = c.ball_x;
    g_ball.m.z = p.z;
    run_job_handler(&p);
    EXPECT_EQ(p.job, c.job);
    EXPECT_EQ(p.job_phase, 2) << c.ball_x;
    EXPECT_FLOAT_EQ(p.target_x, c.want_x) << c.ball_x;
    EXPECT_FLOAT_EQ(p.target_z, c.want_z) << c.ball_x;
  }
}

// The wide support of a flank run (phase 4, the ball on the far flank):
// in a match he stands between the ball and the opponents' line by his
// line and his run against the play; in a drill a third of the way from the
// ball back to his side's front man.
TEST_P(AttackingJobs, FlankRunnerInWideSupportStandsByTheBallOrInADrillByHisFrontMan) {
  struct Case {
    const char* what;
    bool drill;
    float ball_x;
  };
  const Case cases[] = {
      {"match, ball level with the line", false, 2200.0f},
      {"match, ball short of the line", false, 1000.0f},
      {"drill, ball level with the line", true, 2200.0f},
      {"drill, ball short of the line", true, 1000.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    g_match_settings.play_mode = c.drill ? kPlayModeDrills : 0;
    MatchPlayer& p = player_by_id(7);
    p.x = 0.0f;
    p.z = 7000.0f;
    p.job = 10;
    p.job_phase = 4;
    g_defending.holders.holder_10 = 7;
    g_ball.m.x = c.ball_x;
    g_ball.m.z = -2000.0f;  // over 8729 across: the wide support holds
    const TeamLinesRecord& lines = g_team_positions.lines;
    float want = (2.0f * c.ball_x + lines.front_x[0]) / 3.0f;
    if (!c.drill) {
      std::int32_t w = 2 * player_position_line(&p);
      const std::uint16_t play_dir = g_ball_play.ball_owner != 0 && g_ball_play.ball_owner <= 22
                                         ? player_by_id(g_ball_play.ball_owner).facing
                                         : g_ball.m.direction;
      if (angle_distance(p.wanted_angle, play_dir) >= 0x2000) w += 2;
      want = blend_tenths(c.ball_x, lines.offside_x[1], static_cast<float>(w));
    }
    run_job_handler(&p);
    g_match_settings.play_mode = 0;
    ASSERT_EQ(p.job, 10) << c.what;
    EXPECT_EQ(p.job_phase, 4) << c.what;
    EXPECT_FLOAT_EQ(p.target_x, want + static_cast<float>(p.job_target_x)) << c.what;
  }
}

TEST_P(AttackingJobs, AFlankRunEndsWithoutItsEntryOrWhenAMateRunsInBehindNearby) {
  MatchPlayer& p = player_by_id(7);
  p.job = 9;
  run_job_handler(&p);
  EXPECT_EQ(p.job, 8) << "not the holder";
  const float gaps[] = {1000.0f, 1500.0f};
  for (float gap : gaps) {
    SetUp();
    MatchPlayer& r = player_by_id(7);
    r.job = 9;
    g_defending.holders.holder_9 = 7;
    MatchPlayer& mate = player_by_id(8);
    mate.x = r.x + gap;
    mate.z = r.z;
    mate.job = 18;
    mate.job_phase = 1;
    EXPECT_EQ(exclusive_run_exit_test(&r), gap < 1280.0f) << gap;
    EXPECT_EQ(r.job, gap < 1280.0f ? 8 : 9) << gap;
    if (gap < 1280.0f) {
      EXPECT_EQ(g_defending.holders.holder_9, 0);
    }
  }
}

TEST_P(AttackingJobs, LineRunnerStandsOnTheLineWithHisWidthScaledByZoneAndHisOffsetTwice) {
  struct Case {
    std::uint8_t zone;
    float scale;
    std::int16_t offset;
  };
  const Case cases[] = {{0, 1.0f, 0}, {2, 0.5f, 512}, {3, 0.25f, -768}, {5, 0.125f, 256}};
  for (const Case& c : cases) {
    SetUp();
    kvtest::give_sides_default_formation_cells();
    MatchPlayer& p = player_by_id(10);
    p.x = 0.0f;
    p.z = 2600.0f;
    p.job = 11;
    p.zone_code = c.zone;
    p.job_target_z = c.offset;
    g_defending.holders.holder_11 = 10;
    float base_x = 0.0f, base_z = 0.0f;
    compute_attack_target(&p, 0, base_x, base_z);
    run_job_handler(&p);
    ASSERT_EQ(p.job, 11) << int{c.zone};
    EXPECT_FLOAT_EQ(p.target_x, projected_offside_line(1, 50) - 128.0f + static_cast<float>(p.job_target_x))
        << int{c.zone};
    EXPECT_FLOAT_EQ(p.target_z, base_z * c.scale + 2.0f * static_cast<float>(c.offset)) << int{c.zone};
  }
}

TEST_P(AttackingJobs, FlankRunnerChoiceKeepsHoldersAndClosesAFlankOnTheLine) {
  for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).role_fitness = 0;  // nobody new
  JobHolderSlots& h = g_defending.holders;
  struct Case {
    const char* what;
    float ball_z;
    std::uint8_t job_of_9, wide_run_z_sign;
    std::uint8_t want_9, want_10;
  };
  // Ball on the -z flank: flank 9 is open; flank 10 stays open for a
  // job-10 runner while the ball is within 1024 of the middle.
  const Case cases[] = {
      {"both kept", -500.0f, 9, 0, 7, 8},
      {"flank 10 shut far from the middle", -3000.0f, 9, 0, 7, 0},
      {"holder in another job dropped", -500.0f, 39, 0, 0, 8},
      {"a wide run on the line shuts his flank", -500.0f, 9, 1, 7, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).role_fitness = 0;
    h.holder_9 = 7;
    h.holder_10 = 8;
    player_by_id(7).job = c.job_of_9;
    player_by_id(8).job = 10;
    if (c.wide_run_z_sign != 0) {
      player_by_id(5).job = 24;
      player_by_id(5).z = 3000.0f;
    }
    g_ball.m.z = c.ball_z;
    choose_jobs_9_to_11();
    EXPECT_EQ(h.holder_9, c.want_9) << c.what;
    EXPECT_EQ(h.holder_10, c.want_10) << c.what;
  }
  // Without the gate (nobody clearly on the ball) every entry is cleared.
  g_ball_play.out_of_possession[1] = 0;
  choose_jobs_9_to_11();
  EXPECT_EQ(h.holder_9, 0);
  EXPECT_EQ(h.holder_10, 0);
}

// Job 21 runs for a point 1024 beyond the opponents' line; a team-mate
// beside him makes him escape into the channel, beyond the line he turns
// back, and once his escapes pass his ability's limit the job ends on the
// next frame.
TEST_P(AttackingJobs, ChannelRunnerRunsBeyondTheLineEscapesCrowdsAndStopsAtHisLimit) {
  JobHolderSlots& h = g_defending.holders;
  const auto runner = [&](float x, float z) -> MatchPlayer& {
    MatchPlayer& p = player_by_id(7);
    p.x = x;
    p.z = z;
    p.job = 21;
    h.holder_21 = 7;
    return p;
  };
  {
    MatchPlayer& p = runner(0.0f, 3000.0f);
    run_job_handler(&p);
    EXPECT_EQ(p.job, 21);
    EXPECT_EQ(p.job_phase, 1);
    EXPECT_FLOAT_EQ(p.target_x, kLine + 1024.0f);
  }
  {
    SetUp();
    MatchPlayer& p = runner(0.0f, 3000.0f);
    player_by_id(8).x = 300.0f;
    player_by_id(8).z = 3000.0f;
    EXPECT_EQ(channel_run_test(&p, 2), 1);
    run_job_handler(&p);
    EXPECT_EQ(p.job_phase, 2) << "crowded by a team-mate";
    EXPECT_EQ(p.ai_task, 1) << "one escape";
  }
  {
    SetUp();
    MatchPlayer& p = runner(kLine + 600.0f, 3000.0f);
    EXPECT_EQ(channel_run_test(&p, 3), 1);
    p.job_phase = 3;
    p.move_angle = 0;  // running up-field
    p.wanted_angle = 0;
    run_job_handler(&p);
    EXPECT_EQ(p.job_phase, 3);
    const float dx = p.target_x - p.x, dz = p.target_z - p.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1024.0f, 2.0f) << "a point 1024 from him";
    EXPECT_LT(std::fabs(dz), 1024.0f) << "turned by at most an eighth of a turn";
  }
  {
    SetUp();
    MatchPlayer& p = runner(0.0f, 3000.0f);
    p.job_phase = 1;
    p.ai_task = 40;  // far past any ability's limit
    run_job_handler(&p);
    EXPECT_EQ(p.job_phase, 5);
    EXPECT_EQ(p.job, 21) << "the target of this frame still stands";
    run_job_handler(&p);
    EXPECT_NE(p.job, 21);
    EXPECT_EQ(h.holder_21, 0);
  }
}

// The turn back of the runs beyond the line (the channel run's phase 3
// always, the drift on the line only while he stands beyond the opponents'
// line) aims at the point 1024 ahead of him as it stands: the jitter the
// target setter adds to every target is cleared with it, so a runner whose
// jitter points up-field is not sent further beyond the line than the
// point. An onside drift keeps his jitter.
TEST_P(AttackingJobs, TheTurnBackPointStandsWithoutTheTargetJitter) {
  struct Case {
    const char* name;
    std::uint8_t job, phase;
    float x;
    bool turns_back;
  };
  const Case cases[] = {
      {"channel run beyond the line", 21, 3, kLine + 600.0f, true},
      {"drift beyond the line", 22, 1, kLine + 600.0f, true},
      {"drift onside", 22, 1, kLine - 3000.0f, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = player_by_id(7);
    p.x = c.x;
    p.z = 3000.0f;
    p.job = c.job;
    p.job_phase = c.phase;
    p.ai_task = c.job == 22 ? 1 : 0;
    p.move_angle = 0;  // running up-field
    p.wanted_angle = 0;
    p.job_target_x = 512;  // the jitter, up-field for side 0
    p.job_target_z = -256;
    g_defending.holders.holder_21 = c.job == 21 ? 7 : 0;
    g_defending.holders.holder_22 = c.job == 22 ? 7 : 0;
    run_job_handler(&p);
    ASSERT_EQ(p.job, c.job) << c.name;
    if (c.turns_back) {
      EXPECT_EQ(p.job_target_x, 0) << c.name;
      EXPECT_EQ(p.job_target_z, 0) << c.name;
      const float dx = p.target_x - p.x, dz = p.target_z - p.z;
      EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1024.0f, 2.0f) << c.name << ": the point 1024 from him";
    } else {
      EXPECT_EQ(p.job_target_x, 512) << c.name;
      EXPECT_EQ(p.job_target_z, -256) << c.name;
    }
  }
}

// The runs on the line keep a team-mate beside them at their width: with a
// mate 200 from him and aiming at the runner's own width, the runner's
// target moves to the run's spacing width on the other side of the mate.
TEST_P(AttackingJobs, TheRunsKeepTheirWidthFromAMateAtTheSamePoint) {
  struct Case {
    std::uint8_t job, phase;
    float z, width;
  };
  const Case cases[] = {
      {9, 0, -6500.0f, 1280.0f},  // up the wing (phase 2)
      {21, 4, 3000.0f, 1536.0f},  // beyond the line, the ball coming
      {22, 2, 0.0f, 1280.0f},     // holding the line
      {23, 0, 1000.0f, 1280.0f},  // waiting onside
      {24, 0, 6500.0f, 1280.0f},  // wide on the line
  };
  const auto run = [&](const Case& c, bool mate_beside, float mate_target_z) -> MatchPlayer& {
    SetUp();
    // No turn back: their line figure stands deeper than their players.
    g_team_positions.lines.offside_x[1] = kLine + 2000.0f;
    JobHolderSlots& h = g_defending.holders;
    h.holder_9 = h.holder_21 = h.holder_22 = h.holder_23 = 7;
    MatchPlayer& p = player_by_id(7);
    p.x = 0.0f;
    p.z = c.z;
    p.job = c.job;
    p.job_phase = c.phase;
    if (c.job == 22) p.ai_task = 1;
    g_ball.m.z = c.job == 21 ? -6000.0f : (c.job == 9 || c.job == 23) ? c.z : 0.0f;
    if (c.job == 9) g_ball.m.x = 4000.0f;  // ahead, so his line may push up
    if (mate_beside) {
      MatchPlayer& mate = player_by_id(8);
      mate.x = p.x + 200.0f;
      mate.z = p.z + 200.0f;
      mate.target_z = mate_target_z;
    }
    kvtest::refresh_player_geometry();
    run_job_handler(&p);
    return p;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "job " << int(c.job));
    const float alone_z = run(c, false, 0.0f).target_z;
    const MatchPlayer& p = run(c, true, alone_z);
    EXPECT_EQ(p.job, c.job);
    EXPECT_FLOAT_EQ(p.target_z, c.z + 200.0f - c.width);
  }
}

// The runs on the line end through the side's exit test for their job, not
// when the analyses name somebody else: the drift and the channel run end
// once the side defends (the channel runner only behind the ball), the
// drift also out wide, the wait far from the ball's width.
TEST_P(AttackingJobs, TheRunsOnTheLineEndByTheirExitTest) {
  struct Case {
    const char* what;
    std::uint8_t job;
    float x, z, ball_x, ball_z;
    bool side_defends, ends;
  };
  const Case cases[] = {
      {"channel run, another man named", 21, 0.0f, 3000.0f, 0.0f, 0.0f, false, false},
      {"channel run, the side defends behind the ball", 21, -1000.0f, 3000.0f, 0.0f, 0.0f, true, true},
      {"channel run, the side defends ahead of the ball", 21, 1000.0f, 3000.0f, 0.0f, 0.0f, true, false},
      {"drift, another man named", 22, 0.0f, 0.0f, 0.0f, 0.0f, false, false},
      {"drift, the side defends", 22, 0.0f, 0.0f, 0.0f, 0.0f, true, true},
      {"drift, out wide", 22, 0.0f, 6000.0f, 0.0f, 6000.0f, false, true},
      {"wait, near the ball's width", 23, 0.0f, 1000.0f, 0.0f, 0.0f, false, false},
      {"wait, far from the ball's width", 23, 0.0f, 5000.0f, 0.0f, -1000.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    g_team_positions.lines.offside_x[1] = kLine + 2000.0f;
    MatchPlayer& p = player_by_id(7);
    p.x = c.x;
    p.z = c.z;
    p.job = c.job;
    p.stay_forward = 1;  // the side's carry keeps the waiting man up
    JobHolderSlots& h = g_defending.holders;
    h.holder_21 = h.holder_22 = h.holder_23 = 8;
    g_ball.m.x = c.ball_x;
    g_ball.m.z = c.ball_z;
    if (c.side_defends) {
      g_ball_play.out_of_possession[0] = 1;
      g_ball_play.out_of_possession[1] = 0;
    }
    kvtest::refresh_player_geometry();
    run_job_handler(&p);
    EXPECT_EQ(p.job != c.job, c.ends);
  }
}

// Job 22 holds the line as it will stand: onside he goes for 128 short of
// it; a man 200 beyond it still counts as onside (the 256 margin) and, near
// his line point, is sent 1536 on; 300 beyond, he counts as offside from
// this frame (the branch of the flag as it stood still sends him on).
TEST_P(AttackingJobs, LineDriftRunnerHoldsTheProjectedLineWithAMargin) {
  struct Case {
    float x;
    std::int32_t flag_after;
    float want_x;
  };
  const Case cases[] = {
      {kLine - 3000.0f, 1, kLine - 128.0f},
      {kLine + 200.0f, 1, kLine + 200.0f + 1536.0f},
      {kLine + 300.0f, 0, kLine + 300.0f + 1536.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    // The opponents' own line figure stands deeper than their players, so
    // no turn back applies here.
    g_team_positions.lines.offside_x[1] = kLine + 2000.0f;
    MatchPlayer& p = player_by_id(7);
    p.x = c.x;
    p.z = 0.0f;
    p.job = 22;
    g_defending.holders.holder_22 = 7;
    run_job_handler(&p);
    EXPECT_EQ(p.job, 22) << c.x;
    EXPECT_EQ(p.ai_task, c.flag_after) << c.x;
    EXPECT_FLOAT_EQ(p.target_x, c.want_x) << c.x;
  }
}

// In the box (zone 5) the drift on the line swaps its sideways step (phase
// 4 steps toward positive z, phase 5 toward negative z, for side 0) to the
// far side of the ball only while he holds a mark of his own (the marking
// hold the marking code sets); being marked by an opponent swaps nothing,
// and outside the box the hold swaps nothing either.
TEST_P(AttackingJobs, LineDriftInTheBoxSwapsItsStepOnlyWhileHeHoldsAMark) {
  struct Case {
    const char* what;
    std::uint8_t phase, zone, marked_by, holds_mark;
    float z, ball_z;
    std::uint8_t phase_after;
  };
  const Case cases[] = {
      {"phase 4, marked by an opponent", 4, 5, 15, 0, -1000.0f, 1000.0f, 4},
      {"phase 4, holding a mark", 4, 5, 0, 1, -1000.0f, 1000.0f, 5},
      {"phase 4, holding a mark, ball on his side", 4, 5, 0, 1, 1000.0f, -1000.0f, 4},
      {"phase 4, holding a mark outside the box", 4, 3, 0, 1, -1000.0f, 1000.0f, 4},
      {"phase 5, marked by an opponent", 5, 5, 15, 0, 1000.0f, -1000.0f, 5},
      {"phase 5, holding a mark", 5, 5, 0, 1, 1000.0f, -1000.0f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    g_team_positions.lines.offside_x[1] = kLine + 2000.0f;
    MatchPlayer& p = player_by_id(7);
    p.x = kLine - 3000.0f;
    p.z = c.z;
    p.job = 22;
    p.job_phase = c.phase;
    p.ai_task = 1;  // onside
    p.zone_code = c.zone;
    p.marked_index = c.marked_by;
    p.mark_step = c.holds_mark;
    g_defending.holders.holder_22 = 7;
    g_ball.m.x = kLine - 4000.0f;
    g_ball.m.z = c.ball_z;
    kvtest::refresh_player_geometry();
    run_job_handler(&p);
    ASSERT_EQ(p.job, 22);
    EXPECT_EQ(p.job_phase, c.phase_after);
  }
}

// Job 23 waits 1024 onside of the line near the ball's width; with no
// danger in him (threat class below 3) he never steps onto the line.
TEST_P(AttackingJobs, LineWaiterWaitsOnsideNearTheBallUntilHeIsDangerous) {
  MatchPlayer& p = player_by_id(7);
  p.x = 0.0f;
  p.z = -3000.0f;  // within the wait's reach of the ball's width
  p.job = 23;
  g_defending.holders.holder_23 = 7;
  defending_fields::threat_class(&p) = 2;
  g_ball.m.x = 500.0f;
  g_ball.m.z = 2000.0f;
  for (int frame = 0; frame < 3; ++frame) run_job_handler(&p);
  EXPECT_EQ(p.job, 23);
  EXPECT_EQ(p.job_phase, 1);
  EXPECT_FALSE(wait_on_line_test(&p));
  EXPECT_FLOAT_EQ(p.target_x, kLine - 1024.0f);
  EXPECT_LE(std::fabs(p.target_z - g_ball.m.z), 1792.0f);
}

// The line runs go only to rated men: an unrated side names nobody and
// draws nothing from the match stream; without the common gate the entries
// are cleared.
TEST_P(AttackingJobs, LineRunChoiceNamesNobodyUnratedAndClearsWithoutTheGate) {
  JobHolderSlots& h = g_defending.holders;
  for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).role_fitness = 0;
  const std::uint32_t before = match_random_state();
  choose_jobs_21_22();
  choose_job23_holder();
  EXPECT_EQ(h.holder_21, 0);
  EXPECT_EQ(h.holder_22, 0);
  EXPECT_EQ(h.holder_23, 0);
  EXPECT_EQ(match_random_state(), before);
  for (std::uint8_t id = 2; id <= 11; ++id) EXPECT_FALSE(run_candidate_test(&player_by_id(id), 21));
  h.holder_21 = 7;
  h.holder_22 = 8;
  h.holder_23 = 9;
  g_ball_play.out_of_possession[1] = 0;
  choose_jobs_21_22();
  choose_job23_holder();
  EXPECT_EQ(h.holder_21, 0);
  EXPECT_EQ(h.holder_22, 0);
  EXPECT_EQ(h.holder_23, 0);
}

TEST_P(AttackingJobs, BallPlayerJobEndsTheFrameHeIsNoLongerTheBallPlayer) {
  MatchPlayer& p = player_by_id(7);
  p.job = 12;
  p.job_phase = 1;
  g_ball_play.ball_owner = 0;  // the ball runs loose and he is not the side's active man
  job_ai_on_ball(&p);
  EXPECT_EQ(p.job, 8);
  EXPECT_EQ(p.pressure_mode, 4);
}

// His task block lives only while he holds the ball player's job: leaving
// it for any job, by the dispatcher's hand-out or a restart's job, ends it;
// staying on it, or a change between other jobs (which keep their own
// values in the task field), leaves it.
TEST_P(AttackingJobs, LeavingTheBallPlayerJobEndsHisTaskWhateverTheRoute) {
  struct Case {
    const char* what;
    std::uint8_t from, to;
    bool only_if_changed, cleared;
  };
  const Case cases[] = {
      {"the hand-out gives him the active support job", 12, 14, true, true},
      {"the hand-out gives him the cover job", 12, 37, true, true},
      {"a throw-in job", 12, 3, false, true},
      {"the hand-out keeps him on the ball", 12, 12, true, false},
      {"the job set again", 12, 12, false, false},
      {"support to the attack job", 14, 8, true, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = player_by_id(7);
    p.job = c.from;
    p.job_phase = 1;
    p.ai_task = 10;
    p.ai_subtask = 3;
    p.ai_target = 9;
    p.ai_saved_bits = 0x20;
    p.ai_word = 5;
    p.ai_timer = 11;
    if (c.only_if_changed) set_player_job_if_changed(&p, c.to);
    else set_player_job(&p, c.to);
    EXPECT_EQ(p.job, c.to) << c.what;
    EXPECT_EQ(p.ai_task, c.cleared ? 0 : 10) << c.what;
    EXPECT_EQ(p.ai_subtask, c.cleared ? 0u : 3u) << c.what;
    EXPECT_EQ(p.ai_target, c.cleared ? 0 : 9) << c.what;
    EXPECT_EQ(p.ai_saved_bits, c.cleared ? 0 : 0x20) << c.what;
    EXPECT_EQ(p.ai_word, c.cleared ? 0 : 5) << c.what;
    EXPECT_EQ(p.ai_timer, c.cleared ? 0 : 11) << c.what;
  }
}

// A man who takes the ball player's job starts without the dribble run or
// skill move of the side's last ball player, with the sector lists in their
// first order.
TEST_P(AttackingJobs, ANewBallPlayerStartsWithoutTheLastOnesRunOrSkillMove) {
  MatchPlayer& p = player_by_id(7);
  SideAiState& side = g_computer_players.side[0];
  side.counter = 0x13;        // a wide run three frames on
  side.hold_countdown = 6;    // a skill move still playing
  side.hold_parameter = 7;
  fill_sector_lists(3);       // the flank lists in their other order
  const std::uint8_t flank_second = g_sector_lists.list[kListG][1];
  fill_sector_lists(255);
  const std::uint8_t first_order = g_sector_lists.list[kListG][1];
  ASSERT_NE(flank_second, first_order);
  fill_sector_lists(3);
  p.job = 12;
  p.job_phase = 0;
  g_ball_play.ball_owner = 0;  // he is no longer the ball player: the job ends after its first frame
  job_ai_on_ball(&p);
  EXPECT_EQ(side.counter, 0);
  EXPECT_EQ(side.hold_countdown, 0);
  EXPECT_EQ(g_sector_lists.list[kListG][1], first_order);
}

// The active man of the side with the ball, on a loose ball in the gauge
// kick facing away from the goal he attacks far from it, asks for the
// modifier; a man who is no longer active or near the ball leaves the job.
TEST_P(AttackingJobs, ActiveSupportAsksForTheModifierOnlyTurnedAwayFarFromGoal) {
  struct Case {
    const char* what;
    float x;
    std::uint16_t facing;
    bool modifier;
  };
  const Case cases[] = {
      {"turned away, far out", -2000.0f, 0x8000, true},
      {"facing the goal", -2000.0f, 0x0000, false},
      {"turned away at the goal", 11000.0f, 0x8000, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .x = c.x, .z = 0.0f, .facing = c.facing,
                                                    .action_state = kActGaugeKick});
    g_active_player_pair[0].active = 7;
    g_ball.m.x = c.x + 100.0f;
    g_ball_play.ball_owner = 0;
    kvtest::refresh_player_geometry();
    p.job = 14;
    p.job_phase = 0;
    p.command_bits = 0;
    job_active_support(&p);
    EXPECT_EQ(p.job, 14) << c.what;
    EXPECT_EQ((p.command_bits & 0x200u) != 0, c.modifier) << c.what;
  }
  SetUp();
  MatchPlayer& q = player_by_id(7);
  q.job = 14;
  job_active_support(&q);
  EXPECT_EQ(q.job, 8) << "neither active nor near the ball";
}

// A back who has gone up into the opponents' half is followed: a mate of
// the middle whose class (7 wide, 1 central) is not the back's role takes
// up his place. First the deepest-named mate behind him; else, from the
// wider search, the last within 4096 up-field of him (the first with the
// back's trait flag I). Nobody for a back short of 2304, for another role,
// or while a mate already follows.
TEST_P(AttackingJobs, AnAdvancedBackIsFollowedByAMateOfTheOtherLine) {
  struct Case {
    const char* what;
    std::uint8_t back_role;
    float back_x, mates_x;
    bool flag_i, mate_follows;
    std::uint8_t want;
  };
  const Case cases[] = {
      {"a full back, the central man last", 3, 3000.0f, -1000.0f, false, false, 7},
      {"role 1 skips the central class", 1, 3000.0f, -1000.0f, false, false, 6},
      {"role 7 skips the wide class", 7, 3000.0f, -1000.0f, false, false, 7},
      {"short of 2304", 3, 2000.0f, -1000.0f, false, false, 0},
      {"a role that is not followed", 2, 3000.0f, -1000.0f, false, false, 0},
      {"a mate already follows", 3, 3000.0f, -1000.0f, false, true, 0},
      {"mates up-field: the wider search, the last", 3, 3000.0f, 4000.0f, false, false, 7},
      {"mates up-field, flag I: the first", 3, 3000.0f, 4000.0f, true, false, 6},
      {"mates beyond his reach", 3, 3000.0f, 7500.0f, false, false, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    for (std::uint8_t id = 2; id <= 11; ++id) {
      player_by_id(id).role = 30;  // forwards: no class, outside 8..23
      player_by_id(id).job = 8;
    }
    MatchPlayer& back = player_by_id(3);
    back.role = c.back_role;
    back.x = c.back_x;
    g_team_data.squads[back.team & 1][back.squad_slot].ability[5] = c.flag_i ? (1u << 27) : 0u;
    MatchPlayer& wide = player_by_id(6);
    wide.role = 10;
    wide.x = c.mates_x;
    MatchPlayer& central = player_by_id(7);
    central.role = 13;
    central.x = c.mates_x;
    if (c.mate_follows) player_by_id(9).job = 16;
    JobHolderSlots& h = g_defending.holders;
    h.holder_16[0] = 0;
    h.param_16[0] = 0;
    choose_job16_runner(&back);
    EXPECT_EQ(h.holder_16[0], c.want) << c.what;
    if (c.want != 0) {
      EXPECT_EQ(h.param_16[0], 3) << c.what;
    }
  }
  // Asked again for the back he names, the entry is freed first.
  SetUp();
  MatchPlayer& back = player_by_id(3);
  back.role = 2;
  g_defending.holders.holder_16[0] = 7;
  g_defending.holders.param_16[0] = 3;
  choose_job16_runner(&back);
  EXPECT_EQ(g_defending.holders.holder_16[0], 0);
}

// The follower takes the job from the side's entry with the back's id, and
// goes to the back's formation place (short of halfway, z halved) until he
// is within 3072 of the back; then the job ends.
TEST_P(AttackingJobs, TheFollowerTakesUpTheBacksPlaceUntilHeIsNearHim) {
  MatchPlayer& back = player_by_id(3);
  back.role = 3;
  back.x = 6000.0f;
  back.z = 4000.0f;
  MatchPlayer& p = player_by_id(7);
  p.role = 13;
  p.job = 8;
  p.role_fitness = 0;
  g_defending.holders.holder_16[0] = 7;
  g_defending.holders.param_16[0] = 3;
  ASSERT_TRUE(take_attacking_job(&p));
  ASSERT_EQ(p.job, 16);
  EXPECT_EQ(p.ai_task, 3u);
  float x = 0.0f, z = 0.0f;
  compute_attack_target(&back, 0, x, z);
  job_follow_mate(&p);
  EXPECT_EQ(p.job_phase, 1) << "still far from him";
  EXPECT_FLOAT_EQ(p.target_x - static_cast<float>(p.job_target_x), std::min(x, 0.0f));
  EXPECT_FLOAT_EQ(p.target_z - static_cast<float>(p.job_target_z), z / 2.0f);
  p.x = back.x - 1000.0f;
  p.z = back.z;
  job_follow_mate(&p);
  EXPECT_EQ(p.job_phase, 2);
  job_follow_mate(&p);
  EXPECT_EQ(p.job, 8) << "near him: the job ends";
  EXPECT_EQ(g_defending.holders.holder_16[0], 0) << "and frees the entry";
}

// A man still in the defending job 36 when his side has the ball keeps it
// only while his defending carry lasts; once it has worn down he leaves it
// for job 8, unless he is a back in his own area with the ball loose deep
// in his half.
TEST_P(AttackingJobs, TheHoldingJobEndsOnceTheDefendingCarryHasWornDown) {
  struct Case {
    const char* what;
    std::uint8_t carry;
    float x, ball_x;
    std::uint8_t owner, want;
  };
  const Case cases[] = {
      {"a mate on the ball, the carry worn down", 0, -3000.0f, 0.0f, 2, 8},
      {"the carry still running", 5, -3000.0f, 0.0f, 2, 36},
      {"a back in his area, the ball loose deep", 0, -11000.0f, -9000.0f, 0, 36},
      {"a back in his area, the loose ball near halfway", 0, -11000.0f, -3000.0f, 0, 8},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = player_by_id(5);
    p.role = 3;
    p.x = c.x;
    p.z = 0.0f;
    p.job = 36;
    p.job_phase = 1;
    p.stay_back = c.carry;
    g_ball.m.x = c.ball_x;
    g_ball.m.z = 0.0f;
    g_ball_play.ball_owner = c.owner;
    g_team_positions.back_line_weight[0] = 0;
    job_hold_line(&p);
    EXPECT_EQ(p.job, c.want) << c.what;
  }
}

// Job 8 stands at his attack formation place, but onside: never beyond the
// opponents' line as it will stand 50 frames on, less 128; and spaced 1280
// in z (at the centre line) from his nearest team-mate aiming at the same z.
TEST_P(AttackingJobs, SupportStandsOnsideAndSpacedFromHisNearestMate) {
  // Their line steps up fast: 50 frames on it stands deep in his half.
  for (std::uint8_t id = 13; id <= 22; ++id) player_by_id(id).vx = -200.0f;
  MatchPlayer& p = player_by_id(7);
  p.job = 8;
  p.z = 0.0f;
  kvtest::refresh_player_geometry();
  float x = 0.0f, z = 0.0f;
  compute_attack_target(&p, 0, x, z);
  ASSERT_GT(x, projected_offside_line(1, 50)) << "his place lies beyond their line as it will stand";
  job_support(&p);
  EXPECT_FLOAT_EQ(p.target_x - static_cast<float>(p.job_target_x), projected_offside_line(1, 50) - 128.0f);

  SetUp();
  MatchPlayer& q = player_by_id(7);
  q.job = 8;
  q.z = 0.0f;
  compute_attack_target(&q, 0, x, z);
  MatchPlayer& mate = player_by_id(8);
  mate.z = 500.0f;
  mate.target_z = z;
  kvtest::refresh_player_geometry();
  job_support(&q);
  EXPECT_FLOAT_EQ(q.target_z, 500.0f - 1280.0f) << "1280 on his side of the mate";
  EXPECT_EQ(q.ai_subtask, 8u) << "the mate is kept for the next frame";
}

// The side's back line follows its carrier when he turns from his way
// (by 2) or is pressed (by 1, as it does while nobody holds the ball), and
// when none of the side is about to receive (by 1, and the ball shadow's
// hold by ten scaled frames); the counter runs down once an always cycle
// and goes without the analyses' gate. While it runs a back stands 3584
// behind the ball.
TEST_P(AttackingJobs, TheBackLineFollowsACarrierWhoTurnsOrIsPressed) {
  ComputerPlayers& cp = g_computer_players;
  struct Case {
    const char* what;
    bool turned, pressed, mate_receiving;
    int follow, shadow_hold;
  };
  const Case cases[] = {
      {"turned from his way", true, false, true, 2, 0},
      {"pressed", false, true, true, 1, 0},
      {"turned and pressed", true, true, true, 3, 0},
      {"calm, a mate about to receive", false, false, true, 0, 0},
      {"calm, nobody about to receive", false, false, false, 1, scaled_frames(10)},
  };
  const auto carry = [&](bool turned, bool pressed, bool mate_receiving) {
    SetUp();
    MatchPlayer& c = player_by_id(2);
    c.x = g_ball.m.x = -1000.0f;
    c.z = g_ball.m.z = 0.0f;
    c.facing = 0;
    c.wanted_angle = turned ? 0x8000 : 0;
    g_ball_play.ball_owner = 2;
    if (pressed) {
      player_by_id(13).x = c.x + 1000.0f;
      player_by_id(13).z = c.z;
    }
    if (mate_receiving) player_by_id(5).pass_readiness = 80;
    cp.back_line_follow = 0;
    cp.job19_hold = 0;
    kvtest::refresh_player_geometry();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    carry(c.turned, c.pressed, c.mate_receiving);
    update_job45_and_follow();
    EXPECT_EQ(cp.back_line_follow, c.follow);
    EXPECT_EQ(cp.job19_hold, c.shadow_hold);
  }
  carry(false, false, false);
  cp.back_line_follow = 200;
  age_analysis_counters();
  EXPECT_EQ(cp.back_line_follow, std::min(199, frames_for_sim_rate(40)));
  cp.back_line_follow = 5;
  g_ball_play.out_of_possession[1] = 0;  // nobody clearly on the ball
  update_job45_and_follow();
  EXPECT_EQ(cp.back_line_follow, 0);

  const float ball_xs[] = {-1000.0f, 1500.0f};
  for (float ball_x : ball_xs) {
    carry(false, false, true);
    g_ball.m.x = player_by_id(2).x = ball_x;
    g_ball.m.z = 1000.0f;
    MatchPlayer& back = player_by_id(3);
    back.role = 2;
    back.z = 0.0f;
    kvtest::refresh_player_geometry();
    float x = 0.0f, z = 0.0f;
    compute_attack_target(&back, 0, x, z);
    EXPECT_NE(x, ball_x - 3584.0f) << "his own place without the follow";
    cp.back_line_follow = 1;
    compute_attack_target(&back, 0, x, z);
    EXPECT_FLOAT_EQ(x, ball_x - 3584.0f) << ball_x;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, AttackingJobs, ::testing::Values(0, 1));

}  // namespace
