// The formation board. What it shows is a copy of the side's data taken by
// board_load_team, so a page can preview a scratch copy (a formation under
// the picker's cursor) and go back to the real data by loading it again.
// Places are kept twice: the current place of each marker and the place
// it moves to; board_step_markers closes the gap every frame.
#include "frontend/team_settings/formation_board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/system_values.h"
#include "platform/byte_order.h"
#include "platform/math_constants.h"
#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/side_input.h"
#include "match/ai/tactics/role_rating.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/emblems.h"
#include "modes/team_records.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

// Position 0 has no stored place: the depth and width lists in a formation block begin at position
// 1. These two values stand in for it, on the middle of the width (52 of 104).
constexpr int kKeeperDepth = 2, kKeeperWidth = 52;
// The divisors that turn grid units into board units. formation_to_board also mirrors with the
// literals 48 and 104, so the two pairs must change together.
constexpr float kDepthSteps = 48.0f, kWidthSteps = 104.0f;
constexpr Uv kPitchCell{1, 1, 262, 169};
constexpr float kMarkerSize = 7.0f;
constexpr float kLabelWidth = 80.0f, kLabelHeight = 16.0f;
constexpr std::uint32_t kLabelViewCaption = 0x3f000a;  // the label view's first caption
// The number label's place under the board (further right for the text
// language 1).
constexpr float kNumberLabelX[2] = {94, 104};
// Modes run 0 to 9. The view button steps through 0 to 3 alone; the higher modes are reached
// through board_set_mode or the saved modes.
constexpr int kModes = 10, kCycledModes = 4;
// Midfielders of this class are counted apart from the rest, so they get a number of their own in
// the formation label.
constexpr int kMidfieldClassAttacking = 9;
constexpr Rgba kOffSheetMarker{96, 96, 96, 255}, kOffSheetLabel{192, 192, 192, 255};
// Mode 2: the eight arrows stand this far from the marker's centre, at
// 45-degree steps clockwise from the left (picture slot 0), each drawn at
// its texel cell's size; an arrow that is not lit stays as a faint shadow.
constexpr float kArrowRadius = 9.0f;
constexpr Rgba kUnlitArrow{0, 0, 0, 72};
// Mode 3: the bar beside each marker.
constexpr float kBarOffset = 12.0f, kBarRise = 4.5f, kBarWidth = 16.0f, kBarHeight = 10.0f;
// The bar pictures are stacked upwards in the texture, 11 texels apart: mentality 0 is at v 86, 1
// at 75 and 2 at 64.
constexpr std::int16_t kBarU = 470, kBarV = 86, kBarStep = 11;
constexpr Rgba kMentalityMarker{255, 255, 255, 255};
// Modes 6 and 7: the marking-kind labels (kinds 2 and 3 share one) and the
// marking line, a black band under a narrower pulsing one.
constexpr std::uint32_t kMarkingKindTexts[4] = {0x3f001a, 0x3f001b, 0x3f001c, 0x3f001c};
constexpr float kLineUnder = 5.0f, kLineOver = 3.0f;
constexpr std::uint8_t kFaintLabelAlpha = 64;
constexpr int kLastStarter = 10;

// Mode 5: the relation lines, a black band under a narrower coloured one.
constexpr float kRelationUnder = 5.0f, kRelationOver = 3.0f;
// Indexed by level minus one, for levels 1 to 4. Level 1 is half transparent, as it is drawn
// without the black band beneath.
constexpr Rgba kRelationColours[4] = {{162, 180, 156, 128}, {96, 172, 200, 255}, {100, 200, 96, 255}, {172, 190, 88, 255}};
// This level has no fixed colour: it takes the marking line's pulsing one, so board_step_markers
// has to colour its lines again every frame.
constexpr int kPulsingLevel = 5;

// The zones in grid units: depth x from the own goal line (0..48), width
// y across the pitch (0..104), one rectangle each; variant 0 lies on the
// low-width flank and variant 1 is its mirror across the pitch. Zone 0 the
// goal area; 1-3 the back line from the touch line in; 4-10 the outer
// midfield lane from deep to high; 11-15 the central lane likewise; 16-18
// the first attacking row from the touch line in, 19-21 the last.
struct ZoneRect {
  std::uint8_t x, y, w, h;
};
// The order is fixed by other code: kClassZones and zone_line both refer to zones by their index
// here, so a new or moved row means changing those as well.
constexpr ZoneRect kZoneRects[kBoardZones] = {
    {0, 36, 6, 16},  {4, 0, 12, 26},  {4, 26, 12, 16}, {4, 42, 12, 10}, {14, 0, 4, 34},  {18, 0, 4, 34},
    {22, 0, 3, 34},  {25, 0, 3, 34},  {28, 0, 3, 34},  {31, 0, 4, 34},  {35, 0, 3, 34},  {16, 34, 5, 18},
    {21, 34, 4, 18}, {25, 34, 4, 18}, {29, 34, 4, 18}, {33, 34, 5, 18}, {38, 0, 5, 26},  {38, 26, 5, 16},
    {38, 42, 5, 10}, {43, 0, 5, 26},  {43, 26, 5, 16}, {43, 42, 5, 10}};
constexpr std::uint8_t kZoneAlpha = 96;
constexpr int kZoneListEnd = 255;
// The zones of each position class.
constexpr std::uint8_t kClassZones[kPositionClasses][8] = {
    {0, 255},
    {2, 3, 255},
    {2, 3, 255},
    {2, 3, 255},
    {1, 2, 255},
    {6, 7, 8, 11, 12, 13, 255},
    {4, 5, 6, 7, 8, 9, 10, 255},
    {5, 7, 8, 9, 12, 13, 14, 255},
    {4, 5, 6, 7, 8, 9, 10, 255},
    {8, 9, 10, 13, 14, 15, 255},
    {16, 17, 19, 20, 255},
    {16, 17, 18, 255},
    {17, 18, 20, 21, 255}};
// This zone counts as sided for every class that lists it. That matters for class 7, which is not
// a sided class but includes zone 5.
constexpr int kSidedZone = 5;
// Classes whose zones light up on the flanks the player can use, instead of on both.
bool sided_class(int cls) { return cls == 4 || cls == 6 || cls == 8 || cls == 10; }
// The line a zone lies in, for its colour.
int zone_line(int zone) { return zone == 0 ? 0 : zone <= 3 ? 1 : zone <= 15 ? 2 : 3; }

constexpr Rgba kBright[4] = {{254, 197, 0, 255}, {88, 196, 248, 255}, {84, 233, 59, 255}, {240, 90, 78, 255}};
constexpr Rgba kDark[4] = {{181, 143, 24, 255}, {46, 100, 201, 255}, {14, 103, 33, 255}, {171, 31, 20, 255}};

