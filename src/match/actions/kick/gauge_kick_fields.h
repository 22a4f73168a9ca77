// The kick family's field map under the gauge kick's old name: see
// kick_fields.h.
#pragma once

#include "match/actions/kick/kick_fields.h"
