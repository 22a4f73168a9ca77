// The instant replay: MatchSituation 11. A caller stores a replay kind
// (request_instant_replay) and the situation's handler chooses the replay
// window in the ring, sets the camera up, plays the window through the
// kind's hooks at the kind's pace, lets the viewer drive it (kinds 0 after
// its shots, 7, 9 and 12), and at the end hands the match back.
//
// Kinds: 0 after a goal (plays as 5, the dead-ball view; then 8, the goal
// shot, at its last frame or 9 when skipped; 8 chains to 9), 5, 7 from the
// pause menu (back to the paused moment), 8, 9 the viewer's replay, 12 after
// a stored match, 1 after an offside (slowing toward the pass, held there
// half a second with the line marker turned red, then back to the
// offside's stoppage), 4 after a booked foul or a penalty given (its window
// trimmed to the foul, slowed near its moment, then the free kick or the
// penalty). Kinds without hooks play forward and end.
//
// A replay writes the recorded frames into the live figures and ball. When it
// starts it keeps the moment it interrupts (every record the replay writes);
// when it hands the match back it puts that moment back whole, so the match
// goes on exactly as it stood: a replay changes nothing but what its end
// hook decides (the kick-off after a goal, the paused situation).
#pragma once

#include <cstdint>

// Replay kinds.
enum ReplayKind : std::uint8_t {
  kReplayGoal = 0,
  kReplayOffside = 1,
  kReplayBallOut = 2,
  kReplayCorner = 3,
  kReplayFoul = 4,
  kReplayDeadBallView = 5,
  kReplayBallOutOther = 6,
  kReplayPaused = 7,
  kReplayGoalShot = 8,
  kReplayViewer = 9,
  kReplayHighlight = 10,
  kReplaySubstitution = 11,
  kReplayStoredMatch = 12,
};

// Lifetime: one replay (a chain of kinds keeps the first kind's saved
// values); reset_replay_situation for tests. The panel switch lives for the
// match.
struct ReplaySituation {
  std::uint8_t kind = 0;
  std::uint8_t subject = 0;
  std::uint8_t focus = 0;
  std::uint8_t auto_advance = 0;
  std::uint8_t skip_sub_step = 0;
  std::uint8_t in_replay = 0;
  std::uint8_t pad = 0;
  std::uint32_t end_reached = 0;
  std::uint8_t next_kind = 0;
  std::uint16_t saved_write_position = 0;
  std::uint8_t saved_framing = 0;
  std::int32_t saved_logic_interval = 1;
  std::uint8_t panel_on = 1;
  // The highlight clip a replay of kinds 10 and 11 shows.
  std::uint8_t clip_slot = 0;
  std::uint8_t fade_wait = 0;
  // The interrupted moment is kept (from the first kind of a chain).
  std::uint8_t moment_kept = 0;
  // Figures the replay camera may follow.
  std::uint8_t figure_visible[23] = {};
  // Players' x, z and facing and the ball's x and z at the set-up of a goal
  // replay.
  float saved_x[23] = {}, saved_z[23] = {};
  std::uint16_t saved_facing[23] = {};
  float saved_ball_x = 0, saved_ball_z = 0;
  // The camera's eye, target and projection distance when a viewer's
  // replay began (a paused moment's replay gives them back).
  float saved_eye[3] = {}, saved_target[3] = {};
  float saved_projection = 0;
  // The offside replay has passed the pass frame, and the frames it has
  // held there.
  std::uint8_t offside_pause = 0;
  std::uint8_t offside_pause_count = 0;
};
extern ReplaySituation g_replay_situation;
void reset_replay_situation();

