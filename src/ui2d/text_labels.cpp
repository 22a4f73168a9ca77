// Labels own a copy of their string (escapes expanded) and a glyph list
// built from the glyph cache; their dirty bits say what the per-frame
// refresh must redo. The layout places the glyphs into lines:
//
//   word wrapping     the string is cut into segments (words, space runs,
//                     controls), segments into runs between separators, and
//                     runs into lines by the box width; lines are aligned
//                     (left, centre, right, justified) or compressed when
//                     shrink to fit is on, then clipped and projected.
//   char wrapping     for the languages 5 to 7: one character at a time,
//                     with a rule that keeps closing marks off the start of a
//                     line; a character wider than the box on an empty line
//                     is placed anyway so the layout always progresses.
#include "ui2d/text_labels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/data/image_buffer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3d8.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/text_reader.h"

namespace {

// Room kept beyond the left and top screen edges only. Clipping tests a glyph's first corner, so a
// glyph starting 40 units left of the screen can still reach into view and must not be dropped.
constexpr float kClipMargin = 64.0f;
// Copied as one block of 8 bytes, so a colour array handed in by a caller must be 8 bytes long as
// well.
constexpr std::uint8_t kDefaultStyleColours[8] = {255, 255, 255, 255, 0, 0, 0, 255};

// Lifetime: set_text_language (start-up); the styled spacing by the 2D
// services' start-up; the layout work lives for one layout.
struct LabelGlobals {
  int language = 0;
  // Copied into a styled label when it is created; changing it later leaves existing labels as
  // they are.
  float styled_spacing[2] = {0.0f, 0.0f};
  // Word-wrapping work kept for label_line_bounds.
  std::vector<const char*> line_starts;
  // These pointers and line_starts borrow from a label's string or from Measure::text. They own
  // nothing and go stale as soon as that text is freed or replaced.
  const char* text_end = nullptr;
  const char* text_start = nullptr;
};
LabelGlobals g_labels;

// The search compares whole codes, so entries must have the same form as LabelGlyph::code. Their
// order does not matter.
constexpr std::uint32_t kLineStartRule[] = {
    0x21,     0x29,     0x2C,     0x2E,     0x3F,     0xE38081, 0xE38082, 0xE38183,
    0xE38185, 0xE38187, 0xE381A3, 0xE38283, 0xE38285, 0xE38287, 0xE3829B, 0xE3829C,
    0xE382A3, 0xE382A5, 0xE382A7, 0xE382A9, 0xE383A3, 0xE383A5, 0xE383A7, 0xE383BC,
};

bool in_line_start_rule(std::uint32_t code) {
  return std::find(std::begin(kLineStartRule), std::end(kLineStartRule), code) != std::end(kLineStartRule);
}

// Two passes: the first has no buffer and only counts, the second writes. The count leaves out the
// terminator, hence the extra byte. The caller owns the result and frees it with delete[].
char* copy_string(const char* s) {
  const std::size_t need = expand_label_string(s, nullptr, 0);
  char* out = new char[need + 1];
  expand_label_string(s, out, need + 1);
  return out;
}

void label_update(void* p) { label_frame(p); }

// Raises a box to at least one cell by one line of the font, scaled by the alias if there is one:
// a cell 12 wide at scale 0.5 gives a minimum width of 6. The upper limit turns an infinite size
// into FLT_MAX.
void clamp_box(TextLabel* l, float* w, float* h) {
  const float sx = l->alias ? l->alias->scale_x : 1.0f, sy = l->alias ? l->alias->scale_y : 1.0f;
  const float min_w = static_cast<float>(slot_cell_width(l->font_slot)) * sx;
  const float min_h = static_cast<float>(slot_line_height(l->font_slot)) * sy;
  if (*w < min_w) *w = min_w;
  if (*h < min_h) *h = min_h;
  if (*w > FLT_MAX) *w = FLT_MAX;
  if (*h > FLT_MAX) *h = FLT_MAX;
}

// Shared constructor behind the four create functions. Returns null for a null string or a font
// that is not loaded. Font slot, style and string are filled in before build_label_glyphs runs,
// and the result is to be released with free_text_label.
TextLabel* text_label_core(int font, const float* position, const char* string, int style,
                           const std::uint8_t* colours, bool updated, bool styled) {
  if (!string) return nullptr;
  // An alias id stands for a real font, possibly with a scale. font_id keeps the id the caller
  // asked for, which the layouts pass to kerning, while real_font and the slot come from the
  // resolved one.
  FontAlias* alias = find_font_alias(font);
  const int real = alias ? alias->real_font : font;
  if (!font_loaded(real)) return nullptr;
  FontSlot* slot = font_slot(real);
  // A non-zero style needs a font with a 16-entry palette; with any other palette the label falls
  // back to style 0 instead of failing.
  if (style != 0 && font_palette_size(slot) != 16) style = 0;
  auto* l = new TextLabel{};
  l->font_id = font;
  l->real_font = real;
  l->style = static_cast<std::uint8_t>(style);
  std::memcpy(l->style_colours, colours ? colours : kDefaultStyleColours, 8);
  l->font_slot = slot;
  l->alias = alias;
  l->x = position ? position[0] : 0.0f;
  l->y = position ? position[1] : 0.0f;
  l->depth = position ? position[2] : 0.0f;
  // Starts with an unbounded box, so lines break only at newlines until set_text_size gives a
  // width.
  float w = FLT_MAX, h = FLT_MAX;
  clamp_box(l, &w, &h);
  l->box_width = w;
  l->box_height = h;
  l->visible = 1;
  l->colour[0] = l->colour[1] = l->colour[2] = l->colour[3] = 255;
  l->string = copy_string(string);
  l->colour_factor = 1.0f;
  l->glyph_scale_x = alias && alias->kind == 2 ? alias->scale_x : 1.0f;
  l->glyph_scale_y = alias && alias->kind == 2 ? alias->scale_y : 1.0f;
  if (styled) {
    l->char_spacing = g_labels.styled_spacing[0];
    l->line_spacing = g_labels.styled_spacing[1];
  }
  // The draw entry, and the update entry if there is one, hold a raw pointer to the label. Both
  // must be removed before the label is deleted.
  l->draw_entry = create_draw_entry();
  set_draw_entry_callback(l->draw_entry, l, draw_text_label_glyphs);
  // Without an update entry the label gets no label_update callback, so the owner has to trigger
  // the layout itself, for instance through layout_label or text_label_width.
  if (updated) l->update_entry = add_update_entry(l, label_update);
  build_label_glyphs(l);
  l->dirty = 255;
  l->layer = 0;
  return l;
}

}  // namespace

