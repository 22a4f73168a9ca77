// The formation board: the small pitch diagram beside a side's menus with
// one marker per line-up position at its place in the current formation
// set, coloured by the line of its role. The pages drive it through a few
// calls (load the side's data, set the display mode, select or highlight a
// position, show or hide it, preview another formation) and step it once a
// frame: a moved marker halves its distance to its new place each frame at
// 60 Hz.
//
// Board coordinates: x = depth x 157 / 48, y = width x 95 / 104 (floats);
// side 1's diagram is mirrored. The goalkeeper stands at depth 2, width 52.
//
// Display modes: 0 markers, 1 shirt numbers, 2 run arrows, 3 mentality,
// 4 relation values, 5 relation lines, 6 and 7 the marking views, 8 a
// previewed formation under the markers, 9 role names. Visibility: 0
// hidden, 1 shown (one button cycles modes 0..3), 2 the label view.
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

struct TeamEditWork;
struct TeamBanner;

constexpr int kBoardMarkers = 11;
constexpr int kBoardArrows = 8;  // run-arrow picture slots around a marker
constexpr float kBoardWidth = 157.0f, kBoardHeight = 95.0f;
constexpr std::uint8_t kBoardNone = 255;
// The number label's icon on the screen texture.
constexpr Uv kBoardNumberIcon{384, 1, 14, 14};
// The zones a player can play: 22 zones of the pitch, each in two
// variants, one on either flank (see show_board_zones).
constexpr int kBoardZones = 22, kZoneVariants = 2;

// Lifetime: per opening of the team settings screen (board_free clears it).
struct FormationBoard {
  std::uint8_t side = 0;
  std::uint8_t selected = kBoardNone;
  std::uint8_t highlighted = kBoardNone;
  std::uint8_t target = kBoardNone;
  std::uint8_t visibility = 0;
  std::uint8_t mode = 0;
  std::uint8_t saved_modes[3] = {0, 1, 9};
  std::uint8_t saved_index = 0;
  std::uint8_t reverse = 0;
  std::uint8_t preview_roles[kBoardMarkers] = {};
  std::uint8_t preview_enabled[kBoardMarkers] = {};
  float current[kBoardMarkers][2] = {};
  float target_place[kBoardMarkers][2] = {};
  float opponent[kBoardMarkers][2] = {};
  float preview[kBoardMarkers][2] = {};
  // The data shown.
  std::uint8_t has_data = 0;
  std::uint16_t team = 0xffff;
  std::uint8_t player_count = 0;
  std::uint8_t on_sheet[kBoardMarkers] = {};
  std::uint8_t shirt[kBoardMarkers] = {};
  std::uint8_t depth[kBoardMarkers] = {};  // 0 the keeper's
  std::uint8_t width[kBoardMarkers] = {};
  std::uint8_t role[kBoardMarkers] = {};
  std::uint8_t mentality[kBoardMarkers] = {};
  std::uint8_t runs[kBoardMarkers][9] = {};  // bytes 1..8: the run-direction flags
  std::uint8_t run_choice = 0;               // the direction being chosen for the selected one, 0 none
  std::uint8_t marking[kBoardMarkers] = {};  // kinds 0..3 (2 and 3 mark a man)
  std::uint8_t marked[kBoardMarkers] = {};   // the marked opponent's line-up position
  // Modes 4 and 5: the squad slot of each line-up position and every squad
  // slot's relation value toward every other.
  std::uint8_t slots[kBoardMarkers] = {};
  std::uint8_t relations[32][32] = {};
  // The other side's formation (modes 6 and 7), kept apart from the
  // preview's so a preview never moves the opponents.
  std::uint8_t has_opponents = 0;
  std::uint8_t opponent_roles[kBoardMarkers] = {};
  std::uint8_t opponent_enabled[kBoardMarkers] = {};
  char formation_label[16] = {};
  // The number label: one digit of (number - base) modulo 10 with its icon,
  // shown while the number byte is not 255.
  std::uint8_t number_byte = kBoardNone, base_byte = 0;
  char number_digit[2] = {};
  UiNode* number_label = nullptr;  // the icon and the digit
  Sprite* number_icon = nullptr;
  // Nodes.
  UiNode* root = nullptr;
  UiNode* pitch = nullptr;
  UiNode* marks = nullptr;
  UiNode* previews = nullptr;
  UiNode* labels = nullptr;
  UiNode* caption = nullptr;
  UiNode* label_node = nullptr;
  UiNode* glyphs = nullptr;  // the run arrows and the mentality bars, cut from the screen texture
  Sprite* markers[kBoardMarkers] = {};
  Sprite* arrows[kBoardMarkers][kBoardArrows] = {};
  Sprite* bars[kBoardMarkers] = {};
  UiNode* opponents = nullptr;
  Sprite* opponent_markers[kBoardMarkers] = {};
  UiNode* lines = nullptr;
  Sprite* marking_line[2] = {};  // the black band under the pulsing one
  Sprite* preview_markers[kBoardMarkers] = {};
  // Mode 5: per line, a black band under the coloured one, farthest first.
  UiNode* relation_holder = nullptr;
  Sprite* relation_lines[kBoardMarkers][2] = {};
  std::uint8_t relation_levels[kBoardMarkers] = {};  // per line sprite pair, 0 unused
  std::uint8_t relation_to[kBoardMarkers] = {};      // the position each line runs to
  UiNode* marker_labels[kBoardMarkers] = {};
  UiNode* zones = nullptr;
  Sprite* zone_sprites[kBoardZones][kZoneVariants] = {};
};

