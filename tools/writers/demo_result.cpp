// The result screens drawn by the generator, over the stadium view:
//
//   +--------------- FULL TIME ----------------+
//   |  Home Club          2  1          Away   |   board (set 0)
//   | [H]    1st half     1  0             [A] |   with the emblems
//   |        2nd half     1  1                 |
//   +------------------------------------------+
//            [ Quit Match          ]              menu (set 1) with its
//            [ Match Statistics    ]              cursor bar (set 2)
//            [ Player Ratings      ]
//
// The statistics pages, the ratings and the reselection fill the page area
// (set 3): a header, fourteen lines of five columns (a side's name or value
// left and right, the caption in the middle) and a help line. Set 4 is the
// message window of the players' condition after the match.
#include "writers/demo_result.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "presentation/result/result_layout.h"
#include "writers/demo_front_end.h"
#include "writers/layout_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

namespace {

constexpr std::uint8_t kBand[4] = {12, 18, 40, 110};    // half range: deep navy, translucent
constexpr std::uint8_t kPlate[4] = {110, 112, 118, 120};  // light grey under black menu text
constexpr std::uint8_t kBar[4] = {10, 40, 90, 128};     // the cursor bar under white text
constexpr std::uint8_t kRule[4] = {128, 128, 128, 100};
constexpr std::uint8_t kWhite = 255;                    // labels keep their white
constexpr std::uint8_t kLeft = 0, kCentre = 1, kRight = 2;
// A frame's text parts stand this far in front of the frame's own depth.
constexpr std::int16_t kTextAbove = 2;

LayoutPart band(float x, float y, float w, float h, const std::uint8_t* rgba) {
  return layout_quad(x, y, w, h, 64, 36, 127, 67, 128, 128, 0, rgba);
}

LayoutTextPart text(std::uint16_t id, float x, float y, float w, float h, std::uint8_t align, std::uint32_t text_id = 0) {
  LayoutTextPart t;
  t.font = 0;
  t.format = static_cast<std::uint8_t>(align | (1 << 4) | 8);  // centred vertically, shrunk to fit
  t.x = static_cast<std::int16_t>(x * 16);
  t.y = static_cast<std::int16_t>(y * 16);
  t.width = static_cast<std::int16_t>(w * 16);
  t.height = static_cast<std::int16_t>(h * 16);
  t.depth = -kTextAbove;
  t.style = 1;  // shadowed
  t.colour = kWhite;
  t.id = id;
  t.text_id = text_id;
  return t;
}

// The board in one of its box shapes. The period rows stand one line of the
// menu font apart: normal time under the two scores (the shoot-out after it
// on the third line), extra time and a shoot-out after it in a column of
// their own to the right. Every shape carries every row's parts, so a shape
// change keeps what the rows hold; the rows a shape leaves out stay blank.
LayoutFrame board_frame(int shape) {
  LayoutFrame f = layout_frame({band(-236, -212, 472, 104, kBand), band(-236, -192, 472, 1, kRule)});
  f.text_parts.push_back(text(kBoardPlatePart, -236, -212, 472, 104, kCentre));
  f.text_parts.push_back(text(kBoardTitlePart, -120, -212, 240, 20, kCentre, 0xB000D));
  f.text_parts.push_back(text(kBoardNamePart + 0, -230, -188, 170, 26, kRight));
  f.text_parts.push_back(text(kBoardNamePart + 1, 60, -188, 170, 26, kLeft));
  f.text_parts.push_back(text(kBoardScorePart + 0, -52, -188, 40, 26, kCentre));
  f.text_parts.push_back(text(kBoardScorePart + 1, 12, -188, 40, 26, kCentre));
  // The emblems stand under the names, at the board's outer ends.
  f.text_parts.push_back(text(kBoardEmblemPart + 0, -226, -158, 40, 40, kCentre));
  f.text_parts.push_back(text(kBoardEmblemPart + 1, 186, -158, 40, 40, kCentre));
  // A column of rows: its label's x and width, then the two sides' x and
  // their width.
  struct Column {
    float label, label_w, side[2], side_w;
  };
  static constexpr Column kNormalTime{-170, 110, {-52, 12}, 40};
  static constexpr Column kExtraTime{60, 64, {128, 156}, 26};
  constexpr float kFirstLine = -162.0f, kLinePitch = 18.0f;
  const bool extra_time = shape == kBoardShapePeriods || shape == kBoardShapePeriodsShootout;
  for (int r = 0; r < kBoardPeriodRows; ++r) {
    // Rows 0 and 1 are the halves; row 2 a shoot-out after them or the
    // first period of extra time; row 3 the second; row 4 a shoot-out
    // after extra time.
    const bool right = r >= 3 || (r == 2 && extra_time);
    const Column& c = right ? kExtraTime : kNormalTime;
    const int line = right ? r - (extra_time ? 2 : 3) : r;
    const float y = kFirstLine + kLinePitch * static_cast<float>(line);
    f.text_parts.push_back(text(static_cast<std::uint16_t>(kBoardPeriodLabelPart + r), c.label, y, c.label_w, kLinePitch, kRight));
    for (int side = 0; side < 2; ++side)
      f.text_parts.push_back(
          text(static_cast<std::uint16_t>(kBoardPeriodPart + 2 * r + side), c.side[side], y, c.side_w, kLinePitch, kCentre));
  }
  return f;
}

// The menu's plate, the cursor bar on it and the menu's lines in front of
// both: larger depths are drawn first.
constexpr std::int16_t kMenuDepth = 10;
constexpr std::int16_t kCursorDepth = kMenuDepth - kTextAbove / 2;

LayoutFrame menu_frame() {
  LayoutFrame f = layout_frame({band(-110, -64, 220, 12 + kMenuLinePitch * kMenuEntries, kPlate)}, kMenuDepth);
  f.text_parts.push_back(text(kMenuPlatePart, -110, -64, 220, 12 + kMenuLinePitch * kMenuEntries, kCentre));
  for (int i = 0; i < kMenuEntries; ++i)
    f.text_parts.push_back(
        text(static_cast<std::uint16_t>(kMenuEntryPart + i), -100, -58 + kMenuLinePitch * static_cast<float>(i), 200, 24, kCentre));
  return f;
}

LayoutFrame cursor_frame() {
  LayoutFrame f = layout_frame({band(-104, -60, 208, 26, kBar)}, kCursorDepth);
  f.text_parts.push_back(text(kMenuLinePart, -104, -60, 208, kMenuLinePitch, kCentre));
  return f;
}

LayoutFrame page_frame() {
  LayoutFrame f = layout_frame({band(-244, -104, 488, 304, kBand), band(-244, -82, 488, 1, kRule)}, 20);
  f.text_parts.push_back(text(kPageHeaderPart, -200, -104, 400, 22, kCentre));
  f.text_parts.push_back(text(kPageHelpPart, -200, 202, 400, 18, kCentre));
  // The pitch pictures of the heat cells, eight cells along, six across.
  f.text_parts.push_back(text(kPagePitchPart, -96, 104, 192, 96, kCentre));
  f.text_parts.push_back(text(kDetailPitchPart, -238, -16, 168, 96, kCentre));
  // The attacked half as wide as it is deep (17458 by 13465 pitch units).
  f.text_parts.push_back(text(kGoalPitchPart, 84, 84, 150, 116, kCentre));
  f.text_parts.push_back(text(kCommentPart, -160, 162, 320, 19, kLeft));
  static constexpr float kColumnX[kPageColumns] = {-238, -128, -64, 68, 132};
  static constexpr float kColumnW[kPageColumns] = {106, 60, 128, 60, 106};
  static constexpr std::uint8_t kAlign[kPageColumns] = {kLeft, kCentre, kCentre, kCentre, kRight};
  for (int line = 0; line < kPageLines; ++line)
    for (int c = 0; c < kPageColumns; ++c)
      f.text_parts.push_back(text(static_cast<std::uint16_t>(page_grid_part(line, c)), kColumnX[c],
                                  -78 + 20.0f * static_cast<float>(line), kColumnW[c], 19, kAlign[c]));
  return f;
}

LayoutFrame message_frame() {
  LayoutFrame f = layout_frame({band(-190, -44, 380, 88, kBand)}, 0);
  f.text_parts.push_back(text(kMessageCaptionPart, -180, -40, 360, 24, kCentre));
  f.text_parts.push_back(text(kMessageTextPart, -180, -12, 360, 48, kCentre));
  return f;
}

TextTableSpec table(std::uint16_t id, std::vector<TextEntrySpec> entries) {
  TextTableSpec t;
  t.id = id;
  t.entries = std::move(entries);
  return t;
}

// Remarks on a player's match, by comment index (1.. in table 299 from
// entry 10); the evaluation codes pick among them.
constexpr const char* kComments[] = {
    "Kept his side in the game with one fine save after another.",
    "A calm afternoon at the back, rarely troubled.",
    "Commanded his area and dealt with every cross.",
    "Read the game well and cut out the danger early.",
    "Won his duels and kept his man quiet.",
    "Covered every blade of grass in midfield.",
    "Set the tempo with his passing.",
    "Found space between the lines all match.",
    "Always a threat when he ran at the defence.",
    "Took his goal with real composure.",
    "Led the line tirelessly.",
    "Struggled to get into the game.",
    "A frustrating day; little went his way.",
    "Made the difference when it mattered.",
    "A match to remember.",
    "Solid if unspectacular.",
};
constexpr int kCommentEntries = 97;

// The player detail's statistic list: his figures, the distance he covered,
// then a goalkeeper's saves.
constexpr const char* kDetailCaptions[] = {
    "Goals", "Assists", "Shots", "Shots on target", "Passes", "Passes completed", "Own goals",
    "Attempts", "Attempts on target", "Attempts off target", "Attempts blocked", "Long-range attempts",
    "Attempts in the box", "Volleys", "Dribbles", "Dribbles completed", "Dispossessed", "Fouls committed",
    "Fouls suffered", "Handballs", "Offsides", "Cautions", "Sendings-off", "Crosses completed",
    "Crosses from the left", "Crosses from the right", "Cut-backs", "Set pieces taken", "Free kicks taken",
    "Corners taken", "Touches", "Distance covered", "Saves", "Catches", "Catches on the ground",
    "Catches in the air", "Parries", "Parries to safety", "Parries into play", "Punches", "Punches clear",
    "Punches into play", "Crosses claimed", "One-on-ones won",
};

}  // namespace

