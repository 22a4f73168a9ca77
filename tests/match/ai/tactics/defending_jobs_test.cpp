// The jobs of the side without the ball: the end of every job with its
// default job and holder entries, the job data cleared on a change of job,
// the active pair a person's locked player keeps, the free kick's ring, the
// marking point of a man about to receive, the men a marker lets go or an
// order leaves on their job, and the end of the restart jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/active_pair_choice.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_fields.h"
#include "match/ai/tactics/man_marking.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/setpieces/restart_positions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

using namespace defending_fields;

void possession(int team_with_ball) {
  g_ball_play.out_of_possession[team_with_ball & 1] = 0;
  g_ball_play.out_of_possession[(team_with_ball & 1) ^ 1] = 1;
}

// Fills every word of the job data so that a clear shows.
void fill_job_data(MatchPlayer& p) {
  p.ai_task = 11;
  p.ai_subtask = 12;
  p.ai_target = 13;
  p.ai_saved_bits = 14;
  p.ai_word = 15;
  p.ai_timer = 16;
  marking_target(&p) = 17;
}

TEST(JobEnd, DefaultJobBySituationPossessionAndCarry) {
  struct Case {
    const char* name;
    std::uint8_t situation;
    int team_with_ball;
    std::uint8_t stay_forward, stay_back, left_job, expected;
  };
  const Case cases[] = {
      {"free kick", kSituationFreeKick, 0, 0, 0, 36, 2},
      {"free kick after offside", kSituationOffside, 1, 0, 0, 36, 2},
      {"throw-in", kSituationThrowIn, 0, 0, 0, 8, 3},
      {"corner", kSituationCorner, 1, 0, 0, 8, 1},
      {"on the ball", kSituationOpenPlay, 0, 0, 0, 36, 8},
      {"on the ball, defence carry", kSituationOpenPlay, 0, 0, 5, 36, 36},
      {"without the ball", kSituationOpenPlay, 1, 0, 0, 8, 36},
      {"without the ball, attack carry", kSituationOpenPlay, 1, 5, 0, 36, 8},
      {"lost the ball on a run", kSituationOpenPlay, 1, 0, 0, 21, 46},
      {"job 46 itself", kSituationOpenPlay, 1, 0, 0, 46, 36},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(3);
    set_game_state(1, c.situation);
    possession(c.team_with_ball);
    MatchPlayer& p = player_by_id(5);
    p.stay_forward = c.stay_forward;
    p.stay_back = c.stay_back;
    p.job = c.left_job;
    p.job_phase = 3;
    fill_job_data(p);
    end_positioning_job(&p);
    EXPECT_EQ(p.job, c.expected) << c.name;
    EXPECT_EQ(p.job_phase, 0) << c.name;
    // The job data of every job is cleared on the change.
    EXPECT_EQ(p.ai_task, 0) << c.name;
    EXPECT_EQ(p.ai_subtask, 0u) << c.name;
    EXPECT_EQ(marked_player_of(&p), 0) << c.name;
    EXPECT_EQ(p.ai_saved_bits, 0) << c.name;
    EXPECT_EQ(restart_counter(&p), 0) << c.name;
    EXPECT_EQ(line_weight(&p), 0) << c.name;
    EXPECT_EQ(marking_target_of(&p), 0) << c.name;
    EXPECT_EQ(guarded_attacker_of(&p), 0) << c.name;
    EXPECT_EQ(shadowed_chaser_of(&p), 0) << c.name;
    EXPECT_EQ(zone_opponent_of(&p), 0) << c.name;
    EXPECT_EQ(line_holder_count_of(&p), 0) << c.name;
    EXPECT_EQ(lane_to_fill_of(&p), 0) << c.name;
  }
}

// A man whose carry from the other phase still lasts is sent at once to
// the formation point of his new job: the full setter takes the point (his
// idle offsets added); without a carry, and for a keeper, the target stays
// for the next job's handler (both rates).
class JobEndTarget : public ::testing::TestWithParam<int> {};

