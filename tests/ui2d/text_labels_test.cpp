// Text labels: layout (wrap, justify, shrink, outline, character wrapping),
// measuring, the glyph cache and the drawn glyphs.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "ui2d/glyph_cache.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d_fixture.h"

namespace {

using ui2dtest::box_font;
using ui2dtest::install_font;

// The label tests build text from synthetic box fonts whose glyph sizes are known, lay it out and
// compare glyph corners with values worked out by hand. In the main font a character advances 10
// pixels, draws 8 by 12 and sits on a 16-pixel line. The label fixture installs the fonts, keeps
// each label it makes and frees them at the end. The glyph cache tests reuse that fixture but
// request and release cells directly. The drawing tests have their own fixture, let a frame do the
// layout and then read back pixels.
constexpr std::uint32_t kFullStop = 0xE38082;  // ideographic full stop
// Font codes are UTF-8 bytes packed with the first byte highest, so E3 81 82 is 0xE38182 and not
// the code point 0x3042.
constexpr std::uint32_t kKana = 0xE38182;

class LabelTest : public ui2dtest::Ui2dTest {
 protected:
  // Runs before each label and cache test. Font 23 is the usual one, font 12 has 256 colours, and
  // font 10 holds nothing but a 50-pixel W, which is wider than the boxes and cells it is tested
  // with.
  void SetUp() override {
    Ui2dTest::SetUp();
    std::vector<std::uint32_t> codes = ui2dtest::ascii_codes();
    codes.push_back(kFullStop);
    codes.push_back(kKana);
    ASSERT_TRUE(install_font(23, box_font(codes)));
    ASSERT_TRUE(install_font(12, box_font(codes, 10, 12, 16, 256)));
    writers::FontSpec wide = box_font({'W'}, 50);
    wide.cell_width = 10;  // cells far narrower than the glyph
    ASSERT_TRUE(install_font(10, wide));
  }
  void TearDown() override {
    // Labels go before the base class is torn down, and the language returns to 0 because some
    // tests choose character wrapping through languages 5 and 6.
    for (TextLabel* l : labels_) free_text_label(l);
    set_text_language(0);
    Ui2dTest::TearDown();
  }
  // Makes a label that is ready to inspect. The height is unlimited, so just the width can cause a
  // wrap, and layout runs here at once, so tests can read glyph positions without drawing a frame.
  // The fixture frees the label; a test must not.
  TextLabel* label(int font, const char* text, float box_w, std::uint8_t format = 0, int style = 0) {
    TextLabel* l = style ? create_styled_text_label(font, nullptr, text, style, nullptr)
                         : create_text_label(font, nullptr, text);
    EXPECT_NE(l, nullptr);
    set_text_size(l, box_w, FLT_MAX);
    set_text_format(l, format);
    labels_.push_back(l);
    layout_label(l);
    return l;
  }
  // Follows the label's linked list in text order. Spaces have entries too, while line breaks and
  // inline codes have none, so an index counts glyphs and not bytes. The pointers are borrowed
  // from the label.
  static std::vector<const LabelGlyph*> glyphs(const TextLabel* l) {
    std::vector<const LabelGlyph*> v;
    for (const LabelGlyph* g = l->glyphs_first; g; g = g->next) v.push_back(g);
    return v;
  }
  std::vector<TextLabel*> labels_;
};

// The whole text is 50 wide and the box 45, so the line breaks at the space. That space stays in
// the glyph list as entry 2 but is not counted when the line is centred; with it the line would be
// 30 wide and start at 7.
TEST_F(LabelTest, WrapsAtTheBoxAndCentresWithoutTheBreakingSpace) {
  TextLabel* l = label(23, "AB CD", 45, kAlignCentre);
  const auto g = glyphs(l);
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(l->line_count, 2);
  // Line 1 is "AB" (20 wide): centred at floor((45 - 20) / 2) = 12.
  EXPECT_EQ(g[0]->corners[0][0], 12.0f);
  // One advance of 10 after A.
  EXPECT_EQ(g[1]->corners[0][0], 22.0f);
  EXPECT_EQ(g[3]->corners[0][0], 12.0f);  // C
  EXPECT_EQ(g[3]->corners[0][1], 16.0f);
  // Corner 0 is the top left and corner 3 the bottom right. The drawn width is 8 although the pen
  // advances 10.
  EXPECT_EQ(g[0]->corners[3][0] - g[0]->corners[0][0], 8.0f);  // the glyph's drawn width
  EXPECT_EQ(g[0]->corners[3][1] - g[0]->corners[0][1], 12.0f);
  EXPECT_EQ(l->text_height, 32.0f);
}

TEST_F(LabelTest, ASpaceRunAtAForcedBreakIsDroppedLikeOneAtAWidthBreak) {
  TextLabel* l = label(23, "AB \n CD", 100, kAlignRight);
  const auto g = glyphs(l);
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(l->line_count, 2);
  // Both lines are 20 wide: the space before the new line is taken off the
  // first, the one after it is not drawn.
  EXPECT_EQ(g[0]->corners[0][0], 80.0f);
  EXPECT_EQ(g[4]->corners[0][0], 80.0f);  // C
  EXPECT_EQ(g[4]->corners[0][1], 16.0f);
  EXPECT_FALSE(g[3]->drawn);
  EXPECT_FLOAT_EQ(l->widest_line, 20.0f);
  // With left alignment, a space at the start of the second line must take no room, so C starts at
  // 0 and not at 10.
  TextLabel* left = label(23, "AB\n CD", 100);
  EXPECT_EQ(glyphs(left)[3]->corners[0][0], 0.0f);
}

TEST_F(LabelTest, JustifiedSpacesShareTheRoomLeft) {
  TextLabel* l = label(23, "AB CD EF", 75, kAlignJustify);
  const auto g = glyphs(l);
  EXPECT_EQ(l->line_count, 2);
  EXPECT_EQ(g[3]->corners[0][0], 20.0f + 35.0f);  // one space run of 75 - 40
  EXPECT_EQ(g[6]->corners[0][0], 0.0f);           // E starts line 2
  EXPECT_EQ(g[6]->corners[0][1], 16.0f);
}

// Four characters need 40 and the box has 20, so everything is scaled by one half: the advance
// goes from 10 to 5 and the drawn width from 8 to 4.
TEST_F(LabelTest, ShrinkToFitCompressesInsteadOfWrapping) {
  TextLabel* l = label(23, "ABCD", 20, kShrinkToFit);
  const auto g = glyphs(l);
  EXPECT_EQ(l->line_count, 1);
  EXPECT_EQ(g[1]->corners[0][0], 5.0f);
  EXPECT_EQ(g[1]->corners[1][0] - g[1]->corners[0][0], 4.0f);
}

// The top left corner moves out by 2 and the quad grows by 4 in each direction, 8 to 12 and 12 to
// 16, so the body of the glyph stays where the plain label has it.
TEST_F(LabelTest, OutlineMovesTheTextAndWidensTheCells) {
  TextLabel* plain = label(23, "A", 100);
  TextLabel* outlined = label(23, "A", 100, 0, kStyleOutline);
  const LabelGlyph* p = plain->glyphs_first;
  const LabelGlyph* o = outlined->glyphs_first;
  EXPECT_EQ(o->corners[0][0], p->corners[0][0] - 2.0f);
  EXPECT_EQ(o->corners[0][1], p->corners[0][1] - 2.0f);
  EXPECT_EQ(o->corners[3][0] - o->corners[0][0], 12.0f);  // 2 bytes of margin, 8 pixels of glyph
  EXPECT_EQ(o->corners[3][1] - o->corners[0][1], 16.0f);
  // The outline is part of the cached picture, so the two styles cannot share a page.
  EXPECT_NE(o->cell->page, p->cell->page);
  // A 256-colour font has no outline.
  TextLabel* forced = label(12, "A", 100, 0, kStyleOutline);
  // The request is dropped to the plain style; the label is still created.
  EXPECT_EQ(forced->style, 0);
}

// Font 33 has no glyphs installed here. It resolves to font 23 at a scale of 0.8, so B stands at
// 10 * 0.8 = 8.
TEST_F(LabelTest, AliasScaleAndCellSize) {
  TextLabel* l = label(33, "AB", 200);
  EXPECT_EQ(l->real_font, 23);
  EXPECT_FLOAT_EQ(l->glyph_scale_x, 0.8f);
  EXPECT_FLOAT_EQ(glyphs(l)[1]->corners[0][0], 8.0f);
  std::int16_t cell[2];
  // The cell is returned in whole numbers, so the height 16 * 0.8 = 12.8 is cut to 12. The box
  // below keeps the fraction.
  text_cell_size(l, cell);
  EXPECT_EQ(cell[0], 8);
  EXPECT_EQ(cell[1], 12);
  set_text_size(l, 1.0f, 1.0f);  // below one cell: the alias-scaled cell
  EXPECT_FLOAT_EQ(l->box_width, 8.0f);
  EXPECT_FLOAT_EQ(l->box_height, 12.8f);
}

TEST_F(LabelTest, SameStringDoesNotRelayoutAndNullsAreRefused) {
  TextLabel* l = label(23, "AB", 100);
  // Cleared by hand so that a later change of the mark can come from nothing but set_text_string.
  l->dirty = 0;
  set_text_string(l, "AB");
  EXPECT_EQ(l->dirty, 0);
  set_text_string(l, nullptr);
  EXPECT_EQ(l->dirty, 0);
  set_text_string(l, "ABC");
  EXPECT_EQ(l->dirty, 255);
  // The glyph list already matches the new string here, though the label is still marked for
  // layout.
  EXPECT_EQ(l->glyph_count, 3);
  EXPECT_EQ(create_text_label(23, nullptr, nullptr), nullptr);
  EXPECT_EQ(create_text_label(5, nullptr, "A"), nullptr);  // font not loaded
  EXPECT_EQ(text_style(nullptr), 3);
}

// The glyphs stand at -328, -318 and -308. Moving the label needs no new layout: reproject_label
// refreshes the drawn flags, and a glyph that is off the screen stays in the list.
TEST_F(LabelTest, GlyphsOffTheScreenAreNotDrawn) {
  TextLabel* l = label(23, "ABC", 500);
  set_text_position(l, -328.0f, 0.0f);
  reproject_label(l);
  const auto g = glyphs(l);
  EXPECT_FALSE(g[0]->drawn);  // -328: more than 64 left of the screen
  EXPECT_TRUE(g[1]->drawn);   // -318: within the margin
  EXPECT_EQ(l->drawn_count, 2);
}

// The code takes the byte 0x11, the letter c and eight hex digits, and makes no glyph. The literal
// is split because c is itself a hex digit and would otherwise become part of the \x11 escape.
TEST_F(LabelTest, ColourCodeColoursOnlyTheCharactersAfterIt) {
  TextLabel* l = label(23, "A\x11" "c00ff00ffB", 200);
  const auto g = glyphs(l);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0]->colour[1], 255);
  EXPECT_EQ(g[0]->colour[0], 255);
  EXPECT_EQ(g[1]->colour[0], 0);
  EXPECT_EQ(g[1]->colour[1], 255);
}

