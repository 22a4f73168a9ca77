// The reader never reads past the terminating NUL: a multi-byte character
// or an inline code cut short by the end of the text is consumed up to the
// NUL as a refused token, and lead bytes of sequences longer than four bytes
// are refused one byte at a time.
#include "ui2d/text_reader.h"

#include <cstring>
#include <vector>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"
#include "ui2d/fonts.h"
#include "ui2d/texture_utils.h"
#include "ui2d/textures_2d.h"

namespace {

// Lifetime: the reader and the substitution slots are reset by
// set_text_language (start-up, language change); kerning tables by
// set_kerning_table_count (init_fonts).
struct TextReaderState {
  // The one token every read overwrites. Fields that do not belong to the token just read keep
  // their earlier values, so a colour or letter spacing is still there after later characters.
  TextToken token;
  SubstitutionCallback slots[kSubstitutionSlots] = {};
  // Answer slot between a substitution callback and read_inline_code: the callback fills both
  // fields through set_substitution_text, and they are copied into the token as soon as it
  // returns.
  const char* pending_text = nullptr;
  int pending_value = 0;
  // Indexed by real font number. The list holds borrowed pointers; a null entry means the font has
  // no kerning.
  std::vector<const KerningTable*> kerning;
  // Extra pixels put before a glyph by text_to_texture_in; may be negative.
  std::int8_t texture_spacing = 0;
};
TextReaderState g_reader;

// Accepts lower-case digits only. Anything else, 'A' to 'F' included, counts as 0.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Bytes available from p up to (not including) the NUL, at most n.
int available(const char* p, int n) {
  int i = 0;
  while (i < n && p[i] != 0) ++i;
  return i;
}

// The length passed in is at least 1, because each caller has already seen a non-zero byte at the
// start. A consumer stepping by it therefore moves on, and lands on the NUL at the latest.
void refuse(TextToken& t, std::uint8_t length) {
  t.is_character = 0;
  t.kind = kTokenRefused;
  t.length = t.shown_length = length;
}

void read_inline_code(const char* p, TextToken& t) {
  // p points at the byte 17.
  if (available(p + 1, 1) < 1) return refuse(t, 1);
  const char letter = p[1];
  // The totals count the byte 17 and the letter too. Each code checks its total before reading an
  // argument, which keeps the reads in front of the NUL.
  auto need = [&](int total) { return available(p, total) == total; };
  switch (letter) {
    case 'c': {
      // Byte 17, the letter and eight hex digits, two for each component: "c80ff0040" gives 128,
      // 255, 0, 64.
      if (!need(10)) return refuse(t, static_cast<std::uint8_t>(available(p, 10)));
      for (int i = 0; i < 4; ++i)
        t.colour[i] = static_cast<std::uint8_t>(hex_digit(p[2 + 2 * i]) * 16 + hex_digit(p[3 + 2 * i]));
      // Reading on does not clear this; it stays 1 until the token itself is reset.
      t.colour_set = 1;
      t.kind = kTokenColour;
      t.length = t.shown_length = 10;
      return;
    }
    case 'm': {
      if (!need(5)) return refuse(t, static_cast<std::uint8_t>(available(p, 5)));
      // The three name bytes are followed directly by more text, so they are copied out and
      // terminated for the lookup.
      char name[4] = {p[2], p[3], p[4], 0};
      t.font = static_cast<std::uint8_t>(font_by_name(name));
      t.kind = kTokenFont;
      t.length = t.shown_length = 5;
      return;
    }
    case 'w': {
      if (!need(4)) return refuse(t, static_cast<std::uint8_t>(available(p, 4)));
      // Two hex digits taken as a signed byte: "05" is 5, while "fe" is 254 and becomes -2.
      t.letter_spacing = static_cast<std::int8_t>(hex_digit(p[2]) * 16 + hex_digit(p[3]));
      t.kind = kTokenSpacing;
      t.length = t.shown_length = 4;
      return;
    }
    default: break;
  }
  // The position in this list is the slot number taken by set_substitution_callback: 'j' is slot 0
  // and 'q' slot 6. Reordering it would send codes to the wrong callbacks.
  static const char kLetters[kSubstitutionSlots] = {'j', 'k', 'l', 'p', 'n', 'o', 'q'};
  for (int slot = 0; slot < kSubstitutionSlots; ++slot) {
    if (letter != kLetters[slot]) continue;
    if (!need(3)) return refuse(t, static_cast<std::uint8_t>(available(p, 3)));
    // Cleared before the call, so an empty slot or a callback that answers nothing yields null
    // text and shown length 0 instead of the previous answer.
    g_reader.pending_text = nullptr;
    g_reader.pending_value = 0;
    // The callback gets a pointer to its one argument byte inside the string; the rest of the text
    // follows it without a terminator.
    if (g_reader.slots[slot]) g_reader.slots[slot](p + 2);
    t.kind = kTokenSubstitution;
    // Three bytes are consumed from the source string, whereas the shown length is the value the
    // callback supplied, cut to one byte.
    t.length = 3;
    t.substitution_text = g_reader.pending_text;
    t.shown_length = static_cast<std::uint8_t>(g_reader.pending_value);
    return;
  }
  // A letter that names no code: two bytes, kind left as it was.
  t.length = t.shown_length = 2;
}

}  // namespace

