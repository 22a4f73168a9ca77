// The end of a period in a running match: half-time leads to the second
// half's kick-off by the other team, full time ends the match; and what
// each period end means by period, score and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "match/ai/tactics/match_injuries.h"
#include "match/core/ball.h"
#include "match/core/match_abandon.h"
#include "match/core/action_codes.h"
#include "match/core/match_scores.h"
#include "match/core/match_state.h"
#include "match/core/play_modes.h"
#include "match/core/shootout.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_statistics.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/scenario.h"
#include "shell/console/pad_library.h"
#include "match/motion/motion_table.h"
#include "match/scenes/period_end.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_table.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

void set_score(int goals0, int goals1) {
  const int goals[2] = {goals0, goals1};
  for (int s = 0; s < 2; ++s) {
    SideMatchRecord& r = side_match_record(s);
    r.goals = static_cast<std::int16_t>(goals[s]);
    r.period_goals[0] = static_cast<std::int16_t>(goals[s]);
  }
}

TEST(PeriodEnd, CodeByPeriodScoreAndExtraTime) {
  const struct {
    std::uint8_t period;
    int goals0, goals1;
    std::uint8_t extra_time, extra_time_rule;
    bool decided;
    std::uint8_t code;
  } cases[] = {
      {0, 1, 0, 0, 0, false, kEndNextHalf},  // half-time, whatever the score
      {1, 2, 1, 0, 0, true, 0},              // side 0 wins
      {1, 0, 3, 1, 0, true, 1},              // side 1 wins, extra time not needed
      {1, 1, 1, 0, 0, true, kEndDraw},       // a draw without extra time
      {1, 1, 1, 1, 0, false, kEndExtraTime}, // a draw goes to extra time
      {2, 2, 1, 1, 0, false, kEndNextHalf},  // a lead after extra time's first half
      {2, 2, 1, 1, 2, true, 0},              // ... ends it under the lead rule
      {3, 2, 2, 1, 0, true, kEndDraw},       // after extra time it stands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << int(c.period) << " " << c.goals0 << "-" << c.goals1);
    kvtest::reset_match_world();
    set_match_period(c.period);
    set_score(c.goals0, c.goals1);
    g_match_settings.extra_time = c.extra_time;
    g_match_settings.extra_time_rule = c.extra_time_rule;
    EXPECT_EQ(match_decided(), c.decided);
    EXPECT_EQ(end_of_period_code(), c.code);
  }
}

// The shoot-out setting: a level match goes to it after the second half
// without extra time, and after extra time with it.
TEST(PeriodEnd, LevelMatchesGoToTheShootoutWhenTheSettingsAskForIt) {
  const struct {
    std::uint8_t period;
    int goals0, goals1;
    std::uint8_t extra_time, shootout, golden;
    bool decided;
    std::uint8_t code;
  } cases[] = {
      {1, 1, 1, 0, 1, 0, false, kEndShootout},  // no extra time: straight to the kicks
      {1, 1, 1, 1, 1, 0, false, kEndExtraTime}, // extra time comes first
      {1, 2, 1, 1, 1, 0, true, 0},              // a winner needs neither
      {2, 1, 1, 1, 1, 1, false, kEndNextHalf},  // level after extra time's first half
      {2, 0, 1, 1, 1, 1, true, 1},              // a lead then ends it under the goal rule
      {2, 0, 1, 1, 1, 0, false, kEndNextHalf},  // ... and not without it
      {3, 1, 1, 1, 1, 0, false, kEndShootout},  // level after extra time: the kicks
      {3, 1, 1, 1, 0, 0, true, kEndDraw},       // ... or a draw without them
      {3, 1, 2, 1, 1, 0, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << int(c.period) << " " << c.goals0 << "-" << c.goals1);
    kvtest::reset_match_world();
    set_match_period(c.period);
    set_score(c.goals0, c.goals1);
    g_match_settings.extra_time = c.extra_time;
    g_match_settings.penalty_shootout = c.shootout;
    g_match_settings.extra_time_rule = c.golden;
    EXPECT_EQ(match_decided(), c.decided);
    EXPECT_EQ(end_of_period_code(), c.code);
  }
  // After the shoot-out its goals decide a level score.
  kvtest::reset_match_world();
  set_match_period(4);
  set_score(2, 2);
  side_match_record(1).shootout_goals = 4;
  side_match_record(0).shootout_goals = 3;
  EXPECT_TRUE(match_decided());
  EXPECT_EQ(match_winner(), 1);
  EXPECT_EQ(end_of_period_code(), 1);
}