TextLabel* create_text_label(int font, const float* position, const char* string) {
  return text_label_core(font, position, string, 0, nullptr, true, false);
}
TextLabel* create_text_label_static(int font, const float* position, const char* string) {
  return text_label_core(font, position, string, 0, nullptr, false, false);
}
TextLabel* create_styled_text_label(int font, const float* position, const char* string, int style,
                                    const std::uint8_t* colours) {
  return text_label_core(font, position, string, style, colours, true, true);
}
TextLabel* create_styled_text_label_static(int font, const float* position, const char* string, int style,
                                           const std::uint8_t* colours) {
  return text_label_core(font, position, string, style, colours, false, true);
}

// The two entries go first because they still point at the label; its glyphs and arrays follow,
// and the label itself comes last. Null is accepted.
void free_text_label(TextLabel* l) {
  if (!l) return;
  free_draw_entry(l->draw_entry);
  remove_update_entry(l->update_entry);
  free_label_glyphs(l);
  delete[] l->string;
  delete[] l->textures;
  delete l;
}

void set_text_string(TextLabel* l, const char* s) {
  if (!l || !s) return;
  // The stored string is already expanded, so the new one is expanded before the comparison.
  // Copying before anything is freed also lets s point into the label's current string.
  char* copy = copy_string(s);
  if (l->string && std::strcmp(copy, l->string) == 0) {
    delete[] copy;
    return;
  }
  delete[] l->string;
  free_label_glyphs(l);
  l->string = copy;
  build_label_glyphs(l);
  delete[] l->textures;
  // Cleared so that free_text_label does not delete the same array a second time.
  l->textures = nullptr;
  l->texture_count = 0;
  l->dirty = 255;
}

// Glyph corners are kept relative to the label and x, y are added during projection, so a move
// needs a new projection but no new layout.
void set_text_position(TextLabel* l, float x, float y) {
  if (!l || (l->x == x && l->y == y)) return;
  l->x = x;
  l->y = y;
  l->dirty |= kLabelReposition;
}

void set_text_size(TextLabel* l, float w, float h) {
  if (!l) return;
  // Clamped before the comparison: asking repeatedly for a width of 0 compares the same minimum
  // width each time and causes no further layout.
  clamp_box(l, &w, &h);
  if (l->box_width == w && l->box_height == h) return;
  l->box_width = w;
  l->box_height = h;
  l->dirty |= kLabelRelayout;
}

void set_text_visible(TextLabel* l, std::uint8_t v) {
  if (l) l->visible = v;
}

void set_text_colour(TextLabel* l, const std::uint8_t rgba[4]) {
  if (!l || !rgba || std::memcmp(l->colour, rgba, 4) == 0) return;
  std::memcpy(l->colour, rgba, 4);
  l->dirty |= kLabelColours;
}

void set_text_alpha(TextLabel* l, std::uint8_t a) {
  if (!l || l->colour[3] == a) return;
  l->colour[3] = a;
  l->dirty |= kLabelColours;
}

// The low four bits hold the horizontal alignment and kShrinkToFit is a separate bit. Since the
// whole byte is replaced, a value without that bit turns shrinking off again.
void set_text_format(TextLabel* l, std::uint8_t f) {
  if (!l || l->format == f) return;
  l->format = f;
  l->dirty |= kLabelRelayout;
}

// The option is the vertical alignment: 1 centres the block of lines in the box, 2 puts it at the
// bottom, and other values leave it at the top.
void set_text_option(TextLabel* l, std::uint8_t o) {
  if (!l || l->vertical_alignment == o) return;
  l->vertical_alignment = o;
  l->dirty |= kLabelRelayout;
}

void set_text_shrink_to_fit(TextLabel* l) {
  if (!l || (l->format & kShrinkToFit)) return;
  l->format |= kShrinkToFit;
  l->dirty |= kLabelRelayout;
}

void set_text_spacing(TextLabel* l, const float s[2]) {
  if (!l || !s || (l->char_spacing == s[0] && l->line_spacing == s[1])) return;
  l->char_spacing = s[0];
  l->line_spacing = s[1];
  l->dirty |= kLabelRelayout;
}

// The given scale multiplies the alias scale instead of replacing it: alias 0.8 with 1.5 gives
// 1.2. Null returns to the alias scale alone, or to 1 where the alias is not of kind 2.
void set_text_glyph_scale(TextLabel* l, const float* scale) {
  if (!l) return;
  const float ax = l->alias && l->alias->kind == 2 ? l->alias->scale_x : 1.0f;
  const float ay = l->alias && l->alias->kind == 2 ? l->alias->scale_y : 1.0f;
  const float sx = ax * (scale ? scale[0] : 1.0f), sy = ay * (scale ? scale[1] : 1.0f);
  if (l->glyph_scale_x == sx && l->glyph_scale_y == sy) return;
  l->glyph_scale_x = sx;
  l->glyph_scale_y = sy;
  l->dirty |= kLabelRelayout;
}

