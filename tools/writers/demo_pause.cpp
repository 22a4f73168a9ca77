// The pause menu's data. The layout draws on the interface sheet in the
// front end's colours: a deep navy window with a gold rule under the title,
// white lines; the squad lists and the camera screen are larger windows of
// their own sets. Every caption is a text part with a text id of bank 12
// (the members' title is the HUD bank's), so the texts follow the language.
#include "writers/demo_pause.h"

#include <algorithm>
#include <array>

#include "writers/layout_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/text_bank_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

namespace {

// Colours in the half range (128 = 1.0).
constexpr std::uint8_t kNavyDeep[4] = {6, 10, 26, 124};
// Alpha also uses the half range: the gold's 128 is fully opaque, while the navy's 124 is 124/128,
// about 0.97, so a trace of the match shows through the panels.
constexpr std::uint8_t kGold[4] = {124, 94, 22, 128};
// Caption colours are small numbers handed to layout_caption, not four-byte colours like the two
// above, so the two kinds cannot be swapped.
constexpr std::uint8_t kTextWhite = 0, kTextGold = 8;

// Depths: larger ones are drawn first. The dimming of the match sits 50
// below the background's anchor, behind the windows, the frames (3500 and
// 3250) and the texts.
constexpr std::int16_t kBackgroundDepth = 3800;
// The drawing order that follows from these values is background 3800, window 3600, its texts
// 3400, sub-window 3300, row marker 3260, sub-window texts 3200. A sub-window therefore covers the
// main window together with its texts, and the marker lies on the panel but under the words.
constexpr std::int16_t kWindowDepth = 3600;
constexpr std::int16_t kTextDepth = 3400;
constexpr std::int16_t kSubWindowDepth = 3300;
constexpr std::int16_t kSubTextDepth = 3200;
constexpr std::int16_t kMarkerDepth = 3260;

// The line box is centred on x = 0: it runs from -110 to 110. Changing one value without the other
// moves the menu off centre.
constexpr float kLineX = -110.0f, kLineW = 220.0f;
constexpr float kWindowTop = -150.0f;
// Ten window keys starting at five lines cover menus of 5 to 14 entries. kTextKeys is the key
// count of the sets that repeat one unchanged frame.
constexpr int kFewestEntries = 5, kWindowKeys = 10, kTextKeys = 11;

// Solid white texels and the soft-edged panel of the interface sheet.
std::uint16_t add(LayoutData& d, LayoutFrame f) {
  // Appends the frame and returns its index, which is what the keys refer to. The index counts
  // from whatever frames the layout already holds, so use the returned value and never assume a
  // number. It is cut to 16 bits, so the layout has to stay within 65536 frames.
  d.frames.push_back(std::move(f));
  return static_cast<std::uint16_t>(d.frames.size() - 1);
}

// Builds a set of `count` keys that all show the same frame, so whichever of its keys is chosen
// the picture stays the same. Sets whose picture changes with the key, such as the growing window,
// build their key list by hand.
LayoutSet keys_of(std::uint16_t frame, int count) {
  std::vector<LayoutKey> keys;
  for (int k = 0; k < count; ++k) keys.push_back({frame, 1});
  return layout_key_set(std::move(keys), 1);
}

// A text id is the table number in the upper 16 bits and the entry in the lower 16: 0xC0030 is
// table 12, entry 0x30, which pause_text_tables() defines as a single space. Captions that start
// without words use it.
constexpr std::uint32_t kBlankText = 0xC0030;

// Sorts the entries by id, so the lists below can be written in reading order; in the pause table
// 0x53 stands last but ends up between 0x40 and 0x60. Duplicate ids are not rejected, and
// std::sort leaves their order open, so each id should appear once per table.
TextTableSpec table_of(std::uint16_t id, std::initializer_list<TextEntrySpec> entries) {
  TextTableSpec t;
  t.id = id;
  t.entries = entries;
  std::sort(t.entries.begin(), t.entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return t;
}

}  // namespace

// Starts from the interface sheet's layout and appends the pause frames to it. The sets are
// collected in a separate vector and replace the layout's own at the end. Each block finishes its
// frame before passing it to add(), because the frame is moved away there.
LayoutData demo_pause_layout_data() {
  LayoutData d = interface_sheet_layout();
  std::vector<LayoutSet> sets(kPauseSets);
  const std::uint16_t empty = add(d, layout_frame({}));
  // Every set first gets one key on an empty frame, so an index that nothing below assigns still
  // has a valid key and draws nothing.
  for (LayoutSet& s : sets) s = keys_of(empty, 1);

  // This frame has no picture parts, only anchor 0, whose rectangle is that of the first menu
  // line.
  LayoutFrame background = layout_frame({}, kBackgroundDepth);
  background.anchors.push_back(layout_anchor(0, kLineX, kPauseFirstLineY, kLineW, kPauseLinePitch));
  sets[kPauseSetBackground] = keys_of(add(d, std::move(background)), 1);

  // Anchor 1 repeats the rectangle of anchor 0 but at the depth of the texts. Both have to agree
  // with the first line caption of kPauseSetLines, which is built from the same constants.
  LayoutFrame cursor = layout_frame({}, kTextDepth);
  cursor.anchors.push_back(layout_anchor(1, kLineX, kPauseFirstLineY, kLineW, kPauseLinePitch));
  sets[kPauseSetCursor] = keys_of(add(d, std::move(cursor)), 1);

  // Anchor 2 is a 400 by 400 square centred on the origin, from -200 to 200 both ways.
  LayoutFrame sub = layout_frame({}, kSubWindowDepth);
  sub.anchors.push_back(layout_anchor(2, -200, -200, 400, 400));
  sets[kPauseSetSubFrame] = keys_of(add(d, std::move(sub)), kTextKeys);
  // Anchor 3 has no size and marks only the point (-200, -200), the top left corner of anchor 2.
  // Its set index is written as a plain 3, so no kPauseSet constant used here may have that value,
  // or one set would overwrite the other.
  LayoutFrame three = layout_frame({}, kSubWindowDepth);
  three.anchors.push_back(layout_anchor(3, -200, -200, 0, 0));
  sets[3] = keys_of(add(d, std::move(three)), kTextKeys);

  // The window grows with the entries: key k holds 5 + k lines.
  std::vector<LayoutKey> window_keys;
  // Key order is the rule here: the key for a menu is its entry count minus 5, so 5 entries use
  // key 0 and 14 entries use key 9, the last.
  for (int k = 0; k < kWindowKeys; ++k) {
    const float lines = static_cast<float>(kFewestEntries + k);
    // The height is the title strip, the lines and a margin of 12. The bottom edge thus falls at
    // kPauseFirstLineY + lines * kPauseLinePitch + 12, and moving kWindowTop changes only the
    // title strip.
    const float height = (kPauseFirstLineY - kWindowTop) + lines * kPauseLinePitch + 12.0f;
    // The panel reaches 16 units past the lines on both sides, from -126 to 126. The gold rule
    // sits 5 units above the first line and keeps the lines' own width.
    LayoutFrame f = layout_frame({layout_soft_panel(kLineX - 16, kWindowTop, kLineW + 32, height, kNavyDeep),
                                  layout_fill(kLineX, kPauseFirstLineY - 5, kLineW, 1, kGold)},
                                 kWindowDepth);
    // Each key needs a frame of its own because the panel's height is part of the frame.
    window_keys.push_back({add(d, std::move(f)), 1});
  }
  sets[kPauseSetWindow] = layout_key_set(std::move(window_keys), 1);

  LayoutFrame lines = layout_frame({}, kTextDepth);
  // Parts 0 and 1 share the title strip: "PAUSE" in gold, and text 0x640071, which is table 100
  // (0x64), entry 0x71, "1P", in white. They differ in the last argument, 1 and 2.
  lines.text_parts.push_back(layout_caption(0, 0xC0001, kLineX, kWindowTop + 4, kLineW, 24, kTextGold, 1));
  lines.text_parts.push_back(layout_caption(1, 0x640071, kLineX, kWindowTop + 4, kLineW, 24, kTextWhite, 2));
  // Menu line i is part 2 + i, so the lines are parts 2 to 19. All start out as 0xC000D, "Resume",
  // and are spaced by the same pitch as the window's height.
  for (int i = 0; i < 18; ++i)
    lines.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(2 + i), 0xC000D, kLineX,
                                    kPauseFirstLineY + kPauseLinePitch * static_cast<float>(i), kLineW,
                                    kPauseLinePitch, kTextWhite, 1));
  sets[kPauseSetLines] = keys_of(add(d, std::move(lines)), kTextKeys);

  // Frame rate: the title and the value between its two arrows.
  {
    // The box runs from -120 to 120. The left arrow takes -120 to -104, the right one 104 to 120,
    // and the value gets the 208 units between them, so a wider arrow narrows the value by itself.
    constexpr float kX = -120, kW = 240, kTop = -24, kArrow = 16;
    LayoutFrame f = layout_frame({layout_soft_panel(-136, -64, 272, 84, kNavyDeep)}, kSubWindowDepth);
    // The part numbers 60 and 61 and the anchor numbers 37 and 38 are fixed by hand, unlike the
    // lists, which count from 0.
    f.text_parts.push_back(layout_caption(60, 0xC0014, kX, -60, kW, 24, kTextGold, 1));
    f.text_parts.push_back(layout_caption(61, 0xC001F, kX + kArrow, kTop, kW - 2 * kArrow, kPauseLinePitch, kTextWhite, 1));
    f.anchors.push_back(layout_anchor(37, kX, kTop, kArrow, kPauseLinePitch));
    f.anchors.push_back(layout_anchor(38, kX + kW - kArrow, kTop, kArrow, kPauseLinePitch));
    // A part's depth is an offset from its frame's: 3200 - 3300 = -100 brings the texts in front
    // of the panel. The loop reaches only parts already added, so a caption pushed after it would
    // keep its default depth. The other sub-windows below follow the same order.
    for (auto& t : f.text_parts) t.depth = static_cast<std::int16_t>(kSubTextDepth - kSubWindowDepth);
    sets[kPauseSetFrameRate] = keys_of(add(d, std::move(f)), 1);
  }
  // Members: 23 rows of 15 units: the number, then the name's place.
  {
    // The rows start at -172 and the 23rd ends at -172 + 23 * 15 = 173, inside the panel, whose
    // lower edge is at 204.
    constexpr float kTop = -172, kPitch = 15, kX = -180, kW = 360;
    LayoutFrame f = layout_frame({layout_soft_panel(-200, -204, 400, 408, kNavyDeep), layout_fill(kX, kTop - 4, kW, 1, kGold)}, kSubWindowDepth);
    for (int r = 0; r < kPauseMembersRows; ++r) {
      const float y = kTop + kPitch * static_cast<float>(r);
      // The number's caption is exactly as wide as the name's offset, so its column ends where the
      // name's place begins.
      f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(r), kBlankText, kX, y, kPauseMembersNameX, kPitch, kTextWhite, 0));
      // Anchor r is the whole row with 4 units added on either side: 368 wide and 15 high, the
      // size written out again for the row marker.
      f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r), kX - 4, y, kW + 8, kPitch));
      // The name is an anchor rather than a caption, inset by one unit above and below, which
      // leaves 13 of the 15. kPauseMembersNamePart has to be at least the row count, or these
      // numbers would run into the row anchors.
      f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(kPauseMembersNamePart + r), kX + kPauseMembersNameX, y + 1,
                                        kPauseMembersNameW, kPitch - 2));
    }
    // Captions 23 to 25 continue right after the row parts 0 to 22, so more rows would need these
    // numbers moved. Text 0xB002E is in table 11, which pause_text_tables() does not write.
    f.text_parts.push_back(layout_caption(23, 0xB002E, kX, -200, kW, 24, kTextGold, 1));
    // Two blank captions lie over the title's rectangle, set apart from it and from each other by
    // the last argument: 1 for the title, 2 and 0 for these.
    f.text_parts.push_back(layout_caption(24, kBlankText, kX, -200, kW, 24, kTextWhite, 2));
    f.text_parts.push_back(layout_caption(25, kBlankText, kX, -200, kW, 24, kTextWhite, 0));
    for (auto& t : f.text_parts) t.depth = static_cast<std::int16_t>(kSubTextDepth - kSubWindowDepth);
    sets[kPauseSetMembers] = keys_of(add(d, std::move(f)), 1);
  }
  // The members' row marker: a strip the size of a row, placed at the row
  // by the list, behind the row's texts and pictures.
  {
    LayoutFrame f = layout_frame({}, kMarkerDepth);
    // The size repeats the members' row anchor, kW + 8 = 368 by kPitch = 15, as plain numbers;
    // change both together. The anchor stands at (0, 0), so placing the set at a row's corner
    // needs no correction.
    f.anchors.push_back(layout_anchor(0, 0, 0, 368, 15));
    sets[kPauseSetRowMarker] = keys_of(add(d, std::move(f)), 1);
  }
  // Takers: 11 rows with a marker column.
  {
    // Parts 0 to 10 are the rows' main captions, 11 to 21 the marker column, 22 and 23 the title
    // strip, and 24 the foot line. A row's marker is therefore always its own number plus 11.
    constexpr float kTop = -118, kX = -150, kW = 300;
    LayoutFrame f = layout_frame({layout_soft_panel(-170, -160, 340, 320, kNavyDeep), layout_fill(kX, kTop - 5, kW, 1, kGold)}, kSubWindowDepth);
    for (int r = 0; r < 11; ++r) {
      const float y = kTop + kPauseLinePitch * static_cast<float>(r);
      // The row's caption is 260 wide and ends at x = 110; the marker column starts at 114, so the
      // two never touch.
      f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(r), kBlankText, kX, y, kW - 40, kPauseLinePitch, kTextWhite, 0));
      f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r), kX - 4, y, kW + 8, kPauseLinePitch));
    }
    for (int r = 0; r < 11; ++r)
      f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(11 + r), kBlankText, kX + kW - 36,
                                  kTop + kPauseLinePitch * static_cast<float>(r), 36, kPauseLinePitch, kTextGold, 1));
    // Entry 0x1C is "Set-Piece Takers" and 0x63 is "2nd"; both lie in the same strip above the
    // rule.
    f.text_parts.push_back(layout_caption(22, 0xC001C, kX, -156, kW, 24, kTextGold, 1));
    f.text_parts.push_back(layout_caption(23, 0xC0063, kX, -156, kW, 24, kTextWhite, 2));
    // The cursor player's stronger foot, under the rows.
    f.text_parts.push_back(layout_caption(24, 0xF0008, kX, kTop + kPauseLinePitch * 11 + 6, kW, kPauseLinePitch, kTextWhite, 2));
    for (auto& t : f.text_parts) t.depth = static_cast<std::int16_t>(kSubTextDepth - kSubWindowDepth);
    sets[kPauseSetTakers] = keys_of(add(d, std::move(f)), 1);
  }
  // Camera settings: the view and the followed player, then the zoom.
  {
    // The three rows use parts in pairs after title part 0: label 1 + 2r and value 2 + 2r, so
    // "Follow" in row 1 is part 3 and its value part 4.
    constexpr float kX = -150, kW = 300, kTop = -40;
    LayoutFrame f = layout_frame({layout_soft_panel(-170, -84, 340, 204, kNavyDeep), layout_fill(kX, kTop - 6, kW, 1, kGold)}, kSubWindowDepth);
    f.text_parts.push_back(layout_caption(0, 0xC0021, kX, -80, kW, 24, kTextGold, 1));
    for (int r = 0; r < 3; ++r) {
      const float y = kTop + kPauseLinePitch * static_cast<float>(r);
      // The label ids are computed, 0xC0060 + r, so "View", "Follow" and "Zoom" have to keep the
      // consecutive entries 0x60 to 0x62 in this row order.
      f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(1 + 2 * r), 0xC0060u + static_cast<std::uint32_t>(r), kX,
                                  y, 100, kPauseLinePitch, kTextWhite, 0));
      f.text_parts.push_back(
          layout_caption(static_cast<std::uint16_t>(2 + 2 * r), kBlankText, kX + 100, y, kW - 100, kPauseLinePitch, kTextWhite, 1));
      // Only the first two rows get a row anchor. The zoom row has none, which leaves number 2
      // free for the dial below.
      if (r < 2) f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r), kX - 4, y, kW + 8, kPauseLinePitch));
    }
    // The zoom dial under the rows: its centre at the bottom middle of
    // part 2, its triangles fanning upward.
    f.anchors.push_back(layout_anchor(2, -50, 60, 100, 50));
    for (auto& t : f.text_parts) t.depth = static_cast<std::int16_t>(kSubTextDepth - kSubWindowDepth);
    sets[kPauseSetCamera] = keys_of(add(d, std::move(f)), 1);
  }
  // Controls help: eleven lines of the page, headings at the left edge and
  // the other lines 16 units further in, over one list box.
  {
    // From the first line at -130 to the bottom caption at 140 there are 270 units for eleven
    // lines, so a line pitch above about 24.5 would make them overlap.
    constexpr float kX = -190, kW = 380, kTop = -130, kIndent = 16;
    LayoutFrame f = layout_frame({layout_soft_panel(-206, -172, 412, 344, kNavyDeep), layout_fill(kX, kTop - 6, kW, 1, kGold)}, kSubWindowDepth);
    f.text_parts.push_back(layout_caption(0, kBlankText, kX, -168, kW, 24, kTextGold, 1));
    for (int r = 0; r < 11; ++r) {
      const float y = kTop + kPauseLinePitch * static_cast<float>(r);
      // Each line has two captions at the same height: heading 1 + r in gold and body 12 + r in
      // white. Both start blank; a line filled in both would print one text over the other.
      f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(1 + r), kBlankText, kX, y, kW, kPauseLinePitch, kTextGold, 0));
      f.text_parts.push_back(
          layout_caption(static_cast<std::uint16_t>(12 + r), kBlankText, kX + kIndent, y, kW - kIndent, kPauseLinePitch, kTextWhite, 0));
    }
    f.text_parts.push_back(layout_caption(23, kBlankText, kX, 140, kW, 24, kTextWhite, 2));
    for (auto& t : f.text_parts) t.depth = static_cast<std::int16_t>(kSubTextDepth - kSubWindowDepth);
    sets[kPauseSetHelp] = keys_of(add(d, std::move(f)), 1);
  }
  // Assigned last and as a whole, so any sets that came with the interface sheet are dropped while
  // its other data stays in use.
  d.sets = std::move(sets);
  return d;
}

