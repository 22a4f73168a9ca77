// The scenes around a player who stays down: the referee's stop in open
// play (situation 30) and the stop while play stands (situation 32), each
// with its staged picture of two attendants and the referee, ending in the
// injury stoppage and the restart; the walkers' rules and the staging's
// picks by themselves. At both rates.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/fade.h"
#include "core/random.h"
#include "graphics/characters/motion_banks.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/figure_motion.h"
#include "match/core/ball.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/figure_collisions.h"
#include "match/motion/motion_fields.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_down_scenes.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

constexpr std::uint8_t kDown = 7;  // side 0
constexpr int kSetKey = 79;

struct MotionWorldCleanup {
  ~MotionWorldCleanup() {
    free_motion_bank(5);
    kvtest::reset_motion_world();
  }
};

SquadPlayer& squad_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }
MatchPlayer& figure(std::uint8_t id) { return g_match_players.slots[id]; }
bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// A match world with the demo catalogue's motions, the stoppage handlers
// and injuries on; with the flag, the scene's motion set in bank 5.
void reset_world(int fps_kind, bool with_set = true) {
  reset_random_streams();
  reset_screen_fade();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  kvtest::reset_match_world(4242, fps_kind);
  kvtest::give_sides_default_formation_cells();
  install_stoppage_handlers();
  kvtest::start_open_play();
  g_match_settings.injuries = 1;
  if (with_set) {
    ASSERT_TRUE(kvtest::register_scene_motion_set(kSetKey));
  }
}

// Lays the player down hurt, down for the given number of seconds.
void lay_down(MatchPlayer& p, int seconds) {
  p.action_state = kActPlayerDown;
  p.sub_state = sub_code(PlayerDownStep::kLyingInjured);
  squad_of(p).down_time =
      period_end_frame(g_match_frame.period, g_match_clock.frames_left) - seconds * g_sim_rate.sim_fps;
}

// The world at the given rate with the player down 15 s, 500 from the ball
// in open play.
MatchPlayer& lay_down_beside_the_ball(int fps_kind) {
  reset_world(fps_kind);
  MatchPlayer& down = figure(kDown);
  kvtest::place_ball(-3000.0f, kBallRestHeight, 0.0f);
  down.x = -2500.0f;
  down.z = 1000.0f;
  lay_down(down, 15);
  return down;
}

bool in_state(std::uint8_t id, std::uint8_t state, std::uint16_t sub) {
  return figure(id).action_state == state && figure(id).sub_state == sub;
}

float distance(const MatchPlayer& a, const MatchPlayer& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Frames (each with the screen fade drawn) until done holds; false when it
// never did within max_frames.
bool run_until(const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (done()) return true;
    kvtest::run_scenario_frames(1);
  }
  return done();
}

class PlayerDownScene : public ::testing::TestWithParam<kvtest::RateCase> {};

