// The event scenes of the match presentation sequence (the walk-out):
// the scene director (one handler per EventSceneTable slot), the camera
// shots the handlers start, the camera driver, the scenes' frame rate, the
// resources a scene waits for, and the scene figures.
//
// How a scene runs (each handler is a step machine over `step`):
//   0 gate      wait for the scene's resources: the shot table and the
//               scene's motion file in motion bank slot 5. A file that
//               cannot be had skips the scene: its pending bit is cleared
//               and nothing is shown. Then the players are reset and the
//               frame rate chosen.
//   1 set-up    the scene script places its figures, the referee is set up
//               or hidden, the first camera shot (or camera kind) starts.
//   2 fade in   until the screen fade reports done.
//   3 run       until the scene time is up or a skip press ends it (scene
//               time and skip: scene_may_end of the sequence); a scene with
//               more shots starts the next one instead of leaving.
//   4 fade out  then the camera driver stops and the rate is restored.
//   5 leave     the players are reset, the pending bit cleared, true.
// Every wait (resources, fades) gives up after kSceneWaitLimit frames and
// goes on as if it had finished, so no scene holds the sequence forever.
#pragma once

#include <cstdint>

#include "match/motion/motion_table.h"
#include "presentation/scenes/scene_shot_file.h"

inline constexpr int kEventSceneSlots = 17;
inline constexpr int kSceneMotionBankSlot = 5;
// Frames any gate or fade of a scene may wait before it goes on.
inline constexpr int kSceneWaitLimit = 600;

// The team rows' files (65698, 65699) stand every player of a row on one
// spot and walk him to his place with his motion: the speed reference of
// their motions and the rate the rows play at.
inline constexpr std::int32_t kTeamRowsSpeedReference = 4096;
inline constexpr float kTeamRowsRate = 0.34f;

// SceneCameraDriver values.
inline constexpr std::uint8_t kDriverNone = 0;
inline constexpr std::uint8_t kDriverShot = 1;
inline constexpr std::uint8_t kDriverCloseShot = 2;
inline constexpr std::uint8_t kDriverCameraKind = 3;

// Resource states of the shot table and the scene motion file.
inline constexpr std::uint8_t kResourceNone = 0;
inline constexpr std::uint8_t kResourceLoading = 1;
inline constexpr std::uint8_t kResourceReady = 2;
inline constexpr std::uint8_t kResourceMissing = 3;

// The script state of one scene figure (figure slots 0..22): the motion a
// script asked for next, whether the script drives the motion (hold 1) or
// the motion loops in its file's windows (0), the facing it turns toward,
// and the walk bookkeeping of the walking scripts.
inline constexpr int kSceneFigureSlots = 23;
struct SceneFigureState {
  MotionId requested = 0;
  std::uint8_t hold = 0;
  std::uint16_t target_facing = 0;
  std::uint8_t walk_state = 0, walk_kind = 0;
  std::int16_t walk_timer = 0;
};

// Lifetime: one presentation sequence; reset_event_scenes at its start
// (the sequence's own record, SequenceState, holds the list, the pending
// mask, the scene flags and the frame counter).
struct EventSceneRecord {
  std::uint16_t step = 0;
  std::uint16_t wait = 0;  // frames spent in the current gate or fade
  // The camera shot last started.
  std::int16_t shot_active = 0, shot_number = 0, shot_variant = 0;
  float shot_frames = 0.0f;
  std::uint8_t driver = kDriverNone;
  std::uint8_t camera_result = 0;
  // The walk-out's shot steps (slots 4 and 5): which shot runs and what
  // follows it (see run_walk_out_shots).
  std::uint8_t shot_step = 0;
  std::uint8_t chosen_player = 0;  // the featured player of scenes 21 and 22
  // Players present per side, recounted by every script set-up.
  std::uint8_t present[2] = {};
  // The team line's step-out counters, per side.
  std::int32_t line_steps[2] = {};
  SceneFigureState figures[kSceneFigureSlots];
  // The entry lines' words: per side the distance along the column so far
  // and the variants a side has used.
  std::int32_t entry_z[2] = {};
  std::uint32_t entry_used[2] = {};
  // The kick-off groups' placement words, carried from one kick-off groups
  // scene into the next when they follow each other: the players placed
  // (bit = player id) and the groups formed.
  std::uint32_t placed_mask = 0, group_flags = 0;
  // The scene motion file wanted for the current scene and its state.
  FileId motion_file = 0;
  std::uint8_t motion_state = kResourceNone;
  std::uint8_t scenes_skipped = 0;  // scenes left out for want of a file
  // The frame and logic intervals of the game, kept while the sequence
  // chooses its own.
  std::uint8_t rate_saved = 0;
  int saved_frame_interval = 1, saved_logic_interval = 1;
};
extern EventSceneRecord g_event_scenes;
void reset_event_scenes();

// The shot table, loaded once and kept (Lifetime: the game session, whose
// data folder it is read from; reset_scene_shot_table at the session's end).
struct SceneShotTableState {
  SceneShotTable table;
  std::uint8_t state = kResourceNone;
};
extern SceneShotTableState g_scene_shot_table;
void reset_scene_shot_table();
// Asks for the table once; the state tells how it went.
void request_scene_shot_table();
// Installs a table directly (tests).
void install_scene_shot_table(const SceneShotTable& table);

