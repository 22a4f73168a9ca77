// Formation targets: where an off-ball player stands when his side attacks
// or defends, built from his base position in the formation.
//
// compute_base_role_position moves his side's formation anchor with the play
// (the pass aim, the reference point of play, the point just ahead of the
// ball holder, the ball's path, the restart spot), then slides him along the
// two cells of his place in his side's formation (the cells the formation
// block keeps for each outfield place): from cell_a at his own end to cell_a + 40
// at the far end as the anchor goes up the pitch, and a little across toward
// the anchor's side.
//
// compute_attack_target pushes that point forward by the side's attack
// level, shapes it by a routine of his role and zone, applies the side's
// tactics and keeps it onside by a margin behind the opponents' line (moved
// with defenders running to their targets).
//
// compute_defence_target pulls it toward his own offside line, lets z follow
// the anchor with a lag, shapes it by a routine of his role (the back line's
// routines end with back_line_adjust: within reach of the opponents' front
// man, toward the line depth, goal-side of the ball), applies the tactics
// and keeps it within 11545 of the centre line, never up-field of the
// opponents' offside line, and no deeper than the back-line depth allows.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The anchor of a side after its last refresh.
struct FormationAnchorPoint {
  float x = 0.0f, z = 0.0f;
};
FormationAnchorPoint formation_anchor(int side);

// Refreshes the anchor of the player's side and gives his base position.
void compute_base_role_position(const MatchPlayer* player, float& x, float& z);
// The formation target when his side attacks or defends. The apply flag
// is the callers' (the point is theirs to hand to a setter). The attack
// target also sets the player's beyond-the-line check while he stands
// beyond the opponents' line.
void compute_attack_target(MatchPlayer* player, int apply, float& x, float& z);
void compute_defence_target(const MatchPlayer* player, int apply, float& x, float& z);
// The side's tactic shifts of a formation target: each of its active
// tactic codes once, then the push percent; the runs they ask cost stamina.
void apply_side_tactics(const MatchPlayer* player, float& x, float& z);

// 0 defence line (position codes 1, 2, 8), 2 front (4, 5, 6), else 1.
int player_position_line(const MatchPlayer* player);
// Whether the player's side plays the tactic code (1..12) now.
bool side_tactic_active(const MatchPlayer* player, int code);

// The line analyses the formation targets read.
// Active outfield players of id's side with role 29 or above; with near,
// only those within 6144 in x of the opponents' offside line.
int count_forwards_near_line(std::uint8_t id, int near);
// The same for role 9 or below and the side's own offside line.
int count_backs_near_line(std::uint8_t id, int near);
// The active outfield player of the side nearest its own goal line (the
// first in id order on a tie); the side's keeper when there is none.
std::uint8_t deepest_outfield_player(int side);
// Whether the player should push up with the side's line: the ball (or he)
// is far enough up-field for the attack level, or the holder faces him.
bool line_push_test(const MatchPlayer* player, int use_position);
// BackLineWeight of each team (0..99) from its back line's fitness for
// their places and the attack level.
void update_back_line_weight();
std::uint8_t back_line_weight(int team);
