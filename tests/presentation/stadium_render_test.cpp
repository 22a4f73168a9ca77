// The generated stadium drawn through the stadium's three drawing passes
// from the kick-off view of the match camera, headless: the picture must be
// a football ground (a green pitch with white lines, stands with their
// crowd around it, boards, sky), with and without the floodlit night.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "camera_fixture.h"
#include "core/memory_area.h"
#include "graphics/data/image_buffer.h"
#include "graphics/data/view_params.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/dynamic_rings.h"
#include "graphics/renderer/renderer_test_device.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/pitch.h"
#include "presentation/effects/show_list.h"
#include "presentation/goal_nets.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_light.h"
#include "presentation/stadium_slots.h"
#include "presentation/stadium_textures.h"
#include "presentation/stadium_walls.h"
#include "stadium_fixture.h"
#include "writers/demo_effects.h"
#include "writers/demo_stadium.h"

namespace {

constexpr int kStadiumView = 6;
constexpr int kGoalSlot = 23;

enum Kind { kOther, kGrass, kLine, kSky, kStand, kBright, kKinds };

Kind classify(std::uint32_t p) {
  const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
  if (r > 225 && g > 225 && b > 225) return kLine;
  if (g > 100 && g > r + 35 && g > b + 35) return kGrass;
  if (b > 150 && b > r + 30 && g > r) return kSky;
  if (std::abs(r - g) < 20 && std::abs(g - b) < 30 && r > 50 && r < 160) return kStand;
  return r > 150 || g > 150 || b > 150 ? kBright : kOther;
}

struct Census {
  int count[kKinds] = {};
  int top_rows[kKinds] = {};  // in the upper third of the picture
};

Census census(const std::vector<std::uint32_t>& px) {
  Census c;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const Kind k = classify(px[static_cast<std::size_t>(y * 640 + x)]);
      c.count[k] += 1;
      if (y < 160) c.top_rows[k] += 1;
    }
  return c;
}

class StadiumRenderTest : public ModelDrawTest {
 protected:
  void SetUp() override {
    ModelDrawTest::SetUp();
    if (HasFatalFailure()) return;
    // The corner flag and the nets draw through the primitive drawer's
    // presets and rings, as in the game.
    made_rings_ = !g_rings.ready;
    if (made_rings_) init_presets();
    view_snapshot_reset();
    cameratest::reset_cameras();
    fx_reset();
  }
  void TearDown() override {
    fx_reset();
    if (made_rings_) release_presets();
    set_camera_kind_callback(nullptr);
    ModelDrawTest::TearDown();
  }

  void set_up_stadium(bool night) {
    stadium_.load(night);
    ASSERT_EQ(fx_set_resources(stadium_.parts), nullptr);
    fx_setup();
    fx_match_setup();
    fx_set_param1(1);
    fx_set_param0(1);
  }

  // The kick-off seen by the match camera in a user view: the ball on the
  // centre spot (view 6: the stadium camera on the main stand's gantry).
  void kick_off_view(int view) { ball_view(view, 0.0f, 0.0f); }

  // The match camera in a user view settled on a ball at rest at (x, z).
  void ball_view(int view, float x, float z) {
    kvtest::start_open_play();
    place_ball_at_rest(x, z);
    g_scene_camera.view_type = static_cast<std::uint8_t>(view);
    set_camera_kind(2);
    set_scene_camera();
    for (int i = 0; i < 30; ++i) update_scene_camera();
  }

  std::vector<std::uint32_t> draw_frame() {
    snapshot_view_params();
    device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u | kBackground, 1.0f, 0);
    device_->BeginScene();
    begin_model_frame();
    fx_task_update();
    fx_task_a();
    fx_task_b();
    fx_task_c();
    end_model_frame();
    device_->EndScene();
    std::vector<std::uint32_t> px(640 * 480);
    EXPECT_TRUE(device_->read_pixels(nullptr, 0, 0, 640, 480, px.data()));
    for (auto& p : px) p &= 0xffffff;
    return px;
  }

  kvtest::StadiumParts stadium_;
  bool made_rings_ = false;
  int frames_ = 0;  // stadium frames run since the set-up
};

