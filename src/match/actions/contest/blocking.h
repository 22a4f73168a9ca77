// Blocking the opponent's ball play. try_start_receive_action is asked every
// frame by the contest, tackle and run-to-ball states whether the player
// should commit to an action against the ball the other side plays: clear
// it off his goal line (state 10, sub-state 16), play a low first-time ball
// (state 10, sub-state 7), or go into a block tackle (state 12: the
// standing block, sub-state 144, or the running block, 160 or 203 for the
// low lunge 541). It returns 1 when it started such an action (his state
// has changed).
//
// The order of the questions: out of reach, a kick being wound up, too
// high; the goal-line clearance; the computer players' skill level (below
// MatchLevel 2 they never block); then, against the other side's active
// player O and the direction g of his play (or the last toucher and the
// ball's direction for a loose kicked ball), the distance and timing gates,
// the low first-time ball, and the choice of the block.
//
// Not started here yet: the throw-in-the-path blocks of action state 13
// (motions 727, 729, 733) and the header or volley of state 68, whose
// states have no handler yet; where the choice falls on them nothing
// starts. The body moves of the second family (kinds 2 to 4, state 12)
// start through try_start_body_move; a refusal leaves the player as he was.
#pragma once

#include <cstdint>

struct MatchPlayer;

int try_start_receive_action(MatchPlayer* player, std::uint16_t look);
// A watch on that choice for the match tools (none in play), told each time
// a player is asked: 0 when something started, else the rule that turned
// him down (ten times the step of the choice plus its test; 180 a block
// tackle and 217 a body move that would not start).
using BlockChoiceWatch = void (*)(const MatchPlayer* player, int refusal);
extern BlockChoiceWatch g_block_choice_watch;
// A block of an opponent's kick being wound up in front of him: 0, or the
// result of the tackle start.
int try_block_kick(MatchPlayer* player);
// Starts the block tackle on the block point in the ball's target cursor
// against X (whose play runs along g; c the gap between g and X's bearing
// to the player, aB the direction to the block point; flag 1 for a loose
// ball kicked by the last toucher). True when it started (state 12).
bool start_block_tackle(MatchPlayer* player, const MatchPlayer* x, std::uint16_t look, std::uint16_t g,
                        std::uint32_t c, std::uint16_t aB, int flag);
