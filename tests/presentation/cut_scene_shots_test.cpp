// The goal and foul cut-scene cameras (kinds 19, 20, 14 and 34): the shots
// frame the event, the fly lands on its destination, the foul approach keeps
// the target inside the pan limit, and the spot choices keep their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "camera_fixture.h"
#include "match/core/fouls.h"
#include "match/core/match_player.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/statistics_entries.h"
#include "match/core/sim_rate.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/celebration_records.h"
#include "match/motion/motion_player.h"
#include "presentation/foul_shots.h"
#include "presentation/goal_shots.h"

namespace {

using cameratest::project;

constexpr float kHeadHeight = -350.0f;

class CutSceneShots : public cameratest::CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    reset_shot_director();
    reset_foul_shots();
  }
  void at_rate(int fps_kind) {
    cameratest::reset_cameras();
    kvtest::reset_match_world(12345, fps_kind);
    reset_shot_director();
    reset_foul_shots();
  }
  // Some of the figure (feet to head) is inside the picture, in front of
  // the eye: the close shots frame the upper body.
  static void expect_framed(int id, const char* what) {
    const MatchPlayer& p = g_match_players.slots[id];
    float best = 1e9f;
    for (float h = 0.0f; h >= kHeadHeight; h -= 25.0f) {
      const cameratest::ScreenPoint s = project(p.x, h, p.z);
      if (s.depth > 0.0f) best = std::min(best, std::max(std::fabs(s.x), std::fabs(s.y)));
    }
    EXPECT_LE(best, 1.0f) << what << " " << id;
  }
};

// A goal at either end and at both rates: the fly ends exactly on its
// destination at its last frame, the celebration shots take over in that
// frame and frame the scorer.
TEST_F(CutSceneShots, TheGoalFlyLandsAndTheCelebrationShotsFrameTheScorer) {
  struct Case {
    int fps_kind;
    float x, z;
    std::uint16_t facing;
  };
  const Case cases[] = {{0, 11800.0f, 1500.0f, 0x4000}, {1, -11000.0f, -3000.0f, 0xC000}, {0, 9000.0f, -7000.0f, 0x8000}};
  for (const Case& c : cases) {
    at_rate(c.fps_kind);
    const int fps = g_sim_rate.sim_fps;
    g_match_flow.restart_taker = 9;
    kvtest::place_player(9, c.x, c.z, c.facing);
    kvtest::place_ball(c.x > 0 ? 13300.0f : -13300.0f, -100.0f, 200.0f);
    set_game_state(1, kSituationGoal);
    set_camera_eye(0.0f, -6000.0f, 14000.0f);
    set_camera_target(c.x, -300.0f, c.z);
    set_camera_kind(19);
    update_scene_camera();
    const ShotDirector d = g_shot_director;
    ASSERT_EQ(d.type, 0);
    EXPECT_GE(d.duration, 3 * fps / 2);
    EXPECT_LT(d.duration, 3 * fps / 2 + fps);
    EXPECT_EQ(d.target[0], c.x > 0 ? 12953.0f : -12953.0f);
    int frames = 1;
    while (get_camera_kind() == 19 && frames < 10 * fps) update_scene_camera(), ++frames;
    EXPECT_EQ(frames, d.duration) << "the celebration shots follow on the fly's last frame";
    ASSERT_EQ(get_camera_kind(), 20);
    EXPECT_FLOAT_EQ(get_camera_eye_x(), d.eye[0]) << "the fly landed on its destination";
    EXPECT_FLOAT_EQ(get_camera_target_z(), d.target[2]);
    for (int i = 0; i < fps; ++i) update_scene_camera();
    EXPECT_EQ(g_goal_scene_players.scorer, 9);
    EXPECT_EQ(g_goal_scene_players.shot_player, 9);
    EXPECT_EQ(g_shot_director.type, 1) << "a fixed spot shot";
    EXPECT_NE(g_shot_director.spot, kNoSpot);
    expect_framed(9, "the scorer");
  }
}

