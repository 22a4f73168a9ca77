// The in-match figure record. Every figure on the pitch (22 players and the
// referee) has one MatchPlayer in a fixed array of 23 slots that all match
// code indexes directly: slot = id mod 23, slot 0 the referee, ids 1..11 side
// 0 (keeper 1), ids 12..22 side 1 (keeper 12). Id 255 means "no player"; a
// lookup of a possibly-empty id uses slot 1 so it never leaves the array, and
// callers test for 255 themselves where it matters.
//
// Members are in the record's order with its widths. Work members that only
// other subsystems give a meaning are kept as plain byte/word arrays.
#pragma once

#include <cstdint>

#include "match/core/fouls.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/shootout.h"

struct MotionPlayer;
struct SquadPlayer;

constexpr int kMatchPlayerSlots = 23;
constexpr int kPlayersPerSide = 11;
// The keepers' ids, which are also their slots: the first id of each side.
constexpr std::uint8_t kKeeperIdSide0 = 1;
constexpr std::uint8_t kKeeperIdSide1 = 12;
// The role byte of a goalkeeper.
constexpr std::uint8_t kKeeperRole = 0;
constexpr std::uint8_t kNoPlayer = 255;
// A slot field that names nothing.
constexpr std::uint8_t kNoSlot = 255;
constexpr std::uint8_t kRefereeActionState = 224;
constexpr std::uint8_t kNoActionState = 255;
constexpr float kOffPitchX = 32767.0f;
// Where a figure off the sheet is parked: far beyond the goal line, on the
// touch line.
constexpr float kOffPitchZ = kTouchLineZ;

