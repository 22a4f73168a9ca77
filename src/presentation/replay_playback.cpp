#include "presentation/replay_playback.h"

#include "match/core/neighbour_calls.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"

ReplayPlayback g_replay_playback;

void reset_replay_playback() { g_replay_playback = ReplayPlayback{}; }

std::uint8_t* replay_ring() {
  return static_cast<std::uint8_t*>(arena_ptr(replay_buffer_storage(), kReplayRingBytes));
}

bool replay_frame_empty(int frame) {
  const std::uint8_t* ring = replay_ring();
  if (!ring) return true;
  const int f = ((frame % kReplayRingFrames) + kReplayRingFrames) % kReplayRingFrames;
  return plat::load_u16_le(ring + kReplayFrameBytes * static_cast<std::uint32_t>(f) + kReplayEmptyField) ==
         kReplayEmptyFrame;
}

void clear_replay_ring() {
  std::uint8_t* ring = replay_ring();
  if (!ring) return;
  for (int f = 0; f < kReplayRingFrames; ++f)
    plat::store_u16_le(ring + kReplayFrameBytes * static_cast<std::uint32_t>(f) + kReplayEmptyField, kReplayEmptyFrame);
}

void set_replay_range(int start, int end) {
  ReplayPlayback& r = g_replay_playback;
  r.start = start;
  r.end = end;
  r.current = start;
}

void seek_replay(int frame) {
  ReplayPlayback& r = g_replay_playback;
  if (frame >= r.start && frame <= r.end) r.current = frame;
}

void start_replay_all() {
  g_replay_playback.playing = 1;
  g_replay_playback.sides_swapped = 0;
}

void start_replay_sides() {
  g_replay_playback.playing = 1;
  g_replay_playback.sides_swapped = 1;
}

// The overlay has no picture of its own yet: its task only holds its place
// in the drawing order.
void draw_replay_overlay() { note_neighbour_call("draw_replay_overlay"); }

void play_replay_frame(int, int, int) {
  ReplayPlayback& r = g_replay_playback;
  if (!r.playing) return;
  if (r.current < r.end) ++r.current;
  else r.playing = 0;
}
