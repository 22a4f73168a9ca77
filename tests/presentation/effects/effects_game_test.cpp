// The stadium effects in the running game: a match is started through the
// shell in the conditions a person would choose (a rainy night, snow) and
// its effect modules are counted while it plays: the rain's streaks and
// its sound loop, the floodlights, the splashes of a wet pitch, the snow's
// flakes and, after a goal, the switch to smoke and flashes; the walk-out's
// stadium show with the crowd's flags and banners, fireworks with their
// bang, paper and streamers, put away at the kick-off. Every particle stays
// above the ground.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/side_select.h"
#include "match/core/controller_rows.h"
#include "match/core/match_output.h"
#include "match/core/team_data.h"
#include "modes/match_environment.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "modes/match_sequence.h"
#include "presentation/effects/bounce_effects.h"
#include "presentation/effects/crowd_cloth.h"
#include "presentation/effects/fireworks.h"
#include "presentation/effects/flashes.h"
#include "presentation/effects/light_glows.h"
#include "presentation/effects/rain.h"
#include "presentation/effects/smoke_plumes.h"
#include "presentation/effects/snow.h"
#include "presentation/effects/thrown_paper.h"
#include "presentation/stadium_effects.h"
#include "shell/game_main.h"
#include "sound/match_sound.h"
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

// What the walk-out's stadium show put up, frame by frame.
struct ShowWatch {
  int frames = 0;
  int flag_moves = 0, banner_moves = 0;  // frames in which the cloth moved
  int rockets = 0, bangs = 0;            // frames with a rocket up; cue 9 heard
  int paper = 0, streamers = 0;          // frames with sheets or ribbons in the air
  int below_ground = 0;                  // particles seen under the pitch
};

float flag_tip(const CrowdFlags& f) {
  float sum = 0.0f;
  for (const CrowdFlagEnd& e : f.ends)
    for (int i = 0; i < e.count; ++i) sum += e.flags[i].point[kFlagColumns - 1][kFlagRows - 1][1];
  return sum;
}

float banner_heights(const SheetBanners& b) {
  float sum = 0.0f;
  for (const BannerEnd& e : b.ends)
    if (e.in_use)
      for (float h : e.height) sum += h;
  return sum;
}

// Counts particles below the ground: flag cloth under -0.5, rockets, paper
// and streamers under the ground of their units (heights negative upward).
int below_ground() {
  int n = 0;
  if (g_crowd_flags)
    for (const CrowdFlagEnd& e : g_crowd_flags->ends)
      for (int i = 0; i < e.count; ++i)
        for (const auto& column : e.flags[i].point)
          for (const auto& p : column) n += p[1] > -0.5f;
  if (g_fireworks)
    for (const Rocket& r : g_fireworks->rockets) n += r.active && r.height > 0.0f;
  if (g_paper)
    for (const PaperSheet& s : g_paper->sheets) n += s.corners[0].alpha != 0 && s.centre[1] > -1.0f;
  if (g_streamers)
    for (const Streamer& s : g_streamers->streamers)
      if (s.active)
        for (const auto& p : s.points) n += p[1] > -1.0f;
  return n;
}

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

  // The ball splashes where it lands on the wet pitch: a crown of water
  // rises on the ground at the bounce. A ball that drops dead with no pace
  // leaves the water flat, so the minute is searched for a bounce that
  // throws some up; every splash seen lies on the ground.
  ASSERT_NE(g_splashes, nullptr);
  int splashes = 0;
  bool rose = false;
  for (int f = 0; f < 60 * 60 && !rose; ++f) {
    play(shell, 1);
    for (const SplashRing& r : g_splashes->rings) {
      if (r.life <= 0.0f) continue;
      ++splashes;
      EXPECT_EQ(r.position[1], 0.0f) << "on the ground";
      EXPECT_LE(r.life, 1.0f);
      for (float h : r.petal) rose = rose || h > 0.0f;
    }
  }
  ASSERT_GT(splashes, 0) << "no bounce splashed in a minute of play";
  EXPECT_TRUE(rose) << "the water rises";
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

  // The match makes the crowd's flags and scarves ready without showing
  // them.
  EXPECT_TRUE(all_on(g_fx_flags.created, kFxCrowdFlags | kFxScarves)) << std::hex << g_fx_flags.created;
  EXPECT_FALSE(g_fx_flags.shown & (kFxCrowdFlags | kFxScarves)) << std::hex << g_fx_flags.shown;
  ASSERT_NE(g_crowd_flags, nullptr);
  EXPECT_GE(g_crowd_flags->pattern, 0) << "laid out";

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

  // The photographers' flashes go off in the stands (on the channel the
  // walk-out's show left, or the one the view callback allows).
  ASSERT_NE(g_flashes, nullptr);
  int flashes = 0;
  for (int f = 0; f < 120; ++f) {
    play(shell, 1);
    flashes += g_flashes->channels[2].on || (g_flashes->stand_mode == 1 && g_flashes->channels[3].on);
  }
  EXPECT_GT(flashes, 5) << "stand flashes, once in four frames on average";

  // The goal's replay under the viewer's pad shows the supporters' flags
  // and scarves with the smoke and flashes (they wave while their end is in
  // view, as in the walk-out's show below).
  fx_replay_defaults();
  EXPECT_TRUE(all_on(g_fx_flags.shown, kFxCrowdFlags | kFxScarves | kFxSmoke | kFxFlashes)) << std::hex
                                                                                           << g_fx_flags.shown;
  play(shell, 60);
  EXPECT_EQ(below_ground(), 0);
}

