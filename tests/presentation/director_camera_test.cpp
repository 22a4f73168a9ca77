// Camera kind 22: the scene-script interpreter, the ranking, the shot
// permission and the director's shots of a period's end.
#include "presentation/director_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera_fixture.h"
#include "match/core/sim_rate.h"
#include "match/scenes/period_end.h"
#include "writers/scene_script_writer.h"

namespace {

class DirectorCamera : public cameratest::CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    reset_director_camera();
    install_demo_scripts();
  }
  void TearDown() override {
    reset_scene_scripts();
    CameraTest::TearDown();
  }
  static void install_demo_scripts() {
    SceneScriptSet set;
    const std::vector<std::uint8_t> file = writers::write_scene_script_set(writers::demo_scene_script_spec());
    const char* error = nullptr;
    ASSERT_TRUE(parse_scene_script_file(file.data(), file.size(), &set, &error)) << error;
    install_scene_scripts(set);
  }
};

TEST_F(DirectorCamera, RankingIsDescendingAndStable) {
  DirectorState& d = g_director;
  const int scores[kDirectorEntries] = {5, 30, 30, 2, 30, 0, 7, 7, 40, 1, 0, 0, 3, 30, 9, 9, 9, 0, 0, 0, 2, 2, 50, 0, 0, 1};
  std::copy(std::begin(scores), std::end(scores), d.score);
  rank_director_scores();
  for (int i = 1; i < kDirectorEntries; ++i) {
    const int a = d.ranking[i - 1], b = d.ranking[i];
    ASSERT_GE(d.score[a], d.score[b]) << i;
    if (d.score[a] == d.score[b]) {
      EXPECT_LT(a, b) << "equal scores keep their order";
    }
  }
  EXPECT_EQ(d.ranking[0], 22);
  EXPECT_EQ(d.ranking[1], 8);
}

TEST_F(DirectorCamera, ShotPermissionByPriorityAndTime) {
  DirectorState& d = g_director;
  d.scene_length = 100.0f;
  d.shot_min = 2.0f, d.shot_max = 4.0f, d.shot_priority = 500;
  struct Case {
    float time;
    std::uint32_t priority;
    bool allowed;
  };
  const Case cases[] = {
      {0.5f, 1000, true}, {0.5f, 999, false},  // before the minimum only 1000 cuts in
      {2.0f, 500, true},  {2.0f, 499, false},  // at the minimum the current priority
      {3.0f, 375, true},  {3.0f, 374, false},  // half way: 500 x (1 - 0.25)
      {4.5f, 0, true},                         // after the maximum anything
  };
  for (const Case& c : cases) {
    d.shot_time = c.time;
    d.request = ShotRequest{};
    d.request.priority = c.priority;
    EXPECT_EQ(shot_allowed(), c.allowed) << c.time << " " << c.priority;
  }
  // Never when the scene ends before 80 % of the shot's minimum.
  d.shot_time = 10.0f;
  d.scene_time = 98.0f;
  d.request.min_time = 3.0f;
  EXPECT_FALSE(shot_allowed());
}

// A script of the given nodes (node 0 the end node), as the reader makes it.
SceneScript script_of(const std::vector<std::vector<SceneScriptCommand>>& nodes) {
  SceneScript s;
  for (const auto& n : nodes) {
    s.nodes.push_back({static_cast<std::uint32_t>(s.commands.size()), static_cast<std::uint32_t>(n.size())});
    s.commands.insert(s.commands.end(), n.begin(), n.end());
  }
  return s;
}

TEST_F(DirectorCamera, ScriptsRunFromNodeOneAndStopAtTheFirstDoneCommand) {
  run_scene_script(nullptr);  // nothing happens
  // Node 1: the subject is set, then the node jumps to node 2, whose first
  // command ends the run: the command after the jump never runs.
  const SceneScript jump = script_of({{}, {{13, 7, 0}, {1, 2, 0}, {13, 9, 0}}, {{0, 0, 0}, {13, 11, 0}}});
  run_scene_script(&jump);
  EXPECT_EQ(g_director.request.subject, 7);
  // A failed test sends branch op 4 to its second node.
  const SceneScript branch =
      script_of({{}, {{43, 5, 0}, {4, 2, 3}}, {{13, 1, 0}, {0, 0, 0}}, {{13, 2, 0}, {0, 0, 0}}});
  g_director.scene_phase = 5;
  run_scene_script(&branch);
  EXPECT_EQ(g_director.request.subject, 1);
  g_director.scene_phase = 4;
  run_scene_script(&branch);
  EXPECT_EQ(g_director.request.subject, 2);
  // Nodes that go round in a ring stop after a bounded number of visits.
  const SceneScript ring = script_of({{}, {{1, 2, 0}}, {{1, 1, 0}}});
  run_scene_script(&ring);
}

