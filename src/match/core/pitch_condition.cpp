#include "match/core/pitch_condition.h"


int pitch_condition_flag() { return static_cast<int>(g_pitch_condition.word & 1u); }