// Depth is part of the offset given to project_points, so projecting again is enough.
void set_text_depth(TextLabel* l, float d) {
  if (!l || l->depth == d) return;
  l->depth = d;
  l->dirty |= kLabelReposition;
}

void set_text_layer(TextLabel* l, int layer) {
  if (l) l->layer = static_cast<std::uint8_t>(layer);
}

void set_text_style(TextLabel* l, int style, const std::uint8_t* colours) {
  if (!l) return;
  if (style != 0 && font_palette_size(l->font_slot) != 16) style = 0;
  // Null keeps the current colours. c may then be the label's own array, which is why the copy
  // below is a memmove.
  const std::uint8_t* c = colours ? colours : l->style_colours;
  if (l->style == style && std::memcmp(l->style_colours, c, 8) == 0) return;
  // A style change rebuilds the glyph list: the old glyphs are released first, and the new ones
  // are built only once the style and colours are in place.
  free_label_glyphs(l);
  l->style = static_cast<std::uint8_t>(style);
  std::memmove(l->style_colours, c, 8);
  build_label_glyphs(l);
  l->dirty = 255;
}

// The returned pointer belongs to the label and is invalid once set_text_string installs a
// different string. It is the expanded text, which can differ from what the caller passed in.
const char* text_label_string(const TextLabel* l) { return l ? l->string : nullptr; }
// Gives the box, not the space the text takes up; text_label_width and text_label_height measure
// that.
void get_text_rect(const TextLabel* l, float out[4]) {
  if (!l || !out) return;
  out[0] = l->x;
  out[1] = l->y;
  out[2] = l->box_width;
  out[3] = l->box_height;
}
int text_visible(const TextLabel* l) { return l ? l->visible : 0; }
void get_text_colour(const TextLabel* l, std::uint8_t out[4]) {
  if (l && out) std::memcpy(out, l->colour, 4);
}
void get_text_spacing(const TextLabel* l, float out[2]) {
  if (!l || !out) return;
  out[0] = l->char_spacing;
  out[1] = l->line_spacing;
}
float text_depth(const TextLabel* l) { return l ? l->depth : 0.0f; }
int text_style(const TextLabel* l) { return l ? l->style : 3; }
// The scaled size is cut to whole units, so a cell 13 wide at scale 0.5 reports 6.
void text_cell_size(const TextLabel* l, std::int16_t out[2]) {
  if (!l || !out) return;
  out[0] = static_cast<std::int16_t>(static_cast<float>(slot_cell_width(l->font_slot)) * l->glyph_scale_x);
  out[1] = static_cast<std::int16_t>(static_cast<float>(slot_line_height(l->font_slot)) * l->glyph_scale_y);
}
void set_styled_label_spacing(const float s[2]) {
  if (!s) return;
  g_labels.styled_spacing[0] = s[0];
  g_labels.styled_spacing[1] = s[1];
}
void clear_styled_label_spacing() { g_labels.styled_spacing[0] = g_labels.styled_spacing[1] = 0.0f; }

// Runs a full layout on each call, so the result reflects the current string, box and spacing
// whatever the dirty bits say. The width is that of the widest line before any shrinking to fit.
float text_label_width(TextLabel* l) {
  if (!l) return 0.0f;
  layout_label(l);
  return l->widest_line;
}
float text_label_height(TextLabel* l) {
  if (!l) return 0.0f;
  layout_label(l);
  return l->text_height;
}

// Replaces substitution tokens by their text and copies the other tokens byte for byte, including
// the control escapes the layout reads later. Returns the full length without the terminator even
// if the buffer is too small: "abcdef" into 4 bytes stores "abc" and returns 6.
std::size_t expand_label_string(const char* s, char* out, std::size_t size) {
  std::size_t n = 0;
  auto put = [&](const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++n)
      if (out && n + 1 < size) out[n] = bytes[i];
  };
  if (s) {
    // The reader carries state between calls, so a walk from the start of a string resets it
    // first.
    reset_text_reader();
    for (const char* p = s;;) {
      const TextToken& t = read_text_token(p);
      if (!t.is_character && t.kind == kTokenEnd) break;
      // A token of length 0 still advances by one byte, so the loop cannot stall.
      const std::size_t len = t.length ? t.length : 1;
      if (!t.is_character && t.kind == kTokenSubstitution && t.substitution_text)
        put(t.substitution_text, std::strlen(t.substitution_text));
      else
        put(p, len);
      p += len;
    }
  }
  if (out && size > 0) out[std::min(n, size - 1)] = 0;
  return n;
}

// ---------------------------------------------------------------------------
// Character measures

namespace {

// The advance of one character in a font (fallback font and substitute
// glyph included).
int char_advance(int font, std::uint32_t code) {
  const FontSlot* slot = glyph_font_slot(font, code);
  return glyph_advance(glyph_or_substitute(slot ? slot : font_slot(font), code));
}

}  // namespace

// Decides which pairs char_pair_spacing kerns. Digits and the space are not in the set, so "A1"
// gets 0.
bool is_word_char(std::uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x22 || c == 0x27 || c == 0x2c || c == 0x2e ||
         c == 0x3f || c == 0xC2BF20;
}

