// The fatal path: a message box with the error text, then the process ends
// at once with exit code 0, without the shut-down sequence. Everything above
// the platform may call it; it reaches no game folder itself.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win.h"

// The game's title: the main window's caption and the fatal box's title.
constexpr const char* kGameTitle = "Kickvale 5 DEMO 2";
constexpr std::size_t kFatalTextLimit = 1024;

// Fatal error number index (0 general, 1 Direct3D, 2 file I/O, 3 file read)
// with a detail in brackets.
[[noreturn]] void fatal_error(int index, const char* detail);
[[noreturn]] void fatal_message(const char* text);
// The text fatal_error shows.
std::string format_fatal_text(int index, const char* detail);
// The window that is asked to close before the box shows (the main window,
// once it exists). Lifetime: the whole process.
void set_fatal_window(plat::WindowHandle window);
