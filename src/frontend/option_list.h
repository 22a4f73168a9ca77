// The option-row list of the match-settings screens: up to 13 option rows
// a page under an accept row (row 0), two pages at most. The player moves
// the cursor between the rows that are shown and not locked, steps a row's
// value between its minimum and maximum (wrapping where the row wraps) and
// turns the page. The list never applies a value: its owner reads the rows
// after the accept.
#pragma once

#include <cstdint>

#include "frontend/screen_dressing.h"

constexpr int kOptionRowsPerPage = 13;
constexpr int kOptionRecords = 27;  // record 13p + r is row r of page p; record 0 the accept row

// Input codes of option_list_input.
enum OptionListCode : std::int32_t {
  kOptionNothing = 0,
  kOptionBack = 1,        // back on the accept row
  kOptionAccept = 2,      // accept on the accept row
  kOptionUp = 3,
  kOptionDown = 4,
  kOptionLeft = 5,
  kOptionRight = 6,
  kOptionToAccept = 9,    // accept on an option row: the cursor went to row 0
  kOptionBackToAccept = 10,
};

// Lifetime: per screen that owns it; the owner keeps it between visits.
struct OptionList {
  std::int8_t cursor = 0;  // 0 the accept row, 1..13 a row of the page
  float offered_rows = 0;
  std::int8_t page = 0;
  std::int8_t last_page = 0;
  OptionRow rows[kOptionRecords] = {};
  std::int32_t screen_flags = 0;  // redraw bits: 1 everything, 2 values, 4 cursor
};

// The record index of row r of the list's current page.
inline int option_record(const OptionList& l, int row) { return row == 0 ? 0 : kOptionRowsPerPage * l.page + row; }

// Reads the side-0 menu controller's words once a frame (buttons first, then
// directions) and returns an OptionListCode.
std::int32_t option_list_input(OptionList& l);

// The list on screen: the layout of the language's bundle entry 2 with its
// caption, value and counter labels and the cursor bar. `captions` holds 13
// text ids a page (entry 13p + r - 1 is row r's caption of page p);
// `value_texts[i]` the text ids of record i by value, null where the value's
// text is computed (the stadium and referee rows). Lifetime of the face:
// from build to release, one list at a time.
void build_option_list(OptionList& l, const std::uint32_t* captions, const std::uint32_t* const* value_texts);
void release_option_list();
void draw_option_captions(const std::uint32_t* captions, const OptionList& l);
void draw_option_values(const std::uint32_t* const* value_texts, const OptionList& l);
void place_option_cursor(const OptionList& l);
// Replaces the shown value of row r (1..13) of the current page with the
// owner's own text (a number the row's table does not hold).
void set_option_value_string(int r, const char* text);
// The value arrows of the cursor row: none on the accept row, a hidden or a
// locked row; on a row that does not wrap the left one goes at the minimum,
// else the right one at the maximum.
struct OptionArrows {
  bool left = false;
  bool right = false;
};
OptionArrows option_arrows(const OptionList& l);
void place_option_arrows(const OptionList& l);
// How a value text of the given width (2D units) sits in its column: 0 it
// fits, 1 it is squeezed into its box, 2 it is wider than a squeeze can
// take (the cursor row then shows it in full on a pop-up over the list).
constexpr float kValueColumn = 205.0f, kValueSqueezed = 225.0f;
int value_fit(float width);
// The face is built (for tests).
bool option_list_shown();

// The two previews beside the cursor row: the picture strip of nine
// pictures (the camera row's) and the stadium preview (play modes 0, 5 and
// 7 only). Ops: create and show picture n, show picture n, hide, free.
enum PreviewOp : int { kPreviewCreate = 0, kPreviewShow = 1, kPreviewHide = 2, kPreviewFree = 3 };
constexpr std::uint32_t kFirstPreviewPicture = 20017;
constexpr int kPreviewPictures = 9;
constexpr int kStadiumPictureKey = 235;  // language text key of the stadium pictures' pack
constexpr int kPreviewTextureFlag = 5;
void picture_preview(const OptionList& l, int n, int op);
void stadium_preview(const OptionList& l, int n, int op);
// The stadium preview's texts of stadium row n: its region, "position/offered"
// among the offered rows, and the year and capacity lines ("caption : n",
// the number left out where the table has none).
struct StadiumPreviewLines {
  char region[64] = {};
  char counter[24] = {};
  char year[64] = {};
  char capacity[64] = {};
};
StadiumPreviewLines stadium_preview_lines(int n);

// The stadium rows the match settings offer (name row 255: none; the last row
// stands for a random choice).
struct StadiumRow {
  std::uint8_t unavailable = 0;
  std::uint8_t name_row = 255;
  std::uint32_t picture = 0;
  std::uint32_t capacity = 0;
  std::uint32_t year = 0;
  std::uint32_t region = 0;  // 0..5
};
constexpr int kStadiumTableRows = 36;
constexpr int kRandomStadiumRow = 35;
extern const StadiumRow kStadiumTable[kStadiumTableRows];

// The stadium searches of the settings screens over their own table of
// offered stadiums: the first offered stadium from `from` on in direction d
// (-1 or 1, `from` itself first), and the nearest offered one in direction
// d of another region. Each tries every row once at most; the value stays
// when none is found.
int find_offered_stadium(const std::uint8_t* offered, int from, int d);
int find_stadium_of_other_region(const std::uint8_t* offered, int from, int d);
// The stadium row of a team's home stadium (-1 when it has none).
int team_home_stadium(int team);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_option_list_face();
