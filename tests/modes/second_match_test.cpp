// Two matches in one run of the game: a match played to its kick-off and
// ended, the front end (with the stadium gone), then a second match in
// another stadium, which loads, draws its stadium and kicks off.
#include <gtest/gtest.h>

#include "match/core/match_frame.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_slots.h"
#include "shell/game_main.h"
#include "support/shell_run.h"

namespace {

bool run_to_kick_off(kvtest::ShellRun& shell) {
  for (int i = 0; i < 2400 && !(get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationKickOff); ++i)
    shell.frames(1);
  return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationKickOff;
}

TEST(SecondMatch, AMatchThenTheFrontEndThenASecondMatch) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  ASSERT_TRUE(run_to_kick_off(shell));
  shell.frames(120);

  // The match ends and the game goes back to the front end.
  g_in_match.end_request = 1;
  for (int i = 0; i < 900 && get_system_mode(0) != kModeFrontEnd; ++i) shell.frames(1);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  shell.frames(30);
  // The stadium went with the match: nothing of it is drawn under the
  // front end, and none of its models is kept for the next match.
  EXPECT_EQ(g_fx_params.active, 0);
  EXPECT_EQ(stadium_slot(0), nullptr);

  // The second match, other clubs, as the front end starts one.
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = 66;
  g_match_settings.team_ids[1] = 64;
  apply_match_teams();
  reset_in_match_step();
  set_system_mode(0, kModePrepareMatchB);
  ASSERT_TRUE(shell.run_to_mode(kModeInMatch, 900));
  ASSERT_TRUE(run_to_kick_off(shell));
  const kvtest::Picture picture = shell.presented_frame();
  ASSERT_FALSE(picture.pixels.empty());
  shell.frames(120);
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
}

}  // namespace
