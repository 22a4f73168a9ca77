// The team settings screen's data. The background is a soft diagonal
// weave in greys (the screen tints it darker at the top); the cell sheet is
// white (the screen colours its frames and marks by vertex colour) with
// clear-edged arrows, bars and the list's coloured status icons; the
// icon sheet holds one bar per position code, shaded by the line it
// plays in.
#include "writers/demo_team_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frontend/team_settings/widgets.h"
#include "platform/math_constants.h"
#include "writers/packed_block_writer.h"
#include "writers/text_bank_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

namespace {

// Builds the team settings screen's demo texts and pictures entirely in code and hands them to the
// text bank and texture pack writers. The sheet is one RGBA byte buffer that starts as opaque
// white; the draw helpers then write their cells into it in place, addressing a texel as (y *
// sheet_w + x) * 4, so the buffer must be sheet_w texels wide and contain the cell. Clear texels
// are made by writing alpha 0. The texts are gathered in tables sorted by entry id, and the card
// captions are merged in before the tables are copied into the final list.
TextTableSpec table_of(std::uint16_t id, std::initializer_list<TextEntrySpec> entries) {
  TextTableSpec t;
  t.id = id;
  t.entries = entries;
  std::sort(t.entries.begin(), t.entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return t;
}

// Wraps one finished pixel buffer as a palette-less image for the texture pack. The buffer must
// hold w * h * 4 bytes in row order; the size is not checked here, so callers pass the same w and
// h to this function and to the one that made the pixels.
PackImageSpec rgba_image(const char* name, std::uint32_t number, int w, int h, std::vector<std::uint8_t> pixels) {
  PackImageSpec p;
  p.name = name;
  p.image.type = 4;
  p.image.width = w;
  p.image.height = h;
  p.image.number = number;
  p.image.with_palette = false;
  // The buffer arrives by value and is moved on, so the pixels are not copied again. One push
  // means the image has a single level, the full-size one.
  p.image.levels.push_back(std::move(pixels));
  return p;
}

std::vector<std::uint8_t> background_pixels(int w, int h) {
  // The width is widened to size_t before the multiplication, so the byte count is not computed in
  // int. The same cast stands in the texel offsets further down.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Adds the band number along one diagonal to the band number along the other and takes the
      // parity. The 4096 keeps x - y from going negative, where integer division rounds toward
      // zero and would make the band at the diagonal twice as wide; being 512 bands it leaves the
      // parity alone. Texel (0, 0) gives 0 + 512, even, so 222; texel (4, 4) gives 1 + 512, odd,
      // so 236. The pattern repeats after 8 texels both ways.
      const int weave = ((x + y) / 8 + (x - y + 4096) / 8) % 2;
      const auto v = static_cast<std::uint8_t>(weave ? 236 : 222);
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      // Blue is lifted by 6 for a slightly cold grey. The lighter shade reaches 242, so the byte
      // does not wrap.
      p[0] = v, p[1] = v, p[2] = static_cast<std::uint8_t>(v + 6), p[3] = 255;
    }
  return px;
}

std::vector<std::uint8_t> icon_pixels(int w, int h) {
  // Filled with 255 up front because the loop below writes only red, green and blue; the alpha
  // bytes keep this value and the bars stay opaque.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y) {
    // Rows of 16: keeper, defence, midfield, attack shades.
    static constexpr std::uint8_t kShades[4][3] = {{202, 191, 170}, {170, 195, 196}, {170, 198, 173}, {207, 173, 170}};
    // The row number wraps after four, so a picture higher than 64 texels repeats the shades: y =
    // 70 lies in row 4 and takes the keeper's shade again.
    const auto* s = kShades[(y / 16) % 4];
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = s[0], p[1] = s[1], p[2] = s[2];
    }
  }
  return px;
}

// The pitch seen from above with the own goal on the left: stripes across
// its length, touch and goal lines, the halfway line, the centre circle and
// both penalty areas, all in white.
void draw_pitch(std::vector<std::uint8_t>& px, int sheet_w) {
  // The cell's place and size on the sheet. The drawing below works in coordinates relative to
  // this corner, and only put adds x0 and y0.
  const int x0 = kPitchCell[0], y0 = kPitchCell[1], w = kPitchCell[2], h = kPitchCell[3];
  // Sets one opaque texel of the pitch and drops those outside the cell, so a line or circle that
  // runs over the edge cannot paint into a neighbouring cell of the sheet.
  auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::uint8_t* p = &px[(static_cast<std::size_t>(y0 + y) * sheet_w + (x0 + x)) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Splits the width into twelve bands numbered 0 to 11 and makes the even ones light.
      // Multiplying before dividing spreads the remainder when the width is not a multiple of
      // twelve: at a width of 100, x = 8 is still band 0 and x = 9 is band 1.
      const bool light = (x * 12 / w) % 2 == 0;
      put(x, y, light ? 46 : 38, light ? 140 : 122, light ? 52 : 44);
    }
  auto white = [&](int x, int y) { put(x, y, 236, 240, 236); };
  const int m = 4;  // the lines stand this far inside the picture
  // Lines go on after the grass because put simply overwrites. The far lines use h - 1 - m and w -
  // 1 - m, so the margin is the same number of texels on both sides.
  for (int x = m; x < w - m; ++x) white(x, m), white(x, h - 1 - m);
  for (int y = m; y < h - m; ++y) white(m, y), white(w - 1 - m, y), white(w / 2, y);
  const int cx = w / 2, cy = h / 2, radius = h / 6;
  // Walks the circle in half-degree steps: a = 180 is a quarter turn and a = 719 stops just short
  // of the start. The steps are fine enough to leave no gaps while the radius stays below about
  // 114 texels. The casts cut toward zero on both sides of the centre, which keeps the circle
  // symmetric.
  for (int a = 0; a < 720; ++a) {
    const double t = a * kPiDouble / 360.0;
    white(cx + static_cast<int>(radius * std::cos(t)), cy + static_cast<int>(radius * std::sin(t)));
  }
  // Penalty area size in whole percents of the picture: 16 of the width and 58 of the height,
  // rounded down.
  const int box_w = w * 16 / 100, box_h = h * 58 / 100;
  for (int side = 0; side < 2; ++side) {
    // The line of the area that faces the middle of the pitch. The right side mirrors the left
    // one, counted from its own goal line.
    const int edge = side == 0 ? m + box_w : w - 1 - m - box_w;
    for (int y = cy - box_h / 2; y <= cy + box_h / 2; ++y) white(edge, y);
    // The two lines running from the goal line to the edge. The end is included so that they meet
    // the edge line at its corners.
    for (int x = 0; x <= box_w; ++x) {
      const int px_x = side == 0 ? m + x : w - 1 - m - x;
      white(px_x, cy - box_h / 2), white(px_x, cy + box_h / 2);
    }
  }
}

