// The player data card beside the player list: a header page with a
// hexagonal radar chart of six ability scores, his height, age and
// stronger foot; a page of twelve special-ability icons; and pages of
// ability values, turned with two shoulder buttons. A second player can be
// shown for comparison: his values in a right-hand column with a mark for
// each difference, both polygons on the chart.
//
// A player is given as his packed ability words: ten 32-bit little-endian
// words (40 bytes); wN[b:k] below is the k-bit field at bit b of word N.
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

constexpr int kCardItems = 25;
constexpr int kCardPagesMax = 8;
constexpr int kRadarAxes = 6;
constexpr std::uint8_t kCardEnd = 11, kCardDash = 10;

// Card flags: bit 0 the short page list, bit 1 the extra grades page,
// bit 2 the compare layout of the special abilities.
constexpr std::uint8_t kCardShortPages = 1, kCardGradesPage = 2, kCardCompareLayout = 4;

struct CardItem {
  std::uint8_t kind = kCardEnd;
  std::uint8_t value = 0;
  std::int16_t difference = 0;
};

// Lifetime: while a line-up page shows it; all zero when closed.
struct PlayerCompareCard {
  std::uint8_t open = 0;
  std::uint8_t page = 0;
  std::uint8_t page_count = 0;
  std::uint8_t side = 0;
  std::uint8_t compare = 0;
  std::uint8_t flags = 0;
  const std::uint8_t* players[2] = {};
  const std::uint8_t* grades[2] = {};
  float radar_current[2][kRadarAxes][2] = {};
  float radar_target[2][kRadarAxes][2] = {};
  std::uint8_t pages[kCardPagesMax] = {};
  std::uint8_t chart_shown = 0;
  float x = 0, y = 0, depth = 0;
  UiNode* root = nullptr;
  UiNode* content = nullptr;
  UiNode* chart = nullptr;
  UiNode* columns[2] = {};
  Sprite* lines[2][2 * kRadarAxes] = {};
};

// The field wN[b:k] of packed ability words.
std::uint32_t ability_field(const std::uint8_t* words, int n, int bit, int bits);
// The six radar scores of a player (all 0 without one).
void card_radar_values(const std::uint8_t* words, int out[kRadarAxes]);
// The chart point of a score on an axis: (a x a div 100) x 0.01 of the
// axis vector, so 100 reaches the rim.
void radar_point(int axis, int value, float out[2]);
// The page codes of a flag set; returns their count.
int card_page_list(std::uint8_t flags, std::uint8_t out[kCardPagesMax]);
// The display items of an item code for a player against another (either
// may be null; grades rows for code 10).
void build_player_items(CardItem items[kCardItems], const std::uint8_t* player, const std::uint8_t* other,
                        const std::uint8_t* grades, const std::uint8_t* other_grades, int code);

// The caption indexes (into settings_text_c) of an item code's rows, one
// per item the code builds; returns their count (0 for code 1 and codes
// without captions).
int card_caption_list(int code, std::uint8_t out[kCardItems]);
// The value cell of an item row in a section kind (0 the header, 1 and 2
// the special abilities, 3 and 4 the value pages) and column (0 left, 1
// right), relative to the section's top.
Rect card_item_rect(int section_kind, int column, int row);
// The place of special-ability icon n (0..11) of a column on its section:
// the icons stand in rows of one or two, the second beside the first (to
// its right in the left column, to its left in the right one).
Rect card_icon_rect(int column, int n);
// The text of an item (empty for the icon kinds and an unset flag) and its
// colour: grades of 80 and above, high levels and the better letters stand
// out; plain values are white on the header, black elsewhere.
void card_item_text(const CardItem& item, char* out, int size);
Rgba card_item_colour(const CardItem& item, int section_kind);
// The right column's mark of a difference to the left one: up (yellow
// below 10, red from 10) or down (grey to -9, black below); none for 0.
struct CardMark {
  Uv uv;
  Rgba colour;
};
bool card_difference_mark(int difference, CardMark& m);

void create_player_card(PlayerCompareCard& c, float x, float y, int side, float depth, std::uint8_t flags);
void free_player_card(PlayerCompareCard& c);
// Returns the column; nothing changes when the same player and row are set
// again.
int set_card_player(PlayerCompareCard& c, const std::uint8_t* words, const std::uint8_t* grades, int column);
int set_card_player_current(PlayerCompareCard& c, const std::uint8_t* words, const std::uint8_t* grades);
void enable_card_compare(PlayerCompareCard& c);
void reset_player_card(PlayerCompareCard& c);
// Per frame: animates the chart; 3 when the page changed, else 0.
int player_card_input(PlayerCompareCard& c, std::uint8_t source);
