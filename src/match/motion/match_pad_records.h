// Pad records of the match, refreshed once per displayed frame and per
// logic step. Least behaviour so far.
#pragma once

#include <cstdint>

void update_pad_records();
void update_pad_sticks();
