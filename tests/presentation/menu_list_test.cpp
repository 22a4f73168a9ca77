// The menu kit: the builder's three passes, the whole-list fade, the menu
// task object, pad handler registration and the confirmation window.
#include <gtest/gtest.h>

#include <vector>

#include "hud_fixture.h"
#include "match/core/sim_rate.h"
#include "presentation/menu_list.h"
#include "presentation/ui_text_images.h"
#include "shell/console/pad_events.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_window.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui2d.h"
#include "ui2d/window_frames.h"
#include "writers/layout_writer.h"

namespace {

constexpr FileId kMenuLayout = 0x7F001;
// Period labels of the HUD's text bank (table 10).
constexpr std::uint32_t kTexts[4] = {0xA0011, 0xA0012, 0xA0013, 0xA0014};

// Sets 0..2 share one frame: text parts 0..3 at the given y positions
// (parts 0..2 with loaded texts, part 3 with a text no bank holds) and
// anchors 10 (a 40 x 20 box) and 11 (empty).
LayoutFile* install_menu_layout(const std::vector<int>& ys) {
  LayoutData d = writers::interface_sheet_layout();
  LayoutFrame f = writers::layout_frame({});
  for (std::size_t i = 0; i < ys.size(); ++i) {
    LayoutTextPart t;
    t.x = -50 * 16;
    t.y = static_cast<std::int16_t>(ys[i] * 16);
    t.width = 100 * 16;
    t.height = 16 * 16;
    t.id = static_cast<std::uint16_t>(i);
    t.text_id = i < 3 ? kTexts[i] : 0x7F0001;
    f.text_parts.push_back(t);
  }
  f.anchors = {writers::layout_anchor(10, 20.0f, 30.0f, 40.0f, 20.0f), writers::layout_anchor(11, 0, 0, 0, 0)};
  d.frames = {f};
  d.sets = {writers::layout_key_set({{0, 1}}), writers::layout_key_set({{0, 1}}), writers::layout_key_set({{0, 1}})};
  const std::vector<std::uint8_t> bytes = writers::write_layout_file(d);
  return add_layout_file(kMenuLayout, bytes.data(), bytes.size());
}

std::uint8_t label_alpha(const MenuItem& item) {
  std::uint8_t c[4] = {};
  get_text_colour(layout_item_label(item.node), c);
  return c[3];
}

class MenuListTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    reset_object_lists();
    init_pad_event_handlers();
    mnPadEvInit();
  }
  void TearDown() override {
    free_menu_list(&list);
    free_layout_file(kMenuLayout);
    hudtest::HudTest::TearDown();
  }
  MenuList list;
  MenuItem items[16];
  std::uint8_t ids[kMenuListSlots] = {};
};

TEST_F(MenuListTest, BuilderMakesNodesItemsAndExtrasInRowOrder) {
  LayoutFile* file = install_menu_layout({0, 23, 46, 69});
  ASSERT_NE(file, nullptr);
  const MenuListEntry table[] = {
      {0, kMenuRowText, 0},           // item 0: node 0, line 0
      {-1, kMenuRowNode, 0},          // an empty slot with id 255
      {0, kMenuRowText, -1},          // item 1: no node, keeps its place
      {0, kMenuRowText, 1},           // item 2: the same node 0, line 1
      {1, kMenuRowCopy, -2},          // a copy: id 128
      {1, kMenuRowCopy, 10},          // another copy, placed at part 10: id 129
      {0, kMenuRowTextWhite, 2},      // item 3: white, line 2
      {0, kMenuRowText, 3},           // item 4: a text no bank holds: no node
      {0, kMenuRowSprite, -1},        // clears the current item, not used up
      {0, kMenuRowSpriteTextured, 11},  // item 5: an empty part gives 64 x 48
      {0, kMenuRowText, -2},          // nothing
      {0, kMenuRowMarker0, 10},       // a marker slot
      {0, kMenuRowFrame, -6},         // an extra frame at depth 3000
      {0, kMenuRowListBox, 10},       // an extra list-box slot
  };
  build_menu_list(&list, items, 16, ids, file, table, static_cast<int>(std::size(table)));

  EXPECT_EQ(list.node_count, 7);
  EXPECT_EQ(list.extra_count, 2);
  EXPECT_EQ(list.item_count, 6);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{0, 255, 128, 129}));
  EXPECT_NE(list.slots[0].instance, nullptr);
  EXPECT_EQ(list.slots[1].instance, nullptr);
  EXPECT_NE(list.slots[2].instance, list.slots[3].instance);
  float at[4] = {};
  get_layout_position(list.slots[3].instance, at);
  EXPECT_FLOAT_EQ(at[0], 20.0f);
  EXPECT_FLOAT_EQ(at[1], 30.0f);
  EXPECT_EQ(list.extra_kinds[0], kMenuExtraFrame);
  EXPECT_EQ(list.extra_kinds[1], kMenuExtraListBox);
  ASSERT_NE(list.slots[5].frame, nullptr);

  EXPECT_EQ(items[0].node->owner, list.slots[0].instance);
  EXPECT_EQ(items[2].node->owner, list.slots[0].instance);
  EXPECT_EQ(items[1].node, nullptr);
  EXPECT_EQ(items[4].node, nullptr);
  EXPECT_EQ((std::vector<int>{items[0].row, items[2].row, items[3].row}), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ((std::vector<int>{items[0].colour, items[2].colour, items[3].colour}), (std::vector<int>{6, 6, 0}));
  ASSERT_NE(items[5].sprite, nullptr);
  EXPECT_FLOAT_EQ(items[5].sprite->corners[3][0] - items[5].sprite->corners[0][0], 64.0f);
  EXPECT_FLOAT_EQ(items[5].sprite->corners[3][1] - items[5].sprite->corners[0][1], 48.0f);
  EXPECT_EQ(text_label_string(layout_item_label(items[0].node)), std::string("ET1"));

  free_menu_list(&list);
  EXPECT_EQ(list.node_count, 0);
  EXPECT_EQ(list.extra_count, 0);
  EXPECT_EQ(list.slots[0].instance, nullptr);
}

