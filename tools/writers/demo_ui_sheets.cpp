// The interface pack drawn by the generator: the interface sheet 20000
// (window corners of three styles, the track and thumb pieces of scroll
// bars, the busy indicator's strips and a soft panel), the position labels
// 20001 and the button icons 20002 of the help bar. Alpha is in the half
// range (128 opaque).
#include <algorithm>
#include <cmath>
#include <string>

#include "writers/demo_ui2d.h"
#include "writers/font_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

namespace {

const char* const kBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Canvas {
  int w, h;
  std::vector<std::uint8_t> px;
  Canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height) * 4, 0) {}
  void set(int x, int y, int r, int g, int b, int a) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::uint8_t* p = &px[static_cast<std::size_t>(y * w + x) * 4];
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
    p[3] = static_cast<std::uint8_t>(std::clamp(a, 0, 128));
  }
  // A line of text centred in a box, blended over what is there.
  void text(const std::string& s, int size, int bx, int by, int bw, int bh, int r, int g, int b) {
    const TextCoverage c = render_text_coverage(kBoldFace, size, s);
    const int ox = bx + (bw - c.width) / 2, oy = by + (bh - c.height) / 2;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int cov = c.pixels[static_cast<std::size_t>(y * c.width + x)];
        if (cov == 0) continue;
        const int tx = ox + x, ty = oy + y;
        if (tx < bx || ty < by || tx >= bx + bw || ty >= by + bh) continue;
        std::uint8_t* p = &px[static_cast<std::size_t>(ty * w + tx) * 4];
        p[0] = static_cast<std::uint8_t>((p[0] * (255 - cov) + r * cov) / 255);
        p[1] = static_cast<std::uint8_t>((p[1] * (255 - cov) + g * cov) / 255);
        p[2] = static_cast<std::uint8_t>((p[2] * (255 - cov) + b * cov) / 255);
        p[3] = static_cast<std::uint8_t>(std::max<int>(p[3], cov * 128 / 255));
      }
  }
  // A rounded box: border colour in a band, fill inside.
  void rounded(int bx, int by, int bw, int bh, float radius, float border, const int fill[4], const int edge[4]) {
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        const float cx = std::clamp(static_cast<float>(x) + 0.5f, radius, static_cast<float>(bw) - radius);
        const float cy = std::clamp(static_cast<float>(y) + 0.5f, radius, static_cast<float>(bh) - radius);
        const float d = radius - std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
        const float inside = std::min({d, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                       static_cast<float>(bw - x) - 0.5f, static_cast<float>(bh - y) - 0.5f});
        if (inside <= 0.0f) continue;
        const float cover = std::min(1.0f, inside * 2.0f);
        const int* c = inside <= border ? edge : fill;
        set(bx + x, by + y, c[0], c[1], c[2], static_cast<int>(static_cast<float>(c[3]) * cover));
      }
  }
};

constexpr int kFill[4] = {24, 36, 72, 112};
constexpr int kEdge[4] = {225, 232, 255, 128};

// A window corner picture: outer corner at (x0, y0), the fill at the far
// corner; the border runs along the two outer sides.
void window_corner(Canvas& c, int x0, int y0, int size, float radius, int border) {
  for (int y = 0; y <= size; ++y)
    for (int x = 0; x <= size; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float d;  // distance inward from the outer edge
      if (fx < radius && fy < radius) d = radius - std::hypot(radius - fx, radius - fy);
      else d = std::min(fx, fy);
      if (d < 0.0f) continue;
      const int* col = d < static_cast<float>(border) ? kEdge : kFill;
      const float cover = std::min(1.0f, d + 0.5f);
      c.set(x0 + x, y0 + y, col[0], col[1], col[2], static_cast<int>(static_cast<float>(col[3]) * cover));
    }
}

ImageSpec sheet_image(const Canvas& c, std::uint32_t number) {
  ImageSpec s;
  s.type = 4;
  s.width = c.w;
  s.height = c.h;
  s.number = number;
  s.with_palette = false;
  s.levels.push_back(c.px);
  return s;
}

}  // namespace