// The two frame pictures the panels are tiled from, 24 texels square (three
// 8-texel cells a side): a dark border 3 texels wide with a light inner edge;
// the plain frame has a dark grey middle, the shaded one is clear there (its
// body is drawn apart).
void draw_frame_cells(std::vector<std::uint8_t>& px, int sheet_w, int x0, int y0, bool filled) {
  constexpr int kSize = 24, kDark = 3;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Distance to the nearest side of the picture, 0 on the outermost texels. Values 0 to 2 are
      // the dark border, 3 is the light line and 4 upward is the middle, which leaves a 16 x 16
      // area from texel 4 to texel 19. Texel (5, 10) gives 5 and belongs to the middle.
      const int edge = std::min(std::min(x, y), std::min(kSize - 1 - x, kSize - 1 - y));
      std::uint8_t* p = &px[(static_cast<std::size_t>(y0 + y) * sheet_w + (x0 + x)) * 4];
      if (edge < kDark) p[0] = 40, p[1] = 40, p[2] = 44, p[3] = 255;
      else if (edge == kDark) p[0] = 220, p[1] = 220, p[2] = 220, p[3] = 255;
      else if (filled) p[0] = 70, p[1] = 74, p[2] = 80, p[3] = 255;
      else p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 0;
    }
}

// A white arrow on a clear cell, pointing at `degrees` (0 right, 90 down,
// as on the screen), filling most of the cell: the screen tints it by
// vertex colour.
void draw_arrow_cell(std::vector<std::uint8_t>& px, int sheet_w, int x0, int y0, int w, int h, double degrees) {
  // The unit vector the arrow points along. Because y grows downward on the sheet, a growing angle
  // turns clockwise: 90 gives (0, 1), which is down.
  const double t = degrees * kPiDouble / 180.0, dx = std::cos(t), dy = std::sin(t);
  // The arrow's half length comes from the shorter side, so an oblong cell gets the same arrow as
  // a square one, only centred. A 15 x 15 cell gives 7.0; a 10 or 11 x 10 cell gives 4.5.
  const double half = std::min(w, h) / 2.0 - 0.5, cx = x0 + w / 2.0, cy = y0 + h / 2.0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      // Texels are sampled at their centres, hence the 0.5. The offset from the cell's centre is
      // then split into a part along the arrow and a distance from its axis, so one pair of tests
      // serves all angles.
      const double rx = x + 0.5 - cx, ry = y + 0.5 - cy;
      const double along = rx * dx + ry * dy, across = std::fabs(-rx * dy + ry * dx);
      // The shaft runs from the tail to just past the centre. In a 15 x 15 cell its half width is
      // 1.54, so an arrow pointing right has a shaft three texels thick.
      const bool shaft = along >= -half && along <= 0.1 * half && across <= 0.22 * half;
      // The head starts where the shaft ends and narrows to a point at the tip. For an arrow
      // pointing right in a 15 x 15 cell, one texel past the centre allows 6.6 to either side,
      // thus 13 texels, and the last column allows 0, a single texel.
      const bool head = along > 0.1 * half && along <= half && across <= (half - along) * 1.1;
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * sheet_w + x) * 4];
      // The whole cell is rewritten, clear texels included, so whatever was there before is gone.
      // Clear texels keep white as their colour; only alpha tells arrow from ground.
      p[0] = p[1] = p[2] = 255;
      p[3] = shaft || head ? 255 : 0;
    }
}

// The run-direction glyphs: the direction selector's 15 x 15 cells (cell 0
// the centre's ring, cells 1..8 pointing left, up-left, up, ... clockwise)
// and the board's small arrows of picture slots 0..7 (the same order).
void draw_direction_glyphs(std::vector<std::uint8_t>& px, int sheet_w) {
  // Left edges of the selector cells in the order of the directions, not in the order they lie on
  // the sheet. Both tables are read with the same index i, so they must keep the same direction
  // order.
  static constexpr int kSelectorU[8] = {471, 455, 375, 391, 407, 423, 439, 487};
  static constexpr int kBoardCells[8][2] = {{447, 10}, {435, 11}, {375, 10}, {387, 11},
                                            {399, 10}, {411, 11}, {423, 10}, {459, 11}};
  for (int i = 0; i < 8; ++i) {
    // Index 0 is left at 180 degrees and each step turns 45 degrees clockwise: i = 2 gives 270,
    // up, and i = 5 gives 405, which is the same as 45, down-right. Angles past 360 need no
    // wrapping because only their sine and cosine are used.
    const double degrees = 180.0 + 45.0 * i;
    draw_arrow_cell(px, sheet_w, kSelectorU[i], 240, 15, 15, degrees);
    // The board cells are 10 high and 10 wide for the straight directions, 11 wide for the
    // diagonal ones. The arrow is sized by the shorter side, so both kinds come out equally large.
    draw_arrow_cell(px, sheet_w, kBoardCells[i][0], 212, kBoardCells[i][1], 10, degrees);
  }
  // The centre cell (20 x 14): a ring, the "done" mark.
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 20; ++x) {
      // Distance from the middle of the cell, which lies at (10, 7). Texels from 3.5 to 6.0 away
      // form the ring, which therefore fits inside the 14 rows with a row to spare above and
      // below.
      const double r = std::hypot(x + 0.5 - 10.0, y + 0.5 - 7.0);
      std::uint8_t* p = &px[(static_cast<std::size_t>(225 + y) * sheet_w + (491 + x)) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = r >= 3.5 && r <= 6.0 ? 255 : 0;
    }
}

