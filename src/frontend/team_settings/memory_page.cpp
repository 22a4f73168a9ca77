// The memory page of a side (sub-state 32): the side's ten memory slots in
// a grid beside the side's current set-up (cell 10) and the team's own
// (cell 11), with a row of commands (cells 12..16: two that are never
// offered, taking over the other side's slots, swapping the two sides'
// slots, clearing every slot). A picked cell is copied onto the cell
// confirmed next. The two sides run the page on their own and agree a swap
// through the request byte of the other side's half: 1 asked for, 2 seen
// (the question is up), 3 accepted, 4 refused.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/team_settings/memory_page.h"
#include "frontend/team_settings/team_settings.h"
#include "frontend/team_settings/tutorial.h"
#include "modes/emblems.h"
#include "modes/team_records.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

constexpr int kStay = 37;
constexpr int kSections = 4, kSlotSection = 1, kCommandSection = 3, kRow = 5;
constexpr int kCurrentCell = 10, kDefaultCell = 11, kFirstCommand = 12, kTakeOverCommand = 14, kSwapCommand = 15,
              kClearAllCommand = 16, kCommands = 5;
constexpr std::uint32_t kClearAllQuestion = 0x10c0009, kTakeOverQuestion = 0x10c000a, kSwapWaitText = 0x10c000b,
                        kSwapAskedText = 0x10c000c, kSwapQuestion = 0x10c000d, kSwapRefusedText = 0x10c000e,
                        kDeleteQuestion = 0x10c0010;
constexpr std::uint32_t kSectionHeaders[kSections] = {0x3f0000, 0x3f0001, 0x3f0003, 0x3f0004};
constexpr std::uint32_t kEmptySlotLabel = 0x3f0002, kPickHintText = 0x3f0025, kCommandLabel = 0x3c0024;
constexpr float kGridWidth = 152, kGridHeight = 243, kCell = 22, kCellPitch = 27, kSlotRowGap = 40;
constexpr float kGridPlaces[2][2] = {{-241, -150}, {89, -150}};
constexpr int kMessageFrames = 20;
constexpr Rgba kFilled{60, 110, 170, 255}, kEmpty{30, 30, 30, 255}, kCommand{120, 120, 120, 255},
    kCursor{255, 220, 60, 255}, kPickedColour{220, 80, 60, 255}, kWhite{255, 255, 255, 255}, kDim{128, 128, 128, 255};

// Lifetime: while a side's page is open.
SlotGrid g_grids[2];
// The grid a side shows of its slots while the other side's page involves
// them (its cursor on taking over or swapping the slots), by the side shown.
SlotGrid g_involved[2];
// A scratch copy used by both sides: preview_cell refills it from the side's own work data on each
// call, so trying out a slot on the board leaves s.work untouched.
TeamEditWork g_slot_preview;

// The team id is the first two bytes of a record, low byte first. A null record (a side without
// stored slots) counts as empty, just like kNoTeam.
bool filled(const std::uint8_t* record) { return record && (record[0] | (record[1] << 8)) != kNoTeam; }

std::uint8_t* slot_record(TeamSettingsSide& s, int slot) {
  return s.stored ? s.stored + static_cast<std::size_t>(slot) * kTeamRecordSize : nullptr;
}

bool side_on_page(const TeamSettingsSide* s) { return s && s->sub_state == 32; }

constexpr TeamId kNamedRecord = 234;  // an edited team's set-up: no emblem of its own
constexpr int kEmblemKind = 1;
constexpr float kEmblemScale = 0.6875f;

void free_grid(SlotGrid& g) {
  free_node(g.root);
  free_emblem_list(g.emblems);
  g = SlotGrid{};
}

