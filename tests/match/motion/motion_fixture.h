// Motion banks for the motion tests, written with the demo data's bank
// writer: the catalogue's rows, with a few synthetic motions in place of
// catalogue ones, registered straight into the motion table.
#pragma once

#include <cstdint>
#include <vector>

#include "match/harness/scenario.h"
#include "writers/motion_catalogue.h"

namespace kvtest {

// Synthetic motions of bank 0.
inline constexpr std::uint16_t kPlainMotion = 5;    // 30 frames, no loop, follow-up 6 at 5000
inline constexpr std::uint16_t kWindowMotion = 6;   // 40 frames, loops, window 10..30
inline constexpr std::uint16_t kLoopMotion = 7;     // 30 frames, loops over its whole length
inline constexpr std::uint16_t kTravelMotion = 8;   // 20 frames, travel fractions 0, 10, 20, ...

// Catalogue rows [first, first + count) with the synthetic rows in bank 0.
std::vector<writers::MotionCatalogueRow> motion_rows(int first, int count);
// Registers the bank of motion_rows(first, count) into `slot` (the bytes are
// written once per first id and count); false when the bank was refused.
bool register_rows(int slot, const std::vector<writers::MotionCatalogueRow>& rows);

}  // namespace kvtest