// A player down 15 s in open play: the referee whistles and walks over,
// the others walk to their places; the staged picture shows him with two
// attendants and the referee beside him, the second attendant taking up his
// own motion once the first is past frame 152; then the injury stoppage and
// the dropped ball. Nobody is left in the scene states or hidden, and the
// sheet is unchanged.
TEST_P(PlayerDownScene, TheRefereesStopStagesTheAttendantsThenTheBallIsDropped) {
  const MotionWorldCleanup cleanup;
  MatchPlayer& down = lay_down_beside_the_ball(GetParam().fps_kind);
  const auto sheet = g_team_data.sheets[0].line_up;
  const int fps = g_sim_rate.sim_fps;
  {
    const kvtest::OutputRecorder rec;
    ASSERT_TRUE(run_until([] { return get_game_state(1) == kSituationPlayerDownScene; }, 5));
    kvtest::run_scenario_frames(2);
    EXPECT_EQ(rec.of(kvtest::Out::kRefereeCue).size(), 1u) << "the whistle";
    EXPECT_EQ(figure(0).action_state, kActInjuryHelper) << "the referee walks over";
    int walking = 0;
    for (int id = 1; id <= 22; ++id) walking += in_state(static_cast<std::uint8_t>(id), kActInjuryHelper, 3);
    EXPECT_GE(walking, 10) << "the others are not sent to their places";
    EXPECT_FALSE(figure(kDown).action_state == kActInjuryHelper) << "the player down is not gathered";
  }
  ASSERT_TRUE(run_until([] { return get_game_state(2) == 4; }, 6 * fps))
      << "the staged picture never came (step " << int(get_game_state(2)) << ")";
  const std::uint8_t first = g_match_flow.restart_taker, second = g_match_flow.restart_second;
  ASSERT_TRUE(is_player_id(first));
  ASSERT_TRUE(is_player_id(second));
  EXPECT_NE(first, kDown);
  EXPECT_NE(second, kDown);
  EXPECT_NE(first, second);
  EXPECT_TRUE(in_state(first, kActInjuryHelper, 0));
  EXPECT_TRUE(in_state(second, kActInjuryHelper, 1));
  EXPECT_TRUE(in_state(0, kActInjuryHelper, 2));
  EXPECT_EQ(figure_motion_id(figure(first)), pick_motion_variant(155));
  EXPECT_LT(distance(figure(first), down), 800.0f) << "the first attendant is not at his side";
  EXPECT_LT(distance(figure(0), figure(first)), 1400.0f) << "the referee does not stand by";
  for (const std::uint8_t id : {first, second, std::uint8_t{0}, kDown}) {
    ASSERT_NE(motion_player_of(figure(id)), nullptr);
    EXPECT_EQ(motion_player_of(figure(id))->model_visible, 1) << "figure " << int(id);
  }
  // The second attendant walks in until the first is past frame 152.
  const std::uint16_t second_motion = pick_motion_variant(156);
  bool switched_early = false;
  ASSERT_TRUE(run_until(
      [&] {
        const bool on = figure_motion_id(figure(second)) == second_motion;
        if (on && figure_motion_frame(figure(first)) < 152.0f - 2.0f) switched_early = true;
        return on;
      },
      4 * fps));
  EXPECT_FALSE(switched_early);
  std::uint64_t seen = 0;
  for (int i = 0; i < 60 * fps && !in_open_play(); ++i) {
    kvtest::run_scenario_frames(1);
    seen |= std::uint64_t{1} << get_game_state(1);
  }
  ASSERT_TRUE(in_open_play()) << "play did not resume";
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationInjury));
  EXPECT_TRUE(seen & (std::uint64_t{1} << kSituationRestartKind9)) << "the ball was not dropped";
  for (int id = 0; id <= 22; ++id) {
    const MatchPlayer& p = figure(static_cast<std::uint8_t>(id));
    EXPECT_NE(p.action_state, kActInjuryHelper) << "figure " << id;
    if (id != 0 && squad_of(p).on_sheet) {
      EXPECT_EQ(motion_player_of(p)->model_visible, 1) << "figure " << id;
    }
  }
  EXPECT_EQ(g_team_data.sheets[0].line_up, sheet);
}

// The same stop with no motion set to be had: no picture, the stoppage
// follows within the loads' bound and play resumes.
TEST_P(PlayerDownScene, WithoutItsMotionsTheSceneIsDroppedAndPlayGoesOn) {
  const MotionWorldCleanup cleanup;
  reset_world(GetParam().fps_kind, false);
  lay_down(figure(kDown), 15);
  const int fps = g_sim_rate.sim_fps;
  ASSERT_TRUE(run_until([] { return get_game_state(1) == kSituationPlayerDownScene; }, 5));
  ASSERT_TRUE(run_until([] { return get_game_state(1) != kSituationPlayerDownScene; }, 12 * fps));
  EXPECT_EQ(get_game_state(1), kSituationInjury);
  EXPECT_FALSE(is_player_id(g_match_flow.restart_taker)) << "an attendant was staged without motions";
  ASSERT_TRUE(run_until(in_open_play, 60 * fps));
}

