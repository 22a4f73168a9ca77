/*
 * Supplies motion banks for tests from the demo catalogue, with a few rows swapped for fixed ones.
 * The chosen rows are serialised into bank bytes, which are kept for later calls. A heap copy of
 * those bytes is then registered under the given slot.
 */
#include "motion_fixture.h"

#include <cstring>
#include <map>

#include "graphics/characters/motion_banks.h"
#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"

namespace kvtest {

using writers::MotionCatalogueRow;
using writers::MotionFamily;
using writers::TravelPattern;

std::vector<MotionCatalogueRow> motion_rows(int first, int count) {
  const auto all = writers::motion_catalogue();
  // Here first is an index into the catalogue, not a motion id; nothing checks the range, so first
  // + count must not exceed the catalogue's size.
  std::vector<MotionCatalogueRow> rows(all.begin() + first, all.begin() + first + count);
  for (MotionCatalogueRow& r : rows) {
    // Replacements match by id and keep it, so the row order and count stay as in the catalogue.
    if (r.id == kPlainMotion)
      r = {kPlainMotion, MotionFamily::Pass, 0, 30, 0, 0, 5, kWindowMotion, 5000, 7, 1536, TravelPattern::Kick, 6, 2, 13, 0, "plain"};
    if (r.id == kWindowMotion)
      r = {kWindowMotion, MotionFamily::Walk, 0, 40, 5, 15, 0, kWindowMotion, 0, 0, 2560, TravelPattern::Steady, 0, 0, 0, 1, "window"};
    if (r.id == kLoopMotion)
      r = {kLoopMotion, MotionFamily::Run, 0, 30, 0, 0, 0, kLoopMotion, 0, 0, 7680, TravelPattern::Steady, 0, 0, 0, 1, "loop"};
    if (r.id == kTravelMotion)
      r = {kTravelMotion, MotionFamily::Stop, 0, 20, 0, 0, 0, 447, 0, 0, 4096, TravelPattern::RampDown, 0, 0, 0, 0, "travel"};
  }
  return rows;
}

bool register_rows(int slot, const std::vector<MotionCatalogueRow>& rows) {
  // The callers pass motion_rows as they come: the bytes are kept by the
  // rows' first id and count.
  static std::map<std::pair<int, std::size_t>, std::vector<std::uint8_t>> cache;
  // This must stay a reference: filling it below stores the bytes in the map.
  std::vector<std::uint8_t>& bank = cache[{rows.empty() ? 0 : rows.front().id, rows.size()}];
  if (bank.empty()) bank = writers::write_motion_bank(rows);
  // The bank is handed its own block, so the cached bytes can serve another registration.
  void* block = heap_malloc_in(1, bank.size());
  if (!block) return false;
  std::memcpy(block, bank.data(), bank.size());
  return motion_bank_register(slot, block, static_cast<std::uint32_t>(bank.size()));
}

}  // namespace kvtest
