#include "match/setpieces/set_piece_resume.h"

#include "match/setpieces/restarts.h"

// Play resumes as after any restart that has been taken.
void resume_play_from_set_piece() { begin_restart(); }
