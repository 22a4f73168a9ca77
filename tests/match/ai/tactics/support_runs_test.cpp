// The runs behind the line and near the ball of the side with the ball, and
// the push-up of a side without it: the dispatcher runs each job's own
// handler, the lane runner's deep-ball lane points held onside (mirrored for
// side 1) and his lane-change limit, the free forward's way back, the ends
// of the shadow, the hold in the middle and the show for a pass, the box run
// that keeps a forward man where he is and ends with the attack, the flank
// cut's tests, the push-up's point, the counters the box run and the shadow
// read, and the hand-out of the box run. Both rates.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "attack_line_scene.h"
#include "match/actions/shared/player_geometry.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/run_analyses.h"
#include "match/ai/tactics/support_runs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/defending_records.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kRunner = 7;

class SupportRuns : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_scenario(23, GetParam());
    kvtest::stand_attack_against_line(kLine);
    g_ball_play.ball_owner = 2;
  }
  static MatchPlayer& runner(std::uint8_t job, float x, float z, std::uint8_t phase = 0) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kRunner, .x = x, .z = z, .action_state = kActMoveToTarget});
    p.job = job;
    p.job_phase = phase;
    p.zone_code = 2;
    return p;
  }
  static constexpr float kLine = 6000.0f;
};

INSTANTIATE_TEST_SUITE_P(Rates, SupportRuns, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

// Every job here runs its own handler: none falls to the formation-place
// stand-in, in play.
TEST_P(SupportRuns, EachJobRunsItsOwnHandler) {
  for (std::uint8_t job : {13, 15, 17, 18, 19, 20, 32, 34, 38}) {
    SetUp();
    MatchPlayer& p = runner(job, 1000.0f, 1000.0f);
    if (job == 38) {
      g_ball_play.out_of_possession[0] = 1;
      g_ball_play.out_of_possession[1] = 0;
    }
    kvtest::CallLog log;
    run_job_handler(&p);
    EXPECT_EQ(log.count("positioning_job_handler"), 0) << "job " << int(job);
  }
}

// With the ball deep in the attacking third the lane runner aims at his
// lane's point, held 512 beyond the opponents' line at most; side 1 mirrors
// it.
TEST_P(SupportRuns, LaneRunnerAimsAtTheDeepLanePointHeldNearTheLine) {
  struct Case {
    int lane;
    float line, want_x;
  };
  const Case cases[] = {{0, 11500.0f, 10521.0f}, {0, 9000.0f, 9512.0f}, {2, 11500.0f, 8217.0f}, {1, 11500.0f, 9241.0f}};
  for (int side = 0; side < 2; ++side) {
    for (const Case& c : cases) {
      SetUp();
      const float s = side == 0 ? 1.0f : -1.0f;
      std::uint8_t id = side == 0 ? kRunner : 18;
      if (side == 1) {
        g_ball_play.out_of_possession[0] = 1;
        g_ball_play.out_of_possession[1] = 0;
        g_active_player_pair[1].active = 13;
        g_ball_play.ball_owner = 13;
      }
      g_team_positions.lines.offside_x[side ^ 1] = c.line * s;
      g_ball.m.x = 9000.0f * s;
      MatchPlayer& p = kvtest::place_scenario_player({.id = id, .x = 7000.0f * s, .z = 0.0f, .action_state = kActMoveToTarget});
      p.job = 13;
      p.job_phase = 3;
      p.ai_task = c.lane;
      g_defending.holders.holder_13 = id;
      run_job_handler(&p);
      EXPECT_FLOAT_EQ(p.target_x, c.want_x * s) << "side " << side << " lane " << c.lane << " line " << c.line;
    }
  }
}

// The lane runner ends once his lane choices pass what his ability allows,
// or once his entry names somebody else.
TEST_P(SupportRuns, LaneRunnerEndsPastHisLaneChangesOrWithoutHisEntry) {
  MatchPlayer& p = runner(13, 1000.0f, 1000.0f, 3);
  g_defending.holders.holder_13 = kRunner;
  p.ai_subtask = 10;  // far past any ability's limit
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 4);
  run_job_handler(&p);
  EXPECT_NE(p.job, 13);
  EXPECT_EQ(g_defending.holders.holder_13, 0) << "the job's end frees the entry";

  SetUp();
  MatchPlayer& q = runner(13, 1000.0f, 1000.0f, 3);
  g_defending.holders.holder_13 = 9;
  run_job_handler(&q);
  EXPECT_EQ(q.job_phase, 4);
  run_job_handler(&q);
  EXPECT_NE(q.job, 13);
}

