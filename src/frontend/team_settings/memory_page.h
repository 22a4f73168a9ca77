// The memory page's slot grid (see memory_page.cpp). Cells: 0..9 the
// slots (section 1, two rows of five), 10 the side's current set-up
// (section 0), 11 the team's own (section 2), 12..16 the commands
// (section 3, one row of five).
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

struct TeamSettingsSide;
struct EmblemList;

constexpr std::uint8_t kNoCell = 255;

struct SlotGrid {
  float x = 0, y = 0, target_x = 0, target_y = 0;
  std::uint8_t section = 1, index = 0;
  std::uint8_t picked = kNoCell;
  std::uint8_t source = kNoCell;  // the cell a confirmed copy takes from
  std::uint8_t command_enabled[5] = {};
  UiNode* root = nullptr;
  UiNode* cells = nullptr;
  // The emblems of the teams in the slots, each asked for once while the
  // grid is open.
  EmblemList* emblems = nullptr;
  std::uint16_t emblem_teams[10] = {};
  std::uint8_t emblem_count = 0;
};

SlotGrid& side_slot_grid(int side);
// The icon of command cell 12 + command in the screen texture.
Uv command_icon_uv(int command);
void free_slot_grid(int side);
// The grid a side shows while the other side's page involves its slots.
const SlotGrid& side_involved_grid(int side);
// The other side's slots are no longer involved: its grid goes.
void release_involved_grid(TeamSettingsSide& s);
int slot_grid_cell(const SlotGrid& g);
// Steps -5 up, +5 down, -1 left, +1 right.
void slot_grid_move(SlotGrid& g, int step);
// 0 nothing, 1 back, 2 execute (a copy onto the cursor's cell from
// `source`, or a command), 3 moved or picked, 4 refused, 5 delete request.
int slot_grid_input(SlotGrid& g, const std::uint8_t* slots, std::uint32_t pressed, std::uint32_t repeat);
void clear_memory_slot(TeamSettingsSide& s, int slot);
void swap_memory_slots(TeamSettingsSide& s);
void take_other_side_slots(TeamSettingsSide& s);
int page_memory_slots(TeamSettingsSide& s);