// The staged attendants are left out of the body contacts: a man walking
// into one of them pushes him no more than he is pushed, while the same man
// beside a team-mate of his who is not staged is pushed apart from him.
TEST_P(PlayerDownScene, AStagedAttendantIsNotPushedByAManBesideHim) {
  const MotionWorldCleanup cleanup;
  MatchPlayer& down = lay_down_beside_the_ball(GetParam().fps_kind);
  ASSERT_TRUE(run_until([] { return get_game_state(2) == 4; }, 8 * g_sim_rate.sim_fps));
  const std::uint8_t first = g_match_flow.restart_taker, second = g_match_flow.restart_second;
  ASSERT_TRUE(is_player_id(first));
  ASSERT_TRUE(is_player_id(second));
  EXPECT_EQ(motion_fields::collision_class(&figure(first)), kCollisionClassLeftOut);
  EXPECT_EQ(motion_fields::collision_class(&figure(second)), kCollisionClassLeftOut);
  // The walker and the team-mate are two figures of side 1 not in the
  // picture; each case puts the walker 100 beside its target, on the side
  // away from the player down.
  std::uint8_t walker = 0, mate = 0;
  for (std::uint8_t id = 13; id <= 22 && mate == 0; ++id) {
    if (id == first || id == second) continue;
    if (walker == 0) walker = id;
    else mate = id;
  }
  ASSERT_NE(mate, 0);
  // Both stand in the picture's view, taking part in the collisions.
  for (const std::uint8_t id : {walker, mate}) {
    ASSERT_NE(motion_player_of(figure(id)), nullptr);
    motion_player_of(figure(id))->active = 1;
    figure(id).collision_class = 0;
  }
  struct Case {
    std::uint8_t target;
    bool pushed;
  };
  for (const Case c : {Case{first, false}, Case{second, false}, Case{mate, true}}) {
    SCOPED_TRACE("target " + std::to_string(c.target));
    MatchPlayer& t = figure(c.target);
    MatchPlayer& w = figure(walker);
    const float tx = t.x, tz = t.z;
    const float wx0 = w.x, wz0 = w.z;
    const float dx = tx - down.x, dz = tz - down.z;
    const float d = std::max(1.0f, std::sqrt(dx * dx + dz * dz));
    w.x = tx + 100.0f * dx / d;
    w.z = tz + 100.0f * dz / d;
    w.collision_class = 0;
    const float wx = w.x, wz = w.z;
    kvtest::refresh_player_geometry();
    resolve_player_collisions();
    EXPECT_EQ(t.x != tx || t.z != tz, c.pushed);
    EXPECT_EQ(w.x != wx || w.z != wz, c.pushed);
    w.x = wx0;
    w.z = wz0;
    t.x = tx;
    t.z = tz;
  }
}

// The referee 2048 or more from the player down walks with the turn at the
// end (sub-state 6), nearer he walks straight over (5).
TEST_P(PlayerDownScene, TheRefereesWalkByHisDistance) {
  const MotionWorldCleanup cleanup;
  const float gaps[] = {2047.0f, 2048.0f, 5000.0f, 100.0f};
  for (const float gap : gaps) {
    reset_world(GetParam().fps_kind);
    MatchPlayer& down = figure(kDown);
    lay_down(down, 15);
    down.x = 0.0f;
    down.z = 0.0f;
    figure(0).x = gap;
    figure(0).z = 0.0f;
    g_match_players.state.injured_player = kDown;
    set_game_state(1, kSituationPlayerDownScene);
    set_game_state(2, 0);
    situation_30_update();
    EXPECT_EQ(figure(0).action_state, kActInjuryHelper) << gap;
    EXPECT_EQ(figure(0).sub_state, gap < 2048.0f ? 5 : 6) << gap;
    EXPECT_EQ(scene_fields::target_facing(&figure(0)), 0x8000) << "facing the player down";
    EXPECT_EQ(g_match_flow.restart_kind, kRestartKindPlayerDown);
  }
}

