// The presentation sequence: scene lists by kind and flags, the scene walk,
// the skip window, the line-up order and mode 9 to mode 8.
#include "modes/match_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/core/match_rules.h"
#include "match/core/sim_rate.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/stadium_env.h"
#include "modes/match_environment.h"
#include "modes/match_start.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

namespace {

std::vector<int> ids_of(const SceneListEntry* list) {
  std::vector<int> v;
  for (; list && list->id; ++list) v.push_back(list->id);
  return v;
}

std::vector<int> built_ids() {
  std::vector<int> v;
  for (int i = 0; i < g_sequence.count; ++i) v.push_back(g_sequence.list[i].id);
  return v;
}

class Sequence : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sequence = SequenceState{};
    reset_match_teams();
    g_match_settings = MatchSettings{};
    reset_match_environment_setup();
    clear_system_modes();
    g_pad_library.states[0].pressed = 0;
    g_environment_setup.crowd_levels[0] = 3;
    g_match_settings.stadium = 1;
    reset_match_rules();
    reset_stadium_select();
    // The shot table lives through the run: a table another test loaded
    // would let the scenes play in full.
    reset_scene_shot_table();
    g_controller_slots = ControllerSlotTable{};
  }
};

TEST_F(Sequence, ListsOfBothSets) {
  using V = std::vector<int>;
  EXPECT_EQ(ids_of(scene_list(0, 0)), (V{3, 1, 5, 6, 10, 11, 15, 16, 19, 20}));
  EXPECT_EQ(ids_of(scene_list(0, 5)), (V{3, 1, 5, 7, 19, 20}));
  EXPECT_EQ(ids_of(scene_list(0, 6)), ids_of(scene_list(0, 3)));
  EXPECT_EQ(ids_of(scene_list(1, 7)), ids_of(scene_list(1, 2)));
  EXPECT_EQ(ids_of(scene_list(1, 0)), (V{3, 6, 23, 27, 28}));
  EXPECT_EQ(ids_of(scene_list(1, 3)), (V{3, 6, 25, 26, 28}));
  for (int kind : {9, 10}) EXPECT_EQ(ids_of(scene_list(0, kind)), ids_of(scene_list(1, kind)));
  // Items carry their parameters: side, officials, variant.
  using P = std::vector<int>;
  auto params = [](const SceneListEntry* list, int i) { return P{list[i].params[0], list[i].params[1], list[i].params[2]}; };
  EXPECT_EQ(params(scene_list(0, 1), 4), (P{1, 1, 1}));    // 10:1,1,1
  EXPECT_EQ(params(scene_list(0, 3), 4), (P{1, 0, 4}));    // 13:1,0,4 (kind 2 has 13:1,0,2)
  EXPECT_EQ(params(scene_list(0, 2), 4), (P{1, 0, 2}));
  // The walk-out (6) asks for the referee and the three scene officials.
  EXPECT_EQ(params(scene_list(1, 4), 1), (P{25, 3, 1}));   // 6:25,3,1
  EXPECT_EQ(params(scene_list(0, 0), 3), (P{27, 3, 1}));   // 6:27,3,1
  EXPECT_EQ(params(scene_list(1, 1), 3), (P{27, 0, 64}));  // 26:27,0,64
  EXPECT_EQ(params(scene_list(0, 0), 9), (P{3, 1, 0}));    // 20:3,1
  EXPECT_EQ(scene_list(0, 11), nullptr);
  EXPECT_EQ(scene_list(1, 12), nullptr);
}