// A free forward whose side loses the ball walks back to his formation
// target and ends the job within 4096 of it.
TEST_P(SupportRuns, FreeForwardWalksBackAndEndsNearHisPlace) {
  MatchPlayer& p = runner(15, 5000.0f, 0.0f, 3);
  g_defending.holders.holder_15[0] = kRunner;
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  run_job_handler(&p);
  ASSERT_EQ(p.job_phase, 2);
  float x = 0.0f, z = 0.0f;
  compute_defence_target(&p, 0, x, z);
  run_job_handler(&p);
  if (std::fabs(std::trunc(x - p.x)) >= 4096.0f) {
    EXPECT_EQ(p.job, 15);
    EXPECT_FLOAT_EQ(p.target_x, std::clamp(x, -13000.0f, 13000.0f));
    p.x = x + 1000.0f;
    run_job_handler(&p);
  }
  EXPECT_NE(p.job, 15);
}

// The shadow ends once the side's active player changes; the hold in the
// middle ends at attack level 4; the show for a pass ends once the ball is
// nobody's.
TEST_P(SupportRuns, NearBallJobsEndOnTheirOwnTests) {
  MatchPlayer& p = runner(19, 1000.0f, 2000.0f);
  g_defending.holders.holder_19 = kRunner;
  run_job_handler(&p);
  EXPECT_EQ(p.job, 19);
  run_job_handler(&p);
  EXPECT_EQ(p.job, 19);
  g_active_player_pair[0].active = 3;
  run_job_handler(&p);
  EXPECT_NE(p.job, 19);

  SetUp();
  MatchPlayer& m = runner(20, -3000.0f, 0.0f);
  g_defending.holders.holder_20 = kRunner;
  run_job_handler(&m);
  EXPECT_EQ(m.job, 20);
  g_team_positions.attack_level[0] = 4;
  run_job_handler(&m);
  run_job_handler(&m);
  EXPECT_NE(m.job, 20);

  SetUp();
  MatchPlayer& f = runner(17, 1000.0f, 2000.0f);
  g_defending.holders.holder_17[2] = kRunner;
  run_job_handler(&f);
  EXPECT_EQ(f.job, 17);
  g_ball_play.ball_owner = 0;
  run_job_handler(&f);
  EXPECT_NE(f.job, 17);
}

// A box runner standing forward of his target, deep in the attacking third
// and near the centre line, is not pulled back; the run ends once the
// attack has left the attacking zones long enough.
TEST_P(SupportRuns, BoxRunKeepsAForwardManAndEndsWithTheAttack) {
  g_team_positions.lines.offside_x[1] = 12500.0f;
  for (std::uint8_t id = 13; id <= 22; ++id) player_by_id(id).x = 12500.0f;
  g_computer_players.attack_zone_ticks = 5;
  MatchPlayer& p = runner(32, 10000.0f, 1000.0f);
  run_job_handler(&p);
  EXPECT_EQ(p.job_phase, 1);
  EXPECT_FLOAT_EQ(p.target_x, 10000.0f);
  EXPECT_FLOAT_EQ(p.target_z, 2344.0f);
  EXPECT_EQ(p.job, 32);
  g_computer_players.attack_zone_ticks = 0;
  run_job_handler(&p);
  EXPECT_NE(p.job, 32);
}

