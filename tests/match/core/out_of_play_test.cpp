// Ball out of play: the restart codes, goals with their scorer and assist,
// own goals, and the throw-in that goes straight over the goal line.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/active_player_pair.h"
#include "match/core/match_statistics.h"
#include "match/core/out_of_play.h"
#include "match/core/player_match_records.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/pitch_condition.h"
#include "match/keeper/keeper_contacts.h"
#include "match/scenes/stoppage_handlers.h"

#include <string>

namespace {

class OutOfPlay : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
  }

  // The ball moved from (px, pz) to (x, y, z) this frame with toucher first
  // in the history; a ball going in through the mouth is marked in the net.
  static void ball_from_to(float px, float pz, float x, float y, float z, std::uint8_t toucher) {
    g_ball.prev_x = px;
    g_ball.prev_y = y;
    g_ball.prev_z = pz;
    g_ball.m.x = x;
    g_ball.m.y = y;
    g_ball.m.z = z;
    g_ball_play.touch_ids[0] = toucher;
    g_match_flow.out_toucher = toucher;
    g_ball.crossing_flag = 0;
    track_goal_line_crossing();
    g_net_state.net_side = ball_in_goal_mouth_geometry() ? 1 : -1;
  }

  static bool ball_in_goal_mouth_geometry() {
    return std::fabs(g_ball.crossing_z) <= 939.0f && std::fabs(g_ball.crossing_y) <= 624.0f;
  }
};

TEST_F(OutOfPlay, RestartCodes) {
  struct Case {
    const char* name;
    float px, pz, x, y, z;
    std::uint8_t toucher;
    int code;
  };
  const Case cases[] = {
      {"in play", 0, 0, 100, -28, 0, 5, kInPlay},
      {"on the touch line", 0, 8700, 0, -28, 8754, 5, kInPlay},
      {"touch line after side 0", 0, 8700, 0, -28, 8760, 5, kThrowInSide1},
      {"touch line after side 1", 0, -8700, 0, -28, -8760, 16, kThrowInSide0},
      {"wide of the +x goal after side 0", 13400, 3000, 13500, -28, 3000, 9, kGoalKickSide1},
      {"wide of the +x goal after side 1", 13400, 3000, 13500, -28, 3000, 20, kCornerSide0},
      {"wide of the -x goal after side 0", -13400, 3000, -13500, -28, 3000, 9, kCornerSide1},
      {"over the bar", 13400, 0, 13500, -700, 0, 9, kGoalKickSide1},
      {"goal at +x", 13400, 0, 13520, -100, 0, 9, kGoalAtPlusX},
      {"own goal at +x", 13400, 0, 13520, -100, 0, 20, kGoalAtPlusX},
      {"goal at -x", -13400, 0, -13520, -100, 0, 18, kGoalAtMinusX},
  };
  for (const Case& c : cases) {
    SetUp();
    ball_from_to(c.px, c.pz, c.x, c.y, c.z, c.toucher);
    EXPECT_EQ(check_out_of_play(), c.code) << c.name;
  }
}

// A fast ball crosses the line through the mouth and passes the out line in
// one frame, before the net has followed it: a goal; one that came from
// beside or behind the net is not.
TEST_F(OutOfPlay, ABallThroughTheMouthInOneFrameIsAGoal) {
  const struct {
    std::int8_t net_side;
    int code;
  } cases[] = {{0, kGoalAtPlusX}, {1, kGoalAtPlusX}, {-1, kGoalKickSide1}};
  for (const auto& c : cases) {
    SetUp();
    ball_from_to(13437, 200, 13512, -30, 200, 10);
    g_net_state.net_side = c.net_side;
    EXPECT_EQ(check_out_of_play(), c.code) << int(c.net_side);
  }
}

TEST_F(OutOfPlay, SetPieceFlagsAndTheKeeper) {
  ball_from_to(13400, 0, 13520, -100, 0, 9);
  g_ball_play.keeper_ball_flag = 1;
  EXPECT_EQ(check_out_of_play(), kInPlay);  // never a goal while a keeper holds the ball
  g_ball_play.keeper_ball_flag = 0;
  g_match_flow.no_direct_goal = 1;
  EXPECT_EQ(check_out_of_play(), kGoalKickSide1);  // straight into the opponents' goal
  ball_from_to(-13400, 0, -13520, -100, 0, 9);
  EXPECT_EQ(check_out_of_play(), kCornerSide1);  // straight into the own goal
  g_match_flow.no_direct_goal = 0;
  g_match_flow.no_own_goal = 1;
  EXPECT_EQ(check_out_of_play(), kCornerSide1);
}

