// The direction selector: a 3 x 3 pad of cells (0 the centre, 1..8 the
// directions, clockwise from the left) with which a player's run
// directions are picked, at most two. Cells carry an availability mark;
// the two picked directions show as arrows in the header. A mirrored side
// draws every direction at the opposite place and turns the stick with it.
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

inline constexpr int kSelectorCells = 9;

struct DirectionSelector {
  UiNode* node = nullptr;
  UiNode* drawn = nullptr;
  std::uint8_t available[kSelectorCells] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::uint8_t picked[2] = {};  // directions 1..8, 0 free
  std::uint8_t cell = 0;
  std::uint8_t restricted = 0;
  std::uint8_t mirror = 0;
  std::uint8_t applied_mirror = 0;
  std::uint8_t shown = 0;
  std::uint8_t side = 0;
};

// Builds the selector's node at a place (hidden) and frees it.
void create_direction_selector(DirectionSelector& d, int side, float x, float y, float depth);
void free_direction_selector(DirectionSelector& d);
// Reset, the mirror applied, shown with the cursor on the centre.
void open_direction_selector(DirectionSelector& d, int mirror);
// Both picks cleared, every cell available, hidden.
void reset_direction_selector(DirectionSelector& d);
// On: only the centre and the two horizontal cells are available.
void set_direction_restricted(DirectionSelector& d, int on);
void select_direction_cell(DirectionSelector& d, int cell);
int direction_selector_cell(const DirectionSelector& d);
void set_direction_available(DirectionSelector& d, int cell, int on);
// On: the first free pick takes the direction (nothing when both are
// taken); off: its pick is freed. The cell shows picked or available.
void set_direction_picked(DirectionSelector& d, int direction, int on);
// 0 nothing, 1 back, 2 confirm, 3 moved, 4 refused.
int direction_selector_input(DirectionSelector& d, std::uint8_t source);
// The neighbour of a cell in a direction (0 left, 1 right, 2 up, 3 down).
int direction_neighbour(int cell, int way);
// The glyph cell of a direction 1..8, as drawn (mirrored or not).
int direction_glyph_index(int direction, int mirror);
// Its 15 x 15 texel cell on the screen texture (all zero for no direction).
Uv direction_glyph_cell_uv(int direction, int mirror);
