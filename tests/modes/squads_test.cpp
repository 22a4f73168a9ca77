#include "modes/squads.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/formation_slots.h"
#include "match/ai/tactics/lineup_builder.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/motion/movement_routines.h"
#include "match/setpieces/restart_walk.h"
#include "modes/boot_fixture.h"
#include "modes/match_rosters.h"
#include "modes/team_records.h"
#include "modes/team_tactics.h"
#include "platform/byte_order.h"
#include "writers/demo_league.h"
#include "writers/demo_data.h"

namespace {

using kvtest::BootedGame;

TEST(SquadRows, FamiliesRowsAndSlots) {
  struct Case {
    TeamId id;
    int slot;
    SquadFamily family;
    int row, row_slot;
  };
  const Case cases[] = {
      {10, 5, SquadFamily::National, 10, 5},   {221, 3, SquadFamily::National, 64, 3},
      {232, 183, SquadFamily::National, 73, 22}, {232, 184, SquadFamily::None, 0, 0},
      {233, 0, SquadFamily::National, 72, 14},  {233, 31, SquadFamily::National, 73, 22},
      {233, 32, SquadFamily::None, 0, 0},       {64, 31, SquadFamily::Club, 0, 31},
      {201, 0, SquadFamily::Club, 137, 0},      {224, 1, SquadFamily::Club, 140, 1},
      {220, 2, SquadFamily::Club, 144, 2},      {242, 7, SquadFamily::Edited, 0, 7},
      {230, 0, SquadFamily::None, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " slot " + std::to_string(c.slot));
    SquadRow r = squad_row(c.id, c.slot);
    EXPECT_EQ(r.family, c.family);
    if (c.family == SquadFamily::National || c.family == SquadFamily::Club) {
      EXPECT_EQ(r.row, c.row);
      EXPECT_EQ(r.slot, c.row_slot);
    }
  }
  EXPECT_EQ(squad_size(100), 32);
  EXPECT_EQ(squad_size(221), 0);
  EXPECT_EQ(squad_size(10), 23);
  EXPECT_EQ(squad_size(240), 32);
}

TEST_F(BootedGame, PlayerIdsRecordsAndSlots) {
  ASSERT_GT(boot(), 0);
  EXPECT_EQ(player_record(0x7000, 0), nullptr);
  EXPECT_EQ(player_record(0x7020, 0), edited_team(kEditedTeamIdA)->players[0]);
  EXPECT_EQ(player_record(0x7041, 0), edited_team(kEditedTeamIdB)->players[1]);
  EXPECT_EQ(player_record(0x80b7, 0), game_data(kDataCreatedPlayers) + 183 * 124);
  EXPECT_EQ(player_record(0x80b8, 0), nullptr);
  EXPECT_EQ(player_record(10, 1), nullptr);  // no stock tables
  EXPECT_EQ(squad_player_slot(221, 0, 0) & 0xff, 255);
  EXPECT_EQ(squad_player_id(240, 3, 0), 0x7000 + 32 + 3);
  EXPECT_EQ(squad_player_id(100, 32, 0), 0);
  EXPECT_EQ(squad_player_id(10, 23, 0), 0);
  // A club's squad: found again by its slot.
  std::uint16_t player = squad_player_id(100, 4, 0);
  ASSERT_NE(player, 0);
  EXPECT_EQ(squad_player_slot(100, player, 0), 4);
  edited_team(kEditedTeamIdB)->reference_ids[5] = 1234;
  EXPECT_EQ(edited_player_id(0x7045), 1234);
  EXPECT_EQ(edited_player_id(0x7100), 0x7100);
}

TEST_F(BootedGame, NamesComeFromTheRecordOrTheNameFile) {
  ASSERT_GT(boot(), 0);
  load_names();
  ASSERT_EQ(player_name_file_loaded(), 1);
  char out[kPlayerNameBufferSize];
  // A club player has his own name and shirt name.
  std::uint16_t club_player = squad_player_id(64, 0, 0);
  std::string name = static_cast<const char*>(player_name(club_player, 3, out));
  EXPECT_NE(name, "Unregistered");
  EXPECT_EQ(name.substr(1, 2), ". ");
  EXPECT_STRNE(player_shirt_name(club_player, 3, out), "  ");
  // A classic side's player is named only by the name file: variant A for a
  // national side, B for a club, and the flag swaps them.
  std::uint16_t classic = squad_player_id(57, 0, 0);
  ASSERT_NE(classic, 0);
  std::string national = static_cast<const char*>(player_name(classic, 0, out));
  std::string club = static_cast<const char*>(player_name(classic, 3, out));
  EXPECT_NE(national, club);
  EXPECT_EQ(club.substr(1, 2), ". ");
  player_record(classic, 0)[playerrec::kNameVariant] = 1;
  EXPECT_EQ(static_cast<const char*>(player_name(classic, 3, out)), national);
  EXPECT_EQ(static_cast<const char*>(player_name(classic, 0, out)), club);
  EXPECT_EQ(player_is_unregistered(0), 1);
  EXPECT_EQ(player_is_unregistered(club_player), 0);
  EXPECT_STREQ(static_cast<const char*>(player_name(0, 0, out)), "Unregistered");
  EXPECT_STREQ(player_shirt_name(0, 0, out), "  ");
}

TEST_F(BootedGame, ShirtNumbers) {
  ASSERT_GT(boot(), 0);
  EXPECT_EQ(shirt_number(100, 0, 0), 1);
  EXPECT_EQ(shirt_number(100, 1, 0), 2);
  EXPECT_EQ(shirt_number(10, 0, 0), 1);
  EXPECT_EQ(shirt_number(10, 22, 0), 23);
  EXPECT_EQ(shirt_number(100, 30, 0), 255);  // empty slot: unregistered
  EXPECT_EQ(shirt_number(230, 0, 0), 255);
}

TEST_F(BootedGame, TheGeneratedLeagueMakesFootballSense) {
  ASSERT_GT(boot(), 0);
  auto ability = [](std::uint16_t player, int field) {
    const std::uint8_t* sub = player_sub_record(player);
    return static_cast<int>((plat::load_u32_le(sub + 4 * (field / 4)) >> (7 * (field % 4))) & 0x7f);
  };
  auto mean_rating = [&](TeamId team) {
    int sum = 0;
    for (int slot = 0; slot < 25; ++slot) sum += ability(squad_player_id(team, slot, 0), 20);
    return sum / 25;
  };
  for (TeamId club = kFirstClub; club <= kLastClub; ++club) {
    SCOPED_TRACE(club);
    std::set<std::uint16_t> seen;
    std::set<int> numbers;
    for (int slot = 0; slot < 25; ++slot) {
      std::uint16_t p = squad_player_id(club, slot, 0);
      ASSERT_NE(p, 0);
      EXPECT_TRUE(seen.insert(p).second);
      EXPECT_TRUE(numbers.insert(shirt_number(club, slot, 0)).second);
      bool keeper = player_value9(p) == writers::kCategoryGoalkeeper;
      // The goalkeeper leads the eleven; the other two lead the substitutes.
      EXPECT_EQ(keeper, slot == 0 || slot == 11 || slot == 12);
      // Every goalkeeper's goalkeeping beats every outfield player's.
      if (keeper) {
        EXPECT_GE(ability(p, 0), 40);
      } else {
        EXPECT_LT(ability(p, 0), 40);
      }
    }
  }
  // The first club of a league is stronger than its last.
  EXPECT_GT(mean_rating(64), mean_rating(83));
  // Every nation fields 23 of its own players with three goalkeepers.
  for (TeamId nation = 0; nation < 57; ++nation) {
    int keepers = 0;
    for (int slot = 0; slot < 23; ++slot)
      keepers += player_value9(squad_player_id(nation, slot, 0)) == writers::kCategoryGoalkeeper;
    EXPECT_EQ(keepers, 3) << nation;
  }
}

TEST(TeamRecords, BuiltFromAnId) {
  std::uint8_t record[kTeamRecordSize];
  EXPECT_EQ(init_team_record(nullptr, 10), 0);
  ASSERT_EQ(init_team_record(record, 210), 1);
  EXPECT_EQ(plat::load_u16_le(record), 201);
  ASSERT_EQ(init_team_record(record, 230), 1);
  EXPECT_EQ(plat::load_u16_le(record), 0xffff);
  EXPECT_EQ(record[2], 0);
  const std::uint8_t* block = record + teamrec::kFormationBlock0 + kFormationBlockSize;
  EXPECT_EQ(block[formation::kValid], 1);
  EXPECT_EQ(block[formation::kRoles + 10], 40);
  EXPECT_EQ(block[formation::kDepths + 9], 43);
  EXPECT_EQ(block[formation::kWidths], 41);
  EXPECT_EQ(block[formation::kMarkingKinds], 1);
  EXPECT_EQ(block[formation::kMarkedPositions + 10], 255);
  EXPECT_EQ(block[formation::kSetByte], 2);
  EXPECT_EQ(record[626], 0);
  EXPECT_EQ(record[627], 0);
  EXPECT_EQ(record[teamrec::kSquadOrder + 5], 5);
}

// Every generated main-formation row is a shape a side plays: each place
// stands inside the pitch area its role's position code names on the team
// settings board (depth 0..48 from the own goal line, width 0..104, a rect
// covering x + 1 .. x + w), even with the team's wider or narrower wide
// men; left-sided roles on the low widths and right-sided ones on the high;
// the lines hold what the board lets a user set (2-5 defenders, 2-6
// midfielders, 1-5 forwards); a back four is two centre backs between both
// full backs. Across the league the rows give every role routine of the
// formation targets players to act on: full backs, holding, wide, central
// and attacking midfielders, wide and central forwards. A league of three
// shapes without central midfielders (roles 17-21) or wide attacking
// midfielders (22, 23) left those routines unplayed.
TEST(TeamTacticsRows, EveryGeneratedRowIsAShapeASidePlays) {
  struct Area {
    int x, y, w, h;
  };
  // By position code 1..16.
  static constexpr Area kAreas[17] = {{0, 0, 0, 0},    {1, 29, 14, 46}, {1, 29, 14, 46}, {1, 29, 14, 46},
                                      {1, 5, 14, 30},  {1, 69, 14, 30}, {15, 29, 13, 46}, {15, 5, 19, 30},
                                      {15, 69, 19, 30}, {18, 17, 13, 70}, {15, 5, 19, 30}, {15, 69, 19, 30},
                                      {21, 29, 13, 46}, {34, 5, 13, 30}, {34, 69, 13, 30}, {34, 17, 9, 70},
                                      {34, 29, 13, 46}};
  constexpr int kMiddleWidth = 52, kMaxDepth = 48, kMaxWidth = 104;
  constexpr int kLineMin[4] = {0, 2, 2, 1}, kLineMax[4] = {0, 5, 6, 5};
  const writers::LeagueData league = writers::make_league(writers::DemoContext{}.seed);
  const std::size_t rows = league.tactics_rows.size() / kTacticsRowSize;
  ASSERT_EQ(rows, 202u);
  std::set<int> classes_played;
  for (std::size_t r = 0; r < rows; ++r) {
    SCOPED_TRACE("team " + std::to_string(r));
    const std::uint8_t* row = &league.tactics_rows[r * kTacticsRowSize];
    int in_line[4] = {}, centre_backs = 0;
    std::set<int> roles;
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE("position " + std::to_string(i + 1));
      const int role = row[i], depth = row[10 + i], width = row[20 + i];
      ASSERT_GE(role, 1);
      ASSERT_LE(role, 40);
      EXPECT_TRUE(roles.insert(role).second) << "role " << role << " twice";
      EXPECT_LE(depth, kMaxDepth);
      EXPECT_LE(width, kMaxWidth);
      const Area& a = kAreas[role_position_code(static_cast<std::uint8_t>(role))];
      EXPECT_TRUE(depth > a.x && depth <= a.x + a.w && width > a.y && width <= a.y + a.h)
          << "role " << role << " at depth " << depth << ", width " << width;
      const bool left = role == 8 || role == 15 || role == 22 || role == 29;
      const bool right = role == 9 || role == 16 || role == 23 || role == 30;
      if (left) {
        EXPECT_LT(width, kMiddleWidth) << "role " << role;
      }
      if (right) {
        EXPECT_GT(width, kMiddleWidth) << "role " << role;
      }
      ++in_line[role_line(static_cast<std::uint8_t>(role))];
      centre_backs += role_position_class(static_cast<std::uint8_t>(role)) == 3;
      classes_played.insert(role_position_class(static_cast<std::uint8_t>(role)));
    }
    for (int line = 1; line <= 3; ++line) {
      EXPECT_GE(in_line[line], kLineMin[line]) << "line " << line;
      EXPECT_LE(in_line[line], kLineMax[line]) << "line " << line;
    }
    if (in_line[1] == 4) {
      EXPECT_EQ(centre_backs, 2);
      EXPECT_TRUE(roles.count(8) && roles.count(9)) << "a back four without both full backs";
    }
    for (int k = 0; k < 11; ++k) {
      EXPECT_LE(row[30 + k], 8);
      EXPECT_LE(row[41 + k], 8);
      EXPECT_LE(row[52 + k], 2);
    }
  }
  // Centre backs, full backs, holding, wide, central, wide attacking and
  // attacking midfielders, wide and central forwards, strikers.
  for (int cls : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) EXPECT_TRUE(classes_played.count(cls)) << "class " << cls;
}

}  // namespace

