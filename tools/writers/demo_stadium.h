// The demo's stadium: a regulation pitch with mown stripes and white lines
// at the match core's dimensions, two goals, four stands with seats and a
// crowd in the teams' colours, advertising boards with invented brands,
// floodlight towers and a sky dome for day or night; with its walls for the
// ball, shadow grid, stand areas and environment record; a second big
// screen, corner stand blocks and the stand fronts as walls of type 1. Written
// as the seven parts of the stadium file (see src/presentation/stadium_data.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "filesys/load_queue.h"
#include "presentation/stadium_data.h"

namespace writers {

struct StadiumLook {
  bool night = false;
  // 0 fine, 1 rain (a wet pitch), 2 snow (a wet pitch).
  int weather = 0;
  std::uint32_t key_base = 0x5700;  // model keys key_base + slot
};

// A list of entries as the stadium's lists store them: {u32 count, count x
// {u32 offset, u32 size}} followed by the entries (an empty entry has
// offset 0).
std::vector<std::uint8_t> span_list(const std::vector<std::vector<std::uint8_t>>& entries);

// The seven parts, unpacked (as the stadium reads them).
std::array<std::vector<std::uint8_t>, kStadiumFileParts> write_stadium_parts(const StadiumLook& look);
// The stadium file: the seven parts in the environment file container.
std::vector<std::uint8_t> write_stadium_file(const StadiumLook& look);
// Whether an environment file id is the stadium file of a set, and whether
// that set is a night one and its weather.
bool is_stadium_file(FileId id, bool* night, int* weather = nullptr);

}  // namespace writers
