// The lengths the group stunts' motion sets give their scene motions: the
// sets of the four stunt kinds play the leader's stunt (1434) and the
// followers' motions (1435..1438) long enough for every frame the stunt
// script holds, loops or jumps to, and past it to the motion's end; none
// of them loops.
#pragma once

#include <cstdint>

namespace writers {

// The length in 60 Hz frames a stunt set gives its composite motion; 0 when
// the key position is no stunt set or the catalogue row's own length serves.
std::uint16_t celebration_scene_motion_length(int position, int composite);

}  // namespace writers
