// Camera kinds, fog presets, the scene camera dispatcher and the restart
// shots that hand over to another kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_fixture.h"
#include "core/memory_area.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "modes/game_data.h"
#include "presentation/match_interface_setup.h"
#include "presentation/replay/replay_situation.h"

namespace {

using cameratest::CameraTest;

// Kinds passed to note_change, in order. The list outlives a test, so a test clears it before use.
std::vector<int> g_changes;
void note_change(int kind) {
  g_changes.push_back(kind);
  // Passing the kind on makes the change really happen; a callback that just took notes would
  // leave the current kind as it was.
  change_camera_kind(kind);
}

// set_camera_kind calls the callback when the kind differs from the current one, enter_camera_kind
// even when it is the same. The change itself is the callback's work, so without one the kind
// stays at 3.
TEST_F(CameraTest, KindSwitchesGoThroughTheCallback) {
  g_changes.clear();
  set_camera_kind_callback(note_change);
  set_camera_kind(3);
  set_camera_kind(3);
  EXPECT_EQ(g_changes, std::vector<int>{3}) << "the current kind calls nothing";
  g_match_camera.shake_amplitude = 100.0f;
  enter_camera_kind(3);
  EXPECT_EQ(g_changes, (std::vector<int>{3, 3})) << "enter runs the change again";
  set_camera_kind(16);
  // A marker value: it can read 0 afterwards only if leaving kind 16 has reset the match camera.
  g_match_camera.shake_amplitude = 100.0f;
  set_camera_kind(3);
  EXPECT_EQ(g_match_camera.shake_amplitude, 0.0f) << "leaving 16 resets the match camera";

  set_camera_kind_callback(nullptr);
  set_camera_kind(5);
  enter_camera_kind(5);
  EXPECT_EQ(get_camera_kind(), 3) << "no callback: kind changes are dropped";
  // This clears the kind without a callback, and also puts low_view back to 1 and the projection
  // distance to 1430.
  reset_camera_kind();
  EXPECT_EQ(get_camera_kind(), 0) << "the reset still clears the byte";
  EXPECT_EQ(g_scene_camera.low_view, 1);
  EXPECT_FLOAT_EQ(get_projection_distance(), 1430.0f);
}

// Bytes 5, 6 and 7 of the view options hold the view type, the height and the controller to
// follow; load_pause_resources copies them into the scene camera. A height of 9 is still taken as
// it is, while 10 gives the default 0.
TEST_F(CameraTest, TheMatchTakesTheUserCameraChoiceFromTheViewOptions) {
  struct Case {
    std::uint8_t kind, zoom, target;
    int view_type, view_height, follow;
  };
  // The boot defaults, a chosen high view following controller 3, and
  // stored bytes out of range, which take the defaults.
  const Case cases[] = {{2, 0, 8, 2, 0, 8}, {4, 9, 3, 4, 9, 3}, {13, 10, 9, 2, 0, 8}, {255, 255, 255, 2, 0, 8}};
  // The memory areas must exist before the image is allocated in one, and the image must be laid
  // out before view_options() is written through.
  init_memory_areas();
  void* image = heap_calloc_in(2, 1, kGameDataImageSize);
  ASSERT_NE(layout_game_data_image(image), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Clears the choice of the case before, so that a case can't pass on values left over from it.
    reset_scene_camera_state();
    reset_match_interface_setup();
    view_options()[5] = c.kind, view_options()[6] = c.zoom, view_options()[7] = c.target;
    load_pause_resources();
    EXPECT_EQ(g_scene_camera.view_type, c.view_type);
    EXPECT_EQ(g_scene_camera.view_height, c.view_height);
    EXPECT_EQ(g_scene_camera.follow_controller, c.follow);
  }
  reset_match_interface_setup();
  // The game data is reset before the image it was laid out in is freed.
  reset_game_data();
  heap_free(image);
}

TEST_F(CameraTest, FogPresetsFollowTheKindAndView) {
  set_camera_kind(5);
  // A marker density: it must still be there after the preset is asked for in kind 5.
  set_fog_density(7.0f);
  set_clear_color(1, 2, 3, 4);
  g_scene_camera.low_view = 1;
  apply_camera_fog_preset(3);
  EXPECT_FLOAT_EQ(g_screen.fog_density, 7.0f) << "kind 5 is not a broadcast kind";
  EXPECT_EQ(g_scene_camera.low_view, 1);

  set_camera_kind(3);
  struct Case {
    int view;
    float factor;
  };
  for (const Case c : {Case{4, 1.0f}, Case{0, 0.2f}, Case{13, 1.0f}, Case{20, 1.0f}, Case{6, 0.7f}}) {
    g_scene_camera.view_type = static_cast<std::uint8_t>(c.view);
    // Set again for each view, so that the 0 found below comes from this call of the preset.
    g_scene_camera.low_view = 1;
    apply_camera_fog_preset(3);
    // The scaled density is cut to a whole number: a density of 12 in view 0 would give 12 x 0.2 =
    // 2.4 and be stored as 2.
    const int want = static_cast<int>(g_stadium_fog.entry[0].density * c.factor);
    EXPECT_FLOAT_EQ(g_screen.fog_density, static_cast<float>(want)) << "view " << c.view;
    EXPECT_EQ(g_scene_camera.low_view, 0);
    EXPECT_TRUE(g_pass_words.fog);
  }
  apply_camera_fog_preset(0);
  EXPECT_FALSE(g_pass_words.fog);
}

// The distance in force when kind 20 begins is kept and comes back on leaving it; the 900 set in
// between is lost.
TEST_F(CameraTest, LeavingTheDirectorKindsRestoresTheProjection) {
  set_projection_distance(2222.0f);
  set_camera_kind(20);
  set_projection_distance(900.0f);
  set_camera_kind(3);
  EXPECT_FLOAT_EQ(get_projection_distance(), 2222.0f);
}

TEST_F(CameraTest, IdleKindsLeaveTheCameraWhereItIs) {
  for (int kind : {11, 25, 26, 27, 31, 32, 33}) {
    set_camera_kind(kind);
    set_camera_eye(123.0f, -456.0f, 789.0f);
    set_camera_target(1.0f, 2.0f, 3.0f);
    // The ball is put far from the camera, so a kind that followed it would move the eye or the
    // target within the three frames.
    kvtest::place_ball(5000.0f, 0.0f, 2000.0f);
    for (int i = 0; i < 3; ++i) update_scene_camera();
    EXPECT_FLOAT_EQ(get_camera_eye_x(), 123.0f) << "kind " << kind;
    EXPECT_FLOAT_EQ(get_camera_target_z(), 3.0f) << "kind " << kind;
  }
}

// The snapshot playback's kind 13 films as the replays' kind 12 does, from
// the framing the kind before left, and neither counts as a low view.
TEST_F(CameraTest, SnapshotKindFilmsAsTheReplayCloseUp) {
  float eye[2][3] = {};
  for (int k = 0; k < 2; ++k) {
    // The passes film kind 12 and then kind 13 from the same framing, eye and ball, so that a
    // difference between the two eyes can come only from the kind.
    const int kind = 12 + k;
    set_camera_kind(kind);
    g_replay_camera = ReplayCamera{};
    g_replay_camera.framing = 7;  // the high view behind the subject
    g_scene_camera.low_view = 1;
    set_camera_eye(123.0f, -456.0f, 789.0f);
    kvtest::place_ball(5000.0f, -100.0f, 2000.0f);
    update_scene_camera();
    eye[k][0] = get_camera_eye_x(), eye[k][1] = get_camera_eye_y(), eye[k][2] = get_camera_eye_z();
    EXPECT_EQ(g_scene_camera.low_view, 0) << "kind " << kind;
    // One update moves the framing on from 7 to 8.
    EXPECT_EQ(g_replay_camera.framing, 8) << "kind " << kind;
  }
  EXPECT_FLOAT_EQ(eye[1][0], 5000.0f);
  // The eye has left 123, 789 for a place in line with the ball in x and 5632 behind it in z: 2000
  // - 5632 = -3632.
  EXPECT_FLOAT_EQ(eye[1][2], 2000.0f - 5632.0f);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(eye[0][i], eye[1][i]);
}

TEST_F(CameraTest, KindFourIsTheViewCameraUntilTheMatchCameraHasFlags) {
  kvtest::place_ball(3000.0f, 0.0f, 0.0f);
  set_camera_kind(4);
  // The view camera eases toward its target, so it gets 200 frames to settle near the ball's x
  // plus the lead.
  for (int i = 0; i < 200; ++i) update_scene_camera();
  EXPECT_NEAR(get_camera_target_x(), 3000.0f + view_lead(0), 100.0f);
  set_camera_mode(kSubjectBall);
  start_fixed_camera(0);
  // With a response of 0 a single update is enough to bring the eye to the fixed spot.
  set_camera_response(0.0f);
  update_scene_camera();
  EXPECT_NEAR(get_camera_eye_z(), 16640.0f, 1.0f) << "the fixed spot places the eye";
}

// A taker whose control kind is 1 hands the close-up over to the
// ball-following restart camera, which moves the camera in the same frame.
TEST_F(CameraTest, TakerCloseUpHandsOverToKindSixInTheSameFrame) {
  g_match_flow.restart_taker = 4;
  MatchPlayer& taker = kvtest::place_player(4, -2000.0f, 8000.0f, 0x4000);
  taker.control_kind = 0;
  kvtest::place_ball(-2000.0f, 0.0f, 8700.0f);
  set_camera_kind(5);
  update_scene_camera();
  EXPECT_EQ(get_camera_kind(), 5);
  EXPECT_FLOAT_EQ(get_camera_target_y(), -512.0f) << "the close-up looks at the taker";
  EXPECT_EQ(g_scene_camera.scene_state, 1);

  taker.control_kind = 1;
  // Taken while the close-up still holds the target at -512. A hand-over that just switched the
  // kind and waited for the next frame would leave this y unchanged.
  const plat::D3DXVECTOR4 before = get_camera_target();
  update_scene_camera();
  EXPECT_EQ(get_camera_kind(), 6);
  const plat::D3DXVECTOR4 after = get_camera_target();
  EXPECT_NE(after.y, before.y) << "kind 6 moved the camera in the same frame";
}

TEST_F(CameraTest, RestartBehindTheBallHandsOverToTheRestartFraming) {
  g_match_flow.restart_taker = 4;
  MatchPlayer& taker = kvtest::place_player(4, -1000.0f, 0.0f, 0x4000);
  taker.control_kind = 1;
  taker.wanted_angle = 0;
  kvtest::place_ball(-1000.0f, 0.0f, 0.0f);
  set_game_state(1, kSituationFreeKick);
  set_camera_kind(7);
  // Starts the shot in state 1 and not at its first step. It is written after set_camera_kind so
  // that the change of kind can't overwrite it.
  g_scene_camera.scene_state = 1;
  update_scene_camera();
  EXPECT_EQ(get_camera_kind(), 10) << "a free kick at step 0 with a non-pad taker";
  EXPECT_EQ(view_framing(), kFramingRestart);

  // The opposite case: with control kind 0 at a throw-in, kind 7 keeps the camera and places it
  // itself. Heights are negative upward, so the eye is at 1024 and looks down to 320.
  taker.control_kind = 0;
  set_game_state(1, kSituationThrowIn);
  set_camera_kind(7);
  g_scene_camera.scene_state = 1;
  update_scene_camera();
  EXPECT_EQ(get_camera_kind(), 7);
  EXPECT_FLOAT_EQ(get_camera_eye_y(), -1024.0f);
  EXPECT_FLOAT_EQ(get_camera_target_y(), -320.0f);
}

TEST_F(CameraTest, CornerViewEasesInOverTheRateFrames) {
  g_match_flow.restart_taker = 4;
  kvtest::place_player(4, 13000.0f, 8600.0f).control_kind = 0;
  kvtest::place_ball(0.0f, 0.0f, 8000.0f);  // x = 0 takes the positive side
  set_camera_kind(9);
  update_scene_camera();
  EXPECT_GT(get_camera_eye_x(), 0.0f);
  // The update above was the first, so the loop starts at 1 and ends after 90 in all. The next one
  // must change neither the counter nor the eye.
  for (int i = 1; i < 90; ++i) update_scene_camera();
  EXPECT_EQ(g_scene_camera.corner_frames, 90);
  const plat::D3DXVECTOR4 eased = get_camera_eye();
  update_scene_camera();
  EXPECT_EQ(g_scene_camera.corner_frames, 90) << "the ease has ended";
  EXPECT_FLOAT_EQ(get_camera_eye_y(), eased.y);
  EXPECT_FLOAT_EQ(get_camera_eye_y(), -360.0f);
}

TEST_F(CameraTest, ShowListKindReportsItsPathSet) {
  set_camera_kind(24);
  // Choosing the kind leaves the result at 0; it takes an update to find that there is nothing to
  // play and report 1.
  EXPECT_EQ(g_scene_camera.path_result, 0);
  update_scene_camera();
  EXPECT_EQ(g_scene_camera.path_result, 1) << "no show list to play: played through";
}

TEST_F(CameraTest, StoppageKindsRunTheMatchCamera) {
  // Kind 29 sets up its shot in the first frame and runs the match camera
  // from the next one on.
  g_match_players.state.returning_player = 6;
  kvtest::place_player(6, 4000.0f, 8800.0f);
  set_camera_kind(29);
  update_scene_camera();
  EXPECT_EQ(g_scene_camera.step, 1);
  const bool key_path = g_match_camera.path.state == 2;
  const bool spot = (camera_flags() & kCamFixedSpot) != 0;
  // The set-up may pick a key path or a fixed spot, so either is accepted here. After 30 more
  // frames the path flag must be set in both cases.
  EXPECT_TRUE(key_path || spot);
  for (int i = 0; i < 30; ++i) update_scene_camera();
  EXPECT_TRUE(camera_flags() & kCamPathRan);
}

TEST_F(CameraTest, HighBehindTheBallAndTheLowViewCheck) {
  kvtest::place_ball(1234.7f, 0.0f, -555.5f);
  set_camera_kind(23);
  update_scene_camera();
  // The ball's 1234.7 is cut to 1234. The eye then stands 10240 from the ball in z, near -555 +
  // 10240 = 9685, with one unit allowed for the rounding.
  EXPECT_FLOAT_EQ(get_camera_target_x(), 1234.0f) << "whole units";
  EXPECT_FLOAT_EQ(get_camera_eye_y(), -6144.0f);
  EXPECT_NEAR(get_camera_eye_z(), -555.0f + 10240.0f, 1.0f);

  g_scene_camera.view_type = 3;
  set_camera_eye(0.0f, -10000.0f, 9000.0f);
  set_projection_distance(1430.0f);
  // The two calls see the same view, eye and projection, so the kind passed in is what turns
  // low_view on for 3 and off for 1.
  low_view_check(3);
  EXPECT_EQ(g_scene_camera.low_view, 1);
  low_view_check(1);
  EXPECT_EQ(g_scene_camera.low_view, 0);
}

}  // namespace