struct MatchPlayer {
  // Identity and links
  std::uint8_t id;
  std::uint8_t aux_bytes[3];
  // Slot of the figure's MotionPlayer (motion_player_of), kNoSlot when the
  // figure has none.
  std::uint8_t motion_slot = kNoSlot;
  // Slot of the figure's per-player match record, kNoSlot until match set-up.
  std::uint8_t match_record_slot = kNoSlot;
  std::uint8_t misc_block[48];
  std::uint16_t player_key;
  std::uint8_t role;
  std::uint8_t squad_slot;
  std::uint8_t team;
  std::uint8_t side;
  // Action state
  std::uint8_t action_state;
  std::uint16_t sub_state;
  std::uint16_t return_state;
  // Locomotion
  std::int32_t speed;
  std::int32_t move_speed;
  std::uint8_t control_kind;
  std::uint8_t contact_mark;
  std::uint16_t facing;
  std::uint16_t move_angle;
  std::uint16_t attack_angle;
  std::uint16_t wanted_angle;
  std::uint16_t aim_angle_b, aim_angle_c;
  std::uint16_t chase_angle;
  std::uint16_t stored_direction;
  std::uint16_t locomotion_angle;
  std::uint16_t turn_step;
  std::uint16_t chase_word_a, chase_word_b;
  // Countdowns the player update counts down every frame (see the timer
  // table of the per-player update): busy_frames is the approach timer,
  // first_touch_timer the motion-hold timer, second_touch_timer the
  // command-hold timer and locomotion_timer the stride timer.
  std::uint8_t busy_frames, first_touch_timer, second_touch_timer, locomotion_timer;
  std::uint16_t run_base_angle;
  std::uint8_t ball_claim;
  std::uint8_t walk_step;
  std::uint8_t chase_timer;
  std::uint8_t controller_index;
  std::uint8_t receiver;
  std::uint8_t last_receiver;
  std::uint8_t state_bytes[7];  // [2] is the power gauge
  std::int16_t state_word;
  // Derived ability values
  std::int32_t carry_top_speed;
  std::int32_t top_speed;
  std::uint8_t fatigue;
  std::uint8_t run_up_frame;
  std::uint8_t fatigue_fine;
  std::uint8_t sharpness;
  std::uint8_t form_value;
  std::uint8_t touch_value;
  std::uint8_t wait_timer;
  std::uint8_t contact_timer, state_byte_b, walk_turn_timer;
  // How his body meets the ball and the other figures (read through
  // motion_fields::collision_class): 0 normal or the ball in his hands, 1 a keeper
  // positioning, 2 deflecting, 3 walking, recovering or reacting, 255 left
  // out of player-to-player collisions and ball contact (a scene's staged
  // actor). The motion and touch code keeps its own kinds of ball contact
  // in the same byte while a figure is in play.
  std::uint8_t collision_class;
  std::uint16_t control_value;
  std::int16_t state_word_b;
  std::uint32_t state_flags;
  std::uint8_t work_bytes_a[2];
  std::uint32_t work_word_a;
  std::uint8_t work_bytes_b[8];
  std::int16_t work_short_a;
  std::uint8_t work_bytes_c[14];
  // Targets and action parameters
  float target_x, target_z;
  float target2_x, target2_z;
  float work_float;
  std::int32_t work_int;
  std::uint8_t work_byte_d;
  std::uint8_t work_bytes_e[5];
  std::uint8_t work_byte_f, work_byte_g;
  std::int16_t work_short_b;
  std::uint8_t work_bytes_h[2];
  float frame_guard_x, frame_guard_z;
  std::int32_t action_param_a, action_param_b, action_param_c, action_flags, action_param_d, action_param_e,
      action_param_f;
  std::uint32_t command_bits;
  std::int32_t new_press_bits;
  std::uint32_t held_command_bits;
  // Arena offset of the command source (0 none).
  std::uint32_t command_link;
  std::uint8_t command_bytes[8];
  // Position
  float x, y, z;
  float vx, vy, vz;
  std::uint16_t kick_direction;
  std::uint16_t stick_angle;
  std::uint8_t kick_power;
  std::uint8_t stick_magnitude;
  std::uint8_t kick_latch_timer;
  std::uint8_t restart_walk_delay;
  std::uint8_t pad_byte;
  // Restarts: 0 walking, 1 in place, 2 placed; the idle-motion wait; the
  // restart substate cleared at each restart.
  std::uint8_t restart_ready;
  std::uint16_t restart_wait_counter;
  std::uint8_t restart_substate;
  // The run a touch interrupts: its stored speed and angle and the run byte.
  std::uint8_t run_byte;
  std::uint16_t run_angle;
  std::int32_t run_speed;
  // PlayerGeometry
  std::uint16_t ball_angle;
  std::uint32_t ball_dist_sq, ball_dist;
  std::uint16_t own_goal_angle;
  std::uint32_t own_goal_dist_sq;
  std::uint16_t goal_angle;
  std::uint32_t goal_dist_sq;
  std::uint16_t bearings[kMatchPlayerSlots];
  std::uint32_t dist_sq[kMatchPlayerSlots];
  std::uint8_t near_ids[2][11];
  std::uint8_t role_fitness;
  // Per-match ability value
  std::int16_t tackle_limit;
  // Team tactics
  std::int16_t job_target_x, job_target_z, job_word;
  std::uint8_t job_bytes[9];  // [0] watched player, [1] man-marking target, [6] job age, [7] job pause
  // Marking mode byte of the positioning jobs (0 none). A 3 on the opponent
  // a pressing player marks keeps the active role from passing to him.
  std::uint8_t marking_mode;
  std::uint8_t job;
  std::uint8_t job_phase;
  std::int32_t ai_task;
  std::uint32_t ai_subtask;
  std::int32_t ai_target;
  std::int32_t ai_saved_bits;
  std::int32_t ai_word;
  std::int32_t ai_timer;
  std::uint8_t analysis_bytes[9];
  // The formation data of the player's position, reloaded whenever his
  // side's formation changes: the line he drops to when told to defend
  // (0 defence, 1 midfield, 2 attack), the positions (codes 0..8) he may
  // take, his marking duty (1 none; 2 and 3 mark the duty target) and the
  // id of the opponent the duty names (0 none).
  std::uint8_t defence_mode, stay_forward, stay_back;
  std::uint8_t run_flags[9];
  // The position (code 0..8, one run_flags allows) he plays now, drawn
  // afresh at every change of possession.
  std::uint8_t position_code;
  std::uint8_t slot_duty, duty_target;
  std::uint8_t pressure_mode;
  // The computer's ball-attack mode of a side's active player (challenge
  // decisions): the phase (0 start, 1 ground, 2 air), the frames the mode is
  // held (counted down by his positioning job) and the air step. His
  // positioning job clears all three when it begins.
  std::uint8_t attack_mode_phase, attack_mode_hold, aerial_step;
  std::uint8_t scan_byte, attack_byte, job_target_byte, marked_index, zone_x, zone_z, zone_spare;
  std::uint32_t rethink_flags;
  std::int32_t job_word_c;
  // A person's pass request: the level (0 none, 1 to 3 the urgency) the
  // computer player on the ball answers, the presses of the request button
  // counted in the current window and the frames left of that window (0
  // while none runs). The pass-request bookkeeping writes all three.
  std::uint8_t pass_request;
  std::uint8_t pass_throttle[6];
  std::uint8_t pass_request_window;
  std::uint32_t pass_request_count;
  std::uint8_t meet_count, meet_choice;
  // How free the player is to receive a pass (1 blocked .. 99 free, 0 not a candidate) and the
  // kind of lane a pass to him takes from the scanned player's heading (1 within 0x3000, 4 within
  // 0x5000, 0 wider), both written by the pass-option scan of the scanned player's team-mates.
  std::uint8_t pass_readiness, space_kind;
  std::uint8_t pass_work[2];
  std::uint8_t zone_code;
  std::uint32_t loose_ball_word, job_holder_word;
  std::uint8_t analysis_tail[3];  // further relation bytes exchanged at the side change
  std::int32_t pass_lead_a, pass_lead_b;
  std::uint16_t pass_lead_angle;
  // Ball contact and control
  std::uint8_t speed_cap;         // c: speed limits are written N - 12c
  std::uint8_t tackle_bytes[2];   // rescaled tackle abilities (bases 20 and 50)
  std::uint8_t target_id;         // the opponent a tackle goes for
  std::int32_t pace_value;        // compared with a trap's kick power
  std::uint8_t pad_control;       // 0 while a pad drives him
  std::uint32_t pad_bits;
  // Keep-clear cycle (mark_target_position): its step, the recorded
  // team-mate (255 none), the turn kind of the placement, the frame flag of
  // a figure standing still, and the anchor the target point is pulled to.
  std::uint8_t mark_step;
  std::uint8_t marked_player;
  std::uint8_t mark_turn_kind;
  std::uint8_t stand_timer;
  float mark_anchor_x, mark_anchor_z;
  // Kick: the kick kind the kick and pass code read (the gauge kick keeps
  // its own), the kick flags and the kick-state byte (bit 0: another player
  // touched the ball last when the kick state began), the run-on flag that
  // sends the follow-through toward his own goal, the contact flag (set
  // while he has lost a body contact; it adds error to his kicks), the
  // interception frame of a player out of possession, the frames the kick
  // buttons were held during the run, the kick aim angle, the stored aim of
  // a pass, the speed he had when the kick state began and the distance the
  // kick was played over.
  std::uint8_t kick_kind;
  std::uint8_t gauge_kick_kind;
  std::uint8_t kick_flags;
  std::uint8_t kick_state_byte;
  std::uint8_t own_goal_run_flag;
  std::uint8_t contact_flag;
  std::uint8_t interception_frame;
  std::uint8_t press_counter;
  std::uint16_t kick_aim_angle;
  std::uint16_t stored_aim;
  std::uint16_t entry_speed;
  std::int32_t kick_distance;

