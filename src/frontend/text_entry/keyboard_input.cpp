// The keyboard as a typewriter.
//
// The window procedure hands every key message to record_key_message, which
// keeps the key's state in a private table; the text entry's poll, once a
// frame, restores the message budget and looks for one held key: its first
// press is a key-down event at once, then repeats after 500 ms and every
// 50 ms, and its release a key-up. Only one key is tracked; a second key is
// seen once the first is released. A key-down reaches handle_text_key
// through the entry's event handler: editing keys go to the editor, the
// others to type_key_char, which asks the layout's table for the key's
// Windows-1252 character.
//
// Dead keys: a layout table that meets an accent key with none pending keeps
// the accent and types nothing; the next letter combines with it where the
// pair exists (compose_dead_key), else the accent is typed on its own before
// the letter. Space and Escape type a pending accent alone; the editing keys
// drop it.
#include "frontend/text_entry/keyboard_input.h"

#include <cstring>

#include "frontend/text_entry/onscreen_keyboard.h"
#include "frontend/text_entry/text_editor.h"
#include "frontend/text_entry/text_entry.h"
#include "platform/key_places.h"
#include "platform/system.h"
#include "platform/win.h"
#include "shell/console/pad_records.h"
#include "ui2d/text_encoding.h"

// Turns recorded key states into typed text and editing commands, with everything between a window
// message and a typed character kept in this one object. Messages only mark keys in the table;
// events leave only from poll_key_repeat, so without regular polling the budget runs out and
// recording stops. The layout functions are not pure lookups: the French, German and Spanish ones
// store or use up the pending accent here, so each press must ask for its character once.
// Characters travel as Windows-1252 or Shift-JIS codes, with 0 for none, and become UTF-8 just
// before insertion.
KeyboardInput g_keyboard_input;

