// What the simulation hands outward, and the few things it asks back.
//
// The match frame reaches the presentation (cameras, display requests,
// replays and highlights, stadium effects, the net model, the in-match
// interface's request words) and the sound (match and referee cues, the
// per-frame sound step) only through this table. The match calls
// `match_output().member(...)`; the shell installs the game's functions at
// start-up. With nothing installed every output does nothing and every
// question gets its neutral answer (listed beside it), so the match runs and
// is tested without presentation and sound, and a test can install a sink
// that keeps each output as a value.
//
// Lifetime: the whole run (installed once at start-up; tests install and
// clear their own).
#pragma once

#include <cstdint>

struct NetTopology;

// The display requests of the match frame (`display_request` kind).
enum MatchDisplayRequest : int {
  kDisplayReplayPlayback = 1,
  kDisplayFreeze = 2,
  kDisplayPeriodStart = 3,
  kDisplayStoppageBoard = 4,
  kDisplayPlayFrameA = 5,
  kDisplayPlayFrameB = 6,
};

// The match sound cues (`match_sound_cue`), by what the sound layer plays
// for each.
enum MatchSoundCue : int {
  kMatchCueConfirm = 0,
  kMatchCueKick = 2,
  kMatchCueSetPieceKick = 3,
  kMatchCueNet = 4,
  kMatchCueControl = 6,
  kMatchCueEffectLoop = 7,
  kMatchCueEffectLoopStop = 8,
  kMatchCueWeather = 9,
  kMatchCueGoalStream = 11,
  kMatchCueCrowdReset = 12,
  kMatchCueArmRestart = 13,
  kMatchCueArmPeriodEnd = 14,
  kMatchCueCountdown = 15,
  kMatchCueHighlightStart = 16,
  kMatchCueHighlightPoll = 17,
  kMatchCueHighlightStop = 18,
  kMatchCueSequenceStop = 19,
};

// The referee cues (`referee_cue`).
enum RefereeCue : int {
  kRefereeCueKickOff = 0,
  kRefereeCueGoal = 1,
  kRefereeCueRestart = 2,
  kRefereeCueFoul = 3,
  kRefereeCueOffside = 4,
  kRefereeCueSetUp = 5,
  kRefereeCuePeriodEnd = 6,
};

// The score display's requests (`score_display`).
enum ScoreDisplayRequest : int {
  kScoreDisplayOpenGoal = 0,
  kScoreDisplayOpenPeriodEnd = 1,
  kScoreDisplayFade = 2,
  kScoreDisplayClose = 3,
  // Flashes a team's score (the side argument; -1 none).
  kScoreDisplayFlash = 4,
};

// The event banner's notices (`hud_event_banner`).
enum EventBannerNotice : int {
  kBannerAdvantage = 0,
  kBannerDirectFreeKick = 3,
  kBannerIndirectFreeKick = 4,
  kBannerInjury = 6,
  kBannerWithdraw = 7,
};

// A shot of the scene camera from one of its fixed spots (the camera kind
// that runs it, 15, is asked for first through `camera_kind`): the player
// framed, the spot, the follow value (0 a still camera), limit bits cleared
// once the spot has started, the zoom (the camera's response), the view
// distance, the depth-band mode and the low byte of the camera flags.
struct FixedSpotShot {
  std::uint8_t subject = 0;
  std::uint8_t spot = 0;
  std::uint8_t depth_band_mode = 0;
  std::uint8_t flags = 0;
  std::uint16_t cleared_limits = 0;
  float follow = 0.0f;
  float zoom = 0.0f;
  float view_distance = 0.0f;
};

struct MatchOutputs {
  // Sound: a match cue (0..19), a referee cue (0..6), and the sound layer's
  // per-frame step after the logic steps.
  void (*match_sound_cue)(int cue) = nullptr;
  void (*referee_cue)(int cue) = nullptr;
  void (*sound_frame)() = nullptr;

