// The menu widget kit: text items and their row layout, the menu window's
// double buffering, the sub menu's states and limits, the menu header's
// fallback to the standard band.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/console/game_objects.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_window.h"
#include "ui2d/scroll_help.h"
#include "ui2d/sub_menu.h"
#include "ui2d/text_items.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"
#include "ui2d_fixture.h"
#include "writers/demo_front_end.h"
#include "writers/layout_writer.h"

namespace {

// Steps text items, the menu window, sub menus, the help window and the menu header by hand and
// reads their fields back, without drawing a frame. The menu and help windows move on with their
// own update calls, while the sub menus move on when run_display_objects walks the object lists,
// which is why the fixture clears those lists. Loops that wait for a phase stop after 40 updates,
// so a window that never gets there ends in a failed check and not in a hang. Objects are released
// before what they were built on, such as the root node or the layout file.
class MenuWidgetTest : public ui2dtest::Ui2dTest {
 protected:
  // The pool is emptied before the lists are reset, so no object of an earlier test is left to be
  // stepped. The font is a fatal assertion because the text sizes checked below depend on it; when
  // it fails here, the test body is not run.
  void SetUp() override {
    Ui2dTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    ASSERT_TRUE(ui2dtest::install_font(23, ui2dtest::box_font(ui2dtest::ascii_codes())));
  }
  static ContentRef text(const char* s) { return ContentRef{kContentString, s, 0}; }
  // A null string becomes an empty one, because building a std::string from a null pointer is
  // undefined.
  static std::string row_text(const MenuContents* c, int i) {
    const char* s = text_node_string(c->rows[i].item.node);
    return s ? s : "";
  }
};

// ------------------------------------------------------------- text items

TEST_F(MenuWidgetTest, RowLayoutMeasuresWrapsAndAlignsItems) {
  UiNode* root = create_root_node();
  TextItem items[3];
  // A centred one-line item, a long wrapping one that ends the row, and a
  // third on the next row.
  ASSERT_EQ(text_item_create(&items[0], 1 | kItemNoWrap, 0, root, 23, "OK"), 1);
  // The sixteen letters and their spaces do not fit in the limit of 100, which forces the wrap,
  // and the end-of-row flag sends the next item to a new row.
  ASSERT_EQ(text_item_create(&items[1], 0, kItemEndsRow, root, 23, "a b c d e f g h i j k l m n o p"), 1);
  ASSERT_EQ(text_item_create(&items[2], 0, 0, root, 23, "next"), 1);
  EXPECT_EQ(text_item_create(&items[0], 0, 0, root, 23, "again"), 0) << "an item in use is refused";
  float pen[2] = {0, 0}, extents[2] = {0, 0};
  layout_rows(items, 3, 100.0f, pen, extents, 23);
  EXPECT_FLOAT_EQ(items[0].height, 16.0f);
  EXPECT_FLOAT_EQ(items[0].x, (100.0f - items[0].width) / 2.0f);
  EXPECT_LE(items[1].x + items[1].width, 100.0f) << "never wider than the limit";
  EXPECT_GT(items[1].height, 16.0f) << "the long text wraps";
  // A text of n lines is 16n + 6(n - 1) high, so one more gap makes it a multiple of 22: two lines
  // give 38, and 38 + 6 = 44.
  EXPECT_FLOAT_EQ(std::fmod(items[1].height + 6.0f, 22.0f), 0.0f) << "whole lines of 16 and 6 between";
  EXPECT_FLOAT_EQ(extents[0], 100.0f) << "a centred item takes the whole width";
  // The gap between rows is the same 6 as between the lines inside an item.
  EXPECT_FLOAT_EQ(items[2].y, items[1].y + items[1].height + 6.0f);
  EXPECT_FLOAT_EQ(items[2].x, 0.0f);
  // Colour locks and clipping.
  const std::uint8_t red[4] = {255, 0, 0, 255};
  text_item_lock_colour(&items[2], 1);
  text_item_set_colour(&items[2], red);
  EXPECT_EQ(node_as<TextNode>(items[2].node, kNodeText)->colour[0], 0) << "a locked item keeps its colour";
  // The clip range starts one unit below the item's bottom edge, so the item lies wholly outside
  // and its node is hidden. The next call starts the range at 0, which takes the item in again and
  // shows it.
  text_item_clip(&items[2], items[2].y + items[2].height + 1.0f, 500.0f);
  EXPECT_EQ(items[2].node->visible, 0);
  text_item_clip(&items[2], 0.0f, 500.0f);
  EXPECT_EQ(items[2].node->visible, 1);
  // The items go before the root node they were created under. A released item reports kind 0.
  for (TextItem& t : items) text_item_release(&t);
  EXPECT_EQ(text_item_kind(&items[0]), 0);
  free_root_node(root);
}

// ------------------------------------------------------------ menu window

TEST_F(MenuWidgetTest, NewContentsShowOnlyAfterTheNextOpeningHasEnded) {
  MenuWindow* w = window_create(7);
  EXPECT_EQ(w->font, 23);
  EXPECT_EQ(window_phase(w), 0);
  MenuWindowContent a;
  a.title = text("Title");
  a.rows[0] = text("one");
  a.rows[1] = text("two");
  // A content kind the window does not take as a row is skipped, so three filled entries give a
  // row count of 2.
  a.rows[2] = ContentRef{5, "ignored", 0};
  window_set_contents(w, &a);
  window_open_zoom(w);
  for (int i = 0; i < 40 && window_phase(w) != 2; ++i) window_update(w);
  ASSERT_EQ(window_phase(w), 2);
  const MenuContents* shown = window_shown_contents(w);
  EXPECT_EQ(shown->row_count, 2);
  EXPECT_EQ(row_text(shown, 1), "two");
  EXPECT_NE(shown->cursor, nullptr);

  MenuWindowContent b;
  b.lines[0] = text("just a line");
  // Contents set on an open window wait. They replace the shown ones when the next opening reaches
  // phase 2, so the old two rows are still reported in phase 0 to 1 of that change.
  window_set_contents(w, &b);
  EXPECT_EQ(window_shown_contents(w)->row_count, 2) << "still the old contents";
  window_open_zoom(w);
  window_update(w);
  EXPECT_EQ(window_phase(w), 1);
  window_set_instant(w, 1);
  EXPECT_EQ(w->instant, 0) << "ignored while opening";
  EXPECT_EQ(window_shown_contents(w)->row_count, 2) << "the old contents stay during the opening";
  for (int i = 0; i < 40 && window_phase(w) != 2; ++i) window_update(w);
  shown = window_shown_contents(w);
  EXPECT_EQ(shown->row_count, 0);
  EXPECT_EQ(shown->line_count, 1);
  EXPECT_EQ(shown->cursor, nullptr) << "no rows, no cursor frame";
  // The cursor is held to 0..9 whatever the row count: the shown contents have no rows here, yet
  // 12 becomes 9 and -3 becomes 0.
  window_set_cursor(w, 12);
  EXPECT_EQ(w->cursor, 9);
  window_set_cursor(w, -3);
  EXPECT_EQ(w->cursor, 0);

  window_hide(w);
  // Hiding takes updates as well. The window is released once phase 4 is reached.
  for (int i = 0; i < 40 && window_phase(w) != 4; ++i) window_update(w);
  EXPECT_EQ(window_phase(w), 4);
  window_release(w);
  EXPECT_EQ(window_phase(nullptr), -1);
}

// --------------------------------------------------------------- sub menu

TEST_F(MenuWidgetTest, SubMenusOpenLimitTheirEntriesAndHandTheirParentBack) {
  const char* texts[12] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
  SubMenu* top = sub_menu_create(nullptr);
  ASSERT_NE(top, nullptr);
  // Twelve texts are offered but a top menu keeps eleven, so its last cursor position is 10.
  sub_menu_open(top, texts, nullptr, 12);
  EXPECT_EQ(top->item_count, 11);
  EXPECT_EQ(top->state, 1);
  for (int i = 0; i < 12; ++i) run_display_objects();
  EXPECT_EQ(top->state, 2);
  // An index past the end is clamped to the last entry: 40 becomes 10.
  EXPECT_EQ(sub_menu_set_cursor(top, 40), 0);
  EXPECT_EQ(top->cursor, 10);
  // The flags run parallel to the entries; only index 1 is set and the rest are zero.
  const std::int32_t disabled[11] = {0, 1};
  sub_menu_disable(top, disabled);
  EXPECT_EQ(sub_menu_set_cursor(top, 1), 1) << "a disabled entry is reported; the cursor still moves";
  EXPECT_EQ(top->cursor, 1);

  SubMenu* child = sub_menu_create(top);
  ASSERT_EQ(top->child, child);
  sub_menu_open(child, texts, nullptr, 12);
  // The title row takes one of the eleven places, which leaves the child ten entries.
  EXPECT_EQ(child->item_count, 10);
  EXPECT_EQ(child->flags & 1, 1) << "the parent's entry is its title row";
  // Opening the child moves the parent from state 2 to 3, and it rests in state 4 while the child
  // is open. Closing the child takes it through 5 back to 2.
  EXPECT_EQ(top->state, 3);
  for (int i = 0; i < 12; ++i) run_display_objects();
  EXPECT_EQ(top->state, 4);
  EXPECT_EQ(child->state, 2);
  // Closing returns the parent, or null for a top menu. The child pointer is not used after this,
  // since the child ends during the following steps and the parent's link to it is cleared.
  EXPECT_EQ(sub_menu_close(child), top);
  EXPECT_EQ(top->state, 5);
  for (int i = 0; i < 30; ++i) run_display_objects();
  EXPECT_EQ(top->child, nullptr) << "the child slid out and ended";
  EXPECT_EQ(top->state, 2) << "the parent showed itself again";
  EXPECT_EQ(sub_menu_close(top), nullptr);
  run_display_objects();
}

// ------------------------------------------------------------ scroll help

TEST_F(MenuWidgetTest, ScrollHelpClampsAtBothEndsAndOnlyScrollsAListTallerThanItsPanel) {
  std::vector<ContentRef> refs(30, text("A line of help text that fills the panel row after row."));
  std::vector<const ContentRef*> list;
  // The list holds addresses into refs, so refs must not grow or move while the list is in use.
  for (const ContentRef& r : refs) list.push_back(&r);
  HelpWindow* w = help_window_create(5);
  help_window_set_contents(w, list.data(), static_cast<int>(list.size()));
  w->state = 2;
  for (int i = 0; i < 40 && help_window_phase(w) != 2; ++i) help_window_update(w);
  ASSERT_EQ(help_window_phase(w), 2);
  ASSERT_NE(w->clip, nullptr) << "a tall list is clipped";
  EXPECT_NE(w->scroll_bar, nullptr);
  EXPECT_EQ(help_window_scroll_up(w), 0) << "already at the top";
  EXPECT_FLOAT_EQ(w->target_offset, 0.0f);
  // Scrolling moves the target offset at once, while the shown offset catches up in
  // help_window_update.
  EXPECT_EQ(help_window_scroll_down(w), 1);
  EXPECT_FLOAT_EQ(w->target_offset, kHelpScrollStep);
  help_window_update(w);
  EXPECT_FLOAT_EQ(w->shown_offset, kHelpScrollStep / 4.0f) << "the view follows a quarter of the way";
  for (int i = 0; i < 500; ++i) help_window_scroll_down(w);
  float inner[4];
  window_body_inner_rect(&w->body, 1, inner);
  // The furthest scroll is the content height less the height of the visible inner area; the 500
  // calls above would go far past it without the clamp.
  const float room = window_body_content_height(&w->body) - inner[3];
  EXPECT_GT(room, 0.0f);
  EXPECT_FLOAT_EQ(w->target_offset, room) << "stops at the end";
  const float end = w->target_offset;
  help_window_scroll_down(w);
  EXPECT_FLOAT_EQ(w->target_offset, end);
  for (int i = 0; i < 100; ++i) help_window_update(w);
  EXPECT_FLOAT_EQ(w->shown_offset, end) << "the view settles on the target";
  for (int i = 0; i < 500; ++i) help_window_scroll_up(w);
  EXPECT_FLOAT_EQ(w->target_offset, 0.0f);
  help_window_close(w);
  for (int i = 0; i < 40 && help_window_phase(w) != 4; ++i) help_window_update(w);
  EXPECT_EQ(help_window_phase(w), 4);
  help_window_release(w);

  HelpWindow* small = help_window_create(23);
  const ContentRef one = text("Short.");
  const ContentRef* few[1] = {&one};
  help_window_set_contents(small, few, 1);
  // The single short entry goes through the same opening, so the missing clip and scroll bar come
  // from its height and not from a window still closed.
  small->state = 2;
  for (int i = 0; i < 40 && help_window_phase(small) != 2; ++i) help_window_update(small);
  EXPECT_EQ(small->clip, nullptr);
  EXPECT_EQ(small->scroll_bar, nullptr);
  EXPECT_EQ(help_window_scroll_down(small), 0) << "a list that fits does not scroll";
  EXPECT_FLOAT_EQ(small->target_offset, 0.0f);
  help_window_release(small);
}

// ------------------------------------------------------------- menu header

TEST_F(MenuWidgetTest, HeaderFallsBackToTheStandardBandWithoutItsTexture) {
  // The standard layout is registered before the header is set, so that the fallback has something
  // to build its instance from.
  const std::vector<std::uint8_t> bytes = writers::write_layout_file(writers::demo_menu_header_layout_data());
  ASSERT_NE(add_layout_file(kHeaderStandardLayout, bytes.data(), bytes.size()), nullptr);
  EXPECT_EQ(clear_menu_header(), 1) << "nothing to clear";
  menu_header_set(0, 3, 0x12C0019, 1);
  EXPECT_EQ(g_menu_header.type, 0);
  EXPECT_EQ(menu_header_active(), 1);
  ASSERT_NE(g_menu_header.standard[0], nullptr);
  EXPECT_EQ(g_menu_header.alternate[0], nullptr);
  EXPECT_EQ(layout_visible(g_menu_header.standard[0]), 1);
  // Hiding only switches the band off; the header is still cleared afterwards, which resets the
  // mode to 8.
  menu_header_show(0);
  EXPECT_EQ(layout_visible(g_menu_header.standard[0]), 0);
  EXPECT_EQ(g_menu_header.shown, 0);
  EXPECT_EQ(clear_menu_header(), 1);
  EXPECT_EQ(menu_header_active(), 0);
  EXPECT_EQ(g_menu_header.mode, 8);
  free_layout_file(kHeaderStandardLayout);
}

}  // namespace
