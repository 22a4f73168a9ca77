// Private helpers of the action-state code: frame-table entries, the ball's
// free frames, the player's motion, squad ability fields and the common
// distance and angle shorthands. Not for use outside src/match/actions.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "match/core/match_shorthands.h"
#include "match/actions/shared/shared_fields.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"
#include "match/motion/motion_table.h"

namespace action_local {

// ScaledFrameTable entry n (frames at 60 Hz turned into logic frames).
inline std::int32_t st(int n) { return scaled_frames(n); }
inline std::int32_t fr(std::int32_t n) { return frames_for_sim_rate(n); }
// The dash command bit of the pad commands (run at pace while held).
using match_shorthands::kDashCommand;
// Frames per second of the match.
using match_shorthands::fps;
// The ball's direction and speed.
inline std::uint16_t ball_dir() { return g_ball.m.direction; }
inline std::int32_t ball_speed() { return g_ball.m.speed; }
// The player's motion (null when he has none).
inline MotionPlayer* mp_of(MatchPlayer* p) { return motion_player_of(*p); }
// Frames since the ball was last played.
inline float ball_free_frames() { return g_loose_ball.frames_since_touch; }
// Frames per second x 256 / 60.
inline float sim_rate_factor() { return static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f; }
// A speed limit written N - 12c, c the player's pace penalty.
inline std::int32_t pace_limit(const MatchPlayer* p, std::int32_t n) { return n - 12 * p->speed_cap; }

inline std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}
inline float motion_frame_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->frame : 0.0f;
}
inline bool motion_active(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && mp->active != 0;
}
inline bool motion_done(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return !mp || motion_finished(mp);
}
// Whether the player's motion stands at frame n, or at its key frame, in
// this logic frame.
inline bool at_motion_frame(const MatchPlayer* p, int n) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && motion_at_frame(mp, n);
}
inline bool at_motion_key_frame(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && motion_at_key_frame(mp);
}
inline void start_motion(MatchPlayer* p, std::uint16_t id, int frame) {
  if (MotionPlayer* mp = motion_player_of(*p)) set_motion(mp, id, static_cast<std::uint8_t>(frame));
}
// The shared work fields under the names of the shared action code.
using shared_fields::body_direction;
using shared_fields::challenge_mode;
using shared_fields::locomotion_mode;
using shared_fields::press_margin;
// A value's low 16 bits, as angles and motion ids are kept.
inline std::uint16_t u16(std::int64_t v) { return static_cast<std::uint16_t>(v & 0xffff); }
inline void enter_state(MatchPlayer* p, std::uint8_t state, std::uint16_t sub) {
  p->action_state = state;
  p->sub_state = sub;
}
// The key frame of a motion, in motion frames.
inline std::int32_t key_frame_of(std::uint16_t m) {
  return 2 * static_cast<std::int32_t>(record_key_frame_half(motion_record(m)));
}
// The motion class byte of the player's motion record.
inline std::uint8_t motion_class_of(const MatchPlayer* p) { return motion_class_byte(motion_of(p)); }

// The 32-bit squad word at byte b of the player's record: bytes 84..120 are
// the ten ability words of the match, bytes 124.. their base copy.
inline std::uint32_t squad_word(const MatchPlayer* p, int byte) {
  const SquadPlayer& s = squad_player_of(*p);
  if (byte < 124) return s.ability[((byte - 84) / 4) % 10];
  return s.base_ability[((byte - 124) / 4) % 10];
}
// The player's stronger foot (the low bit of his first ability word): 0 the
// right, 1 the left, as a motion's mirror flag.
inline int preferred_foot(const MatchPlayer* p) { return static_cast<int>(squad_word(p, 84) & 1u); }
// A(w, b): the 7-bit field at bit b of squad word w.
inline std::uint32_t ability(const MatchPlayer* p, int byte, int bit) { return (squad_word(p, byte) >> bit) & 0x7f; }

// A stored skill byte as a level 0..5: a value above the highest level
// reads as the highest.
inline int skill_byte_level(std::uint8_t stored) {
  constexpr int kHighestLevel = 5;
  return stored > kHighestLevel ? kHighestLevel : stored;
}
// The MatchLevel (0..5) of the match: the computer skill chosen on the
// settings screens (2 for an ordinary match).
inline int match_level() { return skill_byte_level(g_computer_players.skill_setting); }
// The skill level of the computer's decisions for the player on the ball
// (0..5), set each frame by the ball player's input step: 3 for a player of
// a computer controller row, or in the demo run, else the match's computer
// skill setting. It stays as the last ball player left it.
inline int ai_skill_level() { return skill_byte_level(g_computer_players.skill_level); }

inline bool ball_in_play() { return get_game_state(1) == kSituationOpenPlay; }

inline std::uint8_t newest_toucher() { return g_ball_play.touch_ids[0]; }
inline bool someone_in_possession() { return g_ball_play.ball_owner != 0; }
inline bool other_side_touched_last(const MatchPlayer* p) {
  const std::uint8_t t = newest_toucher();
  return t != kNoPlayer && side_of_id(t) != p->side;
}
inline bool own_side_touched_last(const MatchPlayer* p) {
  const std::uint8_t t = newest_toucher();
  return t != kNoPlayer && side_of_id(t) == p->side;
}
inline bool keeper_possession() { return g_ball_play.keeper_ball_flag != 0; }

// Squared horizontal distance with truncated integer differences.
inline std::uint32_t dist_sq_int(float x1, float z1, float x2, float z2) {
  const std::int64_t dx = static_cast<std::int32_t>(x1 - x2);
  const std::int64_t dz = static_cast<std::int32_t>(z1 - z2);
  const std::int64_t d = dx * dx + dz * dz;
  return d > 0xffffffffLL ? 0xffffffffu : static_cast<std::uint32_t>(d);
}
// True when m is one of the listed ids.
using match_shorthands::is;
// True when v is one of the listed values (words wider than an id).
inline bool one_of(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
  for (std::uint32_t s : set)
    if (v == s) return true;
  return false;
}
// +1 for side 0 (attacking toward +x), -1 for side 1.
inline float side_sign_of(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1.0f : -1.0f; }
inline std::uint32_t gap(std::uint32_t a, std::uint32_t b) { return angle_gap(a & 0xffffu, b & 0xffffu); }

// The ball's predicted point at frame i (clamped into the path).
inline float pred_x(int i) { return g_ball.prediction.x[prediction_frame(i)]; }
inline float pred_y(int i) { return g_ball.prediction.y[prediction_frame(i)]; }
inline float pred_z(int i) { return g_ball.prediction.z[prediction_frame(i)]; }

}  // namespace action_local