// The shared test for drawing a position. It indexes on_sheet with p, so a caller holding an
// unchecked value such as the selected position must compare it with kBoardMarkers first.
bool shown(const FormationBoard& b, int p) { return b.has_data && p < b.player_count && b.on_sheet[p]; }

Rgba marker_colour(const FormationBoard& b, int p) {
  if (!b.on_sheet[p]) return kOffSheetMarker;
  return board_line_colour(role_line(b.role[p]), false);
}

// Declared early because board_move_marker needs it, so that arrows and bars travel with their
// marker.
void place_glyphs(FormationBoard& b, int p);

// Puts the marker, its label and its glyphs around the current place, not the target place, so all
// of them slide together while board_step_markers closes the gap.
void board_move_marker(FormationBoard& b, int p) {
  const float x = b.current[p][0], y = b.current[p][1];
  if (b.markers[p]) set_sprite_rect(b.markers[p], x - kMarkerSize / 2, y - kMarkerSize / 2, kMarkerSize, kMarkerSize);
  if (b.marker_labels[p]) place_node(b.marker_labels[p], {x - kLabelWidth / 2, y - kLabelHeight / 2, kLabelWidth, kLabelHeight});
  place_glyphs(b, p);
}

// Labels are created anew by each mode's draw, which overwrites these pointers. They have to be
// freed before that, and board_set_mode does so on every call.
void clear_labels(FormationBoard& b) {
  for (UiNode*& n : b.marker_labels) free_node(n);
}

// The base layer of every mode. It shows and colours the markers, so it must run before the label
// draws, which hide a marker again wherever a label replaces it.
void draw_plain_markers(FormationBoard& b) {
  for (int p = 0; p < kBoardMarkers; ++p) {
    if (!b.markers[p]) continue;
    set_sprite_visible(b.markers[p], shown(b, p) ? 1 : 0);
    colour_sprite(b.markers[p], b.mode == 3 ? kMentalityMarker : marker_colour(b, p));
    board_move_marker(b, p);
  }
}

// A label per marker on the sheet, centred on it, in the bright line
// colour (grey off the sheet), in place of the marker's dot.
void draw_marker_labels(FormationBoard& b, const char* (*text_of)(const FormationBoard&, int, char*, int)) {
  if (!b.labels) return;
  for (int p = 0; p < kBoardMarkers; ++p) {
    if (!shown(b, p)) continue;
    char buffer[16];
    // The callback may write into the buffer or return a string of its own. A null result becomes
    // an empty label.
    const char* s = text_of(b, p, buffer, sizeof buffer);
    b.marker_labels[p] = add_text(b.labels, {0, 0, kLabelWidth, kLabelHeight}, s ? s : "",
                                  b.on_sheet[p] ? board_line_colour(role_line(b.role[p]), false) : kOffSheetLabel);
    if (b.marker_labels[p]) set_text_node_format(b.marker_labels[p], 1);
    if (b.markers[p]) set_sprite_visible(b.markers[p], 0);
    // The label was created at the origin; this centres it on the marker.
    board_move_marker(b, p);
  }
}

// Mode 1: the shirt numbers.
void draw_number_labels(FormationBoard& b) {
  draw_marker_labels(b, [](const FormationBoard& fb, int p, char* out, int size) -> const char* {
    make_number_label(fb.shirt[p], out, size);
    return out;
  });
}

// Mode 9: the name of each player's position.
void draw_role_labels(FormationBoard& b) {
  draw_marker_labels(b, [](const FormationBoard& fb, int p, char*, int) {
    return position_code_text(role_position_code(fb.role[p]));
  });
}

void hide_glyphs(FormationBoard& b) {
  for (int p = 0; p < kBoardMarkers; ++p) {
    for (Sprite* s : b.arrows[p])
      if (s) set_sprite_visible(s, 0);
    if (b.bars[p]) set_sprite_visible(b.bars[p], 0);
  }
}

void place_glyphs(FormationBoard& b, int p) {
  const float x = b.current[p][0], y = b.current[p][1];
  for (int i = 0; i < kBoardArrows; ++i) {
    if (!b.arrows[p][i]) continue;
    const Uv uv = direction_glyph_uv(i, 0);
    // Slot 0 gives the angle pi, straight left of the marker (x - 9). Slot 2 gives one and a half
    // pi, where the sine is -1, so the arrow stands above it (y - 9), as y grows downwards.
    const float a = static_cast<float>(kPi) * (1.0f + static_cast<float>(i) / 4.0f);
    const float cx = x + kArrowRadius * std::cos(a), cy = y + kArrowRadius * std::sin(a);
    set_sprite_rect(b.arrows[p][i], cx - uv.w / 2.0f, cy - uv.h / 2.0f, uv.w, uv.h);
  }
  if (b.bars[p]) {
    // The bar's centre is 12 units from the marker. For side 0 its left edge is at x - 20 and for
    // side 1 at x + 4.
    const float bx = b.side == 0 ? x - kBarOffset - kBarWidth / 2 : x + kBarOffset - kBarWidth / 2;
    set_sprite_rect(b.bars[p], bx, y - kBarRise - kBarHeight / 2, kBarWidth, kBarHeight);
  }
}

// Mode 2: around every marker on the sheet the eight run arrows, lit in
// the bright line colour where the player has that run (or it is the one
// being chosen for the selected player).
void draw_run_arrows(FormationBoard& b) {
  for (int p = 0; p < kBoardMarkers; ++p) {
    if (!shown(b, p)) continue;
    const Rgba lit = board_line_colour(role_line(b.role[p]), false);
    for (int i = 0; i < kBoardArrows; ++i) {
      Sprite* s = b.arrows[p][i];
      if (!s) continue;
      // Slots count around the picture while runs are stored by the side's own direction, 1 to 8.
      // Since r is never 0, a run_choice of 0 lights nothing.
      const int r = board_arrow_direction(b.side, i);
      const bool on = b.runs[p][r] != 0 || (p == b.selected && r == b.run_choice);
      colour_sprite(s, on ? lit : kUnlitArrow);
      set_sprite_visible(s, 1);
    }
    place_glyphs(b, p);
  }
}

// Mode 3: the mentality bar beside every marker, on the side away from the
// attack (mirrored for side 1).
void draw_mentality_bars(FormationBoard& b) {
  for (int p = 0; p < kBoardMarkers; ++p) {
    Sprite* s = b.bars[p];
    if (!s || !shown(b, p)) continue;
    // Values above 2 share the picture of 2, which keeps the texel row inside the three bars.
    const auto v = static_cast<std::int16_t>(kBarV - kBarStep * std::min<int>(b.mentality[p], 2));
    // Side 1 reads the same cell from its right edge (u 486) with a negative width, which flips
    // the bar left to right.
    if (b.side == 0) set_sprite_uv_rect(s, kBarU, v, static_cast<std::int16_t>(kBarWidth), static_cast<std::int16_t>(kBarHeight));
    else set_sprite_uv_rect(s, static_cast<std::int16_t>(kBarU + kBarWidth), v, static_cast<std::int16_t>(-kBarWidth),
                            static_cast<std::int16_t>(kBarHeight));
    colour_sprite(s, Rgba{255, 255, 255, 255});
    set_sprite_visible(s, 1);
    place_glyphs(b, p);
  }
}

