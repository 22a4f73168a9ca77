// The forward runs of the side with the ball. The run from deep (job 28):
// its hand-out from the holder entry, the attack on the opponents' line once
// the lanes ahead are clear, the step round a tight marker, the hold
// onside, its end when the side loses the ball, and the analysis that names
// its holder. The run on the last line (job 30): the hold-back margin by
// ability, alike for both sides, and the way back. The cover behind the
// ball (job 29): its hand-out, its posts, the middle of the line and its
// end. Both rates.
#include <gtest/gtest.h>

#include <cmath>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/run_analyses.h"
#include "match/ai/tactics/forward_runs.h"
#include "attack_line_scene.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/defending_records.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kRunner = 7, kMarker = 15;

class RunFromDeep : public ::testing::TestWithParam<int> {
 protected:
  // Open play, side 0 (attacking +x) on the ball through its man 2 at the
  // centre spot; side 1's outfield men in a line at x = kLine, its keeper
  // deep; side 0's front line at kFront; the runner (7) deep on the left.
  void SetUp() override {
    kvtest::reset_scenario(19, GetParam());
    kvtest::stand_attack_against_line(kLine);
    g_team_positions.lines.front_x[0] = kFront;
    g_ball_play.ball_owner = 2;
    kvtest::place_scenario_player({.id = 2, .x = 0.0f, .z = 0.0f, .action_state = kActMoveToTarget});
  }
  static MatchPlayer& runner(float x, float z) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kRunner, .x = x, .z = z, .action_state = kActMoveToTarget});
    p.job = 28;
    p.job_phase = 0;
    p.wanted_angle = 0;
    p.zone_code = 1;
    p.pass_readiness = 0;
    g_defending.holders.holder_28 = kRunner;
    return p;
  }
  static constexpr float kLine = 6000.0f, kFront = 3000.0f;
};

INSTANTIATE_TEST_SUITE_P(Rates, RunFromDeep, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

// The holder entry becomes the job on his re-think, and the job's handler
// is the run from deep (it steers him: the formation place is not held).
TEST_P(RunFromDeep, TheHolderEntryIsHandedOutAndRunsTheJob) {
  MatchPlayer& p = runner(-1000.0f, 3000.0f);
  p.job = 8;
  p.role_fitness = 0;  // no roll of the step-10 tests succeeds
  EXPECT_TRUE(take_attacking_job(&p));
  EXPECT_EQ(p.job, 28);
  run_job_handler(&p);
  EXPECT_EQ(p.job, 28);
  EXPECT_NE(p.job_phase, 0);
  EXPECT_GE(p.target_x, kFront - 2048.0f) << "no further back than 2048 behind his front line";
}

// With the lanes ahead clear he attacks the line: his target moves up
// toward a point 256 onside of it, keeping his width; beyond the line he is
// brought back onside.
TEST_P(RunFromDeep, AttacksTheLineThroughClearLanesAndStaysOnside) {
  MatchPlayer& p = runner(-1000.0f, 3000.0f);
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 3);
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 3);
  EXPECT_GT(p.target_x, kFront - 2048.0f);
  EXPECT_LE(p.target_x, kLine - 256.0f);
  EXPECT_FLOAT_EQ(p.target_z, 3000.0f);

  SetUp();
  MatchPlayer& q = runner(kLine + 500.0f, 3000.0f);
  q.job_phase = 3;
  run_job_handler(&q);
  EXPECT_FLOAT_EQ(q.target_x, kLine - 256.0f);
}