TEST_F(OutOfPlay, ThrowInStraightOverTheGoalLine) {
  g_active_player_pair[1].active = 19;
  g_match_flow.throw_in_taken = 1;
  g_match_flow.thrower = 7;
  ball_from_to(13400, 3000, 13500, -28, 3000, 7);
  g_ball.state = 11;
  // The thrower of side 0 touched last, but the throw counts as the other
  // side's touch: a corner for side 0 instead of a goal kick.
  EXPECT_EQ(check_out_of_play(), kCornerSide0);
  reattribute_throw_in();
  EXPECT_EQ(g_ball_play.touch_ids[0], 19);
  EXPECT_EQ(g_ball_play.touch_ids[1], 7);
  EXPECT_EQ(g_match_flow.out_toucher, 19);
  EXPECT_EQ(g_match_flow.throw_in_taken, 0);
}

TEST_F(OutOfPlay, GoalCreditsScorerAssistAndOwnGoal) {
  // Side 0 scores at +x: 9 passed to 10, who shot.
  ball_from_to(13400, 0, 13520, -100, 0, 10);
  g_ball_play.touch_ids[1] = 9;
  g_ball.state = 4;
  EXPECT_EQ(credit_goal(), 10);
  EXPECT_EQ(g_match_flow.goal_credit_own, 0);
  EXPECT_EQ(g_match_flow.goal_assist, 9);
  // A scorer who carried the ball for 60 frames since the last captured
  // event made the goal himself; the frames he spent in challenges over the
  // match do not count.
  contact_frames_ref(10) = 100;
  struct Case {
    std::uint16_t saved_control_frames;
    std::uint8_t assist;
  } cases[] = {{0, 9}, {59, 9}, {60, 255}, {200, 255}};
  for (const Case& c : cases) {
    g_match_statistics.capture.saved_control_frames = c.saved_control_frames;
    credit_goal();
    EXPECT_EQ(g_match_flow.goal_assist, c.assist) << c.saved_control_frames;
  }
  g_match_statistics.capture.saved_control_frames = 0;
  contact_frames_ref(10) = 0;
  // After a touch by an opponent the pass does not count as an assist.
  g_ball_play.touch_ids[1] = 15;
  credit_goal();
  EXPECT_EQ(g_match_flow.goal_assist, 255);
  // 20 plays at side 1, which attacks -x: the goal at +x is his own.
  ball_from_to(13400, 0, 13520, -100, 0, 20);
  g_ball.state = 10;
  EXPECT_EQ(credit_goal(), 20);
  EXPECT_EQ(g_match_flow.goal_credit_own, 1);
  // A shot of side 0 deflected in by that defender is credited to the shooter.
  g_ball_play.touch_ids[1] = 10;
  g_ball.state = 11;
  g_ball.state_history[0] = 4;
  EXPECT_EQ(credit_goal(), 10);
  EXPECT_EQ(g_match_flow.goal_credit_own, 0);
}

// A ball the keeper of side 1 (attacking -x) last touched goes into his own
// goal at +x: the goal is never his side's. Kicked or thrown in it is his
// own goal; any other touch is a parry, credited to the opponent who shot,
// or still his own goal after a team-mate's pass.
TEST_F(OutOfPlay, AKeepersTouchIntoHisOwnNetIsNeverHisSidesGoal) {
  struct Case {
    std::uint16_t state;
    std::uint8_t second;
    std::uint8_t scorer, own;
  } cases[] = {{2, 10, 12, 1}, {8, 10, 12, 1}, {11, 10, 10, 0}, {11, 13, 12, 1}, {14, 255, 12, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " second " << int{c.second});
    ball_from_to(13400, 0, 13520, -100, 0, 12);
    g_ball_play.touch_ids[1] = c.second;
    g_ball.state = c.state;
    g_ball.state_history[0] = 4;
    EXPECT_EQ(credit_goal(), c.scorer);
    EXPECT_EQ(g_match_flow.goal_credit_own, c.own);
  }
}

