// The competition set-up without its screen: the slot layouts by kind, the
// team pool, placing, swapping and giving back, the random fill, the
// settings rows' rules, and the user name kept across a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "core/memory_area.h"
#include "core/random.h"
#include "frontend/competition/competition_settings.h"
#include "frontend/competition/placement_table.h"
#include "frontend/competition/setup_screen.h"
#include "modes/game_data.h"
#include "shell/console/memory_card.h"
#include "ui2d/text_encoding.h"
#include "writers/demo_competition.h"

namespace {

class CompetitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_competition_setup();
    reset_competition_settings();
    random_seed_both(7);
  }
  void TearDown() override {
    reset_competition_setup();
    reset_competition_settings();
  }
  // A set-up of `total` teams of a kind, with a pool of teams 0..pool-1.
  static void start(int kind, int total, int users, int pool) {
    CompetitionSetup& c = g_competition_setup;
    c.kind = static_cast<std::uint8_t>(kind);
    c.total = static_cast<std::uint8_t>(total);
    c.user_count = static_cast<std::uint8_t>(users);
    init_placement_slots();
    for (int t = 0; t < pool; ++t) return_to_pool(t);
  }
  static int rows_used(int group) {
    int n = 0;
    for (int r = 0; r < kind_rows(g_competition_setup.kind); ++r)
      if (setup_slot(group, r)->team != kNoDrawSlot) ++n;
    return n;
  }
};

TEST_F(CompetitionTest, TheHalvesSplitTheTeams) {
  struct Case {
    int total, first, second;
  } cases[] = {{12, 6, 6}, {9, 4, 5}, {8, 8, 0}, {32, 16, 16}, {17, 8, 9}};
  for (const Case& c : cases) {
    start(kKindHalves, c.total, 1, 0);
    EXPECT_EQ(rows_used(0), c.first) << c.total;
    EXPECT_EQ(rows_used(1), c.second) << c.total;
  }
  // Groups fill from the last row up; columns column by column.
  start(kKindGroups, 12, 1, 0);
  EXPECT_EQ(setup_slot(7, 3)->team, kSlotFree);
  EXPECT_EQ(setup_slot(3, 2)->team, kSlotFree);
  EXPECT_EQ(setup_slot(4, 2)->team, kNoDrawSlot);
  start(kKindColumns, 12, 1, 0);
  EXPECT_EQ(rows_used(0), 10);
  EXPECT_EQ(rows_used(1), 2);
}

TEST_F(CompetitionTest, ThePoolHoldsEachTeamOnce) {
  return_to_pool(5);
  return_to_pool(5);
  return_to_pool(7);
  EXPECT_EQ(g_competition_setup.pool_count, 2);
  EXPECT_EQ(take_from_pool(5), 0);
  EXPECT_EQ(take_from_pool(5), -1);
  EXPECT_EQ(g_competition_setup.pool[0], 7);
  for (int t = 0; t < 300; ++t) return_to_pool(t);
  EXPECT_EQ(g_competition_setup.pool_count, kTeamPoolSize);
}

TEST_F(CompetitionTest, RandomFillGivesEveryUserASlotAndNoTeamTwice) {
  for (int kind : {kKindHalves, kKindGroups, kKindColumns}) {
    const int total = kind == kKindColumns ? 20 : 24;
    reset_competition_setup();
    start(kind, total, 3, 40);
    fill_draw_at_random();
    CompetitionSetup& c = g_competition_setup;
    EXPECT_EQ(c.placed, total);
    std::set<int> teams, owners;
    for (int g = 0; g < kind_groups(kind); ++g)
      for (int r = 0; r < kind_rows(kind); ++r) {
        const DrawSlot* s = setup_slot(g, r);
        if (s->team == kNoDrawSlot) continue;
        EXPECT_NE(s->team, kSlotFree);
        EXPECT_TRUE(teams.insert(s->team).second) << "team " << s->team << " twice";
        if (s->owner) {
          EXPECT_TRUE(owners.insert(s->owner).second);
        }
      }
    EXPECT_EQ(owners, (std::set<int>{1, 2, 3})) << kind;
    EXPECT_EQ(c.pool_count, 40 - total);
    EXPECT_EQ(c.current_user, kNoUser);
    EXPECT_EQ(setup_slot(c.cursors[0].group, c.cursors[0].index)->owner, 1);
  }
}

