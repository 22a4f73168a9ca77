// The reset of the side-wide AI scratch for a flip of possession: the run
// counters start again from the flip (so the attack plans of early play come
// back after every change of possession, at both rates), the late urge
// follows the period and score, and the key receiver draw keeps its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/positioning_fields.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

void run_schedule(int frames) {
  for (int i = 0; i < frames; ++i) {
    run_decision_schedule();
    ++g_match_frame.frame_counter;
  }
}

void set_possession(int team_with_ball) {
  g_ball_play.out_of_possession[team_with_ball] = 0;
  g_ball_play.out_of_possession[team_with_ball ^ 1] = 1;
}

TEST(AiStateReset, AFlipOfPossessionStartsTheRunCountersAgain) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind == 0 ? "60 Hz" : "50 Hz");
    kvtest::reset_scenario(7, fps_kind);
    set_possession(0);
    track_possession_change();
    run_schedule(3000);
    ComputerPlayers& cp = g_computer_players;
    ASSERT_EQ(cp.play_ticks, 255) << "held at 255 after a long spell";
    const std::uint8_t in_play = cp.in_play_ticks;
    for (SideAiState& s : cp.side) {
      s.attack_plan = 5;
      s.plan_countdown = 30;
      s.pass_chain = 3;
      s.frames_since_kick_task = 999;
      s.one_two[0][0] = 7;
      s.one_two[4][0] = 9;
    }
    cp.pass_hand_overs = 4;
    g_team_analysis.attack_alert = 3;
    set_possession(1);
    reset_ai_state();
    EXPECT_EQ(cp.play_ticks, 0);
    EXPECT_EQ(cp.in_play_ticks, in_play) << "the in-play count is the set pieces' to clear";
    EXPECT_EQ(cp.pass_hand_overs, 0);
    EXPECT_EQ(g_team_analysis.attack_alert, 0);
    for (const SideAiState& s : cp.side) {
      EXPECT_EQ(s.attack_plan, 0);
      EXPECT_EQ(s.plan_countdown, 0);
      EXPECT_EQ(s.pass_chain, 0);
      EXPECT_EQ(s.frames_since_kick_task, 0u);
      for (const auto& entry : s.one_two) EXPECT_EQ(entry[0], 255);
    }
    // Counted again from the flip: one tick per ten 60 Hz frames.
    run_schedule(fps_kind == 0 ? 60 : 50);
    EXPECT_GE(cp.play_ticks, 5);
    EXPECT_LE(cp.play_ticks, 7);
  }
}

// The possession watch runs the reset once for each byte that flipped: none
// when nothing changed, once for one flip, twice when both flip in a frame.
// The draws of the resets show how often it ran.
TEST(AiStateReset, ThePossessionWatchResetsOnceForEachFlip) {
  struct Case {
    const char* name;
    std::uint8_t out0, out1;  // the bytes after the watch has seen 0 / 1
    int resets;
  };
  static constexpr Case kCases[] = {
      {"no flip", 0, 1, 0},
      {"team 0 loses the ball", 1, 1, 1},
      {"both flip", 1, 0, 2},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (fps_kind == 0 ? ", 60 Hz" : ", 50 Hz"));
      kvtest::reset_scenario(7, fps_kind);
      set_possession(0);
      track_possession_change();
      run_schedule(700);
      for (SideAiState& s : g_computer_players.side) s.attack_plan = 5;
      ASSERT_GT(g_computer_players.play_ticks, 0);
      const std::uint32_t before = match_random_state();
      // The same number of resets run by hand, from the same stream.
      for (int i = 0; i < c.resets; ++i) reset_ai_state();
      const std::uint32_t expected = match_random_state();
      set_match_random_state(before);
      for (SideAiState& s : g_computer_players.side) s.attack_plan = 5;
      if (c.resets == 0) g_computer_players.play_ticks = 9;
      g_ball_play.out_of_possession[0] = c.out0;
      g_ball_play.out_of_possession[1] = c.out1;
      track_possession_change();
      EXPECT_EQ(match_random_state(), expected);
      for (const SideAiState& s : g_computer_players.side) EXPECT_EQ(s.attack_plan, c.resets == 0 ? 5 : 0);
      EXPECT_EQ(g_computer_players.play_ticks, c.resets == 0 ? 9 : 0);
    }
  }
}

