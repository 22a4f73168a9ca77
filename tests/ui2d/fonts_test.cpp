// Fonts, aliases, the glyph search and refused font files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "ui2d/fonts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d_fixture.h"
#include "writers/demo_ui2d.h"
#include "writers/font_writer.h"

namespace {

using ui2dtest::box_font;
using ui2dtest::install_font;
using FontTest = ui2dtest::Ui2dTest;

// Character codes are the UTF-8 bytes packed into one number, first byte highest: U+00E9 is C3 A9.
constexpr std::uint32_t kEAcute = 0xC3A9;
// U+E000 in the same packing, EE 80 80; it is the first of the 16 icon codes checked further down.
constexpr std::uint32_t kIcon0 = 0xEE8080;

TEST_F(FontTest, Font23FallsBackTo25AndElseDrawsItsSubstitute) {
  // Advance 10 here against 14 in font 25 lets the test tell which font a glyph came from.
  ASSERT_TRUE(install_font(23, box_font({'A', 'B', 'C'}, 10)));
  // Font 25 not loaded: the character falls to the first glyph of font 23.
  EXPECT_EQ(glyph_font(23, kEAcute), -1);
  // The -1 above is no dead end for drawing: the substitute is the font's first glyph, here 'A'.
  FontGlyph g = glyph_or_substitute(font_slot(23), kEAcute);
  EXPECT_EQ(glyph_code(g), 'A');
  ASSERT_TRUE(install_font(25, box_font({'A', kEAcute, kIcon0}, 14)));
  EXPECT_EQ(glyph_font(23, kEAcute), 25);
  g = glyph_or_substitute(font_slot(23), kEAcute);
  EXPECT_EQ(glyph_code(g), kEAcute);
  EXPECT_EQ(glyph_advance(g), 14);
  // A font without fallbacks answers itself whether or not it has the glyph.
  ASSERT_TRUE(install_font(11, box_font({'A'})));
  EXPECT_EQ(glyph_font(11, kEAcute), 11);
  // An alias reaches its real font in every lookup.
  EXPECT_EQ(glyph_font(35, kEAcute), 25);
  // Font 35 shares the slot of font 23, so its lookup of the accented letter goes on to font 25 as
  // well.
  EXPECT_EQ(font_slot(35), font_slot(23));
}

TEST_F(FontTest, GlyphSearchFindsOnlyExactCodes) {
  // A font of one glyph is the smallest case for the search.
  ASSERT_TRUE(install_font(2, box_font({'M'})));
  EXPECT_TRUE(font_glyph('M', font_slot(2)));
  EXPECT_FALSE(font_glyph('N', font_slot(2)));
  std::vector<std::uint32_t> many;
  // Holds a, c, e and so on up to y. Each missing letter up to x lies between two present ones, so
  // a search that settled for a neighbour would fail.
  for (std::uint32_t c = 'a'; c <= 'z'; c += 2) many.push_back(c);
  ASSERT_TRUE(install_font(3, box_font(many)));
  for (std::uint32_t c = 'a'; c <= 'z'; ++c) EXPECT_EQ(static_cast<bool>(font_glyph(c, font_slot(3))), (c - 'a') % 2 == 0) << c;
}

TEST_F(FontTest, NamesAndAliases) {
  // Unknown and empty names both answer 0.
  const std::pair<const char*, int> names[] = {{"wks", 33}, {"gnm", 28}, {"wkh", 35}, {"ars", 1}, {"zzz", 0}, {"", 0}};
  for (auto [name, n] : names) EXPECT_EQ(font_by_name(name), n) << name;
  const FontAlias* a = find_font_alias(33);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->real_font, 23);
  EXPECT_FLOAT_EQ(a->scale_x, 0.8f);
  EXPECT_EQ(add_font_alias(1, 40, 40, "xx", nullptr), 0);  // b equals c
  EXPECT_EQ(add_font_alias(1, 10, 2, "xx", nullptr), 0);   // alias below the count
  // With the refusal above, this places the count above 10 and no higher than 32; the accepted
  // call below uses alias 41 and real font 5.
  EXPECT_EQ(add_font_alias(1, 40, 32, "xx", nullptr), 0);  // real font not below the count
  EXPECT_EQ(add_font_alias(2, 41, 5, "long", nullptr), 1);
  // Kind 2 was asked for, but without a scale the alias is stored as kind 1.
  EXPECT_EQ(find_font_alias(41)->kind, 1);  // no scale: plain
  // A stored name holds three characters and a terminator, so "long" is cut.
  EXPECT_STREQ(find_font_alias(41)->name, "lon");
}

