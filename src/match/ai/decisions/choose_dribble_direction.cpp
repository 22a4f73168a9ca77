// Least behaviour until the dribble direction's own work lands here: the
// freest sector toward the goal he attacks.
#include "match/ai/decisions/attack_task_calls.h"

#include "match/ai/decisions/attack_task_local.h"
#include "match/motion/dribble_directions.h"

std::uint16_t choose_dribble_direction(MatchPlayer* p) {
  const std::uint16_t d = choose_dribble_sector_direction(p, p->goal_angle, nullptr);
  if (d == attack_task::kNoAngle) return attack_task::kNoAngle;
  attack_task::side_ai(p).preset_direction = d;
  return 0;
}
