// The match view camera: every view follows a scripted ball, leads toward
// the goal being attacked, snaps after set_scene_camera and falls back from
// the player view when it cannot follow one player.
#include <gtest/gtest.h>

#include <cmath>

#include "camera_fixture.h"
#include "core/memory_area.h"
#include "frontend/controller_config.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"

namespace {

using cameratest::CameraTest;
using cameratest::project;

// Drives one controller row for the player view.
void drive_one_player(std::uint8_t id) {
  g_controller_slots = ControllerSlotTable{};
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].driven_player_id = id;
}

class ViewCameraTest : public CameraTest {};

// A ball rolled along the pitch at 40 units a frame, from one penalty area
// to the other, stays on the screen of every view; the camera's target
// moves with it.
TEST_F(ViewCameraTest, EveryViewFollowsAScriptedBall) {
  for (int view = 0; view < kViewTypes; ++view) {
    cameratest::reset_cameras();
    g_scene_camera.view_type = static_cast<std::uint8_t>(view);
    if (view == 12) drive_one_player(7);
    MatchPlayer& carrier = kvtest::place_player(7, -7000.0f, 1500.0f, 0x4000);
    kvtest::place_ball(-6900.0f, 0.0f, 1500.0f);
    set_camera_kind(3);
    set_scene_camera();
    const float start_target = get_camera_target_x();
    float worst = 0.0f;
    for (int frame = 0; frame < 350; ++frame) {
      const float x = -6900.0f + 40.0f * frame;
      const float z = 1500.0f + 6.0f * frame;
      kvtest::place_ball(x, 0.0f, z);
      carrier.x = x - 100.0f;
      carrier.z = z;
      update_scene_camera();
      if (frame < 30) continue;
      const auto s = project(x, -50.0f, z);
      ASSERT_GT(s.depth, 0.0f) << "view " << view << " frame " << frame;
      worst = std::max({worst, std::fabs(s.x), std::fabs(s.y)});
    }
    EXPECT_LT(worst, 1.0f) << "the ball left the picture in view " << view;
    EXPECT_GT(get_camera_target_x() - start_target, 6000.0f) << "view " << view;
    EXPECT_EQ(g_scene_camera.view_type, view) << "the view kept its type";
  }
}

TEST_F(ViewCameraTest, LeadSlidesTwentyFourUnitsAFrame) {
  g_scene_camera.view_type = 2;  // lead 656
  kvtest::place_ball(0.0f, 0.0f, 0.0f);
  g_scene_camera.lead_offset = -656;
  set_camera_kind(3);
  int frames = 0;
  while (g_scene_camera.lead_offset != 656 && frames < 100) {
    update_scene_camera();
    ++frames;
  }
  EXPECT_EQ(frames, 55) << "-656 to +656 at 24 a frame";
}

TEST_F(ViewCameraTest, SceneCameraSnapsOnceThenSmooths) {
  g_scene_camera.view_type = 1;
  kvtest::place_ball(0.0f, 0.0f, 0.0f);
  set_camera_kind(3);
  for (int i = 0; i < 100; ++i) update_scene_camera();
  kvtest::place_ball(5000.0f, 0.0f, 0.0f);
  set_scene_camera();
  EXPECT_FLOAT_EQ(get_camera_target_x(), 5000.0f + view_lead(1)) << "snapped";
  kvtest::place_ball(8000.0f, 0.0f, 0.0f);
  update_scene_camera();
  EXPECT_LT(get_camera_target_x(), 6000.0f) << "the next step blends again";
}

TEST_F(ViewCameraTest, SideViewFollowsTheOwnerCloseToTheBall) {
  g_scene_camera.view_type = 0;
  MatchPlayer& owner = kvtest::place_player(9, 2000.0f, 0.0f);
  g_ball_play.ball_owner = 9;
  set_camera_kind(3);
  struct Case {
    float ball_x, want_x;
  };
  // Within 512 the owner's point; beyond 1280 the ball's.
  for (const Case c : {Case{2300.0f, 2000.0f}, Case{4000.0f, 4000.0f}}) {
    kvtest::place_ball(c.ball_x, 0.0f, 0.0f);
    owner.vx = owner.vz = 0.0f;
    g_scene_camera.lead_offset = 0;
    g_view_camera.pause_flag = true;  // keeps the lead still
    set_scene_camera();
    g_scene_camera.lead_offset = 0;
    g_view_camera.snap = true;
    update_scene_camera();
    EXPECT_NEAR(get_camera_target_x(), c.want_x, 1.0f) << c.ball_x;
  }
}

