#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/match_screens.h"
#include "frontend/option_list.h"
#include "frontend/pad_bindings.h"
#include "frontend/side_select.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "sound/sound_commands.h"
#include "ui2d/menu_sounds.h"

namespace {

// The menu sounds a frame asked for, read from the sound command queue.
std::vector<std::uint32_t> g_sounds;
void collect_sounds() {
  g_sounds.clear();
  const SoundCommandQueue& q = g_sound_queues.queue[2];
  for (int i = 0; i < q.length && i < kSoundQueueEntries; ++i) {
    const std::uint32_t code = q.entries[i].code;
    if (code == kSoundMenuCursor || code == kSoundMenuValue || code == kSoundMenuRefused || code == kSoundMenuDecide ||
        code == kSoundMenuBack)
      g_sounds.push_back(code);
  }
}

// One frame of the side-0 menu controller's words.
std::int32_t press(OptionList& l, std::int32_t dir, std::int32_t button = 0) {
  g_menu_words = MenuPadWords{};
  g_side_menu_pad[0] = 0;
  g_menu_words.dir[0] = dir;
  g_menu_words.button[0] = button;
  g_sound_queues = SoundQueues{};
  const std::int32_t code = option_list_input(l);
  collect_sounds();
  return code;
}

// One frame of the match settings screen's input.
void settings_press(std::int32_t dir, std::int32_t button) {
  g_menu_words = MenuPadWords{};
  g_side_menu_pad[0] = 0;
  g_menu_words.dir[0] = dir;
  g_menu_words.button[0] = button;
  g_sound_queues = SoundQueues{};
  match_settings_input();
  collect_sounds();
}

class OptionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_match_settings.play_mode = 0;
  }
  void TearDown() override {
    g_sound_queues = SoundQueues{};
    g_menu_words = MenuPadWords{};
  }
  // Page 0: rows 1..5 shown, row 3 locked; page 1: rows 1 and 2 shown.
  static OptionList list() {
    OptionList l;
    l.last_page = 1;
    for (int r = 1; r <= 5; ++r) l.rows[r] = OptionRow{0, 1, 0, 0, 0, 3, 0, 0, 1};
    l.rows[3].locked = 1;
    l.rows[4].wraps = 1;
    l.rows[14] = l.rows[15] = OptionRow{0, 0, 0, 0, 0, 1, 0, 1, 1};
    return l;
  }
};

TEST_F(OptionListTest, CursorStopsOnlyOnShownUnlockedRowsAndTheAcceptRow) {
  struct Case {
    int from;
    std::int32_t dir;
    int to;
    std::int32_t code;
  } const cases[] = {
      {0, kMenuUp, 5, kOptionUp},      // up from the accept row: the last offered row
      {5, kMenuDown, 0, kOptionDown},  // down from the last offered row: the accept row
      {2, kMenuDown, 4, kOptionDown},  // the locked row is skipped
      {4, kMenuUp, 2, kOptionUp},
      {1, kMenuUp, 0, kOptionUp},
  };
  for (const Case& c : cases) {
    OptionList l = list();
    l.cursor = static_cast<std::int8_t>(c.from);
    EXPECT_EQ(press(l, c.dir), c.code) << c.from;
    EXPECT_EQ(l.cursor, c.to) << c.from;
    EXPECT_EQ(g_sounds, std::vector<std::uint32_t>{kSoundMenuCursor}) << c.from;
  }
  // A page with nothing offered: up and down go straight to the accept row.
  OptionList none;
  none.rows[2] = OptionRow{0, 0, 0, 0, 0, 1, 1, 0, 1};
  none.cursor = 0;
  EXPECT_EQ(press(none, kMenuDown), kOptionDown);
  EXPECT_EQ(none.cursor, 0);
  EXPECT_TRUE(g_sounds.empty());
}