// A decided match's code by its winner and the pad set-up's side byte.
TEST(PeriodEnd, ResultCodeByWinnerAndControllerSide) {
  const std::uint8_t expected[3][4] = {
      // side byte 0, 1, 2, 3
      {0, 0, 1, 0},  // side 0 won
      {2, 1, 0, 2},  // side 1 won
      {kEndDraw, kEndDraw, kEndDraw, kEndDraw},
  };
  for (int w = 0; w < 3; ++w)
    for (std::uint8_t b = 0; b < 4; ++b) EXPECT_EQ(end_code_for_winner(w, b), expected[w][b]) << w << " " << int(b);
}

// The reactions and the end scene's length by the end: a plain result, a
// draw and a period change.
TEST(PeriodEnd, ReactionsAndSceneLengthByTheEnd) {
  const struct {
    std::uint8_t period;
    int goals0, goals1;
    std::uint8_t react0, react1, exit_kind;
    int seconds;
  } cases[] = {
      {0, 1, 0, kReactPeriodChange, kReactPeriodChange, 4, 16},  // half-time
      {2, 0, 0, kReactPeriodChange, kReactPeriodChange, 5, 10},  // extra time's half-time
      {1, 2, 1, kReactWin, kReactLoss, 4, 20},                   // full time, side 0 won
      {1, 0, 1, kReactLoss, kReactWin, 4, 20},
      {1, 1, 1, kReactDraw, kReactDraw, 4, 20},
  };
  for (int fps_kind : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "period " << int(c.period) << " " << c.goals0 << "-" << c.goals1);
      kvtest::reset_scenario(99, fps_kind);
      set_match_period(c.period);
      set_score(c.goals0, c.goals1);
      PeriodEndState& e = g_period_end;
      e.end_code = end_of_period_code();
      evaluate_period_end();
      choose_end_of_match_scene();
      set_end_duration();
      EXPECT_EQ(e.side_reaction[0], c.react0);
      EXPECT_EQ(e.side_reaction[1], c.react1);
      EXPECT_EQ(e.side_scene_kind[0], c.exit_kind);
      EXPECT_EQ(e.end_duration, c.seconds * g_sim_rate.sim_fps);
    }
  }
}

// The end bank by the reactions: the focus side's, or the other side's when
// only that one is a rule outcome (6..11); a scene with no focus side (a
// period change, a result between two computer teams) takes side 0's.
// Golden goals and abandoned matches have no bank and go on without one.
TEST(PeriodEnd, TheEndBankFollowsTheShownReaction) {
  const struct {
    const char* name;
    std::uint8_t react0, react1, focus;
    std::uint32_t golden;
    int bank_key;  // -1: none asked for, the bank counts as in
    std::uint32_t params[3];
  } cases[] = {
      {"period change", kReactPeriodChange, kReactPeriodChange, kNoSide, 0, 149, {0, 7680, 0}},
      {"plain result", kReactWin, kReactLoss, kNoSide, 0, 148, {0, 7743, 0}},
      {"a draw shown for side 1", kReactDraw, kReactDraw, 1, 0, 148, {0, 7743, 0}},
      {"second outcome", 6, kReactLoss, 0, 0, 153, {0, 8576, 48}},
      {"the other side's rule result", 7, kReactLoss, 1, 0, 159, {0, 8352, 48}},
      {"abandoned", kReactAbandoned, kReactAbandoned, kNoSide, 0, -1, {0, 0, 0}},
      {"golden goal", kReactWin, kReactLoss, 0, kEndGoldenGoal, -1, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario(99, 0);
    reset_motion_banks();
    set_motion_key_table(kMotionSetKeyTable.data());
    PeriodEndState& e = g_period_end;
    e.side_reaction[0] = c.react0;
    e.side_reaction[1] = c.react1;
    e.focus_side = c.focus;
    e.end_flags = c.golden;
    load_end_of_match_bank();
    if (c.bank_key < 0) {
      EXPECT_NE(e.end_flags & kEndBankLoaded, 0u);
      EXPECT_EQ(g_motion_banks.slots[5].file, 0u) << "a bank asked for";
    } else {
      EXPECT_EQ(e.end_flags & kEndBankLoaded, 0u) << "the flag before the bank is in";
      EXPECT_EQ(g_motion_banks.slots[5].file, motion_key(c.bank_key));
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.scene_params[i], c.params[i]) << i;
  }
  // A side's cup result draws one of three banks, each with its own masks.
  constexpr std::uint32_t kCheer[3][3] = {{0, 344128, 15}, {0x40000, 426048, 15}, {0, 180288, 15}};
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    kvtest::reset_scenario(seed, 0);
    reset_motion_banks();
    set_motion_key_table(kMotionSetKeyTable.data());
    PeriodEndState& e = g_period_end;
    e.side_reaction[0] = 8;
    e.side_reaction[1] = kReactLoss;
    e.focus_side = 0;
    load_end_of_match_bank();
    const int key = find_motion_key(g_motion_banks.slots[5].file);
    ASSERT_GE(key, 150);
    ASSERT_LE(key, 152);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.scene_params[i], kCheer[key - 150][i]) << "bank " << key;
  }
  reset_motion_banks();
}