// The match takes the squad's first eleven and gives each his formation
// role and the line-up rating of his fit for it, which the attacking runs
// roll against. Every generated eleven stands in its formation's positions
// with players who can play them, and its forwards pass their roll often,
// so the runs beyond the line are reached.
TEST_F(BootedGame, EveryGeneratedElevenFitsItsFormationRoles) {
  ASSERT_GT(boot(), 0);
  std::vector<TeamId> teams;
  for (TeamId t = 0; t < 64; ++t) teams.push_back(t);
  for (TeamId t = kFirstClub; t <= kLastClub; ++t) teams.push_back(t);
  int starters = 0, fitting = 0;
  for (TeamId team : teams) {
    SCOPED_TRACE(team);
    g_match_teams.ids[0] = g_match_teams.ids[1] = team;
    prepare_match_rosters();
    set_side_match_setup(0, team);
    for (int i = 0; i < 11; ++i) {
      MatchPlayer& p = g_match_players.slots[1 + i];
      p.team = 0;
      p.squad_slot = g_team_data.sheets[0].line_up[static_cast<std::size_t>(i)];
    }
    apply_formation_slots();
    const bool club = team >= kFirstClub;
    int forwards = 0, forward_rating = 0;
    for (int id = 1; id <= 11; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (id == 1) p.role = 0;
      refresh_lineup_rating(&p);
      const bool keeper = player_value9(squad_player_id(team, id - 1, 0)) == writers::kCategoryGoalkeeper;
      EXPECT_EQ(keeper, id == 1) << "position " << id - 1;
      ++starters;
      fitting += position_fit_grade(p) == 9;
      // A club's starters were made for their places; a nation picks the
      // best of its clubs' players and may field one out of position.
      if (club) {
        EXPECT_EQ(position_fit_grade(p), 9) << "position " << id - 1 << " role " << int(p.role);
        EXPECT_GT(p.role_fitness, 1) << "position " << id - 1;
      }
      if (p.role >= 29) ++forwards, forward_rating += p.role_fitness;
    }
    // The roll succeeds with the rating + 20 per cent: even the weakest
    // side's forwards pass it two times in five (with no position data, or
    // the eleven out of its places, they never did).
    ASSERT_GT(forwards, 0);
    EXPECT_GE(forward_rating / forwards + 20, 40);
  }
  EXPECT_GE(fitting * 100, starters * 95);
}

