// The placement data of a competition's set-up and the operations its
// input steps call.
//
// Slots are addressed by (group, index): kind 0 half 0..1 and row 0..15,
// kind 1 group 0..7 and row 0..3, kind 2 column 0..1 and row 0..9. Two
// phases share the work: in phase 0 the player chooses (a team in the grid,
// or a slot in the table), in phase 1 he places what he chose; each phase
// keeps its own cursor. The placed-this-turn flag says what phase 0 chose:
// 0 a team from the grid, 1 a slot from the table, 255 nothing held.
#include "frontend/competition/placement_table.h"

#include <algorithm>
#include <cstring>

#include "frontend/competition/competition_settings.h"
#include "frontend/pad_bindings.h"
#include "frontend/unlocks.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/team_grid.h"
#include "ui2d/text_banks.h"

// Fills, rearranges and empties the slots of a competition's draw, with all state in the one
// global object below, which the set-up screen reads as well. init_competition_setup takes the
// kind, total and user count from the committed settings and lays out the slots; fill_team_grid
// has to follow it, because it builds the pool from the grid's pages and the init wipes the pool.
// After that the screen's input calls the cursor moves and the accept and back steps, which pass a
// team between the pool, a slot and the grid's marks. update_current_user then works out which
// user the next team goes to.
CompetitionSetup g_competition_setup;

namespace {

CompetitionSetup& cs() { return g_competition_setup; }
SetupCursor& cur() { return cs().cursors[cs().phase & 1]; }
SetupCursor& phase0() { return cs().cursors[0]; }

// True for a free slot as well as a filled one; false outside the kind's table and for places that
// this total leaves unused. The cursor moves rely on it to step over such gaps.
bool slot_exists(int g, int i) {
  const DrawSlot* s = setup_slot(g, i);
  return s && s->team != kNoDrawSlot;
}

bool slot_free(const DrawSlot* s) { return s && s->team == kSlotFree; }

int grid_team() { return team_grid_current_team(cs().grid); }

// A team leaves its slot: off the grid's marks and back into the pool.
void give_back(DrawSlot* s) {
  // Reads s->team but leaves the slot itself alone, so the caller has to call this before it
  // overwrites the team, and must then write the new team or kSlotFree.
  team_grid_set_team(cs().grid, s->team, 0);
  return_to_pool(s->team);
}

int dir_word() { return g_menu_words.dir[0]; }

}  // namespace

// Unlike init_competition_setup this also drops the grid pointer without releasing the grid, so a
// grid still in use has to be released first.
void reset_competition_setup() { g_competition_setup = CompetitionSetup{}; }

int kind_groups(int kind) { return kind == kKindGroups ? 8 : 2; }
int kind_rows(int kind) { return kind == kKindHalves ? 16 : kind == kKindGroups ? 4 : 10; }

DrawSlot* setup_slot(int group, int index) {
  const int k = cs().kind;
  if (group < 0 || index < 0 || group >= kind_groups(k) || index >= kind_rows(k)) return nullptr;
  // The one array is cut up by the current kind: with groups, (2, 3) is slot 2 * 4 + 3 = 11, with
  // columns (1, 3) is slot 13. A pointer or index therefore means something only while the kind
  // stays the same.
  return &cs().slots[group * kind_rows(k) + index];
}

// Numbers the places across the groups first, then down the rows: in groups, group 2 row 1 gives 8
// + 2 = 10; in columns, column 1 row 3 gives 6 + 1 = 7.
int slot_emblem_index(int kind, int group, int index) {
  return kind == kKindGroups ? 8 * index + group : 2 * index + group;
}

// total / 2 is the size of half 0 as init_placement_slots lays it out, and the two must agree.
// With 21 teams half 0 has 10 rows, so half 1 row 0 is team 10.
int wide_slot_team(int group, int index) { return group == 0 ? index : cs().total / 2 + index; }

bool all_placed() { return cs().placed >= cs().total; }

bool grid_on_teams() { return team_grid_in_slot_view(cs().grid) != 0; }

