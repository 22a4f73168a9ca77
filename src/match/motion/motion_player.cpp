#include "match/motion/motion_player.h"

#include "match/core/neighbour_calls.h"


void reset_motion_players() { g_motion_players = MotionPlayerTable{}; }

void set_motion(MotionPlayer* mp, std::uint16_t id, std::uint8_t start_frame) {
  note_neighbour_call("set_motion");
  if (mp->motion_id != id) mp->motion_changed = 1;
  mp->motion_id = id;
  mp->frame = start_frame;
  mp->played = 0;
}

void end_motion_blend(MotionPlayer* mp) {
  note_neighbour_call("end_motion_blend");
  mp->blend_frames = 0;
  mp->blend_progress = 1.0f;
}
