// The editing core of the text entry: insertion and deletion in whole UTF-8
// characters under the owner's limits (bytes, characters, a minimum, the
// kind's character filter), the cursor with its sounds and refusal latches,
// confirm and cancel, and the visible window of the text with its caret.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the text (null = empty), cut at a whole character to fit the
// buffer; the cursor goes to the end.
void set_entry_text(const char* text);
// Copies at most n - 1 bytes of the text, cut at a whole character, and
// zero-fills the rest of the n bytes (the copy is always terminated).
void get_entry_text(char* destination, std::size_t n);
// 0 inserted (or nothing to insert), -1 refused with the refusal sound.
int insert_entry_text(const char* text);
int insert_space();
void insert_phrase(int n);
void delete_before_cursor();
void delete_at_cursor(int to_end);
void delete_or_cancel();
void back_key();
void cursor_left();
void cursor_right();
void cursor_home();
void cursor_end();
void cursor_up();
void cursor_down();
// 0 confirmed, -1 refused (too few characters).
int end_text_entry();
void cancel_text_entry();
void refresh_entry_display();
void refresh_entry_caret();

// Text functions.
// A Windows-1252 string as UTF-8 (0xA2, 0xA3 and 0xB7 become the full-width
// cent and pound signs and the katakana middle dot, 13 the font's Enter
// symbol; an undefined byte ends the string).
void cp1252_to_utf8(const char* in, char* out, std::size_t out_size);
bool font_has_glyphs(const char* text);
int text_width_chars(const char* text, int n);
void copy_chars(const char* source, char* destination, std::size_t destination_size, int n);
const char* char_pointer(const char* text, int n);
// The text with `insertion` before character n, cut to the buffer's bound.
void insert_at_char(int n, char* text, std::size_t text_size, const char* insertion);
// 0 allowed, 1 refused.
int entry_char_allowed(const char* text);
// The number of whole characters of `text` that fit in `bytes` bytes.
int chars_within_bytes(const char* text, int bytes);
