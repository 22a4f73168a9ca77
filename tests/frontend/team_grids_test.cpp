// The two team-select grids before a match: turns of one controller, both
// sides at once, backing out of the second turn, and the random button.
#include <gtest/gtest.h>

#include <set>

#include "core/memory_area.h"
#include "frontend/pad_bindings.h"
#include "frontend/side_select.h"
#include "frontend/team_grids.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/team_data.h"
#include "modes/emblem_sprites.h"
#include "modes/team_records.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "ui2d/draw_layers.h"
#include "ui2d/fonts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/sprites.h"
#include "ui2d/team_grid.h"
#include "ui2d/ui2d.h"

namespace {

class TeamGridsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    init_node_systems();
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    reset_object_lists();
    init_pad_event_handlers();
    mnPadEvInit();
    g_team_grid_services = TeamGridServices{};  // no team database behind the grids
    g_side_select.human_sides = 1;
    g_side_menu_pad[0] = 0;
    g_side_menu_pad[1] = 0;
    g_team_grids = TeamGrids{};
    g_menu_words = MenuPadWords{};
  }
  void TearDown() override {
    release_team_grids();
    g_menu_words = MenuPadWords{};
    g_side_select.human_sides = 0;
    reset_2d_frame();
    free_glyph_cache();
    free_fonts();
    TexTerm();
  }
  void open(int grid_mode) {
    g_team_grids.grid_mode = grid_mode;
    open_team_grids();
  }
  // One input frame of a side's grid with the grid buttons and menu button.
  int turn(int side, std::uint32_t buttons, std::int32_t menu = 0) {
    g_team_grids.grid[side]->buttons = buttons;
    g_menu_words.button[0] = menu;
    const int r = team_grid_turn_input(side);
    g_menu_words = MenuPadWords{};
    return r;
  }
};

TEST_F(TeamGridsTest, EachGridOpensOnTheSpecialPageBoard) {
  open(0);
  for (int side = 0; side < 2; ++side) {
    TeamSelectGrid* g = g_team_grids.grid[side];
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(team_grid_in_slot_view(g), 0);
    EXPECT_EQ(g->pages[0].teams[0], 64);
    EXPECT_EQ(g->pages[0].teams[3], 178);
    EXPECT_EQ(g->pages[0].teams[4], kGridEmptySlot);
    EXPECT_EQ(g->pages[0].icon, 20087);
    EXPECT_EQ(g->players[1].shown, 0);
    EXPECT_EQ(g->pad_slot, 0) << "one human side: both grids on its controller";
  }
  EXPECT_EQ(team_grid_mode(g_team_grids.grid[1]), 0);
}

TEST_F(TeamGridsTest, OneControllerChoosesHomeThenAwayAndCanStepBack) {
  open(0);
  EXPECT_EQ(turn(0, kGridSelect), 0);      // open the page
  EXPECT_EQ(turn(0, kGridRight), 0);       // team 70
  EXPECT_EQ(g_match_teams.ids[0], 70);
  EXPECT_EQ(turn(0, kGridSelect), 0);      // confirmed: the away side's turn
  EXPECT_EQ(g_team_grids.selected[0], 1);
  EXPECT_EQ(g_team_grids.grid_mode, 1);
  EXPECT_EQ(team_grid_mode(g_team_grids.grid[1]), 1);
  // Back on the away side's page board: home chooses again, unconfirmed.
  EXPECT_EQ(turn(1, kGridCancel), 0);
  EXPECT_EQ(g_team_grids.grid_mode, 0);
  EXPECT_EQ(g_team_grids.selected[0], 0);
  EXPECT_EQ(g_team_grids.grid[0]->pages[0].marks[1], 0);
  // Again, and this time the away side confirms too.
  EXPECT_EQ(turn(0, kGridSelect), 0);
  EXPECT_EQ(turn(1, kGridSelect), 0);
  EXPECT_EQ(turn(1, kGridDown), 0);        // nothing below: stays on 64
  EXPECT_EQ(turn(1, kGridSelect), 2);
  EXPECT_EQ(g_match_teams.ids[0], 70);
  EXPECT_EQ(g_match_teams.ids[1], 64);
  EXPECT_EQ(g_match_settings.team_ids[1], 64);
  // Back from the home side's page board leaves the screen.
  release_team_grids();
  open(0);
  EXPECT_EQ(turn(0, kGridCancel), 1);
}

TEST_F(TeamGridsTest, HoldingRandomRollsEveryFourFramesAndNeverTheOtherSidesTeam) {
  open(0);
  turn(0, kGridSelect);
  turn(0, kGridSelect);  // home: 64
  ASSERT_EQ(g_team_grids.grid_mode, 1);
  turn(1, kGridSelect);  // the away side's special page, in slot view
  int rolls = 0;
  std::set<int> seen;
  for (int frame = 0; frame < 200; ++frame) {
    const int before = g_team_grids.random_countdown[1];
    turn(1, 0, frame == 0 ? kMenuExtra : 0x200000);
    if (g_team_grids.random_countdown[1] == kRandomRollFrames && before != kRandomRollFrames) ++rolls;
    EXPECT_NE(g_match_teams.ids[1], 64) << "frame " << frame;
    seen.insert(g_match_teams.ids[1]);
  }
  EXPECT_EQ(rolls, 50);  // frames 0, 4, 8 ... 196
  EXPECT_EQ(g_team_grids.random_category[1], 3) << "from slot view: the special teams";
  EXPECT_GE(seen.size(), 3u);
  // A confirmed side does not roll with both sides choosing at once.
  release_team_grids();
  g_team_grids = TeamGrids{};
  open(2);
  g_team_grids.selected[0] = 1;
  const int team = team_grid_current_team(g_team_grids.grid[0]);
  g_menu_words.button[0] = 0x200000;
  team_grid_side_input(0);
  EXPECT_EQ(team_grid_current_team(g_team_grids.grid[0]), team);
}

TEST_F(TeamGridsTest, TheChartShowsTheEmblemOfEachSidesTeam) {
  const auto shown = [](int side) {
    g_team_grids.screen_flags |= 4 | 8;
    redraw_team_grids();
    const Sprite* s = emblem_sprite(side);
    return s && s->visible;
  };
  open(0);
  EXPECT_FALSE(shown(0)) << "a page board shows no team";
  turn(0, kGridSelect);
  EXPECT_TRUE(shown(0));
  EXPECT_EQ(g_team_grids.chart_team[0], 64);
  EXPECT_FALSE(shown(1)) << "the away side is not shown before its turn";
  turn(0, kGridRight);
  turn(0, kGridSelect);
  turn(1, kGridSelect);
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(shown(1));
  EXPECT_EQ(g_team_grids.chart_team[0], 70);
  EXPECT_EQ(g_team_grids.chart_team[1], 64);
  release_team_grids();
  EXPECT_EQ(emblem_sprite(0), nullptr);
  EXPECT_EQ(g_emblem_sprites.group, nullptr);
}

}  // namespace