// Only kinds 2 and 3 name an opponent, so marked[p] has a meaning for them alone. The range test
// lets callers pass a selected position that stands for nobody.
bool marks_a_man(const FormationBoard& b, int p) { return p < kBoardMarkers && b.marking[p] >= 2 && b.marking[p] <= 3; }

// Must be asked before q is used as an index: marked positions come straight from the formation
// block and the target may be kBoardNone.
bool opponent_present(const FormationBoard& b, int q) {
  return b.has_opponents && q >= 0 && q <= kLastStarter && b.opponent_enabled[q];
}

// Mode 7 uses the two-thirds shade, mode 6 the half shade, so the marked man stands out when he
// gets the full colour.
Rgba opponent_colour(const FormationBoard& b, int q, bool two_thirds) {
  return dim_line_colour(board_line_colour(role_line(b.opponent_roles[q]), false), two_thirds);
}

void hide_marking(FormationBoard& b) {
  for (Sprite* s : b.opponent_markers)
    if (s) set_sprite_visible(s, 0);
  for (Sprite* s : b.marking_line)
    if (s) set_sprite_visible(s, 0);
}

// Colour and place are set for every opponent, also for those who stay hidden, so a marker has the
// right look whenever it is shown.
void draw_opponent_markers(FormationBoard& b, bool two_thirds) {
  for (int q = 0; q < kBoardMarkers; ++q) {
    Sprite* s = b.opponent_markers[q];
    if (!s) continue;
    set_sprite_visible(s, opponent_present(b, q) ? 1 : 0);
    colour_sprite(s, opponent_colour(b, q, two_thirds));
    set_sprite_rect(s, b.opponent[q][0] - kMarkerSize / 2, b.opponent[q][1] - kMarkerSize / 2, kMarkerSize, kMarkerSize);
  }
}

// The line from a marker to an opponent's place, drawn only when he is in
// the other side's line-up.
void draw_marking_line(FormationBoard& b, int p, int q) {
  // Returns without hiding anything, so a line drawn earlier would stay on the screen.
  // refresh_marking_line therefore hides both bands before it calls this.
  if (p >= kBoardMarkers || !shown(b, p) || !opponent_present(b, q)) return;
  const float widths[2] = {kLineUnder, kLineOver};
  for (int i = 0; i < 2; ++i) {
    Sprite* s = b.marking_line[i];
    if (!s) continue;
    // The line starts at the marker's current place, so it has to be drawn again whenever the
    // marker moves. The opponent's end does not slide.
    set_line_quad(s, b.current[p], b.opponent[q], widths[i]);
    colour_sprite(s, i == 0 ? Rgba{0, 0, 0, 255} : marking_line_colour());
    set_sprite_visible(s, 1);
  }
}

// The line of the current marking view: mode 6 to the man the selected
// player marks, mode 7 to the chosen target.
void refresh_marking_line(FormationBoard& b) {
  for (Sprite* s : b.marking_line)
    if (s) set_sprite_visible(s, 0);
  if (b.mode == 6 && b.selected < kBoardMarkers && marks_a_man(b, b.selected)) draw_marking_line(b, b.selected, b.marked[b.selected]);
  if (b.mode == 7) draw_marking_line(b, b.selected, b.target);
}

// The marking view: every position's marking-kind label in its line
// colour (faint in mode 7). In mode 6 a selected player who marks a man
// shows his marker instead of his label, his opponent is picked out in his
// own colour and the line joins the two.
void draw_marking_markers(FormationBoard& b, bool faint) {
  if (!b.labels) return;
  // False in mode 7, where every shown position, the selected one included, gets a faint label.
  const bool man = !faint && b.selected < kBoardMarkers && marks_a_man(b, b.selected);
  for (int p = 0; p < kBoardMarkers; ++p) {
    if (!shown(b, p)) continue;
    if (man && p == b.selected) {
      // His label is skipped and his marker stays visible; the highlight can then pulse it.
      if (b.markers[p]) set_sprite_visible(b.markers[p], 1);
      continue;
    }
    Rgba c = board_line_colour(role_line(b.role[p]), false);
    if (faint) c.a = kFaintLabelAlpha;
    // The mask keeps the index within the four entries whatever the block holds.
    const char* t = get_text(kMarkingKindTexts[b.marking[p] & 3]);
    b.marker_labels[p] = add_text(b.labels, {0, 0, kLabelWidth, kLabelHeight}, t ? t : "", c);
    if (b.marker_labels[p]) set_text_node_format(b.marker_labels[p], 1);
    if (b.markers[p]) set_sprite_visible(b.markers[p], 0);
    board_move_marker(b, p);
  }
  if (man) {
    // This comes from the formation block unchecked; opponent_present tests its range before it is
    // used as an index.
    const int q = b.marked[b.selected];
    if (opponent_present(b, q) && b.opponent_markers[q])
      colour_sprite(b.opponent_markers[q], board_line_colour(role_line(b.opponent_roles[q]), false));
  }
  refresh_marking_line(b);
}

// Mode 4: the selected player's marker in its line colour and, at every
// other marker on the sheet, his relation value toward that player.
void draw_relation_values(FormationBoard& b) {
  const int sel = b.selected;
  // Without a selected player on the sheet there is nobody to relate the others to, so the plain
  // markers stay as they are.
  if (sel >= kBoardMarkers || !shown(b, sel) || !b.labels) return;
  for (int p = 0; p < kBoardMarkers; ++p) {
    if (p == sel || !shown(b, p)) continue;
    char text[8];
    std::snprintf(text, sizeof text, "%d", board_relation(b, sel, p));
    b.marker_labels[p] = add_text(b.labels, {0, 0, kLabelWidth, kLabelHeight}, text, board_line_colour(role_line(b.role[p]), false));
    if (b.marker_labels[p]) set_text_node_format(b.marker_labels[p], 1);
    if (b.markers[p]) set_sprite_visible(b.markers[p], 0);
    board_move_marker(b, p);
  }
}

void hide_relation_lines(FormationBoard& b) {
  for (auto& line : b.relation_lines)
    for (Sprite* s : line)
      if (s) set_sprite_visible(s, 0);
}

