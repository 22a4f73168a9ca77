// The team-select grid: its built-in pages, the slot view's moves, marks
// and exits, the page board's moves across regions, its pad handlers and
// sounds, and the emblem grid's cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "shell/console/pad_library.h"
#include "ui2d/sprites.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/team_grid.h"
#include "ui2d/window_frames.h"
#include "ui2d/ui2d.h"
#include "ui2d_fixture.h"

namespace {

// A stand-in team database: an emblem for every team but 150, counted.
std::map<int, int> g_emblem_refs;
int g_lists = 0;
RegisteredTexture* g_emblem_texture = nullptr;
void* fake_list(int) { return &g_lists; }
RegisteredTexture* fake_emblem(void*, int team) {
  if (team == 150) return nullptr;
  ++g_emblem_refs[team];
  return g_emblem_texture;
}
void fake_release(void*, int team) { --g_emblem_refs[team]; }
void fake_free(void*) { ++g_lists; }
const char* fake_name(int) { return "Aldoria"; }
int hidden_62_unlocked(int team) { return team == 62; }

class TeamGridTest : public ui2dtest::Ui2dTest {
 protected:
  void SetUp() override {
    Ui2dTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    g_pad_library = PadLibrary{};
    reset_object_lists();
    init_pad_event_handlers();
    mnPadEvInit();
    g_emblem_refs.clear();
    g_emblem_texture = ui2dtest::small_texture(29990);
    g_team_grid_services = TeamGridServices{};
    g_team_grid_services.team_name = fake_name;
    g_team_grid_services.hidden_team_unlocked = hidden_62_unlocked;
    g_team_grid_services.emblem_list_create = fake_list;
    g_team_grid_services.emblem_texture = fake_emblem;
    g_team_grid_services.emblem_release = fake_release;
    g_team_grid_services.emblem_list_free = fake_free;
    grid = team_grid_create(0, 0, 40, 80, 500);
    ASSERT_NE(grid, nullptr);
  }
  void TearDown() override {
    team_grid_release(grid);
    g_team_grid_services = TeamGridServices{};
    Ui2dTest::TearDown();
  }
  int press(std::uint32_t buttons) {
    grid->buttons = buttons;
    return team_grid_update(grid);
  }
  int slot() const { return grid->players[grid->active].slot; }
  int page() const { return grid->players[grid->active].page; }
  void put(int p, int s) {
    grid->players[grid->active].page = p;
    grid->players[grid->active].slot = s;
  }
  std::uint32_t last_sound() const { return grid->last_sound; }

