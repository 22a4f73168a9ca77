// The game-mode test the panel player asks before it opens panel 1.
#pragma once

// True when the match rule option is 1 or 2: panel 1 is then replaced by an
// empty entry.
bool panel1_substitution_test();
