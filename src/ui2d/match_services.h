// The 2D layer's services of a match: the screen-fade front the game logic
// tests, and the loader run before a prepared match.
#pragma once

// The screen fade: idle (none running or finished), a fade-out finished
// (the screen covered), and back to clear with no fade running.
int fade_idle();
int fade_out_done();
void reset_fade();

// The four-step loader before a prepared match; 1 when done:
//   0 once the loading screen is up to its hint sequence (or there is none):
//     request image catalogues 2 and 1
//   1 once both are loaded
//   2 free the catalogues again and request the loading picture (while
//     the loading screen runs)
//   3 back to step 0, done
int match_resource_load_step();
void reset_match_resource_load();