// A tight marker sends him round: his target lies 768 from the marker.
// The marker test holds up to 1536 away, and up to 2048 for a man already
// beating his marker.
TEST_P(RunFromDeep, StepsRoundATightMarker) {
  struct Case {
    float gap;
    std::uint8_t phase;
    bool marked_close;
  };
  const Case cases[] = {{1400.0f, 1, true}, {1700.0f, 1, false}, {1700.0f, 2, true}, {2100.0f, 2, false}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = runner(-1000.0f, 3000.0f);
    kvtest::place_scenario_player({.id = kMarker, .x = -1000.0f + c.gap, .z = 3000.0f, .facing = 0x8000});
    p.marked_index = kMarker;
    kvtest::refresh_player_geometry();
    p.job_phase = c.phase;
    EXPECT_EQ(run_from_deep_test(&p, 2), c.marked_close) << c.gap << " in phase " << int(c.phase);
    p.pass_readiness = 50;
    EXPECT_FALSE(run_from_deep_test(&p, 2)) << "an open man is not stuck with his marker";
  }
  SetUp();
  MatchPlayer& p = runner(-1000.0f, 3000.0f);
  const MatchPlayer& m = kvtest::place_scenario_player({.id = kMarker, .x = 0.0f, .z = 3000.0f, .facing = 0x8000});
  p.marked_index = kMarker;
  kvtest::refresh_player_geometry();
  run_job_handler(&p);
  ASSERT_EQ(p.job_phase, 2);
  run_job_handler(&p);
  EXPECT_NEAR(std::hypot(p.target_x - m.x, p.target_z - m.z), 768.0f, 2.0f);
}

// The run ends the frame his side loses the ball, and frees the entry.
TEST_P(RunFromDeep, EndsWhenTheSideLosesTheBall) {
  MatchPlayer& p = runner(-1000.0f, 3000.0f);
  run_job_handler(&p);
  EXPECT_EQ(p.job, 28);
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  run_job_handler(&p);
  EXPECT_NE(p.job, 28);
  EXPECT_EQ(g_defending.holders.holder_28, 0);
}

// The analysis names nobody from an unrated side and draws nothing for it;
// without the common gate it clears its entry; while a man runs job 28 the
// entry is left as it stands.
TEST_P(RunFromDeep, HolderChoiceNamesNobodyUnratedAndClearsWithoutTheGate) {
  JobHolderSlots& h = g_defending.holders;
  for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).role_fitness = 0;
  h.holder_28 = 0;
  const std::uint32_t before = match_random_state();
  choose_job28_holder();
  EXPECT_EQ(h.holder_28, 0);
  EXPECT_EQ(match_random_state(), before);
  player_by_id(9).job = 28;
  h.holder_28 = 9;
  choose_job28_holder();
  EXPECT_EQ(h.holder_28, 9);
  g_ball_play.out_of_possession[1] = 0;
  choose_job28_holder();
  EXPECT_EQ(h.holder_28, 0);
}

// Job 30 beyond the projected line with no margin comes back to 128 onside
// of it and turns to phase 2 in the same frame; in phase 2 he aims 1024
// behind the line as it will stand 44 frames on, and takes phase 1 again
// once behind the opponents' current line.
TEST_P(RunFromDeep, LastLineRunnerBeyondTheLineComesBack) {
  g_computer_players.play_ticks = 0;
  MatchPlayer& p = runner(kLine + 200.0f, 3000.0f);
  p.job = 30;
  g_defending.holders.holder_30 = kRunner;
  run_job_handler(&p);
  EXPECT_EQ(p.job, 30);
  EXPECT_EQ(p.job_phase, 2);
  EXPECT_FLOAT_EQ(p.target_x, kLine - 128.0f);
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 2);
  EXPECT_FLOAT_EQ(p.target_x, kLine - 1024.0f);
  EXPECT_FLOAT_EQ(p.target_z, p.z);
  p.x = kLine - 300.0f;
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 1);
}

