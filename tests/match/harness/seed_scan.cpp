/*
 * Plays a range of seeds in order through the caller's predicate and records the outcome, so a
 * failed search can name what it tried.
 */
#include "match/harness/seed_scan.h"

#include <cstdio>

namespace kvtest {

std::string SeedScan::failure() const {
  return "no seed in " + std::to_string(first) + ".." + std::to_string(first + count - 1) + " at " +
         std::to_string(rate) + " Hz brings " + situation;
}

SeedScan find_seed(std::uint32_t first, std::uint32_t count, int rate, const std::string& situation,
                   const std::function<bool(std::uint32_t seed)>& brings) {
  SeedScan scan;
  scan.situation = situation;
  scan.first = first;
  scan.count = count;
  scan.rate = rate;
  // Comparing the distance from the first seed, not an end value, keeps the bound right even if
  // the range wraps past 32 bits; a count of 0 plays nothing.
  for (std::uint32_t seed = first; seed - first < count; ++seed) {
    ++scan.tried;
    if (!brings(seed)) continue;
    scan.found = true;
    scan.seed = seed;
    if (seed != first)
      std::printf("seed scan: %s at %d Hz first comes with seed %u (%u of %u..%u)\n", situation.c_str(), rate, seed,
                  scan.tried, first, first + count - 1);
    break;
  }
  return scan;
}

}  // namespace kvtest
