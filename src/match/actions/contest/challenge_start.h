// Starting a challenge on the player who holds the ball, or who is about to
// play it, in action state 12: the blocks and the lunge, the low intercept
// of a knock-on, the closing-down run, the reaching block, the slide and the
// standing poke; the slide out of a turn; and the run-on trap that hands a
// player who can simply run onto the ball over to the meeting state.
#pragma once

#include <cstdint>

struct MatchPlayer;

// True when a challenge (or the run-on trap) was started.
bool try_start_challenge(MatchPlayer* player);
// True when the closing-down run on z may start: he runs, z is close and
// in front of him, and his run points at the ball's point ahead. A fast
// player whose ball point lies wide of his facing gets the run-on trap
// instead (true when it started).
bool close_down_allowed(int frames, MatchPlayer* player, const MatchPlayer& z, std::uint16_t g, std::uint16_t bz,
                        std::uint32_t dz, std::uint32_t zb);
// True when it put the player into action state 14, sub-state 129 (motion
// 806 carries him onto the owned ball's point).
bool try_run_on_trap(MatchPlayer* player);
// The lunge block at the key frame (motion 762, sub-state 96) played at
// `rate`; 1 when it started.
int start_lunge_block(MatchPlayer* player, MatchPlayer& z, float rate);
// The block stepping into z's path (motion 368, sub-state 32); 1 when it
// started.
int start_block_motion(MatchPlayer* player, MatchPlayer& z);
// The reaching block beside a running z (motion 359, sub-state 32); 1 when
// it started.
int start_reach_block(MatchPlayer& z, MatchPlayer* player);
// At frame 8 of the turn motion 192: a slide (motion 753) at the other
// side's ball owner when the ball crosses behind the turn; with `enter`
// non-zero the player goes into action state 12, sub-state 1. 1 when it
// started.
int try_start_sliding_challenge(MatchPlayer* player, int enter);
// Applies the result of a successful motion_meets_ball: the move speed and
// direction it found, one motion step, contact mode 0, and his team no
// longer out of possession.
void apply_meeting_result(MatchPlayer* player);