TEST_F(CompetitionTest, PlacingSwappingAndGivingBack) {
  start(kKindColumns, 4, 1, 10);
  CompetitionSetup& c = g_competition_setup;
  // Phase 0 chooses free slot (0, 0) in the table, phase 1 a team by hand.
  c.cursors[0] = {0, 0, 0, kAreaTable};
  c.cursors[0].chosen_team = 3;
  EXPECT_EQ(table_accept(), 0);
  EXPECT_EQ(c.phase, 1);
  EXPECT_EQ(c.cursors[1].area, kAreaGrid);
  c.placed_this_turn = kTurnTeamChosen;  // a team taken from the grid
  c.cursors[1] = {0, 0, 0, kAreaTable};
  EXPECT_EQ(table_accept(), 0);
  EXPECT_EQ(setup_slot(0, 0)->team, 3);
  EXPECT_EQ(setup_slot(0, 0)->owner, 1) << "the one user's first team";
  // The second team goes to the computer.
  c.phase = 1;
  c.placed_this_turn = kTurnTeamChosen;
  c.cursors[0].chosen_team = 4;
  c.cursors[1] = {0, 1, 0, kAreaTable};
  table_accept();
  EXPECT_EQ(setup_slot(0, 1)->owner, 0);
  // Swapping two occupied slots exchanges their owners with their teams.
  c.phase = 0;
  c.cursors[0] = {0, 0, 0, kAreaTable};
  table_accept();
  c.cursors[1] = {0, 1, 0, kAreaTable};
  table_accept();
  EXPECT_EQ(setup_slot(0, 0)->team, 4);
  EXPECT_EQ(setup_slot(0, 0)->owner, 0);
  EXPECT_EQ(setup_slot(0, 1)->team, 3);
  EXPECT_EQ(setup_slot(0, 1)->owner, 1);
  // Giving a team back puts it in the pool once.
  const int before = c.pool_count;
  c.phase = 0;
  c.cursors[0] = {0, 1, 0, kAreaTable};
  EXPECT_EQ(table_back(), 0);
  EXPECT_EQ(setup_slot(0, 1)->team, kSlotFree);
  EXPECT_EQ(c.pool_count, before + 1);
  return_to_pool(3);
  EXPECT_EQ(c.pool_count, before + 1);
  // With nothing placed, back leaves the screen.
  c.cursors[0] = {0, 0, 0, kAreaTable};
  table_back();
  EXPECT_EQ(table_back(), 1);
}

TEST_F(CompetitionTest, SlotLabelsTakeTheShortNameOnlyInColumnsOfMoreThanTenTeams) {
  struct Case {
    int kind, total, form;
  } cases[] = {{kKindColumns, 12, 1}, {kKindColumns, 20, 1}, {kKindColumns, 10, 0},
               {kKindHalves, 24, 0}, {kKindGroups, 32, 0}};
  for (const Case& c : cases) EXPECT_EQ(slot_name_form(c.kind, c.total), c.form) << c.kind << " " << c.total;
}

