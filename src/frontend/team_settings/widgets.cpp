/*
 * Builds the panels, lists, frames, text and marks of the team settings screens out of UI nodes
 * and sprites, and works out their layout, colours and line breaks. The builders stack: a holder
 * node is made first, sprites go into it, and a null holder or parent mostly just yields null.
 * Text wrapping rests on next_line_break, which the counting, copying and node-making functions
 * call repeatedly. Two globals are shared: the label settings, filled by init_team_settings_labels
 * after a reset, and a frame counter that drives the pulsing values. Rectangle helpers and panel
 * builders use the same pixel offsets, so they must change together.
 */
#include "frontend/team_settings/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/system_values.h"
#include "match/ai/tactics/team_positions.h"
#include "ui2d/fonts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_node.h"

ScreenLabels g_screen_labels;
// Both pulse_byte and pingpong_byte take their phase from this counter, so everything that pulses
// with the same period stays in step.
std::uint32_t g_screen_frame_counter = 0;

namespace {

constexpr int kBreakLanguage = 5;
constexpr int kSmallFontLanguageB = 6;
constexpr std::uint32_t kButtonTexts[2][2] = {{0x670014, 0x670015}, {0x670016, 0x670017}};

float fps() { return static_cast<float>(frames_per_second()); }

// Gives the byte length of the character at s from its lead byte, or 0 at the terminator. For
// example 0xE2 shifted right by 4 is 14, so 3 bytes. A stray continuation byte counts as 1, so a
// caller's loop still moves on.
int utf8_length(const char* s) {
  const auto c = static_cast<unsigned char>(*s);
  if (c == 0) return 0;
  int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut short by the terminator returns only the bytes present, so callers never step
  // past the end of the string.
  for (int i = 1; i < n; ++i)
    if (s[i] == 0) return i;
  return n;
}

// The count is passed by hand as 28 or 16 in next_line_break, so an entry added to or removed from
// either table below needs those numbers changed too.
bool starts_with_any(const char* s, const char* const* set, int count) {
  for (int i = 0; i < count; ++i)
    if (std::strncmp(s, set[i], std::strlen(set[i])) == 0) return true;
  return false;
}

// Characters a line may not start with, and characters it may not end with.
const char* const kNoLineStart[] = {")",  "]",  "}",  ">",  ",",  ".",  "?",  "!",  "」", "』",
                                    "】", "）", "｝", "〕", "］", "｣", "〉", "》", "≫", "＞",
                                    "、", "。", "？", "！", "，", "．", "､", "｡"};
const char* const kNoLineEnd[] = {"(",  "[",  "{",  "<",  "「", "『", "【", "（",
                                  "｛", "〔", "［", "｢", "〈", "《", "≪", "＜"};

// Each channel pulses on its own. As pulse_byte treats a negative span as 0, a channel that is
// lower in a than in b simply stays at b, so a should be the brighter colour.
Rgba mix(Rgba a, Rgba b, int period) {
  return {static_cast<std::uint8_t>(pulse_byte(a.r, b.r, period)), static_cast<std::uint8_t>(pulse_byte(a.g, b.g, period)),
          static_cast<std::uint8_t>(pulse_byte(a.b, b.b, period)), static_cast<std::uint8_t>(pulse_byte(a.a, b.a, period))};
}

void to_rgba(Rgba c, std::uint8_t out[4]) {
  out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}

}  // namespace

void reset_team_settings_widgets() {
  g_screen_labels = ScreenLabels{};
  g_screen_frame_counter = 0;
}

void init_team_settings_labels(int text_language, int flag) {
  ScreenLabels& l = g_screen_labels;
  l.break_mode = text_language == kBreakLanguage ? 1 : 0;
  // Two languages take the settings font for labels; all others take the title font. Only the
  // first of the two also turns on the break mode that wraps between any characters.
  l.label_font = (text_language == kBreakLanguage || text_language == kSmallFontLanguageB) ? kSettingsFont
                                                                                          : kSettingsTitleFont;
  for (int i = 0; i < 2; ++i) {
    const char* a = get_text(kButtonTexts[i][0]);
    const char* b = get_text(kButtonTexts[i][1]);
    // Cut to the buffer on a character boundary.
    char full[64];
    // A missing text becomes an empty string, because passing null to %s is undefined.
    std::snprintf(full, sizeof full, "%s %s", a ? a : "", b ? b : "");
    int n = 0;
    // Whole characters are added while the total stays below the buffer size; the strict
    // comparison keeps one byte free for the terminator written afterwards.
    for (int len = utf8_length(full); len > 0 && n + len < static_cast<int>(sizeof l.button_labels[i]);
         len = utf8_length(full + n))
      n += len;
    std::memcpy(l.button_labels[i], full, static_cast<std::size_t>(n));
    l.button_labels[i][n] = 0;
  }
  l.status_format = flag ? 0x3f0027 : 0x3f000f;
}