// The replay camera (camera kind 12): the close-up's framing, the shot of
// the automatic replays and their running values. Lifetime: one replay.
struct ReplayCamera {
  std::uint8_t framing = 0;
  std::uint32_t claim_countdown = 0;
  std::uint8_t redraw = 0;
  std::uint8_t sub_mode = 0;
  float sign = 1.0f;
  float first_ball_z = 0;
  float last_ball_z = 0;
  std::uint8_t phase = 0;
  std::uint8_t heading_refresh = 0;
  std::uint16_t shot_heading = 0;
  float eye[3] = {}, target[3] = {}, projection = 1430.0f;
  float old_target_height = 0;
  // The subject the view camera followed last (framing 4; 255 none yet).
  std::uint8_t view_subject = 255;
  // Goal shot 14 (a fixed eye at the post that follows the ball into the
  // net): the aim point minus the eye at the set-up, its yaw and pitch, the
  // smoothed eye-to-target offset, the net's yaw and pitch offsets, and
  // whether the goal-net code has reported the ball in the net.
  float net_aim_delta[3] = {}, net_aim_offset[3] = {};
  std::uint16_t net_base_yaw = 0, net_base_pitch = 0;
  std::uint16_t net_yaw_offset = 0, net_pitch_offset = 0;
  std::uint32_t net_reached = 0;
  // The offside-line shot (framing 6): its frame count (0..10000), the
  // settled flag, the last correction's direction (255 after a reset), the
  // shot class 0..3 and last frame's box centre x.
  std::uint16_t line_frames = 0;
  std::uint8_t line_settled = 0;
  std::uint8_t line_direction = 255;
  std::uint8_t line_class = 0;
  std::int16_t line_last_x = 0;
  // The ball-out camera of the near-miss replays: its playback step, state
  // (0 start, 1 running, 2 jump taken, 3 final), jump (0 none, 1 armed,
  // 2 closing, 3 final), zoom-ease mode, the crossing's offset from the
  // window's first frame (300 none), target, smoothed target, zooms and
  // ease.
  std::uint8_t out_step = 8;
  std::uint8_t out_state = 0;
  std::uint8_t out_jump = 0;
  std::uint8_t out_ease_mode = 1;
  std::uint16_t out_offset = 300;
  float out_target[3] = {}, out_smoothed[3] = {};
  float out_zoom = 4.0f, out_current_zoom = 4.0f, out_smoothed_zoom = 4.0f, out_ease = 1.0f, out_counter = 240.0f;
};
extern ReplayCamera g_replay_camera;
void reset_replay_camera();
// Goal shot 14: set-up (setup 1) of the eye at the post on the side of a
// (x) and b (z), aimed across the goal mouth; then, each frame once the
// ball has reached the net, the aim follows the ball in the net.
void goal_shot_14(int setup, float a, float b);

// Stores the kind and enters situation 11 (step 0).
void request_instant_replay(int kind);
// The goal's replay (kind 0) when the ring holds a recording; true: it
// runs and hands on to the kick-off.
bool start_goal_replay();
// The foul's replay (kind 4) when the ring holds a recording; true: it runs
// and hands on to the free kick or the penalty.
bool start_foul_replay();
// The replay of a foul held under advantage whose moment the highlights
// kept (kind 10); its end resumes the held restart. False when no kept
// moment of the offender stands.
bool start_held_foul_replay(int offender);
// The replay of a near miss before its corner (kind 3) or goal kick (kind
// 2); false when nothing was recorded.
bool start_near_miss_replay(int kind);
// The replay of an offside; its end comes back to step 2 of the offside
// stoppage. False when nothing was recorded.
bool start_offside_replay();
// Frames of the foul's moment: a second and the frames the stoppage
// recorded after the call, its players' reactions (at least four thirds of
// a second). Above the ring's
// 300 the moment cannot be replayed.
int replay_length_b();
// Frames of an offside's moment: from the pass to the call and half a
// second more. Above the ring's 300 the moment cannot be replayed.
int replay_length_a();
// Camera kind 12, framing 6: the offside-line shot, lined up with the
// players of the pass frame.
void offside_line_camera();
// The MatchSituation 11 handler.
void replay_situation();
// Camera kind 12: the close-up of the replay subject by framing.
void replay_close_up_camera();

// The controlling pad (0..7) and the viewer's controls.
int replay_control_pad();
int viewer_replay_frame();
int viewer_replay_controls(int pad);
void replay_camera_control(int pad);
void next_replay_subject(int direction);
void replay_camera_mode_rescale();
bool replay_idle_timeout();
// The near-miss replays' ball-out camera: started at the frame where the
// ball crossed a goal line (300: none); each step follows the ball, slows
// the playback toward the crossing and answers 1 once the replay should end.
void start_ball_out_camera(int frame);
int ball_out_camera_step();
int ball_out_playback_step();
// The player the replay of a ball that went out follows: for kind 2 the
// last player in control, else the latest toucher of the other side.
int replay_subject_player();
// Scrub speed (eighths a frame) of a first-stick magnitude 0..8.
int replay_scrub_speed(int magnitude);
