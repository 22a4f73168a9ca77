// Sets which pad slots the pad library reports as connected (kept in its own
// file: the pad library's header and the controller rows' header each name
// a "no controller" value).
#pragma once

#include <cstdint>

namespace fetest {
void set_connected_slots(std::uint8_t mask);
}
