// The penalty (situation 24): a step machine on level 2 of the state stack,
// on the set-piece frame (set_piece_frame.h).
//
//   step 0      set-up, once the screen is black: the shortage exits; the
//               taker from the fouled team (pick_set_piece_taker), the
//               possession flags, the ball on the penalty spot of the
//               taker's attacking end, everybody's place (the keepers on
//               their lines, the others out of the area)
//   steps 1-4   the stoppage checks (leaving, returning, substitutions,
//               injuries); 10 and 11 the model reload
//   steps 5, 6  the taker's penalty style and his motion bank
//   step 7      the kick set-up: everybody onto his place standing by
//               (action state 49), the taker behind the ball in the
//               penalty kick (action state 54), the opposing keeper the
//               second focus player
//   step 8      live, until the taker's kick resumes play
//   step 9      the shortage hook
#pragma once

#include <cstdint>

struct MatchPlayer;

void situation_24_update();
// Action state 49: a player standing by at a penalty.
void penalty_bystander_state(MatchPlayer* player);
// The taker's kick style := his penalty style (0..7).
void set_penalty_kick_style(MatchPlayer* player);
// The penalty pass of the restart places.
void place_players_for_penalty();
void penalty_target_for_player(MatchPlayer* player);
