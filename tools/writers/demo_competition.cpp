// Texts of the competition screens and the text entry. The banks' texts
// that serve as formats hold only the placeholders their readers fill.
#include "writers/demo_competition.h"

#include <algorithm>
#include <map>
#include <utility>

#include "frontend/competition/placement_table.h"
#include "writers/layout_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/text_bank_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

// Supplies the texts of the competition screens and of the on-screen keyboard, and builds the
// keyboard's text bank, layout and texture pack and the layouts of the competition set-up. The
// texts are static tables handed out by reference. The layout functions start from
// interface_sheet_layout, push frames, then push key sets that name those frames by index, so the
// order of the pushes is part of the result. setup_slot_place does the slot arithmetic for both
// the set-up layout and the wide layouts, which keeps their tables in step.
const std::vector<CompetitionText>& competition_menu_texts() {
  // The rows of a table do not stand in ascending entry order (in 0x6C, entry 0x50 comes before
  // 0x28), so a reader must go by the table and entry numbers and not by position.
  static const std::vector<CompetitionText> kTexts = {
      // The cup's and play mode 2's competitions by value (the last the free choice).
      {0x66, 0x82, "Vardel Cup"},      {0x66, 0x83, "Northern Shield"}, {0x66, 0x84, "Coast Trophy"},
      {0x66, 0x85, "Highland Cup"},    {0x66, 0x86, "River Plate"},     {0x66, 0x87, "Founders' Cup"},
      {0x66, 0x88, "Free Choice"},     {0x66, 0x89, "World Tournament"}, {0x66, 0x8A, "Continental Cup"},
      {0x66, 0x8B, "Southern Games"},  {0x66, 0x8C, "Eastern Cup"},     {0x66, 0x8D, "Island Series"},
      {0x66, 0x8E, "Free Choice"},
      {0x6A, 0x09, "Home and Away"},
      // The set-up's information line and the naming question.
      {0x6C, 0x02, "COM"},             {0x6C, 0x04, "USER %d"},         {0x6C, 0x19, "LEAGUE"},
      // The set-up's confirm and users rows (captions of its layout).
      {0x6C, 0x50, "CONFIRM"},         {0x6C, 0x51, "USERS"},
      {0x6C, 0x28, "Back"},            {0x6C, 0x41, "Delete"},          {0x6C, 0x6D, "Cancel"},
      {0xC8, 0x39, "Give a name to %s?"},
      {0xC8, 0x3A, "Choose a team in the grid, then its place in the table."},
      {0xC8, 0x3B, "The random button fills the free places."},
      {0xC8, 0x3C, "Choose USERS to give the players their names."},
      {0xC8, 0x3D, "Set up the draw of the competition."},
      // Help of the settings rows.
      {0xCA, 0x09, "Crowd chants during the matches."},
      {0xCA, 0x10, "Normal game speed."},              {0xCA, 0x11, "Fast game speed."},
      {0xCA, 0x13, "Slow game speed."},                {0xCA, 0x15, "Play a group stage first."},
      {0xCA, 0x16, "The number of teams."},            {0xCA, 0x17, "The number of players."},
      {0xCA, 0x18, "Home and away legs."},             {0xCA, 0x1D, "%d matches in %d rounds."},
      {0xCA, 0x21, "The length of a match."},          {0xCA, 0x22, "The computer's skill."},
      {0xCA, 0x23, "Players can be injured."},         {0xCA, 0x30, "The competition to play."},
      {0xCA, 0x3F, "Show the radar."},                 {0xCA, 0x40, "Short loading between matches."},
      {0xCA, 0x44, "Tie-break by penalties."},         {0xCA, 0x71, "A camera chosen at random."},
      {0xCA, 0x72, "How the teams are seeded."},       {0xCA, 0x73, "A league or groups."},
      {0xCA, 0x74, "Show the results of the other matches."},
      {0xCA, 0x75, "The camera of the matches."},      {0xCA, 0x76, "The season of the league."},
      {0xCA, 0x7C, "Extra time in drawn matches."},    {0xCA, 0x7D, "The cup to play."},
      {0xCA, 0x7E, "Start the season?"},               {0xCA, 0x84, "The number of seasons."},
      {0xCA, 0x86, "The rivals' skill."},              {0xCA, 0x90, "Home advantage."},
      {0xCA, 0x91, "Auto save."},
      {0x12C, 0x09, "Random"},         {0x12C, 0x0B, "Ranked"},         {0x12C, 0x47, "Start the season now."},
      {0x12C, 0x48, "Change the settings."},                              {0x12C, 0x49, "Return to the menu."},
      {0x12C, 0x64, "Enter a name"},   {0x12C, 0x65, "Skip"},
  };
  return kTexts;
}

