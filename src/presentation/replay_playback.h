// The instant-replay ring as the replay reel plays it: 300 frames of 852
// bytes in the arena's replay storage, a frame whose 16-bit field at +840
// holds 0x7fff being empty; the replay's start, end and current frame.
#pragma once

#include <cstdint>

inline constexpr int kReplayRingFrames = 300;
inline constexpr std::uint32_t kReplayFrameBytes = 852;
inline constexpr std::uint32_t kReplayRingBytes = kReplayRingFrames * kReplayFrameBytes;
inline constexpr std::uint32_t kReplayEmptyField = 840;
inline constexpr std::uint16_t kReplayEmptyFrame = 0x7fff;

// Lifetime: one replay; reset_replay_playback for tests.
struct ReplayPlayback {
  int start = 0;
  int end = 0;
  int current = 0;
  std::uint8_t playing = 0;
  // 1 when the two teams' figures are replayed in the other order.
  std::uint8_t sides_swapped = 0;
  // The overlay drawn over the replay is switched on.
  std::uint8_t overlay_enabled = 0;
};
extern ReplayPlayback g_replay_playback;
void reset_replay_playback();

// The ring (null without memory).
std::uint8_t* replay_ring();
bool replay_frame_empty(int frame);
// Every frame of the ring empty.
void clear_replay_ring();
// Sets the range the replay plays and positions it at its start.
void set_replay_range(int start, int end);
void seek_replay(int frame);
void start_replay_all();
void start_replay_sides();
// The drawing task of the overlay over a replay.
void draw_replay_overlay();
// One playback step: the replay moves one frame toward its end.
void play_replay_frame(int factor, int a, int b);