// The list's status icons, 15 x 15 in their own colours on a clear cell:
// the condition arrows 0..4 (up for the best, down for the worst; side 1's
// middle three point the other way), the same with a red corner for an
// injured player (5..9), the red and orange crosses of the injuries (10,
// 11), a grey bar (12), a grey barred ring (13, not available), and the
// yellow and red cards (14, 15).
void draw_status_icons(std::vector<std::uint8_t>& px, int sheet_w) {
  // Paints the texels for which inside(x, y) holds, with coordinates relative to the icon, and
  // leaves the others untouched. Several calls can thus be layered on one icon, the later one on
  // top. The colour is taken as a reference to an array of three, so an array of another length
  // does not compile.
  auto fill = [&](int x0, int y0, auto inside, const std::uint8_t (&c)[3]) {
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(y0 + y) * sheet_w + (x0 + x)) * 4];
        if (inside(x, y)) p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
      }
  };
  // Makes a 15 x 15 cell transparent by its alpha alone. It has to run before fill, since the
  // sheet starts opaque white and fill never clears a texel.
  auto clear = [&](int x0, int y0) {
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) px[(static_cast<std::size_t>(y0 + y) * sheet_w + (x0 + x)) * 4 + 3] = 0;
  };
  static constexpr std::uint8_t kCondition[5][3] = {
      {240, 80, 40}, {240, 170, 40}, {240, 230, 60}, {90, 180, 240}, {120, 90, 230}};
  // Left edges by side and condition. Both sides share columns 104 and 168, because straight up
  // and straight down look the same when mirrored; only the middle three have cells of their own
  // for side 1.
  static constexpr int kColumns[2][5] = {{104, 120, 136, 152, 168}, {104, 184, 200, 216, 168}};
  static constexpr std::uint8_t kRed[3] = {230, 30, 30}, kOrange[3] = {240, 140, 30}, kGrey[3] = {150, 150, 150},
                                kYellow[3] = {250, 220, 20};
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 5; ++k)
      for (int injured = 0; injured < 2; ++injured) {
        // The injured variants use the same columns as the healthy ones, 16 rows higher on the
        // sheet.
        const int x0 = kColumns[side][k], y0 = injured ? 207 : 223;
        // A scratch picture just large enough for one arrow. draw_arrow_cell paints in white, so
        // its result is used here only as a mask for the coloured fill.
        std::vector<std::uint8_t> arrow(static_cast<std::size_t>(15) * 15 * 4);
        // From up at k = 0, side 0 turns clockwise and side 1 counter-clockwise. At k = 1 that is
        // -45, up-right, against -135, up-left; at k = 4 it is 90 against -270, both down. The
        // shared columns are therefore drawn twice with the same picture.
        const double degrees = side == 0 ? -90.0 + 45.0 * k : -90.0 - 45.0 * k;
        draw_arrow_cell(arrow, 15, 0, 0, 15, 15, degrees);
        clear(x0, y0);
        // Byte 3 of a scratch texel is its alpha, which is nonzero exactly where the arrow is.
        fill(x0, y0, [&](int x, int y) { return arrow[(static_cast<std::size_t>(y) * 15 + x) * 4 + 3] != 0; },
             kCondition[k]);
        // A 5 x 5 block in the top right corner. It comes after the arrow so that it covers an
        // up-right arrow's tip.
        if (injured) fill(x0, y0, [](int x, int y) { return x >= 10 && y < 5; }, kRed);
      }
  // Columns in the order of icons 10 to 15, which is not their order from left to right. The index
  // used in the fills below is the icon number minus 10.
  static constexpr int kOthers[6] = {136, 120, 104, 152, 168, 184};
  for (int x0 : kOthers) clear(x0, 239);
  // Two bars, 5 texels thick and 13 long, crossing in the middle of the cell and leaving one clear
  // texel around them.
  auto cross = [](int x, int y) { return (x >= 5 && x <= 9 && y >= 1 && y <= 13) || (y >= 5 && y <= 9 && x >= 1 && x <= 13); };
  fill(kOthers[0], 239, cross, kRed);
  fill(kOthers[1], 239, cross, kOrange);
  fill(kOthers[2], 239, [](int, int y) { return y >= 6 && y <= 8; }, kGrey);
  fill(kOthers[3], 239,
       [](int x, int y) {
         // Measured from the middle texel (7, 7). The ring covers distances 4.5 to 7, and the bar
         // through it is the three-texel band along the diagonal from top left to bottom right,
         // cut off at the ring's outer edge.
         const double r = std::hypot(x - 7.0, y - 7.0);
         return (r >= 4.5 && r <= 7.0) || (std::abs(x - y) <= 1 && r < 7.0);
       },
       kGrey);
  fill(kOthers[4], 239, [](int x, int y) { return x >= 3 && x <= 11 && y >= 1 && y <= 13; }, kYellow);
  fill(kOthers[5], 239, [](int x, int y) { return x >= 3 && x <= 11 && y >= 1 && y <= 13; }, kRed);
}

// The mentality bars beside the board's markers: 16 x 10 cells at
// (470, 86 - 11 x mentality), one, two or three white steps for the
// defensive, balanced and attacking mentalities.
void draw_mentality_cells(std::vector<std::uint8_t>& px, int sheet_w) {
  // The cells are stacked upward: mentality 0 starts at row 86, 1 at 75 and 2 at 64. They are 10
  // rows high and 11 apart, so one row between them stays as it was.
  for (int m = 0; m < 3; ++m)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 16; ++x) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(86 - 11 * m + y) * sheet_w + (470 + x)) * 4];
        const int step = x / 5;  // three steps of 5 texels, the last 6
        // The first row of a step; a step fills from there to the bottom of the cell. The tops 8,
        // 5 and 2 give heights of 2, 5 and 8 rows. The min is needed because x = 15 gives step 3.
        const int top = 8 - 3 * std::min(step, 2);
        p[0] = p[1] = p[2] = 255;
        // A step shows only up to the cell's own mentality: with m = 1 the first two are white and
        // the third stays clear.
        p[3] = std::min(step, 2) <= m && y >= top && x % 5 != 4 ? 255 : 0;
      }
}

// The radar chart's ground: the left half of a hexagon whose corners lie on
// the six axes (43 up and down, 38 across, 21 up or down at the sides), in
// a dark blue with rings at a quarter, half, three quarters and the rim and
// the spokes to the three left corners; clear outside. The half cell is
// stretched over 38 x 85 units of the card.
void draw_radar_half(std::vector<std::uint8_t>& px, int sheet_w) {
  const int u0 = kRadarHalfCell[0], v0 = kRadarHalfCell[1], w = kRadarHalfCell[2], h = kRadarHalfCell[3];
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      // Maps the texel's centre to chart units with the chart's centre at (0, 0). x runs from -38
      // to 0, as this is the left half, and y from -42.5 to 42.5, so the hexagon's points at 43
      // fall just outside the picture. The scale follows w and h, so the cell may change size
      // without touching the shape.
      const double x = -38.0 + (u + 0.5) * 38.0 / w, y = -42.5 + (v + 0.5) * 85.0 / h;
      // 1 on the hexagon's rim, growing outward.
      const double s = std::max(std::fabs(x) / 38.0, (22.0 * std::fabs(x) + 38.0 * std::fabs(y)) / (38.0 * 43.0));
      std::uint8_t* p = &px[(static_cast<std::size_t>(v0 + v) * sheet_w + (u0 + u)) * 4];
      // s is the larger of two edge measures: the upright side at |x| = 38 and the slanted side
      // from (0, 43) to (38, 21). At that last corner the second one gives 22 * 38 + 38 * 21 =
      // 1634, which is 38 * 43, so s is exactly 1 on both sides there. Larger values lie outside
      // and are made clear.
      if (s > 1.0) {
        p[0] = p[1] = p[2] = 255, p[3] = 0;
        continue;
      }
      // Scaled so that the rings fall on whole numbers: the point (0, 21.5) has s = 0.5 and lies
      // on ring 2.
      const double ring = s * 4.0;
      // A texel belongs to a ring when it is within 0.09 of a whole number. Rounding to 0 is
      // excluded, or the centre would get a dot. The rim is drawn only on its inner side, since
      // larger values were already cleared.
      const bool on_ring = std::fabs(ring - std::round(ring)) < 0.09 && std::round(ring) >= 1.0;
      const double slope = 21.0 / 38.0;
      // The first test is the upright spoke, which serves both up and down. The second compares
      // |y| with the line to the corner at (38, 21), so one expression covers the upper and the
      // lower left spoke.
      const bool on_spoke = std::fabs(x) < 0.9 || std::fabs(std::fabs(y) - slope * std::fabs(x)) < 0.9;
      const bool line = on_ring || on_spoke;
      p[0] = line ? 96 : 24, p[1] = line ? 120 : 36, p[2] = line ? 150 : 58, p[3] = 255;
    }
}

