// The pause menu's controls help: six pages of text over the dimmed pause
// menu, eleven lines at a time. A page is a list of text ids (bit 31 marks a
// heading); opening lays the page out into lines that fit the list box,
// headings in the heading style at the left edge and the other texts broken
// into lines one indent further in. Up and down scroll by a line, left and
// right turn the page (wrapping round), confirm and cancel close the help.
#pragma once

#include <cstdint>

#include "presentation/menu_list.h"

inline constexpr int kHelpPages = 6;
inline constexpr int kHelpShownLines = 11;
inline constexpr int kHelpMaxLines = 1456;
inline constexpr int kHelpBufferBytes = 32 * 1024;
inline constexpr int kHelpItems = 24;
inline constexpr std::uint32_t kHeadingLineBit = 0x80000000u;
// Style bytes of the laid-out lines (menu text colours of the same number).
inline constexpr std::uint8_t kHelpStyleLine = 0;
inline constexpr std::uint8_t kHelpStyleHeading = 23;

struct GameObject;

// Lifetime: while the help is open.
struct ControlsHelp {
  std::int32_t handler_ids[kMenuPadRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
  MenuList list;
  MenuItem items[kHelpItems];
  std::int32_t page = 0;
  std::int32_t first_line = 0;
  std::int32_t total_lines = 0;
  std::int32_t controller_kind = 0;
  // The laid-out lines: offsets into the buffer and a style byte each.
  char buffer[kHelpBufferBytes] = {};
  std::int32_t buffer_used = 0;
  std::uint16_t line_offset[kHelpMaxLines] = {};
  std::uint8_t line_style[kHelpMaxLines] = {};
  // The scroll bar: the shown fraction and the position 0..1.
  float scroll_size = 1.0f;
  float scroll_position = 0.0f;
  std::uint8_t fade[2] = {};
  GameObject* task = nullptr;
};
extern ControlsHelp* g_controls_help;

// The text ids of a page (page 0 by controller kind 0..3); count gets the
// number of entries.
const std::uint32_t* help_page_lines(int page, int controller_kind, int* count);
std::uint32_t help_page_title(int page);
// The page-0 variant of a controller: from its analogue flag and kind.
int help_controller_kind(bool analogue, int kind);
// The page and the first line the help opens on, for the match situation,
// whether the controller's side plays the ball and whether its goalkeeper
// has the ball to kick; first_line -1 stands for "where the free-kick
// heading begins".
void help_start_page(std::uint8_t situation, bool side_attacking, bool keeper_kick_pending, int* page, int* first_line);
// Lays a page out into the record's lines and shows it from first_line.
void lay_out_help_page(ControlsHelp& h, int page, int first_line);

// Pad handlers (tests drive them).
int help_up(int controller, int button, int kind, int id);
int help_down(int controller, int button, int kind, int id);
int help_left(int controller, int button, int kind, int id);
int help_right(int controller, int button, int kind, int id);
int help_confirm(int controller, int button, int kind, int id);
int help_cancel(int controller, int button, int kind, int id);

void reset_controls_help();
