// The list box drawn headless: its plate with the selected line's bar, the
// arrows of the kinds that have them, nothing while hidden.
#include <gtest/gtest.h>

#include "ui2d/list_box.h"
#include "ui2d_fixture.h"

namespace {

using ListBoxDrawTest = ui2dtest::Ui2dDrawTest;

int sx(float x) { return static_cast<int>((x + 256.0f) * 640.0f / 512.0f); }
int sy(float y) { return static_cast<int>((y + 224.0f) * 480.0f / 448.0f); }
int red(std::uint32_t p) { return (p >> 16) & 255; }
int blue(std::uint32_t p) { return p & 255; }
// The gold bar over the navy plate, and the plate alone.
bool warm(std::uint32_t p) { return red(p) > blue(p) + 40; }
bool navy(std::uint32_t p) { return blue(p) > red(p) + 10; }

TEST_F(ListBoxDrawTest, TheSelectedLineCarriesTheBarAndHiddenBoxesDrawNothing) {
  constexpr float kRect[4] = {-90, 0, 180, 36};
  ListBox* box = list_box_create(3, kRect);
  ASSERT_NE(box, nullptr);
  list_box_set_depth(box, 10.0f);
  list_box_set_text(box, 0, "First");
  list_box_set_text(box, 1, "Second");
  // Created hidden.
  clear();
  draw_frame();
  EXPECT_EQ(pixel(sx(0), sy(9)), 0u);

  const struct {
    int line;
    bool top_bar, bottom_bar;
  } cases[] = {{0, true, false}, {1, false, true}};
  list_box_show(box, 1);
  for (const auto& c : cases) {
    list_box_set_line(box, c.line, 1);
    list_box_set_line(box, 1 - c.line, 0);
    clear();
    draw_frame();
    // Sampled between the texts and the arrows.
    const std::uint32_t top = pixel(sx(-60), sy(9)), bottom = pixel(sx(-60), sy(27));
    EXPECT_EQ(warm(top), c.top_bar) << "line " << c.line << std::hex << " top " << top;
    EXPECT_EQ(navy(bottom), !c.bottom_bar) << "line " << c.line << std::hex << " bottom " << bottom;
    EXPECT_EQ(warm(bottom), c.bottom_bar) << "line " << c.line;
  }
  // Kind 3 has its arrows: gold triangles inside the ends, at mid height.
  EXPECT_TRUE(warm(pixel(sx(-78), sy(18)))) << "left arrow";
  EXPECT_TRUE(warm(pixel(sx(78), sy(18)))) << "right arrow";
  list_box_show(box, 0);
  clear();
  draw_frame();
  EXPECT_EQ(pixel(sx(-60), sy(9)), 0u) << "hidden again";
  list_box_release(box);

  // Kinds 0 and 1 have no arrows; kinds outside 0..3 and a missing
  // rectangle give no box.
  ListBox* plain = list_box_create(0, kRect);
  list_box_set_depth(plain, 10.0f);
  list_box_show(plain, 1);
  clear();
  draw_frame();
  EXPECT_TRUE(navy(pixel(sx(-78), sy(18)))) << "no left arrow";
  list_box_release(plain);
  EXPECT_EQ(list_box_create(4, kRect), nullptr);
  EXPECT_EQ(list_box_create(-1, kRect), nullptr);
  EXPECT_EQ(list_box_create(0, nullptr), nullptr);
  list_box_release(nullptr);
}

}  // namespace
