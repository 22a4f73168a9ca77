// Action states 5 and 6: a field player kicking a moving ball. He runs onto
// it, plays one of the kick motions, releases the ball at the motion's
// contact frame, sends the others after it a few frames later and then
// returns to play or, after a pass-and-go, runs on for the return ball.
#pragma once

struct MatchPlayer;

// One frame of state 5 or 6.
void kick_state_handler(MatchPlayer* player);
// The kick kind, aim and receiver at the start of the run.
void init_kick_kind(MatchPlayer* player);
// A person's presses during the kick turn it into a pass-and-go (kind 11),
// or a team-mate's call from the receiving state into a one-two (kind 2).
void update_kick_kind_from_presses(MatchPlayer* player);
// While the gauge button is held the kick distance and the power gauge
// grow; true while they still grow, false once full or when not held.
bool build_kick_gauge(MatchPlayer* player);