const char* settings_text_or_blank(std::uint32_t id) {
  const char* t = id ? get_text(id) : nullptr;
  return t ? t : "";
}

const char* position_code_text(int code) {
  // Codes 1 and 3 (the two centre-back codes) share one text.
  static constexpr std::uint32_t kTexts[17] = {0x650001, 0x650007, 0x650005, 0x650007, 0x65000d, 0x65000f,
                                               0x650013, 0x650036, 0x650038, 0x650015, 0x650019, 0x65001b,
                                               0x65001d, 0x650025, 0x650027, 0x650032, 0x650021};
  return code >= 0 && code <= 16 ? settings_text_or_blank(kTexts[code]) : "";
}

// Returns 0 for an index outside the table, which settings_text_or_blank turns into an empty
// string, so settings_text_c needs no range check of its own.
std::uint32_t settings_text_c_id(int index) {
  static constexpr std::uint32_t kIds[kCardCaptions] = {
      0x3f0017, 0x3f0021, 0x3f0018, 0x240055, 0x240000, 0x240002, 0x240004, 0x240007, 0x240058, 0x24000a, 0x24000c,
      0x24003e, 0x24000f, 0x240012, 0x240016, 0x240019, 0x24001c, 0x24001f, 0x240021, 0x240023, 0x240025, 0x240036,
      0x24002d, 0x240027, 0x240028, 0x24002a, 0x24002e, 0x240030, 0x240043, 0x240038, 0x240041, 0x240049, 0x240057,
      0x240056, 0x250033, 0x250001, 0x250043, 0x250006, 0x250008, 0x25000e, 0x250010, 0x25000a, 0x250019, 0x250003,
      0x250045, 0x250051, 0x250048, 0x25004a, 0x250016, 0x25001f, 0x250020, 0x250023, 0x25004c, 0x250050, 0x250027,
      0x25002d, 0x250030, 0x25001c, 0x25002a, 0x250013, 0x250039, 0x25003a, 0x25003b, 0x25003c, 0x25003d, 0x25003e,
      0x25003f, 0x250040, 0x250041, 0x250042, 0x25004b};
  return index >= 0 && index < kCardCaptions ? kIds[index] : 0;
}

const char* settings_text_c(int index) { return settings_text_or_blank(settings_text_c_id(index)); }

int label_break_mode() { return g_screen_labels.break_mode; }
int label_font() { return g_screen_labels.label_font; }
std::uint32_t status_count_format() { return g_screen_labels.status_format; }
// Buttons are numbered from 1 here but stored from 0; any other number gives an empty string.
const char* button_label(int n) { return n == 1 || n == 2 ? g_screen_labels.button_labels[n - 1] : ""; }

// Moves a one frame's step towards b, where c is the step per 1/60 second. At 60 frames a second,
// from 0 to 10 with c = 4, the results are 4, 8, 9, 10: full steps, then half the rest, then a
// snap.
float approach_value(float a, float b, float c) {
  if (a == b) return a;
  const float s = a < b ? 1.0f : -1.0f;
  const float step = std::fabs(c) * 60.0f / fps();
  const float d = (b - a) * s;
  // Within one unit the target itself is returned, so the motion ends exactly on b and the
  // equality test above holds from then on.
  if (d <= 1.0f) return b;
  if (d > step) return a + s * step;
  // The remaining distance is no more than one step, so a full step could overshoot. The weight h
  // of the old value follows the frame rate: 0.5 at 60 frames a second, 0.25 at 30.
  const float h = fps() / 60.0f * 0.5f;
  return b * (1.0f - h) + a * h;
}

// Runs from b to a and back at a steady rate. With a = 10, b = 0 and a speed of 1 at 60 frames a
// second, frame 3 gives 3 and frame 13 gives 7, since 13 / 10 is an odd pass with 3 left over.
int pingpong_byte(int a, int b, float speed) {
  const int r = std::abs(a - b) & 0xff;
  if (r == 0) return b;  // no span to run over
  // Scaling the counter to 1/60 second units keeps the speed the same at other frame rates.
  const auto t = static_cast<std::int64_t>(60.0f / fps() * static_cast<float>(g_screen_frame_counter) * speed);
  const std::int64_t k = t / r, m = t % r;
  const int toward_a = a > b ? 1 : -1;
  if (k % 2 == 0) return b + toward_a * static_cast<int>(m);
  return a - toward_a * static_cast<int>(m);
}

