#include "match/ai/tactics/pressure_levels.h"

#include "match/core/abilities.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

namespace {
constexpr std::uint32_t kRunCommandBit = 0x800;
// Squared distances to the target: within the walk band he walks, beyond
// the run band he runs, between he trots.
constexpr std::uint32_t kWalkBand = 0x24000;
constexpr std::uint32_t kRunBandFromRun = 0x190000;
constexpr std::uint32_t kRunBandFromTrot = 0x240000;
}  // namespace

int pressure_level(const MatchPlayer* p, std::uint16_t, std::uint32_t, std::uint32_t, std::uint32_t s,
                   std::uint32_t, int caller) {
  if ((p->command_bits & kRunCommandBit) != 0) return 4;
  if (s < kWalkBand) return 0;
  const std::uint32_t run_band = caller == kPressureCallerTrot ? kRunBandFromTrot : kRunBandFromRun;
  return s < run_band ? 1 : 3;
}

bool pressure_test_near(const MatchPlayer* p, std::uint32_t s, std::uint32_t, int) {
  return (p->command_bits & kRunCommandBit) == 0 && s < kWalkBand;
}

bool player_job_reserved(const MatchPlayer* p) {
  switch (p->job) {
    case 8: case 24: case 25: case 36: case 42: case 46: return false;
    default: return true;
  }
}

bool target_far_enough(const MatchPlayer*, std::uint32_t s) { return s >= 0x40000; }
