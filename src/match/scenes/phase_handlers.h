// The handlers of the match situations owned by the situation code, and
// their per-frame event byte. No handler is installed so far.
#pragma once

#include <cstdint>

#include "match/scenes/period_end.h"
#include "match/scenes/player_table.h"

constexpr int kMatchPhaseHandlerSlots = 19;
using MatchPhaseHandler = void (*)();

// Slot order: situations 18, 6, 19, 16, 20, 10, 21, 7, 17, 22, 23, 15, 25,
// 26, 27, 29, 30, 31, 32. Lifetime: never reset.
struct MatchPhaseHandlers {
  MatchPhaseHandler slot[kMatchPhaseHandlerSlots] = {};
};
extern MatchPhaseHandlers g_match_phase_handlers;

// Cleared by every logic step. Lifetime: per frame.
extern std::uint8_t g_situation_event_byte;


// Set by the goal handling in periods 2 and 3 under the golden-goal rule.
// Lifetime: per match.
struct GoldenGoalFlag {
  std::uint8_t flag = 0;
  bool operator==(const GoldenGoalFlag&) const = default;
};
extern GoldenGoalFlag& g_golden_goal;  // in g_match_state
void reset_golden_goal_flag();

struct MatchPlayer;
// In situations 7 and 8: the player's reaction motion reached its trigger
// frame.
bool reaction_motion_at_frame(const MatchPlayer* player);

// Scripted entrance and exit of the players of the substitutions just applied.
void apply_substitution_entrances();
// Builds the summary of the pending substitution requests (kept by the
// substitution stoppage, substitution_situation.h) and keeps the situation to
// resume by; 1 when a scene is worth showing.
int build_substitution_summary();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_situation_event_byte();

// --- The record of the called foul's stoppage (foul_situation.h) ---

// SceneKind: 0 none (plain free kick), 1 first yellow, 2 sending-off,
// 3 penalty awarded, 4 victim injured, 5 first yellow with the victim
// injured, 6 card level 2, 7 victim down, 8 confrontation, 9 rare reaction.
enum SceneKind : std::uint8_t {
  kSceneNone = 0,
  kSceneFirstYellow = 1,
  kSceneSendingOff = 2,
  kScenePenalty = 3,
  kSceneVictimInjured = 4,
  kSceneYellowInjured = 5,
  kSceneCardLevel2 = 6,
  kSceneVictimDown = 7,
  kSceneConfrontation = 8,
  kSceneRareReaction = 9,
};

// Bits of StoppageScene::flags.
namespace stoppage_flag {
inline constexpr std::uint8_t kSkippable = 1u << 0;
inline constexpr std::uint8_t kCameraCutIn = 1u << 1;
inline constexpr std::uint8_t kOffenderHoldsBall = 1u << 2;
inline constexpr std::uint8_t kCaptionPosted = 1u << 3;
inline constexpr std::uint8_t kConfrontation = 1u << 4;
inline constexpr std::uint8_t kRareReaction = 1u << 5;
inline constexpr std::uint8_t kWalkAway = 1u << 6;
inline constexpr std::uint8_t kRefereeDone = 1u << 7;
}  // namespace stoppage_flag
// Bits of StoppageScene::flags2.
namespace stoppage_flag2 {
inline constexpr std::uint16_t kCardRaised = 1u << 0;
inline constexpr std::uint16_t kRefereeSceneMotion = 1u << 1;
inline constexpr std::uint16_t kBallPart = 1u << 2;
inline constexpr std::uint16_t kDownA = 1u << 3, kDownB = 1u << 4, kDownC = 1u << 5, kDownD = 1u << 6;
inline constexpr std::uint16_t kRedConfrontation = 1u << 7;
inline constexpr std::uint16_t kSecondYellowConfrontation = 1u << 8;
inline constexpr std::uint16_t kExtraKind1 = 1u << 9;
inline constexpr std::uint16_t kExtrasKind2 = 1u << 10;
inline constexpr std::uint16_t kLevel2A = 1u << 11, kLevel2B = 1u << 12, kLevel2C = 1u << 13, kLevel2D = 1u << 14;
inline constexpr std::uint16_t kYellowInjuredShort = 1u << 15;
}  // namespace stoppage_flag2

