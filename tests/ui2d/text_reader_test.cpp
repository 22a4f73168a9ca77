// The text reader, inline codes, escapes per language, kerning and text
// textures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "ui2d/char_attrs.h"
#include "ui2d/text_labels.h"
#include "ui2d/text_reader.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "core/system_values.h"
#include "ui2d_fixture.h"

namespace {

using ui2dtest::box_font;
using ui2dtest::install_font;
using TextReaderTest = ui2dtest::Ui2dTest;

// These tests follow text from raw bytes to pixels: the reader splits it into tokens, escapes are
// expanded for the chosen language, character attributes and kerning are looked up, and whole
// strings are rendered into textures. Malformed and cut-off input gets as much attention as good
// input. The language and the letter spacing are global settings, so a test that changes one puts
// it back. The texture tests use box fonts with a 10-pixel advance, so sizes can be worked out by
// hand.
TEST_F(TextReaderTest, TokensOfOneRule) {
  struct Case {
    const char* text;
    std::uint32_t is_character, kind, code;
    std::uint8_t length;
  };
  // The length is how far a caller moves on. It is at least 1 even for refused input, so a reading
  // loop always advances, and a cut sequence counts only the bytes before the terminator: the
  // shortened colour code has 6. A tab carries its width in the next byte and is refused without
  // one.
  const Case cases[] = {
      {"A", 1, 0, 'A', 1},
      {"\xE3\x81\x82", 1, 0, 0xE38182, 3},
      {"\xC3\xA9x", 1, 0, 0xC3A9, 2},
      {"\xF0\x9F\x98\x80", 1, 0, 0xF09F9880, 4},
      {"\xF8\x88\x80\x80\x80", 0, kTokenRefused, 0, 1},  // five-byte lead: refused
      {"\xFC\x84\x80\x80\x80\x80", 0, kTokenRefused, 0, 1},
      {"\xE3\x81", 0, kTokenRefused, 0, 2},  // cut by the end: stops at the NUL
      {"", 0, kTokenEnd, 0, 1},
      {"\n", 0, kTokenNewLine, 0, 1},
      {"\r", 0, kTokenReturn, 0, 1},
      {"\t\x05", 0, kTokenTab, 0, 2},
      {"\t", 0, kTokenRefused, 0, 1},
      {"\x11w0f", 0, kTokenSpacing, 0, 4},
      {"\x11" "c00ff", 0, kTokenRefused, 0, 6},  // colour cut short: never past the NUL
      {"\x11", 0, kTokenRefused, 0, 1},
  };
  for (const Case& c : cases) {
    const TextToken& t = read_text_token(c.text);
    SCOPED_TRACE(testing::Message() << "text of " << std::strlen(c.text) << " bytes, first " << int(static_cast<unsigned char>(c.text[0])));
    EXPECT_EQ(t.is_character, c.is_character);
    // Characters are checked by code and everything else by kind; the unused column is 0 in the
    // table and is not compared.
    if (!c.is_character) {
      EXPECT_EQ(t.kind, c.kind);
    } else {
      EXPECT_EQ(t.code, c.code);
    }
    EXPECT_EQ(t.length, c.length);
  }
}

TEST_F(TextReaderTest, InlineCodes) {
  // The eight digits are four bytes in the order red, green, blue, alpha: 00, ff, 00, 80 give 0,
  // 255, 0, 128. With the lead byte and the letter that makes a length of 10.
  const TextToken& colour = read_text_token("\x11" "c00ff0080");
  EXPECT_EQ(colour.kind, kTokenColour);
  EXPECT_EQ(colour.length, 10);
  EXPECT_EQ(colour.colour[0], 0);
  EXPECT_EQ(colour.colour[1], 255);
  EXPECT_EQ(colour.colour[2], 0);
  EXPECT_EQ(colour.colour[3], 128);
  EXPECT_EQ(read_text_token("\x11" "cFF00ff80").colour[0], 0);  // capitals count as 0
  // The letters after m name a font; a name that is not known gives font 0.
  EXPECT_EQ(read_text_token("\x11mwks").font, 33);
  EXPECT_EQ(read_text_token("\x11mzzz").font, 0);
  // The two digits are a signed byte: f0 is 240, which reads as 240 - 256 = -16.
  EXPECT_EQ(read_text_token("\x11wf0").letter_spacing, -16);
  const TextToken& unknown = read_text_token("\x11zz");
  // An unknown code is skipped together with its letter, so neither byte is taken for text.
  EXPECT_EQ(unknown.length, 2);
  TextToken copy;
  // The copy has no source argument: it takes the token the reader is holding from its last call.
  // A null destination is refused.
  EXPECT_TRUE(copy_text_token(&copy));
  EXPECT_FALSE(copy_text_token(nullptr));
}

// The same escape gives different words in each language, while some give a single three-byte
// character instead. Text around an escape is copied as it stands, like the brackets in the second
// French case, and an escape with no replacement is passed through whole.
TEST_F(TextReaderTest, EscapesExpandPerLanguage) {
  const struct {
    int language;
    const char* text;
    const char* expected;
  } cases[] = {
      {2, "\x11jn", "Rechter Analog-Stick"},
      {0, "\x11jn", "right analog stick"},
      {1, "[\x11jm]", "[joystick analogique gauche]"},
      {4, "\x11jo", "bot\xC3\xB3n de direcci\xC3\xB3n"},
      {0, "\x11ja", "\xEE\x80\x89"},
      {0, "\x11nk", "\xEE\x80\x88"},
      {0, "\x11lm", "left analog stick"},
      {0, "\x11lk", "\xEE\x80\x81"},  // binding escape: action 9 on button 1
      {0, "\x11nm", "\xEE\x80\x86"},  // pad configuration 0: action 16 on button 12
      {3, "\x11ln", "levetta analogica destra"},
      {0, "\x11jz", "\x11jz"},  // a letter the slot does not handle: no replacement
  };
  for (const auto& c : cases) {
    // The language is set first and the systems are initialised after it, for each case, before
    // anything is expanded.
    set_system_value(kSystemTextLanguage, static_cast<std::uint32_t>(c.language));
    init_node_systems();
    char out[64];
    expand_label_string(c.text, out, sizeof out);
    EXPECT_STREQ(out, c.expected) << "language " << c.language;
  }
  set_system_value(kSystemTextLanguage, 0);
}

TEST_F(TextReaderTest, ExpansionIsCutToTheOutputSize) {
  char out[6];
  // The result is the full length without the terminator, 2 + 18 + 2 = 22, even though only five
  // characters fit. A caller can tell from it that the text was cut.
  const std::size_t need = expand_label_string("ab\x11jnyz", out, sizeof out);
  EXPECT_EQ(need, std::strlen("abright analog stickyz"));
  EXPECT_STREQ(out, "abrig");
}

TEST_F(TextReaderTest, CharacterAttributes) {
  // Keys 5 to 7 of table 3 get bit 0, both ends included. Clearing key 6 then splits the range and
  // leaves two nodes.
  tag_address_range(3, 5, 7, 0);
  clear_char_attr_range(3, 6, 6, 0);
  EXPECT_EQ(char_attr_node_count(3), 2);
  EXPECT_EQ(char_attr_of_key(3, 5), 1);
  EXPECT_EQ(char_attr_of_key(3, 6), 0);
  // The range covers key 6, which is already gone, and that does no harm. Removing the last node
  // removes the table too.
  clear_char_attr_range(3, 5, 7, 0);
  EXPECT_EQ(char_attr_node_count(3), 0);
  EXPECT_EQ(char_attr_table_count(), 0);
  tag_address_range(4, 9, 9, 1);
  tag_address_range(-1, 9, 9, 0);
  // Table -1 applies to every table: bit 1 from table 4 and bit 0 from table -1 give 2 + 1 = 3.
  EXPECT_EQ(char_attr(4, 9), 3);
  EXPECT_EQ(char_attr(-1, 9), 1);
  // The refusal is complete: no part of the range is tagged, and the node count stays at 1.
  tag_address_range(4, 0, 0xffffffffu, 0);  // far too wide: refused
  EXPECT_EQ(char_attr_node_count(4), 1);
}

TEST_F(TextReaderTest, KerningBetweenPairs) {
  // A row lists the second characters of pairs with their offsets and ends at -1. Row 0 belongs to
  // A.
  static const KerningPair row_a[] = {{'V', -3}, {-1, 0}};
  static KerningTable table{};
  table.rows[0] = row_a;
  set_kerning_table(11, &table);
  KerningState k;
  kerning_begin(&k, 11);
  // The state remembers the previous character, so the first step has no pair and gives 0. V after
  // A gives -3, but A after V has no row and gives 0.
  EXPECT_EQ(kerning_step(&k, 'A'), 0.0f);
  EXPECT_EQ(kerning_step(&k, 'V'), -3.0f);
  EXPECT_EQ(kerning_step(&k, 'A'), 0.0f);
  EXPECT_EQ(kerning_step(&k, ' '), 0.0f);
  EXPECT_EQ(kerning_step(&k, 'V'), 0.0f);  // the space ended the pair
  kerning_begin(&k, 13);  // a font without a table
  // Mode 0 marks kerning as off for this font.
  EXPECT_EQ(k.mode, 0);
}

// ---------------------------------------------------------------------------
// Text textures

class TextTextureTest : public ui2dtest::Ui2dTest {
 protected:
  void SetUp() override {
    Ui2dTest::SetUp();
    std::vector<std::uint32_t> codes = ui2dtest::ascii_codes();
    // Font 11 has 16 colours and packs two pixels in a byte; font 12 has 256 and uses one byte for
    // each. Their lines are 16 and 20 high.
    ASSERT_TRUE(install_font(11, box_font(codes, 10, 12, 16, 16)));
    ASSERT_TRUE(install_font(12, box_font(codes, 10, 12, 20, 256)));
  }
};

// Used sizes are rounded up to powers of two, with a byte width of at least 2. In font 11, 26
// letters are 260 pixels or 130 bytes, which needs 256. A tab of 5 and one letter make 15 pixels,
// rounded up to 8 bytes. In font 12 a height of 20 becomes 32.
TEST_F(TextTextureTest, SizesOfOneRule) {
  const struct {
    int font;
    const char* text;
    int byte_width, height, format, used_width, used_height;
  } cases[] = {
      {11, "", 2, 16, 1, 0, 16},
      {12, "", 2, 32, 2, 0, 20},
      {11, "AB", 16, 16, 1, 10, 16},      // 20 pixels: 10 bytes
      {12, "AB", 32, 32, 2, 20, 20},
      {11, "A\n", 8, 32, 1, 5, 32},        // two lines, the second empty
      {11, "\t\x05" "A", 8, 16, 1, 8, 16}, // a tab of 5 then 10
      {11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 256, 16, 1, 130, 16},
  };
  for (const auto& c : cases) {
    TextTexture* t = text_to_texture(c.font, 0, 0, c.text);
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->texture_byte_width, c.byte_width) << c.text;
    EXPECT_EQ(t->texture_height, c.height) << c.text;
    EXPECT_EQ(t->format, c.format) << c.text;
    EXPECT_EQ(t->used_width, c.used_width) << c.text;
    EXPECT_EQ(t->used_height, c.used_height) << c.text;
    EXPECT_EQ(image_width(t->image), c.format == 1 ? 2 * c.byte_width : c.byte_width) << c.text;
    // A finished texture can be found in the registry under its number until it is freed.
    EXPECT_EQ(find_texture(static_cast<std::uint32_t>(t->number)), t->registered);
    free_text_texture(t);
  }
  // Null text is refused, whereas the empty text above still gives a small texture.
  EXPECT_EQ(text_to_texture(11, 0, 0, nullptr), nullptr);
  EXPECT_EQ(text_to_texture(13, 0, 0, "A"), nullptr);  // font not loaded
}

