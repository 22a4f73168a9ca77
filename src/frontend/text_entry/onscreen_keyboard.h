// The on-screen keyboard: a grid of 17 columns and 5 rows (the five mode
// tabs, 75 character keys, five function buttons) through which a pad types
// into the editor, the five modes with their character tables by language,
// the phrase pages, and the mapping of pad slot 0 onto entry commands. A
// key on the physical keyboard hides the grid and types directly; the pad's
// press command brings the grid back.
#pragma once

#include <cstdint>

// Commands of the entry's event handler (beside the key events 4..7).
enum EntryCommand : int {
  kCmdGridUp = 8, kCmdGridLeft = 9, kCmdGridDown = 10, kCmdGridRight = 11, kCmdSpace = 12, kCmdNextMode = 13,
  kCmdBack = 14, kCmdPress = 15, kCmdCursorRight = 16, kCmdNextPage = 17, kCmdCursorLeft = 19,
  kCmdPreviousPage = 20, kCmdConfirm = 22, kCmdNothing = 23,
};

// True once the assets are loaded (step 0 asks for them, step 1 waits).
bool load_text_entry_assets();
void unload_text_entry_assets();
void reset_asset_step();
void reset_text_entry();
void place_text_entry(int n);
void set_text_field_origin(float x, float y);
// Returns 1 when the mode was selected, 0 when refused (mode lock, disabled).
int select_entry_mode(int m);
void next_entry_mode();
void set_kana_input(int on);
void open_text_entry(int lock, int kind, int mask, int max_bytes, int max_chars, int min_chars,
                     const char* default_text);
void set_disabled_modes(int mask);
int poll_text_entry();
void close_text_entry();
void destroy_text_entry();
int text_entry_event(int code, int argument, int repeat);
void pad_to_entry_events();
void press_grid_key();
void confirm_text_entry();
void show_key_grid(int lock);
// The button guide while the entry is open and not typing: the grid's
// lines (and the phrase pages' in mode 4), or with the grid put away the
// lines that bring it back.
void show_entry_guide();
// Where the cell at (column, row) stands (2D units): the layout's cell when
// the panel's layout is loaded, else the built-in grid.
void entry_cell_position(int column, int row, float out[2]);
void hide_key_grid();
void update_function_labels();
// Phrase n (0..9) of the phrase pages: the language's text, "" when missing.
const char* phrase_text(int n);
// The Windows-1252 string of key k (0..74) in mode m (0..3), by the text
// language (0 English, 1 French, 2 German, 3 Italian, 4 Spanish).
char key_table_char(int mode, int language, int key);

// At a session's end.
void reset_text_entry_state();