// Near goal, crowded and without an open run, an unskilled runner without
// traits is held 364 + 128 onside of the projected line; side 1, on the pitch turned half
// round, is held by the same margin along its own attack.
TEST_P(RunFromDeep, LastLineRunnerIsHeldOnsideAlikeOnBothSides) {
  float held[2] = {};
  for (int side = 0; side < 2; ++side) {
    SetUp();
    const float s = side == 0 ? 1.0f : -1.0f;
    const std::uint8_t first = side == 0 ? 13 : 2;
    for (std::uint8_t k = 0; k < 10; ++k)
      kvtest::place_scenario_player({.id = static_cast<std::uint8_t>(first + k), .x = s * kLine,
                                     .z = s * (-7000.0f + 1400.0f * k), .facing = side == 0 ? std::uint16_t{0x8000} : std::uint16_t{0},
                                     .action_state = kActMoveToTarget});
    kvtest::place_scenario_player({.id = static_cast<std::uint8_t>(first - 1), .x = s * 12000.0f, .z = 0.0f});
    // One of them just ahead of the runner on his way to goal: no open run.
    kvtest::place_scenario_player({.id = first, .x = s * 5900.0f, .z = s * 2961.0f,
                                   .facing = side == 0 ? std::uint16_t{0x8000} : std::uint16_t{0},
                                   .action_state = kActMoveToTarget});
    g_ball_play.out_of_possession[side] = 0;
    g_ball_play.out_of_possession[side ^ 1] = 1;
    g_team_positions.lines.offside_x[side ^ 1] = s * kLine;
    g_computer_players.play_ticks = 0;
    const std::uint8_t id = side == 0 ? kRunner : kRunner + 11;
    MatchPlayer& p = kvtest::place_scenario_player({.id = id, .x = s * (kLine - 200.0f), .z = s * 3000.0f, .action_state = kActMoveToTarget});
    // No traits (flags in bit 31 of word 2 and bit 30 of word 5) and an
    // ability of 40 in word 6, bits 7..13, which rescales to 0.
    SquadPlayer& sp = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
    sp.ability[2] &= ~(1u << 31);
    sp.ability[5] &= ~(1u << 30);
    sp.ability[6] = (sp.ability[6] & ~(0x7fu << 7)) | (40u << 7);
    p.job = 30;
    p.job_phase = 1;
    p.zone_code = 4;
    g_defending.holders.holder_30 = id;
    g_ball.m.x = 0.0f;
    g_ball.m.z = 0.0f;
    kvtest::refresh_player_geometry();
    run_job_handler(&p);
    EXPECT_EQ(p.job, 30) << "side " << side;
    EXPECT_EQ(p.job_phase, 1) << "side " << side;
    held[side] = s * p.target_x;
  }
  EXPECT_FLOAT_EQ(held[0], kLine - 364.0f - 128.0f);
  EXPECT_FLOAT_EQ(held[1], held[0]);
}

}  // namespace

// The cover behind the ball (job 29), in the same scene: side 0's back line
// stands at kOwnLine (3000 behind its column, nobody near its middle), the
// coverer (4) a little behind the ball on the left.
class CoverBehindBall : public RunFromDeep {
 protected:
  static MatchPlayer& coverer(std::uint8_t role, float x, float z) {
    g_team_positions.lines.offside_x[0] = kOwnLine;
    MatchPlayer& p = kvtest::place_scenario_player({.id = kCoverer, .x = x, .z = z, .action_state = kActMoveToTarget});
    kvtest::give_place_of_role(p, role);
    p.job = 8;
    p.job_phase = 0;
    p.role_fitness = 99;  // the rating roll always succeeds
    kvtest::refresh_player_geometry();
    return p;
  }
  static constexpr std::uint8_t kCoverer = 4;
  static constexpr float kOwnLine = -7000.0f;
};

INSTANTIATE_TEST_SUITE_P(Rates, CoverBehindBall, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

// A rated back of his side's own half within 2048 behind the ball is given
// the cover; he takes the post of his role's flank, 256 ahead of his own
// line. An unrated one, a midfielder, or a back further behind is not, and
// the unrated one draws nothing.
TEST_P(CoverBehindBall, TheHandOutGivesARatedBackThePostOfHisFlank) {
  struct Case {
    std::uint8_t role;
    std::uint8_t phase;
    float post_z;
  };
  const Case cases[] = {{1, 2, -5819.33f}, {7, 3, 5819.33f}, {8, 4, -8729.0f}, {9, 5, 8729.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.role));
    SetUp();
    MatchPlayer& p = coverer(c.role, -1500.0f, -3000.0f);
    ASSERT_TRUE(take_attacking_job(&p));
    ASSERT_EQ(p.job, 29);
    run_job_handler(&p);
    EXPECT_EQ(p.job, 29);
    EXPECT_EQ(p.job_phase, c.phase);
    EXPECT_LT(std::fabs(p.target_z - c.post_z), std::fabs(p.z - c.post_z)) << "toward his post";
    EXPECT_LE(std::fabs(p.target_z), 7705.0f);
  }
  SetUp();
  MatchPlayer& unrated = coverer(8, -1500.0f, -3000.0f);
  unrated.role_fitness = 0;
  const std::uint32_t before = match_random_state();
  EXPECT_FALSE(job29_test(&unrated));
  EXPECT_EQ(match_random_state(), before);
  EXPECT_FALSE(job29_test(&coverer(12, -1500.0f, -3000.0f))) << "a midfielder";
  EXPECT_FALSE(job29_test(&coverer(8, -2100.0f, -3000.0f))) << "more than 2048 behind the ball";
}