void init_competition_setup() {
  CompetitionSetup& c = cs();
  // The reset on the next line would lose the screen's grid, so its pointer is carried over.
  TeamSelectGrid* grid = c.grid;
  c = CompetitionSetup{};
  c.grid = grid;
  if (g_match_settings.play_mode == 2) {
    c.kind = static_cast<std::uint8_t>(std::clamp(league_setting(3), 0, 2));
    // The upper bound keeps the count within the slots array; the user count below is at least 1,
    // so there is a user 0 to place for.
    c.total = static_cast<std::uint8_t>(std::clamp(league_setting(6), 0, kCompetitionSlots));
    c.user_count = static_cast<std::uint8_t>(std::clamp(league_setting(7), 1, kCompetitionUsers));
    // 5 here and 6 for the cup are the same last region values that fill_team_grid tests for when
    // it picks the standard pages.
    c.free_choice = league_setting(1) == 5;
  } else {
    c.kind = kKindColumns;
    c.total = static_cast<std::uint8_t>(std::clamp(cup_setting(5), 0, 20));
    c.user_count = static_cast<std::uint8_t>(std::clamp(cup_setting(6), 1, kCompetitionUsers));
    c.free_choice = cup_setting(1) == 6;
  }
  // Needs kind and total, so it has to come after both branches above.
  init_placement_slots();
  for (CompetitionUser& u : c.users) {
    u = CompetitionUser{};
    // Each user starts from the same controller set-up, that of pad_config(0); if there is none
    // the bytes stay zero.
    if (const std::uint8_t* pc = pad_config(0)) std::memcpy(u.pad_config, pc, sysrec::kPadConfigSize);
  }
  // User 0 alone takes these four bytes; the other users keep the defaults 5, 0, 0, 10.
  if (const std::uint8_t* slot = pad_slot_24(0)) std::memcpy(c.users[0].pad_slot, slot, 4);
  // User 0 keeps the game's user name (kept between starts); the others
  // start without a name: the names given on the set-up screen serve the
  // competition that follows it and are not kept for the next set-up.
  if (const std::uint8_t* rec = system_data()) {
    // The record holds each character as two bytes, low byte first. The last one is then forced to
    // zero, so the name ends even if the record fills all 16.
    for (int i = 0; i < kUserNameChars; ++i)
      c.users[0].name[i] = static_cast<std::uint16_t>(rec[sysrec::kUserName + 2 * i] | rec[sysrec::kUserName + 2 * i + 1] << 8);
    c.users[0].name[kUserNameChars - 1] = 0;
  }
}

// First marks all 32 slots as not there, then opens as many as the total asks for, in the places
// the kind uses. A slot also gets its layout parts here, which depend on its place and not on its
// team.
void init_placement_slots() {
  CompetitionSetup& c = cs();
  for (DrawSlot& s : c.slots) s = DrawSlot{};
  const int n = std::min<int>(c.total, kCompetitionSlots);
  const bool wide = c.kind == kKindHalves && c.total > 16;
  auto make_free = [&c, wide](DrawSlot* s) {
    if (!s) return;
    s->team = kSlotFree, s->owner = 0;
    // Works group and row back out of the slot's address, the reverse of setup_slot.
    const int at = static_cast<int>(s - c.slots), rows = kind_rows(c.kind);
    const int g = at / rows, r = at % rows;
    // In groups, group 2 row 1 has emblem index 10, so its part is 42 and its marker part 74. In
    // the wide table the marker part is the same for all slots, since each team has its own name
    // item.
    s->part = static_cast<std::int16_t>(kSlotPartBase + (wide ? wide_slot_team(g, r) : slot_emblem_index(c.kind, g, r)));
    s->marker_part = static_cast<std::int16_t>(wide ? kWideMarkerPart : kMarkerPartBase + slot_emblem_index(c.kind, g, r));
  };
  switch (c.kind) {
    case kKindGroups: {
      // The fill order takes the rows from the last up, group by group.
      int k = 0;
      // With 12 teams the 8 groups get row 3, then groups 0 to 3 get row 2. Rows 0 and 1 stay
      // unused, which is why searches and cursor moves cannot assume that row 0 exists.
      for (int r = 3; r >= 0 && k < n; --r)
        for (int g = 0; g < 8 && k < n; ++g, ++k) make_free(setup_slot(g, r));
      break;
    }
    case kKindHalves: {
      // Up to 8 teams stay in half 0. Beyond that the odd one goes to half 1: 9 teams give 4 and
      // 5.
      const int second = n > 8 ? (n + 1) / 2 : 0;
      const int first = n - second;
      for (int r = 0; r < std::min(first, 16); ++r) make_free(setup_slot(0, r));
      for (int r = 0; r < std::min(second, 16); ++r) make_free(setup_slot(1, r));
      break;
    }
    default:
      // Column 0 fills before column 1 begins, so an eleventh team (k = 10) stands at column 1 row
      // 0.
      for (int k = 0; k < std::min(n, 20); ++k) make_free(setup_slot(k / 10, k % 10));
      break;
  }
}

