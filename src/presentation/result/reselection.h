// The team reselection after a match (the rematch): both sides choose their
// teams again on two team-select grids, the pre-match team settings run
// with the chosen teams, and the match is played again with them.
//
// run_reselection is a chain screen of the result flow and keeps its step
// in the flow's sub-step:
//   0 set-up (allocate, wait for the layout, grids, panel, emblem sprites)
//   1 start: cursors on the chosen teams, each side with a controller
//     choosing its own team
//   2 input: the sides' states (below) until both have decided (3 when one
//     chose the edited-team entry, else 4), or a quit
//   3 the fade around the edited-team entry, then 4
//   4 the chosen teams' texture packs through the four-slot cache, the
//     squads and kit choice saved, kit clash and pad bindings
//   5 the pre-match team settings until they answer (back: 1; on: 7)
//   7 wait for the loading screen (bounded), then 8
//   8 finish: 9 starts the rematch, 8 leaves, 1 back to the result menu
//
// A side's state: 0 no controller, 1 choosing its own team, 2 choosing the
// other side's team (the other side has no controller), 3 decided and
// waiting for the other side.
#pragma once

#include <cstdint>

#include "match/core/team_data.h"

struct ConfirmWindow;
struct TeamChart;
struct TeamSelectGrid;

inline constexpr int kReselectionPages = 25;
inline constexpr int kReselectionPageSlots = 20;
inline constexpr std::uint16_t kReselectionNone = 0xffff;
inline constexpr std::uint16_t kEditedTeamEntry = 234;
inline constexpr std::uint16_t kFirstEditedTeam = 242;
inline constexpr int kRandomStateNewPress = -99;
inline constexpr int kTextureCacheSlots = 4;
// The reselection's files: the grid's layout (66242) is the one the set-up
// waits for.
inline constexpr int kReselectionFont = 1;
inline constexpr int kReselectionPackKeys[2] = {108, 82};
inline constexpr std::uint32_t kReselectionGridLayout = 66242;
inline constexpr std::uint32_t kReselectionLayouts[4] = {66185, kReselectionGridLayout, 65563, 66251};
inline constexpr int kReselectionCatalogue = 2;

// What load_reselection_resources brought in (a file already there when it
// ran belongs to whoever loaded it). Reset: free_reselection_resources.
struct ReselectionResources {
  std::uint8_t loaded = 0;
  std::uint8_t font = 0;
  std::uint8_t packs[2] = {};
  std::uint8_t layouts[4] = {};
  std::uint8_t catalogue = 0;
};
extern ReselectionResources g_reselection_resources;

enum ReselectionSideState : std::uint8_t { kSideNoPad = 0, kSideOwnTeam = 1, kSideOtherTeam = 2, kSideWaiting = 3 };

// Lifetime: from the set-up of the reselection to its finish (a host
// record: it holds the screen's widgets).
struct ReselectionWork {
  std::uint8_t state[2] = {};
  std::uint16_t chosen[2] = {kReselectionNone, kReselectionNone};
  std::uint16_t shown_emblem[2] = {kReselectionNone, kReselectionNone};
  std::int8_t pad[2] = {};
  std::uint32_t pending_sound = 0;
  std::int32_t button_ids[2][2] = {{-1, -1}, {-1, -1}};
  std::uint8_t random_request[2] = {};
  std::int32_t random_state[2] = {kRandomStateNewPress, kRandomStateNewPress};
  // The pool a held random button draws from: TeamIds first..last, or a
  // grid page (page >= 0).
  std::int16_t pool_first[2] = {}, pool_last[2] = {}, pool_page[2] = {-1, -1};
  std::int32_t return_code = 0;
  std::int8_t saved_pad_slot = -1;
  ConfirmWindow* quit_question = nullptr;
  std::uint8_t quit_answer_no = 0;
  std::uint16_t start_teams[2] = {};
  std::uint8_t saved_kit_choice[2] = {};
  TeamSelectGrid* grid[2] = {};
  TeamChart* panel = nullptr;
  std::int32_t texture_cache[kTextureCacheSlots] = {-1, -1, -1, -1};
  std::uint16_t browsed[2] = {kReselectionNone, kReselectionNone};
  SquadPlayer saved_squads[2][kSquadSize] = {};
  std::uint8_t fade_step = 0;
  std::uint16_t wait_frames = 0;
  std::uint8_t team_settings_step = 0;
  std::uint8_t rematch = 0;
  std::uint8_t emblems_open = 0;
  std::uint16_t layout_wait = 0;
};
// Null outside the reselection.
extern ReselectionWork* g_reselection;

// The TeamIds of page p of the reselection grids (kReselectionNone where
// empty), hidden teams by the unlock bits; the page's caption text id and
// tab image (0 for an empty page). Returns the number of teams.
int reselection_page_teams(int page, std::int32_t out[kReselectionPageSlots], std::uint32_t* caption,
                           std::uint32_t* image);
// 1 for a TeamId outside the hidden teams 57..63, else whether it is
// unlocked.
int team_unlocked_or_normal(int team);
// The random button (button 11) of the pad operating a side.
int on_random_button(int pad, int event_button, int kind, int id);
void random_pick(int side);
// The cache slot that serves a team: the slot holding it, else a free slot,
// else a slot holding neither chosen team (the caller frees it); -1 when
// every slot holds a chosen team.
int texture_cache_slot(const std::int32_t cache[kTextureCacheSlots], int team, const int chosen[2], bool* hit);
// Frees what the reselection holds (the finish and the tests).
void free_reselection();