// The wide post steps forward as the ball comes across toward it; the job
// ends once he is more than 2560 behind the ball or his side loses it.
TEST_P(CoverBehindBall, TheWidePostStepsUpAsTheBallComesAcrossAndTheJobEnds) {
  float target_x[2] = {};
  for (int near = 0; near < 2; ++near) {
    SetUp();
    g_ball.m.z = near ? -7000.0f : 7000.0f;
    MatchPlayer& p = coverer(8, -1500.0f, -3000.0f);
    p.job = 29;
    run_job_handler(&p);
    ASSERT_EQ(p.job_phase, 4);
    target_x[near] = p.target_x;
  }
  EXPECT_GT(target_x[1], target_x[0] + 3000.0f);

  SetUp();
  MatchPlayer& p = coverer(8, -2400.0f, -3000.0f);
  p.job = 29;
  run_job_handler(&p);
  EXPECT_EQ(p.job, 29) << "2400 behind the ball is within the job's 2560";
  p.x = -2700.0f;
  run_job_handler(&p);
  EXPECT_NE(p.job, 29);
  SetUp();
  MatchPlayer& q = coverer(8, -1500.0f, -3000.0f);
  q.job = 29;
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  run_job_handler(&q);
  EXPECT_NE(q.job, 29);
}

// While the side's ball player is turned away and nobody stands at the
// middle of the back line, he fills it; there he stays while at most one
// man (himself) stands near it, and a second sends him back to his post.
TEST_P(CoverBehindBall, HeFillsTheMiddleOfTheLineWhileTheBallPlayerIsTurnedAway) {
  MatchPlayer& p = coverer(8, -1500.0f, -3000.0f);
  p.job = 29;
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 4) << "not turned away: his post";
  side_ai(&p).active_turned_away = 1;
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 6);
  run_job_handler(&p);
  EXPECT_FLOAT_EQ(p.target_z, 0.0f);
  side_ai(&p).active_turned_away = 0;
  g_ball.m.x = kOwnLine + 2000.0f;
  p.x = kOwnLine + 200.0f;
  p.z = 300.0f;
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 6) << "alone at the middle he stays";
  kvtest::place_scenario_player({.id = 5, .x = kOwnLine, .z = -400.0f, .action_state = kActMoveToTarget});
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 0) << "a second man there sends him back to his post";
}

// The analysis names the last rated back of each half of the width (entry 0
// the half at -z), keeps a man already in the job as his half's entry, and
// names nobody from an unrated side, drawing nothing for it.
TEST_P(CoverBehindBall, TheAnalysisNamesARatedBackForEachHalf) {
  g_computer_players.play_ticks = 255;
  JobHolderSlots& h = g_defending.holders;
  for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).role_fitness = 0;
  const std::uint32_t before = match_random_state();
  choose_job29_holders();
  EXPECT_EQ(h.holder_29[0], 0);
  EXPECT_EQ(h.holder_29[1], 0);
  EXPECT_EQ(match_random_state(), before);

  coverer(8, -1500.0f, -3000.0f);
  MatchPlayer& right = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .z = 3000.0f, .action_state = kActMoveToTarget});
  right.role = 9;
  right.job = 29;
  kvtest::refresh_player_geometry();
  choose_job29_holders();
  EXPECT_EQ(h.holder_29[0], kCoverer);
  EXPECT_EQ(h.holder_29[1], 5);
  g_ball_play.ball_owner = 0;
  choose_job29_holders();
  EXPECT_EQ(h.holder_29[0], 0) << "with nobody on the ball both entries clear";
}
