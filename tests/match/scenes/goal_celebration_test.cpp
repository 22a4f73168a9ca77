// The goal and its celebration, at both rates: the scorer runs toward his
// spot, team-mates chase him, the conceding side reacts, the scene ends on
// its own conditions (or a skip, or for an own goal after half the time)
// and the side that conceded kicks off with nobody left celebrating. Also
// the choice of the kind: an own goal gives its own kind, and no kind plays
// twice in a row.
#include <gtest/gtest.h>

#include "match/ai/decisions/computer_decisions.h"

#include <cmath>
#include <set>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/pad_script.h"
#include "match/harness/scenario.h"
#include "match/harness/seed_scan.h"
#include "match/harness/rate_cases.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/scenes/celebration.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/goal_situation.h"
#include "match/scenes/player_table.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

class GoalCelebration : public ::testing::TestWithParam<kvtest::RateCase> {};

int fps() { return g_sim_rate.sim_fps; }

// A shot by `shooter` from 16 metres into the goal his side attacks, or
// into his own goal.
void score(std::uint8_t shooter_id, bool own_goal = false) {
  float s = side_of_id(shooter_id) == (g_match_frame.period & 1) ? 1.0f : -1.0f;
  if (own_goal) s = -s;
  MatchPlayer& shooter = kvtest::place_player(shooter_id, 9300.0f * s, 200.0f, s > 0.0f ? 0 : 0x8000);
  kvtest::place_ball(9340.0f * s, -28.0f, 200.0f);
  // The keeper the shot beats stands off his line, wherever the scene
  // before left him.
  const std::uint8_t keeper = side_of_id(shooter_id) == side_of_id(1) ? 12 : 1;
  if (!own_goal) kvtest::place_player(keeper, 12000.0f * s, 4000.0f, 0);
  g_ball_play.ball_owner = kNoPlayer;
  // He shoots from a stand, whatever he was doing on the ball before.
  shooter.action_state = 0;
  shooter.sub_state = 0;
  kick_ball(&shooter, s > 0.0f ? 0 : 0x8000, 24000, 2);
  set_ball_state(4);
}

// The motion banks go with each test, so later tests start without them.
struct MotionWorldCleanup {
  ~MotionWorldCleanup() { kvtest::reset_motion_world(); }
};

// A match in open play whose figures move by their motions' travel.
void start_match(int fps_kind, std::uint32_t seed = 4242) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_match_world(seed, fps_kind);
  install_stoppage_handlers();
  init_player_match_records();
  kvtest::start_open_play();
  // Play well under way: the players close in at the pace of their jobs,
  // not at the measured pace of the first moments after a restart.
  g_computer_players.in_play_ticks = 255;
}

bool in_goal() { return get_game_state(1) == kSituationGoal; }

// What the scene showed while it ran.
struct SceneWatch {
  int frames = 0;
  int celebrating = 0;   // most figures in state 51 at once
  bool scorer_ran = false;
  bool mates_chased = false;
  bool conceding_reacted = false;
  float scorer_start_dist = 0.0f, scorer_best_dist = 1e9f;
};

SceneWatch watch_goal(std::uint8_t scorer, int max_frames) {
  SceneWatch w;
  const int own_team = g_match_players.slots[scorer].team & 1;
  while (in_goal() && w.frames < max_frames) {
    kvtest::run_match_frames(1);
    ++w.frames;
    int n = 0;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.action_state != kActScripted) continue;
      ++n;
      const PlayerControl& c = g_player_controls.controls[id];
      if (id == scorer && p.sub_state >= 88 && p.sub_state <= 100) w.scorer_ran = true;
      if (id != scorer && (p.team & 1) == own_team && p.sub_state >= 7 && p.sub_state <= 13) w.mates_chased = true;
      if ((p.team & 1) != own_team && c.reaction_code != kReactionNone && c.reaction_code != 0) w.conceding_reacted = true;
    }
    w.celebrating = std::max(w.celebrating, n);
    const MatchPlayer& s = g_match_players.slots[scorer];
    if (s.action_state == kActScripted && s.sub_state >= 89 && s.sub_state <= 100) {
      const float d = std::hypot(s.x - g_event_scene.scene_target_x, s.z - g_event_scene.scene_target_z);
      if (w.scorer_start_dist == 0.0f) w.scorer_start_dist = d;
      w.scorer_best_dist = std::min(w.scorer_best_dist, d);
    }
  }
  return w;
}

