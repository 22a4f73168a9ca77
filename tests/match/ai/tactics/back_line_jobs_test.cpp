// The back-line jobs of the side without the ball: the zonal line's split
// of the width and the man each back takes (43), its end for a side that
// marks man to man, the line holder's hand-back to the restart jobs and his
// count (47), and the lane balance's recount (49). (Teams and sides share
// their indexes here: no half-time has swapped them.)
#include <gtest/gtest.h>

#include <cmath>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/back_line_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

using namespace defending_fields;

// Open play, side 1 holding the ball with its player 16 up-field; side 0
// defends the goal at -x with its line depth at -6000 and its back line at
// -7000. Every other player stands far up-field at x 8000, out of every
// count, until a test places him.
void side0_defends_its_line(int fps_kind = 0) {
  kvtest::open_play_with_team_on_ball(1, 21, fps_kind);
  g_active_player_pair[0] = {.active = 6, .second = 7};
  g_active_player_pair[1] = {.active = 16, .second = 17};
  for (std::uint8_t id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(id);
    p.x = 8000.0f;
    p.z = 0.0f;
    p.target_x = p.x;
    p.target_z = p.z;
    p.job = id < 12 ? 36 : 8;
    p.action_state = kActMoveToTarget;
    p.role = id == 1 || id == 12 ? 0 : static_cast<std::uint8_t>(id < 12 ? id : id - 11);
  }
  player_by_id(12).x = 12000.0f;
  g_ball_play.ball_owner = 16;
  g_ball.m.x = -3000.0f;
  g_ball.m.z = 0.0f;
  g_team_positions.line_depth_x[0] = -6000;
  g_team_positions.lines.offside_x[0] = -7000.0f;
  g_team_positions.lines.front_x[0] = -1000.0f;
  g_team_positions.anchor_z[0] = 100.0f;
}

MatchPlayer& put(std::uint8_t id, float x, float z) {
  MatchPlayer& p = player_by_id(id);
  p.x = p.target_x = x;
  p.z = p.target_z = z;
  return p;
}

TEST(BackLine, TheZonesSplitTheWidthBetweenTheBacksAndEachTakesTheFirstFreeManInHis) {
  side0_defends_its_line();
  // Two zonal backs: the one nearer the anchor's touch line (+z) holds the
  // width from it to the midpoint between them (z 0), the other the rest.
  MatchPlayer& upper = put(3, -6000.0f, 4000.0f);
  MatchPlayer& lower = put(4, -6000.0f, -4000.0f);
  upper.job = lower.job = kJobBackLine;
  put(14, -5000.0f, 3000.0f);
  put(15, -5000.0f, -2000.0f);
  put(18, -5000.0f, 0.0f);  // on the edge: in neither zone
  BackLinePoint t = job43_target(&upper, {-6000.0f, 4000.0f});
  EXPECT_EQ(zone_opponent_of(&upper), 14);
  t = job43_target(&lower, {-6000.0f, -4000.0f});
  EXPECT_EQ(zone_opponent_of(&lower), 15);
  // In his own half he stays within 2048 of his man across the pitch, and
  // then comes most of the way over to him.
  EXPECT_LT(std::fabs(t.z - -2000.0f), 2048.0f * 0.42f);
  EXPECT_FLOAT_EQ(t.x, -6000.0f) << "on the line depth while he has a man";

  // A man marked by somebody else is not his; the one on the edge is
  // nobody's: he steps 256 up from the line depth and takes nobody.
  marked_by(&player_by_id(15)) = 9;
  t = job43_target(&lower, {-6000.0f, -4000.0f});
  EXPECT_EQ(zone_opponent_of(&lower), 0);
  EXPECT_FLOAT_EQ(t.x, -6000.0f + 256.0f);
  EXPECT_GE(t.z, -2344.0f) << "held to the listed men's width, at least the centre band";
}

TEST(BackLine, WithNobodyToTakeHeHoldsTheCentreBandAndNeverPassesHalfway) {
  side0_defends_its_line();
  MatchPlayer& p = put(3, -500.0f, 6000.0f);
  p.job = kJobBackLine;
  for (float depth : {-6000.0f, 500.0f}) {
    SCOPED_TRACE(depth);
    g_team_positions.line_depth_x[0] = static_cast<std::int16_t>(depth);
    const BackLinePoint t = job43_target(&p, {-6000.0f, 6000.0f});
    EXPECT_EQ(zone_opponent_of(&p), 0);
    EXPECT_LE(std::fabs(t.z), 2344.0f);
    EXPECT_FLOAT_EQ(t.x, std::fmin(depth + 256.0f, 0.0f));
  }
}

