// The lengths the celebrations' motion sets give their scene motions: the
// sets of the group stunts, the scene-motion celebrations with a partner
// and the choreographed routines play their composites long enough for
// every frame their scripts hold, loop, join or jump at, and past it to
// the motion's end; none of them loops.
#pragma once

#include <cstdint>

namespace writers {

// The length in 60 Hz frames a celebration set gives its composite motion; 0 when
// the key position is no stunt set or the catalogue row's own length serves.
std::uint16_t celebration_scene_motion_length(int position, int composite);

}  // namespace writers
