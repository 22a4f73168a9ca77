// Least behaviour until the clearance decision lands here: a player deep
// in his own half with no free way out clears when an opponent is on him.
#include "match/ai/decisions/attack_task_calls.h"

#include "match/ai/decisions/attack_task_local.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"

using namespace attack_task;

bool should_clear_ball(MatchPlayer* p, std::uint16_t angle) {
  if (angle != kNoAngle) {
    const std::uint8_t c = 50;
    if (direction_sector_value(angle) < c && direction_sector_value(a16(angle + 0x2000u)) < c + 10 &&
        direction_sector_value(a16(angle - 0x2000u)) < c + 10)
      return false;
  }
  if (play_midpoint_opp_half(p) || !play_deep_own_3008(p)) return false;
  return opponent_within(p, 512.0f);
}
