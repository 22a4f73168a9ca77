#include "match/actions/positioning_services.h"

#include "match/actions/action_states.h"
#include "match/actions/squared_distance.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"

namespace {
constexpr std::uint32_t kRunBit = 0x800;
constexpr std::uint32_t kArrivedSq = 128u * 128u;
constexpr std::uint16_t kStandTurn = 0x400;
}  // namespace

bool start_press_chase(MatchPlayer*) {
  note_neighbour_call("start_press_chase");
  return false;
}

bool start_run_to_ball(MatchPlayer*) {
  note_neighbour_call("start_run_to_ball");
  return false;
}

void mark_target_position(MatchPlayer*, std::uint8_t) { note_neighbour_call("mark_target_position"); }

void move_to_target_update(MatchPlayer* p) {
  note_neighbour_call("move_to_target_update");
  p->contact_kind = 2;
  p->return_state = kNoActionState;
  const std::uint32_t s = squared_distance(p->x, p->z, p->target_x, p->target_z);
  const std::int32_t margin = p->speed / 56;
  if (s < kArrivedSq + static_cast<std::uint32_t>(margin * margin)) {
    stand_in_place_update(p);
    p->facing = static_cast<std::uint16_t>(turn_angle_toward(p->ball_angle, p->facing, kStandTurn));
    p->move_angle = p->facing;
  } else {
    const std::int32_t cap = 12 * static_cast<std::int32_t>(p->fatigue);
    const std::int32_t speed = (p->command_bits & kRunBit) != 0 ? 6400 - cap : 4864 - cap;
    const auto d = static_cast<std::int32_t>(sqrt_f(static_cast<float>(s)));
    update_locomotion(p, angle_to_point(p->x, p->z, p->target_x, p->target_z), p->ball_angle, speed, d);
  }
  // The side's active player leaves the off-ball move in play.
  if (get_game_state(1) == kSituationOpenPlay && active_player_of_side(p->side) == p->id) {
    p->action_state = 0;
    p->sub_state = 0;
  }
}
