// Contact judgement, foul points, the referee's leniency and the card a
// foul earns.
#include <gtest/gtest.h>

#include "match/actions/contest/contact_judgement.h"
#include "match/actions/contest/foul_queries.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/active_player_pair.h"
#include "match/ai/tactics/match_officials.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_setup.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kChallenger = 15;  // side 1
constexpr std::uint8_t kVictim = 5;       // side 0

class ContactJudgement : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }

  // Neutral referee: every trait at 50 makes each factor about 0.
  static void neutral_referee() {
    for (auto& t : g_match_officials.traits[0]) t = 50;
  }

  // A sliding tackle (state 12, motion 774 in its hitting frames) by the
  // challenger on the victim running toward +x at the origin.
  static MatchPlayer& tackle(float cx, std::uint16_t c_facing) {
    MatchPlayer& c = kvtest::place_scenario_player(
        {.id = kChallenger, .x = cx, .facing = c_facing, .speed = 5000, .motion = 774, .action_state = 12});
    motion_player_of(c)->frame = 10.0f;
    c.action_param_f = kVictim;
    c.action_param_e = 1;
    return c;
  }
};

TEST_F(ContactJudgement, TackleScoresBySectorBeforeFactors) {
  struct Case {
    const char* name;
    float cx;
    std::uint16_t facing;
    float ball_x;
    std::uint16_t report;
  };
  // From straight behind (sector 0): (10 - 0) x 0.1 x 50; from in front
  // (sector 8): (10 - 6.4) x 0.1 x 50.
  const Case cases[] = {{"behind", -100.0f, 0, 60.0f, 50}, {"front", 100.0f, 0, 160.0f, 18}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    neutral_referee();
    kvtest::place_moving_ball(k.ball_x, kBallRestHeight, 0.0f, 0, 0);
    g_ball.state = 0;
    MatchPlayer& v = kvtest::place_scenario_player({.id = kVictim, .speed = 3000, .motion = 20, .action_state = 20});
    MatchPlayer& c = tackle(k.cx, k.facing);
    const ContactReport r = judge_body_contact(&c, &v, 1);
    EXPECT_EQ(r.hit_flag, 1) << k.name;
    EXPECT_EQ(r.clean_flag, 0) << k.name;
    EXPECT_EQ(r.report, k.report) << k.name;
    EXPECT_EQ(r.report_copy, k.report) << k.name;
    EXPECT_GT(r.foul_points, 0) << k.name;
  }
}

// A foul on a man running at goal weighs 1.75 times as much while the
// fouling side's press toward its goal is led by its keeper or by nobody:
// he had only the keeper to beat.
TEST_F(ContactJudgement, AManWithOnlyTheKeeperToBeatIsFouledHarder) {
  for (const std::uint8_t keeper_only : {0, 1}) {
    SCOPED_TRACE(keeper_only ? "keeper presses" : "a defender presses");
    kvtest::reset_scenario();
    neutral_referee();
    // Out wide (off the last-man channel), running at the goal he attacks.
    constexpr float kWide = 6000.0f;
    kvtest::place_moving_ball(60.0f, kBallRestHeight, kWide, 0, 0);
    g_ball.state = 0;
    MatchPlayer& v =
        kvtest::place_scenario_player({.id = kVictim, .z = kWide, .speed = 3000, .motion = 20, .action_state = 20});
    v.attack_angle = v.goal_angle = 0;
    MatchPlayer& c = tackle(-100.0f, 0);
    c.z = kWide;
    g_computer_players.keeper_pressing[c.side & 1] = keeper_only;
    const ContactReport r = judge_body_contact(&c, &v, 1);
    EXPECT_EQ(r.report, 50);
    EXPECT_EQ(r.foul_points, keeper_only ? 87 : 50);
  }
}

// The situation raises a foul's weight: a challenger deeper than his side's
// line player (where that player stands, whatever line the record holds
// from the targets) weighs 1.5 times; a foul from behind on a man through
// on goal past the line weighs 1.75 x 2.1 times.
class ContactJudgementRates : public ::testing::TestWithParam<int> {};

