// The referee: card lines and minimum weights by his traits, the foul watch
// from the foul to the stoppage, and the offside watch with its delayed
// whistle.
#include <gtest/gtest.h>

#include <algorithm>

#include "match/ai/tactics/match_officials.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/offside.h"
#include "match/setpieces/restarts.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/core/team_data.h"

namespace {

using kvtest::ScenarioPlayer;

void set_card_traits(std::uint8_t t) {
  for (int trait = kTraitWarnings; trait <= kTraitRed; ++trait) g_match_officials.traits[0][trait] = t;
}

// Lines Wl, Y1, Y2, R and minimums Wv, Yv1, Yv2, Rv by the card traits.
TEST(Cards, LinesAndMinimumsFollowTheRefereeTraits) {
  struct Case {
    std::uint8_t trait;
    CardLines want;
  };
  const Case cases[] = {
      {49, {35, 10, 50, 40, 100, 40, 100, 90}},
      {50, {35, 10, 50, 40, 100, 40, 100, 90}},
      {0, {40, 11, 57, 46, 115, 46, 115, 103}},
      {99, {30, 9, 43, 34, 85, 34, 85, 77}},
  };
  for (const Case& c : cases) {
    g_match_officials = MatchOfficialTraits{};
    set_card_traits(c.trait);
    const CardLines l = referee_card_lines();
    SCOPED_TRACE(int(c.trait));
    EXPECT_EQ(l.warning_line, c.want.warning_line);
    EXPECT_EQ(l.warning_min, c.want.warning_min);
    EXPECT_EQ(l.yellow_line, c.want.yellow_line);
    EXPECT_EQ(l.yellow_min, c.want.yellow_min);
    EXPECT_EQ(l.second_yellow_line, c.want.second_yellow_line);
    EXPECT_EQ(l.second_yellow_min, c.want.second_yellow_min);
    EXPECT_EQ(l.red_line, c.want.red_line);
    EXPECT_EQ(l.red_min, c.want.red_min);
  }
}

TEST(Cards, CardLevelsAndHeldPointsWithANeutralReferee) {
  g_match_officials = MatchOfficialTraits{};
  struct Case {
    std::int32_t p0, weight;
    bool booked, warning;
    std::uint8_t level;
    std::int32_t points;
  };
  const Case cases[] = {
      {48, 5, false, true, kCardNone, 49},       // 5 is not above 40: held below the line
      {48, 41, false, true, kCardYellow, 89},    // above the minimum
      {30, 11, false, true, kCardWarning, 41},   // crosses 35, weight above 10
      {30, 11, false, false, kCardNone, 41},     // no warnings in the early second half
      {30, 10, false, true, kCardNone, 40},      // weight not above the minimum
      {95, 50, true, true, kCardYellow, 99},     // booked, crosses 100: second yellow, held at 99 for the red
      {95, 95, true, true, kCardRed, 190},       // heavy enough for the red
      {95, 50, false, true, kCardYellow, 99},    // unbooked and crossing the red line: a yellow
      {0, 2, false, true, kCardNone, 2},
  };
  for (const Case& c : cases) {
    std::int32_t d = 0;
    EXPECT_EQ(card_for_foul(c.p0, c.weight, c.booked, c.warning, d), c.level) << c.p0 << "+" << c.weight;
    EXPECT_EQ(d, c.points) << c.p0 << "+" << c.weight;
  }
}

class FoulWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    offender_ = &kvtest::place_scenario_player(ScenarioPlayer{16, 1000.0f, 200.0f, 0, 0, 1, 0, 0, 0});
    victim_ = &kvtest::place_scenario_player(ScenarioPlayer{8, 1100.0f, 200.0f, 0, 0, 1, 0, 0, 0});
  }
  MatchPlayer* offender_ = nullptr;
  MatchPlayer* victim_ = nullptr;
};

// The foul of weight 5 that takes an unbooked player from 48 to 53 points
// gives no card and holds his points at 49; when the watch runs out with
// nothing to play on for, play stops for the foul.
TEST_F(FoulWatchTest, FoulIsCalledWhenTheWatchRunsOut) {
  SquadPlayer& sq = g_team_data.squads[offender_->team][offender_->squad_slot];
  sq.foul_points_at_call = 48;
  register_called_foul(offender_, victim_, 5, 3, 2);
  EXPECT_TRUE(foul_under_watch());
  EXPECT_EQ(g_foul_watch.called.card_level, kCardNone);
  EXPECT_EQ(sq.foul_points, 49);
  EXPECT_EQ(g_match_flow.restart_x, 1000.0f);
  EXPECT_EQ(referee_foul_watch(), 0);
  EXPECT_EQ(referee_foul_watch(), 0);
  EXPECT_EQ(referee_foul_watch(), 1);
  EXPECT_FALSE(foul_under_watch());
  EXPECT_EQ(get_game_state(1), 6);
  EXPECT_EQ(g_match_flow.restart_taker, 16);
  EXPECT_EQ(g_match_flow.restart_second, 8);
  EXPECT_EQ(g_match_flow.indirect_free_kick, 1);  // foul type 2
  EXPECT_EQ(sq.foul_points_at_call, 49);
}