// The six axis icons, 28 x 14 each: a light box with k + 1 dots.
void draw_radar_axis_icons(std::vector<std::uint8_t>& px, int sheet_w) {
  const int u0 = kRadarAxisCell[0], v0 = kRadarAxisCell[1], w = kRadarAxisCell[2], h = kRadarAxisCell[3];
  for (int k = 0; k < 6; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The icons are stacked downward without a gap, icon k starting h * k rows below the
        // first.
        std::uint8_t* p = &px[(static_cast<std::size_t>(v0 + h * k + y) * sheet_w + (u0 + x)) * 4];
        const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        // Dots are two texels wide and start every four texels from x = 3. Icon 2 thus has dots at
        // columns 3, 7 and 11, and icon 5 ends with the one at column 23.
        const int dot = (x - 3) / 4;
        // The x >= 3 test is needed because division and remainder round toward zero: columns 0 to
        // 2 would otherwise count as part of dot 0.
        const bool in_dot = x >= 3 && dot <= k && (x - 3) % 4 < 2 && y >= 6 && y <= 7;
        p[0] = p[1] = p[2] = in_dot ? 40 : 230;
        // The outermost texels are cleared, so the light box is one texel smaller than its cell on
        // each side and neighbouring icons in the stack do not touch.
        p[3] = border ? 0 : 255;
      }
}

// The controller button glyphs the strategy buttons are shown with: a white
// rounded key on a clear cell with one to four clear pips across its middle
// (the variant: which of the four strategy buttons), in two sets of the
// large and the small style; the three shoulder keys of set 1 are clear
// tabs with a white bar instead of pips.
void draw_button_glyph(std::vector<std::uint8_t>& px, int sheet_w, const int (&cell)[4], int pips, bool shoulder) {
  const int x0 = cell[0], y0 = cell[1], w = cell[2], h = cell[3];
  // The corner radius, a third of the shorter side. It is 0 for cells under three texels, which
  // then have square corners.
  const int r = std::min(w, h) / 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // How far the texel lies beyond the centres of the rounded corners, 0 along the middle
      // stretch. Only in the corners are both above 0, and there the circle test below cuts. In a
      // 12 x 12 cell the radius is 4: texel (0, 0) gives 16 + 16 and is cut, texel (0, 4) gives 16
      // + 0 and stays.
      const int dx = std::max({r - x, x - (w - 1 - r), 0}), dy = std::max({r - y, y - (h - 1 - r), 0});
      const bool key = dx * dx + dy * dy <= r * r;
      bool hole = false;
      if (shoulder) {
        // Hollows out the key but for a frame two texels thick and a bar two rows high across the
        // middle.
        hole = y > 1 && y < h - 2 && x > 1 && x < w - 2 && !(y >= h / 2 - 1 && y <= h / 2);
      } else if (h > 2 && w > 2) {
        // Divides the width inside the border into 2 * pips + 1 slots. With two pips and a width
        // of 12 there are five slots of two texels, and the pips are columns 3 to 4 and 7 to 8.
        // The guard on w keeps the divisor from being 0.
        const int slot = (x - 1) * (2 * pips + 1) / (w - 2);  // even slots are key, odd ones pips
        // Holes lie in the middle third of the rows. The last test rejects the right border
        // column, which comes out as slot 2 * pips + 1, an odd number that would otherwise be cut
        // as one more pip: column 11 of a 12-wide cell with two pips is slot 5.
        hole = y >= h / 3 && y < h - h / 3 && slot % 2 == 1 && slot < 2 * pips + 1;
      }
      std::uint8_t* p = &px[(static_cast<std::size_t>(y0 + y) * sheet_w + (x0 + x)) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = key && !hole ? 255 : 0;
    }
}

// Fills the glyph cells: two sets of two styles with four variants each, then three shoulder keys
// in each of the two styles. The variant index plus one is the number of pips.
void draw_button_glyphs(std::vector<std::uint8_t>& px, int sheet_w) {
  for (int set = 0; set < 2; ++set)
    for (int style = 0; style < 2; ++style)
      for (int variant = 0; variant < 4; ++variant)
        draw_button_glyph(px, sheet_w, kButtonGlyphCells[set][style][variant], variant + 1, false);
  // The shoulder keys pass 0 pips, as draw_button_glyph does not read the count when shoulder is
  // true.
  for (int style = 0; style < 2; ++style)
    for (int k = 0; k < 3; ++k) draw_button_glyph(px, sheet_w, kShoulderGlyphCells[style][k], 0, true);
}

// The command icons, white on a clear cell: a bar (never offered), an
// arrow pointing in (take over), two arrows opposed (swap), a cross (clear).
// A shirt: the body from the shoulders down, two sleeves and a collar cut
// out of the top.
void draw_number_icon(std::vector<std::uint8_t>& px, int sheet_w) {
  const int u = kNumberIconCell[0], v = kNumberIconCell[1], w = kNumberIconCell[2], h = kNumberIconCell[3];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The body leaves three columns free on either side for the sleeves. Row 0 stays clear,
      // because body and sleeves both begin at row 1.
      const bool body = x >= 3 && x < w - 3 && y >= 1;
      // The sleeves cover rows 1 to 5, with the shoulder slanting one row per column: the
      // outermost column starts at row 3, the one next to the body at row 1. The right sleeve
      // mirrors the left.
      const bool sleeve = y >= 1 && y < 6 && (x < 3 || x >= w - 3) && y >= 1 + (x < 3 ? 2 - x : x - (w - 3));
      // A notch in the top rows, subtracted from the shirt in the last step. It leaves two body
      // columns standing on each side as shoulders.
      const bool collar = y < 3 && x >= 5 && x < w - 5;
      std::uint8_t* p = &px[(static_cast<std::size_t>(v + y) * sheet_w + (u + x)) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = (body || sleeve) && !collar ? 255 : 0;
    }
}