namespace {

// A field of zero or more replaces the system's answer for that modifier or lock key; a negative
// one lets the system be asked.
KeyModifierOverride g_override;

// Virtual keys.
enum : int {
  // Letters and digits have no names here because their virtual keys equal the ASCII codes of 'A'
  // to 'Z' and '0' to '9', which the layout functions rely on.
  kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkControl = 17, kVkAlt = 18, kVkCapital = 20,
  kVkConvert = 28, kVkNonConvert = 29, kVkEscape = 27, kVkSpace = 32, kVkEnd = 35, kVkHome = 36, kVkLeft = 37,
  kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkDelete = 46, kVkNumpad0 = 96, kVkNumpad9 = 105, kVkMultiply = 106,
  kVkAdd = 107, kVkSeparator = 108, kVkSubtract = 109, kVkDecimal = 110, kVkDivide = 111, kVkF1 = 112,
  kVkF15 = 126, kVkLeftAlt = 164, kVkRightAlt = 165, kVkOem1 = 186, kVkOem3 = 192, kVkOem4 = 219,
  kVkOem102 = 226, kVkKanaMode = 242, kVkHankaku = 244,
};
constexpr int kFirstScanned = 7, kLastScanned = 226;
// Windows sends the SYS variants while Alt is held, so both pairs must be recorded or keys pressed
// with Alt would be missed.
constexpr std::uint32_t kWmKeyDown = 0x100, kWmKeyUp = 0x101, kWmSysKeyDown = 0x104, kWmSysKeyUp = 0x105;

// Accents (Windows-1252).
constexpr std::uint16_t kCircumflex = '^', kGrave = '`', kTilde = '~', kDiaeresis = 0xA8, kAcute = 0xB4;

bool shift_down() { return modifier_down(kVkShift) != 0; }
bool caps_on() { return toggle_key_on(0) != 0; }
bool alt_gr() { return modifier_down(kVkRightAlt) != 0; }
// Letters are lower case when Shift and Caps Lock agree.
bool lower_case() { return shift_down() == caps_on(); }

// A dead accent key: kept while none is pending, else typed as itself.
int dead(std::uint16_t accent) {
  KeyboardInput& k = g_keyboard_input;
  if (k.dead_key == 0) {
    k.dead_key = accent;
    return 0;
  }
  // The earlier accent stays pending here, and type_key_char flushes it before inserting this one,
  // so pressing a circumflex key twice types two circumflexes.
  return accent;
}

bool is_letter(int vk) { return vk >= 'A' && vk <= 'Z'; }
bool is_digit(int vk) { return vk >= '0' && vk <= '9'; }

// A plain / shifted pair from two strings indexed by key - first. A '\1'
// entry is nothing.
int from_pair(int vk, int first, const char* plain, const char* shifted, bool shift) {
  // The strings start at the key named by first: with first 186, key 188 reads index 2. Keys
  // before or past the string give 0, so a row may be shorter than the key range that is passed
  // in.
  const int i = vk - first;
  const char* row = shift ? shifted : plain;
  if (i < 0 || i >= static_cast<int>(std::strlen(row))) return 0;
  // The cast keeps codes above 0x7F positive; where char is signed, 0xE9 would otherwise come back
  // as -23.
  const unsigned char c = static_cast<unsigned char>(row[i]);
  return c == 1 ? 0 : c;
}

// Letters come back as capitals whatever Shift says; the callers lower them afterwards. Shifted 0
// holds '\1' and so types nothing, while shifted 1 reads index 1 and gives '!'.
int key_char_jis(int vk) {
  const bool shift = shift_down();
  if (is_letter(vk)) return vk;
  if (is_digit(vk)) return shift ? from_pair(vk, '0', "", "\1!\"#$%&'()", true) : vk;
  if (vk >= kVkOem1 && vk <= kVkOem3) return from_pair(vk, kVkOem1, ":;,-./@", "*+<=>?`", shift);
  // The blanks hold the places of keys 223 to 225, so that key 226 finds its character at index 7.
  // Removing one would shift the last key.
  if (vk >= kVkOem4 && vk <= kVkOem102) return from_pair(vk, kVkOem4, "[\\]^   \\", "{|}~   _", shift);
  return 0;
}

int key_char_us(int vk) {
  const bool shift = shift_down();
  if (is_letter(vk)) return vk;
  if (is_digit(vk)) return shift ? from_pair(vk, '0', "", ")!@#$%^&*(", true) : vk;
  if (vk >= kVkOem1 && vk <= kVkOem3) return from_pair(vk, kVkOem1, ";=,-./`", ":+<_>?~", shift);
  if (vk >= kVkOem4 && vk <= kVkOem4 + 3) return from_pair(vk, kVkOem4, "[\\]'", "{|}\"", shift);
  return 0;
}

int key_char_uk(int vk) {
  const bool shift = shift_down();
  // AltGr is decided first and each case returns, since the letter test below would otherwise
  // claim AltGr+E as a plain E. The accented vowels are lower-case codes outside 'A' to 'Z', so
  // neither Shift nor Caps Lock changes them.
  if (alt_gr()) {
    switch (vk) {
      case '4': return 0x80;
      case 'A': return 0xE1;
      case 'E': return 0xE9;
      case 'I': return 0xED;
      case 'O': return 0xF3;
      case 'U': return 0xFA;
      case 223: return 0xA6;
      default: return 0;
    }
  }
  if (is_letter(vk)) return vk;
  if (is_digit(vk)) return shift ? from_pair(vk, '0', "", ")!\"\xA3$%^&*(", true) : vk;
  if (vk >= kVkOem1 && vk <= kVkOem3) return from_pair(vk, kVkOem1, ";=,-./'", ":+<_>?@", shift);
  if (vk >= kVkOem4 && vk <= kVkOem102) return from_pair(vk, kVkOem4, "[ ]#`  \\", "{ }~\xAC  |", shift);
  return 0;
}

int key_char_fr(int vk) {
  const bool shift = shift_down();
  // Caps Lock works as a shift lock that Shift reverses: true when exactly one of the two is on.
  // The digit row and key 226 look at Shift alone.
  const bool caps_shift = shift != caps_on();
  if (alt_gr()) {
    if (shift) return 0;
    switch (vk) {
      case '0': return '@';
      // Returns 0 when the accent is stored, so this press types nothing yet.
      case '2': return dead(kTilde);
      case '3': return '#';
      case '4': return '{';
      case '5': return '[';
      case '6': return '|';
      case '7': return dead(kGrave);
      case '8': return '\\';
      case '9': return '^';
      case 'E': return 0x80;
      case 186: return 0xA4;
      case 187: return '}';
      case 219: return ']';
      default: return 0;
    }
  }
  // Uses up a pending accent if it pairs with this letter; the result is then an accented code
  // instead of a capital.
  if (is_letter(vk)) return compose_dead_key(vk);
  // The digits are on the shifted side of this layout: key 2 gives 0xE9 plain and '2' with Shift.
  if (is_digit(vk)) return shift ? vk : from_pair(vk, '0', "\xE0&\xE9\"'(-\xE8_\xE7", "", false);
  if (vk >= kVkOem1 && vk <= kVkOem3) return from_pair(vk, kVkOem1, "$=, ;:\xF9", "\xA3+? ./%", caps_shift);
  // Keys 221 and, when shifted, 222 are settled before the string lookup, whose '\1' entries only
  // keep the later keys in their places.
  if (vk == 221) return dead(caps_shift ? kDiaeresis : kCircumflex);
  if (vk == 222 && caps_shift) return 0;
  if (vk == kVkOem102) return shift ? '>' : '<';
  if (vk >= kVkOem4 && vk <= 225) return from_pair(vk, kVkOem4, ")*\1\xB2!  ", "\xB0\xB5\1\1\xA7  ", caps_shift);
  return 0;
}

int key_char_de(int vk) {
  const bool shift = shift_down();
  const bool caps_shift = shift != caps_on();
  if (alt_gr()) {
    if (shift) return 0;
    switch (vk) {
      case '0': return '}';
      case '2': return 0xB2;
      case '3': return 0xB3;
      case '7': return '{';
      case '8': return '[';
      case '9': return ']';
      case 'E': return 0x80;
      case 'M': return 0xB5;
      case 'Q': return '@';
      case 187: return '~';
      case 219: return '\\';
      case 226: return '|';
      default: return 0;
    }
  }
  if (is_letter(vk)) return compose_dead_key(vk);
  // Unlike the French row, the digits follow Caps Lock too: with it on, key 1 gives '!' and
  // Shift+1 gives '1'.
  if (is_digit(vk)) return caps_shift ? from_pair(vk, '0', "", "=!\"\xA7$%&/()", true) : vk;
  if (vk >= kVkOem1 && vk <= kVkOem3)
    return from_pair(vk, kVkOem1, "\xFC+,-.#\xF6", "\xDC*;_:'\xD6", vk == 189 ? shift : caps_shift);
  if (vk == 220) {
    if (caps_shift) return 0xB0;  // the degree sign at once, never a dead key
    return dead(kCircumflex);
  }
  if (vk == 221) return dead(caps_shift ? kGrave : kAcute);
  // Key 226 follows Shift alone, as key 189 does above, so Caps Lock does not turn '<' into '>'.
  if (vk >= kVkOem4 && vk <= kVkOem102)
    return from_pair(vk, kVkOem4, "\xDF\1\1\xE4   <", "?\1\1\xC4   >", vk == kVkOem102 ? shift : caps_shift);
  return 0;
}

int key_char_it(int vk) {
  const bool shift = shift_down();
  if (alt_gr()) {
    if (shift) return 0;
    switch (vk) {
      case '5':
      case 'E': return 0x80;
      case 186: return '[';
      case 187: return ']';
      case 192: return '@';
      case 222: return '#';
      default: return 0;
    }
  }
  // No accent is ever stored by this layout, so letters need no composing; the accented vowels
  // have keys of their own.
  if (is_letter(vk)) return vk;
  if (is_digit(vk)) return shift ? from_pair(vk, '0', "", "=!\"\xA3$%&/()", true) : vk;
  if (vk >= kVkOem1 && vk <= kVkOem3) return from_pair(vk, kVkOem1, "\xE8+,-.\xF9\xF2", "\xE9*;_:\xA7\xE7", shift);
  if (vk >= kVkOem4 && vk <= kVkOem102) return from_pair(vk, kVkOem4, "'\\\xEC\xE0   <", "?|^\xB0   >", shift);
  return 0;
}

int key_char_es(int vk) {
  const bool shift = shift_down();
  if (alt_gr()) {
    if (shift) return 0;
    switch (vk) {
      case '1': return '|';
      case '2': return '@';
      case '3': return '#';
      case '4': return dead(kTilde);
      case '5':
      case 'E': return 0x80;
      case '6': return 0xAC;
      case 186: return '[';
      case 187: return ']';
      case 191: return '}';
      case 222: return '{';
      default: return 0;
    }
  }
  if (is_letter(vk)) return compose_dead_key(vk);
  if (is_digit(vk)) return shift ? from_pair(vk, '0', "", "=!\"\xB7$%&/()", true) : vk;
  // Both accent keys are taken out before the table lookups, so the '\1' entries at their places
  // only keep the following characters aligned.
  if (vk == 186) return dead(shift ? kCircumflex : kGrave);
  if (vk == 222) return dead(shift ? kDiaeresis : kAcute);
  if (vk >= kVkOem1 && vk <= kVkOem3) {
    int c = from_pair(vk, kVkOem1, "\1+,-.\xE7\xF1", "\1*;_:\xC7\xD1", shift);
    // Caps Lock turns the two letters of the row to the other case.
    if (caps_on() && (c == 0xE7 || c == 0xF1)) c -= 32;
    else if (caps_on() && (c == 0xC7 || c == 0xD1)) c += 32;
    // Only these two letters follow Caps Lock; punctuation in the row depends on Shift alone. With
    // both on, Shift picks 0xD1 and Caps Lock brings it back to 0xF1.
    return c;
  }
  if (vk >= kVkOem4 && vk <= kVkOem102) return from_pair(vk, kVkOem4, "'\xB0\xA1\1   <", "?\xAA\xBF\1   >", shift);
  return 0;
}

void insert_one_byte(int c) {
  const char in[2] = {static_cast<char>(c), 0};
  char out[8];
  cp1252_to_utf8(in, out, sizeof out);
  // A character the font cannot show is dropped without notice unless the glyph test is switched
  // off.
  if (g_keyboard_input.glyph_test_off || font_has_glyphs(out)) insert_entry_text(out);
}

void insert_sjis(std::uint32_t code) {
  char in[3] = {};
  // Codes below 256 are single bytes. Larger ones are split with the lead byte first: 0x82A0
  // becomes 0x82, 0xA0.
  if (code < 256) {
    in[0] = static_cast<char>(code);
  } else {
    in[0] = static_cast<char>(code >> 8);
    in[1] = static_cast<char>(code & 0xFF);
  }
  char out[8];
  sjis_to_utf8(in, out, sizeof out);
  insert_entry_text(out);
}

// The kana modes of the Japanese layout.
void type_kana(int vk) {
  TextEntryState& t = g_text_entry;
  std::uint32_t code;
  if (t.entry_flags & kEntryKanaInput) {
    // Gives the unshifted kana; Shift and the mode are applied to the code below, in that order,
    // so that small forms are converted as well.
    code = jis_kana_for_key(vk);
    if (code == 0) return;
    if (shift_down()) {
      // In Shift-JIS the small form of a kana lies one code below the full-size one. For the five
      // vowels the full-size codes are the even ones from 0x82A0 to 0x82A8, so 0x82A0 becomes
      // 0x829F.
      const bool large_vowel = code >= 0x82A0 && code <= 0x82A8 && (code & 1) == 0;
      const bool small_form = large_vowel || code == 0x82E2 || code == 0x82E4 || code == 0x82E6 || code == 0x82C2;
      if (small_form) --code;
      else if (code == 0x814B) code = 0x8175;
      else if (code == 0x82CB) code = 0x8141;
      else if (code == 0x82DE) code = 0x8176;
      else if (code == 0x82DF) code = 0x8145;
      else if (code == 0x82E9) code = 0x8142;
      else if (code == 0x82ED) code = 0x82F0;
    }
    // Moves hiragana to the matching katakana. The offset grows by one after 0x82DD because
    // Shift-JIS never uses 0x7F as a second byte: 0x82DD + 161 is 0x837E, and 0x82DE + 162 is
    // 0x8380. Punctuation lies outside the range and stays as it is.
    if (t.mode == 1 && code >= 0x829F && code <= 0x82F1) code += code > 0x82DD ? 162 : 161;
  } else {
    // Without kana input the key is read as Latin text. Letters go in as single bytes, and the
    // listed punctuation is replaced by its Japanese full-width form. The switch tests the
    // character, not the key, so a shifted comma key, which gives '<', passes unchanged.
    int c = key_char(vk);
    if (c >= 'A' && c <= 'Z' && lower_case()) c += 32;
    switch (c) {
      case ',': code = 0x8141; break;
      case '-': code = 0x815B; break;
      case '.': code = 0x8142; break;
      case '/': code = 0x8145; break;
      case '[': code = 0x8175; break;
      case ']': code = 0x8176; break;
      default: code = static_cast<std::uint32_t>(c); break;
    }
    if (code == 0) return;
  }
  insert_sjis(code);
}

}  // namespace