LayoutData demo_result_layout_data() {
  LayoutData d = interface_sheet_layout();
  d.frames = {board_frame(kBoardShapeHalves), menu_frame(), cursor_frame(), page_frame(), message_frame()};
  // One set per node, each showing its own frame; the board's animations
  // are its box shapes, shape 0 its first frame.
  for (std::uint16_t s = 0; s < kResultSets; ++s) d.sets.push_back(layout_key_set({{s, 1}}, 1));
  for (int shape = 1; shape < kBoardShapes; ++shape) {
    d.sets[kResultBoardSet].keys.push_back({static_cast<std::uint16_t>(d.frames.size()), 1});
    d.frames.push_back(board_frame(shape));
  }
  return d;
}

std::vector<std::uint8_t> demo_result_layout(const DemoContext&) { return write_layout_file(demo_result_layout_data()); }

void add_result_texts(TextTableSpec& t10, TextTableSpec& t11) {
  const std::vector<TextEntrySpec> ten = {
      {0x00, 0, "Goals"},         {0x08, 0, "Possession"},      {0x09, 0, "Own goal"},
      {0x1F, 0, "Free kick"},     {0x33, 0, "Save"},            {0x36, 0, "Positions"},
      {0x37, 0, "On the ball"},   {0x38, 0, "Presence"},        {0x40, 0, "Player Ratings"},
      {0x45, 0, "Match Statistics"}, {0x47, 0, "Shirt numbers"},   {0x63, 0, "Set piece"},
      {0x68, 0, "PK"},            {0x69, 0, "Chance"},          {0x6A, 0, "Ball won"},
      {0x76, 0, "Goal"},          {0x78, 0, "Handicap"},        {0x7D, 0, "Pass"},
      {0x7E, 0, "Cross"},         {0x97, 0, "Team Statistics"}, {0x98, 0, "Match Events"},
      {0x99, 0, "Cards"},         {0xA6, 0, "Dribble"},         {0xAD, 0, "Scorers"},
  };
  const std::vector<TextEntrySpec> eleven = {
      {0x00, 0, "Offside"}, {0x01, 0, "Foul"}, {0x09, 0, "Penalty"}, {0x0D, 0, "FULL TIME"}, {0x2E, 0, "Substitutions"},
  };
  t10.entries.insert(t10.entries.end(), ten.begin(), ten.end());
  t11.entries.insert(t11.entries.end(), eleven.begin(), eleven.end());
}