TEST_F(OptionListTest, ValuesStepToTheirEndsOrWrapAndLockedRowsRefuse) {
  OptionList l = list();
  l.cursor = 1;  // 0..3, no wrap, at 1
  EXPECT_EQ(press(l, kMenuLeft), kOptionLeft);
  EXPECT_EQ(l.rows[1].value, 0);
  EXPECT_EQ(press(l, kMenuLeft), kOptionLeft);
  EXPECT_EQ(l.rows[1].value, 0) << "stays at its minimum";
  EXPECT_TRUE(g_sounds.empty()) << "no sound when nothing changes";
  l.cursor = 4;  // wraps
  l.rows[4].value = 3;
  EXPECT_EQ(press(l, kMenuRight), kOptionRight);
  EXPECT_EQ(l.rows[4].value, 0);
  EXPECT_EQ(g_sounds, std::vector<std::uint32_t>{kSoundMenuValue});
  l.cursor = 3;  // locked
  EXPECT_EQ(press(l, kMenuRight), kOptionNothing);
  EXPECT_EQ(l.rows[3].value, 1);
  EXPECT_EQ(g_sounds, std::vector<std::uint32_t>{kSoundMenuRefused});
  l.cursor = 0;
  EXPECT_EQ(press(l, kMenuLeft), kOptionLeft) << "left on the accept row";
  EXPECT_TRUE(g_sounds.empty());
}

TEST_F(OptionListTest, AcceptAndBackFromARowReturnToTheAcceptRowFirst) {
  OptionList l = list();
  l.cursor = 2;
  EXPECT_EQ(press(l, 0, kMenuBack), kOptionBackToAccept);
  EXPECT_EQ(l.cursor, 0);
  EXPECT_EQ(press(l, 0, kMenuBack), kOptionBack);
  l.cursor = 2;
  EXPECT_EQ(press(l, 0, kMenuDecide), kOptionToAccept);
  EXPECT_EQ(press(l, 0, kMenuDecide), kOptionAccept);
  // The next page: the cursor on row 5 moves up to row 2, the page's last
  // offered row; a one-page list only asks for a redraw.
  l.cursor = 5;
  press(l, 0, 0x200);
  EXPECT_EQ(l.page, 1);
  EXPECT_EQ(l.cursor, 2);
  EXPECT_EQ(l.screen_flags & 1, 1);
  press(l, 0, 0x200);
  EXPECT_EQ(l.page, 0) << "past the last page to the first";
  OptionList one = list();
  one.last_page = 0;
  press(one, 0, 0x100);
  EXPECT_EQ(one.page, 0);
  EXPECT_TRUE(g_sounds.empty());
}

TEST(OptionListFit, ValueWidthsAroundTheColumnAndTheSqueeze) {
  const struct {
    float width;
    int fit;
  } cases[] = {{0, 0}, {205, 0}, {205.5f, 1}, {215, 1}, {225, 1}, {225.5f, 2}, {230, 2}};
  for (const auto& c : cases) EXPECT_EQ(value_fit(c.width), c.fit) << c.width;
}

// The stadium preview's lines: the row's place among the offered stadiums,
// and the year and capacity after their captions, left out where the table
// has none (the random row has neither).
TEST(OptionListStadiumPreview, LinesByStadiumRow) {
  const struct {
    int row;
    const char* counter;
    const char* year_end;
    const char* capacity_end;
  } cases[] = {{0, "1/36", ": 1957", ": 115000"},
               {26, "27/36", ": 1999", ": 49350"},
               {34, "35/36", ": 1963", ": "},
               {35, "36/36", ": ", ": "},
               {99, "36/36", ": ", ": "}};
  const auto ends_with = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  for (const auto& c : cases) {
    const StadiumPreviewLines lines = stadium_preview_lines(c.row);
    EXPECT_STREQ(lines.counter, c.counter) << c.row;
    EXPECT_TRUE(ends_with(lines.year, c.year_end)) << c.row << ": " << lines.year;
    EXPECT_TRUE(ends_with(lines.capacity, c.capacity_end)) << c.row << ": " << lines.capacity;
  }
}

