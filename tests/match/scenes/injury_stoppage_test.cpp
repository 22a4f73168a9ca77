// The stoppages for an injured player: an injury found at a throw-in stops
// the restart, the player is taken off for treatment, the throw-in is taken,
// and after his treatment time (seconds of play) he is back on the sheet;
// a player lying injured stops the restart through the players-down
// stoppage; a returning player comes back on at the touch line. Each at
// both rates. The treatment time table and the injured-player states (82 and
// 83) by themselves.
#include <string>

#include <gtest/gtest.h>

#include "core/fade.h"
#include "match/actions/off_ball/injured_states.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/play_on_watch.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/stoppage_scenario.h"
#include "match/motion/motion_player.h"
#include "match/scenes/injury_stoppage.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/scene_script_figures.h"
#include "shell/console/pad_library.h"

namespace {

constexpr std::uint32_t kSceneSkip = 0x1000;

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

SquadPlayer& squad_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }

void reset_world(int fps_kind) {
  kvtest::reset_stoppage_world(fps_kind);
  g_match_settings.injuries = 1;
  while (!request_screen_fade(kFadeKindIn, 255)) draw_screen_fade();
}

// The ball goes out for a throw-in of side 1 near the halfway line (off a
// touch of player 16, after whatever was done to it last).
void ball_out_for_throw_in() {
  set_ball_state(kBallTouched);
  g_ball_play.keeper_ball_flag = 0;
  g_ball.prev_x = 3000.0f;
  g_ball.prev_z = 8736.0f;
  kvtest::place_ball(3000.0f, kBallRestHeight, 8800.0f);
  record_ball_touch(16);
  g_match_flow.out_toucher = 16;
  ASSERT_GT(handle_ball_out(), 0);
  ASSERT_EQ(get_game_state(1), kSituationThrowIn);
}

// Runs until open play (bounded), noting each situation passed through.
std::uint64_t run_to_open_play(int seconds) {
  std::uint64_t seen = 0;
  for (int i = 0; i < seconds * g_sim_rate.sim_fps && !in_open_play(); ++i) {
    kvtest::run_scenario_frames(1);
    seen |= std::uint64_t{1} << get_game_state(1);
  }
  return seen;
}

// A minor injury (10 days: class 1) of player 5, one minute old.
MatchPlayer& injure_player_5() {
  MatchPlayer& p = g_match_players.slots[5];
  SquadPlayer& q = squad_of(p);
  q.injury_kind = 4;
  q.injury_grade = 0;
  q.injury_level = 5;
  q.injury_class = 1;
  q.injury_flag = 1;
  q.injury_frame = period_end_frame(g_match_frame.period, g_match_clock.frames_left) - 60 * g_sim_rate.sim_fps;
  return p;
}

class InjuryStoppageAtThrowIn : public ::testing::TestWithParam<kvtest::RateCase> {};

