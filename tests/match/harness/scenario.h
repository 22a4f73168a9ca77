// Scenario helper of the match harness: places players with made-up motion
// and action states and runs a fixed number of frames.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace kvtest {

struct ScenarioPlayer {
  std::uint8_t id = 0;
  float x = 0.0f, z = 0.0f;
  std::uint16_t facing = 0;
  std::int32_t speed = 0;
  std::uint16_t motion = 0;
  std::uint8_t action_state = 0;
  std::uint16_t sub_state = 0;
  std::uint8_t collision_class = 0;
};

// A clean match world in open play: roles set (ids 1 and 12 keepers, the
// rest outfield), every player parked far off the ball on his own half, the
// ball at rest on the centre spot, the referee and control records reset.
void reset_scenario(std::uint32_t seed = 12345, int fps_kind = 0);

// The scenario in open play with the pitch's ball figures and the stoppage
// handlers installed, and every player but the side-1 keeper (id 12) far out
// on the wings in side 0's half, out of the play the test sets up.
void open_play_with_players_on_wings(std::uint32_t seed, int fps_kind);

// With everybody on the wings the way to goal of side 0's man on the ball
// stands open, and with it open he runs or shoots rather than passes. This
// places side 1's player 16 goal-side of a side-0 player at (x, z): `ahead`
// nearer the goal (but short of its line) and `out` toward the touch line
// he is nearer (below him at z 0), in his way to goal, so the way is not
// open, but off the straight line ahead of him and off the middle. Called
// once the ball is placed: the ball's path and the players' zone codes,
// which size the way, are read afresh for it as every frame of a match has
// them.
MatchPlayer& place_defender_in_way(float x, float z, float ahead = 1500.0f, float out = 1000.0f);

// The scenario in open play with the team on the ball (team index) in
// possession, the other out of it and no keeper holding the ball, the
// in-play count at T[16]: the side analyses' common gate stands open.
void open_play_with_team_on_ball(int team_on_ball, std::uint32_t seed, int fps_kind = 0);

// Writes the cells of a 4-4-2 (the team data's default formation) into the
// current formation block of both teams and into the cells the set-up keeps
// for each man (each on the place of his index), so that the formation
// targets and restart places spread the players as a team's data does.
void give_sides_default_formation_cells();
// The roles of that 4-4-2 for both teams (taken by the players when a
// period starts).
void give_sides_default_formation_roles();

// Places one player with his motion, action state, speed and contact kind.
MatchPlayer& place_scenario_player(const ScenarioPlayer& s);

// Places the ball moving along direction at speed, height y.
void place_moving_ball(float x, float y, float z, std::uint16_t direction, std::int32_t speed);

// Places the ball at one point and holds its whole predicted path there,
// running along direction at speed (a ball met at any frame of the path).
void place_ball_held_path(float x, float y, float z, std::uint16_t direction, std::int32_t speed);

// A pass along the ground in flight toward +x at speed 9000 from (-1800, 0),
// played by side 0's player 3 to player 7, who waits for it at (1500, 0)
// facing it in the pass-receiving state (11) under computer control; side 0
// has the ball and its active pair is the receiver and the passer. Returns
// the receiver.
MatchPlayer& place_pass_to_receiver();

// Every figure's geometry (ball angle and distances, bearings), as the
// all-players update leaves it.
void refresh_player_geometry();
// Gives a figure the body of the generated humanoid (its skeleton at rest,
// the player models' mirror partners, neutral bone scales), as the match
// takes it from a built body model, so that its bones stand where its
// motion puts them.
void give_humanoid_body(const MatchPlayer& p);
// The generated humanoid's body with the bone scales the game gives a
// player's model: his squad player's build (height, weight, shape) read
// through the model's appearance and body shape, as the walk-out sets them
// up. The referee (and any figure without a squad player) keeps the body
// at its made size.
void give_built_body(const MatchPlayer& p);
// Loads the generated body-shape tables, as the game's start-up does: the
// bone scales of a build are read from them.
void load_body_shape_tables();
// Loads the generated team data file (the teams' taker, formation and
// strategy rows) into the team tables through the boot data's unpacking,
// as the game's start-up loads it; the tables stay empty when it fails.
void load_team_tables();
// Sets the body height (centimetres, 148 to 211) of a figure's squad player.
void set_body_height(const MatchPlayer& p, int centimetres);

// n match frames, each with the screen fade drawn after it.
void run_scenario_frames(int n);

// Memory areas and an empty motion table and bank table.
void reset_motion_world();
// Registers the four base motion banks of the demo data's catalogue (the
// bytes are written once), so figures move by their motions' travel.
void register_catalogue_base_banks();
// The keeper scenes' start: the scenario at a rate, the motion world with
// the catalogue's base banks, and the keepers' step state cleared.
void reset_keeper_scenario(std::uint32_t seed, int fps_kind);
// Keeper 1 at (x, 0) in an action state and motion with a humanoid body,
// facing up the pitch and watching along it (his wanted and move angles
// too, his keeper motion the same, no save start frame), and player 20 of
// the other side upfield at (-6000, 2500) facing him.
MatchPlayer& place_keeper_facing_up(float x, std::uint8_t state, std::uint16_t motion);
// The keeper (id 1) facing up the pitch in a save of state 137 (`sub_state`,
// playing `motion`, the save's choose-again flag set, no command bits),
// with the ball at rest 300 behind him, just touched by player 20.
MatchPlayer& place_keeper_in_save(float x, std::uint16_t motion, std::uint16_t sub_state);
// One frame of a save: the ball just touched, no chase open to him.
void run_keeper_save_frame(MatchPlayer& keeper);
// A loose ball (state 11) at (x, 0, z) rolling in direction a at the
// speed, last touched by player 20 `since` frames ago.
void place_loose_ball(float x, float z, std::uint16_t a, std::int32_t speed, float since);
// The motion set of a key position in scene bank 5 (or the given bank, 4
// for a motion pack), registered as if its load had arrived.
bool register_scene_motion_set(int key, int bank = 5);
// The motion pack of a key position (84 to 105) in the motion-pack bank,
// registered as if its load had arrived.
bool register_motion_pack(int key);
// The foul code's part: the card booked, the focus pair and spot written
// (the offender 200 beyond the victim), the referee taking part, and
// situation 6 entered.
void call_foul_at(std::uint8_t offender, std::uint8_t victim, float x, float z, std::uint8_t card_level);
// The offside watch's part: the offender (ids 1..22, player slots in id
// order) stands beyond the line of the current scan, not clearly offside,
// and is called offside at (x, z) with the defender as second focus player;
// the indirect free kick flagged and situation 12 entered.
void call_offside_at(std::uint8_t offender, std::uint8_t defender, float x, float z);

}  // namespace kvtest