// Draws the five command icons. Each is first built in a scratch cell of which only the alpha
// bytes matter, then copied to its place on the sheet in white. Icons 0 and 1 are the same bar, 2
// is one arrow, 3 two opposed arrows and 4 the cross.
void draw_command_icons(std::vector<std::uint8_t>& px, int sheet_w) {
  const int w = kCommandIconSize[0], h = kCommandIconSize[1];
  for (int k = 0; k < 5; ++k) {
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(w) * h * 4, 0);
    // Marks one texel of the scratch cell and ignores positions outside it, so the strokes below
    // need no clipping of their own.
    auto set = [&](int x, int y) {
      if (x >= 0 && y >= 0 && x < w && y < h) cell[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = 255;
    };
    if (k < 2) {
      for (int y = 6; y <= 8; ++y)
        for (int x = 4; x < w - 4; ++x) set(x, y);
    } else if (k == 2 || k == 3) {
      std::vector<std::uint8_t> arrow(static_cast<std::size_t>(w) * h * 4);
      // Points left. Icon 2 gets the cell's height less two rows at the top and bottom; icon 3
      // uses only the upper half plus one row. Rows that are not drawn stay clear, because the
      // scratch buffer starts at zero. The row length passed is w, that of the scratch buffer and
      // not of the sheet.
      draw_arrow_cell(arrow, w, 0, k == 3 ? 0 : 2, w, k == 3 ? h / 2 + 1 : h - 4, 180.0);
      // The lower arrow points right. Its area begins on the last row of the upper one and
      // rewrites that row completely, so swapping the two calls would change the picture.
      if (k == 3) draw_arrow_cell(arrow, w, 0, h / 2, w, h - h / 2, 0.0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (arrow[(static_cast<std::size_t>(y) * w + x) * 4 + 3]) set(x, y);
    } else {
      for (int i = 0; i < h; ++i) {
        // Runs from column 4 toward the right margin as i goes down the rows; the second stroke is
        // its mirror image. In a 20 x 14 cell, row 0 sets columns 4 and 5 with 15 and 14, and row
        // 7 sets 10 and 11 with 9 and 8, where the strokes cross.
        const int x = 4 + i * (w - 8) / h;
        for (int d = 0; d < 2; ++d) set(x + d, i), set(w - 1 - x - d, i);
      }
    }
    // The full cell is written, including its clear texels, because the sheet is opaque white
    // until then.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(kCommandIconCells[k][1] + y) * sheet_w + (kCommandIconCells[k][0] + x)) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = cell[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
      }
  }
}

}  // namespace

// Draws the complete sheet and returns its pixels. The buffer starts with all bytes at 255, so
// regions that no helper touches remain solid white, and a helper that needs a clear ground has to
// write it. The helpers take their positions on their own and write in place; where two cells
// overlapped, the later call would win.
std::vector<std::uint8_t> demo_team_settings_sheet() {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kTeamSettingsSheetWidth) * kTeamSettingsSheetHeight * 4, 255);
  draw_pitch(px, kTeamSettingsSheetWidth);
  draw_frame_cells(px, kTeamSettingsSheetWidth, kFrameCell[0], kFrameCell[1], true);
  draw_frame_cells(px, kTeamSettingsSheetWidth, kShadedFrameCell[0], kShadedFrameCell[1], false);
  draw_direction_glyphs(px, kTeamSettingsSheetWidth);
  draw_status_icons(px, kTeamSettingsSheetWidth);
  draw_mentality_cells(px, kTeamSettingsSheetWidth);
  draw_radar_half(px, kTeamSettingsSheetWidth);
  draw_radar_axis_icons(px, kTeamSettingsSheetWidth);
  draw_button_glyphs(px, kTeamSettingsSheetWidth);
  draw_command_icons(px, kTeamSettingsSheetWidth);
  draw_number_icon(px, kTeamSettingsSheetWidth);
  return px;
}

