#include "match/ai/tactics/pressure_levels.h"

#include <cmath>

#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/positioning_fields.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_shorthands.h"

using match_shorthands::kDashCommand;

namespace {
constexpr std::uint32_t sq(std::uint32_t n) { return n * n; }
// 8729 squared as the single-precision value it is compared as, and two
// thirds of 8729: a ball that far off, or that wide of the player, lets a
// measured approach go slower.
constexpr std::uint32_t kTouchLineSq = 76195440u;
constexpr float kTwoThirdsTouchLine = 5819.33f;
// Squared distances of the shuffle walk's near test: within the walk band
// he keeps walking.
constexpr std::uint32_t kWalkBand = 0x24000;

bool ball_far_or_wide(const MatchPlayer* p, std::uint32_t b2) {
  return b2 > kTouchLineSq || std::fabs(p->z - g_ball.m.z) > kTwoThirdsTouchLine;
}
bool loose_ball_at_feet(std::uint32_t b2) { return g_ball_play.ball_owner == 0 && b2 < sq(384); }

bool level0_test(const MatchPlayer* p, std::uint32_t b2) {
  const std::uint8_t m = p->pressure_mode;
  return marking_kind(p) == 0 && (m <= 1 || (m == 2 && ball_far_or_wide(p, b2)));
}
bool level1_test(const MatchPlayer* p, std::uint32_t d, std::uint32_t b2) {
  if (loose_ball_at_feet(b2)) return true;
  if (marking_kind(p) != 0 && d > sq(1024)) return false;
  const std::uint8_t m = p->pressure_mode;
  return m <= 2 || (m == 3 && ball_far_or_wide(p, b2));
}
bool level2_test(const MatchPlayer* p, std::uint32_t facing_gap, std::uint32_t d2, std::uint32_t b2, int kind) {
  const std::uint8_t m = p->pressure_mode;
  return (d2 < sq(768) && facing_gap >= 0x1800) || loose_ball_at_feet(b2) || m == 2 || m == 3 ||
         (kind == kPressureCallerTrot && marking_kind(p) != 0 && d2 < sq(2048));
}
}  // namespace

int pressure_level(const MatchPlayer* p, std::uint16_t, std::uint32_t, std::uint32_t facing_gap, std::uint32_t d2,
                   std::uint32_t b2, int kind) {
  if ((p->command_bits & kDashCommand) != 0) return 4;
  if (level0_test(p, b2 * 5 / 4)) return 0;
  if (level1_test(p, kind == kPressureCallerTrot ? d2 : 4 * d2 / 5, b2)) return 1;
  if (level2_test(p, facing_gap, d2, b2, kind)) return 2;
  return 3;
}

bool pressure_test_near(const MatchPlayer* p, std::uint32_t s, std::uint32_t, int) {
  return (p->command_bits & kDashCommand) == 0 && s < kWalkBand;
}

// The restart jobs (0-7) and the free jobs leave a man to be sent elsewhere;
// every other job holds him to it.
bool player_job_reserved(const MatchPlayer* p) {
  if (p->job < 8) return false;
  switch (p->job) {
    case 8: case 24: case 25: case 36: case 42: case 46: return false;
    default: return true;
  }
}

// A target 512 or more off keeps him going only while he holds a mark or
// hurries (modes 5 and 6); a measured man finishes his stop or turn first.
bool far_target_urgent(const MatchPlayer* p, std::uint32_t s) {
  if (s < 0x40000) return false;
  return defending_fields::marking_target_of(p) != 0 || marking_kind(p) != 0 || p->pressure_mode > 4;
}
