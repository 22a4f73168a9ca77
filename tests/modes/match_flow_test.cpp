// A match from two generated teams through the shell: from the title, the
// teams applied and the preparation mode set; the preparation mode enters
// the in-match mode, which loads the match and plays it to the kick-off;
// the match is ended, the ending mode runs, and every memory area holds as
// many blocks as before the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <utility>
#include <vector>

#include "graphics/characters/motion_banks.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "modes/match_modes.h"
#include "modes/match_rosters.h"
#include "modes/squads.h"
#include "platform/byte_order.h"
#include "modes/match_kits.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "modes/team_tactics.h"
#include "presentation/highlight_pool.h"
#include "shell/game_main.h"
#include "core/memory_area.h"
#include "support/shell_run.h"

namespace {

constexpr int kAreas = 24;
constexpr std::uint32_t kTitleMode = 3;

std::array<std::uint32_t, kAreas> live_blocks() {
  std::array<std::uint32_t, kAreas> a{};
  for (int n = 0; n < kAreas; ++n) a[static_cast<std::size_t>(n)] = area_live_blocks(n);
  return a;
}

TEST(MatchFlow, TwoGeneratedTeamsPlayToTheKickOffAndLeaveNothingBehind) {
  kvtest::ShellRun shell;
  struct Stop {
    kvtest::ShellRun& shell;
    ~Stop() { shell.stop(); }
  } stop{shell};
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kTitleMode, 3000));
  // The team data file arrived with a row per base team.
  EXPECT_EQ(g_team_tables.tactics_rows, kTeamDataRows);
  EXPECT_EQ(g_team_tables.strategy_rows, kTeamDataRows);
  const auto before = live_blocks();

  // Two clubs of the generated league in an ordinary match.
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = 64;
  g_match_settings.team_ids[1] = 65;
  apply_match_teams();
  EXPECT_EQ(match_team_ids()[0], 64);
  EXPECT_EQ(g_team_data.setups[1].team, 65);
  EXPECT_NE(g_team_data.squads[0][0].key, 0);
  EXPECT_NE(g_team_data.squads[1][10].name[0], 0);
  EXPECT_EQ(match_kit_row(0, 0)[1], 0);
  EXPECT_EQ(match_kit_row(1, 1)[1], 1);

  reset_in_match_step();
  set_system_mode(0, kModePrepareMatchB);
  ASSERT_TRUE(shell.run_to_mode(kModeInMatch, 600));
  EXPECT_EQ(match_run_kind(), 2u);
  // The load brings motion banks 1 to 3; then play runs to the kick-off.
  for (int i = 0; i < 600 && g_in_match.step != 6; ++i) shell.frames(1);
  ASSERT_EQ(g_in_match.step, 6u);
  for (int slot = 1; slot <= 3; ++slot) EXPECT_TRUE(motion_bank_loaded(slot)) << slot;
  // Game initialisation took the six highlight clips from area 12 and left
  // the area closed to other allocations.
  for (ArenaAddr clip : g_highlight_pool.clips) EXPECT_EQ(memory_area_of(clip), 12);
  EXPECT_EQ(area_share_limit(12), 0u);
  for (int i = 0; i < 1200 && !(get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationKickOff); ++i)
    shell.frames(1);
  ASSERT_EQ(get_game_state(0), kPhasePlay);
  ASSERT_EQ(get_game_state(1), kSituationKickOff);
  shell.frames(3);

  // 22 players at their places: each in his own half, on the pitch, apart.
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    SCOPED_TRACE(id);
    EXPECT_EQ(p.id, id);
    EXPECT_LE(std::fabs(p.x), kGoalLineX);
    EXPECT_LE(std::fabs(p.z), kTouchLineZ);
    const float own_half = p.side == 0 ? -p.x : p.x;
    EXPECT_GE(own_half, -1.0f);
    for (int other = 1; other < id; ++other) {
      const MatchPlayer& q = g_match_players.slots[other];
      EXPECT_GT(std::fabs(p.x - q.x) + std::fabs(p.z - q.z), 1.0f) << other;
    }
  }
  // The ball on the centre spot, the clock at 0:00.
  EXPECT_FLOAT_EQ(g_ball.m.x, 0.0f);
  EXPECT_FLOAT_EQ(g_ball.m.z, 0.0f);
  std::int32_t minute = -1, second = -1;
  clock_reading(minute, second);
  EXPECT_EQ(minute, 0);
  EXPECT_EQ(second, 0);

  // The match ends and leaves for the front end, which the debug list's
  // ending mode replaces here.
  g_in_match.end_request = 1;
  for (int i = 0; i < 600 && get_system_mode(0) == kModeInMatch; ++i) shell.frames(1);
  ASSERT_NE(get_system_mode(0), kModeInMatch);
  enter_ending_mode();
  for (int i = 0; i < 20 && get_system_mode(0) == kModeEnding; ++i) shell.frames(1);
  EXPECT_EQ(get_system_mode(0), 4u);
  for (int slot = 1; slot <= 3; ++slot) EXPECT_FALSE(motion_bank_loaded(slot)) << slot;
  for (ArenaAddr clip : g_highlight_pool.clips) EXPECT_EQ(clip, kNullAddr);
  EXPECT_EQ(live_blocks(), before);
}