TEST_P(JobEndTarget, ACarrySetsTheFormationPointAtOnce) {
  struct Case {
    const char* name;
    std::uint8_t id;
    int team_with_ball;
    std::uint8_t stay_forward, stay_back;
    bool attack_point;  // which formation point he is sent to
    bool set;
  };
  const Case cases[] = {
      {"on the ball, defence carry", 5, 0, 0, 5, false, true},
      {"without the ball, attack carry", 5, 1, 5, 0, true, true},
      {"side 1, defence carry", 17, 1, 0, 5, false, true},
      {"side 1, attack carry", 17, 0, 5, 0, true, true},
      {"on the ball, no carry", 5, 0, 0, 0, false, false},
      {"without the ball, no carry", 5, 1, 0, 0, false, false},
      {"keeper, defence carry", 1, 0, 0, 5, false, false},
  };
  constexpr float kOldX = 11000.0f, kOldZ = -7000.0f;
  for (const Case& c : cases) {
    kvtest::reset_scenario(3, GetParam());
    set_game_state(1, kSituationOpenPlay);
    possession(c.team_with_ball);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = c.id, .x = -2000.0f, .z = 1500.0f, .action_state = kActMoveToTarget});
    p.target_x = kOldX;
    p.target_z = kOldZ;
    p.stay_forward = c.stay_forward;
    p.stay_back = c.stay_back;
    p.job = 20;
    idle_offset_x(&p) = 256;
    idle_offset_z(&p) = 512;
    end_positioning_job(&p);
    float x = 0.0f, z = 0.0f;
    if (c.attack_point) compute_attack_target(&p, 0, x, z);
    else compute_defence_target(&p, 0, x, z);
    if (c.set) {
      // The setter keeps the point within the touch lines.
      EXPECT_NEAR(p.target_x, x + 256.0f, 1.0f) << c.name;
      EXPECT_NEAR(p.target_z, std::clamp(z + 512.0f, -8217.0f, 8217.0f), 1.0f) << c.name;
    } else {
      EXPECT_EQ(p.target_x, kOldX) << c.name;
      EXPECT_EQ(p.target_z, kOldZ) << c.name;
    }
  }
  reset_sim_rate();
}

INSTANTIATE_TEST_SUITE_P(BothRates, JobEndTarget, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Hz60" : "Hz50"; });

TEST(JobEnd, AHolderEntryIsFreedOnlyByItsHolder) {
  kvtest::reset_scenario(3);
  possession(0);
  JobHolderSlots& h = g_defending.holders;
  h.holder_45 = 9;
  h.holder_15[0] = 4;
  h.holder_15[1] = 16;
  h.holder_17[2] = 6;
  MatchPlayer& a = player_by_id(7);  // in job 45 but not its holder
  a.job = 45;
  end_positioning_job(&a);
  EXPECT_EQ(h.holder_45, 9);
  MatchPlayer& b = player_by_id(16);  // side 1 leaves job 15
  b.job = 15;
  end_positioning_job(&b);
  EXPECT_EQ(h.holder_15[1], 0);
  EXPECT_EQ(h.holder_15[0], 4);
  MatchPlayer& c = player_by_id(6);
  c.job = 17;
  end_positioning_job(&c);
  EXPECT_EQ(h.holder_17[2], 0);
}

// A person's locked player keeps first place in his side's pair against
// team-mates much nearer the ball, while an opponent holds it and while it
// runs loose.
TEST(ActivePair, ALockedPlayerKeepsFirstPlace) {
  for (int holder_case = 0; holder_case < 2; ++holder_case) {
    kvtest::reset_scenario(3);
    kvtest::place_scenario_player({.id = 4, .x = -1024.0f, .z = 0.0f, .action_state = kActMoveToTarget});
    kvtest::place_scenario_player({.id = 6, .x = -512.0f, .z = 256.0f, .action_state = kActMoveToTarget});
    kvtest::place_scenario_player({.id = 9, .x = -6000.0f, .z = 3000.0f, .action_state = kActMoveToTarget});
    kvtest::place_scenario_player({.id = 17, .x = 0.0f, .z = 0.0f, .action_state = kActMoveToTarget});
    g_controller_slots.rows[0].controller_index = 0;
    g_controller_slots.rows[0].mode = 0;
    g_controller_slots.rows[0].team_index = player_by_id(9).team;
    g_controller_slots.rows[0].driven_player_id = 9;
    player_by_id(9).control_kind = 0;
    possession(player_by_id(17).team);
    g_ball_play.ball_owner = holder_case == 0 ? 17 : 0;
    g_ball.state = kBallTouched;
    kvtest::refresh_player_geometry();
    choose_active_pair(2);
    EXPECT_EQ(g_active_player_pair[0].active, 9) << holder_case;
    EXPECT_NE(g_active_player_pair[0].second, 9) << holder_case;
  }
}

// Without a person the nearest computer player goes; the pair never names
// one player twice.
TEST(ActivePair, TheNearestGoesAndTheNextCovers) {
  kvtest::reset_scenario(3);
  kvtest::place_scenario_player({.id = 4, .x = -1500.0f, .z = 0.0f, .action_state = kActMoveToTarget});
  kvtest::place_scenario_player({.id = 6, .x = -700.0f, .z = 200.0f, .action_state = kActMoveToTarget});
  kvtest::place_scenario_player({.id = 17, .x = 0.0f, .z = 0.0f, .action_state = kActMoveToTarget});
  possession(player_by_id(17).team);
  g_ball_play.ball_owner = 17;
  g_ball.state = kBallTouched;
  kvtest::refresh_player_geometry();
  choose_active_pair(2);
  EXPECT_EQ(g_active_player_pair[0].active, 6);
  EXPECT_NE(g_active_player_pair[0].second, 6);
  EXPECT_NE(g_active_player_pair[0].second, kNoPlayer);
}

// At a free kick no player but the taker is sent inside the ring around
// the ball, whichever side he plays for and wherever his place would be.
TEST(FreeKick, NobodyButTheTakerIsTargetedInsideTheRing) {
  kvtest::reset_scenario(3);
  set_game_state(1, kSituationFreeKick);
  possession(0);
  g_ball.m.x = 4000.0f;
  g_ball.m.z = 1000.0f;
  g_match_flow.restart_taker = 8;
  g_match_flow.restart_x = 4000;
  g_match_flow.restart_z = 1000;
  const float spots[][2] = {{4100.0f, 1000.0f}, {3000.0f, 1500.0f}, {5200.0f, -200.0f}, {4000.0f, 3500.0f}};
  int n = 0;
  for (std::uint8_t id : {3, 5, 14, 15, 19, 20}) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = id, .x = spots[n % 4][0], .z = spots[n % 4][1], .action_state = kActMoveToTarget});
    ++n;
    p.job = 2;
    p.job_phase = 0;
  }
  kvtest::refresh_player_geometry();
  for (int frame = 0; frame < 3; ++frame) {
    for (std::uint8_t id : {3, 5, 14, 15, 19, 20}) {
      MatchPlayer& p = player_by_id(id);
      job_free_kick(&p);
      const float d = std::sqrt(static_cast<float>(squared_distance(p.target_x, p.target_z, g_ball.m.x, g_ball.m.z)));
      EXPECT_GE(d, kFreeKickJobRing - 2.0f) << int(id);
    }
  }
}

