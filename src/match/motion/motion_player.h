// Motion player of each figure: which motion it plays, at which frame and
// rate, mirrored or not, and how the pose blends. Only the members and calls
// the match core uses exist so far; each does the least its callers need.
#pragma once

#include <cstdint>

// Head-look values kept inside the motion player.
struct HeadLookState {
  std::uint8_t mode = 0;
  std::uint8_t target = 0;
  std::uint8_t timer = 128;
  std::uint8_t pad = 0;
  float look_x = 0.0f;
  float look_z = 0.0f;
  bool operator==(const HeadLookState&) const = default;
};

struct MotionPlayer {
  // Stand-in for the character model's visible flag (the model record
  // belongs to the graphics code).
  std::uint8_t model_visible = 0;
  HeadLookState head_look;
  float rate = 1.0f;
  std::uint8_t active = 0;
  std::uint8_t mirror = 0;
  std::uint16_t motion_id = 0;
  std::int16_t played = 0;
  float frame = 0.0f;
  std::int16_t blend_from_motion = 0;
  float blend_from_frame = 0.0f;
  std::int16_t blend_from_facing = 0;
  std::uint8_t blend_from_mirror = 0;
  float blend_progress = 1.0f;
  std::uint8_t blend_frames = 0;
  std::uint8_t blend_advances = 0;
  std::uint8_t blend_marked = 0;
  std::uint8_t blend_suppressed = 0;
  std::uint8_t motion_changed = 0;
  std::uint8_t blend_started = 0;
  std::int16_t shown_motion = 0;
  float shown_frame = 0.0f;
  std::int16_t shown_facing = 0;
  std::uint8_t shown_mirror = 0;
  std::uint8_t pose_flipped = 0;
  std::uint8_t pose_done = 0;
  bool operator==(const MotionPlayer&) const = default;
};

constexpr int kMotionPlayerCount = 23;

// The 23 fixed motion players, one per figure slot. Lifetime: reset with the
// match state at start-up (then linked to the figures), never during a match.
struct MotionPlayerTable {
  MotionPlayer players[kMotionPlayerCount];
  bool operator==(const MotionPlayerTable&) const = default;
};
extern MotionPlayerTable& g_motion_players;  // in g_match_state
void reset_motion_players();

void set_motion(MotionPlayer* mp, std::uint16_t id, std::uint8_t start_frame);
void end_motion_blend(MotionPlayer* mp);
