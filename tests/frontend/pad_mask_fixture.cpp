/*
 * Writes an eight-bit connection mask into the pad library's ports.
 */
#include "pad_mask_fixture.h"

#include "shell/console/pad_library.h"

namespace fetest {

// Mask 0x05 connects slots 0 and 2 and disconnects the rest.
void set_connected_slots(std::uint8_t mask) {
  for (int s = 0; s < 8; ++s) g_pad_library.ports[s].connection = (mask >> s) & 1 ? 6 : 0;
}

}  // namespace fetest