// Mode 5: a line from the selected player to every other on the sheet,
// coloured by the level of the relation value, the farthest drawn first
// (the line sprites draw in their order); levels 2 and up lie on a black
// band.
void draw_relation_lines(FormationBoard& b) {
  // A line belongs to a rank in the distance order, not to a player. A redraw may need fewer lines
  // than the last one, so all are hidden first.
  hide_relation_lines(b);
  const int sel = b.selected;
  if (sel >= kBoardMarkers || !shown(b, sel)) return;
  int order[kBoardMarkers];
  float far[kBoardMarkers];
  int n = 0;
  for (int p = 0; p < kBoardMarkers; ++p) {
    // Level 0, a value of 34 or less, gets no line at all. In mode 5 the number itself is still
    // written by draw_relation_values.
    if (p == sel || !shown(b, p) || relation_level(board_relation(b, sel, p)) == 0) continue;
    const float dx = b.current[p][0] - b.current[sel][0], dy = b.current[p][1] - b.current[sel][1];
    // The squared distance is enough here, since it is only compared with others.
    far[p] = dx * dx + dy * dy;
    order[n++] = p;
  }
  // The stable sort keeps players at equal distances in position order, so their lines do not swap
  // from one redraw to the next.
  std::stable_sort(order, order + n, [&](int a, int c) { return far[a] > far[c]; });
  for (int k = 0; k < n; ++k) {
    const int p = order[k];
    const int level = relation_level(board_relation(b, sel, p));
    // Kept by rank, like the sprites, so that board_step_markers can find the lines that pulse
    // without working out the relations again.
    b.relation_levels[k] = static_cast<std::uint8_t>(level);
    b.relation_to[k] = static_cast<std::uint8_t>(p);
    Sprite* under = b.relation_lines[k][0];
    Sprite* over = b.relation_lines[k][1];
    if (under && level >= 2) {
      set_line_quad(under, b.current[sel], b.current[p], kRelationUnder);
      colour_sprite(under, Rgba{0, 0, 0, 255});
      set_sprite_visible(under, 1);
    }
    if (over) {
      set_line_quad(over, b.current[sel], b.current[p], kRelationOver);
      colour_sprite(over, relation_level_colour(level));
      set_sprite_visible(over, 1);
    }
  }
  // Clears the ranks not used this time, so a level left from a longer list does not make
  // board_step_markers colour an unused line.
  for (int k = n; k < kBoardMarkers; ++k) b.relation_levels[k] = 0;
}

// The formation stored by board_show_preview, in half shade under the side's own markers.
// Positions never filled in have preview_enabled at 0 and stay hidden.
void draw_other_formation(FormationBoard& b) {
  for (int p = 0; p < kBoardMarkers; ++p) {
    Sprite* s = b.preview_markers[p];
    if (!s) continue;
    set_sprite_visible(s, b.preview_enabled[p] ? 1 : 0);
    colour_sprite(s, dim_line_colour(board_line_colour(role_line(b.preview_roles[p]), false), false));
    set_sprite_rect(s, b.preview[p][0] - kMarkerSize / 2, b.preview[p][1] - kMarkerSize / 2, kMarkerSize, kMarkerSize);
  }
}

void hide_previews(FormationBoard& b) {
  for (Sprite* s : b.preview_markers)
    if (s) set_sprite_visible(s, 0);
}

void update_formation_label(FormationBoard& b) {
  if (!b.has_data) {
    b.formation_label[0] = 0;
  } else {
    // formation_label_of reads a whole formation block but looks at the roles only, so a zeroed
    // block with the roles copied in is enough.
    std::uint8_t block[kFormationBlockSize] = {};
    std::memcpy(block + formation::kRoles, b.role, kBoardMarkers);
    formation_label_of(block, b.formation_label, sizeof b.formation_label);
  }
  if (b.label_node) set_text_node_string(b.label_node, b.formation_label);
}

// The highlighted position pulses in its line colour; without a marking
// target the selected one does too.
void update_board_highlight(FormationBoard& b) {
  // The tests on p come before any indexing, as the highlighted and selected positions are stored
  // unchecked. When both are the same position in mode 3, it takes the green of the highlight.
  auto pulse = [&](int p) {
    if (p >= b.player_count || p >= kBoardMarkers || !b.markers[p]) return;
    if (b.mode == 3) {
      // On the mentality view the highlighted marker pulses green, the
      // selected one orange.
      const Rgba c = p == b.highlighted ? Rgba{128, static_cast<std::uint8_t>(pingpong_byte(168, 240, 2.25f)), 128, 255}
                                        : Rgba{240, static_cast<std::uint8_t>(pingpong_byte(240, 96, 4.5f)),
                                               static_cast<std::uint8_t>(pingpong_byte(240, 72, 5.25f)), 255};
      colour_sprite(b.markers[p], c);
      return;
    }
    const Rgba c = marker_colour(b, p);
    // Each channel rises by 60 and stops at 255, as it would wrap in a byte. The goalkeeper line's
    // 254, 197, 0 becomes 255, 255, 60.
    const Rgba lit{static_cast<std::uint8_t>(std::min(255, c.r + 60)), static_cast<std::uint8_t>(std::min(255, c.g + 60)),
                   static_cast<std::uint8_t>(std::min(255, c.b + 60)), 255};
    colour_sprite(b.markers[p], pulse_colour(c, lit, 30));
  };
  pulse(b.highlighted);
  // A target above 10 means none is chosen, and the selected player pulses. With a target the
  // pulse goes to that opponent instead, in modes 6 and 7.
  if (b.target > kLastStarter) {
    pulse(b.selected);
  } else if (opponent_present(b, b.target) && b.opponent_markers[b.target] && (b.mode == 6 || b.mode == 7)) {
    const Rgba c = opponent_colour(b, b.target, b.mode == 7);
    const Rgba lit{static_cast<std::uint8_t>(std::min(255, c.r + 60)), static_cast<std::uint8_t>(std::min(255, c.g + 60)),
                   static_cast<std::uint8_t>(std::min(255, c.b + 60)), 255};
    colour_sprite(b.opponent_markers[b.target], pulse_colour(c, lit, 30));
  }
  // The colour changes with time, so it is set on every call, whether or not the line is visible.
  if (b.marking_line[1]) colour_sprite(b.marking_line[1], marking_line_colour());
}

}  // namespace

// Turns a grid place into board units. Side 0 attacks to the right; side 1 is turned by half a
// circle, so both axes are mirrored. The goalkeeper at 2, 52 stays there for side 0 and becomes
// 46, 52 for side 1.
void formation_to_board(int side, int depth, int width, float out[2]) {
  if (side & 1) depth = 48 - depth, width = 104 - width;
  out[0] = static_cast<float>(depth) * kBoardWidth / kDepthSteps;
  out[1] = static_cast<float>(width) * kBoardHeight / kWidthSteps;
}