// The squad records of a club, a nation, a fixed-data team and an edited
// team, read back in their stored layout against the player data they were
// copied from.
TEST(MatchFlow, RostersOfGeneratedTeamsInTheirStoredLayout) {
  kvtest::ShellRun shell;
  struct Stop {
    kvtest::ShellRun& shell;
    ~Stop() { shell.stop(); }
  } stop{shell};
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kTitleMode, 3000));
  // Key players: club 70 has none of its own in its squad and borrows
  // from the rows whose first key player is in it: the best chance of each
  // slot, highest first, one per kind.
  {
    // The rows lent here are the process's own tables: they are put back
    // afterwards, since the key players steer how later matches play.
    TeamTables& t = g_team_tables;
    std::vector<std::uint8_t> kept(t.strategy, t.strategy + sizeof t.strategy);
    struct Restore {
      std::vector<std::uint8_t>& kept;
      ~Restore() { std::copy(kept.begin(), kept.end(), g_team_tables.strategy); }
    } restore{kept};
    for (int r = 0; r < t.strategy_rows; ++r) std::memset(t.strategy + kStrategyRowSize * r + 16, 0, 6);
    auto lend = [&](int row, int slot, std::array<std::uint8_t, 6> kinds_chances) {
      std::uint8_t* s = t.strategy + kStrategyRowSize * row;
      plat::store_u16_le(s + 16, squad_player_id(70, slot, 0));
      for (int e = 0; e < 3; ++e) {
        s[22 + e] = kinds_chances[static_cast<std::size_t>(2 * e)];
        s[25 + e] = kinds_chances[static_cast<std::size_t>(2 * e + 1)];
      }
    };
    lend(100, 4, {1, 30, 2, 45, 3, 10});
    lend(101, 7, {2, 50, 0, 0, 0, 0});
    lend(102, 9, {3, 20, 0, 0, 0, 0});
    set_side_match_setup(0, 70);
    const std::uint8_t* k = g_team_data.setups[0].strategy;
    EXPECT_EQ(plat::load_u16_le(k + 16), 7);
    EXPECT_EQ(plat::load_u16_le(k + 18), 9);
    EXPECT_EQ(plat::load_u16_le(k + 20), 255);
    EXPECT_EQ(k[22], 2);
    EXPECT_EQ(k[25], 50);
    EXPECT_EQ(k[23], 3);
    EXPECT_EQ(k[26], 20);
    // The found and borrowed key players are the side's role list.
    const SideMatchSetup& setup = g_team_data.setups[0];
    EXPECT_EQ(setup.role_slot[0], 7);
    EXPECT_EQ(setup.role_slot[1], 9);
    EXPECT_EQ(setup.role_slot[2], 0xffff);
    EXPECT_EQ(setup.role_kind[0], 2);
    EXPECT_EQ(setup.role_value[0], 50);
    // A nation borrows nobody.
    lend(101, 7, {2, 50, 0, 0, 0, 0});
    set_side_match_setup(1, 12);
    EXPECT_EQ(plat::load_u16_le(g_team_data.setups[1].strategy + 16), 255);
  }
  EditedTeam* edited = edited_team(kEditedTeamIdA);
  edited->base_team = 12;
  for (int i = 0; i < kSquadSize; ++i) edited->squad_ids[i] = squad_player_id(12, i, 0);
  g_match_settings.play_mode = 0;
  for (auto [home, away] : {std::pair<TeamId, TeamId>{70, 12}, {219, kEditedTeamIdA}}) {
    g_match_settings.team_ids[0] = home;
    g_match_settings.team_ids[1] = away;
    apply_match_teams();
    for (int side = 0; side < 2; ++side) {
      const TeamId team = side == 0 ? home : away;
      for (int slot : {0, 5, 10}) {
        SCOPED_TRACE(team * 100 + slot);
        const std::uint16_t id = squad_player_id(team, slot, 0);
        ASSERT_NE(id, 0);
        const std::uint8_t* record = player_sub_record(id);
        std::uint8_t out[kSquadPlayerImageSize];
        pack_squad_player(g_team_data.squads[side][slot], out);
        EXPECT_EQ(out[0], shirt_number(team, slot, 0));
        EXPECT_EQ(plat::load_u16_le(out + 2), player_value9(id));
        EXPECT_EQ(out[4], 0);
        EXPECT_LE(out[5], 4);
        EXPECT_EQ(plat::load_u16_le(out + 48), edited_player_id(id));
        EXPECT_EQ(out[50], 1);
        // Data bytes 36..71, the squad number over data byte 60.
        for (int i = 0; i < 36; ++i)
          EXPECT_EQ(out[12 + i], i == 24 ? out[0] : record[36 + i]) << i;
        // Ability words: d0..d7 as they are in the base copy; the squad
        // number in word 9; the category in word 8.
        for (int w = 0; w < 8; ++w) EXPECT_EQ(plat::load_u32_le(out + 124 + 4 * w), plat::load_u32_le(record + 4 * w));
        EXPECT_EQ(plat::load_u32_le(out + 124 + 36) >> 22 & 0xff, out[0]);
        EXPECT_EQ(plat::load_u32_le(out + 124 + 32) >> 23, static_cast<std::uint32_t>(player_value9(id)));
        EXPECT_EQ(plat::load_u16_le(out + 174), 0xffff);
        EXPECT_EQ(out[178], 255);
        char name[kPlayerNameBufferSize];
        EXPECT_STREQ(reinterpret_cast<const char*>(out + 308),
                     static_cast<const char*>(player_name(id, team_kind(team), name)));
      }
    }
  }
}

}  // namespace
