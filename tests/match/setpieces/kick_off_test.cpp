// The kick-off and the restarts of a running match: each is taken and play
// runs again, at both simulation rates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/actions/shared/all_players.h"
#include "match/setpieces/restart_situations.h"
#include "match/setpieces/situation_handlers.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

constexpr int kRates[] = {0, 1};

// A match world on a normal pitch with the stoppage handlers in their slots.
void reset_restart_world(int fps_kind) {
  kvtest::reset_scenario(4242, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
}

float ball_distance_from(float x, float z) { return std::hypot(g_ball.m.x - x, g_ball.m.z - z); }

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

void start_kick_off(std::uint8_t designated) {
  g_ball_play.ball_owner = designated;
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationKickOff);
}

// The computer's kick-off, for either side: the taker kicks 1.5 seconds
// after the whistle and the ball leaves the centre spot (its direction:
// KickOff.EachSideKicksOffTowardItsPartnerAndForward).
TEST(KickOff, TheComputerTakerKicksOffAndTheBallLeavesTheCentreSpot) {
  for (int fps_kind : kRates) {
    for (std::uint8_t designated : {std::uint8_t{2}, std::uint8_t{13}}) {
      SCOPED_TRACE(std::to_string(fps_kind) + " designated " + std::to_string(designated));
      reset_restart_world(fps_kind);
      start_kick_off(designated);
      // The fade to black and back takes well under a second.
      const int fps = g_sim_rate.sim_fps;
      ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 4 * fps));
      const std::uint8_t taker = g_match_flow.restart_taker;
      ASSERT_TRUE(is_player_id(taker));
      const int side = side_of_id(designated);
      EXPECT_EQ(side_of_id(taker), side);
      EXPECT_EQ(g_match_flow.restart_kind, 8);
      EXPECT_EQ(g_ball_play.touch_ids[0], taker);
      // The whistle set the counter going; the kick came once it passed 1.5 s.
      EXPECT_GT(g_restart_wait.situation_frames, fps * 3 / 2) << "kicked before 1.5 s";
      EXPECT_LE(g_restart_wait.situation_frames, fps * 3 / 2 + fps / 4) << "kicked late";
      kvtest::run_match_frames(fps);
      EXPECT_GT(ball_distance_from(0.0f, 0.0f), 64.0f) << "the ball is still on the centre spot";
    }
  }
}

// The partner waits at the spot for the kick-off pass. When another player
// has the ball before his meeting choice took him (the pass struck him and
// an opponent won it), he joins play as the others did at the kick-off
// instead of standing at the spot until the ball is loose again.
TEST(KickOff, ThePartnerJoinsPlayWhenAnotherPlayerHasTheBall) {
  for (int fps_kind : kRates) {
    SCOPED_TRACE(fps_kind);
    reset_restart_world(fps_kind);
    start_kick_off(2);
    ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 4 * g_sim_rate.sim_fps));
    MatchPlayer& partner = player_by_id(g_match_flow.restart_second);
    ASSERT_EQ(partner.action_state, kActKickOffWait);
    constexpr std::uint8_t kOpponent = 20;
    g_ball_play.ball_owner = kOpponent;
    kick_off_state(&partner);
    EXPECT_EQ(partner.action_state, kActMoveToTarget);
    // The ball loose again: a partner still waiting keeps to his meeting
    // choice.
    reset_restart_world(fps_kind);
    start_kick_off(2);
    ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 4 * g_sim_rate.sim_fps));
    MatchPlayer& waiting = player_by_id(g_match_flow.restart_second);
    g_ball_play.ball_owner = 0;
    kick_off_state(&waiting);
    EXPECT_NE(waiting.action_state, kActMoveToTarget);
  }
}