// The context is ignored: the file depends only on the constants and the interface sheet.
std::vector<std::uint8_t> demo_pause_layout(const DemoContext&) { return write_layout_file(demo_pause_layout_data()); }

// The swatch the menu lists' textured sprites show: a soft white square.
std::vector<std::uint8_t> demo_pause_pack(const DemoContext&) {
  PackImageSpec p;
  p.name = "pause_swatch";
  p.image.type = 4;
  p.image.width = 64;
  p.image.height = 48;
  p.image.number = kPauseSwatchTexture;
  p.image.with_palette = false;
  // One level of 64 by 48 texels at four bytes each, 12288 bytes all at 255. That is why no
  // palette is needed, and the buffer size has to follow the width and height above.
  p.image.levels.push_back(std::vector<std::uint8_t>(64 * 48 * 4, 255));
  return write_packed_block(write_texture_pack({p}), 1);
}

// The table numbers and entries here are the targets of the text ids in the layout, so renumbering
// an entry means changing its caption too: 0xC0014 in the frame rate window finds table 12, entry
// 0x14.
std::vector<TextTableSpec> pause_text_tables() {
  // Entry 0x30 has to remain a space, since it is what every kBlankText caption shows until it is
  // given another text.
  TextTableSpec pause = table_of(12, {{1, 0, "PAUSE"},
                                      {0x04, 0, "Team Settings"},
                                      {0x0D, 0, "Resume"},
                                      {0x0F, 0, "Quit Match"},
                                      {0x14, 0, "Frame Rate"},
                                      {0x18, 0, "Retire"},
                                      {0x19, 0, "Not Available"},
                                      {0x1A, 0, "Controller Settings"},
                                      {0x1B, 0, "Sound Settings"},
                                      {0x1C, 0, "Set-Piece Takers"},
                                      {0x1D, 0, "Replay"},
                                      {0x1F, 0, "Normal"},
                                      {0x20, 0, "Smooth"},
                                      {0x21, 0, "Camera Settings"},
                                      {0x29, 0, "Throw-In Taker"},
                                      {0x30, 0, " "},
                                      {0x39, 0, "Quit this match and go back to the menus?"},
                                      // The result menu's last entry (its leave entry is "Quit Match").
                                      {0x40, 0, "Play Again"},
                                      {0x60, 0, "View"},
                                      {0x61, 0, "Follow"},
                                      {0x62, 0, "Zoom"},
                                      {0x63, 0, "2nd"},
                                      {0x53, 0, "Controls"}});
  // The ids have gaps (nothing at 13 to 16, 19 or 20), so an entry has to be found by its id, not
  // by its place in the list.
  TextTableSpec cameras = table_of(14, {{2, 0, "Broadcast"},
                                        {3, 0, "Wide"},
                                        {4, 0, "Normal"},
                                        {5, 0, "Close"},
                                        {6, 0, "Behind Goal"},
                                        {7, 0, "Low"},
                                        {8, 0, "Middle"},
                                        {9, 0, "High"},
                                        {10, 0, "Stadium"},
                                        {11, 0, "Touch Line"},
                                        {12, 0, "Aerial"},
                                        {17, 0, "Diagonal"},
                                        {18, 0, "Corner"},
                                        {21, 0, "Dynamic"},
                                        {22, 0, "Player"},
                                        {23, 0, "Nobody"},
                                        {24, 0, " - "}});
  // The takers' stronger foot: entry 6 for a player whose foot bit is set
  // (left-footed), entry 8 for the others.
  TextTableSpec hud = table_of(15, {{0, 0, "HUD Settings"}, {6, 0, "Left foot"}, {8, 0, "Right foot"}});
  // Table 100 is 0x64 in a text id; the main window's part 1 starts on its entry 0x71.
  TextTableSpec pads = table_of(100, {{0x71, 0, "1P"},
                                      {0x72, 0, "2P"},
                                      {0x73, 0, "1P-A"},
                                      {0x74, 0, "1P-B"},
                                      {0x75, 0, "1P-C"},
                                      {0x76, 0, "1P-D"},
                                      {0x77, 0, "2P-A"},
                                      {0x78, 0, "2P-B"},
                                      {0x79, 0, "2P-C"},
                                      {0x7A, 0, "2P-D"}});
  // The controls help: page titles 0..4 and 0x22, then the lines of the
  // pages (the screen's page tables say which page shows which).
  TextTableSpec help = table_of(56, {{0x00, 0, "Controls: Defending"},
                                     {0x01, 0, "Controls: Attacking"},
                                     {0x02, 0, "Controls: Goalkeeper"},
                                     {0x03, 0, "Controls: Tactics"},
                                     {0x04, 0, "Controls: Set Pieces"},
                                     {0x22, 0, "Controls: Pause and Replay"},
                                     {0x05, 0, "Moving"},
                                     {0x06, 0, "Move your player with the direction buttons."},
                                     {0x07, 0, "Move your player with the left stick; the further you push it, the faster he runs."},
                                     {0x08, 0, "Hold the dash button to sprint. A sprinting player tires sooner."},
                                     {0x09, 0, "Winning the ball"},
                                     {0x0A, 0, "Press the tackle button to slide in. A tackle from behind is a foul."},
                                     {0x0B, 0, "Hold the pressure button to close down the player on the ball."},
                                     {0x0C, 0, "Press the switch button to take over the team-mate nearest the ball."},
                                     {0x0D, 0, "Push the second stick to send a team-mate to press as well."},
                                     {0x0E, 0, "Passing"},
                                     {0x0F, 0, "Press the pass button for a pass along the ground toward where you point."},
                                     {0x10, 0, "Press the through-ball button to play the ball into space ahead of a team-mate."},
                                     {0x11, 0, "Press the lob button for a lofted pass; on the wing it sends a cross into the box."},
                                     {0x12, 0, "Shooting"},
                                     {0x13, 0, "Hold the shoot button to build up power and let go to strike; the gauge shows the power."},
                                     {0x14, 0, "Aim with the direction while the power builds up."},
                                     {0x15, 0, "Dribbling"},
                                     {0x16, 0, "Hold the dash button to push the ball further ahead and run onto it."},
                                     {0x17, 0, "Goalkeeper"},
                                     {0x18, 0, "When your keeper holds the ball, press pass to throw it or shoot to kick it long."},
                                     {0x19, 0, "Press the keeper button to bring him off his line."},
                                     {0x1A, 0, "Tactics"},
                                     {0x1B, 0, "Use the strategy buttons to switch between the team's prepared tactics during play."},
                                     {0x1C, 0, "Change the formation and the line-up in the pause menu's Team Settings."},
                                     {0x1D, 0, "Free kicks"},
                                     {0x1E, 0, "Aim with the direction and press shoot for a shot at goal, or pass to play it short."},
                                     {0x1F, 0, "Hold the direction sideways as you strike to curl the ball."},
                                     {0x20, 0, "Pause"},
                                     {0x21, 0, "Press START to pause: the pause menu offers substitutions, takers, the camera and the replay."},
                                     {0x23, 0, "Corners"},
                                     {0x24, 0, "Aim the corner with the direction and press pass or lob; hold longer for a stronger kick."},
                                     {0x25, 0, "Throw-ins"},
                                     {0x26, 0, "Point toward a team-mate and press pass to throw the ball to him."},
                                     {0x27, 0, "Penalties"},
                                     {0x28, 0, "Choose a corner of the goal with the direction and press shoot."},
                                     {0x29, 0, "In the replay, turn the camera with the direction and change the speed with the shoulder buttons."}});
  // table_of() sorts only within a table. The tables themselves go out in this order: 12, 14, 15,
  // 100, 56.
  return {pause, cameras, hud, pads, help};
}

// Writes the tables into one bank; like the layout, it takes nothing from the context.
std::vector<std::uint8_t> demo_pause_text_bank(const DemoContext&) { return write_text_bank(pause_text_tables()); }

}  // namespace writers