// Converts two opposite corners. For side 1 they change places, so the smaller coordinate is taken
// as the origin: a depth of 0 to 6 becomes 48 to 42, giving a rectangle that starts at 42 and is 6
// deep.
Rect zone_to_board_rect(int side, int x, int y, int w, int h) {
  float a[2], c[2];
  formation_to_board(side, x, y, a);
  formation_to_board(side, x + w, y + h, c);
  return {std::min(a[0], c[0]), std::min(a[1], c[1]), std::fabs(c[0] - a[0]), std::fabs(c[1] - a[1])};
}

// Collects the zones of every class the player can take, then sets all zone sprites from that
// table, so nothing remains from the previous player. A null player hides every zone.
void show_board_zones(FormationBoard& b, const std::uint8_t* player) {
  bool on[kBoardZones][kZoneVariants] = {};
  if (player) {
    std::uint32_t words[4];
    // The record's first 16 bytes are read as four little-endian words, so the bit positions below
    // hold on any machine.
    for (int i = 0; i < 4; ++i) words[i] = plat::load_u32_le(player + 4 * i);
    // The flanks his side bits v (word 3, bits 30-31) allow with his foot
    // bit f: v 0 variant 1 - f, v 1 variant f, v 2 both, v 3 neither.
    const int v = static_cast<int>(words[3] >> 30), f = static_cast<int>(words[0] & 1);
    const bool allowed[kZoneVariants] = {v == 2 || (v == 0 && f == 1) || (v == 1 && f == 0),
                                         v == 2 || (v == 0 && f == 0) || (v == 1 && f == 1)};
    for (int cls = 0; cls < kPositionClasses; ++cls) {
      if (!can_play_position(words, cls)) continue;
      for (const std::uint8_t z : kClassZones[cls]) {
        if (z == kZoneListEnd) break;
        // An unsided zone lights on both flanks. Flags are only ever switched on, so a flank
        // refused for one class still lights if another class allows it. With v 1 and f 1, a sided
        // zone shows variant 1 alone.
        const bool sided = sided_class(cls) || z == kSidedZone;
        for (int var = 0; var < kZoneVariants; ++var)
          if (!sided || allowed[var]) on[z][var] = true;
      }
    }
  }
  for (int z = 0; z < kBoardZones; ++z)
    for (int var = 0; var < kZoneVariants; ++var)
      if (b.zone_sprites[z][var]) set_sprite_visible(b.zone_sprites[z][var], on[z][var] ? 1 : 0);
}

// Builds a label such as 4-4-2 from the roles. The goalkeeper is left out, and the counts are
// defenders, midfielders, midfielders of class 9 and forwards.
void formation_label_of(const std::uint8_t* block, char* out, int size) {
  int n[4] = {};
  for (int p = 1; p < kBoardMarkers; ++p) {
    const std::uint8_t role = block[formation::kRoles + p];
    const int line = role_line(role);
    if (line == 1) ++n[0];
    else if (line == 2 && role_position_class(role) != kMidfieldClassAttacking) ++n[1];
    else if (role_position_class(role) == kMidfieldClassAttacking) ++n[2];
    else if (line == 3) ++n[3];
  }
  // Each empty count among the first three takes the next count to its
  // right.
  for (int i = 0; i < 3; ++i)
    if (n[i] == 0)
      for (int j = i + 1; j < 4; ++j)
        if (n[j] != 0) {
          // The count moves left and leaves a zero behind, which a later pass can fill. 3, 0, 5, 2
          // first becomes 3, 5, 0, 2 and then 3, 5, 2, 0, which is written 3-5-2.
          n[i] = n[j], n[j] = 0;
          break;
        }
  // A fourth number appears only when none of the first three was empty, as in 4-3-1-2.
  if (n[3] != 0) std::snprintf(out, static_cast<std::size_t>(size), "%d-%d-%d-%d", n[0], n[1], n[2], n[3]);
  else std::snprintf(out, static_cast<std::size_t>(size), "%d-%d-%d", n[0], n[1], n[2]);
}

Rgba board_line_colour(int line, bool dark) {
  if (line < 0 || line > 3) return Rgba{255, 255, 255, 255};
  return dark ? kDark[line] : kBright[line];
}

// The two-thirds shade keeps the alpha, while the half shade sets it to 160. 240, 90, 78 becomes
// 160, 60, 52 or 120, 45, 39. The products are worked out as int, so they do not wrap.
Rgba dim_line_colour(Rgba c, bool two_thirds) {
  if (two_thirds)
    return {static_cast<std::uint8_t>(c.r * 2 / 3), static_cast<std::uint8_t>(c.g * 2 / 3), static_cast<std::uint8_t>(c.b * 2 / 3), c.a};
  return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2), static_cast<std::uint8_t>(c.b / 2), 160};
}

// Each bound belongs to the lower level: 34 gives 0 and 35 gives 1, 66 gives 1 and 67 gives 2, and
// anything from 91 up gives 5.
int relation_level(int value) {
  if (value <= 34) return 0;
  if (value <= 66) return 1;
  if (value <= 74) return 2;
  if (value <= 82) return 3;
  if (value <= 90) return 4;
  return kPulsingLevel;
}

// Level 0 and values outside the range give a fully transparent colour.
Rgba relation_level_colour(int level) {
  if (level == kPulsingLevel) return marking_line_colour();
  if (level < 1 || level > 4) return Rgba{0, 0, 0, 0};
  return kRelationColours[level - 1];
}

// The table is indexed by squad slot, not by board position, so both positions go through slots
// first. The value is the one from the first player toward the second, and swapping them reads
// another entry. A position or slot out of range gives 0, which is level 0.
int board_relation(const FormationBoard& b, int from, int to) {
  if (from < 0 || from >= kBoardMarkers || to < 0 || to >= kBoardMarkers) return 0;
  const std::uint8_t a = b.slots[from], c = b.slots[to];
  if (a >= 32 || c >= 32) return 0;
  return b.relations[a][c];
}

// Only 1 to 99 are written as numbers; anything else, such as the 0 of an empty slot, shows a
// dash.
void make_number_label(int number, char* out, int size) {
  if (number <= 0 || number >= 100) std::snprintf(out, static_cast<std::size_t>(size), "-");
  else std::snprintf(out, static_cast<std::size_t>(size), "%d", number);
}