TEST_F(FontTest, KeptFontsSurviveFreeButNotDrop) {
  ASSERT_TRUE(install_font(7, box_font({'A'})));
  EXPECT_EQ(keep_font(7), 1);
  // The keep mark makes this call do nothing; drop_font ignores the mark.
  free_font(7);
  EXPECT_EQ(font_loaded(7), 1);
  drop_font(7);
  EXPECT_EQ(font_loaded(7), 0);
  // A font that is not loaded cannot be kept.
  EXPECT_EQ(keep_font(7), 0);
  ASSERT_TRUE(install_font(7, box_font({'A'})));
  // The reloaded font is freed at once, which shows that the earlier keep mark went with the drop.
  free_font(7);
  EXPECT_EQ(font_loaded(7), 0);
}

TEST_F(FontTest, GeneratedFontsCarryTheirCharactersAndIcons) {
  writers::FontSpec f25, f23;
  ASSERT_TRUE(writers::demo_font_spec(25, &f25));
  ASSERT_TRUE(writers::demo_font_spec(23, &f23));
  ASSERT_TRUE(install_font(25, f25));
  ASSERT_TRUE(install_font(23, f23));
  for (std::uint32_t c : {std::uint32_t{'A'}, std::uint32_t{'z'}, kEAcute, std::uint32_t{0xC39F}})
    EXPECT_TRUE(font_glyph(c, font_slot(23))) << std::hex << c;
  // The icons are in font 25 and not in font 23, so a text in font 23 reaches them through the
  // fallback.
  for (std::uint32_t i = 0; i < 16; ++i) EXPECT_TRUE(font_glyph(writers::packed_code(0xE000 + i), font_slot(25))) << i;
  EXPECT_FALSE(font_glyph(kIcon0, font_slot(23)));
  EXPECT_EQ(glyph_font(23, kIcon0), 25);
  std::vector<std::uint8_t> rows;
  EXPECT_TRUE(inflate_glyph(font_glyph('W', font_slot(23)), rows));
  // Counts non-zero bytes, not pixels; more than 10 is enough to show that the glyph is not blank.
  int ink = 0;
  for (std::uint8_t b : rows) ink += b != 0;
  EXPECT_GT(ink, 10);
}

// Refused files: every corruption leaves the font unloaded.
TEST_F(FontTest, BadFontsAreRefused) {
  const std::vector<std::uint8_t> good = writers::write_font(box_font({'A', 'B'}));
  // The untouched file must pass first, or the refusals below would prove nothing about the
  // damage.
  ASSERT_TRUE(check_font(good.data(), good.size()));
  // Follows the offsets in the file: the word at 4 leads to the range table, and the word 4 bytes
  // into that table leads to the glyph records.
  const std::uint32_t ranges = plat::load_u32_le(&good[4]);
  const std::uint32_t glyphs = plat::load_u32_le(&good[ranges + 4]);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  // Each case damages one field. Glyph records are 16 bytes, so writing 'A' at glyphs + 16 gives
  // the second glyph the code of the first: equal codes also count as not ascending.
  const Case cases[] = {
      {"short", [](auto& f) { f.resize(10); }},
      {"range table past the end", [](auto& f) { plat::store_u32_le(&f[4], static_cast<std::uint32_t>(f.size())); }},
      {"palette past the end", [](auto& f) { plat::store_u32_le(&f[8], static_cast<std::uint32_t>(f.size() - 8)); }},
      {"palette size 17", [](auto& f) { plat::store_u16_le(&f[12], 17); }},
      {"glyph count past the end", [&](auto& f) { plat::store_u16_le(&f[ranges], 60000); }},
      {"pixel offset past the end",
       [&](auto& f) { plat::store_u32_le(&f[glyphs + 12], static_cast<std::uint32_t>(f.size())); }},
      {"packed length past the end", [&](auto& f) { plat::store_u16_le(&f[glyphs + 4], 0xffff); }},
      {"codes not ascending", [&](auto& f) { plat::store_u32_le(&f[glyphs + 16], 'A'); }},
      {"no cell size", [](auto& f) { f[3] = 0; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one damage from hiding the next.
    std::vector<std::uint8_t> bad = good;
    c.spoil(bad);
    const char* error = nullptr;
    EXPECT_FALSE(check_font(bad.data(), bad.size(), &error)) << c.what;
    EXPECT_NE(error, nullptr) << c.what;
    std::uint8_t* block = ui2dtest::arena_copy(bad);
    EXPECT_FALSE(font_loaded_data(9, block, bad.size())) << c.what;
    // A refused block is not taken over by the font code, so the caller still has to free it.
    heap_free(block);
    EXPECT_EQ(font_loaded(9), 0);
  }
}

TEST_F(FontTest, GlyphRowsAreCheckedAgainstTheInflatedSize) {
  writers::FontSpec spec = box_font({'A'});
  spec.glyphs[0].rows = 20;  // the stream holds 12 rows
  // Loading accepts the wrong row count; the mismatch only shows when the glyph is inflated.
  ASSERT_TRUE(install_font(4, spec));
  std::vector<std::uint8_t> rows;
  EXPECT_FALSE(inflate_glyph(font_glyph('A', font_slot(4)), rows));
  EXPECT_EQ(rows.size(), 20u * spec.glyphs[0].bytes_per_row);  // zeroed, never read past
}

}  // namespace