TEST_F(FoulWatchTest, SecondYellowClearsTheSheetFlag) {
  SquadPlayer& sq = g_team_data.squads[offender_->team][offender_->squad_slot];
  sq.foul_points_at_call = 95;
  sq.yellow_count = 1;
  register_called_foul(offender_, victim_, 50, 1, 1);
  EXPECT_EQ(g_foul_watch.called.card_level, kCardYellow);
  EXPECT_EQ(referee_foul_watch(), 1);
  EXPECT_EQ(sq.yellow_count, 2);
  EXPECT_EQ(sq.on_sheet, 0);
}

TEST_F(FoulWatchTest, BallOutOfPlayEndsTheWatchAtOnce) {
  register_called_foul(offender_, victim_, 5, 100, 1);
  kvtest::place_ball(13600.0f, kBallRestHeight, 0.0f);
  EXPECT_EQ(referee_foul_watch(), 1);
  EXPECT_EQ(get_game_state(1), 6);
}

// The fouled side keeps the ball: the referee plays the advantage; it stands
// when the fouled side plays on and is called back when the offending side
// wins the ball.
TEST_F(FoulWatchTest, PlayedAdvantageStandsOrIsCalledBack) {
  for (const bool offenders_win_it : {false, true}) {
    SetUp();
    g_active_player_pair[0].active = victim_->id;
    register_called_foul(offender_, victim_, 5, 1, 2);
    EXPECT_EQ(referee_foul_watch(), 0);
    ASSERT_EQ(g_foul_watch.advantage.pending, 1);
    EXPECT_EQ(g_foul_watch.advantage.outcome_kind, 5);
    EXPECT_EQ(get_game_state(1), kSituationOpenPlay);
    if (offenders_win_it) {
      g_ball_play.ball_controller = offender_->id;
      EXPECT_EQ(referee_foul_watch(), 1);
      EXPECT_EQ(g_foul_watch.advantage.called_back, 1);
      EXPECT_EQ(get_game_state(1), 6);
      EXPECT_EQ(g_match_flow.restart_x, 1000.0f);
    } else {
      g_ball_play.touch_ids[0] = victim_->id;
      g_ball.state = 1;
      EXPECT_EQ(referee_foul_watch(), 0);
      EXPECT_EQ(g_foul_watch.advantage.pending, 0);
      EXPECT_EQ(g_foul_watch.advantage.advantage_played, 1);
      EXPECT_EQ(get_game_state(1), kSituationOpenPlay);
    }
  }
}

class Offside : public ::testing::Test {
 protected:
  // Attackers of side `attack` against the keeper and one defender; every
  // other figure is off the pitch.
  void Arrange(int attack, float receiver_margin) {
    kvtest::reset_scenario(seed_);
    const float g = attack == 0 ? 1.0f : -1.0f;
    const std::uint8_t a_first = attack == 0 ? 1 : 12;
    const std::uint8_t d_first = attack == 0 ? 12 : 1;
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].action_state = kNoActionState;
    kvtest::place_scenario_player(ScenarioPlayer{d_first, g * 12000.0f, 0.0f, 0, 0, 0, 0, 0, 0});
    kvtest::place_scenario_player(ScenarioPlayer{static_cast<std::uint8_t>(d_first + 1), g * 5000.0f, 0.0f, 0, 0, 0, 0, 0, 0});
    passer_ = &kvtest::place_scenario_player(ScenarioPlayer{static_cast<std::uint8_t>(a_first + 1), 0.0f, 0.0f, 0, 0, 1, 0, 0, 0});
    receiver_ = &kvtest::place_scenario_player(
        ScenarioPlayer{static_cast<std::uint8_t>(a_first + 8), g * (5064.0f + receiver_margin), 300.0f, 0, 0, 0, 11, 0, 0});
    g_ball_play.touch_ids[0] = passer_->id;
  }
  std::uint32_t seed_ = 12345;
  MatchPlayer* passer_ = nullptr;
  MatchPlayer* receiver_ = nullptr;
};

