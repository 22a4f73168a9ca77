// Head-look of the figures as the match frame drives it. Least behaviour so
// far.
#pragma once

#include <cstdint>
struct MatchPlayer;

void set_head_look_mode(MatchPlayer* player, int mode);
void update_head_look();
void reset_head_look_bones();
// The next head-look update applies its changes at once.
void snap_head_look();