// Starts at a, falls to b halfway through the period and climbs back. With a = 200, b = 100 and a
// period of 60 at 60 frames a second, frame 0 gives 200, frame 15 gives 150 and frame 30 gives
// 100.
int pulse_byte(int a, int b, int period) {
  const int e = std::max(a - b, 0);
  const int p = static_cast<int>(fps() / 60.0f * static_cast<float>(period));
  if (p <= 0) return a;  // a period shorter than a frame does not pulse
  const int v = e * static_cast<int>(g_screen_frame_counter % static_cast<std::uint32_t>(p)) * 2 / p - e;
  return b + std::abs(v);
}

Rgba pulse_colour(Rgba a, Rgba b, int period) { return mix(a, b, period); }

// The result is relative to the panel's own corner, so n.x and n.y are not used. A footer of f
// takes f - 2 from the height: a panel 200 high with f = 20 has a body from 21 to 177 and a footer
// from 182 to 198.
Rect panel_body_rect(const Rect& n, float f) {
  Rect r{5, 21, n.w - 10, n.h - 26};
  if (f > 2) r.h -= f - 2;
  return r;
}
Rect panel_title_rect(const Rect& r) { return {5, 3, r.w - 10, 16}; }
Rect panel_footer_rect(const Rect& n, float f) { return {2, n.h - (f - 2), n.w - 4, f - 4}; }
Rect inset_rect(const Rect& r) { return {r.x + 8, r.y + 8, r.w - 16, r.h - 16}; }
Rect list_header_rect(const Rect& r) { return {r.x + 1, r.y + 1, r.w - 2, 20}; }
// Rows start 22 below the list's top and are 17 high, the same numbers create_list_panel uses to
// paint its stripes. Row 3 starts at 22 + 51 = 73.
Rect list_row_rect(const Rect& r, int n) { return {r.x + 1, r.y + 22 + 17.0f * n, r.w - 2, 17}; }
Rect list_row_rect_indented(const Rect& r, int n) { return {r.x + 11, r.y + 22 + 17.0f * n, r.w - 22, 17}; }
// The mark is 16 wide and sits flush with the left or right edge of the indented row: on the
// right, w - 27 + 16 meets that row's edge at w - 11.
Rect list_row_mark_rect(const Rect& r, int n, bool at_left) {
  return {at_left ? r.x + 11 : r.x + r.w - 27, r.y + 22 + 17.0f * n, 16, 17};
}
// The width is the same either way; the flag only decides whether the 36 spare pixels lie to the
// right of the text or to its left.
Rect list_row_text_rect(const Rect& r, int n, bool flag) {
  return {flag ? r.x + 1 : r.x + 37, r.y + 22 + 17.0f * n, r.w - 38, 17};
}

Rgba row_stripe_colour(int row) { return row % 2 == 0 ? Rgba{193, 193, 193, 255} : Rgba{180, 180, 180, 255}; }
Rgba side_colour(int side) { return side == 0 ? Rgba{10, 57, 111, 255} : Rgba{140, 24, 27, 255}; }

Uv position_code_icon_uv(std::uint8_t role) {
  static constexpr std::int16_t kCells[17][2] = {{1, 1},   {1, 49},  {1, 33},   {1, 33},  {1, 97},  {1, 81},
                                                 {30, 1},  {30, 49}, {30, 33},  {30, 65}, {30, 113}, {30, 97},
                                                 {59, 1},  {59, 65}, {59, 49},  {59, 81}, {59, 97}};
  // Clamping keeps an unexpected code inside the table: below 0 it takes the first cell, above 16
  // the last.
  const int code = std::clamp(role_position_code(role), 0, 16);
  return {kCells[code][0], kCells[code][1], 28, 15};
}

Uv settings_icon_uv(int n) {
  static constexpr std::int16_t kCells[14][2] = {{1, 1},  {1, 33},  {1, 33},  {1, 49},  {1, 65},
                                                 {30, 1}, {30, 17}, {30, 65}, {30, 81}, {59, 1},
                                                 {59, 33}, {59, 81}, {59, 97}, {59, 65}};
  if (n < 0 || n > 13) n = 0;
  return {kCells[n][0], kCells[n][1], 28, 15};
}

Uv direction_glyph_uv(int a, int b) {
  static constexpr Uv kCells[8] = {{447, 212, 10, 10}, {435, 212, 11, 10}, {375, 212, 10, 10}, {387, 212, 11, 10},
                                   {399, 212, 10, 10}, {411, 212, 11, 10}, {423, 212, 10, 10}, {459, 212, 11, 10}};
  // The second remainder makes negative sums valid indices: a = -1 with b = 0 gives -1, then 7.
  // Each unit of b moves the index by 4, half the table.
  return kCells[(((a + 4 * b) % 8) + 8) % 8];
}

