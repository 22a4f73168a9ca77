// The input sources of a side: scripted pad streams keep time at both
// rates, the dialog boxes' inputs, and the shared curves and line
// breaking.
#include <gtest/gtest.h>

#include <cstring>

#include "core/system_values.h"
#include "frontend/team_settings/formation_board.h"
#include "frontend/team_settings/side_input.h"
#include "frontend/team_settings/widgets.h"
#include "ui2d/sprites.h"
#include "ui2d/ui_node.h"
#include "ts_fixture.h"

namespace {

// Scripts run against g_screen_frame_counter, which these tests advance by hand, one frame before
// each step. The dialog tests use pad words from the fixture instead.
class SideInputs : public tstest::TeamSettingsWorld {
 public:
  // Steps the script until it reports a word; the frame it came on.
  int frame_of_word(std::uint8_t source) {
    // The limit turns a script that never reports a word into a result of 0 instead of an endless
    // loop. Frames count from 1, so a word on the first step gives 1.
    for (int f = 1; f <= 200; ++f) {
      ++g_screen_frame_counter;
      if (script_stream_step(source)) return f;
    }
    return 0;
  }
};

TEST_F(SideInputs, AScriptedConfirmComesOnItsFrameAtBothRates) {
  // Each pair is a wait in frames and the word that follows it. The last pair carries the word 0
  // and only adds a closing wait of 10 frames.
  static const PadScriptPair script[] = {{30, kButtonConfirm}, {10, 0}};
  ASSERT_EQ(script_stream_start(kScriptStream0, script), 1);
  EXPECT_EQ(frame_of_word(kScriptStream0), 30);
  ++g_screen_frame_counter;
  EXPECT_EQ(script_stream_step(kScriptStream0), 0u) << "each word is one frame long";
  EXPECT_EQ(script_stream_state(kScriptStream0), 1u);
  // With the frame stepped above, these nine make up the ten frames of the closing pair, after
  // which the state goes from 1, playing, to 2, finished.
  for (int f = 0; f < 9; ++f) ++g_screen_frame_counter, script_stream_step(kScriptStream0);
  EXPECT_EQ(script_stream_state(kScriptStream0), 2u) << "the closing pair has waited its time";
  // In the other rate mode the same script waits five sixths as many frames, 30 becoming 25, so
  // that it takes the same time.
  set_rate_mode(1, 0);
  ASSERT_EQ(script_stream_start(kScriptStream1, script), 1);
  EXPECT_EQ(frame_of_word(kScriptStream1), 25);
  // The rate mode is global, so it is put back for whatever runs next.
  set_rate_mode(0, 0);
}

TEST_F(SideInputs, AScriptCannotStartOverAPlayingOneAndOtherSourcesReadNothing) {
  static const PadScriptPair a[] = {{5, kDirDown}, {1, 0}};
  static const PadScriptPair b[] = {{1, kButtonBack}, {1, 0}};
  ASSERT_EQ(script_stream_start(kScriptStream0, a), 1);
  // The second start is refused while the first script plays. The word arriving on frame 5, not on
  // frame 1, shows that the first script was left running.
  EXPECT_EQ(script_stream_start(kScriptStream0, b), 0);
  EXPECT_EQ(frame_of_word(kScriptStream0), 5);
  // Source 9 is not a script stream: starting it fails, and its state reads as 2, the same as a
  // finished script, so code that waits for the end does not hang.
  EXPECT_EQ(script_stream_start(9, a), 0);
  EXPECT_EQ(script_stream_state(9), 2u);
  EXPECT_EQ(side_buttons_pressed(kNoInput), 0u);
  tstest::press(2, kDirLeft);
  // The rotated reading turns directions by half a turn, so left is reported as right.
  EXPECT_EQ(side_direction_repeat_rotated(2), kDirRight);
}

TEST_F(SideInputs, BackAndConfirmTogetherCountAsNeither) {
  // The box is never built here, so it has no nodes; the input still has to track the answer.
  YesNoBox box;
  tstest::press(0, kButtonBack | kButtonConfirm);
  EXPECT_EQ(yes_no_input(&box, 0), 0);
  // The answer starts at 1, no. Down moves on from the last row to the first, so the answer
  // becomes 0, yes, and the call returns 3 for a move. Confirming returns 2.
  tstest::press(0, kDirDown);
  EXPECT_EQ(yes_no_input(&box, 0), 3);
  EXPECT_EQ(yes_no_answer(&box), 0);
  tstest::press(0, kButtonConfirm);
  EXPECT_EQ(yes_no_input(&box, 0), 2);
  TextBox text;
  text.count = 20;
  tstest::clear_pads();
  // Starting at 1 makes the total the number of the call that closed the box: 19 calls return 0
  // and the 20th does not. The limit of 40 ends the loop if the message never closes.
  int frames = 1;
  while (timed_message_input(&text, 0) == 0 && frames < 40) ++frames;
  EXPECT_EQ(frames, 20) << "a timed message closes by itself";
}

TEST_F(SideInputs, TheTeamBannerOfSide1StandsFurtherLeftAndNoTeamShowsNothing) {
  struct Case {
    int flag_side;
    std::int32_t team;
    float root_x;
    bool named;
  };
  // Side 1's banner is moved left by kBannerShift from its nominal 246. Team -1 still gets a root
  // node, but neither name nor emblem.
  const Case cases[] = {{0, 70, -246, true}, {1, 71, 246 - kBannerShift, true}, {0, -1, -246, false}};
  for (const Case& c : cases) {
    TeamBanner b;
    build_team_banner(&b, c.flag_side ? 246.0f : -246.0f, -208, c.flag_side, kSettingsDepth, c.team, true);
    ASSERT_NE(b.root, nullptr);
    float r[4];
    get_node_rect(b.root, r);
    EXPECT_FLOAT_EQ(r[0], c.root_x) << c.flag_side;
    EXPECT_FLOAT_EQ(r[1], -208);
    EXPECT_EQ(b.team, c.team);
    if (!c.named) {
      EXPECT_EQ(b.name, nullptr) << "no team, no name";
      EXPECT_EQ(b.emblem, nullptr) << "and no emblem";
    }
    // Freeing also clears the pointers, so the banner cannot be used through stale nodes
    // afterwards.
    board_banner_free(&b);
    EXPECT_EQ(b.root, nullptr);
    EXPECT_EQ(b.emblems, nullptr);
  }
}

TEST_F(SideInputs, TheYesNoBarStandsOnTheChosenAnswersRow) {
  YesNoBox box;
  build_yes_no_box(&box, {-74, -45, 148, 90}, kSettingsDepth, 0x10c0010);
  ASSERT_NE(box.bar, nullptr);
  // Read afresh on each call, since the bar moves with the answer.
  const auto bar_y = [&] { return box.bar->corners[0][1]; };
  EXPECT_EQ(yes_no_answer(&box), 1) << "the box opens on no";
  // The two rows are 18 units apart and counted from the box's own top: yes at 90 - 44 = 46, no at
  // 64. The box's y of -45 does not enter.
  EXPECT_FLOAT_EQ(bar_y(), 90 - 44 + 18);
  tstest::press(0, kDirUp);
  ++g_screen_frame_counter;
  EXPECT_EQ(yes_no_input(&box, 0), 3);
  EXPECT_EQ(yes_no_answer(&box), 0);
  EXPECT_FLOAT_EQ(bar_y(), 90 - 44);
  set_yes_no_answer(&box, 0);
  EXPECT_FLOAT_EQ(bar_y(), 90 - 44) << "the same answer again leaves the bar";
  free_yes_no_box(&box);
  EXPECT_EQ(box.root, nullptr);
}

TEST(SettingsWidgets, TheWideBodyTheDotsTheStarAndAnUnloadedFontsScale) {
  const Rect body = panel_body_rect({0, 0, 164, 204}, 20), wide = panel_body_rect_wide({0, 0, 164, 204}, 20);
  // The wide body gains 2 units on each side, so x drops by 2 and the width grows by 4.
  EXPECT_FLOAT_EQ(wide.x, body.x - 2);
  EXPECT_FLOAT_EQ(wide.w, body.w + 4);
  EXPECT_FLOAT_EQ(wide.h, 204 - 26 - 18);
  EXPECT_STREQ(star_mark(), "\xe2\x98\x85");
  EXPECT_FLOAT_EQ(font_scale(9999).x, 1.0f) << "a font that is not loaded";
  EXPECT_FLOAT_EQ(font_scale(9999).y, 1.0f);
  UiNode* root = create_screen_root({0, 0, 100, 100}, kSettingsDepth);
  UiNode* holder = create_sprite_holder(root, 2, nullptr);
  for (int size = 0; size < 3; ++size) {
    const Sprite* dot = add_dot_mark(holder, size, 50, 40);
    ASSERT_NE(dot, nullptr);
    const float side = dot->corners[1][0] - dot->corners[0][0];
    // Sizes 0, 1 and 2 give dots 7, 9 and 11 units wide; size 3 is out of range and gives no
    // sprite.
    EXPECT_FLOAT_EQ(side, 7.0f + 2 * size);
    EXPECT_FLOAT_EQ(dot->corners[0][1] + side / 2, 40.0f) << "centred";
  }
  EXPECT_EQ(add_dot_mark(holder, 3, 50, 40), nullptr);
  const float a[2] = {0, 0}, b[2] = {10, 0};
  EXPECT_NE(add_line_sprite(holder, a, b, 2, Rgba{}), nullptr);
  free_node(root);
}

TEST(SettingsCurves, ApproachSnapsEasesAndSteps) {
  // A gap below one unit is closed at once, even though the step is 16.
  EXPECT_FLOAT_EQ(approach_value(10.0f, 10.9f, 16), 10.9f);
  float v = 0;
  // Full steps of 16 run up to 96. With only 4 left, the value moves by half the gap, to 98 and
  // 99, and then takes the last unit whole.
  const float want[] = {16, 32, 48, 64, 80, 96, 98, 99, 100};
  for (float w : want) {
    v = approach_value(v, 100, 16);
    EXPECT_FLOAT_EQ(v, w);
  }
  g_screen_frame_counter = 0;
  EXPECT_EQ(pingpong_byte(255, 0, 8), 0);
  // The curve depends only on the frame counter: 10 frames at speed 8 give 80, and 4 frames at
  // 2.25 give 9, where a speed cut to 2 would give 8.
  g_screen_frame_counter = 10;
  EXPECT_EQ(pingpong_byte(255, 0, 8), 80);
  EXPECT_EQ(pingpong_byte(7, 7, 8), 7) << "no span, no division by zero";
  g_screen_frame_counter = 4;
  EXPECT_EQ(pingpong_byte(255, 0, 2.25f), 9) << "a fractional speed is not cut to 2 first";
  EXPECT_EQ(pulse_byte(200, 100, 0), 200);
}

// Every character is 10 units wide.
int fixed_measure(const char* text, float* advance, void*) {
  // The return value is the character's length in bytes, so the line breaker always moves on by
  // whole characters. The texts here use only ASCII and three-byte UTF-8.
  int n = 1;
  const auto c = static_cast<unsigned char>(*text);
  if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  *advance = 10;
  return n;
}

TEST(SettingsText, LinesBreakAtSpacesAndKeepClosingMarksInBreakMode) {
  char line[64];
  EXPECT_EQ(count_text_lines("aaa bbb ccc", 85, fixed_measure, nullptr, false), 2);
  copy_text_line(line, "aaa bbb ccc", 1, sizeof line, 85, fixed_measure, nullptr, false);
  EXPECT_STREQ(line, "ccc");
  // Asking for a line past the end returns 2 and leaves a single space in the buffer, not the
  // previous text.
  EXPECT_EQ(copy_text_line(line, "aaa", 5, sizeof line, 75, fixed_measure, nullptr, false), 2);
  EXPECT_STREQ(line, " ");
  // Four characters take 40 of the 45 units, and "e" would make 50, so the next line starts there.
  EXPECT_STREQ(next_line_break("abcdefghij", 45, fixed_measure, nullptr, false), "efghij")
      << "without a space the line breaks at the overflowing character";
  const char* text = "ああああ。い";
  // Four characters fill the 40 units exactly, which would put the full stop at the start of the
  // next line. Break mode has to choose another place.
  const char* brk = next_line_break(text, 40, fixed_measure, nullptr, true);
  ASSERT_NE(brk, nullptr);
  EXPECT_NE(std::strncmp(brk, "。", 3), 0) << "a line never starts with the full stop";
}

TEST(SettingsText, WrappedTextKeepsItsLinesApartWithinTheCapacity) {
  struct Case {
    const char* text;
    float width;
    int capacity;
    const char* want;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 85, 64, "aaa bbb \nccc"},  // the break after the space keeps it
      {"aaa bbb ccc", 45, 64, "aaa \nbbb \nccc"},
      {"aaa bbb ccc", 45, 6, "aaa \n"},         // the second line finds no room
      {"", 45, 64, ""},
  };
  for (const Case& c : cases) {
    char out[64];
    // The capacity includes the terminator: "aaa \n" takes five bytes and the zero, which uses up
    // all 6, so the next line is dropped whole.
    wrap_text_into(out, c.text, c.capacity, c.width, fixed_measure, nullptr, false);
    EXPECT_STREQ(out, c.want) << c.text << " in " << c.width;
  }
  int width = 0;
  EXPECT_EQ(measure_text_line("ab\ncdef", fixed_measure, nullptr, &width), 2) << "the first line only";
  EXPECT_EQ(width, 20);
}