// Three kana take 30 of the 35, and the full stop would end at 40. As it may not begin a line, the
// break moves back one character and the third kana goes down with it.
TEST_F(LabelTest, CharacterWrappingKeepsClosingMarksOffTheLineStart) {
  set_text_language(5);
  TextLabel* l = label(23, "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x80\x82", 35);
  const auto g = glyphs(l);
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(l->line_count, 2);
  EXPECT_EQ(g[2]->corners[0][0], 0.0f);  // the third kana moved down with the stop
  EXPECT_EQ(g[2]->corners[0][1], 16.0f);
  EXPECT_EQ(g[3]->corners[0][1], 16.0f);
}

// Measured in the text language 5, a text has the lines the labels draw.
TEST_F(LabelTest, MeasuringByCharactersGivesTheDrawnLines) {
  // Has to come before both the layout and the measuring, since each picks its wrapping rule from
  // the language.
  set_text_language(5);
  const char* kana4 = "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82";
  struct Case {
    const char* text;
    float width;
  } cases[] = {{kana4, 25.0f}, {kana4, 45.0f}, {kana4, 5.0f}, {"AB CD", 35.0f}, {"AB\nCD", 100.0f}};
  // The measuring functions and the layout must break lines at the same places, or boxes sized by
  // measuring would not fit their text. The width 5 is less than one character, and the last text
  // has a forced break.
  for (const Case& c : cases) {
    TextLabel* drawn = label(23, c.text, c.width);
    EXPECT_EQ(text_line_count(c.text, 23, c.width), drawn->line_count) << c.text << " in " << c.width;
    EXPECT_FLOAT_EQ(text_height(c.text, 23, c.width), drawn->text_height) << c.text << " in " << c.width;
  }
  EXPECT_EQ(text_line_count(kana4, 23, 25.0f), 2);
  EXPECT_FLOAT_EQ(text_height(kana4, 23, 25.0f), 32.0f);
  // No width limit is given, so the result is the longest line between forced breaks: "AB CD" at
  // 50 against "ABC" at 30.
  EXPECT_FLOAT_EQ(text_width("AB CD\nABC", 23), 50.0f);
  char line[16];
  // Lines count from 0, so 1 asks for the second. An index past the last line gives null, as the
  // call with 2 shows.
  EXPECT_STREQ(text_line(kana4, line, sizeof line, 23, 1, 25.0f), "\xE3\x81\x82\xE3\x81\x82");
  EXPECT_STREQ(text_line("AB CD", line, sizeof line, 23, 1, 35.0f), "CD");
  EXPECT_EQ(text_line(kana4, line, sizeof line, 23, 2, 25.0f), nullptr);
  EXPECT_EQ(text_line_count(kana4, 7, 25.0f), 0);  // a font not loaded measures as nothing
}