// The row pitch is the first spacing from 19 to 25 after the first text;
// rows divide by it, truncating.
TEST_F(MenuListTest, RowPitchIsTheFirstSpacingFrom19To25) {
  struct Case {
    std::vector<int> ys;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {{0, 23, 46}, {0, 1, 2}},
      {{10, 29, 48}, {0, 1, 2}},     // pitch 19
      {{0, 25, 50}, {0, 1, 2}},      // pitch 25
      {{0, 26, 52}, {0, 1, 2}},      // none in 19..25: 23
      {{0, 18, 40}, {0, 0, 1}},      // 18 is below: the pitch is 23
      {{0, 52, 70}, {0, 2, 3}},      // 52 and 70 are above: 23
  };
  for (const Case& c : cases) {
    LayoutFile* file = install_menu_layout(c.ys);
    const MenuListEntry table[] = {{0, kMenuRowText, 0}, {0, kMenuRowText, 1}, {0, kMenuRowText, 2}};
    list = MenuList{};
    build_menu_list(&list, items, 16, nullptr, file, table, 3);
    std::vector<int> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(items[i].row);
    EXPECT_EQ(rows, c.rows) << "first y " << c.ys[0] << ", second " << c.ys[1];
    free_menu_list(&list);
    free_layout_file(kMenuLayout);
  }
}

TEST_F(MenuListTest, FadesStepBy64AndEndOnTheFifthCall) {
  LayoutFile* file = install_menu_layout({0, 23});
  const MenuListEntry table[] = {{0, kMenuRowText, 0}, {0, kMenuRowFrame, -5}};
  build_menu_list(&list, items, 16, ids, file, table, 2);
  std::uint8_t fade[2] = {0, 1};
  std::vector<int> applied;
  int calls = 0;
  while (fade[1] != 0 && calls < 10) {
    EXPECT_EQ(menu_list_fade_step(&list, fade), 0);
    applied.push_back(label_alpha(items[0]));
    ++calls;
  }
  EXPECT_EQ(applied, (std::vector<int>{0, 64, 128, 192, 255}));
  EXPECT_EQ(list.slots[0].instance->colour_mode, 0);  // the override is off again
  EXPECT_FLOAT_EQ(list.slots[1].frame->opacity, 1.0f);

  fade[0] = 255;
  fade[1] = 255;
  applied.clear();
  int ended_on = 0;
  for (int call = 1; call <= 6 && !ended_on; ++call) {
    if (menu_list_fade_step(&list, fade)) ended_on = call;
    else applied.push_back(label_alpha(items[0]));
  }
  EXPECT_EQ(applied, (std::vector<int>{255, 191, 127, 63}));
  EXPECT_EQ(ended_on, 5);
  EXPECT_EQ(list.slots[0].instance->colour_mode, 2);
  EXPECT_EQ(list.slots[0].instance->colour[3], 63 / 2);
}

