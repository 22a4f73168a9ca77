/*
 * Converts text between UTF-8 and little-endian two-byte characters. Decoding pulls one code point
 * at a time and replaces what two bytes cannot hold; encoding writes one to three bytes for each
 * character and stops before one that would not fit.
 */
#include "modes/text_codec.h"

#include "platform/byte_order.h"

namespace {
constexpr std::uint16_t kByteOrderMark = 0xfeff;
constexpr std::uint16_t kReplacement = '?';

// One code point from UTF-8; advances `p`. Sequences longer than four bytes,
// stray continuation bytes and truncated sequences give the replacement.
std::uint32_t next_code_point(const unsigned char*& p) {
  unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int extra = lead >= 0xf0 && lead < 0xf8 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
  if (extra < 0 || lead >= 0xf8) return kReplacement;
  // The mask keeps the lead byte's payload bits: 0x1f, 0x0f or 0x07 for one, two or three
  // continuation bytes.
  std::uint32_t cp = lead & (0x3f >> extra);
  for (int i = 0; i < extra; ++i) {
    // The offending byte is not consumed, so it is decoded next. The closing zero also fails this
    // test, which keeps a cut-off sequence from reading past the end.
    if ((*p & 0xc0) != 0x80) return kReplacement;
    cp = (cp << 6) | (*p++ & 0x3f);
  }
  return cp;
}
}  // namespace

std::size_t utf8_to_ucs2(const char* text, std::uint8_t* out, std::size_t max_chars) {
  std::size_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p && n < max_chars) {
    std::uint32_t cp = next_code_point(p);
    if (cp == kByteOrderMark) continue;
    if (cp > 0xffff || (cp >= 0xd800 && cp <= 0xdfff)) cp = kReplacement;
    plat::store_u16_le(out + 2 * n++, static_cast<std::uint16_t>(cp));
  }
  if (n < max_chars) plat::store_u16_le(out + 2 * n, 0);
  return n;
}

std::size_t ucs2_to_utf8(const std::uint8_t* name, std::size_t chars, char* out, std::size_t out_size) {
  if (out_size == 0) return 0;
  std::size_t used = 0;
  for (std::size_t i = 0; i < chars; ++i) {
    std::uint16_t c = plat::load_u16_le(name + 2 * i);
    if (c == 0) break;
    char bytes[3];
    std::size_t len = 0;
    if (c < 0x80) {
      bytes[len++] = static_cast<char>(c);
    } else if (c < 0x800) {
      bytes[len++] = static_cast<char>(0xc0 | (c >> 6));
      bytes[len++] = static_cast<char>(0x80 | (c & 0x3f));
    } else {
      bytes[len++] = static_cast<char>(0xe0 | (c >> 12));
      bytes[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      bytes[len++] = static_cast<char>(0x80 | (c & 0x3f));
    }
    // The extra 1 reserves the terminator: with out_size 3 and one byte used, a two-byte character
    // is left out.
    if (used + len + 1 > out_size) break;
    for (std::size_t k = 0; k < len; ++k) out[used++] = bytes[k];
  }
  out[used] = '\0';
  return used;
}
