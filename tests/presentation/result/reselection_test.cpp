// The team reselection after a match: its grid pages, the sides' choosing
// steps with one or two controllers, the edited-team entry, the held random
// button, backing out and the texture cache's choice of slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "support/gfx_window.h"
#include "frontend/unlocks.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/controller_rows.h"
#include "match/core/match_state.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "presentation/menu_list.h"
#include "presentation/result/reselection.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_screens.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "ui2d/draw_layers.h"
#include "ui2d/fonts.h"
#include "ui2d/image_catalog.h"
#include "ui2d/layouts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/sprites.h"
#include "ui2d/team_grid.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "writers/demo_manifest.h"

namespace {

// Drives the reselection's step machine without the game's main loop and checks the teams, side
// states and chain codes it leaves in globals. The fixture readies area 1, the texture registry,
// the pad events and the generated grid layout. play() then describes a finished match and runs
// the first two steps, and frame() puts buttons on one grid and runs one more step. Cursor moves
// show in g_match_teams, decided teams in g_match_settings, and the current step in
// g_result_work.sub_step. Once the last step has returned its chain code g_reselection is null, so
// w() may be used only between play() and that call.
class ReselectionTest : public ::testing::Test {
 protected:
  // A fatal failure in here makes GoogleTest skip the test body, so a test never starts without
  // its grid layout. TearDown still runs then.
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    init_node_systems();
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    reset_object_lists();
    init_pad_event_handlers();
    g_team_grid_services = TeamGridServices{};
    reset_match_state();
    reset_result_records();
    // The grid's layout, as the generator writes it.
    const writers::DemoFileRow* row = writers::find_demo_file(kReselectionGridLayout);
    ASSERT_NE(row, nullptr);
    // The bytes live in a fixture member, not in a local, so they stay valid from their
    // registration until TearDown has freed the layout.
    grid_layout_ = row->write({});
    ASSERT_NE(add_layout_file(kReselectionGridLayout, grid_layout_.data(), grid_layout_.size()), nullptr);
  }
  // This also runs after tests that have already finished the reselection or freed the grid layout
  // themselves, so these calls must accept that there is nothing left to free. The reselection
  // goes first, while the layout, fonts and textures it was set up with still exist.
  void TearDown() override {
    free_reselection();
    free_reselection_resources(0);
    free_layout_file(kReselectionGridLayout);
    reset_result_records();
    reset_match_state();
    reset_2d_frame();
    free_glyph_cache();
    free_fonts();
    TexTerm();
  }
  // The finished match: its teams, and the pads that played each side.
  void play(int team0, int team1, std::initializer_list<std::pair<int, int>> pads, int variant = 0) {
    // The teams are stored twice because the tests read both places: the cursor changes
    // g_match_teams while a side is choosing, and g_match_settings is checked once the choice is
    // final or abandoned.
    g_match_settings.team_ids[0] = static_cast<std::uint16_t>(team0);
    g_match_settings.team_ids[1] = static_cast<std::uint16_t>(team1);
    g_match_teams.ids[0] = static_cast<TeamId>(team0);
    g_match_teams.ids[1] = static_cast<TeamId>(team1);
    int row = 0;
    // The pairs fill the controller rows from row 0 in the order given: {{0, 0}, {1, 1}} puts pad
    // 0 on side 0 in row 0 and pad 1 on side 1 in row 1. A side that no pair mentions has no pad
    // of its own.
    for (auto [pad, side] : pads) {
      g_controller_slots.rows[row].controller_index = static_cast<std::uint8_t>(pad);
      g_controller_slots.rows[row].team_index = static_cast<std::uint8_t>(side);
      ++row;
    }
    g_result_work.reselection_variant = static_cast<std::uint8_t>(variant);
    // Step 0 restarts the machine, which lets one test call play() more than once. The two runs
    // below take it to step 2, where the sides choose and frame() has an effect.
    g_result_work.sub_step = 0;
    ASSERT_EQ(run_reselection(), 0);  // set-up
    ASSERT_EQ(run_reselection(), 0);  // start
    ASSERT_EQ(g_result_work.sub_step, 2);
    ASSERT_NE(g_reselection, nullptr);
  }
  // One input frame with grid buttons on a side's grid.
  int frame(int grid, std::uint32_t buttons) {
    // The buttons go straight to the grid, past the pad events. The index names the grid being
    // operated, not the pad: with a single controller, frame(1, ...) is still pad 0 choosing for
    // side 1.
    g_reselection->grid[grid]->buttons = buttons;
    return run_reselection();
  }
  ReselectionWork& w() { return *g_reselection; }
  std::vector<std::uint8_t> grid_layout_;
};