int g_updates = 0, g_exits = 0, g_finish_after = 0;
int count_update(void*) { return ++g_updates >= g_finish_after ? 1 : 0; }
void count_exit(void*) { ++g_exits; }

TEST_F(MenuListTest, MenuTaskRunsUntilDoneAndEndingSkipsTheExit) {
  struct Case {
    bool end_early;
    int updates, exits;
  };
  for (const Case c : {Case{false, 3, 1}, Case{true, 1, 0}}) {
    g_updates = g_exits = 0;
    g_finish_after = 3;
    GameObject* task = start_menu_task(count_update, count_exit, nullptr);
    ASSERT_NE(task, nullptr);
    run_logic_objects();  // init
    run_logic_objects();  // first update
    if (c.end_early) end_menu_task(task);
    for (int i = 0; i < 6; ++i) run_logic_objects();
    EXPECT_EQ(g_updates, c.updates);
    EXPECT_EQ(g_exits, c.exits);
  }
}

int noop_handler(int, int, int, int) { return 0; }

TEST_F(MenuListTest, PadHandlersFollowTheMapAndReleaseKeepsTheRunningOne) {
  std::int32_t ids4[4];
  const MenuPadFn handlers[4] = {noop_handler, nullptr, noop_handler, noop_handler};
  register_pad_handlers(8, ids4, handlers, 4);
  EXPECT_EQ(std::vector<int>(ids4, ids4 + 4), (std::vector<int>{-1, -1, -1, -1}));
  register_pad_handlers(2, ids4, handlers, 4);
  EXPECT_GE(ids4[0], 0);
  EXPECT_EQ(ids4[1], -1);
  EXPECT_GE(ids4[3], 0);
  const std::int32_t keep = ids4[2];
  release_pad_handlers(ids4, 4, keep);
  EXPECT_EQ(std::vector<int>(ids4, ids4 + 4), (std::vector<int>{-1, -1, -1, -1}));
  // The kept handler is still registered: removing it now is its first removal.
  remove_pad_event_handler(keep);
}

int g_confirm_exit = 0;
void on_confirm_exit(int result) { g_confirm_exit = result; }

// A message closes by itself after 15 seconds of frames at the match rate.
TEST_F(MenuListTest, MessageWindowClosesItselfAfterFifteenSeconds) {
  for (int fps : {60, 50}) {
    g_sim_rate.sim_fps = static_cast<std::uint8_t>(fps);
    g_menu_pad_slot = 0;
    g_confirm_exit = 0;
    ConfirmWindow* c = open_confirm_window(kTexts[0], noop_handler, nullptr, on_confirm_exit);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, 1);
    EXPECT_GE(c->handler_ids[0], 0);
    run_logic_objects();  // the task's init
    int closed_at = 0;
    for (int frame = 1; frame <= 15 * fps + 200 && g_confirm_exit == 0; ++frame) {
      run_logic_objects();
      if (!closed_at && c->handler_ids[0] == -1) closed_at = frame;
    }
    EXPECT_EQ(closed_at, 15 * fps);
    EXPECT_EQ(g_confirm_exit, -1);
    free_confirm_window(c);
    EXPECT_EQ(g_confirm_window, nullptr);
  }
}

}  // namespace

namespace {

// A name sprite takes the whole name image, no wider than the sprite was.
TEST_F(MenuListTest, NameSpritesKeepToTheirWidth) {
  std::vector<const char*> names(64, "A");
  names[32 + 3] = "LONGNAME";
  TextImageTable* table = create_text_image_table(names.data(), 64, 23, 0, 0, 0, 0);
  ASSERT_NE(table, nullptr);
  g_player_text_images.names = table;
  const int full = text_image_width(table, 35);
  ASSERT_GT(full, 30);
  SpriteGroup* group = create_menu_sprite_group(1, 100.0f);
  const float narrow[4] = {5.0f, 6.0f, 30.0f, 10.0f};
  Sprite* s = add_menu_sprite(group, narrow, nullptr);
  EXPECT_EQ(set_sprite_name(s, 1, 3), 30);
  EXPECT_FLOAT_EQ(s->corners[0][0], 5.0f);
  EXPECT_FLOAT_EQ(s->corners[1][0], 35.0f);
  const float none[4] = {0, 0, 0, 0};
  Sprite* wide = add_menu_sprite(group, none, nullptr);
  EXPECT_EQ(set_sprite_name_black(wide, 1, 3), full);
  EXPECT_EQ(wide->colours[0][0], 0);
  free_sprite_group(group);
  g_player_text_images.names = nullptr;
  free_text_image_table(table);
}

}  // namespace
