// Conversions between UTF-8 and the two-byte (UCS-2, little-endian) names the
// game data stores.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes UTF-8 text into at most `max_chars` two-byte characters at `out`
// (byte-order marks skipped; characters beyond the first plane and broken
// sequences become '?'). Writes a terminating zero when there is room.
// Returns the characters written.
std::size_t utf8_to_ucs2(const char* text, std::uint8_t* out, std::size_t max_chars);
// Encodes at most `chars` two-byte characters (stopping at a zero) as UTF-8
// into `out` of `out_size` bytes, always terminated. A character that does
// not fit whole is left out with everything after it.
std::size_t ucs2_to_utf8(const std::uint8_t* name, std::size_t chars, char* out, std::size_t out_size);