namespace {

// The player card's captions by item code (the order of the card's
// caption ids): the header's height, age and foot; the position and the
// ability values; the foot and level grades; the special abilities; two
// spare captions; the extra grades of the few players who have them.
constexpr const char* kCardCaptionTexts[kCardCaptions] = {
    "Height",        "Age",           "Foot",          "Position",      "Top Speed",     "Strength",
    "Defending",     "Stamina",       "Passing",       "Dribbling",     "Ball Control",  "Jumping",
    "Shooting",      "Crossing",      "Shot Power",    "Heading",       "Accuracy",      "Volleys",
    "Acceleration",  "Tackling",      "Agility",       "Marking",       "Finishing",     "Balance",
    "Positioning",   "Free Kicks",    "Long Passes",   "Aggression",    "Teamwork",      "Goalkeeping",
    "Weak Foot",     "Weak Foot Use", "Injuries",     "Consistency",   "Condition",     "Long Throw",
    "Dribbler",      "Playmaker",     "Poacher",       "Target Man",    "Sweeper",       "Ball Winner",
    "Speedster",     "Long Shots",    "Early Cross",   "Man Marker",    "Penalties",     "Leader",
    "Set Pieces",    "One-Touch",     "Outside Curl",  "Through Balls", "Tracking Back", "Side Step",
    "Header",        "Late Runs",     "Saves Pens",    "Super Sub",     "Fair Play",     "Loyalty",
    "Vision",        "Composure",     "Flair",         "Work Rate",     "Reactions",     "Anticipation",
    "Focus",         "Decisions",     "Resolve",       "Bravery",       "Movement"};

// The caption texts in the tables their ids name (the header's three go
// into the notices).
void put_card_caption_texts(TextTableSpec& notices, std::vector<TextTableSpec>& tables) {
  for (int i = 0; i < kCardCaptions; ++i) {
    // The id packs the table number in its upper 16 bits and the entry number in the lower 16:
    // 0x00410007 would be entry 7 of table 65. The cast to 16 bits drops the table part from the
    // entry.
    const std::uint32_t id = settings_text_c_id(i);
    const auto table = static_cast<std::uint16_t>(id >> 16), entry = static_cast<std::uint16_t>(id);
    // Found anew for each caption, since adding a table below may move the others in memory and
    // leave an older pointer dangling.
    TextTableSpec* t = &notices;
    if (table != notices.id) {
      auto it = std::find_if(tables.begin(), tables.end(), [&](const TextTableSpec& s) { return s.id == table; });
      // The first caption of a table creates it. The iterator is set again after push_back, which
      // may invalidate it. The search covers only the notices and the tables in this vector.
      if (it == tables.end()) tables.push_back(TextTableSpec{table, {}}), it = tables.end() - 1;
      t = &*it;
    }
    t->entries.push_back({entry, 0, kCardCaptionTexts[i]});
  }
  // Sorting waits until the captions are placed, because they arrive in item order and not by
  // entry id.
  for (TextTableSpec& t : tables)
    std::sort(t.entries.begin(), t.entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  // The notices came in already sorted, but captions may have been appended at the end, so they
  // need sorting once more.
  std::sort(notices.entries.begin(), notices.entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

}  // namespace

// Builds the screen's text bank. The texts are fixed, so the context is not used. The main tables
// are written out here, while the card captions come from kCardCaptionTexts and go partly into the
// notices and partly into tables of their own.
std::vector<std::uint8_t> demo_team_settings_text_bank(const DemoContext&) {
  TextTableSpec menu = table_of(60, {{0, 0, "HOME TEAM"},
                                     {1, 0, "AWAY TEAM"},
                                     {2, 0, "Done"},
                                     {3, 0, "Line-up"},
                                     {4, 0, "Formation"},
                                     {5, 0, "Positions"},
                                     {6, 0, "Formation Sets"},
                                     {7, 0, "Instructions"},
                                     {8, 0, "Set-Piece Takers"},
                                     {9, 0, "Tactics"},
                                     {10, 0, "Memory"},
                                     {11, 0, "Guided Help"},
                                     {13, 0, "Squad B Line-up"},
                                     {14, 0, "Pick a Formation"},
                                     {15, 0, "Pick for This Set"},
                                     {16, 0, "Move a Player"},
                                     {17, 0, "Change a Position"},
                                     {18, 0, "Computer Line-up"},
                                     {35, 0, "Opponent Line-up"},
                                     {0x13, 0, "Strategy Level"},
                                     {0x14, 0, "Strategy Mode"},
                                     {0x15, 0, "Tactic Letters"},
                                     {0x16, 0, "Strategy List"},
                                     {0x17, 0, "Buttons: Press"},
                                     {0x18, 0, "Buttons: Hold"},
                                     {0x19, 0, "Edit Set 2"},
                                     {0x1a, 0, "Edit Set 3"},
                                     {0x1b, 0, "Copy to Set 2"},
                                     {0x1c, 0, "Copy to Set 3"},
                                     {0x1d, 0, "Takers"},
                                     {0x1f, 0, "Runs"},
                                     {0x20, 0, "Mentality"},
                                     {0x21, 0, "Marking"},
                                     {0x24, 0, "Not Available"},
                                     {0x25, 0, "Not Available"},
                                     {0x26, 0, "Take Other Side's Slots"},
                                     {0x27, 0, "Swap Slots"},
                                     {0x28, 0, "Clear All Slots"},
                                     {0x1e, 0, "Sixth Taker"},
                                     {25, 0, "FORMATION SET 2"},
                                     {26, 0, "FORMATION SET 3"},
                                     {34, 0, "Start Match"}});
  // Entries may be listed in any order, as 0x22 between 0x1c and 0x10 shows; table_of sorts them.
  TextTableSpec values = table_of(61, {{0x01, 0, "Low"},
                                       {0x02, 0, "Normal"},
                                       {0x03, 0, "High"},
                                       {0x04, 0, "Sweeper Watch"},
                                       {0x05, 0, "Zonal"},
                                       {0x17, 0, "Offside Trap"},
                                       {0x19, 0, "Build-up"},
                                       {0x1c, 0, "Pressing"},
                                       {0x22, 0, "Very Low"},
                                       {0x10, 0, "No Change"},
                                       {0x12, 0, "All Forward"},
                                       {0x13, 0, "All Back"},
                                       {0x14, 0, "Press High"},
                                       {0x15, 0, "Sit Deep"},
                                       {0x16, 0, "Defender Up"},
                                       {0x1A, 0, "Keep the Ball"},
                                       {0x1B, 0, "Long Balls"},
                                       {0x0C, 0, "Zonal Marking"},
                                       {0x0D, 0, "Loose Marking"},
                                       {0x0E, 0, "Man Marking"},
                                       {0x0F, 0, "Tight"},
                                       {0x1D, 0, "Holding"},
                                       {0x1E, 0, "Steady"},
                                       {0x1F, 0, "Forward"},
                                       {0x06, 0, "Balanced"},
                                       {0x07, 0, "Defensive"},
                                       {0x09, 0, "Attacking"},
                                       {0x0A, 0, "Wing Play"},
                                       {0x0B, 0, "Deep Block"},
                                       {0x11, 0, "Through the Middle"},
                                       {0x18, 0, "Counter-Attack"},
                                       {0x20, 0, "Team's Own"},
                                       {0x21, 0, "Back"}});
  // The position codes' short names (codes 1 and 3 share the centre back's).
  TextTableSpec codes = table_of(0x65, {{0x01, 0, "GK"},  {0x05, 0, "SW"},  {0x07, 0, "CB"},  {0x0d, 0, "LB"},
                                        {0x0f, 0, "RB"},  {0x13, 0, "DM"},  {0x15, 0, "CM"},  {0x19, 0, "LM"},
                                        {0x1b, 0, "RM"},  {0x1d, 0, "AM"},  {0x21, 0, "CF"},  {0x25, 0, "LW"},
                                        {0x27, 0, "RW"},  {0x32, 0, "SS"},  {0x36, 0, "LWB"}, {0x38, 0, "RWB"},
                                        // The player card's stronger-foot entry on its icon page.
                                        {0x3a, 0, "Right Foot"}, {0x3b, 0, "Left Foot"}, {0x3c, 0, "Both Feet"}});
  // The guided help's topic labels.
  TextTableSpec topics = table_of(62, {{0x00, 0, "The Screen"}, {0x01, 0, "Finishing"}, {0x02, 0, "The Line-up"}, {0x03, 0, "Substitutions"},
                                       {0x04, 0, "The Formation"}, {0x05, 0, "Stock Formations"}, {0x06, 0, "Moving a Player"},
                                       {0x07, 0, "A Player's Position"}, {0x08, 0, "Computer Line-up"}, {0x09, 0, "Team Tactics"},
                                       {0x0a, 0, "The Strategy Level"}, {0x0b, 0, "The Strategy Mode"}, {0x0c, 0, "The Tactic Letters"},
                                       {0x0d, 0, "The Strategy List"}, {0x0e, 0, "Formation Sets"}, {0x0f, 0, "Strategy Buttons"},
                                       {0x10, 0, "Player Instructions"}, {0x11, 0, "Run Directions"}, {0x12, 0, "Mentality"},
                                       {0x13, 0, "Marking"}, {0x14, 0, "Set-Piece Takers"}, {0x15, 0, "The Kicker Now"},
                                       {0x16, 0, "Two Kickers"}, {0x17, 0, "Team Strategies"}, {0x18, 0, "Memory Slots"},
                                       {0x19, 0, "Storing a Set-up"}, {0x1a, 0, "The Two Sides"}});
  // Unlike its neighbours this table is changed later, when the card captions are added to it.
  // Entries 0x0F and 0x27 contain a printf-style %d, which has to survive a change of wording.
  TextTableSpec notices = table_of(63, {{0x00, 0, "Current"},
                                        {0x01, 0, "Memory"},
                                        {0x02, 0, "Empty"},
                                        {0x03, 0, "Team Default"},
                                        {0x04, 0, "Commands"},
                                        {0x25, 0, "Pick, then confirm where to copy. Button 2 deletes."},
                                        {0x0D, 0, "Strategy Buttons"},
                                        {0x05, 0, "Move which player?"},
                                        {0x06, 0, "Change whose position?"},
                                        {0x07, 0, "Which defender goes up?"},
                                        {0x08, 0, "Whom does the sweeper watch?"},
                                        {0x0A, 0, "Numbers"},
                                        {0x0B, 0, "Positions"},
                                        {0x0C, 0, "Runs"},
                                        {0x0F, 0, "%d left"},
                                        {0x11, 0, "READY"},
                                        {0x12, 0, "Press back to make more changes."},
                                        {0x13, 0, "Your stored set-up for this team has been applied."},
                                        {0x14, 0, "The other side is choosing. Press START to take over."},
                                        {0x24, 0, "Move Player"},
                                        {0x09, 0, "Substitution"},
                                        {0x10, 0, "Not available"},
                                        {0x1E, 0, "Unavailable"},
                                        {0x1F, 0, "Runs"},
                                        {0x20, 0, "Mentality"},
                                        {0x19, 0, "GUIDED HELP"},
                                        {0x1A, 0, "Zone"},
                                        {0x1B, 0, "Loose"},
                                        {0x1C, 0, "Man"},
                                        {0x27, 0, "%d"},
                                        {0x0E, 0, "Opponent"},
                                        {0x15, 0, "Right"},
                                        {0x16, 0, "Left"},
                                        // The takers page's kind cells.
                                        {0x30, 0, "Corner L"},
                                        {0x31, 0, "Corner R"},
                                        {0x32, 0, "Long FK"},
                                        {0x33, 0, "Short FK"},
                                        {0x34, 0, "Penalty"}});
  // The ids have holes: 0x07 and 0x11 have no text here. An entry is identified by its number, not
  // by its place in the list.
  TextTableSpec questions = table_of(268, {{0x00, 0, "Cautious"},
                                           {0x01, 0, "Steady"},
                                           {0x02, 0, "Bold"},
                                           {0x03, 0, "Let the computer choose the line-up?"},
                                           {0x04, 0, "Choose from the whole squad? No keeps the starting eleven and rearranges them."},
                                           {0x05, 0, "The line-up cannot be used: put seven players who can play into the starting eleven."},
                                           {0x06, 0, "Choose the player each controller drives: pick a player, then the player to hand his controller to."},
                                           {0x09, 0, "Clear every memory slot?"},
                                           {0x0A, 0, "Take over the other side's memory slots?"},
                                           {0x0B, 0, "Waiting for the other side to answer."},
                                           {0x0C, 0, "The other side is asked to swap the slots."},
                                           {0x0D, 0, "The other side asks to swap the memory slots. Agree?"},
                                           {0x0E, 0, "The other side said no."},
                                           {0x0F, 0, "Stored."},
                                           {0x10, 0, "Clear this stored set-up?"},
                                           {0x08, 0, "Leave this topic?"},
                                           {0x12, 0, "Apply these changes?"},
                                           {0x13, 0, "Let the computer choose the other side's line-up?"}});
  // The guided help: four texts per topic, and its question.
  TextTableSpec help = table_of(263, {
                                      {0x0, 0, "Each side of this screen belongs to one team. Its menu lists everything you can change before and during a match."},
                                      {0x1, 0, "The cursor moves through the menu."},
                                      {0x2, 0, "Confirm (\xEE\x80\x8F) opens an item, back returns to the menu before."},
                                      {0x3, 0, "Every change is kept when you leave the screen."},
                                      {0x4, 0, "The first item of the menu, Done, ends your changes and takes them into the match."},
                                      {0x5, 0, "The cursor starts on Done."},
                                      {0x6, 0, "Move away from it and back again."},
                                      {0x7, 0, "When both sides are done, the match goes on."},
                                      {0x8, 0, "Line-up lets you swap two players: pick one, then the player to take his place."},
                                      {0x9, 0, "Open the line-up."},
                                      {0xa, 0, "The cursor runs down the list; back leaves it."},
                                      {0xb, 0, "The first eleven start the match."},
                                      {0xc, 0, "During a match a swap between a starter and a substitute is a substitution, made at the next stoppage."},
                                      {0xd, 0, "Open the line-up."},
                                      {0xe, 0, "Pick a player, move to another and back out again."},
                                      {0xf, 0, "You may make only as many substitutions as the match allows."},
                                      {0x10, 0, "Formation shows how your team stands on the pitch and lets you change it."},
                                      {0x11, 0, "Open the formation menu."},
                                      {0x12, 0, "Its items: pick a stock formation, move a player, change a position."},
                                      {0x13, 0, "The board beside the list always shows the formation."},
                                      {0x14, 0, "A stock formation places all ten outfield players in one go."},
                                      {0x15, 0, "Open the formation menu."},
                                      {0x16, 0, "Move through its items."},
                                      {0x17, 0, "The players keep their places in the line-up."},
                                      {0x18, 0, "Move a Player lets you set where one player stands within his line."},
                                      {0x19, 0, "Open the formation menu."},
                                      {0x1a, 0, "Choose the item and watch the cursor."},
                                      {0x1b, 0, "A player cannot be moved into another line unless the line has room."},
                                      {0x1c, 0, "Change a Position gives a player another position of his line: a full-back, a winger, a striker."},
                                      {0x1d, 0, "Open the formation menu."},
                                      {0x1e, 0, "Move through the positions on offer."},
                                      {0x1f, 0, "Positions that the line-up does not allow are shown grey."},
                                      {0x20, 0, "The computer can choose the line-up for you, from the starters or from the whole squad."},
                                      {0x21, 0, "Open the formation menu."},
                                      {0x22, 0, "Move to the computer's line-up."},
                                      {0x23, 0, "It picks the players who suit the formation best."},
                                      {0x24, 0, "Tactics sets how your whole team plays: its level, its mode and four tactic letters."},
                                      {0x25, 0, "Open the tactics menu."},
                                      {0x26, 0, "Its four items."},
                                      {0x27, 0, "The tactics belong to the formation set you edit."},
                                      {0x28, 0, "The strategy level says how much your team goes forward, from very low to high."},
                                      {0x29, 0, "Open the tactics menu."},
                                      {0x2a, 0, "Open the level and move through its values."},
                                      {0x2b, 0, "Confirm keeps a value, back leaves the old one."},
                                      {0x2c, 0, "The strategy mode chooses zonal defence or a sweeper who watches one defender."},
                                      {0x2d, 0, "Open the tactics menu."},
                                      {0x2e, 0, "Open the mode and move through it."},
                                      {0x2f, 0, "The sweeper mode needs a defender chosen from the starters."},
                                      {0x30, 0, "Four tactic letters, each A, B or C, fine-tune how the team plays."},
                                      {0x31, 0, "Open the tactics menu."},
                                      {0x32, 0, "Open the letters, change one and back out."},
                                      {0x33, 0, "Changed letters are only kept when you confirm them."},
                                      {0x34, 0, "The strategy list shows the level, the mode and the letters together."},
                                      {0x35, 0, "Open the tactics menu."},
                                      {0x36, 0, "Open the list, move down and change a value."},
                                      {0x37, 0, "Back asks first when something has changed."},
                                      {0x38, 0, "Besides its main formation, a team keeps two alternative sets to switch to during a match."},
                                      {0x39, 0, "Open the formation sets."},
                                      {0x3a, 0, "Its items: button modes, editing and copying the sets."},
                                      {0x3b, 0, "An alternative set starts as a copy of the main one."},
                                      {0x3c, 0, "Four strategy buttons call team strategies during a match."},
                                      {0x3d, 0, "Open the formation sets."},
                                      {0x3e, 0, "Open the buttons and move through the strategies."},
                                      {0x3f, 0, "Pick a button's strategy, then the strategy it should call instead."},
                                      {0x40, 0, "Instructions give one player his own orders."},
                                      {0x41, 0, "Open the instructions."},
                                      {0x42, 0, "Pick one of the starters."},
                                      {0x43, 0, "Each instruction is shown on the board as you move."},
                                      {0x44, 0, "A player may have up to two directions he runs into when the team attacks."},
                                      {0x45, 0, "Open the instructions."},
                                      {0x46, 0, "Choose a player and his runs."},
                                      {0x47, 0, "A third direction waits until one of the two is cleared."},
                                      {0x48, 0, "Mentality says whether a player holds back, stays steady or goes forward."},
                                      {0x49, 0, "Open the instructions."},
                                      {0x4a, 0, "Choose a player and his mentality."},
                                      {0x4b, 0, "The goalkeeper keeps only runs and a mentality."},
                                      {0x4c, 0, "Marking says whether a player guards a zone or follows one opponent."},
                                      {0x4d, 0, "Open the instructions."},
                                      {0x4e, 0, "Choose a player and how he marks."},
                                      {0x4f, 0, "A man-marker always has an opponent to follow."},
                                      {0x50, 0, "Set-Piece Takers names who takes corners, free kicks and penalties."},
                                      {0x51, 0, "Open the takers."},
                                      {0x52, 0, "Move through the kinds of set piece."},
                                      {0x53, 0, "The player you name takes that set piece in the match."},
                                      {0x54, 0, "When you open the screen at a set piece, you can choose who takes it now."},
                                      {0x55, 0, "Open the takers."},
                                      {0x56, 0, "Choose the kicker."},
                                      {0x57, 0, "The kind's taker follows your choice."},
                                      {0x58, 0, "A free kick may be taken by two players together."},
                                      {0x59, 0, "Open the takers."},
                                      {0x5a, 0, "Choose one of the two kickers."},
                                      {0x5b, 0, "Choosing the other kicker swaps the two."},
                                      {0x5c, 0, "Team strategies rewrite the whole formation set in one step."},
                                      {0x5d, 0, "Open the team strategies."},
                                      {0x5e, 0, "Move through them and watch the board."},
                                      {0x5f, 0, "Back leaves the set as it was."},
                                      {0x60, 0, "Ten memory slots keep complete set-ups of your team."},
                                      {0x61, 0, "Open the memory."},
                                      {0x62, 0, "Move through the slots."},
                                      {0x63, 0, "Your set-ups stay in the slots from one game to the next."},
                                      {0x64, 0, "To store your set-up, pick the current set-up and confirm the slot to copy it to."},
                                      {0x65, 0, "Open the memory."},
                                      {0x66, 0, "Pick the current set-up and store it."},
                                      {0x67, 0, "Load a slot the same way: pick it, then the current set-up."},
                                      {0x68, 0, "When one controller drives both sides, a button switches between them."},
                                      {0x69, 0, "Watch the menu."},
                                      {0x6a, 0, "The cursor moves as before."},
                                      {0x6b, 0, "That is all the guided help shows."}});
  // The help table above holds 108 texts for the 27 topics, so topic t has entries 4 * t to 4 * t
  // + 3: topic 0x15, The Kicker Now, has 0x54 to 0x57. Adding a topic in the middle would shift
  // the texts after it.
  TextTableSpec help_questions = table_of(264, {{0x00, 0, "End the guided help?"}});
  std::vector<TextTableSpec> captions;
  // Must come before the list below is made: the list copies the tables, and captions added to
  // notices afterwards would not reach the bank.
  put_card_caption_texts(notices, captions);
  std::vector<TextTableSpec> tables = {menu, values, codes, topics, notices, questions, help, help_questions};
  // The tables opened for captions follow the fixed ones, in the order in which the captions first
  // needed them.
  tables.insert(tables.end(), captions.begin(), captions.end());
  return write_text_bank(tables);
}

// Builds the screen's texture pack of three images: background, sheet and position icons. The
// pictures are drawn afresh on each call and do not depend on the context.
std::vector<std::uint8_t> demo_team_settings_pack(const DemoContext&) {
  // Used both for drawing and for the image header, which keeps the two in step. The background's
  // sides are multiples of the weave's 8-texel period, so it repeats without a seam. The icon
  // height of 128 makes eight bars of 16 rows, the four shades twice.
  constexpr int kBackW = 512, kBackH = 256, kIconW = 88, kIconH = 128;
  std::vector<PackImageSpec> images;
  images.push_back(rgba_image("ts_background", kTeamSettingsBackground, kBackW, kBackH, background_pixels(kBackW, kBackH)));
  // The sheet's size comes from the same constants demo_team_settings_sheet allocates with, so
  // header and pixels agree.
  images.push_back(rgba_image("ts_sheet", kTeamSettingsSheet, kTeamSettingsSheetWidth, kTeamSettingsSheetHeight,
                              demo_team_settings_sheet()));
  images.push_back(rgba_image("ts_icons", kTeamSettingsIcons, kIconW, kIconH, icon_pixels(kIconW, kIconH)));
  return write_packed_block(write_texture_pack(images), 1);
}

}  // namespace writers