TEST(ReselectionPages, TableWithHiddenTeamsByUnlock) {
  std::int32_t teams[kReselectionPageSlots];
  std::uint32_t caption = 0, image = 0;
  // The call returns the number of teams and fills their ids from slot 0, so the 20 teams of page
  // 0 end at slot 19. The caption and image pointers may be null, as further calls here show.
  EXPECT_EQ(reselection_page_teams(0, teams, &caption, &image), 20);
  EXPECT_EQ(teams[19], 19);
  EXPECT_EQ(caption, 0x66007Du);
  EXPECT_EQ(image, 20087u);
  // No system data: the hidden teams stay locked and off their pages.
  EXPECT_EQ(reselection_page_teams(1, teams, &caption, &image), 12);
  // The slot after the last team holds kReselectionNone: 12 teams take slots 0 to 11, and slot 12
  // marks the end.
  EXPECT_EQ(teams[12], kReselectionNone);
  EXPECT_EQ(reselection_page_teams(3, teams, nullptr, nullptr), 12);
  EXPECT_EQ(team_unlocked_or_normal(56), 1);
  EXPECT_EQ(team_unlocked_or_normal(57), 0);
  EXPECT_EQ(team_unlocked_or_normal(64), 1);
  EXPECT_EQ(reselection_page_teams(4, teams, &caption, &image), 6);
  EXPECT_EQ(teams[0], 51);
  EXPECT_EQ(reselection_page_teams(17, teams, &caption, &image), 3);
  EXPECT_EQ(teams[2], 201);
  EXPECT_EQ(image, 20095u);
  EXPECT_EQ(reselection_page_teams(23, teams, &caption, &image), 1);
  EXPECT_EQ(teams[0], 234);
  EXPECT_EQ(caption, 0x3B0011u);
  EXPECT_EQ(reselection_page_teams(5, teams, &caption, &image), 0);
  // Picture 0 means that the page has none; the test of the generated pack skips pages by this
  // value.
  EXPECT_EQ(image, 0u);
  EXPECT_EQ(reselection_page_teams(24, teams, &caption, &image), 0);
}

// The generated data carries the grid's layout and, in the pack of the
// reselection's first language key, the picture of every page that has one.
TEST_F(ReselectionTest, TheGeneratedPackHoldsThePictureOfEveryPage) {
  const writers::DemoFileRow* row = writers::find_demo_file(language_key_file(kReselectionPackKeys[0]));
  ASSERT_NE(row, nullptr);
  const std::vector<std::uint8_t> stored = row->write({});
  void* unpacked = unpack_block_in_area(stored.data(), stored.size(), 1);
  ASSERT_NE(unpacked, nullptr);
  const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
  ASSERT_NE(texture_pack_loaded(row->id, static_cast<std::uint8_t*>(unpacked), size, 1, false), nullptr);
  // The unpacked block is freed before the lookups below, so the registered pictures have to stand
  // without it.
  heap_free(unpacked);
  int pictures = 0;
  for (int page = 0; page < kReselectionPages; ++page) {
    std::int32_t teams[kReselectionPageSlots];
    std::uint32_t image = 0;
    reselection_page_teams(page, teams, nullptr, &image);
    if (!image) continue;
    ++pictures;
    const RegisteredTexture* t = find_texture(image);
    ASSERT_NE(t, nullptr) << "page " << page << " picture " << image;
    EXPECT_GE(image_width(t->image), 16) << image;
  }
  // The fixed count keeps the loop from passing by skipping pages: if the table lost its picture
  // ids, no lookup would be made and only this line would fail.
  EXPECT_EQ(pictures, 14);
  free_texture_pack(row->id);
  // 20087 is the picture of page 0, so it was registered a moment ago and must have gone with its
  // pack.
  EXPECT_EQ(find_texture(20087), nullptr);
}