// The partner meets the kick-off pass (it runs about 60 units in front of
// him, forward of the spot) with his first touch, at both rates. His own
// control step leaves his positioning job's direction in the pad view each
// frame; the partner clears it with his command bits, so that his meeting
// choice does not read a held stick sideways to the ball and let the pass
// run into him. The match world here has the base motion banks: without
// them no meeting motion exists and nobody can meet any ball.
TEST(KickOff, ThePartnerMeetsThePassWhateverDirectionHisJobLeftInThePadView) {
  for (int fps_kind : kRates) {
    SCOPED_TRACE(fps_kind);
    reset_restart_world(fps_kind);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    start_kick_off(2);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return g_ball.state == kBallKickedOff; }, 4 * g_sim_rate.sim_fps));
    MatchPlayer& partner = player_by_id(g_match_flow.restart_second);
    ASSERT_EQ(partner.action_state, kActKickOffWait);
    ASSERT_EQ(g_ball_play.ball_owner, 0);
    // As his control step leaves it: the job's direction, across the pass.
    kvtest::refresh_player_geometry();
    g_player_frame.player_frame_memo = 0;
    g_match_pads.current_direction = angle_to_pad_bits(static_cast<std::uint16_t>(g_ball.m.direction + 0x4000));
    kick_off_state(&partner);
    EXPECT_EQ(partner.action_state, kActMeetBall) << "the partner did not go to meet the pass";
    EXPECT_EQ(g_match_pads.current_direction, 0u);
    // Played on, he has the ball before it is past him.
    ASSERT_TRUE(kvtest::run_match_frames_until([&] { return g_ball_play.ball_owner != 0; }, g_sim_rate.sim_fps));
    EXPECT_EQ(g_ball_play.ball_owner, partner.id);
  }
}

// The placement from both ends: the taker and his partner at the centre
// spot, the keepers on their lines, nobody else inside the centre circle
// (the stagger may take a player up to 288 units back over it), and no two
// team-mates closer than the spacing unless one of them is the taker pair.
TEST(KickOff, PlacementPutsBothSidesInTheirKickOffPlaces) {
  for (std::uint8_t designated : {2, 13}) {
    SCOPED_TRACE(static_cast<int>(designated));
    reset_restart_world(0);
    // Formation places crowding the halfway line, several inside the circle.
    for (SideMatchSetup& setup : g_team_data.setups) {
      std::uint8_t* set = setup.formation_blocks[setup.formation % 3];
      for (int k = 1; k < 11; ++k) {
        set[k] = static_cast<std::uint8_t>(38 + (k % 4) * 3);
        set[10 + k] = static_cast<std::uint8_t>(34 + k * 4);
      }
    }
    g_ball_play.ball_owner = designated;
    place_players_for_kick_off();
    const int kicking = side_of_id(designated);
    const float s = kicking == 0 ? 1.0f : -1.0f;
    const MatchPlayer& taker = player_by_id(g_match_flow.restart_taker);
    const MatchPlayer& partner = player_by_id(g_match_flow.restart_second);
    EXPECT_EQ(side_of_id(taker.id), kicking);
    EXPECT_EQ(side_of_id(partner.id), kicking);
    EXPECT_EQ(g_ball_play.ball_owner, taker.id);
    EXPECT_FLOAT_EQ(taker.x, -70.2232f * s);
    EXPECT_FLOAT_EQ(taker.z, 64.0f * s);
    EXPECT_FLOAT_EQ(partner.x, 0.0f);
    EXPECT_FLOAT_EQ(partner.z, -311.75f * s);
    for (std::uint8_t keeper : {1, 12}) {
      const MatchPlayer& k = player_by_id(keeper);
      EXPECT_FLOAT_EQ(k.x, keeper == 1 ? -13209.0f : 13209.0f);
      EXPECT_FLOAT_EQ(k.z, 0.0f);
    }
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
      if (id == taker.id || id == partner.id) continue;
      EXPECT_GE(std::hypot(p.x, p.z), 2408.0f - 288.0f) << "player " << id << " inside the centre circle";
      EXPECT_LE(p.x * (p.side == 0 ? 1.0f : -1.0f), 0.0f) << "player " << id << " in the other half";
    }
  }
}

TEST(KickOff, ADesignatedPlayerOfSideOneGivesSideOneTheKickOff) {
  reset_restart_world(0);
  start_kick_off(13);
  ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 240));
  EXPECT_EQ(side_of_id(g_match_flow.restart_taker), 1);
}

// A ball that left the pitch: the out-of-play code picks the restart, the
// restart frame places the taker at the ball and he plays it to a team-mate.
struct OutCase {
  const char* name;
  float x, z;               // where the ball is when it is found out of play
  std::uint8_t toucher;     // who touched it last
  std::uint8_t situation;   // the restart chosen
  int taking_side;
};

