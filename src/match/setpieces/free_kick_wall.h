// The defensive wall of a free kick: its size, its places and the keeper's
// place behind it, and the wall players' state (action state 53).
//
// The wall stands 2344 units from the spot on the line from the spot to a
// point on the goal line beside the centre (toward the near post), its men
// 168 apart across that line. In the state each man holds a stance facing
// the ball; when the taker's kick comes close they decide together (a pad
// player by button, the computer by chance: jump 80 %, stay 20 %; with no
// decision 10 frames before the contact, jump 70 % or stay 30 %), and the
// jump is timed so that its middle comes about 20 frames after the strike.
// A ball that hits a man from behind or the side turns him away (action
// state 16).
//
// Sub-states: 0 stance, 1 waiting, 2 until the jump, 17 the jump's speed,
// 3 the jump, 4 staying, 5 and 6 after the kick, 7 back to play, 8 standing,
// 48 rushing out, 80 turning away.
#pragma once

#include <cstdint>

struct MatchPlayer;


// 0..5 men for a free kick of the taking side from the restart spot.
int free_kick_wall_size(int taking_side);
// WallCount and WallPlayers, and the wall players' places.
void place_free_kick_wall();
// A wall player stands on his wall place (kept by the wall placement apart
// from his place target, which the walk-in recomputes), height and speed 0.
void stand_at_wall_place(MatchPlayer* player);
// The defending keeper's place on his line behind the wall.
void place_free_kick_keeper();
// In a free kick, a man of the wall list.
bool is_in_set_piece_list(const MatchPlayer* player);
// The defending side's men in the wall state, in order of z.
void sort_wall_players();
void choose_wall_stance(MatchPlayer* player, int keep);
void player_state_53_update(MatchPlayer* player);