// The box run is handed out to a man in job 8 up-field while the attack is
// in the attacking zones, one at attack level 2; none at level 1.
TEST_P(SupportRuns, BoxRunHandOutFollowsTheAttackLevel) {
  for (int level : {1, 2}) {
    SetUp();
    MatchPlayer& p = runner(8, 9700.0f, 1000.0f);
    p.role_fitness = 0;  // no rating roll of the other tests succeeds
    p.target_x = 8000.0f;
    g_computer_players.attack_zone_ticks = 3;
    g_team_positions.attack_level[0] = static_cast<std::uint8_t>(level);
    EXPECT_EQ(job32_test(&p), level == 2) << "level " << level;
    take_attacking_job(&p);
    EXPECT_EQ(p.job, level == 2 ? 32 : 8) << "level " << level;
  }
}

// A man in job 8 just behind the ball in the goal zone, well beyond his
// attack target, is handed the run in behind when its test holds; a man
// without a line-up rating never is.
TEST_P(SupportRuns, RunInBehindIsHandedToASupportMan) {
  for (int rating : {0, 99}) {
    int given = 0;
    for (int draws = 0; draws < 12; ++draws) {
      SetUp();
      for (int i = 0; i < draws; ++i) match_random_below(100);
      MatchPlayer& p = runner(8, 8500.0f, 500.0f);
      p.role = 20;
      p.role_fitness = static_cast<std::uint8_t>(rating);
      p.zone_code = 4;
      p.target_x = 5000.0f;
      g_ball.m.x = 9000.0f;
      update_all_player_geometry();
      g_team_positions.attack_level[0] = 2;
      take_attacking_job(&p);
      if (p.job == 18) ++given;
      else EXPECT_EQ(p.job, 8) << "rating " << rating << ", draws " << draws;
    }
    if (rating == 0) EXPECT_EQ(given, 0);
    else EXPECT_GT(given, 0);
  }
}

// One man at a time sets off on the run in behind: the supporting man
// nearest the ball from behind it whose place suits the run. A nearer man
// up-field of the ball, a nearer back, a nearer midfielder while the way to
// goal is shut and a man farther behind do not go; once the runner has
// passed the ball his run ends and the next man behind may go; a runner
// whose side loses the ball ends his run.
TEST_P(SupportRuns, RunInBehindGoesToTheNearestSupportManBehindTheBall) {
  struct Man {
    std::uint8_t id, role;
    float x, z;
  };
  // The ball at (2000, 2000), held by man 2 on it.
  const Man men[] = {
      {5, 20, 500.0f, 1500.0f},   // behind the ball, the nearest of those
      {6, 17, 1000.0f, 4000.0f},  // behind it, farther
      {8, 21, 2800.0f, 2300.0f},  // nearer, but up-field of the ball
      {9, 8, 1700.0f, 1800.0f},   // nearest of all, but a back
      {10, 12, 1600.0f, 2000.0f}, // nearer behind it, but a midfielder
                                  // while the way to goal is shut
  };
  const auto scene = [&] {
    SetUp();
    g_ball.m.x = 2000.0f;
    g_ball.m.z = 2000.0f;
    kvtest::place_scenario_player({.id = 2, .x = 2000.0f, .z = 2000.0f, .action_state = kActMoveToTarget});
    for (const Man& m : men) {
      MatchPlayer& q = kvtest::place_scenario_player({.id = m.id, .x = m.x, .z = m.z, .action_state = kActMoveToTarget});
      q.job = 8;
      q.role = m.role;
      q.role_fitness = 99;  // the rating roll always holds
      q.run_flags[5] = 12;  // and the run's own chance
      q.zone_code = 2;
    }
    g_team_positions.attack_level[0] = 2;
    update_all_player_geometry();
  };
  const auto take = [](std::uint8_t id) {
    MatchPlayer& q = player_by_id(id);
    take_attacking_job(&q);
    return q.job == 18;
  };
  scene();
  // The run's own test keeps a runner going; for a man not on the run it is
  // false and draws nothing.
  const std::uint32_t stream = match_random_state();
  EXPECT_FALSE(job18_test(&player_by_id(5)));
  EXPECT_EQ(match_random_state(), stream);
  for (std::uint8_t id : {6, 8, 9, 10}) EXPECT_FALSE(take(id)) << "man " << int(id) << " is not the one to go";
  EXPECT_TRUE(take(5)) << "the nearest supporting man behind the ball goes";
  EXPECT_FALSE(take(6)) << "one runner at a time";

  // He runs on while behind the ball; once past it his run ends, and the
  // next man behind the ball may go.
  MatchPlayer& r = player_by_id(5);
  run_job_handler(&r);
  EXPECT_EQ(r.job, 18);
  r.x = 2300.0f;
  update_all_player_geometry();
  run_job_handler(&r);
  run_job_handler(&r);
  EXPECT_EQ(r.job, 8) << "past the ball he is back in his supporting job";
  EXPECT_TRUE(take(6));

  // A runner whose side loses the ball ends his run.
  scene();
  ASSERT_TRUE(take(5));
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  run_job_handler(&player_by_id(5));
  run_job_handler(&player_by_id(5));
  EXPECT_NE(player_by_id(5).job, 18);
}