// Font 12 has one byte per pixel, so x + y * w addresses a pixel. Each box is 8 by 12 in a
// 10-pixel advance, which leaves column 8 and row 12 empty.
TEST_F(TextTextureTest, PixelsLandWhereTheGlyphsArePlaced) {
  TextTexture* t = text_to_texture(12, 0, 0, "A B");
  ASSERT_NE(t, nullptr);
  const std::uint8_t* px = image_pixels(t->image);
  const int w = image_width(t->image);
  EXPECT_EQ(px[0], 7);            // A: pixels 0..7 of rows 0..11
  EXPECT_EQ(px[7 + 11 * w], 7);
  EXPECT_EQ(px[8], 0);
  EXPECT_EQ(px[12 * w], 0);
  EXPECT_EQ(px[15], 0);           // the space
  EXPECT_EQ(px[20], 7);           // B at 20
  free_text_texture(t);
}

// An advance of 10 with a spacing of -30 would put the pen at -20. The spacing is skipped in that
// case, so both letters keep their full advance, 2 * 10 = 20.
TEST_F(TextTextureTest, NegativeLetterSpacingNeverMovesThePenToZero) {
  set_text_texture_spacing(-30);
  TextTexture* t = text_to_texture(12, 0, 0, "AB");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->used_width, 20);  // the spacing never applies while the pen would not pass 0
  // The spacing is shared by later text textures, so it is put back to 0.
  set_text_texture_spacing(0);
  free_text_texture(t);
}

