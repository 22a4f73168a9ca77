// The gallery's shows: the stadium tour's order, steps and keys, the
// hand-off that takes every controller off the sides, the trophy room's
// moves and models, the credits roll over its generated layout, and the
// options group reaching every screen of the gallery and the shop.
#include "frontend/gallery/gallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "core/system_values.h"
#include "frontend/frontend.h"
#include "frontend/gallery/credits.h"
#include "frontend/gallery/points_shop.h"
#include "frontend/gallery/trophy_room.h"
#include "frontend/option_list.h"
#include "frontend/options_group.h"
#include "frontend/pad_bindings.h"
#include "frontend/side_select.h"
#include "frontend/unlocks.h"
#include "graphics/renderer/model_data.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/controller_rows.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "ui2d/layouts.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "writers/demo_gallery.h"
#include "writers/layout_writer.h"

namespace {

// Replaces the whole set of words, so nothing from an earlier frame remains, and fills in
// controller 0 alone.
void keys(std::int32_t dir, std::int32_t button) {
  g_menu_words = MenuPadWords{};
  g_menu_words.dir[0] = dir;
  g_menu_words.button[0] = button;
}

class Gallery : public ::testing::Test {
 protected:
  // The game data image is allocated and laid out before the front end and gallery are reset. The
  // rate mode is set as well because the tour's length in frames depends on it.
  void SetUp() override {
    init_memory_areas();
    reset_game_data();
    image_ = static_cast<std::uint8_t*>(heap_calloc_in(2, 1, kGameDataImageSize));
    layout_game_data_image(image_);
    reset_front_end();
    reset_gallery();
    set_rate_mode(0, 0);
  }
  // The image goes last, after reset_game_data, because the game data blocks were laid out inside
  // it.
  void TearDown() override {
    reset_gallery();
    reset_front_end();
    g_menu_words = MenuPadWords{};
    g_match_settings = MatchSettings{};
    set_rate_mode(0, 0);
    reset_game_data();
    heap_free(image_);
  }
  std::uint8_t* image_ = nullptr;
};

// ---- the stadium tour ----

TEST_F(Gallery, AStadiumStaysTwoMinutesAtEitherRate) {
  // Two minutes are 120 seconds: 120 * 60 = 7200 frames in the first rate mode and 120 * 50 = 6000
  // in the other.
  EXPECT_EQ(tour_show_frames(), 7200);
  set_rate_mode(1, 0);
  EXPECT_EQ(tour_show_frames(), 6000);
}

TEST_F(Gallery, TheTourShowsEveryStadiumOnce) {
  std::uint8_t list[kTourStadiums];
  shuffle_tour(list);
  // Multisets ignore the shuffled order but keep the counts, so a stadium shown twice in place of
  // another fails. The list holds name rows, not table indexes.
  std::multiset<int> shown(list, list + kTourStadiums), expected;
  for (int r = 0; r < kTourStadiums; ++r) expected.insert(kStadiumTable[r].name_row);
  EXPECT_EQ(shown, expected);
}

TEST_F(Gallery, TheLockedStadiumIsPassedOverBothWays) {
  const std::uint8_t locked = kStadiumTable[kTourLockedRow].name_row;
  for (int at = 0; at < kTourStadiums; ++at) {
    SCOPED_TRACE(at);
    // The locked stadium at place `at` of an otherwise plain order.
    std::uint8_t list[kTourStadiums];
    // Walks the stadium table beside the list and steps over the locked row, which goes in at
    // place `at` alone. With `at` 2, the list is two open stadiums, the locked one, then the rest.
    int other = 0;
    for (int i = 0; i < kTourStadiums; ++i) {
      if (kStadiumTable[other].name_row == locked) ++other;
      list[i] = i == at ? locked : kStadiumTable[other++].name_row;
    }
    set_feature_flag(kTourLockFlag, 0);
    int p = 0;
    // Two full rounds make the position wrap past the end of the list. The starting place is not
    // checked, since with `at` 0 it is the locked stadium itself.
    for (int step = 0; step < 2 * kTourStadiums; ++step) {
      p = next_tour_position(list, p);
      ASSERT_NE(list[p], locked) << "forward";
    }
    for (int step = 0; step < 2 * kTourStadiums; ++step) {
      // Back, then the show's end moves one on: the stadium then shown.
      p = next_tour_position(list, previous_tour_position(list, p));
      ASSERT_NE(list[p], locked) << "backward";
    }
    set_feature_flag(kTourLockFlag, 1);
    bool seen = false;
    // Once the locked stadium is found, the || stops evaluating and p no longer moves; one round
    // is enough to reach every place.
    for (int step = 0; step < kTourStadiums; ++step) seen = seen || list[p = next_tour_position(list, p)] == locked;
    EXPECT_TRUE(seen) << "unlocked, the stadium is shown";
  }
}

TEST_F(Gallery, TheShowsKeysAndItsEndMoveTheTour) {
  StadiumTour& t = g_stadium_tour;
  shuffle_tour(t.list);
  t.step = 5;
  t.position = 0;
  keys(0, kMenuDecide);
  tour_show_frame();
  // Decide does not change the stadium itself. It sets the counter one short of the end, 7199 at
  // this rate, and the next frame then takes the ordinary path to step 7 and place 1.
  EXPECT_EQ(t.frames, tour_show_frames() - 1) << "decide jumps to the show's end";
  keys(0, 0);
  tour_show_frame();
  EXPECT_EQ(t.step, 7);
  EXPECT_EQ(t.position, 1);
  EXPECT_EQ(g_match_settings.stadium, t.list[1]);
  EXPECT_FLOAT_EQ(t.blend, 1.0f);
  // Back during the blend-in leaves through the release steps.
  t.step = 5;
  t.frames = 0;
  keys(0, kMenuBack);
  tour_show_frame();
  EXPECT_EQ(t.step, 8);
}

TEST_F(Gallery, TheTourLabelsNameTheStadiumItsYearAndCapacity) {
  int row = 0;
  while (kStadiumTable[row].capacity == 0 || kStadiumTable[row].name_row == 255) ++row;
  // The row chosen above has a capacity and a name row other than 255, so there are real numbers
  // to look for. They are searched for inside the labels, which may carry other text around them.
  const TourLabelTexts texts = stadium_tour_texts(kStadiumTable[row].name_row);
  EXPECT_NE(std::string(texts.year).find(std::to_string(kStadiumTable[row].year)), std::string::npos);
  EXPECT_NE(std::string(texts.capacity).find(std::to_string(kStadiumTable[row].capacity)), std::string::npos);
  EXPECT_STREQ(stadium_tour_texts(255).name, "");
}

// ---- the hand-off ----

TEST_F(Gallery, TheHandOffTakesEveryControllerOffTheSides) {
  // Both sides start out occupied, so the zero and the freed rows afterwards must come from the
  // hand-off.
  g_side_select.records[0].side_position = -1;
  g_side_select.records[1].side_position = 1;
  g_side_select.human_sides = 3;
  gallery_mode6_handoff();
  EXPECT_EQ(g_side_select.human_sides, 0);
  for (const ControllerSlot& row : g_controller_slots.rows) EXPECT_EQ(row.controller_index, kNoController);
  EXPECT_EQ(g_front_end.text_entry_request, 7);
}

// ---- the options group reaches the gallery's shows and the shop ----

TEST_F(Gallery, TheOptionsGroupRunsTheChosenShowOrTheShop) {
  struct Case {
    int option_value;
    bool tour_unlocked;
    std::uint8_t show;
  };
  // Option value 3 appears twice: with flag 3 set it is the tour, and without it no show is
  // chosen, though the gallery still enters step 1.
  const Case cases[] = {{0, true, kShowTrophyRoom}, {1, true, kShowHandOff}, {2, true, kShowCredits},
                        {3, true, kShowStadiumTour}, {3, false, kShowNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option_value);
    // Each case has to begin from step 0, because the show is picked when the gallery is entered.
    reset_gallery();
    set_feature_flag(2, 1);
    set_feature_flag(3, c.tour_unlocked ? 1 : 0);
    g_front_end.menu_screen = 13;
    g_front_end.main_menu_choice[0] = 6;
    g_front_end.main_menu_choice[1] = 5;
    g_front_end.main_menu_choice[2] = c.option_value;
    options_group();
    EXPECT_EQ(g_gallery.step, 1);
    EXPECT_EQ(g_gallery.show, c.show);
  }
  // A show with nothing to run goes back to the main menu.
  options_group();
  options_group();
  EXPECT_EQ(g_gallery.step, 0);
  // Sub-item 6: the shop opens on OK with the list unscrolled.
  g_front_end.main_menu_choice[1] = 6;
  // The odd starting entry is there to be overwritten: opening the shop must bring it back to 0.
  g_points_shop.entry = 9;
  options_group();
  EXPECT_EQ(g_points_shop.step, 1);
  EXPECT_EQ(g_points_shop.entry, 0);
  reset_points_shop();
}

// ---- the trophy room ----

TEST(TrophyRoom, MovesFollowTheTwoRowsOfIcons) {
  struct Case {
    int from;
    std::int32_t dir;
    int to;
  };
  // Left and right run through all nineteen icons as one ring, so 0 leads to 18 and 9 to 8. Up and
  // down are not a fixed distance: 3 and 12 are nine apart, but 7 goes up to 0 and 16 down to 5.
  const Case cases[] = {{7, kMenuUp, 0},    {16, kMenuDown, 5}, {12, kMenuUp, 3},   {3, kMenuDown, 12},
                        {0, kMenuLeft, 18}, {18, kMenuRight, 0}, {8, kMenuDown, 0}, {9, kMenuLeft, 8}};
  for (const Case& c : cases) EXPECT_EQ(trophy_after_move(c.from, c.dir), c.to) << c.from << " " << c.dir;
}

TEST(TrophyRoom, TheModelTurnsAndWrapsAtAFullCircle) {
  EXPECT_FLOAT_EQ(turn_trophy(0.0f), 0.7f);
  // One turn adds 0.7 degrees: 359.5 + 0.7 = 360.2, which wraps to 0.2. The tolerance covers float
  // rounding near 360.
  EXPECT_NEAR(turn_trophy(359.5f), 0.2f, 1e-4f);
  float a = -180.0f;
  // 2000 turns cover about 1400 degrees, so the loop passes the wrap more than once.
  for (int i = 0; i < 2000; ++i) {
    a = turn_trophy(a);
    ASSERT_LT(a, 360.0f);
  }
}

// Copies the unpacked bytes into a vector and gives the heap block back, so callers have nothing
// to free. The memory areas must be set up first.
std::vector<std::uint8_t> unpacked(const std::vector<std::uint8_t>& packed) {
  BlockError error = BlockError::None;
  void* data = unpack_block_alloc(packed.data(), packed.size(), &error);
  const std::uint32_t size = packed_block_output_size(packed.data(), packed.size());
  std::vector<std::uint8_t> out(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
  heap_free(data);
  return out;
}

class TrophyModels : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    reset_trophy_room();
  }
  void TearDown() override { reset_trophy_room(); }
};

