// The gallery's data. Every screen draws on the interface sheet in the
// menus' colours (deep navy panels, gold rules, white text); the credits
// cross-fade four generated pictures of their own pack and the trophy room
// stands on a pedestal picture of its pack. The trophies are cups turned
// about the vertical axis, each with its own profile and metal.
#include "writers/demo_gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/math_constants.h"
#include "writers/image_writer.h"
#include "writers/layout_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

namespace {

// No channel in these colours goes above 128, the level that white holds in all four. The fourth
// value is the opacity, so a panel at 96 or 116 lets some of what lies behind it through.
constexpr std::uint8_t kNavyDeep[4] = {6, 10, 26, 124};
constexpr std::uint8_t kNavy[4] = {14, 22, 50, 116};
constexpr std::uint8_t kGold[4] = {124, 94, 22, 128};
constexpr std::uint8_t kSlate[4] = {30, 36, 52, 96};
constexpr std::uint8_t kWhite[4] = {128, 128, 128, 128};
// Caption colours are small index numbers handed to layout_caption, not four-channel colours like
// those above.
constexpr std::uint8_t kTextWhite = 0, kTextGold = 8;
constexpr std::uint8_t kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2;
// The frames of the shop, the tour and the trophy icons take their depth from this base, and what
// lies in front gets a smaller number. In the shop the main panel is at 1700, the price backing at
// 1680, the prices at 1660, the cursor at 1640, the sub-panels at 1400 and the confirmation at
// 1300.
constexpr std::int16_t kPanelDepth = 1700;
// A text key holds the table number in its upper 16 bits and the entry in the lower 16. This one
// is entry 0x47 of table 0x2D, which kGalleryTexts fills with a single space.
constexpr std::uint32_t kBlankText = 0x2D0047;

// Returns the index the frame received. Frames are only ever appended, so an index stays valid
// while more are added, and those that came with the interface sheet keep their places. The result
// is 16 bits wide, which caps a layout at 65536 frames.
std::uint16_t add(LayoutData& d, LayoutFrame f) {
  d.frames.push_back(std::move(f));
  return static_cast<std::uint16_t>(d.frames.size() - 1);
}

LayoutSet one_key(std::uint16_t frame) { return layout_key_set({{frame, 1}}, 1); }

// The order of the vector becomes the order of the keys, so callers that let a key number stand
// for a state or a use must collect their frames in that order.
LayoutSet keys_of(const std::vector<std::uint16_t>& frames) {
  std::vector<LayoutKey> keys;
  for (std::uint16_t f : frames) keys.push_back({f, 1});
  return layout_key_set(std::move(keys), 1);
}

// ---- the points shop ----

constexpr float kShopLeft = -226, kShopWidth = 410;
// Three top rows of 22 units start at -150, -128 and -106 and end at -84, which leaves 20 units
// before the price list begins.
constexpr float kTopRowsY = -150, kRowPitch = 22;
constexpr float kPriceListY = -64;
// The window shows 7 of the 18 offers: 7 times 22 makes it 154 units high, from -64 down to 90.
constexpr int kVisibleOffers = 7, kOffers = 18;
constexpr float kValueX = 40, kValueW = 110;
// Two columns of 206 units start at -220 and -14, and five rows of 30 units run from -60 to 90,
// which gives the ten cells of the player grid.
constexpr float kGridX = -220, kGridCellW = 206, kGridY = -60, kGridCellH = 30;
constexpr float kStripX = -210, kStripPitch = 58, kStripY = -40, kEmblemSide = 44;

// Text ids are unique across all the shop's frames, and so are anchor ids except for the cursor's
// 36 and 37, which repeat once per use. This frame holds texts 0 to 6 and anchors 0 to 4 and 7, so
// a new part here needs a number that no other shop frame has taken.
LayoutFrame shop_entries_frame() {
  LayoutFrame f = layout_frame({layout_soft_panel(kShopLeft - 14, -200, kShopWidth + 40, 310, kNavyDeep),
                                layout_fill(kShopLeft, kTopRowsY - 4, kShopWidth, 1, kGold),
                                layout_fill(kShopLeft, kPriceListY - 6, kShopWidth, 1, kGold)},
                               kPanelDepth);
  const std::uint32_t captions[3] = {0x6C0078, 0x2D0003, 0x2D0004};
  for (int r = 0; r < 3; ++r) {
    const float y = kTopRowsY + kRowPitch * static_cast<float>(r);
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(r), captions[r], kShopLeft + 6, y, 200,
                                          kRowPitch, r == 0 ? kTextGold : kTextWhite, kAlignLeft));
    // Row 0 has a caption alone. The value texts and their side anchors begin with row 1, which is
    // why the ids below count from r - 1 or 2 + r.
    if (r == 0) continue;
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(2 + r), 0x6C000F, kValueX, y, kValueW,
                                          kRowPitch, kTextWhite, kAlignCentre));
    // Each value row has a pair of anchors, one on either side of the value: row 1 gets 0 and 1,
    // row 2 gets 2 and 3. Their x positions are 32 and 158, that is 8 units outside the value's
    // span of 40 to 150.
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(2 * (r - 1)), kValueX - 8, y + kRowPitch / 2, 8, 8, -30));
    f.anchors.push_back(
        layout_anchor(static_cast<std::int16_t>(2 * (r - 1) + 1), kValueX + kValueW + 8, y + kRowPitch / 2, 8, 8, -30));
  }
  f.text_parts.push_back(layout_caption(5, kBlankText, kValueX, -190, kValueW, 24, kTextGold, kAlignRight));
  f.text_parts.push_back(layout_caption(6, 0x2D0002, kShopLeft + 6, -190, 200, 24, kTextWhite, kAlignLeft));
  // A narrow strip 6 units to the right of the price list, at x 190, with exactly the height of
  // the visible window.
  f.anchors.push_back(layout_anchor(4, kShopLeft + kShopWidth + 6, kPriceListY, 8, kRowPitch * kVisibleOffers, -10));
  // This anchor matches the cursor's cell for the top rows in cursor_frame, so the two must be
  // moved together.
  f.anchors.push_back(layout_anchor(7, kShopLeft, kTopRowsY, kShopWidth, kRowPitch));
  return f;
}