std::vector<TextTableSpec> result_text_tables() {
  TextTableSpec fifty_nine = table(0x3B, {
                                             {0x01, 0, "Caution"},        {0x02, 0, "Second caution"},
                                             {0x03, 0, "Sent off"},       {0x04, 0, "Corner"},
                                             {0x05, 0, "Corner"},         {0x06, 0, "Injury"},
                                             {0x07, 0, "Shot"},           {0x08, 0, "Header"},
                                             {0x09, 0, "Pass"},           {0x0B, 0, "%d'"},
                                             {0x0C, 0, "%d'+"},           {0x0D, 0, "%d'"},
                                             {0x0E, 0, "%d'+"},           {0x0F, 0, "Through ball"},
                                             {0x10, 0, "One-two"},        {0x11, 0, "Edit"},
                                             {0x12, 0, "Goal"},           {0x13, 0, "Y"},
                                             {0x14, 0, "Y Y"},            {0x15, 0, "R"},
                                             {0x1B, 0, "Injured"},        {0x1C, 0, "Seriously injured"},
                                             {0x1E, 0, "Ratings"},        {0x1F, 0, "Cards"},
                                             {0x20, 0, "Details"},
                                             {0x21, 0, "Page buttons: next page   Back: result menu"},
                                             // The team statistics page's figures.
                                             {0x30, 0, "Shots"},          {0x31, 0, "Shots on target"},
                                             {0x32, 0, "Headers"},        {0x33, 0, "Crosses"},
                                             {0x34, 0, "Set pieces"},     {0x35, 0, "Fouls"},
                                             {0x36, 0, "Offsides"},       {0x37, 0, "Cautions"},
                                             {0x38, 0, "Sendings-off"},   {0x39, 0, "Possession"},
                                             // The possession page.
                                             {0x3A, 0, "Whole match"},    {0x3B, 0, "Minutes"},
                                             {0x3C, 0, "Zone"},
                                             // The player detail's passing partners.
                                             {0x4C, 0, "Passes received from"}, {0x4D, 0, "Passes to"},
                                             {0x3E7, 0, "Shoot-out"},
                                         });
  TextTableSpec hundred_five = table(0x69, {{0x07, 0, "Attack"}});
  TextTableSpec comments = table(0x12B, {
                                            {0x01, 0, "will be fit again soon."},
                                            {0x02, 0, "is recovering from his serious injury."},
                                            {0x03, 0, "is still recovering from his serious injury."},
                                            {0x04, 0, "took a knock in this match."},
                                            {0x05, 0, "was injured in this match."},
                                            {0x06, 0, "was badly injured in this match."},
                                            {0x07, 0, "aggravated an old knock."},
                                            {0x08, 0, "aggravated his injury."},
                                            {0x09, 0, "aggravated his injury badly."},
                                        });
  // The player detail's statistic list, in the list's order.
  static_assert(sizeof kDetailCaptions / sizeof kDetailCaptions[0] == kDetailStatisticItems);
  for (int i = 0; i < kDetailStatisticItems; ++i)
    fifty_nine.entries.push_back({static_cast<std::uint16_t>((kDetailCaptionFirst & 0xffff) + i), 0, kDetailCaptions[i]});
  constexpr int kRemarks = static_cast<int>(sizeof kComments / sizeof kComments[0]);
  for (int i = 0; i < kCommentEntries; ++i)
    comments.entries.push_back({static_cast<std::uint16_t>(0x0A + i), 0, kComments[i % kRemarks]});
  return {fifty_nine, hundred_five, comments};
}

