// The shot task in whole match frames: a computer attacker with the ball
// at the edge of the box, given the ball player's job and the shot task,
// presses the shot within a few seconds and the ball leaves
// him as a shot; the same seed plays the same frames twice, at both rates.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/match_observer.h"
#include "match/harness/rate_cases.h"
#include "match/harness/seed_scan.h"
#include "match/harness/task_watch.h"
#include "match/harness/scenario.h"

namespace {

using kvtest::kRates;
using kvtest::RateCase;

constexpr std::uint8_t kStriker = 9, kKeeper = 12;
constexpr std::uint8_t kBallPlayerJob = 12;

struct ShotRun {
  bool task_set = false;
  bool pressed = false;  // the task's shot step ran
  bool shot = false;     // the ball left him struck at goal
  int frames = 0;
  kvtest::TaskWatch watch;  // stepped on every frame of the run
};

class ShotTaskMatch : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // A defender of the other side placed by a case (id 0: none).
  struct Blocker {
    std::uint8_t id;
    float x, z;
  };

  static ShotRun play(std::uint32_t seed, float x = 10300.0f, float z = -400.0f, float keeper_x = 13000.0f,
                      float keeper_z = 0.0f, std::initializer_list<Blocker> blockers = {}) {
    kvtest::open_play_with_players_on_wings(seed, GetParam().fps_kind);
    MatchPlayer& s = kvtest::place_scenario_player({.id = kStriker, .x = x, .z = z});
    kvtest::place_scenario_player({.id = kKeeper, .x = keeper_x, .z = keeper_z, .facing = 0x8000});
    for (const Blocker& b : blockers)
      kvtest::place_scenario_player({.id = b.id, .x = b.x, .z = b.z, .facing = 0x8000});
    kvtest::place_ball(x + 60.0f, kBallRestHeight, z);
    g_ball_play.ball_owner = kStriker;
    g_ball_play.touch_ids[0] = kStriker;
    s.action_state = kActRunWithBall;
    refresh_control_kinds();
    g_computer_players.skill_setting = MatchSettings{}.computer_skill;
    kvtest::refresh_player_geometry();
    ShotRun r;
    // The wall stands while each of its men is within 256 of his place.
    const auto wall_stands = [&] {
      for (const Blocker& b : blockers) {
        const MatchPlayer& m = g_match_players.slots[b.id];
        if (std::fabs(m.x - b.x) > 256.0f || std::fabs(m.z - b.z) > 256.0f) return false;
      }
      return true;
    };
    kvtest::run_match_frames_until(
        [&] {
          ++r.frames;
          r.watch.step();
          // The ball player's job, as the job hand-out gives it to the side's
          // player on the ball, past its entry step (which clears the task),
          // with the shot task.
          if (!r.task_set) {
            s.job = kBallPlayerJob;
            s.job_phase = 1;
            s.ai_task = kTaskShot;
            s.ai_subtask = 0;
            r.task_set = true;
          }
          // Once the wall has left its places to close him down, the way to goal
          // is a new question: the run ends there.
          if (!wall_stands()) return true;
          if (r.task_set && s.ai_task == kTaskShot && s.ai_subtask == 12) r.pressed = true;
          const std::uint16_t st = g_ball.state;
          r.shot = g_ball_play.touch_ids[0] == kStriker && (st == kBallShot || st == kBallShotOnRun);
          return r.shot || get_game_state(1) != kSituationOpenPlay;
        },
        6 * g_sim_rate.sim_fps);
    return r;
  }
};

TEST_P(ShotTaskMatch, AttackerInFrontOfGoalShoots) {
  ShotRun r = play(3);
  ASSERT_TRUE(r.task_set) << GetParam().name << " frames " << r.frames << " situation " << int(get_game_state(1));
  EXPECT_TRUE(r.pressed) << GetParam().name;
  EXPECT_TRUE(r.shot) << GetParam().name << " after " << r.frames << " frames";
  const kvtest::MatchSnapshot first = kvtest::capture_match();
  // The task watch counts the press and the shot once each, though the
  // press lasts several frames and the shot stays the newest rule event
  // while the ball flies.
  int flight = 0;
  kvtest::run_match_frames_until([&] {
    r.watch.step();
    return ++flight == g_sim_rate.sim_fps / 2;
  });
  const int team = g_match_players.slots[kStriker].team & 1;
  EXPECT_EQ(r.watch.figures().shot_presses[team], 1) << GetParam().name;
  EXPECT_EQ(r.watch.figures().shot_kicks[team], 1) << GetParam().name;
  EXPECT_EQ(r.watch.figures().shot_kicks[team ^ 1], 0) << GetParam().name;
  // The press he struck as a shot is neither a first-time kick nor lost.
  EXPECT_EQ(r.watch.figures().first_time_presses[team] + r.watch.figures().unstruck_presses[team], 0)
      << GetParam().name << r.watch.figures().unstruck_notes;
  const ShotRun again = play(3);
  EXPECT_EQ(again.frames, r.frames);
  EXPECT_EQ(kvtest::first_difference(first, kvtest::capture_match()), "") << GetParam().name;
}