// The confirmation box lies over every other shop panel. Its labels take ids 100 to 102 and the
// values beside them 7 to 9, because the numbers right after its heading's 10 belong to the offer
// names.
LayoutFrame shop_confirm_frame() {
  LayoutFrame f = layout_frame({layout_soft_panel(-130, -70, 260, 140, kNavy), layout_fill(-110, -38, 220, 1, kGold)},
                               kPanelDepth - 400);
  f.text_parts.push_back(layout_caption(10, 0x2D0048, -110, -64, 220, 24, kTextGold, kAlignCentre));
  const std::uint32_t captions[3] = {0x2D0002, 0x2D0049, 0x2D004A};
  for (int i = 0; i < 3; ++i) {
    const float y = -30 + 24 * static_cast<float>(i);
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(100 + i), captions[i], -110, y, 120, 22,
                                          kTextWhite, kAlignLeft));
    f.text_parts.push_back(
        layout_caption(static_cast<std::uint16_t>(7 + i), kBlankText, 10, y, 100, 22, kTextWhite, kAlignRight));
  }
  return f;
}

LayoutFrame shop_price_frame() {
  LayoutFrame f = layout_frame({layout_fill(kShopLeft, kPriceListY, kShopWidth, kRowPitch * kVisibleOffers, kSlate)},
                               kPanelDepth - 20);
  // Anchors 5 and 6 cover the same rectangle, the visible window of the list, and differ only in
  // their last value. A change to the window has to reach both of them and the slate fill above.
  f.anchors.push_back(layout_anchor(5, kShopLeft, kPriceListY, kShopWidth, kRowPitch * kVisibleOffers, 30));
  f.anchors.push_back(layout_anchor(6, kShopLeft, kPriceListY, kShopWidth, kRowPitch * kVisibleOffers, -60));
  return f;
}

// The position in this array is the offer's number, from which shop_prices_frame derives the text
// ids, so reordering it moves captions to other ids. Not all keys are in table 0x2D: offer 3 is
// entry 0x0A of table 7, the stadium tour.
constexpr std::uint32_t kOfferCaptions[kOffers] = {0x2D0011, 0x2D0010, 0x2D000C, 0x7000A,  0x12C0031, 0x2D0014,
                                                   0x2D0008, 0x2D0009, 0x2D003D, 0x2D003F, 0x2D0040,  0x2D003E,
                                                   0x2D000E, 0x2D000A, 0x2D0006, 0x2D0041, 0x2D0042,  0x2D0043};

// Lays out all 18 offers one below the other, although the window has room for 7. Offers 7 to 17
// start at y 90 to 310, below the window, and the frame itself neither clips nor scrolls them.
LayoutFrame shop_prices_frame() {
  LayoutFrame f = layout_frame({}, kPanelDepth - 40);
  for (int o = 0; o < kOffers; ++o) {
    const float y = kPriceListY + kRowPitch * static_cast<float>(o);
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(11 + o), kOfferCaptions[o], kShopLeft + 6, y,
                                          280, kRowPitch, kTextWhite, kAlignLeft));
    // An offer's price id is its name id plus 19: offer 0 has 11 and 30, offer 17 has 28 and 47.
    // The spacing allows 19 offers at most, since a twentieth name would take id 30.
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(30 + o), kBlankText, kShopLeft + 290, y, 110,
                                          kRowPitch, kTextWhite, kAlignRight));
  }
  return f;
}

// Ten player cells, each with two anchors and a name. Cell c owns anchors 9 + c and 19 + c and
// text 51 + c, so the three number ranges run side by side without touching.
LayoutFrame shop_players_frame() {
  LayoutFrame f = layout_frame({layout_soft_panel(kShopLeft - 8, -96, kShopWidth + 28, 220, kNavy)}, kPanelDepth - 300);
  f.text_parts.push_back(layout_caption(49, 0x2D004B, kShopLeft + 6, -92, 200, 24, kTextGold, kAlignLeft));
  f.text_parts.push_back(layout_caption(50, kBlankText, kShopLeft + kShopWidth - 110, -92, 100, 24, kTextWhite,
                                        kAlignRight));
  f.anchors.push_back(layout_anchor(8, kShopLeft + kShopWidth - 140, -90, 24, 20, -10));
  for (int c = 0; c < 10; ++c) {
    // The cells are counted down the left column first and then down the right. Cell 7 gives
    // column 1 and row 2, so it starts at x -14 and y 0.
    const float x = kGridX + kGridCellW * static_cast<float>(c / 5);
    const float y = kGridY + kGridCellH * static_cast<float>(c % 5);
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(9 + c), x + 4, y + 8, 28, 15, -20));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(19 + c), x + 36, y + 3, 24, 24, -20));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(51 + c), kBlankText, x + 64, y, kGridCellW - 70,
                                          kGridCellH, kTextWhite, kAlignLeft));
  }
  return f;
}