// The value arrows of the cursor row: none on the accept row, a hidden or a
// locked row; on a row that does not wrap only one end is tested, the
// minimum first.
TEST(OptionListArrows, ArrowsByRowKindAndValue) {
  const struct {
    const char* name;
    int cursor, value, min, max, wraps, locked, shown;
    bool left, right;
  } cases[] = {
      {"accept row", 0, 0, 0, 0, 0, 0, 1, false, false},
      {"middle value", 1, 2, 0, 4, 0, 0, 1, true, true},
      {"at the minimum", 1, 0, 0, 4, 0, 0, 1, false, true},
      {"at the maximum", 1, 4, 0, 4, 0, 0, 1, true, false},
      {"one value: the minimum wins", 1, 0, 0, 0, 0, 0, 1, false, true},
      {"wrapping at the minimum", 1, 0, 0, 4, 1, 0, 1, true, true},
      {"wrapping at the maximum", 1, 4, 0, 4, 1, 0, 1, true, true},
      {"locked", 1, 2, 0, 4, 0, 1, 1, false, false},
      {"hidden", 1, 2, 0, 4, 0, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    OptionList l;
    l.cursor = static_cast<std::int8_t>(c.cursor);
    OptionRow& r = l.rows[option_record(l, c.cursor)];
    r.value = static_cast<std::int16_t>(c.value);
    r.min = static_cast<std::int16_t>(c.min);
    r.max = static_cast<std::int16_t>(c.max);
    r.wraps = static_cast<std::uint8_t>(c.wraps);
    r.locked = static_cast<std::uint8_t>(c.locked);
    r.shown = static_cast<std::uint8_t>(c.shown);
    const OptionArrows a = option_arrows(l);
    EXPECT_EQ(a.left, c.left) << c.name;
    EXPECT_EQ(a.right, c.right) << c.name;
  }
}

// The ordinary match offers only the skill and the stadium, 24 or 26; a
// back leaves the stored options alone.
TEST_F(OptionListTest, MatchSettingsOfferSkillAndStadiumsTwentyFourAndTwentySix) {
  match_settings_defaults();
  const OptionList& l = g_match_settings_screen.list;
  EXPECT_EQ(match_setting(kSkillRow), 2);
  EXPECT_EQ(match_setting(kStadiumRow), 26);
  for (int row = 0; row < kMatchSettingRows; ++row)
    EXPECT_EQ(l.rows[match_setting_record(row)].locked, row == 0 || row == kSkillRow || row == kStadiumRow ? 0 : 1)
        << row;
  struct Case {
    int from, d, to;
  } const stadiums[] = {{26, 1, 26}, {27, 1, 24}, {25, 1, 26}, {25, -1, 24}, {23, -1, 26}, {24, -1, 24}};
  for (const Case& c : stadiums) EXPECT_EQ(next_offered_stadium(c.from, c.d), c.to) << c.from << " " << c.d;
  // Keys: down to the skill, right; down to the stadium, right twice.
  OptionList& list = g_match_settings_screen.list;
  press(list, kMenuDown);
  EXPECT_EQ(list.cursor, kSkillRow);
  press(list, kMenuRight);
  EXPECT_EQ(match_setting(kSkillRow), 3);
  press(list, kMenuDown);
  EXPECT_EQ(list.cursor, kStadiumRow) << "the locked rows between are skipped";
}

// Button 4 on the stadium row takes the home stadium of one team, then of
// the other; the accept writes the rules, the computer and the stadium
// into the match settings.
TEST_F(OptionListTest, MatchSettingsHomeStadiumButtonAndTheStoredBytes) {
  g_per_team_tables.flag_bytes[5] = kStadiumTable[24].name_row;
  g_per_team_tables.flag_bytes[6] = kStadiumTable[26].name_row;
  g_match_teams.ids[0] = 5;
  g_match_teams.ids[1] = 6;
  match_settings_defaults();
  OptionList& list = g_match_settings_screen.list;
  list.cursor = kStadiumRow;
  settings_press(0, kMenuExtra);
  EXPECT_EQ(match_setting(kStadiumRow), 24) << "26 is the away team's: the home team's comes first";
  EXPECT_EQ(g_sounds, std::vector<std::uint32_t>{kSoundMenuDecide});
  settings_press(0, kMenuExtra);
  EXPECT_EQ(match_setting(kStadiumRow), 26) << "from the home team's stadium to the away team's";
  press(list, kMenuUp);
  press(list, kMenuRight);
  match_settings_apply();
  const MatchSettings& s = g_match_settings;
  EXPECT_EQ(s.stadium, kStadiumTable[26].name_row);
  EXPECT_EQ(s.computer_skill, 3);
  EXPECT_EQ(s.match_length, 0);
  EXPECT_EQ(s.game_speed, 1);
  EXPECT_EQ(s.injuries, 1);
  EXPECT_EQ(s.fouls, 0);
  EXPECT_EQ(s.cards, 0);
  EXPECT_EQ(s.tie_break, 3);
  EXPECT_EQ(s.extra_time_rule, kExtraTimeRuleGoldenGoal) << "the tie-break option 3 is the golden goal";
  g_per_team_tables = PerTeamTables{};
  g_match_teams = MatchTeams{};
}

// The tie-break option gives the extra-time goal rule: 3 the golden goal, 2
// the lead after the first period of extra time, the others none.
TEST(MatchSettingsRules, TheTieBreakOptionGivesTheExtraTimeGoalRule) {
  const std::uint8_t rules[8] = {kExtraTimeRuleNone,       kExtraTimeRuleNone, kExtraTimeRuleLeadAfterFirstPeriod,
                                 kExtraTimeRuleGoldenGoal, kExtraTimeRuleNone, kExtraTimeRuleNone,
                                 kExtraTimeRuleNone,       kExtraTimeRuleNone};
  for (std::uint8_t option = 0; option < 8; ++option)
    EXPECT_EQ(extra_time_rule_for_option(option), rules[option]) << "option " << static_cast<int>(option);
}

// A preset-sides match leaves only the stadium to choose.
TEST_F(OptionListTest, MatchSettingsOfPresetSidesLockTheSkill) {
  g_match_settings.play_mode = 7;
  match_settings_defaults();
  OptionList& list = g_match_settings_screen.list;
  press(list, kMenuDown);
  EXPECT_EQ(list.cursor, kStadiumRow);
  EXPECT_EQ(list.rows[0].value, 1) << "the preset match's title";
}

}  // namespace