TEST(AiStateReset, LateUrgeByPeriodAndScore) {
  struct Case {
    const char* what;
    std::uint8_t period;
    std::int32_t goals0, goals1;
    std::uint8_t urge0, urge1;
  } cases[] = {
      {"second half, two goals down: the trailing team alone, hard", 1, 3, 1, 0, 2},
      {"second half, mirrored", 1, 0, 2, 2, 0},
      {"second half, one goal apart: both short of events", 1, 1, 0, 1, 1},
      {"extra time, level: both short of events", 2, 0, 0, 1, 1},
      {"beyond extra time: nothing", 4, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(3, 0);
    g_match_frame.period = c.period;
    side_match_record(0).goals = static_cast<std::int16_t>(c.goals0);
    side_match_record(1).goals = static_cast<std::int16_t>(c.goals1);
    g_computer_players.side[0].late_urge = g_computer_players.side[1].late_urge = 9;
    reset_ai_state();
    EXPECT_EQ(g_computer_players.side[0].late_urge, c.urge0) << c.what;
    EXPECT_EQ(g_computer_players.side[1].late_urge, c.urge1) << c.what;
  }
}

TEST(AiStateReset, KeyReceiverDrawsInOrderAndNobodyKeepsTheOld) {
  kvtest::reset_scenario(11, 0);
  // Abilities b and d of 0: q is 0 for everyone, every draw of 3q gives 0
  // and nobody is taken, so both teams keep their key receivers.
  for (auto& squad : g_team_data.squads)
    for (SquadPlayer& sq : squad) {
      sq.ability[2] &= ~(0x7fu << 14);
      sq.ability[3] &= ~0x7fu;
    }
  g_computer_players.side[0].key_receiver = 7;
  g_computer_players.side[1].key_receiver = 19;
  int active[2] = {};
  for (int id = 2; id <= 22; ++id)
    if (id != 12 && player_is_active(&player_by_id(static_cast<std::uint8_t>(id)))) ++active[id <= 11 ? 0 : 1];
  const std::uint32_t before = match_random_state();
  reset_ai_state();
  EXPECT_EQ(g_computer_players.side[0].key_receiver, 7);
  EXPECT_EQ(g_computer_players.side[1].key_receiver, 19);
  // First two draws for each of the twenty outfield players (his position
  // and, in play, his job age); then per team one draw for the kind and one
  // for each active outfield player.
  const std::uint32_t after = match_random_state();
  set_match_random_state(before);
  for (int i = 0; i < 2 * 20 + 2 + active[0] + active[1]; ++i) match_random_below(1);
  EXPECT_EQ(match_random_state(), after);
  // Able players: the one taken is an active outfield player of the team.
  for (auto& squad : g_team_data.squads)
    for (SquadPlayer& sq : squad) sq.ability[2] |= 0x7fu << 14;
  reset_ai_state();
  const std::uint8_t k0 = g_computer_players.side[player_by_id(2).team & 1].key_receiver;
  EXPECT_GE(k0, 2);
  EXPECT_LE(k0, 11);
}

// The position is the first code his formation allows after a random
// start, searching upward and round; none allowed gives code 0. In play a
// second draw (his job age) follows, out of play none does.
TEST(AiStateReset, PositionCodeIsTheFirstAllowedAfterARandomStart) {
  struct Case {
    const char* what;
    std::uint8_t flags[9];
    bool in_play;
  } cases[] = {
      {"none allowed", {0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"one allowed", {0, 0, 0, 0, 0, 1, 0, 0, 0}, true},
      {"two allowed", {0, 0, 0, 1, 0, 0, 0, 1, 0}, true},
      {"code 0 and code 8", {1, 0, 0, 0, 0, 0, 0, 0, 1}, false},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        kvtest::reset_scenario(seed, fps_kind);
        if (!c.in_play) set_game_state(1, kSituationThrowIn);
        MatchPlayer& p = player_by_id(5);
        std::copy(std::begin(c.flags), std::end(c.flags), p.run_flags);
        p.position_code = 99;
        const std::uint32_t before = match_random_state();
        const std::int32_t start = match_random_below(9);
        if (c.in_play) match_random_below(g_scaled_frames.entry[10]);
        const std::uint32_t after = match_random_state();
        set_match_random_state(before);
        reset_player_ai(&p);
        std::uint8_t expected = 0;
        for (int n = 1; n <= 9; ++n)
          if (c.flags[(start + n) % 9] != 0) {
            expected = static_cast<std::uint8_t>((start + n) % 9);
            break;
          }
        EXPECT_EQ(p.position_code, expected) << c.what << " seed " << seed;
        EXPECT_EQ(match_random_state(), after) << c.what << " seed " << seed;
      }
    }
  }
}