void reset_keyboard_input() {
  // Also drops the event handler, the layout override and any pending accent that were set
  // earlier.
  g_keyboard_input = KeyboardInput{};
  g_override = KeyModifierOverride{};
}

void set_key_modifier_override(const KeyModifierOverride& o) { g_override = o; }

void record_key_message(std::uint32_t message, std::uint32_t virtual_key) {
  KeyboardInput& k = g_keyboard_input;
  if (k.budget <= 0) return;
  // The message that uses up the budget is not recorded but clears the whole table: a budget of 3
  // records two messages and wipes on the third. Later ones are ignored until the next poll. A key
  // held at that moment then reads as released, so it cannot go on repeating.
  if (--k.budget <= 0) {
    std::memset(k.table, 0, sizeof k.table);
    return;
  }
  const std::uint8_t vk = static_cast<std::uint8_t>(virtual_key & 0xFF);
  if (message == kWmKeyDown || message == kWmSysKeyDown) k.table[vk] = 0x80;
  else if (message == kWmKeyUp || message == kWmSysKeyUp) k.table[vk] = 0;
}

void begin_key_capture() {
  KeyboardInput& k = g_keyboard_input;
  // Keeps only the low toggle bit, while the poll looks for 0x80. A key already held when capture
  // starts therefore gives no key-down until a new message arrives for it.
  for (int vk = 0; vk < 256; ++vk) k.table[vk] = static_cast<std::uint8_t>(plat::key_state(static_cast<std::uint32_t>(vk)) & 1);
  k.table[kVkReturn] = 0;
}