std::vector<std::uint8_t> demo_interface_sheet() {
  Canvas c(128, 128);
  window_corner(c, 1, 1, 20, 10.0f, 2);   // style 0: rounded
  window_corner(c, 24, 1, 20, 0.0f, 2);   // style 1: square
  window_corner(c, 106, 24, 8, 4.0f, 1);  // style 2: small
  // Frame part corners (window frames): fills, borders and glowing cursor
  // edges; the innermost texel is the centre of the part.
  struct Part {
    int l, t, w, h;
    float radius;
    int border;
    const int* fill;
    const int* edge;
  };
  static const int kNone[4] = {0, 0, 0, 0}, kWhite[4] = {255, 255, 255, 128}, kSoft[4] = {255, 255, 255, 80};
  static const int kGlow[4] = {255, 226, 120, 128}, kGrey[4] = {170, 176, 190, 110}, kDark[4] = {20, 32, 64, 118};
  const Part parts[] = {
      {62, 24, 7, 7, 5.0f, 2, kNone, kWhite},   {84, 24, 9, 9, 6.0f, 1, kDark, kEdge},
      {95, 24, 9, 9, 6.0f, 2, kNone, kWhite},   {74, 24, 8, 8, 5.0f, 1, kFill, kEdge},
      {2, 24, 12, 12, 8.0f, 3, kNone, kGlow},   {17, 24, 12, 12, 4.0f, 3, kNone, kGlow},
      {32, 24, 12, 12, 8.0f, 3, kNone, kGrey},  {25, 39, 14, 14, 9.0f, 4, kNone, kGlow},
      {116, 24, 6, 6, 4.0f, 2, kNone, kGlow},   {95, 3, 10, 10, 6.0f, 1, kDark, kEdge},
      {47, 24, 12, 12, 8.0f, 2, kFill, kEdge},  {41, 39, 11, 11, 7.0f, 3, kNone, kGlow},
  };
  for (const Part& p : parts)
    for (int y = 0; y <= p.h; ++y)
      for (int x = 0; x <= p.w; ++x) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float d = (fx < p.radius && fy < p.radius) ? p.radius - std::hypot(p.radius - fx, p.radius - fy) : std::min(fx, fy);
        if (d < 0.0f) continue;
        const int* col = d < static_cast<float>(p.border) ? p.edge : p.fill;
        const float cover = std::min(1.0f, d + 0.5f);
        c.set(p.l + x, p.t + y, col[0], col[1], col[2], static_cast<int>(static_cast<float>(col[3]) * cover));
      }
  // Part kind 1: a fill bar, soft at its caps (column 71..72, rows 24..31).
  for (int y = 0; y <= 7; ++y)
    for (int x = 71; x <= 72; ++x) c.set(x, 24 + y, 255, 255, 255, std::min(128, 16 + 16 * y));
  // Plain white texels stretched over whole sprites: (121, 125) for part
  // kind 13 and the window body's inner sprite, (125, 125) for the panel
  // dimmer. The block reaches past both so that a filtered read at a
  // texel's edge meets only white.
  for (int y = 124; y <= 127; ++y)
    for (int x = 120; x <= 127; ++x) c.set(x, y, kSoft[0], kSoft[1], kSoft[2], 128);
  // Scroll bar pieces: a cap with a rounded start (4 rows of 8 texels).
  const int track[4] = {70, 84, 112, 128}, thumb[4] = {230, 238, 255, 128}, shade[4] = {255, 255, 255, 128};
  for (int piece = 0; piece < 3; ++piece) {
    const int* col = piece == 0 ? track : piece == 1 ? thumb : shade;
    for (int y = 0; y <= 4; ++y)
      for (int x = 0; x <= 8; ++x) {
        const bool corner = y == 0 && (x == 0 || x == 8);
        c.set(1 + 20 * piece + x, 73 + y, col[0], col[1], col[2], corner ? col[3] / 3 : col[3]);
      }
  }
  // Busy indicator strips: bright in the middle, fading to both ends.
  for (int row : {119, 122, 124})
    for (int x = 0; x <= 46; ++x) {
      const float t = 1.0f - std::fabs(static_cast<float>(x) - 23.0f) / 23.0f;
      c.set(1 + x, row, 255, 255, 255, static_cast<int>(128.0f * t * t));
    }
  // The soft panel of the loading indicator (texels 64..127 x 36..67).
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const int edge = std::min(std::min(x, 63 - x), std::min(y, 31 - y));
      c.set(64 + x, 36 + y, 255, 255, 255, edge >= 4 ? 128 : edge * 32);
    }
  return c.px;
}

