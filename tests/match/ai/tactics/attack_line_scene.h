// The attacking-run tests' scene: open play, side 0 (attacking +x) on the
// ball through its man 2 at the centre spot, every player standing in his
// move-to-target state; side 0's outfield men in a column deep on the left,
// side 1's keeper deep at 12000 and its outfield men in a line at line_x,
// which is their offside line. Both sides play the generated league's
// four-four-two as its team data gives it: each outfield man the role and
// the two formation cells of the place of his index, so the formation
// targets and the job tests read a real side's roles and places.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "writers/demo_league.h"

namespace kvtest {

// The generated team that plays the four-four-two (the match observer's
// side 0 plays it too), and where a tactics row keeps the roles, the depth
// cells and the width cells of places 1..10.
inline constexpr int kFourFourTwoTeam = 70;
inline constexpr int kShapeRoles = 0, kShapeAlong = 10, kShapeAcross = 20, kShapePlaces = 10;
inline constexpr std::size_t kTacticsRowBytes = 63;

struct GeneratedShape {
  std::uint8_t roles[kShapePlaces], along[kShapePlaces], across[kShapePlaces];
};

// That team's shape as the generator writes its tactics row into the team
// data file, made once.
inline const GeneratedShape& generated_four_four_two() {
  static const GeneratedShape shape = [] {
    const writers::LeagueData league = writers::make_league(writers::DemoContext{}.seed);
    const std::uint8_t* row = &league.tactics_rows[kTacticsRowBytes * kFourFourTwoTeam];
    GeneratedShape s{};
    for (int k = 0; k < kShapePlaces; ++k) {
      s.roles[k] = row[kShapeRoles + k];
      s.along[k] = row[kShapeAlong + k];
      s.across[k] = row[kShapeAcross + k];
    }
    return s;
  }();
  return shape;
}

// Both teams' current formation set and slot cells, and every outfield
// man's role, from that shape (ids 2-11 and 13-22 on places 1..10).
inline void give_sides_generated_shape() {
  const GeneratedShape& shape = generated_four_four_two();
  for (int team = 0; team < 2; ++team) {
    SideMatchSetup& setup = g_team_data.setups[team];
    std::uint8_t* block = setup.formation_blocks[setup.formation % 3];
    for (int k = 0; k < kShapePlaces; ++k) {
      block[1 + k] = shape.along[k];
      block[11 + k] = shape.across[k];
      block[22 + k] = shape.roles[k];
      setup.roles[setup.formation % kFormationCount][1 + k] = shape.roles[k];
      g_computer_players.slot_cells[team][0][k] = shape.along[k];
      g_computer_players.slot_cells[team][1][k] = shape.across[k];
    }
  }
  for (std::uint8_t id = 2; id <= 22; ++id) {
    if (id == 12) continue;
    MatchPlayer& p = player_by_id(id);
    set_player_role(&p, shape.roles[(id - 2) % kPlayersPerSide]);
  }
}

// The man plays the place of the role in that shape: he takes the role and
// the place's two cells (a role the shape does not play leaves his cells).
inline void give_place_of_role(MatchPlayer& p, std::uint8_t role) {
  const GeneratedShape& shape = generated_four_four_two();
  set_player_role(&p, role);
  const int k = (p.id - 2) % kPlayersPerSide;
  for (int place = 0; place < kShapePlaces; ++place)
    if (shape.roles[place] == role) {
      g_computer_players.slot_cells[p.team & 1][0][k] = shape.along[place];
      g_computer_players.slot_cells[p.team & 1][1][k] = shape.across[place];
    }
}

inline void stand_attack_against_line(float line_x) {
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  g_computer_players.in_play_ticks = 255;
  for (std::uint8_t id = 2; id <= 11; ++id)
    place_scenario_player({.id = id, .x = -4000.0f, .z = -6000.0f + 1200.0f * (id - 2), .action_state = kActMoveToTarget});
  place_scenario_player({.id = 12, .x = 12000.0f, .z = 0.0f, .action_state = kActMoveToTarget});
  for (std::uint8_t id = 13; id <= 22; ++id)
    place_scenario_player({.id = id, .x = line_x, .z = -7000.0f + 1400.0f * (id - 13), .action_state = kActMoveToTarget});
  give_sides_generated_shape();
  g_team_positions.lines.offside_x[1] = line_x;
  g_active_player_pair[0].active = 2;
  g_ball.m.x = 0.0f;
  g_ball.m.z = 0.0f;
}

}  // namespace kvtest