// Places.
void formation_to_board(int side, int depth, int width, float out[2]);
// A rect of the grid (depth x, width y, w deep, h across) on the board,
// mirrored for side 1 as the places are.
Rect zone_to_board_rect(int side, int x, int y, int w, int h);
// "4-4-2", "4-2-3-1": the label of a formation block's outfield roles.
void formation_label_of(const std::uint8_t* block, char* out, int size);
// The line colour (bright or dark) of a role line; white above 4.
Rgba board_line_colour(int line, bool dark);
Rgba dim_line_colour(Rgba c, bool two_thirds);
// The level 0..5 of a relation value (up to 34 nothing, 91 and up 5) and
// the colour its line is drawn in (level 5 pulses).
int relation_level(int value);
Rgba relation_level_colour(int level);
// The relation value from the player at one line-up position toward the
// one at another.
int board_relation(const FormationBoard& b, int from, int to);
// The shirt-number label: "%d" below 100, "-" for 0 and from 100 up.
void make_number_label(int number, char* out, int size);

void build_board(FormationBoard& b, float x, float y, int side, float depth);
void board_free(FormationBoard& b);
void board_load_team(FormationBoard& b, const TeamEditWork* work);
int board_set_mode(FormationBoard& b, int mode);
void board_redraw(FormationBoard& b);
void update_board_number_label(FormationBoard& b);
void board_show(FormationBoard& b, int state);
// Mode changes by the side's buttons: 3 when handled, else 0.
int board_input(FormationBoard& b, std::uint8_t source);
void board_select_position(FormationBoard& b, int position);
void board_set_highlight(FormationBoard& b, int position);
// The opponent chosen as a marking target (above 10: none); mode 7 draws
// the marking line to him.
void board_set_target(FormationBoard& b, int position);
// The other side's current set as the opponents of modes 6 and 7 (null:
// none); their places are mirrored, as the other side attacks this way.
void board_show_opponents(FormationBoard& b, const TeamEditWork* other);
// The pulsing colour of the marking line.
Rgba marking_line_colour();
// The run direction (1..8, 0 none) being chosen for the selected position:
// mode 2 lights its arrow too.
void board_set_run_choice(FormationBoard& b, int direction);
// The run direction an arrow picture slot (0..7, clockwise from the left)
// stands for on a side: i + 1 on side 0, the opposite one on side 1.
int board_arrow_direction(int side, int slot);
// Preview places and roles of a formation block (mode 8 draws them).
void board_show_preview(FormationBoard& b, const std::uint8_t* block);
void board_step_markers(FormationBoard& b);
// Hides every zone, then shows those of each position class the player
// can play, by his packed ability words (null: none shown). Wide classes
// (4, 6, 8, 10) and zone 5 show only the flanks his side bits allow.
void show_board_zones(FormationBoard& b, const std::uint8_t* player);
void board_snap_markers(FormationBoard& b);

// Banners: the team banner of a side's half as the pages slide it beside
// the board. The flag (side 1's banner) takes 158 from x, as
// build_team_banner places it.
void board_banner_place(TeamBanner* banner, float x, float y, int flag);
void board_banner_set_x(TeamBanner* banner, float x, float y, int flag);
// One frame toward the target: 1 while moving, 0 once there.
int board_banner_slide(TeamBanner* banner);
// Frees its node and emblem list and clears it.
void board_banner_free(TeamBanner* banner);