// The row is picked by set and style together and the cell by variant, all clamped. The button
// number matters only for set 1, variant 0 and buttons 9 to 11, which have cells of their own;
// button 8 falls through to the common table.
Uv button_glyph_uv(int set, int style, int variant, int button) {
  static constexpr Uv kRows[4][4] = {
      {{462, 48, 30, 16}, {462, 32, 30, 16}, {462, 0, 30, 16}, {462, 16, 30, 16}},
      {{500, 48, 9, 16}, {500, 32, 9, 16}, {500, 0, 9, 16}, {500, 16, 9, 16}},
      {{423, 65, 38, 16}, {423, 1, 38, 16}, {423, 17, 38, 16}, {423, 33, 38, 16}},
      {{491, 100, 18, 8}, {491, 64, 18, 8}, {491, 73, 18, 8}, {491, 82, 18, 8}}};
  static constexpr Uv kShoulder[2][3] = {{{423, 97, 38, 16}, {423, 49, 38, 16}, {423, 81, 38, 16}},
                                         {{491, 118, 18, 8}, {491, 91, 18, 8}, {491, 109, 18, 8}}};
  set = std::clamp(set, 0, 1), style = std::clamp(style, 0, 1), variant = std::clamp(variant, 0, 3);
  if (set == 1 && variant == 0 && button >= 9 && button <= 11) return kShoulder[style][button - 9];
  return kRows[2 * set + style][variant];
}

Uv shoulder_button_glyph_uv(std::uint32_t bit) {
  switch (bit) {
    case 0x100: return button_glyph_uv(1, 1, 0, 8);
    case 0x200: return button_glyph_uv(1, 1, 0, 9);
    case 0x400: return button_glyph_uv(1, 1, 0, 10);
    case 0x800: return button_glyph_uv(1, 1, 0, 11);
    default: return {};
  }
}

// Widens the line from p1 to p2 by half the width on each side, at right angles to it. From (0, 0)
// to (10, 0) with width 2 the corners are (0, -1), (10, -1), (0, 1), (10, 1): both ends of one
// edge, then both of the other.
void line_quad(const float p1[2], const float p2[2], float width, float corners[4][2]) {
  const float dx = p2[0] - p1[0], dy = p2[1] - p1[1];
  const float len = std::sqrt(dx * dx + dy * dy);
  float ox = 0, oy = 0;
  // A line of no length keeps a zero offset, which avoids dividing by zero and collapses the quad
  // to a point.
  if (len > 0) ox = dy * width / (2 * len), oy = -dx * width / (2 * len);
  const float c[4][2] = {{p1[0] + ox, p1[1] + oy}, {p2[0] + ox, p2[1] + oy}, {p1[0] - ox, p1[1] - oy},
                         {p2[0] - ox, p2[1] - oy}};
  std::memcpy(corners, c, sizeof c);
}

void set_line_quad(Sprite* sprite, const float p1[2], const float p2[2], float width) {
  if (!sprite) return;
  float c[4][2];
  line_quad(p1, p2, width, c);
  float v[4][4] = {};
  for (int i = 0; i < 4; ++i) v[i][0] = c[i][0], v[i][1] = c[i][1];
  set_sprite_vertices(sprite, v);
}

// Returns where the next line starts, or null when the rest is one line. With characters 10 wide
// and a width of 80, "one two three" overflows at the "t" of "three", and the break recorded after
// the second space makes "three" the next line. Without break mode, a word too long for a line is
// split at the character that overflows.
const char* next_line_break(const char* text, float width, GlyphMeasure measure, void* user, bool break_mode) {
  if (!text || !*text || !measure) return nullptr;
  const char* p = text;
  const char* last_break = nullptr;
  float used = 0;
  char prev = 0;
  while (*p) {
    // A newline ends the line whatever its width, and one at the very end of the text adds no
    // empty line.
    if (*p == '\n') return p[1] ? p + 1 : nullptr;
    float advance = 0;
    int n = measure(p, &advance, user);
    // A measure that reports no bytes still advances by one, otherwise the loop would never end.
    if (n <= 0) n = 1;
    // The first character of a line is accepted even when it is wider than the line, so every line
    // takes at least one character.
    if (used + advance > width && p != text) {
      const char* brk = break_mode ? p : (last_break ? last_break : p);
      if (break_mode) {
        // Keep closing marks with the line before and opening marks with
        // the line after.
        for (int guard = 0; guard < 3 && brk > text && starts_with_any(brk, kNoLineStart, 28); ++guard) {
          // Stepping back one character sends the character before the closing mark down with it,
          // so the mark no longer begins the line. The inner loop skips UTF-8 continuation bytes
          // to land on a character's first byte.
          const char* q = brk - 1;
          while (q > text && (static_cast<unsigned char>(*q) & 0xC0) == 0x80) --q;
          brk = q;
        }
        // This runs after the first loop because that one may have moved the break to just behind
        // an opening mark. Here the character before the break is tested, and an opening mark goes
        // down to the next line.
        for (int guard = 0; guard < 3 && brk > text; ++guard) {
          const char* q = brk - 1;
          while (q > text && (static_cast<unsigned char>(*q) & 0xC0) == 0x80) --q;
          if (!starts_with_any(q, kNoLineEnd, 16)) break;
          brk = q;
        }
      }
      // Returning the start of the text would make callers loop on the same line, so null is given
      // and the rest counts as one line.
      return brk == text || !*brk ? nullptr : brk;
    }
    used += advance;
    const char c = *p;
    const char next = p[n];
    if (c == ' ') last_break = p + 1;
    // A break before an opening bracket is allowed, but not between two in a row, so "((" stays
    // together.
    if ((c == '(' || c == '[') && prev != '(' && prev != '[' && p != text) last_break = p;
    // A break after these marks is held back when closing punctuation follows, so ")," or ")." is
    // not torn apart.
    if ((c == ')' || c == '-' || c == '/' || c == ']') && next != ')' && next != ',' && next != '.' && next != ']')
      last_break = p + n;
    prev = c;
    p += n;
  }
  return nullptr;
}