// Empties the slots but keeps the layout: places that do not exist stay so, and the parts are
// untouched. The owners are cleared before update_current_user runs, so the turn goes back to user
// 0. Phase and cursors are left to the caller.
void clear_placement() {
  CompetitionSetup& c = cs();
  for (DrawSlot& s : c.slots)
    if (s.team != kNoDrawSlot) s.team = kSlotFree, s.owner = 0;
  build_team_pool();
  update_current_user();
  team_grid_set_all(c.grid, 0);
  c.placed = 0;
  c.placed_this_turn = kTurnPlaced;
}

void return_to_pool(int team) {
  CompetitionSetup& c = cs();
  if (team < 0 || team >= kTeamPoolSize) return;
  // A team already in the pool is not added again, so a repeated return does no harm. A returned
  // team goes to the end, so the pool's order changes with play.
  for (int i = 0; i < c.pool_count; ++i)
    if (c.pool[i] == team) return;
  if (c.pool_count >= kTeamPoolSize) return;
  c.pool[c.pool_count++] = static_cast<std::uint16_t>(team);
}

// Closes the gap by moving the later teams down one place. A result of -1 means the team is not on
// offer, and the placing steps here use that to refuse a team that already stands in a slot.
int take_from_pool(int team) {
  CompetitionSetup& c = cs();
  for (int i = 0; i < c.pool_count; ++i) {
    if (c.pool[i] != team) continue;
    std::copy(c.pool + i + 1, c.pool + c.pool_count, c.pool + i);
    c.pool[--c.pool_count] = kPoolEmpty;
    return i;
  }
  return -1;
}

void build_team_pool() {
  CompetitionSetup& c = cs();
  std::fill(std::begin(c.pool), std::end(c.pool), kPoolEmpty);
  c.pool_count = 0;
  // Asks the grid which teams its pages hold, so the pages have to be set first.
  for (int team = 0; team < kTeamPoolSize; ++team)
    if (team_grid_has_team(c.grid, team)) c.pool[c.pool_count++] = static_cast<std::uint16_t>(team);
}

// Either output may be null. A result of 0 does not prove that a free slot was found, as an empty
// table also gives 0 with (0, 0); a caller that writes to the slot has to check it first.
int find_free_slot(std::int32_t* group, std::int32_t* index) {
  const int k = cs().kind;
  const int groups = kind_groups(k), rows = kind_rows(k);
  auto set = [&](int g, int i) {
    if (group) *group = g;
    if (index) *index = i;
  };
  auto scan = [&](bool want_free, int& fg, int& fi) {
    if (k == kKindGroups) {
      // Groups 0 to 3 are searched through all their rows before groups 4 to 7. With 12 teams the
      // first free slot of an empty table is group 0 row 2.
      for (int half = 0; half < 2; ++half)
        for (int r = 0; r < rows; ++r)
          for (int g = half * 4; g < half * 4 + 4; ++g) {
            const DrawSlot* s = setup_slot(g, r);
            if (s && s->team != kNoDrawSlot && (!want_free || s->team == kSlotFree)) return fg = g, fi = r, true;
          }
      return false;
    }
    // With no free slot left, columns are searched across both columns row by row; the search for
    // a free slot goes down column 0 first.
    if (k == kKindColumns && !want_free) {
      for (int r = 0; r < rows; ++r)
        for (int g = 0; g < groups; ++g)
          if (slot_exists(g, r)) return fg = g, fi = r, true;
      return false;
    }
    for (int g = 0; g < groups; ++g)
      for (int r = 0; r < rows; ++r) {
        const DrawSlot* s = setup_slot(g, r);
        if (s && s->team != kNoDrawSlot && (!want_free || s->team == kSlotFree)) return fg = g, fi = r, true;
      }
    return false;
  };
  int g = 0, i = 0;
  if (scan(true, g, i)) {
    set(g, i);
    return 0;
  }
  if (scan(false, g, i)) {
    set(g, i);
    return 1;
  }
  set(0, 0);
  return 0;
}