// The emblem of a slot's team centred in its cell at the screen's emblem
// scale; nothing (the cell's square shows) for an edited team or a team
// without an emblem image.
void add_slot_emblem(SlotGrid& g, UiNode* holder, const std::uint8_t* record, const Rect& cell) {
  const TeamId team = static_cast<TeamId>(record[0] | (record[1] << 8));
  if (team == kNamedRecord || team == kNoTeam) return;
  if (!g.emblems) g.emblems = create_emblem_list(kMemorySlotsPerSide);
  if (!g.emblems) return;
  bool asked = false;
  // Two slots can hold the same team, so emblem_teams remembers what was already requested. The
  // count test keeps the index inside its ten entries.
  for (int i = 0; i < g.emblem_count; ++i) asked = asked || g.emblem_teams[i] == team;
  if (!asked && g.emblem_count < kMemorySlotsPerSide) {
    emblem_list_add_team(g.emblems, kEmblemKind, team);
    g.emblem_teams[g.emblem_count++] = team;
  }
  std::int16_t uv[4] = {};
  RegisteredTexture* t = get_team_emblem(g.emblems, kEmblemKind, team, nullptr, uv);
  // uv is x, y, width and height on the texture. Without a texture or a real size nothing is
  // added, and the cell's coloured square stays visible. A 32-wide image scales to 32 * 0.6875 =
  // 22, exactly the cell's width.
  if (!t || uv[2] <= 0 || uv[3] <= 0) return;
  const float w = uv[2] * kEmblemScale, h = uv[3] * kEmblemScale;
  Sprite* sprite = add_colour_sprite(holder, {cell.x + (cell.w - w) / 2, cell.y + (cell.h - h) / 2, w, h}, Rgba{255, 255, 255, 255});
  set_sprite_texture(sprite, t);
  set_sprite_uv_rect(sprite, uv[0], uv[1], uv[2], uv[3]);
}

// The grid's four bands, 25, 87, 25 and 40 units high: the current set-up
// and the team's own stand at the right of their band's header, the slots
// in two rows of five under theirs, the commands in a row under theirs.
constexpr float kBandTop[kSections] = {0, 25, 112, 137};
constexpr float kSlotRowTop = 46, kCommandRowTop = 158, kHintTop = 180;

// Cell 7 is column 2 of row 1: x = 6 + 27 * 2 = 60, y = 46 + 40 = 86. Cell 14 is the third
// command: x = 60 again, y = 158, and only 15 high like its icon.
Rect cell_rect(int cell) {
  if (cell == kCurrentCell) return {kGridWidth - 6 - kCell, kBandTop[0] + 2, kCell, kCell};
  if (cell < kCurrentCell)
    return {6 + kCellPitch * static_cast<float>(cell % kRow), kSlotRowTop + kSlotRowGap * static_cast<float>(cell / kRow), kCell, kCell};
  if (cell == kDefaultCell) return {kGridWidth - 6 - kCell, kBandTop[2] + 2, kCell, kCell};
  return {6 + kCellPitch * static_cast<float>(cell - kFirstCommand), kCommandRowTop, kCell, 15};
}

