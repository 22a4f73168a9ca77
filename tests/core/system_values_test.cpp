/*
 * Pins down the small pieces of shared state in the core: two random streams, the screen fade, the
 * clock stamp, timers, system values and tables that live in the memory arena. They are free
 * functions over process-wide state, so SetUp resets the system values and the fade before each
 * test. The random tests compare exact generator states, which makes any change to the stepping
 * visible. The fade tests play the part of the game loop, asking for the fade and drawing it once
 * per frame until the request reports that it is finished.
 */
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

#include <gtest/gtest.h>

#include "graphics/device/screen_state.h"
#include "core/memory_area.h"

namespace {

class SystemValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_system_values();
    init_fade_state();
  }
};

TEST_F(SystemValuesTest, XorshiftStreamsGiveTheKnownValues) {
  EXPECT_EQ(random_state(0), 1u);
  EXPECT_EQ(random_state(1), 1u);
  // From state 1: 1 -> 0x20001 -> 0x20001 ^ 4.
  const std::uint32_t expected[] = {0x20005, 0x80015, 0x220051, 0x800151, 0x2220515};
  for (std::uint32_t e : expected) {
    // One draw is one step, x ^= x << 17 and then x ^= x >> 15. From 0x20005 the first gives
    // 0x80005 and the second, with 0x10, gives 0x80015.
    random_int(0, 2);
    EXPECT_EQ(random_state(0), e);
  }
  EXPECT_EQ(random_state(1), 1u) << "the streams are independent";

  random_seed(1, 12345);
  const std::uint16_t draws[] = {37, 50, 40, 11};
  // The new state is scaled to the range: 12345 steps to 0x6072f0dd, about 0.377 of 2^32, so a
  // range of 100 gives 37.
  for (std::uint16_t d : draws) EXPECT_EQ(random_int(1, 100), d);

  random_seed_both(0);
  EXPECT_EQ(random_state(0), 1u) << "seed 0 becomes 1";
  EXPECT_EQ(random_state(1), 1u);
}

TEST_F(SystemValuesTest, RandomIntEdges) {
  random_seed(0, 99);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(random_int(0, 1), 0);
  EXPECT_NE(random_state(0), 99u) << "a range of 1 still steps";
  std::uint32_t before = random_state(0);
  // An empty range returns 0 before touching the stream, whereas a range of 1 uses up a step
  // although its result is fixed.
  EXPECT_EQ(random_int(0, 0), 0);
  EXPECT_EQ(random_state(0), before) << "a range of 0 does not step";
  // This seed steps to 0xffffffff, which rounds to 2^32 as a float: the
  // draw would equal the range and is taken as range - 1.
  random_seed(0, 0xfff80003u);
  EXPECT_EQ(random_int(0, 7), 6);
  EXPECT_EQ(random_state(0), 0xffffffffu);
  random_seed(0, 7);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(random_below(0xffff), 0xffff);
}

TEST_F(SystemValuesTest, RandomFloat) {
  random_seed(0, 5);
  EXPECT_EQ(random_float(0, 0.0f), 0.0f);
  EXPECT_EQ(random_state(0), 5u);
  for (int i = 0; i < 200; ++i) {
    float r = random_float_below(3.0f);
    EXPECT_GE(r, 0.0f);
    // The limit itself is allowed, unlike in the integer draw. A state of 0xffffffff rounds up to
    // 2^32 as a float and gives exactly the limit, as the last check shows.
    EXPECT_LE(r, 3.0f);
  }
  EXPECT_EQ(random_float(0, -2.0f), -2.0f) << "a negative limit returns itself";
  random_seed(0, 0xfff80003u);
  EXPECT_EQ(random_float(0, 1.0f), 1.0f);
}

TEST_F(SystemValuesTest, FadeOutAtSpeed16TakesSixteenFrames) {
  // The first request starts the fade and returns 0. Repeating the same request while it runs asks
  // whether it is done and does not start it again.
  EXPECT_EQ(request_screen_fade(kFadeKindOut, 16), 0);
  EXPECT_EQ(screen_fade_request().state, kFadeRunning);
  EXPECT_EQ(screen_shown(), 0);
  int frames = 0;
  // The limit of 100 frames turns a fade that never ends into a failed check instead of a hang.
  while (request_screen_fade(kFadeKindOut, 16) == 0 && frames < 100) {
    draw_screen_fade();
    ++frames;
  }
  // Fifteen steps of 16 reach 240 and the sixteenth would reach 256, so the value is held at 255.
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(screen_fade_request().value, 255);
  EXPECT_EQ(g_fade.level, 0.0f);
  EXPECT_EQ(screen_fade_idle(), 1);
  for (int i = 0; i < 3; ++i) {
    draw_screen_fade();
    EXPECT_EQ(request_screen_fade(kFadeKindOut, 16), 1) << "stays finished";
  }
}

