// The 2D node tree: links and rects, placement through root and groups,
// the leaf kinds (sprites, clip, layout holder, text, window, two-part
// frame), and pixel read-back of clipping and of a window frame.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/data/prim_draw.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_node.h"
#include "ui2d_fixture.h"
#include "writers/demo_ui2d.h"
#include "writers/layout_writer.h"

namespace {

using ui2dtest::Ui2dTest;
using NodeTreeTest = Ui2dTest;

int layer_count(int layer) { return g_frame_2d.layers[layer].count; }

TEST_F(NodeTreeTest, LinksRectsAndRefusals) {
  UiNode* root = create_root_node();
  UiNode* a = create_group_node(root);
  UiNode* b = create_group_node(a);
  EXPECT_EQ(a->has_parent, 0);  // directly under the root
  EXPECT_EQ(b->has_parent, 1);
  EXPECT_EQ(b->tree_depth, a->tree_depth + 1);
  EXPECT_EQ(a->visible, 0);
  EXPECT_EQ(a->dirty, 255);
  EXPECT_EQ(add_child_node(a, a), 0);
  EXPECT_EQ(add_child_node(nullptr, a), 0);
  UiNode* other_root = create_root_node();
  EXPECT_EQ(add_child_node(a, other_root), 0);
  UiNode* c = create_node(kNodeGroup);
  ASSERT_EQ(add_child_node(a, c), 1);
  EXPECT_EQ(a->first_child, b);
  EXPECT_EQ(a->last_child, c);
  EXPECT_EQ(c->previous_sibling, b);
  remove_child_node(b);
  EXPECT_EQ(a->first_child, c);
  EXPECT_EQ(c->previous_sibling, nullptr);
  destroy_node(b);

  // Rects: a negative width without a minimum becomes 0; the minimum holds.
  a->dirty = 0;
  const float neg[4] = {1, 2, -5, 10};
  EXPECT_EQ(set_node_rect(a, neg, nullptr), 1);
  EXPECT_EQ(a->w, 0.0f);
  EXPECT_EQ(a->dirty & 1, 1);
  a->dirty = 0;
  EXPECT_EQ(set_node_rect(a, neg, nullptr), 0);  // same values: no change
  EXPECT_EQ(a->dirty, 0);
  const float min[2] = {20, 30};
  set_node_rect(a, neg, min);
  EXPECT_EQ(a->w, 20.0f);
  EXPECT_EQ(a->h, 30.0f);
  EXPECT_EQ(set_node_visible(nullptr, 1), 0);
  EXPECT_EQ(set_node_rect(nullptr, neg, nullptr), 0);
  EXPECT_EQ(part_attachment_kind(nullptr), 3);

  destroy_node(root);  // the whole tree
  destroy_node(other_root);
  EXPECT_EQ(g_frame_2d.update_first, nullptr);
}

TEST_F(NodeTreeTest, OnlyTopGroupsSubmitAndAHiddenRootHidesItsTree) {
  UiNode* root = create_root_node();
  UiNode* outer = create_group_node(root);
  UiNode* inner = create_group_node(outer);
  set_node_layer(outer, 2);
  set_node_layer(inner, 1);  // ignored: drawn inside the outer entry
  const float at[4] = {10, 20, 0, 0};
  set_node_rect(outer, at, nullptr);
  const float in_at[4] = {5, 5, 0, 0};
  set_node_rect(inner, in_at, nullptr);
  set_node_depth(outer, 300.0f);
  for (UiNode* n : {root, outer, inner}) set_node_visible(n, 1);
  root->x = 100;
  run_update_list();
  EXPECT_EQ(layer_count(2), 1);
  EXPECT_EQ(layer_count(1), 0);
  EXPECT_EQ(g_frame_2d.layers[2].first->owner, outer);
  EXPECT_EQ(g_frame_2d.layers[2].first->depth, 300.0f);
  EXPECT_EQ(outer->total_value, 32);  // 16 + the inner group's 16
  auto* inner_group = reinterpret_cast<GroupNode*>(inner);
  EXPECT_EQ(inner_group->placement[0], 115.0f);  // 5 + 10 + root 100
  EXPECT_EQ(inner_group->placement[2], 0.0f);    // own depth, not added
  for (int l = 0; l < 4; ++l) run_draw_layer(l);

  set_node_visible(root, 0);
  run_update_list();
  EXPECT_EQ(layer_count(2), 0);
  EXPECT_EQ(outer->visible, 1);
  EXPECT_EQ(inner->visible, 1);
  destroy_node(root);
}

TEST_F(NodeTreeTest, LayoutHolderFollowsItsNodeAndHiddenReportsZero) {
  LayoutFile* file = ui2dtest::add_quad_layout(0x10070);
  ASSERT_NE(file, nullptr);
  UiNode* root = create_root_node();
  UiNode* group = create_group_node(root);
  UiNode* holder = create_layout_node(group, file);
  LayoutInstance* in = layout_node_instance(holder);
  ASSERT_NE(in, nullptr);
  const float at[4] = {30, 40, 0, 0};
  set_node_rect(holder, at, nullptr);
  set_node_depth(group, 50.0f);
  for (UiNode* n : {root, group, holder}) set_node_visible(n, 1);
  run_update_list();
  EXPECT_GT(in->draw_size, 0);
  EXPECT_EQ(group->total_value, 16 + in->draw_size);
  EXPECT_EQ(in->position[0], 30.0f);
  EXPECT_EQ(in->position[1], 40.0f);
  EXPECT_EQ(in->position[2], 50.0f);
  const float placement[4] = {0, 0, 0, 0};
  set_node_visible(holder, 0);
  EXPECT_EQ(layout_holder_update(holder, placement), 0);
  EXPECT_EQ(layout_visible(in), 0);
  for (int l = 0; l < 4; ++l) run_draw_layer(l);
  destroy_node(root);
  free_layout_file(0x10070);
}

TEST_F(NodeTreeTest, TwoPartFrameGeometry) {
  UiNode* frame = create_frame_node(nullptr);
  auto* f = reinterpret_cast<FrameNode*>(frame);
  EXPECT_EQ(f->parts[0].w, 8.0f);
  EXPECT_EQ(f->parts[0].h, 16.0f);
  const float placement[4] = {100, 50, 7, 0};
  set_node_visible(frame, 1);
  // A track of length 8 has only its caps; the thumb is cut to the middle.
  const float short_track[2] = {8, 8};
  set_frame_node_part_size(frame, 0, short_track);
  EXPECT_EQ(f->parts[0].h, 16.0f);  // style 0 minimum
  f->parts[0].h = 8.0f;             // as a caller with a shorter track leaves it
  frame->dirty = 1;
  bar_update(frame, placement);
  EXPECT_EQ(f->parts[0].pieces[1], 0);
  EXPECT_EQ(f->parts[0].piece_count, 2);
  EXPECT_EQ(f->parts[1].h, 0.0f);

  // Track 100: middle 92; thumb 30 at ratio 1 ends where the end cap starts.
  const float track[2] = {8, 100};
  const float thumb[2] = {8, 30};
  set_frame_node_part_size(frame, 0, track);
  set_frame_node_part_size(frame, 1, thumb);
  set_frame_node_thumb(frame, 2.0f);  // clamped to 1
  EXPECT_EQ(f->ratio, 1.0f);
  bar_update(frame, placement);
  EXPECT_EQ(f->parts[0].piece_count, 3);
  EXPECT_EQ(f->parts[0].grid[0][0], 100.0f);
  EXPECT_EQ(f->parts[0].grid[7][1], 150.0f);            // L below the origin
  EXPECT_EQ(f->parts[1].grid[7][1], 50.0f + 100 - 4);   // thumb end = end cap start
  EXPECT_EQ(f->parts[1].grid[0][1], 50.0f + 100 - 4 - 30);
  set_frame_node_thumb(frame, 0.0f);
  bar_update(frame, placement);
  EXPECT_EQ(f->parts[1].grid[0][1], 54.0f);  // after the start cap
  const float big_thumb[2] = {8, 500};
  set_frame_node_part_size(frame, 1, big_thumb);
  bar_update(frame, placement);
  EXPECT_EQ(f->parts[1].h, 92.0f);

  // Style 1: the track cannot be narrower than 16; lengths run along x.
  set_frame_node_style(frame, 1);
  const float narrow[2] = {4, 4};
  set_frame_node_part_size(frame, 0, narrow);
  EXPECT_EQ(f->parts[0].w, 16.0f);
  EXPECT_EQ(f->parts[0].h, 8.0f);
  bar_update(frame, placement);
  EXPECT_EQ(f->parts[0].grid[3][0], 116.0f);  // row 0, column 3 at x = L
  EXPECT_EQ(f->parts[0].grid[4][1], 58.0f);   // row 1 at y = 8
  destroy_node(frame);
}

TEST_F(NodeTreeTest, WindowMinimaAndPieceTexels) {
  UiNode* w = create_window_node(nullptr);
  EXPECT_EQ(w->kind, kNodeWindow);
  EXPECT_EQ(w->w, 40.0f);
  EXPECT_EQ(reinterpret_cast<WindowNode*>(w)->style, 1);
  const float tiny[4] = {0, 0, 3, 3};
  set_node_rect(w, tiny, window_min_size(1));
  EXPECT_EQ(w->w, 20.0f);
  set_window_style(w, 2);
  set_node_rect(w, tiny, window_min_size(2));
  EXPECT_EQ(w->w, 8.0f);
  // The corner picture mirrored into all four corners, edges stretched from
  // its inner column and row.
  struct Case {
    int style, piece;
    std::vector<float> texels;
  };
  const Case cases[] = {
      {0, 0, {1, 1, 21, 1, 1, 21, 21, 21}},   {0, 1, {21, 1, 1, 1, 21, 21, 1, 21}},
      {0, 3, {21, 21, 1, 21, 21, 1, 1, 1}},   {1, 4, {44, 1, 44, 1, 44, 21, 44, 21}},
      {2, 8, {114, 32, 114, 32, 114, 32, 114, 32}}, {2, 6, {106, 32, 114, 32, 106, 32, 114, 32}},
  };
  for (const Case& c : cases) {
    float out[8];
    window_piece_texels(c.style, c.piece, out);
    EXPECT_EQ(std::vector<float>(out, out + 8), c.texels) << c.style << " " << c.piece;
  }
  destroy_node(w);
}

TEST_F(NodeTreeTest, TextNodeBoxMarginsAndCheapColour) {
  ASSERT_TRUE(ui2dtest::install_font(3, ui2dtest::box_font(ui2dtest::ascii_codes())));
  UiNode* root = create_root_node();
  UiNode* group = create_group_node(root);
  const float rect[4] = {0, 0, 200, 40};
  set_node_rect(group, rect, nullptr);
  const float margins[2] = {8, 4};
  EXPECT_EQ(create_text_node(nullptr, 3, margins, "x"), nullptr);
  EXPECT_EQ(create_text_node(group, 9, margins, "x"), nullptr);  // font not loaded
  UiNode* text = create_text_node(group, 3, margins, "Hello");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->x, 8.0f);
  EXPECT_EQ(text->y, 4.0f);
  EXPECT_EQ(text->w, 184.0f);
  EXPECT_EQ(text->h, 32.0f);
  for (UiNode* n : {root, group, text}) set_node_visible(n, 1);
  run_update_list();
  TextLabel* label = text_node_label(text);
  EXPECT_EQ(label->box_width, 184.0f);
  EXPECT_GT(group->total_value, 16);
  EXPECT_STREQ(text_node_string(text), "Hello");
  EXPECT_GT(text_node_width(text), 0.0f);
  const std::uint8_t red[4] = {255, 0, 0, 255};
  set_text_node_colour(text, red);
  EXPECT_EQ(text->dirty, 0);
  set_text_node_format(text, kAlignCentre);
  EXPECT_EQ(text->dirty, 2);
  run_update_list();
  EXPECT_EQ(label->colour[1], 0);
  EXPECT_EQ(label->format & 3, kAlignCentre);
  for (int l = 0; l < 4; ++l) run_draw_layer(l);
  EXPECT_EQ(free_text_node(group), 0);
  EXPECT_EQ(free_text_node(text), 1);
  destroy_node(root);
}

}  // namespace