// A 50-pixel glyph never fits in 35. Each line must still accept one glyph, or the wrap would make
// no progress; three glyphs give three lines, the last at 2 * 16 = 32.
TEST_F(LabelTest, CharacterWrappingPlacesAnOverWideGlyphAndGoesOn) {
  set_text_language(6);
  TextLabel* l = label(10, "WWW", 35);
  EXPECT_EQ(l->line_count, 3);
  EXPECT_EQ(glyphs(l)[2]->corners[0][1], 32.0f);
}

TEST_F(LabelTest, Measuring) {
  EXPECT_EQ(text_line_count("AB CD EF", 23, 45.0f), 3);
  EXPECT_FLOAT_EQ(text_width("AB CD\nABCDEF", 23), 60.0f);
  EXPECT_FLOAT_EQ(text_height("AB CD", 23, 45.0f), 32.0f);
  char line[8];
  // The text of a line keeps the space it was broken at, although the layout leaves that space out
  // of the width.
  EXPECT_STREQ(text_line("AB CD EF", line, sizeof line, 23, 1, 45.0f), "CD ");
  EXPECT_EQ(text_line("AB CD EF", line, sizeof line, 23, 3, 45.0f), nullptr);
  char tiny[3];
  // Three bytes hold two characters and the terminator.
  EXPECT_STREQ(text_line("ABCDEF", tiny, sizeof tiny, 23, 0, 500.0f), "AB");  // cut to the buffer
  std::uint8_t bytes = 0;
  // Reports the width in pixels and, through the pointer, how many bytes the character used.
  EXPECT_EQ(first_char_width(23, "\xE3\x81\x82x", &bytes), 10);
  EXPECT_EQ(bytes, 3);
  EXPECT_EQ(text_line_count("A", 7, 45.0f), 0);  // a font not loaded measures as nothing
}