namespace {

const char* const kPositionNames[23] = {"GK", "SW", "LB", "CB", "RB", "LWB", "DM",  "RWB", "LM", "CM", "RM", "LAM",
                                        "AM", "RAM", "LW", "SS", "RW", "LF",  "CF",  "RF",  "ST", "FW", "SUB"};
const char* const kButtonNames[11] = {"A", "B", "X", "Y", "L1", "R1", "L2", "R2", "SEL", "MENU", "MENU"};
constexpr int kIconRects[11][4] = {{46, 1, 14, 15}, {31, 1, 14, 15}, {1, 1, 14, 15},  {16, 1, 14, 15},
                                   {1, 17, 20, 15}, {25, 17, 23, 15}, {1, 33, 20, 15}, {25, 33, 23, 15},
                                   {30, 49, 28, 15}, {1, 49, 28, 15}, {1, 49, 28, 15}};

}  // namespace

std::vector<std::uint8_t> demo_position_labels() {
  Canvas c(128, 128);
  static const int kGroupColours[4][4] = {{210, 160, 30, 128}, {40, 110, 200, 128}, {40, 150, 70, 128}, {190, 50, 50, 128}};
  for (int n = 0; n < 23; ++n) {
    const int x = 1 + 29 * (n / 8), y = 1 + 16 * (n % 8);
    const int group = n == 0 ? 0 : n < 8 ? 1 : n < 17 ? 2 : 3;
    c.rounded(x, y, 28, 15, 3.0f, 1.0f, kGroupColours[group], kEdge);
    c.text(kPositionNames[n], std::string(kPositionNames[n]).size() > 2 ? 9 : 11, x, y, 28, 15, 255, 255, 255);
  }
  return c.px;
}

std::vector<std::uint8_t> demo_button_icons() {
  Canvas c(64, 64);
  static const int kFace[4][4] = {{40, 170, 70, 128}, {200, 50, 50, 128}, {40, 100, 210, 128}, {220, 180, 30, 128}};
  const int grey[4] = {60, 66, 80, 128};
  for (int i = 0; i < 10; ++i) {
    const int* r = kIconRects[i];
    const int* fill = i < 4 ? kFace[i] : grey;
    c.rounded(r[0], r[1], r[2], r[3], i < 4 ? 7.0f : 4.0f, 1.0f, fill, kEdge);
    c.text(kButtonNames[i], i < 4 ? 11 : 9, r[0], r[1], r[2], r[3], 255, 255, 255);
  }
  return c.px;
}

