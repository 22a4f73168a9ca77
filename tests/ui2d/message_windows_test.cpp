// The button help bar: order by rank, fading, narrowing to the screen,
// no-hint texts, repeats and the save stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/console/game_objects.h"
#include "ui2d/message_windows.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui2d.h"
#include "ui2d/widgets.h"
#include "ui2d_fixture.h"
#include "writers/text_bank_writer.h"

namespace {

// Feeds key and text pairs to the button help bar and reads the result from the global
// g_message_bar. Pairs go in by string, by text id or as six ids for fixed keys, and the windows
// come out sorted by key rank, whatever the order of the call. Fading moves on with
// run_logic_objects, but the rectangles and texts can be read right after a show call. Tests that
// use text ids load a text bank first and unload it at the end.
class MessageBarTest : public ui2dtest::Ui2dTest {
 protected:
  void SetUp() override {
    Ui2dTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    ASSERT_TRUE(ui2dtest::install_font(kMessageFont, ui2dtest::box_font(ui2dtest::ascii_codes())));
    init_message_windows();
  }
  // The bar is freed while the base fixture is still up.
  void TearDown() override {
    free_message_windows();
    Ui2dTest::TearDown();
  }
  // Lists the keys in window order and leaves out windows without a text, so one comparison checks
  // both the order and which pairs were dropped.
  std::vector<int> keys() {
    std::vector<int> k;
    for (const MessageWindow& w : g_message_bar.windows)
      if (w.text) k.push_back(w.key);
    return k;
  }
};

TEST_F(MessageBarTest, OrderedByRankAndFadingIn) {
  const MessagePair pairs[] = {{6, "Back"}, {5, "Select"}, {11, "Move"}};
  ASSERT_EQ(show_message_pairs(pairs, 3), 1);
  EXPECT_EQ(keys(), (std::vector<int>{11, 5, 6}));
  const MessageBar& m = g_message_bar;
  // The row starts at x 16. The first text follows its icon at 16 + 14 + 7 = 37; "Move" is four
  // glyphs of 10, so the next icon is at 37 + 40 + 15 = 92.
  EXPECT_EQ(m.icon_rect[0][0], 16.0f);
  EXPECT_EQ(m.text_rect[0][0], 16.0f + 14 + 7);  // icon 2 is 14 wide
  EXPECT_EQ(m.icon_rect[1][0], m.text_rect[0][0] + m.text_rect[0][2] + 15.0f);
  run_logic_objects();  // the object's set-up step
  std::vector<int> alphas;
  for (int i = 0; i < 5; ++i) {
    // The value is noted before each step, so the list starts at 0. Each step adds 64, and the
    // last is capped: 192 + 64 = 256 becomes 255.
    alphas.push_back(m.windows[0].alpha);
    run_logic_objects();
  }
  EXPECT_EQ(alphas, (std::vector<int>{0, 64, 128, 192, 255}));
  // The same pairs again change nothing and keep the fading state.
  const TextLabel* label = m.windows[0].label;
  show_message_pairs(pairs, 3);
  // The same label pointer shows that the window was kept and not built again.
  EXPECT_EQ(m.windows[0].label, label);
  EXPECT_EQ(m.windows[0].alpha, 255);
  // One key removed: the others stay in rank order.
  remove_message_key(5);
  EXPECT_EQ(keys(), (std::vector<int>{11, 6}));
  // A single added pair is placed by rank too: 12 lands between 11 and 6, not at the end.
  put_message_pair(12, "Zoom");
  EXPECT_EQ(keys(), (std::vector<int>{11, 12, 6}));
}

TEST_F(MessageBarTest, WideRowIsNarrowedToTheScreenInProportion) {
  const std::string a(20, 'a'), b(10, 'b'), c(12, 'c');  // 200 + 100 + 120 wide
  // The texts alone need 200 + 100 + 120 + 100 = 520, more than the 512 of the screen, before
  // icons and gaps.
  const MessagePair pairs[] = {{11, a.c_str()}, {5, b.c_str()}, {6, c.c_str()}, {7, b.c_str()}};
  show_message_pairs(pairs, 4);
  const MessageBar& m = g_message_bar;
  const float end = m.text_rect[3][0] + m.text_rect[3][2] + 15.0f;
  EXPECT_NEAR(end, 512.0f, 1.0f);
  const float lost_a = 200.0f - m.text_rect[0][2], lost_b = 100.0f - m.text_rect[1][2];
  // The loss must be above zero before it is used as the divisor. A text twice as wide gives up
  // twice as much.
  EXPECT_GT(lost_b, 0.0f);
  EXPECT_NEAR(lost_a / lost_b, 2.0f, 0.01f);
  // More than six pairs are cut to six; a text of 128 bytes leaves its window empty.
  const std::string long_text(128, 'x');
  const MessagePair seven[] = {{11, "a"}, {12, "b"}, {5, "c"}, {6, "d"}, {7, "e"}, {8, long_text.c_str()}, {9, "g"}};
  show_message_pairs(seven, 7);
  // Key 9 is the seventh pair and is cut; key 8 is within the six but its text is too long, which
  // leaves five keys.
  EXPECT_EQ(keys(), (std::vector<int>{11, 12, 5, 6, 7}));
}

TEST_F(MessageBarTest, NoHintTextsMissingTextsAndTheSaveStack) {
  const std::vector<writers::TextTableSpec> tables = {{108, {{35, 0, "-"}, {40, 0, "--"}, {41, 0, "---"}, {50, 0, "Ok"}}}};
  const std::vector<std::uint8_t> bytes = writers::write_text_bank(tables);
  ASSERT_NE(text_bank_loaded(0x30091, bytes.data(), bytes.size(), 1), nullptr);
  const MessagePair pairs[] = {{11, "Move"}, {5, "--"}};
  show_message_pairs(pairs, 2);
  EXPECT_EQ(keys(), (std::vector<int>{11}));
  // A text id is the table number times 65536 plus the text number. Text 50 is in the bank and
  // text 99 is not.
  const MessageTextPair missing[] = {{5, 108u * 65536 + 50}, {6, 108u * 65536 + 99}};
  // One missing text refuses the whole call, and the bar keeps what it showed. With a count of 1
  // the missing entry is not reached and the call succeeds.
  EXPECT_EQ(show_message_texts(missing, 2), 0);
  EXPECT_EQ(keys(), (std::vector<int>{11}));
  EXPECT_EQ(show_message_texts(missing, 1), 1);
  EXPECT_EQ(keys(), (std::vector<int>{5}));

  EXPECT_EQ(save_message_windows(), 1);
  const MessagePair sub[] = {{6, "Back"}};
  show_message_pairs(sub, 1);
  EXPECT_EQ(keys(), (std::vector<int>{6}));
  restore_message_windows();
  EXPECT_EQ(keys(), (std::vector<int>{5}));
  EXPECT_STREQ(g_message_bar.windows[0].text, "Ok");
  restore_message_windows();  // empty stack: nothing
  EXPECT_EQ(keys(), (std::vector<int>{5}));
  set_message_depth(200.0f);
  EXPECT_EQ(message_depth(), 200.0f);
  set_message_layer(3);
  EXPECT_EQ(message_layer(), 3);
  unload_text_bank(0x30091);
}

// Six text ids to the fixed keys; a negative id and a missing text give no
// window.
TEST_F(MessageBarTest, TextsByIdTakeTheSixFixedKeys) {
  const std::vector<writers::TextTableSpec> tables = {{108, {{50, 0, "Ok"}, {51, 0, "Back"}, {52, 0, "Zoom"}}}};
  const std::vector<std::uint8_t> bytes = writers::write_text_bank(tables);
  ASSERT_NE(text_bank_loaded(0x30091, bytes.data(), bytes.size(), 1), nullptr);
  const std::int32_t ids[6] = {108 * 65536 + 50, -1, 108 * 65536 + 51, 108 * 65536 + 99, -1, 108 * 65536 + 52};
  // Unlike show_message_texts, a missing text here drops just its own window: three of the six ids
  // are left and the call still returns 1.
  EXPECT_EQ(show_message_texts_by_id(ids), 1);
  EXPECT_EQ(keys(), (std::vector<int>{11, 5, 15}));
  unload_text_bank(0x30091);
}

}  // namespace