// The current foul stoppage. Lifetime: per match (cleared at step 0 of
// every foul); reset with the match state.
struct StoppageScene {
  std::uint16_t step_frames = 0;
  std::uint16_t caption_frames = 0;
  std::uint16_t load_step = 0;
  std::uint8_t flags = 0;
  std::uint16_t flags2 = 0;
  std::uint8_t scene_kind = kSceneNone;
  std::uint8_t red_card = 0;
  std::uint16_t loaded = 0;
  std::uint16_t victim_quadrant = 0;
  std::uint16_t card_level = 0;
  std::uint8_t offender_side = 0;
  std::uint8_t injury_level = 0;
  // 1 once the pending injury's level has been drawn: 0 is a level of its
  // own (nobody taken off), so it cannot tell an undrawn level.
  std::uint8_t injury_level_drawn = 0;
  // How the player down lies: 0 not hurt, 1 to 5 by his injury, 6 and 7
  // after a fall motion (not hurt, hurt).
  std::uint8_t injury_grade = 0;
  // Frames the scene frame counter has run in steps 3..5, and the frames a
  // load or fade of this stoppage has waited.
  std::uint16_t scene_frames = 0;
  std::uint16_t wait_frames = 0;
  // The motion-set key loaded for the scene (160 none).
  std::uint8_t bank_key = 160;
  // Model parts each figure holds (bit n: part n), read by the drawing.
  std::uint32_t model_parts[kPlayerControls] = {};
  bool operator==(const StoppageScene&) const = default;
};

// --- The records of the goal celebration (celebration_records.h) ---
//
// The celebration is described twice, from the scene's side and
// from the sub-state handlers' side, and the two descriptions give the same
// records two sets of names. Decided once, here: the scene's names hold
// everywhere, since it is the scene that defines the records; the
// handlers' names are not used as aliases anywhere:
//   EventSceneState + SceneFlags  (not CelebrationState)
//     scene_kind        (not kind)          focus_player  (not lead_player)
//     scene_target_x/z  (not spot_x/z)      scene_bank    (not scene_resource)
//     celebration_prop_set (not prop_kind)  scene_time_limit (not time_limit)
//     scene_frames      (not frame_count)   taken_slots   (not slot_taken)
//   SceneGroup  (not CelebrationGroup)
//     group_size (not queue_bound)   pair_phase (not handshake)
//     slot_point_x/y/z (not pose_samples)   joined / joined_count
//     (not queue / queue_len)
//   PlayerControl (player_table.h): reaction_code (not act_code),
//     control_flags (not flags), held_motion (not arrival_motion),
//     request_phase (not move_status), scene_distance (not dist_to_focus),
//     scene_angle (not bearing_to_focus), group_slot (not queue_place).
inline constexpr int kSceneGroupSlots = 8;
inline constexpr std::uint32_t kNoSceneBank = 160;
// Kinds below this are celebrations; 110 and above mean "none".
inline constexpr std::uint8_t kNoCelebration = 110;
inline constexpr std::uint8_t kOwnGoalCelebration = 22;

// Lifetime: per scene (cleared by the goal's set-up); reset with the match
// state.
struct EventSceneState {
  std::uint8_t focus_player = 0;
  std::uint8_t scene_kind = 0;
  std::uint8_t follow_up_kind = 0;
  std::uint8_t scene_mode = 0;
  std::uint8_t scene_cue = 0;
  float scene_target_x = 0.0f, scene_target_z = 0.0f;
  // Motion bank file number of the scene, kNoSceneBank for none; once the
  // bank is in, the celebration reuses the word as its scene timer.
  std::uint32_t scene_bank = 0;
  float anchor_x = 0.0f, anchor_z = 0.0f;
  std::uint16_t anchor_facing = 0;
  std::uint16_t origin_facing = 0;
  float origin_x = 0.0f, origin_z = 0.0f;
  // The point the celebrating group meets at.
  float meeting_x = 0.0f, meeting_z = 0.0f;
  bool operator==(const EventSceneState&) const = default;
};