// Empty text has 0 lines and other text at least 1. The count stops at 256.
int count_text_lines(const char* text, float width, GlyphMeasure measure, void* user, bool break_mode) {
  if (!text || !*text) return 0;
  int n = 1;
  for (const char* p = next_line_break(text, width, measure, user, break_mode); p && n < 256;
       p = next_line_break(p, width, measure, user, break_mode))
    ++n;
  return n;
}

// Copies line n, counted from 0, and returns the bytes written with the terminator. It wraps from
// the top of the text on each call, so the width, measure and mode must match those used for
// counting.
int copy_text_line(char* dst, const char* text, int n, int capacity, float width, GlyphMeasure measure, void* user,
                   bool break_mode) {
  if (!dst || capacity <= 0) return 0;
  const char* start = text && *text ? text : nullptr;
  for (int i = 0; i < n && start; ++i) start = next_line_break(start, width, measure, user, break_mode);
  if (capacity == 1) {
    dst[0] = 0;
    return 1;
  }
  if (!start) {
    // A line past the end, like a blank one further down, becomes a single space. The result is
    // then 2 or more, which lets wrap_text_into read 1 as a buffer with no room left.
    dst[0] = ' ';
    dst[1] = 0;
    return 2;
  }
  const char* end = next_line_break(start, width, measure, user, break_mode);
  std::size_t len = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
  while (len > 0 && (start[len - 1] == '\n')) --len;
  len = std::min<std::size_t>(len, static_cast<std::size_t>(capacity - 1));
  if (len == 0) {
    dst[0] = ' ';
    dst[1] = 0;
    return 2;
  }
  std::memcpy(dst, start, len);
  dst[len] = 0;
  return static_cast<int>(len) + 1;
}

// The font number travels inside the user pointer itself, so font_number is never dereferenced. At
// the end of the text both the length and the advance are 0.
int font_glyph_measure(const char* text, float* advance, void* font_number) {
  const int n = utf8_length(text);
  char one[8] = {};
  std::memcpy(one, text, static_cast<std::size_t>(n));
  if (advance) *advance = n > 0 ? text_width(one, static_cast<int>(reinterpret_cast<std::intptr_t>(font_number))) : 0;
  return n;
}

// Counts characters, not bytes, up to a newline or the end. The widths are summed as floats and
// cut to a whole number only once, so fractions do not pile up as errors.
int measure_text_line(const char* text, GlyphMeasure measure, void* user, int* width) {
  float w = 0;
  int chars = 0;
  for (const char* t = text; t && *t && *t != '\n';) {
    float advance = 0;
    const int n = measure(t, &advance, user);
    if (n <= 0) break;
    w += advance;
    t += n;
    ++chars;
  }
  if (width) *width = static_cast<int>(w);
  return chars;
}

// Writes the wrapped text with newlines between lines and returns its size with the terminator.
// Lines "ab" and "cd" give 3 bytes, then 3 more, so 6 in all. Empty text gives an empty string and
// 1.
int wrap_text_into(char* dst, const char* text, int capacity, float width, GlyphMeasure measure, void* user,
                   bool break_mode) {
  if (!dst || capacity <= 0) return 0;
  dst[0] = 0;
  const int lines = count_text_lines(text, width, measure, user, break_mode);
  int used = 0;
  for (int n = 0; n < lines; ++n) {
    const int copied = copy_text_line(dst + used, text, n, capacity - used, width, measure, user, break_mode);
    if (copied < 2) break;
    used += copied;
    // The terminator just written becomes the newline, and the next copy starts right after it.
    // When the buffer is full the terminator is left in place, so the string stays ended.
    if (n + 1 < lines && used < capacity) dst[used - 1] = '\n';
    else break;
  }
  return used > 0 ? used : 1;
}