// The set-up waits for the grid's layout, but not for ever; the screen's
// files are freed only where the reselection loaded them itself.
TEST_F(ReselectionTest, TheSetUpWaitsForItsLayoutAndFreesOnlyWhatItLoaded) {
  // SetUp has already registered the grid layout, so the load finds it and leaves its flag at 0.
  // The free that follows must therefore keep that layout.
  load_reselection_resources();
  EXPECT_EQ(g_reselection_resources.loaded, 1);
  EXPECT_EQ(g_reselection_resources.layouts[1], 0) << "the grid layout was there already";
  free_reselection_resources(0);
  EXPECT_NE(find_layout_file(kReselectionGridLayout), nullptr);
  EXPECT_EQ(g_reselection_resources.loaded, 0);

  free_layout_file(kReselectionGridLayout);
  g_result_work.sub_step = 0;
  int frames = 0;
  // With the layout gone, the set-up stays in step 0 and counts on its own bound to move on. The
  // limit of 2000 only stops the test from hanging; the checks below want more than 100 frames of
  // waiting and an end before that limit.
  while (g_result_work.sub_step == 0 && frames < 2000) {
    run_reselection();
    ++frames;
  }
  EXPECT_EQ(g_result_work.sub_step, 1) << "the set-up goes on without the layout";
  EXPECT_GT(frames, 100);
  EXPECT_LT(frames, 2000);
}

TEST(ReselectionTextureCache, ReusesFillsAndNeverEvictsAChosenTeam) {
  struct Case {
    std::int32_t cache[4];
    int team;
    int chosen[2];
    int slot;
    bool hit;
  };
  // The order of preference is a slot that already holds the team, then an empty one (-1), then
  // one whose team neither side has chosen, and otherwise -1 for no slot. In the third case slot 2
  // is taken because it is empty, although the 5 in slot 0 could have been replaced. In the last
  // case every slot holds 10 or 20, both chosen, so team 30 gets none.
  const Case cases[] = {
      {{-1, -1, -1, -1}, 10, {10, 20}, 0, false},
      {{5, 10, -1, -1}, 10, {10, 20}, 1, true},
      {{5, 6, -1, 7}, 20, {10, 20}, 2, false},
      {{10, 5, 6, 7}, 20, {10, 20}, 1, false},   // 5 is neither chosen team: freed
      {{10, 20, 10, 20}, 30, {10, 20}, -1, false},
  };
  for (const Case& c : cases) {
    // Starting from true makes a miss count only if the function itself writes false.
    bool hit = true;
    EXPECT_EQ(texture_cache_slot(c.cache, c.team, c.chosen, &hit), c.slot) << c.team;
    EXPECT_EQ(hit, c.hit) << c.team;
  }
}

TEST_F(ReselectionTest, OneControllerPicksBothTeamsThenTheTeamsLoad) {
  play(3, 70, {{0, 0}});
  EXPECT_EQ(w().state[0], kSideOwnTeam);
  EXPECT_EQ(w().state[1], kSideNoPad);
  EXPECT_EQ(w().chosen[0], 3);
  EXPECT_EQ(w().grid[1]->pad_slot, 0) << "the side without a pad is operated by the other side's pad";
  EXPECT_EQ(frame(0, kGridRight), 0);
  EXPECT_EQ(g_match_teams.ids[0], 4);
  EXPECT_EQ(frame(0, kGridSelect), 0);
  // Side 1 has no pad, so the first confirmation passes pad 0 on to the other team instead of
  // making side 0 wait.
  EXPECT_EQ(w().state[0], kSideOtherTeam);
  // Now side 0's pad moves side 1's cursor on the right grid.
  EXPECT_EQ(frame(1, kGridLeft), 0);
  EXPECT_EQ(g_match_teams.ids[1], 69);
  EXPECT_EQ(g_match_teams.ids[0], 4);
  EXPECT_EQ(frame(1, kGridSelect), 0);
  // Step 3 is passed over here because neither side took the edited-team entry.
  EXPECT_EQ(g_result_work.sub_step, 4) << "both decided: the chosen teams load";
  EXPECT_EQ(g_match_settings.team_ids[1], 69);
}

