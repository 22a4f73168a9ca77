// The effect modules' routines handed to the effects framework, and the
// effect resources of the stadium that are not in the stadium file: the
// effect pictures and the show resource.
//
// Effect resource block: {u32 count, count x {u32 offset, u32 size}} with
//   entry 0  the show resource (see show_list.h)
//   entry 1  the effect pictures (an image list, as the stadium's)
// Offsets are from the block's start; every entry is checked when read.
#pragma once

#include <vector>

#include "presentation/stadium_data.h"

constexpr int kEffectShowResource = 0;
constexpr int kEffectPictures = 1;
constexpr int kEffectResourceEntries = 2;

// Registers every module's start, stop, update, frozen and drawing routines.
void fx_register_modules();

struct EffectResources {
  ByteSpan show_resource;
  std::vector<ByteSpan> pictures;
};
// Reads the block; false with the reason when it does not hold the
// entries. An empty block reads as no resources.
bool read_effect_resources(ByteSpan block, EffectResources* out, const char** error);