// Everything inside the grid hangs under g.cells and is rebuilt on each call, while g.root stays,
// so a redraw does not disturb the slide position. Without the cursor it is a plain picture of the
// side's slots, as show_involved_grid needs.
void draw_grid(TeamSettingsSide& s, SlotGrid& g, bool with_cursor = true) {
  if (!g.root) return;
  free_node(g.cells);
  g.cells = create_screen_group(g.root, 0, nullptr);
  UiNode* holder = create_sprite_holder(g.cells, 2, nullptr);
  add_colour_sprite(holder, {0, 0, kGridWidth, kGridHeight}, Rgba{200, 200, 200, 230});
  for (int i = 0; i < kSections; ++i)
    if (UiNode* n = add_text(g.cells, {4, kBandTop[i] + 2, kGridWidth - 36, 16}, settings_text_or_blank(kSectionHeaders[i]),
                             Rgba{0, 0, 0, 255}))
      set_text_node_fit(n);
  const int cursor = with_cursor ? slot_grid_cell(g) : -1;
  for (int c = 0; c <= kClearAllCommand; ++c) {
    const Rect r = cell_rect(c);
    Rgba colour = c >= kFirstCommand ? (g.command_enabled[c - kFirstCommand] ? kCommand : kDim)
                  : c < kCurrentCell && !filled(slot_record(s, c)) ? kEmpty : kFilled;
    if (c == g.picked) colour = kPickedColour;
    if (c == cursor) add_colour_sprite(holder, {r.x - 2, r.y - 2, r.w + 4, r.h + 4}, kCursor);
    add_colour_sprite(holder, r, colour);
    if (c < kCurrentCell && filled(slot_record(s, c))) add_slot_emblem(g, holder, slot_record(s, c), r);
    if (c >= kFirstCommand)
      colour_sprite(add_texture_sprite(holder, r, kScreenTexture, command_icon_uv(c - kFirstCommand)),
                    g.command_enabled[c - kFirstCommand] ? kWhite : kDim);
    if (c < kCurrentCell) {
      char number[8];
      std::snprintf(number, sizeof number, "%d", (c + 1) % 100);
      // The number inside the cell, over its square or its emblem.
      if (UiNode* n = add_text(g.cells, {r.x + 1, r.y + 4, r.w - 2, 14}, number, kWhite)) set_text_node_fit(n);
    }
  }
  // Besides skipping the footer, this return protects the code below: cursor is -1 here, which
  // would pass the slot test and make slot_record point in front of the first slot.
  if (!with_cursor) return;
  // The footer names the cell under the cursor.
  char label[48] = "";
  if (cursor < kCurrentCell) {
    const std::uint8_t* r = slot_record(s, cursor);
    if (filled(r)) stored_setup_short_name(r, label, sizeof label);
    else std::snprintf(label, sizeof label, "%s", settings_text_or_blank(kEmptySlotLabel));
  } else if (cursor == kCurrentCell || cursor == kDefaultCell) {
    const std::uint8_t* r = cursor == kDefaultCell ? s.default_setup : nullptr;
    std::uint8_t current[kTeamRecordSize];
    // The current set-up exists only as work data, so it is turned into a record first to get its
    // name the same way as the stored ones. The team's own cell falls back to this when
    // default_setup is null.
    if (!r) work_to_team_record(s.work, current), r = current;
    if (filled(r)) stored_setup_short_name(r, label, sizeof label);
  } else {
    std::snprintf(label, sizeof label, "%s", settings_text_or_blank(kCommandLabel + static_cast<std::uint32_t>(cursor - kFirstCommand)));
  }
  add_text(g.cells, {4, kGridHeight - 18, kGridWidth - 8, 18}, label, kWhite);
  if (cursor < kCurrentCell && filled(slot_record(s, cursor)) && g.picked == kNoCell)
    add_text(g.cells, {4, kHintTop, kGridWidth - 8, 36}, settings_text_or_blank(kPickHintText), Rgba{0, 0, 0, 255});
}

// The board shows what the cell under the cursor would make of the side.
void preview_cell(TeamSettingsSide& s, int cell) {
  if (cell >= kFirstCommand) {
    board_show(s.board, 0);
    return;
  }
  board_show(s.board, 1);
  // The copy has to come before a record is applied on top. An empty slot and cell 10 apply
  // nothing, so the board then shows the side as it is now.
  g_slot_preview = s.work;
  if (cell == kDefaultCell) apply_team_record(g_slot_preview, s.default_setup, 2, 0);
  else if (cell < kCurrentCell && filled(slot_record(s, cell))) apply_team_record(g_slot_preview, slot_record(s, cell), 2, 0);
  board_load_team(s.board, &g_slot_preview);
}

void ask(TeamSettingsSide& s, std::uint32_t question) {
  const SlotGrid& g = g_grids[s.side & 1];
  build_yes_no_box(&s.question, {g.x - 2, g.y + 40, kGridWidth + 4, 150}, kSettingsDepth - 30, question);
}