TEST(SettingsWidgets, NinePatchCellsTileTheFrameFromTheirTexelCells) {
  Rect rects[9];
  Uv uvs[9];
  ASSERT_EQ(nine_patch_cells({464, 100, 8, 8}, {10, 20, 100, 50}, true, rects, uvs), 9);
  struct Cell {
    int i;
    Rect r;
    Uv uv;
  };
  // Cells run row by row. The corners keep their 8 by 8 size and the middle takes the rest, 100 -
  // 16 = 84 wide and 50 - 16 = 34 high. The texture cells step by 8 from the given corner.
  const Cell cells[] = {
      {0, {10, 20, 8, 8}, {464, 100, 8, 8}},   {1, {18, 20, 84, 8}, {472, 100, 8, 8}},
      {2, {102, 20, 8, 8}, {480, 100, 8, 8}},  {4, {18, 28, 84, 34}, {472, 108, 8, 8}},
      {6, {10, 62, 8, 8}, {464, 116, 8, 8}},   {8, {102, 62, 8, 8}, {480, 116, 8, 8}},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(rects[c.i].x, c.r.x) << c.i;
    EXPECT_EQ(rects[c.i].y, c.r.y) << c.i;
    EXPECT_EQ(rects[c.i].w, c.r.w) << c.i;
    EXPECT_EQ(rects[c.i].h, c.r.h) << c.i;
    EXPECT_EQ(uvs[c.i].u, c.uv.u) << c.i;
    EXPECT_EQ(uvs[c.i].v, c.uv.v) << c.i;
  }
  ASSERT_EQ(nine_patch_cells({487, 199, 8, 8}, {0, 0, 40, 40}, false, rects, uvs), 8);
  // Skipping the centre moves the later cells down one index, so index 4 is row 1, column 2: 487 +
  // 16 = 503 and 199 + 8 = 207.
  EXPECT_EQ(uvs[4].u, 503) << "without the centre the middle row's right cell (column 2) follows its left one";
  EXPECT_EQ(uvs[4].v, 207);
  EXPECT_EQ(add_nine_patch({464, 100, 8, 8}, nullptr, kScreenTexture, {0, 0, 40, 40}, true), nullptr);
}

}  // namespace
