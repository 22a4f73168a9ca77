// Replay playback: a position in the replay ring's window that moves in
// eighths of a frame, and the application of the recorded frame around it to
// the live figures and ball, so the ordinary match drawing shows the replay.
//
// The shown frame P is the ring's write position (ReplayControl's
// current_frame); the window runs from its first frame (start_frame) forward
// to its last (end_frame) and may wrap past 299. The ring positions hold
// P-2..P+2, clamped to the window. Slow motion is a step of 1..8 eighths a
// frame: positions are interpolated linearly between P and P+1 by the
// sub-frame, the ball's rotation spherically.
#pragma once

#include <cstdint>

inline constexpr int kReplayRingFrames = 300;
inline constexpr std::uint32_t kReplayFrameBytes = 852;
inline constexpr std::uint32_t kReplayRingBytes = kReplayRingFrames * kReplayFrameBytes;
// The ball x of a frame; 0x7fff there marks the frame empty.
inline constexpr std::uint32_t kReplayEmptyField = 840;
inline constexpr std::uint16_t kReplayEmptyFrame = 0x7fff;
// Eighths a ring turn holds.
inline constexpr int kReplayRingEighths = 8 * kReplayRingFrames;

// The playback's own values beside ReplayControl. Lifetime: one replay (the
// idle countdown and step origin are rewritten by every step);
// reset_replay_playback for tests.
struct ReplayPlayback {
  // Position (eighths) before the latest step or seek.
  std::uint16_t step_origin = 0;
  // Reset to 4 seconds of frames by every frame change.
  std::uint16_t idle_countdown = 0;
  // The ring entry each figure slot took at the latest application (the
  // slot itself, or the other side's entry when the sides are exchanged).
  std::uint8_t entry_of[23] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  // The stored-match reel plays (and whether with the sides exchanged).
  std::uint8_t playing = 0;
  std::uint8_t sides_swapped = 0;
  // The head-look blend speed the latest step asked for.
  std::uint8_t head_look_speed = 0;
};
extern ReplayPlayback g_replay_playback;
void reset_replay_playback();

// The ring (null without memory).
std::uint8_t* replay_ring();
// A frame not written since the ring was emptied reads as empty, whatever
// its bytes hold.
bool replay_frame_empty(int frame);
// Every frame of the ring empty (the recorder's clear_replay_buffer also
// resets the recording).
void clear_replay_ring();

// The window's first and last frame and the frame shown.
int replay_first_frame();
int replay_last_frame();
int replay_current_frame();
// Sets the window and shows its first frame.
void set_replay_range(int first, int last);
void start_replay_all();
void start_replay_sides();

// Moves the position by step eighths (0..8; outside nothing happens),
// backwards toward the first frame when backwards is nonzero, doubled when
// twice is 1. One call changes the frame by at most one.
void play_replay_frame(int step, int backwards, int twice);
// Jumps to a frame of the window (sub-frame 0); other frames are ignored.
void seek_replay_frame(int frame);
// Eighths the latest step or seek moved, across the ring's wrap.
int replay_step_delta();
// The recorded state at the position into the figures (entry i to slot i)
// and the ball; swapped: slots 1..11 take entries 12..22 and the reverse.
void apply_replay_frame();
void apply_replay_frame_swapped();
// Whether a replay frame stands in the match records. The match state's
// replay-playback byte is the one home of this mark: set whenever a frame is
// applied, cleared when the replay or programme ends; the goal net, the bone
// queries and the figures' posing read it.
bool replay_frame_shown();
void set_replay_frame_shown(bool shown);
// While a replay frame is shown, each figure's model takes its pose from
// its records of the window around the shown frame and sub-frame rather
// than from its motion player: the pose window P-2..P+2 (a composite scene
// motion at P-1 or P+2 takes its neighbour's record, as the frame
// application does), and while the figure's motion still blends in, the
// records blended in before it.
void pose_figure_from_replay(std::uint8_t id);
// The net byte recorded with the frame that is showing; false (value 0)
// when that frame is outside the recorded range.
bool replay_net_byte(std::uint8_t& value);
// Whether frame f lies in the window.
bool replay_frame_in_window(int frame);