void reset_text_reader() { g_reader.token = TextToken{}; }

const TextToken& current_text_token() { return g_reader.token; }

// Returns a reference to the shared token, valid until the next read; use copy_text_token to keep
// one. The caller advances by length itself. Test is_character before kind, since reading a
// character leaves kind at its old value. A null pointer reads as an empty string.
const TextToken& read_text_token(const char* p) {
  TextToken& t = g_reader.token;
  static const char kEmpty[1] = {0};
  if (!p) p = kEmpty;
  const auto b = static_cast<std::uint8_t>(p[0]);
  if (b < 32) {
    t.is_character = 0;
    switch (b) {
      // The length is 1 here too, so a caller has to stop on this kind; stepping over it would
      // leave the string.
      case 0: t.kind = kTokenEnd; t.length = t.shown_length = 1; break;
      case 10: t.kind = kTokenNewLine; t.length = t.shown_length = 1; break;
      case 9:
        // The byte after the tab is its width, read as signed. A zero there is the end of the
        // text, so only the tab itself is consumed.
        if (p[1] == 0) return refuse(t, 1), t;
        t.kind = kTokenTab;
        t.tab_width = static_cast<std::int8_t>(p[1]);
        t.length = t.shown_length = 2;
        break;
      case 13: t.kind = kTokenReturn; t.length = t.shown_length = 1; break;
      case kInlineCodeByte: read_inline_code(p, t); break;
      default: t.length = t.shown_length = 1; break;
    }
    return t;
  }
  int length = 1;
  if (b >= 128) {
    length = 0;
    // Counts the leading one bits of the lead byte: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4.
    // Bytes 0x80 to 0xBF have a single one and are raised to 2 below.
    for (int bit = 7; bit >= 0 && (b >> bit) & 1; --bit) ++length;
    if (length < 2) length = 2;
    if (length > 4) return refuse(t, 1), t;
    if (available(p, length) < length) return refuse(t, static_cast<std::uint8_t>(available(p, length))), t;
  }
  std::uint32_t code = 0;
  // Packs the raw bytes, first byte highest, without decoding them: C3 A9 becomes 0xC3A9, not
  // 0xE9. Character codes compared with this one must be in the same form.
  for (int i = 0; i < length; ++i) code = (code << 8) | static_cast<std::uint8_t>(p[i]);
  t.is_character = 1;
  t.code = code;
  t.length = t.shown_length = static_cast<std::uint8_t>(length);
  return t;
}

bool copy_text_token(TextToken* destination) {
  if (!destination || destination == &g_reader.token) return false;
  *destination = g_reader.token;
  return true;
}

// A null callback empties the slot; a slot number out of range is ignored.
void set_substitution_callback(int slot, SubstitutionCallback callback) {
  if (slot >= 0 && slot < kSubstitutionSlots) g_reader.slots[slot] = callback;
}

// Stores the pointer, not the text, so the text has to outlive the use of the token that carries
// it.
void set_substitution_text(const char* text, int value) {
  g_reader.pending_text = text;
  g_reader.pending_value = value;
}

void reset_inline_codes() {
  for (auto& s : g_reader.slots) s = nullptr;
  g_reader.pending_text = nullptr;
  g_reader.pending_value = 0;
}

// ---------------------------------------------------------------------------
// Kerning

void set_kerning_table_count(int n) { g_reader.kerning.assign(static_cast<std::size_t>(n > 0 ? n : 0), nullptr); }

void set_kerning_table(int index, const KerningTable* table) {
  if (index >= 0 && static_cast<std::size_t>(index) < g_reader.kerning.size())
    g_reader.kerning[static_cast<std::size_t>(index)] = table;
}