TEST_F(ReselectionTest, TwoControllersWaitForEachOtherAndBackUndoesADecision) {
  play(3, 70, {{0, 0}, {1, 1}});
  EXPECT_EQ(w().state[1], kSideOwnTeam);
  EXPECT_EQ(w().pad[1], 1);
  EXPECT_EQ(frame(0, kGridSelect), 0);
  EXPECT_EQ(w().state[0], kSideWaiting);
  // Cancelling withdraws the decision, so side 0 has to select again below before the teams can
  // load, even though side 1 has decided in the meantime.
  EXPECT_EQ(frame(0, kGridCancel), 0);
  EXPECT_EQ(w().state[0], kSideOwnTeam) << "back from waiting: choosing again";
  EXPECT_EQ(frame(1, kGridSelect), 0);
  EXPECT_EQ(w().state[1], kSideWaiting);
  EXPECT_EQ(frame(0, kGridSelect), 0);
  EXPECT_EQ(g_result_work.sub_step, 4);
  EXPECT_EQ(g_match_teams.ids[0], 3);
  EXPECT_EQ(g_match_teams.ids[1], 70);
}

TEST_F(ReselectionTest, TheEditedTeamEntryPlaysTheSidesEditedTeamAndRunsTheFade) {
  play(3, 70, {{0, 0}, {1, 1}});
  TeamSelectGrid* g = w().grid[1];
  ASSERT_TRUE(team_grid_move_cursor(g, 0, kEditedTeamEntry));
  // A frame without buttons is enough for the reselection to take over the moved cursor. The side
  // then keeps two values: chosen holds the grid entry, while the match team is the id that the
  // entry stands for, 243 for side 1.
  EXPECT_EQ(frame(1, 0), 0);
  EXPECT_EQ(g_match_teams.ids[1], 243);
  EXPECT_EQ(w().chosen[1], kEditedTeamEntry);
  EXPECT_EQ(frame(1, kGridSelect), 0);
  EXPECT_EQ(frame(0, kGridSelect), 0);
  EXPECT_EQ(g_result_work.sub_step, 3) << "the edited team goes through the fade step";
  // The fade has no frames to run headless: it ends within its bound.
  for (int i = 0; i < 700 && g_result_work.sub_step == 3; ++i) run_reselection();
  EXPECT_EQ(g_result_work.sub_step, 4);
  EXPECT_EQ(g_match_settings.team_ids[1], 243);
}

TEST_F(ReselectionTest, HeldRandomOnTheClubTabDrawsClubsButNotTheOtherSidesTeam) {
  play(64, 65, {{0, 0}, {1, 1}});
  // Side 1 decides on 65; side 0's page board on a club page.
  EXPECT_EQ(frame(1, kGridSelect), 0);
  ASSERT_EQ(w().state[1], kSideWaiting);
  TeamSelectGrid* g = w().grid[0];
  g->slot_view = 0;
  ASSERT_EQ(team_grid_region(g), 1);
  std::set<int> seen;
  for (int f = 0; f < 300; ++f) {
    // The repeat event stands for one more frame of holding the button, and the run after it
    // applies the draw to side 0's team.
    on_random_button(0, kEventFaceLeft, kEventRepeat, 0);
    run_reselection();
    const int team = g_match_teams.ids[0];
    seen.insert(team);
    EXPECT_GE(team, 64);
    EXPECT_LE(team, 201);
    EXPECT_NE(team, 65);
  }
  // Ids 64 to 201 without 65 leave at most 137 teams, so more than 50 different ones in 300 frames
  // shows that the draw keeps moving through the clubs.
  EXPECT_GT(seen.size(), 50u);
  // Releasing the button starts a new pool at the next press.
  on_random_button(0, kEventFaceLeft, kEventReleased, 0);
  EXPECT_EQ(w().random_state[0], kRandomStateNewPress);
}

TEST_F(ReselectionTest, BackWithoutTheRematchOfferReturnsToTheResultMenu) {
  play(3, 70, {{0, 0}});
  TeamSelectGrid* g = w().grid[0];
  g->slot_view = 0;
  EXPECT_EQ(frame(0, kGridCancel), 0);
  // Step 8 is the finish: the next run frees the reselection and returns the chain code, after
  // which g and w() no longer point at anything usable.
  EXPECT_EQ(g_result_work.sub_step, 8);
  EXPECT_EQ(run_reselection(), kChainResultMenu);
  EXPECT_EQ(g_reselection, nullptr);
  EXPECT_EQ(g_match_settings.team_ids[0], 3);
}