void update_current_user() {
  CompetitionSetup& c = cs();
  // Indexed by owner number, which runs from 1 to 32, hence the extra entry; 0 is the computer.
  bool held[kCompetitionUsers + 1] = {};
  for (int g = 0; g < kind_groups(c.kind); ++g)
    for (int r = 0; r < kind_rows(c.kind); ++r) {
      const DrawSlot* s = setup_slot(g, r);
      if (s && s->team != kNoDrawSlot && s->owner >= 1 && s->owner <= kCompetitionUsers) held[s->owner] = true;
    }
  // Stays kNoUser once each user up to user_count owns a slot, and teams placed after that get no
  // user as owner. Otherwise the lowest user without a slot is next.
  c.current_user = kNoUser;
  for (int i = 0; i < kCompetitionUsers && i < c.user_count; ++i)
    if (!held[i + 1]) {
      c.current_user = i;
      return;
    }
}

namespace {

// Up and down in the table for the current phase; past the ends phase 0
// leaves for the users row (up) or the confirm or users row (down), phase 1
// wraps. `users_row` is the index the cursor takes on the users row.
void vertical_move(int d, int users_row) {
  CompetitionSetup& c = cs();
  SetupCursor& p = cur();
  const int rows = kind_rows(c.kind);
  // The index may start one step outside the table: back_into_table sets it to -1 or to the row
  // count, and this step brings it to the first or last row, skipping those that do not exist.
  int r = p.index + d;
  while (r >= 0 && r < rows && !slot_exists(p.group, r)) r += d;
  if (r < 0 || r >= rows) {
    if (c.phase == 0) {
      if (d < 0) p.area = kAreaUsers, p.index = users_row;
      else p.area = all_placed() ? kAreaConfirm : kAreaUsers, p.index = 0;
      SD_call(kSoundMenuCursor);
      return;
    }
    // Phase 1 goes on from the opposite end, again past missing rows. In a group with just rows 2
    // and 3, down from row 3 tries 0 and 1 and stops at 2.
    r = d < 0 ? rows - 1 : 0;
    while (r >= 0 && r < rows && !slot_exists(p.group, r)) r += d;
    if (r < 0 || r >= rows) return;
  }
  if (r != p.index) SD_call(kSoundMenuCursor);
  p.index = r;
}

void horizontal_move(int d) {
  CompetitionSetup& c = cs();
  SetupCursor& p = cur();
  const int groups = kind_groups(c.kind);
  int g = p.group;
  // Tries the other groups on the same row, wrapping round. With 12 teams row 2 exists in groups 0
  // to 3, so right from group 3 passes 4 to 7 and lands on 0. If no other group has the row, the
  // cursor stays and no sound plays.
  for (int n = 0; n < groups; ++n) {
    g = (g + d + groups) % groups;
    if (slot_exists(g, p.index)) break;
  }
  if (g != p.group && slot_exists(g, p.index)) {
    p.group = g;
    SD_call(kSoundMenuCursor);
  }
}

void table_move(int users_row) {
  const int d = dir_word();
  if (d == kMenuUp) vertical_move(-1, users_row);
  else if (d == kMenuDown) vertical_move(1, users_row);
  else if (d == kMenuLeft) horizontal_move(-1);
  else if (d == kMenuRight) horizontal_move(1);
}

}  // namespace

void move_group_cursor() { table_move(3); }
void move_table_cursor() { table_move(9); }