TEST_F(StadiumRenderTest, TheKickOffViewShowsTheGround) {
  for (bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    set_up_stadium(night);
    kick_off_view(kStadiumView);
    const std::vector<std::uint32_t> px = draw_frame();
    kvtest::save_screenshot(px, night ? "stadium_kickoff_night.png" : "stadium_kickoff_day.png");
    const Census c = census(px);
    EXPECT_GT(c.count[kGrass], 640 * 480 / 4) << "the pitch fills much of the picture";
    EXPECT_GT(c.count[kLine], 400) << "the white lines";
    EXPECT_GT(c.top_rows[kStand] + c.top_rows[kBright] + c.top_rows[kOther], 640 * 60) << "the stands behind";
    EXPECT_GT(c.top_rows[kBright], 640 * 5) << "the crowd and the boards in their colours";
    fx_reset();
  }
}

// In the game the 2D layer and the screen passes draw between two frames of
// the stadium and leave the first texture stage clamped or filtered as they
// need it; the stadium's models must say how their textures are sampled (the
// crowd's picture repeats along the rows), so the picture is the same
// whatever state the frame began with.
TEST_F(StadiumRenderTest, TheGroundLooksTheSameWhateverSamplerStateTheFrameFindsLeft) {
  set_up_stadium(false);
  kick_off_view(kStadiumView);
  fx_set_param1(0);  // nothing moves from one frame to the next
  struct Left {
    const char* name;
    std::uint32_t address, filter;
  };
  const Left cases[] = {{"wrapped, point", plat::D3DTADDRESS_WRAP, plat::D3DTEXF_POINT},
                        {"clamped, linear", plat::D3DTADDRESS_CLAMP, plat::D3DTEXF_LINEAR},
                        {"mirrored, point", plat::D3DTADDRESS_MIRROR, plat::D3DTEXF_POINT}};
  std::vector<std::uint32_t> first;
  for (const Left& left : cases) {
    SCOPED_TRACE(left.name);
    for (auto state : {plat::D3DTSS_ADDRESSU, plat::D3DTSS_ADDRESSV}) device_->SetTextureStageState(0, state, left.address);
    for (auto state : {plat::D3DTSS_MINFILTER, plat::D3DTSS_MAGFILTER}) device_->SetTextureStageState(0, state, left.filter);
    const std::vector<std::uint32_t> px = draw_frame();
    if (first.empty()) {
      first = px;
      continue;
    }
    int differ = 0;
    for (std::size_t i = 0; i < px.size(); ++i) differ += px[i] != first[i];
    EXPECT_EQ(differ, 0) << "pixels that depend on the state left by earlier drawing";
  }
  for (auto state : {plat::D3DTSS_ADDRESSU, plat::D3DTSS_ADDRESSV}) device_->SetTextureStageState(0, state, plat::D3DTADDRESS_WRAP);
  for (auto state : {plat::D3DTSS_MINFILTER, plat::D3DTSS_MAGFILTER}) device_->SetTextureStageState(0, state, plat::D3DTEXF_POINT);
}

// At the kick-off every user view frames the middle of the pitch, so no
// goal is in the picture; with the ball at the edge of the goal area the
// default view shows the goal: the white posts and crossbar and the net
// behind them, at both ends.
TEST_F(StadiumRenderTest, TheDefaultViewShowsTheGoalWhenPlayIsNearIt) {
  constexpr int kDefaultView = 2;
  constexpr float kBallX = kGoalAreaLineX + 256.0f;  // a metre outside the goal area
  set_up_stadium(false);
  fx_set_param1(0);
  for (float end : {1.0f, -1.0f}) {
    SCOPED_TRACE(end > 0 ? "the goal at +x" : "the goal at -x");
    ball_view(kDefaultView, end * kBallX, 0.0f);
    const std::vector<std::uint32_t> with_goal = draw_frame();
    kvtest::save_screenshot(with_goal, end > 0 ? "stadium_goal_plus_x.png" : "stadium_goal_minus_x.png");
    g_goal_nets.set_up = false;
    const std::vector<std::uint32_t> frame_only = draw_frame();
    stadium_slot_show(kGoalSlot, 0);
    const std::vector<std::uint32_t> no_goal = draw_frame();
    stadium_slot_show(kGoalSlot, 1);
    g_goal_nets.set_up = true;
    int frame_pixels = 0, white_frame = 0, net_pixels = 0, light_net = 0;
    for (std::size_t i = 0; i < with_goal.size(); ++i) {
      if (frame_only[i] != no_goal[i]) {
        frame_pixels += 1;
        white_frame += classify(frame_only[i]) == kLine;
      }
      if (with_goal[i] != frame_only[i]) {
        net_pixels += 1;
        const std::uint32_t p = with_goal[i];
        light_net += ((p >> 16) & 0xff) > 150 && ((p >> 8) & 0xff) > 150 && (p & 0xff) > 150;
      }
    }
    EXPECT_GT(frame_pixels, 800) << "posts and crossbar in the picture";
    EXPECT_GT(white_frame, frame_pixels * 9 / 10) << "the frame is white";
    EXPECT_GT(net_pixels, 800) << "the net behind the goal mouth";
    EXPECT_GT(light_net, net_pixels * 9 / 10) << "the net is light";
  }
}

