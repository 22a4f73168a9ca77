// Motion player of each figure: which motion it plays, at which frame and
// rate, mirrored or not, and how the pose blends from the previous motion.
//
// All game code changes a figure's animation through these calls: start a
// motion (plain, at a frame, at a position of its loop window), start it
// blended, switch between locomotion loops keeping the gait phase, start the
// record's follow-up. The per-player update advances each player once per
// logic frame; the action states then ask whether the motion is at frame f
// this tick (the tick's step covers f), whether it has finished, and where
// it is in its loop window. Frames are floats in 60 Hz frames; one advance
// adds `rate`, which is the table's base_rate (60 / logic fps) at normal
// speed, so a motion lasts the same time at 60, 50 and 30 frames per second.
//
// Blends: a blended start records the shown pose as the source and sets
// blend_frames (never shortening a running blend); each advance adds
// 1 / blend_frames to the progress until it reaches 1.0. A marked start
// (blend_advances 1) keeps the motion running during the blend; otherwise
// the motion holds its frame until the blend ends.
#pragma once

#include <cstdint>

#include "match/motion/motion_table.h"

struct CharacterModel;

// What a figure's states ask its head to look at: the match's part of the
// head look. The choice timer belongs to the match-wide look choice of the
// match frame.
struct HeadLookRequest {
  std::uint8_t mode = 0;       // as HeadLookState::mode
  std::uint8_t target = 0;     // player id of mode 2; 31 the goal point of the figure's side
  std::uint8_t weight = 0;     // the look applies with 1 - weight / 255
  std::uint8_t suppress = 0;   // 1: the requested mode counts as 0
  std::uint8_t timer = 128;    // the match frame's look choice
  std::uint16_t angle_a = 0;   // mode 6: about the chest's vertical axis, 1/65536 turn
  std::uint16_t angle_b = 0;   // mode 6: about the chest's side axis, 1/65536 turn
  bool operator==(const HeadLookRequest&) const = default;
};

// Head-look block of a drawn figure: the request it was last given, the look
// being shown and how far it is blended in, and the smoothed head angles.
// The drawing keeps it (the shown look follows what is drawn, so it is no
// part of the match).
struct HeadLookState {
  std::uint8_t mode = 0;       // requested: 0 none, 1 ball, 2 player, 3 fixed, 4 restart focus, 5 referee,
                               // 6 given angles, 7 ball with wider limits
  std::uint8_t target = 0;     // player id of mode 2; 31 the goal point of the figure's side
  std::uint8_t blend = 0;      // 0..80 steps blended in
  std::uint8_t weight = 0;     // the look applies with 1 - weight / 255
  std::uint8_t suppress = 0;   // 1: the requested mode counts as 0
  std::uint8_t current = 0;    // the mode shown
  std::uint8_t next = 0;       // the mode blended to (0 while blending out)
  std::uint8_t timer = 128;    // the match frame's look choice
  std::uint16_t angle_a = 0;   // mode 6: about the chest's vertical axis, 1/65536 turn
  std::uint16_t angle_b = 0;   // mode 6: about the chest's side axis, 1/65536 turn
  float yaw = 0.0f;            // radians, smoothed
  float pitch = 0.0f;          // radians, smoothed
  float eye_angle = 0.0f;      // radians left after the head turn, at most 45 degrees
  float eye_share = 0.0f;      // eye angle / 45 degrees x blend weight, read by the model drawing
  bool operator==(const HeadLookState&) const = default;
};

// Match-wide head-look switches. Lifetime: with the motion players; turned
// on at the match set-up, off (reset_head_look) at start-up.
struct HeadLookSettings {
  std::uint32_t switch_on = 0;
  std::uint8_t enabled = 0;
  std::uint8_t step_count = 0;  // steps of the 80 per frame, 4..16 (0 none)
  bool operator==(const HeadLookSettings&) const = default;
};

struct MotionPlayer {
  // Stand-in for the character model's visible flag (the model record
  // belongs to the graphics code).
  std::uint8_t model_visible = 0;
  // The current motion's record (arena address), refreshed on every set and
  // advance.
  ArenaAddr record = 0;
  HeadLookRequest head_look;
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
  HeadLookSettings head_look;
  bool operator==(const MotionPlayerTable&) const = default;
};
extern MotionPlayerTable& g_motion_players;  // in g_match_state
void reset_motion_players();

inline constexpr std::int16_t kMotionPlayedToEnd = 0x7fff;

void init_motion_player(MotionPlayer* mp, CharacterModel* model);
void set_motion(MotionPlayer* mp, MotionId id, std::uint8_t start_frame);
void set_motion_at_frame(MotionPlayer* mp, MotionId id, float frame);
void set_motion_speed(MotionPlayer* mp, int percent);
void set_motion_at_ratio(MotionPlayer* mp, MotionId id, int position);
void set_motion_at_ratio_prev(MotionPlayer* mp, MotionId id, int position);
void set_motion_at_ratio_whole(MotionPlayer* mp, MotionId id, int position);
void play_next_motion(MotionPlayer* mp);
void play_next_motion_blended(MotionPlayer* mp);
int change_motion_at_frame_blended(MotionPlayer* mp, MotionId id, float frame);
// Returns 0 when id is already playing, else 1.
int change_motion_blended(MotionPlayer* mp, MotionId id, float frame);
void change_motion_keep_phase(MotionPlayer* mp, MotionId id, std::uint8_t mirror);

void start_motion_blended(MotionId id, MotionPlayer* mp, std::uint16_t start_frame, std::uint8_t blend);
void start_motion_with_prev(MotionPlayer* mp, MotionId id, std::uint16_t start_frame, std::uint8_t blend);
void start_motion_blend(MotionPlayer* mp, MotionId id, std::uint16_t start_frame, std::uint8_t blend);
void reblend_motion(MotionPlayer* mp, int blend);
void end_motion_blend(MotionPlayer* mp);

void advance_motion(MotionPlayer* mp);
bool motion_at_frame(const MotionPlayer* mp, int frame);
bool motion_finished(const MotionPlayer* mp);
void wrap_motion_end(MotionPlayer* mp);
int frame_at_ratio(MotionId id, int position, bool whole);
bool motion_at_ratio(const MotionPlayer* mp, int position);
int motion_progress(const MotionPlayer* mp);
bool motion_at_key_frame(const MotionPlayer* mp);

// Ids 17, 20-23, ... : the locomotion loops between which a change keeps
// the gait phase.
bool is_locomotion_motion(MotionId id);
