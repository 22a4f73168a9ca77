/*
 * Converts zero-terminated text between code page 932, 16-bit characters and UTF-8, and steps the
 * game through a change of logic frame rate. The converters read one character at a time, keep one
 * output element back for the terminator and stop when the input ends or the room runs out. Going
 * from code page 932 to UTF-8 chains two of them through a local 16-bit buffer. The rate change is
 * separate: it remembers its progress in a global between calls, so one switch has to be carried
 * to its end before another begins.
 */
#include "ui2d/text_encoding.h"

#include "graphics/device/screen_state.h"
#include "core/system_values.h"
#include "sound/sound.h"
#include "sound/sound_output.h"
#include "ui2d/draw_layers.h"
#include "ui2d/sjis_table.h"

namespace {

constexpr std::uint16_t kReplacement = 0xFFFD;
constexpr std::size_t kSjisBuffer = 512;

// Lifetime: one rate switch (reset when it completes; tests).
struct RateSwitch {
  // 0 is idle, 1 means the mode is set and the sound middleware ended, 2 means the next call
  // finishes.
  int step = 0;
};
RateSwitch g_rate_switch;

int sjis_row(std::uint32_t lead) {
  if (lead >= 0x81 && lead <= 0x9F) return static_cast<int>(lead - 0x81);
  if (lead >= 0xE0 && lead <= 0xEA) return static_cast<int>(lead - 0xE0 + 31);
  return -1;
}

}  // namespace

// Counts the bytes that are not continuation bytes (binary 10xxxxxx), so a three-byte character
// counts once.
std::size_t utf8_char_count(const char* string) {
  if (!string) return 0;
  std::size_t n = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(string); *p; ++p)
    if ((*p & 0xC0) != 0x80) ++n;
  return n;
}

// Each element becomes one to three bytes: 0x3042 gives E3 81 82.
char* wide_to_utf8(const std::uint16_t* string, char* out, std::size_t out_size) {
  if (!out || out_size == 0) return out;
  std::size_t o = 0;
  for (const std::uint16_t* p = string; p && *p; ++p) {
    const std::uint32_t c = *p;
    unsigned char bytes[3];
    std::size_t n;
    if (c < 0x80) {
      bytes[0] = static_cast<unsigned char>(c);
      n = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      n = 2;
    } else {
      bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
      bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      n = 3;
    }
    if (o + n + 1 > out_size) break;  // a character that does not fit whole ends the text
    for (std::size_t k = 0; k < n; ++k) out[o++] = static_cast<char>(bytes[k]);
  }
  out[o] = 0;
  return out;
}

std::uint16_t* utf8_to_wide(const char* string, std::uint16_t* out, std::size_t out_size) {
  if (!out || out_size == 0) return out;
  std::size_t o = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(string ? string : "");
  while (*p && o + 1 < out_size) {
    const std::uint32_t lead = *p;
    std::uint32_t c;
    if (lead < 0x80) {
      c = lead;
      p += 1;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
      // Testing each following byte before using it keeps the read from passing the terminating
      // zero.
      if (!p[1]) break;  // cut off by the end
      c = (lead & 0x1F) << 6 | (p[1] & 0x3F);
      p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (!p[1] || !p[2]) break;
      c = (lead & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3F);
      p += 3;
    } else {
      c = kReplacement;  // a stray byte in lead position
      p += 1;
    }
    if (c == 0xFEFF) continue;  // byte-order mark
    out[o++] = static_cast<std::uint16_t>(c);
  }
  out[o] = 0;
  return out;
}

// Returns 0 for a code without a mapping. The order matters: 0xED95 has no table row and is caught
// before the lookup, and 0xF040..0xF9FC shift to 0xE000 upward.
std::uint16_t sjis_char_to_wide(std::uint32_t code) {
  if (code >= 0xF040 && code <= 0xF9FC) return static_cast<std::uint16_t>(code - 0x1040);
  if (code == 0xED95) return 0xFA11;
  if (code < 0x10000 && (code & 0xFF) < 0x80 && (code >> 8) < 0x80) return static_cast<std::uint16_t>(code);
  // Single-byte half-width katakana: 0xB1 gives 0xFF71.
  if (code >= 0xA1 && code <= 0xDF) return static_cast<std::uint16_t>(0xFF61 + (code - 0xA1));
  if (code == 0xA0) return 0;
  const int row = sjis_row(code >> 8);
  const std::uint32_t trail = code & 0xFF;
  if (row < 0 || code > 0xFFFF || trail < 0x40 || trail > 0xFC) return 0;
  return kSjisTable[row][trail - 0x40];
}

std::uint16_t* sjis_to_wide(const char* string, std::uint16_t* out, std::size_t out_size) {
  if (!out || out_size == 0) return out;
  std::size_t o = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(string ? string : "");
  while (*p && o + 1 < out_size) {
    std::uint32_t code = *p++;
    // Bytes below 0x80 and 0xA0..0xDF stand alone; the others lead a two-byte code.
    if (code >= 0x80 && !(code >= 0xA0 && code <= 0xDF)) {
      if (!*p) break;  // a lead byte cut off by the end
      code = code << 8 | *p++;
    }
    out[o++] = sjis_char_to_wide(code);
  }
  out[o] = 0;
  return out;
}

char* sjis_to_utf8(const char* string, char* out, std::size_t out_size) {
  std::uint16_t wide[kSjisBuffer];
  sjis_to_wide(string, wide, kSjisBuffer);
  return wide_to_utf8(wide, out, out_size);
}

// A real change takes three calls, returning 0, 0 and 1. `mode` is read only in the first; if it
// is already set, that call returns 1 at once.
int switch_rate_mode_step(int mode) {
  RateSwitch& s = g_rate_switch;
  switch (s.step) {
    case 0:
      if (mode == get_rate_mode()) return 1;
      set_rate_mode(mode, get_rate_variant());
      end_sound_middleware();
      s.step = 1;
      return 0;
    case 1: s.step = 2; return 0;
    default:
      // The new sound rate is applied while the middleware is still down from step 0, before it is
      // set up again.
      apply_sound_rate();
      setup_sound_middleware();
      init_screen_2d();
      set_screen_size(512, 448);
      s.step = 0;
      return 1;
  }
}

void reset_rate_mode_switch() { g_rate_switch = RateSwitch{}; }