// demo_text_bank_25 groups these rows by table number, so a row with a new table number opens a
// further table in the bank without any other change.
const std::vector<CompetitionText>& text_entry_texts() {
  static const std::vector<CompetitionText> kTexts = {
      {0x1F6, 0x03, "#$%"},            {0x1F6, 0x04, "Words"},          {0x1F6, 0x06, "End"},
      {0x1F6, 0x07, "Space"},          {0x1F6, 0x10, "Page"},           {0x1F6, 0x11, "Page"},
      {0x1F6, 0x12, "Mode"},           {0x1F6, 0x25, "Choose"},         {0x1F6, 0x26, "Type"},
      {0x1F6, 0x2B, "Keyboard"},       {0x1F6, 0x2E, "ABC"},            {0x1F6, 0x2F, "abc"},
      {0x1F6, 0x30, "\xC3\x80\xC3\x89\xC3\x96"},                          {0x1F6, 0x32, "Default"},
      {0x206, 0x0D, "Captain"},        {0x206, 0x0E, "Coach"},          {0x206, 0x0F, "Keeper"},
      {0x206, 0x19, "Striker"},        {0x206, 0x1E, "Legend"},         {0x206, 0x2F, "Champion"},
      {0x206, 0x3C, "Rookie"},         {0x206, 0x3D, "Star"},           {0x206, 0x3E, "Boss"},
      {0x206, 0x3F, "Ace"},
  };
  return kTexts;
}

const std::vector<CompetitionText>& competition_front_texts() {
  static const std::vector<CompetitionText> kTexts = {
      {2, 0x02, "Legs"},            {2, 0x05, "Two legs"},         {2, 0x06, "One leg"},
      {2, 0x33, "Seeding"},          {2, 0x34, "Competition"},
      {2, 0x35, "Format"},          {2, 0x36, "League"},           {2, 0x38, "Groups"},
      {2, 0x39, "Group Stage"},     {2, 0x3A, "Teams"},            {2, 0x3B, "Players"},
      {2, 0x44, "Home Advantage"},  {2, 0x59, "Extra Time"},       {2, 0x5A, "Other Results"},
      {2, 0x8E, "Tie-break"},        {2, 0x8F, "No"},
      {2, 0x90, "Yes"},             {2, 0xA2, "COMPETITION SETTINGS"}, {2, 0xBA, "Spring"},
      {2, 0xBB, "Autumn"},          {2, 0xC0, "Cup"},              {2, 0xD5, "Seasons"},
      {2, 0xD6, "Rivals"},          {2, 0xE0, "Ask"},              {2, 0xE2, "Regional"},
  };
  return kTexts;
}

// Collects the rows of text_entry_texts by table. The map keeps the tables in ascending order of
// id whatever the order of the rows, so 0x1F6 is written before 0x206.
std::vector<std::uint8_t> demo_text_bank_25(const DemoContext&) {
  std::map<std::uint16_t, TextTableSpec> tables;
  for (const CompetitionText& c : text_entry_texts()) {
    // The first row of a table creates its spec here; later rows find the same one, and setting
    // the id again changes nothing.
    TextTableSpec& t = tables[c.table];
    t.id = c.table;
    t.entries.push_back({c.entry, 0, c.text});
  }
  std::vector<TextTableSpec> bank;
  for (auto& [id, t] : tables) {
    // Entries go to the writer in ascending id even if rows are added out of order. Two rows with
    // the same table and entry would both stay, in no defined order, so each pair must be unique.
    std::sort(t.entries.begin(), t.entries.end(),
              [](const TextEntrySpec& a, const TextEntrySpec& b) { return a.id < b.id; });
    bank.push_back(t);
  }
  return write_text_bank(bank);
}