TEST_F(ReselectionTest, BackWithTheRematchOfferAsksFirstAndNoKeepsChoosing) {
  play(3, 70, {{0, 0}}, 2);
  // play() passed variant 2, and its two runs have already brought it to 1.
  EXPECT_EQ(g_result_work.reselection_variant, 1) << "the variant's fade began";
  TeamSelectGrid* g = w().grid[0];
  g->slot_view = 0;
  EXPECT_EQ(frame(0, kGridCancel), 0);
  ASSERT_NE(w().quit_question, nullptr);
  EXPECT_EQ(g_menu_pad_slot, 0);
  ConfirmWindow* q = w().quit_question;
  // The test answers in place of the menu by calling the choice's handler and then the window's
  // exit. Choice 1 is no and choice 0 is yes. The exit clears quit_question, so the pointer is
  // fetched again for the second question.
  q->choices[1](0, 0, 0, -1);  // no
  q->exit(-1);
  EXPECT_EQ(w().quit_question, nullptr);
  EXPECT_EQ(g_result_work.sub_step, 2);
  // Asked again, yes leaves the match.
  EXPECT_EQ(frame(0, kGridCancel), 0);
  ASSERT_NE(w().quit_question, nullptr);
  q = w().quit_question;
  q->choices[0](0, 0, 0, -1);
  q->exit(-1);
  EXPECT_EQ(g_result_work.sub_step, 8);
  // Leaving from the rematch offer ends in kChainLeave, where backing out without the offer
  // returns to the result menu.
  EXPECT_EQ(run_reselection(), kChainLeave);
}

TEST_F(ReselectionTest, TheRematchRestartsTheSameTeamsAndSetsUpOtherTeamsAfresh) {
  struct Case {
    int team1_after;
    int code;
    std::uint8_t request;
  };
  // play() sets up 3 against 70, so 70 counts as the same match and restarts at once, while 69 is
  // a new team and leaves with a request for the next match.
  const Case cases[] = {{70, kChainPlayAgain, 0}, {69, kChainLeave, kNextMatchReselected}};
  for (const Case& c : cases) {
    // The request is cleared for each case, so the value read below comes from this case's finish
    // alone.
    g_result_control = ResultControl{};
    play(3, 70, {{0, 0}});
    // Writing the team and jumping to step 8 stands in for choosing and loading, so only the
    // finish's decision is tested.
    g_match_settings.team_ids[1] = static_cast<std::uint16_t>(c.team1_after);
    w().rematch = 1;
    g_result_work.sub_step = 8;
    EXPECT_EQ(run_reselection(), c.code) << c.team1_after;
    EXPECT_EQ(g_result_control.next_match_request, c.request) << c.team1_after;
    EXPECT_EQ(g_result_work.teams_reselected, 1);
    EXPECT_EQ(g_match_settings.team_ids[1], c.team1_after) << "the chosen team stays";
  }
}

// The arrows move the cursor to another team before it is confirmed: the
// team under the cursor is the one that plays, on to the finish, which
// leaves the match for a full set-up of the new team (a quick restart would
// keep the first match's figures and kits).
TEST_F(ReselectionTest, ArrowsBeforeConfirmingPlayTheTeamUnderTheCursor) {
  // Both sides start on 64. One step to the right takes side 0 to 65 and side 1 confirms 64
  // unmoved, so a finish that fell back to the first match's teams would show 64 for side 0.
  play(64, 64, {{0, 0}});
  EXPECT_EQ(frame(0, kGridRight), 0);
  EXPECT_EQ(frame(0, kGridSelect), 0);
  ASSERT_EQ(w().state[0], kSideOtherTeam);
  EXPECT_EQ(frame(1, kGridSelect), 0);
  ASSERT_EQ(g_result_work.sub_step, 4);
  EXPECT_EQ(g_match_settings.team_ids[0], 65);
  EXPECT_EQ(g_match_settings.team_ids[1], 64);
  w().rematch = 1;
  g_result_work.sub_step = 8;
  EXPECT_EQ(run_reselection(), kChainLeave);
  EXPECT_EQ(g_result_control.next_match_request, kNextMatchReselected);
  EXPECT_EQ(g_match_teams.ids[0], 65);
  EXPECT_EQ(g_match_settings.team_ids[0], 65) << "the finish keeps the chosen team, not the first match's";
}