// The injury stops the throw-in; level 1 (off for treatment) takes him off
// the sheet, blocked, to the side of the pitch; the throw-in is taken; after
// his ten seconds of play (match length 1, class 1) he is back on the sheet
// and plays again. The sheet itself never changes.
TEST_P(InjuryStoppageAtThrowIn, TheInjuredPlayerIsTreatedAndComesBack) {
  reset_world(GetParam().fps_kind);
  g_match_settings.match_length = 1;
  MatchPlayer& p = injure_player_5();
  const auto sheet = g_team_data.sheets[p.team & 1].line_up;
  ball_out_for_throw_in();
  g_stoppage_scene.injury_level = 1;
  g_stoppage_scene.injury_level_drawn = 1;
  const std::uint64_t seen = run_to_open_play(30);
  ASSERT_TRUE(in_open_play()) << "the throw-in was not taken after the injury stoppage";
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationInjury)) << "the injury stoppage was not entered";
  EXPECT_EQ(g_ball.state, kBallThrownIn);
  const SquadPlayer& q = squad_of(p);
  EXPECT_EQ(q.injury_flag, 0) << "the injury would stop the next restart again";
  EXPECT_EQ(q.on_sheet, 0);
  EXPECT_EQ(q.blocked, 1);
  EXPECT_EQ(p.action_state, kActPlayerDown);
  EXPECT_EQ(p.sub_state, sub_code(PlayerDownStep::kTreatment));
  EXPECT_EQ(p.z, kTouchLineZ + 512.0f) << "not beside the pitch";
  EXPECT_EQ(g_injury_stoppage.treatment_seconds[p.id], 20) << "class 1 at match length 1";
  // Twenty seconds of play, counted from the frame play resumed (its first
  // frame of play is already behind us); frames of the stoppage never count.
  const int fps = g_sim_rate.sim_fps;
  int treated = 0;
  for (; treated < 40 * fps && squad_of(p).blocked; ++treated) {
    kvtest::run_scenario_frames(1);
    if (!in_open_play()) break;
  }
  ASSERT_TRUE(in_open_play()) << "play stopped during the treatment";
  EXPECT_EQ(treated, 20 * fps - 1);
  EXPECT_EQ(squad_of(p).on_sheet, 1) << "not ready after his treatment time";
  EXPECT_EQ(squad_of(p).blocked, 0);
  EXPECT_EQ(g_team_data.sheets[p.team & 1].line_up, sheet);
  // Ready, he is back in play once his motion is over, also when a
  // restart's check has let go of him as the returning player meanwhile.
  EXPECT_EQ(p.sub_state, sub_code(PlayerDownStep::kReady));
  g_match_players.state.returning_player = kNoPlayer;
  for (int f = 0; f < 3 * fps && p.action_state == kActPlayerDown; ++f) kvtest::run_scenario_frames(1);
  EXPECT_NE(p.action_state, kActPlayerDown) << "still beside the pitch, ready";
}

// Off for treatment, he sits it out through the next restart: a throw-in
// two seconds into play goes on without him. Once his treatment left is
// within the return delay of his injury (match length 1, class 1: 10 of his
// 20 seconds), the next restart brings him back on at the touch line.
TEST_P(InjuryStoppageAtThrowIn, ATreatedPlayerSitsOutHisTreatmentThroughTheNextRestart) {
  reset_world(GetParam().fps_kind);
  g_match_settings.match_length = 1;
  MatchPlayer& p = injure_player_5();
  ball_out_for_throw_in();
  g_stoppage_scene.injury_level = 1;
  g_stoppage_scene.injury_level_drawn = 1;
  run_to_open_play(30);
  ASSERT_TRUE(in_open_play());
  const SquadPlayer& q = squad_of(p);
  ASSERT_EQ(q.blocked, 1) << "not taken off for treatment";
  const int fps = g_sim_rate.sim_fps;
  kvtest::run_scenario_frames(2 * fps);
  ASSERT_TRUE(in_open_play());
  ball_out_for_throw_in();
  std::uint64_t seen = run_to_open_play(30);
  ASSERT_TRUE(in_open_play()) << "the second throw-in was not taken";
  EXPECT_FALSE(seen & (std::uint64_t{1} << kSituationReturning)) << "back on before his treatment time";
  EXPECT_EQ(q.blocked, 1);
  EXPECT_EQ(q.on_sheet, 0);
  EXPECT_EQ(p.sub_state, sub_code(PlayerDownStep::kTreatment));
  EXPECT_GT(g_injury_stoppage.treatment_seconds[p.id], 10);
  // With ten seconds of his treatment left, within the delay, the next
  // restart ends his treatment.
  g_injury_stoppage.treatment_seconds[p.id] = 10;
  ASSERT_EQ(q.blocked, 1);
  ball_out_for_throw_in();
  seen = run_to_open_play(30);
  ASSERT_TRUE(in_open_play()) << "the third throw-in was not taken";
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationReturning));
  EXPECT_EQ(q.on_sheet, 1);
  EXPECT_EQ(q.blocked, 0);
}

