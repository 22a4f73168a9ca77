// Draw layers, sprites, render-state nodes and the device drawing, read
// back from the headless device.
#include <gtest/gtest.h>

#include <vector>

#include "ui2d/device_draw.h"
#include "ui2d/draw_layers.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d_fixture.h"

namespace {

using ui2dtest::Ui2dDrawTest;
using ui2dtest::Ui2dTest;

// ---------------------------------------------------------------------------
// Layers without drawing

std::vector<int> g_order;
// Owner object for entries that use record; its id shows up in g_order, so the order of the
// callbacks can be compared as a list.
struct Marker {
  int id;
};
// The owner arrives untyped and is cast without a check, so an entry given this callback must have
// a Marker as its owner, and that Marker must outlive the run.
void record(void* owner) { g_order.push_back(static_cast<Marker*>(owner)->id); }

using DrawLayerTest = Ui2dTest;

// With depths 10, 30, 10, 20, 30 the two 30s come first as 1, 4, then 3, then the two 10s as 0, 2.
// A sort that is not stable could swap the ids within a pair.
TEST_F(DrawLayerTest, SortsByDepthDescendingAndKeepsSubmissionOrderForTies) {
  Marker m[5] = {{0}, {1}, {2}, {3}, {4}};
  const float depths[5] = {10.0f, 30.0f, 10.0f, 20.0f, 30.0f};
  DrawEntry* e[5];
  for (int i = 0; i < 5; ++i) {
    e[i] = create_draw_entry();
    ASSERT_EQ(set_draw_entry_callback(e[i], &m[i], record), 1);
    ASSERT_EQ(submit_draw_entry(e[i], 1, 16, depths[i]), 1);
  }
  g_order.clear();
  run_draw_layer(1);
  EXPECT_EQ(g_order, (std::vector<int>{1, 4, 3, 0, 2}));
  // Running a layer empties its list, so an entry is drawn again only after another submit.
  EXPECT_EQ(g_frame_2d.layers[1].count, 0);
  for (DrawEntry* x : e) free_draw_entry(x);
}

TEST_F(DrawLayerTest, RefusalsAndLayerClamp) {
  Marker m{7};
  DrawEntry* e = create_draw_entry();
  EXPECT_EQ(set_draw_entry_callback(e, nullptr, record), 0);
  EXPECT_EQ(set_draw_entry_callback(nullptr, &m, record), 0);
  // The entry gets a valid callback first, so the refusal that follows can only come from the
  // size.
  set_draw_entry_callback(e, &m, record);
  EXPECT_EQ(submit_draw_entry(e, 0, 0, 1.0f), 0);  // size 0: never drawn
  EXPECT_EQ(g_frame_2d.layers[0].count, 0);
  EXPECT_EQ(submit_draw_entry(e, 7, 8, 1.0f), 1);  // layer 7 lands in 3
  EXPECT_EQ(g_frame_2d.layers[3].count, 1);
  EXPECT_EQ(e->layer, 3);
  EXPECT_EQ(add_update_entry(nullptr, record), nullptr);
  // The entry is freed while still submitted to layer 3, which is the case the count below checks.
  free_draw_entry(e);
  EXPECT_EQ(g_frame_2d.layers[3].count, 0);  // a freed entry leaves its layer
}

// Capacity starts at 26 and goes up by 24 for every 16 further entries: 17 still fits 26, 18 needs
// 50, 33 still fits 50 and 34 needs 74.
TEST_F(DrawLayerTest, PointerArrayCapacityGrowsInStepsOf24AndIsFreedWhenEmpty) {
  const std::pair<int, int> cases[] = {{1, 26}, {16, 26}, {17, 26}, {18, 50}, {33, 50}, {34, 74}};
  for (auto [count, capacity] : cases) EXPECT_EQ(draw_layer_capacity_for(count), capacity) << count;
  Marker m{0};
  std::vector<DrawEntry*> entries;
  // 18 is the smallest count that needs the second step, so the capacity of 50 below proves that
  // the array grew.
  for (int i = 0; i < 18; ++i) {
    entries.push_back(create_draw_entry());
    set_draw_entry_callback(entries.back(), &m, record);
    submit_draw_entry(entries.back(), 2, 4, static_cast<float>(i));
  }
  run_draw_layer(2);
  EXPECT_EQ(g_frame_2d.layers[2].capacity, 50);
  run_draw_layer(2);  // no entries this frame: the array goes
  EXPECT_EQ(g_frame_2d.layers[2].capacity, 0);
  EXPECT_EQ(g_frame_2d.layers[2].array, nullptr);
  // The entries outlive the layer's pointer array and still have to be freed one by one.
  for (DrawEntry* e : entries) free_draw_entry(e);
}

// Near 1 and far 1001 make depth_a -65.535 and depth_b 65600.535, so the nearest point gets the
// largest depth value, 65535, and the farthest gets 0.
TEST_F(DrawLayerTest, DepthMappingGivesTheZRangeAtNearAndFar) {
  g_screen_2d.near_distance = 1;
  g_screen_2d.far_distance = 1001;
  g_screen_2d.depth_a = (1001.0f * 0.0f - 1.0f * 65535.0f) / 1000.0f;
  g_screen_2d.depth_b = 1.0f * 1001.0f * 65535.0f / 1000.0f;
  // The third number of each point is its distance: at near, at far, and well past far.
  const float pts[3][4] = {{0, 0, 1, 1}, {0, 0, 1001, 1}, {0, 0, 5000, 1}};
  ConsoleVertex v[3];
  project_points(v, &pts[0][0], nullptr, 3);
  EXPECT_NEAR(v[0].depth, 65535, 1);
  EXPECT_NEAR(v[1].depth, 0, 1);
  EXPECT_EQ(v[2].w, 1001);  // beyond far: drawn at far
  float extent[2];
  get_depth_extent(extent);
  EXPECT_EQ(extent[0], 1.0f);
  EXPECT_EQ(extent[1], 1001.0f);
}

// ---------------------------------------------------------------------------
// Sprite groups

using SpriteGroupTest = Ui2dTest;

// Removal returns the sprite that followed the removed one. Null comes back both for the last
// member and for a sprite of another group, so only the count and the links tell these cases
// apart.
TEST_F(SpriteGroupTest, MembersStayLinkedThroughRemovals) {
  SpriteGroup* g = create_sprite_group();
  Sprite* s[4];
  for (auto& x : s) x = add_sprite(g);
  EXPECT_EQ(group_sprite_at(g, 3), s[3]);
  EXPECT_EQ(group_sprite_at(g, 4), nullptr);
  EXPECT_EQ(group_sprite_at(g, -1), nullptr);
  EXPECT_EQ(remove_sprite(g, s[0]), s[1]);  // first
  EXPECT_EQ(remove_sprite(g, s[3]), nullptr);  // last
  SpriteGroup* other = create_sprite_group();
  Sprite* foreign = add_sprite(other);
  EXPECT_EQ(remove_sprite(g, foreign), nullptr);
  EXPECT_EQ(group_sprite_count(g), 2);
  EXPECT_EQ(group_sprite_at(g, 0), s[1]);
  EXPECT_EQ(group_sprite_at(g, 1), s[2]);
  EXPECT_EQ(s[1]->previous, nullptr);
  EXPECT_EQ(s[2]->next, nullptr);
  // Without a group the answer is 4, one past layer 3, the layer that too large numbers are
  // clamped to.
  EXPECT_EQ(group_layer(nullptr), 4);
  free_sprite_group(g);
  free_sprite_group(other);
}

TEST_F(SpriteGroupTest, SettersMarkDirtyOnlyOnChange) {
  SpriteGroup* g = create_sprite_group();
  Sprite* s = add_sprite(g);
  // Cleared by hand so that a mark left by creating the sprite cannot hide what the setter does.
  s->dirty = 0;
  const std::uint8_t white[4] = {255, 255, 255, 255};
  set_sprite_colour(s, white);
  EXPECT_EQ(s->dirty, 0);
  const std::uint8_t red[4] = {255, 0, 0, 255};
  set_sprite_vertex_colour(s, 2, red);
  s->dirty = 0;
  set_sprite_colour(s, white);  // equal to corner 0: nothing, corner 2 stays red
  EXPECT_EQ(s->dirty, 0);
  // Byte 1 is green: 0 in red but 255 in white, so it shows whether corner 2 was overwritten.
  EXPECT_EQ(s->colours[2][1], 0);
  const float c[4] = {1, 2, 3, 4};
  // Corners run from 0 to 3; index 4 is handed back and changes nothing.
  EXPECT_EQ(set_sprite_corner(s, 4, c), 4);
  EXPECT_EQ(s->dirty, 0);
  set_sprite_uv_rect(s, 2, 3, 8, 4);
  // Corner 3 is the far one, at start plus size: 2 + 8 = 10 and 3 + 4 = 7.
  EXPECT_EQ(s->uvs[3], texel_word(10, 7));
  EXPECT_EQ(s->dirty, 2);
  // Only the first two factors count here: both are 1, so the sprite stays unscaled despite the 5
  // and 9.
  const float scale[4] = {1.0f, 1.0f, 5.0f, 9.0f};
  set_sprite_scale(s, scale);
  EXPECT_EQ(s->scaled, 0);
  free_sprite_group(g);
}

// The bytes per item depend on the mode (80, 160 or 32), with fixed parts on top; the three sums
// are 224, 1424 and 224.
TEST(PacketSize, FollowsTheModeTable) {
  EXPECT_EQ(packet_size(0, 2, 0), 2u * 80 + 16 + 48);
  EXPECT_EQ(packet_size(1, 3, 3), 3u * 160 + 3 * 288 + 32 + 48);
  EXPECT_EQ(packet_size(4, 5, 0), 5u * 32 + 16 + 48);
}

// Winding alternates along a strip, so the same three points must give opposite answers at index 0
// and 1. Which of the two counts as the back is left open.
TEST(BackFace, EvenAndOddTrianglesOfAStrip) {
  ConsoleVertex p[3] = {{0, 0, 0, 0}, {16, 0, 0, 0}, {0, 16, 0, 0}};
  const bool even = is_back_facing(p, 0);
  EXPECT_NE(even, is_back_facing(p, 1));
}

// ---------------------------------------------------------------------------
// Pixels

SpriteGroup* solid_sprite(float x, float y, float w, float h, const std::uint8_t rgba[4], float depth, int layer) {
  SpriteGroup* g = create_sprite_group();
  Sprite* s = add_sprite(g);
  set_sprite_rect(s, x, y, w, h);
  set_sprite_colour(s, rgba);
  set_group_depth(g, depth);
  set_group_layer(g, layer);
  // The caller owns the group and has to free it. Depth and layer belong to the group, so each
  // test sprite gets one of its own to be sorted separately.
  return g;
}

// Back-buffer pixel of a console point.
int sx(float x) { return static_cast<int>(640.0f * (x + 256.0f) / 512.0f); }
// Rows stretch from 448 to 480 with y -224 at the top, and the fraction is cut off: sy(-90) is 480
// * 134 / 448 = 143.57, so row 143.
int sy(float y) { return static_cast<int>(480.0f * (y + 224.0f) / 448.0f); }

constexpr std::uint8_t kRed[4] = {255, 0, 0, 255};
constexpr std::uint8_t kGreen[4] = {0, 255, 0, 255};
constexpr std::uint8_t kBlue[4] = {0, 0, 255, 255};

TEST_F(Ui2dDrawTest, FullScreenSpriteCoversTheBackBufferExactly) {
  SpriteGroup* g = solid_sprite(-256, -224, 512, 448, kRed, 10.0f, 0);
  draw_frame();
  const std::vector<std::uint32_t> f = frame();
  int red = 0;
  for (std::uint32_t p : f) red += p == 0xff0000u;
  EXPECT_EQ(red, 640 * 480);
  free_sprite_group(g);
}

TEST_F(Ui2dDrawTest, ConsoleRectangleMapsOntoTheBackBuffer) {
  // Console (0,0)-(64,32) is back-buffer (320,240)-(400,274.3).
  SpriteGroup* g = solid_sprite(0, 0, 64, 32, kGreen, 10.0f, 0);
  draw_frame();
  EXPECT_EQ(pixel(320, 240), 0x00ff00u);
  // The lower edge falls inside row 274, so the check stays on row 273, the last one fully
  // covered.
  EXPECT_EQ(pixel(399, 273), 0x00ff00u);
  EXPECT_EQ(pixel(400, 250), 0u);
  EXPECT_EQ(pixel(319, 250), 0u);
  EXPECT_EQ(pixel(330, 239), 0u);
  free_sprite_group(g);
}

TEST_F(Ui2dDrawTest, LayersAndDepthsDrawInOrder) {
  // Same layer: the smaller depth is drawn later, on top.
  SpriteGroup* back = solid_sprite(-100, -100, 100, 100, kRed, 50.0f, 0);
  SpriteGroup* front = solid_sprite(-50, -50, 100, 100, kGreen, 5.0f, 0);
  // Layer 1 is drawn last of all, whatever its depth.
  SpriteGroup* top = solid_sprite(20, 20, 60, 60, kBlue, 500.0f, 1);
  draw_frame();
  EXPECT_EQ(pixel(sx(-90), sy(-90)), 0xff0000u);  // only the back one
  EXPECT_EQ(pixel(sx(-20), sy(-20)), 0x00ff00u);  // overlap: front wins
  EXPECT_EQ(pixel(sx(40), sy(40)), 0x0000ffu);    // layer 1 over front
  free_sprite_group(back);
  free_sprite_group(front);
  free_sprite_group(top);
}

TEST_F(Ui2dDrawTest, StatePairScissorsOnlyItsDepthBand) {
  // The two nodes sort among the sprites by depth: 60 is drawn before the first node at 40, 30
  // falls between them, and 10 comes after the second at 20.
  StatePair* pair = create_state_pair(40.0f, 20.0f);
  const float clip[4] = {-256, -224, 256, 448};  // left half of the screen
  set_state_scissor_rect(pair->first, clip);
  SpriteGroup* before = solid_sprite(-256, -224, 512, 100, kRed, 60.0f, 0);   // drawn before the band
  SpriteGroup* inside = solid_sprite(-256, -100, 512, 100, kGreen, 30.0f, 0);  // inside the band
  SpriteGroup* after = solid_sprite(-256, 50, 512, 100, kBlue, 10.0f, 0);     // after the band
  draw_frame();
  EXPECT_EQ(pixel(600, 20), 0xff0000u);
  EXPECT_EQ(pixel(100, 200), 0x00ff00u);
  EXPECT_EQ(pixel(600, 200), 0u);  // clipped
  // Blue ends at y 150, which is row 400.7, so row 400 is the last it covers; a shorter sprite
  // would miss this pixel.
  EXPECT_EQ(pixel(600, 400), 0x0000ffu);
  free_sprite_group(before);
  free_sprite_group(inside);
  free_sprite_group(after);
  free_state_pair(pair);
}

TEST_F(Ui2dDrawTest, NextLayerStartsFromTheDefaultState) {
  RenderStateNode* n = create_state_node_updated();
  const float clip[4] = {-256, -224, 10, 10};
  set_state_scissor_rect(n, clip);
  // Depth 100 puts the node ahead of the sprite at 50 in the same layer, so the scissor is set
  // before that sprite is drawn.
  set_state_depth(n, 100.0f);
  SpriteGroup* clipped = solid_sprite(-256, -224, 512, 448, kRed, 50.0f, 2);
  SpriteGroup* later = solid_sprite(0, 0, 100, 100, kGreen, 50.0f, 0);
  set_state_layer(n, 2);
  draw_frame();
  // The 10 by 10 clip is about 12 by 10 pixels in the top left corner, so (5, 5) lies inside it.
  EXPECT_EQ(pixel(5, 5), 0xff0000u);
  EXPECT_EQ(pixel(sx(50), sy(50)), 0x00ff00u);  // layer 0 is not clipped
  EXPECT_EQ(pixel(600, 50), 0u);
  free_sprite_group(clipped);
  free_sprite_group(later);
  free_state_node(n);
}

TEST_F(Ui2dDrawTest, ScissorRectOfTheWholeScreenEqualsTheDefault) {
  RenderStateNode* n = create_state_node();
  const float whole[4] = {-256, -224, 512, 448};
  set_state_scissor_rect(n, whole);
  EXPECT_EQ(n->scissor, g_screen_2d.scissor);
  // Setting the rectangle flags the scissor alone, so the node leaves every other state as it was.
  EXPECT_EQ(n->mask, kStateScissor);
  free_state_node(n);
}

TEST_F(Ui2dDrawTest, PolylineDrawsOneLineLessThanPoints) {
  SpriteGroup* g = create_sprite_group();
  set_group_draw_mode(g, kDrawPolylines);
  Polyline* l = add_polyline(g, 2);
  // Both ends lie on y 0, which is row 240, and the line runs from column 195 to 445, so column
  // 320 is its middle.
  const float a[4] = {-100, 0, 0, 0}, b[4] = {100, 0, 0, 0};
  set_polyline_point(l, 0, a);
  set_polyline_point(l, 1, b);
  set_polyline_colour(l, kGreen);
  set_group_depth(g, 10.0f);
  draw_frame();
  EXPECT_EQ(pixel(320, 240), 0x00ff00u);
  EXPECT_EQ(pixel(320, 250), 0u);
  free_sprite_group(g);
}

}  // namespace
