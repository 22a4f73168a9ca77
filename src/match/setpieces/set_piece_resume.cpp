#include "match/setpieces/set_piece_resume.h"

#include "match/setpieces/restarts.h"

// Play runs again from the next frame; the restart that has just been taken
// stands as the snapshot of the stoppage.
void resume_play_from_set_piece() {
  begin_restart();
  g_set_piece_frame.snapshot_ready = 1;
}

bool restart_set_up_done() { return g_set_piece_frame.restart_set != 0; }
