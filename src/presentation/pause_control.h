// Pause control.
//
// During a match every controller that plays listens for its pause key
// (button 14); a playing controller that is pulled out pauses the game too.
// Two "Pausesetup" objects run in logic list 0 from the match's interface
// set-up to its tear-down:
//   - the pad watch notices a playing controller that has gone missing
//     (two frames running, so that a multitap being pulled out counts once)
//     and pauses on behalf of the lowest missing one;
//   - the pause driver runs each paused frame: the pause sounds on the
//     first, then it opens the pause menu (it may have to wait for its
//     resources), applies a camera choice made in the menu, and once the
//     menu has closed it waits for the loads to settle, hands the line-up
//     changes to the match and lets play run again.
//
// The pause phase (0 running, 1 paused, 2 closing) is the in-match loop's
// pause state byte; while it is not 0 the match frame is frozen. Whether a
// pause may start follows the match: from the moment play runs until the
// period ends; the quit question and the replay entry clear it too.
//
// Controller rows: the match's eight controller rows name a pad (0..7, 8 an
// assisting row, 255 none) and a side; behind them would be the two sides'
// pad bytes, which the match does not keep yet (both read as none). A pad
// plays when a row names it. Pads map
// to port bits (port 1: bits 0..3, port 2: bits 4..7) by two fixed tables.
#pragma once

#include <cstdint>

#include "shell/console/pad_records.h"
#include "sound/sound_ids.h"

struct GameObject;

// Played when a pause begins and when the pause menu resumes play.
inline constexpr SoundId kSoundPauseToggle = 0x8C008004;

// Lifetime: per match; setup_pause_objects clears the flow flags and
// reset_pause_control (tests, session end) everything.
struct PauseControl {
  std::uint8_t pause_allowed = 0;
  std::int16_t pause_step = 0;
  std::uint32_t pause_frames = 0;
  std::uint8_t pause_fade_countdown = 0;
  std::uint8_t pause_open_count = 0;
  std::uint8_t pose_during_pause = 0;
  std::uint8_t camera_change_pending = 0;
  std::uint8_t camera_kind_choice = 0;
  std::uint8_t camera_value_choice = 0;
  std::uint8_t camera_byte_choice = 8;
  std::uint8_t hud_keep_hidden = 0;
  std::uint16_t active_pad_mask = 0;
  std::uint32_t connected_pad_snapshot = 0;
  std::uint8_t pad_missing = 0;
  std::int32_t pause_key_ids[kPadSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::uint8_t pause_objects_ready = 0;
  std::uint32_t match_ending = 0;
  // Whether the match flow allowed a pause on the previous frame: a change
  // sets or clears pause_allowed.
  std::uint8_t flow_allows = 0;
  GameObject* driver = nullptr;
  GameObject* watch = nullptr;
};
extern PauseControl g_pause_control;
void reset_pause_control();

// Port bit of a pad slot and pad slot of a port bit.
int pad_port_bit(int slot);
int port_bit_pad(int bit);

// Controller-row queries.
int pad_row(int pad);
int side_of_pad(int pad);
int first_pad_of_side(int side);
int assigned_row_count();
int playing_pad_count();
bool pad_plays(int pad);
std::uint16_t update_active_pad_mask();
// The usable pads as port bits, as the pad library last refreshed them.
std::uint32_t refresh_connected_pad_snapshot();

// The pause phase: 0 running, 1 paused, 2 closing.
std::uint8_t pause_phase();
void set_pause_phase(std::uint8_t phase);

void setup_pause_objects();
int install_pause_keys();
int pause_request(int slot, int event_button, int kind, int id);
void teardown_pause_objects();
// The pause-menu context 0..5 by the play mode.
int pause_context();
// One frame of each "Pausesetup" object (exposed for tests).
int pause_watch_update(void* work);
int pause_driver_update(void* work);
// Whether the match lets a pause start now: play runs and the period has
// not ended, no replay or highlights are shown, the end of the match has
// not begun.
bool match_flow_allows_pause();

// The match is over and the in-match loop goes on to its end; with quit
// the next mode is the front end's menus.
void finish_match_from_pause(bool quit);

// The replay overlay's drawing task: the offside replay's line marker,
// kept in the task list at priority 10 while the marker is active and taken
// out once it is not (the marker's own task-off value says which). The task
// list belongs to the shell, which hands over its insert and remove calls.
using OverlayTaskInsert = void (*)(void (*callback)(), int priority);
using OverlayTaskRemove = void (*)(void (*callback)());
inline constexpr int kReplayOverlayTaskPriority = 10;
// Lifetime: the run; reset_replay_overlay_task (tests) forgets the calls.
struct ReplayOverlayTask {
  OverlayTaskInsert insert = nullptr;
  OverlayTaskRemove remove = nullptr;
};
extern ReplayOverlayTask g_replay_overlay_task;
void reset_replay_overlay_task();
void set_overlay_task_list(OverlayTaskInsert insert, OverlayTaskRemove remove);
// Once per play frame: the task in the list while the marker is active.
void update_replay_overlay_task();
// The marker off and its task out of the list (the match's tear-down).
void stop_replay_overlay();