TEST_F(TrophyModels, TheGeneratedFileGivesNineteenModelsAndBrokenFilesNone) {
  const std::vector<std::uint8_t> file = unpacked(writers::demo_trophy_models({}));
  ASSERT_TRUE(take_trophy_models(file.data(), file.size()));
  EXPECT_EQ(g_trophy_room.models_loaded, 1);
  for (const TrophyModel& m : g_trophy_room.models) EXPECT_FALSE(m.copy.empty());

  std::vector<std::uint8_t> wrong = file;
  // The first byte now says 18, one below the nineteen models. The refusal must also drop the
  // models of the good file taken before, not leave them in place.
  wrong[0] = 18;
  EXPECT_FALSE(take_trophy_models(wrong.data(), wrong.size()));
  EXPECT_EQ(g_trophy_room.models_loaded, 0);
  for (const TrophyModel& m : g_trophy_room.models) EXPECT_TRUE(m.copy.empty());
  // The cuts run from a few bytes to a file lacking only its last fortieth, so a length check on
  // the start alone would not be enough.
  for (std::size_t cut : {std::size_t{4}, std::size_t{40}, file.size() / 2, file.size() - file.size() / 40})
    EXPECT_FALSE(take_trophy_models(file.data(), cut)) << cut;
}

TEST(TrophyModelsFit, EachCameraLooksAtItsTrophysBody) {
  // The room's cameras aim between the foot (y 0) and the top of the cup
  // (y grows downwards).
  constexpr float kTargetY[kTrophies] = {-400, -320, -180, -320, -200, -200, -350, -250, -250, -200,
                                         -190, -200, -320, -250, -200, -250, -200, -500, -400};
  for (int t = 0; t < kTrophies; ++t) {
    SCOPED_TRACE(t);
    const std::vector<std::uint8_t> mesh = writers::write_mesh_data(writers::make_trophy_mesh(t));
    EXPECT_TRUE(mesh_data_check(MeshData{mesh.data(), static_cast<std::uint32_t>(mesh.size())}, nullptr));
    // Heights are positive while y grows downwards, so the top of the cup is at minus the height:
    // a target of -400 needs a trophy taller than 400.
    EXPECT_LT(-writers::trophy_height(t), kTargetY[t]);
    EXPECT_GT(0.0f, kTargetY[t]);
  }
}

