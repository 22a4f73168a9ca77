// The position editor: a diagram of the pitch on which the user moves one
// outfield player's spot in the side's current formation set on the grid
// (depth x 0..48 from the own goal line, width y 0..104 across), under the
// rules of the three lines: at most 5 defenders, 6 midfielders and 5
// attackers, and a player may leave his line only while it keeps more
// than 2 defenders, 2 midfielders or 1 attacker.
//
// Diagram units: x' = x x 5.4375, y' = y x 21 / 13 (261 x 168); a mirrored
// side's grid point is first mirrored to (48 - x, 104 - y).
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

struct TeamEditWork;

constexpr int kEditorPlayers = 11;
constexpr float kEditorWidth = 282, kEditorHeight = 181;

// Lifetime: while the move page runs; all zero when closed.
struct PositionEditor {
  std::int16_t x = 0, y = 0, target_x = 0, target_y = 0;  // the panel
  std::int16_t cursor_x = 0, cursor_y = 0;
  std::uint8_t side = 0;
  std::uint8_t edited = 255;
  std::uint8_t mirror = 0;
  std::uint8_t line_open[3] = {};
  std::int16_t area[4] = {1, 5, 46, 94};
  std::uint8_t role[kEditorPlayers] = {};
  std::uint8_t spot_x[kEditorPlayers] = {}, spot_y[kEditorPlayers] = {};
  std::uint8_t flag[kEditorPlayers] = {};
  UiNode* root = nullptr;
  UiNode* picture = nullptr;
  UiNode* zones = nullptr;
  UiNode* overlays = nullptr;
  Sprite* line_overlays[3] = {};
  UiNode* dots = nullptr;
  Sprite* player_dots[kEditorPlayers] = {};
  UiNode* references = nullptr;
  Sprite* cursor = nullptr;
  UiNode* label = nullptr;
};

// 0 defence (x up to 15), 1 midfield (16..34), 2 attack.
int grid_line_of(int x);
int grid_line_open(const PositionEditor& e, int x);
void grid_to_diagram(const PositionEditor& e, int x, int y, float out[2]);
Rect grid_rect_to_diagram(const PositionEditor& e, const std::int16_t rect[4]);

// Each of R, G and B times f / 128, at most 255; alpha kept.
Rgba scale_colour(Rgba c, int f);
// A raised frame: four slanted sides a wide at the left and right and b at
// the top and bottom (each at most half the rectangle), lit from the top
// left, and unless flag bit 1 is set a centre in the base colour; moved to
// the position when one is given.
void add_bevel(UiNode* holder, const float* position, const Rect& r, int flags, float a, float b, Rgba base);
// Four bars 2 units thick just inside the rectangle.
void add_rect_outline(UiNode* holder, const Rect& r, Rgba c);

// Title flags below 4 give the panel a framed title box: bit 0 puts it at
// the right edge, bit 1 below the panel (else above it).
void create_position_editor(PositionEditor& e, float x, float y, int side, int mirror, int title_flags, float depth);
void free_position_editor(PositionEditor& e);
void load_position_editor(PositionEditor& e, const TeamEditWork& work);
void show_reference_dots(PositionEditor& e, const std::uint8_t* block);
void select_edited_player(PositionEditor& e, int row);
// 0 nothing, 1 left (back at the stored spot), 2 confirmed, 3 moved,
// 4 refused, 5 confirmed with the second button.
int position_editor_input(PositionEditor& e, std::uint8_t source);
// 1 while the panel moves toward its target.
int slide_position_editor(PositionEditor& e);
void set_panel_target(PositionEditor& e, float x, float y);
void store_edited_position(const PositionEditor& e, TeamEditWork& work);
// The box of a pop-up of size w x h for the edited player, in the editor's
// units: beside his dot (its diagram point plus the picture's corner),
// turned to the dot's other side where it would reach the frame's right
// (272) or bottom (175) edge, never above or left of the editor.
Rect place_popup_at_dot(const PositionEditor& e, float w, float h);
