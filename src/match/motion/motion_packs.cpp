/*
 * Translates between pack motion kinds and composite motion ids for the pack now in the bank slot.
 * Each table lists one pack's kinds in motion order, so a kind's index added to kFirstPackMotion
 * is its id, and the way back is plain indexing. Nothing is cached: both lookups ask the bank for
 * its file again, and the same kind can have another id in another pack, so an id is good only
 * while its pack stays loaded.
 */
#include "match/motion/motion_packs.h"

#include "graphics/characters/motion_banks.h"
#include "match/motion/motion_table.h"

namespace {

constexpr int kPackBankSlot = 4;

constexpr std::uint8_t k84[] = {68, 4, 1, 2, 3};
constexpr std::uint8_t k85[] = {68, 16, 6, 33, 31, 2, 3};
constexpr std::uint8_t k86[] = {5};
constexpr std::uint8_t k87[] = {15, 30, 33, 34, 0, 20, 7, 35, 38, 39, 41, 40, 36, 13, 14, 12, 9};
constexpr std::uint8_t k88[] = {16, 31, 33, 34, 0, 35, 38, 39, 41, 40, 36, 6, 13, 14, 12, 9};
constexpr std::uint8_t k89[] = {16, 31, 33, 34, 0, 35, 38, 39, 41, 40, 36, 17, 13, 14, 12, 9};
constexpr std::uint8_t k90[] = {67, 31, 33, 34, 0, 35, 38, 39, 41, 40, 36, 21, 13, 14, 12, 9};
constexpr std::uint8_t k91[] = {15, 30, 35, 38, 39, 41, 40, 36, 23, 24, 13, 14, 12, 9};
constexpr std::uint8_t k92[] = {16, 31, 33, 34, 0, 35, 38, 39, 41, 40, 36, 8, 13, 14, 12, 9};
constexpr std::uint8_t k93[] = {16, 31, 33, 34, 0, 35, 38, 39, 41, 40, 36, 18, 19, 13, 14, 12, 9};
constexpr std::uint8_t k94[] = {11, 10, 13, 31, 33, 34, 0, 35, 37, 38, 39, 41, 40, 36, 14};
constexpr std::uint8_t k95[] = {15, 30, 33, 34, 0, 35, 38, 39, 41, 40, 36, 29, 13, 14, 7, 12, 9};
constexpr std::uint8_t k96[] = {63, 30, 33, 34, 0, 35, 38, 39, 41, 40, 36, 22, 13, 14, 12, 9};
constexpr std::uint8_t k97[] = {15, 16, 28, 25, 27, 43, 44, 45, 46};
constexpr std::uint8_t k98[] = {15, 16, 28, 25, 26, 43, 44, 45, 46};
constexpr std::uint8_t k99[] = {42, 47, 43, 44, 45, 46, 53, 52, 51, 50, 48, 49};
constexpr std::uint8_t k100[] = {58, 54, 60, 59, 15, 33, 34, 57, 56, 55, 32};
constexpr std::uint8_t k101[] = {58, 54, 60, 59, 65, 64, 57, 56, 55, 32};
constexpr std::uint8_t k102[] = {58, 54, 60, 59, 16, 61, 57, 56, 55, 32};
constexpr std::uint8_t k103[] = {58, 54, 60, 59, 66, 67, 57, 56, 55, 32};
constexpr std::uint8_t k104[] = {58, 54, 60, 59, 62, 63, 57, 56, 55, 32};
constexpr std::uint8_t k105[] = {74, 73, 70, 75, 76, 69, 71, 72};

// Indexed by key position minus kFirstPackKey, so the order here has to follow the key positions.
constexpr std::span<const std::uint8_t> kPacks[kMotionPackCount] = {
    k84, k85, k86, k87, k88, k89, k90, k91, k92, k93, k94, k95, k96, k97, k98, k99, k100, k101, k102, k103, k104, k105,
};

}  // namespace

std::span<const std::uint8_t> motion_pack_kinds(int index) {
  if (index < 0 || index >= kMotionPackCount) return {};
  return kPacks[index];
}

int loaded_motion_pack() {
  // The bank can hold a file that is no pack; the -1 this gives becomes kNoPackMotion in both
  // lookups.
  const int p = find_motion_key(motion_bank_file(kPackBankSlot));
  return p >= kFirstPackKey && p <= kLastPackKey ? p : -1;
}

std::uint16_t motion_for_kind(int kind) {
  const int p = loaded_motion_pack();
  if (p < 0) return kNoPackMotion;
  const auto kinds = kPacks[p - kFirstPackKey];
  // With k87 loaded, kind 20 stands at index 5 and gives 1482 + 5 = 1487; k88 does not list it, so
  // there the result is kNoPackMotion.
  for (std::size_t k = 0; k < kinds.size(); ++k)
    if (kinds[k] == kind) return static_cast<std::uint16_t>(kFirstPackMotion + static_cast<int>(k));
  return kNoPackMotion;
}

std::uint16_t kind_for_motion(std::uint16_t motion) {
  const int p = loaded_motion_pack();
  if (p < 0 || motion < kFirstPackMotion) return kNoPackMotion;
  const auto kinds = kPacks[p - kFirstPackKey];
  // The index is checked against this pack's own length: k84 has five entries, so 1486 gives kind
  // 3 and 1487 gives kNoPackMotion.
  const std::size_t k = static_cast<std::size_t>(motion - kFirstPackMotion);
  return k < kinds.size() ? kinds[k] : kNoPackMotion;
}
