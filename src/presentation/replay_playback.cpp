/*
 * Plays back a window of the ring of recorded frames by moving a position through it and writing
 * the recording at that position into the live figures and ball. The position is a whole frame
 * plus a count of eighths, kept in the match state. The play and seek functions move it and
 * refresh the neighbouring ring positions; the apply functions then read those neighbours and
 * interpolate. Posing a figure comes last, because it uses the entry map and the motion values
 * that applying leaves behind. Set a range before stepping, since steps and seeks are bounded by
 * its two ends.
 */
#include "presentation/replay_playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/memory_area.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/shape_anims.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/core/net_cloth.h"
#include "match/core/sim_rate.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/core/match_state.h"
#include "platform/byte_order.h"
#include "platform/d3dx8.h"
#include "presentation/replay/ball_trail.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/stadium_effects.h"

ReplayPlayback g_replay_playback;

namespace {
// Eighths in one recorded frame. The blend and ball formulas below write the 8 out as a literal,
// so a change here has to reach them too.
constexpr int kSubFrames = 8;
constexpr std::uint16_t kCompositeMotion = 1434;
constexpr std::int16_t kOffRecordedPitch = 28672;
constexpr int kIdleSeconds = 4;

ReplayControl& control() { return g_match_players.state.replay_control; }
// The second addition and modulo bring negative frames back into the ring: with 300 frames, -2
// becomes 298.
int wrap(int f) { return ((f % kReplayRingFrames) + kReplayRingFrames) % kReplayRingFrames; }

void reset_idle() { g_replay_playback.idle_countdown = static_cast<std::uint16_t>(kIdleSeconds * g_sim_rate.sim_fps); }

// P-2..P+2 around the shown frame, clamped to the window.
void refresh_ring_positions() {
  ReplayControl& c = control();
  const int p = c.current_frame;
  std::uint16_t* r = c.ring_positions;
  for (int k = 0; k < 5; ++k) r[k] = static_cast<std::uint16_t>(wrap(p - 2 + k));
  // At the first frame the two earlier neighbours lie outside the window: for a window starting at
  // 10, positions 8 and 9 both become 10.
  if (p == c.start_frame) r[0] = r[1] = r[2];
  if (r[1] == c.start_frame) r[0] = r[2];
  if (wrap(p + 1) == c.end_frame) r[4] = c.end_frame;
  // At the last frame the later neighbours repeat it, so positions and the ball's rotation are
  // blended with themselves and stand still whatever sub_frame holds.
  if (p == c.end_frame) r[3] = r[4] = r[2];
}

// Assembles the bits from little-endian bytes and copies them into the float, which avoids the
// alignment and aliasing trouble of a pointer cast.
float load_f32(const std::uint8_t* p) {
  const std::uint32_t bits = plat::load_u32_le(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Copies one recorded entry into one live slot; the two numbers differ when the sides are swapped.
// A slot without an active motion player is left untouched.
void apply_figure(int entry, int slot) {
  const ReplayControl& c = control();
  MatchPlayer& p = g_match_players.slots[slot];
  MotionPlayer* mp = motion_player_of(p);
  if (!mp || !mp->active) return;
  const int s = c.sub_frame;
  const int at = c.ring_positions[2], next = c.ring_positions[3];
  float pos[3];
  // Weighted by eighths: from 100 to 108 at sub-frame 2 gives (100 * 6 + 108 * 2) / 8 = 102.
  for (int a = 0; a < 3; ++a)
    pos[a] = static_cast<float>((replay_entry_axis(at, entry, a) * (kSubFrames - s) + replay_entry_axis(next, entry, a) * s) /
                                kSubFrames);
  p.x = pos[0];
  p.y = pos[1];
  p.z = pos[2];
  // Past this x only the position is taken over; motion, facing and head look keep what they held
  // before.
  if (pos[0] > kOffRecordedPitch) return;
  const std::uint8_t* e = replay_frame_bytes(at) + kReplayFigureBytes * static_cast<std::uint32_t>(entry);
  const std::uint8_t* en = replay_frame_bytes(next) + kReplayFigureBytes * static_cast<std::uint32_t>(entry);
  // Bits 0 to 10 hold the motion, bit 11 its changed flag and bits 13 to 23 the motion blended
  // from.
  const std::uint32_t word = plat::load_u32_le(e + replay_field::kMotionWord);
  mp->motion_id = static_cast<std::uint16_t>(word & 0x7ff);
  // Must come before the record lookup below, which uses the replaced id.
  if (mp->motion_id >= kCompositeMotion && mp->motion_id != replay_motion_id(at, entry)) mp->motion_id = replay_motion_id(at, entry);
  mp->frame = load_f32(e + replay_field::kFrame);
  mp->mirror = (e[replay_field::kFlags] & kReplayFlagMirror) ? 1 : 0;
  mp->record = motion_record(mp->motion_id) ? arena_addr(const_cast<MotionRecord*>(motion_record(mp->motion_id))) : 0;
  mp->motion_changed = (word >> 11) & 1;
  mp->blend_from_motion = static_cast<std::int16_t>((word >> 13) & 0x7ff);
  mp->blend_from_frame = load_f32(e + replay_field::kPreviousFrame);
  mp->played = static_cast<std::int16_t>(plat::load_u16_le(e + replay_field::kPreviousWord));
  // The advance and blend-event flags come from the next frame, while the mirror flag comes from
  // the shown one.
  mp->blend_advances = en[replay_field::kFlags] & kReplayFlagAdvance;
  mp->blend_marked = (en[replay_field::kFlags] & kReplayFlagBlendEvent) ? 1 : 0;
  const bool b0 = e[replay_field::kFlags] & kReplayFlagBlending, b1 = en[replay_field::kFlags] & kReplayFlagBlending;
  const float l0 = e[replay_field::kBlendLevel], l1 = en[replay_field::kBlendLevel];
  const float sf = static_cast<float>(s);
  // Levels are 0 to 255 and the result is a fraction. With levels 51 and 102 at sub-frame 4, two
  // blending frames give 0.3, halfway from 0.2 to 0.4. A marked blend starts from zero instead and
  // gives 0.2. If only the first frame blends, progress runs on to 1 and gives 0.6; if only the
  // second does, it rises from zero to that frame's level.
  if (b0 && b1)
    mp->blend_progress = mp->blend_marked ? l1 * sf / 255.0f / 8.0f : ((8.0f - sf) * l0 + sf * l1) / 255.0f / 8.0f;
  else if (b0)
    mp->blend_progress = (l0 * (8.0f - sf) / 255.0f + sf) / 8.0f;
  else if (b1)
    mp->blend_progress = l1 * sf / 255.0f / 8.0f;
  else
    mp->blend_progress = 1.0f;
  p.facing = plat::load_u16_le(e + replay_field::kFacing);
  mp->head_look.target = static_cast<std::uint8_t>(e[replay_field::kLookBits] >> 3);
  mp->head_look.mode = e[replay_field::kLookBits] & 7;
  mp->head_look.weight = e[replay_field::kLookParameter];
  mp->head_look.angle_a = plat::load_u16_le(e + replay_field::kLookX);
  mp->head_look.angle_b = plat::load_u16_le(e + replay_field::kLookZ);
}

void apply_ball() {
  const ReplayControl& c = control();
  const int at = c.ring_positions[2], next = c.ring_positions[3];
  const float s = static_cast<float>(c.sub_frame);
  MatchBall& b = g_ball;
  // The ball is the entry after the last figure. Its previous position is the recorded frame
  // itself, not the position shown by the last step.
  b.prev_x = replay_entry_axis(at, kReplayFigures, 0);
  b.prev_y = replay_entry_axis(at, kReplayFigures, 1);
  b.prev_z = replay_entry_axis(at, kReplayFigures, 2);
  b.m.x = ((8.0f - s) * b.prev_x + s * replay_entry_axis(next, kReplayFigures, 0)) * 0.125f;
  b.m.y = ((8.0f - s) * b.prev_y + s * replay_entry_axis(next, kReplayFigures, 1)) * 0.125f;
  b.m.z = ((8.0f - s) * b.prev_z + s * replay_entry_axis(next, kReplayFigures, 2)) * 0.125f;
  float q0[4], q1[4];
  unpack_replay_rotation(replay_frame_bytes(at) + replay_field::kBallRotation, q0);
  unpack_replay_rotation(replay_frame_bytes(next) + replay_field::kBallRotation, q1);
  plat::D3DXQUATERNION a{q0[0], q0[1], q0[2], q0[3]}, bq{q1[0], q1[1], q1[2], q1[3]}, out{};
  plat::D3DXQuaternionSlerp(&out, &a, &bq, s / 8.0f);
  b.model_orientation[0] = out.x;
  b.model_orientation[1] = out.y;
  b.model_orientation[2] = out.z;
  b.model_orientation[3] = out.w;
  b.state = replay_ball_state(at);
}

void apply(bool swapped) {
  if (!replay_ring()) return;
  for (int slot = 0; slot < kReplayFigures; ++slot) {
    int entry = slot;
    // Exchanges slots 1 to 11 with 12 to 22, so slot 3 reads entry 14 and slot 14 reads entry 3.
    // Slot 0 keeps its own entry.
    if (swapped && slot >= 1) entry = slot <= 11 ? slot + 11 : slot - 11;
    g_replay_playback.entry_of[slot] = static_cast<std::uint8_t>(entry);
    apply_figure(entry, slot);
  }
  apply_ball();
  set_replay_frame_shown(true);
}

// One figure's record of a frame as the pose code reads it.
ReplayRecord pose_record(int frame, int entry) {
  const std::uint8_t* f = replay_frame_bytes(frame);
  if (!f) return ReplayRecord{};
  const std::uint8_t* e = f + kReplayFigureBytes * static_cast<std::uint32_t>(entry);
  ReplayRecord r;
  r.weight = e[replay_field::kBlendLevel];
  r.flags = e[replay_field::kFlags];
  r.motion = static_cast<std::uint16_t>(plat::load_u32_le(e + replay_field::kMotionWord) & 0x7ff);
  r.facing = static_cast<std::int16_t>(plat::load_u16_le(e + replay_field::kFacing));
  r.time = load_f32(e + replay_field::kFrame);
  return r;
}
}  // namespace

bool replay_frame_shown() { return g_match_players.state.replay_playback != 0; }
void set_replay_frame_shown(bool shown) { g_match_players.state.replay_playback = shown ? 1 : 0; }

// Run this after an apply function: the entry, blend progress, motion and frame used here are the
// ones it stored.
void pose_figure_from_replay(std::uint8_t id) {
  const int slot = id % kReplayFigures;
  const MatchPlayer& p = g_match_players.slots[slot];
  const MotionPlayer* mp = motion_player_of(p);
  CharacterModel* m = p.motion_slot < kPlayerModels ? charmodel_of(p.motion_slot) : nullptr;
  if (!mp || !m || !replay_ring()) return;
  const ReplayControl& c = control();
  const int entry = g_replay_playback.entry_of[slot] % kReplayFigures;
  // Rebuilt in full for this figure on each call. Being static, it is shared between calls, so two
  // figures cannot be posed at the same time.
  static ReplayRecord ring[kReplayRingFrames];
  for (int f = 0; f < kReplayRingFrames; ++f) ring[f] = pose_record(f, entry);
  const std::uint16_t* r = c.ring_positions;
  // Replaces a composite motion in a neighbour with the record next to it, nearer the shown frame.
  // Only this local copy changes, not the recording.
  if (ring[r[1]].motion >= kCompositeMotion) ring[r[1]] = ring[r[2]];
  if (ring[r[4]].motion >= kCompositeMotion) ring[r[4]] = ring[r[3]];
  // The records turn the pose by their own facing.
  m->facing = 0;
  replay_pose(m, mp->blend_progress, ring, ReplayWindow{c.start_frame, c.end_frame}, c.current_frame, c.sub_frame);
  update_shape_anims(m, motion_record(mp->motion_id), static_cast<int>(mp->frame), mp->mirror != 0);
}

void reset_replay_playback() { g_replay_playback = ReplayPlayback{}; }

std::uint8_t* replay_ring() {
  return static_cast<std::uint8_t*>(arena_ptr(replay_buffer_storage(), kReplayRingBytes));
}

// A frame counts as empty when there is no ring, when it was not written, or when it carries the
// empty marker.
bool replay_frame_empty(int frame) {
  const std::uint8_t* ring = replay_ring();
  if (!ring || !replay_frame_written(frame)) return true;
  return plat::load_u16_le(ring + kReplayFrameBytes * static_cast<std::uint32_t>(wrap(frame)) + kReplayEmptyField) ==
         kReplayEmptyFrame;
}

// Only the marker of each frame is overwritten; the other recorded bytes stay in place.
void clear_replay_ring() {
  std::uint8_t* ring = replay_ring();
  if (!ring) return;
  for (int f = 0; f < kReplayRingFrames; ++f)
    plat::store_u16_le(ring + kReplayFrameBytes * static_cast<std::uint32_t>(f) + kReplayEmptyField, kReplayEmptyFrame);
  note_replay_frames_filled(0, 0);
}

// On false the value is 0. The emptiness test also covers a missing ring, so it has to precede the
// read.
bool replay_net_byte(std::uint8_t& value) {
  value = 0;
  const int frame = replay_current_frame();
  if (replay_frame_empty(frame)) return false;
  value = replay_frame_bytes(frame)[replay_field::kNetState];
  return true;
}

int replay_first_frame() { return control().start_frame; }
int replay_last_frame() { return control().end_frame; }
int replay_current_frame() { return control().current_frame; }

// Both ends are wrapped, so the first may be larger than the last: -20 to 10 becomes 280 to 10 in
// a ring of 300. Playback is put at the first frame, but the figures do not move until a frame is
// applied.
void set_replay_range(int first, int last) {
  ReplayControl& c = control();
  c.start_frame = static_cast<std::uint16_t>(wrap(first));
  c.end_frame = static_cast<std::uint16_t>(wrap(last));
  c.current_frame = c.start_frame;
  c.sub_frame = 0;
  refresh_ring_positions();
}

void start_replay_all() {
  g_replay_playback.playing = 1;
  g_replay_playback.sides_swapped = 0;
}

void start_replay_sides() {
  g_replay_playback.playing = 1;
  g_replay_playback.sides_swapped = 1;
}

// A window of 280 to 10 runs over the ring's end, so 290 and 5 are inside and 100 is not. The
// frame is compared as given, without wrapping.
bool replay_frame_in_window(int frame) {
  const ReplayControl& c = control();
  if (c.start_frame <= c.end_frame) return frame >= c.start_frame && frame <= c.end_frame;
  return frame >= c.start_frame || frame <= c.end_frame;
}

void play_replay_frame(int step, int backwards, int twice) {
  if (step < 0 || step > kSubFrames) return;
  ReplayControl& c = control();
  ReplayPlayback& r = g_replay_playback;
  // Kept before anything moves, so that replay_step_delta can measure this step.
  r.step_origin = static_cast<std::uint16_t>(c.sub_frame + kSubFrames * c.current_frame);
  if (twice == 1) step *= 2;
  // Calls needed to cross one recorded frame, rounded up: a step of 3 needs 3. A step of 0 is
  // handled apart to avoid dividing by zero.
  const int frames_per_record = step == 0 ? kSubFrames : (kSubFrames + step - 1) / step;
  r.head_look_speed = static_cast<std::uint8_t>(step == 0 ? 0 : std::clamp(step, 4, 16));
  set_ball_trail_hold(frames_per_record + 1);
  if (!backwards) {
    if (c.sub_frame + step < kSubFrames) {
      c.sub_frame = static_cast<std::uint8_t>(c.sub_frame + step);
    } else {
      // The remainder carries over: sub-frame 6 plus a step of 3 lands on sub-frame 1 of the next
      // frame.
      c.sub_frame = static_cast<std::uint8_t>((c.sub_frame + step) % kSubFrames);
      if (c.current_frame != c.end_frame) c.current_frame = static_cast<std::uint16_t>(wrap(c.current_frame + 1));
      reset_idle();
      // The neighbours depend on the whole frame alone, so steps within a frame need no refresh.
      refresh_ring_positions();
      // Drops the remainder on arrival, so playback stops exactly on the last frame.
      if (c.current_frame == c.end_frame) c.sub_frame = 0;
    }
  } else if (c.sub_frame - step >= 0) {
    c.sub_frame = static_cast<std::uint8_t>(c.sub_frame - step);
  } else {
    // Borrows from the previous frame: sub-frame 2 minus a step of 3 lands on sub-frame 7 of the
    // frame before.
    c.sub_frame = static_cast<std::uint8_t>((c.sub_frame - step + kSubFrames) % kSubFrames);
    if (c.current_frame != c.start_frame) c.current_frame = static_cast<std::uint16_t>(wrap(c.current_frame - 1));
    reset_idle();
    refresh_ring_positions();
  }
  fx_set_param1(!backwards && step > 0 ? 1 : 0);
}

// Goes to a neighbour of the wanted frame and plays one full step onto it, so the work of a normal
// step is done as well. The first frame is entered backwards from the one after it, because the
// one before lies outside the window. A frame outside the window is ignored.
void seek_replay_frame(int frame) {
  if (!replay_frame_in_window(frame)) return;
  ReplayControl& c = control();
  const std::uint16_t origin = static_cast<std::uint16_t>(c.sub_frame + kSubFrames * c.current_frame);
  c.sub_frame = 0;
  if (frame == c.start_frame) {
    c.current_frame = static_cast<std::uint16_t>(wrap(frame + 1));
    play_replay_frame(kSubFrames, 1, 0);
    fx_set_param1(0);
  } else {
    c.current_frame = static_cast<std::uint16_t>(wrap(frame - 1));
    play_replay_frame(kSubFrames, 0, 0);
    fx_set_param1(1);
  }
  // The inner step stored the neighbour as its origin; putting the old one back makes the delta
  // cover the whole jump, 400 eighths from frame 100 to 150.
  g_replay_playback.step_origin = origin;
  // A jump: the net starts again from rest, every figure is drawn, and
  // the heads look where they look at once.
  request_net_reset();
  mark_all_charmodels_in_view();
  snap_head_look();
}

// Signed eighths moved by the last step or seek, negative when going back.
int replay_step_delta() {
  const ReplayControl& c = control();
  const int origin = g_replay_playback.step_origin;
  int delta = c.sub_frame + kSubFrames * c.current_frame - origin;
  // Only a window running over the ring's end needs correcting. In a ring of 300 frames, going
  // from frame 299, sub-frame 6 (2398) to frame 0, sub-frame 2 (2) gives -2396, and adding the
  // ring's 2400 eighths makes it 4.
  if (c.start_frame > c.end_frame) {
    const int first = kSubFrames * c.start_frame;
    const int now = kSubFrames * c.current_frame;
    if (origin < first && now >= first) delta -= kReplayRingEighths;
    else if (origin >= first && now < first) delta += kReplayRingEighths;
  }
  return delta;
}

void apply_replay_frame() { apply(false); }
void apply_replay_frame_swapped() { apply(true); }
