/*
 * Records match frames into a 300-slot ring and reads them back as positions, motion ids and
 * motion-bank keys. record_replay_frame writes the slot at the write position, recodes the slot
 * before it as a step, then moves the position on. The recorder's newest and written values say
 * which slots hold real frames, and its unrounded last positions supply the steps. The ring has to
 * be turned into absolute positions before a replay reads it, and back into steps before recording
 * goes on.
 */
#include "presentation/replay/replay_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/characters/match_models.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay_triggers.h"

ReplayRecorder g_replay_recorder;

namespace {
constexpr int kBall = kReplayFigures;
constexpr float kDeltaScale = 16.0f;
constexpr float kRotationScale = 32768.0f;
constexpr std::uint16_t kNoKey = 0xffff;
constexpr std::uint16_t kBank4From = 1482, kBank5From = 1434, kBank5To = 1481;
constexpr std::uint32_t kMotionBits = 0x7ff;

// Brings a frame number, negative ones included, into 0..299. The % of a negative number is
// negative or zero in C++, so the ring size is added before the second %: -1 gives 299 and 300
// gives 0.
int wrap(int f) { return ((f % kReplayRingFrames) + kReplayRingFrames) % kReplayRingFrames; }

// Byte offset of a coordinate in its frame: entity 2, axis 2 is 36 * 2 + 4 = 76, while the ball's
// z is 840 + 4 = 844.
std::uint32_t axis_offset(int entity, int axis) {
  const std::uint32_t a = static_cast<std::uint32_t>(axis) * 2u;
  return entity == kBall ? replay_field::kBallX + a : kReplayFigureBytes * static_cast<std::uint32_t>(entity) + a;
}

bool stored_mode() { return g_match_settings.play_mode == kPlayModeReplayRun; }

void store_f32(std::uint8_t* p, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  plat::store_u32_le(p, bits);
}

// Truncates toward zero, so 12.9 gives 12 and -12.9 gives -12.
std::int16_t trunc16(float v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)); }

// An entry is present when its frame holds a frame and its x is not the
// absent mark.
bool present(int frame, int entity) {
  return !replay_frame_empty(frame) && replay_entry_axis(frame, entity, 0) != kReplayAbsentX;
}

// Writes the figure's absolute entry into e and, when prev is given, turns prev into the step that
// leads here. prev must still be absolute, which holds because it was the newest frame until now.
void record_figure(std::uint8_t* e, std::uint8_t* prev, int slot) {
  const MatchPlayer& p = g_match_players.slots[slot];
  MotionPlayer* mp = motion_player_of(p);
  // An absent figure leaves prev and its last position untouched, so the entry before the gap
  // stays absolute, as convert_replay_positions expects.
  if (!mp || !mp->active) {
    plat::store_u16_le(e + replay_field::kX, static_cast<std::uint16_t>(kReplayAbsentX));
    plat::store_u16_le(e + replay_field::kZ, static_cast<std::uint16_t>(kReplayAbsentZ));
    const std::uint32_t word = plat::load_u32_le(e + replay_field::kMotionWord);
    plat::store_u32_le(e + replay_field::kMotionWord, (word & ~kMotionBits) | kReplayIdleMotion);
    return;
  }
  const bool blending = mp->blend_frames != 0;
  std::uint8_t flags = static_cast<std::uint8_t>(mp->blend_advances & kReplayFlagAdvance);
  if (mp->mirror) flags |= kReplayFlagMirror;
  if (blending) flags |= kReplayFlagBlending;
  if (mp->blend_marked) flags |= kReplayFlagBlendEvent;
  // The mark belongs to the frame of the start that set it, not to every
  // later frame.
  mp->blend_marked = 0;
  e[replay_field::kFlags] = flags;
  // Progress 0.5 is stored as 127 and 1.0 as 255; without a blend the level is a fixed 1.
  e[replay_field::kBlendLevel] =
      blending ? static_cast<std::uint8_t>(static_cast<std::int32_t>(mp->blend_progress * 255.0f)) : 1;
  e[replay_field::kBlendEvent] = 0;
  store_f32(e + replay_field::kFrame, mp->frame);
  plat::store_u16_le(e + replay_field::kFacing, p.facing);
  const float now[3] = {p.x, p.y, p.z};
  for (int a = 0; a < 3; ++a) plat::store_u16_le(e + 2 * a, static_cast<std::uint16_t>(trunc16(now[a])));
  float* last = g_replay_recorder.last[slot];
  // If the figure was absent one frame ago, last is from before the gap and gives no valid step.
  // Otherwise the unrounded positions are used: 100.0 then 98.5 stores (100.0 - 98.5) * 16 = 24.
  if (prev && static_cast<std::int16_t>(plat::load_u16_le(prev + replay_field::kX)) != kReplayAbsentX)
    for (int a = 0; a < 3; ++a)
      plat::store_u16_le(prev + 2 * a, static_cast<std::uint16_t>(trunc16((last[a] - now[a]) * kDeltaScale)));
  for (int a = 0; a < 3; ++a) last[a] = now[a];
  // Only the top byte of the old word survives. The two 11-bit motion ids start at bits 0 and 13,
  // so the masks keep each out of its neighbours, and bit 12 ends up clear.
  std::uint32_t word = plat::load_u32_le(e + replay_field::kMotionWord) & 0xff000000u;
  word |= mp->motion_id & kMotionBits;
  if (mp->motion_changed) word |= 1u << 11;
  word |= (static_cast<std::uint32_t>(static_cast<std::uint16_t>(mp->blend_from_motion)) & kMotionBits) << 13;
  plat::store_u32_le(e + replay_field::kMotionWord, word);
  store_f32(e + replay_field::kPreviousFrame, mp->blend_from_frame);
  plat::store_u16_le(e + replay_field::kPreviousWord, static_cast<std::uint16_t>(mp->played));
  // Mode fills the low three bits and target the five above: mode 2 with target 5 gives 2 | 40 =
  // 42.
  e[replay_field::kLookBits] = static_cast<std::uint8_t>((mp->head_look.mode & 7) | (mp->head_look.target << 3));
  e[replay_field::kLookParameter] = mp->head_look.weight;
  plat::store_u16_le(e + replay_field::kLookX, mp->head_look.angle_a);
  plat::store_u16_le(e + replay_field::kLookZ, mp->head_look.angle_b);
  std::memset(e + replay_field::kModelState, 0, 4);
}

