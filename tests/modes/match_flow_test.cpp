// A match from two generated teams through the shell: from the title, the
// teams applied and the preparation mode set; the preparation mode enters
// the in-match mode, which loads the match and plays it to the kick-off;
// the match is ended, the ending mode runs, and every memory area holds as
// many blocks as before the match.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "graphics/characters/motion_banks.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "modes/match_modes.h"
#include "modes/match_kits.h"
#include "modes/team_data.h"
#include "modes/team_records.h"
#include "modes/team_tactics.h"
#include "shell/game_main.h"
#include "shell/memory_area.h"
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
  EXPECT_EQ(live_blocks(), before);
}

}  // namespace