// Has to accept exactly the characters kerning_row_index gives a row to. The numbers are the
// double quote, apostrophe, comma, full stop and question mark.
bool is_kernable(std::uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 34 || c == 39 || c == 44 || c == 46 || c == 63;
}

namespace {
// Fixes the row order of a kerning table: capitals 0 to 25, small letters 26 to 51, punctuation 52
// to 56. For example 'b' is row 27.
int kerning_row_index(std::uint32_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  if (c >= 'a' && c <= 'z') return 26 + static_cast<int>(c - 'a');
  switch (c) {
    case 34: return 52;
    case 39: return 53;
    case 44: return 54;
    case 46: return 55;
    case 63: return 56;
    default: return -1;
  }
}
}  // namespace

// Clears any earlier pair, so call it at the start of each line.
void kerning_begin(KerningState* s, int font) {
  if (!s) return;
  *s = KerningState{};
  const int count = static_cast<int>(g_reader.kerning.size());
  // Numbers below the table count are real fonts and keep scale 1. Other numbers are looked up as
  // an alias, which uses its real font's table with the alias's own scale.
  if (font >= 0 && font < count) {
    s->table = g_reader.kerning[static_cast<std::size_t>(font)];
  } else if (const FontAlias* a = find_font_alias(font)) {
    if (a->real_font >= 0 && a->real_font < count) s->table = g_reader.kerning[static_cast<std::size_t>(a->real_font)];
    s->scale_x = a->scale_x;
    s->scale_y = a->scale_y;
  }
  // Mode 0 means no table, 1 a table but no left-hand character yet, and 2 that the left-hand
  // character's row is selected and the next character may complete a pair.
  s->mode = s->table ? 1 : 0;
}

void kerning_select(KerningState* s, std::uint32_t code) {
  if (!s || !s->table) return;
  const int row = kerning_row_index(code);
  s->row = row >= 0 ? s->table->rows[row] : nullptr;
  if (s->row) s->mode = 2;
}

// Searches the selected row for the right-hand character; a pair that is not listed gives 0.
float kerning_amount(KerningState* s, std::uint32_t code) {
  if (!s || !s->row) return 0.0f;
  float amount = 0.0f;
  // Rows end with code -1; a row is never longer than the characters it can name.
  for (const KerningPair* p = s->row; p->next != -1; ++p)
    if (static_cast<std::uint32_t>(p->next) == code) {
      // Table amounts are in unscaled units: -3 at scale 0.5 gives -1.5.
      amount = static_cast<float>(p->amount) * s->scale_x;
      break;
    }
  s->mode = 1;
  return amount;
}

void kerning_end_pair(KerningState* s) {
  if (s && s->mode == 2) s->mode = 1;
}

// For "AV", the 'A' returns 0 and selects row 0; the 'V' is then looked up in row 0 before its own
// row 21 replaces it. Selecting first would look the character up in its own row.
float kerning_step(KerningState* s, std::uint32_t code) {
  if (!s || s->mode == 0) return 0.0f;
  // A space, digit or other character without a row breaks the pair, so the letters on either side
  // of it are not kerned together.
  if (!is_kernable(code)) {
    s->mode = 1;
    s->row = nullptr;
    return 0.0f;
  }
  float amount = 0.0f;
  if (s->mode == 2) amount = kerning_amount(s, code);
  kerning_select(s, code);
  return amount;
}

// ---------------------------------------------------------------------------
// Text textures

float decimal_ratio(int n, int a, int b) {
  if (a == 0) return 0.0f;
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  // Computes b / a rounded to n decimals in integers, half of a being added before the division: n
  // 2, a 3, b 2 gives (200 + 1) / 3 = 67, so 0.67.
  return static_cast<float>((static_cast<std::int64_t>(b) * p + a / 2) / a) / static_cast<float>(p);
}

void set_text_texture_spacing(std::int8_t spacing) { g_reader.texture_spacing = spacing; }

TextTexture* text_to_texture(int font, int max_width, int max_height, const char* text) {
  return text_to_texture_in(font, max_width, max_height, text, heap_current_area());
}