// The flank cut's tests hold only for kinds 2 and 3 and never for the
// centre's position byte 5, and a cut runner for whom neither holds ends
// the job instead of running to no point.
TEST_P(SupportRuns, FlankCutTestsAndTheRunWithNowhereToGo) {
  MatchPlayer& p = runner(34, 3000.0f, 0.0f);
  p.role = 9;
  p.position_code = 5;
  ASSERT_EQ(player_position_byte(&p), 5);
  for (int k : {1, 2, 3, 4}) EXPECT_FALSE(flank_cut_test(&p, k)) << "kind " << k;
  run_job_handler(&p);
  EXPECT_NE(p.job, 34);
  // A left-side man (byte 4) on his own flank with room to it: kind 2,
  // after the 1-in-2 draw that lets a man not yet out wide try it.
  MatchPlayer& w = runner(34, 3000.0f, -3000.0f);
  w.role = 8;
  w.position_code = 4;
  ASSERT_EQ(player_position_byte(&w), 4);
  int held = 0;
  for (int i = 0; i < 40; ++i) held += flank_cut_test(&w, 2) ? 1 : 0;
  EXPECT_GT(held, 0);
  EXPECT_LT(held, 40);
  EXPECT_FALSE(flank_cut_test(&w, 3));
}

// The push-up: a man not well ahead of the opponents' most advanced player
// goes just beyond him; 1024 ahead or more he keeps his defence target; the
// job ends without the push-up tactic.
TEST_P(SupportRuns, PushUpGoesJustBeyondTheirFrontMan) {
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  g_team_positions.tactic_codes[0][1] = 10;
  g_team_positions.lines.front_x[1] = -2000.0f;
  MatchPlayer& p = runner(38, -2500.0f, 700.0f);
  p.role = 5;
  run_job_handler(&p);
  EXPECT_EQ(p.job, 38);
  EXPECT_FLOAT_EQ(p.target_x, -2000.0f + 768.0f);
  EXPECT_FLOAT_EQ(p.target_z, 700.0f);

  p.x = -2000.0f + 1024.0f;
  p.job_phase = 1;
  float x = 0.0f, z = 0.0f;
  compute_defence_target(&p, 0, x, z);
  run_job_handler(&p);
  EXPECT_FLOAT_EQ(p.target_x, std::clamp(x, -13000.0f, 13000.0f)) << "exactly 1024 ahead: the defence target";

  g_team_positions.tactic_codes[0][1] = 0;
  run_job_handler(&p);
  EXPECT_NE(p.job, 38);
}

