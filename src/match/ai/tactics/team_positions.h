// Team positioning services the match core calls: each side's pressing pair
// and near-ball pair, its defensive line, the penalty-area test of a point,
// role lines and jobs, and the injury of a contact. Least behaviour so far:
// the lines stay as set, jobs are written without a phase machine.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Lifetime: per match; reset by reset_team_positions.
struct TeamPositions {
  std::uint8_t pressing_pair[2][2] = {{255, 255}, {255, 255}};
  std::uint8_t near_ball_pair[2][2] = {{255, 255}, {255, 255}};
  // Each side's defensive line x (TeamLines).
  float defensive_line_x[2] = {};
  // SidePressFlag: set for the side whose pressing player was chosen
  // toward the ball.
  std::uint8_t side_press[2] = {};
  // TeamAttackLevel, 0..4 per team, 2 at every kick-off.
  std::uint8_t attack_level[2] = {2, 2};
  bool operator==(const TeamPositions&) const = default;
};
extern TeamPositions& g_team_positions;  // in g_match_state
void reset_team_positions();

// The lines of a side in pitch coordinates: the x of its most advanced
// player, the offside line (x of the second-last player toward its own goal)
// with that player, their mean, and the two lateral extremes (z) of its
// outfield players. Least behaviour: computed from the figures' positions
// when asked.
struct TeamLines {
  float most_advanced_x = 0.0f;
  float mid_x = 0.0f;
  float offside_line_x = 0.0f;
  std::uint8_t offside_player = 255;
  float lateral_z[2] = {};
};
TeamLines team_lines_of_side(int side);

// The two nearest ids offered, nearest first; a tie keeps the earlier offer.
// Offers at or beyond the starting distances are not taken.
struct NearestTwo {
  std::uint8_t id[2] = {255, 255};
  std::uint32_t dist[2] = {0xffffffffu, 0xffffffffu};
  void offer(std::uint8_t candidate, std::uint32_t d) {
    if (d < dist[0]) {
      id[1] = id[0];
      dist[1] = dist[0];
      id[0] = candidate;
      dist[0] = d;
    } else if (d < dist[1]) {
      id[1] = candidate;
      dist[1] = d;
    }
  }
};

// The side's two outfield players nearest the point where each will be 16
// frames on (see pressing_pairs.h).
void set_pressing_pair_to_point(int side, float x, float z);
// The side's pressing pair := its two active players nearest the player (by
// the player's squared-distance table, the lower id first on a tie); the
// keeper only when keepers_allowed is set.
void set_pressing_pair_near_player(int side, const MatchPlayer* player, int keepers_allowed);
// +1 or -1 for the penalty area holding the point (|x| > 9241, |z| < 5160),
// 0 for none.
int penalty_box_side_of_point(float x, float z);
// 0 keeper, 1 defence (roles 1..9), 2 midfield (10..28), 3 attack (29 and up).
int role_line(std::uint8_t role);
// The position code 0..16 of a formation role (0 for roles above 40).
int role_position_code(std::uint8_t role);
// The position class 0..12 of a formation role (0 the keeper and roles
// above 40).
int role_position_class(std::uint8_t role);
// Job and phase 0, re-think bit 0 set.
void set_player_job(MatchPlayer* player, std::uint8_t job);
// Job and phase, re-think bit 0 set.
void set_player_job_phase(MatchPlayer* player, std::uint8_t job, std::uint8_t phase);
bool side_press_flag(int side);
std::uint8_t team_attack_level(int team);
// a + (b - a) x w / 100 and a + (b - a) x w / 10.
float blend_percent(float a, float b, float w);
float blend_tenths(float a, float b, float w);
// Keeps the z of the restart target point at least d from a nearby player
// it picks and remembers in the slot word. Least behaviour so far: none.
void keep_apart_in_z(MatchPlayer* player, float d, std::int32_t* slot_word);
void refresh_players_job(std::uint8_t job);
void contact_injury(MatchPlayer* player, MatchPlayer* other);
void foul_injury_check();

// The referee's rule checks of open play: the period-end check, the foul
// watch, the offside check, the injured-players check and the out-of-play
// check, in this order, stopping at the first that fires; 1 when one fired.
int referee_rule_checks();