// A player lying injured while the ball goes out: the players-down
// stoppage, then the injury stoppage, then the throw-in. Nobody lies down
// any longer when play resumes.
TEST_P(InjuryStoppageAtThrowIn, APlayerLyingDownStopsTheRestartUntilHeIsSeenTo) {
  reset_world(GetParam().fps_kind);
  MatchPlayer& p = g_match_players.slots[7];
  p.action_state = kActPlayerDown;
  p.sub_state = sub_code(PlayerDownStep::kLyingInjured);
  EXPECT_EQ(players_down_mask(), 1u << 6);
  ball_out_for_throw_in();
  const std::uint64_t seen = run_to_open_play(30);
  ASSERT_TRUE(in_open_play()) << "the restart stalled with a player down";
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationPlayersDown));
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationInjury));
  EXPECT_EQ(players_down_mask(), 0u);
  EXPECT_EQ(g_match_players.state.injury_pending, 0);
}

// Player 16 treated and waiting beside the pitch, fit to come back.
MatchPlayer& treated_player_waiting() {
  MatchPlayer& p = g_match_players.slots[16];
  SquadPlayer& q = squad_of(p);
  q.on_sheet = 0;
  q.blocked = 1;
  q.injury_class = 0;
  q.injury_recovery = 0;
  return p;
}

// A treated player waiting beside the pitch is brought back on during the
// throw-in's set-up and the throw-in is then taken.
TEST_P(InjuryStoppageAtThrowIn, AReturningPlayerComesBackOnAtTheTouchLine) {
  reset_world(GetParam().fps_kind);
  MatchPlayer& p = treated_player_waiting();
  SquadPlayer& q = squad_of(p);
  ball_out_for_throw_in();
  const std::uint64_t seen = run_to_open_play(30);
  ASSERT_TRUE(in_open_play()) << "the restart stalled with a player waiting to come back";
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationReturning));
  EXPECT_EQ(q.on_sheet, 1);
  EXPECT_EQ(q.blocked, 0);
  EXPECT_EQ(g_match_players.state.returning_player, kNoPlayer);
  ASSERT_NE(motion_player_of(p), nullptr);
  EXPECT_EQ(motion_player_of(p)->model_visible, 1);
}

// Runs until situation s stands at level-2 step `step` (bounded).
bool run_to_step(std::uint8_t situation, std::uint8_t step, int seconds) {
  for (int i = 0; i < seconds * g_sim_rate.sim_fps; ++i) {
    if (get_game_state(1) == situation && get_game_state(2) == step) return true;
    kvtest::run_scenario_frames(1);
  }
  return false;
}

// A scene watched through (skip_at -1) or skipped.
struct SkipCase {
  const char* name;
  int skip_at;
};

// Frames the situation stays at the step, pressing a skip button on the
// frame `skip_at` of it (-1 never).
int frames_at_step(std::uint8_t situation, std::uint8_t step, int skip_at) {
  int n = 0;
  while (get_game_state(1) == situation && get_game_state(2) == step && n < 60 * g_sim_rate.sim_fps) {
    if (n == skip_at) g_pad_library.states[0].pressed = kSceneSkip;
    kvtest::run_scenario_frames(1);
    g_pad_library.states[0].pressed = 0;
    ++n;
  }
  return n;
}