void end_key_capture() {}

void set_key_event_handler(KeyEventHandler handler) { g_keyboard_input.handler = handler; }

int send_key_event(int code, int argument, int repeat) {
  KeyboardInput& k = g_keyboard_input;
  // Without a handler the event is dropped and 0 returned; otherwise the result is the handler's
  // own.
  if (!k.handler || code == 0) return 0;
  return k.handler(code, argument, repeat);
}

// Sends at most one event per call. It sees only the table's state at that moment, so a key
// pressed and released between two polls leaves no event.
int poll_key_repeat(int allow_repeat) {
  KeyboardInput& k = g_keyboard_input;
  k.budget = kKeyMessageBudget;
  suppress_keyboard_pad();
  const bool alt = k.table[kVkAlt] != 0;
  const std::uint32_t now = plat::time_get_time();
  if (k.held_key == 0) {
    // The lowest virtual key wins when several are down. Shift, Control and Alt are passed over
    // because the single held-key slot would otherwise be taken by the modifier and block the
    // letter pressed with it.
    for (int vk = kFirstScanned; vk <= kLastScanned; ++vk) {
      if (vk == kVkShift || vk == kVkControl || vk == kVkAlt) continue;
      if (!(k.table[vk] & 0x80)) continue;
      k.held_key = static_cast<std::uint16_t>(vk);
      k.next_repeat = now + kKeyRepeatDelay;
      send_key_event(alt ? kKeyDownAlt : kKeyDown, vk, 0);
      break;
    }
  } else if (k.table[k.held_key] & 0x80) {
    // The signed difference stays right when the 32-bit millisecond clock wraps: now 5 against a
    // due time of 0xFFFFFFF0 gives 21, which is past due. While repeats are not allowed the due
    // time stands still, so an overdue repeat goes out on the first poll that allows it.
    if (static_cast<std::int32_t>(now - k.next_repeat) > 0 && allow_repeat) {
      // Counted from now and not from the missed due time, so a slow frame gives one repeat
      // instead of a burst.
      k.next_repeat = now + kKeyRepeatPeriod;
      send_key_event(alt ? kKeyDownAlt : kKeyDown, k.held_key, 1);
    }
  } else {
    const int vk = k.held_key;
    // The scan for another key waits for the next poll, which keeps this key-up ahead of the next
    // key-down.
    k.held_key = 0;
    send_key_event(alt ? kKeyUpAlt : kKeyUp, vk, 0);
  }
  return 1;
}