// Bits of SceneFlags::flags.
namespace scene_flag_bit {
inline constexpr int kCaptionShown = 0;
inline constexpr int kBallStillInPlay = 2;
}  // namespace scene_flag_bit

// Lifetime: per scene; reset_scene_flags at the goal's set-up.
struct SceneFlags {
  std::uint32_t flags = 0;
  std::uint32_t scene_frames = 0;
  std::uint32_t scene_time_limit = 0;
  std::uint32_t celebration_prop_set = 5;
  std::uint16_t caption_countdown = 0;
  std::uint8_t taken_slots = 0;
  // Frames of the simulation the scorer's run-off motion lasts.
  std::uint32_t act_length = 0;
  bool operator==(const SceneFlags&) const = default;
};

// Lifetime: per scene (cleared by the goal's set-up, filled per kind).
struct SceneGroup {
  std::uint32_t group_size = 0;
  float slot_point_x[kSceneGroupSlots] = {};
  float slot_point_y[kSceneGroupSlots] = {};
  float slot_point_z[kSceneGroupSlots] = {};
  float slot_offset_x[kSceneGroupSlots] = {};
  float slot_offset_z[kSceneGroupSlots] = {};
  std::uint16_t slot_facing[kSceneGroupSlots] = {};
  std::uint32_t pair_phase = 0;
  std::uint16_t slot_phase[4] = {};
  float slot_param_a[kSceneGroupSlots] = {};
  float slot_param_b[kSceneGroupSlots] = {};
  std::uint8_t chaser_count = 0;
  std::uint8_t joined[kSceneGroupSlots] = {};
  std::uint8_t valid_slots = 0;
  std::uint8_t current_slot = 0;
  std::uint8_t joined_count = 0;
  std::uint16_t slot_bearing[kSceneGroupSlots] = {};
  std::int32_t slot_range[kSceneGroupSlots] = {};
  std::uint8_t working_byte = 0;
  std::uint8_t pair_mirror = 0;
  bool operator==(const SceneGroup&) const = default;
};

// What the goal scene keeps between goals: the kind played last, so the
// same kind is never drawn twice in a row. Lifetime: per match.
struct CelebrationMemory {
  std::uint8_t last_celebration = kNoCelebration;
  // Frames the goal scene's current load or fade has waited.
  std::uint16_t wait_frames = 0;
  // The scene was ended by a skip press (the result screens read it).
  std::uint8_t skipped = 0;
  bool operator==(const CelebrationMemory&) const = default;
};

// --- The records of the offside flag scenes and the restart cut-scene
// (flag_scenes.h, restart_scene.h) ---

// Situations 23 and 27. Lifetime: per match (in g_match_state); reset by
// reset_flag_scene. The scene variant itself is the match flow's
// goal_scene_flag.
struct FlagScene {
  // The frames the players' scene of situation 23 has run.
  std::uint16_t scene_frames = 0;
  // Situation 27's frame counter and the sub-step of its load and end steps.
  std::uint32_t step_frames = 0;
  std::uint8_t sub_step = 0;
  // Frames waited on one fade or load (every wait gives up after two
  // seconds).
  std::uint16_t wait_frames = 0;
  bool operator==(const FlagScene&) const = default;
};

// Situation 26. Lifetime: per match (in g_match_state); reset by
// reset_restart_scene.
struct RestartScene {
  std::uint8_t kind = 0;
  std::uint8_t load_step = 0;
  std::uint32_t frames = 0;
  // Frames waited on one fade or load (every wait gives up after two
  // seconds).
  std::uint16_t wait_frames = 0;
  bool operator==(const RestartScene&) const = default;
};
