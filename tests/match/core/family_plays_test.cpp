// One pinned play per family of the match, beside the 600-frame open play of
// pinned_replay_test.cpp: a restart from its set-up to the ball in play, a
// tackle, a shot at the keeper and a goal to the next kick-off. Each runs at
// both simulation rates to its end (or its frame limit), prints the action
// codes its players went through, and pins those codes, the frames it took
// and the match-state hash at its end.
//
// Where a family's behaviour is not built yet the pins hold what the game
// does today (each play says what that is); a change that builds it changes
// the pins on purpose. Re-record them then, as for the replay hashes, with
//     scripts/record_replay_hashes.sh [build-dir]
// which also runs this test with KV_RECORD_FAMILY_PLAYS set to the path of
// family_plays.inc; commit the new file and say in the message why the plays
// changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// Every play starts from the same clean world: the match records, the
// motion banks of the demo catalogue, a normal pitch, the stoppage
// handlers, and the game's general random stream at its program-start state.
void reset_play_world(std::uint32_t seed, int fps_kind) {
  reset_random_streams();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(seed, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
}

// The restart: a side-0 player played the ball over the touchline; side 1
// takes the throw-in. From the out-of-play call through the set-up, the
// walk to the places and the throw to the ball in play. The restart's own
// set-up and taker jobs are the least ones of the restart code (the taker
// plays the ball to a team-mate).
void throw_in_set_up(int fps_kind) {
  reset_play_world(4242, fps_kind);
  g_ball.prev_x = 2936.0f;
  g_ball.prev_z = 8800.0f;
  kvtest::place_ball(3000.0f, kBallRestHeight, 8800.0f);
  record_ball_touch(5);
  g_match_flow.out_toucher = 5;
  handle_ball_out();
}
bool throw_in_done() { return in_open_play() && g_ball_play.touch_ids[0] == g_match_flow.restart_taker; }

// The tackle: a pass along the ground to a side-0 receiver, whom a side-1
// defender closes down and challenges until the ball leaves the receiver.
// Once the receiver has the ball a pad without input drives him, so that he
// keeps it for the defender to win (the computer would play it on). A
// tackle may miss by the draws; the seed is one whose tackle wins the ball
// at both rates.
constexpr std::uint8_t kReceiver = 7;
constexpr std::uint8_t kDefender = 15;
bool g_tackle_started = false;
void tackle_set_up(int fps_kind) {
  reset_play_world(4546, fps_kind);
  kvtest::place_pass_to_receiver();
  MatchPlayer& d = kvtest::place_scenario_player(
      {.id = kDefender, .x = 2400.0f, .z = 300.0f, .facing = 0x8000, .action_state = 22});
  d.control_kind = 2;
  g_active_player_pair[1] = {.active = kDefender, .second = 16};
  kvtest::refresh_player_geometry();
  g_tackle_started = false;
}
bool tackle_done() {
  constexpr std::uint8_t kChallengeState = 12;
  ControllerSlot& row = g_controller_slots.rows[0];
  if (g_ball_play.ball_owner == kReceiver && row.driven_player_id != kReceiver) {
    row.controller_index = 0;
    row.team_index = player_by_id(kReceiver).team;
    row.driven_player_id = kReceiver;
  }
  if (player_by_id(kDefender).action_state == kChallengeState) g_tackle_started = true;
  return g_tackle_started && g_ball_play.ball_owner != kReceiver;
}

// The save: a side-1 forward shoots along the ground from 16 metres at the
// side-0 keeper standing in his goal in his positioning state: he comes off
// his line (157) and the near-ball save gathers the ball (135) into his
// hands; the play ends when he holds it or the ball leaves the pitch.
constexpr std::uint8_t kKeeper = 1;
void save_set_up(int fps_kind) {
  reset_play_world(5151, fps_kind);
  MatchPlayer& k = kvtest::place_scenario_player(
      {.id = kKeeper, .x = -12800.0f, .z = 0.0f, .facing = 0, .action_state = 130});
  k.attack_angle = k.facing;
  MatchPlayer& shooter = kvtest::place_scenario_player({.id = 20, .x = -9300.0f, .z = 0.0f, .facing = 0x8000});
  kvtest::place_ball(-9340.0f, kBallRestHeight, 0.0f);
  kvtest::place_player(5, -6000.0f, 4000.0f);  // out of the shot's path
  kick_ball(&shooter, 0x8000, 20000, 0);
  set_ball_state(4);
  g_active_player_pair[1].active = 20;
  kvtest::refresh_player_geometry();
}
bool save_done() { return g_ball_play.ball_owner == kKeeper || !in_open_play(); }

// The goal: a side-0 shot from 16 metres flies into the net at +x; the goal
// situation lets play run on for three seconds and hands the kick-off to the
// side that conceded, which kicks off. The goal's scenes are not built yet
// (the goal situation is the least one of the stoppage code).
void goal_set_up(int fps_kind) {
  reset_play_world(6161, fps_kind);
  MatchPlayer& shooter = kvtest::place_player(10, 9300.0f, 200.0f);
  kvtest::place_ball(9340.0f, kBallRestHeight, 200.0f);
  kick_ball(&shooter, 0, 24000, 2);
  set_ball_state(4);
}
bool g_goal_seen = false;
bool goal_done() {
  if (get_game_state(1) == kSituationGoal) g_goal_seen = true;
  return g_goal_seen && in_open_play();
}

struct FamilyPlay {
  const char* name;
  void (*set_up)(int fps_kind);
  bool (*done)();
  int max_seconds;
};

const FamilyPlay kPlays[] = {
    {"restart", throw_in_set_up, throw_in_done, 10},
    {"tackle", tackle_set_up, tackle_done, 8},
    {"save", save_set_up, save_done, 4},
    // The goal hands on through its celebration and its instant replay to the
    // kick-off.
    {"goal", goal_set_up, goal_done, 60},
};

struct PinnedPlay {
  const char* name;
  int fps_kind;
  int frames;
  const char* codes;
  std::uint64_t hash;
};

const PinnedPlay kPinned[] = {
#include "match/core/family_plays.inc"
};

struct Outcome {
  bool ended = false;
  int frames = 0;
  std::string codes;  // the action codes visited, ascending
  std::uint64_t hash = 0;
};

void visit(std::set<int>& codes) {
  for (int id = 1; id <= 22; ++id) codes.insert(player_by_id(static_cast<std::uint8_t>(id)).action_state);
}

Outcome run(const FamilyPlay& play, int fps_kind) {
  g_goal_seen = false;
  play.set_up(fps_kind);
  std::set<int> codes;
  visit(codes);
  Outcome out;
  const int limit = play.max_seconds * g_sim_rate.sim_fps;
  while (!(out.ended = play.done()) && out.frames < limit) {
    kvtest::run_scenario_frames(1);
    ++out.frames;
    visit(codes);
  }
  for (int code : codes) out.codes += (out.codes.empty() ? "" : " ") + std::to_string(code);
  out.hash = match_state_hash();
  kvtest::reset_motion_world();
  return out;
}

void write_table(const char* path) {
  std::FILE* f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr) << path;
  std::fprintf(f, "// Written by scripts/record_replay_hashes.sh; see family_plays_test.cpp.\n");
  for (const FamilyPlay& play : kPlays) {
    for (const kvtest::RateCase& rate : kvtest::kRates) {
      const Outcome o = run(play, rate.fps_kind);
      std::fprintf(f, "{\"%s\", %d, %d, \"%s\", 0x%016llxull},\n", play.name, rate.fps_kind, o.frames,
                   o.codes.c_str(), static_cast<unsigned long long>(o.hash));
    }
  }
  ASSERT_EQ(std::fclose(f), 0);
}