// Width of the first token. A control measures 0, and a substitution measures as the first
// character of its text. bytes receives the token's length in s, not in the expansion, so the
// caller can step past it.
int first_char_width(int font, const char* s, std::uint8_t* bytes) {
  if (bytes) *bytes = 0;
  if (!s) return 0;
  const TextToken& t = read_text_token(s);
  if (bytes) *bytes = t.length;
  if (!t.is_character) {
    if (t.kind == kTokenSubstitution && t.substitution_text && t.substitution_text[0]) {
      // t refers to the reader's token, and the recursive call reads another one. Both the text
      // and the length are therefore copied beforehand.
      const std::string expansion = t.substitution_text;
      const std::uint8_t keep = t.length;
      const int w = first_char_width(font, expansion.c_str(), nullptr);
      if (bytes) *bytes = keep;
      return w;
    }
    return 0;
  }
  return char_advance(font, t.code);
}

int char_pair_spacing(int font, const char* s) {
  if (!s) return 0;
  // Held by value because the second read would otherwise replace it.
  const TextToken first = read_text_token(s);
  if (!first.is_character || !is_word_char(first.code)) return 0;
  const TextToken second = read_text_token(s + first.length);
  if (!second.is_character || !is_word_char(second.code)) return 0;
  // Kerning works on a running state: the first step only records the left character, and the
  // second returns the adjustment for the pair, cut to an integer.
  KerningState k;
  kerning_begin(&k, font);
  kerning_step(&k, first.code);
  return static_cast<int>(kerning_step(&k, second.code));
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// A stretch of the text with one type. Its glyphs are a slice of the label's linked list, given by
// first and a count, and are not owned. The width is already scaled and includes the letter
// spacing after each glyph.
struct Segment {
  const char* text_start = nullptr;
  const char* text_end = nullptr;
  LabelGlyph* first = nullptr;
  int glyphs = 0;
  float width = 0.0f;
  int type = 0;  // 0 control, 1 word, 2 space run
  // The token kind for a newline, tab or spacing control, and 9 for other controls. layout_words
  // tests it as a plain number: 1 ends a line and 2 moves the pen by the segment's width.
  int control = 0;
  float value = 0.0f;
  int mark = 0;  // 1 starts a line, 2 dropped space run
};

// Covers the segments from first_segment up to but not including end_segment.
struct Line {
  std::size_t first_segment = 0;
  float width = 0.0f;
  // The width without space runs. Justifying shares out what the box has left over after this.
  float word_width = 0.0f;
  int space_runs = 0;
  std::size_t end_segment = 0;
};

struct ClipBounds {
  float x0, x1, y0, y1;
};

// Screen coordinates have their origin in the centre. With a half width of 320 the first corner
// may lie from -384 to 320; past the right or bottom edge nothing of the glyph can show, so those
// sides need no margin.
ClipBounds clip_bounds() {
  const float hw = g_screen_2d.half_width, hh = g_screen_2d.half_height;
  return {-hw - kClipMargin, hw, -hh - kClipMargin, hh};
}

// Works on label-relative corners and leaves them unchanged, so it can run again after a move. The
// caller zeroes drawn_count first. A glyph outside the bounds keeps its old projected points,
// which drawing ignores because drawn is 0.
void clip_and_project(TextLabel* l, LabelGlyph* g, const ClipBounds& b) {
  const float x = g->corners[0][0] + l->x, y = g->corners[0][1] + l->y;
  g->drawn = x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
  if (!g->drawn) return;
  const float offset[4] = {l->x, l->y, l->depth, 1.0f};
  project_points(g->projected, &g->corners[0][0], offset, 4);
  ++l->drawn_count;
}

// Each texel word packs the horizontal texel in bits 4 to 13 and the vertical one in bits 20 to
// 29. Corners 0 and 1 differ by the width, corners 0 and 2 by the height: horizontal texels 16 and
// 28 give a width of 12.
float cell_w(const LabelGlyph* g) {
  if (!g->cell) return 0.0f;
  return static_cast<float>(((g->cell->texels[1] >> 4) & 0x3ff) - ((g->cell->texels[0] >> 4) & 0x3ff));
}
float cell_h(const LabelGlyph* g) {
  if (!g->cell) return 0.0f;
  return static_cast<float>(((g->cell->texels[2] >> 20) & 0x3ff) - ((g->cell->texels[0] >> 20) & 0x3ff));
}

float line_height_of(const TextLabel* l) { return static_cast<float>(slot_line_height(l->font_slot)) * l->glyph_scale_y; }

// Measures segments, gathers them into lines, then moves the glyphs into place. The text bounds in
// g_labels are replaced on each call, but line starts are recorded only with keep_work.
void layout_words(TextLabel* l, bool keep_work) {
  const float sx = l->glyph_scale_x, sy = l->glyph_scale_y;
  const bool shrink = (l->format & kShrinkToFit) != 0;
  const int align = l->format & 0x0f;
  l->drawn_count = 0;
  g_labels.line_starts.clear();
  g_labels.text_start = l->string;
  g_labels.text_end = l->string ? l->string + std::strlen(l->string) : nullptr;
  // Text without glyphs still counts as one line of cell height, so an empty label keeps its place
  // in a panel.
  if (!l->glyphs_first) {
    std::int16_t cell[2];
    text_cell_size(l, cell);
    l->line_count = 1;
    l->text_height = cell[1];
    l->widest_line = 0.0f;
    if (keep_work) g_labels.line_starts.push_back(l->string);
    return;
  }
  // 1-2. Segments.
  std::vector<Segment> segs;
  // A spacing control replaces this for the rest of the text, across line breaks.
  float spacing = l->char_spacing;
  LabelGlyph* g = l->glyphs_first;
  KerningState k;
  reset_text_reader();
  // Tokens and glyphs advance in step: a character token uses up one glyph, a control none.
  // Whatever builds the glyph list has to keep that pairing, or characters get the wrong quads.
  for (const char* p = l->string; p;) {
    const TextToken& t = read_text_token(p);
    if (!t.is_character && t.kind == kTokenEnd) break;
    const char* start = p;
    p += t.length ? t.length : 1;
    if (!t.is_character) {
      Segment s;
      s.text_start = start;
      s.text_end = p;
      s.type = 0;
      s.control = t.kind == kTokenNewLine || t.kind == kTokenTab || t.kind == kTokenSpacing ? static_cast<int>(t.kind) : 9;
      if (t.kind == kTokenTab) s.width = s.value = static_cast<float>(t.tab_width);
      if (t.kind == kTokenSpacing) spacing = s.value = static_cast<float>(t.letter_spacing);
      segs.push_back(s);
      continue;
    }
    if (!g) break;
    const int type = t.code == 32 ? 2 : 1;
    // A control also ends a word, since its type differs. Kerning restarts with each segment, so
    // no pair is kerned across a space or a control.
    if (segs.empty() || segs.back().type != type) {
      Segment s;
      s.text_start = start;
      s.type = type;
      s.first = g;
      segs.push_back(s);
      kerning_begin(&k, l->font_id);
    }
    Segment& s = segs.back();
    s.text_end = p;
    // Quads are placed relative to the start of their segment, at height 0; the placement step
    // shifts them later. A word glyph takes its cell's size, a space its advance and height
    // metric.
    if (type == 1) {
      s.width += kerning_step(&k, t.code) * sx;
      set_glyph_quad(g, s.width, 0.0f, cell_w(g) * sx, cell_h(g) * sy);
    } else {
      const float adv = g->cell ? g->cell->advance : 0.0f;
      const float hm = g->cell ? g->cell->height_metric : 0.0f;
      set_glyph_quad(g, s.width, 0.0f, adv * sx, hm * sy);
    }
    // The spacing follows the last glyph too. With advance 10, spacing 1 and scale 0.5, each glyph
    // adds 5.5 on top of its kerning.
    s.width += ((g->cell ? g->cell->advance : 0.0f) + spacing) * sx;
    ++s.glyphs;
    g = g->next;
  }
  // 3-4. Runs and lines.
  std::vector<Line> lines;
  lines.push_back(Line{});
  // forced means a newline was just placed; pending means a space run was dropped at a break.
  // Either one makes the next word run open a new line. A newline belongs to the line it ends, so
  // one at the very end of the text adds no extra line.
  bool forced = false, pending = false;
  float widest = 0.0f;
  std::size_t i = 0;
  while (i < segs.size()) {
    // A run: one separator, or everything up to the next separator.
    std::size_t j = i;
    float run_width = 0.0f;
    // Only space runs and newlines separate runs. Tabs and spacing controls stay joined to the
    // words around them, so no line breaks there.
    const bool separator = segs[i].type == 2 || (segs[i].type == 0 && segs[i].control == 1);
    if (separator) {
      run_width = segs[i].width;
      j = i + 1;
    } else {
      while (j < segs.size() && !(segs[j].type == 2 || (segs[j].type == 0 && segs[j].control == 1))) run_width += segs[j++].width;
    }
    Line& line = lines.back();
    const bool line_empty = line.first_segment == i;
    // A run wider than the box stays on an otherwise empty line, so the loop always moves on. In a
    // box of 100, a line at 95 and a word of 20 make 115, and the word wraps. With shrink to fit,
    // width never breaks a line.
    const bool overflow = !shrink && !line_empty && line.width + run_width > l->box_width;
    if ((forced || pending || overflow) && !(line_empty && !forced && !pending)) {
      // A space run at a break, forced or by width, is dropped.
      if (segs[i].type == 2 && !pending) {
        segs[i].mark = 2;
        line.end_segment = j;
        pending = true;
        i = j;
        continue;
      }
      line.end_segment = i;
      lines.push_back(Line{});
      lines.back().first_segment = i;
      segs[i].mark = 1;
      forced = pending = false;
    }
    Line& cur = lines.back();
    cur.width += run_width;
    if (segs[i].type == 2) ++cur.space_runs;
    else if (!separator) cur.word_width += run_width;
    if (segs[i].type == 0 && segs[i].control == 1) forced = true;
    cur.end_segment = j;
    widest = std::max(widest, cur.width);
    i = j;
  }
  // Trims the last space run from the width and the run count so that it does not disturb
  // alignment. Words of 40 and 30 with two spaces of 6 measure 82, and 76 after the trim.
  for (Line& line : lines) {
    // A space run ending a line does not count.
    for (std::size_t s = line.end_segment; s > line.first_segment; --s) {
      const Segment& seg = segs[s - 1];
      if ((seg.type == 0 && seg.control == 1) || seg.mark == 2) continue;
      if (seg.type == 2) {
        line.width -= seg.width;
        --line.space_runs;
      }
      break;
    }
  }
  // Measured again because the trimming may have shortened the widest line.
  widest = 0.0f;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  // 5. Placement.
  const float lh = line_height_of(l), step = lh + l->line_spacing;
  const float n = static_cast<float>(lines.size());
  // The block counts the line spacing after the last line too. Three lines of step 20 in a box of
  // 100 start at 20 when centred and at 40 at the bottom.
  float top = 0.0f;
  if (l->vertical_alignment == 1) top = (l->box_height - n * step) / 2.0f;
  else if (l->vertical_alignment == 2) top = l->box_height - n * step;
  if (l->style) top -= 2.0f;
  top = std::floor(top);
  const ClipBounds bounds = clip_bounds();
  float y = top;
  for (const Line& line : lines) {
    float factor = 1.0f;
    // Each line shrinks by its own factor, and only horizontally: a line of 200 in a box of 150
    // gets 0.75 and keeps its height.
    if (shrink && line.width > l->box_width && line.width > 0.0f) factor = l->box_width / line.width;
    const float shown = line.width * factor;
    // A negative space means that runs keep their own width. Justifying a box of 100 with words of
    // 70 and two space runs makes each run 15 wide; the last line is stretched in the same way.
    float offset = 0.0f, space = -1.0f;
    if (align == kAlignCentre) offset = (l->box_width - shown) / 2.0f;
    else if (align == kAlignRight) offset = l->box_width - shown;
    else if (align == kAlignJustify && line.space_runs > 0) space = (l->box_width - line.word_width) / static_cast<float>(line.space_runs);
    if (l->style) offset -= 2.0f;
    offset = std::floor(offset);
    if (keep_work) g_labels.line_starts.push_back(segs[line.first_segment].text_start);
    float x = 0.0f;
    for (std::size_t s = line.first_segment; s < line.end_segment && s < segs.size(); ++s) {
      Segment& seg = segs[s];
      if (seg.mark == 2) continue;
      // Controls have no glyphs; among them only a tab moves the pen.
      if (seg.type == 0) {
        if (seg.control == 2) x += seg.width;
        continue;
      }
      LabelGlyph* gl = seg.first;
      const float seg_width = seg.type == 2 && space >= 0.0f ? space : seg.width;
      // Corners change in place from segment-relative to label-relative. This is correct only
      // because the segment step above set every one of these quads afresh in the same call.
      for (int k2 = 0; k2 < seg.glyphs && gl; ++k2, gl = gl->next) {
        for (auto& c : gl->corners) {
          c[1] += y;
          c[0] = offset + (x + c[0]) * factor;
        }
        clip_and_project(l, gl, bounds);
      }
      x += seg_width;
    }
    y += step;
  }
  // Glyphs of dropped space runs are not drawn.
  for (const Segment& seg : segs) {
    // The placement loop skipped these glyphs, so a drawn flag from an earlier layout would
    // survive without this.
    if (seg.mark != 2) continue;
    LabelGlyph* gl = seg.first;
    for (int k2 = 0; k2 < seg.glyphs && gl; ++k2, gl = gl->next) gl->drawn = 0;
  }
  l->line_count = static_cast<std::int32_t>(lines.size());
  // Comes to the number of lines times step, independent of the vertical alignment: three lines of
  // step 20 give 60.
  l->text_height = (y - step) + step - top;
  l->widest_line = widest;
}

// Breaks and places in one pass, one line per turn of the outer loop, with y counted from 0. The
// vertical offset needs the total height, so it is added at the end, and clipping waits for it.
void layout_chars(TextLabel* l) {
  if (!font_loaded(l->real_font)) return;
  const float sx = l->glyph_scale_x, sy = l->glyph_scale_y;
  const bool shrink = (l->format & kShrinkToFit) != 0;
  const int align = l->format & 0x0f;
  l->drawn_count = 0;
  float spacing = l->char_spacing;
  float y = 0.0f, widest = 0.0f;
  int lines = 0;
  LabelGlyph* g = l->glyphs_first;
  const char* p = l->string;
  reset_text_reader();
  for (bool more = true; more;) {
    // pen places the glyphs and includes kerning; width decides breaks and alignment and leaves
    // kerning out.
    float pen = 0.0f, width = 0.0f;
    LabelGlyph* line_first = g;
    int line_glyphs = 0;
    KerningState k;
    kerning_begin(&k, l->font_id);
    for (;;) {
      // A copy, since the look-ahead below reads another token.
      const TextToken t = read_text_token(p);
      if (!t.is_character) {
        // Stepping past the token first means a newline is consumed before the line ends. A text
        // ending in a newline therefore gets one more, empty line here.
        p += t.length ? t.length : 1;
        if (t.kind == kTokenEnd) {
          more = false;
          break;
        }
        if (t.kind == kTokenNewLine) break;
        if (t.kind == kTokenTab) {
          pen += t.tab_width;
          width += t.tab_width;
        }
        if (t.kind == kTokenSpacing) spacing = t.letter_spacing;
        continue;
      }
      if (!g) {
        more = false;
        break;
      }
      const float adv = g->cell ? g->cell->advance : 0.0f;
      if (!shrink && line_glyphs > 0) {
        const TextToken next = read_text_token(p + t.length);
        bool breaks = false;
        // If the next character may not start a line, this one stays only when both fit; otherwise
        // the two move down together. In a box of 100 at width 80 with advances of 12, this
        // character alone reaches 92, but the pair reaches 104, so the line breaks before it.
        if (g->next && next.is_character && in_line_start_rule(g->next->code)) {
          const float next_adv = g->next->cell ? g->next->cell->advance : 0.0f;
          breaks = (adv + next_adv + 2.0f * spacing) * sx + width > l->box_width;
        } else {
          breaks = (spacing + adv) * sx + width > l->box_width;
        }
        // Restore the reader's view of this token for the caller.
        read_text_token(p);
        // Neither p nor g has moved yet, so this character becomes the first of the next line.
        if (breaks) break;
      }
      pen += kerning_step(&k, t.code) * sx;
      set_glyph_quad(g, pen, y, cell_w(g) * sx, cell_h(g) * sy);
      pen += (spacing + adv) * sx;
      width += (spacing + adv) * sx;
      p += t.length;
      g = g->next;
      ++line_glyphs;
    }
    // Shrinking works as in the word layout. Justified text has no case of its own here and stays
    // at the left.
    float factor = 1.0f, offset = 0.0f;
    if (shrink && width > l->box_width && width > 0.0f) factor = l->box_width / width;
    const float shown = width * factor;
    if (align == kAlignCentre) offset = (l->box_width - shown) / 2.0f;
    else if (align == kAlignRight) offset = l->box_width - shown;
    if (l->style) offset -= 2.0f;
    offset = std::floor(offset);
    LabelGlyph* gl = line_first;
    for (int i = 0; i < line_glyphs && gl; ++i, gl = gl->next)
      for (auto& c : gl->corners) c[0] = offset + factor * c[0];
    widest = std::max(widest, width);
    y += line_height_of(l) + l->line_spacing;
    ++lines;
  }
  float top = 0.0f;
  if (l->vertical_alignment == 1) top = (l->box_height - y) / 2.0f;
  else if (l->vertical_alignment == 2) top = l->box_height - y;
  if (l->style) top -= 2.0f;
  top = std::floor(top);
  const ClipBounds bounds = clip_bounds();
  // Clipping needs final positions, so it runs only once the vertical offset is in the corners.
  for (LabelGlyph* gl = l->glyphs_first; gl; gl = gl->next) {
    for (auto& c : gl->corners) c[1] += top;
    clip_and_project(l, gl, bounds);
  }
  l->line_count = lines;
  l->text_height = y;
  l->widest_line = widest;
}

bool char_wrapping() { return g_labels.language >= 5 && g_labels.language <= 7; }

}  // namespace