// The loading picture: a floodlit stadium at night over a striped pitch,
// in the middle 448 rows of a 512 x 512 texture.
std::vector<std::uint8_t> demo_loading_picture() {
  Canvas c(512, 512);
  const auto mix = [](int a, int b, float t) { return static_cast<int>(static_cast<float>(a) + (b - a) * t); };
  for (int y = 32; y < 480; ++y)
    for (int x = 0; x < 512; ++x) {
      int r, g, b;
      if (y < 150) {  // the sky
        const float t = static_cast<float>(y - 32) / 118.0f;
        r = mix(8, 30, t), g = mix(12, 50, t), b = mix(40, 110, t);
      } else if (y < 232) {  // the stands: a crowd of coloured dots
        const std::uint32_t hash = (static_cast<std::uint32_t>(x / 3) * 2654435761u) ^ (static_cast<std::uint32_t>(y / 3) * 40503u);
        const int shade = static_cast<int>((hash >> 13) % 5);
        static const int kCrowd[5][3] = {{40, 44, 56}, {150, 40, 40}, {220, 210, 200}, {40, 70, 150}, {60, 60, 70}};
        r = kCrowd[shade][0], g = kCrowd[shade][1], b = kCrowd[shade][2];
        if (y < 150 + 6) r = g = b = 90;  // the stand's roof edge
      } else {  // the pitch, mown in bands
        const bool light = ((y - 232) / 24) % 2 == 0;
        r = light ? 40 : 34, g = light ? 138 : 120, b = light ? 58 : 50;
      }
      c.set(x, y, r, g, b, 128);
    }
  // Floodlights over the stands.
  for (const int lx : {70, 190, 322, 442})
    for (int y = 40; y < 130; ++y)
      for (int x = lx - 40; x < lx + 40; ++x) {
        const float d = std::hypot(static_cast<float>(x - lx), static_cast<float>(y - 84) * 1.2f);
        if (d > 40.0f) continue;
        const float k = 1.0f - d / 40.0f;
        const std::uint8_t* p = &c.px[static_cast<std::size_t>(y * 512 + x) * 4];
        const float glow = k * k;
        c.set(x, y, mix(p[0], 255, glow), mix(p[1], 250, glow), mix(p[2], 215, glow), 128);
      }
  // Pitch markings: the far touchline, the halfway line and the centre circle.
  for (int x = 0; x < 512; ++x)
    for (int y = 240; y < 242; ++y) c.set(x, y, 235, 240, 235, 128);
  for (int y = 240; y < 480; ++y)
    for (int x = 255; x < 257; ++x) c.set(x, y, 235, 240, 235, 128);
  for (int y = 300; y < 430; ++y)
    for (int x = 160; x < 352; ++x) {
      const float e = std::hypot(static_cast<float>(x - 256) / 80.0f, static_cast<float>(y - 365) / 50.0f);
      if (std::fabs(e - 1.0f) < 0.022f) c.set(x, y, 235, 240, 235, 128);
    }
  return c.px;
}

std::vector<std::uint8_t> demo_loading_picture_pack(const DemoContext&) {
  PackImageSpec picture;
  picture.name = "loading_picture";
  Canvas c(512, 512);
  c.px = demo_loading_picture();
  picture.image = sheet_image(c, 20322);
  return write_packed_block(write_texture_pack({picture}), 1);
}

// ---------------------------------------------------------------- HUD sheets

namespace {

// Fills a texel rectangle; alpha in the half range.
void fill(Canvas& c, int x, int y, int w, int h, int r, int g, int b, int a = 128) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) c.set(i, j, r, g, b, a);
}

// A disc (or a ring of the given width) centred in a texel square.
void disc(Canvas& c, int x, int y, int size, int r, int g, int b, float ring = 0.0f) {
  const float rad = static_cast<float>(size) / 2.0f;
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const float d = std::hypot(static_cast<float>(i) + 0.5f - rad, static_cast<float>(j) + 0.5f - rad);
      if (d > rad - 0.25f) continue;
      if (ring > 0.0f && d < rad - ring) continue;
      c.set(x + i, y + j, r, g, b, 128);
    }
}

// A triangle pointing down (0), up (1), left (2) or right (3) in a box.
void pointer(Canvas& c, int x, int y, int w, int h, int dir) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(w);
      const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(h);
      bool in = false;
      switch (dir) {
        case 0: in = std::fabs(u - 0.5f) <= 0.5f * (1.0f - v); break;
        case 1: in = std::fabs(u - 0.5f) <= 0.5f * v; break;
        case 2: in = std::fabs(v - 0.5f) <= 0.5f * u; break;
        default: in = std::fabs(v - 0.5f) <= 0.5f * (1.0f - u); break;
      }
      if (in) c.set(x + i, y + j, 255, 255, 255, 128);
    }
}