int keyboard_layout_of_language(std::uint32_t language_id) {
  // A Windows language id holds the primary language in its low 10 bits and the regional variant
  // above them. 0x0809 splits into 0x09 and 0x0800 and gives the UK layout; the other English
  // variants, such as 0x0409, get the US one.
  const std::uint32_t primary = language_id & 0x3FF;
  switch (primary) {
    case 0x07: return kLayoutGerman;
    case 0x09: return (language_id & 0xFC00) == 0x0800 ? kLayoutUk : kLayoutUs;
    case 0x0A: return kLayoutSpanish;
    case 0x0C: return kLayoutFrench;
    case 0x10: return kLayoutItalian;
    case 0x11: return kLayoutJapanese;
    default: return kLayoutUs;
  }
}

int detect_keyboard_layout() {
  const int o = g_keyboard_input.layout_override;
  // An override outside the layout range means none. The system is then asked on each call, so a
  // layout switched during typing takes effect at the next key.
  if (o >= kLayoutJapanese && o <= kLayoutSpanish) return o;
  return keyboard_layout_of_language(plat::keyboard_language_id() & 0xFFFF);
}

// Answers -1 for down and 0 for up, so callers must compare with 0, not 1. Alt comes from the
// recorded messages, while the other keys are read from the system; neither kVkAlt nor kVkLeftAlt
// has an override. Unlisted keys count as up.
int modifier_down(int key) {
  switch (key) {
    case kVkShift:
      if (g_override.shift >= 0) return g_override.shift ? -1 : 0;
      return (plat::key_state(kVkShift) & 0x8000) ? -1 : 0;
    case kVkControl:
      if (g_override.control >= 0) return g_override.control ? -1 : 0;
      return (plat::key_state(kVkControl) & 0x8000) ? -1 : 0;
    case kVkAlt: return g_keyboard_input.table[kVkAlt] ? -1 : 0;
    case kVkRightAlt:
      if (g_override.alt_gr >= 0) return g_override.alt_gr ? -1 : 0;
      return (plat::key_state(kVkRightAlt) & 0x8000) ? -1 : 0;
    case kVkLeftAlt: return (plat::key_state(kVkLeftAlt) & 0x8000) ? -1 : 0;
    default: return 0;
  }
}