std::uint16_t bank_key(int slot) {
  const int key = find_motion_key(motion_bank_file(slot));
  return static_cast<std::uint16_t>(key);
}

// Walks the replay window from start_frame to end_frame inclusive, across the ring's end if need
// be. The result is the key recorded with the matching frame, not that of the bank loaded now. The
// count limits the walk to one lap should end_frame not be met.
std::uint16_t window_key(bool bank4) {
  const ReplayControl& c = g_match_players.state.replay_control;
  int f = c.start_frame;
  for (int n = 0; n < kReplayRingFrames; ++n, f = wrap(f + 1)) {
    if (!replay_frame_empty(f)) {
      for (int i = 0; i < kReplayFigures; ++i) {
        const std::uint16_t id = replay_motion_id(f, i);
        if (bank4 ? id >= kBank4From : (id >= kBank5From && id <= kBank5To))
          return plat::load_u16_le(replay_frame_bytes(f) + (bank4 ? replay_field::kBank4Key : replay_field::kBank5Key));
      }
    }
    if (f == c.end_frame) break;
  }
  return kNoKey;
}
}  // namespace

void reset_replay_recorder() { g_replay_recorder = ReplayRecorder{}; }

int replay_write_position() { return g_match_players.state.replay_control.current_frame; }
void set_replay_write_position(int frame) {
  g_match_players.state.replay_control.current_frame = static_cast<std::uint16_t>(wrap(frame));
}

std::uint8_t* replay_frame_bytes(int frame) {
  std::uint8_t* ring = replay_ring();
  return ring ? ring + kReplayFrameBytes * static_cast<std::uint32_t>(wrap(frame)) : nullptr;
}

std::int16_t replay_entry_axis(int frame, int entity, int axis) {
  const std::uint8_t* f = replay_frame_bytes(frame);
  return f ? static_cast<std::int16_t>(plat::load_u16_le(f + axis_offset(entity, axis))) : 0;
}

void set_replay_entry_axis(int frame, int entity, int axis, std::int16_t value) {
  if (std::uint8_t* f = replay_frame_bytes(frame)) plat::store_u16_le(f + axis_offset(entity, axis), static_cast<std::uint16_t>(value));
}

std::uint8_t replay_ball_state(int frame) {
  const std::uint8_t* f = replay_frame_bytes(frame);
  return f ? f[replay_field::kBallState] : 0;
}

