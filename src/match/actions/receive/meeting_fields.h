// The receive family's field map under its old name: see receive_fields.h.
#pragma once

#include "match/actions/receive/receive_fields.h"
