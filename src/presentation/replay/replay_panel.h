// The replay control panel: while a viewer drives an instant replay it shows
// the control legend, a progress bar of the replay and a message window,
// and turns the controlling pad's buttons into replay command bits.
//
// It is not an element slot of the score display: request words 15 (input,
// the pad slot), 16 (message) and 17 (bit 1 open, bit 2 interactive, bit 3
// close) drive it through the interface's take. Built from the panel's
// layout file: 19 instances, instance i showing animation set i (0..13 the
// legend, 14 the progress bar's frame with parts 0 and 1 at its corners,
// 17 the passive caption, 18 the message box). Without the file loaded the
// panel is not built and the requests only clear its bits.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

struct LayoutInstance;
struct SpriteGroup;
struct Sprite;

inline constexpr FileId kReplayPanelLayoutFile = 0x10204;
inline constexpr int kReplayPanelInstances = 19;

// The panel's status (g_replay_control.status): bit 0 interactive and
// bit 2 playing (hud_support.h), bit 1 open.
inline constexpr std::uint8_t kReplayPanelOpen = 1u << 1;
// Command word bits 2-3: playing or paused.
inline constexpr std::uint32_t kPanelCommandPlaying = 4, kPanelCommandPaused = 8;
// Legend instances (0..13) the blinking runs over.
inline constexpr std::uint8_t kReplayPanelLegendCount = 14;

// What the panel built. Its buttons, command word and status are the
// replay control state of the interface's support (g_replay_control).
// Lifetime: from the open request to the close request (everything it
// created is freed on close); reset_replay_panel for tests.
struct ReplayPanel {
  // The layout file was found at the open.
  std::uint8_t built = 0;
  LayoutInstance* instances[kReplayPanelInstances] = {};
  float progress_origin[2] = {}, progress_extent[2] = {};
  SpriteGroup* progress_group = nullptr;
  Sprite* progress_sprite = nullptr;
  // Message window shown.
  std::uint8_t message_on = 0;
};
extern ReplayPanel g_replay_panel;
void reset_replay_panel();

void replay_panel_open();
void replay_panel_mode(int interactive);
void replay_panel_close();
void replay_panel_message(int on);
// Once a frame while posted: the pad's buttons into commands, the playing
// state, the progress bar and the legend's blinking.
void replay_panel_input(int controller);

// The progress sprite's width: the share of the ring from the window's
// first frame to the frame shown.
void replay_progress_sprite();
float replay_progress_width();
