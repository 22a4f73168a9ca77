// The code page 932 table of JIS X 0208 two-byte codes.
#pragma once

#include <cstdint>

constexpr int kSjisLeadCount = 42;  // 0x81..0x9F, 0xE0..0xEA
constexpr int kSjisTrailCount = 189;  // 0x40..0xFC
extern const std::uint16_t kSjisTable[kSjisLeadCount][kSjisTrailCount];
