// Working helpers shared by the celebration's step files (celebration.cpp
// and the group acts); not for use outside src/match/scenes/celebration*.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/match_shorthands.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/celebration.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_functions.h"

namespace celebration_local {

using match_shorthands::a16;

// Gaits.
constexpr std::uint8_t kGaitStand = 0, kGaitWalk = 1, kGaitJog = 2, kGaitTrot = 3, kGaitRun = 4, kGaitSprint = 5;
// A celebrating figure's targets stay inside these (a little inside the
// lines).
constexpr float kInnerX = 13209.0f, kInnerZ = 8473.0f;
// Control flag bits.
constexpr int kBitKeepFacing = 0, kBitSlowIn = 4, kBitRun = 5, kBitHurry = 6;
inline MatchPlayer& fig(std::uint8_t id) { return g_match_players.slots[player_slot(id)]; }
inline PlayerControl& ctl(MatchPlayer* p) { return *player_entry(p).control; }
inline MotionPlayer* mp_of(const MatchPlayer* p) { return motion_player_of(*p); }
inline std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp ? mp->motion_id : 0;
}
inline float frame_of(const MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp ? mp->frame : 0.0f;
}
// The loop window of the current motion in frames (0, 0 without one).
inline void window_of(const MatchPlayer* p, float& lo, float& hi) {
  const MotionRecord* r = motion_record(motion_of(p));
  lo = 2.0f * record_window_start_half(r);
  hi = 2.0f * record_window_end_half(r);
}
inline bool at_window_end(const MatchPlayer* p) {
  float lo, hi;
  window_of(p, lo, hi);
  return hi > lo && frame_of(p) >= hi;
}
inline void back_to_window_start(MatchPlayer* p) {
  float lo, hi;
  window_of(p, lo, hi);
  if (MotionPlayer* mp = mp_of(p)) mp->frame = lo;
}
inline std::uint8_t mirror_of(const MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp ? mp->mirror : 0;
}
// The group of the scene, its taken-slot mask, and the leader's signal (2
// once the leader's act motion has started; cleared with the group).
inline SceneGroup& group() { return g_scene_group; }
inline std::uint8_t& taken() { return g_scene_flags.taken_slots; }
inline std::uint8_t& leader_signal() { return g_scene_group.working_byte; }
// The figure's motion parameters for the frame.
inline void motion_params(MatchPlayer* p) {
  if (mp_of(p)) player_motion_update(p);
}
inline bool finished(const MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return !mp || motion_finished(mp);
}

// +1 for a coordinate at or above 0, else -1.
inline float sign_of(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Squared distance of the truncated differences.
inline std::int64_t dsq(const MatchPlayer* p, float x, float z) {
  const std::int64_t dx = static_cast<std::int32_t>(x - p->x), dz = static_cast<std::int32_t>(z - p->z);
  return dx * dx + dz * dz;
}
inline std::int64_t dsq(const MatchPlayer* a, const MatchPlayer* b) { return dsq(a, b->x, b->z); }
inline std::int64_t sq(std::int64_t v) { return v * v; }
inline std::uint16_t toward(const MatchPlayer* p, float x, float z) { return angle_to_point(p->x, p->z, x, z); }
inline std::uint16_t toward(const MatchPlayer* a, const MatchPlayer* b) { return toward(a, b->x, b->z); }
inline std::int64_t dsq_target(const MatchPlayer* p) { return dsq(p, p->target_x, p->target_z); }

// 1 when the point lies on the side the facing turns to first.
inline std::uint8_t side_of_point(const MatchPlayer* p, float x, float z) {
  return a16(toward(p, x, z) - p->facing) <= 0x8000 ? 1 : 0;
}

inline void move(PlayerTableEntry e) { scripted_walk_step(e, e.player->target_x, e.player->target_z); }
inline void gait(PlayerTableEntry e, std::uint8_t g) { reset_and_request_motion(e, g); }
inline void bit(PlayerTableEntry e, int b, int on) { set_control_flag_bit(e, b, on); }
inline bool control_bit(PlayerTableEntry e, int b) { return (e.control->request.control_flags >> b) & 1u; }

inline void home_spot(PlayerTableEntry e, float& x, float& z) { formation_home_point(e, x, z); }
inline void target_home(PlayerTableEntry e) {
  float x = 0.0f, z = 0.0f;
  home_spot(e, x, z);
  e.player->target_x = x;
  e.player->target_z = z;
}
inline std::uint8_t home_spot_side(PlayerTableEntry e) {
  float x = 0.0f, z = 0.0f;
  home_spot(e, x, z);
  return side_of_point(e.player, x, z);
}

inline void start_motion(MatchPlayer* p, std::uint16_t motion, int blend) {
  if (MotionPlayer* mp = mp_of(p)) start_motion_blend(mp, motion, 0, static_cast<std::uint8_t>(blend));
}
// The step of length d along the angle.
inline float along_x(std::uint16_t a, float d) { return static_cast<float>(dir_step_x(a, static_cast<std::int32_t>(d))); }
inline float along_z(std::uint16_t a, float d) { return static_cast<float>(dir_step_z(a, static_cast<std::int32_t>(d))); }
inline bool is_focus(const MatchPlayer* p) {
  const MatchPlayer* f = celebration_focus();
  return f && f->id == p->id;
}
inline bool same_team(const MatchPlayer* a, const MatchPlayer* b) { return (a->team & 1) == (b->team & 1); }
inline bool is_keeper(const MatchPlayer* p) { return p->role == 0; }

// The mirror rule: the motion starts when the current one is at the ratio
// (shifted by half a loop when the wanted mirror differs).
inline bool start_by_mirror_rule(MatchPlayer* p, std::uint16_t motion, int ratio, std::uint8_t mirror) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return false;
  const int r = mirror == mp->mirror ? ratio : (ratio + 5000) % 10000;
  if (!motion_at_ratio(mp, r)) return false;
  set_motion(mp, motion, 0);
  mp->mirror = mirror;
  return true;
}