// 0 asks for Caps Lock and 1 for Num Lock, with -1 for on. Bit 0 of the key state is the toggle;
// bit 15 would tell whether the key is held.
int toggle_key_on(int which) {
  if (which == 0) {
    if (g_override.caps >= 0) return g_override.caps ? -1 : 0;
    return (plat::key_state(kVkCapital) & 1) ? -1 : 0;
  }
  if (which == 1) {
    if (g_override.num >= 0) return g_override.num ? -1 : 0;
    return (plat::key_state(plat::VK_NUMLOCK) & 1) ? -1 : 0;
  }
  return 0;
}

// Returns a Windows-1252 code, or 0 when nothing is to be typed. Calling it twice for one press of
// an accent key stores the accent the first time and returns it the second.
int key_char(int virtual_key) {
  switch (detect_keyboard_layout()) {
    case kLayoutJapanese: return key_char_jis(virtual_key);
    case kLayoutUk: return key_char_uk(virtual_key);
    case kLayoutFrench: return key_char_fr(virtual_key);
    case kLayoutGerman: return key_char_de(virtual_key);
    case kLayoutItalian: return key_char_it(virtual_key);
    case kLayoutSpanish: return key_char_es(virtual_key);
    default: return key_char_us(virtual_key);
  }
}

int compose_dead_key(int letter_key) {
  KeyboardInput& k = g_keyboard_input;
  struct Pair {
    std::uint16_t accent;
    char letter;
    std::uint8_t result;
  };
  static constexpr Pair kPairs[] = {
      {kCircumflex, 'A', 0xC2}, {kCircumflex, 'E', 0xCA}, {kCircumflex, 'I', 0xCE}, {kCircumflex, 'O', 0xD4},
      {kCircumflex, 'U', 0xDB}, {kGrave, 'A', 0xC0},      {kGrave, 'E', 0xC8},      {kGrave, 'I', 0xCC},
      {kGrave, 'O', 0xD2},      {kGrave, 'U', 0xD9},      {kTilde, 'A', 0xC3},      {kTilde, 'O', 0xD5},
      {kTilde, 'N', 0xD1},      {kDiaeresis, 'A', 0xC4},  {kDiaeresis, 'E', 0xCB},  {kDiaeresis, 'I', 0xCF},
      {kDiaeresis, 'O', 0xD6},  {kDiaeresis, 'U', 0xDC},  {kAcute, 'A', 0xC1},      {kAcute, 'E', 0xC9},
      {kAcute, 'I', 0xCD},      {kAcute, 'O', 0xD3},      {kAcute, 'U', 0xDA},      {kAcute, 'Y', 0xDD},
  };
  if (k.dead_key == 0) return letter_key;
  if (k.dead_key == kDiaeresis && letter_key == 'Y') {
    // ÿ has no capital in the code page: only the lower-case result exists.
    if (!lower_case()) return letter_key;
    k.dead_key = 0;
    return 0xFF;
  }
  for (const Pair& p : kPairs) {
    if (p.accent != k.dead_key || p.letter != letter_key) continue;
    k.dead_key = 0;
    // The table holds capitals, and in this range of the code page the lower-case letter is 32
    // higher: circumflex with E gives 0xCA, or 0xEA in lower case.
    return p.result + (lower_case() ? 32 : 0);
  }
  // With no matching pair the accent is deliberately left pending: circumflex then B returns 'B',
  // and type_key_char flushes the circumflex first, giving the accent and then the letter.
  return letter_key;
}