// Taken off for treatment, he is carried off: the picture shows him alone
// with the four bearers placed around him at work on their motions (and he
// on his), five seconds long or until a skip; then the bearers go and he is
// beside the pitch for his treatment.
TEST_P(InjuryStoppageAtThrowIn, TakenOffHeIsCarriedByFourBearersForFiveSeconds) {
  for (const SkipCase& c : {SkipCase{"watched", -1}, SkipCase{"skipped", 10}}) {
    SCOPED_TRACE(c.name);
    reset_world(GetParam().fps_kind);
    MatchPlayer& p = injure_player_5();
    ball_out_for_throw_in();
    g_stoppage_scene.injury_level = 1;
    g_stoppage_scene.injury_level_drawn = 1;
    constexpr std::uint8_t kShowStep = 3;
    ASSERT_TRUE(run_to_step(kSituationInjury, kShowStep, 30)) << "the injury scene was never shown";
    EXPECT_EQ(g_injury_stoppage.stretcher, 1);
    EXPECT_EQ(g_injury_stoppage.taken_off, 1);
    constexpr std::uint16_t kBearerMotions[4] = {1442, 1443, 1440, 1441};
    constexpr float kBearerZ[4] = {191.7f, 161.5f, -439.2f, -429.6f};
    for (int n = 0; n < 4; ++n) {
      const SceneScriptFigure* e = situation_script_entry(n);
      EXPECT_EQ(e->open, 1) << n;
      EXPECT_EQ(e->motion, kBearerMotions[n]) << n;
      EXPECT_NEAR(e->z - p.z, kBearerZ[n], 1.0f) << n;
    }
    ASSERT_NE(motion_player_of(p), nullptr);
    EXPECT_EQ(motion_player_of(p)->motion_id, 1435);
    EXPECT_EQ(motion_player_of(p)->model_visible, 1);
    EXPECT_EQ(motion_player_of(g_match_players.slots[7])->model_visible, 0) << "the others are not hidden";
    const int fps = g_sim_rate.sim_fps;
    const int shown = frames_at_step(kSituationInjury, kShowStep, c.skip_at);
    if (c.skip_at < 0) EXPECT_EQ(shown, 5 * fps + 1);
    else EXPECT_EQ(shown, c.skip_at + 1);
    ASSERT_TRUE(run_to_open_play(30) != 0 && in_open_play());
    for (int n = 0; n < 4; ++n) EXPECT_EQ(situation_script_entry(n)->open, 0) << n;
    EXPECT_EQ(g_injury_stoppage.stretcher, 0);
    EXPECT_EQ(p.sub_state, sub_code(PlayerDownStep::kTreatment));
    EXPECT_EQ(motion_player_of(g_match_players.slots[7])->model_visible, 1);
  }
}

