/*
 * Builds and drives the on-screen replay panel. Opening creates hidden layout instances and a
 * progress bar sprite, replay_panel_mode shows or hides them, replay_panel_input handles one frame
 * of a controller's held buttons, and closing frees what was created. The objects live in
 * g_replay_panel, while status bits in g_replay_control decide what the input step does. An open
 * panel has to be closed before it is opened again, because opening overwrites the stored
 * pointers.
 */
#include "presentation/replay/replay_panel.h"

#include "match/motion/match_pad_records.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_support.h"
#include "presentation/replay_playback.h"
#include "ui2d/layouts.h"
#include "ui2d/message_windows.h"
#include "ui2d/sprites.h"

ReplayPanel g_replay_panel;

namespace {
constexpr int kLayer = 3;
// Each number is both a place in the panel's instances and a layout set, as opening gives instance
// i set i. The interactive count of 18 stops just short of the message box.
constexpr int kProgressFrame = 14, kPassiveCaption = 17, kMessageBox = 18;
constexpr int kInteractiveInstances = 18;
constexpr float kProgressGroupDepth = -200.0f, kProgressSpriteDepth = -150.0f;
constexpr std::uint8_t kProgressColour[4] = {200, 180, 30, 200};
// The held button that stops the panel's input, and the held pad input bit
// that pauses.
constexpr std::uint32_t kButtonHold = 8, kPadPauseBit = 1u << 20;

bool has(std::uint8_t bits) { return (g_replay_control.status & bits) != 0; }

void each_instance(void (*f)(LayoutInstance*, int), int v) {
  for (LayoutInstance* in : g_replay_panel.instances) f(in, v);
}

void set_playing(bool on) {
  if (on) g_replay_control.status |= kReplayPlaying;
  else g_replay_control.status &= static_cast<std::uint8_t>(~kReplayPlaying);
}

void clear_modes() { g_replay_control.status &= static_cast<std::uint8_t>(~(kReplayInteractive | kReplayPanelOpen)); }
}  // namespace

void reset_replay_panel() {
  // Closing first frees the layouts and sprites; the assignment after it would lose their
  // pointers.
  replay_panel_close();
  g_replay_panel = ReplayPanel{};
  reset_replay_control();
}

void replay_panel_open() {
  ReplayPanel& p = g_replay_panel;
  ReplayControlState& r = g_replay_control;
  clear_modes();
  set_playing(true);
  p.built = 0;
  // Without the layout file the replay still counts as playing, but the panel stays unbuilt and
  // its open bit clear, so replay_panel_input returns at once.
  LayoutFile* file = find_layout_file(kReplayPanelLayoutFile);
  if (!file) return;
  p.built = 1;
  r.status |= kReplayPanelOpen;
  r.legend_count = kReplayPanelLegendCount;
  for (int i = 0; i < kReplayPanelInstances; ++i) {
    LayoutInstance* in = create_layout_instance(file);
    p.instances[i] = in;
    if (i < kReplayLegendInstances) r.instances[i] = in;
    set_layout_set(in, i);
    set_layout_layer(in, kLayer);
    set_layout_visible(in, 0);
  }
  float a[4] = {}, b[4] = {};
  // The bar runs from the first rectangle's position to the second's: 100 and 400 across give an
  // extent of 300.
  if (layout_part_rect(p.instances[kProgressFrame], a, 0) && layout_part_rect(p.instances[kProgressFrame], b, 1)) {
    p.progress_origin[0] = a[0];
    p.progress_origin[1] = a[1];
    p.progress_extent[0] = b[0] - a[0];
    p.progress_extent[1] = b[1] - a[1];
  }
  p.progress_group = create_sprite_group();
  if (!p.progress_group) return;
  set_group_draw_mode(p.progress_group, 0);
  const float origin[4] = {p.progress_origin[0], p.progress_origin[1], kProgressGroupDepth, 0.0f};
  set_group_position(p.progress_group, origin);
  set_group_layer(p.progress_group, kLayer);
  set_group_visible(p.progress_group, 1);
  p.progress_sprite = add_sprite(p.progress_group);
  if (!p.progress_sprite) return;
  const float at[4] = {0.0f, 0.0f, kProgressSpriteDepth, 0.0f};
  set_sprite_position(p.progress_sprite, at);
  set_sprite_rect(p.progress_sprite, 0.0f, 0.0f, 0.0f, p.progress_extent[1]);
  set_sprite_colour(p.progress_sprite, kProgressColour);
  set_sprite_visible(p.progress_sprite, 0);
}