void move_draw_cursor() {
  CompetitionSetup& c = cs();
  SetupCursor& p = cur();
  const int d = dir_word();
  // Up to 8 teams all stand in half 0, so left and right walk along its index and up and down
  // leave the table. The index is kept on leaving, and back_into_table returns to it.
  if (c.total <= 8) {
    if (d == kMenuUp && c.phase == 0) p.area = kAreaUsers, SD_call(kSoundMenuCursor);
    else if (d == kMenuDown && c.phase == 0) p.area = all_placed() ? kAreaConfirm : kAreaUsers, SD_call(kSoundMenuCursor);
    else if (d == kMenuLeft || d == kMenuRight) {
      const int step = d == kMenuLeft ? -1 : 1;
      int r = p.index;
      for (int n = 0; n < 8; ++n) {
        // Adding 8 keeps the remainder from going negative. With 5 teams, left from 0 tries 7, 6
        // and 5, then stops at 4.
        r = (r + step + 8) % 8;
        if (slot_exists(p.group, r)) break;
      }
      p.index = r;
      SD_call(kSoundMenuCursor);
    }
    return;
  }
  if (d == kMenuUp || d == kMenuDown) {
    vertical_move(d == kMenuUp ? -1 : 1, 15);
    return;
  }
  if (d != kMenuLeft && d != kMenuRight) return;
  // The other half, on the row nearest in height: the halves' rows stand at
  // the same heights, so the row stays where the other half has it, else
  // the nearest row of that half (the upper one on a tie).
  const int other = 1 - p.group;
  int best = -1, best_gap = 1000;
  // With 9 teams half 0 has rows 0 to 3 and half 1 rows 0 to 4, so crossing from half 1 row 4 ends
  // on half 0 row 3.
  for (int r = 0; r < 16; ++r) {
    if (!slot_exists(other, r)) continue;
    const int gap = r > p.index ? r - p.index : p.index - r;
    if (gap < best_gap) best = r, best_gap = gap;
  }
  if (best < 0) return;
  p.group = other;
  p.index = best;
  SD_call(kSoundMenuCursor);
}

int place_grid_team() {
  CompetitionSetup& c = cs();
  int result = 0;
  if (c.phase == 0) {
    c.placed_this_turn = kTurnTeamChosen;
    // Kept in phase 0's cursor because table_accept, table_back and cancel_grid_pick need it after
    // the phase has changed.
    phase0().chosen_team = grid_team();
    SetupCursor& p1 = c.cursors[1];
    find_free_slot(&p1.group, &p1.index);
    c.phase = 1;
    p1.area = kAreaTable;
  } else if (c.placed_this_turn == kTurnSlotChosen) {
    DrawSlot* target = setup_slot(phase0().group, phase0().index);
    const int team = grid_team();
    // The team is taken from the pool before the slot is touched. If it is not there, the slot
    // keeps what it had and the turn still goes back to phase 0.
    if (target && team < kTeamPoolSize && take_from_pool(team) >= 0) {
      if (slot_free(target)) {
        ++c.placed;
        if (c.current_user != kNoUser) target->owner = c.current_user + 1;
      } else {
        // Replacing a team leaves the placed count and the slot's owner as they are; just the old
        // team goes back, and it must do so before the new number is written.
        give_back(target);
      }
      target->team = static_cast<std::uint16_t>(team);
      team_grid_set_team(c.grid, team, 1);
    }
    c.phase = 0;
    if (all_placed()) result = 2;
    if (c.free_choice) team_grid_set_all(c.grid, 0);
  } else {
    // Phase 1 already holds a team from the grid, so a second pick there is refused and the first
    // one stays held.
    SD_call(kSoundMenuRefused);
  }
  update_current_user();
  return result;
}

// In phase 1 this drops what is held. In phase 0 it takes the team under the grid's cursor out of
// its slot, and with nothing placed it asks to leave the screen.
int cancel_grid_pick() {
  CompetitionSetup& c = cs();
  int result = 0;
  if (c.phase == 1) {
    if (c.placed_this_turn == kTurnTeamChosen) team_grid_set_team(c.grid, phase0().chosen_team, 0);
    SD_call(kSoundMenuBack);
    c.phase = 0;
    team_grid_set_player(c.grid, 0);
  } else if (c.placed > 0) {
    const int team = grid_team();
    bool found = false;
    // The tests against the two marker values keep a grid entry that happens to equal one of them
    // from matching an empty slot, which would lower the placed count wrongly.
    for (DrawSlot& s : c.slots)
      if (s.team == team && s.team != kNoDrawSlot && s.team != kSlotFree) s.team = kSlotFree, s.owner = 0, found = true;
    if (found) {
      team_grid_set_team(c.grid, team, 0);
      return_to_pool(team);
      --c.placed;
    }
  } else {
    result = 1;
  }
  c.placed_this_turn = kTurnPlaced;
  return result;
}