  // Cameras: a new camera kind, and the camera of the current kind after
  // the match frame's logic.
  void (*camera_kind)(int kind) = nullptr;
  // The scene camera's running cues (its step, scene state and path)
  // dropped, as a restart is handed over.
  void (*clear_camera_cues)() = nullptr;
  // The current camera kind's step set by a scene (a celebration routine
  // starts the celebration camera at its path shot).
  void (*camera_step)(int step) = nullptr;
  void (*scene_camera)() = nullptr;
  // A fixed-spot shot of the scene camera.
  void (*fixed_spot_shot)(const FixedSpotShot& shot) = nullptr;
  // The scene camera's target point (pitch units, y up) set by a scene.
  void (*scene_camera_target)(float x, float y, float z) = nullptr;
  // The camera script of a scene motion (by the motion, the script's mode,
  // the entry of its table and its value) started: true, or false when the
  // camera has no script for that motion (the neutral answer).
  bool (*camera_script)(int motion, int mode, int entry, int value) = nullptr;

  // Display requests, replays and highlights.
  void (*display_request)(int kind, int value) = nullptr;
  void (*replay_frame)() = nullptr;
  void (*replay_situation)() = nullptr;
  // After a goal: the instant replay of the goal starts (situation 11),
  // which hands on to the kick-off itself. Neutral: false (no replay).
  bool (*goal_replay)() = nullptr;
  // After a booked foul or a penalty given: the foul's replay starts
  // (situation 11), which hands on to the free kick or the penalty itself.
  // Neutral: false (no replay).
  bool (*foul_replay)() = nullptr;
  // After an offside (and its flag scene): the offside's replay starts
  // (situation 11), which comes back to the offside stoppage itself.
  // Neutral: false (no replay).
  bool (*offside_replay)() = nullptr;
  // A foul held under advantage whose moment the highlights kept (the
  // offender's foul request): its replay starts (situation 11), which
  // resumes the held restart itself. Neutral: false (the restart resumes at
  // once).
  bool (*held_foul_replay)(int offender) = nullptr;
  // A corner or goal kick after a near miss: the near miss's replay of that
  // kind starts (situation 11), which hands back to the restart after its
  // fade. Neutral: false (the restart goes on).
  bool (*near_miss_replay)(int kind) = nullptr;
  // The replay recorder's ring emptied (at a period's start, and when a
  // restart is set up or handed over).
  void (*clear_replay_buffer)() = nullptr;
  void (*goal_effects)() = nullptr;
  // The step of the highlights programme of situation 14 (level 2); the
  // programme moves the steps and hands the match on itself and answers 1.
  // Neutral: 0 (no programme: the situation hands on at once).
  int (*highlight_step)(int step) = nullptr;
  // 0 throw-in, 1 goal kick, 2 corner.
  void (*commentary)(int code) = nullptr;
  // A foul (kind 1) or injury (kind 2) moment of player filed to be kept
  // among the highlights once its delay runs out: 1, or 0 when no record
  // is free. Neutral: 0.
  int (*highlight_request)(int kind, int player) = nullptr;
  // At a period end: the highlight requests reviewed.
  void (*close_highlight_scenes)() = nullptr;
  void (*replay_trigger_budget)(std::uint32_t frames) = nullptr;
  void (*clear_replay_triggers)() = nullptr;
  // The ball crossed a goal line.
  void (*replay_crossing_mark)() = nullptr;
  // A keeper's save of a fast ball raised the save replay trigger: the
  // highlights watch the shot that follows, weighed by weight.
  void (*save_replay_trigger)(int weight) = nullptr;
  // A keeper's catch raised the catch replay trigger (raised 1, with its
  // weight) or cleared it (raised 0): the highlights keep a caught hard shot.
  void (*catch_replay_trigger)(int raised, int weight) = nullptr;
  // A corner or goal kick is being set up: a shot the highlights still
  // watch is kept at once.
  void (*keep_watched_shot)() = nullptr;
  void (*clear_replay_flag)() = nullptr;

  // The stadium: the rain flag that wets the pitch (neutral: false), the ball
  // pace in percent (neutral: 100), and the splash and dust effects.
  bool (*wet_pitch)() = nullptr;
  float (*ball_pace)() = nullptr;
  void (*splash)(const float* point, const float* movement, float size) = nullptr;
  void (*dust)(const float* point, const float* movement) = nullptr;