// The word path also replaces the shared line work, so laying out any label this way discards the
// line starts kept for another text.
void layout_label(TextLabel* l) {
  if (!l) return;
  if (char_wrapping()) layout_chars(l);
  else layout_words(l, false);
}

// The cheap path after a move or a depth change: line breaks and corners stay, so a layout must
// have run before.
void reproject_label(TextLabel* l) {
  if (!l) return;
  l->drawn_count = 0;
  const ClipBounds b = clip_bounds();
  for (LabelGlyph* g = l->glyphs_first; g; g = g->next) clip_and_project(l, g, b);
}

// Uses the word layout whatever the language. The line starts point into this label's string and
// hold until it changes or another word layout runs.
void layout_label_keep_work(TextLabel* l) {
  if (l) layout_words(l, true);
}

// A line ends where the next one starts, so its range includes trailing spaces and the newline. A
// number out of range gives the whole recorded text instead of an error.
void label_line_bounds(int n, const char** start, const char** end) {
  const auto& s = g_labels.line_starts;
  if (n < 0 || static_cast<std::size_t>(n) >= s.size()) {
    if (start) *start = g_labels.text_start;
    if (end) *end = g_labels.text_end;
    return;
  }
  if (start) *start = s[static_cast<std::size_t>(n)];
  if (end) *end = static_cast<std::size_t>(n) + 1 < s.size() ? s[static_cast<std::size_t>(n) + 1] : g_labels.text_end;
}