// The scene's whole length: 15 seconds, then at most two seconds each for
// the fade and the loads.
int scene_bound() { return 15 * fps() + 2 * fps() + 2 * fps() + 8; }

// Kinds whose scorer runs to his spot and acts there (one of each way).
bool runs_to_spot(int kind) { return kind == 13 || kind == 14 || kind == 20 || kind == 41 || kind == 43; }

TEST_P(GoalCelebration, TheScorerCelebratesTeamMatesJoinAndTheOtherSideKicksOff) {
  const MotionWorldCleanup cleanup;
  // The first seed whose goal draws a run to the spot (the draw depends on
  // the seed, not on the rate alone).
  const std::uint8_t shooter = 10;
  const kvtest::SeedScan scan = kvtest::find_seed(
      1, 20, GetParam().fps_kind == 0 ? 60 : 50, "a goal whose scorer runs to his spot", [&](std::uint32_t seed) {
        start_match(GetParam().fps_kind, seed);
        score(shooter);
        EXPECT_TRUE(kvtest::run_match_frames_until(in_goal, 200)) << "seed " << seed;
        kvtest::run_match_frames(1);
        return runs_to_spot(g_event_scene.scene_kind);
      });
  ASSERT_TRUE(scan.found) << scan.failure();
  const int scoring_side = side_of_id(shooter);
  const std::uint8_t scorer = g_match_flow.restart_taker;
  const SceneWatch w = watch_goal(scorer, scene_bound() + 10);
  EXPECT_LE(w.frames, scene_bound());
  EXPECT_EQ(get_game_state(1), kSituationKickOff);
  EXPECT_GE(w.celebrating, 15) << "the free figures go into the celebration";
  EXPECT_TRUE(w.scorer_ran);
  // He closes on his spot. How far turns on his act: kind 20's scorer jogs
  // (3,328) through one act motion, turning first when his run after the
  // shot points away from the spot, and closes by about 2,000.
  EXPECT_LT(w.scorer_best_dist, w.scorer_start_dist - 1024.0f) << "the scorer does not run to his spot";
  EXPECT_TRUE(w.mates_chased) << "no team-mate ran after the scorer";
  EXPECT_TRUE(w.conceding_reacted) << "the conceding side did not react";
  for (int id = 1; id <= 22; ++id)
    EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << "player " << id << " still celebrates";
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationOpenPlay; }, 600));
  EXPECT_EQ(side_of_id(g_match_flow.restart_taker), scoring_side ^ 1);
}

// Only the skip buttons (start, or 0x1000) of the pads that may skip the
// scorer's scene end it; another button goes on celebrating.
TEST_P(GoalCelebration, ASkipEndsTheSceneAtOnce) {
  const MotionWorldCleanup cleanup;
  start_match(GetParam().fps_kind);
  const kvtest::OutputRecorder rec;
  score(10);
  ASSERT_TRUE(kvtest::run_match_frames_until(in_goal, 200));
  kvtest::run_match_frames(fps());
  ASSERT_TRUE(in_goal());
  // The scene set-up took the whole overlay off.
  EXPECT_GE(rec.find({kvtest::Out::kHudElements, 0, 0}), 0);
  for (int i = 0; i < fps(); ++i) {
    kvtest::set_pad(0, 1u << 8);
    kvtest::run_match_frames(1);
  }
  kvtest::clear_pads();
  kvtest::run_match_frames(1);
  ASSERT_TRUE(in_goal());
  ASSERT_EQ(get_game_state(2), 2) << "another button ended the scene";
  int frames = 0;
  while (in_goal() && frames < 6 * fps()) {
    kvtest::set_pad(0, frames == 0 ? 0x1000u : 0u);
    kvtest::run_match_frames(1);
    ++frames;
  }
  kvtest::clear_pads();
  EXPECT_EQ(get_game_state(1), kSituationKickOff);
  EXPECT_LE(frames, 4 * fps() + 4) << "the skip waits only for the fade and the loads";
  EXPECT_EQ(g_celebration_memory.skipped, 1);
  // Cut short before it opened, the score display is still closed, and the
  // caption taken off, on the way out.
  EXPECT_GE(rec.find({kvtest::Out::kScoreDisplay, kScoreDisplayClose, 0}), 0);
  EXPECT_GE(rec.find({kvtest::Out::kHudCaptionOff, 0, 0}), 0);
}