  bool operator==(const MatchPlayer&) const = default;
};

// The record in front of slot 0: the referee's state between frames, in
// groups (injury, offside, replay, foul, shoot-out). Never reached through an
// id. Each group is reset by its owner: the offside and advantage fields by
// the restart set-up and the kick-off, the shoot-out block by the shoot-out
// set-up, the replay groups by the replay.
constexpr std::int32_t kNoRefereeTimer = 0x7fff;

// The values the replay recorder saves when a replay starts and restores
// when it ends.
struct ReplayResumeValues {
  std::uint16_t ball_states[3] = {};
  std::uint32_t frame_counters[2] = {};
  std::uint8_t situation = 0;
  std::uint8_t situation_step = 0;
  std::uint8_t camera[4] = {};
  std::uint8_t holder_action[4] = {};
  bool operator==(const ReplayResumeValues&) const = default;
};

struct ReplayControl {
  std::uint16_t ring_positions[5] = {};
  std::uint16_t start_frame = 0;
  std::uint16_t end_frame = 0;
  std::uint8_t sub_frame = 0;
  std::uint16_t current_frame = 0;
  bool operator==(const ReplayControl&) const = default;
};

struct MatchStateRecord {
  // Injury
  std::uint8_t injury_pending = 0;
  std::uint8_t injured_player = 0;
  std::uint8_t injured_team = 0;
  std::uint8_t injured_slot = 0;
  std::uint8_t previous_injury[4] = {};
  std::uint8_t injury_grade = 0;
  // The blocked player coming back on (255 none).
  std::uint8_t returning_player = 255;
  // Replay
  std::uint8_t replay_playback = 0;
  ReplayResumeValues replay_resume;
  ReplayControl replay_control;
  // [0] the restart that follows the replay, [1] the out-of-play code of the
  // last stoppage, [2] the replay flag the sound cues read, [3] the near
  // miss's replay kind (0 none) a corner or goal kick set up, [4] its
  // companion byte.
  std::uint8_t replay_bytes[8] = {};
  // Offside stoppage: 1 while the offside's replay runs (its end comes back
  // to step 2 of situation 12), and OutOfPlayLatch, set when the ball went
  // out of play during the stoppage's pause.
  std::uint8_t offside_replay_return = 0;
  std::uint8_t out_of_play_latch = 0;
  // While set, no scene of the match's own starts (the corner's pre-kick
  // scene, the offside's short flag scene), and the offside's pause does not
  // turn into the flag scene. No routine of the match sets them yet; the
  // places that ask read them.
  std::uint8_t scene_block = 0;
  std::uint8_t pause_block = 0;
  // The restart detail of the last restart (17: ball carried over the line).
  std::uint8_t foul_restart_detail = 0;
  // Shoot-out
  std::uint8_t shootout_state = 0;
  std::uint8_t shootout_finished = 0;
  std::uint8_t shootout_result = 255;
  // The records of the offside watch, the foul watch and the shoot-out
  // (g_offside_watch, g_foul_watch and g_shootout refer to them).
  OffsideWatch offside;
  FoulWatch foul;
  ShootoutState shootout;
  bool operator==(const MatchStateRecord&) const = default;
};