// No formation of ours defends zonally: the step test never gives the
// zonal line and draws nothing, and a player put into job 43 or 44 leaves
// it on its first frame.
TEST(BackLine, AManToManSideLeavesTheZonalLineAtOnce) {
  side0_defends_its_line();
  MatchPlayer& p = put(3, -7000.0f, 0.0f);
  p.role_fitness = 99;
  p.stay_forward = 0;
  for (std::uint8_t job : {kJobBackLine, kJobBackLineUp}) {
    set_player_job(&p, job);
    const MatchRandomStream before = g_match_random;
    EXPECT_EQ(back_line_step_test(&p), 0);
    EXPECT_TRUE(g_match_random == before) << "no draw";
    job_back_line(&p);
    EXPECT_EQ(p.job, 36) << int(job);
  }
}

TEST(LineHolder, RestartsHandHimToTheirJobs) {
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {
      {kSituationFreeKick, 2}, {kSituationThrowIn, 3}, {kSituationCorner, 1}};
  for (const auto& [situation, job] : cases) {
    side0_defends_its_line();
    MatchPlayer& p = put(5, -2000.0f, 0.0f);
    set_player_job(&p, kJobLineHolder);
    set_game_state(1, situation);
    job_line_holder(&p);
    EXPECT_EQ(p.job, job) << int(situation);
  }
}

// He stands just up-field of his back line; once the ball has been behind
// him for more than T[16] frames, with the alert over, the job ends.
TEST(LineHolder, HoldsJustAheadOfTheLineUntilTheBallHasBeenBehindHimTooLong) {
  for (int fps_kind = 0; fps_kind < 2; ++fps_kind) {
    side0_defends_its_line(fps_kind);
    // Nobody crowds ahead of the other side's active player.
    g_active_player_pair[1].active = kNoPlayer;
    MatchPlayer& p = put(5, -2000.0f, 3000.0f);
    p.stay_back = 200;  // his side has been out of possession a while
    g_team_positions.lines.offside_x[0] = -3000.0f;
    g_team_positions.line_depth_x[0] = -4000;
    g_ball.m.x = -7000.0f;
    g_team_analysis.attack_alert = 0;
    set_player_job(&p, kJobLineHolder);
    int frames = 0;
    while (p.job == kJobLineHolder && frames < 100) {
      job_line_holder(&p);
      ++frames;
      if (p.job == kJobLineHolder) {
        EXPECT_FLOAT_EQ(p.target_x, -3000.0f + 128.0f);
      }
    }
    EXPECT_EQ(frames, scaled_frames(16) + 1) << fps_kind;
    EXPECT_EQ(line_holder_count_of(&p), 0) << "the count goes with the job";
  }
}

// The other side's flanks at z -6000 and +6000 make three lanes of width
// 4000: lane 1 below z -2000, the centre up to +2000, lane 2 above.
TEST(LaneBalance, FillsTheLaneTheOpponentsOutnumberAndEndsOnceNoneIs) {
  side0_defends_its_line();
  TeamLinesRecord& lines = g_team_positions.lines;
  lines.near_flank_z[1] = 6000.0f;
  lines.far_flank_z[1] = -6000.0f;
  for (int c = 0; c < 3; ++c) lines.channel_front_x[c][1] = -2000.0f;
  lines.mid_x[1] = 0.0f;
  MatchPlayer& p = put(5, -5000.0f, 3000.0f);
  player_by_id(1).x = -12000.0f;  // his keeper holds the centre lane
  // Three men on the upper flank in his half, none of his team-mates there.
  for (std::uint8_t id : {18, 19, 20}) put(id, -3000.0f, 4000.0f + 300.0f * (id - 18));
  set_player_job(&p, kJobLaneBalance);
  job_lane_balance(&p);
  EXPECT_EQ(lane_to_fill_of(&p), 2);
  // A man short in the centre comes first, wherever he stands.
  for (std::uint8_t id : {21, 22}) put(id, -3000.0f, 500.0f);
  p.job_phase = 0;
  job_lane_balance(&p);
  EXPECT_EQ(lane_to_fill_of(&p), 0);
  // With the lanes balanced the next recount ends the job.
  for (std::uint8_t id : {18, 19, 20, 21, 22}) put(id, 5000.0f, 0.0f);
  int frames = 0;
  while (p.job == kJobLaneBalance && frames < 10) {
    job_lane_balance(&p);
    ++frames;
  }
  EXPECT_NE(p.job, kJobLaneBalance);
  EXPECT_LE(frames, 6) << "a recount at most every sixth frame";
  EXPECT_EQ(lane_to_fill_of(&p), 0) << "the lane goes with the job";
}

}  // namespace