// A pitch seen from above in a texel rectangle: stripes, touchlines, the
// halfway line and the centre circle (cut by the lower edge: the lower
// half is the same rectangle drawn mirrored).
void radar_pitch(Canvas& c, int x, int y, int w, int h, bool vertical) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int stripe = ((vertical ? j : i) * 8 / (vertical ? h : w)) & 1;
      c.set(x + i, y + j, 20, stripe ? 96 : 84, 36, 96);
    }
  for (int i = 0; i < w; ++i) c.set(x + i, y, 220, 235, 220, 120);
  for (int j = 0; j < h; ++j) {
    c.set(x, y + j, 220, 235, 220, 120);
    c.set(x + w - 1, y + j, 220, 235, 220, 120);
  }
  const float cx = vertical ? static_cast<float>(w) / 2.0f : static_cast<float>(w) / 2.0f;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const float d = std::hypot(static_cast<float>(i) + 0.5f - cx, static_cast<float>(j) + 0.5f - static_cast<float>(h));
      if (std::fabs(d - static_cast<float>(std::min(w, h)) * 0.3f) < 0.6f) c.set(x + i, y + j, 220, 235, 220, 120);
    }
  if (!vertical)
    for (int j = 0; j < h; ++j) c.set(x + w / 2, y + j, 220, 235, 220, 120);
}

}  // namespace

