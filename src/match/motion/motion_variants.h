// Scene motion sets: a set loaded into the scene-set bank gives the
// composite ids 1434, 1435, ... in its order, each standing for a base
// motion whose rules it follows. The two lookups between them.
#pragma once

#include <cstdint>
#include <span>

inline constexpr std::uint16_t kNoMotionVariant = 0xffff;

// The base id that a composite id stands for in the loaded set; 0xffff when
// no set is loaded, its key position has no list, or the id is below 1434
// or beyond the set.
std::uint16_t scene_base_motion(std::uint16_t composite);
// The composite id that plays a base id in the loaded set; 0xffff when none.
std::uint16_t pick_motion_variant(int base);
// The base ids of the set at a key position, in composite order (empty for
// positions without a set).
std::span<const std::uint16_t> motion_variant_list(int position);
