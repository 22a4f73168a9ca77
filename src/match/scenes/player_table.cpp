/*
 * Pairs each figure with its control record by slot number, and answers small questions of the
 * scripted movement: the picked frame limit, a figure's line-up place and a composite motion's
 * speed.
 */
#include "match/scenes/player_table.h"

#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/setpieces/restart_places.h"

PlayerControlTable& g_player_controls = g_match_state.player_controls;

namespace {

constexpr float kKeeperLineUpX = 12185.0f;
}  // namespace

PlayerTableEntry get_player(int i) {
  // An index out of range falls back to slot 1, not to the referee in slot 0.
  if (i < 0 || i >= kPlayerControls) i = 1;
  return {&g_match_players.slots[i], &g_player_controls.controls[i]};
}

PlayerTableEntry player_entry(MatchPlayer* player) {
  // The index comes from pointer distance, so the player must lie inside g_match_players.slots; a
  // copy would not work.
  return get_player(static_cast<int>(player - g_match_players.slots));
}

float scene_table_limit() {
  const SceneFrameLimits& l = g_player_controls.limits;
  return l.table[l.pick % 8];
}

int scene_start_condition(PlayerTableEntry, float, float) {
  note_neighbour_call("scene_start_condition");
  return 1;
}

void line_up_place(PlayerTableEntry e, float& x, float& z) {
  const MatchPlayer* p = e.player;
  if (p->role == kKeeperRole) {
    x = p->side == 0 ? -kKeeperLineUpX : kKeeperLineUpX;
    z = 0.0f;
    return;
  }
  formation_place(p, x, z);
}

std::int32_t composite_motion_speed(std::uint16_t motion) {
  const std::uint16_t base = scene_base_motion(motion);
  return base == kNoMotionVariant ? 0 : base_motion_speed(base);
}