int table_accept() {
  CompetitionSetup& c = cs();
  int result = 0;
  DrawSlot* t = setup_slot(cur().group, cur().index);
  DrawSlot* a = setup_slot(phase0().group, phase0().index);
  if (c.phase == 0) {
    c.phase = 1;
    SetupCursor& p1 = c.cursors[1];
    // A free slot sends phase 1 to the grid to find a team for it; a filled one keeps phase 1 in
    // the table, starting on the same slot.
    if (slot_free(t)) {
      p1.group = p1.index = 0;
      p1.area = kAreaGrid;
    } else {
      p1.group = phase0().group;
      p1.index = phase0().index;
      p1.area = kAreaTable;
    }
    c.placed_this_turn = kTurnSlotChosen;
    c.redraw_grid = 1;
    team_grid_move_cursor(c.grid, 1, grid_team());
    SD_call(kSoundMenuDecide);
  } else if (c.placed_this_turn == kTurnSlotChosen) {
    SD_call(kSoundMenuDecide);
    c.phase = 0;
    if (a && t) std::swap(*a, *t);
  } else {
    SD_call(kSoundMenuDecide);
    if (t && slot_free(t)) {
      const int team = phase0().chosen_team;
      if (take_from_pool(team) >= 0) {
        t->team = static_cast<std::uint16_t>(team);
        if (c.current_user != kNoUser) t->owner = c.current_user + 1;
        ++c.placed;
        team_grid_set_team(c.grid, team, 1);
      }
      if (all_placed()) {
        result = 2;
        phase0().group = c.first_user_slot[0];
        phase0().index = c.first_user_slot[1];
      }
    } else if (t) {
      const int team = grid_team();
      // Taking first means that a team not on offer leaves the slot unchanged. give_back has to
      // run before the overwrite, as it reads the old team from the slot. Owner and placed count
      // stay.
      if (team < kTeamPoolSize && take_from_pool(team) >= 0) {
        give_back(t);
        t->team = static_cast<std::uint16_t>(team);
        team_grid_set_team(c.grid, team, 1);
      }
      c.redraw_grid = 1;
    }
    c.phase = 0;
    if (c.free_choice) team_grid_set_all(c.grid, 0);
    c.placed_this_turn = kTurnPlaced;
  }
  team_grid_set_player(c.grid, c.phase);
  // Runs last, because the owners written above decide whose turn comes next.
  update_current_user();
  return result;
}

int table_back() {
  CompetitionSetup& c = cs();
  int result = 0;
  if (c.phase == 1) {
    if (c.placed_this_turn == kTurnTeamChosen) team_grid_set_team(c.grid, phase0().chosen_team, 0);
    c.phase = 0;
    team_grid_set_player(c.grid, 0);
    SD_call(kSoundMenuBack);
  } else if (c.placed > 0) {
    DrawSlot* t = setup_slot(cur().group, cur().index);
    // Back on a free slot while others are filled does nothing and makes no sound.
    if (t && t->team != kSlotFree && t->team != kNoDrawSlot) {
      give_back(t);
      --c.placed;
      t->team = kSlotFree;
      t->owner = 0;
      SD_call(kSoundMenuBack);
    }
  } else {
    result = 1;
    SD_call(kSoundMenuBack);
  }
  c.placed_this_turn = kTurnPlaced;
  return result;
}

