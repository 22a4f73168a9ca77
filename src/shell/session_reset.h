// The end of one game session and the reset that lets another start in the
// same process (tests that run the whole game several times, one after the
// other, in one process).
#pragma once

// Ends the session the shell runs: the game's own drawn objects go while the
// renderer and texture registry they hold references into still exist, then
// the systems shut down in their order (shutdown_systems), the window goes,
// and every session record returns to its state at program start.
void end_game_session();

// Every session record back to its state at program start, bottom layer
// first; called after shutdown_systems, when no thread of the session runs.
void reset_session_records();