// The computer's reads of a player's abilities find them where the roster
// build puts the team data: for every generated starter the carrier's lane
// radius reads his reading of the play, so a better reader needs less room
// about him, and his run to a restart place his acceleration (word 9's low
// bits, the squad flags and age code, gave about 0 for all: the radius
// about 512 and no acceleration).
TEST_F(BootedGame, TheComputersAbilityReadsFindTheGeneratedAbilities) {
  ASSERT_GT(boot(), 0);
  int below = 0, accelerating = 0, starters = 0;
  for (TeamId team : {TeamId{0}, TeamId{kFirstClub}, TeamId{kLastClub}}) {
    SCOPED_TRACE(team);
    g_match_teams.ids[0] = g_match_teams.ids[1] = team;
    prepare_match_rosters();
    for (int i = 0; i < 11; ++i) {
      MatchPlayer& p = g_match_players.slots[1 + i];
      p.team = 0;
      p.squad_slot = g_team_data.sheets[0].line_up[static_cast<std::size_t>(i)];
      const std::uint8_t* sub = player_sub_record(squad_player_id(team, p.squad_slot, 0));
      const std::uint32_t reading = plat::load_u32_le(sub + 8) & 0x7f;
      ASSERT_GE(reading, 1u) << "position " << i;
      const auto r = static_cast<std::int32_t>(rescale_percent(reading, 50));
      EXPECT_EQ(carrier_lane_radius(p, false), 512 - 3 * r) << "position " << i;
      EXPECT_EQ(carrier_lane_radius(p, true), (512 - 3 * r) / 2) << "position " << i;
      // The run to a restart place steps by his acceleration, as his other
      // runs do (word 9's low bits gave every player none).
      const std::uint32_t acceleration = plat::load_u32_le(sub + 4) >> 21 & 0x7f;
      EXPECT_EQ(acceleration_rating(p), static_cast<std::int32_t>(rescale_percent(acceleration, 50)))
          << "position " << i;
      accelerating += acceleration_rating(p) > 0;
      ++starters;
      below += carrier_lane_radius(p, false) < 512;
    }
  }
  // Good readers and quick starters are the rule, not the exception.
  EXPECT_GE(below * 2, starters);
  EXPECT_GE(accelerating * 2, starters);
}