// The director: one frame of the current slot's handler; true on the frame
// the scene ends.
bool run_event_scene();
using EventSceneHandler = bool (*)();
extern const EventSceneHandler kEventSceneTable[kEventSceneSlots];

// The camera driver byte: 1 and 2 run the match camera, 3 the scene camera
// kinds, others nothing.
void drive_scene_camera();

// Scene frame rates (intervals of the frame layer; each also sets or clears
// the half-rate scene flag).
void enter_scene_rate();
void leave_scene_rate();
void set_scene_half_rate();
void set_scene_full_rate();

// The first shot of a slot's scene by the current item (-1 none).
int first_scene_shot(int slot);
// Camera shots: shot 0..96 for `seconds` (variant 255 = random row).
int start_scene_shot(int shot, float seconds, int variant);
void start_scene_close_shot(int focus, int spot);

// The scene motion file of a slot with the item's parameters (0 none).
// Draws from random stream 0 for the slots that choose among files.
FileId scene_motion_file(int slot, int p0, int* p2);

// Figures.
void reset_scene_players();
void scene_players_reset();
void hide_scene_referee();
// Every figure's motion blend ended; the models marked in view and the
// head looks snapped.
void reset_scene_motions();
// The cast of the item shown again after p0 changed (slots 4..6), then the
// present players counted per side and the absent ones hidden.
void recount_scene_cast(int slot, int a, int b);
void scene_script_setup(int slot, int a, int b);
void scene_script_update(int slot, int a, int b);
void update_scene_figures();
// The loop windows of the scene motions by the file in bank slot 5, run on
// a figure after its motion step; and the rate of a motion a script has
// just set (twice at half rate; slower for some motions of some files).
// The rate draws from random stream 0 with file 65709.
struct MatchPlayer;
struct MotionPlayer;
void loop_scene_motion(MatchPlayer* player);
void scale_scene_motion_rate(MotionPlayer* mp);
// True when every player of side `side` (0 or 1) is present.
int scene_side_count(int side);
// The team style word of a side (0 or 1): its team resolved in play mode
// 14.
std::uint16_t scene_side_style(int side);

// The referee's part in a scene by EventSceneTable slot: set-up (flags = the
// item's p1), per-frame update, and out of view again.
void scene_event_setup(int slot, int flags);
void scene_event_update(int slot, int flags);
void scene_referee_hide(int slot);
// A place and facing of the officials' walk: spot A on the halfway line
// (end-on staging), spot B on the diagonal from the corner; index 0 the
// referee, 1..3 the scene officials.
struct OfficialSpot {
  float x, z;
  std::uint16_t facing;
};
OfficialSpot official_spot_a(int index);
OfficialSpot official_spot_b(int index);
// r = random_below(1000) mod 100; the value whose weight range (weights in
// percent, accumulated in order) holds r, 0 when none. The list ends at
// `count`, at a weight of 100 or more or at a value 0.
MotionId pick_weighted(const std::uint8_t* weights, const MotionId* values, int count);

// Shared functions of the scene scripts.
// The figure of SceneCast entry i (0..21), null when the entry is empty.
MatchPlayer* scene_cast_player(int i);
// First and end cast entries a scene shows per side, by p0.
struct SceneCastRange {
  int first, end;
};
void scene_cast_ranges(int p0, SceneCastRange out[2]);
// The facing moves toward the figure's target facing by at most 32 a frame
// (not for motions 1447, 1449 and 1451); the move angle follows.
void turn_toward_heading(MatchPlayer* player);
// The angle from the figure to (x, z).
std::uint16_t angle_to_target(const MatchPlayer* player, float x, float z);
// The player's walk target from his side's formation; `state` counts the
// kick-off places handed out (see the function). Speed and velocity cleared.
void formation_spot(MatchPlayer* player, std::uint8_t* state, bool first_set);
// A walk target inside the centre circle (radius 2408) moved onto it: its
// direction from the centre turned half way toward a direction of the
// player's own (his id and facing); a target at the centre goes out along
// that direction.
void move_out_of_centre_circle(MatchPlayer* player);
// Pushes the figure away from other active figures within 192 units.
void separate_scene_players(MatchPlayer* player);
// The root motion of a figure's locomotion: its speed from the motion's
// speed reference and the frame's travel step; standing stops it.
void drive_scene_motion(MatchPlayer* player);
// The kick-off scenes (slot 15 groups, slot 16 takers).
void setup_kickoff_groups();
void update_kickoff_groups(int a);
void setup_kickoff_takers(int a, int b);
// The walk to the spots (slots 2 and 11).
void setup_walk_to_spots(int a);
void update_walk_to_spots(int a);
// The walk-out's entry lines (slots 4, 5 and 6), the cast of the item shown
// again, and the switch between the walk and its variations.
void setup_entry_lines(int a, int b);
void update_entry_lines(int a, int b);
void setup_entry_lines_b(int a, int b);
void update_entry_lines_b(int a, int b);
void setup_entry_lines_c(int a, int b);
void update_entry_lines_c(int a, int b);
void refresh_cast_players(int a);
void step_walkout_motion(MatchPlayer* player);
// The stadium scene's pairs (slot 1; p0 3 both sides, 1 one side).
void setup_scene_pairs(int a);
void update_scene_pairs(int a);