// The script set comes from the data: without it no script runs and no
// shot is taken; the generated set's director takes its opening shot.
TEST_F(DirectorCamera, TheDirectorRunsTheScriptsOfTheLoadedSet) {
  kvtest::reset_match_world(777, 0);
  for (int id = 1; id <= 22; ++id)
    kvtest::place_player(static_cast<std::uint8_t>(id), -6000.0f + 500.0f * id, (id % 5) * 900.0f - 1800.0f);
  g_period_end.end_frames = 0;
  g_period_end.end_duration = 1200;
  reset_scene_scripts();
  EXPECT_EQ(scene_script(kDirectorScriptId), nullptr);
  set_camera_kind(22);
  update_scene_camera();
  EXPECT_EQ(g_director.shot_count, 0u) << "no set, no shot";
  install_demo_scripts();
  set_camera_kind(0);
  set_camera_kind(22);
  update_scene_camera();
  EXPECT_EQ(g_director.shot_count, 1u);
}

// The second situation script films caller player 1 with caller player 2
// as the heading subject.
TEST_F(DirectorCamera, TheSituationScriptsTakeTheCallersPlayers) {
  g_director.scene_length = 100.0f;
  g_director.shot_time = 50.0f;
  const std::uint8_t first = 7, second = 15;
  run_situation_script(&first, &second, 4);
  EXPECT_EQ(g_director.request.subject, 7);
  EXPECT_EQ(g_director.request.second_subject, 15);
  EXPECT_EQ(g_director.request.path, 4);
  run_situation_script(nullptr, nullptr, -1);
  EXPECT_EQ(g_director.request.subject, 7) << "a null player keeps the caller's byte";
  EXPECT_EQ(g_director.request.second_subject, -1);
}

// A period's end at both rates: the director takes its first shot at once,
// films a player from the top of the ranking and keeps him in the picture.
TEST_F(DirectorCamera, TheEndOfAPeriodIsFilmedPlayerByPlayer) {
  for (int fps_kind : {0, 1}) {
    cameratest::reset_cameras();
    kvtest::reset_match_world(777, fps_kind);
    reset_director_camera();
    const int fps = g_sim_rate.sim_fps;
    for (int id = 1; id <= 22; ++id)
      kvtest::place_player(static_cast<std::uint8_t>(id), -6000.0f + 500.0f * id, (id % 5) * 900.0f - 1800.0f);
    g_period_end.end_frames = 0;
    g_period_end.end_duration = static_cast<std::uint16_t>(20 * fps);
    g_period_end.end_side = 0;
    set_camera_kind(22);
    update_scene_camera();
    EXPECT_EQ(g_director.shot_count, 1u) << "the opening shot";
    const int subject = camera_subject0();
    ASSERT_GE(subject, 1);
    ASSERT_LE(subject, 11) << "side 0's scene films side 0";
    for (int i = 0; i < fps; ++i) update_scene_camera();
    const MatchPlayer& p = g_match_players.slots[camera_subject0()];
    float best = 1e9f;
    for (float h = 0.0f; h >= -350.0f; h -= 25.0f) {
      const cameratest::ScreenPoint s = cameratest::project(p.x, h, p.z);
      if (s.depth > 0.0f) best = std::min(best, std::max(std::fabs(s.x), std::fabs(s.y)));
    }
    EXPECT_LE(best, 1.0f);
    for (int i = 0; i < 10 * fps; ++i) update_scene_camera();
    EXPECT_GE(g_director.shot_count, 2u) << "later shots follow";
  }
}

}  // namespace
