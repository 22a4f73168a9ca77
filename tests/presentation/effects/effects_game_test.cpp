// The stadium effects in the running game: a match is started through the
// shell in the conditions a person would choose (a rainy night, snow) and
// its effect modules are counted while it plays: the rain's streaks and
// its sound loop, the floodlights, the splashes of a wet pitch, the snow's
// flakes and, after a goal, the switch to smoke and flashes. Every particle
// stays above the ground.
#include <gtest/gtest.h>

#include "frontend/side_select.h"
#include "match/core/controller_rows.h"
#include "match/core/match_output.h"
#include "match/core/team_data.h"
#include "modes/match_environment.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "presentation/effects/light_glows.h"
#include "presentation/effects/rain.h"
#include "presentation/effects/smoke_plumes.h"
#include "presentation/effects/snow.h"
#include "presentation/stadium_effects.h"
#include "shell/game_main.h"
#include "support/shell_run.h"

namespace {

constexpr std::uint8_t kRain = 1, kSnow = 2;

// From the title into a match of teams 64 and 65 in the given weather and
// time of day, as the front end leaves them in the settings: the match
// start loads the stadium and its environment. Both sides are the
// computer's, so the team settings screen waits for nobody.
bool run_to_match_in(kvtest::ShellRun& shell, std::uint8_t weather, std::uint8_t night) {
  if (!shell.start() || !shell.run_to_mode(kModeTitle, 3000)) return false;
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = 64;
  g_match_settings.team_ids[1] = 65;
  g_match_settings.weather = weather;
  g_match_settings.time_of_day = night;
  apply_match_teams();
  for (ControllerSlot& row : g_controller_slots.rows) row.controller_index = 255;
  g_side_menu_pad[0] = g_side_menu_pad[1] = 255;
  set_system_mode(0, kModeMatchStart);
  return shell.run_to_mode(kModeInMatch, 6000);
}

void play(kvtest::ShellRun& shell, int frames) { shell.frames(frames); }

bool all_on(std::uint32_t word, std::uint32_t mask) { return (word & mask) == mask; }

TEST(StadiumEffectsInTheGame, ARainyNightRainsWithItsSoundUnderTheFloodlights) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(run_to_match_in(shell, kRain, 1));
  play(shell, 240);
  EXPECT_EQ(g_environment_setup.weather, kRain);
  EXPECT_EQ(g_environment_setup.night, 1);
  const std::uint32_t wet_night = kFxRain | kFxGlare | kFxSplashes;
  EXPECT_TRUE(all_on(g_fx_flags.created, wet_night)) << std::hex << g_fx_flags.created;
  // The glare is shown and hidden by the camera's view; the rain always.
  EXPECT_TRUE(all_on(g_fx_flags.shown, kFxRain | kFxSplashes)) << std::hex << g_fx_flags.shown;
  EXPECT_FALSE(g_fx_flags.created & (kFxTurf | kFxSnow)) << "a wet pitch splashes, it throws no turf";

  // The streaks (an intermittent shower changes their number by one a
  // second): none below the ground; the loop plays.
  ASSERT_NE(g_rain, nullptr);
  EXPECT_GT(g_rain->count, 0);
  EXPECT_LE(g_rain->count, kRainStreaks);
  for (int i = 0; i < g_rain->count; ++i) {
    EXPECT_LE(g_rain->head[i][1], 0.0f) << i;
    EXPECT_LE(g_rain->tail[i][1], 0.0f) << i;
  }
  EXPECT_EQ(g_rain->sound_playing, 1) << "the rain's sound loop";

  // The floodlights at night: the lights the glows are drawn on.
  ASSERT_NE(g_light_glows, nullptr);
  EXPECT_FALSE(g_light_glows->lights.empty());
}

TEST(StadiumEffectsInTheGame, SnowFallsInASnowMatchAndAGoalShowsSmokeAndFlashes) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(run_to_match_in(shell, kSnow, 0));
  play(shell, 240);
  EXPECT_EQ(g_environment_setup.weather, kSnow);
  EXPECT_TRUE(all_on(g_fx_flags.created, kFxSnow)) << std::hex << g_fx_flags.created;
  EXPECT_FALSE(g_fx_flags.created & kFxRain);
  ASSERT_NE(g_snow, nullptr);
  EXPECT_GT(g_snow->live, 0);
  EXPECT_LE(g_snow->live, kSnowFlakes);
  // Flakes hang inside their box, whose bottom is held above the ground.
  for (int i = 0; i < kSnowFlakes; ++i) {
    if (g_snow->delay[i] != 0) continue;
    EXPECT_GE(g_snow->position[i][1], 0.0f) << i;
    EXPECT_LE(g_snow->position[i][1], 900.0f) << i;
  }

  // A goal: the match raises its effects as it does when the ball is in
  // the net; smoke and flashes are shown, the crowd's flags and scarves
  // put away.
  match_output().goal_effects();
  EXPECT_TRUE(all_on(g_fx_flags.shown, kFxSmoke | kFxFlashes)) << std::hex << g_fx_flags.shown;
  EXPECT_FALSE(g_fx_flags.shown & (kFxCrowdFlags | kFxScarves)) << std::hex << g_fx_flags.shown;
  play(shell, 60);
  EXPECT_GT(g_snow->live, 0) << "the snow goes on falling";
  // The match lets the supporters' flares burn: the smoke exists in its goal
  // mode, and the view callback lights both ends' flares.
  ASSERT_NE(g_smoke, nullptr) << "the match allows the plumes";
  EXPECT_EQ(g_smoke->mode, 1);
  int burning = 0;
  for (const FlareEmitter& e : g_smoke->emitters) burning += e.in_use && e.state != 0;
  EXPECT_GT(burning, 0);
}

}  // namespace