TEST_F(CompetitionTest, TheInformationLineNamesTheSlotsOwner) {
  start(kKindColumns, 20, 2, 30);
  CompetitionSetup& c = g_competition_setup;
  c.cursors[0].area = kAreaTable;
  c.cursors[0].group = 0;
  c.cursors[0].index = 0;
  DrawSlot* s = setup_slot(0, 0);
  ASSERT_NE(s, nullptr);
  char line[160];
  // A free slot under the cursor hides the line.
  focus_info_text(line, sizeof line);
  EXPECT_STREQ(line, "");
  s->team = 3;
  focus_info_text(line, sizeof line);
  const std::string team = line + std::string(line).find(" : ") + 3;
  EXPECT_FALSE(team.empty());
  const std::string computer(line, std::string(line).find(" : "));
  // Owner 2 is user 1: without a name the owner's caption and the team;
  // with one, the name after the team.
  s->owner = 2;
  focus_info_text(line, sizeof line);
  const std::string user(line, std::string(line).find(" : "));
  EXPECT_NE(user, computer);
  EXPECT_NE(user.find('2'), std::string::npos) << user;
  EXPECT_EQ(line, user + " : " + team);
  utf8_to_wide("Ana", c.users[1].name, kUserNameChars);
  focus_info_text(line, sizeof line);
  EXPECT_EQ(line, user + " : " + team + " (Ana)");
  // On the confirm row the line is hidden whatever the slot holds.
  c.cursors[0].area = kAreaConfirm;
  focus_info_text(line, sizeof line);
  EXPECT_STREQ(line, "");
}

// The phases' frames by the current phase, its cursor's area and whether a
// slot was chosen this turn; a rule that leaves a frame alone keeps it.
TEST_F(CompetitionTest, ThePhaseFramesFollowThePhaseAndTheArea) {
  CompetitionSetup& c = g_competition_setup;
  struct Case {
    int phase, area;
    std::uint8_t turn;
    std::uint8_t before[2], after[2];
  };
  const Case cases[] = {
      {0, kAreaGrid, kTurnPlaced, {1, 1}, {0, 0}},        {0, kAreaTable, kTurnPlaced, {0, 1}, {1, 0}},
      {0, kAreaUsers, kTurnPlaced, {0, 0}, {1, 0}},       {1, kAreaTable, kTurnTeamChosen, {0, 0}, {0, 1}},
      {1, kAreaTable, kTurnTeamChosen, {1, 0}, {1, 1}},   {1, kAreaConfirm, kTurnSlotChosen, {0, 0}, {1, 1}},
      {1, kAreaGrid, kTurnTeamChosen, {1, 1}, {0, 0}},    {1, kAreaGrid, kTurnSlotChosen, {0, 1}, {1, 0}},
      {1, kAreaUsers, kTurnSlotChosen, {1, 0}, {1, 0}},
  };
  for (const Case& k : cases) {
    c.phase = static_cast<std::uint8_t>(k.phase);
    c.cursors[k.phase].area = k.area;
    c.placed_this_turn = k.turn;
    std::uint8_t shown[2] = {k.before[0], k.before[1]};
    phase_frames_shown(shown);
    EXPECT_EQ(shown[0], k.after[0]) << k.phase << " " << k.area << " " << int(k.turn);
    EXPECT_EQ(shown[1], k.after[1]) << k.phase << " " << k.area << " " << int(k.turn);
  }
}

// The pointer frame's place by the area of the current phase's cursor and
// the table's size; the owners' marker sets (none for the computer).
TEST_F(CompetitionTest, ThePointerFollowsTheAreaAndEachUserHasAMarker) {
  CompetitionSetup& c = g_competition_setup;
  struct Case {
    int kind, total, area, part;
  } cases[] = {
      {kKindHalves, 16, kAreaGrid, 24},  {kKindHalves, 16, kAreaTable, 25}, {kKindHalves, 16, kAreaConfirm, -1},
      {kKindHalves, 24, kAreaGrid, 27},  {kKindHalves, 24, kAreaTable, 26}, {kKindHalves, 24, kAreaUsers, -1},
      {kKindGroups, 24, kAreaGrid, 24},  {kKindColumns, 20, kAreaTable, 25},
  };
  for (const Case& k : cases) {
    start(k.kind, k.total, 1, 0);
    c.cursors[0].area = k.area;
    EXPECT_EQ(pointer_frame_part(), k.part) << k.kind << " " << k.total << " " << k.area;
  }
  EXPECT_EQ(owner_marker_set(0), -1);
  EXPECT_EQ(owner_marker_set(kCompetitionUsers + 1), -1);
  std::set<int> sets;
  for (int owner = 1; owner <= 8; ++owner) sets.insert(owner_marker_set(owner));
  EXPECT_EQ(sets.size(), 8u);
  EXPECT_EQ(owner_marker_set(9), owner_marker_set(1));
}