ShowWatch watch_walk_out(kvtest::ShellRun& shell, int limit) {
  ShowWatch w;
  float tip = 0.0f, heights = 0.0f;
  int turn = g_stadium_streams.weather_turn;
  while (get_system_mode(0) == kModeMatchSequence && w.frames < limit) {
    shell.frames(1);
    ++w.frames;
    if (g_crowd_flags && (g_fx_flags.shown & kFxCrowdFlags)) {
      const float t = flag_tip(*g_crowd_flags);
      w.flag_moves += t != tip;
      tip = t;
    }
    if (g_sheet_banners && (g_fx_flags.shown & kFxBanners)) {
      const float h = banner_heights(*g_sheet_banners);
      w.banner_moves += h != heights;
      heights = h;
    }
    if (g_fireworks && (g_fx_flags.shown & kFxFireworks)) {
      bool up = false;
      for (const Rocket& r : g_fireworks->rockets) up = up || r.active;
      w.rockets += up;
    }
    w.bangs += g_stadium_streams.weather_turn != turn;
    turn = g_stadium_streams.weather_turn;
    if (g_paper && (g_fx_flags.shown & kFxPaper)) w.paper += g_paper->live > 0;
    if (g_streamers && (g_fx_flags.shown & kFxStreamers)) {
      bool up = false;
      for (const Streamer& s : g_streamers->streamers) up = up || s.active;
      w.streamers += up;
    }
    w.below_ground += below_ground();
  }
  return w;
}

// The walk-out's opening scene flies the camera round the ground on the
// stadium's show list: its stage scripts wave the supporters' flags and
// banners and set off fireworks (their bang the match's sound cue 9),
// paper and streamers from the stands.
TEST(StadiumEffectsInTheGame, TheWalkOutsShowWavesFlagsAndThrowsFireworksPaperAndStreamers) {
  kvtest::ShellRun shell;
  // The scenes' cameras are drawn from the stream the effects' updates draw
  // from too: a skipped frame skips those draws, and the scenes then film
  // another way. On a steady clock no frame is skipped.
  shell.steady_clock = true;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 3000));
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = 64;
  g_match_settings.team_ids[1] = 65;
  g_match_settings.start_sequence = 1;
  g_match_settings.time_of_day = 1;
  apply_match_teams();
  for (ControllerSlot& row : g_controller_slots.rows) row.controller_index = 255;
  g_side_menu_pad[0] = g_side_menu_pad[1] = 255;
  set_system_mode(0, kModeMatchStart);
  ASSERT_TRUE(shell.run_to_mode(kModeMatchSequence, 6000));
  const ShowWatch w = watch_walk_out(shell, 60 * 60);
  EXPECT_GT(w.flag_moves, 60) << "the flags wave";
  EXPECT_GT(w.banner_moves, 60) << "the banners ripple";
  EXPECT_GT(w.rockets, 60) << "rockets rise";
  EXPECT_GT(w.bangs, 0) << "and bang";
  EXPECT_GT(w.paper, 60) << "paper is thrown";
  EXPECT_GT(w.streamers, 60) << "streamers fly";
  EXPECT_EQ(w.below_ground, 0);
  // Play begins without them.
  ASSERT_EQ(get_system_mode(0), kModeInMatch);
  constexpr std::uint32_t kShowOnly =
      kFxCrowdFlags | kFxScarves | kFxBanners | kFxSmoke | kFxFireworks | kFxPaper | kFxStreamers;
  EXPECT_EQ(g_fx_flags.shown & kShowOnly, 0u) << std::hex << g_fx_flags.shown;
}

}  // namespace
