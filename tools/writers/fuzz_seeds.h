// Seed inputs for the fuzz targets, made by the data writers, and the
// reproducers of faults the targets found (kept in their seed sets so that a
// run starts from them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

// A head-model block as the character caches receive it (relocation not yet
// fixed up): no model, and a 16 x 16 8-bit picture whose header claims the
// R5G6B5 extended format and a palette 520 bytes into the image, past the
// end of its 320-byte block.
std::vector<std::uint8_t> write_stray_palette_head_block();

// One fuzz target's seeds: the target's name and its inputs.
struct FuzzSeedSet {
  std::string target;
  std::vector<std::vector<std::uint8_t>> inputs;
  // The longest input the target is run with (0: the fuzzer's default).
  std::size_t max_len = 0;
};

// The seed sets of every fuzz target.
std::vector<FuzzSeedSet> fuzz_seed_sets();

// Writes each set into folder/<target>/ (seed-000, seed-001, ...) and a
// file folder/<target>.max_len with the longest input to run with; false
// with the failing path in *error.
bool write_fuzz_seeds(const std::string& folder, std::string* error);

}  // namespace writers