void clear_dead_key() { g_keyboard_input.dead_key = 0; }

void flush_dead_key() {
  KeyboardInput& k = g_keyboard_input;
  if (k.dead_key == 0) return;
  const int accent = k.dead_key;
  // Cleared even if the font lacks the accent and insert_one_byte drops it, so it cannot attach to
  // a later letter.
  k.dead_key = 0;
  insert_one_byte(accent);
}

// Gives the Shift-JIS code of the unshifted hiragana or mark, or 0 for a key without one.
// type_kana derives the small forms, shifted punctuation and katakana from it.
std::uint16_t jis_kana_for_key(int vk) {
  // The JIS kana arrangement: digits, letters, then the punctuation keys.
  static constexpr std::uint16_t kDigits[10] = {0x82ED, 0x82CA, 0x82D3, 0x82A0, 0x82A4,
                                                0x82A6, 0x82A8, 0x82E2, 0x82E4, 0x82E6};
  static constexpr std::uint16_t kLetters[26] = {
      0x82BF, 0x82B1, 0x82BB, 0x82B5, 0x82A2, 0x82CD, 0x82AB, 0x82AD, 0x82C9, 0x82DC, 0x82CC, 0x82E8, 0x82E0,
      0x82DD, 0x82E7, 0x82B9, 0x82BD, 0x82B7, 0x82C6, 0x82A9, 0x82C8, 0x82D0, 0x82C4, 0x82B3, 0x82F1, 0x82C2};
  if (is_digit(vk)) return kDigits[vk - '0'];
  if (is_letter(vk)) return kLetters[vk - 'A'];
  switch (vk) {
    case 186: return 0x82AF;  // け
    case 187: return 0x82EA;  // れ
    case 188: return 0x82CB;  // ね
    case 189: return 0x82D9;  // ほ
    case 190: return 0x82E9;  // る
    case 191: return 0x82DF;  // め
    case 192: return 0x814A;  // ゛
    case 219: return 0x814B;  // ゜
    case 220: return 0x815B;  // ー
    case 221: return 0x82DE;  // む
    case 222: return 0x82D6;  // へ
    case 226: return 0x82EB;  // ろ
    default: return 0;
  }
}