std::vector<std::uint8_t> demo_hud_sheet() {
  Canvas c(256, 256);
  // Radar: the ball, a player dot and a controller cursor (white; the
  // sprites take their colour).
  disc(c, 1, 101, 16, 20, 20, 20);
  disc(c, 3, 103, 12, 255, 255, 255);
  disc(c, 18, 101, 8, 255, 255, 255);
  disc(c, 18, 110, 8, 255, 255, 255, 2.0f);
  // Marker pointers: down, up, right, left.
  pointer(c, 27, 103, 14, 15, 0);
  pointer(c, 41, 103, 14, 15, 1);
  pointer(c, 55, 103, 14, 15, 3);
  pointer(c, 69, 103, 14, 15, 2);
  // Marker label cells 1..10, white on a dark plate.
  for (int k = 0; k < 10; ++k) {
    const int x = 146 + 11 * k;
    fill(c, x, 120, 11, 12, 30, 30, 30, 110);
    c.text(std::to_string(k + 1 == 10 ? 0 : k + 1), 10, x, 120, 11, 12, 255, 255, 255);
  }
  // Tactics levels 0..4: one to five bars.
  for (int l = 0; l < 5; ++l)
    for (int b = 0; b <= l; ++b) fill(c, 2 + 3 * b, 66 + 7 * l, 2, 5, 255, 220, 60);
  // Stamina bar, normal and low; the kick gauge from yellow to red.
  fill(c, 20, 97, 67, 1, 90, 220, 90);
  fill(c, 20, 99, 67, 1, 230, 70, 40);
  for (int i = 0; i < 85; ++i) fill(c, 1 + i, 122, 1, 5, 255, 230 - i * 2, 40);
  // Cards and injury crosses.
  fill(c, 76, 33, 10, 15, 250, 220, 30);
  fill(c, 65, 33, 10, 15, 220, 30, 30);
  for (int k = 0; k < 2; ++k) {
    fill(c, 1 + 16 * k, 33, 15, 15, 255, 255, 255);
    fill(c, 1 + 16 * k + 6, 35, 3, 11, 220, 30, 30);
    fill(c, 1 + 16 * k + 2, 39, 11, 3, 220, 30, 30);
  }
  // Strategy icons: set 0 (17 x 18) and set 1 (21 x 18), an arrow each.
  for (int l = 0; l < 4; ++l) {
    fill(c, 89, 33 + 18 * l, 17, 18, 30, 60, 140, 110);
    pointer(c, 92, 36 + 18 * l, 11, 12, l % 4);
    fill(c, 107, 33 + 18 * l, 21, 18, 140, 60, 30, 110);
    pointer(c, 111, 36 + 18 * l, 13, 12, (l + 1) % 4);
  }
  // The players' condition icons, 15 x 15 each in one row from (1, 140),
  // 16 texels apart: conditions 0..4 (an arrow from up to down on red,
  // orange, yellow, blue and violet), the same five on a dark red plate for
  // a lasting injury, a grey cross for a player who cannot take part, and
  // the two injury classes (a red cross on white, a white cross on red).
  constexpr int kIconTop = 140, kIconPitch = 16, kIcon = 15;
  static const int kConditionColours[5][3] = {{225, 45, 40}, {240, 140, 30}, {235, 215, 40}, {50, 120, 230}, {150, 80, 200}};
  static const int kConditionArrows[5] = {1, 1, 3, 0, 0};
  for (int k = 0; k < 10; ++k) {
    const int x = 1 + kIconPitch * k, condition = k % 5;
    const int* colour = kConditionColours[condition];
    if (k >= 5) fill(c, x, kIconTop, kIcon, kIcon, 90, 10, 10);
    const int inset = k >= 5 ? 2 : 0;
    disc(c, x + inset, kIconTop + inset, kIcon - 2 * inset, colour[0], colour[1], colour[2]);
    pointer(c, x + 4, kIconTop + 4, 7, 7, kConditionArrows[condition]);
  }
  {
    const int x = 1 + kIconPitch * 10;
    disc(c, x, kIconTop, kIcon, 120, 120, 120);
    for (int i = 3; i < 12; ++i) {
      fill(c, x + i, kIconTop + i, 2, 1, 30, 30, 30);
      fill(c, x + 13 - i, kIconTop + i, 2, 1, 30, 30, 30);
    }
  }
  for (int k = 0; k < 2; ++k) {
    const int x = 1 + kIconPitch * (11 + k);
    if (k == 0) fill(c, x, kIconTop, kIcon, kIcon, 255, 255, 255);
    else fill(c, x, kIconTop, kIcon, kIcon, 220, 30, 30);
    const int r = k == 0 ? 220 : 255, g = k == 0 ? 30 : 255, b = k == 0 ? 30 : 255;
    fill(c, x + 6, kIconTop + 2, 3, 11, r, g, b);
    fill(c, x + 2, kIconTop + 6, 11, 3, r, g, b);
  }
  return c.px;
}

std::vector<std::uint8_t> demo_hud_second_sheet() {
  Canvas c(256, 256);
  radar_pitch(c, 132, 1, 123, 46, false);
  radar_pitch(c, 160, 49, 95, 67, true);
  // The team panel's tactics frame.
  fill(c, 17, 74, 18, 23, 255, 255, 255, 90);
  fill(c, 19, 76, 14, 19, 20, 30, 60, 110);
  // Shoot-out marks: scored (a green ball) and missed (a red cross).
  disc(c, 52, 77, 15, 60, 210, 90);
  for (int i = 0; i < 15; ++i) {
    c.set(52 + i, 95 + i, 230, 50, 40, 128);
    c.set(53 + i, 95 + i, 230, 50, 40, 128);
    c.set(66 - i, 95 + i, 230, 50, 40, 128);
    c.set(65 - i, 95 + i, 230, 50, 40, 128);
  }
  return c.px;
}