// The attack-zone counter rises in the attacking zones up to T[20] and
// falls faster the deeper the play; the job-19 hold falls once a run and
// drops the holder at 0.
TEST_P(SupportRuns, CountersRiseAndFallWithThePlay) {
  MatchPlayer& d0 = player_by_id(13);
  ComputerPlayers& cp = g_computer_players;
  d0.zone_code = 4;
  for (int i = 0; i < 40; ++i) age_analysis_counters();
  EXPECT_EQ(cp.attack_zone_ticks, scaled_frames(20));
  const struct {
    std::uint8_t zone;
    int drop;
  } falls[] = {{3, 1}, {2, 2}, {1, 3}, {0, 3}};
  for (const auto& f : falls) {
    cp.attack_zone_ticks = 10;
    d0.zone_code = f.zone;
    age_analysis_counters();
    EXPECT_EQ(cp.attack_zone_ticks, 10 - f.drop) << "zone " << int(f.zone);
  }
  cp.attack_zone_ticks = 1;
  age_analysis_counters();
  EXPECT_EQ(cp.attack_zone_ticks, 0);

  g_defending.holders.holder_19 = 9;
  cp.job19_hold = 1;
  cp.play_ticks = 0;
  age_analysis_counters();
  choose_job19_holder();
  EXPECT_EQ(g_defending.holders.holder_19, 0);
}

// The possession watch counts runs of the always cycle, whose period
// follows the rate; its limits are times of play, so each lasts at 50 Hz
// as long as at 60 (to within one run). The shadow's hand-out shows it: a
// named man who no longer suits the shadow (far across the pitch from the
// ball) is let go
// only once the scan runs, 32 runs (5.3 s) into the spell of possession.
TEST_P(SupportRuns, PossessionWatchLimitsLastTheSameTimeAtBothRates) {
  runner(8, 1000.0f, g_ball.m.z > 0.0f ? -7000.0f : 7000.0f);
  ComputerPlayers& cp = g_computer_players;
  cp.play_ticks = 0;
  cp.in_play_ticks = 0;
  const double fps = GetParam() == 0 ? 60.0 : 50.0;
  const double run = scaled_frames(10) / fps;  // seconds per run at this rate
  const double in_play_run = scaled_frames(20) / fps;
  static constexpr int kLimits[] = {4, 8, 16, 32, 60, 64, 192};
  static constexpr int kInPlayLimits[] = {8, 10, 15, 16, 64};
  int reached[std::size(kLimits)] = {};
  int in_play_reached[std::size(kInPlayLimits)] = {};
  int shadow_scan = -1, analyses = -1;
  for (int frame = 1; frame <= 60 * 40; ++frame) {
    run_decision_schedule();
    ++g_match_frame.frame_counter;
    for (std::size_t i = 0; i < std::size(kLimits); ++i)
      if (reached[i] == 0 && cp.play_ticks >= play_watch_runs(kLimits[i])) reached[i] = frame;
    for (std::size_t i = 0; i < std::size(kInPlayLimits); ++i)
      if (in_play_reached[i] == 0 && cp.in_play_ticks >= in_play_watch_runs(kInPlayLimits[i])) in_play_reached[i] = frame;
    if (analyses < 0 && analysis_ready()) analyses = frame;
    if (shadow_scan < 0) {
      g_defending.holders.holder_19 = kRunner;
      cp.job19_hold = 20;
      choose_job19_holder();
      if (g_defending.holders.holder_19 != kRunner) shadow_scan = frame;
    }
  }
  for (std::size_t i = 0; i < std::size(kLimits); ++i) {
    SCOPED_TRACE("limit of " + std::to_string(kLimits[i]) + " runs");
    ASSERT_GT(reached[i], 0);
    EXPECT_NEAR(reached[i] / fps, kLimits[i] * 10 / 60.0, run);
  }
  ASSERT_GT(shadow_scan, 0);
  EXPECT_NEAR(shadow_scan / fps, 32 * 10 / 60.0, run) << "the shadow's scan opens after 5.3 s of possession";
  // The in-play count is one of the in-play cycle's runs: its limits too.
  for (std::size_t i = 0; i < std::size(kInPlayLimits); ++i) {
    SCOPED_TRACE("limit of " + std::to_string(kInPlayLimits[i]) + " in-play runs");
    ASSERT_GT(in_play_reached[i], 0);
    EXPECT_NEAR(in_play_reached[i] / fps, kInPlayLimits[i] * 20 / 60.0, in_play_run);
  }
  ASSERT_GT(analyses, 0);
  EXPECT_NEAR(analyses / fps, 16 * 20 / 60.0, in_play_run) << "the side analyses start after 5.3 s of play";
}