// In play the reset clears his idle offsets (the next target is the one his
// job asks for) and stores the job age drawn after his position, below ten
// frames at 60 Hz; at a restart the offsets are the restart places' and stay,
// and the age is neither drawn nor touched. The draws are replayed from the
// stream: the position first, then the age.
TEST(AiStateReset, InPlayTheIdleOffsetsGoAndTheJobAgeIsDrawn) {
  struct Case {
    const char* what;
    int situation;
    std::int16_t offset_x, offset_z;
  } cases[] = {
      {"in play", kSituationOpenPlay, 512, -256},
      {"in play, offsets already clear", kSituationOpenPlay, 0, 0},
      {"throw-in", kSituationThrowIn, -512, 512},
      {"corner", kSituationCorner, 256, 0},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      int nonzero_ages = 0;
      for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << c.what << ", seed " << seed << (fps_kind == 0 ? ", 60 Hz" : ", 50 Hz"));
        kvtest::reset_scenario(seed, fps_kind);
        set_game_state(1, static_cast<std::uint8_t>(c.situation));
        MatchPlayer& p = player_by_id(14);
        idle_offset_x(&p) = c.offset_x;
        idle_offset_z(&p) = c.offset_z;
        job_age(&p) = 200;
        const bool in_play = c.situation == kSituationOpenPlay;
        const std::uint32_t before = match_random_state();
        (void)match_random_below(9);
        const std::int32_t age = in_play ? match_random_below(g_scaled_frames.entry[10]) : -1;
        const std::uint32_t after = match_random_state();
        set_match_random_state(before);
        reset_player_ai(&p);
        EXPECT_EQ(match_random_state(), after);
        if (in_play) {
          ASSERT_GE(age, 0);
          ASSERT_LT(age, g_scaled_frames.entry[10]);
          EXPECT_EQ(job_age(&p), age);
          EXPECT_EQ(idle_offset_x(&p), 0);
          EXPECT_EQ(idle_offset_z(&p), 0);
          nonzero_ages += age != 0;
        } else {
          EXPECT_EQ(job_age(&p), 200);
          EXPECT_EQ(idle_offset_x(&p), c.offset_x);
          EXPECT_EQ(idle_offset_z(&p), c.offset_z);
        }
      }
      if (c.situation == kSituationOpenPlay) {
        EXPECT_GT(nonzero_ages, 0) << c.what << ": the age is the draw, not 0";
      }
    }
  }
}

// In play the target setter's next point is the job's own once the reset
// has cleared his offsets: a man whose idle jitter had shifted his target
// stands on the point he is given after a change of possession.
TEST(AiStateReset, AfterAFlipInPlayTheTargetIsTheJobsPoint) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind == 0 ? "60 Hz" : "50 Hz");
    kvtest::reset_scenario(9, fps_kind);
    set_possession(0);
    track_possession_change();
    MatchPlayer& p = player_by_id(4);
    idle_offset_x(&p) = -512;
    idle_offset_z(&p) = 256;
    p.action_state = 1;  // not idling at his point: no new jitter is drawn
    set_target_position(&p, 1000.0f, -2000.0f);
    EXPECT_FLOAT_EQ(p.target_x, 488.0f);
    EXPECT_FLOAT_EQ(p.target_z, -1744.0f);
    set_possession(1);
    track_possession_change();
    set_target_position(&p, 1000.0f, -2000.0f);
    EXPECT_FLOAT_EQ(p.target_x, 1000.0f);
    EXPECT_FLOAT_EQ(p.target_z, -2000.0f);
  }
}

// In play the reset lets the keep-clear cycle decide afresh (the setters
// take his pressure mode again at once); at a restart the cycle runs on.
TEST(AiStateReset, InPlayTheKeepClearCycleDecidesAfresh) {
  for (int fps_kind : {0, 1}) {
    for (const bool in_play : {true, false}) {
      kvtest::reset_scenario(7, fps_kind);
      if (!in_play) set_game_state(1, kSituationThrowIn);
      MatchPlayer& p = player_by_id(5);
      p.mark_step = 18;
      reset_player_ai(&p);
      EXPECT_EQ(p.mark_step, in_play ? 0 : 18) << (in_play ? "in play" : "throw-in") << ", rate " << fps_kind;
      EXPECT_EQ(marking_kind(&p), p.mark_step);
    }
  }
}

}  // namespace