// The screen drawn on the headless device: each side's grid stands on its
// own half, the left from x -240 and the right from x 0, below y -100.
TEST_F(ReselectionTest, EachSidesGridIsDrawnOnItsHalf) {
  plat::Direct3DDevice8* device = testsupport::gfx_device();
  ASSERT_NE(device, nullptr);
  g_graphics.device = device;
  g_graphics.render_width = 640;
  g_graphics.render_height = 480;
  init_presets();
  update_depth_mapping();
  // Draws a fresh frame and counts the pixels that are not black inside a rectangle given in
  // screen units, with the origin in the middle of the screen.
  const auto lit_in = [&](float x, float y, float w, float h) {
    device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
    testsupport::draw_2d_frame(device);
    const std::vector<std::uint32_t> f = testsupport::read_rgb_frame(device);
    int n = 0;
    for (int py = 0; py < 480; ++py)
      for (int px = 0; px < 640; ++px) {
        // The 640 by 480 pixels are mapped to 512 by 448 units around the centre: pixel column 20
        // gives 20 * 0.8 - 256 = -240, the left grid's edge, and column 320 gives 0, the right
        // grid's.
        const float cx = static_cast<float>(px) * 512.0f / 640.0f - 256.0f, cy = static_cast<float>(py) * 448.0f / 480.0f - 224.0f;
        // The mask drops the top byte, since the clear colour 0xff000000 has it set and would
        // otherwise count as lit.
        if (cx >= x && cx < x + w && cy >= y && cy < y + h && (f[static_cast<std::size_t>(py) * 640 + px] & 0xffffffu) != 0) ++n;
      }
    return n;
  };
  play(3, 70, {{0, 0}, {1, 1}});
  // The rectangle covers about 250 by 160 pixels, so 2000 lit ones are roughly a twentieth of it.
  EXPECT_GT(lit_in(-240, -100, 200, 150), 2000) << "the left grid";
  EXPECT_GT(lit_in(0, -100, 200, 150), 2000) << "the right grid";
  EXPECT_LT(lit_in(-256, -224, 512, 60), 50) << "nothing above the grids";
  // Each grid alone (the other hidden): what it draws stands on the screen,
  // from its side's x and mostly below y -100, and the two grids' extents
  // stay apart.
  const auto frame = [&] {
    // This local frame hides the fixture's method of that name. It only draws and does not run the
    // reselection, so two pictures differ by nothing but the grids' visibility.
    device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
    testsupport::draw_2d_frame(device);
    return testsupport::read_rgb_frame(device);
  };
  const std::vector<std::uint32_t> both = frame();
  // The extents start at the opposite edges of the screen, so the first pixel found replaces them.
  // A grid that draws nothing keeps 256 and -256 and fails the checks below.
  float left[2] = {256, 256}, right[2] = {-256, -256};
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    team_grid_set_visible(w().grid[side], 0);
    const std::vector<std::uint32_t> without = frame();
    // The grid is shown again before the next side's turn, because both sides are compared with
    // the same picture of the two grids together.
    team_grid_set_visible(w().grid[side], 1);
    int below = 0, above = 0;
    for (int py = 0; py < 480; ++py)
      for (int px = 0; px < 640; ++px) {
        const std::size_t i = static_cast<std::size_t>(py) * 640 + px;
        // A pixel belongs to the hidden grid if its colour changed when that grid was switched
        // off.
        if ((both[i] & 0xffffffu) == (without[i] & 0xffffffu)) continue;
        const float cx = static_cast<float>(px) * 512.0f / 640.0f - 256.0f, cy = static_cast<float>(py) * 448.0f / 480.0f - 224.0f;
        left[side] = std::min(left[side], cx);
        right[side] = std::max(right[side], cx);
        (cy >= -100 ? below : above) += 1;
      }
    EXPECT_GT(below, 2000);
    EXPECT_LT(above, below / 4) << "the grid stands below y -100";
    // The tolerance of 16 units is 20 pixels, so the left grid may begin anywhere from -256 to
    // -224.
    EXPECT_NEAR(left[side], side == 0 ? -240.0f : 0.0f, 16.0f) << "from its side's x";
    EXPECT_LT(right[side], 256.0f);
  }
  EXPECT_LT(right[0], left[1]) << "the grids stay apart";
  free_reselection();
  EXPECT_LT(lit_in(-256, -224, 512, 448), 50) << "the grids go with the screen";
  release_presets();
  // The device pointer is global, so it is cleared for the tests that follow, after the presets
  // have been released.
  g_graphics.device = nullptr;
}

}  // namespace