namespace {

// Where a glyph will go. Positions are collected first because the image size is known only once
// every line has been measured.
struct Placement {
  FontGlyph glyph;
  int x, y;
};

// Texture coordinates reach only as far as the used part of the power-of-two texture. For 4-bit
// images both widths are in bytes, so their ratio is the same as in pixels.
void fill_corners(TextTexture* t) {
  const float uw = decimal_ratio(5, t->texture_byte_width, t->used_width);
  const float vh = decimal_ratio(5, t->texture_height, t->used_height);
  const float c[4][3] = {{0, 0, 1}, {uw, 0, 1}, {0, vh, 1}, {uw, vh, 1}};
  std::memcpy(t->corners, c, sizeof c);
  const auto w = static_cast<std::int16_t>(t->used_width), h = static_cast<std::int16_t>(t->used_height);
  const std::int16_t p[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  std::memcpy(t->corner_positions, p, sizeof p);
}

// Gives up the old number and registration before adopting the new ones. Callers come here only
// after the new texture exists, so a failed slant or scale leaves the old one in place.
void take_texture(TextTexture* t, RegisteredTexture* r) {
  free_text_texture_id(t->number);
  if (t->registered) release_texture(t->registered);
  t->registered = r;
  t->image = r->image;
  t->number = static_cast<std::int32_t>(image_texture_number(r->image));
}

}  // namespace

// Works in two passes: the first reads tokens and places glyphs, the second draws them into a
// canvas of the size found. The two size limits are ignored. The result is null for null text, a
// font that is not loaded, or a failed allocation or registration.
TextTexture* text_to_texture_in(int font, int, int, const char* text, int area) {
  if (!text || !font_loaded(font)) return nullptr;
  const FontSlot* slot = font_slot(font);
  if (!slot) return nullptr;
  const int line_height = slot_line_height(slot);
  const bool four_bit = font_palette_size(slot) == 16;
  std::vector<Placement> placements;
  int pen_x = 0, pen_y = 0, widest = 0, lines = 0;
  const char* p = text;
  for (bool more = true; more;) {
    KerningState k;
    kerning_begin(&k, font);
    for (;;) {
      const TextToken& t = read_text_token(p);
      p += t.length ? t.length : 1;
      if (t.is_character) {
        std::uint32_t code = t.code;
        // The texture draws from one font slot with one palette, so a character that belongs to
        // another real font is set as a space.
        if (glyph_font(font, code) != real_font_number(font)) code = 32;
        const FontGlyph g = glyph_or_substitute(slot, code);
        // The pen is a whole number and the kerned sum is truncated: 10 - 1.5 becomes 8.
        pen_x = static_cast<int>(static_cast<float>(pen_x) + kerning_step(&k, code));
        // Spacing is skipped when it would bring the pen to 0 or below, so a negative value does
        // not push a line's first glyph off the left edge.
        if (g_reader.texture_spacing + pen_x > 0) pen_x += g_reader.texture_spacing;
        placements.push_back({g, pen_x, pen_y});
        pen_x += glyph_advance(g);
        continue;
      }
      if (t.kind == kTokenEnd || t.kind == kTokenNewLine) {
        more = t.kind == kTokenNewLine;
        break;
      }
      // Colour, font, spacing and substitution codes take up no room and draw nothing here.
      if (t.kind == kTokenTab) pen_x += t.tab_width;
    }
    if (pen_x > widest) widest = pen_x;
    pen_x = 0;
    pen_y += line_height;
    ++lines;
  }
  const int total_height = pen_y;
  // Widths of 4-bit textures are counted in bytes of two pixels: 101 pixels need 51 bytes, giving
  // a side of 64 bytes or 128 pixels.
  const int used_width = four_bit ? (widest + 1) / 2 : widest;
  const int W = power_of_two_side(used_width), H = power_of_two_side(total_height);
  const int pixel_w = four_bit ? 2 * W : W;
  TextTexture* tt = alloc_text_texture(area);
  if (!tt) return nullptr;
  const int type = four_bit ? kImageType4Bit : kImageType8Bit;
  void* block = image_alloc(type, pixel_w, H, area);
  ImageBuffer* image = block ? image_create(block, static_cast<std::uint32_t>(tt->number), type, pixel_w, H) : nullptr;
  if (!image) {
    if (block) heap_free(block);
    free_text_texture(tt);
    return nullptr;
  }
  image_set_palette(image, font_palette(slot));
  // One byte a pixel while placing; packed afterwards for 4-bit images.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(pixel_w) * H, 0);
  std::vector<std::uint8_t> rows;
  for (const Placement& pl : placements) {
    if (!inflate_glyph(pl.glyph, rows)) continue;
    const int bpr = glyph_bytes_per_row(pl.glyph), nrows = glyph_rows(pl.glyph);
    const int row_pixels = four_bit ? 2 * bpr : bpr;
    for (int r = 0; r < nrows; ++r)
      for (int i = 0; i < row_pixels; ++i) {
        const std::uint8_t byte = rows[static_cast<std::size_t>(r) * bpr + (four_bit ? i / 2 : i)];
        // Glyph rows hold the left pixel in the high nibble: 0xA3 is 10, then 3. The packing below
        // puts the left pixel in the low nibble, as the image expects, so that pair is stored as
        // 0x3A.
        const std::uint8_t v = four_bit ? ((i & 1) ? (byte & 15) : (byte >> 4)) : byte;
        const int x = pl.x + i, y = pl.y + r;
        // Empty pixels are skipped so that the blank margin of a kerned glyph does not erase its
        // neighbour.
        if (v == 0 || x < 0 || x >= pixel_w || y < 0 || y >= H) continue;
        std::uint8_t& d = canvas[static_cast<std::size_t>(y) * pixel_w + x];
        // Where glyphs overlap, 4-bit values are merged with OR (5 and 2 give 7), while in 8-bit
        // the later glyph wins.
        d = four_bit ? static_cast<std::uint8_t>(d | v) : v;
      }
  }
  std::vector<std::uint8_t> pixels;
  if (four_bit) {
    pixels.assign(canvas.size() / 2, 0);
    for (std::size_t i = 0; i < canvas.size(); ++i)
      pixels[i / 2] |= static_cast<std::uint8_t>((i & 1) ? (canvas[i] << 4) : canvas[i]);
  } else {
    pixels.swap(canvas);
  }
  image_set_pixels(image, pixels.data());
  tt->format = four_bit ? 1 : 2;
  tt->image = image;
  tt->used_width = static_cast<std::uint16_t>(used_width);
  tt->used_height = static_cast<std::uint16_t>(total_height);
  tt->pixel_width = static_cast<std::uint16_t>(four_bit ? 2 * used_width : used_width);
  tt->height = static_cast<std::uint16_t>(total_height);
  tt->texture_byte_width = static_cast<std::uint16_t>(W);
  tt->texture_height = static_cast<std::uint16_t>(H);
  tt->scale = 1.0f;
  fill_corners(tt);
  if (!register_text_texture(tt)) {
    free_text_texture(tt);
    return nullptr;
  }
  (void)lines;
  return tt;
}

// Returns 1 on success; on 0 the texture is unchanged.
int slant_text_texture(TextTexture* t, std::uint8_t shift, int area) {
  if (!t || shift == 0 || !t->registered) return 0;
  const std::int32_t number = alloc_text_texture_id();
  if (number == 0) return 0;
  // Only the used columns are slanted, not the padding on the right.
  const int limit = t->pixel_width;
  RegisteredTexture* r = make_slanted_texture(t->registered, shift, t->height, &limit, number, area);
  if (!r) {
    free_text_texture_id(number);
    return 0;
  }
  take_texture(t, r);
  // The top row moves right by the whole shift, so the used width grows by it, in bytes for 4-bit:
  // a shift of 3 pixels adds 2 bytes.
  t->used_width = static_cast<std::uint16_t>(t->used_width + (t->format == 1 ? (shift + 1) / 2 : shift));
  t->pixel_width = static_cast<std::uint16_t>(t->format == 1 ? 2 * t->used_width : t->used_width);
  t->texture_byte_width = static_cast<std::uint16_t>(power_of_two_side(t->used_width));
  return 1;
}

int scale_text_texture(TextTexture* t, const float* scale, int area) {
  if (!t || !scale || !t->registered) return 0;
  const std::int32_t number = alloc_text_texture_id();
  if (number == 0) return 0;
  // Restricts the scaling to the used area, leaving the padding out.
  const std::int16_t size[2] = {static_cast<std::int16_t>(t->pixel_width), static_cast<std::int16_t>(t->height)};
  RegisteredTexture* r = make_scaled_texture(t->registered, scale, size, number, area);
  if (!r) {
    free_text_texture_id(number);
    return 0;
  }
  take_texture(t, r);
  // Truncated like the scaled image's own size: 51 at 0.5 gives 25.
  t->used_width = static_cast<std::uint16_t>(static_cast<float>(t->used_width) * scale[0]);
  t->used_height = static_cast<std::uint16_t>(static_cast<float>(t->used_height) * scale[1]);
  t->pixel_width = static_cast<std::uint16_t>(t->format == 1 ? 2 * t->used_width : t->used_width);
  t->height = t->used_height;
  t->texture_byte_width = static_cast<std::uint16_t>(power_of_two_side(t->used_width));
  t->texture_height = static_cast<std::uint16_t>(power_of_two_side(t->used_height));
  return 1;
}

void reset_text_reader_state() {
  g_reader = TextReaderState{};
}
