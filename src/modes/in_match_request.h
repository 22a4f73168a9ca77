// The request byte of the in-match mode.
#pragma once

#include <cstdint>

void clear_in_match_request();
