// The two team-select grids of the team selection before a match, one per
// side, with the side labels between them. Each side's menu controller
// moves its grid's cursor, confirms a team, undoes a confirmation or holds
// the random button to draw random teams; the team under a side's cursor is
// the side's match team at every frame.
#pragma once

#include <cstdint>

struct TeamChart;
struct TeamSelectGrid;
struct TextLabel;

constexpr std::int32_t kRandomTeamHome = 242;
constexpr std::int32_t kRandomTeamAway = 243;
constexpr int kRandomRollFrames = 4;

// Lifetime: from open_team_grids to release_team_grids.
struct TeamGrids {
  TeamSelectGrid* grid[2] = {};
  TextLabel* side_labels[2] = {};
  std::uint8_t selected[2] = {};     // SelectionFlag: the side's team is confirmed
  std::uint16_t cursor_cell[2] = {};  // the grid's active page, kept in grid mode 2
  std::int32_t random_countdown[2] = {};
  std::int32_t random_category[2] = {};
  std::uint32_t screen_flags = 0;    // redraw bits: 4 side 0, 8 side 1
  std::int32_t grid_mode = 0;        // 0 side 0 chooses, 1 side 1, 2 both at once
  std::uint8_t opened = 0;           // the kept textures are registered
  std::uint8_t labels_hidden = 0;    // behind the kit screen
  // The information panel between the grids: the strength chart of the
  // team under each side's cursor, side 1's outline while side 1 is shown.
  TeamChart* chart = nullptr;
  // The team each side's chart outline and emblem show (kGridEmptySlot none)
  // and whether side 1's are shown.
  std::int32_t chart_team[2] = {0xffff, 0xffff};
  std::uint8_t chart_side_shown = 0;
};
extern TeamGrids g_team_grids;

// Fills the grid's services from the team database (front-end start-up).
void install_team_grid_services();
void open_team_grids();
void release_team_grids();
// Grid modes 0 and 1: 0 running, 1 back out, 2 both sides confirmed.
int team_grid_turn_input(int side);
// Grid mode 2 (called for side 1, then side 0): 0 running, 1 back out, 2 both confirmed.
int team_grid_side_input(int side);
// 1: the grids stand behind the kit screen, greyed, on the match teams,
// without their side labels; 2: they are built again for the team
// selection, on the match teams. Returns 1.
int switch_team_grid_display(int kind);
void show_second_grid_extras(int on);
void show_match_teams_on_grids();
void roll_random_team(int side);
void set_special_team_page(int side);
// The side labels and the strength chart show the team under each side's
// cursor; the chart moves on one frame.
void redraw_team_grids();
// One frame of the strength chart (also while the grids stand behind the
// kit screen).
void update_team_grids_chart();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_team_grids();
