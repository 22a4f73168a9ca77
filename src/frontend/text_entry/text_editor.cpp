// The editor keeps its text in one bounded UTF-8 buffer. Every position an
// operation takes or gives is a character index; a character starts at
// every byte that is not a continuation byte (0x80..0xBF). An insertion is
// checked against the byte limit, the character limit and the kind's filter,
// then shortened to what fits; whatever the owner's limits, the buffer's own
// bound (kEntryTextMax bytes) holds.
#include "frontend/text_entry/text_editor.h"

#include <algorithm>
#include <cstring>

#include "frontend/text_entry/onscreen_keyboard.h"
#include "frontend/text_entry/text_entry.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/text_encoding.h"
#include "ui2d/text_labels.h"

// The functions here take no state argument and edit this record in place, so one entry runs at a
// time. The cursor and the scroll start count characters, never bytes.
TextEntryState g_text_entry;

namespace {

// The terminating 0 counts as a lead byte too, which is what stops the backward cutting loops at
// the end of a string.
bool is_lead(unsigned char c) { return (c & 0xC0) != 0x80; }

int char_count(const char* s) { return static_cast<int>(utf8_char_count(s ? s : "")); }

// A limit of 0 or less means the buffer's own bound: 512 stays 512, while 0 and 2000 both give
// 1023.
int byte_limit() {
  const int m = g_text_entry.max_bytes;
  return m > 0 ? std::min(m, kEntryTextMax) : kEntryTextMax;
}

// Gives back -1 so that a caller can sound the refusal and leave in one statement.
int refuse() {
  SD_call(kSoundMenuRefused);
  return -1;
}

// The byte length of the first n characters of s (whole string when n is
// beyond its end).
std::size_t bytes_of_chars(const char* s, int n) {
  // Needs a non-null s and an n of 0 or more: otherwise char_pointer answers with a separate empty
  // string, and the difference would be no offset into s.
  return static_cast<std::size_t>(char_pointer(s, n) - s);
}

// Cuts s in place to at most `bytes` bytes, at a whole character.
void cut_to_bytes(char* s, std::size_t bytes) {
  std::size_t n = std::strlen(s);
  if (n <= bytes) return;
  // s[n] is the first byte to be dropped, so the cut moves back until that byte starts a
  // character. With "aé" (61 C3 A9) and 2 bytes, s[2] is a continuation byte, s[1] is a lead, and
  // "a" remains.
  n = bytes;
  while (n > 0 && !is_lead(static_cast<unsigned char>(s[n]))) --n;
  s[n] = 0;
}

// The length is measured in bytes, so a single multi-byte character is refused just like a text of
// two letters.
bool single_of(const char* s, const char* allowed_symbols, bool letters, bool digits) {
  if (std::strlen(s) != 1) return false;
  const char c = s[0];
  if (digits && c >= '0' && c <= '9') return true;
  if (letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return true;
  return c != 0 && std::strchr(allowed_symbols, c) != nullptr;
}

// e is the caret's distance from the left edge of the field. Either label may be null, and is then
// skipped.
void show_caret_at(float e) {
  TextEntryState& t = g_text_entry;
  if (t.text_label) set_text_position(t.text_label, t.field_x, t.field_y);
  if (t.caret_label) set_text_position(t.caret_label, t.field_x + e, t.field_y);
}

// Width of the first n characters of what the field shows from the scroll
// start (stars in the masked display).
int shown_width(int n) {
  TextEntryState& t = g_text_entry;
  // Stars all look alike, so only their number matters and the scroll start plays no part. The
  // clamp keeps the terminator inside the array.
  if (t.entry_flags & kEntryMaskedDisplay) {
    char stars[kEntryBufferSize];
    const int k = std::clamp(n, 0, kEntryTextMax);
    std::memset(stars, '*', static_cast<std::size_t>(k));
    stars[k] = 0;
    return text_width_chars(stars, k);
  }
  return text_width_chars(char_pointer(t.buffer, t.scroll_start), n);
}

}  // namespace

// Counts lead bytes until n characters have been passed. In "éa", character 1 is at byte 2, and an
// n of 2 or more gives the terminator. The result points into the caller's text, which lets the
// deleting functions write through it; the shared empty string given for null or a negative n must
// not be written to.
const char* char_pointer(const char* text, int n) {
  static const char kEmpty[1] = {0};
  if (!text || n < 0) return kEmpty;
  const char* p = text;
  int seen = 0;
  while (*p) {
    if (is_lead(static_cast<unsigned char>(*p))) {
      if (seen == n) return p;
      ++seen;
    }
    ++p;
  }
  return p;
}

// The destination is emptied before the source is read, so the two must not overlap.
void copy_chars(const char* source, char* destination, std::size_t destination_size, int n) {
  if (!destination || destination_size == 0) return;
  destination[0] = 0;
  if (!source || n <= 0) return;
  std::size_t bytes = std::min(bytes_of_chars(source, n), destination_size - 1);
  // A character that does not fit whole is left out.
  while (bytes > 0 && !is_lead(static_cast<unsigned char>(source[bytes]))) --bytes;
  std::memcpy(destination, source, bytes);
  destination[bytes] = 0;
}

void insert_at_char(int n, char* text, std::size_t text_size, const char* insertion) {
  if (!text || text_size == 0 || !insertion) return;
  // The result is put together aside because head and tail come from the very text being replaced.
  // If the parts and the terminator do not fit here, the text is left unchanged.
  char scratch[2 * kEntryBufferSize];
  const std::size_t head = bytes_of_chars(text, n);
  const std::size_t ins = std::strlen(insertion);
  const std::size_t tail = std::strlen(text + head);
  if (head + ins + tail >= sizeof scratch) return;
  std::memcpy(scratch, text, head);
  std::memcpy(scratch + head, insertion, ins);
  std::memcpy(scratch + head + ins, text + head, tail + 1);
  // What exceeds the size is lost from the end of the combined text, not from the insertion.
  // insert_entry_text shortens its part beforehand, so nothing is lost on that path.
  cut_to_bytes(scratch, text_size - 1);
  std::memcpy(text, scratch, std::strlen(scratch) + 1);
}

// A character counts only if its last byte is within the limit. For "aéb" and 2 bytes, "a" ends at
// 1 but "é" ends at 3, so the answer is 1.
int chars_within_bytes(const char* text, int bytes) {
  if (!text || bytes <= 0) return 0;
  int n = 0;
  for (const char* p = text; *p; ++n) {
    const char* next = char_pointer(p, 1);
    if (next - text > bytes) break;
    p = next;
  }
  return n;
}

int text_width_chars(const char* text, int n) {
  int w = 0;
  const char* p = text ? text : "";
  for (int i = 0; i < n && *p; ++i) {
    std::uint8_t bytes = 0;
    w += first_char_width(kEntryFont, p, &bytes);
    // The step comes from char_pointer, not from the byte count the font call reports, so widths
    // and cursor positions agree on what a character is.
    const char* next = char_pointer(p, 1);
    p = next;
  }
  return w;
}

void cp1252_to_utf8(const char* in, char* out, std::size_t out_size) {
  // Windows-1252 0x80..0x9F; 0 marks the five undefined places.
  static constexpr std::uint16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::uint16_t wide[kEntryBufferSize];
  std::size_t o = 0;
  // The bound on o keeps one place free for the closing 0; longer input is cut there.
  for (const auto* p = reinterpret_cast<const unsigned char*>(in ? in : ""); *p && o + 1 < kEntryBufferSize; ++p) {
    std::uint16_t c = *p;
    // Byte 0x99, for example, takes entry 25 and becomes 0x2122. An undefined byte becomes 0 and
    // ends the loop at the next test.
    if (c >= 0x80 && c <= 0x9F) c = kHigh[c - 0x80];
    if (c == 0) break;
    if (c == 0xA2) c = 0xFFE0;
    else if (c == 0xA3) c = 0xFFE1;
    else if (c == 0xB7) c = 0x30FB;
    else if (c == 13) c = 0xE0B7;
    wide[o++] = c;
  }
  wide[o] = 0;
  wide_to_utf8(wide, out, out_size);
}

bool font_has_glyphs(const char* text) {
  for (const char* p = text ? text : ""; *p;) {
    const char* next = char_pointer(p, 1);
    std::uint32_t code = 0;
    // The glyph lookup is given the character's UTF-8 bytes packed into one number, not its
    // Unicode value: "é" is 0xC3A9, not 0xE9.
    for (const char* b = p; b < next; ++b) code = (code << 8) | static_cast<unsigned char>(*b);
    if (glyph_font(kEntryFont, code) < 0) return false;
    p = next;
  }
  return true;
}

int entry_char_allowed(const char* text) {
  const TextEntryState& t = g_text_entry;
  switch (t.kind) {
    case kEntryFileName: return single_of(text, "-._", true, true) ? 0 : 1;
    case kEntryAddress: return single_of(text, "!#$%*+-.:@_", true, true) ? 0 : 1;
    case kEntryDigits: return single_of(text, "", false, true) ? 0 : 1;
    default:
      // The length is in bytes, so under the lock this mode refuses any character beyond ASCII as
      // well as longer strings.
      if (t.mode == 2 && (t.entry_flags & kEntryModeLock) && std::strlen(text) >= 2) return 1;
      return 0;
  }
}

void set_entry_text(const char* text) {
  TextEntryState& t = g_text_entry;
  t.buffer[0] = 0;
  if (text) {
    std::strncpy(t.buffer, text, kEntryTextMax);
    t.buffer[kEntryTextMax] = 0;
    cut_to_bytes(t.buffer, kEntryTextMax);
  }
  // The window starts at the first character even if the cursor ends up beyond the field; the next
  // refresh_entry_caret scrolls to it. Nothing is redrawn here.
  t.scroll_start = 0;
  t.cursor = char_count(t.buffer);
}

void get_entry_text(char* destination, std::size_t n) {
  if (!destination || n == 0) return;
  std::memset(destination, 0, n);
  copy_chars(g_text_entry.buffer, destination, n, char_count(g_text_entry.buffer));
}

int insert_entry_text(const char* text) {
  TextEntryState& t = g_text_entry;
  if (!text || !text[0]) return 0;
  const int held_bytes = static_cast<int>(std::strlen(t.buffer));
  const int held_chars = char_count(t.buffer);
  const int limit = byte_limit();
  if (held_bytes >= limit) return refuse();
  if (t.max_chars > 0 && held_chars >= t.max_chars) return refuse();
  // The filter sees the whole text before it is shortened, so the restricted kinds refuse a string
  // of several characters outright, even if its first one would pass.
  if (entry_char_allowed(text)) return refuse();
  int n = char_count(text);
  // A text that fits only in part is shortened and still counts as inserted. With 16 bytes allowed
  // and 13 held, "éé" (4 bytes) is reduced to one "é".
  n = std::min(n, chars_within_bytes(text, limit - held_bytes));
  if (t.max_chars > 0) n = std::min(n, t.max_chars - held_chars);
  // Zero is possible although the limits are not yet reached, as when one byte is left and the
  // character needs two.
  if (n <= 0) return refuse();
  char part[kEntryBufferSize];
  copy_chars(text, part, sizeof part, n);
  insert_at_char(t.cursor, t.buffer, static_cast<std::size_t>(limit) + 1, part);
  t.cursor += n;
  refresh_entry_display();
  refresh_entry_caret();
  return 0;
}

int insert_space() {
  const int k = g_text_entry.kind;
  // Kinds 5 to 7 refuse a space only here, since entry_char_allowed lets it through. Kind 4 is not
  // listed, but its digit filter refuses the space in insert_entry_text.
  if (k == 2 || k == 3 || k == 5 || k == 6 || k == 7) return refuse();
  return insert_entry_text(" ");
}

void insert_phrase(int n) {
  if (n < 0 || n >= kPhrasesPerPage * kPhrasePages || g_text_entry.has_default) return;
  insert_entry_text(phrase_text(n));
}

void delete_before_cursor() {
  TextEntryState& t = g_text_entry;
  if (t.cursor <= 0) {
    t.cursor = 0;
  } else {
    // The cursor is at least 1 here, so both pointers lie in the buffer. The ranges overlap, hence
    // memmove, and the extra byte carries the terminator along.
    char* from = const_cast<char*>(char_pointer(t.buffer, t.cursor - 1));
    const char* to = char_pointer(t.buffer, t.cursor);
    std::memmove(from, to, std::strlen(to) + 1);
    --t.cursor;
  }
  refresh_entry_display();
  refresh_entry_caret();
}

void delete_at_cursor(int to_end) {
  TextEntryState& t = g_text_entry;
  char* at = const_cast<char*>(char_pointer(t.buffer, t.cursor));
  if (to_end) {
    *at = 0;
  } else if (*at) {
    const char* next = char_pointer(at, 1);
    std::memmove(at, next, std::strlen(next) + 1);
  }
  refresh_entry_display();
  refresh_entry_caret();
}

void delete_or_cancel() {
  // Tested before the deletion, so the press that removes the last character leaves the entry
  // running and only the next one cancels it.
  if (g_text_entry.buffer[0] == 0) g_text_entry.result = kEntryCancelled;
  delete_before_cursor();
}

void back_key() {
  TextEntryState& t = g_text_entry;
  if (t.panel_flags & kPanelTyping) return;
  SD_call(kSoundMenuBack);
  const int had = char_count(t.buffer);
  delete_or_cancel();
  if (had == 0) t.result = kEntryCancelled;
}

void cursor_left() {
  TextEntryState& t = g_text_entry;
  if (t.cursor > 0) {
    SD_call(kSoundEntryCursor);
    --t.cursor;
  } else if (!t.latches[kLatchLeft]) {
    // Once the latch is set, further presses at this edge are silent until it is cleared, which
    // does not happen here.
    t.latches[kLatchLeft] = 1;
    SD_call(kSoundMenuRefused);
  }
  refresh_entry_caret();
}

void cursor_right() {
  TextEntryState& t = g_text_entry;
  if (*char_pointer(t.buffer, t.cursor)) {
    SD_call(kSoundEntryCursor);
    ++t.cursor;
  } else if (!t.latches[kLatchRight]) {
    t.latches[kLatchRight] = 1;
    SD_call(kSoundMenuRefused);
  }
  refresh_entry_caret();
}

void cursor_home() {
  g_text_entry.cursor = 0;
  refresh_entry_caret();
}

void cursor_end() {
  g_text_entry.cursor = char_count(g_text_entry.buffer);
  refresh_entry_caret();
}

// The text is a single line, so up and down leave the cursor where it is.
void cursor_up() { refresh_entry_caret(); }
void cursor_down() { refresh_entry_caret(); }

int end_text_entry() {
  TextEntryState& t = g_text_entry;
  if (t.min_chars > 0 && char_count(t.buffer) < t.min_chars) {
    // Sets the result back to running so that an entry refused for its length goes on: with a
    // minimum of 3, "ab" is refused.
    t.result = kEntryRunning;
    refuse();
    return -1;
  }
  t.result = kEntryConfirmed;
  return 0;
}

void cancel_text_entry() {
  g_text_entry.result = kEntryCancelled;
  update_function_labels();
}

void refresh_entry_display() {
  TextEntryState& t = g_text_entry;
  update_function_labels();
  if (!t.text_label) return;
  const int total = char_count(t.buffer);
  const int from = std::clamp(t.scroll_start, 0, total);
  char shown[kEntryBufferSize];
  if (t.entry_flags & kEntryMaskedDisplay) {
    const int k = std::clamp(total - from, 0, kEntryTextMax);
    std::memset(shown, '*', static_cast<std::size_t>(k));
    shown[k] = 0;
  } else {
    const char* start = char_pointer(t.buffer, from);
    // Tries one character more before accepting it, so n ends as the largest count whose width is
    // within the field.
    int n = 0;
    while (n < total - from && text_width_chars(start, n + 1) <= t.field_width) ++n;
    copy_chars(start, shown, sizeof shown, n);
  }
  set_text_string(t.text_label, shown[0] ? shown : " ");
}

// Brings the cursor into range, then moves the scroll start one character at a time until the
// caret lies within the field. With a field 100 wide and five characters of 30, a cursor at the
// end measures 150, 120, then 90, and the text starts at character 2. A caret on the left edge of
// scrolled text moves the window back by one, so the character before it shows.
void refresh_entry_caret() {
  TextEntryState& t = g_text_entry;
  const int total = char_count(t.buffer);
  t.cursor = std::clamp(t.cursor, 0, total);
  t.scroll_start = std::clamp(t.scroll_start, 0, total);
  if (t.cursor < t.scroll_start) t.scroll_start = t.cursor;
  // A character wider than the whole field would make the two scroll steps undo each other
  // forever; the guard ends that.
  for (int guard = 0; guard <= kEntryBufferSize; ++guard) {
    const int e = shown_width(t.cursor - t.scroll_start);
    show_caret_at(static_cast<float>(e));
    if (e > t.field_width && t.field_width > 0) {
      if (t.scroll_start >= total) break;
      ++t.scroll_start;
    } else if (e == 0 && t.scroll_start > 0) {
      --t.scroll_start;
    } else {
      break;
    }
  }
  // Comes last because the visible text is cut from the scroll start settled above.
  refresh_entry_display();
}
