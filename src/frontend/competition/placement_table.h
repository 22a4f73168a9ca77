// The placement table of a competition's set-up: the slots the teams are
// drawn into (two halves of up to 16, eight groups of 4, or two columns of
// 10), the pool of teams still offered, the two phases with their cursors
// (phase 0 chooses a team in the grid or a slot in the table, phase 1
// places it), the owners of the slots (computer, or user u + 1) and the
// human users' records.
//
// The pool never holds a team twice, and a team leaves it when it is
// placed and returns to it when it is taken out of a slot, so no team
// stands in two slots.
#pragma once

#include <cstdint>

struct TeamSelectGrid;

constexpr int kCompetitionSlots = 32;
constexpr int kCompetitionUsers = 32;
constexpr int kTeamPoolSize = 202;
constexpr std::uint16_t kSlotFree = 229;
constexpr std::uint16_t kNoDrawSlot = 0xFFFF;
constexpr std::uint16_t kPoolEmpty = 0xFFFF;
constexpr std::int32_t kNoUser = 255;
constexpr int kUserNameChars = 16;  // 15 characters and the terminator

// Competition kinds.
enum CompetitionKind : std::uint8_t { kKindHalves = 0, kKindGroups = 1, kKindColumns = 2 };
// Areas of a cursor.
enum SetupArea : std::int32_t { kAreaGrid = 0, kAreaTable = 1, kAreaConfirm = 2, kAreaUsers = 3 };
// The placed-this-turn flag.
enum : std::uint8_t { kTurnPlaced = 255, kTurnTeamChosen = 0, kTurnSlotChosen = 1 };

struct DrawSlot {
  std::uint16_t team = kNoDrawSlot;  // kSlotFree waiting for a team, kNoDrawSlot no slot here
  std::int32_t owner = 0;        // 0 the computer, u + 1 user u
  // The slot's layout part and its owner marker's part, from the kind's
  // tables (-1 for no slot).
  std::int16_t part = -1;
  std::int16_t marker_part = -1;
};

struct SetupCursor {
  std::int32_t group = 0;
  std::int32_t index = 0;
  std::int32_t chosen_team = 0;
  std::int32_t area = kAreaGrid;
};

struct CompetitionUser {
  std::uint8_t pad_slot[4] = {5, 0, 0, 10};
  std::uint8_t pad_config[55] = {};  // the user's controller set-up and one further byte
  std::uint16_t name[kUserNameChars] = {};
};

// Lifetime: from init_competition_setup to the set-up screen's end.
struct CompetitionSetup {
  std::uint8_t kind = kKindColumns;
  std::uint8_t total = 0;
  std::uint8_t user_count = 1;
  std::uint8_t free_choice = 0;
  std::uint8_t placed = 0;
  std::uint8_t placed_this_turn = kTurnPlaced;
  std::uint8_t phase = 0;
  SetupCursor cursors[2];
  std::int32_t first_user_slot[2] = {};
  std::int32_t current_user = 0;
  std::uint16_t pool[kTeamPoolSize] = {};
  std::int32_t pool_count = 0;
  DrawSlot slots[kCompetitionSlots];
  CompetitionUser users[kCompetitionUsers];
  TeamSelectGrid* grid = nullptr;  // the set-up screen's team grid
  std::int32_t redraw_grid = 0;    // a grid redraw was asked for
};
extern CompetitionSetup g_competition_setup;
void reset_competition_setup();

// The committed value of the settings' region row (row 1): the league
// screen's in play mode 2, else the cup screen's.
int committed_region();
// Groups and rows of a kind, and the slot at (group, index) (null outside).
int kind_groups(int kind);
int kind_rows(int kind);
DrawSlot* setup_slot(int group, int index);
// The emblem slot of the place (group, index): 2 x index + group in
// columns and halves, 8 x index + group in groups.
int slot_emblem_index(int kind, int group, int index);
// Kind 0 with more than 16 teams: the team number of a half's row (half
// 0's rows first).
int wide_slot_team(int group, int index);
// The kinds' part tables: on the kind's table item a slot stands at part
// 32 + its emblem slot and its marker at part 64 + the emblem slot; with
// more than 16 teams in halves, team i's name item stands at part 32 + i of
// the second layout's frame item and carries the marker at its part 1.
constexpr int kSlotPartBase = 32, kMarkerPartBase = 64, kWideMarkerPart = 1;

void init_competition_setup();
void init_placement_slots();
void clear_placement();
void return_to_pool(int team);
// The pool index the team had, -1 when it was not there.
int take_from_pool(int team);
void build_team_pool();
// 0 with the first free slot, 1 with the first existing slot when none is
// free, 0 with (0, 0) when there is no slot.
int find_free_slot(std::int32_t* group, std::int32_t* index);
void update_current_user();
void move_draw_cursor();
void move_group_cursor();
void move_table_cursor();
// Results: 0 nothing, 1 leave the screen, 2 every slot filled.
int place_grid_team();
int cancel_grid_pick();
int table_accept();
int table_back();
void fill_team_grid();
void focused_team_and_owner(std::int32_t* owner, std::int32_t* team);
bool all_placed();
// The grid shows the teams of a page (not the board of pages).
bool grid_on_teams();
