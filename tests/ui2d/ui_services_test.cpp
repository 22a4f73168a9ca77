// Interface colours, the pulse and the busy indicator's curves, the sprite
// shortcuts, the screen cover (picture and fade), clip pairs and the
// overlay module table.
#include <gtest/gtest.h>

#include <vector>

#include "shell/console/game_objects.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "core/fade.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_services.h"
#include "ui2d_fixture.h"
#include "writers/demo_ui2d.h"

namespace {

// Gives each test empty object lists and an idle screen fade, since the pulse, the busy indicator
// and the covers are advanced by hand, one call per frame.
class UiServicesTest : public ui2dtest::Ui2dTest {
 protected:
  void SetUp() override {
    Ui2dTest::SetUp();
    // The pool and the object lists are global, so they are reset to keep objects of an earlier
    // test from being stepped by run_logic_objects.
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    init_screen_fade();
  }
  // Runs after every test, including those that never started a pulse or loaded the pack, so these
  // calls have to accept having nothing to undo. The base tear-down comes last because it shuts
  // the texture registry down.
  void TearDown() override {
    pulse_stop();
    reset_screen_cover();
    free_texture_pack(0x30000);
    Ui2dTest::TearDown();
  }
  void load_sheet() {
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(ui2dtest::load_interface_pack());
    for (std::uint32_t n : {20000u, 20001u, 20002u}) EXPECT_NE(find_texture(n), nullptr) << n;
  }
};

TEST_F(UiServicesTest, ColoursAndPulse) {
  std::uint8_t out[4] = {1, 2, 3, 4};
  // Index 11 is refused with -2 and leaves the output as it was, while 10 is still accepted. A
  // null output has its own answer, -1.
  EXPECT_EQ(ui_colour(11, out), -2);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(ui_colour(0, nullptr), -1);
  ASSERT_EQ(ui_colour(10, out), 0);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{20, 100, 240, 255}));
  EXPECT_EQ(ui_colour(8, out), 0);
  EXPECT_EQ(out[1], 186);

  pulse_start();
  EXPECT_EQ(pulse_running(), 1);
  run_logic_objects();  // the object's first step is its set-up
  struct Case {
    int frames;
    int value;
  };
  EXPECT_EQ(pulse_value(nullptr), 128);
  // The cases add up, checking frames 60, 90 and 120 of one run: up to 240, halfway back at (240 +
  // 128) / 2 = 184, then 128 again.
  for (const Case& c : {Case{60, 240}, Case{30, 184}, Case{30, 128}}) {
    for (int i = 0; i < c.frames; ++i) run_logic_objects();
    std::uint8_t v = 0;
    EXPECT_EQ(pulse_value(&v), c.value) << pulse_state().t;
    EXPECT_EQ(v, c.value);
  }
  pulse_colour(out);
  EXPECT_EQ(out[2], 240);
  // The fourth byte carries the pulse value, still 128 from frame 120.
  EXPECT_EQ(out[3], 128);
  pulse_stop();
  EXPECT_EQ(pulse_running(), 0);
  EXPECT_EQ(pulse_state().t, 0.0f);
}

TEST_F(UiServicesTest, CurvesAndTheBusyIndicator) {
  const CurvePoint one[] = {{0, 42}};
  EXPECT_EQ(curve_value(1, one, 1234.0f), 42.0f);
  const CurvePoint tri[] = {{0, 50}, {100, 10}, {200, 50}};
  // Halfway between the keys at 0 and 100: 50 + (10 - 50) * 0.5 = 30. Time 250 wraps to 50 and
  // gives the same.
  EXPECT_EQ(curve_value(3, tri, 50.0f), 30.0f);
  EXPECT_EQ(curve_value(3, tri, 250.0f), 30.0f);  // repeats every 200
  EXPECT_EQ(curve_value(3, tri, 100.0f), 10.0f);

  load_sheet();
  start_busy_indicator();
  BusyIndicator* b = busy_indicator();
  ASSERT_NE(b, nullptr);
  // The bound of 200 keeps a stalled indicator from hanging the test. The exact comparison after
  // the loop also requires the elapsed time to land on 50 and not step over it.
  for (int i = 0; i < 200 && b->elapsed < 50.0f; ++i) run_logic_objects();
  ASSERT_EQ(b->elapsed, 50.0f);
  EXPECT_EQ(b->alpha, 255);
  std::uint8_t alpha = 0;
  get_sprite_alpha(b->sprites[1], &alpha);
  // 255 * 0.3 is 76.5, and the fraction is dropped.
  EXPECT_EQ(alpha, 76);  // 30 % of 255
  get_sprite_alpha(b->sprites[0], &alpha);
  EXPECT_EQ(alpha, 255);
  set_busy_indicator_layer(1);
  run_logic_objects();
  ASSERT_NE(b->pair, nullptr);
  EXPECT_EQ(group_layer(b->group), 1);
  finish_busy_indicator();
  // Finishing only begins the fade-out; the object's later steps complete it, so logic has to keep
  // running. The pointer taken earlier must not be used after this loop.
  for (int i = 0; i < 40 && busy_indicator(); ++i) run_logic_objects();
  EXPECT_EQ(busy_indicator(), nullptr);  // faded out, freed and removed
}