// A side runs short of players in open play: the match ends at once, the
// side short of players loses though it leads, every player walks off
// without a delay and the scene is the short one of an abandoned match.
TEST(PeriodEnd, ASideShortOfPlayersEndsTheMatchAtOnce) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(31, fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    const int fps = g_sim_rate.sim_fps;
    set_match_period(1);
    set_score(2, 0);
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationOpenPlay);
    const int team = player_by_id(1).team & 1;
    for (int k = 6; k < 11; ++k) g_team_data.squads[team][g_team_data.sheets[team].line_up[k] % kSquadSize].on_sheet = 0;
    end_match_short_side();
    ASSERT_TRUE(match_abandoned());
    EXPECT_EQ(match_winner(), 1);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return g_period_end.end_substep == 2 && g_period_end.end_frames >= 1; }, 10));
    const PeriodEndState& e = g_period_end;
    EXPECT_EQ(e.end_code, end_code_for_winner(1, g_match_settings.controller_side));
    EXPECT_EQ(e.end_type, 2);
    EXPECT_EQ(e.side_reaction[0], kReactAbandoned);
    EXPECT_EQ(e.side_reaction[1], kReactAbandoned);
    EXPECT_EQ(e.end_duration, 10 * fps);
    for (int id = 1; id <= 22; ++id) EXPECT_EQ(player_by_id(id).action_state, kActEndOfPeriod) << "player " << id;
  }
}

// At the whistle each player waits before he walks off: 0.7 to 2.5 s when
// he stands or jogs, 0.5 to 1.3 s when he runs faster than 2048. A skip
// held from the whistle does not end the scene before its fourth second,
// and ends it soon after.
TEST(PeriodEnd, TheWalkOffWaitsByPaceAndNoSkipEndsTheSceneInItsFirstSeconds) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(58, fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    const int fps = g_sim_rate.sim_fps;
    set_match_period(0);
    set_score(0, 0);
    g_ball_play.ball_owner = 0;
    // Ids 12..22 run, the others stand.
    for (int id = 1; id <= 22; ++id) player_by_id(id).speed = id >= 12 ? 4096 : 0;
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationPeriodEnd);
    set_game_state(2, 0);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return g_period_end.end_substep == 2; }, 10));
    // The delays as drawn, less the frames the scene has already counted.
    const int counted = g_period_end.end_frames;
    int fast_min = 1000, fast_max = -1, slow_min = 1000, slow_max = -1;
    for (int id = 1; id <= 22; ++id) {
      if (player_by_id(id).action_state == kActEndOfPeriod) continue;  // sent off by the edge test
      const int d = get_player(id).control->reaction_step + counted;
      int& lo = id >= 12 ? fast_min : slow_min;
      int& hi = id >= 12 ? fast_max : slow_max;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    ASSERT_GE(fast_max, 0);
    ASSERT_GE(slow_max, 0);
    EXPECT_GE(fast_min, fps / 2);
    EXPECT_LT(fast_max, fps / 2 + fps * 8 / 10);
    EXPECT_GE(slow_min, fps * 7 / 10);
    EXPECT_LT(slow_max, fps * 7 / 10 + fps * 18 / 10);
    EXPECT_GT(slow_max, fast_max) << "the standing players' delays should reach beyond the runners'";

    // The skip (start) held on every pad from here on.
    constexpr std::uint32_t kSkipButton = 1u << 8;
    int ended_at = -1;
    kvtest::run_match_frames_until(
        [&] {
          for (auto& pad : g_pad_library.states) pad.held = kSkipButton;
          if (g_period_end.end_substep != 2 && ended_at < 0) ended_at = g_period_end.end_frames;
          return ended_at >= 0;
        },
        10 * fps);
    for (auto& pad : g_pad_library.states) pad.held = 0;
    ASSERT_GE(ended_at, 0) << "the skip never ended the scene (sub-step " << int(g_period_end.end_substep) << ")";
    EXPECT_GT(ended_at, 3 * fps);
    EXPECT_LE(ended_at, 3 * fps + 3);
  }
}