// ---------------------------------------------------------------------------
// Glyph cache

using GlyphCacheTest = LabelTest;

// The key is two RGBA colours, and these two differ in the second one alone. Style 2 puts the
// colours into the page, so the keys get separate pages; style 0 ignores them and returns the same
// cell twice.
TEST_F(GlyphCacheTest, StylesAndColourKeysChoosePages) {
  const std::uint8_t key_a[8] = {255, 255, 255, 255, 0, 0, 0, 255};
  const std::uint8_t key_b[8] = {255, 255, 255, 255, 255, 0, 0, 255};
  GlyphCell* a = get_glyph_cell(23, 'A', 2, key_a);
  GlyphCell* b = get_glyph_cell(23, 'A', 2, key_b);
  GlyphCell* p1 = get_glyph_cell(23, 'A', 0, key_a);
  GlyphCell* p2 = get_glyph_cell(23, 'A', 0, key_b);
  EXPECT_NE(a->page, b->page);
  EXPECT_EQ(p1, p2);
  // Each request for a cell adds a reference and needs its own release, even where the pointers
  // are equal.
  EXPECT_EQ(p1->references, 2);
  GlyphCell* icon = get_glyph_cell(23, kKana, 2, key_a);  // not an icon: styled
  EXPECT_EQ(icon->page->style, 2);
  // p1 and p2 are one cell, released twice. A page goes when its last cell is released.
  for (GlyphCell* c : {a, b, p1, p2, icon}) release_glyph_cell(c);
  EXPECT_EQ(glyph_page_count(), 0);
}