std::uint16_t replay_motion_id(int frame, int figure) {
  const std::uint8_t* f = replay_frame_bytes(frame);
  if (!f) return 0;
  return static_cast<std::uint16_t>(plat::load_u32_le(f + kReplayFigureBytes * static_cast<std::uint32_t>(figure) +
                                                      replay_field::kMotionWord) &
                                    kMotionBits);
}

// Measures how far the frame lies behind newest. With newest 1 and written 3, frame 299 is 2
// behind and counts, while frame 298 is 3 behind and does not.
bool replay_frame_written(int frame) {
  return wrap(g_replay_recorder.newest - frame) < g_replay_recorder.written;
}

void note_replay_frames_filled(int newest, int frames) {
  g_replay_recorder.newest = static_cast<std::uint16_t>(wrap(newest));
  g_replay_recorder.written = static_cast<std::uint16_t>(std::clamp(frames, 0, kReplayRingFrames));
}

void record_replay_frame() {
  std::uint8_t* frame = replay_frame_bytes(replay_write_position());
  if (!frame) return;
  const int w = replay_write_position();
  // The frame before is coded as a step to this one only when this match
  // wrote it just before; a recording that does not follow on from the
  // newest frame starts a run of its own.
  ReplayRecorder& rec = g_replay_recorder;
  // A moved write position or an emptied ring breaks the run: prev is then null, no older entry is
  // recoded and written restarts at 1. Newest 299 followed by slot 0 still counts as consecutive.
  const bool follows = rec.written > 0 && wrap(rec.newest + 1) == w;
  std::uint8_t* prev = follows ? replay_frame_bytes(w - 1) : nullptr;
  // Runs before newest and written change, so they still describe the ring as the previous
  // recording left it.
  highlight_capture_check(0);
  rec.newest = static_cast<std::uint16_t>(w);
  rec.written = static_cast<std::uint16_t>(follows ? std::min(rec.written + 1, kReplayRingFrames) : 1);
  rec.header = 1;
  for (int slot = 0; slot < kReplayFigures; ++slot)
    record_figure(frame + kReplayFigureBytes * static_cast<std::uint32_t>(slot),
                  prev ? prev + kReplayFigureBytes * static_cast<std::uint32_t>(slot) : nullptr, slot);
  plat::store_u16_le(frame + replay_field::kBank4Key, bank_key(kExtraMotionBankSlot));
  plat::store_u16_le(frame + replay_field::kBank5Key, bank_key(5));
  const float ball[3] = {g_ball.m.x, g_ball.m.y, g_ball.m.z};
  float* last = g_replay_recorder.last[kBall];
  for (int a = 0; a < 3; ++a) plat::store_u16_le(frame + axis_offset(kBall, a), static_cast<std::uint16_t>(trunc16(ball[a])));
  if (prev && static_cast<std::int16_t>(plat::load_u16_le(prev + replay_field::kBallX)) != kReplayAbsentX)
    for (int a = 0; a < 3; ++a)
      plat::store_u16_le(prev + axis_offset(kBall, a), static_cast<std::uint16_t>(trunc16((last[a] - ball[a]) * kDeltaScale)));
  for (int a = 0; a < 3; ++a) last[a] = ball[a];
  frame[replay_field::kBallState] = static_cast<std::uint8_t>(g_ball.state & 0xff);
  for (int k = 0; k < 4; ++k)
    plat::store_u16_le(frame + replay_field::kBallRotation + 2 * k,
                       static_cast<std::uint16_t>(static_cast<std::int32_t>(g_ball.model_orientation[k] * kRotationScale)));
  frame[replay_field::kNetState] = g_ball.net_byte;
  ReplayResumeValues& r = g_match_players.state.replay_resume;
  r.frame_counters[0] = g_match_frame.frame_counter;
  r.situation = g_match_frame.stack.level[1];
  r.situation_step = g_match_frame.stack.level[2];
  r.ball_states[0] = g_ball.state;
  set_replay_write_position(w + 1);
}