LayoutFrame shop_teams_frame() {
  LayoutFrame f = layout_frame({layout_soft_panel(kShopLeft - 8, -96, kShopWidth + 28, 150, kNavy)}, kPanelDepth - 300);
  f.text_parts.push_back(layout_caption(61, 0x2D004C, kShopLeft + 6, -92, 200, 24, kTextGold, kAlignLeft));
  // The text is centred over the full panel width at y 20, below the emblems, whose lower edge is
  // at 4.
  f.text_parts.push_back(layout_caption(62, kBlankText, kShopLeft, 20, kShopWidth, 26, kTextWhite, kAlignCentre));
  // Seven emblem places take anchors 29 to 35. The last starts at x 138 and ends at 182, inside
  // the panel's right edge at 204.
  for (int k = 0; k < 7; ++k)
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(29 + k), kStripX + kStripPitch * static_cast<float>(k),
                                      kStripY, kEmblemSide, kEmblemSide, -20));
  return f;
}

// The cursor's cell for each of its four uses: the top rows, the price
// list, the player grid and the team strip (anchor 36 the cell, 37 its size).
LayoutFrame cursor_frame(int use, std::int16_t id) {
  // The rows are indexed by use, in the order given above, and use must be 0 to 3. The strip's
  // cell is as wide as the pitch, so neighbouring cells meet without a gap, and it reaches 4 units
  // beyond the emblem at the top and bottom.
  static constexpr float kCells[4][4] = {{kShopLeft, kTopRowsY, kShopWidth, kRowPitch},
                                         {kShopLeft, kPriceListY, kShopWidth, kRowPitch},
                                         {kGridX, kGridY, kGridCellW, kGridCellH},
                                         {kStripX - 4, kStripY - 4, kStripPitch, kEmblemSide + 8}};
  const float* c = kCells[use];
  // The frame has no parts, only the anchor, so by itself it draws nothing and serves to pass on a
  // position and a size.
  LayoutFrame f = layout_frame({}, kPanelDepth - 60);
  f.anchors.push_back(layout_anchor(id, c[0], c[1], c[2], c[3]));
  return f;
}

// ---- the credits ----

constexpr int kCreditsSets = 41;
// One block of the credits: item is the number of its layout set, and first to last are its text
// ids with both ends included. The block {1, 0, 10} therefore has 11 lines.
struct CreditsBlockRow {
  int item, first, last;
};
// The rows are not in item order (12 and 13 come between 3 and 4), and the row index, not the
// item, selects the heading in kCreditsHeadings. Items 10, 28, 33 and 34 have no row here, so
// their sets stay empty and their id ranges are skipped.
constexpr CreditsBlockRow kCreditsRows[31] = {
    {1, 0, 10},      {2, 11, 15},     {3, 16, 25},     {12, 114, 118},  {13, 119, 125},  {4, 26, 34},
    {5, 35, 44},     {6, 45, 58},     {7, 59, 65},     {8, 66, 73},     {14, 126, 129},  {15, 130, 134},
    {16, 135, 140},  {17, 141, 156},  {18, 157, 163},  {19, 164, 170},  {9, 74, 93},     {20, 171, 179},
    {11, 103, 113},  {21, 180, 187},  {22, 188, 204},  {23, 205, 229},  {24, 230, 244},  {25, 245, 248},
    {26, 249, 254},  {27, 255, 266},  {29, 271, 277},  {30, 278, 280},  {31, 281, 285},  {32, 286, 287},
    {35, 292, 308},
};
// Runs parallel to kCreditsRows: heading n belongs to row n. Inserting or moving an entry in one
// array requires the same change in the other.
constexpr const char* kCreditsHeadings[31] = {
    "KICKVALE 5",        "Producer",           "Game Design",       "Match Engine",      "Player Movement",
    "Front End",         "Graphics Engine",    "Characters",        "Stadiums",          "Presentation",
    "Cameras",           "Replays",            "Sound Engine",      "Music",             "Commentary",
    "Crowd",             "Team Data",          "Tactics",           "Goalkeepers",       "Set Pieces",
    "Animation",         "Quality Assurance",  "Localisation",      "Tools",             "Build",
    "Special Thanks",    "Marketing",          "Legal",             "Support",           "Executive Producer",
    "Thank you for playing",
};
// This array and the next hold 24 names each, and credits_line has that number written into its
// arithmetic, so a change of length must be made there too.
constexpr const char* kFirstNames[] = {"Ada",  "Bram", "Cleo", "Dario", "Elin", "Femi", "Greta", "Hugo",
                                       "Ines", "Jonas", "Kira", "Luca", "Mira", "Nils", "Olga",  "Pavel",
                                       "Rosa", "Sami", "Tove", "Ugo",  "Vera", "Wim",  "Yara",  "Zeno"};
constexpr const char* kLastNames[] = {"Ashgrove", "Brindle", "Carraway", "Dunmore",  "Elsworth", "Fairlie",
                                      "Gantry",   "Holloway", "Ingram",  "Jessop",   "Kettering", "Lowther",
                                      "Marlow",   "Northcote", "Oakes",  "Pendry",   "Quayle",   "Redfern",
                                      "Stanhope", "Thornby",  "Upcott",  "Varden",   "Whitlock", "Yelland"};

