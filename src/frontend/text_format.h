// Formatting of texts from the text banks. A bank text that serves as a
// format comes from data, so it never reaches printf: only the placeholders
// the caller expects (%d and %s, in the caller's order) are filled, "%%"
// gives "%", and anything else is copied as it stands. The output is
// always terminated and cut at a whole UTF-8 character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

struct FormatArg {
  char type;  // 'd' or 's'
  std::int64_t number = 0;
  const char* string = nullptr;
};
inline FormatArg format_int(std::int64_t v) { return FormatArg{'d', v, nullptr}; }
inline FormatArg format_str(const char* s) { return FormatArg{'s', 0, s}; }

// Returns the number of bytes written (without the terminator).
std::size_t format_bank_text(char* out, std::size_t size, const char* format, std::initializer_list<FormatArg> args);