// Creates every sprite once and hidden; the mode draws later only show, place and colour them.
// Everything held before is dropped, so the team, the opponents and any preview have to be loaded
// after this call.
void build_board(FormationBoard& b, float x, float y, int side, float depth) {
  board_free(b);
  // Set after board_free, which resets the whole structure, and before the zones, whose rectangles
  // depend on the side.
  b.side = static_cast<std::uint8_t>(side & 1);
  b.root = create_screen_root({x, y, kBoardWidth, kBoardHeight + 18}, depth);
  if (!b.root) return;
  b.pitch = create_sprite_holder(b.root, 2, nullptr);
  add_colour_sprite(b.pitch, {-3, -3, kBoardWidth + 6, kBoardHeight + 6}, Rgba{40, 40, 40, 255});
  UiNode* picture = create_sprite_holder(b.root, static_cast<int>(kDrawTextured), nullptr);
  add_texture_sprite(picture, {0, 0, kBoardWidth, kBoardHeight}, kScreenTexture, kPitchCell);
  b.zones = create_sprite_holder(b.root, 2, nullptr);
  for (int z = 0; z < kBoardZones; ++z) {
    const ZoneRect& r = kZoneRects[z];
    Rgba c = kBright[zone_line(z)];
    c.a = kZoneAlpha;
    for (int v = 0; v < kZoneVariants; ++v) {
      // The mirror image across the width: a zone at y 26 that is 16 wide goes to 104 - 26 - 16 =
      // 62.
      const int y = v == 0 ? r.y : static_cast<int>(kWidthSteps) - r.y - r.h;
      Sprite* s = add_colour_sprite(b.zones, zone_to_board_rect(b.side, r.x, y, r.w, r.h), c);
      set_sprite_visible(s, 0);
      b.zone_sprites[z][v] = s;
    }
  }
  b.previews = create_sprite_holder(b.root, 2, nullptr);
  for (Sprite*& s : b.preview_markers) {
    s = add_colour_sprite(b.previews, {0, 0, kMarkerSize, kMarkerSize}, Rgba{128, 128, 128, 160});
    set_sprite_visible(s, 0);
  }
  b.lines = create_sprite_holder(b.root, 2, nullptr);
  for (Sprite*& s : b.marking_line) {
    s = add_colour_sprite(b.lines, {0, 0, 1, 1}, Rgba{0, 0, 0, 255});
    set_sprite_visible(s, 0);
  }
  b.relation_holder = create_sprite_holder(b.root, 2, nullptr);
  for (auto& line : b.relation_lines)
    for (Sprite*& s : line) {
      s = add_colour_sprite(b.relation_holder, {0, 0, 1, 1}, Rgba{0, 0, 0, 255});
      set_sprite_visible(s, 0);
    }
  b.opponents = create_sprite_holder(b.root, 2, nullptr);
  for (Sprite*& s : b.opponent_markers) {
    s = add_colour_sprite(b.opponents, {0, 0, kMarkerSize, kMarkerSize}, Rgba{128, 128, 128, 160});
    set_sprite_visible(s, 0);
  }
  b.marks = create_sprite_holder(b.root, 2, nullptr);
  for (Sprite*& s : b.markers) {
    s = add_colour_sprite(b.marks, {0, 0, kMarkerSize, kMarkerSize}, Rgba{255, 255, 255, 255});
    set_sprite_visible(s, 0);
  }
  b.glyphs = create_sprite_holder(b.root, static_cast<int>(kDrawTextured), nullptr);
  for (int p = 0; p < kBoardMarkers; ++p) {
    for (int i = 0; i < kBoardArrows; ++i) {
      // The size is a placeholder; place_glyphs sets the real one when the arrows are first
      // placed.
      b.arrows[p][i] = add_texture_sprite(b.glyphs, {0, 0, 1, 1}, kScreenTexture, direction_glyph_uv(i, 0));
      set_sprite_visible(b.arrows[p][i], 0);
    }
    b.bars[p] = add_texture_sprite(b.glyphs, {0, 0, kBarWidth, kBarHeight}, kScreenTexture,
                                   {kBarU, kBarV, static_cast<std::int16_t>(kBarWidth), static_cast<std::int16_t>(kBarHeight)});
    set_sprite_visible(b.bars[p], 0);
  }
  b.labels = create_screen_group(b.root, depth - 2, nullptr);
  b.label_node = add_text(b.root, {0, kBoardHeight + 2, kBoardWidth, 16}, "", Rgba{255, 255, 255, 255});
  if (b.label_node) set_text_node_format(b.label_node, 1);
  b.caption = add_text(b.root, {0, -20, kBoardWidth, 16}, get_text(kLabelViewCaption), Rgba{255, 255, 255, 255});
  if (b.caption) set_node_visible(b.caption, 0);
  // The board stays hidden until board_show is called.
  set_node_visible(b.root, 0);
}

// Besides freeing the nodes, this puts every field back to its default, the side, the saved modes
// and the loaded data included.
void board_free(FormationBoard& b) {
  clear_labels(b);
  free_node(b.root);
  b = FormationBoard{};
}

// Copies the side's data and redraws in the present mode. A null pointer or team 0xffff empties
// the board. Nothing in the edit data is kept by pointer, so a later change there shows only after
// another load.
void board_load_team(FormationBoard& b, const TeamEditWork* w) {
  // Read before the flag changes. On the first load the markers go straight to their places; on
  // later ones they slide there from where they stand.
  const bool had = b.has_data;
  if (!w || w->team == 0xffff) {
    b.has_data = 0;
    b.team = 0xffff;
    board_redraw(b);
    return;
  }
  b.has_data = 1;
  b.team = w->team;
  // The count is limited to the number of markers, as it serves as a bound for the position
  // arrays.
  b.player_count = static_cast<std::uint8_t>(std::min<int>(w->present_count, kBoardMarkers));
  std::memcpy(b.relations, w->relations, sizeof b.relations);
  const std::uint8_t* set = current_block(*w);
  for (int p = 0; p < kBoardMarkers; ++p) {
    const std::uint8_t slot = slot_at(*w, p);
    // A slot outside the squad means an empty position: off the sheet and with shirt number 0. The
    // arrays indexed by slot are read only after this test.
    const bool valid = slot < kEditPlayers;
    b.slots[p] = slot;
    b.on_sheet[p] = valid && !w->absent[slot] ? 1 : 0;
    b.shirt[p] = valid ? w->shirt_number[slot] : 0;
    b.role[p] = set[formation::kRoles + p];
    b.mentality[p] = set[formation::kLines + p];
    // Each position has nine run bytes in the block, indexed by direction; the arrows use entries
    // 1 to 8.
    std::memcpy(b.runs[p], set + formation::kRunBytes + 9 * p, sizeof b.runs[p]);
    b.marking[p] = set[formation::kMarkingKinds + p];
    b.marked[p] = set[formation::kMarkedPositions + p];
    b.depth[p] = p == 0 ? kKeeperDepth : set[formation::kDepths + p - 1];
    b.width[p] = p == 0 ? kKeeperWidth : set[formation::kWidths + p - 1];
    formation_to_board(b.side, b.depth[p], b.width[p], b.target_place[p]);
    if (!had) b.current[p][0] = b.target_place[p][0], b.current[p][1] = b.target_place[p][1];
  }
  board_redraw(b);
}