void show_message(TeamSettingsSide& s, std::uint32_t text) {
  const SlotGrid& g = g_grids[s.side & 1];
  build_text_box({g.x, g.y + 100, 160, 32}, &s.message, settings_text_or_blank(text), 1, 1, kSettingsDepth - 30);
}

void relabel(TeamSettingsSide& s) { draw_grid(s, g_grids[s.side & 1]); }

// A side whose slots the other side's page involves shows them at its own
// grid's place, unless it stands on this page itself.
void show_involved_grid(TeamSettingsSide& s) {
  const int side = s.side & 1;
  SlotGrid& g = g_involved[side];
  // Both the flag and the side's own sub_state decide, so callers just call this after a change:
  // the grid is created, redrawn or freed as needed. Its command_enabled flags stay 0, so its
  // commands appear dimmed.
  const bool wanted = s.slot_involved && !side_on_page(&s);
  if (!wanted) {
    if (g.root) free_grid(g);
    return;
  }
  if (!g.root) {
    g.x = g.target_x = kGridPlaces[side][0];
    g.y = g.target_y = kGridPlaces[side][1];
    g.root = create_screen_root({g.x, g.y, kGridWidth, kGridHeight}, kSettingsDepth - 20);
  }
  if (g.root) draw_grid(s, g, false);
}

void refresh_other(TeamSettingsSide& s) {
  if (!s.other) return;
  // The two sides may share one set of slots (swap_memory_slots tests for that), so a deletion
  // here can change the other's grid as well. The flag makes its page redraw on its next run;
  // relabel does so at once if the page is open.
  s.other->slot_refresh = 1;
  if (side_on_page(s.other)) relabel(*s.other);
}

int back_to_grid(TeamSettingsSide& s) {
  free_yes_no_box(&s.question);
  free_text_box(&s.message);
  relabel(s);
  s.step = 1;
  return kStay;
}

}  // namespace

void free_memory_page_widgets(bool drop) {
  for (SlotGrid* grids : {g_involved, g_grids})
    for (int side = 0; side < 2; ++side) {
      SlotGrid& g = grids[side];
      if (drop) g.root = nullptr;  // the nodes went with the screen
      free_grid(g);
    }
}

SlotGrid& side_slot_grid(int side) { return g_grids[side & 1]; }

Uv command_icon_uv(int command) {
  if (command < 0 || command >= kCommands) return {};
  return {static_cast<std::int16_t>(264 + 23 * command), 0, 22, 15};
}
void free_slot_grid(int side) { free_grid(g_grids[side & 1]); }

void release_involved_grid(TeamSettingsSide& s) {
  if (!s.other) return;
  s.other->slot_involved = 0;
  show_involved_grid(*s.other);
}
const SlotGrid& side_involved_grid(int side) { return g_involved[side & 1]; }

// Sections 0 and 2 hold a single cell, so index is ignored there, though it still carries the
// column the cursor came from. The clamps keep index within its section: section 3 with index 2 is
// cell 14.
int slot_grid_cell(const SlotGrid& g) {
  switch (g.section) {
    case 0: return kCurrentCell;
    case kSlotSection: return std::clamp<int>(g.index, 0, kCurrentCell - 1);
    case 2: return kDefaultCell;
    default: return kFirstCommand + std::clamp<int>(g.index, 0, kCommands - 1);
  }
}

// A vertical step moves index by a whole row and changes section when it runs past the present
// one, keeping the column. From slot 7 down: 12 is past the ten slots, so section 2 with index 2;
// down again: 7 is past five, so section 3 with index 2, cell 14. Sections 0 and 2 count as five
// wide for this.
void slot_grid_move(SlotGrid& g, int step) {
  if (step == -kRow || step == kRow) {
    // While a cell is picked the command section is left out of the cycle, so down from section 2
    // wraps to section 0 and a copy cannot end on a command.
    const int sections = g.picked != kNoCell ? kSections - 1 : kSections;
    const int size = g.section == kSlotSection ? kCurrentCell : kRow;
    int index = g.index + step;
    if (index < 0) {
      g.section = static_cast<std::uint8_t>((g.section + sections - 1) % sections);
      index += g.section == kSlotSection ? kCurrentCell : kRow;
    } else if (index >= size) {
      g.section = static_cast<std::uint8_t>((g.section + 1) % sections);
      index -= size;
    }
    g.index = static_cast<std::uint8_t>(index);
  } else if (g.section == kSlotSection || g.section == kCommandSection) {
    const int column = g.index % kRow;
    g.index = static_cast<std::uint8_t>(g.index - column + (column + step + kRow) % kRow);
  }
}