// Makes up the text of one credits line from its id and row, with the same result on each call.
// For label 12 in row 1, n is 87, so the first name is number 87 % 24 = 15 and the last name (3 +
// 12) % 24 = 15.
std::string credits_line(int label, int row) {
  // The heading test must come before the one for row 0, otherwise the title at label 0 would be
  // lost.
  if (label == kCreditsRows[row].first) return kCreditsHeadings[row];
  if (row == 0) return label == 1 ? "DEMO 2" : "";
  const int n = label * 7 + row * 3;
  return std::string(kFirstNames[n % 24]) + " " + kLastNames[(n / 24 + label) % 24];
}

// The four background pictures: vertical gradients of the club colours.
constexpr std::uint8_t kPictureTop[4][3] = {{8, 20, 60}, {50, 10, 30}, {10, 45, 25}, {40, 30, 8}};
// The gradient's lower colours, matched by index with kPictureTop and with the numbers in
// kCreditsPictures.
constexpr std::uint8_t kPictureBottom[4][3] = {{0, 0, 0}, {5, 0, 5}, {0, 5, 0}, {5, 5, 0}};
constexpr int kPictureSide = 64;
// The numbers skip 20322, so they have to be looked up here and cannot be computed from the
// picture's index.
constexpr std::uint32_t kCreditsPictures[4] = {20320, 20321, 20323, 20324};

// ---- the trophies ----

constexpr int kTrophyCount = 19;
// Unlike the layout colours these go above 128. They are copied into the mesh material's diffuse
// and ambient colours.
constexpr std::uint8_t kGoldMetal[3] = {210, 170, 60}, kSilverMetal[3] = {190, 195, 205},
                       kBronzeMetal[3] = {180, 110, 60};

}  // namespace

// Starts from the interface sheet's layout, appends the shop's frames and then replaces the sets,
// so the sheet's own sets do not survive. Sets 0 to 5 have one frame each, while 6 and 7 have one
// key for each use of the cursor.
LayoutData demo_shop_layout_data() {
  LayoutData d = interface_sheet_layout();
  std::vector<LayoutSet> sets(8);
  sets[0] = one_key(add(d, shop_entries_frame()));
  sets[1] = one_key(add(d, shop_confirm_frame()));
  sets[2] = one_key(add(d, shop_price_frame()));
  sets[3] = one_key(add(d, shop_prices_frame()));
  sets[4] = one_key(add(d, shop_players_frame()));
  sets[5] = one_key(add(d, shop_teams_frame()));
  std::vector<std::uint16_t> cells, sizes;
  // The frames of the two sets alternate in the layout, but each vector still receives them in the
  // order of the uses, so key n of both sets belongs to use n.
  for (int use = 0; use < 4; ++use) {
    cells.push_back(add(d, cursor_frame(use, 36)));
    sizes.push_back(add(d, cursor_frame(use, 37)));
  }
  sets[6] = keys_of(cells);
  sets[7] = keys_of(sizes);
  d.sets = std::move(sets);
  return d;
}

// Fills one set per item: 0 is the starting point, 1 to 35 the text blocks, 36 to 39 the pictures
// and 40 the bands. The depths keep the layers apart, with the pictures near 2000, the texts at
// 800 and the bands at 700 in front of both.
LayoutData demo_credits_layout_data() {
  LayoutData d = interface_sheet_layout();
  for (int p = 0; p < 4; ++p) {
    char name[24];
    std::snprintf(name, sizeof name, "credits_%d", p);
    // The picture quads below refer to texture 1 + p, which counts on the interface sheet bringing
    // exactly one texture name ahead of these. The names must equal those written by
    // demo_credits_pack.
    d.texture_names.push_back(layout_name(name));
  }
  // Each set is first given this empty frame, so an item without a credits block still has a valid
  // key.
  const std::uint16_t empty = add(d, layout_frame({}));
  std::vector<LayoutSet> sets(kCreditsSets, one_key(empty));
  LayoutFrame start = layout_frame({}, 900);
  start.anchors.push_back(layout_anchor(0, -200, kCreditsStartY, 400, 0));
  sets[0] = one_key(add(d, std::move(start)));
  for (int row = 0; row < 31; ++row) {
    const CreditsBlockRow& b = kCreditsRows[row];
    LayoutFrame f = layout_frame({}, 800);
    const int lines = b.last - b.first + 1;
    // The number l is both the text's id in the layout and its entry in the credits table, which
    // is how demo_credits_text_bank stores the lines. The y position counts from the top of the
    // block, not of the screen.
    for (int l = b.first; l <= b.last; ++l) {
      const bool heading = l == b.first;
      LayoutTextPart t = layout_caption(static_cast<std::uint16_t>(l),
                                        (static_cast<std::uint32_t>(kCreditsTextTable) << 16) | static_cast<std::uint32_t>(l),
                                        -200, kCreditsLinePitch * static_cast<float>(l - b.first), 400,
                                        kCreditsLinePitch, heading ? kTextGold : kTextWhite, kAlignCentre);
      if (heading) t.style = 2;
      f.text_parts.push_back(t);
    }
    // The anchor's id is the item plus 1, since 0 is already the starting point. It spans the
    // whole block plus 24 units: block 1 has anchor 2 and the height of 11 lines plus 24.
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(b.item + 1), -200, 0, 400,
                                      kCreditsLinePitch * static_cast<float>(lines) + 24));
    // The set is chosen by item, not by row. Row 3, for example, fills set 12.
    sets[b.item] = one_key(add(d, std::move(f)));
  }
  for (int p = 0; p < 4; ++p) {
    // The whole 64 by 64 picture is stretched over 512 by 448 units, 8 times in width and 7 times
    // in height.
    LayoutFrame f = layout_frame({layout_quad(-256, -224, 512, 448, 0, 0, kPictureSide, kPictureSide, kPictureSide,
                                              kPictureSide, static_cast<std::uint8_t>(1 + p), kWhite)},
                                 static_cast<std::int16_t>(2000 - p));
    // The four pictures have depths 2000 down to 1997, so two of them shown together in a
    // cross-fade never share a depth.
    sets[36 + p] = one_key(add(d, std::move(f)));
  }
  // Item 40: bands at the top and the bottom the text rises between.
  sets[40] = one_key(add(d, layout_frame({layout_fill(-256, -224, 512, 30, kNavyDeep),
                                          layout_fill(-256, 194, 512, 30, kNavyDeep),
                                          layout_fill(-256, -194, 512, 1, kGold), layout_fill(-256, 194, 512, 1, kGold)},
                                         700)));
  d.sets = std::move(sets);
  return d;
}