// The generated layouts hold every slot's places where the screen draws
// them: for each kind and total, each slot's emblem and owner badge (and,
// in two columns and the wide table, its name) stand inside the table,
// apart from every other slot's, the badge at the right end of the row,
// and the last row above the confirm row.
TEST_F(CompetitionTest, TheGeneratedTablesHoldEverySlotsPlaces) {
  namespace L = writers::setup_layout;
  struct Rect {
    float x, y, w, h;
    bool inside(const float* r) const { return x >= r[0] && y >= r[1] && x + w <= r[0] + r[2] && y + h <= r[1] + r[3]; }
    bool meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  };
  const auto find = [](const LayoutFrame& f, int id) -> std::optional<Rect> {
    for (const LayoutAnchor& a : f.anchors)
      if (a.id == id) return Rect{a.x / 16.0f, a.y / 16.0f, a.width / 16.0f, a.height / 16.0f};
    return std::nullopt;
  };
  const LayoutData main = writers::competition_setup_layout_data();
  const auto frame_of = [&main](int set, int key) -> const LayoutFrame& {
    return main.frames.at(main.sets.at(static_cast<std::size_t>(set)).keys.at(static_cast<std::size_t>(key)).frame);
  };
  struct Case {
    int kind, total;
  } cases[] = {{kKindColumns, 4},  {kKindColumns, 12}, {kKindColumns, 20}, {kKindGroups, 8},  {kKindGroups, 20},
               {kKindGroups, 32},  {kKindHalves, 2},   {kKindHalves, 9},   {kKindHalves, 16}, {kKindHalves, 17},
               {kKindHalves, 24},  {kKindHalves, 32}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " total " << k.total);
    start(k.kind, k.total, 1, 0);
    const bool wide = k.kind == kKindHalves && k.total > 16;
    const LayoutData wide_data = writers::competition_wide_table_layout_data(wide ? k.total : 17);
    std::vector<Rect> taken;
    int slots = 0;
    float lowest = -1000;
    for (int g = 0; g < kind_groups(k.kind); ++g)
      for (int r = 0; r < kind_rows(k.kind); ++r) {
        const DrawSlot* s = setup_slot(g, r);
        if (s->team == kNoDrawSlot) continue;
        ++slots;
        std::optional<Rect> emblem, badge, name;
        if (wide) {
          // Team i's name item stands at its place, 14 units down.
          const std::optional<Rect> at = find(wide_data.frames.at(0), s->part);
          ASSERT_TRUE(at.has_value()) << s->part;
          EXPECT_EQ(s->part, kSlotPartBase + wide_slot_team(g, r));
          const LayoutFrame& item = wide_data.frames.at(1);
          const auto moved = [&at](std::optional<Rect> p) {
            return p ? std::optional<Rect>(Rect{p->x + at->x, p->y + at->y + L::kWideNameDrop, p->w, p->h}) : p;
          };
          emblem = moved(find(item, L::kWideEmblemPart));
          badge = moved(find(item, s->marker_part));
          name = moved(find(item, L::kWideNamePart));
        } else {
          const int set = k.kind == kKindColumns ? L::kColumnTableSet : k.kind == kKindGroups ? L::kGroupTableSet : L::kHalvesTableSet;
          const int key = k.kind == kKindGroups ? (k.total - 8) / 4 : k.total;
          emblem = find(frame_of(set, key), s->part);
          badge = find(frame_of(set, key), s->marker_part);
          if (k.kind == kKindColumns) name = find(frame_of(L::kColumnNamesSet, key), s->part);
          EXPECT_EQ(s->part, kSlotPartBase + slot_emblem_index(k.kind, g, r));
        }
        ASSERT_TRUE(emblem && badge);
        EXPECT_GE(emblem->h, 16.0f);
        EXPECT_EQ(emblem->w, emblem->h) << "square emblems";
        EXPECT_TRUE(emblem->inside(L::kTableRect)) << g << " " << r;
        EXPECT_TRUE(badge->inside(L::kTableRect)) << g << " " << r;
        EXPECT_GE(badge->x, emblem->x + emblem->w) << "the badge at the row's right end";
        for (const Rect& o : taken) EXPECT_FALSE(emblem->meets(o) || badge->meets(o)) << g << " " << r;
        taken.push_back(*emblem);
        taken.push_back(*badge);
        if (name) {
          EXPECT_GE(name->x, emblem->x + emblem->w);
          EXPECT_LE(name->x + name->w, badge->x);
          EXPECT_GT(name->w, 40.0f);
        }
        lowest = std::max(lowest, emblem->y + emblem->h);
      }
    EXPECT_EQ(slots, k.total);
    EXPECT_LE(lowest, L::kConfirmRowRect[1]) << "the last row stands above the confirm row";
  }
  // Two columns: the phase frame steps from the first slot's frame by the
  // columns' and rows' distances onto every slot's emblem.
  start(kKindColumns, 20, 1, 0);
  const std::optional<Rect> origin = find(frame_of(L::kPhaseOriginSet, 1), L::kPhaseOriginPart);
  const std::optional<Rect> step = find(frame_of(L::kPhaseStepSet, 1), L::kPhaseStepPart);
  ASSERT_TRUE(origin && step);
  for (int g = 0; g < 2; ++g)
    for (int r = 0; r < 10; ++r) {
      const std::optional<Rect> emblem = find(frame_of(L::kColumnTableSet, 20), setup_slot(g, r)->part);
      const Rect frame{origin->x + g * origin->w, origin->y + r * step->h, origin->w, origin->h};
      EXPECT_TRUE(emblem->x > frame.x && emblem->y > frame.y && emblem->y + emblem->h < frame.y + frame.h) << g << " " << r;
    }
  // The region picture's place in the groups' frame item and the halves'
  // table, on the screen and clear of the table.
  for (int set : {L::kGroupFrameSet, L::kHalvesTableSet}) {
    const std::optional<Rect> region = find(frame_of(set, 0), L::kRegionPart);
    ASSERT_TRUE(region.has_value()) << set;
    const float screen[4] = {-256, -224, 512, 448};
    EXPECT_TRUE(region->inside(screen));
    EXPECT_FALSE(region->meets(Rect{L::kTableRect[0], L::kTableRect[1], L::kTableRect[2], L::kTableRect[3]}));
  }
}

