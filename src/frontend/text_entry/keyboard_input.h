// The physical keyboard as a typewriter while a text entry is open: key
// messages kept in a key-state table (at most nine between two polls), one
// held key with its own repeat (500 ms, then every 50 ms), the
// key-to-character tables of seven keyboard layouts with their dead keys
// and Alt Gr, and the dispatch of a key-down to an editing operation or to
// character insertion.
#pragma once

#include <cstdint>

enum KeyboardLayout : int {
  kLayoutJapanese = 0, kLayoutUs = 1, kLayoutUk = 2, kLayoutFrench = 3, kLayoutGerman = 4, kLayoutItalian = 5,
  kLayoutSpanish = 6,
};

// Key event codes: down with and without Alt, up with and without Alt.
enum : int { kKeyDownAlt = 4, kKeyDown = 5, kKeyUpAlt = 6, kKeyUp = 7 };

using KeyEventHandler = int (*)(int code, int argument, int repeat);

constexpr int kKeyMessageBudget = 10;
constexpr std::uint32_t kKeyRepeatDelay = 500, kKeyRepeatPeriod = 50;

// Lifetime: the whole process; the table empties itself once polling stops.
struct KeyboardInput {
  std::uint8_t table[256] = {};  // KeyStateTable: 0x80 down
  std::int32_t budget = 0;
  std::uint16_t held_key = 0;
  std::uint32_t next_repeat = 0;
  std::uint16_t dead_key = 0;  // the pending accent (Windows-1252), 0 none
  KeyEventHandler handler = nullptr;
  std::int32_t layout_override = -1;  // tests: a layout in place of the locale's
  std::uint8_t glyph_test_off = 0;    // tests without a loaded font: every character drawable
};
extern KeyboardInput g_keyboard_input;
void reset_keyboard_input();

void record_key_message(std::uint32_t message, std::uint32_t virtual_key);
void begin_key_capture();
void end_key_capture();
int poll_key_repeat(int allow_repeat);
void set_key_event_handler(KeyEventHandler handler);
int send_key_event(int code, int argument, int repeat);
int detect_keyboard_layout();
// The layout of a Windows language id.
int keyboard_layout_of_language(std::uint32_t language_id);
int modifier_down(int key);
int toggle_key_on(int which);
int key_char(int virtual_key);
void handle_text_key(int virtual_key, int repeat);
void type_key_char(int virtual_key);
int compose_dead_key(int letter_key);
void flush_dead_key();
std::uint16_t jis_kana_for_key(int virtual_key);
// The pending accent is dropped without being typed.
void clear_dead_key();

// Test hook: the shift, control and Alt Gr states and the two locks in
// place of the keyboard's (-1 leaves the keyboard's own).
struct KeyModifierOverride {
  int shift = -1, control = -1, alt_gr = -1, caps = -1, num = -1;
};
void set_key_modifier_override(const KeyModifierOverride& o);