// Set 0 is the band and set 1 the three texts, 20 depth units in front of it. The two lower texts
// share one line, the left ending at x -5 and the right starting at 5.
LayoutData demo_tour_layout_data() {
  LayoutData d = interface_sheet_layout();
  const std::uint16_t band =
      add(d, layout_frame({layout_soft_panel(-240, 140, 480, 72, kNavyDeep), layout_fill(-220, 166, 440, 1, kGold)},
                          kPanelDepth));
  LayoutFrame texts = layout_frame({}, kPanelDepth - 20);
  texts.text_parts.push_back(layout_caption(0, kBlankText, -220, 142, 440, 24, kTextGold, kAlignCentre));
  texts.text_parts.push_back(layout_caption(1, kBlankText, -220, 170, 215, 22, kTextWhite, kAlignLeft));
  texts.text_parts.push_back(layout_caption(2, kBlankText, 5, 170, 215, 22, kTextWhite, kAlignRight));
  d.sets = {one_key(band), one_key(add(d, std::move(texts)))};
  return d;
}

// The icon of a trophy: a cup of solid texels, gold when won and grey when
// not; the selected states carry a gold frame.
namespace {
// Places 19 icons in two rows, 0 to 8 above and 9 to 18 below. The lower row has one icon more and
// starts half a pitch further left, so both rows are centred alike: -210 to 190 over -235 to 215.
LayoutFrame trophy_icon(int t, bool is_won, bool selected) {
  const float x = t < 9 ? -210.0f + 50.0f * static_cast<float>(t) : -235.0f + 50.0f * static_cast<float>(t - 9);
  const float y = t < 9 ? 112.0f : 162.0f;
  static constexpr std::uint8_t kCupGold[4] = {124, 96, 30, 128}, kCupGrey[4] = {60, 60, 64, 120};
  const std::uint8_t* c = is_won ? kCupGold : kCupGrey;
  std::vector<LayoutPart> parts;
  // The gold panel reaches 4 units beyond the navy one on each side. It is added first so that the
  // navy panel and the cup follow it and only a border of gold is left.
  if (selected) parts.push_back(layout_soft_panel(x - 4, y - 4, 44, 48, kGold));
  parts.push_back(layout_soft_panel(x, y, 36, 40, kNavy));
  // The bowl, stem and foot are three fills that meet edge to edge and are all centred on x + 18,
  // the middle of the 36 unit panel.
  parts.push_back(layout_fill(x + 8, y + 6, 20, 14, c));
  parts.push_back(layout_fill(x + 16, y + 20, 4, 8, c));
  parts.push_back(layout_fill(x + 10, y + 28, 16, 4, c));
  return layout_frame(std::move(parts), kPanelDepth - 40);
}
}  // namespace

// Set 0 is the room, sets 1 to 19 the icons in trophy order and set 20 the badges. The 21 and the
// 20 are written out, so a change of kTrophyCount has to be carried over to both.
LayoutData demo_trophy_layout_data() {
  LayoutData d = interface_sheet_layout();
  d.texture_names.push_back(layout_name("trophy_room"));
  std::vector<LayoutSet> sets(21);
  // The room: the pedestal picture; a gold rule under the name marks a
  // trophy won with a distinction.
  std::vector<std::uint16_t> room;
  // Key 0 is the plain room and key 1 the one with the rule, which sits at y 84, exactly where the
  // name ends and the second line begins.
  for (int k = 0; k < 2; ++k) {
    LayoutFrame f = layout_frame({layout_quad(-256, -224, 512, 448, 0, 0, 64, 64, 64, 64, 1, kWhite),
                                  layout_soft_panel(-220, 60, 440, 44, kNavyDeep)},
                                 2400);
    if (k == 1) f.parts.push_back(layout_fill(-200, 84, 400, 1, kGold));
    f.text_parts.push_back(layout_caption(0, kBlankText, -210, 62, 420, 22, kTextGold, kAlignCentre));
    f.text_parts.push_back(layout_caption(1, kBlankText, -210, 84, 420, 20, kTextWhite, kAlignCentre));
    for (auto& t : f.text_parts) t.depth = -1000;
    room.push_back(add(d, std::move(f)));
  }
  sets[0] = keys_of(room);
  for (int t = 0; t < kTrophyCount; ++t) {
    std::vector<std::uint16_t> states;
    // Bit 1 of the state means won and bit 0 selected: 0 is grey, 1 grey with a frame, 2 gold, 3
    // gold with a frame.
    for (int s = 0; s < 4; ++s) states.push_back(add(d, trophy_icon(t, s >= 2, (s & 1) != 0)));
    sets[1 + t] = keys_of(states);
  }
  // The distinction badge: a ribbon in one of seven colours.
  static constexpr std::uint8_t kRibbons[7][4] = {{120, 20, 20, 128}, {20, 60, 120, 128}, {20, 100, 40, 128},
                                                  {120, 90, 20, 128}, {90, 20, 110, 128}, {20, 100, 110, 128},
                                                  {110, 110, 110, 128}};
  std::vector<std::uint16_t> badges;
  for (const auto& colour : kRibbons)
    badges.push_back(add(d, layout_frame({layout_fill(170, 56, 20, 30, colour), layout_fill(166, 52, 28, 12, kGold)},
                                         kPanelDepth - 50)));
  sets[20] = keys_of(badges);
  d.sets = std::move(sets);
  return d;
}