// Makes one text node per line, each line_height lower than the last, and returns the first, or
// null for empty text. The later nodes are siblings of the first, reachable through the parent. A
// line holds at most 63 bytes.
UiNode* create_wrapped_text_nodes(UiNode* parent, int font, const char* text, const Rect& r, Rgba c,
                                  float line_height) {
  constexpr int kLineBytes = 64;
  void* font_user = reinterpret_cast<void*>(static_cast<std::intptr_t>(font));
  const int lines = count_text_lines(text, r.w, font_glyph_measure, font_user, label_break_mode() != 0);
  UiNode* first = nullptr;
  char line[kLineBytes];
  for (int n = 0; n < lines; ++n) {
    copy_text_line(line, text, n, kLineBytes, r.w, font_glyph_measure, font_user, label_break_mode() != 0);
    UiNode* node = add_text(parent, {r.x, r.y + line_height * static_cast<float>(n), r.w, r.h}, line, c, font);
    if (!first) first = node;
  }
  return first;
}

// The cell is the top left of a 3 by 3 block in the texture. Corners keep their size while edges
// and centre stretch: an 8 by 8 cell on 100 by 40 leaves a middle of 84 by 24. The rectangle must
// be at least two cells wide and high, or the middle sizes turn negative. Returns 9, or 8 without
// the centre.
int nine_patch_cells(const Uv& cell, const Rect& r, bool centre, Rect rects[9], Uv uvs[9]) {
  const float cw = cell.w, ch = cell.h;
  const float xs[3] = {r.x, r.x + cw, r.x + r.w - cw}, ws[3] = {cw, r.w - 2 * cw, cw};
  const float ys[3] = {r.y, r.y + ch, r.y + r.h - ch}, hs[3] = {ch, r.h - 2 * ch, ch};
  int n = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (i == 1 && j == 1 && !centre) continue;
      rects[n] = {xs[j], ys[i], ws[j], hs[i]};
      uvs[n] = {static_cast<std::int16_t>(cell.u + j * cell.w), static_cast<std::int16_t>(cell.v + i * cell.h), cell.w,
                cell.h};
      ++n;
    }
  return n;
}

Sprite* add_nine_patch(const Uv& cell, UiNode* holder, std::uint32_t texture, const Rect& r, bool centre) {
  if (!holder) return nullptr;
  Rect rects[9];
  Uv uvs[9];
  const int n = nine_patch_cells(cell, r, centre, rects, uvs);
  Sprite* first = nullptr;
  for (int i = 0; i < n; ++i) {
    Sprite* s = add_texture_sprite(holder, rects[i], texture, uvs[i]);
    if (!first) first = s;
  }
  return first;
}

Sprite* add_frame_patch(UiNode* holder, const Rect& r) {
  constexpr Uv kFrameCell = {464, 100, 8, 8};
  return add_nine_patch(kFrameCell, holder, kScreenTexture, r, true);
}

// The border is drawn without its centre, and a gradient inset by the border's 8 pixels fills the
// gap. The body is a sibling under the same parent, so the returned border node does not own it.
UiNode* add_shaded_frame(UiNode* parent, const Rect& r) {
  constexpr Uv kShadedCell = {487, 199, 8, 8};
  constexpr float kBorder = 8.0f;
  UiNode* border = create_sprite_holder(parent, 1, nullptr);
  if (!border) return nullptr;
  add_nine_patch(kShadedCell, border, kScreenTexture, r, false);
  UiNode* body = create_sprite_holder(parent, 2, nullptr);
  const Rgba top{153, 154, 153, 255}, bottom{200, 200, 200, 255};
  const Rgba corners[4] = {top, top, bottom, bottom};
  add_gradient_sprite(body, {r.x + kBorder, r.y + kBorder, r.w - 2 * kBorder, r.h - 2 * kBorder}, corners);
  return border;
}

// Returns the root, not the content group; the other builders accept the root because
// screen_content redirects them to the group.
UiNode* create_screen_root(const Rect& r, float depth, int layer) {
  UiNode* n = create_root_node();
  if (!n) return nullptr;
  set_node_layer(n, layer);
  set_node_depth(n, depth);
  set_node_visible(n, 1);
  place_node(n, r);
  // A root places its children at depth 0; its content goes into a group
  // that carries the root's depth.
  UiNode* content = create_group_node(n);
  set_node_layer(content, layer);
  set_node_depth(content, depth);
  set_node_visible(content, 1);
  return n;
}

UiNode* screen_content(UiNode* parent) {
  // Only a root's first child is looked at, so the content group must stay first. Any other
  // parent, null included, is passed back as it is.
  if (parent && parent->kind == kNodeRoot && parent->first_child && parent->first_child->kind == kNodeGroup)
    return parent->first_child;
  return parent;
}