// The scene camera's view of a figure: in a pair or group scene once it is
// under way, else by his reaction (the walk modes 73-75 count as none).
TEST(PeriodEnd, SceneRoleOfAFigure) {
  const struct {
    const char* name;
    int id;
    std::uint8_t slot, slot_state, slot_kind, reaction;
    std::uint8_t letter;
    std::uint16_t code;
  } cases[] = {
      {"the ball", 0, 0, 0, 0, 0, 0, 73},
      {"a scene under way", 4, 2, 1, 13, 40, 'Z', 256 + 13},
      {"a scene still meeting up", 4, 2, 0, 13, 40, 0, 73},
      {"no scene, a gesture", 15, 0, 0, 0, 37, '2', 37},
      {"no scene, walking on", 15, 0, 0, 0, 73, 0, 73},
      {"no scene, jogging on", 15, 0, 0, 0, 74, 0, 73},
      {"no scene, nothing", 15, 0, 0, 0, 0, 0, 73},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_match_world();
    if (c.id > 0) {
      const PlayerTableEntry e = get_player(c.id);
      e.control->scene_slot = c.slot;
      e.control->reaction_code = c.reaction;
      if (c.slot) {
        g_period_end.slots[c.slot - 1].state = c.slot_state;
        g_period_end.slots[c.slot - 1].kind = c.slot_kind;
      }
    }
    std::uint8_t letter = 255;
    std::uint16_t code = 0;
    scene_role_of_player(c.id, letter, code);
    EXPECT_EQ(letter, c.letter);
    EXPECT_EQ(code, c.code);
  }
}

struct PeriodRun {
  int last_hand_over = kPeriodHandOverNone;
  // Frames with the in-match mode's hand-over check after each, as the
  // play step runs them.
  bool until(const std::function<bool()>& done, int max_frames) {
    return kvtest::run_match_frames_until(
        [&] {
          const int r = period_hand_over();
          if (r != kPeriodHandOverNone) last_hand_over = r;
          return done();
        },
        max_frames);
  }
};

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

TEST(PeriodEnd, HalfTimeLeadsToTheSecondHalfKickOffAndFullTimeEndsTheMatch) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(4242, fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    const int fps = g_sim_rate.sim_fps;
    g_ball_play.ball_owner = 2;
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationKickOff);
    PeriodRun run;
    ASSERT_TRUE(run.until(in_open_play, 4 * fps));
    EXPECT_EQ(player_by_id(g_match_flow.restart_taker).team & 1, 0);

    // The first half runs out: the whistle, the end scene, the period change
    // and the hand-over, then the second half's kick-off by team 1.
    g_match_clock.frames_left = 2;
    ASSERT_TRUE(run.until([] { return get_game_state(1) == kSituationPeriodEnd; }, 70 * fps));
    ASSERT_TRUE(run.until([&] { return run.last_hand_over != kPeriodHandOverNone; }, 30 * fps));
    EXPECT_EQ(run.last_hand_over, kNextPeriodStarted);
    EXPECT_EQ(g_match_frame.period, 1);
    ASSERT_TRUE(run.until(in_open_play, 10 * fps)) << "the second half never kicked off";
    EXPECT_EQ(player_by_id(g_match_flow.restart_taker).team & 1, 1);
    EXPECT_GT(g_match_clock.frames_left, 0);

    // Full time: the match ends, and nothing runs on.
    run.last_hand_over = kPeriodHandOverNone;
    g_match_clock.frames_left = 2;
    ASSERT_TRUE(run.until([&] { return run.last_hand_over != kPeriodHandOverNone; }, 100 * fps));
    EXPECT_EQ(run.last_hand_over, kMatchHasEnded);
    EXPECT_EQ(g_match_frame.period, 1);
  }
}