TEST_F(CompetitionTest, GuidesFollowThePhaseTheAreaAndWhatIsPlaced) {
  start(kKindColumns, 4, 1, 10);
  CompetitionSetup& c = g_competition_setup;
  struct Case {
    int phase, area0, area1, placed, turn, guides;
  } cases[] = {
      {0, kAreaGrid, 0, 0, kTurnPlaced, 11},      {0, kAreaTable, 0, 2, kTurnPlaced, 9},
      {0, kAreaGrid, 0, 4, kTurnPlaced, 10},      {0, kAreaConfirm, 0, 0, kTurnPlaced, 13},
      {0, kAreaConfirm, 0, 1, kTurnPlaced, 12},   {0, kAreaUsers, 0, 1, kTurnPlaced, -1},
      {1, kAreaGrid, kAreaTable, 1, kTurnTeamChosen, 11}, {1, kAreaGrid, kAreaGrid, 1, kTurnTeamChosen, 13},
      {1, kAreaTable, kAreaTable, 1, kTurnSlotChosen, 13}, {1, kAreaGrid, kAreaTable, 4, kTurnTeamChosen, 13},
  };
  for (const Case& k : cases) {
    c.phase = static_cast<std::uint8_t>(k.phase);
    c.cursors[0].area = k.area0;
    c.cursors[1].area = k.area1;
    c.placed = static_cast<std::uint8_t>(k.placed);
    c.placed_this_turn = static_cast<std::uint8_t>(k.turn);
    EXPECT_EQ(placement_guides(), k.guides) << k.phase << " " << k.area0 << " " << k.area1 << " " << k.placed;
  }
}