// Frames are pushed in the order of their set numbers, since the loop at the end gives set i the
// frame i. A frame added in the middle shifts all those after it and must move the kSet constants
// too.
LayoutData text_entry_layout_data() {
  using namespace text_entry_layout;
  LayoutData d = interface_sheet_layout();
  constexpr std::uint8_t kBack[4] = {12, 18, 40, 110}, kFrame[4] = {110, 110, 40, 128},
                         kField[4] = {20, 24, 48, 120}, kLegend[4] = {60, 60, 80, 90};
  const float keys_width = kKeyColumns * kCellWidth;
  // The grid from left to right: tabs 64, fifteen keys of 20 make 300, then a gap of 8, so the
  // function buttons start at x = 372. Five rows of 22 make the grid 110 high.
  const float function_x = kTabWidth + keys_width + kFunctionGap;
  const float grid_height = kGridRows * kCellHeight;
  // Joins parts and anchors in one frame; the anchors default to none for frames that are only
  // drawn.
  const auto frame = [](std::vector<LayoutPart> parts, std::vector<LayoutAnchor> anchors = {}) {
    LayoutFrame f = layout_frame(std::move(parts));
    f.anchors = std::move(anchors);
    return f;
  };
  // The key cells are the key cap of the keyboard's own pack (texture 1).
  d.texture_names.push_back(layout_name("keyboard_key_cap"));
  constexpr std::uint8_t kKeyCapTint[4] = {128, 128, 128, 128};
  // The whole 32x32 cap is stretched over the given rectangle. The texture index 1 passed here is
  // the place of the name pushed above in texture_names, so the two must change together.
  const auto key_cap = [&](float x, float y, float w, float h) {
    return layout_quad(x, y, w, h, 0, 0, kKeyCapSide, kKeyCapSide, kKeyCapSide, kKeyCapSide, 1, kKeyCapTint);
  };
  // Four strips, 2 units thick, that lie outside the w by h rectangle and leave the cell itself
  // uncovered. The top and bottom strips are 4 wider to take in the corners, so no two strips
  // overlap.
  const auto outline = [&](float w, float h) {
    return std::vector<LayoutPart>{layout_fill(-2, -2, w + 4, 2, kFrame), layout_fill(-2, h, w + 4, 2, kFrame),
                                   layout_fill(-2, 0, 2, h, kFrame), layout_fill(w, 0, 2, h, kFrame)};
  };
  // 0: the background behind the whole grid.
  d.frames.push_back(frame({layout_soft_panel(-8, -6, function_x + kFunctionWidth + 16, grid_height + 12, kBack)}));
  // 1..4: the cursor frame's sizes: a tab, a function button, a phrase row,
  // a key.
  d.frames.push_back(frame(outline(kTabWidth, kCellHeight)));
  d.frames.push_back(frame(outline(kFunctionWidth, kCellHeight)));
  d.frames.push_back(frame(outline(keys_width, kCellHeight)));
  d.frames.push_back(frame(outline(kCellWidth, kCellHeight)));
  // 5: the key cells, with an anchor for every cell of the grid: key k
  // (row x 15 + column - 1), tab r (100 + r) and function button r (200 + r).
  std::vector<LayoutPart> cells;
  std::vector<LayoutAnchor> anchors;
  // Each row gives a tab anchor, a function anchor and fifteen key anchors. Keys number 0 to 74
  // (row 4, column 14 is 4 x 15 + 14), which keeps them clear of the tabs from 100 and the
  // functions from 200.
  for (int r = 0; r < kGridRows; ++r) {
    const float y = static_cast<float>(r) * kCellHeight;
    anchors.push_back(layout_anchor(static_cast<std::int16_t>(kTabAnchor + r), 0, y, kTabWidth, kCellHeight));
    anchors.push_back(
        layout_anchor(static_cast<std::int16_t>(kFunctionAnchor + r), function_x, y, kFunctionWidth, kCellHeight));
    // The function button gets a cap as the keys do; the tab gets only its anchor, so nothing is
    // drawn for it in this frame.
    cells.push_back(key_cap(function_x, y + 1, kFunctionWidth, kCellHeight - 2));
    for (int c = 0; c < kKeyColumns; ++c) {
      const float x = kTabWidth + static_cast<float>(c) * kCellWidth;
      anchors.push_back(
          layout_anchor(static_cast<std::int16_t>(r * kKeyColumns + c), x, y, kCellWidth, kCellHeight));
      // The cap is 1 unit smaller than its cell on every side, which leaves 2 units between
      // neighbours. The anchor keeps the full cell, the size the cursor frame of a key is drawn
      // round.
      cells.push_back(key_cap(x + 1, y + 1, kCellWidth - 2, kCellHeight - 2));
    }
  }
  d.frames.push_back(frame(std::move(cells), std::move(anchors)));
  // 6: the text field's frame; part 96 is where the text runs.
  d.frames.push_back(frame({layout_soft_panel(0, 0, kFieldTextX + kFieldWidth + 8, kFieldHeight, kField)},
                           {layout_anchor(kFieldTextPart, kFieldTextX, kFieldTextY, kFieldWidth, kFieldHeight - 8)}));
  // 7: the legend.
  d.frames.push_back(frame({layout_fill(function_x, grid_height + 4, kFunctionWidth, 12, kLegend)}));
  // 8: the positions: place n puts the grid at position n + 1 and the text
  // field at position n + 12.
  std::vector<LayoutAnchor> positions;
  // With eleven places the grid takes ids 1 to 11 and the field 12 to 22, so the ranges meet
  // without a clash; more places would need a higher kFieldPositions. Every place has the same
  // points here: the grid at (-216, 70) and the field 30 above it at (-216, 40).
  for (int n = 0; n < kPlaces; ++n) {
    positions.push_back(layout_anchor(static_cast<std::int16_t>(n + 1), kGridX, kGridY, 0, 0));
    positions.push_back(layout_anchor(static_cast<std::int16_t>(n + kFieldPositions), kGridX, kGridY - kFieldAbove, 0, 0));
  }
  d.frames.push_back(frame({}, std::move(positions)));
  // Relies on exactly kLayoutSets frames having been pushed, the first at index 0; each set holds
  // a single key.
  for (std::uint16_t i = 0; i < kLayoutSets; ++i) d.sets.push_back(layout_key_set({{i, 1}}));
  return d;
}

