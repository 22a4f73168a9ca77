// The pad library's view of the controllers for the side select (kept apart
// from the controller rows, whose header names its "no controller" value
// on its own).
#include "frontend/side_select.h"
#include "shell/console/pad_library.h"

std::uint32_t connected_pad_mask() { return static_cast<std::uint32_t>(pad_connected_mask()); }