TEST_F(UiServicesTest, SpriteShortcuts) {
  SpriteGroup* g = create_sprite_group();
  const float rect[4] = {0, 0, 10, 20};
  Sprite* s = add_setup_sprite(5, 6, rect, nullptr, g, nullptr);
  float p[4];
  get_sprite_position(s, p);
  EXPECT_EQ(p[0], 5.0f);
  EXPECT_EQ(p[1], 6.0f);
  EXPECT_EQ(s->visible, 1);
  set_sprite_z(s, 9.0f);
  get_sprite_position(s, p);
  EXPECT_EQ(p[2], 9.0f);
  const float a[4] = {0, 0, 100, 100}, bb[4] = {100, 40, 20, 20};
  // A quarter of the way, x = 25, y = 10 and the width is 100 + (20 - 100) * 0.25 = 80, which puts
  // the right edge at 105.
  set_sprite_rect_lerp(s, a, bb, 0.25f);
  float v[4][4];
  get_sprite_vertices(s, v);
  EXPECT_EQ(v[0][0], 25.0f);
  EXPECT_EQ(v[0][1], 10.0f);
  EXPECT_EQ(v[3][0], 25.0f + 80.0f);  // w = 100 - 0.75 * 80 ... at x + w
  free_sprite_group(g);
}

// A picture cover takes 7 frames to rise and 7 to fall.
TEST_F(UiServicesTest, PictureCoverRisesAndFallsInSevenFrames) {
  load_sheet();
  EXPECT_EQ(update_screen_fade(), 1);  // nothing up
  EXPECT_EQ(start_screen_fade(kInterfaceSheetTexture), 0);
  EXPECT_EQ(screen_cover_state(), kCoverRaising);
  int frames = 0;
  while (!start_screen_fade(kInterfaceSheetTexture) && frames < 20) ++frames;
  // The counter misses the call that ends the loop, hence the + 1. The opening call above, which
  // answered 0, is not part of the 7.
  EXPECT_EQ(frames + 1, 7);
  EXPECT_EQ(g_screen_cover.alpha, 255);
  EXPECT_EQ(screen_cover_state(), kCoverRaised);
  // Asking again for a cover that is already up answers 1 at once.
  EXPECT_EQ(start_screen_fade(kInterfaceSheetTexture), 1);
  frames = 0;
  while (!update_screen_fade() && frames < 20) ++frames;
  EXPECT_EQ(frames + 1, 7);
  EXPECT_EQ(screen_cover_state(), kCoverIdle);
  EXPECT_EQ(g_screen_cover.group, nullptr);
}

// No texture 31234 is loaded here, so the cover takes the fade path, and callers poll it with the
// same call as for a picture.
TEST_F(UiServicesTest, MissingPictureFallsBackToTheScreenFade) {
  EXPECT_EQ(start_screen_fade(31234), 0);
  EXPECT_EQ(g_screen_cover.id, kCoverFade);
  EXPECT_EQ(start_screen_fade(31234), 0);
  EXPECT_EQ(screen_fade_request().kind, static_cast<std::uint32_t>(kFadeKindOut));
  EXPECT_EQ(screen_fade_request().state, kFadeRunning);
  int frames = 0;
  while (!start_screen_fade(31234) && frames < 40) {
    // Each pass polls the cover and then draws the fade, as a frame would. Reaching 40 passes
    // means the fade never finished, which the check below reports.
    draw_screen_fade();
    ++frames;
  }
  EXPECT_EQ(screen_cover_state(), kCoverRaised);
  EXPECT_LT(frames, 40);
  // The cover and the fade keep separate state, so both are reset before the second half.
  reset_screen_cover();
  init_screen_fade();
  // Lowering with no cover up resets an unfinished fade and answers 1.
  request_screen_fade(kFadeKindOut, 8);
  EXPECT_EQ(update_screen_fade(), 1);
  EXPECT_EQ(screen_fade_request().state, kFadeIdle);
  // A state value such as 9 is reported as 3 and not passed through. The tear-down resets the
  // cover afterwards.
  g_screen_cover.state = 9;
  EXPECT_EQ(screen_cover_state(), 3);
}

TEST_F(UiServicesTest, ClipPairBlackCoverAndModuleTable) {
  const float rect[4] = {-100, -50, 200, 100};
  ClipPair* pair = create_clip_pair(rect, 500.0f, 400.0f);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->a->depth, 500.0f);
  EXPECT_EQ(pair->b->depth, 400.0f);
  // Only the scissor bit is tested, as the mask may hold others.
  EXPECT_EQ(pair->a->mask & kStateScissor, kStateScissor);
  EXPECT_EQ(pair->b->scissor, g_screen_2d.scissor);
  set_clip_pair_layer(pair, 2);
  EXPECT_EQ(pair->b->layer, 2);
  release_state_pair(pair);

  set_black_cover(1);
  SpriteGroup* black = g_screen_cover.black;
  ASSERT_NE(black, nullptr);
  // Switching on twice must keep the same group, not create a second one.
  set_black_cover(1);
  EXPECT_EQ(g_screen_cover.black, black);
  EXPECT_EQ(group_layer(black), 3);
  set_black_cover(0);
  EXPECT_EQ(g_screen_cover.black, nullptr);

  std::uint8_t bytes[4] = {1, 2, 3, 4};
  // Clears exactly three bytes, so the fourth keeps its 4. The null call further down must be
  // harmless even with a non-zero count.
  zero_fill(bytes, 3);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 4);
  zero_fill(nullptr, 3);

  init_code_module_table();
  EXPECT_EQ(module_file_id(1), 0x40014);
  EXPECT_EQ(module_slot(7), 2);
  EXPECT_EQ(module_file_id(35), 0x40003);
  EXPECT_EQ(module_slot(35), 11);
  // This lookup goes the other way, from slot to module, and answers -1 for slot 12, one past the
  // slot of module 35.
  EXPECT_EQ(slot_module(12), -1);
}

}  // namespace