std::vector<std::uint8_t> demo_text_entry_layout(const DemoContext&) {
  return write_layout_file(text_entry_layout_data());
}

std::vector<std::uint8_t> demo_text_entry_pack(const DemoContext&) {
  using namespace text_entry_layout;
  // A navy key cap with a light upper and left edge and a dark lower and
  // right one.
  PackImageSpec cap;
  // The same name that text_entry_layout_data adds to its texture names; the layout and the pack
  // must agree on it.
  cap.name = "keyboard_key_cap";
  cap.image.type = 4;
  cap.image.width = cap.image.height = kKeyCapSide;
  cap.image.number = kKeyCapTexture;
  // The image carries its colours directly, four bytes a pixel, so there is no palette and the
  // buffer is 32 x 32 x 4 = 4096 bytes.
  cap.image.with_palette = false;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kKeyCapSide * kKeyCapSide) * 4);
  for (int y = 0; y < kKeyCapSide; ++y)
    for (int x = 0; x < kKeyCapSide; ++x) {
      // The edges are 3 pixels wide: 0 to 2 are light and 29 to 31 dark. Light is tested first, so
      // the upper right and lower left corners, where both hold, come out light.
      const bool light = x < 3 || y < 3, dark = x >= kKeyCapSide - 3 || y >= kKeyCapSide - 3;
      const std::uint8_t c[4] = {static_cast<std::uint8_t>(light ? 150 : dark ? 16 : 44),
                                 static_cast<std::uint8_t>(light ? 160 : dark ? 20 : 58),
                                 static_cast<std::uint8_t>(light ? 200 : dark ? 40 : 100), 128};
      std::copy(c, c + 4, px.begin() + (static_cast<std::ptrdiff_t>(y) * kKeyCapSide + x) * 4);
    }
  cap.image.levels.push_back(std::move(px));
  return write_packed_block(write_texture_pack({cap}), 1);
}