TEST_F(Sequence, BuiltListsByKindAndFlags) {
  using V = std::vector<int>;
  struct Case {
    const char* name;
    TeamId home, away;
    int stadium;
    int control1;
    std::uint8_t kind;
    V ids;
    std::uint32_t flags_set;
  };
  const Case cases[] = {
      // Two national teams (away 20 has no anthem of its own): automatic
      // kind 0, second set by the control byte 0.
      {"nationals", 3, 20, 1, 0, kAutomaticKind, {3, 6, 23, 27, 28}, seqflag::kSecondSet},
      // Control byte 2: the short form of the first set: 1 becomes 2,
      // no 15, 16 or 17.
      {"short", 3, 20, 1, 2, kAutomaticKind, {3, 2, 5, 6, 10, 11, 19, 20}, seqflag::kShortForm},
      // A fixed kind 10 in the short form keeps scene 18.
      {"kind10_short", 70, 80, 1, 2, 10, {3, 2, 5, 6, 7, 10, 11, 13, 14, 18, 19, 20}, seqflag::kShortForm},
      // Stadium kind 0: kind 5 and the second set.
      {"stadium0", 70, 80, 0, 2, kAutomaticKind, {3, 6, 26, 27, 28}, 0x20400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_sequence = SequenceState{};
    g_sequence.sequence_kind = c.kind;
    g_sequence.control[0] = 2;
    g_sequence.control[1] = static_cast<std::uint8_t>(c.control1);
    g_match_teams.ids[0] = c.home;
    g_match_teams.ids[1] = c.away;
    g_match_settings.stadium = static_cast<std::uint8_t>(c.stadium);
    build_scene_list();
    EXPECT_EQ(built_ids(), c.ids);
    EXPECT_EQ(g_sequence.list[c.ids.size() - 1].params[1], 1) << "the referee's scene brings the officials";
    EXPECT_EQ(g_sequence.flags & c.flags_set, c.flags_set);
    std::uint32_t mask = 0;
    for (int id : c.ids) mask |= 1u << (id - 1);
    EXPECT_EQ(g_sequence.scene_mask, mask);
  }
  // Kind 10 in the first set: an away national team whose style word does
  // not show its rows (team 6) turns 16 into 18 and keeps the listed 18;
  // one whose word does (team 20) keeps 16 and drops the listed 18.
  for (const TeamId away : {TeamId{6}, TeamId{20}}) {
    SCOPED_TRACE(away);
    g_sequence = SequenceState{};
    g_sequence.sequence_kind = 10;
    g_sequence.control[1] = 1;
    g_environment_setup.crowd_levels[0] = 3;
    g_match_teams.ids[0] = 3;
    g_match_teams.ids[1] = away;
    g_match_settings.play_mode = 14;  // no control-byte variant bits
    build_scene_list();
    const bool ring = away == 6;
    EXPECT_EQ(built_ids(), ring ? (V{3, 1, 5, 6, 7, 10, 11, 13, 14, 15, 18, 17, 18, 19, 20})
                                : (V{3, 1, 5, 6, 7, 10, 11, 13, 14, 15, 16, 17, 19, 20}));
    EXPECT_EQ((g_sequence.flags & seqflag::kAnthemReplaced) != 0, ring);
  }
}

TEST_F(Sequence, ScenesPlayInOrderAndASkipAllEndsTheSequence) {
  g_sequence.sequence_kind = 5;
  g_sequence.control[1] = 2;
  g_match_teams.ids[0] = 70;
  g_match_teams.ids[1] = 80;
  build_scene_list();  // 3, 2, 5, 7, 19, 20
  advance_scene();
  EXPECT_EQ(g_sequence.kind, 2);  // scene 3
  EXPECT_EQ(g_sequence.duration, 16);
  EXPECT_EQ(g_sequence.next_kind, 1);  // scene 2 follows
  advance_scene();
  EXPECT_EQ(g_sequence.scene_frames, 2u);
  // The scene ends (its handler clears its bit): the next one starts.
  g_sequence.scene_mask &= ~(1u << 2);
  advance_scene();
  EXPECT_EQ(g_sequence.position, 1);
  EXPECT_EQ(g_sequence.kind, 1);
  EXPECT_EQ(g_sequence.duration, 12);
  EXPECT_EQ(g_sequence.scene_frames, 1u);
  // With the skip-all flag, the end of the current scene clears the mask.
  g_sequence.flags |= seqflag::kSkipAll;
  g_sequence.scene_mask &= ~(1u << 1);
  advance_scene();
  EXPECT_EQ(g_sequence.scene_mask, 0u);
  EXPECT_EQ(g_sequence.kind, 0);
  EXPECT_FALSE(g_sequence.flags & seqflag::kSkipAll);
}

TEST_F(Sequence, SkipInsideAndOutsideTheWindow) {
  g_sim_rate.sim_fps = 60;
  // No controller row names a pad here: controller 0 is asked.
  g_sequence.duration = 4;  // a window of 4 x 60 - 12 = 228 frames
  struct Case {
    std::uint32_t mode;
    std::uint32_t frames;
    std::uint32_t button;
    std::uint32_t half;
    int result;
    std::uint32_t flag;
  };
  const Case cases[] = {
      {kModeMatchSequence, 10, 0x4000, 0, 1, seqflag::kSkipScene},
      {kModeInMatch, 10, 0x4000, 0, 1, seqflag::kSkipAll},
      {kModeMatchSequence, 10, 0x8, 0, 1, seqflag::kSkipAll},
      {kModeMatchSequence, 10, 0, 0, 0, 0},
      {kModeMatchSequence, 227, 0x4000, 0, 1, seqflag::kSkipScene},
      {kModeMatchSequence, 228, 0x4000, 0, 1, 0},  // past the window: no skip flag
      {kModeMatchSequence, 108, 0x4000, seqflag::kHalfWindow, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    set_system_mode(0, c.mode);
    g_sequence.flags = c.half;
    g_sequence.scene_frames = c.frames;
    g_pad_library.states[0].pressed = c.button;
    EXPECT_EQ(scene_may_end(), c.result);
    EXPECT_EQ(g_sequence.flags & ~seqflag::kHalfWindow, c.flag);
  }
}

// The variant bits: the match rule option asks for the short form; a side
// of a low level (0 or 1) gets neither variant; the daylight bits follow the
// stadium's light state when mode 9 set the first control byte to 2.
TEST_F(Sequence, KindFlagsFollowTheRuleOptionTheSideLevelAndTheLight) {
  struct Case {
    const char* name;
    int option;
    int level;  // of side 0, whose controller row plays
    std::uint8_t light;
    std::uint32_t set, clear;
  };
  const Case cases[] = {
      {"rule option", 1, 3, 0, seqflag::kShortForm | seqflag::kDaylight, seqflag::kDaylightB},
      {"low level", 0, 1, 0, seqflag::kDaylight, seqflag::kShortForm | seqflag::kSecondSet},
      {"ordinary", 0, 3, 0, seqflag::kSecondSet | seqflag::kDaylight, 0},
      {"night", 0, 3, 8, seqflag::kDaylight | seqflag::kDaylightB, 0},
      {"dusk", 0, 3, 1, 0, seqflag::kDaylight | seqflag::kDaylightB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_match_teams.ids[0] = 70;
    g_match_teams.ids[1] = 80;
    g_controller_slots.rows[0].controller_index = 0;
    g_controller_slots.rows[0].team_index = 0;
    set_match_rule_option(c.option);
    match_rules()->bytes[1] = static_cast<std::uint8_t>((match_rules()->bytes[1] & ~7) | c.level);
    g_stadium_select.light = c.light;
    g_sequence.control[0] = 2;
    g_sequence.control[1] = 1;
    g_sequence.flags = seqflag::kShortForm | seqflag::kSecondSet;  // left from before
    choose_sequence_kind();
    EXPECT_EQ(g_sequence.flags & c.set, c.set);
    EXPECT_EQ(g_sequence.flags & c.clear, 0u);
  }
}

// The two figures of highest role (29 and 30 passed over) come second and
// third on their side, within its on-sheet part.
TEST_F(Sequence, LineUpPresentsTheTwoHighestRolesSecondAndThird) {
  g_team_data = TeamData{};
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 11; ++i) g_team_data.squads[side][i].on_sheet = 1;
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = static_cast<std::uint8_t>(id % 9);
  g_match_players.slots[6].role = 30;   // passed over
  g_match_players.slots[9].role = 20;   // the highest
  g_match_players.slots[15].role = 20;  // as high, but later: second
  for (std::uint32_t seed : {1u, 77u, 1234u}) {
    random_seed(0, seed);
    build_lineup_order();
    EXPECT_EQ(g_sequence.lineup[0][1], 9) << seed;
    EXPECT_EQ(g_sequence.lineup[1][2], 15) << seed;
    EXPECT_EQ(g_sequence.lineup[0][0], 1) << seed;
  }
  g_match_players = MatchPlayerArray{};
}

// The kick-off set-up gives the figures their roles only after the scenes:
// the load gives them the roles of their line-up positions first, so the
// cast order (and the kick-off groups and takers after it) can read them.
TEST_F(Sequence, TheLoadGivesTheFiguresTheRolesOfTheirPositions) {
  g_sim_rate.sim_fps = 60;
  g_team_data = TeamData{};
  g_match_players = MatchPlayerArray{};
  constexpr std::uint8_t kRoles[2][11] = {{0, 5, 12, 29, 30, 22, 8, 15, 40, 3, 27},
                                          {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 35}};
  for (int side = 0; side < 2; ++side) {
    g_team_data.setups[side].formation = 1;
    std::copy(kRoles[side], kRoles[side] + 11, g_team_data.setups[side].roles[1]);
    for (int i = 0; i < 11; ++i) g_team_data.squads[side][i].on_sheet = 1;
  }
  g_match_teams.ids[0] = 70;
  g_match_teams.ids[1] = 80;
  g_match_setup.environment_loaded = 1;
  g_sequence.step = 1;
  for (int frames = 0; g_sequence.step == 1 && frames < 1000; ++frames) run_match_step();
  ASSERT_EQ(g_sequence.step, 2);
  for (int id = 1; id <= 22; ++id) EXPECT_EQ(g_match_players.slots[id].role, kRoles[(id - 1) / 11][(id - 1) % 11]) << id;
  // Role 40 (figure 9) and then 35 (figure 22) are presented second and third.
  EXPECT_EQ(g_sequence.lineup[0][1], 9);
  EXPECT_EQ(g_sequence.lineup[1][2], 22);
  g_match_players = MatchPlayerArray{};
  g_team_data = TeamData{};
}

TEST_F(Sequence, SeededLineUpOrder) {
  g_team_data = TeamData{};
  // Side 0: squad slots 0..10 on the sheet but slot 3 (figure 4).
  for (int i = 0; i < 11; ++i) g_team_data.squads[0][i].on_sheet = i == 3 ? 0 : 1;
  // The two highest roles are on side 1, so side 0 keeps its shuffle.
  g_match_players = MatchPlayerArray{};
  g_match_players.slots[20].role = 9;
  g_match_players.slots[21].role = 8;
  random_seed(0, 1234);
  build_lineup_order();
  std::vector<int> first(g_sequence.lineup[0], g_sequence.lineup[0] + 11);
  // The first on-sheet figure leads; the figure off the sheet is last.
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(first[10], 4);
  std::vector<int> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // The same seed gives the same order; the shuffle moved something.
  random_seed(0, 1234);
  build_lineup_order();
  EXPECT_EQ(std::vector<int>(g_sequence.lineup[0], g_sequence.lineup[0] + 11), first);
  EXPECT_NE(first, (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 4}));
  std::vector<int> second(g_sequence.lineup[1], g_sequence.lineup[1] + 11);
  EXPECT_EQ(second[0], 12);
}

TEST_F(Sequence, DrillsShowTheStadiumUntilAButton) {
  g_match_settings.play_mode = 5;
  set_system_mode(0, kModeMatchSequence);
  for (int i = 0; i < 100; ++i) dispatch_system_mode();
  EXPECT_EQ(get_system_mode(0), kModeMatchSequence);
  EXPECT_EQ(g_environment_loader.effects_enabled, 1);
  g_pad_library.states[0].pressed = 0x4000;
  dispatch_system_mode();
  g_pad_library.states[0].pressed = 0;
  dispatch_system_mode();
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
}

TEST_F(Sequence, AvailableSquadPlayers) {
  g_team_data = TeamData{};
  g_team_data.squads[1][4].absent = 1;
  g_team_data.squads[1][5].on_sheet = 0;
  g_team_data.squads[1][6].absent = 2;  // only 1 means absent
  EXPECT_EQ(squad_player_available(1, 3), 1);
  EXPECT_EQ(squad_player_available(1, 4), 0);
  EXPECT_EQ(squad_player_available(1, 5), 0);
  EXPECT_EQ(squad_player_available(1, 6), 1);
  EXPECT_EQ(squad_player_available(2, 0), 0);
  EXPECT_EQ(squad_player_available(0, 32), 0);
  EXPECT_EQ(available_squad_count(1), available_squad_count(0) - 2);
  EXPECT_STREQ(sequence_text(7), "");
}

TEST_F(Sequence, ModeNineRunsItsScenesAndEndsInTheMatch) {
  g_sim_rate.sim_fps = 60;
  g_match_teams.ids[0] = 70;
  g_match_teams.ids[1] = 80;
  g_match_settings.play_mode = 0;
  reset_match_start();
  g_match_setup.environment_loaded = 1;  // loaded by the match start
  set_system_mode(0, kModeMatchSequence);
  int frames = 0;
  std::uint32_t crowd_phases = 0;
  while (get_system_mode(0) == kModeMatchSequence && frames < 20000) {
    dispatch_system_mode();
    crowd_phases |= 1u << sequence_crowd_phase();
    ++frames;
  }
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
  // Kind 5, the second set: scenes 3, 6, 26, 27, 28 of 16, 5, 4, 4, 4
  // seconds, each played in turn; the crowd follows the scene kinds. No
  // data set is installed here, so no scene has its files: each is left
  // out in its first frame and the sequence takes well under a second, not
  // the 33 seconds of its scenes.
  EXPECT_LT(frames, 40);
  EXPECT_TRUE(crowd_phases & (1u << 1));  // kind 2
  EXPECT_TRUE(crowd_phases & (1u << 2));  // kind 4
}

}  // namespace