// The goal kick's job survives three frames after its situation and ends on
// the fourth; the throw-in's ends with its situation.
TEST(RestartJobs, EachEndsWhenItsRestartIsOver) {
  kvtest::reset_scenario(3);
  possession(0);
  MatchPlayer& p = player_by_id(6);
  p.job = 4;
  set_game_state(1, kSituationOpenPlay);
  for (int frame = 1; frame <= 3; ++frame) {
    job_goal_kick(&p);
    EXPECT_EQ(p.job, 4) << frame;
  }
  job_goal_kick(&p);
  EXPECT_NE(p.job, 4);
  p.job = 3;
  job_throw_in(&p);
  EXPECT_NE(p.job, 3);
  // A corner's job outside the end thirds ends once the corner is taken.
  p.job = 1;
  p.job_phase = 1;
  p.x = 0.0f;
  g_ball.m.x = 0.0f;
  job_corner(&p);
  EXPECT_NE(p.job, 1);
}

// With the ball expected in the defender's attacking half the step-in test
// is false whatever else holds.
TEST(StepIn, NeverWithTheBallExpectedUpField) {
  kvtest::reset_scenario(3);
  possession(1);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 3000.0f, .z = 0.0f, .action_state = 20});
  g_ball.m.x = 3200.0f;
  for (int k = 0; k < 224; ++k) g_ball.prediction.x[k] = 3200.0f;
  g_ball_play.ball_owner = 16;
  kvtest::refresh_player_geometry();
  EXPECT_FALSE(near_ball_job41_test(&p));
}

// A marker given job 39 without a man to mark (the word it reads holds what
// the last job left, here no player id) leaves the job and never reads a
// record by that word.
int g_faulty_reads = 0;
TEST(ManMarking, AMarkerWithoutAValidManLeavesTheJob) {
  kvtest::reset_scenario(3);
  possession(1);
  set_player_id_fault_hook([](std::uint8_t) { ++g_faulty_reads; });
  for (const std::int32_t word : {0, 219, 255, 300}) {
    SCOPED_TRACE(word);
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -3000.0f, .z = 0.0f, .action_state = 7});
    set_player_job(&p, 39);
    marking_target(&p) = 16;
    marked_player(&p) = word;
    g_faulty_reads = 0;
    job_man_mark(&p);
    EXPECT_NE(p.job, 39);
    EXPECT_EQ(g_faulty_reads, 0);
  }
  set_player_id_fault_hook(nullptr);
}