// Runs a period end from the whistle to the period change; gives the score
// display's requests by the scene's own frame: (frame, request) in order.
std::vector<std::pair<int, int>> run_period_end(int period, int goals0, int goals1) {
  set_match_period(static_cast<std::uint8_t>(period));
  set_score(goals0, goals1);
  g_ball_play.ball_owner = 2;
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationPeriodEnd);
  set_game_state(2, 0);
  const kvtest::OutputRecorder rec;
  std::vector<std::pair<int, int>> out;
  std::size_t seen = 0;
  kvtest::run_match_frames_until(
      [&] {
        const std::vector<kvtest::RecordedOutput> shown = rec.of(kvtest::Out::kScoreDisplay);
        for (; seen < shown.size(); ++seen) out.emplace_back(g_period_end.end_frames, static_cast<int>(shown[seen].a));
        return get_game_state(1) != kSituationPeriodEnd;
      },
      60 * g_sim_rate.sim_fps);
  EXPECT_NE(get_game_state(1), kSituationPeriodEnd) << "the end scene never handed over";
  return out;
}

TEST(PeriodEnd, TheScoreDisplayShowsTheResultAtFullTimeOnly) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(77, fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    const int f = g_sim_rate.sim_fps;
    // Full time, 2-1: opened three seconds in, faded and closed at eight
    // (or closed with the scene when it ends sooner).
    const std::vector<std::pair<int, int>> full = run_period_end(1, 2, 1);
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.front(), std::make_pair(3 * f, static_cast<int>(kScoreDisplayOpenPeriodEnd)));
    EXPECT_EQ(full.back().second, kScoreDisplayClose);
    for (const auto& [frame, request] : full) {
      if (request == kScoreDisplayFade) {
        EXPECT_EQ(frame, 8 * f - 16);
      } else if (request == kScoreDisplayOpenPeriodEnd) {
        EXPECT_EQ(frame, 3 * f);
      }
    }
    // Half-time shows no result.
    kvtest::reset_scenario(77, fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    for (const auto& [frame, request] : run_period_end(0, 1, 0))
      EXPECT_NE(request, kScoreDisplayOpenPeriodEnd) << "at frame " << frame;
  }
}

SquadPlayer& squad_entry(int id) {
  const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
  return g_team_data.squads[p.team & 1][p.squad_slot];
}

// An injury record of the given class as received (the recovery is not
// counted).
void give_injury_of_class(SquadPlayer& q, int cls) {
  for (int grade = 0; grade < 8; ++grade)
    for (int level = 0; level < 4; ++level) {
      q.injury_kind = 0;
      q.injury_grade = grade;
      q.injury_level = static_cast<std::uint8_t>(level);
      q.injury_recovery = 3;
      if (injury_class(q, false) == cls) return;
    }
  FAIL() << "no injury record of class " << cls;
}

TEST(PeriodEnd, ABlockedPlayerIsBackOnTheSheetAfterALightInjuryOnly) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(78, fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    SquadPlayer& light = squad_entry(5);
    SquadPlayer& heavy = squad_entry(16);
    give_injury_of_class(light, 1);
    give_injury_of_class(heavy, 2);
    for (SquadPlayer* q : {&light, &heavy}) {
      q->blocked = 1;
      q->on_sheet = 0;
    }
    squad_entry(7).on_sheet = 0;  // sent off: stays off
    run_period_end(0, 1, 0);
    EXPECT_EQ(light.on_sheet, 1);
    EXPECT_EQ(heavy.on_sheet, 0);
    EXPECT_EQ(squad_entry(7).on_sheet, 0);
  }
}

