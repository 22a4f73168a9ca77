// Motion packs: the 22 files of restart and set-piece motions, one at a
// time in the motion-pack bank, whose motions take the composite ids 1482,
// 1483, ... in pack order. Callers ask by pack motion kind (0..76), which
// means the same motion role in every pack that has it.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kMotionPackCount = 22;
inline constexpr int kPackMotionKinds = 77;
inline constexpr std::uint16_t kNoPackMotion = 0xffff;

// The kinds of composites 1482, 1483, ... of the pack at key position
// 84 + index (empty outside 0..21).
std::span<const std::uint8_t> motion_pack_kinds(int index);
// The key position of the loaded pack, -1 when the pack bank holds no pack.
int loaded_motion_pack();
// The composite id of a kind in the loaded pack; 0xffff when none.
std::uint16_t motion_for_kind(int kind);
// The kind of a composite id of the loaded pack; 0xffff when none.
std::uint16_t kind_for_motion(std::uint16_t motion);
