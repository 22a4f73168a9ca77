// Two game sessions in one process: the game is started, played and torn
// down, its session records are reset, and the second session runs as the
// first did.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/random.h"
#include "filesys/load_queue.h"
#include "match/core/match_frame.h"
#include "match/core/match_state.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "shell/game_main.h"
#include "shell/shell.h"
#include "support/shell_run.h"

namespace {

struct SessionResult {
  bool reached = false;
  std::uint64_t kick_off_hash = 0;
  std::uint64_t play_hash = 0;
  // The match state at the kick-off, to name the first field that differs.
  std::unique_ptr<MatchState> kick_off;
};

// From the first turn to the title, then a seeded match between two
// generated clubs to the kick-off and 300 frames of play. Reads settle in
// the frame that polls them, as in an unattended run, so loads take the
// same frames in every session.
SessionResult play_session() {
  SessionResult r;
  set_load_reads_settle(true);
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  if (!shell.start() || !shell.run_to_mode(kModeTitle, 3000)) return r;
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = 64;
  g_match_settings.team_ids[1] = 65;
  apply_match_teams();
  reset_in_match_step();
  set_system_mode(0, kModePrepareMatchB);
  random_seed_both(20261214u);
  if (!shell.run_to_mode(kModeInMatch, 600)) return r;
  for (int i = 0; i < 1800 && !(get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationKickOff); ++i)
    shell.frames(1);
  if (get_game_state(0) != kPhasePlay) return r;
  r.kick_off_hash = match_state_hash();
  r.kick_off = std::make_unique<MatchState>(g_match_state);
  shell.frames(300);
  r.play_hash = match_state_hash();
  r.reached = true;
  return r;
}

TEST(SessionReset, ASecondSessionBootsToTheTitleAndPlaysTheSameMatch) {
  const SessionResult first = play_session();
  ASSERT_TRUE(first.reached);
  const SessionResult second = play_session();
  ASSERT_TRUE(second.reached) << "the second session did not reach the match";
  EXPECT_EQ(second.kick_off_hash, first.kick_off_hash)
      << "first difference: " << match_state_first_difference(*first.kick_off, *second.kick_off);
  EXPECT_EQ(second.play_hash, first.play_hash);
}

}  // namespace