// Extra time ends level in a cup match: the shoot-out follows, plays to a
// winner (the side kicking first scores every kick, the other misses wide)
// and the match ends with that side's result.
struct CupRun {
  std::uint64_t hash = 0;
  int winner = -1;
  int result = kPeriodHandOverNone;
  std::uint8_t period = 0;
  std::uint8_t end_code = 255;
  std::uint32_t kicks = 0;
};

// Scripted: the side kicking first scores every kick and the other misses
// wide; else the takers and keepers play the kicks themselves.
CupRun run_cup_match_to_its_end(int fps_kind, bool scripted = true, std::uint32_t seed = 2026) {
  if (!scripted) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  kvtest::reset_scenario(seed, fps_kind);
  if (scripted) reset_motion_banks();
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  const int fps = g_sim_rate.sim_fps;
  g_match_settings.play_mode = kPlayModeCup;
  g_match_settings.extra_time = 1;
  g_match_settings.penalty_shootout = 1;
  set_match_period(3);
  set_score(1, 1);
  g_ball_play.ball_owner = 2;
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationKickOff);
  g_match_clock.frames_left = 4 * fps;
  CupRun out;
  PeriodRun run;
  const bool ended = run.until(
      [&] {
        ShootoutState& s = g_shootout;
        if (scripted && get_game_state(1) == kSituationShootout) {
          if (get_game_state(2) == 5 && s.sub_step == 3 && !s.kick_taken) {
            const bool score = (s.kick_index & 1u) == 0;
            kvtest::place_ball(-13600.0f, kBallRestHeight, score ? 0.0f : 2000.0f);
            s.kick_taken = 1;
          }
          if (s.kick_taken && s.kick_result == kKickResultUnknown && is_player_id(s.kicker_id))
            player_by_id(s.kicker_id).action_flags = 1;
        }
        return run.last_hand_over == kMatchHasEnded;
      },
      600 * fps);
  EXPECT_TRUE(ended) << "the match never ended";
  out.result = run.last_hand_over;
  out.period = g_match_frame.period;
  out.winner = match_winner();
  out.end_code = g_period_end.end_code;
  out.kicks = g_shootout.kick_index;
  out.hash = match_state_hash();
  if (scripted) reset_motion_banks();
  else kvtest::reset_motion_world();
  return out;
}

TEST(PeriodEnd, ACupMatchLevelAfterExtraTimeIsDecidedByTheShootout) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    const CupRun a = run_cup_match_to_its_end(fps_kind);
    EXPECT_EQ(a.result, kMatchHasEnded);
    EXPECT_EQ(a.period, 4);
    EXPECT_EQ(a.kicks, 5u);  // 3-0 after six kicks
    EXPECT_NE(a.winner, 2);
    EXPECT_EQ(a.end_code, static_cast<std::uint8_t>(a.winner));
    EXPECT_EQ(team_shootout_goals(a.winner), 3);
    const CupRun b = run_cup_match_to_its_end(fps_kind);
    EXPECT_EQ(a.hash, b.hash) << "the same seed played a different match";
  }
}

// The same with the kicks played: the takers run up and strike, the keepers
// dive, and the shoot-out goes on, into sudden death if need be, until one
// side is ahead after an equal number of kicks.
TEST(PeriodEnd, ACupShootoutWithItsKicksPlayedRunsToAWinner) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    const CupRun a = run_cup_match_to_its_end(fps_kind, false);
    EXPECT_EQ(a.result, kMatchHasEnded);
    EXPECT_EQ(a.period, 4);
    ASSERT_NE(a.winner, 2);
    EXPECT_EQ(a.end_code, static_cast<std::uint8_t>(a.winner));
    EXPECT_GT(team_shootout_goals(a.winner), team_shootout_goals(a.winner ^ 1));
    EXPECT_GE(a.kicks, 5u) << "decided before three kicks each";
    const CupRun b = run_cup_match_to_its_end(fps_kind, false);
    EXPECT_EQ(a.hash, b.hash) << "the same seed played a different match";
  }
}

}  // namespace
