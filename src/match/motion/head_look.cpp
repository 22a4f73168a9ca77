#include "match/motion/head_look.h"

#include "match/core/neighbour_calls.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"

void set_head_look_mode(MatchPlayer* player, int mode) {
  if (MotionPlayer* mp = motion_player_of(*player)) mp->head_look.mode = static_cast<std::uint8_t>(mode);
}
void update_head_look() { note_neighbour_call("update_head_look"); }
void reset_head_look_bones() { note_neighbour_call("reset_head_look_bones"); }
void snap_head_look() { note_neighbour_call("snap_head_look"); }