// The foul: with every decision kind that films from fixed spots, the shots
// after the decision frame the offender (or, in the referee's shots, the
// referee); before it the pan heads for the fouled player.
TEST_F(CutSceneShots, TheFoulShotsFrameThePlayersOfTheFoul) {
  struct Case {
    int fps_kind;
    std::uint8_t scene_kind;
    std::uint16_t card_level;
  };
  const Case cases[] = {{0, kSceneVictimDown, kCardWarning}, {1, kSceneVictimDown, kCardYellow},
                        {0, kSceneFirstYellow, kCardYellow}, {1, kSceneCardLevel2, kCardWarning},
                        {0, kSceneConfrontation, kCardNone}};
  for (const Case& c : cases) {
    at_rate(c.fps_kind);
    const int fps = g_sim_rate.sim_fps;
    g_match_flow.restart_taker = 7;
    g_match_flow.restart_second = 15;
    kvtest::place_player(7, 3000.0f, 2000.0f, 0x2000);
    kvtest::place_player(15, 3300.0f, 2200.0f, 0x6000);
    kvtest::place_player(0, 3250.0f, 1800.0f, 0xC000);  // the referee has come over
    g_stoppage_scene = StoppageScene{};
    g_stoppage_scene.card_level = c.card_level;
    set_game_state(1, kSituationFoul);
    set_game_state(2, 1);
    set_camera_eye(0.0f, -6000.0f, 14000.0f);
    set_camera_target(0.0f, -300.0f, 0.0f);
    set_camera_kind(14);
    for (int i = 0; i < 3 * fps; ++i) {
      update_scene_camera();
      g_stoppage_scene.step_frames += 1;
      EXPECT_LE(get_camera_target_z(), pan_z_limit(g_scene_camera.view_type));
    }
    EXPECT_EQ(g_scene_camera.step, 5) << "the pan waits for the decision";
    g_stoppage_scene.scene_kind = c.scene_kind;
    set_game_state(2, 4);
    update_scene_camera();
    const int step = g_scene_camera.step;
    EXPECT_NE(step, 5);
    for (int i = 0; i < fps / 2; ++i) update_scene_camera();
    const int subject = camera_subject0();
    EXPECT_TRUE(subject == 7 || subject == 15 || subject == 0) << "kind " << int(c.scene_kind) << " step " << step;
    expect_framed(subject, "the foul's subject");
  }
}

TEST_F(CutSceneShots, FoulCameraWaitsOutsideTheFoulAndSkipsTheDriftForAHeldOverRestart) {
  set_game_state(1, kSituationKickOff);
  set_camera_kind(14);
  set_camera_eye(1.0f, -2.0f, 3.0f);
  update_scene_camera();
  EXPECT_EQ(g_scene_camera.step, 0);
  EXPECT_FLOAT_EQ(get_camera_eye_x(), 1.0f);

  set_game_state(1, kSituationFoul);
  set_game_state(2, 1);
  g_foul_watch.deferred.pending = 1;
  for (int i = 0; i < 10; ++i) update_scene_camera();
  EXPECT_EQ(g_scene_camera.step, 5);
  EXPECT_FLOAT_EQ(get_camera_eye_x(), 1.0f) << "no drift, no pan";
}

TEST_F(CutSceneShots, TheInjuryApproachPansToTheInjuredPlayerAndCloses) {
  const int fps = g_sim_rate.sim_fps;
  g_match_flow.restart_taker = 4;
  g_match_players.state.injured_player = 18;
  kvtest::place_player(4, -2000.0f, 1000.0f);
  kvtest::place_player(18, -1500.0f, 900.0f);
  set_game_state(2, 1);
  set_camera_eye(0.0f, -6000.0f, 14000.0f);
  set_camera_target(4000.0f, -300.0f, -2000.0f);
  set_camera_kind(34);
  const float before = std::fabs(get_camera_target_x() + 1500.0f);
  for (int i = 0; i < 2 * fps + fps / 2; ++i) {
    update_scene_camera();
    g_stoppage_scene.step_frames += 1;
  }
  EXPECT_EQ(g_scene_camera.step, 4);
  EXPECT_LT(std::fabs(get_camera_target_x() + 1500.0f), before) << "the pan went toward the injured player";
  set_game_state(2, 4);
  update_scene_camera();
  EXPECT_EQ(g_scene_camera.step, 5);
}

