// The player table of the scripted movement: every figure paired with its
// control record, which holds the request of a scripted walk (gait, walk
// step and phase) and the working values of the scene behaviour; and the
// frame limits the running scene sets for the release rules of scripted
// motions.
#pragma once

#include <cstdint>

struct MatchPlayer;

inline constexpr int kPlayerControls = 23;
inline constexpr std::uint8_t kNoGait = 7;

// Control flag bits of a scripted walk.
inline constexpr std::uint32_t kControlTargetUnchanged = 1u << 3;
inline constexpr std::uint32_t kControlWaitForStart = 1u << 4;
inline constexpr std::uint32_t kControlMayArrive = (1u << 5) | (1u << 6);

// The request of a scripted walk: cleared as a whole when a state starts a
// new scripted movement (reset_and_request_motion), 80 bytes in the stored
// record.
struct PlayerRequest {
  std::uint32_t control_flags = 0;
  std::uint16_t gait_motion = 0;
  std::uint16_t held_motion = 0;  // reaching it at the start ends the walk in its arrival
  std::uint16_t last_gesture = 0;
  std::uint8_t gait = 0;
  std::uint8_t pending_gait = kNoGait;
  std::uint8_t gait_counter = 0;
  std::uint8_t request_step = 0;   // walk phase 0..5
  std::uint8_t step_frames = 0;    // frames in the phase, cleared at every change
  std::uint8_t stride_mirror = 0;
  std::uint8_t request_phase = 0;  // 1 starting, 2 in a transition, 4 at gait speed ...
  std::uint8_t work[63] = {};      // working bytes of the scripted behaviour
  bool operator==(const PlayerRequest&) const = default;
};

struct PlayerControl {
  std::int16_t scene_word = 0;
  std::uint8_t reaction_code = 255;
  std::uint8_t reaction_step = 0;
  PlayerRequest request;
  std::uint8_t scene_slot = 0;
  std::uint8_t arrangement_kind = 0;
  std::uint32_t scene_distance = 0;
  std::uint8_t slot_flags[8] = {};
  std::uint16_t scene_angle = 0;
  std::uint16_t scene_motion = 0;
  std::uint32_t target_frames = 0;
  std::uint8_t scene_lock = 0;
  std::uint8_t group_slot = 0;
  std::uint8_t partner_mark = 0;
  std::uint8_t scene_part = 0;
  std::uint16_t slot_direction = 0;  // where a released scripted motion sends the figure
  bool operator==(const PlayerControl&) const = default;
};

// The frame limits of the running scene: three named limits, three more
// for a few composite motions, and a small table a scene byte picks from.
struct SceneFrameLimits {
  float limit[3] = {};
  float extra[3] = {};
  float table[8] = {};
  std::uint8_t pick = 0;
  bool operator==(const SceneFrameLimits&) const = default;
};

// Lifetime: the whole run (the scripted states rewrite the records as they
// enter and leave); reset with the match state.
struct PlayerControlTable {
  PlayerControl controls[kPlayerControls];
  SceneFrameLimits limits;
  bool operator==(const PlayerControlTable&) const = default;
};
extern PlayerControlTable& g_player_controls;  // in g_match_state

// The scene-skip pad set: the pads that may skip the scene running now (bits 0-7; 0 reads as all).
// Lifetime: per match; each scene sets it before it asks for a skip.
struct SceneSkipPadMask {
  std::uint32_t pads = 0;
  bool operator==(const SceneSkipPadMask&) const = default;
};
extern SceneSkipPadMask& g_scene_skip_pads;  // in g_match_state

struct PlayerTableEntry {
  MatchPlayer* player = nullptr;
  PlayerControl* control = nullptr;
};
// Entry i pairs figure slot i with control record i (i 0..22).
PlayerTableEntry get_player(int i);
// The entry of a figure record.
PlayerTableEntry player_entry(MatchPlayer* player);
// The limit the scene picked from its table.
float scene_table_limit();

// --- What a scripted walk asks of the scene code ---

// --- The steps of a scripted walk (gait_requests.h tells how they work) ---

// Request phases (PlayerRequest::request_phase).
inline constexpr std::uint8_t kPhaseStarting = 1;
inline constexpr std::uint8_t kPhaseTransition = 2;
inline constexpr std::uint8_t kPhaseAdjusting = 3;
inline constexpr std::uint8_t kPhaseAtSpeed = 4;
inline constexpr std::uint8_t kPhaseStopped = 5;

// Asks for a gait: the same gait clears the pending one; while the request
// phase is 1 or 2 it waits as the pending gait; otherwise it is taken.
int request_motion(PlayerTableEntry entry, std::uint8_t gait);
// The target point bent around the goal frame (in and out may alias).
void steer_around_goal(const float in[2], PlayerTableEntry entry, float out[2]);
// 1 when the figure may start walking; 0 while a fall or get-up plays out.
int finish_held_motion(PlayerTableEntry entry);
int start_gait(PlayerTableEntry entry, float x, float z);
void run_gait(PlayerTableEntry entry, float x, float z);
// The walk's gesture hooks: whether a held gesture starts now (ending the
// walk step), and one frame of the gesture (true once it has ended).
int try_special_motion(PlayerTableEntry entry, float x, float z);
int run_special_motion(PlayerTableEntry entry, float x, float z);
// The scripted pre-step of the event behaviour (control flag bit 4).
int scene_start_condition(PlayerTableEntry entry, float x, float z);
// Travel speed of a composite scene motion: that of the base motion it
// stands for (0 for none).
std::int32_t composite_motion_speed(std::uint16_t motion);
// The figure's place for scenes.
void line_up_place(PlayerTableEntry entry, float& x, float& z);