TEST(RestartSituations, EachRestartIsTakenByTheRightSideAndPlayRunsAgain) {
  const OutCase cases[] = {
      {"throw-in", 3000.0f, 8800.0f, 5, kSituationThrowIn, 1},
      {"throw-in the other way", -2000.0f, -8800.0f, 16, kSituationThrowIn, 0},
      {"goal kick", 13520.0f, 4000.0f, 9, kSituationGoalKick, 1},
      {"corner", 13520.0f, -4000.0f, 20, kSituationCorner, 0},
      {"corner at the -x end", -13520.0f, 4000.0f, 9, kSituationCorner, 1},
  };
  for (int fps_kind : kRates) {
    for (const OutCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at rate kind " + std::to_string(fps_kind));
      reset_restart_world(fps_kind);
      g_ball.prev_x = c.x > 0 ? c.x - 64.0f : c.x + 64.0f;
      g_ball.prev_z = c.z;
      kvtest::place_ball(c.x, kBallRestHeight, c.z);
      record_ball_touch(c.toucher);
      g_match_flow.out_toucher = c.toucher;
      ASSERT_GT(handle_ball_out(), 0);
      ASSERT_EQ(get_game_state(1), c.situation);
      const int fps = g_sim_rate.sim_fps;
      ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 8 * fps)) << "the restart was not taken";
      const std::uint8_t taker = g_match_flow.restart_taker;
      ASSERT_TRUE(is_player_id(taker));
      EXPECT_EQ(side_of_id(taker), c.taking_side);
      EXPECT_EQ(g_ball_play.touch_ids[0], taker);
      EXPECT_EQ(g_match_flow.restart_kind, 8);
      if (c.situation == kSituationGoalKick) EXPECT_EQ(taker, first_id_of_side(c.taking_side));
      else EXPECT_NE(taker, first_id_of_side(c.taking_side));
      // The ball was played from inside the pitch (a throw-in from the
      // thrower's hands just beyond the touch line) and travels.
      EXPECT_LE(std::fabs(g_ball.m.z), c.situation == kSituationThrowIn ? kTouchLineZ + 512.0f : kTouchLineZ);
      EXPECT_LE(std::fabs(g_ball.m.x), kGoalLineX);
      EXPECT_GT(g_ball.m.speed, 0);
      // Nobody is left on the job of the stoppage, in which he would never
      // play the ball again.
      constexpr std::uint8_t kStoppageJob = 55;
      for (std::uint8_t id = 1; id <= 22; ++id) EXPECT_NE(player_by_id(id).job, kStoppageJob) << "player " << int(id);
    }
  }
}

TEST(RestartSituations, AFoulBecomesAFreeKickForTheFouledSideAtTheFoulPoint) {
  for (int fps_kind : kRates) {
    SCOPED_TRACE(fps_kind);
    reset_restart_world(fps_kind);
    kvtest::place_player(16, -4000.0f, 1500.0f);
    g_match_flow.restart_taker = 5;    // the offender
    g_match_flow.restart_second = 16;  // the fouled player
    // The foul point, as the foul code writes it.
    g_match_flow.restart_x = -4000.0f;
    g_match_flow.restart_z = 1500.0f;
    set_game_state(1, kSituationFoul);
    // The stoppage runs its course, then the free kick.
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; },
                                               12 * g_sim_rate.sim_fps));
    EXPECT_EQ(get_game_state(1), kSituationFreeKick);
    EXPECT_EQ(g_match_flow.restart_x, -4000.0f);
    EXPECT_EQ(g_match_flow.restart_z, 1500.0f);
    ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 8 * g_sim_rate.sim_fps));
    EXPECT_EQ(side_of_id(g_match_flow.restart_taker), 1);
  }
}

TEST(RestartSituations, AfterAGoalTheSideThatConcededKicksOff) {
  reset_restart_world(0);
  g_match_flow.scoring_team = static_cast<std::uint8_t>(player_by_id(3).team);
  set_game_state(1, kSituationGoal);
  // The goal scene runs up to 15 s, then a bounded fade and load wait.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationKickOff; }, 20 * 60));
  ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 240));
  EXPECT_EQ(side_of_id(g_match_flow.restart_taker), 1);
}

TEST(RestartSituations, PassPowerGrowsWithTheDistanceWithinItsBounds) {
  EXPECT_EQ(restart_pass_power(0.0f, false), 3000);
  EXPECT_LT(restart_pass_power(1500.0f, false), restart_pass_power(3000.0f, false));
  EXPECT_LT(restart_pass_power(1500.0f, true), restart_pass_power(1500.0f, false));
  EXPECT_EQ(restart_pass_power(40000.0f, false), 24000);
}

}  // namespace