int slot_grid_input(SlotGrid& g, const std::uint8_t* slots, std::uint32_t pressed, std::uint32_t repeat) {
  if (g.x != g.target_x || g.y != g.target_y) return 0;
  const int cell = slot_grid_cell(g);
  const bool slot_filled = cell < kCurrentCell && slots && filled(slots + static_cast<std::size_t>(cell) * kTeamRecordSize);
  if (pressed & kButtonBack) {
    SD_call(kSoundMenuBack);
    if (g.picked == kNoCell) return 1;
    g.picked = kNoCell;
    return 3;
  }
  if (pressed & kButtonExtra) {
    if (g.picked == kNoCell && slot_filled) {
      SD_call(kSoundMenuDecide);
      return 5;
    }
    SD_call(kSoundMenuRefused);
    return 4;
  }
  if (pressed & kButtonConfirm) {
    if (g.picked == kNoCell) {
      if (cell >= kFirstCommand) {
        if (g.command_enabled[cell - kFirstCommand]) {
          SD_call(kSoundMenuDecide);
          return 2;
        }
      } else if (cell >= kCurrentCell || slot_filled) {
        // The current set-up and the team's own can be picked at any time, a slot only when
        // filled: an empty one has nothing to copy.
        SD_call(kSoundMenuDecide);
        g.picked = static_cast<std::uint8_t>(cell);
        return 3;
      }
      SD_call(kSoundMenuRefused);
      return 4;
    }
    // A copy may end on a slot, filled or empty, or on the current set-up, but not on cell 11: the
    // team's own set-up is only a source. Putting a cell onto itself is refused. The pick moves to
    // source before it is cleared, because the page passes source to copy_team_setup.
    if (cell <= kCurrentCell && cell != g.picked) {
      g.source = g.picked;
      g.picked = kNoCell;
      return 2;
    }
    SD_call(kSoundMenuRefused);
    return 4;
  }
  const int step = (repeat & kDirUp) ? -kRow : (repeat & kDirDown) ? kRow : (repeat & kDirLeft) ? -1 : (repeat & kDirRight) ? 1 : 0;
  if (step == 0) return 0;
  slot_grid_move(g, step);
  SD_call(kSoundMenuCursor);
  return 3;
}

void clear_memory_slot(TeamSettingsSide& s, int slot) {
  if (std::uint8_t* r = slot_record(s, slot)) init_team_record(r, kNoTeam);
}

void swap_memory_slots(TeamSettingsSide& s) {
  // Both sides may point at the same slots; then there is nothing to swap, and memcpy must not be
  // given overlapping memory.
  if (!s.other || !s.stored || !s.other->stored || s.stored == s.other->stored) return;
  std::uint8_t record[kTeamRecordSize];
  for (int i = 0; i < kMemorySlotsPerSide; ++i) {
    std::uint8_t* a = slot_record(s, i);
    std::uint8_t* b = slot_record(*s.other, i);
    std::memcpy(record, a, kTeamRecordSize);
    std::memcpy(a, b, kTeamRecordSize);
    std::memcpy(b, record, kTeamRecordSize);
  }
}

void take_other_side_slots(TeamSettingsSide& s) {
  if (!s.other || !s.stored || !s.other->stored || s.stored == s.other->stored) return;
  // While the other side's guided help runs, its own slots are the ones it
  // saved; what the help shows in them is only for the demonstration.
  const TeamSettingsSide& o = *s.other;
  const TutorialScreen& help = side_tutorial(o.side);
  if (o.help_view && help.screen == &o) std::memcpy(s.stored, help.saved_slots, sizeof help.saved_slots);
  else std::memcpy(s.stored, o.stored, kMemorySlotsPerSide * kTeamRecordSize);
}