// Kind 1 with 32 teams: the pitch is min(26, 340 / 16) = 21.25 and the side 19.25. Group 5, row 2
// falls in the right column at line (5 % 4) x 4 + 2 = 6, so it stands at x = 132, y = -168 + 6 x
// 21.25 = -40.5.
void setup_slot_place(int kind, int total, int group, int row, float out[3]) {
  using namespace setup_layout;
  // Rows of one column: kind 1 four groups of four, kind 2 ten, kind 0 a
  // half; the pitch shrinks when the left column's rows would not fit.
  const int groups_per_column = kind == 1 ? 4 : 1, rows = kind == 1 ? 4 : kind == 2 ? 10 : 16;
  // column_rows only sets the pitch, while rows above sets how many lines a group takes up. The
  // lower bound of 1 keeps the division below from dividing by zero when total is 0.
  int column_rows = kind == 1 ? 16 : kind == 2 ? std::min(std::max(total, 1), 10) : std::max(total / 2, 1);
  // Up to 8 teams are counted as one column. Even 8 rows give 340 / 8 = 42.5, above the cap of 34,
  // so the pitch stays 34.
  if (kind == 0 && total <= 8) column_rows = std::max(total, 1);
  const bool large = kind == 0 && total <= 16;
  constexpr float kLarge = 32, kSmall = 24, kGap = 2;
  // The cap is 34 for kind 0 with up to 16 teams and 26 otherwise. Kind 0 with 32 teams has 16
  // rows a column, and 340 / 16 = 21.25 takes over.
  const float pitch = std::min((large ? kLarge : kSmall) + kGap, kTableHeight / static_cast<float>(column_rows));
  const int column = group >= groups_per_column ? 1 : 0;
  const int line = (group % groups_per_column) * rows + row;
  out[0] = kTableX[column];
  out[1] = kTableTop + pitch * static_cast<float>(line);
  // The gap of 2 is kept when the pitch shrinks, so it is the emblem that gets smaller: 32, 24 or,
  // at a pitch of 21.25, 19.25.
  out[2] = pitch - kGap;
}