// The style word (data word 8) and the age code (data word 14, bits 13..17)
// of every generated player lie in their ranges and spread by category as
// the league makes them: tricks and links up front, crossing off the weak
// side on the flanks, a few two-footed men and one-two players among the
// outfield players only, a spread of ages about 26 and every fitness class.
// (The generator wrote neither: every player had all of them 0, aged 15.)
TEST(GeneratedLeague, EveryPlayersStyleAndAgeLieInTheirRangesAndSpreadByRole) {
  const writers::LeagueData d = writers::make_league(writers::DemoContext{}.seed);
  constexpr std::size_t kRecord = 124, kSub = 52;
  struct Tally {
    int players = 0, trick = 0, grade = 0, age = 0, two_footed = 0, one_two = 0;
  };
  std::map<int, Tally> by_category;
  Tally wide, central;
  int fitness_seen[4] = {}, high_fitness[2] = {}, rated[2] = {};
  std::set<int> ages;
  int min_age = 99, max_age = 0;
  for (std::size_t id = 1; (id + 1) * kRecord <= d.players.size(); ++id) {
    const std::uint8_t* sub = &d.players[id * kRecord + kSub];
    const std::uint32_t w0 = plat::load_u32_le(sub);
    if (w0 == 0) continue;  // no player
    SCOPED_TRACE("player " + std::to_string(id));
    const std::uint32_t w7 = plat::load_u32_le(sub + 28), w8 = plat::load_u32_le(sub + 32);
    const std::uint32_t w14 = plat::load_u32_le(sub + 56);
    const int category = static_cast<int>(w14 >> 18 & 0x1ff);
    const int trick = static_cast<int>(w7 >> 16 & 7), pair = static_cast<int>(w8 >> 8 & 3);
    const int grade = static_cast<int>(w7 >> 13 & 7), fitness = static_cast<int>(w8 >> 15 & 3);
    const int age = static_cast<int>(w14 >> 13 & 0x1f) + writers::kFirstAge;
    // Only the style's own bits: the loader keeps bits 0..16, and bits
    // 17..22 of the match word are the special-player flags.
    EXPECT_EQ(w8 & ~(3u << 8 | 3u << 15), 0u);
    // Word 7's first ability stays an ability beside the grades.
    EXPECT_GE(w7 & 0x7f, 1u);
    EXPECT_LE(w7 & 0x7f, 99u);
    const bool keeper = category == writers::kCategoryGoalkeeper;
    EXPECT_GE(age, keeper ? 18 : 17);
    EXPECT_LE(age, keeper ? 38 : 37);
    if (keeper) {
      EXPECT_LE(trick, 2);
      EXPECT_LE(grade, 2);
      EXPECT_EQ(pair, 0);
    }
    if (category == writers::kCategoryDefender) {
      EXPECT_LT(pair, 2);
    }
    if (trick == 7) {
      EXPECT_GE(grade, 5);
    }
    Tally& t = by_category[category];
    ++t.players, t.trick += trick, t.grade += grade, t.age += age;
    t.two_footed += trick == 7, t.one_two += pair == 3;
    if (!keeper && trick < 7) {
      // Word 3's side kind: 2 plays either side, 0 and 1 a flank.
      Tally& f = (plat::load_u32_le(sub + 12) >> 30) == 2 ? central : wide;
      ++f.players, f.grade += grade;
    }
    ++fitness_seen[fitness];
    // The better players (word 1's first field: his rating and a spread) are
    // fitter.
    const int rating = static_cast<int>(plat::load_u32_le(sub + 4) & 0x7f);
    if (!keeper && (rating < 60 || rating >= 80)) {
      ++rated[rating >= 80];
      high_fitness[rating >= 80] += fitness >= 2;
    }
    ages.insert(age);
    min_age = std::min(min_age, age), max_age = std::max(max_age, age);
  }
  const Tally& keepers = by_category[writers::kCategoryGoalkeeper];
  const Tally& defenders = by_category[writers::kCategoryDefender];
  const Tally& midfielders = by_category[writers::kCategoryMidfielder];
  const Tally& forwards = by_category[writers::kCategoryForward];
  for (const Tally* t : {&keepers, &defenders, &midfielders, &forwards}) ASSERT_GT(t->players, 100);
  const auto mean = [](int sum, int n) { return static_cast<double>(sum) / n; };
  // Tricks rise from the goal forward.
  EXPECT_LT(mean(keepers.trick, keepers.players), mean(defenders.trick, defenders.players));
  EXPECT_LT(mean(defenders.trick, defenders.players) + 0.5, mean(midfielders.trick, midfielders.players));
  EXPECT_LT(mean(midfielders.trick, midfielders.players) + 0.5, mean(forwards.trick, forwards.players));
  // Flank players cross better off their weaker side than central ones.
  EXPECT_GT(mean(wide.grade, wide.players), mean(central.grade, central.players) + 1.0);
  // A few two-footed men and a share of one-two players, none in goal, no
  // centre back of the one-two kind.
  EXPECT_EQ(keepers.two_footed + keepers.one_two + defenders.one_two, 0);
  const int outfield = defenders.players + midfielders.players + forwards.players;
  const int two_footed = defenders.two_footed + midfielders.two_footed + forwards.two_footed;
  EXPECT_GT(two_footed * 100, 3 * outfield);
  EXPECT_LT(two_footed * 100, 15 * outfield);
  const int attackers = midfielders.players + forwards.players;
  EXPECT_GT((midfielders.one_two + forwards.one_two) * 100, 10 * attackers);
  EXPECT_LT((midfielders.one_two + forwards.one_two) * 100, 45 * attackers);
  // Ages about 26, goalkeepers older, from teenagers to veterans.
  const int all = outfield + keepers.players;
  const double mean_age = mean(keepers.age + defenders.age + midfielders.age + forwards.age, all);
  EXPECT_GT(mean_age, 25.0);
  EXPECT_LT(mean_age, 28.0);
  EXPECT_GT(mean(keepers.age, keepers.players), mean(defenders.age + midfielders.age + forwards.age, outfield));
  EXPECT_LE(min_age, 19);
  EXPECT_GE(max_age, 34);
  EXPECT_GE(ages.size(), 15u);
  // Every fitness class occurs, the upper two more often among good players.
  for (int f = 0; f < 4; ++f) EXPECT_GT(fitness_seen[f] * 50, all) << "fitness " << f;
  ASSERT_GT(rated[0], 50);
  ASSERT_GT(rated[1], 50);
  EXPECT_GT(mean(high_fitness[1], rated[1]), mean(high_fitness[0], rated[0]) + 0.1);
}