// Runs once per frame. s.step: 0 opens the grid, 1 reads it, 2 shows the copy message, 3, 6 and 11
// ask before deleting, taking over or clearing, 7 waits for the other side to notice a swap
// request, 8 for its answer, 9 shows a refusal, and 10 is the asked side's question.
int page_memory_slots(TeamSettingsSide& s) {
  SlotGrid& g = g_grids[s.side & 1];
  const std::uint8_t source = side_source(s);
  // The two never-offered commands are closed every frame.
  g.command_enabled[0] = g.command_enabled[1] = 0;
  g.command_enabled[2] = g.command_enabled[3] = g.command_enabled[4] = 1;
  if (g.root) {
    g.x = approach_value(g.x, g.target_x, kPanelSlideSpeed);
    g.y = approach_value(g.y, g.target_y, kPanelSlideSpeed);
    place_node(g.root, {g.x, g.y, kGridWidth, kGridHeight});
  }
  if (s.slot_refresh) {
    s.slot_refresh = 0;
    relabel(s);
  }
  switch (s.step) {
    case 0: {
      free_grid(g);
      // free_grid has just zeroed the flags set above; without this the first drawing would show
      // the commands dimmed.
      g.command_enabled[2] = g.command_enabled[3] = g.command_enabled[4] = 1;
      const int side = s.side & 1;
      g.target_x = kGridPlaces[side][0];
      g.target_y = kGridPlaces[side][1];
      g.x = side == 0 ? g.target_x - 200 : g.target_x + 200;
      g.y = g.target_y;
      g.root = create_screen_root({g.x, g.y, kGridWidth, kGridHeight}, kSettingsDepth - 20);
      g.section = kSlotSection;
      set_node_visible(s.list.root, 0);
      draw_grid(s, g);
      show_involved_grid(s);  // its own grid takes over
      s.step = 1;
      return kStay;
    }
    case 1: {
      // A request is taken up only in this step, so a side busy with its own question or message,
      // or with the guided help running, leaves it at 1 and the asker keeps waiting. Writing 2
      // tells the asker that the question is up.
      if (s.slot_request == 1 && !s.help_view) {
        s.slot_request = 2;
        ask(s, kSwapQuestion);
        s.step = 10;
        return kStay;
      }
      const int r = slot_grid_input(g, s.stored, side_buttons_pressed(source), side_direction_repeat(source));
      const int cell = slot_grid_cell(g);
      if (r == 1) {
        // Leaving puts back what the page had changed: the other side's grid goes, and the board
        // and the list show s.work, which a copy may have altered. The cursor memory is cleared
        // before menu_depth is lowered, since menu_depth is its index.
        release_involved_grid(s);
        board_show(s.board, 1);
        board_load_team(s.board, &s.work);
        list_refresh(s.list, &s.work);
        set_node_visible(s.list.root, 1);
        free_grid(g);
        s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = 0;
        if (s.menu_depth > 0) --s.menu_depth;
        return 1;
      }
      if (r == 2 && cell <= kCurrentCell) {
        copy_team_setup(s, g.source, cell);
        if (cell == kCurrentCell) list_refresh(s.list, &s.work);
        preview_cell(s, cell);
        show_message(s, 0x10c000f);
        s.message.count = kMessageFrames;
        relabel(s);
        s.step = 2;
        return kStay;
      }
      if (r == 2 && cell == kTakeOverCommand) {
        ask(s, kTakeOverQuestion);
        s.step = 6;
      } else if (r == 2 && cell == kSwapCommand && s.other) {
        // An active other side has to agree, so the request goes into its half and this side
        // waits. With both on the page step 7 is skipped; step 8 ignores the values 1 and 2 until
        // an answer comes. A side that is not active cannot answer, so the swap is done at once.
        if (s.other->active) {
          s.other->slot_request = 1;
          const bool both = side_on_page(s.other);
          show_message(s, both ? kSwapAskedText : kSwapWaitText);
          s.step = both ? 8 : 7;
        } else {
          s.other->slot_refresh = 1;
          swap_memory_slots(s);
          relabel(s);
          show_involved_grid(*s.other);
        }
      } else if (r == 2 && cell == kClearAllCommand) {
        ask(s, kClearAllQuestion);
        s.step = 11;
      } else if (r == 3) {
        preview_cell(s, cell);
        if (s.other) {
          // This runs after each move, so stepping off the two commands that involve the other
          // side's slots clears the flag and removes its grid again.
          s.other->slot_involved = cell == kTakeOverCommand || cell == kSwapCommand ? 1 : 0;
          show_involved_grid(*s.other);
        }
        relabel(s);
      } else if (r == 5) {
        ask(s, kDeleteQuestion);
        s.step = 3;
      }
      return kStay;
    }
    case 2:
      if (timed_message_input(&s.message, source) != 0) return back_to_grid(s);
      return kStay;
    case 3: case 6: case 11: {
      const int r = yes_no_input(&s.question, source);
      if (r != 1 && r != 2) return kStay;
      // Result 1 leaves everything as it is, and of the answers 0 is the one that carries out the
      // action. The three questions share this code, with s.step telling them apart.
      if (r == 2 && yes_no_answer(&s.question) == 0) {
        if (s.step == 3) {
          clear_memory_slot(s, slot_grid_cell(g));
          preview_cell(s, slot_grid_cell(g));
        } else if (s.step == 6) {
          take_other_side_slots(s);
        } else {
          for (int i = 0; i < kMemorySlotsPerSide; ++i) clear_memory_slot(s, i);
        }
        // Taking over writes only this side's slots, so the other side has nothing to redraw.
        if (s.step != 6) refresh_other(s);
      }
      return back_to_grid(s);
    }
    case 7:
      if (side_buttons_pressed(source) & kButtonBack) {
        SD_call(kSoundMenuBack);
        if (s.other) s.other->slot_request = 0;
        return back_to_grid(s);
      }
      if (s.other && s.other->slot_request == 2) {
        free_text_box(&s.message);
        show_message(s, kSwapAskedText);
        s.step = 8;
      }
      return kStay;
    case 8: {
      if (!s.other) return back_to_grid(s);
      // Only the asking side swaps, so it happens once. Writing 0 afterwards releases the other
      // side, which waits in step 10 and redraws through slot_refresh.
      if (s.other->slot_request == 3) {
        s.other->slot_refresh = 1;
        swap_memory_slots(s);
        s.other->slot_request = 0;
        return back_to_grid(s);
      }
      if (s.other->slot_request == 4) {
        s.other->slot_request = 0;
        free_text_box(&s.message);
        show_message(s, kSwapRefusedText);
        s.step = 9;
        return kStay;
      }
      if (side_buttons_pressed(source) & kButtonBack) {
        SD_call(kSoundMenuBack);
        s.other->slot_request = 0;
        return back_to_grid(s);
      }
      return kStay;
    }
    case 9:
      if (message_input(&s.message, source) != 0) return back_to_grid(s);
      return kStay;
    default: {  // 10: the other side asks for a swap
      if (s.slot_request == 0) return back_to_grid(s);
      if (s.slot_request != 2) return kStay;  // answered: until the other side is done
      const int r = yes_no_input(&s.question, source);
      // Backing out counts as a refusal, answer 0 as consent. The step does not change here: the
      // asker has to read the 3 or 4 first and then resets the byte to 0, which ends this step on
      // a later frame.
      if (r == 1 || (r == 2 && yes_no_answer(&s.question) != 0)) s.slot_request = 4;
      else if (r == 2) s.slot_request = 3;
      return kStay;
    }
  }
}