// Font 23 lacks Z and font 25 has one 30 pixels wide. The used width tells them apart: 15 bytes
// would mean the wide Z was used, 5 means a space from font 23.
TEST_F(TextTextureTest, FallbackCharactersRenderAsSpaces) {
  ASSERT_TRUE(install_font(23, box_font({'A', ' '}, 10)));
  ASSERT_TRUE(install_font(25, box_font({'A', ' ', 'Z'}, 30)));
  TextTexture* t = text_to_texture(23, 0, 0, "Z");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->used_width, 5);  // a space of font 23: 10 pixels, 5 bytes
  free_text_texture(t);
}

TEST_F(TextTextureTest, PoolOf500NumbersWrapsAndCapsThe501st) {
  std::vector<TextTexture*> all;
  for (int i = 0; i < 500; ++i) {
    all.push_back(alloc_text_texture(1));
    ASSERT_NE(all.back(), nullptr) << i;
  }
  EXPECT_EQ(all.front()->number, 26500);
  EXPECT_EQ(all.back()->number, 26999);
  EXPECT_EQ(alloc_text_texture(1), nullptr);  // the 501st: capped, no endless search
  // Leaves a single free number in a full pool. The search has to wrap round from the end to find
  // it.
  free_text_texture(all[3]);
  TextTexture* again = alloc_text_texture(1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->number, 26503);
  // The old pointer was freed above, so its slot takes the new texture and the last loop frees
  // each one once.
  all[3] = again;
  for (TextTexture* t : all) free_text_texture(t);
  EXPECT_EQ(text_texture_count(), 0);
}