std::vector<std::uint8_t> demo_text_bank_13(const DemoContext&) { return write_text_bank(result_text_tables()); }

std::vector<std::uint8_t> demo_result_pack(const DemoContext&) {
  // Sheet 20326, 64 x 256: clear but for the best player's badge, a gold
  // plate with a dark rim and a white star.
  constexpr int kW = 64, kH = 256;
  PackImageSpec p;
  p.name = "result_sheet";
  p.image.type = 4;
  p.image.width = kW;
  p.image.height = kH;
  p.image.number = kResultSheetTexture;
  p.image.with_palette = false;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4, 0);
  const int u = kBestPlayerBadge[0], v = kBestPlayerBadge[1], w = kBestPlayerBadge[2], h = kBestPlayerBadge[3];
  for (int y = v; y < v + h; ++y)
    for (int x = u; x < u + w; ++x) {
      const int dx = x - (u + w / 2), dy = y - (v + h / 2);
      const bool rim = x == u || y == v || x == u + w - 1 || y == v + h - 1;
      const bool star = std::abs(dx) + std::abs(dy) * 2 < 9 || (std::abs(dx) < 2 && std::abs(dy) < 7);
      const std::uint8_t c[4] = {static_cast<std::uint8_t>(rim ? 90 : star ? 255 : 230),
                                 static_cast<std::uint8_t>(rim ? 60 : star ? 255 : 180),
                                 static_cast<std::uint8_t>(rim ? 10 : star ? 255 : 40), 128};
      std::copy(c, c + 4, px.begin() + (static_cast<std::ptrdiff_t>(y) * kW + x) * 4);
    }
  p.image.levels.push_back(std::move(px));
  return write_packed_block(write_texture_pack({p}), 1);
}

std::vector<std::uint8_t> demo_reselection_pack(const DemoContext&) {
  return write_packed_block(write_texture_pack(team_page_icon_pictures()), 1);
}

}  // namespace writers