void free_label_layout_work() {
  g_labels.line_starts.clear();
  g_labels.text_start = g_labels.text_end = nullptr;
}

// Clears the styled spacing as well, so a new spacing has to be set after the language. Existing
// labels are not marked dirty.
void set_text_language(int n) {
  g_labels.language = n;
  reset_text_reader();
  reset_inline_codes();
  clear_styled_label_spacing();
}

int text_language() { return g_labels.language; }

// ---------------------------------------------------------------------------
// Measuring

namespace {

// The lines of a text at a width: by characters for the text language 5,
// else by the word-wrapping layout of a temporary label. Either way the
// line starts are left for label_line_bounds until the measure ends.
struct Measure {
  // All the measuring happens here. If the text is null or the font is not loaded, valid stays
  // false and the results stay 0.
  Measure(const char* s, int font, float max_width);
  ~Measure() {
    // The shared pointers go before the label that owns the text they point into.
    free_label_layout_work();
    free_text_label(label);
  }
  // A copy would free the same label twice.
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  bool valid = false;
  int line_count = 0;
  float height = 0.0f;
  float widest = 0.0f;

 private:
  void fit_lines_by_label(const char* s, int real_font, float sx, float sy, float max_width);
  void fit_lines_by_char(const char* s, int real_font, float sx, float sy, float max_width);

