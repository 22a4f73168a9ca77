// The game's own functions behind the match's outputs: the presentation's
// cameras, display requests, replays, stadium effects, net model and request
// words, and the sound's cues and per-frame step.
#pragma once

// Installs them (start-up; the tests that play the match as the game does).
void install_game_match_outputs();