// Hides everything, then draws the requested view from the board's stored data. The setters call
// it with the present mode to refresh the picture. An unknown mode becomes 0, and the result is 0
// when no team is loaded.
int board_set_mode(FormationBoard& b, int mode) {
  b.mode = static_cast<std::uint8_t>(mode >= 0 && mode < kModes ? mode : 0);
  clear_labels(b);
  hide_previews(b);
  hide_glyphs(b);
  hide_marking(b);
  hide_relation_lines(b);
  for (Sprite* s : b.markers)
    if (s) set_sprite_visible(s, 0);
  if (!b.has_data) return 0;
  switch (b.mode) {
    case 1: draw_plain_markers(b), draw_number_labels(b); break;
    case 2: draw_plain_markers(b), draw_run_arrows(b); break;
    case 3: draw_plain_markers(b), draw_mentality_bars(b); break;
    case 4: draw_plain_markers(b), draw_relation_values(b); break;
    case 5: draw_plain_markers(b), draw_relation_lines(b), draw_relation_values(b); break;
    case 6: draw_plain_markers(b), draw_opponent_markers(b, false), draw_marking_markers(b, false); break;
    case 7: draw_plain_markers(b), draw_opponent_markers(b, true), draw_marking_markers(b, true); break;
    case 8: draw_other_formation(b), draw_plain_markers(b); break;
    case 9: draw_plain_markers(b), draw_role_labels(b); break;
    default: draw_plain_markers(b); break;
  }
  // The draws above gave the markers their plain colours, so the highlight is applied again at
  // once and does not flicker off for a frame.
  update_board_highlight(b);
  return 1;
}

void board_redraw(FormationBoard& b) {
  board_set_mode(b, b.mode);
  update_formation_label(b);
  update_board_number_label(b);
}

void update_board_number_label(FormationBoard& b) {
  free_node(b.number_label);
  b.number_label = nullptr;
  b.number_icon = nullptr;
  b.number_digit[0] = 0;
  // kBoardNone stands for no number, and the old label is already gone by then.
  if (b.number_byte == kBoardNone || !b.root) return;
  const float x = text_language() == 1 ? kNumberLabelX[1] : kNumberLabelX[0];
  // A remainder can be negative in C++, so 10 is added and the remainder taken again. With byte 3
  // and base 5 the difference is -2, which gives the digit 8.
  b.number_digit[0] = static_cast<char>('0' + ((b.number_byte - b.base_byte) % 10 + 10) % 10);
  b.number_label = create_screen_group(b.root, node_depth(b.root) - 1, nullptr);
  if (!b.number_label) return;
  UiNode* icon = create_sprite_holder(b.number_label, static_cast<int>(kDrawTextured), nullptr);
  b.number_icon = add_texture_sprite(icon, {x, kBoardHeight + 3, kBoardNumberIcon.w, kBoardNumberIcon.h}, kScreenTexture,
                                     kBoardNumberIcon);
  add_text(b.number_label, {x + kBoardNumberIcon.w + 2, kBoardHeight + 2, 10, 16}, b.number_digit,
           Rgba{255, 255, 255, 255});
}

// State 0 hides the board, 1 shows it with the cycled views and 2 shows it with the caption and
// the saved views. Asking for the present state does nothing, so the saved modes are not
// overwritten by repeated calls.
void board_show(FormationBoard& b, int state) {
  if (state == b.visibility) return;
  if (b.caption) set_node_visible(b.caption, 0);
  if (b.root) set_node_visible(b.root, 0);
  if (state == 1) {
    // Coming from another state, the view saved last is restored, which after state 2 is the one
    // picked there.
    if (b.visibility == 0 || b.visibility == 2) board_set_mode(b, b.saved_modes[b.saved_index]);
    if (b.root) set_node_visible(b.root, 1);
  } else if (state == 2) {
    // The present mode becomes the first of the three saved views, and board_input steps on from
    // it.
    b.saved_index = 0;
    b.saved_modes[0] = b.mode;
    if (b.root) set_node_visible(b.root, 1);
    if (b.caption) set_node_visible(b.caption, 1);
  } else if (b.visibility == 1) {
    // Only leaving state 1 stores the mode. In state 2 it already comes from the saved list.
    b.saved_modes[b.saved_index] = b.mode;
  }
  b.visibility = static_cast<std::uint8_t>(state);
}

// Call once per frame, also while the board is hidden, because the markers are moved here. Returns
// 3 when the view changed and 0 otherwise.
int board_input(FormationBoard& b, std::uint8_t source) {
  board_step_markers(b);
  if (b.visibility == 0) return 0;
  const std::uint32_t pressed = side_buttons_pressed(source);
  int mode = b.mode;
  if (b.visibility == 1) {
    // Without the reverse flag only 0x100 counts and steps forward. With it, 0x100 steps back and
    // 0x200 steps forward.
    const std::uint32_t w = pressed & (b.reverse ? 0x300u : 0x100u);
    // Adding 3 before the remainder steps back without going negative, so mode 0 goes to 3. A
    // higher mode also lands in the cycle, as 6 goes to 1.
    if ((w & 0x100) && b.reverse) mode = (mode + kCycledModes - 1) % kCycledModes;
    else if (w & 0x300) mode = (mode + 1) % kCycledModes;
    else return 0;
  } else {
    if (!(pressed & kButtonExtra)) return 0;
    b.saved_index = static_cast<std::uint8_t>((b.saved_index + 1) % 3);
    mode = b.saved_modes[b.saved_index];
  }
  board_set_mode(b, mode);
  SD_call(kSoundMenuValue);
  return 3;
}

// The position is stored without a range check, and the draws compare it with kBoardMarkers before
// use. The whole view is redrawn because several modes depend on the selected player.
void board_select_position(FormationBoard& b, int position) {
  b.selected = static_cast<std::uint8_t>(position);
  board_set_mode(b, b.mode);
}

void board_set_highlight(FormationBoard& b, int position) {
  b.highlighted = static_cast<std::uint8_t>(position);
  board_set_mode(b, b.mode);
}

void board_set_target(FormationBoard& b, int position) {
  // Anything outside 0 to 10 becomes kBoardNone, which hands the pulse back to the selected
  // player.
  b.target = static_cast<std::uint8_t>(position >= 0 && position <= kLastStarter ? position : kBoardNone);
  board_set_mode(b, b.mode);
}