TEST_F(ViewCameraTest, PlayerViewFallsBackWithoutASingleController) {
  g_controller_slots = ControllerSlotTable{};
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].driven_player_id = 3;
  g_controller_slots.rows[1].controller_index = 1;
  g_controller_slots.rows[1].driven_player_id = 15;
  g_scene_camera.view_type = 12;
  kvtest::place_ball(0.0f, 0.0f, 0.0f);
  set_camera_kind(3);
  update_scene_camera();
  EXPECT_EQ(g_scene_camera.view_type, 2);
  EXPECT_FLOAT_EQ(get_projection_distance(), 1430.0f) << "view 2 ran in the same frame";
}

// The user's view options hold the fallbacks: the player view that cannot
// follow one player leaves camera byte 2, a follow of a controller that
// drives nobody leaves third camera value 8.
TEST_F(ViewCameraTest, FallbacksAreRecordedInTheViewOptions) {
  init_memory_areas();
  void* image = heap_calloc_in(2, 1, kGameDataImageSize);
  ASSERT_NE(layout_game_data_image(image), nullptr);
  std::uint8_t* view = view_options();
  view[viewopt::kCameraKind] = 12;
  view[viewopt::kCameraFollow] = 3;
  g_controller_slots = ControllerSlotTable{};  // no row drives anybody
  kvtest::place_ball(0.0f, 0.0f, 0.0f);
  g_scene_camera.view_type = 12;
  set_camera_kind(3);
  update_scene_camera();
  EXPECT_EQ(g_scene_camera.view_type, 2);
  EXPECT_EQ(view[viewopt::kCameraKind], 2);

  g_scene_camera.follow_controller = 3;
  update_scene_camera();
  EXPECT_EQ(g_scene_camera.follow_controller, 8);
  EXPECT_EQ(view[viewopt::kCameraFollow], 8);
  reset_game_data();
  heap_free(image);
}

// Off the ball the player view looks from behind him toward the ball, in
// the pitch's angles (0 = +x, 0x4000 = -z), whichever way the ball lies.
TEST_F(ViewCameraTest, PlayerViewLooksFromThePlayerTowardTheBall) {
  struct Case {
    float ball_dx, ball_dz;
  };
  for (const Case c : {Case{2000.0f, 0.0f}, Case{0.0f, -2000.0f}, Case{-1500.0f, 1500.0f}}) {
    SCOPED_TRACE(c.ball_dx);
    SCOPED_TRACE(c.ball_dz);
    cameratest::reset_cameras();
    drive_one_player(7);
    g_scene_camera.view_type = 12;
    kvtest::place_player(7, 1000.0f, 500.0f, 0x8000);  // facing away from the ball
    kvtest::place_ball(1000.0f + c.ball_dx, 0.0f, 500.0f + c.ball_dz);
    g_ball_play.ball_owner = kNoPlayer;
    set_camera_kind(3);
    set_scene_camera();
    const float d = std::sqrt(c.ball_dx * c.ball_dx + c.ball_dz * c.ball_dz);
    EXPECT_NEAR(get_camera_target_x(), 1000.0f + 2304.0f * c.ball_dx / d, 2.0f);
    EXPECT_NEAR(get_camera_target().z, 500.0f + 2304.0f * c.ball_dz / d, 2.0f);
    EXPECT_NEAR(get_camera_target().y, -5.0f, 0.01f);
    EXPECT_NEAR(get_camera_eye_x(), 1000.0f - 2384.0f * c.ball_dx / d, 2.0f);
    EXPECT_NEAR(get_camera_eye().z, 500.0f - 2384.0f * c.ball_dz / d, 2.0f);
  }
}