  TextLabel* label = nullptr;
  std::string text;  // the measured text, escapes expanded (character path)
};

Measure::Measure(const char* s, int font, float max_width) {
  const FontAlias* a = find_font_alias(font);
  const int real = a ? a->real_font : font;
  if (!s || !font_loaded(real)) return;
  // Measuring uses the real font, so the alias scale has to be applied by hand.
  const bool scaled = a && a->kind == 2;
  const float sx = scaled ? a->scale_x : 1.0f, sy = scaled ? a->scale_y : 1.0f;
  if (g_labels.language == 5) fit_lines_by_char(s, real, sx, sy, max_width);
  else fit_lines_by_label(s, real, sx, sy, max_width);
}

void Measure::fit_lines_by_label(const char* s, int real_font, float sx, float sy, float max_width) {
  label = create_text_label_static(real_font, nullptr, s);
  if (!label) return;
  // The fields are set directly, which skips the minimum that clamp_box would enforce: a width
  // narrower than one cell is measured as given.
  label->glyph_scale_x = sx;
  label->glyph_scale_y = sy;
  label->box_width = max_width;
  label->box_height = FLT_MAX;
  layout_label_keep_work(label);
  valid = true;
  line_count = label->line_count;
  height = label->text_height;
  widest = label->widest_line;
}

// Each character advances the line by its width and the extra spacing (with
// the kerning between word characters); one that would pass the width starts
// the next line, unless it is the first of its line.
void Measure::fit_lines_by_char(const char* s, int real_font, float sx, float sy, float max_width) {
  // Sized without the terminator; the second call writes its zero onto the one the string already
  // keeps after its last character.
  text.resize(expand_label_string(s, nullptr, 0));
  expand_label_string(s, text.data(), text.size() + 1);
  const char* p = text.c_str();
  // From here on text must not change, since the line starts point into its buffer.
  g_labels.line_starts.assign(1, p);
  g_labels.text_start = p;
  g_labels.text_end = p + text.size();
  const float line_height = static_cast<float>(slot_line_height(font_slot(real_font))) * sy;
  float spacing = 0.0f, width = 0.0f;
  int on_line = 0;
  KerningState k;
  kerning_begin(&k, real_font);
  const auto next_line = [&](const char* start) {
    g_labels.line_starts.push_back(start);
    width = 0.0f;
    on_line = 0;
    kerning_begin(&k, real_font);
  };
  reset_text_reader();
  for (;;) {
    const TextToken t = read_text_token(p);
    if (!t.is_character) {
      if (t.kind == kTokenEnd) break;
      p += t.length ? t.length : 1;
      // The new line starts after the newline, so a text ending in one counts an extra empty line.
      if (t.kind == kTokenNewLine) next_line(p);
      else if (t.kind == kTokenTab) width += t.tab_width;
      else if (t.kind == kTokenSpacing) spacing = t.letter_spacing;
      continue;
    }
    const float advance = static_cast<float>(char_advance(real_font, t.code)) * sx + spacing;
    float kern = kerning_step(&k, t.code) * sx;
    // With a width of 30 and advances of 12, two characters reach 24 and a third would reach 36,
    // so it wraps.
    if (on_line > 0 && width + kern + advance > max_width) {
      next_line(p);
      // next_line restarted the kerning, so this character is fed in again as the left side of the
      // next pair. Its own kerning is dropped because nothing precedes it on the line.
      kerning_step(&k, t.code);
      kern = 0.0f;
    }
    width += kern + advance;
    ++on_line;
    widest = std::max(widest, width);
    p += t.length ? t.length : 1;
  }
  valid = true;
  line_count = static_cast<int>(g_labels.line_starts.size());
  height = static_cast<float>(line_count) * line_height;
}

}  // namespace

