/*
 * Gathers helpers for the HUD: choosing the player to feature for a side, turning replay buttons
 * into commands and legend states, finding the side of a pad, and reading the team panel tables.
 * The replay functions share g_replay_control: button changes set command bits and restart a frame
 * count, from which the legend blink takes its phase. The panel accessors share a selected row, so
 * select_panel_descriptor decides what all of them return.
 */
#include "presentation/hud_support.h"

#include "frontend/side_select.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "modes/match_modes.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_panels.h"
#include "ui2d/layouts.h"

ReplayControlState g_replay_control;
void reset_replay_control() { g_replay_control = ReplayControlState{}; }

namespace {

constexpr std::uint8_t kNoFigure = 255;
constexpr int kLastFigure = 22;
constexpr int kClaimHidesLegend = 4;
constexpr int kLegendInstances[] = {4, 5, 9, 11, 12, 13};

// The team panels' descriptors (see hud_support.h); the byte tables are
// indexed by entry + 2 x row.
constexpr int kPanelDescRows = 2;
constexpr int kPanelLevels = 5;
constexpr int kPanelSprites = 5;
// One row per team panel. Entry 1 has no layout object in either row, though it does have a part.
struct PanelDescriptorRow {
  const HudLayoutDesc* objects[2];
  PanelPartRef parts[2];
  std::int32_t values[kPanelLevels];
  std::int32_t values2[kPanelSprites];
};
const PanelDescriptorRow kPanelDescriptors[kPanelDescRows] = {
    {{&kTeamPanelDescs[0], nullptr}, {{9, 3}, {7, kKickGaugeSprite}}, {11, 12, 13, 14, 15}, {10, 8, 8, 9, 6}},
    {{&kTeamPanelDescs[1], nullptr}, {{19, 3}, {17, kKickGaugeSprite + 1}}, {21, 22, 23, 24, 25}, {20, 18, 18, 19, 16}},
};
constexpr std::uint8_t kPanelSets[4] = {2, 2, 3, 3};
constexpr std::uint8_t kPanelKinds[4] = {1, 0, 1, 0};
constexpr std::uint8_t kPanelPartBytes[4] = {10, 7, 20, 17};
constexpr std::uint8_t kPanelFlags[4] = {1, 1, 0, 0};
constexpr std::uint8_t kPanelSeconds[4] = {6, 0, 16, 0};

// Lifetime: the whole run; the row the accessors read.
int g_panel_descriptor_row = 0;

bool entry_ok(int i) { return i == 0 || i == 1; }
// Each table holds two entries per row: entry 1 of row 1 is index 1 + 2 = 3. A bad entry gives 0.
int byte_at(const std::uint8_t* table, int i) { return entry_ok(i) ? table[i + 2 * g_panel_descriptor_row] : 0; }
const PanelDescriptorRow& descriptor() { return kPanelDescriptors[g_panel_descriptor_row]; }

// Tested before side_of_figure, so that ids outside 0 to 22 are not used to look up a record.
bool is_figure(int id) { return id >= 0 && id <= kLastFigure; }

int side_of_figure(int id) { return player_slot_record(id).side; }

}  // namespace

// Collects the players of this side that controllers drive. With none, the side's active player is
// taken; with one, that player; with several, the ball's owner if he is among them, then the
// active player, then the first found.
int featured_player(int side) {
  int candidates[kControllerRows];
  int n = 0;
  for (const ControllerSlot& row : g_controller_slots.rows) {
    const int id = row.driven_player_id;
    if (is_figure(id) && side_of_figure(id) == side) candidates[n++] = id;
  }
  int active = active_player_of_side(side);
  int result;
  if (n == 0) {
    result = active;
    // During a penalty the taker is featured when he is of this side.
    if (in_match_mode() && get_game_state(1) == kSituationPenalty) {
      // Replaces the active player only if the taker's id is in range and he plays for this side.
      const int taker = g_match_flow.restart_taker;
      if (is_figure(taker) && side_of_figure(taker) == side) result = taker;
    }
  } else if (n == 1) {
    result = candidates[0];
  } else {
    const int holder = g_ball_play.ball_owner;
    // With candidates 5 and 9, the ball owned by 14 and 9 active, the first search fails and the
    // second picks 9.
    result = candidates[0];
    bool found = false;
    for (int i = 0; i < n && !found; ++i)
      if (candidates[i] == holder) result = holder, found = true;
    for (int i = 0; i < n && !found; ++i)
      if (candidates[i] == active) result = active, found = true;
  }
  if (result == kNoFigure) result = active;
  // The result is kept within 1 to 22: if the active player is 255 as well, 1 is returned.
  return result >= 1 && result <= kLastFigure ? result : 1;
}