// Back from treatment he stands at the touch line facing the pitch for
// four seconds (or until a skip) before the restart goes on.
TEST_P(InjuryStoppageAtThrowIn, AReturningPlayerWaitsFourSecondsAtTheTouchLine) {
  // The skip is read once the fade in is over (two seconds at most).
  for (const SkipCase& c : {SkipCase{"watched", -1}, SkipCase{"skipped", 3}}) {
    SCOPED_TRACE(c.name);
    reset_world(GetParam().fps_kind);
    MatchPlayer& p = treated_player_waiting();
    SquadPlayer& q = squad_of(p);
    ball_out_for_throw_in();
    constexpr std::uint8_t kWaitStep = 3;
    ASSERT_TRUE(run_to_step(kSituationReturning, kWaitStep, 30)) << "the return was never shown";
    EXPECT_EQ(p.z, kTouchLineZ + 128.0f);
    EXPECT_EQ(p.x, 4488.3335f) << "side 1 comes on at +x";
    EXPECT_EQ(p.facing, 0x4000);
    EXPECT_EQ(q.on_sheet, 1);
    const int fps = g_sim_rate.sim_fps;
    const int skip_at = c.skip_at < 0 ? -1 : c.skip_at * fps;
    const int waited = frames_at_step(kSituationReturning, kWaitStep, skip_at);
    if (c.skip_at < 0) EXPECT_GE(waited, 4 * fps);
    else EXPECT_EQ(waited, skip_at + 1);
    ASSERT_TRUE(run_to_open_play(30) != 0 && in_open_play());
    EXPECT_EQ(g_match_players.state.returning_player, kNoPlayer);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, InjuryStoppageAtThrowIn, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// Each injury's stoppage level is drawn once, by the stoppage that first
// takes it over: the injury stoppage draws it only when nothing did before
// (the restart checks found the injury), and a level drawn as 0 stays 0 (he
// plays on) with no second draw that could take him off.
TEST(InjuryLevel, DrawnOnceForEachInjury) {
  struct Case {
    const char* name;
    bool drawn_before;
  };
  for (const Case& c : {Case{"drawn as 0 by the foul or the players-down scene", true},
                        Case{"found by the restart checks", false}}) {
    SCOPED_TRACE(c.name);
    reset_world(0);
    MatchPlayer& p = g_match_players.slots[5];
    SquadPlayer& q = squad_of(p);
    q.injury_class = 0;
    g_match_players.state.injured_player = p.id;
    g_match_players.state.injury_pending = 1;
    g_stoppage_scene.injury_level = 0;
    g_stoppage_scene.injury_level_drawn = c.drawn_before ? 1 : 0;
    set_game_state(1, kSituationInjury);
    set_game_state(2, 0);
    const std::uint32_t before = match_random_state();
    situation_16_update();
    EXPECT_EQ(match_random_state() != before, !c.drawn_before) << "the level's draws";
    EXPECT_EQ(g_stoppage_scene.injury_level_drawn, 1);
    if (c.drawn_before) {
      EXPECT_EQ(q.on_sheet, 1) << "a level-0 injury taken off for treatment";
      EXPECT_EQ(q.blocked, 0);
    }
  }
  // The foul on a marked victim draws his level at the whistle, once.
  reset_world(0);
  const MatchPlayer& v = g_match_players.slots[5];
  g_match_injuries.down = InjuryMarker{1, v.id, static_cast<std::uint8_t>(v.team & 1), v.squad_slot};
  const std::uint32_t before = match_random_state();
  EXPECT_EQ(take_over_marked_injury(), 1);
  EXPECT_NE(match_random_state(), before);
  EXPECT_EQ(g_stoppage_scene.injury_level_drawn, 1);
}

TEST(TreatmentSeconds, ByMatchLengthAndInjuryClass) {
  struct Case {
    std::uint8_t setting;
    std::uint8_t seconds[3];
  };
  const Case cases[] = {{0, {5, 10, 15}}, {1, {10, 20, 30}}, {2, {15, 30, 45}}, {3, {20, 40, 60}},
                        {4, {25, 50, 75}}, {5, {30, 60, 90}}, {6, {10, 20, 30}}, {255, {10, 20, 30}}};
  for (const Case& c : cases)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(treatment_seconds(c.setting, k), c.seconds[k]) << int(c.setting) << " " << k;
}

class InjuredStates : public ::testing::TestWithParam<kvtest::RateCase> {};

// State 82: after the stop he walks on for exactly one second of logic
// frames before his injury motions; when he lies down the injury is written
// into his squad record and he is down (state 70).
TEST_P(InjuredStates, TheInjuredPlayerWalksOneSecondThenGoesDown) {
  reset_world(GetParam().fps_kind);
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = 6, .speed = 0, .motion = 447, .action_state = kActInjured, .sub_state = sub_code(InjuredStep::kStartWalk)});
  const int fps = g_sim_rate.sim_fps;
  for (int i = 0; i < fps - 1; ++i) player_state_82_update(&p);
  EXPECT_EQ(p.sub_state, sub_code(InjuredStep::kWalkOn)) << "the walk ended early";
  player_state_82_update(&p);
  EXPECT_EQ(p.sub_state, sub_code(InjuredStep::kClutch)) << "the walk is not one second long";
  // Lying down: the injury goes into his squad record and, on the first
  // frame of the lying motion, he is down.
  p.sub_state = sub_code(InjuredStep::kLieDown);
  player_state_82_update(&p);
  EXPECT_EQ(p.action_state, kActPlayerDown);
  EXPECT_EQ(p.sub_state, kSubEntry);
  EXPECT_EQ(squad_of(p).injury_flag, 1);
  EXPECT_EQ(squad_of(p).injury_recovery, 0);
}

class PlayerDownInPlay : public ::testing::TestWithParam<kvtest::RateCase> {};

// Lays the player down hurt, down for the given number of seconds.
void lay_down(MatchPlayer& p, int seconds) {
  p.action_state = kActPlayerDown;
  p.sub_state = sub_code(PlayerDownStep::kLyingInjured);
  squad_of(p).down_time =
      period_end_frame(g_match_frame.period, g_match_clock.frames_left) - seconds * g_sim_rate.sim_fps;
}