// No lane runner is named at attack level 0, and the analysis draws
// nothing for it; at level 1 the same side weighs its men (and draws).
TEST_P(SupportRuns, NoLaneRunnerAtAttackLevelZero) {
  for (int level : {0, 1}) {
    SetUp();
    g_team_positions.attack_level[0] = static_cast<std::uint8_t>(level);
    kvtest::place_ball_held_path(5000.0f, kBallRestHeight, 0.0f, 0, 0);
    for (std::uint8_t id = 2; id <= 11; ++id) {
      player_by_id(id).zone_code = 3;
      player_by_id(id).role_fitness = 60;
      player_by_id(id).job = 8;
    }
    const std::uint32_t before = match_random_state();
    choose_job13_runner();
    if (level == 0) {
      EXPECT_EQ(g_defending.holders.holder_13, 0);
      EXPECT_EQ(match_random_state(), before);
    } else {
      EXPECT_NE(match_random_state(), before);
    }
  }
}

// The lane-run analysis names the nearest fit man its runner, and each man
// it names on the way starts his job age again; the men it passes over, and
// those it may not name (the ball holder, the side's active player), keep
// theirs.
TEST_P(SupportRuns, TheNamedLaneRunnerStartsHisJobAgeAgain) {
  int named = 0;
  for (std::uint32_t seed = 1; seed <= 40 && named < 3; ++seed) {
    kvtest::reset_scenario(seed, GetParam());
    kvtest::stand_attack_against_line(kLine);
    g_ball_play.ball_owner = 2;
    g_team_positions.attack_level[0] = 4;
    kvtest::place_ball_held_path(5000.0f, kBallRestHeight, 0.0f, 0, 0);
    // The holder on the ball facing their goal, his mates ahead of him.
    MatchPlayer& holder = kvtest::place_scenario_player({.id = 2, .x = 5000.0f, .z = 0.0f, .action_state = kActMoveToTarget});
    holder.facing = angle_to_point(5000.0f, 0.0f, 9000.0f, 0.0f);
    for (std::uint8_t id = 3; id <= 11; ++id)
      kvtest::place_scenario_player(
          {.id = id, .x = 7000.0f, .z = -4000.0f + 1000.0f * (id - 3), .action_state = kActMoveToTarget});
    kvtest::refresh_player_geometry();
    for (std::uint8_t id = 2; id <= 11; ++id) {
      MatchPlayer& p = player_by_id(id);
      p.zone_code = 3;
      p.role_fitness = 60;
      p.job = 8;
      job_age(&p) = 200;
    }
    g_defending.holders.holder_13 = 0;
    choose_job13_runner();
    const std::uint8_t h = g_defending.holders.holder_13;
    if (h == 0) continue;
    ++named;
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", runner " << int(h));
    EXPECT_EQ(job_age(&player_by_id(h)), 0);
    EXPECT_EQ(job_age(&player_by_id(2)), 200) << "the ball holder is never named";
    const std::uint8_t active = g_active_player_pair[0].active;
    if (is_player_id(active) && active != h) {
      EXPECT_EQ(job_age(&player_by_id(active)), 200);
    }
    for (std::uint8_t id = 2; id <= 11; ++id) {
      const std::uint8_t age = job_age(&player_by_id(id));
      EXPECT_TRUE(age == 0 || age == 200) << "player " << int(id);
    }
  }
  EXPECT_GT(named, 0) << "some seed names a runner";
}

}  // namespace