TEST_F(TextTextureTest, SlantAndScaleMakeNewTexturesFromThePool) {
  TextTexture* t = text_to_texture(12, 0, 0, "AB");
  ASSERT_NE(t, nullptr);
  // Kept now because slanting changes the same object in place: it gets a new number and image,
  // and the old number leaves the registry.
  const std::int32_t first = t->number;
  EXPECT_EQ(slant_text_texture(t, 0, 1), 0);
  EXPECT_EQ(slant_text_texture(t, 8, 1), 1);
  EXPECT_NE(t->number, first);
  EXPECT_EQ(find_texture(static_cast<std::uint32_t>(first)), nullptr);
  // The slant of 8 adds to the width: 20 + 8 = 28, stored in an image 32 wide. Scaling by one half
  // then gives 14 by 10.
  EXPECT_EQ(t->used_width, 28);
  EXPECT_EQ(image_width(t->image), 32);
  const float half[2] = {0.5f, 0.5f};
  EXPECT_EQ(scale_text_texture(t, half, 1), 1);
  EXPECT_EQ(t->used_width, 14);
  EXPECT_EQ(t->used_height, 10);
  EXPECT_EQ(scale_text_texture(t, nullptr, 1), 0);
  free_text_texture(t);
  // No texture from the steps between may be left registered.
  EXPECT_EQ(registered_texture_count(), 0);
}

}  // namespace