  TeamSelectGrid* grid = nullptr;
};

TEST_F(TeamGridTest, BuiltInPagesAndWhereTheGridOpens) {
  EXPECT_EQ(team_grid_fill_pages(grid, 1, 1, 1), 1);
  const TeamPage& p0 = grid->pages[0];
  EXPECT_EQ(p0.teams[0], 0);
  EXPECT_EQ(p0.teams[19], 19);
  // Page 1: teams 20..31, then the one hidden team whose bit is set.
  EXPECT_EQ(grid->pages[1].teams[11], 31);
  EXPECT_EQ(grid->pages[1].teams[12], 62);
  EXPECT_EQ(grid->pages[1].teams[13], kGridEmptySlot);
  EXPECT_EQ(grid->pages[4].icon, -1);
  EXPECT_EQ(grid->pages[5].icon, 20085);
  EXPECT_EQ(grid->pages[10].teams[0], 64);
  EXPECT_EQ(grid->pages[18].teams[2], 201);
  EXPECT_EQ(grid->pages[18].teams[3], kGridEmptySlot);
  EXPECT_EQ(grid->pages[14].icon, -1);
  EXPECT_STREQ(grid->pages[10].name, "");  // no league names without the database's
  EXPECT_EQ(team_grid_in_slot_view(grid), 0);
  EXPECT_TRUE(team_grid_has_team(grid, 201));
  EXPECT_FALSE(team_grid_has_team(grid, 202));
  EXPECT_EQ(team_grid_move_cursor(grid, 0, 202), 0);

  // Only one kind of page: slot view on its first team.
  TeamSelectGrid* clubs = team_grid_create(1, 1, 0, 0, 500);
  EXPECT_EQ(team_grid_fill_pages(clubs, 0, 0, 1), 1);
  EXPECT_EQ(team_grid_in_slot_view(clubs), 1);
  EXPECT_EQ(team_grid_current_team(clubs), 64);
  EXPECT_EQ(team_grid_region(clubs), 1);
  EXPECT_EQ(clubs->columns, 4);
  team_grid_release(clubs);
}

TEST_F(TeamGridTest, SlotViewMovesNeverStopOnAnEmptySlot) {
  team_grid_fill_pages(grid, 1, 0, 1);
  ASSERT_EQ(team_grid_move_cursor(grid, 0, 199), 1);  // page 18: teams in slots 0..2
  ASSERT_EQ(team_grid_in_slot_view(grid), 1);
  struct Case {
    int from;
    std::uint32_t button;
    int to;
    bool sound;
  };
  const Case cases[] = {
      {2, kGridRight, 0, true},   // past the last team wraps to the row's start
      {0, kGridLeft, 2, true},    // the row's end is empty: back to the last team
      {1, kGridDown, 1, false},   // nothing below in the column: no move, no sound
      {1, kGridUp, 1, false},
      {0, kGridRight, 1, true},
  };
  for (const Case& c : cases) {
    put(18, c.from);
    grid->last_sound = 0;
    EXPECT_EQ(press(c.button), 0);
    EXPECT_EQ(slot(), c.to) << "from " << c.from << " button " << c.button;
    EXPECT_EQ(last_sound() == kSoundMenuCursor, c.sound) << "from " << c.from;
  }
  // A full page wraps vertically within its 20 slots.
  put(10, 2);
  press(kGridUp);
  EXPECT_EQ(slot(), 17);
  press(kGridDown);
  EXPECT_EQ(slot(), 2);
  // An empty slot left by the caller goes back to a team on the next move.
  put(18, 7);
  press(kGridPreviousPage | kGridNextPage);  // both: previous wins
  EXPECT_EQ(page(), 17);
  EXPECT_EQ(last_sound(), kSoundMenuValue);
  put(18, 7);
  press(kGridRight);
  EXPECT_EQ(slot(), 2);
}

TEST_F(TeamGridTest, PagesTurnOverExistingPagesWithWrapAround) {
  team_grid_fill_pages(grid, 1, 0, 1);
  team_grid_move_cursor(grid, 0, 51);  // page 5
  press(kGridPreviousPage);
  EXPECT_EQ(page(), 3);  // page 4 does not exist
  put(18, 0);
  press(kGridNextPage);
  EXPECT_EQ(page(), 0);
  EXPECT_EQ(team_grid_region(grid), 0);
  // A page of one team is skipped unless single-team pages are allowed.
  TeamPage one{};
  std::fill(std::begin(one.teams), std::end(one.teams), kGridEmptySlot);
  one.teams[0] = 125;
  one.icon = 20238;
  team_grid_set_page(grid, 20, &one);
  put(18, 0);
  press(kGridNextPage);
  EXPECT_EQ(page(), 0);
  grid->single_team_pages = 1;
  put(18, 0);
  press(kGridNextPage);
  EXPECT_EQ(page(), 20);
  EXPECT_EQ(team_grid_region(grid), 2);
}

TEST_F(TeamGridTest, MarksSelectAndCancelAndTheWaysOut) {
  team_grid_fill_pages(grid, 1, 0, 1);
  team_grid_move_cursor(grid, 0, 70);
  EXPECT_EQ(press(kGridSelect), 2);
  EXPECT_EQ(last_sound(), kSoundMenuDecide);
  EXPECT_EQ(press(kGridSelect), 0);
  EXPECT_EQ(last_sound(), kSoundMenuRefused);
  EXPECT_EQ(press(kGridCancel), 1);
  EXPECT_EQ(last_sound(), kSoundMenuBack);
  // Cancel on an unmarked slot returns to the page board on slot 0.
  EXPECT_EQ(press(kGridCancel), 0);
  EXPECT_EQ(team_grid_in_slot_view(grid), 0);
  EXPECT_EQ(slot(), 0);
  // Locked: the board cannot be reached; cancel leaves only when nothing is marked.
  grid->locked = 1;
  EXPECT_EQ(team_grid_set_slot_view(grid, 0), 0);
  EXPECT_EQ(team_grid_set_slot_view(grid, 1), 1);
  team_grid_set_team(grid, 5, 1);
  EXPECT_EQ(press(kGridCancel), 0);
  EXPECT_EQ(last_sound(), kSoundMenuRefused);
  team_grid_set_all(grid, 0);
  EXPECT_EQ(press(kGridCancel), 3);
  EXPECT_EQ(last_sound(), kSoundMenuBack);
  // A locked player's input is dropped.
  grid->players[0].input_locked = 1;
  EXPECT_EQ(press(kGridSelect), 0);
}

TEST_F(TeamGridTest, PageBoardSelectsSingleTeamsAndOpensTheOthers) {
  team_grid_fill_pages(grid, 1, 0, 1);
  TeamPage one{};
  std::fill(std::begin(one.teams), std::end(one.teams), kGridEmptySlot);
  one.teams[0] = kGridRandomTeam;
  one.teams[1] = 64;  // the random place counts as one team even with more
  one.icon = 20238;
  team_grid_set_page(grid, 24, &one);
  put(24, 0);
  EXPECT_EQ(press(kGridSelect), 2);
  EXPECT_EQ(grid->pages[24].marks[0], 1);
  EXPECT_EQ(team_grid_current_team(grid), kGridRandomTeam);
  // Another page's cancel does nothing while a mark stands; the marked
  // single team is unmarked by its own cancel.
  put(0, 0);
  EXPECT_EQ(press(kGridCancel), 0);
  put(24, 0);
  EXPECT_EQ(press(kGridCancel), 1);
  put(0, 0);
  EXPECT_EQ(press(kGridCancel), 3);
  EXPECT_EQ(last_sound(), kSoundMenuBack);
  team_grid_set_exit_sound(grid, 0);
  grid->last_sound = 0;
  EXPECT_EQ(press(kGridCancel), 3);
  EXPECT_EQ(last_sound(), 0u);
  // Select on a page of many teams opens its slot view on slot 0.
  put(10, 0);
  EXPECT_EQ(press(kGridSelect), 0);
  EXPECT_EQ(team_grid_in_slot_view(grid), 1);
  EXPECT_EQ(team_grid_current_team(grid), 64);
}

TEST_F(TeamGridTest, PageBoardMovesAcrossRegionsAndRows) {
  team_grid_fill_pages(grid, 1, 0, 1);
  struct Case {
    int from;
    std::uint32_t button;
    int to;
  };
  const Case cases[] = {
      {0, kGridDown, 5},     {5, kGridDown, 10},  {10, kGridDown, 15},
      {15, kGridDown, 0},    // region 2 is empty: the second search finds row 0
      {0, kGridUp, 15},      {3, kGridRight, 0},  // page 4 does not exist: wraps in the row
      {0, kGridLeft, 3},     {13, kGridRight, 10}, {17, kGridLeft, 16},
  };
  for (const Case& c : cases) {
    team_grid_set_active_page(grid, c.from);
    press(c.button);
    EXPECT_EQ(page(), c.to) << "from " << c.from << " button " << c.button;
    EXPECT_EQ(team_grid_region(grid), c.to < 10 ? 0 : 1);
  }
}

TEST_F(TeamGridTest, PadHandlersRaiseFlagsForTheGridsOwnSlotOnly) {
  team_grid_fill_pages(grid, 1, 0, 1);
  auto frame = [](int controller, std::uint32_t pressed) {
    for (PadState& s : g_pad_library.states) s = PadState{};
    g_pad_library.states[controller].pressed = pressed;
    g_pad_library.states[controller].held = pressed;
    g_pad_library.states[controller].repeat = pressed;
    pad_event_update(g_pad_events.work);
  };
  frame(1, PAD_FACE_BOTTOM);
  EXPECT_EQ(grid->buttons, 0u);
  frame(0, PAD_FACE_BOTTOM);
  EXPECT_EQ(grid->buttons, static_cast<std::uint32_t>(kGridSelect));
  EXPECT_EQ(team_grid_update(grid), 0);
  EXPECT_EQ(team_grid_in_slot_view(grid), 1);
  frame(0, PAD_L1);
  EXPECT_EQ(grid->buttons, static_cast<std::uint32_t>(kGridPreviousPage));
  // The redraw clears whatever no update took.
  team_grid_redraw(grid);
  EXPECT_EQ(grid->buttons, 0u);
  team_grid_release(grid);
  grid = nullptr;
  frame(0, PAD_FACE_BOTTOM);  // no handler left to reach a freed grid
}

TEST_F(TeamGridTest, RedrawShowsTheActivePlayersPageAndCursorsOnIt) {
  team_grid_fill_pages(grid, 1, 0, 1);
  team_grid_move_cursor(grid, 0, 66);
  team_grid_move_cursor(grid, 1, 0);
  team_grid_set_team(grid, 64, 1);
  team_grid_redraw(grid);
  EXPECT_EQ(grid->emblems->cells[2].team, 66);
  EXPECT_EQ(grid->emblems->cells[0].emblem->colours[0][0], 128);  // marked: grey
  EXPECT_EQ(grid->emblems->cells[1].emblem->colours[0][0], 255);
  EXPECT_EQ(grid->cursor_frames[0]->visible, 1);
  EXPECT_EQ(grid->cursor_frames[1]->visible, 0);  // player 1 is on another page
  team_grid_set_player(grid, 1);
  team_grid_redraw(grid);
  EXPECT_EQ(grid->emblems->cells[0].team, 0);
  EXPECT_EQ(grid->cursor_frames[0]->visible, 0);
  EXPECT_EQ(grid->cursor_frames[1]->visible, 1);
  team_grid_set_slot_view(grid, 0);
  team_grid_redraw(grid);
  EXPECT_EQ(grid->emblems->visible, 0);
  EXPECT_EQ(grid->page_cursor->visible, 1);
}

TEST_F(TeamGridTest, EmblemCellsHideKeepAndFallBack) {
  team_grid_release(grid);  // the fixture's grid holds emblems of its own
  grid = nullptr;
  for (const auto& [team, refs] : g_emblem_refs) EXPECT_EQ(refs, 0) << "team " << team;
  const float rect[4] = {0, 0, 40, 40};
  EmblemGrid* g = emblem_grid_create(1, rect, 2, 2);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(emblem_grid_create(1, rect, 0, 2), nullptr);
  EXPECT_EQ(g_emblem_refs[kPlaceholderEmblemTeam], 4);
  const std::int32_t teams[4] = {5, 6, kGridEmptySlot, 150};
  emblem_grid_set_teams(g, teams, 4);
  EXPECT_EQ(g_emblem_refs[5], 1);
  EXPECT_EQ(g_emblem_refs[kPlaceholderEmblemTeam], 2);  // cell 2 kept its emblem, cell 3 fell back
  EXPECT_EQ(g->cells[3].emblem->texture, g_emblem_texture);
  EXPECT_EQ(g->cells[2].has_team, 0);
  EXPECT_EQ(g->cells[2].emblem->visible, 0);
  // The same team again only shows; an empty id hides without releasing.
  const std::int32_t again[2] = {5, kGridEmptySlot};
  emblem_grid_set_teams(g, again, 2);
  EXPECT_EQ(g_emblem_refs[5], 1);
  EXPECT_EQ(g_emblem_refs[6], 1);
  EXPECT_EQ(g->cells[1].emblem->visible, 0);
  float r[4];
  emblem_grid_cell_rect(g, r, 3);
  EXPECT_FLOAT_EQ(r[0], 40.0f);
  EXPECT_FLOAT_EQ(r[1], 40.0f);
  EXPECT_FLOAT_EQ(r[2], 32.0f);
  EXPECT_EQ(emblem_grid_cell(g, 99), &g->cells[3]);
  emblem_cell_set_shadow(&g->cells[0], 1);
  EXPECT_EQ(g->cells[0].shadow->visible, 1);
  emblem_grid_release(g);
  for (const auto& [team, refs] : g_emblem_refs) EXPECT_EQ(refs, 0) << "team " << team;
}

TEST_F(TeamGridTest, PageArrowsMoveInStep) {
  const float rect[4] = {0, 0, 200, 0};
  PageArrows* a = page_arrows_create(7, rect);
  PageArrows* b = page_arrows_create(0, rect);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(page_arrows_create(0, nullptr), nullptr);
  EXPECT_EQ(a->kind, 3);
  EXPECT_FLOAT_EQ(a->rect[3], 16.0f);
  page_arrows_play(a, 2);
  g_object_frames.frames = 100;
  page_arrows_play(b, 2);
  page_arrows_sync(a);
  EXPECT_EQ(a->key, 100 % 46);
  EXPECT_EQ(a->key, b->key);
  page_arrows_play(a, 0);
  EXPECT_EQ(a->key, 0);
  page_arrows_release(a);
  page_arrows_release(b);
}

}  // namespace