// The shot decisions by distance, keeper and defenders in the way: the
// computer striker given the shot task shoots from the penalty spot and past
// a keeper who has come off his line; from his own half he does not, and
// while a wall of defenders stands on the line to goal he never presses the shot but
// first works round it for a better angle.
TEST_P(ShotTaskMatch, ShotDecisionsByPlace) {
  struct Case {
    const char* name;
    float x, z, keeper_x, keeper_z;
    std::initializer_list<Blocker> blockers;
    bool shoots;
  };
  const Case cases[] = {
      {"penalty spot", 10650.0f, 0.0f, 13000.0f, 0.0f, {}, true},
      {"wall on the line", 10300.0f, 0.0f, 13000.0f, 0.0f, {{13, 10900.0f, -150.0f}, {14, 10900.0f, 150.0f}, {15, 10950.0f, 0.0f}}, false},
      {"keeper off his line", 9800.0f, 800.0f, 11800.0f, 400.0f, {}, true},
      {"own half", -3000.0f, 0.0f, 13000.0f, 0.0f, {}, false},
  };
  for (const Case& c : cases) {
    const ShotRun r = play(3, c.x, c.z, c.keeper_x, c.keeper_z, c.blockers);
    const MatchPlayer& st = g_match_players.slots[kStriker];
    EXPECT_EQ(r.shot, c.shoots) << c.name << " " << GetParam().name << " after " << r.frames << " frames; task "
                                << st.ai_task << "/" << st.ai_subtask << " state " << int(st.action_state);
    if (!c.shoots && c.x > 0.0f) {
      EXPECT_FALSE(r.pressed) << c.name << " " << GetParam().name;
    }
  }
}

// A whole computer-against-computer match of ten minutes: the shots the
// sides take reach the match statistics. The test takes the first seed
// from 6 whose match brings some; every match played on the way ends.
TEST_P(ShotTaskMatch, ComputerSidesShootInAMatch) {
  kvtest::ObserverOptions o;
  o.rate = GetParam().fps_kind == 0 ? 60 : 50;
  o.minutes = 10;
  const kvtest::SeedScan scan = kvtest::find_seed(6, 8, o.rate, "a shot in ten minutes", [&](std::uint32_t seed) {
    o.seed = seed;
    const kvtest::MatchReport m = kvtest::observe_match(o);
    EXPECT_TRUE(m.ended) << GetParam().name << " seed " << seed;
    return m.teams[0].shots + m.teams[1].shots > 0;
  });
  EXPECT_TRUE(scan.found) << scan.failure();
}

INSTANTIATE_TEST_SUITE_P(Rates, ShotTaskMatch, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace

namespace {

// The task watch follows each shot press to its end: a shot he strikes, a
// first-time kick he strikes on it (which files a pass event or none, not a
// shot, and leaves the ball in a first-time state),
// or a press never struck because the ball went to another player first,
// he left the ball-player job, play stopped or three seconds passed; each press is counted once,
// by the team of the man who pressed.
TEST(TaskWatchPress, APressEndsStruckAsAShotOrAFirstTimeKickOrUnstruck) {
  struct Case {
    const char* name;
    float ball_ahead;
    int first_time, unstruck, far;
    char end;  // how an unstruck press ended in the notes
  };
  const Case cases[] = {{"shot", 60.0f, 0, 0, 0, 0},
                        {"first-time kick", 60.0f, 1, 0, 0, 0},
                        {"first-time kick, no event", 60.0f, 1, 0, 0, 0},
                        {"ball won by an opponent", 60.0f, 0, 1, 0, 't'},
                        {"job left", 600.0f, 0, 1, 1, 'j'},
                        {"out of time", 60.0f, 0, 1, 0, 'o'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::open_play_with_players_on_wings(5, 0);
    MatchPlayer& s = kvtest::place_scenario_player({.id = kStriker, .x = 10300.0f, .z = -400.0f});
    kvtest::place_ball(10300.0f + c.ball_ahead, kBallRestHeight, -400.0f);
    g_ball_play.touch_ids[0] = kStriker;
    reset_rule_event_record();
    kvtest::refresh_player_geometry();
    s.job = kBallPlayerJob;
    kvtest::TaskWatch watch;
    s.new_press_bits = kCmdShoot;
    watch.step();
    watch.step();  // a press held over frames counts once
    s.new_press_bits = 0;
    watch.step();
    const std::string e = c.name;
    if (e == "shot") {
      g_rule_event.current.code = kEventShot;
      g_rule_event.current.player = kStriker;
    } else if (e == "first-time kick") {
      g_rule_event.current.code = kEventPass;
      g_rule_event.current.player = kStriker;
    } else if (e == "first-time kick, no event") {
      g_ball.state = kBallPassedIntoBox;
    } else if (e == "ball won by an opponent") {
      g_ball_play.touch_ids[0] = 15;
    } else if (e == "job left") {
      s.job = 0;
    } else {
      for (int i = 0; i < 3 * g_sim_rate.sim_fps - 3; ++i) watch.step();
      EXPECT_EQ(watch.figures().unstruck_presses[s.team & 1], 0) << "three seconds are not up";
    }
    watch.step();
    watch.step();
    const kvtest::TaskFigures& f = watch.figures();
    const int team = s.team & 1;
    EXPECT_EQ(f.shot_presses[team], 1);
    EXPECT_EQ(f.first_time_presses[team], c.first_time);
    EXPECT_EQ(f.unstruck_presses[team], c.unstruck);
    EXPECT_EQ(f.unstruck_presses[team ^ 1] + f.first_time_presses[team ^ 1], 0);
    EXPECT_EQ(f.unstruck_far[team], c.far);  // the ball 400 or more from him at the press
    if (c.unstruck != 0)
      EXPECT_NE(f.unstruck_notes.find(std::string(">") + c.end), std::string::npos) << f.unstruck_notes;
    else
      EXPECT_EQ(f.unstruck_notes, "");
  }
}

}  // namespace
