// The programme camera file: our writer's file is taken with its three
// clips; a wrong count, a table or clip offset outside the bytes, or a clip
// that is not a camera clip is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/data/camera_anim.h"
#include "platform/byte_order.h"
#include "match/core/ball.h"
#include "match/harness/match_harness.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/programme_camera.h"
#include "match/core/match_player.h"
#include "presentation/replay_playback.h"
#include "presentation/replay/replay_buffer.h"
#include "core/memory_area.h"
#include "writers/programme_camera_writer.h"

namespace {

TEST(ProgrammeCameraFile, TheWrittenFileGivesThreeCameraClipsWhoseEyesTravel) {
  const std::vector<std::uint8_t> file = writers::write_programme_camera_file(writers::demo_programme_camera_spec());
  ProgrammeCameraClips clips;
  ASSERT_TRUE(parse_programme_camera_file(file.data(), file.size(), &clips));
  for (const AnimData& clip : clips.clips) {
    ASSERT_TRUE(clip);
    CameraAnim anim;
    camera_anim_init(&anim);
    camera_anim_set(&anim, clip, 0.0f);
    camera_anim_seek(&anim, 0.0f);
    camera_anim_update(&anim, 0);
    float first[3], last[3];
    camera_anim_eye(anim, first);
    camera_anim_seek(&anim, anim.duration);
    camera_anim_update(&anim, 0);
    camera_anim_eye(anim, last);
    // Each shot rises (height negative upward) and travels.
    EXPECT_LT(last[1], first[1]);
    EXPECT_GT(std::abs(last[0] - first[0]) + std::abs(last[2] - first[2]), 1000.0f);
  }
}

TEST(ProgrammeCameraFile, BlocksThatDoNotFitAreRefused) {
  const std::vector<std::uint8_t> good = writers::write_programme_camera_file(writers::demo_programme_camera_spec());
  struct Case {
    const char* what;
    std::uint32_t at;
    std::uint32_t value;
  };
  const std::uint32_t size = static_cast<std::uint32_t>(good.size());
  const std::uint32_t table = plat::load_u32_le(good.data() + 4);
  for (const Case c : {Case{"count two", 0, 2}, Case{"count four", 0, 4}, Case{"table past the end", 4, size - 4},
                       Case{"table inside the header", 4, 4}, Case{"clip past the end", table + 4, size},
                       Case{"clip inside the table", table, table}, Case{"clip not a clip", table + 8, table + 16}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bad = good;
    plat::store_u32_le(bad.data() + c.at, c.value);
    ProgrammeCameraClips clips;
    EXPECT_FALSE(parse_programme_camera_file(bad.data(), bad.size(), &clips));
  }
  ProgrammeCameraClips clips;
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{table + 11}, good.size() - 1}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(parse_programme_camera_file(good.data(), cut, &clips));
  }
}

// Each pass of a clip is filmed by the shots its category, the pass and the
// rotating choice counters give.
TEST(ProgrammeCameraShots, TheCategoryPassAndCountersChooseTheShot) {
  struct Case {
    const char* name;
    std::uint8_t category;
    int pass;
    int counter, counter_value;  // the choice counter the case sets
    std::uint32_t side;
    std::uint8_t shot, target_mode, target_player;
    float zoom;
    std::uint8_t switches;
  };
  const Case cases[] = {
      {"chance, pass 0, high far spot", 9, 0, 3, 1, 1, 7, 3, 12, 10.0f, 0},
      {"merged, pass 0, low near spot", 11, 0, 3, 2, 0, 10, 1, 1, 15.0f, 0},
      {"chance, pass 0, main stand", 10, 0, 3, 0, 1, 0, 0, 0, 4.0f, 0},
      {"extended set piece, pass 0", 12, 0, 2, 1, 0, 11, 3, 1, 8.0f, 0},
      {"chance, pass 1, pair of counter 1", 10, 1, 1, 6, 1, 12, 1, 0, 15.0f, 0},
      {"strong shot, pass 1", 21, 1, 0, 0, 0, 1, 1, 0, 10.0f, 2},
      {"merged, pass 2", 11, 2, 0, 0, 0, 23, 1, 0, 4.0f, 0},
      {"extended, pass 2, counter 8 = 1", 13, 2, 8, 1, 0, 22, 4, 0, 4.0f, 0},
      {"run-up, pass 2, late", 20, 2, 6, 1, 0, 26, 5, 0, 4.0f, 0},
      {"run-up, pass 2, early", 19, 2, 6, 0, 0, 25, 4, 0, 4.0f, 0},
      {"plain, pass 2, counter 5 = 2", 8, 2, 5, 2, 0, 20, 4, 0, 4.0f, 1},
  };
  kvtest::reset_match_world(11, 0);
  for (const Case& c : cases) {
    reset_programme_camera();
    g_programme_camera.counters[c.counter] = static_cast<std::uint32_t>(c.counter_value);
    HighlightWindow w;
    w.ball_side = c.side;
    w.key_frame = 50;
    HighlightRow row;
    row.category = c.category;
    row.player = 7;
    row.kind = kCaptureShot;
    setup_highlight_shots(w, row, c.pass);
    const ProgrammeCamera& cam = g_programme_camera;
    EXPECT_EQ(cam.shot, c.shot) << c.name;
    EXPECT_EQ(cam.target_mode, c.target_mode) << c.name;
    if (c.target_player) {
      EXPECT_EQ(cam.target_player, c.target_player) << c.name;
    }
    EXPECT_EQ(cam.zoom, c.zoom) << c.name;
    EXPECT_EQ(cam.switch_count, c.switches) << c.name;
  }
  // The plain clip's third pass turns to the goal-line shot ten frames
  // before its key moment and plays faster from the key moment on.
  EXPECT_EQ(g_programme_camera.switches[0].frame, 40);
  EXPECT_EQ(g_programme_camera.switches[0].shot, 23);
  EXPECT_EQ(g_programme_camera.threshold_frame, 50);
  // A chance's first pass aims at the goal; the counter moved on.
  reset_programme_camera();
  g_programme_camera.counters[1] = 11;
  HighlightWindow w;
  HighlightRow row;
  row.category = 9;
  setup_highlight_shots(w, row, 1);
  EXPECT_EQ(g_programme_camera.aim_at_goal, 1);
  EXPECT_EQ(g_programme_camera.counters[1], 0u);
  // A run-up's first pass follows its subject from the side the ball is on.
  reset_programme_camera();
  g_ball.m.x = -3000.0f;
  g_ball.m.z = 2000.0f;
  w.subject = 9;
  row.category = 19;
  setup_highlight_shots(w, row, 0);
  EXPECT_EQ(g_programme_camera.shot, 15);
  EXPECT_EQ(g_programme_camera.target_player, 9);
  EXPECT_EQ(g_programme_camera.switches[0].frame, 35);
  kvtest::reset_match_world();
}