// Each choreographed routine draws among its own three bank shots of the
// goal's camera file; any other celebration has no path shot and draws
// nothing from the match stream.
TEST_F(CutSceneShots, RoutinesDrawTheirOwnThreeBankShots) {
  struct Case {
    int kind, first;
  };
  const Case cases[] = {{105, 0}, {106, 2}, {107, 5}, {108, 8}, {109, 11}, {110, 0}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    g_event_scene.scene_kind = static_cast<std::uint8_t>(c.kind);
    set_match_random_state(0x2468ace1u);
    std::uint32_t seen = 0;
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t before = match_random_state();
      const int shot = celebration_path_shot_number();
      if (c.first == 0) {
        EXPECT_EQ(shot, 0);
        EXPECT_EQ(match_random_state(), before);
        continue;
      }
      ASSERT_GE(shot, c.first);
      ASSERT_LE(shot, c.first + 2);
      seen |= 1u << (shot - c.first);
    }
    if (c.first != 0) {
      EXPECT_EQ(seen, 7u) << "each of the routine's three shots is drawn";
    }
  }
}

// The second player of the goal scene: the scorer's own keeper after an own
// goal (no draw), else the draw of four picks the conceding keeper, the
// nearest opponent, the last opponent inside the pitch or the last opponent
// who has scored while his team is level; a pick without a model on the
// pitch, or with no such player, leaves no second player.
TEST_F(CutSceneShots, TheGoalScenePicksItsSecondPlayerByTheDraw) {
  enum Setup { kPlain, kOwnGoal, kSideAhead, kSideBehind, kNoModel };
  struct Case {
    const char* what;
    int scorer;
    Setup setup;
    int draw;  // -1: no draw
    int second;
  };
  const Case cases[] = {
      {"own goal: his own keeper", 9, kOwnGoal, -1, 1},
      {"own goal of side 1", 16, kOwnGoal, -1, 12},
      {"conceding keeper", 9, kPlain, 0, 12},
      {"conceding keeper of side 0", 16, kPlain, 0, 1},
      {"nearest opponent from his list", 9, kPlain, 1, 15},
      {"last opponent inside the pitch", 9, kPlain, 2, 18},
      {"opponent who scored, his team level", 9, kSideAhead, 3, 20},
      {"opponent who scored, his team behind", 9, kSideBehind, 3, 0},
      {"the pick has no model", 9, kNoModel, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_match_world(12345, 0);
    setup_match_players();
    init_player_match_records();
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = kvtest::place_player(static_cast<std::uint8_t>(id), 20000.0f, 0.0f);
      p.team = id < 12 ? 0 : 1;
      p.squad_slot = static_cast<std::uint8_t>(id < 12 ? id - 1 : id - 12);
    }
    const int scorer_side = c.scorer < 12 ? 0 : 1;
    const int conceding = 1 - scorer_side;
    const int base = conceding == 0 ? 0 : 11;  // id = base + 1..11
    kvtest::place_player(static_cast<std::uint8_t>(c.scorer), 9000.0f, 500.0f);
    // Two of the conceding side inside the pitch; the later one is picked.
    kvtest::place_player(static_cast<std::uint8_t>(base + 3), 8000.0f, 8000.0f);
    kvtest::place_player(static_cast<std::uint8_t>(base + 7), -13000.0f, -8600.0f);
    g_match_players.slots[c.scorer].near_ids[conceding][0] = static_cast<std::uint8_t>(base + 4);
    g_match_flow.restart_taker = static_cast<std::uint8_t>(c.scorer);
    g_match_flow.goal_credit_own = c.setup == kOwnGoal ? 1 : 0;
    if (c.setup == kSideAhead || c.setup == kSideBehind) {
      // Two of the conceding side have scored; the last of them is picked.
      // (A goal record is two cells: the goal, then the score.)
      for (int slot : {6, 8}) {
        kvtest::append_log_cell(12, player_code(conceding, slot), 14, 255);
        kvtest::append_log_cell(1, 0, 0, 0);
      }
      side_match_record(conceding).goals = 2;
      side_match_record(scorer_side).goals = c.setup == kSideAhead ? 2 : 3;
    }
    if (c.setup == kNoModel) g_motion_players.players[base + 1].active = 0;
    // A seed whose first draw of four is the case's.
    std::uint32_t seed = 1;
    if (c.draw >= 0) {
      for (;; ++seed) {
        set_match_random_state(seed);
        if (match_random_below(4) == c.draw) break;
      }
    }
    set_match_random_state(seed);
    pick_goal_players();
    EXPECT_EQ(g_goal_scene_players.scorer, c.scorer);
    EXPECT_EQ(g_goal_scene_players.second, c.second);
    if (c.draw < 0) {
      EXPECT_EQ(match_random_state(), seed) << "no draw after an own goal";
    } else {
      set_match_random_state(seed);
      match_random_below(4);
      const std::uint32_t after_one = match_random_state();
      set_match_random_state(seed);
      pick_goal_players();
      EXPECT_EQ(match_random_state(), after_one) << "one draw";
    }
  }
  // A scorer without a model on the pitch is no scorer.
  g_motion_players.players[9].active = 0;
  g_match_flow.restart_taker = 9;
  pick_goal_players();
  EXPECT_EQ(g_goal_scene_players.scorer, 0);
}

