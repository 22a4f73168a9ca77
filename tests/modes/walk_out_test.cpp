// After START MATCH, as the front end starts a match: the team settings are
// left with Enter, then no key is pressed. The presentation sequence (the
// walk-out) ends by itself within seconds, the kick-off is shown with the teams on the
// pitch, the match clock stands still until the kick-off is taken and runs
// after it.
#include <gtest/gtest.h>

#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "modes/match_sequence.h"
#include "modes/team_records.h"
#include "shell/game_main.h"
#include "support/shell_run.h"

namespace {

constexpr int kDikEnter = 0x1C;

bool at_kick_off() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationKickOff; }

// Pixels that are neither the pitch's green nor the dark of an empty frame:
// the figures and the lines seen by the kick-off camera.
bool not_grass(std::uint32_t p) {
  const int r = kvtest::red(p), g = kvtest::green(p), b = kvtest::blue(p);
  return !(g > r + 20 && g > b + 10);
}

TEST(WalkOut, EndsByItselfAndTheClockWaitsForTheKickOff) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 3000));
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = 64;
  g_match_settings.team_ids[1] = 65;
  g_match_settings.start_sequence = 1;
  apply_match_teams();
  reset_in_match_step();
  set_system_mode(0, kModeMatchStart);

  // The team settings before the match are confirmed with Enter.
  for (int i = 0; i < 200 && get_system_mode(0) == kModeMatchStart; ++i) {
    shell.press_key(kDikEnter, 2);
    shell.frames(9);
  }
  ASSERT_EQ(get_system_mode(0), kModeMatchSequence) << "the walk-out follows the set-up";

  // No key from here on. The walk-out ends by itself, and while its scenes
  // have nothing to show it does not hold the empty screen for their
  // length: the kick-off comes within a few seconds.
  const int limit = 5 * 60;
  int frames = 0;
  while (get_system_mode(0) == kModeMatchSequence && frames < limit) {
    shell.frames(1);
    ++frames;
  }
  ASSERT_EQ(get_system_mode(0), kModeInMatch) << "the walk-out did not end by itself";

  for (int i = 0; i < 2400 && !at_kick_off(); ++i) shell.frames(1);
  ASSERT_TRUE(at_kick_off());
  const std::int32_t period = g_match_clock.period_frames;
  ASSERT_GT(period, 0);

  // The kick-off frame shows the teams at their places, not an empty
  // pitch: a band across the middle of the screen holds figures.
  shell.frames(60);
  const kvtest::Picture picture = shell.presented_frame();
  ASSERT_FALSE(picture.pixels.empty());
  EXPECT_GT(kvtest::count_in(picture, -256.0f, -60.0f, 512.0f, 120.0f, not_grass), 400);

  // Until the kick-off is taken the clock stands.
  int waited = 0;
  while (at_kick_off() && waited < 3600) {
    EXPECT_EQ(g_match_clock.frames_left, period) << "the clock ran before the kick-off, frame " << waited;
    if (g_match_clock.frames_left != period) break;
    shell.frames(1);
    ++waited;
  }
  ASSERT_FALSE(at_kick_off()) << "the kick-off was not taken";
  shell.frames(120);
  EXPECT_LT(g_match_clock.frames_left, period) << "the clock runs after the kick-off";
}

}  // namespace
