// The plain face of a front-end screen whose own layouts are not drawn: a
// sub menu of text rows at the left with the cursor on one of them. The
// owning screen keeps its state and rewrites the rows' texts when values
// change.
#pragma once

#include <cstdint>

struct SubMenu;

constexpr int kListScreenRows = 11;
constexpr int kListScreenText = 64;

// Lifetime: while the owning screen is open.
struct ListScreen {
  SubMenu* menu = nullptr;
  int count = 0;
  char rows[kListScreenRows][kListScreenText] = {};
};

void list_screen_open(ListScreen& s, const char* const* rows, int count, int cursor);
void list_screen_set_row(ListScreen& s, int row, const char* text);
void list_screen_set_cursor(ListScreen& s, int row);
void list_screen_close(ListScreen& s);
