// Small pieces the score display's elements share: which player a side's
// panel features, and the replay control panel's button-to-command mapping
// with its legend (which legend buttons show, and how the held ones blink).
#pragma once

#include <cstdint>

struct HudLayoutDesc;
struct LayoutInstance;
struct SpriteGroup;

// The team panels' descriptor table: one row per screen side (0 left, 1
// right), two entries a row, entry 0 the side's team panel and entry 1 its
// kick gauge. select_panel_descriptor picks the row the accessors read; an
// entry i outside 0..1 (or a row outside 0..1) reads as empty.
//   object        the element description the entry builds (null: none)
//   part          {part key, sprite row}: the panel's name part with its
//                 sprite, the gauge's part with its sprite slot
//   value         the row's tactics-level parts, level i at value(i)
//   value2        the part of each sprite of the panel's holder, sprite i
//   set           the HUD layout's animation set
//   kind          1 when the entry fills a sprite holder through providers
//   part_byte     the panel's anchor part (the badge), the gauge's part
//   flag          1 when the entry stays on in the drills
//   second        the panel's stamina part (0 for the gauge)
struct PanelPartRef {
  std::int32_t part = 0;
  std::int32_t sprite_row = 0;
};
void select_panel_descriptor(int row);
int selected_panel_descriptor();
const HudLayoutDesc* panel_entry_object(int i);
int panel_entry_part(int i, int* sprite_row);
int panel_entry_value(int i);
int panel_entry_value2(int i);
int panel_entry_set(int i);
int panel_entry_kind(int i);
int panel_entry_part_byte(int i);
int panel_entry_flag(int i);
int panel_entry_second(int i);
// Runs entry i's providers over the sprite group; the number of providers
// run (0 for an entry without them).
int panel_entry_provider(int i, SpriteGroup* group);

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