  // The goal-net model: its topology (neutral: none, the cloth stays
  // still), the roof profile at a column (neutral: 0, flat), the net kind
  // (neutral: 0), the moved vertices, the per-frame model update, the net
  // byte of the replay frame showing (neutral: none) and the replay speed
  // (8 = normal, the neutral answer).
  const NetTopology* (*net_topology)() = nullptr;
  float (*net_profile)(float column_position) = nullptr;
  int (*net_kind)() = nullptr;
  void (*net_vertices)(const float (*positions)[3], int count) = nullptr;
  void (*net_update)(int drawn) = nullptr;
  bool (*replay_net_byte)(std::uint8_t& value) = nullptr;
  int (*replay_speed)() = nullptr;
  // A figure's pose while a replay frame is shown (the match state's
  // replay-playback byte set): from its recorded records around the shown
  // frame. Neutral: from its motion player, as in play.
  void (*replay_pose)(std::uint8_t id) = nullptr;

  // The in-match interface's request words.
  void (*hud_show)(int shown) = nullptr;
  void (*hud_show_refresh)() = nullptr;
  void (*hud_prompt)(int shown) = nullptr;
  void (*hud_fade_end)() = nullptr;
  // Every element of the match overlay on or off.
  void (*hud_elements)(int on) = nullptr;
  // The kick-power gauge (0..128) of a kicker of the given team.
  void (*hud_kick_gauge)(int team, int gauge) = nullptr;
  // The event banner's notice by number (7 withdraws it).
  void (*hud_event_banner)(int value) = nullptr;
  // The event banner shown with the notice last given.
  void (*hud_event_banner_post)() = nullptr;
  // The free-kick distance display: on or off, and the distance to the
  // attacked goal in whole metres (which also switches it on).
  void (*hud_kick_distance)(int on) = nullptr;
  void (*hud_kick_distance_value)(int metres) = nullptr;
  // The aim help of a person's set-piece taker: shown (1) or not, and the
  // taker's side.
  void (*hud_aim_help)(int help, int side) = nullptr;
  // The shoot-out board: shown or hidden, a kick's mark (1 scored), every
  // mark cleared.
  void (*hud_tally)(int shown) = nullptr;
  void (*hud_tally_mark)(int result) = nullptr;
  void (*hud_tally_clear)() = nullptr;
  // The substitution notice of up to two substitutions: each one's side,
  // the squad slot taken off and the squad slot brought on.
  // A count of 0 takes the notice off; the substitution scene shows the
  // notice it posted once its board is up.
  void (*hud_substitution_notice)(int count, const std::int32_t* sides, const std::int32_t* out_slots,
                                  const std::int32_t* in_slots) = nullptr;
  void (*hud_substitution_notice_show)() = nullptr;
  // The kicking-order panel before a shoot-out: asked for, still being
  // ordered (neutral: false, the shoot-out starts at once), closed.
  void (*shootout_order_open)() = nullptr;
  bool (*shootout_order_waiting)() = nullptr;
  void (*shootout_order_close)() = nullptr;
  // The score display after a goal or at a period end (ScoreDisplayRequest;
  // side is read by the flash only).
  void (*score_display)(int request, int side) = nullptr;
  // The caption of a figure (its slot), its fade, and the caption taken off.
  void (*hud_player_caption)(int slot) = nullptr;
  void (*hud_caption_fade)() = nullptr;
  void (*hud_caption_off)() = nullptr;
  // The figure the goal's cut-scene films now (neutral: 0, none).
  int (*cut_scene_focus)() = nullptr;
  // Whether the in-match interface has still to take a value display
  // request or a score-display update (the corner's pre-kick scene waits
  // for both). Neutral: false, nothing is waiting.
  bool (*hud_value_pending)() = nullptr;
  bool (*score_display_pending)() = nullptr;

  // The scene camera of the end-of-period scenes: whether it takes a new
  // shot (neutral: true), a shot of the focus and the second figure (0
  // none; shot 255 its general script), and the figures of its current
  // shot (bit n: figure n; neutral: none).
  bool (*scene_camera_ready)() = nullptr;
  void (*scene_camera_shot)(int focus, int second, int shot) = nullptr;
  std::uint32_t (*scene_camera_players)() = nullptr;
};

// Installs a table; members left null do nothing (or answer neutrally).
void install_match_outputs(const MatchOutputs& outputs);
// Back to nothing installed.
void clear_match_outputs();
// The installed table, every member callable.
const MatchOutputs& match_output();