UiNode* create_screen_group(UiNode* parent, float depth, const Rect* r) {
  UiNode* n = create_group_node(screen_content(parent));
  if (!n) return nullptr;
  if (parent) set_node_layer(n, parent->layer);
  set_node_depth(n, depth);
  set_node_visible(n, 1);
  if (r) place_node(n, *r);
  return n;
}

UiNode* create_sprite_holder(UiNode* parent, int draw_mode, const Rect* r) {
  UiNode* n = node_create_sprites(screen_content(parent));
  if (!n) return nullptr;
  set_node_visible(n, 1);
  node_set_draw_mode(n, static_cast<std::uint32_t>(draw_mode));
  if (r) place_node(n, *r);
  return n;
}

Sprite* add_colour_sprite(UiNode* holder, const Rect& r, Rgba c) {
  Sprite* s = holder ? node_add_sprite(holder) : nullptr;
  if (!s) return nullptr;
  set_sprite_visible(s, 1);
  set_sprite_rect(s, r.x, r.y, r.w, r.h);
  std::uint8_t rgba[4];
  to_rgba(c, rgba);
  set_sprite_colour(s, rgba);
  return s;
}

void colour_sprite(Sprite* s, Rgba c) {
  if (!s) return;
  std::uint8_t rgba[4];
  to_rgba(c, rgba);
  set_sprite_colour(s, rgba);
}

// Colours run top left, top right, bottom left, bottom right, the same order as a sprite's
// corners.
Sprite* add_gradient_sprite(UiNode* holder, const Rect& r, const Rgba corners[4]) {
  Sprite* s = add_colour_sprite(holder, r, corners[0]);
  if (!s) return nullptr;
  std::uint8_t all[16];
  for (int i = 0; i < 4; ++i) to_rgba(corners[i], all + 4 * i);
  set_sprite_colours(s, all);
  return s;
}

Sprite* add_texture_sprite(UiNode* holder, const Rect& r, std::uint32_t texture, const Uv& uv) {
  Sprite* s = add_colour_sprite(holder, r, Rgba{255, 255, 255, 255});
  if (!s) return nullptr;
  // When the texture is not registered the sprite is still made and returned, as a plain white
  // rectangle.
  if (RegisteredTexture* t = find_texture(texture)) {
    set_sprite_texture(s, t);
    set_sprite_uv_rect(s, uv.u, uv.v, uv.w, uv.h);
  }
  return s;
}

UiNode* add_text(UiNode* parent, const Rect& r, const char* text, Rgba c, int font) {
  UiNode* n = create_text_node(screen_content(parent), font, nullptr, text ? text : "");
  if (!n) return nullptr;
  set_node_visible(n, 1);
  place_node(n, r);
  std::uint8_t rgba[4];
  to_rgba(c, rgba);
  set_text_node_colour(n, rgba);
  return n;
}

void place_node(UiNode* node, const Rect& r) {
  if (!node) return;
  const float rect[4] = {r.x, r.y, r.w, r.h};
  set_node_rect(node, rect, nullptr);
}

// Takes the pointer by reference and clears it, so a second call with the same variable does
// nothing.
void free_node(UiNode*& node) {
  if (!node) return;
  destroy_node(node);
  node = nullptr;
}

// Paints two bevel layers, then a title bar and a grey body, each over the last. The title bar
// lands at y = 3 and is 16 high, where panel_title_rect expects it.
UiNode* create_panel(UiNode* parent, const Rect& r, int style, float footer) {
  UiNode* holder = create_sprite_holder(parent, 2, &r);
  if (!holder) return nullptr;
  Rect in{0, 0, r.w, r.h};
  const Rgba bevel[2] = {style == 0 ? Rgba{49, 86, 120, 255} : Rgba{77, 42, 42, 255}, Rgba{0, 0, 0, 255}};
  const float insets[2] = {2, 1};
  for (int i = 0; i < 2; ++i) {
    add_colour_sprite(holder, in, bevel[i]);
    const float d = insets[i];
    in.x += d, in.y += d, in.w -= 2 * d;
    // The footer is taken off once, in the first pass, and then zeroed. For a panel 100 high with
    // a footer of 20, the black layer covers 2 to 80, so the strip from 80 down keeps the first
    // bevel colour.
    if (footer >= d) {
      in.h -= footer + d;
      footer = 0;
    } else {
      in.h -= 2 * d;
    }
  }
  const Rgba g0 = style == 0 ? Rgba{31, 54, 76, 255} : Rgba{77, 42, 42, 255};
  const Rgba g1 = style == 0 ? Rgba{79, 115, 149, 255} : Rgba{153, 86, 86, 255};
  // The two halves mirror each other, so the title bar is dark at both ends and light in the
  // middle.
  const Rgba half0[4] = {g0, g1, g0, g1}, half1[4] = {g1, g0, g1, g0};
  add_gradient_sprite(holder, {in.x, in.y, in.w / 2, 16}, half0);
  add_gradient_sprite(holder, {in.x + in.w / 2, in.y, in.w / 2, 16}, half1);
  add_colour_sprite(holder, {in.x, in.y + 16, in.w, in.h - 16}, Rgba{115, 115, 115, 255});
  return holder;
}

