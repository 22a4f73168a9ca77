#include "match/setpieces/restart_places.h"

#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"
#include "match/setpieces/restart_positions.h"

namespace {
// The formation blocks give depth in 48 steps from the own goal line to the
// halfway line and width in steps of 1/52 of the half-width.
constexpr float kDepthSteps = 48.0f;
constexpr float kWidthMiddle = 52.0f;
constexpr float kWidthUse = 0.9f;
// How much of the restart spot's x (and z) the team's shape follows.
constexpr float kFollowX = 0.5f;
constexpr float kFollowZ = 0.3f;
// The places stay this far inside the lines.
constexpr float kPlaceLimitX = 12057.0f, kPlaceLimitZ = kTouchLineZ - 512.0f;

void place(const MatchPlayer* player, float follow_x, float follow_z) {
  float x = 0.0f, z = 0.0f;
  formation_place(player, x, z);
  const MatchFlowValues& f = g_match_flow;
  g_restart_target_point.x = clamp_inside(x + follow_x * f.restart_x, kPlaceLimitX);
  g_restart_target_point.z = clamp_inside(z + follow_z * f.restart_z, kPlaceLimitZ);
}
}  // namespace

float clamp_inside(float v, float limit) { return v > limit ? limit : (v < -limit ? -limit : v); }

void formation_place(const MatchPlayer* player, float& x, float& z) {
  const int position = (player->id - 1) % kPlayersPerSide;
  const SideMatchSetup& setup = g_team_data.setups[player->team & 1];
  const std::uint8_t* set = setup.formation_blocks[setup.formation % 3];
  const float depth = position == 0 ? 2.0f : static_cast<float>(set[position]);
  const float width = position == 0 ? kWidthMiddle : static_cast<float>(set[10 + position]);
  const float sign = player->side == 0 ? 1.0f : -1.0f;
  x = sign * (depth / kDepthSteps - 1.0f) * kGoalLineX;
  z = sign * (width - kWidthMiddle) / kWidthMiddle * kTouchLineZ * kWidthUse;
}

void restart_target_for_player(const MatchPlayer* player) {
  note_neighbour_call("restart_target_for_player");
  place(player, kFollowX, kFollowZ);
}

void restart_position_for_player(const MatchPlayer* player, int) {
  note_neighbour_call("restart_position_for_player");
  place(player, kFollowX, kFollowZ);
}

void throw_in_place(const MatchPlayer* player) {
  note_neighbour_call("throw_in_place");
  place(player, kFollowX, kFollowZ + kFollowZ);
}

void goal_kick_place(const MatchPlayer* player) {
  note_neighbour_call("goal_kick_place");
  place(player, kFollowX, 0.0f);
}

int free_kick_clearance_kind(const MatchPlayer*, float, float) {
  note_neighbour_call("free_kick_clearance_kind");
  return 0;
}

int free_kick_wall_count() { return 0; }

int count_active_players(int side) {
  int n = 0;
  const int first = first_id_of_side(side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id)
    if (player_is_active(&g_match_players.slots[id])) ++n;
  return n;
}
