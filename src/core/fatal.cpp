#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kFatalMessages[4] = {
    "Fatal error has occured.",
    "Can't initialized Direct3D.",
    "File IO error.",
    "Can't read file.",
};

// Lifetime: the whole process.
plat::WindowHandle g_fatal_window = nullptr;

// A fatal error ends the process here, without the shut-down sequence: the
// operating system reclaims what is left, and no thread of ours runs on
// into freed state.
[[noreturn]] void end_process_after_fatal() {
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

void set_fatal_window(plat::WindowHandle window) { g_fatal_window = window; }

std::string format_fatal_text(int index, const char* detail) {
  if (index < 0 || index > 3) index = 0;
  if (!detail) detail = "";
  const char* entry = kFatalMessages[index];
  if (std::strlen(entry) + std::strlen(detail) + 4 > kFatalTextLimit) return entry;
  return std::string(entry) + " (" + detail + ")";
}

void fatal_error(int index, const char* detail) {
  std::string text = format_fatal_text(index, detail);
  plat::post_message(g_fatal_window, plat::WM_CLOSE, 0, 0);
  plat::message_box(g_fatal_window, text, "Fatal error", plat::MB_ICONERROR | plat::MB_SYSTEMMODAL);
  end_process_after_fatal();
}

void fatal_message(const char* text) {
  plat::post_message(g_fatal_window, plat::WM_CLOSE, 0, 0);
  plat::message_box(g_fatal_window, text ? text : "", kGameTitle, plat::MB_ICONERROR | plat::MB_SYSTEMMODAL);
  end_process_after_fatal();
}
