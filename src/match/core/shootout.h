// Penalty shoot-out situation. Least behaviour so far.
#pragma once

#include <cstdint>

void situation_8_update();