TEST_P(ContactJudgementRates, TheSituationRaisesTheFoulsWeight) {
  struct Case {
    const char* name;
    std::uint8_t line_player;
    float line_player_x;
    float recorded_line_x;
    std::uint16_t goal_angle;
    std::uint16_t points;
  };
  constexpr std::uint8_t kLinePlayer = 16;  // side 1, defends +x
  const Case cases[] = {
      {"behind his line player, ahead of the recorded line", kLinePlayer, -300.0f, 200.0f, 0x8000, 75},
      {"ahead of his line player, behind the recorded line", kLinePlayer, 200.0f, -300.0f, 0x8000, 50},
      {"the line player himself", kChallenger, -100.0f, -300.0f, 0x8000, 50},
      {"last man", kLinePlayer, 200.0f, -300.0f, 0, 182},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kvtest::reset_scenario(12345, GetParam());
    for (auto& t : g_match_officials.traits[0]) t = 50;
    kvtest::place_moving_ball(60.0f, kBallRestHeight, 0.0f, 0, 0);
    g_ball.state = 0;
    if (k.line_player != kChallenger) kvtest::place_scenario_player({.id = k.line_player, .x = k.line_player_x, .z = 2000.0f});
    MatchPlayer& v = kvtest::place_scenario_player({.id = kVictim, .speed = 3000, .motion = 20, .action_state = 20});
    MatchPlayer& c = kvtest::place_scenario_player(
        {.id = kChallenger, .x = -100.0f, .speed = 5000, .motion = 774, .action_state = 12});
    motion_player_of(c)->frame = 10.0f;
    c.action_param_f = kVictim;
    c.action_param_e = 1;
    // Set after the placing, which works out every player's angles afresh.
    v.attack_angle = 0;
    v.goal_angle = k.goal_angle;
    g_team_positions.lines.line_player[c.side & 1] = k.line_player;
    g_team_positions.lines.offside_x[c.side & 1] = k.recorded_line_x;
    const ContactReport r = judge_body_contact(&c, &v, 1);
    EXPECT_EQ(r.report, 50);
    EXPECT_EQ(r.foul_points, k.points);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, ContactJudgementRates, ::testing::Values(0, 1));

TEST_F(ContactJudgement, FairContactsScoreNothing) {
  neutral_referee();
  kvtest::place_moving_ball(60.0f, kBallRestHeight, 0.0f, 0, 0);
  g_ball.state = 0;
  MatchPlayer& v = kvtest::place_scenario_player({.id = kVictim, .speed = 3000, .motion = 20, .action_state = 2});
  // A plain body contact by a slow challenger is never a foul.
  MatchPlayer& c = kvtest::place_scenario_player(
      {.id = kChallenger, .x = -100.0f, .speed = 0x9ff, .motion = 20, .action_state = 2});
  ContactReport r = judge_body_contact(&c, &v, 0);
  EXPECT_EQ(r.foul_points, 0);
  EXPECT_EQ(r.report, 1);
  // The challenger who has just played the ball and still has it in flight.
  c.speed = 6000;
  g_ball_play.touch_ids[0] = kChallenger;
  g_ball.state = 3;
  g_loose_ball.frames_since_touch = 5.0f;
  r = judge_body_contact(&c, &v, 0);
  EXPECT_EQ(r.foul_points, 0);
  EXPECT_EQ(r.report, 1);
  // Team-mates, and any contact outside open play, are no contest.
  g_ball_play.touch_ids[0] = kNoPlayer;
  MatchPlayer& mate = kvtest::place_scenario_player({.id = 6, .x = -100.0f, .speed = 6000, .motion = 774, .action_state = 12});
  r = judge_body_contact(&mate, &v, 0);
  EXPECT_EQ(r.report, 0);
  g_foul_watch.called.advantage_timer = 10;
  r = judge_body_contact(&c, &v, 0);
  EXPECT_EQ(r.report, 0);
}

TEST_F(ContactJudgement, RunningSideBySideIsNoFoul) {
  neutral_referee();
  kvtest::place_moving_ball(600.0f, kBallRestHeight, 0.0f, 0, 0);
  g_ball.state = 0;
  MatchPlayer& v = kvtest::place_scenario_player({.id = kVictim, .speed = 5000, .motion = 20, .action_state = 2});
  // Alongside (sector 7 or 8 seen from him), same facing and run.
  MatchPlayer& c = kvtest::place_scenario_player(
      {.id = kChallenger, .x = 80.0f, .z = 30.0f, .speed = 5200, .motion = 20, .action_state = 2});
  c.move_angle = v.move_angle = 0;
  const ContactReport r = judge_body_contact(&c, &v, 0);
  EXPECT_EQ(r.foul_points, 0);
}

struct CardCase {
  const char* name;
  std::int16_t accumulated;
  std::int32_t points;
  std::uint8_t yellows;
  std::uint8_t level;
  std::int16_t total;
};

TEST_F(ContactJudgement, CardThresholdsFollowTheReferee) {
  // With traits 50 the lines are: warning 35 (above 10), yellow 50 (above
  // 40), second yellow 100 (above 40), red 100 (above 90).
  const CardCase cases[] = {
      {"warning", 30, 12, 0, kCardWarning, 42},
      {"warning needs weight", 30, 10, 0, kCardNone, 40},
      {"yellow", 45, 41, 0, kCardYellow, 86},
      {"yellow held back", 45, 40, 0, kCardNone, 49},
      {"second yellow", 90, 41, 1, kCardYellow, 99},
      {"booked, light", 90, 40, 1, kCardNone, 99},
      {"red", 95, 91, 0, kCardRed, 186},
      {"red held to yellow", 95, 90, 0, kCardYellow, 99},
  };
  for (const CardCase& k : cases) {
    kvtest::reset_scenario();
    neutral_referee();
    g_match_frame.period = 0;
    MatchPlayer& v = kvtest::place_scenario_player({.id = kVictim});
    MatchPlayer& o = kvtest::place_scenario_player({.id = kChallenger, .x = 100.0f});
    SquadPlayer& sq = g_team_data.squads[o.team & 1][o.squad_slot % kSquadSize];
    sq.foul_points_at_call = k.accumulated;
    sq.yellow_count = k.yellows;
    EXPECT_EQ(record_foul_and_card(&o, &v, kFoulContact, k.points, 7), k.points) << k.name;
    EXPECT_EQ(g_foul_watch.called.card_level, k.level) << k.name;
    EXPECT_EQ(sq.foul_points, k.total) << k.name;
    EXPECT_EQ(g_foul_watch.called.offender, kChallenger) << k.name;
    EXPECT_EQ(g_foul_watch.called.victim, kVictim) << k.name;
    EXPECT_EQ(g_foul_watch.called.advantage_timer, 7) << k.name;
    EXPECT_EQ(g_match_flow.restart_x, v.x) << k.name;
  }
}

// A lenient first-yellow trait (0): 20 points plus a foul of 46 crosses the
// line 57 with a weight above the minimum 45, a yellow and 66 points (with
// 1/49.5 the minimum would be 46: no card and the points held at 56).
TEST_F(ContactJudgement, LenientRefereeBooksByTheContactFactor) {
  neutral_referee();
  g_match_frame.period = 0;
  g_match_officials.traits[0][kTraitFirstYellow] = 0;
  MatchPlayer& v = kvtest::place_scenario_player({.id = kVictim});
  MatchPlayer& o = kvtest::place_scenario_player({.id = kChallenger, .x = 100.0f});
  SquadPlayer& sq = g_team_data.squads[o.team & 1][o.squad_slot % kSquadSize];
  sq.foul_points_at_call = 20;
  EXPECT_EQ(record_foul_and_card(&o, &v, kFoulContact, 46, 7), 46);
  EXPECT_EQ(g_foul_watch.called.card_level, kCardYellow);
  EXPECT_EQ(sq.foul_points, 66);
}

// The fouled player's controller is recorded as his row's controller
// number + 1, whichever row that is; 0 when no row drives him.
TEST_F(ContactJudgement, FouledPlayersControllerIsRecorded) {
  neutral_referee();
  MatchPlayer& v = kvtest::place_scenario_player({.id = kVictim});
  MatchPlayer& o = kvtest::place_scenario_player({.id = kChallenger, .x = 100.0f});
  struct Case {
    std::uint8_t controller;
    std::uint8_t want;
  };
  for (const Case c : {Case{5, 6}, Case{0, 1}, Case{kAssistController, 9}, Case{kNoController, 0}}) {
    g_controller_slots = ControllerSlotTable{};
    g_controller_slots.rows[3].controller_index = c.controller;
    g_controller_slots.rows[3].team_index = v.team;
    g_controller_slots.rows[3].driven_player_id = kVictim;
    g_foul_watch.called.advantage_timer = kNoFoulWatch;
    ASSERT_GT(record_foul_and_card(&o, &v, kFoulContact, 30, 7), 0);
    EXPECT_EQ(g_foul_watch.called.victim_controller, c.want) << int(c.controller);
  }
}

TEST_F(ContactJudgement, RecordingIsRefusedOrLightenedBySituation) {
  neutral_referee();
  MatchPlayer& o = kvtest::place_scenario_player({.id = kChallenger, .x = 11000.0f});  // side 1 defends +x
  MatchPlayer& v = kvtest::place_scenario_player({.id = kVictim, .x = 11000.0f, .z = 100.0f});
  // In his own penalty area a light foul loses 10 points unless trait 18
  // keeps one of 9 or more.
  g_match_officials.traits[0][kTraitOwnBox] = 0;
  EXPECT_EQ(record_foul_and_card(&o, &v, kFoulContact, 15, 5), 5);
  g_foul_watch.called.advantage_timer = kNoFoulWatch;
  g_match_officials.traits[0][kTraitOwnBox] = 99;
  EXPECT_EQ(record_foul_and_card(&o, &v, kFoulContact, 9, 5), 9);
  EXPECT_EQ(record_foul_and_card(&o, &v, kFoulContact, 30, 5), 0) << "a foul already under watch";
  g_foul_watch.called.advantage_timer = kNoFoulWatch;
  EXPECT_EQ(record_foul_and_card(&o, &v, kFoulContact, 8, 5), 0) << "8 - 10 leaves nothing";
}

TEST_F(ContactJudgement, WhistleDelayDependsOnWhereTheBallIs) {
  const std::int32_t fps = g_sim_rate.sim_fps;
  MatchPlayer& o = kvtest::place_scenario_player({.id = kVictim, .x = 11000.0f});  // side 0 attacks +x
  kvtest::place_moving_ball(11200.0f, kBallRestHeight, 0.0f, 0, 0);
  EXPECT_EQ(whistle_delay(&o), 1);
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  for (int i = 0; i < 20; ++i) {
    const std::int32_t d = whistle_delay(&o);
    EXPECT_GE(d, fps / 4);
    EXPECT_LT(d, fps / 2);
  }
}

class FoulQueries : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

TEST_F(FoulQueries, BallStaysInPlayLooksHalfASecondAhead) {
  struct Case {
    const char* name;
    float x, z;
    std::uint16_t direction;
    bool stays;
  };
  // A hard ball 300 units from a line leaves within a few frames; one far
  // from every line does not leave within half a second.
  const Case cases[] = {{"over the goal line", 13200.0f, 0.0f, 0, false},
                        {"over the touch line", 0.0f, -8500.0f, 0x4000, false},
                        {"in midfield", 0.0f, 0.0f, 0, true}};
  for (const Case& k : cases) {
    kvtest::place_moving_ball(k.x, kBallRestHeight, k.z, k.direction, 0x6000);
    EXPECT_EQ(ball_stays_in_play(), k.stays) << k.name;
  }
}

TEST_F(FoulQueries, BookingsAndTheirTrialRun) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kChallenger});
  SquadPlayer& sq = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
  const SquadPlayer before = sq;
  shortage_if_booked(&p, kCardRed);
  EXPECT_EQ(sq.yellow_count, before.yellow_count);
  EXPECT_EQ(sq.red_count, before.red_count);
  EXPECT_EQ(sq.on_sheet, before.on_sheet);
  apply_booking(kCardWarning, &p);
  EXPECT_EQ(sq.yellow_count, 0);
  EXPECT_EQ(sq.on_sheet, 1);
  apply_booking(kCardYellow, &p);
  EXPECT_EQ(sq.on_sheet, 1);
  apply_booking(kCardYellow, &p);
  EXPECT_EQ(sq.yellow_count, 2);
  EXPECT_EQ(sq.on_sheet, 0) << "a second yellow takes him off";
}

