// Action state 2: a field player plays the ball with one timed touch motion
// (a push, a turn or drag, a side step, a flick, a stop, a trap that holds
// and releases the ball, the first touch of an arriving ball). The entry
// routines start the motion with its key frame on the frame the ball
// arrives, choose the sub-state (the kind of touch) and the contact frame;
// each frame the step here turns the facing, plays the ball exactly at the
// contact frame with the row's power, and hands over when the motion allows.
#pragma once

struct MatchPlayer;

void player_state_2_update(MatchPlayer* player);