TEST_F(OutOfPlay, HandlersSwitchToTheirSituations) {
  kvtest::CallLog log;
  ball_from_to(0, 8700, 0, -28, 8760, 5);
  EXPECT_EQ(handle_ball_out(), kThrowInSide1);
  EXPECT_EQ(get_game_state(1), kSituationThrowIn);
  EXPECT_EQ(g_match_flow.restart_z, 8760.0f);
  EXPECT_EQ(g_match_clock.added_time, 120 + 60);  // two seconds, and a throw-in adds 6 units
  SetUp();
  ball_from_to(13400, 3000, 13500, -28, 3000, 9);
  EXPECT_EQ(handle_ball_out(), kGoalKickSide1);
  EXPECT_EQ(get_game_state(1), kSituationGoalKick);
  EXPECT_EQ(g_match_flow.restart_taker, 12);
  SetUp();
  ball_from_to(13400, 3000, 13500, -28, 3000, 20);
  EXPECT_EQ(handle_ball_out(), kCornerSide0);
  EXPECT_EQ(get_game_state(1), 4);
  EXPECT_EQ(g_match_flow.restart_taker, 1);
  SetUp();
  ball_from_to(13400, 0, 13520, -100, 0, 10);
  EXPECT_EQ(handle_ball_out(), kGoalAtPlusX);
  EXPECT_EQ(get_game_state(1), kSituationGoal);
  EXPECT_EQ(g_match_flow.restart_taker, 10);
  EXPECT_EQ(g_match_flow.scoring_team, 0);
}

TEST_F(OutOfPlay, CrossingPointIsWhereTheLineWasPassed) {
  ball_from_to(13400, 0, 13528, -100, 128, 10);
  EXPECT_EQ(g_ball.crossing_flag, 1);
  EXPECT_GE(g_ball.crossing_x, 13465.0f);
  EXPECT_LT(g_ball.crossing_x, 13466.0f);
  EXPECT_NEAR(g_ball.crossing_z, 65.0f, 1.0f);
  g_ball.m.x = 13000.0f;
  track_goal_line_crossing();
  EXPECT_EQ(g_ball.crossing_flag, 0);
}

}  // namespace

namespace {

using kvtest::kRates;
using kvtest::RateCase;

// The last touch before the ball crossed a goal line, played in a match and
// judged by the ball update and the rule checks: who touched it last decides
// between the goal kick and the corner.
struct LastTouch {
  const char* name;
  std::uint8_t toucher;
  float x, z;
  bool parried;  // a parry or a body's deflection, else a kick
  std::uint16_t direction;
  std::uint8_t situation;
  std::uint8_t taker;
};

class LastTouchOverTheLine : public ::testing::TestWithParam<RateCase> {};

TEST_P(LastTouchOverTheLine, DecidesGoalKickOrCorner) {
  const LastTouch cases[] = {
      {"a shot wide that nobody touched", 10, 12400.0f, 3000.0f, false, 0, kSituationGoalKick, 12},
      {"pushed round the post by the keeper", 12, 13000.0f, 1300.0f, true, 0x0600, kSituationCorner, 1},
      {"off a defender's body", 15, 12800.0f, 2600.0f, true, 0, kSituationCorner, 1},
      {"cleared over his own line", 15, 12400.0f, 3000.0f, false, 0, kSituationCorner, 1},
      {"cleared over his own line at -x", 4, -12400.0f, -3000.0f, false, 0x8000, kSituationCorner, 12},
      {"a keeper's parry at -x", 1, -13000.0f, 1300.0f, true, 0x8000, kSituationCorner, 12},
  };
  for (const LastTouch& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario(4242, GetParam().fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationOpenPlay);
    kvtest::run_match_frames(10);
    for (std::uint8_t id = 1; id <= 22; ++id) kvtest::place_player(id, id <= 11 ? -3000.0f : 3000.0f, -8000.0f);
    MatchPlayer& p = kvtest::place_player(c.toucher, c.x, c.z, c.direction);
    const float sign = c.x > 0.0f ? 1.0f : -1.0f;
    kvtest::place_ball(c.x + sign * 60.0f, -28.0f, c.z);
    if (c.parried) {
      parry_ball(&p, c.direction, 2, 6000, 0);
      set_ball_state(kBallDeflected);
    } else {
      kick_ball(&p, c.direction, 14000, 2);
      set_ball_state(kBallShot);
    }
    // He plays no further part: the ball runs over the line on its own.
    kvtest::place_player(c.toucher, 0.0f, 8000.0f);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationOpenPlay; },
                                               3 * g_sim_rate.sim_fps))
        << "the ball is at " << g_ball.m.x << ", " << g_ball.m.z;
    EXPECT_EQ(get_game_state(1), c.situation);
    EXPECT_EQ(g_match_flow.out_toucher, c.toucher);
    EXPECT_EQ(g_match_flow.restart_taker, c.taker);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, LastTouchOverTheLine, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                           return std::string(info.param.fps_kind == 0 ? "At60" : "At50");
                         });

}  // namespace