// The first frames (0 to 2 and the markers from 3) are named by fixed numbers in the loop over the
// sets, so they must be pushed first and in this order; the later ones are kept by the index they
// got.
LayoutData competition_setup_layout_data() {
  using namespace setup_layout;
  LayoutData d = interface_sheet_layout();
  // Takes a rectangle as x, y, width and height. A smaller depth stands nearer the front: the
  // panel's 1960 and the badges' 1950 lie before the default 2000.
  const auto anchor = [](int id, const float r[4], std::int16_t depth = 2000) {
    return layout_anchor(static_cast<std::int16_t>(id), r[0], r[1], r[2], r[3], depth);
  };
  // Frame 0: the frame item's places: the grid (part 0; part 2 beside the
  // wide table), the panel in front of the grid's lower edge (parts 1 and
  // 3), the emblem box (part 4), and the information line's text part 0.
  LayoutFrame frame = layout_frame({});
  const float panel[4] = {kPanelAt[0], kPanelAt[1], 0, 0}, grid[4] = {-236, -150, 0, 0};
  frame.anchors = {anchor(0, grid), anchor(1, panel, kPanelDepth), anchor(2, grid), anchor(3, panel, kPanelDepth),
                   anchor(4, kEmblemBoxRect)};
  // A text key holds the table in the high 16 bits and the entry in the low ones: 0x6C0002 is
  // table 0x6C, entry 2, which competition_menu_texts gives as "COM".
  constexpr std::uint32_t kComputerText = 0x6C0002;
  frame.text_parts = {layout_caption(0, kComputerText, kInfoRect[0], kInfoRect[1], kInfoRect[2], kInfoRect[3], 0, 0)};
  d.frames.push_back(frame);
  // Frame 1: the pointer frame's places.
  LayoutFrame pointer = layout_frame({});
  // Places 24, 27 and 28 share the grid's rectangle and 25 and 26 the table's, so the pointer
  // frame looks the same whichever number of teams selects the place.
  pointer.anchors = {anchor(24, kGridRect), anchor(25, kTableRect), anchor(26, kTableRect), anchor(27, kGridRect),
                     anchor(28, kGridRect)};
  d.frames.push_back(pointer);
  // Frame 2: the confirm and users rows, a dark panel each with its caption.
  constexpr std::uint8_t kRowPanel[4] = {16, 24, 48, 112};
  constexpr std::uint8_t kCaptionWhite = 0, kAlignCentre = 1;
  LayoutFrame rows = layout_frame({layout_soft_panel(kConfirmRowRect[0], kConfirmRowRect[1], kConfirmRowRect[2], kConfirmRowRect[3], kRowPanel),
                                   layout_soft_panel(kUsersRowRect[0], kUsersRowRect[1], kUsersRowRect[2], kUsersRowRect[3], kRowPanel)});
  rows.anchors = {anchor(29, kConfirmRowRect), anchor(30, kUsersRowRect)};
  // Each caption takes the rectangle of its panel and of its anchor, so moving a row's constant
  // moves all three together.
  rows.text_parts = {layout_caption(3, kConfirmRowText, kConfirmRowRect[0], kConfirmRowRect[1], kConfirmRowRect[2], kConfirmRowRect[3], kCaptionWhite, kAlignCentre),
                     layout_caption(4, kUsersRowText, kUsersRowRect[0], kUsersRowRect[1], kUsersRowRect[2], kUsersRowRect[3], kCaptionWhite, kAlignCentre)};
  d.frames.push_back(rows);
  // Frames 3..10: the owner badges, a dark rim round a bright face.
  static constexpr std::uint8_t kFaces[kMarkerSets][4] = {{128, 24, 24, 128}, {24, 48, 128, 128},
                                                          {24, 120, 24, 128}, {128, 120, 16, 128},
                                                          {120, 24, 120, 128}, {16, 120, 128, 128},
                                                          {128, 72, 8, 128}, {128, 128, 128, 128}};
  constexpr std::uint8_t kRim[4] = {8, 8, 8, 128};
  // The rim is a full 10 x 10 square and the face an 8 x 8 one over it, so the rim must come first
  // in the parts.
  for (const auto& face : kFaces)
    d.frames.push_back(layout_frame({layout_fill(0, 0, kMarkerSide, kMarkerSide, kRim),
                                     layout_fill(1, 1, kMarkerSide - 2, kMarkerSide - 2, face)}));
  d.frames.push_back(layout_frame({}));  // every other set: nothing drawn
  const auto empty = static_cast<std::uint16_t>(d.frames.size() - 1);
  // The tables' frames: each slot's emblem place and its badge's at the
  // right end of its row (and, for kind 2, its name's place between them).
  const auto table_frame = [&](int kind, int total, int groups, int rows_of, bool names) {
    LayoutFrame f = layout_frame({});
    for (int g = 0; g < groups; ++g)
      for (int r = 0; r < rows_of; ++r) {
        float at[3];
        setup_slot_place(kind, total, g, r, at);
        // Slots run across the groups before they go down: in kind 1 group 5, row 2 is 8 x 2 + 5 =
        // 21, and in the two-column kinds group 1, row 3 is 2 x 3 + 1 = 7.
        const int slot = kind == 1 ? 8 * r + g : 2 * r + g;
        if (names) {
          // For kind 2 the emblem is 24 wide, so the first name starts at 8 + 24 + 4 = 36 and is
          // 120 - 24 - 4 - 10 - 2 = 80 wide. It ends at 116, 2 units before the badge at 118.
          const float name[4] = {at[0] + at[2] + 4, at[1] + at[2] / 2 - 6, kColumnWidth - at[2] - 4 - kMarkerSide - 2, 14};
          // Names use the same part numbers as the emblems, so they need a frame of their own;
          // both in one frame would give two anchors with one id.
          f.anchors.push_back(anchor(::kSlotPartBase + slot, name));
          continue;
        }
        const float emblem[4] = {at[0], at[1], at[2], at[2]};
        // The badge ends flush with the column's right edge and is centred on the emblem's height:
        // with a side of 24 it starts (24 - 10) / 2 = 7 below the emblem's top.
        const float badge[4] = {at[0] + kColumnWidth - kMarkerSide, at[1] + (at[2] - kMarkerSide) / 2, kMarkerSide, kMarkerSide};
        f.anchors.push_back(anchor(::kSlotPartBase + slot, emblem));
        f.anchors.push_back(anchor(::kMarkerPartBase + slot, badge, 1950));
      }
    // Kinds 0 and 1 carry the region picture's place in the same frame as their slots; kind 2 has
    // none.
    if (!names && kind != 2) f.anchors.push_back(anchor(kRegionPart, kRegionRect));
    d.frames.push_back(f);
    return static_cast<std::uint16_t>(d.frames.size() - 1);
  };
  const std::uint16_t columns = table_frame(2, 20, 2, 10, false), column_names = table_frame(2, 20, 2, 10, true);
  const std::uint16_t groups = table_frame(1, 32, 8, 4, false), halves = table_frame(0, 16, 2, 16, false);
  // Kind 2's phase frames: the first slot's frame (part 5, its width the
  // step between the columns) and the step between the rows (part 6).
  float first[3], second[3];
  setup_slot_place(2, 20, 0, 0, first);
  setup_slot_place(2, 20, 0, 1, second);
  LayoutFrame origin = layout_frame({}), step = layout_frame({});
  // Two units of margin round the first slot give x = 6, y = -170 and a height of 24 + 4 = 28. The
  // width is not the emblem's but the column step, 132 - 8 = 124.
  const float origin_rect[4] = {first[0] - 2, first[1] - 2, kTableX[1] - kTableX[0], first[2] + 4};
  // Taken from two neighbouring rows, so the row step (26 here) follows setup_slot_place if the
  // pitch changes.
  const float step_rect[4] = {0, 0, kTableX[1] - kTableX[0], second[1] - first[1]};
  origin.anchors = {anchor(kPhaseOriginPart, origin_rect)};
  step.anchors = {anchor(kPhaseStepPart, step_rect)};
  d.frames.push_back(origin);
  const auto origin_frame = static_cast<std::uint16_t>(d.frames.size() - 1);
  d.frames.push_back(step);
  const auto step_frame = static_cast<std::uint16_t>(d.frames.size() - 1);
  // A key per total: the places do not move with the total here, so every
  // key shows the same frame.
  const auto by_total = [](std::uint16_t f, int keys) {
    std::vector<LayoutKey> k(static_cast<std::size_t>(keys), LayoutKey{f, 1});
    return layout_key_set(std::move(k));
  };
  // Pushes one key set for every number from 0 to 26, unused ones included, because a set's number
  // is its position in d.sets.
  for (int set = 0; set < kTableSets; ++set) {
    if (set == kColumnTableSet) d.sets.push_back(by_total(columns, 21));
    else if (set == kColumnNamesSet) d.sets.push_back(by_total(column_names, 21));
    else if (set == kGroupTableSet) d.sets.push_back(by_total(groups, 7));
    else if (set == kGroupFrameSet) d.sets.push_back(by_total(groups, 7));
    else if (set == kHalvesTableSet) d.sets.push_back(by_total(halves, 17));
    else if (set == kPhaseOriginSet) d.sets.push_back(by_total(origin_frame, 2));
    else if (set == kPhaseStepSet) d.sets.push_back(by_total(step_frame, 2));
    else {
      // A marker set goes to the frame at the same distance from the first: set 20 is 3 + 20 - 17
      // = frame 6, the fourth badge. Sets with no role here get the empty frame.
      const std::uint16_t f = set == kFrameSet     ? 0
                              : set == kPointerSet ? 1
                              : set == kRowsSet    ? 2
                              : set >= kFirstMarkerSet && set < kFirstMarkerSet + kMarkerSets
                                  ? static_cast<std::uint16_t>(3 + set - kFirstMarkerSet)
                                  : empty;
      d.sets.push_back(by_total(f, 4));  // the screen plays keys 0..3 of its plain items
    }
  }
  return d;
}

