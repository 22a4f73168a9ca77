// Head-look: every figure turns its head (and, looking down, a little of its
// chest) toward what its mode names while its motion plays.
//
// Action states and scenes only set a mode (and for some modes a target);
// once per drawn frame, after the motion poses have been copied to the
// drawn parts, update_head_look blends each figure's look in or out by the
// step count (of 80 steps), smooths the head's yaw and pitch toward the
// target within the mode's limits and writes the chest and head bones of
// the drawn part. A snap (snap_head_look, or a model that takes no blends)
// applies the modes and angles at once.
//
// The look frame of the chest and head bones: the bone's second row points
// down (heights are negative upward), its third row forward and its first
// row to the figure's left. Yaw turns about the down axis toward the left,
// pitch is positive looking up; both are measured from the chest.
#pragma once

#include <cstdint>

#include "match/motion/motion_player.h"
#include "platform/d3dx8.h"

struct MatchPlayer;
struct HeadLookState;
struct HeadLookSettings;

inline constexpr int kHeadLookBlendSteps = 80;
inline constexpr std::uint8_t kHeadLookGoalTarget = 31;
inline constexpr int kHeadLookChestBone = 6;
inline constexpr int kHeadLookHeadBone = 16;

// The looks as drawn, one per figure slot, and the snap the next update
// applies. Reset: reset_head_look_drawn (and reset_head_look_bones).
struct HeadLookDrawn {
  HeadLookState figures[kMotionPlayerCount];
  std::uint8_t snap = 0;
};
extern HeadLookDrawn g_head_look_drawn;
void reset_head_look_drawn();

void set_head_look_mode(MatchPlayer* player, int mode);
int get_head_look_mode(const MatchPlayer* player);
void set_head_look_at_player(MatchPlayer* player, std::uint8_t id);
std::uint8_t get_head_look_target(const MatchPlayer* player);
void set_head_look_at_point(MatchPlayer* player, std::uint16_t angle_a, std::uint16_t angle_b);
std::uint16_t get_head_look_angle_a(const MatchPlayer* player);
std::uint16_t get_head_look_angle_b(const MatchPlayer* player);
void set_head_look_weight(MatchPlayer* player, std::uint8_t value);
std::uint8_t get_head_look_weight(const MatchPlayer* player);
void set_head_look_suppress(MatchPlayer* player, std::uint8_t value);
// The mode for every other player within 6144 units (all of them in a
// throw-in).
void set_head_look_for_neighbours(MatchPlayer* player, int mode);
void suppress_head_look_all(std::uint8_t value);
// The next head-look update applies its changes at once.
void snap_head_look();
void set_head_look_step(int n);
void switch_head_look(int on);
// At start-up: head-look switched off.
void reset_head_look();
// The start-up reset of the head-look bones (the switch off).
void reset_head_look_bones();
void update_head_look();

// --- The steps of the update, for the tests ---

// Mode changes and the blend count of one figure for one frame; false when
// nothing more is done this frame (not enabled, no steps). `snap` applies the
// requested mode at once.
bool head_look_blend_step(HeadLookState& look, const HeadLookSettings& settings, bool snap);
// The blend weight of the blend count: eased in while a next mode is set,
// eased out while blending out, 1 at 80.
float head_look_blend_weight(const HeadLookState& look);

// Yaw and pitch targets of a look direction in the chest's frame (down,
// forward and left components), clamped to the mode's limits.
struct HeadLookAim {
  float yaw = 0.0f, pitch = 0.0f;
  bool yaw_out = false, pitch_out = false;  // beyond 170 / 80 degrees
};
HeadLookAim head_look_aim(int mode, float down, float forward, float left);
// Smooths (or with snap sets) the look angles toward the aim; true when the
// yaw was updated.
bool head_look_smooth(HeadLookState& look, int mode, const HeadLookAim& aim, int step_count, bool snap);

// The chest lean and head turn on posed bone matrices (model space, rows
// scaled by the bone scales): chest and head are written, the head moved
// with a bent chest. `head_rest` is the head's rest rotation relative to the
// chest. `to_target` is the direction from the head to the target (model
// space), for the eye angle; `yaw_updated` as head_look_smooth returned.
void apply_head_look_bones(HeadLookState& look, plat::D3DXMATRIX& chest, plat::D3DXMATRIX& head,
                           const plat::D3DXQUATERNION& head_rest, bool chest_leans,
                           const plat::D3DXVECTOR3& to_target, bool yaw_updated, int step_count, bool snap);