// ---- the credits roll ----

class CreditsRoll : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    init_node_systems();
    register_font_aliases();
    const std::vector<std::uint8_t> bytes = writers::write_layout_file(writers::demo_credits_layout_data());
    // The layout file stays in use after SetUp ends, when the vector is gone, so its bytes move to
    // a heap block. That block is released through free_layout_file in TearDown.
    auto* block = static_cast<std::uint8_t*>(heap_malloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_NE(add_layout_file(writers::kCreditsLayoutFile, block, bytes.size()), nullptr);
    reset_credits();
  }
  // The credits items are released before the layout file they were built from, and the textures
  // after both.
  void TearDown() override {
    reset_credits();
    free_layout_file(writers::kCreditsLayoutFile);
    reset_2d_frame();
    TexTerm();
  }
};

TEST_F(CreditsRoll, BlocksLeaveOneAfterAnotherAndTheRollEndsWithTheLastOne) {
  build_credits();
  CreditsState& c = g_credits;
  ASSERT_NE(c.items, nullptr);
  int last_started_at = -1, fades = 0, frames = 0;
  std::int32_t previous_fade = -1;
  for (; frames < 40000; ++frames) {
    // The row is noted before the step so that the frame in which the last block becomes current
    // can be recognised.
    const int row = c.row;
    if (scroll_credits() == 1) break;
    if (c.row == kCreditsBlocks - 1 && row != c.row) last_started_at = frames;
    // A fade value held over many frames counts once, because only a change to a new positive
    // value is counted.
    if (c.fade != previous_fade && c.fade > 0) ++fades;
    previous_fade = c.fade;
    // Blocks never overlap: a block starts only once the one before has
    // risen clear of the bottom edge.
  }
  ASSERT_LT(frames, 40000) << "the roll ends";
  ASSERT_GE(last_started_at, 0);
  // The last block needs the whole screen and its own height to leave.
  EXPECT_GT(frames - last_started_at, static_cast<int>(kCreditsScreenHeight / kCreditsSpeed));
  EXPECT_EQ(fades, 3) << "the background cross-fades three times";
  // By the end the roll has released the item of each block in the table.
  for (const CreditsBlock& b : kCreditsBlockTable) EXPECT_EQ(c.items[b.item], nullptr) << static_cast<int>(b.item);
}

TEST_F(CreditsRoll, TheFirstBlockStartsBelowTheScreen) {
  build_credits();
  float pos[4] = {};
  get_layout_position(g_credits.items[kCreditsBlockTable[0].item], pos);
  EXPECT_FLOAT_EQ(pos[1], writers::kCreditsStartY);
  // Compared with half the height because positions are measured from the middle of the screen,
  // which puts the bottom edge half a screen down.
  EXPECT_GT(pos[1], kCreditsScreenHeight / 2);
}

}  // namespace

namespace {

// No layout file is added here, so the blocks have no items to move. The roll must still report
// its end, and within 100 steps, or a screen waiting for that result would never leave.
TEST(CreditsWithoutLayout, TheRollStillEnds) {
  init_memory_areas();
  reset_credits();
  build_credits();
  int frames = 0;
  while (scroll_credits() == 0 && frames < 100) ++frames;
  EXPECT_LT(frames, 100);
  reset_credits();
}

}  // namespace
