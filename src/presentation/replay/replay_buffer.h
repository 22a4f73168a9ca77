// The replay ring: the last 300 logic frames of the match, recorded each
// frame while recording is on (g_match_frame.replay_record) and read back by
// the instant replay, the highlight capture and the replay cameras.
//
// The ring lives in the arena's replay storage (outside a match the same
// memory is lent out, so it holds nothing across matches). Each frame is 852
// little-endian bytes:
//
//   0    23 figure entries of 36 bytes, slot order (slot 0 the referee):
//        +0 x, +2 height, +4 z (s16; see the position coding below; x 0x7fff:
//        the figure was absent, z then 8729), +6 blend level, +7 head-look
//        parameter, +8 head-look bits (mode 0-2, target 3-7), +9 blend event
//        value, +10 look point x, +12 look point z (s16), +14 flags (bits 0-1
//        advance while blending, 2 mirror, 3 blending, 4 blend event),
//        +16 motion word (bits 0-10 motion, 11 previous-motion flag, 12 motion
//        event, 13-23 previous motion), +20 facing, +22 previous word,
//        +24 motion frame (f32), +28 previous frame (f32), +32 model state
//   828  ball rotation, 4 x s16 (component x 32768, truncated)
//   836  ball state (low byte), 837 net state
//   838  bank-4 motion key (u16)
//   840  ball x, 842 height, 844 z (s16; x 0x7fff marks the whole frame empty)
//   846  bank-5 motion key (u16), 848..851 unused
//
// Position coding: the newest entry is absolute. Recording a frame rewrites
// the previous frame's entry of the same figure (or the ball), when it is
// present, as (previous float - current float) x 16 truncated, so every entry
// but the newest holds the step to its successor in 1/16 units; an entry
// whose successor is absent stays absolute. Before a replay the ring is
// turned into absolute positions (convert_replay_positions(0)) and, when the
// match goes back to the recorded play, into steps again (1).
#pragma once

#include <cstdint>

#include "match/core/pitch.h"
#include "presentation/replay_playback.h"

inline constexpr int kReplayFigures = 23;
inline constexpr std::uint32_t kReplayFigureBytes = 36;
inline constexpr std::int16_t kReplayAbsentX = 0x7fff;
inline constexpr std::int16_t kReplayAbsentZ = static_cast<std::int16_t>(kTouchLineZ);
inline constexpr std::uint16_t kReplayIdleMotion = 274;

namespace replay_field {
// Figure entry.
inline constexpr std::uint32_t kX = 0, kY = 2, kZ = 4, kBlendLevel = 6, kLookParameter = 7, kLookBits = 8,
                               kBlendEvent = 9, kLookX = 10, kLookZ = 12, kFlags = 14, kMotionWord = 16,
                               kFacing = 20, kPreviousWord = 22, kFrame = 24, kPreviousFrame = 28, kModelState = 32;
// Frame.
inline constexpr std::uint32_t kBallRotation = 828, kBallState = 836, kNetState = 837, kBank4Key = 838,
                               kBallX = 840, kBallY = 842, kBallZ = 844, kBank5Key = 846;
}  // namespace replay_field

// Flag bits of a figure entry.
inline constexpr std::uint8_t kReplayFlagAdvance = 0x03, kReplayFlagMirror = 0x04, kReplayFlagBlending = 0x08,
                              kReplayFlagBlendEvent = 0x10;

// The recorder's own values. Lifetime: per match (clear_replay_buffer and
// the match set-up); reset_replay_recorder for tests.
//
// Only the frames written since the ring was last emptied are read back:
// the `written` frames up to and including `newest`. The rest of the ring's
// memory may hold anything (it is lent out between matches), so a frame
// outside them reads as empty whatever its bytes say.
struct ReplayRecorder {
  // Set by every recording, cleared with the ring: the ring holds a
  // recording.
  std::uint8_t header = 0;
  // The slot last written.
  std::uint16_t newest = 0;
  // Frames written since the ring was emptied (at most the ring's 300),
  // ending at newest.
  std::uint16_t written = 0;
  // The unrounded positions of the last recording: figures 0..22, then the
  // ball.
  float last[kReplayFigures + 1][3] = {};
};
extern ReplayRecorder g_replay_recorder;
void reset_replay_recorder();

// The write position (during a replay: the frame shown).
int replay_write_position();
void set_replay_write_position(int frame);

// Entry accessors of ring frame f (0..299); entity 0..22 a figure, 23 the
// ball. Without a ring they answer 0 and write nothing.
std::uint8_t* replay_frame_bytes(int frame);
std::int16_t replay_entry_axis(int frame, int entity, int axis);
void set_replay_entry_axis(int frame, int entity, int axis, std::int16_t value);
std::uint8_t replay_ball_state(int frame);
std::uint16_t replay_motion_id(int frame, int figure);

// Whether frame f was written since the ring was last emptied.
bool replay_frame_written(int frame);
// The ring was filled from elsewhere (a stored reel, a kept highlight):
// frames newest - frames + 1 .. newest hold it.
void note_replay_frames_filled(int newest, int frames);

// One frame of the match into the slot at the write position.
void record_replay_frame();
// Every frame empty, write position 0, recording off.
void clear_replay_buffer();
// 0: every coded entry to absolute positions; 1: back to the steps.
void convert_replay_positions(int to_deltas);
// Recording is on and the frame before the write position holds a frame.
bool replay_last_frame_valid();
// The window's bank keys: the first frame (first to last) with a figure
// whose motion is above 1481 (bank 4) or within 1434..1481 (bank 5);
// 0xffff when none.
std::uint16_t replay_special_motion_key();
std::uint16_t replay_bank5_motion_key();
// The key of the bank now in the extra motion slot, as the ring records it.
std::uint16_t loaded_extra_bank_key();
void unpack_replay_rotation(const std::uint8_t* stored, float out[4]);