void fill_team_grid() {
  CompetitionSetup& c = cs();
  TeamSelectGrid* g = c.grid;
  struct Range {
    int page, first, last, hidden_first, hidden_last;
    std::uint32_t caption;
    std::int32_t picture;
  };
  auto fill = [g](const Range& r, const char* caption) {
    TeamPage page{};
    std::fill(std::begin(page.teams), std::end(page.teams), kGridEmptySlot);
    int n = 0;
    for (int t = r.first; t <= r.last && n < kPageSlots; ++t) page.teams[n++] = t;
    // A hidden_first of -1 fails the t >= 0 test at once, so such a page has no hidden teams.
    // Unlocked ones follow the regular range: 20 to 31 first, then those of 59 to 63.
    for (int t = r.hidden_first; t >= 0 && t <= r.hidden_last && n < kPageSlots; ++t)
      if (hidden_team_unlocked(t)) page.teams[n++] = t;
    // The page starts zeroed and the copy stops one byte short, so the name keeps its terminator.
    std::strncpy(page.name, caption ? caption : "", sizeof page.name - 1);
    page.icon = r.picture;
    team_grid_set_page(g, r.page, &page);
  };
  auto standard = [g](int a, int b, int d) {
    for (int p = 0; p < kGridPages; ++p) {
      TeamPage none{};
      std::fill(std::begin(none.teams), std::end(none.teams), kGridEmptySlot);
      none.icon = -1;
      team_grid_set_page(g, p, &none);
    }
    team_grid_fill_pages(g, a, b, d);
  };
  auto clear_pages = [g]() {
    for (int p = 0; p < kGridPages; ++p) {
      TeamPage none{};
      std::fill(std::begin(none.teams), std::end(none.teams), kGridEmptySlot);
      none.icon = -1;
      team_grid_set_page(g, p, &none);
    }
  };
  const bool mode2 = g_match_settings.play_mode == 2;
  const int region = committed_region();
  const int sub = mode2 ? league_setting(2) : cup_setting(3);
  const int last = mode2 ? 5 : 6;
  auto by_sub = [&]() {
    if (sub == 1) standard(0, 1, 1);
    else if (sub == 2) standard(1, 1, 1);
    else standard(1, 1, 0);
  };
  if (region == last) {
    by_sub();
  } else if (mode2) {
    clear_pages();
    switch (region) {
      case 1:
        fill({0, 0, 19, -1, -1, 0x66007D, 20087}, get_text(0x66007D));
        fill({1, 20, 31, 59, 63, 0x66007E, 20086}, get_text(0x66007E));
        break;
      case 2: fill({0, 32, 38, -1, -1, 0x66007F, 20083}, get_text(0x66007F)); break;
      case 3: fill({0, 39, 50, 57, 58, 0x660080, 20084}, get_text(0x660080)); break;
      case 4: fill({0, 51, 56, -1, -1, 0x660081, 20085}, get_text(0x660081)); break;
      default: standard(1, 1, 0); break;
    }
  } else {
    clear_pages();
    static constexpr Range kLeagues[6] = {
        {0, 122, 141, -1, -1, 0, 20091}, {0, 142, 159, -1, -1, 0, 20092}, {0, 160, 179, -1, -1, 0, 20093},
        {0, 64, 83, -1, -1, 0, 20088},   {0, 84, 103, -1, -1, 0, 20089},  {0, 104, 121, -1, -1, 0, 20090}};
    // Goes in step with kLeagues: region 0 shows teams 122 to 141 under the name of row 4, region
    // 3 shows 64 to 83 under row 1. Reordering one table means reordering the other.
    static constexpr int kLeagueRow[6] = {4, 5, 6, 1, 2, 3};
    const int v = std::clamp(region, 0, 5);
    fill(kLeagues[v], league_name(kLeagueRow[v]));
  }
  team_grid_move_cursor(g, 0, g ? g->pages[0].teams[0] : 0);
  // Has to come after the pages are set, since it reads the teams from them.
  build_team_pool();
  if (region == last && sub == 2) team_grid_set_mode(g, 0);
}

void focused_team_and_owner(std::int32_t* owner, std::int32_t* team) {
  CompetitionSetup& c = cs();
  std::int32_t o = 0, t = -1;
  if (cur().area != kAreaGrid) {
    // The team may be kSlotFree or kNoDrawSlot here, so callers have to filter both. In the grid
    // the owner is instead the user the team would go to, and on the board of pages the result is
    // owner 0 and team -1.
    if (const DrawSlot* s = setup_slot(cur().group, cur().index)) o = s->owner, t = s->team;
  } else if (grid_on_teams()) {
    t = grid_team();
    o = c.current_user != kNoUser ? c.current_user + 1 : 0;
  }
  if (owner) *owner = o;
  if (team) *team = t;
}

int committed_region() { return g_match_settings.play_mode == 2 ? league_setting(1) : cup_setting(1); }