// The first page of font 10 is numbered 150 * 10 above the base. Releasing the only cell frees the
// page, so the next request can take the same number.
TEST_F(GlyphCacheTest, FreedPageNumberIsReusedAndWideGlyphsTakeBlocks) {
  GlyphCell* a = get_glyph_cell(10, 'W', 0, nullptr);  // 50 wide: several cells
  ASSERT_NE(a, nullptr);
  const std::int32_t number = a->page->number;
  EXPECT_EQ(number, kGlyphPageFirst + 150 * 10);
  EXPECT_GT(a->block_width, 1);
  release_glyph_cell(a);
  EXPECT_EQ(glyph_page_count(), 0);
  GlyphCell* again = get_glyph_cell(10, 'W', 0, nullptr);
  EXPECT_EQ(again->page->number, number);
  release_glyph_cell(again);
}

TEST_F(GlyphCacheTest, PageNumbersNeverCollideWithTextTextures) {
  // Font 31, style 2 starts its pages at 26600, inside the text-texture range.
  ASSERT_TRUE(install_font(31, box_font({'A'})));
  std::vector<TextTexture*> texts;
  // Text textures are numbered from 26500, so these 101 end at 26600, exactly where the font's
  // pages would start. Each allocator has to step over numbers the other has taken.
  for (int i = 0; i <= 100; ++i) texts.push_back(alloc_text_texture(1));
  EXPECT_EQ(texts.back()->number, 26600);
  const std::uint8_t key[8] = {255, 255, 255, 255, 0, 0, 0, 255};
  GlyphCell* c = get_glyph_cell(31, 'A', 2, key);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->page->number, 26601);
  TextTexture* next = alloc_text_texture(1);
  EXPECT_EQ(next->number, 26602);  // the page's number is skipped
  release_glyph_cell(c);
  free_text_texture(next);
  for (TextTexture* t : texts) free_text_texture(t);
}

// ---------------------------------------------------------------------------
// Drawn labels

class LabelDrawTest : public ui2dtest::Ui2dDrawTest {
 protected:
  // There is no matching clean-up here, so each drawing test frees its own label.
  void SetUp() override {
    Ui2dDrawTest::SetUp();
    ASSERT_TRUE(install_font(23, box_font(ui2dtest::ascii_codes())));
  }
};

TEST_F(LabelDrawTest, GlyphQuadsDrawWhereTheLayoutPutThem) {
  const float at[3] = {0.0f, 0.0f, 10.0f};
  TextLabel* l = create_text_label(23, at, "A A");
  ASSERT_NE(l, nullptr);
  const std::uint8_t red[4] = {255, 0, 0, 255};
  set_text_colour(l, red);
  draw_frame();
  // Console (0..8, 0..12) is back-buffer (320..330, 240..252.9).
  EXPECT_EQ(pixel(325, 246), 0xff0000u);
  EXPECT_EQ(pixel(335, 246), 0u);  // the space draws nothing
  EXPECT_EQ(pixel(350, 246), 0xff0000u);  // the second A at 20 (345..355)
  EXPECT_EQ(pixel(325, 256), 0u);
  set_text_visible(l, 0);
  // Without this the red pixels of the first frame could remain and hide whether the label was
  // skipped.
  clear();
  draw_frame();
  EXPECT_EQ(pixel(325, 246), 0u);
  free_text_label(l);
}

TEST_F(LabelDrawTest, OutlinedLabelDrawsItsOutlineColour) {
  const float at[3] = {0.0f, 0.0f, 10.0f};
  // The first four bytes colour the body and the last four the outline.
  const std::uint8_t colours[8] = {255, 255, 255, 255, 0, 0, 255, 255};  // blue outline
  TextLabel* l = create_styled_text_label(23, at, "A", kStyleOutline, colours);
  ASSERT_NE(l, nullptr);
  draw_frame();
  // The glyph body is white; the outline ring (1 pixel left of the body) is blue.
  EXPECT_EQ(pixel(322, 243), 0xffffffu);
  const std::uint32_t ring = pixel(319, 243);
  // Full blue would also be true of white, so the low red value is what proves the outline colour.
  // It is a limit and not zero, to allow for blending with the body at the edge.
  EXPECT_EQ(ring & 0xff, 0xffu);
  EXPECT_LT((ring >> 16) & 0xff, 0x40u);
  free_text_label(l);
}

}  // namespace