void type_key_char(int vk) {
  if (vk >= kVkNumpad0 && vk <= kVkNumpad9) {
    // Keypad digits need Num Lock; without it the key is swallowed. Key 96 less 48 is 48, the
    // character '0', and the other nine follow in order.
    if (toggle_key_on(1)) {
      const char digit[2] = {static_cast<char>(vk - 48), 0};
      insert_entry_text(digit);
    }
    return;
  }
  switch (vk) {
    case kVkMultiply: insert_entry_text("*"); return;
    case kVkAdd: insert_entry_text("+"); return;
    case kVkSeparator: return;
    case kVkSubtract: insert_entry_text("-"); return;
    case kVkDivide: insert_entry_text("/"); return;
    default: break;
  }
  const int mode = g_text_entry.mode;
  // Mode 2 types Latin characters directly even on the Japanese layout. There, modes other than 0,
  // 1 and 2 type nothing from this point on.
  if (detect_keyboard_layout() != kLayoutJapanese || mode == 2) {
    int c = key_char(vk);
    // Only plain letters are lowered here; composed letters already have their case and lie
    // outside 'A' to 'Z'.
    if (c >= 'A' && c <= 'Z' && lower_case()) c += 32;
    // Must come before the flush: 0 is also the answer when an accent has just been stored, and
    // flushing then would type it at once instead of letting it wait for its letter.
    if (c == 0) return;
    flush_dead_key();
    insert_one_byte(c);
    return;
  }
  if (mode == 0 || mode == 1) type_kana(vk);
}

void handle_text_key(int vk, int) {
  const bool shift = shift_down();
  const bool control = modifier_down(kVkControl) != 0;
  const bool alt = modifier_down(kVkAlt) != 0;
  const bool japanese = detect_keyboard_layout() == kLayoutJapanese;
  KeyboardInput& k = g_keyboard_input;
  switch (vk) {
    case kVkBack: clear_dead_key(); delete_before_cursor(); return;
    case kVkTab:
    case kVkConvert:
    case kVkNonConvert: clear_dead_key(); return;
    case kVkReturn: clear_dead_key(); end_text_entry(); return;
    case kVkCapital:
      clear_dead_key();
      // Caps Lock alone leaves kana for mode 2 on the Japanese layout; elsewhere, or with Shift,
      // it only drops the accent.
      if (japanese && !shift) select_entry_mode(2);
      return;
    case kVkEscape:
      // With an accent pending, the first Escape only types it, and a second press is needed to
      // cancel the entry.
      if (k.dead_key) flush_dead_key();
      else cancel_text_entry();
      return;
    case kVkSpace:
      if (k.dead_key) flush_dead_key();
      else insert_space();
      return;
    case kVkEnd: clear_dead_key(); cursor_end(); return;
    case kVkHome: clear_dead_key(); cursor_home(); return;
    case kVkLeft:
      clear_dead_key();
      // With Shift held the arrow leaves the cursor where it is, though the pending accent is
      // still dropped.
      if (!shift) cursor_left();
      return;
    case kVkRight:
      clear_dead_key();
      if (!shift) cursor_right();
      return;
    case kVkUp:
    case kVkDown: clear_dead_key(); refresh_entry_caret(); return;
    case kVkDelete: clear_dead_key(); delete_at_cursor(control ? 1 : 0); return;
    // The keypad's decimal key types a full stop on all layouts and whatever the state of Num
    // Lock.
    case kVkDecimal: flush_dead_key(); insert_entry_text("."); return;
    // Modifiers return without dropping the pending accent, so an accent followed by Shift and a
    // letter can still compose to a capital.
    case 0:
    case kVkShift:
    case kVkAlt: return;
    case kVkKanaMode:
      clear_dead_key();
      if (shift) select_entry_mode(1);
      else if (!alt) select_entry_mode(0);
      else set_kana_input(!(g_text_entry.entry_flags & kEntryKanaInput));
      return;
    case kVkHankaku:
      clear_dead_key();
      if (!japanese) {
        insert_one_byte(shift ? '~' : '`');
      } else {
        const int m = g_text_entry.mode;
        select_entry_mode(m >= 2 && m <= 4 ? 0 : 2);
      }
      return;
    default: break;
  }
  // F1 to F15 select phrases 0 to 14.
  if (vk >= kVkF1 && vk <= kVkF15) {
    insert_phrase(vk - kVkF1);
    return;
  }
  type_key_char(vk);
}