TEST_F(FoulQueries, WithoutActivePlayersTheLastTouchDecides) {
  g_active_player_pair[0] = ActivePlayerPair{};
  g_active_player_pair[1] = ActivePlayerPair{};
  g_foul_watch.called.victim = kVictim;
  g_ball_play.touch_ids[0] = 7;  // a team-mate of the fouled player
  EXPECT_TRUE(fouled_side_keeps_ball());
  g_ball_play.touch_ids[0] = kVictim;  // the fouled player himself
  EXPECT_FALSE(fouled_side_keeps_ball());
}

// The restart saved under advantage comes back whole: the game-state
// levels and the taker pair.
TEST_F(FoulQueries, DeferredRestartResumesTheSavedLevelsAndTakers) {
  DeferredRestart& d = g_foul_watch.deferred;
  for (int i = 0; i < 10; ++i) d.levels[i] = static_cast<std::uint8_t>(20 + i);
  d.focus = 7;
  d.second_focus = 9;
  resume_deferred_restart();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g_match_frame.stack.level[i], 20 + i) << i;
  EXPECT_EQ(g_match_flow.restart_taker, 7);
  EXPECT_EQ(g_match_flow.restart_second, 9);
}

// A foul held under advantage, given when the ball goes out: the state the
// match returns to is saved before the foul's stoppage rewrites the stack
// (the stack form keeps the chosen restart, the record form the current
// state), and the stoppage then resumes it.
TEST_F(FoulQueries, HeldFoulSavesTheStateToReturnTo) {
  for (const bool stack_form : {true, false}) {
    SCOPED_TRACE(stack_form ? "stack form" : "record form");
    kvtest::reset_scenario();
    g_foul_watch.advantage.offender = kChallenger;
    g_foul_watch.advantage.victim = kVictim;
    g_foul_watch.advantage.foul_type = 1;
    set_game_state(1, 4);
    GameStateStack before = g_match_frame.stack;
    if (stack_form) {
      GameStateStack copy = g_match_frame.stack;
      copy.level[2] = 3;
      before = copy;
      start_foul_restart(copy.level);
    } else {
      start_foul_restart(100, 200, 0x4000);
      EXPECT_EQ(g_foul_watch.deferred.value_a, 100);
    }
    const DeferredRestart& d = g_foul_watch.deferred;
    EXPECT_EQ(d.pending, 1);
    EXPECT_EQ(get_game_state(1), kSituationFoul);
    for (int i = 0; i < kGameStateLevels; ++i) EXPECT_EQ(d.levels[i], before.level[i]) << i;
    EXPECT_EQ(g_foul_watch.called.offender, kChallenger);
    resume_deferred_restart();
    EXPECT_TRUE(g_match_frame.stack == before);
  }
}