// The big screen on the roof of the +x end shows the quarters of its
// picture in the order of its sequence: after the opening scroll the ball
// (frames 201..400), then the cheer for a goal opening up and held (from
// frame 401; fully open from 601).
TEST_F(StadiumRenderTest, TheScreenShowsItsPicturesInTurn) {
  set_up_stadium(false);
  set_camera_eye(2000.0f, -3000.0f, 0.0f);
  set_camera_target(17000.0f, -6900.0f, 0.0f);
  set_projection_distance(1430.0f);
  auto picture_at = [&](int frame) {
    fx_set_param1(1);
    while (frames_ < frame - 1) fx_task_update(), ++frames_;
    fx_set_param1(0);  // the frame drawn does not step the sequence
    ++frames_;
    return draw_frame();
  };
  auto count = [](const std::vector<std::uint32_t>& px, auto is) {
    int n = 0;
    for (std::uint32_t p : px) n += is((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    return n;
  };
  const auto red = [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; };
  const auto blue = [](int r, int g, int b) { return b > 130 && r < 60 && g < 90; };
  const std::vector<std::uint32_t> ball = picture_at(300);
  kvtest::save_screenshot(ball, "stadium_screen_ball.png");
  const std::vector<std::uint32_t> goal = picture_at(700);
  kvtest::save_screenshot(goal, "stadium_screen_goal.png");
  EXPECT_EQ(g_screen_sequencer.cell, 0x01);
  EXPECT_GT(count(goal, red) - count(ball, red), 2000) << "the red cheer replaced the ball";
  EXPECT_GT(count(ball, blue) - count(goal, blue), 1000) << "the ball on blue before it";
}

TEST_F(StadiumRenderTest, EveryUserViewAtKickOffShowsPitchAndLines) {
  set_up_stadium(false);
  for (int view = 0; view < 13; ++view) {
    SCOPED_TRACE(view);
    kick_off_view(view);
    const Census c = census(draw_frame());
    EXPECT_GT(c.count[kGrass], 640 * 480 / 2);
    EXPECT_GT(c.count[kLine], 2000);
  }
}

// The camera of every generated show list (the openings, the goal
// celebration, the stadium from above and the tour the result screens and
// the stadium view loop) keeps the ground in view all along its shots: no
// stand's back wall comes between it and the pitch.
TEST_F(StadiumRenderTest, EveryShowListSeesTheGroundAllAlong) {
  set_up_stadium(false);
  const std::vector<std::uint8_t> effects = writers::write_effect_resources();
  ASSERT_EQ(fx_set_effect_resources({effects.data(), static_cast<std::uint32_t>(effects.size())}), nullptr);
  const auto lists = writers::demo_show_lists();
  for (std::size_t n = 0; n < lists.size(); ++n) {
    const std::vector<std::uint8_t> bytes = writers::write_show_list(lists[n]);
    ShowList list;
    ASSERT_TRUE(read_show_list({bytes.data(), static_cast<std::uint32_t>(bytes.size())}, &list, nullptr));
    show_list_relocate(&list);
    show_reset();
    int frames = 0;
    for (const writers::DemoShot& shot : lists[n]) frames += shot.frames + 1;
    for (int frame = 0; frame < frames; ++frame) {
      show_play_once();
      if (frame % 20 != 10) continue;
      const std::vector<std::uint32_t> px = draw_frame();
      const Census c = census(px);
      EXPECT_GT(c.count[kGrass], 640 * 480 / 6) << "list " << n << " frame " << frame;
      EXPECT_LT(c.count[kStand], 640 * 480 / 2) << "list " << n << " frame " << frame;
      if (HasFailure()) {
        kvtest::save_screenshot(px, "show_list_" + std::to_string(n) + "_" + std::to_string(frame) + ".png");
        break;
      }
    }
    show_list_relocate(nullptr);
    if (HasFailure()) break;
  }
  fx_reset();
}

// A picture put on the screen replaces the one bound; the one it replaces
// gets back the palette it had when it was bound, and the set-up picture
// comes back when asked for.
TEST_F(StadiumRenderTest, AScreenPictureLeavesWithItsOwnPalette) {
  set_up_stadium(false);
  ImageBuffer* setup = TexGet(kTexScreen);
  ASSERT_NE(setup, nullptr);
  const std::uint8_t first_entry = palette_entry(setup, 1)[0];
  ImageBuffer* other = image_duplicate(setup, 0x7777);
  ASSERT_NE(other, nullptr);
  palette_entry(setup, 1)[0] = static_cast<std::uint8_t>(first_entry ^ 0xff);  // a flash changed the picture
  screen_set_picture(other);
  EXPECT_EQ(TexGet(kTexScreen), other);
  EXPECT_EQ(image_texture_number(other), kTexScreen);
  EXPECT_EQ(palette_entry(setup, 1)[0], first_entry) << "the palette written back";
  palette_entry(other, 1)[0] = static_cast<std::uint8_t>(first_entry ^ 0x55);
  screen_restore_picture();
  EXPECT_EQ(TexGet(kTexScreen), setup);
  EXPECT_EQ(palette_entry(other, 1)[0], first_entry);
  fx_reset();
  heap_free(other);
}

TEST_F(StadiumRenderTest, EveryStadiumSlotOfTheGeneratedGroundIsLoaded) {
  set_up_stadium(false);
  for (int slot : {0, 1, 3, 4, 8, 9, 10, 11, 12, 14, 15, 16, 17, 21, 23})
    EXPECT_TRUE(stadium_slot_drawable(slot)) << "slot " << slot;
  EXPECT_FALSE(stadium_slot_loaded(2)) << "one screen in the demo stadium";
  EXPECT_TRUE(g_goal_nets.set_up);
  EXPECT_FLOAT_EQ(stadium_env_ball_pace(), 100.0f);
  EXPECT_FLOAT_EQ(light_at_point(0.0f, 0.0f), 1.0f) << "the pitch centre is in full light";
  EXPECT_LT(light_at_point(0.0f, -20000.0f), 0.5f) << "the ground under the main stand is shaded";
}

// The stands' own models (the boards and the corner blocks) and the crowd
// come from their own lists; the stand fronts stop a ball that flies over
// the boards; the side pictures are bound under their numbers; the match
// loading's screen models add the second big screen, and its match-day
// picture replaces the set-up picture on both screens until it is freed.
TEST_F(StadiumRenderTest, TheStandModelsDrawAndTheScreensShowTheMatchPicture) {
  set_up_stadium(false);
  for (int slot : {3, 7, 14, 15, 16, 17, 21}) EXPECT_TRUE(stadium_slot_drawable(slot)) << "slot " << slot;
  EXPECT_FALSE(stadium_slot_loaded(18)) << "the screen models come with the match loading";
  for (std::uint32_t number : {10200u, 10201u, 10202u}) {
    ImageBuffer* side = TexGet(number);
    ASSERT_NE(side, nullptr) << number;
    EXPECT_EQ(image_texture_number(side), number);
  }

  // A ball high over the boards meets the stand front (type 1); one low at
  // the boards meets the boards (type 0).
  float hit[3], reflected[3];
  const float high[3] = {kGoalLineX + 2000.0f, -3000.0f, 0.0f}, low[3] = {kGoalLineX + 1000.0f, -100.0f, 0.0f};
  const float move[3] = {1000.0f, 0.0f, 0.0f};
  EXPECT_EQ(wall_hit(hit, reflected, high, move), 1);
  EXPECT_NEAR(hit[0], kGoalLineX + 2400.0f - 28.0f, 2.0f);
  EXPECT_LT(reflected[0], -0.99f) << "back toward the pitch";
  EXPECT_EQ(wall_hit(hit, reflected, low, move), 2);

  const auto count = [](const std::vector<std::uint32_t>& px, int r0, int g0, int b0) {
    int n = 0;
    for (std::uint32_t p : px) {
      const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      n += std::abs(r - r0) < 40 && std::abs(g - g0) < 30 && std::abs(b - b0) < 30;
    }
    return n;
  };
  // The corner block between the -x end and the z < 0 stand, brick red.
  set_camera_eye(-2000.0f, -3000.0f, 0.0f);
  set_camera_target(-17000.0f, -2600.0f, -12600.0f);
  set_projection_distance(900.0f);
  const std::vector<std::uint32_t> corner = draw_frame();
  kvtest::save_screenshot(corner, "stadium_corner_block.png");
  const int brick = count(corner, 150, 72, 56);
  stadium_slot_show(7, 0);
  const int without = count(draw_frame(), 150, 72, 56);
  stadium_slot_show(7, 1);
  EXPECT_GT(brick - without, 1000) << "the corner block draws";

  // The second screen, on the roof of the -x end.
  ImageBuffer* setup = TexGet(kTexScreen);
  set_camera_eye(-2000.0f, -3000.0f, 0.0f);
  set_camera_target(-17000.0f, -6900.0f, 0.0f);
  set_projection_distance(1430.0f);
  fx_set_param1(0);  // the sequencer stands still
  const int navy_before = count(draw_frame(), 20, 24, 60);
  fx_load_screen_models();
  EXPECT_TRUE(stadium_slot_drawable(18));
  const ImageBuffer* match_day = TexGet(kTexScreen);
  EXPECT_NE(match_day, setup);
  EXPECT_EQ(match_day, reinterpret_cast<const ImageBuffer*>(fx_resources().screen_pictures[4].data));
  const std::vector<std::uint32_t> shown = draw_frame();
  kvtest::save_screenshot(shown, "stadium_second_screen.png");
  EXPECT_GT(count(shown, 20, 24, 60) - navy_before, 3000) << "the match-day picture on the second screen";
  fx_free_screen_models();
  EXPECT_FALSE(stadium_slot_loaded(18));
  EXPECT_EQ(TexGet(kTexScreen), setup) << "the set-up picture back";
  EXPECT_LT(count(draw_frame(), 20, 24, 60) - navy_before, 100);

  // Freed, the stand models and the side pictures are gone with the walls.
  fx_free_stand_models();
  fx_release_screen_textures();
  for (int slot : {3, 7, 21}) EXPECT_FALSE(stadium_slot_loaded(slot)) << "slot " << slot;
  EXPECT_EQ(TexGet(10200), nullptr);
  EXPECT_EQ(wall_hit(hit, reflected, high, move), 0);
}

// Pass A keeps the depth test passing for the ground groups: group 2 is
// drawn in slot order, so seen from behind a floodlight tower the corner
// block (slot 7, drawn after the towers of slot 4) covers the tower.
TEST_F(StadiumRenderTest, TheGroundGroupsDrawInSlotOrder) {
  set_up_stadium(false);
  stadium_slots_show(0, kStadiumModelSlots, 0);
  stadium_slot_show(4, 1);
  set_camera_eye(-30000.0f, -3000.0f, -24000.0f);
  set_camera_target(-17000.0f, -1500.0f, -12600.0f);
  set_projection_distance(900.0f);
  const auto mast = [](const std::vector<std::uint32_t>& px) {
    int n = 0;
    for (std::uint32_t p : px) {
      const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      n += std::abs(r - 150) < 12 && std::abs(g - 152) < 12 && std::abs(b - 162) < 12;
    }
    return n;
  };
  const int tower_alone = mast(draw_frame());
  stadium_slot_show(7, 1);
  const std::vector<std::uint32_t> both = draw_frame();
  kvtest::save_screenshot(both, "stadium_ground_groups.png");
  EXPECT_GT(tower_alone, 2000);
  EXPECT_LT(mast(both), tower_alone - 1000) << "the block drawn after the tower covers it";
}

}  // namespace