// Copies the other side's line-up. Without one only has_opponents is cleared; the old places
// remain but opponent_present refuses them.
void board_show_opponents(FormationBoard& b, const TeamEditWork* other) {
  b.has_opponents = other && other->team != 0xffff ? 1 : 0;
  if (b.has_opponents) {
    const std::uint8_t* set = current_block(*other);
    for (int q = 0; q < kBoardMarkers; ++q) {
      const int depth = q == 0 ? kKeeperDepth : set[formation::kDepths + q - 1];
      const int width = q == 0 ? kKeeperWidth : set[formation::kWidths + q - 1];
      // Placed for the opposite side, so the two teams face each other on the one pitch. These
      // places are final, as opponents do not slide.
      formation_to_board(1 - b.side, depth, width, b.opponent[q]);
      b.opponent_roles[q] = set[formation::kRoles + q];
      const std::uint8_t slot = slot_at(*other, q);
      b.opponent_enabled[q] = slot < kEditPlayers && !other->absent[slot] && q < other->present_count ? 1 : 0;
    }
  }
  // Only the two marking views draw opponents, so the others need no refresh.
  if (b.mode == 6 || b.mode == 7) board_set_mode(b, b.mode);
}

Rgba marking_line_colour() {
  return {static_cast<std::uint8_t>(pingpong_byte(65, 192, 6)), static_cast<std::uint8_t>(pingpong_byte(191, 127, 1)),
          static_cast<std::uint8_t>(pingpong_byte(191, 127, 6)), 255};
}

// Directions are 1 to 8; anything else is stored as 0, meaning no choice.
void board_set_run_choice(FormationBoard& b, int direction) {
  b.run_choice = static_cast<std::uint8_t>(direction >= 1 && direction <= 8 ? direction : 0);
  board_set_mode(b, b.mode);
}

// Side 1 sees the pitch turned by half a circle, so its directions are shifted by four slots: slot
// 0 is direction 1 for side 0 and 5 for side 1, and slot 4 is then direction 1.
int board_arrow_direction(int side, int slot) {
  slot &= 7;
  return (side & 1) ? (slot + 4) % 8 + 1 : slot + 1;
}

// Stores a formation to compare with, apart from the side's own data. A null block leaves the
// previous one in place. It is drawn at once only if mode 8 is showing.
void board_show_preview(FormationBoard& b, const std::uint8_t* block) {
  if (!block) return;
  for (int p = 0; p < kBoardMarkers; ++p) {
    const int depth = p == 0 ? kKeeperDepth : block[formation::kDepths + p - 1];
    const int width = p == 0 ? kKeeperWidth : block[formation::kWidths + p - 1];
    formation_to_board(b.side, depth, width, b.preview[p]);
    b.preview_roles[p] = block[formation::kRoles + p];
    b.preview_enabled[p] = 1;
  }
  if (b.mode == 8) board_set_mode(b, 8);
}

void board_step_markers(FormationBoard& b) {
  // The share of the gap that remains after one frame: 0.5 at 60 frames per second and 0.25 at 30,
  // so a marker covers the same way in the same time at both rates.
  const float k = static_cast<float>(frames_per_second()) / 60.0f * 0.5f;
  bool any = false;
  for (int p = 0; p < kBoardMarkers; ++p) {
    bool moved = false;
    for (int i = 0; i < 2; ++i) {
      float& c = b.current[p][i];
      const float t = b.target_place[p][i];
      if (c == t) continue;
      // Within one unit the marker jumps to its place; otherwise it would only come ever closer
      // and the equality test above would not end the movement. At 60 frames a gap of 10 goes 5,
      // 2.5, 1.25, 0.625 and then 0.
      c = std::fabs(c - t) > 1.0f ? (1.0f - k) * t + k * c : t;
      moved = true;
    }
    if (moved) board_move_marker(b, p), any = true;
  }
  if (any) refresh_marking_line(b);
  // The lines end at the moving markers, and their drawing order depends on the distances, so both
  // are worked out again.
  if (any && b.mode == 5) draw_relation_lines(b);
  update_board_highlight(b);
  for (int k = 0; k < kBoardMarkers; ++k)
    if (b.relation_levels[k] == kPulsingLevel && b.relation_lines[k][1]) colour_sprite(b.relation_lines[k][1], marking_line_colour());
}

// Skips the slide: every marker goes to its target place now, with its label and glyphs, and the
// marking line follows.
void board_snap_markers(FormationBoard& b) {
  for (int p = 0; p < kBoardMarkers; ++p) {
    b.current[p][0] = b.target_place[p][0], b.current[p][1] = b.target_place[p][1];
    board_move_marker(b, p);
  }
  refresh_marking_line(b);
  update_board_highlight(b);
}

namespace {

constexpr float kBannerSlideSpeed = 40.0f;

// place_node takes a whole rectangle, so the present size is read first and passed back unchanged.
void move_banner_node(TeamBanner* b) {
  if (!b->root) return;
  float r[4];
  get_node_rect(b->root, r);
  place_node(b->root, {static_cast<float>(b->x), static_cast<float>(b->y), r[2], r[3]});
}

// The flag shifts the banner left by kBannerShift. The result is cut to a whole number, so the
// slide can compare places exactly.
std::int16_t banner_x(float x, int flag) { return static_cast<std::int16_t>(flag ? x - kBannerShift : x); }

}  // namespace

// Sets the current place and the target together, so a slide still under way ends here.
void board_banner_place(TeamBanner* b, float x, float y, int flag) {
  if (!b) return;
  b->x = b->target_x = banner_x(x, flag);
  b->y = b->target_y = static_cast<std::int16_t>(y);
  move_banner_node(b);
}

// Changes the target only; the banner moves through the following calls of board_banner_slide.
void board_banner_set_x(TeamBanner* b, float x, float y, int flag) {
  if (!b) return;
  b->target_x = banner_x(x, flag);
  b->target_y = static_cast<std::int16_t>(y);
}

// Moves the banner one step and returns 1 while there is still way to go. The call that reaches
// the target returns 0, although it moved the banner too.
int board_banner_slide(TeamBanner* b) {
  if (!b) return 0;
  if (b->x == b->target_x && b->y == b->target_y) return 0;
  b->x = static_cast<std::int16_t>(approach_value(b->x, b->target_x, kBannerSlideSpeed));
  b->y = static_cast<std::int16_t>(approach_value(b->y, b->target_y, kBannerSlideSpeed));
  move_banner_node(b);
  return b->x != b->target_x || b->y != b->target_y ? 1 : 0;
}

// Frees what the banner holds and resets its fields. The structure itself stays with the caller
// and can be filled again.
void board_banner_free(TeamBanner* b) {
  if (!b) return;
  free_node(b->root);
  if (b->emblems) free_emblem_list(b->emblems);
  *b = TeamBanner{};
}
