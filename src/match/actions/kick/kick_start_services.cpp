#include "match/actions/kick/kick_start_services.h"

#include "match/actions/shared/action_local.h"
#include "match/core/neighbour_calls.h"

using namespace action_local;

bool opposing_keeper_busy(const MatchPlayer* p) {
  const MatchPlayer& k = player_by_id(first_id_of_side((p->side & 1) ^ 1));
  return is(k.action_state, {48, 131, 132, 158});
}

bool standing_or_turning(const MatchPlayer* p) {
  constexpr std::int32_t kStandingSpeed = 1536;
  constexpr float kLateTurnFrame = 18.0f;
  if (p->speed < kStandingSpeed || !motion_active(p)) return true;
  // The standing motion counts as standing whatever speed he still carries:
  // a runner pulled up next to the ball brakes in it, and a turn kick from
  // there would start with the ball behind his foot.
  const std::uint16_t m = motion_of(p);
  if (m == 0) return true;
  if (is(m, {191, 303}) && gap(p->facing, p->wanted_angle) >= 32) return true;
  return m == 200 && motion_frame_of(p) >= kLateTurnFrame;
}

bool computer_shot_test(const MatchPlayer* p) {
  // The AI's task and step numbers of the shot press.
  constexpr std::int32_t kShotTask = 13;
  constexpr std::uint32_t kShotPressStep = 12;
  return p->ai_task == kShotTask && p->ai_subtask == kShotPressStep;
}

std::uint16_t open_shot_direction(MatchPlayer*, float, int) {
  note_neighbour_call("open_shot_direction");
  return 0;
}
