// The player data card: the radar scores and points from the packed
// ability words, the items of the pages, the page lists and turning, and
// the compare column.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "frontend/team_settings/player_card.h"
#include "ts_fixture.h"

namespace {

using Words = std::array<std::uint8_t, 40>;

// Writes v into a bit field of the packed ability words and leaves the other bits of that word as
// they were, so a test can build a player field by field. n counts 32-bit words, 0 to 9 in the 40
// bytes, and bits must stay below 32 for the shift to be defined. A v too wide for the field is
// cut by the mask. For example, word 0, bit 16, 7 bits and value 80 give the mask 0x7F0000 and set
// 0x500000.
void put_field(Words& w, int n, int bit, int bits, std::uint32_t v) {
  std::uint32_t word = 0;
  std::memcpy(&word, w.data() + 4 * n, 4);  // the test host is little-endian like the data
  const std::uint32_t mask = ((1u << bits) - 1u) << bit;
  word = (word & ~mask) | ((v << bit) & mask);
  std::memcpy(w.data() + 4 * n, &word, 4);
}

// Every 7-bit ability field the radar reads set to v.
Words all_scores(std::uint32_t v) {
  Words w{};
  for (int n = 1; n <= 6; ++n)
    for (int b : {0, 7, 14, 21}) put_field(w, n, b, 7, v);
  // Word 0 takes two 7-bit scores, at bits 16 and 23. Its lowest bit and bit 30 belong to other
  // fields, which the item tests set.
  put_field(w, 0, 16, 7, v);
  put_field(w, 0, 23, 7, v);
  return w;
}

TEST(PlayerCard, RadarScoresAndPoints) {
  const Words fifty = all_scores(50);
  int a[kRadarAxes];
  card_radar_values(fifty.data(), a);
  // With equal inputs each weighted mean must give the same number back, so an axis whose weights
  // do not add up to its divisor shows here.
  for (int k = 0; k < kRadarAxes; ++k) EXPECT_EQ(a[k], 50) << k;
  float p[2];
  radar_point(0, 50, p);
  // The distance from the centre grows with the square of the score: 50 * 50 / 100 is 25, so the
  // point lies at 25 hundredths of 43. The minus sign puts axis 0 on the negative y side.
  EXPECT_FLOAT_EQ(p[1], -43 * 0.25f) << "a quarter of the rim";
  radar_point(1, 100, p);
  EXPECT_FLOAT_EQ(p[0], 38.0f);
  radar_point(2, 9, p);
  // The square is divided as an integer before it is scaled, so scores below 10 fall on the
  // centre.
  EXPECT_FLOAT_EQ(p[0], 0.0f) << "81 div 100 is 0";
  Words w{};
  put_field(w, 4, 0, 7, 40);
  put_field(w, 0, 16, 7, 80);
  put_field(w, 1, 7, 7, 77);
  card_radar_values(w.data(), a);
  // Fields left at 0 still count in the divisor. Axis 0 is (40 + 240) / 4 = 70, and axis 1 gets 40
  // / 18, cut to 2.
  EXPECT_EQ(a[0], (40 + 3 * 80) / 4);
  EXPECT_EQ(a[1], 40 / 18);
  EXPECT_EQ(a[2], 77);
  card_radar_values(nullptr, a);
  // Without a player the axes are overwritten with 0; this one still held 77 from the call before.
  EXPECT_EQ(a[2], 0);
}

TEST(PlayerCard, ItemsOfThePages) {
  Words me{}, other{};
  // Height is stored less 148 and age less 15, so 30 reads as 178 and 12 as 27.
  put_field(me, 9, 14, 6, 30);  // 178 cm
  put_field(me, 9, 2, 5, 12);   // 27 years
  put_field(me, 0, 0, 1, 1);
  CardItem items[kCardItems];
  build_player_items(items, me.data(), nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(items[0].kind, 5);
  EXPECT_EQ(items[0].value, 178);
  EXPECT_EQ(items[1].value, 27);
  EXPECT_EQ(items[2].kind, 9);
  EXPECT_EQ(items[2].value, 1);
  // kCardEnd closes the list after the last item, and readers stop there.
  EXPECT_EQ(items[3].kind, kCardEnd);

  // me keeps the fields set above; each block adds its own to the same words.
  put_field(me, 0, 30, 1, 1);
  put_field(me, 3, 31, 1, 1);
  build_player_items(items, me.data(), nullptr, nullptr, nullptr, 1);
  // The low bits hold the icon number and 0x80 says the player has the ability. Icon numbers are
  // not row numbers: row 1 holds icon 2 and row 11 icon 12.
  EXPECT_EQ(items[0].value, 0x80) << "icon 0 with its ability";
  EXPECT_EQ(items[1].value, 2) << "icon 2 without";
  EXPECT_EQ(items[11].value, 12);
  EXPECT_EQ(items[12].kind, 2);
  // Here bit 31 of word 3 is set and the other foot bit is clear, which gives the value 2.
  EXPECT_EQ(items[12].value, 2) << "bit 31 alone";

  put_field(me, 0, 16, 7, 90);
  put_field(other, 0, 16, 7, 80);
  build_player_items(items, me.data(), other.data(), nullptr, nullptr, 2);
  EXPECT_EQ(items[0].kind, 0);
  EXPECT_EQ(items[1].kind, 3);
  EXPECT_EQ(items[1].value, 90);
  // The difference is the first player's value minus the second's, 90 - 80, so swapping the two
  // flips its sign.
  EXPECT_EQ(items[1].difference, 10);
  EXPECT_EQ(items[11].kind, kCardEnd);
  build_player_items(items, other.data(), me.data(), nullptr, nullptr, 2);
  EXPECT_EQ(items[1].difference, -10);

  struct Count {
    int code, items;
  } counts[] = {{3, 11}, {4, 11}, {5, 11}, {6, 11}, {7, 24}, {8, 8}, {9, 23}};
  // Each page code must build the same number of rows with and without a player; without one they
  // are dashes, so the layout does not shift.
  for (const Count& c : counts) {
    build_player_items(items, me.data(), nullptr, nullptr, nullptr, c.code);
    int n = 0;
    while (n < kCardItems && items[n].kind != kCardEnd) ++n;
    EXPECT_EQ(n, c.items) << "code " << c.code;
    build_player_items(items, nullptr, nullptr, nullptr, nullptr, c.code);
    n = 0;
    while (n < kCardItems && items[n].kind == kCardDash) ++n;
    EXPECT_EQ(n, c.items) << "dashes of code " << c.code;
  }
  build_player_items(items, nullptr, nullptr, nullptr, nullptr, 1);
  EXPECT_EQ(items[0].value, 0);
  EXPECT_EQ(items[12].kind, kCardEnd) << "no foot entry without a player";
}

// Each value row of a page has its caption: as many captions as the code
// builds items for a player, the swapped pair of the level grades kept
// apart, and the special abilities without captions of their own.
TEST(PlayerCard, EveryItemRowHasItsCaption) {
  const Words w = all_scores(50);
  // The grades are zeroed but not null, so the pages that read them take the path of a player who
  // has grades.
  std::uint8_t grades[14] = {};
  CardItem items[kCardItems];
  std::uint8_t list[kCardItems];
  for (int code : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    build_player_items(items, w.data(), nullptr, grades, nullptr, code);
    int n = 0;
    while (n < kCardItems && items[n].kind != kCardEnd) ++n;
    const int captions = card_caption_list(code, list);
    // Captions and items come from separate functions and are matched by row, so a changed item
    // list needs the same change in its captions.
    EXPECT_EQ(captions, n) << "code " << code;
    for (int i = 0; i < captions; ++i) EXPECT_LT(list[i], kCardCaptions) << "code " << code;
  }
  EXPECT_EQ(card_caption_list(1, list), 0);
  EXPECT_EQ(card_caption_list(11, list), 0);
  ASSERT_EQ(card_caption_list(4, list), 11);
  // 33 stands before 32 on purpose: this is the swapped pair of the level grades, and code 8 has
  // it too, at rows 5 and 6.
  const std::uint8_t code4[11] = {25, 26, 27, 28, 29, 30, 31, 33, 32, 34, 35};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(list[i], code4[i]) << i;
  ASSERT_EQ(card_caption_list(8, list), 8);
  EXPECT_EQ(list[5], 33);
  EXPECT_EQ(list[6], 32);
  EXPECT_EQ(settings_text_c_id(3), 0x240055u);
  EXPECT_EQ(settings_text_c_id(70), 0x25004bu);
  // The last valid index is 70; an index outside the table on either side answers 0.
  EXPECT_EQ(settings_text_c_id(71), 0u) << "past the end";
  EXPECT_EQ(settings_text_c_id(-1), 0u);
}

TEST(PlayerCard, PageLists) {
  std::uint8_t pages[kCardPagesMax];
  ASSERT_EQ(card_page_list(0, pages), 7);
  EXPECT_EQ(pages[6], 6);
  // The grades flag adds one page, 10, at the end, after the 7 normal ones.
  ASSERT_EQ(card_page_list(kCardGradesPage, pages), 8);
  EXPECT_EQ(pages[7], 10);
  ASSERT_EQ(card_page_list(kCardShortPages, pages), 4);
  EXPECT_EQ(pages[0], 12);
  // The two flags combine: the 4 short pages and the grades page make 5.
  ASSERT_EQ(card_page_list(kCardShortPages | kCardGradesPage, pages), 5);
}

// The marks of the compare column and the value colours, at their edges.
TEST(PlayerCard, DifferenceMarksAndValueColours) {
  struct Mark {
    int difference;
    bool shown;
    std::int16_t v;
    std::uint8_t r, g, b;
  } marks[] = {{1, true, 129, 255, 242, 0},   {9, true, 129, 255, 242, 0},    {10, true, 129, 248, 64, 116},
               {0, false, 0, 0, 0, 0},        {-1, true, 142, 115, 115, 115}, {-9, true, 142, 115, 115, 115},
               {-10, true, 142, 0, 0, 0}};
  for (const Mark& m : marks) {
    CardMark got{};
    ASSERT_EQ(card_difference_mark(m.difference, got), m.shown) << m.difference;
    // A difference of 0 has no mark, so the zeros in its table row are filler and are not
    // compared.
    if (!m.shown) continue;
    EXPECT_EQ(got.uv.u, 500) << m.difference;
    EXPECT_EQ(got.uv.v, m.v) << m.difference;
    EXPECT_EQ(got.colour.r, m.r) << m.difference;
    EXPECT_EQ(got.colour.g, m.g) << m.difference;
    EXPECT_EQ(got.colour.b, m.b) << m.difference;
  }
  struct Colour {
    std::uint8_t kind, value;
    int section;
    // Kind 3 changes colour at 80, 90 and 95, kind 4 at 6 and 7, and kind 8 at each step. Section
    // 0 ignores these levels: 79 is 0 in section 3 but 255 there. The red channel alone is enough
    // to tell the levels apart.
    std::uint8_t r;
  } colours[] = {{3, 79, 3, 0},   {3, 80, 3, 192}, {3, 89, 3, 192}, {3, 90, 3, 223}, {3, 94, 3, 223},
                 {3, 95, 3, 255}, {3, 79, 0, 255}, {4, 5, 3, 0},    {4, 6, 3, 223},  {4, 7, 3, 255},
                 {8, 0, 3, 0},    {8, 1, 3, 192},  {8, 2, 3, 223},  {5, 99, 0, 255}};
  for (const Colour& c : colours)
    EXPECT_EQ(card_item_colour(CardItem{c.kind, c.value, 0}, c.section).r, c.r)
        << "kind " << int(c.kind) << " value " << int(c.value) << " section " << c.section;
  char text[16];
  card_item_text(CardItem{4, 6, 0}, text, sizeof text);
  EXPECT_STREQ(text, "7") << "a level shows one more";
  card_item_text(CardItem{8, 2, 0}, text, sizeof text);
  EXPECT_STREQ(text, "A");
  card_item_text(CardItem{7, 0, 0}, text, sizeof text);
  EXPECT_STREQ(text, "") << "a clear flag shows nothing";
  // Value rows: the header's under the chart, the pages' 3 below the body.
  EXPECT_FLOAT_EQ(card_item_rect(0, 1, 2).y, 151 + 34);
  EXPECT_FLOAT_EQ(card_item_rect(0, 1, 0).x, 121);
  EXPECT_FLOAT_EQ(card_item_rect(2, 0, 1).y, 23 + 18);
  EXPECT_FLOAT_EQ(card_item_rect(3, 1, 0).x - card_item_rect(3, 0, 0).x, 36);
  // Three rows down is 48 units, so this page's rows are 16 apart.
  EXPECT_FLOAT_EQ(card_item_rect(4, 0, 3).y - card_item_rect(4, 0, 0).y, 48);
}

class Card : public tstest::TeamSettingsWorld {
 public:
  PlayerCompareCard c;
  void TearDown() override {
    // The card is freed before the world it was created in is torn down.
    free_player_card(c);
    TeamSettingsWorld::TearDown();
  }
};

TEST_F(Card, PagesTurnBothWaysAndTheChartOnlyOnTheHeaderPage) {
  create_player_card(c, 0, 0, 0, 7000, 0);
  EXPECT_EQ(c.chart_shown, 1);
  // The word 0x200 turns one page forward and 0x100 one page back.
  tstest::press(0, 0x200);
  EXPECT_EQ(player_card_input(c, 0), 3);
  EXPECT_EQ(c.page, 1);
  EXPECT_EQ(c.chart_shown, 0);
  tstest::press(0, 0x100);
  player_card_input(c, 0);
  tstest::press(0, 0x100);
  player_card_input(c, 0);
  // The two turns back go from page 1 to 0 and then to 6, the last of the 7 pages.
  EXPECT_EQ(c.page, 6) << "back from the first page wraps";
  tstest::clear_pads();
  EXPECT_EQ(player_card_input(c, 0), 0);
}

TEST_F(Card, TheSecondColumnWaitsForTheCompareFlag) {
  create_player_card(c, 0, 0, 0, 7000, kCardCompareLayout);
  const Words a = all_scores(50), b = all_scores(100);
  EXPECT_EQ(set_card_player_current(c, a.data(), nullptr), 0);
  // The compare layout alone does not open the second column; enable_card_compare must be called
  // first, and until then the current player goes to column 0.
  EXPECT_EQ(c.columns[1], nullptr);
  EXPECT_FLOAT_EQ(c.radar_target[0][0][1], -43 * 0.25f);
  // The node is kept to see that setting the same player again does not rebuild the column.
  UiNode* left = c.columns[0];
  EXPECT_EQ(set_card_player(c, a.data(), nullptr, 0), 0);
  EXPECT_EQ(c.columns[0], left) << "the same player again changes nothing";
  enable_card_compare(c);
  EXPECT_EQ(set_card_player_current(c, b.data(), nullptr), 1);
  EXPECT_NE(c.columns[1], nullptr);
  EXPECT_FLOAT_EQ(c.radar_target[1][0][1], -43.0f);
  // The input call also moves the chart, so radar_current nears radar_target over several frames;
  // 120 are enough to arrive.
  for (int i = 0; i < 120; ++i) player_card_input(c, 255);
  EXPECT_FLOAT_EQ(c.radar_current[1][0][1], -43.0f) << "the chart reaches its targets";
  reset_player_card(c);
  // A reset clears the compare flag too, so it must be enabled again before the next comparison.
  EXPECT_EQ(c.compare, 0);
  EXPECT_EQ(c.players[0], nullptr);
  EXPECT_EQ(c.columns[1], nullptr);
}

// The twelve special-ability icons stand in rows of one or two, the
// second of a row beside the first: to the right in the left column, to
// the left in the right one.
TEST(PlayerCard, TheAbilityIconsStandInRowsOfOneOrTwo) {
  const float ys[12] = {25, 49, 49, 66, 90, 90, 107, 107, 124, 148, 148, 165};
  // A true entry shares its y with the icon before it, so the twelve icons fill eight rows.
  const bool beside[12] = {false, false, true, false, false, true, false, true, false, false, true, false};
  for (int column = 0; column < 2; ++column)
    for (int n = 0; n < 12; ++n) {
      const Rect r = card_icon_rect(column, n);
      // The columns mirror each other: a second icon stands at 9 + 30 = 39 on the left and at 127
      // - 30 = 97 on the right.
      const float base = column == 0 ? 9.0f : 127.0f;
      EXPECT_EQ(r.y, ys[n]) << column << "/" << n;
      EXPECT_EQ(r.x, beside[n] ? base + (column == 0 ? 30.0f : -30.0f) : base) << column << "/" << n;
    }
}

}  // namespace
