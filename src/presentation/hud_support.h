// Small pieces the score display's elements share: which player a side's
// panel features, and the replay control panel's button-to-command mapping
// with its legend (which legend buttons show, and how the held ones blink).
#pragma once

#include <cstdint>

struct LayoutInstance;

// The replay control panel's state. Lifetime: from the panel's creation to
// its end (zeroed by reset_replay_control).
constexpr int kReplayLegendInstances = 16;
constexpr std::uint8_t kReplayInteractive = 1u << 0;
constexpr std::uint8_t kReplayPlaying = 1u << 2;
struct ReplayControlState {
  std::uint16_t held = 0;     // buttons held now
  std::uint16_t changed = 0;  // buttons whose state changed this frame
  std::uint8_t status = 0;    // kReplayInteractive, kReplayPlaying
  std::uint8_t legend_count = 0;
  std::uint32_t frames = 0;   // frames since the last command was set
  std::uint32_t command = 0;  // the replay command word
  LayoutInstance* instances[kReplayLegendInstances] = {};
};
extern ReplayControlState g_replay_control;
void reset_replay_control();

// The figure (1..22) the panel of `side` features: the player a controller
// of that side drives (the ball holder or the active player first when
// several are driven), else the side's active player.
int featured_player(int side);

// Turns the changed buttons into command bits; returns the changed bit of
// button 0x20.
int replay_buttons_to_commands();
void replay_legend_visibility();
void replay_legend_blink();

// The side a pad plays for: its controller row's side, else 0 or 1 when it
// is the side's own pad byte, else -1.
int side_of_pad_slot(int pad);
