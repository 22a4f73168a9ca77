// The source of the pad records: the console pad states of the input layer.
// Kept apart from the readers, which see the controller rows of the front
// end's configuration.
#include "match/core/pad_remap.h"
#include "match/motion/match_pad_records.h"
#include "shell/console/pad_library.h"

void update_pad_records() {
  for (int c = 0; c < kPadControllers; ++c) {
    const PadState& s = g_pad_library.states[c];
    PadRecord& r = g_match_pads.records[c];
    r.pressed = remap_controller_bits(c, expand_pad_word(s.pressed));
    r.released = remap_controller_bits(c, expand_pad_word(s.released));
    r.held = remap_controller_bits(c, expand_pad_word(s.held));
    r.repeat = remap_controller_bits(c, expand_pad_word(s.repeat));
    for (int i = 0; i < 8; ++i) r.stick[i] = s.analog[16 + i];
  }
}