// When the referee stops play for a player down: 15 s for an outfield
// player, 1 s for a keeper, never while the ball is near a goal.
TEST_P(PlayerDownInPlay, TheRefereeStopsPlayOnlyWhenThePlayerHasBeenDownLongEnough) {
  struct Case {
    std::uint8_t id;
    int seconds;
    float ball_x, ball_z;
    int stops;
  };
  const Case cases[] = {
      {7, 14, 0.0f, 0.0f, 0},     {7, 15, 0.0f, 0.0f, 1},       {12, 1, 0.0f, 0.0f, 1},
      {1, 0, 0.0f, 0.0f, 0},      {7, 60, 9000.0f, 0.0f, 0},    {7, 60, -9000.0f, 6000.0f, 0},
      {7, 60, 9000.0f, 6500.0f, 1}, {7, 60, 7900.0f, 0.0f, 1},
  };
  for (const Case& c : cases) {
    reset_world(GetParam().fps_kind);
    set_game_state(1, kSituationOpenPlay);
    MatchPlayer& p = g_match_players.slots[c.id];
    lay_down(p, c.seconds);
    kvtest::place_ball(c.ball_x, kBallRestHeight, c.ball_z);
    const std::string at = "player " + std::to_string(c.id) + " down " + std::to_string(c.seconds) + " s, ball " +
                           std::to_string(c.ball_x) + "," + std::to_string(c.ball_z);
    EXPECT_EQ(injured_players_check(), c.stops) << at;
    if (!c.stops) {
      EXPECT_EQ(get_game_state(1), kSituationOpenPlay) << at;
      continue;
    }
    EXPECT_EQ(g_match_players.state.injured_player, c.id) << at;
    EXPECT_EQ(g_match_players.state.injury_pending, 1) << at;
    EXPECT_EQ(g_match_flow.restart_kind, kRestartKindPlayerDown) << at;
    EXPECT_EQ(g_match_flow.restart_x, c.ball_x) << at;
    EXPECT_EQ(g_match_flow.restart_z, c.ball_z) << at;
  }
}

// In a running match: play goes on while he has been down less than 15 s,
// then stops for him, he is seen to, and the referee drops the ball where
// it was; nobody lies down when play resumes and the sheet is unchanged.
TEST_P(PlayerDownInPlay, APlayerDownTooLongStopsPlayAndTheBallIsDropped) {
  reset_world(GetParam().fps_kind);
  set_game_state(1, kSituationOpenPlay);
  MatchPlayer& p = g_match_players.slots[7];
  const auto sheet = g_team_data.sheets[p.team & 1].line_up;
  lay_down(p, 14);
  kvtest::place_ball(0.0f, kBallRestHeight, 0.0f);
  kvtest::run_scenario_frames(g_sim_rate.sim_fps / 2);
  EXPECT_TRUE(in_open_play()) << "stopped before 15 s";
  std::uint64_t seen = 0;
  for (int i = 0; i < 60 * g_sim_rate.sim_fps; ++i) {
    kvtest::run_scenario_frames(1);
    seen |= std::uint64_t{1} << get_game_state(1);
    if (i > 2 * g_sim_rate.sim_fps && in_open_play()) break;
  }
  ASSERT_TRUE(in_open_play()) << "play did not resume after the player down";
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationInjury));
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationRestartKind9)) << "the ball was not dropped";
  EXPECT_EQ(players_down_mask(), 0u);
  EXPECT_EQ(g_match_players.state.injury_pending, 0);
  EXPECT_EQ(g_team_data.sheets[p.team & 1].line_up, sheet);
}

// The play-on watch hears of a player down more than seven seconds (the
// crowd and the computer players answer it), measured from the match time
// his squad record stamped when he went down.
TEST_P(PlayerDownInPlay, ThePlayOnWatchHearsOfAPlayerDownOverSevenSeconds) {
  reset_world(GetParam().fps_kind);
  set_game_state(1, kSituationOpenPlay);
  MatchPlayer& p = g_match_players.slots[18];
  EXPECT_FALSE(player_down_too_long());
  lay_down(p, 0);
  const std::int32_t now = period_end_frame(g_match_frame.period, g_match_clock.frames_left);
  const std::int32_t seven_seconds = 7 * g_sim_rate.clock_fps;  // the match clock's seconds
  squad_of(p).down_time = now - seven_seconds;
  EXPECT_FALSE(player_down_too_long());
  squad_of(p).down_time = now - seven_seconds - 1;
  EXPECT_TRUE(player_down_too_long());
  // Standing again he counts as not down, however old the stamp.
  p.action_state = kActStand;
  EXPECT_FALSE(player_down_too_long());
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayerDownInPlay, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

INSTANTIATE_TEST_SUITE_P(Rates, InjuredStates, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
