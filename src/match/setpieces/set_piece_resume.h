// The end of a set-piece kick: once the taker has played the ball, play runs
// again.
#pragma once

void resume_play_from_set_piece();