// The weak-foot factor of the shot for the grades 0..7 (bits 13..15 of
// ability word 7), in per cent.
constexpr std::int32_t kShotGradeFactor[8] = {130, 120, 110, 108, 106, 104, 102, 101};

// The match's readers find the generated style and age in the squad records
// the roster build makes: the trick chance and grade T, the two weak-foot
// grades of word 7 (grade T also the one the shot scales by; the cross
// weight's term off the strong side, (grade - 7) x 20, was -140 for
// everyone), and the pair bits, as the computer's decisions read them; the
// age code where the leader choice and the player card read it; and a side's
// leader a man of twenty or more (every player was 15, the leader bonus -10 for all).
TEST_F(BootedGame, TheComputersReadsFindTheGeneratedStyleAndAge) {
  ASSERT_GT(boot(), 0);
  int starters = 0, crossing = 0, tricks = 0;
  std::set<int> ages;
  for (TeamId team : {TeamId{0}, TeamId{20}, TeamId{kFirstClub}, TeamId{kFirstClub + 50}, TeamId{kLastClub}}) {
    SCOPED_TRACE(team);
    g_match_teams.ids[0] = g_match_teams.ids[1] = team;
    prepare_match_rosters();
    LeaderRequest leader;
    for (int i = 0; i < 11; ++i) {
      MatchPlayer& p = g_match_players.slots[1 + i];
      p.team = 0;
      p.squad_slot = g_team_data.sheets[0].line_up[static_cast<std::size_t>(i)];
      const std::uint8_t* sub = player_sub_record(squad_player_id(team, p.squad_slot, 0));
      const std::uint32_t w7 = plat::load_u32_le(sub + 28), w8 = plat::load_u32_le(sub + 32);
      const std::uint32_t w14 = plat::load_u32_le(sub + 56);
      EXPECT_EQ(decision_fields::grade(&p, decision_fields::kTrickChance), static_cast<std::int32_t>(w7 >> 16 & 7))
          << "position " << i;
      EXPECT_EQ(decision_fields::pair_bits(&p), static_cast<std::int32_t>(w8 >> 8 & 3)) << "position " << i;
      const std::int32_t grade = decision_fields::grade(&p, decision_fields::kGradeT);
      EXPECT_EQ(grade, static_cast<std::int32_t>(w7 >> 13 & 7)) << "position " << i;
      // Grade T is the weak-foot grade the shot scales by.
      EXPECT_EQ(scale_by_grade(&p, 100), kShotGradeFactor[grade]) << "position " << i;
      const std::uint32_t* w = g_team_data.squads[0][p.squad_slot].ability;
      EXPECT_EQ(w[8] >> 15 & 3, w8 >> 15 & 3) << "position " << i;
      const int age_code = static_cast<int>(w[9] >> 2 & 0x1f);
      EXPECT_EQ(age_code, static_cast<int>(w14 >> 13 & 0x1f)) << "position " << i;
      ages.insert(age_code);
      ++starters;
      crossing += (grade - 7) * 20 > -140;
      tricks += decision_fields::grade(&p, decision_fields::kTrickChance) > 0;
      leader.slots[i] = p.squad_slot;
      leader.available[p.squad_slot] = 1;
      leader.abilities[p.squad_slot] = w;
    }
    for (int i = 11; i < kLineupPlaces; ++i) leader.slots[i] = 255;
    leader.leader = 255;
    const std::uint8_t chosen = choose_leader(leader);
    EXPECT_GE(static_cast<int>(g_team_data.squads[0][chosen].ability[9] >> 2 & 0x1f) + writers::kFirstAge, 20);
  }
  EXPECT_GE(crossing * 10, starters * 8);
  EXPECT_GE(tricks * 10, starters * 8);
  EXPECT_GE(ages.size(), 8u);
}