// The room's cameras aim at a point of each trophy's body: the cups are
// sized so that point lies below the rim.
float trophy_height(int trophy) {
  // One height for each trophy. A number outside 0 to 18 gets the first height, 680, instead of
  // reading past the table.
  static constexpr float kHeights[kTrophyCount] = {680, 545, 306, 545, 340, 340, 595, 425, 425, 340,
                                                   323, 340, 545, 425, 340, 425, 340, 850, 680};
  return trophy >= 0 && trophy < kTrophyCount ? kHeights[trophy] : kHeights[0];
}

// Builds a cup by turning a profile of 8 points about the vertical axis. Each point becomes a ring
// of 21 vertices, 168 in all, and neighbouring rings are joined by triangles. All sizes are shares
// of trophy_height, so a taller cup is also wider.
MeshDataSpec make_trophy_mesh(int trophy) {
  constexpr int kSegments = 20;
  // The same flags go to the display list and to set_skinned_block, so that the draw and the
  // vertex data agree on normals, texture coordinates and bones.
  constexpr std::uint8_t kFlags = kDrawNormals | draw_tex_sets(1) | draw_bones(2);
  const float h = trophy_height(trophy);
  // The profile from the foot up: radius at a height share.
  const float bowl = h * (0.2f + 0.02f * static_cast<float>(trophy % 4));
  const float foot = h * 0.16f, stem = h * 0.04f;
  const std::vector<std::array<float, 2>> profile = {{foot, 0},         {foot, 0.05f},        {foot * 0.45f, 0.1f},
                                                     {stem, 0.3f},      {stem, 0.45f},        {bowl * 0.4f, 0.55f},
                                                     {bowl, 0.8f},      {bowl * 1.05f, 1.0f}};
  MeshDataSpec spec;
  spec.key = 0x54520000u + static_cast<std::uint32_t>(trophy);
  spec.nodes.resize(1);
  MeshMaterialSpec m;
  // Trophies 0 to 5 are silver and 6 to 12 gold. From 13 on the odd numbers are bronze and the
  // even ones gold.
  const std::uint8_t* metal = trophy < 6 ? kSilverMetal : trophy < 13 ? kGoldMetal : trophy % 2 ? kBronzeMetal : kGoldMetal;
  std::copy(metal, metal + 3, m.diffuse);
  std::copy(metal, metal + 3, m.ambient);
  m.specular[0] = m.specular[1] = m.specular[2] = 200;
  m.specular_power = 12.0f;
  spec.materials = {m};
  std::vector<MeshVertex> verts;
  const int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r) {
    const float radius = profile[static_cast<std::size_t>(r)][0];
    // Up is negative y here: the foot stands at 0 and the rim reaches -h. The bounding box below
    // follows the same convention.
    const float y = -h * profile[static_cast<std::size_t>(r)][1];
    // The slope at a ring is taken between its two neighbours. The first and last rings have only
    // one, so the index is clamped and the ring itself stands in for the other.
    const int below = std::max(0, r - 1), above = std::min(rings - 1, r + 1);
    const float dr = profile[static_cast<std::size_t>(above)][0] - profile[static_cast<std::size_t>(below)][0];
    const float dy = h * (profile[static_cast<std::size_t>(above)][1] - profile[static_cast<std::size_t>(below)][1]);
    const float len = std::sqrt(dr * dr + dy * dy);
    // Turns the slope of the profile by a right angle to get the outward normal. On the straight
    // side of the foot dr is 0 and the normal points level outwards; where the cup widens upwards
    // ny is positive, which means downwards. Two coinciding points would give length 0 and fall
    // back to the level normal.
    const float nr = len > 0 ? dy / len : 1.0f, ny = len > 0 ? dr / len : 0.0f;
    // The loop runs one step past the last segment. The extra vertex lies where the first one does
    // but has u = 1 instead of 0, so the texture closes round the cup without running backwards in
    // the last segment.
    for (int s = 0; s <= kSegments; ++s) {
      const float a = kTwoPi * static_cast<float>(s) / kSegments;
      MeshVertex v;
      v.position[0] = radius * std::cos(a);
      v.position[1] = y;
      v.position[2] = radius * std::sin(a);
      v.normal[0] = nr * std::cos(a);
      v.normal[1] = ny;
      v.normal[2] = nr * std::sin(a);
      v.uv[0][0] = static_cast<float>(s) / kSegments;
      v.uv[0][1] = static_cast<float>(r) / static_cast<float>(rings - 1);
      verts.push_back(v);
    }
  }
  // The indices rely on the vertex order built above, ring by ring from the foot upwards, so the
  // loops cannot be swapped without changing the triangles.
  const std::vector<std::uint16_t> tris = ring_grid_triangles(rings, kSegments);
  DisplayListWriter dl;
  dl.cull(0);
  dl.bones({0});
  dl.callback(0);
  dl.material(0);
  dl.list(kFlags, tris, 0, static_cast<std::uint16_t>(verts.size()));
  dl.end();
  // The rim is the widest ring: the foot's radius is 16 percent of the height and the rim's at
  // least 21. The box built from it therefore encloses the whole cup.
  const float r = bowl * 1.05f;
  const float box[6] = {-r, -h, -r, r, 0, r};
  set_skinned_block(&spec, kFlags, verts, dl, box);
  return spec;
}