// One layout for one total of kind 0. Unlike the set-up's tables, slot parts follow the team
// index: the left column takes teams 0 to total / 2 - 1 and the right the rest, so 17 teams give 8
// and 9.
LayoutData competition_wide_table_layout_data(int total) {
  using namespace setup_layout;
  LayoutData d = interface_sheet_layout();
  LayoutFrame places = layout_frame({});
  float side = 0;
  for (int i = 0; i < total; ++i) {
    const int half = i < total / 2 ? 0 : 1, row = half ? i - total / 2 : i;
    float at[3];
    setup_slot_place(0, total, half, row, at);
    // The side depends on the total alone, so each pass stores the same value; it is kept for the
    // name item below.
    side = at[2];
    places.anchors.push_back(layout_anchor(static_cast<std::int16_t>(::kSlotPartBase + i), at[0], at[1] - kWideNameDrop, 0, 0, 2000));
  }
  places.anchors.push_back(layout_anchor(kRegionPart, kRegionRect[0], kRegionRect[1], kRegionRect[2], kRegionRect[3], 2000));
  LayoutFrame name = layout_frame({});
  // These places count from the name item's own origin, so one frame serves every team. With 32
  // teams the side is 19.25: the name starts at 23.25 and is 84.75 wide, and the badge stands at x
  // = 110.
  name.anchors = {layout_anchor(kWideEmblemPart, 0, 0, side, side),
                  layout_anchor(::kWideMarkerPart, kColumnWidth - kMarkerSide, (side - kMarkerSide) / 2, kMarkerSide, kMarkerSide, -50),
                  layout_anchor(kWideNamePart, side + 4, side / 2 - 6, kColumnWidth - side - 4 - kMarkerSide - 2, 14)};
  // Assigned and not pushed, so the places are frame 0 and the name item frame 1, as the two key
  // sets expect.
  d.frames = {places, name};
  d.sets = {layout_key_set({{0, 1}}), layout_key_set({{1, 1}})};
  return d;
}

namespace {
// The writer receives only a DemoContext, so the total is a template argument and each total has a
// function of its own to put in a file row.
template <int Total>
std::vector<std::uint8_t> wide_table_layout(const DemoContext&) {
  return write_layout_file(competition_wide_table_layout_data(Total));
}
// Expands to one row per index, with file number and total rising together: index 0 is file
// 0x10231 for 17 teams, index 15 is 0x10240 for 32.
template <int... I>
std::vector<DemoFileRow> wide_rows(std::integer_sequence<int, I...>) {
  using namespace setup_layout;
  return {DemoFileRow{static_cast<FileId>(kWideLayoutFirst + I), "layout: the competition table of more than 16 teams",
                      wide_table_layout<kWideFirstTotal + I>}...};
}
}  // namespace

std::vector<DemoFileRow> competition_wide_table_layout_rows() {
  using namespace setup_layout;
  // 32 - 17 + 1 = 16 indices, both ends included. The totals are fixed at compile time, so
  // changing the two constants is enough to add or drop files.
  return wide_rows(std::make_integer_sequence<int, kWideLastTotal - kWideFirstTotal + 1>{});
}

}  // namespace writers