namespace {

using NodeDrawTest = ui2dtest::Ui2dDrawTest;

void add_band(UiNode* holder, float y, float h, const std::uint8_t rgba[4]) {
  Sprite* s = node_add_sprite(holder);
  set_sprite_rect(s, -256, y, 512, h);
  set_sprite_colour(s, rgba);
  set_sprite_visible(s, 1);
}

// A clip node clips the siblings after it, not those before it.
TEST_F(NodeDrawTest, ClipNodeClipsOnlyLaterSiblings) {
  UiNode* root = create_root_node();
  UiNode* group = create_group_node(root);
  UiNode* before = node_create_sprites(group);
  UiNode* clip = node_create_clip(group);
  UiNode* after = node_create_sprites(group);
  const std::uint8_t green[4] = {0, 255, 0, 255}, red[4] = {255, 0, 0, 255};
  add_band(before, -224, 100, green);
  add_band(after, 0, 224, red);
  const std::int16_t right_half[4] = {0, -224, 255, 223};  // centred units
  set_clip_offsets(clip, right_half);
  set_node_depth(group, 100.0f);
  for (UiNode* n : {root, group, before, clip, after}) set_node_visible(n, 1);
  draw_frame();
  EXPECT_EQ(pixel(50, 30), 0x00ff00u);   // before the clip: whole band
  EXPECT_EQ(pixel(590, 30), 0x00ff00u);
  EXPECT_EQ(pixel(50, 400), 0u);         // after it: right half only
  EXPECT_EQ(pixel(590, 400), 0xff0000u);
  destroy_node(root);
}

TEST_F(NodeDrawTest, WindowFrameDrawsItsNinePiecesInItsColour) {
  ASSERT_TRUE(ui2dtest::load_interface_pack());
  ASSERT_NE(select_texture(kInterfaceSheetTexture), nullptr);

  UiNode* root = create_root_node();
  UiNode* window = create_window_node(root);
  const float rect[4] = {-100, -50, 200, 100};
  set_node_rect(window, rect, window_min_size(1));
  set_node_depth(window, 10.0f);
  set_node_visible(root, 1);
  set_node_visible(window, 1);
  draw_frame();
  // Console (0, 0) is the screen centre; the window spans x -100..100
  // (screen 195..445): the generated skin's navy fill inside, its light
  // border along the edge, nothing outside.
  const std::uint32_t centre = pixel(320, 240);
  EXPECT_GT(centre & 0xff, (centre >> 16) & 0xff);
  EXPECT_GT(centre & 0xff, 30u);
  const std::uint32_t edge = pixel(196, 240);
  EXPECT_GT((edge >> 16) & 0xff, 120u);
  EXPECT_GT(edge & 0xff, 120u);
  EXPECT_EQ(pixel(320 - 140, 240), 0u);
  EXPECT_EQ(pixel(320, 240 - 80), 0u);
  // The window colour tints the pieces.
  clear();
  const std::uint8_t red[4] = {255, 0, 0, 255};
  set_window_colour(window, red);
  draw_frame();
  EXPECT_EQ(pixel(196, 240) & 0xffff, 0u);
  EXPECT_GT((pixel(196, 240) >> 16) & 0xff, 120u);
  clear();
  set_window_alpha(window, 0);
  draw_frame();
  EXPECT_EQ(pixel(320, 240), 0u);
  destroy_node(root);
  clear_current_texture();
  free_texture_pack(0x30000);
}

}  // namespace