std::vector<std::uint8_t> demo_shop_layout(const DemoContext&) { return write_layout_file(demo_shop_layout_data()); }
std::vector<std::uint8_t> demo_credits_layout(const DemoContext&) {
  return write_layout_file(demo_credits_layout_data());
}
std::vector<std::uint8_t> demo_tour_layout(const DemoContext&) { return write_layout_file(demo_tour_layout_data()); }
std::vector<std::uint8_t> demo_trophy_layout(const DemoContext&) {
  return write_layout_file(demo_trophy_layout_data());
}

// Writes a single table with the ids that demo_credits_layout_data refers to. Both walk
// kCreditsRows, which keeps the texts and the captions in step.
std::vector<std::uint8_t> demo_credits_text_bank(const DemoContext&) {
  TextTableSpec t;
  t.id = kCreditsTextTable;
  for (int row = 0; row < 31; ++row)
    for (int l = kCreditsRows[row].first; l <= kCreditsRows[row].last; ++l) {
      std::string line = credits_line(l, row);
      // A line without text is stored as one space, so each id the layout names has an entry that
      // is not empty.
      t.entries.push_back({static_cast<std::uint16_t>(l), 0, line.empty() ? " " : line});
    }
  // The rows are not in id order, since 114 to 125 come before 26, so the entries are sorted by id
  // before writing.
  std::sort(t.entries.begin(), t.entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return write_text_bank({t});
}

namespace {

// Makes a 64 by 64 picture with four bytes per pixel and no palette, fading from the top colour to
// the bottom one. With the pedestal on, pixels 21 to 43 across and 41 to 63 down are lightened by
// 50 per channel, held at 255. The name is what a layout's texture name has to match.
PackImageSpec picture(const char* name, std::uint32_t number, const std::uint8_t top[3], const std::uint8_t bottom[3],
                      bool pedestal) {
  PackImageSpec p;
  p.name = name;
  p.image.type = 4;
  p.image.width = p.image.height = kPictureSide;
  p.image.number = number;
  p.image.with_palette = false;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kPictureSide * kPictureSide * 4));
  for (int y = 0; y < kPictureSide; ++y)
    for (int x = 0; x < kPictureSide; ++x) {
      // Dividing by 63, not 64, lets the last row reach the bottom colour exactly. A channel going
      // from 60 to 0 has the value 30 in row 31, with the fraction cut off.
      const float f = static_cast<float>(y) / (kPictureSide - 1);
      std::uint8_t* o = &px[static_cast<std::size_t>((y * kPictureSide + x) * 4)];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(top[c] + (bottom[c] - top[c]) * f);
      // The pedestal: a lighter block at the foot of the picture's middle.
      if (pedestal && y > 40 && x > 20 && x < 44)
        for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(std::min(255, o[c] + 50));
      o[3] = 255;
    }
  p.image.levels.push_back(std::move(px));
  return p;
}

}  // namespace

std::vector<std::uint8_t> demo_credits_pack(const DemoContext&) {
  std::vector<PackImageSpec> images;
  for (int p = 0; p < 4; ++p) {
    char name[24];
    std::snprintf(name, sizeof name, "credits_%d", p);
    images.push_back(picture(name, kCreditsPictures[p], kPictureTop[p], kPictureBottom[p], false));
  }
  return write_packed_block(write_texture_pack(images), 1);
}

std::vector<std::uint8_t> demo_trophy_pack(const DemoContext&) {
  static constexpr std::uint8_t kTop[3] = {30, 10, 10}, kBottom[3] = {70, 40, 20};
  return write_packed_block(write_texture_pack({picture("trophy_room", 20325, kTop, kBottom, true)}), 1);
}

// Entry t of the block is the mesh of trophy t, so the order follows the same numbering as the
// icons and the heights. Each mesh is added with an alignment of 16, and the finished block is
// then packed as a whole.
std::vector<std::uint8_t> demo_trophy_models(const DemoContext&) {
  RelocatableBlockWriter block(kTrophyCount);
  for (int t = 0; t < kTrophyCount; ++t) {
    const std::vector<std::uint8_t> mesh = write_mesh_data(make_trophy_mesh(t));
    block.set_entry(t, block.add_data(mesh.data(), mesh.size(), 16));
  }
  return write_packed_block(block.finish(), 1);
}

// The environment textures the trophies reflect: small metallic gradients.
std::vector<std::uint8_t> demo_trophy_textures(const DemoContext&) {
  // Ten entries, one for each number in kTrophyTextureNumbers, which must therefore hold at least
  // ten.
  RelocatableBlockWriter block(10);
  for (int i = 0; i < 10; ++i) {
    ImageSpec spec;
    spec.type = 4;
    spec.width = spec.height = 32;
    spec.number = kTrophyTextureNumbers[i];
    spec.with_palette = false;
    std::vector<std::uint8_t> px(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        std::uint8_t* o = &px[static_cast<std::size_t>((y * 32 + x) * 4)];
        // The brightness depends only on the row and the image number, so the picture consists of
        // level stripes. It stays between 120 and 239 and starts again from the dark end when the
        // sum passes 120. Image 2 has 120 + 58 = 178 in row 10, which gives the colour 178, 160,
        // 106.
        const int v = 120 + (y * 4 + i * 9) % 120;
        o[0] = static_cast<std::uint8_t>(v);
        o[1] = static_cast<std::uint8_t>(v * 9 / 10);
        o[2] = static_cast<std::uint8_t>(v * 6 / 10);
        o[3] = 255;
      }
    spec.levels.push_back(std::move(px));
    const std::vector<std::uint8_t> image = write_image(spec);
    block.set_entry(i, block.add_data(image.data(), image.size(), 16));
  }
  return write_packed_block(block.finish(), 1);
}

