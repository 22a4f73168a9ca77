// UiStateTimer steps, position labels and text fitting through short forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/console/game_objects.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/widgets.h"
#include "ui2d_fixture.h"
#include "writers/text_bank_writer.h"

namespace {

std::vector<int> steps_of(UiStateTimer t, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(ui_state_step(&t));
  return v;
}

TEST(UiStateTimerTest, StepsTowardTheTarget) {
  UiStateTimer t;
  ui_state_set_steps(&t, 8);
  ui_state_request(&t, 100);
  EXPECT_EQ(ui_state_pending(&t), 1);
  EXPECT_EQ(steps_of(t, 8), (std::vector<int>{14, 28, 42, 56, 70, 85, 100, 100}));
  // A difference smaller than the remaining steps moves nothing until the
  // remaining steps are few enough.
  UiStateTimer small{0, 3, 0, 8};
  EXPECT_EQ(steps_of(small, 7), (std::vector<int>{0, 0, 0, 0, 1, 2, 3}));
  UiStateTimer down{100, -20, 0, 4};
  EXPECT_EQ(steps_of(down, 3), (std::vector<int>{60, 20, -20}));
  for (std::int16_t steps : {0, 1}) {
    UiStateTimer quick{5, 50, 0, steps};
    EXPECT_EQ(ui_state_step(&quick), 50);
  }
  // Asking for the current target restarts the count, not the value.
  UiStateTimer mid{28, 100, 2, 8};
  ui_state_request(&mid, 100);
  EXPECT_EQ(mid.step, 0);
  EXPECT_EQ(ui_state_current(&mid), 28);
  EXPECT_EQ(ui_state_step(nullptr), 0);
  EXPECT_EQ(ui_state_pending(nullptr), 0);
}

using WidgetTest = ui2dtest::Ui2dTest;

TEST_F(WidgetTest, PositionLabels) {
  SpriteGroup* g = create_sprite_group();
  Sprite* s = add_sprite(g);
  EXPECT_EQ(set_position_label(s, 23), 0);
  EXPECT_EQ(s->uvs[0], 0u);
  ASSERT_EQ(set_position_label(s, 9), 1);  // column 1, row 1
  EXPECT_EQ(s->uvs[0], texel_word(30, 17));
  EXPECT_EQ(s->uvs[3], texel_word(58, 32));
  EXPECT_EQ(s->visible, 1);
  EXPECT_EQ(position_label_of_group(1), -1);
  EXPECT_EQ(position_label_of_group(11), 21);
  EXPECT_EQ(set_position_label_of_group(s, 13), 0);
  // (role, label) through the roles' position codes 0, 1, 2, 3, 12 and 16.
  const int labels[][2] = {{0, 0}, {2, 3}, {4, 2}, {5, 3}, {26, 16}, {38, 22}};
  for (const auto& [role, label] : labels) EXPECT_EQ(position_label_of_role(static_cast<std::uint8_t>(role)), label) << role;
  free_sprite_group(g);
}

TEST_F(WidgetTest, TextFittingFollowsShortFormsAndEndsOnACycle) {
  ASSERT_TRUE(ui2dtest::install_font(3, ui2dtest::box_font(ui2dtest::ascii_codes())));
  const std::string wide = "many words that wrap over lines";
  const std::vector<writers::TextTableSpec> tables = {
      {5, {{1, 2, wide}, {2, 1, wide + " too"}, {3, 4, wide}, {4, 0, "ok"}, {6, 9, wide}}}};
  const std::vector<std::uint8_t> bytes = writers::write_text_bank(tables);
  ASSERT_NE(text_bank_loaded(0x30090, bytes.data(), bytes.size(), 1), nullptr);
  TextLabel* label = create_text_label(3, nullptr, "x");
  ASSERT_NE(label, nullptr);
  set_text_size(label, 60, 16);
  set_text_fitting(label, 5 * 65536 + 3);
  EXPECT_STREQ(text_label_string(label), "ok");
  set_text_fitting(label, 5 * 65536 + 1);  // 1 -> 2 -> 1 ...: ends after a bound
  EXPECT_NE(std::string(text_label_string(label)).find("many"), std::string::npos);
  set_text_fitting(label, 5 * 65536 + 6);  // link to a missing entry
  EXPECT_STREQ(text_label_string(label), wide.c_str());
  free_text_label(label);
  unload_text_bank(0x30090);
}

}  // namespace

namespace {

// Object pools: objects go from the free list to the front of the in-use
// list and back; a release leaves no object pointing at a freed list.
TEST_F(WidgetTest, ObjectPoolTakesGivesBackAndReleasesCleanly) {
  g_list_head_pool = ListHeadPool{};
  GameObject objects[3];
  for (GameObject& o : objects) init_list_node(&o.node, &o);
  ObjectPool* pool = object_pool_create(nullptr);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->flags, 1u);
  const std::int32_t free_heads = g_list_head_pool.free;
  for (GameObject& o : objects) object_pool_add(pool, &o);
  EXPECT_EQ(pool->added, 3);
  EXPECT_EQ(object_pool_take(pool), &objects[0]);
  EXPECT_EQ(object_pool_take(pool), &objects[1]);
  EXPECT_EQ(object_pool_in_use(pool)->first->owner, &objects[1]);
  EXPECT_EQ(object_pool_in_use(pool)->count, 2);
  object_pool_give_back(pool, &objects[0]);
  EXPECT_EQ(object_pool_take(pool), &objects[0]);
  EXPECT_EQ(object_pool_take(pool), &objects[2]);
  EXPECT_EQ(object_pool_take(pool), nullptr);
  object_pool_give_back(pool, &objects[1]);
  object_pool_release(pool);
  for (GameObject& o : objects) EXPECT_EQ(o.node.list, nullptr);
  EXPECT_EQ(g_list_head_pool.free, free_heads + 2);

  // A caller's record is cleared, not freed.
  ObjectPool own;
  ASSERT_EQ(object_pool_create(&own), &own);
  EXPECT_EQ(own.flags, 0u);
  object_pool_add(&own, &objects[0]);
  object_pool_release(&own);
  EXPECT_EQ(own.in_use, nullptr);
  EXPECT_EQ(own.added, 0);
  EXPECT_EQ(object_pool_take(&own), nullptr);
  EXPECT_EQ(object_pool_take(nullptr), nullptr);
}

// The attribute lookups stay inside the built-in table.
TEST(TeamAttributeTest, LookupsOutsideTheTableGiveZero) {
  for (int index : {-1, 244, 100000}) EXPECT_EQ(team_attribute_of_record(index), 0) << index;
  for (int number : {-5, 282, 70000}) EXPECT_EQ(team_attribute(number), 0) << number;
}

}  // namespace