// Moving shot 26 slows the programme to a step of one for the ball struck at
// goal four frames ahead and picks up again at that frame; moving shot 21
// circles the clip's player on the line from the goal through him.
TEST(ProgrammeCameraShots, MovingShotsSlowForTheStrikeAndCircleThePlayer) {
  init_memory_areas();
  kvtest::reset_match_world(11, 0);
  reset_replay_recorder();
  clear_replay_buffer();
  for (int n = 0; n < 100; ++n) {
    g_ball.state = n >= 40 && n < 60 ? 4 : 1;
    g_ball.m.x = 5000.0f;
    record_replay_frame();
  }
  convert_replay_positions(0);
  set_replay_range(0, 99);
  seek_replay_frame(0);
  reset_programme_camera();
  ProgrammeCamera& c = g_programme_camera;
  c.shot = 26;
  c.side = 1;
  g_highlight_programme.playback_step = 2;
  c.playback_step = 2;
  int slow_from = -1, slow_to = -1;
  for (int n = 0; n < 400 && replay_current_frame() < 99; ++n) {
    highlight_camera_step();
    const int p = replay_current_frame();
    if (g_highlight_programme.playback_step == 1 && slow_from < 0) slow_from = p;
    if (g_highlight_programme.playback_step == 1) slow_to = p;
    play_replay_frame(g_highlight_programme.playback_step, 0, 1);
  }
  EXPECT_EQ(slow_from, 36) << "four frames before the strike";
  EXPECT_EQ(slow_to, 39) << "back to step 2 at the strike";

  // Shot 21 on player 7 at (9000, 3000), side 1: the eye 3000 beyond him on
  // the line from the goal's centre at x 13465.
  reset_programme_camera();
  MatchPlayer& p = g_match_players.slots[7];
  p.x = 9000.0f, p.z = 3000.0f;
  c.shot = 21;
  c.side = 1;
  c.target_player = 7;
  c.target_mode = 2;
  seek_replay_frame(0);
  highlight_camera_step();
  const float ux = 9000.0f - 13465.0f, uz = 3000.0f, len = std::hypot(ux, uz);
  EXPECT_NEAR(c.eye[0], 9000.0f + 3000.0f * ux / len, 1.0f);
  EXPECT_NEAR(c.eye[2], 3000.0f + 3000.0f * uz / len, 1.0f);
  EXPECT_EQ(c.eye[1], -500.0f);
  kvtest::reset_match_world();
}

// Animated shot 17 plays its camera animation as the target nears the goal
// point: its start while the ball is far, its end once the ball is there.
TEST(ProgrammeCameraShots, ShotSeventeenRunsAsTheBallNearsTheGoal) {
  init_memory_areas();
  kvtest::reset_match_world(11, 0);
  reset_programme_camera();
  static const std::vector<std::uint8_t> file =
      writers::write_programme_camera_file(writers::demo_programme_camera_spec());
  ProgrammeCamera& c = g_programme_camera;
  ASSERT_TRUE(parse_programme_camera_file(file.data(), file.size(), &c.clips));
  CameraAnim anim;
  camera_anim_init(&anim);
  camera_anim_set(&anim, c.clips.clips[0], 0.0f);
  float first[3], last[3];
  camera_anim_seek(&anim, 0.0f);
  camera_anim_update(&anim, 0);
  camera_anim_eye(anim, first);
  camera_anim_seek(&anim, anim.duration);
  camera_anim_update(&anim, 0);
  camera_anim_eye(anim, last);
  c.shot = 17;
  c.side = 0;
  c.target_mode = 4;
  c.goal_point[0] = 13465.0f, c.goal_point[1] = -250.0f, c.goal_point[2] = 0.0f;
  g_ball.m.x = 0.0f, g_ball.m.y = 0.0f, g_ball.m.z = 5000.0f;
  for (int n = 0; n < 200; ++n) highlight_camera_step();
  EXPECT_NEAR(c.eye[0], first[0], 5.0f) << "far from the goal: the animation's start";
  EXPECT_NEAR(c.eye[2], first[2], 5.0f);
  g_ball.m.x = 13465.0f, g_ball.m.z = 0.0f;
  for (int n = 0; n < 200; ++n) highlight_camera_step();
  EXPECT_NEAR(c.eye[0], last[0], 5.0f) << "at the goal point: its end";
  EXPECT_NEAR(c.eye[2], last[2], 5.0f);
  reset_programme_camera();
  kvtest::reset_match_world();
}

}  // namespace