UiNode* create_list_panel(UiNode* parent, const Rect& r, int side) {
  UiNode* holder = create_sprite_holder(parent, 2, &r);
  if (!holder) return nullptr;
  add_colour_sprite(holder, {0, 0, r.w, r.h}, Rgba{0, 0, 0, 255});
  add_colour_sprite(holder, {1, 1, r.w - 2, 20}, side_colour(side));
  float y = 22, left = r.h - 23;
  for (int i = 0; left >= 17; ++i) {
    // The last stripe takes whatever is left, so no thin strip remains at the bottom. A height of
    // 100 leaves 77, painted as 17, 17, 17 and 26. The black backing shows as a one-pixel edge.
    const float h = left >= 34 ? 17 : left;
    const Rgba a = i % 2 == 0 ? Rgba{215, 215, 215, 255} : Rgba{194, 194, 194, 255};
    const Rgba b = i % 2 == 0 ? Rgba{151, 151, 151, 255} : Rgba{135, 135, 135, 255};
    const Rgba corners[4] = {a, b, a, b};
    add_gradient_sprite(holder, {1, y, r.w - 2, h}, corners);
    y += h;
    left -= h;
  }
  return holder;
}

namespace {

constexpr float kFooterRow = 18.0f;
constexpr std::uint32_t kAnswerTexts[2] = {0x6c0006, 0x6c0007};
constexpr std::uint8_t kCentred = 1;

}  // namespace

Sprite* create_footer_frame(UiNode* holder, const Rect& p) {
  // The bar starts 44 above the panel's bottom: two 18-pixel rows plus 8. That is the first
  // caption's row when create_side_caption is given inset_rect of the same panel.
  return add_colour_sprite(holder, {p.x + 8, p.y + p.h - 44, p.w - 16, kFooterRow}, Rgba{230, 230, 230, 255});
}

// Shifts the bar by b - a rows from where it is now, reading its place back from its corners. So a
// must be the row it currently marks; going from 0 to 1 moves it down 18.
void move_footer_frame(Sprite* bar, int a, int b) {
  if (!bar) return;
  const float x = bar->corners[0][0], y = bar->corners[0][1];
  const float w = bar->corners[1][0] - x, h = bar->corners[2][1] - y;
  set_sprite_rect(bar, x, y + static_cast<float>(b - a) * kFooterRow, w, h);
}

UiNode* create_side_caption(UiNode* parent, const Rect& r, bool first) {
  const float y = r.y + r.h - (first ? 2 : 1) * kFooterRow;
  UiNode* n = add_text(parent, {r.x, y, r.w, kFooterRow}, settings_text_or_blank(kAnswerTexts[first ? 0 : 1]),
                       Rgba{255, 255, 255, 255});
  if (n) set_text_node_format(n, kCentred);
  return n;
}

Rect panel_body_rect_wide(const Rect& node, float footer) {
  Rect r = panel_body_rect(node, footer);
  r.x -= 2;
  r.w += 4;
  return r;
}

FontScale font_scale(int font) {
  const FontAlias* a = find_font_alias(font);
  // Unless the font is an alias of this kind whose real font is loaded, the default FontScale is
  // returned.
  if (!a || a->kind != 2 || !font_loaded(a->real_font)) return {};
  return {a->scale_x, a->scale_y};
}

const char* star_mark() { return "\xe2\x98\x85"; }

Sprite* add_line_sprite(UiNode* holder, const float p1[2], const float p2[2], float width, Rgba c) {
  // The sprite starts with an empty rectangle because set_line_quad then sets all four corners; it
  // also ignores a null sprite.
  Sprite* s = add_colour_sprite(holder, {0, 0, 0, 0}, c);
  set_line_quad(s, p1, p2, width);
  return s;
}

Sprite* add_dot_mark(UiNode* holder, int size, float cx, float cy) {
  if (size < 0 || size > 2) return nullptr;
  // Sizes 0, 1 and 2 give squares of 7, 9 and 11 pixels centred on the point; only size 0 shows
  // the 7 by 7 texture cell unscaled.
  const float side = 7.0f + 2.0f * static_cast<float>(size);
  return add_texture_sprite(holder, {cx - side / 2, cy - side / 2, side, side}, kScreenTexture, Uv{503, 240, 7, 7});
}