namespace {

struct GalleryText {
  std::uint16_t table, entry;
  const char* text;
};

// The order of the entries does not matter, because add_gallery_texts sorts the tables afterwards.
// Should a table and entry pair occur twice, the first text is kept.
constexpr GalleryText kGalleryTexts[] = {
    // The gallery's options and their help.
    {0x7, 0x00, "Trophy Room"},
    {0x7, 0x02, "Controller Setup"},
    {0x7, 0x06, "Credits"},
    {0x7, 0x0A, "Stadium Tour"},
    {0xCE, 0x01, "See the trophies you have won."},
    {0xCE, 0x02, "Hand the controllers over and start afresh."},
    {0xCE, 0x05, "The people who made the game."},
    {0xCE, 0x20, "Visit every stadium in turn."},
    {0xCE, 0x1B, "Listen to the game's music."},
    {0xCE, 0x2C, "Choose how the match is seen."},
    // The points shop.
    {0x2D, 0x03, "Points Window"},
    {0x2D, 0x04, "Points Alerts"},
    {0x2D, 0x06, "Master Difficulty"},
    {0x2D, 0x08, "Classic Strips"},
    {0x2D, 0x09, "Night Lights"},
    {0x2D, 0x0A, "Crowd Chants"},
    {0x2D, 0x0C, "Controller Setup"},
    {0x2D, 0x0E, "Free Camera"},
    {0x2D, 0x10, "Hidden Teams"},
    {0x2D, 0x11, "Player Catalogue"},
    {0x2D, 0x14, "Special Team"},
    {0x2D, 0x3D, "Bonus Stadium"},
    {0x2D, 0x3E, "Referee Cards"},
    {0x2D, 0x3F, "Golden Ball"},
    {0x2D, 0x40, "Rain Maker"},
    {0x2D, 0x41, "Slow Motion"},
    {0x2D, 0x42, "Retro Pitch"},
    {0x2D, 0x43, "Legends Squad"},
    {0x2D, 0x46, "Special Award"},
    {0x2D, 0x47, " "},
    {0x2D, 0x48, "Buy this?"},
    {0x2D, 0x49, "Price"},
    {0x2D, 0x4A, "After"},
    {0x2D, 0x4B, "Players"},
    {0x2D, 0x4C, "Hidden Teams"},
    {0xC8, 0x2C, "Leave the shop and keep the options."},
    {0xCE, 0x07, "Unlock this feature."},
    {0xCE, 0x09, "Unlock the special team."},
    {0xCE, 0x0A, "Unlock the night lights."},
    {0xCE, 0x0B, "Unlock the classic strips."},
    {0xCE, 0x0C, "Unlock the crowd chants."},
    {0xCE, 0x0D, "Unlock the radar options."},
    {0xCE, 0x0F, "Unlock the free camera."},
    {0xCE, 0x11, "Buy the hidden national teams, one at a time."},
    {0xCE, 0x12, "Buy extra players from the catalogue."},
    {0xCE, 0x19, "Show the points won after every match."},
    {0xCE, 0x1D, "Sound an alert when points are won."},
    {0xCE, 0x21, "Unlock the bonus stadium."},
    {0xCE, 0x22, "Unlock the referee's cards."},
    {0xCE, 0x25, "Unlock slow motion."},
    {0xCE, 0x26, "Unlock the retro pitch."},
    {0xCE, 0x27, "Unlock the legends squad."},
    {0xCE, 0x28, "Unlock the stadium tour."},
    {0xCE, 0x29, "Unlock the golden ball."},
    {0xCE, 0x2A, "Unlock the rain maker."},
    // The stadium tour and the trophy room.
    {0x12C, 0x51, "%d"},
    {0x12C, 0x53, "%d"},
    {0x66, 0x97, "Golden Boot"},
    {0x66, 0x98, "Fair Play Award"},
};

}  // namespace

// Merges the gallery's texts into tables that may already be filled. An entry that is present
// keeps its text, so calling this twice adds nothing the second time. With add_tables off, texts
// whose table is absent from the list are left out.
void add_gallery_texts(std::vector<TextTableSpec>& tables, bool add_tables) {
  for (const GalleryText& g : kGalleryTexts) {
    auto it = std::find_if(tables.begin(), tables.end(), [&](const TextTableSpec& t) { return t.id == g.table; });
    if (it == tables.end()) {
      if (!add_tables) continue;
      tables.push_back(TextTableSpec{g.table, {}});
      // Adding a table can move the vector's storage and make the old iterator invalid, so it is
      // taken afresh from the end.
      it = tables.end() - 1;
    }
    const bool present = std::any_of(it->entries.begin(), it->entries.end(),
                                     [&](const TextEntrySpec& e) { return e.id == g.entry; });
    if (!present) it->entries.push_back({g.entry, 0, g.text});
  }
  // All tables passed in are sorted by id, including those that received no gallery text.
  for (TextTableSpec& t : tables)
    std::sort(t.entries.begin(), t.entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

}  // namespace writers
