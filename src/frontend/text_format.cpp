/*
 * Expands a format into a fixed buffer through a bounded writer that stops at the first byte
 * without room, then trims the end to a whole character.
 */
#include "frontend/text_format.h"

#include <cstdio>
#include <cstring>

namespace {

struct Out {
  char* p;
  std::size_t size, n = 0;
  bool full = false;
  void put(const char* s, std::size_t len) {
    for (std::size_t i = 0; i < len && !full; ++i) {
      if (n + 1 >= size) {
        full = true;
        break;
      }
      p[n++] = s[i];
    }
  }
};

}  // namespace

std::size_t format_bank_text(char* out, std::size_t size, const char* format, std::initializer_list<FormatArg> args) {
  if (!out || size == 0) return 0;
  Out o{out, size};
  const FormatArg* arg = args.begin();
  for (const char* f = format ? format : ""; *f && !o.full;) {
    if (f[0] == '%' && f[1] == '%') {
      o.put("%", 1);
      f += 2;
      continue;
    }
    // An argument is used up only when its type matches the placeholder. On a mismatch the
    // placeholder is copied as plain text and the argument waits for a later one.
    if (f[0] == '%' && (f[1] == 'd' || f[1] == 's') && arg != args.end() && arg->type == f[1]) {
      if (arg->type == 'd') {
        char digits[24];
        const int len = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(arg->number));
        o.put(digits, static_cast<std::size_t>(len));
      } else if (arg->string) {
        o.put(arg->string, std::strlen(arg->string));
      }
      ++arg;
      f += 2;
      continue;
    }
    o.put(f, 1);
    ++f;
  }
  // A cut never leaves half a character behind.
  if (o.full) {
    // Finds the last lead byte and compares the length it announces with the bytes present. If "é"
    // was cut after C3, 1 byte stands against 2 and the lead is dropped.
    std::size_t i = o.n;
    while (i > 0 && (static_cast<unsigned char>(out[i - 1]) & 0xC0) == 0x80) --i;
    if (i > 0) {
      const auto lead = static_cast<unsigned char>(out[i - 1]);
      const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (o.n - (i - 1) < len) o.n = i - 1;
    }
  }
  out[o.n] = '\0';
  return o.n;
}