void clear_replay_buffer() {
  if (stored_mode()) return;
  // Without a ring there are no frames to mark, but the recording is
  // forgotten all the same.
  for (int f = 0; f < kReplayRingFrames && replay_ring(); ++f) {
    std::uint8_t* frame = replay_frame_bytes(f);
    // The mark in the ball's x empties the whole frame, so the figures' own x values are left as
    // they are.
    plat::store_u16_le(frame + replay_field::kBallX, static_cast<std::uint16_t>(kReplayAbsentX));
    plat::store_u16_le(frame + replay_field::kBank4Key, 0);
    plat::store_u16_le(frame + replay_field::kBank5Key, 0);
    for (int i = 0; i < kReplayFigures; ++i) {
      std::uint8_t* e = frame + kReplayFigureBytes * static_cast<std::uint32_t>(i);
      const std::uint32_t word = plat::load_u32_le(e + replay_field::kMotionWord) & 0xff000000u;
      plat::store_u32_le(e + replay_field::kMotionWord, word | kReplayIdleMotion | (kReplayIdleMotion << 13));
      store_f32(e + replay_field::kFrame, 0.0f);
      store_f32(e + replay_field::kPreviousFrame, 0.0f);
    }
  }
  set_replay_write_position(0);
  g_replay_recorder.newest = 0;
  g_replay_recorder.written = 0;
  g_replay_recorder.header = 0;
  g_match_frame.replay_record = 0;
  ReplayControl& c = g_match_players.state.replay_control;
  const std::uint16_t rings[5] = {298, 299, 0, 1, 2};
  for (int k = 0; k < 5; ++k) c.ring_positions[k] = rings[k];
  // The watches of the moments before are over.
  clear_replay_trigger_bytes();
  reset_highlight_capture_time();
}

void convert_replay_positions(int to_deltas) {
  if (stored_mode() || !replay_ring()) return;
  const int newest = g_replay_recorder.newest;
  const int oldest = wrap(newest + 1);
  for (int entity = 0; entity <= kBall; ++entity) {
    // Each step leads to the next frame, so decoding starts at the absolute newest entry and goes
    // back in time.
    if (to_deltas == 0) {
      float run[3] = {};
      int f = newest;
      for (int n = 0; n < kReplayRingFrames; ++n, f = wrap(f - 1)) {
        if (present(f, entity)) {
          // These entries are already absolute, so they are not rewritten; they only restart the
          // running position to which older steps are added.
          if (f == newest || !present(wrap(f + 1), entity)) {
            for (int a = 0; a < 3; ++a) run[a] = replay_entry_axis(f, entity, a);
          } else {
            for (int a = 0; a < 3; ++a) {
              // The sum keeps its fraction and only the stored value is truncated, so rounding
              // does not build up. From 98 a step of 24 gives 98 + 1.5 = 99.5, stored as 99.
              run[a] += static_cast<float>(replay_entry_axis(f, entity, a)) / kDeltaScale;
              set_replay_entry_axis(f, entity, a, trunc16(run[a]));
            }
          }
        }
        if (f == oldest) break;
      }
    } else {
      if (entity < kBall) {
        const MotionPlayer* mp = motion_player_of(g_match_players.slots[entity]);
        if (!mp || !mp->active) continue;
      }
      // Going from oldest to newest matters: the next entry is still absolute when it is
      // subtracted. Newest is not rewritten and stays absolute, and so does an entry whose
      // successor is absent. Positions 99 then 98 give a step of 16.
      for (int f = oldest; f != newest; f = wrap(f + 1)) {
        const int next = wrap(f + 1);
        if (!present(f, entity) || !present(next, entity)) continue;
        for (int a = 0; a < 3; ++a)
          set_replay_entry_axis(f, entity, a,
                                static_cast<std::int16_t>((replay_entry_axis(f, entity, a) - replay_entry_axis(next, entity, a)) * 16));
      }
    }
  }
}

bool replay_last_frame_valid() {
  return g_match_frame.replay_record == 1 && !replay_frame_empty(replay_write_position() - 1);
}

std::uint16_t replay_special_motion_key() { return window_key(true); }
std::uint16_t replay_bank5_motion_key() { return window_key(false); }
std::uint16_t loaded_extra_bank_key() { return bank_key(kExtraMotionBankSlot); }

// The cast to a signed type restores negative components: 0x4000 gives 0.5 and 0xc000 gives -0.5.
void unpack_replay_rotation(const std::uint8_t* stored, float out[4]) {
  for (int k = 0; k < 4; ++k) out[k] = static_cast<float>(static_cast<std::int16_t>(plat::load_u16_le(stored + 2 * k))) / kRotationScale;
}