TEST_P(GoalCelebration, AnOwnGoalPlaysItsKindForHalfTheTime) {
  const MotionWorldCleanup cleanup;
  start_match(GetParam().fps_kind);
  score(10, true);
  ASSERT_TRUE(kvtest::run_match_frames_until(in_goal, 200));
  ASSERT_EQ(g_match_flow.goal_credit_own, 1);
  kvtest::run_match_frames(1);
  EXPECT_EQ(g_event_scene.scene_kind, kOwnGoalCelebration);
  EXPECT_EQ(g_event_scene.scene_bank, kNoSceneBank);
  // The target lies 8192 into the other half.
  const MatchPlayer& s = g_match_players.slots[g_match_flow.restart_taker];
  EXPECT_EQ(g_event_scene.scene_target_x, s.x >= 0.0f ? -8192.0f : 8192.0f);
  EXPECT_EQ(g_event_scene.scene_target_z, 0.0f);
  while (in_goal() && get_game_state(2) < 3) kvtest::run_match_frames(1);
  // The scene ends at half the limit: 7.5 seconds from the set-up.
  EXPECT_EQ(g_scene_flags.scene_frames, g_scene_flags.scene_time_limit / 2);
  EXPECT_EQ(g_scene_flags.scene_time_limit, static_cast<std::uint32_t>(15 * fps()));
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return !in_goal(); }, 5 * fps()));
  EXPECT_EQ(get_game_state(1), kSituationKickOff);
  // The scorer's own side conceded: the other side celebrated, and the
  // scorer's side kicks off.
  EXPECT_EQ(side_of_id(g_match_flow.restart_taker), side_of_id(s.id));
}

