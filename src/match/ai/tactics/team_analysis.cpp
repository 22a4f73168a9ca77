#include "match/ai/tactics/team_analysis.h"

#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"


namespace {
}  // namespace

void reset_team_analysis() { g_team_analysis = TeamAnalysis{}; }

std::uint8_t team_pressure_value(int team) {
  note_neighbour_call("team_pressure_value");
  return g_team_analysis.pressure[team & 1];
}

bool player_has_open_run_to_goal(const MatchPlayer* player) {
  note_neighbour_call("player_has_open_run_to_goal");
  const bool side1 = side_of_id(player->id) == 1;
  const float sign = side1 ? -1.0f : 1.0f;
  const float gx = sign * kGoalLineX;
  const std::uint16_t centre = angle_to_point(player->x, player->z, gx, 0.0f);
  const std::uint32_t window = angle_gap(centre, angle_to_point(player->x, player->z, gx, kPostZ));
  const int first = first_id_of_side(side_of_id(player->id) ^ 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    if (sign * o.x <= sign * player->x) continue;
    if (angle_gap(centre, angle_to_point(player->x, player->z, o.x, o.z)) <= window) return false;
  }
  return true;
}

std::uint32_t players_down_mask() {
  std::uint32_t mask = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (p.action_state == kActPlayerDown && p.sub_state == sub_code(PlayerDownStep::kLyingInjured))
      mask |= 1u << (id - 1);
  }
  return mask;
}