TEST_F(SystemValuesTest, FadeInAbandonsTheFadeOut) {
  request_screen_fade(kFadeKindOut, 16);
  draw_screen_fade();
  // The fade out is one frame old here. The fade in begins from the full 255 and not from the
  // value the other had reached.
  EXPECT_EQ(request_screen_fade(kFadeKindIn, 64), 0);
  EXPECT_EQ(screen_fade_request().kind, static_cast<std::uint32_t>(kFadeKindIn));
  EXPECT_EQ(screen_fade_request().value, 255);
  int frames = 0;
  while (!request_screen_fade(kFadeKindIn, 64) && frames < 100) {
    draw_screen_fade();
    ++frames;
  }
  EXPECT_EQ(frames, 4);  // 255 / 64 rounded up
  EXPECT_EQ(g_fade.level, 128.0f);
  EXPECT_EQ(screen_fade_in_done(), 1);
  EXPECT_EQ(screen_shown(), 1);
  screen_fade_clear();
  EXPECT_EQ(screen_fade_request().state, kFadeIdle);
  EXPECT_EQ(screen_fade_in_done(), 0);
}

TEST_F(SystemValuesTest, ClockStampInBinaryCodedDecimal) {
  std::uint8_t out[8] = {0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee};
  // Two decimal digits go into one byte, so 59 seconds become 0x59. Byte 4 is not written and
  // keeps its 0xee.
  encode_clock_stamp(2026, 12, 13, 14, 5, 59, out);
  const std::uint8_t expected[8] = {0x00, 0x59, 0x05, 0x14, 0xee, 0x13, 0x12, 0x26};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  encode_clock_stamp(2100, 1, 1, 0, 0, 0, out);
  // Plain modulo would turn 2100 into 0x00; the year byte becomes 0x99 instead.
  EXPECT_EQ(out[7], 0x99);
  encode_clock_stamp(1999, 1, 1, 0, 0, 0, out);
  EXPECT_EQ(out[7], 0x99);
  EXPECT_EQ(clock_stamp(out), 1);
}

TEST_F(SystemValuesTest, SystemValuesTimerAndSmallRecords) {
  set_rate_mode(1, 1);
  EXPECT_EQ(get_rate_mode(), 1);
  EXPECT_EQ(get_rate_variant(), 1);
  EXPECT_FLOAT_EQ(rate_timer_factor(), 1.0f / 11575.5596f);
  set_system_value(kSystemTextLanguage, 3);
  EXPECT_EQ(next_index(static_cast<int>(get_system_value(kSystemTextLanguage))), 4);
  EXPECT_EQ(get_system_value(9), 0u);

  init_console_timer();
  EXPECT_EQ(console_timer_word(), 130u);
  update_logic_time_measure();
  EXPECT_EQ(logic_time_measure(), 0u);
  reset_console_timer();
  EXPECT_EQ(console_timer_word(), 0u);

  // Set to 60 first, so that the return to a scale of 1 by the initialisation can be seen. At 60,
  // 30 frames are 0.5 seconds.
  set_animation_time_scale(60.0f);
  init_animation_time_scale();
  EXPECT_FLOAT_EQ(frames_to_seconds(30.0f), 30.0f) << "scale 1 after initialisation";
  set_animation_time_scale(60.0f);
  EXPECT_FLOAT_EQ(frames_to_seconds(30.0f), 0.5f);
  EXPECT_FLOAT_EQ(seconds_to_frames(2.0f), 120.0f);

  EXPECT_EQ(pad_mode_query(0, 0, 1, 0), 7);
  EXPECT_EQ(pad_mode_query(0, 0, 2, 0), 0);
  std::uint32_t rec[4] = {9, 9, 9, 9};
  init_three_links(rec, 4);
  EXPECT_EQ(rec[0], 4u);
  EXPECT_EQ(rec[1], 4u);
  // Word 2 is skipped: the three links are words 0, 1 and 3.
  EXPECT_EQ(rec[2], 9u);
  EXPECT_EQ(rec[3], 4u);
}

TEST_F(SystemValuesTest, SelectionAndFlagTables) {
  // The areas must exist before heap_calloc can hand out the tables below.
  init_memory_areas();
  select_entry(1);
  EXPECT_EQ(selected_entry(), kNullAddr) << "no table";
  auto* table = static_cast<std::uint8_t*>(heap_calloc(3, 8));
  ArenaAddr base = arena_addr(table);
  set_selection_table(base, 3);
  // Installing a table clears the selection, so the entry chosen before it does not carry over.
  EXPECT_EQ(selected_entry(), kNullAddr);
  select_entry(2);
  // Entries are 8 bytes, so entry 2 lies 16 bytes after the base.
  EXPECT_EQ(selected_entry(), base + 16);
  select_entry(3);
  EXPECT_EQ(selected_entry(), base) << "out of range selects entry 0";

  auto* flags = static_cast<std::uint8_t*>(heap_calloc(2, 4));
  flags[4] = 0x10;
  flags[5] = 0x21;
  flags[6] = 0x32;
  flags[7] = 0x43;
  set_system_value_flags_table(arena_addr(flags));
  // Flag entries are 4 bytes, so entry 1 starts at byte 4. The flags are its second byte, 0x21,
  // not the 0x10 in front, and a negative index reads nothing and gives 0.
  EXPECT_EQ(system_value_flags(1), 0x21);
  EXPECT_EQ(system_value_byte2(1), 0x32);
  EXPECT_EQ(system_value_byte3(1), 0x43);
  EXPECT_EQ(system_value_flags(-1), 0);
}

}  // namespace
