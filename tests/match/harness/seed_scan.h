// Seed scan: a match test whose situation only some seeds bring (a keeper's
// dive in a short computer match, a shot cut short by its shooter's foul)
// names a bounded range of seeds, takes the first seed of it that brings the
// situation, and checks the behaviour on that seed. A change of play that
// moves the situation to another seed moves the test with it; one that takes
// it out of the whole range fails with the range and the situation named.
//
// The range starts at the seed known to bring the situation, so a run on an
// unchanged match plays no more than before; the scan goes on only when that
// seed no longer does. The predicate finds the situation only: what the test
// checks about the behaviour stays outside it, so a seed on which the
// behaviour is wrong is found and fails, never skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kvtest {

struct SeedScan {
  bool found = false;
  std::uint32_t seed = 0;   // the first seed that brings the situation
  std::uint32_t tried = 0;  // seeds played, the found one included
  std::string situation;
  std::uint32_t first = 0, count = 0;
  int rate = 60;
  // "no seed in 37..76 at 60 Hz brings a keeper's dive"
  std::string failure() const;
};

// Tries seed first, first + 1, ... first + count - 1 at the rate (60 or 50;
// for the messages) and stops at the first for which brings(seed) holds.
// Prints which seed it took when it is not the first.
SeedScan find_seed(std::uint32_t first, std::uint32_t count, int rate, const std::string& situation,
                   const std::function<bool(std::uint32_t seed)>& brings);

}  // namespace kvtest