// A marker lets his man go once the man cannot be marked, as he does a
// harmless one: the man who became his side's ball winner in a chase, who
// took a back-line or goal-guard job, or who is about to take the ball on
// his own side's turn. A dangerous man on an ordinary job in the move to his
// target keeps his marker, the ball on either side, at both rates.
TEST(ManMarking, AManWhoCannotBeMarkedFreesHisMarker) {
  struct Case {
    const char* name;
    int team_with_ball;
    bool man_active;
    std::uint8_t man_state, man_job;
    float ball_gap;
    bool kept;
  };
  const Case cases[] = {
      {"won the ball, man holds the line", 0, false, kActMoveToTarget, 36, 5000.0f, true},
      {"won the ball, man is their pressing player", 0, true, kActMoveToTarget, 37, 5000.0f, true},
      {"won the ball, man closes down", 0, true, kActCloseDown, 37, 5000.0f, false},
      {"won the ball, man in the back line", 0, false, kActMoveToTarget, 43, 5000.0f, false},
      {"won the ball, man guards the goal", 0, false, kActMoveToTarget, 48, 5000.0f, false},
      {"his side on the ball, man far from it", 1, true, kActMoveToTarget, 14, 5000.0f, true},
      {"his side on the ball, man at it", 1, true, kActMoveToTarget, 14, 500.0f, false},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (fps_kind == 0 ? "60 Hz, " : "50 Hz, ") << c.name);
      kvtest::reset_scenario(3, fps_kind);
      possession(c.team_with_ball);
      MatchPlayer& m = kvtest::place_scenario_player({.id = 5, .x = -2000.0f, .z = 0.0f, .action_state = 7});
      m.role = 20;
      set_player_job(&m, 39);
      marking_target(&m) = 16;
      marked_player(&m) = 16;
      MatchPlayer& t = kvtest::place_scenario_player({.id = 16, .x = -3000.0f, .z = 500.0f, .action_state = c.man_state});
      t.job = c.man_job;
      t.target_x = t.x, t.target_z = t.z;
      threat_class(&t) = 3;
      g_active_player_pair[0].active = 7;
      g_active_player_pair[1].active = c.man_active ? 16 : 18;
      kvtest::refresh_player_geometry();
      t.ball_dist_sq = static_cast<std::uint32_t>(c.ball_gap * c.ball_gap);
      job_man_mark(&m);
      EXPECT_EQ(m.job == 39, c.kept);
      EXPECT_EQ(marking_target_of(&m) == 16, c.kept);
    }
  }
}

// The hand-out turns a marking order into the marking job unless the
// player is busy on a job the order may not take him off (a goal guard or
// a loose-ball chaser of the side without the ball keeps his job).
TEST(ManMarking, AnOrderTakesNobodyOffAJobThatBlocksMarking) {
  struct Case {
    std::uint8_t job, expected;
  };
  const Case cases[] = {{36, 39}, {48, 48}, {50, 50}, {52, 52}};
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (fps_kind == 0 ? "60 Hz" : "50 Hz") << " job " << int(c.job));
      kvtest::reset_scenario(3, fps_kind);
      possession(0);
      MatchPlayer& d = kvtest::place_scenario_player({.id = 16, .x = 3000.0f, .z = 0.0f, .action_state = 7});
      d.role = 20;
      d.job = c.job;
      g_active_player_pair[1].active = 18;
      marking_target(&d) = 5;
      kvtest::place_scenario_player({.id = 5, .x = 2000.0f, .z = 500.0f, .action_state = 7});
      kvtest::refresh_player_geometry();
      EXPECT_TRUE(take_defending_job(&d));
      EXPECT_EQ(d.job, c.expected);
    }
  }
}

// A marker whose man is the receiver of an opponent's kick stands at least
// 768 goal-side of him, open way or not; a kick to someone else, or no kick,
// leaves the point where the other rules put it.
TEST(ManMarking, TheManAboutToReceiveIsMarkedFromGoalSide) {
  struct Case {
    std::uint8_t passer_state, receiver;
    bool held_off;
  };
  const Case cases[] = {
      {kActKickRun, 16, true}, {kActKickRunOther, 16, true}, {kActFirstTimePass, 16, true},
      {kActKickRun, 15, false}, {kActMoveToTarget, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.passer_state) << " receiver " << int(c.receiver));
    kvtest::reset_scenario(3);
    possession(1);
    MatchPlayer& m = kvtest::place_scenario_player({.id = 5, .x = -4000.0f, .z = 0.0f, .action_state = 7});
    m.role = 20;
    set_player_job(&m, 39);
    marked_player(&m) = 16;
    MatchPlayer& t = kvtest::place_scenario_player({.id = 16, .x = -3000.0f, .z = 500.0f, .action_state = 0});
    t.target_x = t.x, t.target_z = t.z;
    threat_class(&t) = 1;
    MatchPlayer& passer = kvtest::place_scenario_player({.id = 18, .x = 0.0f, .z = 0.0f, .action_state = c.passer_state});
    passer.receiver = c.receiver;
    g_active_player_pair[1].active = 18;
    g_team_positions.lines.offside_x[0] = -7000.0f;
    float x = 0.0f, z = 0.0f;
    mark_player_target(&m, 16, x, z);
    if (c.held_off) EXPECT_EQ(x, t.x - 768.0f);
    else EXPECT_GT(x, t.x - 768.0f);
  }
}

}  // namespace