#include "modes/kit_clash.h"
#include "modes/team_records.h"

namespace {

// The kit screen's choices (its pictures need no data to be stepped): one
// chooser steps both sides' kits together and wraps; play mode 5 only
// alternates between the two mixed choices, so the teams never share a kit.
TEST(KitChoiceSteps, ChoicesWrapPlayModeFiveAlternatesAndPartsOpenOnlyForEditableKits) {
  auto frame = [](std::int32_t dir, std::int32_t button = 0) {
    g_menu_words = MenuPadWords{};
    g_side_menu_pad[0] = 0;
    g_menu_words.dir[0] = dir;
    g_menu_words.button[0] = button;
    return kit_selection_screen(3);
  };
  struct Case {
    std::uint32_t play_mode;
    int presses;
    std::uint8_t home, away;
  } const cases[] = {
      {0, 1, 0, 0x3F}, {0, 2, 0x3F, 0}, {0, 3, 0x3F, 0x3F}, {0, 4, 0, 0},  // right from choice 3 wraps to 0
      {5, 1, 0, 0x3F}, {5, 2, 0x3F, 0}, {5, 3, 0, 0x3F},                  // play mode 5: 1 and 2 only
  };
  for (const Case& c : cases) {
    reset_match_screens();
    g_match_settings.play_mode = c.play_mode;
    g_match_teams.ids[0] = 10;
    g_match_teams.ids[1] = 20;
    frame(0);  // open
    g_kit_choice.choice[0] = g_kit_choice.choice[1] = 0;
    g_kit_selection.choice[0] = c.play_mode == 5 ? 2 : 0;
    g_kit_selection.step = 2;
    for (int n = 0; n < c.presses; ++n) frame(kMenuRight);
    EXPECT_EQ(g_kit_choice.choice[0], c.home) << c.play_mode << " " << c.presses;
    EXPECT_EQ(g_kit_choice.choice[1], c.away) << c.play_mode << " " << c.presses;
  }
  // Teams 27 against 26 start with the away side in its first kit; with
  // both teams without an editable kit the part editing never opens.
  reset_match_screens();
  g_match_settings.play_mode = 0;
  g_match_teams.ids[0] = 27;
  g_match_teams.ids[1] = 26;
  frame(0);
  EXPECT_EQ(g_kit_choice.choice[1], 0);
  reset_match_screens();
  g_match_teams.ids[0] = g_match_teams.ids[1] = 53;
  frame(0);
  g_kit_selection.step = 2;
  frame(0, kMenuEdit);
  EXPECT_EQ(g_kit_selection.side_mode[0], 0);
  reset_match_screens();
  g_match_teams.ids[0] = 10;
  frame(0);
  g_kit_selection.step = 2;
  frame(0, kMenuEdit);
  EXPECT_EQ(g_kit_selection.side_mode[0], 1) << "an editable home kit opens its parts";
  frame(kMenuRight);
  EXPECT_EQ(g_kit_choice.choice[0] & 1, 1) << "right toggles the shirt";
  reset_match_screens();
  g_menu_words = MenuPadWords{};
  reset_match_teams();
}

}  // namespace