// The close-in of the celebration shots: with every condition met, one
// draw of fps / 2 decides; a zero ramps the view distance (the lens: more
// is closer) up to 2000 over fps / 3 frames when it is wider, and marks the
// shot as zoomed in. Any missing condition draws nothing.
TEST_F(CutSceneShots, TheCelebrationShotClosesInOnALeapingScorer) {
  struct Case {
    const char* what;
    bool own_goal, zoomed, following, whistle, on_ground, close_lens;
    int kind;
    bool draw_zero;
    bool drawn, ramp, zoomed_after;
  };
  const Case cases[] = {
      {"the leap, a zero drawn", false, false, false, false, false, false, 17, true, true, true, true},
      {"the leap, a miss drawn", false, false, false, false, false, false, 78, false, true, false, false},
      {"lens already closer: marked, no ramp", false, false, false, false, false, true, 48, true, true, false, true},
      {"own goal", true, false, false, false, false, false, 17, true, false, false, false},
      {"already zoomed in this shot", false, true, false, false, false, false, 17, true, false, false, true},
      {"the distance follows the subject", false, false, true, false, false, false, 17, true, false, false, false},
      {"still in the whistle's step", false, false, false, true, false, false, 17, true, false, false, false},
      {"a celebration without a leap", false, false, false, false, false, false, 20, true, false, false, false},
      {"feet on the ground", false, false, false, false, true, false, 17, true, false, false, false},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      at_rate(fps_kind);
      const int fps = g_sim_rate.sim_fps;
      g_motion_players.players[9].active = 0;  // no pose: his bones stand at his position
      kvtest::place_player(9, 9000.0f, 500.0f).y = c.on_ground ? 0.0f : -300.0f;
      g_goal_scene_players = GoalScenePlayers{};
      g_goal_scene_players.shot_player = 9;
      g_goal_scene_players.zoomed_in = c.zoomed ? 1 : 0;
      g_shot_director.zoom_mode = c.following ? 2 : 0;
      g_match_flow.goal_credit_own = c.own_goal ? 1 : 0;
      g_event_scene.scene_kind = static_cast<std::uint8_t>(c.kind);
      set_game_state(1, kSituationGoal);
      set_game_state(2, c.whistle ? 1 : 2);
      set_camera_view_distance(c.close_lens ? 4000.0f : 1500.0f);
      std::uint32_t seed = 1;
      for (;; ++seed) {
        set_match_random_state(seed);
        if ((match_random_below(fps / 2) == 0) == c.draw_zero) break;
      }
      set_match_random_state(seed);
      match_random_below(fps / 2);
      const std::uint32_t after_draw = match_random_state();
      set_match_random_state(seed);
      goal_zoom_check();
      EXPECT_EQ(match_random_state(), c.drawn ? after_draw : seed);
      EXPECT_EQ(g_goal_scene_players.zoomed_in, c.zoomed_after ? 1 : 0);
      if (c.ramp) {
        EXPECT_EQ(g_shot_director.zoom_mode, 1);
        EXPECT_FLOAT_EQ(g_shot_director.zoom_target, 2000.0f);
        // A whole-unit rate: at most one frame more than fps / 3.
        for (int i = 0; i < fps / 3; ++i) director_frame();
        EXPECT_NEAR(camera_view_distance(), 2000.0f, 2000.0f / (fps / 3));
        director_frame();
        EXPECT_FLOAT_EQ(camera_view_distance(), 2000.0f);
        EXPECT_EQ(g_shot_director.zoom_mode, 0);
      } else {
        EXPECT_EQ(g_shot_director.zoom_mode, c.following ? 2 : 0);
      }
    }
  }
}