// Exactly 64 beyond the second-last defender is onside; 64.01 is offside,
// and the whistle follows 15 to 34 frames after the touch. Both directions.
TEST_F(Offside, ToleranceBoundaryAndWhistleDelay) {
  for (const int attack : {0, 1}) {
    for (const float margin : {0.0f, 0.01f}) {
      SCOPED_TRACE(testing::Message() << "side " << attack << " margin " << margin);
      Arrange(attack, margin);
      EXPECT_EQ(offside_line_x(attack), attack == 0 ? 5064.0f : -5064.0f);
      offside_watch_pass(passer_);
      const int called = offside_watch_receive(receiver_);
      EXPECT_EQ(called, margin > 0.0f ? 1 : 0);
      if (!called) {
        EXPECT_EQ(offside_check(), 0);
        continue;
      }
      int frames = 1;
      while (offside_check() == 0 && frames < 100) ++frames;
      EXPECT_GE(frames, 15);
      EXPECT_LE(frames, 34);
      EXPECT_EQ(get_game_state(1), 12);
      EXPECT_EQ(g_match_flow.restart_x, attack == 0 ? 5064.0f : -5064.0f);
      EXPECT_EQ(g_match_flow.restart_taker, receiver_->id);
      EXPECT_EQ(g_match_flow.indirect_free_kick, 1);
    }
  }
}

TEST_F(Offside, WhistleDelayCoversItsWholeRangeAt60) {
  int lo = 1000, hi = 0;
  for (seed_ = 1; seed_ <= 200; ++seed_) {
    Arrange(0, 10.0f);
    offside_watch_pass(passer_);
    ASSERT_EQ(offside_watch_receive(receiver_), 1);
    const int t = g_offside_watch.whistle_timer;
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  EXPECT_EQ(lo, 15);
  EXPECT_EQ(hi, 34);
}

TEST_F(Offside, LineNeverBehindHalfwayAndPassBackNeverMarks) {
  Arrange(0, 10.0f);
  g_match_players.slots[13].x = -3000.0f;
  g_match_players.slots[12].x = -4000.0f;
  EXPECT_EQ(offside_line_x(0), 0.0f);
  // A team-mate behind the passer is never marked.
  Arrange(0, 10.0f);
  passer_->x = 6000.0f;
  offside_watch_pass(passer_);
  EXPECT_EQ(g_offside_watch.mask, 0);
}

// The pass is marked with the replay frame before the current one; at
// frame 0 the ring wraps to 299.
TEST_F(Offside, PassIsMarkedWithThePreviousReplayFrame) {
  for (const auto& [current, marked] : {std::pair<int, int>{0, 299}, {1, 0}, {150, 149}, {299, 298}}) {
    Arrange(0, 300.0f);
    g_match_players.state.replay_control.current_frame = static_cast<std::uint16_t>(current);
    offside_watch_pass(passer_);
    ASSERT_NE(g_offside_watch.mask, 0);
    EXPECT_EQ(g_offside_watch.pass_replay_frame, marked) << current;
  }
}

TEST_F(Offside, OtherTouchesEndTheWatchSilently) {
  Arrange(0, 300.0f);
  offside_watch_pass(passer_);
  ASSERT_NE(g_offside_watch.mask, 0);
  EXPECT_EQ(offside_watch_receive(&g_match_players.slots[13]), 0);  // a defender
  EXPECT_EQ(g_offside_watch.mask, 0);
  Arrange(0, 300.0f);
  offside_watch_pass(passer_);
  EXPECT_EQ(offside_watch_receive(&g_match_players.slots[5]), 0);  // an unmarked team-mate
  EXPECT_EQ(g_offside_watch.watched_side, kNoWatchedSide);
  EXPECT_EQ(offside_watch_receive(receiver_), 0);
  EXPECT_EQ(g_offside_watch.whistle_timer, kNoWhistle);
}

// A marked player who keeps away from the ball point is never called; one
// who goes for it within 256 while the ball is beyond the defensive line is.
TEST_F(Offside, InterferenceNearTheBall) {
  Arrange(0, 300.0f);
  offside_watch_pass(passer_);
  g_ball.state = 1;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(offside_check(), 0);
  kvtest::place_ball(receiver_->x - 100.0f, kBallRestHeight, 300.0f);
  simulate_ball_frames(prediction_length());
  g_ball.state = 1;
  offside_check();
  EXPECT_NE(g_offside_watch.whistle_timer, kNoWhistle);
}

TEST(OffsideRestart, SpotIsClampedInsideThePitch) {
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{9, 13400.0f, 8700.0f, 0, 0, 0, 0, 0, 0});
  g_offside_watch.offender = 9;
  g_offside_watch.restart_line_x = 13450.0f;
  g_offside_watch.whistle_timer = 1;
  (void)p;
  EXPECT_EQ(offside_check(), 1);
  EXPECT_EQ(g_match_flow.restart_x, 13337.0f);
  EXPECT_EQ(g_match_flow.restart_z, 8601.0f);
}

}  // namespace
