// Conversions between code page 932, 16-bit characters and UTF-8, their
// bounded outputs, and the three-frame rate switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesys/middleware/thread_manager.h"
#include "core/system_values.h"
#include "sound/sound_commands.h"
#include "sound/sound_output.h"
#include "ui2d/debug_print.h"
#include "ui2d/text_encoding.h"

namespace {

std::vector<std::uint16_t> wide(const std::uint16_t* p) {
  std::vector<std::uint16_t> v;
  while (*p) v.push_back(*p++);
  return v;
}

TEST(TextEncoding, ConvertersAgreeOnTheSamples) {
  char utf8[64];
  std::uint16_t w[64];
  // "A" passes through every converter.
  EXPECT_STREQ(sjis_to_utf8("A", utf8, sizeof utf8), "A");
  EXPECT_EQ(wide(utf8_to_wide("A", w, 64)), (std::vector<std::uint16_t>{0x41}));
  const std::uint16_t a[] = {0x41, 0};
  EXPECT_STREQ(wide_to_utf8(a, utf8, sizeof utf8), "A");
  EXPECT_EQ(sjis_char_to_wide(0x41), 0x41);
  // Hiragana A: 0x82 0xA0 -> U+3042 -> E3 81 82; half-width katakana 0xB1.
  EXPECT_EQ(sjis_char_to_wide(0x82A0), 0x3042);
  EXPECT_STREQ(sjis_to_utf8("\x82\xA0\xB1", utf8, sizeof utf8), "\xE3\x81\x82\xEF\xBD\xB1");
  EXPECT_EQ(wide(sjis_to_wide("\x82\xA0\xB1", w, 64)), (std::vector<std::uint16_t>{0x3042, 0xFF71}));
  struct Case {
    std::uint32_t code;
    std::uint16_t expected;
  };
  for (const Case& c : {Case{0xF040, 0xE000}, Case{0xF9FC, 0xE9BC}, Case{0xED95, 0xFA11}, Case{0xA0, 0},
                        Case{0x8740, 0}, Case{0xEE40, 0}, Case{0x889F, 0x4E9C}, Case{0x8140, 0x3000}}) {
    EXPECT_EQ(sjis_char_to_wide(c.code), c.expected) << std::hex << c.code;
  }
  // Two- and three-byte UTF-8, a byte-order mark dropped, counting.
  EXPECT_EQ(wide(utf8_to_wide("\xEF\xBB\xBF\xC3\xA9\xE3\x81\x82", w, 64)), (std::vector<std::uint16_t>{0xE9, 0x3042}));
  const std::uint16_t mixed[] = {0xE9, 0x3042, 0x41, 0};
  EXPECT_STREQ(wide_to_utf8(mixed, utf8, sizeof utf8), "\xC3\xA9\xE3\x81\x82" "A");
  EXPECT_EQ(utf8_char_count("\xE3\x81\x82" "ab"), 3u);
  EXPECT_EQ(utf8_char_count(nullptr), 0u);
}

TEST(TextEncoding, OutputsAreBoundedAndCutSequencesEnd) {
  char utf8[5];
  const std::uint16_t text[] = {0x41, 0x3042, 0x42, 0};
  // "A" (1) + U+3042 (3) + terminator = 5 bytes; "B" does not fit.
  EXPECT_STREQ(wide_to_utf8(text, utf8, sizeof utf8), "A\xE3\x81\x82");
  char three[3];
  EXPECT_STREQ(wide_to_utf8(text, three, sizeof three), "A");  // U+3042 does not fit whole
  std::uint16_t w[3];
  EXPECT_EQ(wide(utf8_to_wide("abcdef", w, 3)), (std::vector<std::uint16_t>{'a', 'b'}));
  std::uint16_t big[8];
  EXPECT_EQ(wide(utf8_to_wide("a\xE3\x81", big, 8)), (std::vector<std::uint16_t>{'a'}));
  EXPECT_EQ(wide(sjis_to_wide("a\x82", big, 8)), (std::vector<std::uint16_t>{'a'}));
  EXPECT_EQ(wide(utf8_to_wide("\x80z", big, 8)), (std::vector<std::uint16_t>{0xFFFD, 'z'}));
  // A long text through the 512-element buffer is cut, never overrun.
  const std::string long_text(2000, 'x');
  std::vector<char> out(4000);
  sjis_to_utf8(long_text.c_str(), out.data(), out.size());
  EXPECT_EQ(std::string(out.data()).size(), 511u);
}

TEST(TextEncoding, RateSwitchTakesThreeFramesAndConstants) {
  reset_rate_mode_switch();
  set_rate_mode(0, 0);
  EXPECT_EQ(switch_rate_mode_step(0), 1);  // already in that mode
  // The sound middleware's servers stop for the switch and start again at
  // the new tick rate.
  setup_sound_middleware();
  ASSERT_EQ(adxm_started_count(), 1);
  EXPECT_EQ(switch_rate_mode_step(1), 0);
  EXPECT_EQ(get_rate_mode(), 1);
  EXPECT_EQ(adxm_started_count(), 0);
  EXPECT_EQ(switch_rate_mode_step(1), 0);
  EXPECT_EQ(switch_rate_mode_step(1), 1);
  EXPECT_EQ(adxm_started_count(), 1);
  EXPECT_EQ(g_sound_config.rate, 50);
  EXPECT_EQ(switch_rate_mode_step(1), 1);
  end_sound_middleware();
  set_rate_mode(0, 0);
  EXPECT_EQ(return_8(), 8);
  EXPECT_EQ(return_8_byte(), 8);
  EXPECT_EQ(return_zero_short(), 0);
  EXPECT_EQ(return_255(), 255);
  EXPECT_EQ(return_minus1(), -1);
}

}  // namespace