INSTANTIATE_TEST_SUITE_P(Rates, GoalCelebration, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// The same kind never twice in a row, whatever the score says; only the
// two kinds that clear the memory (67 and 68) may follow themselves.
TEST(CelebrationChoice, TheSameKindNeverPlaysTwiceInARow) {
  kvtest::reset_match_world(77);
  init_player_match_records();
  g_match_flow.restart_taker = 9;
  g_match_flow.scoring_team = static_cast<std::uint8_t>(g_match_players.slots[9].team);
  g_match_flow.goal_credit_own = 0;
  std::set<int> seen;
  int last = -1;
  for (int goal = 0; goal < 300; ++goal) {
    g_match_frame.period = static_cast<std::uint8_t>(goal % 2);
    choose_goal_celebration();
    const int kind = g_event_scene.scene_kind;
    ASSERT_LT(kind, kNoCelebration);
    if (kind != 67 && kind != 68) {
      EXPECT_NE(kind, last) << "goal " << goal;
    }
    seen.insert(kind);
    last = kind;
  }
  EXPECT_GE(seen.size(), 4u);
}

TEST(CelebrationChoice, TablesOfKindsBanksAndCodes) {
  struct Bank {
    int kind;
    std::uint32_t bank;
  };
  for (const Bank& b : {Bank{1, 107}, Bank{22, 160}, Bank{29, 106}, Bank{67, 128}, Bank{68, 129}, Bank{105, 140},
                        Bank{109, 137}, Bank{110, 160}})
    EXPECT_EQ(celebration_bank(b.kind), b.bank) << b.kind;
  struct Code {
    int code, draw, kind;
  };
  for (const Code& c : {Code{0, 0, 110}, Code{1, 0, 72}, Code{2, 1, 26}, Code{2, 2, 27}, Code{21, 0, 52},
                        Code{45, 0, 17}, Code{45, 2, 19}, Code{73, 0, 101}, Code{74, 0, 110}})
    EXPECT_EQ(personal_celebration_kind(c.code, c.draw), c.kind) << c.code;
}

// Joining is strictly in order of distance: among the team-mates arriving
// at the scorer (sub-state 12) the nearer joins first.
TEST(CelebrationGroup, TeamMatesJoinInOrderOfDistance) {
  kvtest::reset_match_world(5);
  MatchPlayer& f = kvtest::place_player(9, 0.0f, 0.0f);
  MatchPlayer& near = kvtest::place_player(7, 3500.0f, 0.0f);
  MatchPlayer& far = kvtest::place_player(8, 4000.0f, 0.0f);
  g_match_flow.restart_taker = 9;
  g_event_scene.focus_player = 9;
  g_scene_group = SceneGroup{};
  g_scene_group.group_size = 3;
  for (MatchPlayer* p : {&f, &near, &far}) p->action_state = kActScripted;
  f.sub_state = 89;
  near.sub_state = far.sub_state = 12;
  near.speed = far.speed = 3000;
  const int side = f.side & 1;
  std::uint8_t* list = f.near_ids[side];
  for (int i = 0; i < 11; ++i) list[i] = 255;
  list[0] = 9;
  list[1] = 7;
  list[2] = 8;
  EXPECT_FALSE(may_join_group(player_entry(&far))) << "the farther one waits for the nearer";
  EXPECT_TRUE(may_join_group(player_entry(&near)));
  g_player_controls.controls[7].group_slot = 1;
  EXPECT_TRUE(may_join_group(player_entry(&far))) << "then the farther one joins";
}

// In kinds 0 to 2 a team-mate whose squad field lies more than 15 from the
// scorer's stays out of the group; a gap of 15, or any gap in another
// kind, lets him join.
TEST(CelebrationGroup, AMateFarFromTheScorersSquadFieldStaysOutOfTheFirstKinds) {
  struct Case {
    int kind, scorer_field, mate_field;
    bool joins;
  };
  const Case cases[] = {{0, 20, 36, false}, {2, 36, 20, false}, {1, 0, 63, false}, {0, 20, 35, true},
                        {2, 35, 20, true},  {3, 20, 36, true},  {7, 0, 63, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", fields " + std::to_string(c.scorer_field) + " and " +
                 std::to_string(c.mate_field));
    kvtest::reset_match_world(5);
    MatchPlayer& f = kvtest::place_player(9, 0.0f, 0.0f);
    MatchPlayer& m = kvtest::place_player(7, 3500.0f, 0.0f);
    g_match_flow.restart_taker = 9;
    g_event_scene.focus_player = 9;
    g_event_scene.scene_kind = static_cast<std::uint8_t>(c.kind);
    g_scene_group = SceneGroup{};
    g_scene_group.group_size = 3;
    f.action_state = m.action_state = kActScripted;
    f.sub_state = 89;
    m.sub_state = 12;
    m.speed = 3000;
    // Each on his own squad record.
    f.squad_slot = 8;
    m.squad_slot = 6;
    for (MatchPlayer* p : {&f, &m}) {
      const int field = p == &f ? c.scorer_field : c.mate_field;
      std::uint32_t& word = g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize].ability[9];
      word = (word & ~(0x3Fu << 14)) | (static_cast<std::uint32_t>(field) << 14);
    }
    std::uint8_t* list = f.near_ids[f.side & 1];
    for (int i = 0; i < 11; ++i) list[i] = 255;
    list[0] = 9;
    list[1] = 7;
    EXPECT_EQ(may_join_group(player_entry(&m)), c.joins);
  }
}

}  // namespace

