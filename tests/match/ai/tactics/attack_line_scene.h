// The attacking-run tests' scene: open play, side 0 (attacking +x) on the
// ball through its man 2 at the centre spot, every player standing in his
// move-to-target state; side 0's outfield men in a column deep on the left,
// side 1's keeper deep at 12000 and its outfield men in a line at line_x,
// which is their offside line.
#pragma once

#include <cstdint>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/harness/scenario.h"

namespace kvtest {

inline void stand_attack_against_line(float line_x) {
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  g_computer_players.in_play_ticks = 255;
  for (std::uint8_t id = 2; id <= 11; ++id)
    place_scenario_player({.id = id, .x = -4000.0f, .z = -6000.0f + 1200.0f * (id - 2), .action_state = kActMoveToTarget});
  place_scenario_player({.id = 12, .x = 12000.0f, .z = 0.0f, .action_state = kActMoveToTarget});
  for (std::uint8_t id = 13; id <= 22; ++id)
    place_scenario_player({.id = id, .x = line_x, .z = -7000.0f + 1400.0f * (id - 13), .action_state = kActMoveToTarget});
  g_team_positions.lines.offside_x[1] = line_x;
  g_active_player_pair[0].active = 2;
  g_ball.m.x = 0.0f;
  g_ball.m.z = 0.0f;
}

}  // namespace kvtest