TEST_F(CompetitionTest, CupFormatRowsFollowTheFormat) {
  open_competition_rows(kCupScreen);
  competition_row(1).value = 1;
  cup_row_rule(1, false);
  EXPECT_EQ(competition_row(5).value, 18);
  EXPECT_EQ(competition_row(6).value, 1);
  EXPECT_EQ(competition_row(6).max, 18);
  EXPECT_EQ(competition_row(5).locked, 1);
  competition_row(1).value = 6;
  cup_row_rule(1, false);
  EXPECT_EQ(competition_row(5).locked, 0);
  competition_row(6).value = 3;
  cup_row_rule(6, true);
  EXPECT_EQ(competition_row(4).locked, 1);
  EXPECT_EQ(competition_row(4).value, 0);
}

TEST_F(CompetitionTest, GroupCompetitionsMoveTheTeamCountByFour) {
  open_competition_rows(kLeagueScreen);
  competition_row(3).value = 1;
  league_row_rule(3);
  EXPECT_EQ(competition_row(6).min, 8);
  OptionRow& teams = competition_row(6);
  teams.value = 31;  // one below 32 after a left step
  league_row_rule(6);
  EXPECT_EQ(teams.value, 28);
  teams.value = 13;  // one above 12 after a right step
  league_row_rule(6);
  EXPECT_EQ(teams.value, 16);
  EXPECT_EQ(competition_row(7).max, 16);
  // A back leaves the committed rows as they were; an accept commits them.
  EXPECT_EQ(league_setting(6), 32);
  apply_competition_rows(kLeagueScreen);
  EXPECT_EQ(league_setting(6), 16);
}

TEST_F(CompetitionTest, TheFirstUsersNameOutlivesARestart) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "kv_competition_card";
  fs::remove_all(root);
  set_card_root(root.string());
  init_memory_areas();
  reset_game_data();
  auto* image = static_cast<std::uint8_t*>(heap_calloc_in(2, 1, kGameDataImageSize));
  ASSERT_NE(image, nullptr);
  layout_game_data_image(image);
  set_user_name("----");

  // A name typed with a dead key, confirmed for user 0.
  g_competition_setup.user_count = 2;
  competition_store_user_name(0, "J\xC3\xAArome");
  competition_store_user_name(1, "Ana");
  char ana[46];
  wide_to_utf8(g_competition_setup.users[1].name, ana, sizeof ana);
  EXPECT_STREQ(ana, "Ana") << "kept in the user's record for the competition that follows";
  char name[46];
  get_user_name(name);
  EXPECT_STREQ(name, "J\xC3\xAArome");

  // The next start: the record has its default name until the card's is read.
  set_user_name("----");
  competition_load_user_name();
  get_user_name(name);
  EXPECT_STREQ(name, "J\xC3\xAArome");
  init_competition_setup();
  char shown[46];
  wide_to_utf8(g_competition_setup.users[0].name, shown, sizeof shown);
  EXPECT_STREQ(shown, "J\xC3\xAArome");
  // The second user's name served the competition of its set-up only.
  EXPECT_EQ(g_competition_setup.users[1].name[0], 0);

  heap_free(image);
  reset_game_data();
  set_card_root("");
  fs::remove_all(root);
}

}  // namespace