TEST_F(CutSceneShots, SpotChoicesKeepTheirRules) {
  // Spot distances are kept to 700..15000.
  kvtest::place_player(5, 0.0f, 0.0f);
  for (const auto& [asked, kept] : {std::pair{500.0f, 700.0f}, std::pair{20000.0f, 15000.0f}, std::pair{2500.0f, 2500.0f}}) {
    start_spot_shot(5, 7, asked, 10);
    EXPECT_FLOAT_EQ(g_shot_director.distance, kept);
  }
  // A zoom ramp over 0 frames reaches its target in one frame.
  start_zoom_ramp(1000.0f, 0);
  director_frame();
  EXPECT_FLOAT_EQ(camera_view_distance(), 1000.0f);
  EXPECT_EQ(g_shot_director.zoom_mode, 0);
  // choose_spot never gives the current spot back.
  int order[kFixedSpotCount];
  spots_by_distance(5, order);
  g_shot_director.spot = static_cast<std::uint8_t>(order[0]);
  g_shot_director.subject = 23;
  const int first = choose_spot(5, order, 0);
  EXPECT_NE(first, order[0]);
  EXPECT_TRUE(spot_usable(5, first));
  EXPECT_FALSE(spot_usable(5, 0)) << "spots 0, 1, 22..25 never film a player";
  // Ordered by distance: ascending.
  for (int i = 1; i < kFixedSpotCount; ++i) EXPECT_LE(int(spot_distance(5, order[i - 1])), int(spot_distance(5, order[i])));
}

TEST_F(CutSceneShots, FoulSpotHelpersRefuseWhatTheyMust) {
  g_match_flow.restart_taker = 3;
  // spot_by_quadrant never gives the spot in use.
  kvtest::place_player(3, 4000.0f, 3000.0f, 0x1000);  // group 1: 7, 4 or 17
  for (int i = 0; i < 40; ++i) {
    g_match_camera.spot_index = 7;
    const int s = spot_by_quadrant();
    EXPECT_TRUE(s == 4 || s == 17 || s == 0) << s;
  }
  // spot_facing_player refuses spot 6 even when the offender faces it.
  const std::int16_t* six = fixed_camera_spot(6);
  ASSERT_NE(six, nullptr);
  MatchPlayer& a = kvtest::place_player(3, 1200.0f, 700.0f);
  a.facing = angle_to_point(a.x, a.z, six[0], six[2]);
  int order[kFixedSpotCount];
  spots_by_facing(3, 4096, order);
  ASSERT_EQ(order[0], 6) << "the spot he faces comes first";
  EXPECT_EQ(spot_facing_player(), 0);
  EXPECT_TRUE(spot_not_high(6));
  for (int s : {0, 3, 4, 10, 14}) EXPECT_FALSE(spot_not_high(s));
  EXPECT_FLOAT_EQ(pan_z_limit(3), 5632.0f);
  EXPECT_FLOAT_EQ(pan_z_limit(11), 16384.0f);
}

}  // namespace
