// Window frames: kinds, nine-slice minima and mirroring, centring, the
// kind-5 zoom, opacity and styles.
#include <gtest/gtest.h>

#include "shell/console/game_objects.h"
#include "ui2d/sprites.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"
#include "ui2d/window_frames.h"
#include "ui2d_fixture.h"

namespace {

// Checks window frames by setting a rectangle, position, opacity or style, then reading back the
// frame's fields and its parts' sprites. The fixture replaces global list state before each test,
// so frames made in one do not carry into the next. Tests that depend on animation or opacity step
// the display objects by hand, and each test releases the frames it creates.
class WindowFrameTest : public ui2dtest::Ui2dTest {
 protected:
  void SetUp() override {
    Ui2dTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
  }
};

TEST_F(WindowFrameTest, KindsAndNineSliceLayout) {
  // Kinds out of range are clamped rather than refused: 12 becomes 8 and -3 becomes 0.
  WindowFrame* high = frame_create(12);
  WindowFrame* low = frame_create(-3);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->kind, 8);
  EXPECT_EQ(low->kind, 0);
  EXPECT_EQ(low->parts[0].kind, 1);
  EXPECT_EQ(low->parts[0].slices, 3);
  EXPECT_EQ(low->parts[1].kind, 2);
  EXPECT_EQ(low->parts[1].slices, 9);
  frame_release(high);

  // Kind 0: border part 1 with margins (1, 1); corners mirrored.
  const float rect[4] = {-100, -50, 200, 100};
  frame_set_rect(low, rect);
  float r[4];
  ASSERT_NE(frame_part_get_rect(&low->parts[1], r), nullptr);
  // The margin of 1 goes on both sides: x is -100 - 1 = -101 and the width 200 + 2 = 202.
  EXPECT_EQ(r[0], -101.0f);
  EXPECT_EQ(r[2], 202.0f);
  SpriteGroup* g = frame_part_group(&low->parts[1]);
  ASSERT_EQ(group_sprite_count(g), 9);
  EXPECT_EQ(group_sprite_at(g, 0)->uvs[0], texel_word(62, 24));
  EXPECT_EQ(group_sprite_at(g, 1)->uvs[0], texel_word(69, 24));  // P1 first: mirrored
  EXPECT_EQ(group_sprite_at(g, 8)->uvs[0], texel_word(69, 31));  // centre: P3
  float v[4][4];
  get_sprite_vertices(group_sprite_at(g, 3), v);
  // Vertices count from the part's own corner, not from the rect's x of -101, so the last 7-wide
  // corner starts at 195.
  EXPECT_EQ(v[0][0], 202.0f - 7.0f);  // bottom-right corner at (w - cw, h - ch)
  EXPECT_EQ(v[0][1], 102.0f - 7.0f);
  get_sprite_vertices(group_sprite_at(g, 8), v);
  // Only the centre stretches: 202 less two 7-wide corners leaves 188.
  EXPECT_EQ(v[3][0] - v[0][0], 202.0f - 14.0f);

  // A rect below the minimum: the part at its minimum, centred on the rect.
  const float tiny[4] = {10, 20, 2, 2};
  frame_set_rect(low, tiny);
  frame_part_get_rect(&low->parts[1], r);
  // Two 7-wide corners need 14, but the rect with its margins gives only 4. The rect's centre is x
  // = 10 + 1 = 11, so the part starts at 11 - 7 = 4.
  EXPECT_EQ(r[2], 14.0f);
  EXPECT_EQ(r[0], 10.0f - 6.0f);
  EXPECT_EQ(r[1], 20.0f - 6.0f);
  frame_release(low);
}

TEST_F(WindowFrameTest, ZoomRestartsOnlyOnAMoveAndOpacityZeroHides) {
  WindowFrame* f = frame_create(5);
  const float rect[4] = {0, 0, 100, 60};
  frame_set_rect(f, rect);
  for (int i = 0; i < 3; ++i) run_display_objects();
  const std::int8_t count = f->count;
  EXPECT_GT(count, 0);
  frame_set_rect(f, rect);  // the same rect: no restart
  EXPECT_EQ(f->count, count);
  frame_set_position(f, 5, 0);
  EXPECT_EQ(f->count, 0);
  EXPECT_EQ(f->phase, 0);
  for (int i = 0; i < 10; ++i) run_display_objects();
  EXPECT_EQ(f->phase, 1);
  frame_set_opacity(f, 0);
  run_display_objects();
  // Starts nonzero so that a getter that wrote nothing would fail the check.
  std::uint8_t alpha = 1;
  get_sprite_alpha(group_sprite_at(frame_part_group(&f->parts[0]), 0), &alpha);
  EXPECT_EQ(alpha, 0);
  frame_release(f);

  WindowFrame* cursor = frame_create(3);
  frame_set_rect(cursor, rect);
  run_display_objects();
  run_display_objects();
  const std::int8_t c = cursor->count;
  frame_set_style(cursor, 0);  // unchanged: nothing, not even the count
  EXPECT_EQ(cursor->count, c);
  // The part kind follows the style as 6 + style: 2 gives 8 and 0 gives 6.
  frame_set_style(cursor, 2);
  EXPECT_EQ(cursor->parts[0].kind, 8);
  EXPECT_EQ(cursor->count, 0);
  frame_set_style(cursor, 9);  // clamped to 2: unchanged
  frame_set_style(cursor, 0);
  EXPECT_EQ(cursor->parts[0].kind, 6);
  frame_release(cursor);
}

TEST_F(WindowFrameTest, NodeBasedPartsHangUnderTheirParent) {
  UiNode* root = create_root_node();
  EXPECT_EQ(frame_create_in(0, nullptr), nullptr);
  WindowFrame* f = frame_create_in(2, root);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parts[0].kind, 5 | kFrameNodeBit);
  // With the node bit set, the holder is a UiNode, which makes this cast valid.
  auto* holder = static_cast<UiNode*>(f->parts[0].holder);
  EXPECT_EQ(holder->parent, root);
  const float rect[4] = {30, 40, 50, 20};
  frame_set_rect(f, rect);
  EXPECT_EQ(holder->x, 29.0f);
  EXPECT_EQ(holder->y, 39.0f);
  frame_release(f);
  // Releasing the frame must unhook its holder from the root, which the test still owns and
  // destroys afterwards.
  EXPECT_EQ(root->first_child, nullptr);
  destroy_node(root);
}

}  // namespace