TEST(FamilyPlays, EachPlayEndsVisitingItsPinnedCodesWithItsPinnedHashAtBothRates) {
  if (const char* path = std::getenv("KV_RECORD_FAMILY_PLAYS")) {
    write_table(path);
    GTEST_SKIP() << "recorded the family plays into " << path;
  }
  ASSERT_EQ(std::size(kPinned), std::size(kPlays) * std::size(kvtest::kRates));
  const PinnedPlay* pin = kPinned;
  for (const FamilyPlay& play : kPlays) {
    for (const kvtest::RateCase& rate : kvtest::kRates) {
      SCOPED_TRACE(std::string(play.name) + " at " + rate.name);
      const Outcome o = run(play, rate.fps_kind);
      std::cout << play.name << " at " << rate.name << ": " << o.frames << " frames, action codes {" << o.codes
                << "}\n";
      EXPECT_TRUE(o.ended) << "the play did not reach its end within " << play.max_seconds << " seconds";
      ASSERT_STREQ(pin->name, play.name);
      ASSERT_EQ(pin->fps_kind, rate.fps_kind);
      EXPECT_EQ(o.codes, pin->codes) << "the play went through other action codes than the recording";
      EXPECT_EQ(o.frames, pin->frames);
      EXPECT_EQ(o.hash, pin->hash) << "the match state at the end differs from the recording (0x" << std::hex
                                   << o.hash << "); if the match frame was changed on purpose, re-record as "
                                                "the comment at the top of this file says";
      ++pin;
    }
  }
}

// A play repeats exactly for its seed.
TEST(FamilyPlays, APlayRepeats) {
  const Outcome a = run(kPlays[1], 1);
  const Outcome b = run(kPlays[1], 1);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.codes, b.codes);
}

}  // namespace