// The figure array. Lifetime: for the whole process; identity members are
// rewritten at every kick-off, links at start-up.
struct MatchPlayerArray {
  MatchStateRecord state;
  MatchPlayer slots[kMatchPlayerSlots];
  bool operator==(const MatchPlayerArray&) const = default;
};
extern MatchPlayerArray& g_match_players;

// Clears every figure (the motion and match-record slots are kept).
void reset_match_players();

// Slot of an id 0..22, with 255 (no player) read as slot 1 where the code
// relies on reading some record for "none". Any other id above 22 is a logic
// fault: it stops a debug build, is reported to the fault hook (the tests
// install one) and reads as none.
// Inline, as the scans look players up by id many times a frame; ids above
// 22 take the out-of-line part.
int player_slot_of_other_id(std::uint8_t id);
inline int player_slot(std::uint8_t id) { return id < kMatchPlayerSlots ? id : player_slot_of_other_id(id); }
inline MatchPlayer& player_by_id(std::uint8_t id) { return g_match_players.slots[player_slot(id)]; }
// The record of an id 0..22; nullptr for 255 (none) and for a faulty id.
MatchPlayer* player_if_any(std::uint8_t id);
using PlayerIdFaultHook = void (*)(std::uint8_t id);
void set_player_id_fault_hook(PlayerIdFaultHook hook);
inline MatchPlayer& player_slot_record(int slot) { return g_match_players.slots[slot]; }

// An id of one of the 22 players (neither 0 nor 255).
inline bool is_player_id(std::uint8_t id) { return id != 0 && id != kNoPlayer; }
// Side of a player id: 1 for ids 12..22, else 0.
inline int side_of_id(std::uint8_t id) { return id >= kKeeperIdSide1 ? 1 : 0; }
// The keeper's id of a side, the first id of that side.
inline std::uint8_t first_id_of_side(int side) { return side == 0 ? kKeeperIdSide0 : kKeeperIdSide1; }
// The last id of a side.
inline std::uint8_t last_id_of_side(int side) {
  return static_cast<std::uint8_t>(first_id_of_side(side) + kPlayersPerSide - 1);
}
// One of the two keepers' ids.
inline bool is_keeper_id(std::uint8_t id) { return id == kKeeperIdSide0 || id == kKeeperIdSide1; }

// The figure's MotionPlayer, nullptr when it has none. The one checked way
// from a figure to its motion player.
MotionPlayer* motion_player_of(const MatchPlayer& player);
// Restarts the figure's current motion at its current frame through a blend
// of n frames (reblend_motion); a figure with no motion player is left as it is.
void reblend(MatchPlayer* player, int n);

// The player's SquadPlayer row: his team's squad at his squad slot.
const SquadPlayer& squad_player_of(const MatchPlayer& player);
// His acceleration: the ability at bits 21-27 of his ability word 1, rated
// above 50 (0..100). Every run's speed change steps by a tenth of it.
std::int32_t acceleration_rating(const MatchPlayer& player);

// The values of the body-contact class byte (MatchPlayer::collision_class).
constexpr std::uint8_t kCollisionClassNormal = 0;
constexpr std::uint8_t kCollisionClassReacting = 3;
constexpr std::uint8_t kCollisionClassLeftOut = 255;
