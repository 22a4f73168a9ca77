// The all-players update of the action-state machine and the skip test of
// the match intro.
#pragma once

#include <cstdint>

void update_all_players();
bool pad_skip_requested();