std::vector<std::uint8_t> demo_panel_sheet() {
  Canvas c(128, 128);
  // The soft band the cards' quads stretch (the same art as the interface
  // sheet's loading panel).
  {
    const SheetRect& r = kPanelSheetRects[kPanelSheetBand].rect;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        const int edge = std::min(std::min(x, r.w - 1 - x), std::min(y, r.h - 1 - y));
        c.set(r.x + x, r.y + y, 255, 255, 255, edge >= 4 ? 128 : edge * 32);
      }
  }
  // The formation card's name plate: a white plate with a soft edge.
  {
    const SheetRect& r = kPanelSheetRects[kPanelSheetPlate].rect;
    const int fill[4] = {40, 56, 96, 118}, edge[4] = {255, 255, 255, 110};
    c.rounded(r.x, r.y, r.w, r.h, 5.0f, 1.0f, fill, edge);
  }
  // Role icons: keeper, defender, midfielder, forward.
  static const int kRoleColours[4][3] = {{210, 160, 30}, {40, 110, 200}, {40, 150, 70}, {190, 50, 50}};
  for (int k = 0; k < 4; ++k) {
    const SheetRect& r = kPanelSheetRects[kPanelSheetRoleIcon0 + k].rect;
    disc(c, r.x, r.y, r.w, kRoleColours[k][0], kRoleColours[k][1], kRoleColours[k][2]);
  }
  // Weather icons: 0 sun, 1 rain, 2 the moon (a clear night), 3 snow.
  {
    const SheetRect& sun = kPanelSheetRects[kPanelSheetWeatherIcon0].rect;
    disc(c, sun.x + 4, sun.y + 4, 24, 255, 200, 40);
    const SheetRect& rain = kPanelSheetRects[kPanelSheetWeatherIcon0 + 1].rect;
    disc(c, rain.x + 2, rain.y + 2, 18, 170, 176, 190);
    disc(c, rain.x + 12, rain.y + 4, 18, 170, 176, 190);
    for (int d = 0; d < 4; ++d) fill(c, rain.x + 5 + 6 * d, rain.y + 22, 2, 7, 80, 140, 255);
    const SheetRect& moon = kPanelSheetRects[kPanelSheetWeatherIcon0 + 2].rect;
    disc(c, moon.x + 4, moon.y + 4, 24, 240, 236, 200);
    for (int j = 0; j < 24; ++j)
      for (int i = 0; i < 24; ++i)
        if (std::hypot(static_cast<float>(i) - 17.0f, static_cast<float>(j) - 9.0f) < 10.0f)
          c.set(moon.x + 4 + i, moon.y + 4 + j, 0, 0, 0, 0);
    const SheetRect& snow = kPanelSheetRects[kPanelSheetWeatherIcon0 + 3].rect;
    for (int i = 0; i < 26; ++i) {
      c.set(snow.x + 3 + i, snow.y + 16, 255, 255, 255, 128);
      c.set(snow.x + 16, snow.y + 3 + i, 255, 255, 255, 128);
      c.set(snow.x + 3 + i, snow.y + 3 + i, 255, 255, 255, 128);
      c.set(snow.x + 28 - i, snow.y + 3 + i, 255, 255, 255, 128);
    }
  }
  return c.px;
}

std::vector<std::uint8_t> demo_interface_pack(const DemoContext&) {
  struct Sheet {
    const char* name;
    int side;
    std::vector<std::uint8_t> (*pixels)();
    std::uint32_t number;
  };
  static const Sheet kSheets[] = {
      {"interface_sheet", 128, demo_interface_sheet, 20000}, {"position_labels", 128, demo_position_labels, 20001},
      {"button_icons", 64, demo_button_icons, 20002},       {"hud_sheet", 256, demo_hud_sheet, 20160},
      {"hud_second_sheet", 256, demo_hud_second_sheet, 20161}, {"panel_sheet", 128, demo_panel_sheet, kPanelSheetTexture},
  };
  std::vector<PackImageSpec> images;
  for (const Sheet& s : kSheets) {
    PackImageSpec image;
    image.name = s.name;
    Canvas c(s.side, s.side);
    c.px = s.pixels();
    image.image = sheet_image(c, s.number);
    images.push_back(image);
  }
  return write_packed_block(write_texture_pack(images), 1);
}

}  // namespace writers