// A player off the pitch for treatment (blocked) is shown from the side:
// looking in across the touch line he stands beyond.
TEST_F(ViewCameraTest, PlayerViewShowsABlockedPlayerFromTheSide) {
  struct Case {
    float z;
    float look;  // +1 toward +z, -1 toward -z
  };
  for (const Case c : {Case{9000.0f, -1.0f}, Case{-9000.0f, 1.0f}, Case{0.0f, 1.0f}}) {
    SCOPED_TRACE(c.z);
    cameratest::reset_cameras();
    drive_one_player(7);
    g_scene_camera.view_type = 12;
    MatchPlayer& p = kvtest::place_player(7, 2000.0f, c.z);
    g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize].blocked = 1;
    kvtest::place_ball(0.0f, 0.0f, 0.0f);
    set_camera_kind(3);
    set_scene_camera();
    EXPECT_NEAR(get_camera_target_x(), 2000.0f, 1.0f);
    EXPECT_NEAR(get_camera_target().z, c.z + 2048.0f * c.look, 1.0f);
    EXPECT_NEAR(get_camera_target().y, -61.57f, 0.01f);
    EXPECT_NEAR(get_camera_eye().z, c.z - 1104.0f * c.look, 1.0f);
    EXPECT_NEAR(get_camera_eye().y, -806.57f, 0.01f);
  }
}

// The stadium view lets a ball kicked more than 640 from its owner go:
// the owner is cleared.
TEST_F(ViewCameraTest, StadiumViewReleasesABallKickedAwayFromItsOwner) {
  struct Case {
    float ball_x;
    std::uint8_t state;
    bool released;
  };
  for (const Case c : {Case{1000.0f, 5, true}, Case{500.0f, 5, false}, Case{1000.0f, 1, false}}) {
    SCOPED_TRACE(c.ball_x);
    SCOPED_TRACE(int(c.state));
    cameratest::reset_cameras();
    g_scene_camera.view_type = 6;
    kvtest::place_player(9, 0.0f, 0.0f);
    kvtest::place_ball(c.ball_x, 0.0f, 0.0f);
    g_ball.state = c.state;
    g_ball_play.ball_owner = 9;
    set_camera_kind(3);
    set_scene_camera();
    EXPECT_EQ(g_ball_play.ball_owner, c.released ? kNoPlayer : 9);
    if (c.released) {
      EXPECT_NEAR(g_scene_camera.smoothing_weight, 59.0f, 0.01f);
    }
  }
}

TEST_F(ViewCameraTest, OpeningZoomEndsAtTheGoalDistance) {
  g_scene_camera.view_type = 0;
  kvtest::place_ball(0.0f, 0.0f, 0.0f);
  set_camera_kind(1);
  update_scene_camera();
  EXPECT_FLOAT_EQ(get_projection_distance(), 8800.0f);
  int frames = 1;
  while (g_scene_camera.step != 255 && frames < 1000) {
    update_scene_camera();
    ++frames;
  }
  EXPECT_EQ(g_scene_camera.step, 255);
  EXPECT_EQ(g_scene_camera.scene_state, 1);
  EXPECT_FLOAT_EQ(get_projection_distance(), 1430.0f);
  EXPECT_LE(frames, 1 + 10 + 181);
}

TEST_F(ViewCameraTest, StadiumViewSevenMovesToTheCornerSpot) {
  g_scene_camera.view_type = 7;
  g_ball_play.ball_owner = 9;
  kvtest::place_player(9, 10000.0f, 6000.0f);
  kvtest::place_ball(10000.0f, 0.0f, 6000.0f);
  g_ball.state_timer = 200;
  set_camera_kind(3);
  update_scene_camera();
  EXPECT_EQ(stadium_view_state(), 1);
  EXPECT_EQ(stadium_view_spot(), 7);
  EXPECT_FLOAT_EQ(get_camera_eye_x(), fixed_camera_spot(7)[0]);
}

}  // namespace