// The ball sits at the point of the player's current motion on this frame,
// at rest.
void ball_to_motion_point(const MatchPlayer* p);

// A deciding goal (the golden goal) is being played for.
bool deciding_goal();
// The place of the walking partner beside the standing player of a pair
// act (its offset by the act, turned by his facing, mirrored with him).
void pair_act_place(const MatchPlayer* p, std::uint8_t mirror, std::uint8_t code, float& x, float& z);

// The leader's poses for his followers: the point of his current motion at
// frame 2i, for each place i of the group, into the group's slot points
// (celebration_group_acts.cpp).
void sample_lead_poses(PlayerTableEntry e);

// The scorer's act is over: he heads for home (celebration.cpp).
void end_celebration_act(PlayerTableEntry e);

// A team-mate in an act, or an opponent in a motion of his own, stands
// within 2048 ahead of the player (16 angle-gap units of his facing).
bool team_mate_ahead_in_line(PlayerTableEntry e);

// Step handlers of the group acts (celebration_group_acts.cpp): nullptr
// for a sub-state they do not serve.
using StepHandler = void (*)(PlayerTableEntry);
StepHandler group_act_step(std::uint16_t sub);
// Pre-steps of the group acts; true when the sub-state has one.
bool group_act_pre_step(PlayerTableEntry e);

// The scene-motion celebrations with a partner and the further scripted
// kinds (celebration_scene_motions.cpp), and the choreographed group
// (celebration_choreography.cpp): nullptr for a sub-state they do not serve.
StepHandler scene_motion_step(std::uint16_t sub);
StepHandler choreography_step(std::uint16_t sub);
// The scorer's special acts (celebration_special_acts.cpp): kinds 12, 51,
// 52, 69, 76 and 78.
StepHandler special_act_step(std::uint16_t sub);
// The idle acts of the players outside the celebration
// (celebration_idle_acts.cpp): the act motions of sub-states 115 to 125.
StepHandler idle_act_step(std::uint16_t sub);
// The greetings and the wind-down (celebration_wind_down.cpp), and the
// pre-step of a team-mate walking to the scorer in it.
StepHandler wind_down_step(std::uint16_t sub);
bool wind_down_pre_step(PlayerTableEntry e);
// The per-slot flags of a group member against the scorer.
void update_slot_flags(PlayerTableEntry e);

// The scene's end flag (bit 1 of the scene flags): set when the scorer
// gives his scene up; partners who see it go back to the chase.
inline constexpr int kSceneEndBit = 1;
// The scorer gives his scene up: the end flag, then his way back.
void give_up_scene(PlayerTableEntry e);
// A scene motion starts: the player is locked into it and left out of the
// collisions, his walk's gesture and flags are cleared, and the scene
// anchors are put at him.
void start_scene_motion(PlayerTableEntry e);
// The scorer's scene motion is over: he heads back toward his place and
// the wind-down begins.
void end_scene_motion_and_go_home(PlayerTableEntry e);


// Zone classes of the pitch-zone code: 0 open play, 1 along the touch
// line, 2 near it, 4 wide in the box, 255 elsewhere.
int zone_class(PlayerTableEntry e);
// The side class of the pitch-zone code: 0 open play, 2 near the touch
// line, 1 along it; 0x10 and 8 added for the two deepest x parts.
int zone_side_class(PlayerTableEntry e);

// The paired motions of the greetings and the duo acts
// (celebration_wind_down.cpp). The partner turns to the scorer's facing by
// the slot's angle (mirrored with him), takes his mirror and starts his
// motion (slot -1: no turn).
void start_partner_motion(PlayerTableEntry e, const MatchPlayer* focus, std::uint16_t motion, int slot);
// The scorer's paired motion is over: lock, mark and pair phase cleared,
// his move angle along his facing.
void end_scene_motion(PlayerTableEntry e);
// The partner's paired motion is over: he is out of the group's places.
void leave_scene_motion(PlayerTableEntry e);
// The follow-up plays; its gait (a walk when it has none).
std::uint8_t play_follow_up_gait(MatchPlayer* p);
// The duo acts (celebration_duo_acts.cpp): nullptr for a sub-state they do
// not serve; and the pre-step of the scorer's free run.
StepHandler duo_act_step(std::uint16_t sub);
// The scorer's act is over standing, after the signal motion or on the
// run: the jog back, or the run-off first while the way ahead is clear;
// false when he walks back instead.
bool finish_act_or_walk_back(PlayerTableEntry e);
bool duo_act_pre_step(PlayerTableEntry e);

}  // namespace celebration_local
