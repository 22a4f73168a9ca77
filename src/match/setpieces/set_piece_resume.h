// The end of a set-piece kick: once the taker has played the ball, play runs
// again.
#pragma once

void resume_play_from_set_piece();
// Whether the restart's take set-up has placed the taker and the ball (and
// play has not run again since).
bool restart_set_up_done();
