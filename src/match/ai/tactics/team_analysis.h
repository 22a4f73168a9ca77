// Team analysis values and player tests of the team tactics that the rule
// events and the contests read: the per-team pressure value, the open run to
// goal, the open-way and carrier-lane watches of the always cycle, and which
// players lie on the ground.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Lifetime: per match; reset by reset_team_analysis.
struct TeamAnalysis {
  std::uint8_t pressure[2] = {};
  std::uint32_t players_down = 0;              // bit id - 1 per lying player
  // Flags of the tactics analyses that the contest tests read. The attack
  // alert (0..5) is raised to 5 by the open-way watch when an attacker has
  // at most one opponent in his way and counts down while a player is on
  // the ball.
  std::uint8_t attack_alert = 0;
  // 1 while the ball carrier's way ahead is clear, held carrier_lane_hold
  // frames of the always cycle (check_carrier_lane).
  std::uint8_t carrier_lane = 0;
  std::uint8_t carrier_lane_hold = 0;
  std::uint8_t no_cover_flag[2] = {};         // by side: nobody but the keeper covers toward goal
  std::uint8_t active_turned_flag[2] = {};    // by side: its active player faces away from his run
  // Result of the in-play marking analysis; 0 would mean no analysis, and
  // then a closing-down defender always tries to challenge and never hunts
  // a holder who stands still. Until the analysis runs it reads as done.
  std::uint8_t marking_analysis_result = 1;
  std::uint8_t team_push_level[2] = {2, 2};   // by team; 2 at the kick-off
  // How deep the contested ball lies for the player who goes for it, written
  // every frame by the hunt and the closing-down run (0..4, ball_depth_zone).
  std::uint8_t contest_ball_zone = 0;
  bool operator==(const TeamAnalysis&) const = default;
};
extern TeamAnalysis& g_team_analysis;  // in g_match_state
void reset_team_analysis();

std::uint8_t team_pressure_value(int team);
// The open-way watch of the always cycle, in play without the keeper's
// ball: the runs since the restart, the attack alert, and by side whether
// its player on the ball has no opponent in his way toward the goal he
// attacks (RuleEvent's open lane, held a while once open).
void update_open_way();
// The carrier-lane watch of the always cycle: whether the ball carrier has
// no opponent close by and a clear lane along his wanted direction.
void check_carrier_lane();
// How near an opponent may come before the carrier's lane is no longer
// clear: 512 less three times his reading of the play (rated at 50), halved
// while a clear lane is held.
std::int32_t carrier_lane_radius(const MatchPlayer& carrier, bool held);
// In the opponents' half, no opposing outfield player (none more than 1024
// behind him) inside the angle window toward the goal mouth he attacks; the
// window widens by his zone code, by how far he stands from his own front
// and the opponents' line, and for opponents near him.
bool player_has_open_run_to_goal(const MatchPlayer* player);
// Bit mask of the 22 players lying on the ground (bit id - 1).
std::uint32_t players_down_mask();
// How long the player has been lying hurt (match-timeline frames since his
// squad record noted him going down); -1 when he is not lying hurt. Kept
// with the injuries (match_injuries.cpp).
std::int32_t player_down_time(const MatchPlayer& player);
