// The set-piece and play handlers of situations 0..4, 9, 12, 13, 24 and 28
// and the kick-off positions. Least behaviour so far.
#pragma once

#include <cstdint>

// Play running (situation 1), once per logic frame while the ball is in
// play, in this fixed order: the open-play camera kind, the controllers'
// player switching, every figure (the team-AI tick first), the ball, the
// periodic services by the frame's turn (counter mod 4: turn 3 ticks the
// timed match sound cue), then the referee's rule checks, which set the
// next situation when one fires.
void situation_1_update();
// Runs one frame of restart situation 2, 3, 4, 9, 12, 24 or 28, each by its
// own handler (restart_situations.cpp).
void run_restart_situation(std::uint8_t situation);
// Places both sides, the taker and his partner for the kick-off.
void place_players_for_kick_off();

// The kick-off (situation 0): fade to black, the restart preparation, the
// taker and his partner at the centre spot, the fade-in and the whistle,
// then the players and the ball run until the taker kicks off and play
// resumes (situation 1).
void situation_0_update();
// Orders a side's 11 ids for the kick-off: higher roles first; a player of
// role 29 or 30 is never moved forward.
void sort_side_for_kick_off(std::uint8_t* ids);

// The period-end check of play mode 5 (offside_situation.cpp): counts the
// drill's time down and ends the drill phase (situation 4, or the held foul
// first). True when it ended the phase in this frame.
bool drill_time_check();
// The throw-in taker chosen from the side's active player.
std::uint8_t choose_throw_in_taker(int side);
// The first player of a drill restart.
std::uint8_t choose_first_restart_player(std::uint8_t player);

struct MatchPlayer;
// True when the player cannot take the restart: his figure inactive, or
// (his squad entry usable) the current taker a keeper or he lies injured.
bool taker_unavailable(const MatchPlayer* player);
// The kick-off wait (action state 43) of every player: the taker kicks off
// to his partner, the others wait until play runs.
void kick_off_state(MatchPlayer* player);

#include "match/setpieces/drill_parking.h"