// Returns 0 when the text cannot be measured.
int text_line_count(const char* s, int font, float max_width) {
  const Measure m(s, font, max_width);
  return m.line_count;
}

// Copies line n, counted from 0, out of the expanded text, and cuts it to size - 1 bytes plus the
// terminator. Returns null for a missing line. The copy is needed because the measured text dies
// with m.
char* text_line(const char* s, char* buffer, std::size_t size, int font, int n, float max_width) {
  if (!buffer || size == 0) return nullptr;
  const Measure m(s, font, max_width);
  if (!m.valid || n < 0 || n >= m.line_count) return nullptr;
  const char *start, *end;
  label_line_bounds(n, &start, &end);
  std::size_t len = static_cast<std::size_t>(end - start);
  if (len >= size) len = size - 1;
  std::memcpy(buffer, start, len);
  buffer[len] = 0;
  return buffer;
}

float text_width(const char* s, int font) {
  // With no width limit only newlines break the text, so this is the width of its longest line.
  const Measure m(s, font, FLT_MAX);
  return m.widest;
}

float text_height(const char* s, int font, float max_width) {
  const Measure m(s, font, max_width);
  return m.height;
}

// ---------------------------------------------------------------------------
// Drawing

void draw_text_label_glyphs(void* p) {
  // Callback of the draw entry; p is the label registered in text_label_core. It draws the points
  // projected last and lays nothing out itself.
  auto* l = static_cast<TextLabel*>(p);
  plat::Direct3DDevice8* d = get_d3d_device();
  if (!l || !d) return;
  d->SetVertexShader(kFvfTex2D);
  set_2d_render_preset(0);
  set_2d_render_preset(4);
  for (LabelGlyph* g = l->glyphs_first; g; g = g->next) {
    // Spaces have a quad for layout but nothing to show. Glyphs without a cell or page have no
    // texture to bind.
    if (g->colour[3] == 0 || g->code == 32 || !g->drawn || !g->cell || !g->cell->page) continue;
    const GlyphPage* page = g->cell->page;
    const auto number = static_cast<std::uint32_t>(page->number);
    bind_texture(number, number);
    // The vertices carry no colour, so each glyph's colour goes through the texture factor.
    d->SetRenderState(plat::D3DRS_TEXTUREFACTOR, d3d_colour(g->colour));
    // The image stores its size as a power of two: an exponent of 8 means 256 texels.
    const auto tw = static_cast<std::uint32_t>(1u << image_width_exp(page->image));
    const auto th = static_cast<std::uint32_t>(1u << image_height_exp(page->image));
    VertexTex2D v[4];
    // The corners are already in strip order, so four vertices make the two triangles. The texel
    // words are unpacked as in cell_w and cell_h, then scaled by the page size.
    for (int i = 0; i < 4; ++i) {
      float pos[4];
      console_vertex_position(g->projected[i], pos);
      const auto word = static_cast<std::uint32_t>(g->cell->texels[i]);
      v[i] = {pos[0], pos[1], pos[2], pos[3], console_texel_to_coordinate((word >> 4) & 0x3ff, tw),
              console_texel_to_coordinate((word >> 20) & 0x3ff, th)};
    }
    d->SetRenderState(plat::D3DRS_ZWRITEENABLE, 1);
    d->DrawPrimitiveUP(plat::D3DPT_TRIANGLESTRIP, 2, v, sizeof(VertexTex2D));
  }
}

void reset_label_globals() {
  // Returns to language 0, and so to word wrapping, and forgets the styled spacing and line work.
  // Labels that exist are not freed.
  g_labels = LabelGlobals{};
}