// The foul report carries the called foul, the display time left, the
// restart spot, the newest toucher and ball state, the caller's value and
// the match frames left, with its watch words clear.
TEST_F(FoulQueries, FoulReportCopiesTheCalledFoulAndTheMoment) {
  CalledFoul& c = g_foul_watch.called;
  c.card_level = kCardYellow;
  c.foul_type = 4;
  c.offender = kChallenger;
  c.victim = kVictim;
  c.victim_controller = 2;
  c.display_countdown = 10;
  g_match_flow.restart_x = 1200.0f;
  g_match_flow.restart_z = -300.0f;
  g_ball_play.touch_ids[0] = kVictim;
  g_ball.state = 0x0103;
  g_match_clock.frames_left = 4321;
  PlayedAdvantage r{};
  r.touched = r.held = r.state_changed = 1;
  fill_foul_report(&r, 5);
  EXPECT_EQ(r.pending, 1);
  EXPECT_EQ(r.card_level, kCardYellow);
  EXPECT_EQ(r.foul_type, 4);
  EXPECT_EQ(r.offender, kChallenger);
  EXPECT_EQ(r.victim, kVictim);
  EXPECT_EQ(r.victim_controller, 2);
  EXPECT_EQ(r.elapsed_display, g_sim_rate.sim_fps * 4 / 3 - 10);
  EXPECT_EQ(r.spot_x, 1200.0f);
  EXPECT_EQ(r.spot_z, -300.0f);
  EXPECT_EQ(r.toucher, kVictim);
  EXPECT_EQ(r.ball_state, 0x03) << "the low byte of the ball state";
  EXPECT_EQ(r.touched + r.held + r.state_changed, 0);
  EXPECT_EQ(r.outcome_kind, 5);
  EXPECT_EQ(r.match_time, 4321u);
}

}  // namespace