void replay_panel_mode(int interactive) {
  ReplayPanel& p = g_replay_panel;
  if (!p.built) {
    clear_modes();
    return;
  }
  if (interactive) {
    g_replay_control.status |= kReplayInteractive | kReplayPanelOpen;
    for (int i = 0; i < kInteractiveInstances; ++i) {
      set_layout_animation(p.instances[i], 0);
      set_layout_visible(p.instances[i], 1);
      set_layout_play_mode(p.instances[i], 1);
    }
    set_layout_visible(p.instances[kPassiveCaption], 0);
    if (p.progress_sprite) set_sprite_visible(p.progress_sprite, 1);
  } else {
    // The open bit stays set, so replay_panel_input keeps running, only without its interactive
    // part.
    g_replay_control.status &= static_cast<std::uint8_t>(~kReplayInteractive);
    hud_request_banner(0);
    each_instance(set_layout_visible, 0);
    if (p.progress_sprite) set_sprite_visible(p.progress_sprite, 0);
  }
  replay_legend_visibility();
}

void replay_panel_close() {
  ReplayPanel& p = g_replay_panel;
  clear_modes();
  // These are second pointers to the legend's instances, cleared before the panel frees the
  // instances themselves below.
  for (LayoutInstance*& in : g_replay_control.instances) in = nullptr;
  if (p.progress_group) free_sprite_group(p.progress_group);
  p.progress_group = nullptr;
  p.progress_sprite = nullptr;
  for (LayoutInstance*& in : p.instances) {
    if (in) free_layout_instance(in);
    in = nullptr;
  }
  p.built = 0;
}

// The message box shows with the interactive panel; its text is the
// message window's own.
void replay_panel_message(int on) {
  ReplayPanel& p = g_replay_panel;
  p.message_on = static_cast<std::uint8_t>(on ? 1 : 0);
  if (!on) {
    reset_message_windows();
    set_layout_visible(p.instances[kMessageBox], 0);
    return;
  }
  set_layout_visible(p.instances[kMessageBox], hud_request_bit(17, 2) ? 1 : 0);
}

void replay_panel_input(int controller) {
  ReplayControlState& r = g_replay_control;
  if (!has(kReplayPanelOpen)) return;
  r.frames += 1;
  const std::uint32_t pad = g_match_pads.records[controller & 7].held;
  // Only the low 16 bits are kept as buttons. The XOR with the last value marks presses and
  // releases alike, so 1 then 3 gives changed 2.
  const std::uint16_t held = static_cast<std::uint16_t>(pad);
  r.changed = static_cast<std::uint16_t>(held ^ r.held);
  r.held = held;
  replay_buttons_to_commands();
  if (held & kButtonHold) return;
  if (has(kReplayInteractive)) {
    // The pause bit lies above the low 16 bits, so it is tested in the full pad word.
    if ((pad & kPadPauseBit) || replay_current_frame() == replay_last_frame()) set_playing(false);
    // Both bits are dropped before one is set, so the command does not ask for playing and paused
    // at once.
    r.command = (r.command & ~(kPanelCommandPlaying | kPanelCommandPaused)) |
                (has(kReplayPlaying) ? kPanelCommandPlaying : kPanelCommandPaused);
    replay_progress_sprite();
    replay_legend_blink();
  }
  if (hud_request_bit(16, 1)) replay_panel_message(1);
}

float replay_progress_width() {
  // Adding the ring size handles a window that wraps: first 280 and current 10 give 30 frames, a
  // tenth of the extent. The scale is the whole ring, so a shorter replay does not fill the bar.
  const int shown = (replay_current_frame() - replay_first_frame() + kReplayRingFrames) % kReplayRingFrames;
  return static_cast<float>(shown) / static_cast<float>(kReplayRingFrames) * g_replay_panel.progress_extent[0];
}

void replay_progress_sprite() {
  const ReplayPanel& p = g_replay_panel;
  if (!p.progress_sprite) return;
  set_sprite_rect(p.progress_sprite, 0.0f, 0.0f, replay_progress_width(), p.progress_extent[1]);
}