// While play stands (a restart's set-up) the same picture without the
// referee's walk: everybody walks in state 78, the focus pair is put back
// at the end, and the injury stoppage follows.
TEST_P(PlayerDownScene, WhilePlayStandsThePictureRunsInState78AndTheFocusPairComesBack) {
  const MotionWorldCleanup cleanup;
  reset_world(GetParam().fps_kind);
  MatchPlayer& down = figure(kDown);
  lay_down(down, 3);
  down.x = 2000.0f;
  down.z = -1500.0f;
  g_match_players.state.injured_player = kDown;
  g_match_flow.restart_taker = 16;
  g_match_flow.restart_second = 255;
  set_game_state(1, kSituationPlayersDown);
  set_game_state(2, 0);
  const int fps = g_sim_rate.sim_fps;
  kvtest::run_scenario_frames(1);
  int walking = 0;
  for (int id = 1; id <= 22; ++id) walking += in_state(static_cast<std::uint8_t>(id), kActInjuryAttendant, 3);
  EXPECT_EQ(walking, 21);
  ASSERT_TRUE(run_until([] { return get_game_state(2) == 3; }, 4 * fps));
  const std::uint8_t first = g_match_flow.restart_taker;
  EXPECT_NE(first, 16) << "the first attendant is the focus player";
  EXPECT_TRUE(in_state(first, kActInjuryAttendant, 0));
  EXPECT_TRUE(in_state(0, kActInjuryAttendant, 2));
  ASSERT_TRUE(run_until([] { return get_game_state(1) != kSituationPlayersDown; }, 10 * fps));
  EXPECT_EQ(get_game_state(1), kSituationInjury);
  EXPECT_EQ(g_match_flow.restart_taker, 16);
  EXPECT_EQ(g_match_flow.restart_second, 255);
  EXPECT_EQ(g_injury_stoppage.restart_setup, 1) << "the stopped restart is not resumed";
}

// A waiter whose countdown has run out: in state 78 he takes code 8 and
// keeps waiting; in state 77 he turns away, his target a quarter turn round.
TEST_P(PlayerDownScene, AWaiterWhoseCountdownEndsWaitsOnOrTurnsAway) {
  const MotionWorldCleanup cleanup;
  for (const std::uint8_t state : {kActInjuryAttendant, kActInjuryHelper}) {
    reset_world(GetParam().fps_kind);
    set_game_state(1, state == kActInjuryHelper ? kSituationPlayerDownScene : kSituationPlayersDown);
    set_game_state(2, 0);
    MatchPlayer& p = figure(9);
    p.action_state = state;
    p.sub_state = 4;
    p.facing = 0x2000;
    scene_fields::reaction_countdown(&p) = 0;
    if (state == kActInjuryAttendant) player_state_78_update(&p);
    else player_state_77_update(&p);
    const PlayerControl& c = *player_entry(&p).control;
    EXPECT_EQ(scene_fields::target_facing(&p), 0x6000) << int(state);
    if (state == kActInjuryAttendant) {
      EXPECT_EQ(c.reaction_code, 8);
      EXPECT_EQ(p.sub_state, 4);
    } else {
      EXPECT_EQ(c.reaction_code, 3);
      EXPECT_EQ(p.sub_state, 9) << "turn-away start of state 77";
    }
  }
}

// The staging's picks: the player down never attends himself (he heads his
// own side's list), and a side with nobody free gives its keeper.
TEST_P(PlayerDownScene, AttendantsAreNeverThePlayerDownAndAnEmptySideGivesItsKeeper) {
  const MotionWorldCleanup cleanup;
  reset_world(GetParam().fps_kind);
  MatchPlayer& down = figure(kDown);
  lay_down(down, 15);
  down.x = -4321.0f;
  down.z = 2345.0f;
  set_game_state(1, kSituationPlayersDown);
  kvtest::refresh_player_geometry();
  ASSERT_EQ(down.near_ids[0][0], kDown) << "the list no longer starts with him";
  const std::uint8_t own = pick_side_player_for_scene(player_entry(&down), 0);
  EXPECT_NE(own, kDown);
  EXPECT_TRUE(is_player_id(own));
  for (int id = 12; id <= 22; ++id) squad_of(figure(static_cast<std::uint8_t>(id))).blocked = 1;
  EXPECT_EQ(pick_side_player_for_scene(player_entry(&down), 1), 12);
}

// The motion set the scene loads fits it: the first attendant's motion runs
// past frame 152 (the second attendant's cue) and through the five seconds
// shown, and the staged figures keep their places.
TEST(PlayerDownSceneSet, TheAttendantsMotionsRunPastTheirCueOnTheSpot) {
  const MotionWorldCleanup cleanup;
  reset_random_streams();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  ASSERT_TRUE(kvtest::register_scene_motion_set(kSetKey));
  for (const int mode : {155, 156, 116}) {
    const std::uint16_t m = pick_motion_variant(mode);
    ASSERT_NE(m, kNoMotionVariant) << mode;
    EXPECT_GT(g_motion_table.lengths[m], 300) << mode;
    EXPECT_EQ(record_travel_speed(motion_record(m)), 0) << "motion of mode " << mode << " moves its figure";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayerDownScene, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