// Works from two masks, the buttons that changed and those now held. Presses and releases update
// the command bits first, and the playing flag is settled last from what is still held.
int replay_buttons_to_commands() {
  ReplayControlState& r = g_replay_control;
  const auto changed = [&](std::uint16_t b) { return (r.changed & b) != 0; };
  const auto held = [&](std::uint16_t b) { return (r.held & b) != 0; };
  const auto set_playing = [&](bool on) {
    if (on) r.status |= kReplayPlaying;
    else r.status &= static_cast<std::uint8_t>(~kReplayPlaying);
  };
  // A changed button sets its command bits while held and clears them when
  // released; every set restarts the frame counter.
  const auto follow = [&](std::uint16_t button, std::uint32_t bits) {
    if (!changed(button)) return;
    if (held(button)) {
      r.command |= bits;
      r.frames = 0;
    } else {
      r.command &= ~bits;
    }
  };
  if (changed(0x4000)) replay_legend_visibility();
  if (changed(0x2000) && held(0x2000)) set_playing(true);
  follow(0x2000, 0x1);
  if (changed(0x1000) && held(0x1000)) set_playing(false);
  follow(0x1000, 0x2);
  // Some buttons drive two command bits at once; both are set and cleared together.
  follow(0x800, 0x2020);
  follow(0x400, 0x1010);
  follow(0x200, 0x80);
  follow(0x100, 0x40);
  if (changed(0x80) && held(0x80)) set_playing(false);
  follow(0x80, 0x100);
  follow(0x20, 0x400);
  follow(0x40, 0x800);
  follow(0x10, 0x200);
  // The order is the priority: 0x1000 stops, otherwise 0x2000 plays, even with 0x80 held. In the
  // last test 0x2000 is not held, so its change is a release, which stops play if 0x20 is held or
  // has just changed.
  if (held(0x1000)) set_playing(false);
  else if (held(0x2000)) set_playing(true);
  else if (held(0x80) || changed(0x80) || (changed(0x2000) && (held(0x20) || changed(0x20)))) set_playing(false);
  // Reports a press as well as a release of 0x20.
  return changed(0x20) ? 1 : 0;
}

// Shows the listed legend parts only if the replay is interactive and the ball claim state is not
// 4.
void replay_legend_visibility() {
  const ReplayControlState& r = g_replay_control;
  const int shown = (r.status & kReplayInteractive) && g_match_flow.ball_claim_state != kClaimHidesLegend;
  for (int i : kLegendInstances) set_layout_visible(r.instances[i], shown);
}

void replay_legend_blink() {
  const ReplayControlState& r = g_replay_control;
  // Limited to the array's size, so a larger legend_count cannot index past it.
  const int count = r.legend_count < kReplayLegendInstances ? r.legend_count : kReplayLegendInstances;
  for (int i = 0; i < count; ++i) {
    LayoutInstance* in = r.instances[i];
    // Instance i follows command bit i; a clear bit returns it to animation 0 and play mode 0.
    if (!(r.command & (1u << i))) {
      set_layout_animation(in, 0);
      set_layout_play_mode(in, 0);
      continue;
    }
    const auto start = [&](int animation) {
      set_layout_animation(in, animation);
      set_layout_play_mode(in, 2);
    };
    // A cycle of 64 frames that acts at 0, 1, 31 and 32 and leaves the layout alone in between. A
    // new press sets frames to 0 and so begins the cycle again.
    switch (r.frames % 64) {
      case 0:
        set_layout_option_a(in, 0);
        start(0);
        break;
      case 1:
      case 32:
        start(1);
        break;
      case 31:
        set_layout_option_a(in, 1);
        start(2);
        break;
      default:
        break;
    }
  }
}

// Controller rows come first, then the two side-menu pads; -1 means the pad belongs to neither
// side.
int side_of_pad_slot(int pad) {
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index == pad) return row.team_index;
  if (pad == g_side_menu_pad[0]) return 0;
  if (pad == g_side_menu_pad[1]) return 1;
  return -1;
}

// Any row but 1 becomes 0, so the stored index stays within the two rows and the accessors need
// not check it.
void select_panel_descriptor(int row) { g_panel_descriptor_row = row == 1 ? 1 : 0; }
int selected_panel_descriptor() { return g_panel_descriptor_row; }

const HudLayoutDesc* panel_entry_object(int i) { return entry_ok(i) ? descriptor().objects[i] : nullptr; }

// An entry other than 0 or 1 gives a default PanelPartRef. The sprite row is written only if the
// caller passes a pointer.
int panel_entry_part(int i, int* sprite_row) {
  const PanelPartRef r = entry_ok(i) ? descriptor().parts[i] : PanelPartRef{};
  if (sprite_row) *sprite_row = r.sprite_row;
  return r.part;
}

// With row 1 selected, index 2 gives 23; an index outside 0 to 4 gives 0.
int panel_entry_value(int i) { return i >= 0 && i < kPanelLevels ? descriptor().values[i] : 0; }
int panel_entry_value2(int i) { return i >= 0 && i < kPanelSprites ? descriptor().values2[i] : 0; }
int panel_entry_set(int i) { return byte_at(kPanelSets, i); }
int panel_entry_kind(int i) { return byte_at(kPanelKinds, i); }
int panel_entry_part_byte(int i) { return byte_at(kPanelPartBytes, i); }
// With row 1 selected a valid entry gives 0 too, so 0 alone does not reveal a bad index.
int panel_entry_flag(int i) { return byte_at(kPanelFlags, i); }
int panel_entry_second(int i) { return byte_at(kPanelSeconds, i); }

// Runs the providers of an entry of kind 1, which in both rows is entry 0, and returns how many
// its description lists. Without an object or providers it does nothing and returns 0.
int panel_entry_provider(int i, SpriteGroup* group) {
  const HudLayoutDesc* d = panel_entry_object(i);
  if (!d || panel_entry_kind(i) != 1 || !d->providers) return 0;
  run_text_providers(d->providers, d->provider_count, group);
  return d->provider_count;
}
