// After START MATCH, as the front end starts a match: the team settings are
// left with Enter, then no key is pressed. The presentation sequence (the
// walk-out) plays its scenes with their camera shots and ends by itself
// within the length of its scenes, the kick-off is shown with the teams on
// the pitch, the match clock stands still until the kick-off is taken and
// runs after it. Without its scene files the walk-out leaves its scenes out
// and hands over to the kick-off at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <vector>

#include "graphics/characters/character_model.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "modes/match_sequence.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"
#include "presentation/scenes/event_scenes.h"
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

// From the title into the walk-out of a match between two clubs, the team
// settings confirmed with Enter.
void run_to_walk_out(kvtest::ShellRun& shell) {
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 3000));
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = 64;
  g_match_settings.team_ids[1] = 65;
  g_match_settings.start_sequence = 1;
  apply_match_teams();
  reset_in_match_step();
  set_system_mode(0, kModeMatchStart);
  for (int i = 0; i < 200 && get_system_mode(0) == kModeMatchStart; ++i) {
    shell.press_key(kDikEnter, 2);
    shell.frames(9);
  }
  ASSERT_EQ(get_system_mode(0), kModeMatchSequence) << "the walk-out follows the set-up";
}

// Pixels of the figures a scene's shot films: the frame drawn with the
// figures against the next frame drawn without them and the one after with
// them again; a pixel counts where the two frames with figures agree and
// the one without differs (the shot's slow move changes little from frame
// to frame, and standing figures little more).
int figure_pixels(kvtest::ShellRun& shell) {
  auto differ = [](std::uint32_t a, std::uint32_t b) {
    return std::abs(kvtest::red(a) - kvtest::red(b)) + std::abs(kvtest::green(a) - kvtest::green(b)) +
               std::abs(kvtest::blue(a) - kvtest::blue(b)) >
           60;
  };
  const kvtest::Picture with = shell.presented_frame();
  std::uint8_t visible[23] = {};
  for (int i = 0; i < 23; ++i)
    if (CharacterModel* m = charmodel_of(i)) {
      visible[i] = m->visible;
      charmodel_set_visible(m, 0);
    }
  shell.frames(1);
  const kvtest::Picture without = shell.presented_frame();
  for (int i = 0; i < 23; ++i)
    if (CharacterModel* m = charmodel_of(i)) charmodel_set_visible(m, visible[i]);
  shell.frames(1);
  const kvtest::Picture again = shell.presented_frame();
  if (with.pixels.size() != without.pixels.size() || with.pixels.size() != again.pixels.size()) return 0;
  int n = 0;
  for (std::size_t i = 0; i < with.pixels.size(); ++i)
    if (!differ(with.pixels[i], again.pixels[i]) && differ(with.pixels[i], without.pixels[i])) ++n;
  return n;
}

// What the walk-out showed, frame by frame, until it handed over.
struct WalkOutWatch {
  int frames = 0;
  std::set<int> scenes_running;  // scene ids seen in their running step
  int shot_frames = 0;           // frames a scene camera shot drove the view
  int staging_frames = 0;        // frames of the kick-off staging scenes (groups and takers) running
  int figures_drawn_frames = 0;  // ... of them with a player's figure drawn
  int taker_pixels = -1;         // figure pixels a second into the takers' scene
};

constexpr int kTakersScene = 28;

bool a_figure_drawn() {
  for (int id = 1; id <= 22; ++id) {
    const CharacterModel* m = charmodel_of(id);
    if (m && m->state == 2 && !m->culled) return true;
  }
  return false;
}
WalkOutWatch watch_walk_out(kvtest::ShellRun& shell, int limit) {
  WalkOutWatch w;
  int running_frames = 0, running_id = 0;
  while (get_system_mode(0) == kModeMatchSequence && w.frames < limit) {
    shell.frames(1);
    ++w.frames;
    const SequenceState& s = g_sequence;
    const int id = s.position < s.count ? s.list[s.position].id : 0;
    const bool running = g_event_scenes.step == 3 && id;
    if (running) w.scenes_running.insert(id);
    if (g_event_scenes.driver == kDriverShot || g_event_scenes.driver == kDriverCameraKind) ++w.shot_frames;
    running_frames = running && id == running_id ? running_frames + 1 : 0;
    running_id = running ? id : 0;
    if (running && id >= 26) {
      ++w.staging_frames;
      if (a_figure_drawn()) ++w.figures_drawn_frames;
    }
    if (id == kTakersScene && running_frames == 60) {
      w.taker_pixels = figure_pixels(shell);
      w.frames += 2;
    }
  }
  return w;
}

TEST(WalkOut, EndsByItselfAndTheClockWaitsForTheKickOff) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  run_to_walk_out(shell);
  if (HasFatalFailure()) return;

  // No key from here on. The walk-out plays each of its scenes to its time
  // and ends by itself: its longest list (scenes 3, 1, 5, 7, 19 and 20 of
  // 16, 6, 4, 5, 18 and 4 seconds) with a second of fades per scene is
  // under 60 seconds of frames.
  const WalkOutWatch w = watch_walk_out(shell, 60 * 60);
  ASSERT_EQ(get_system_mode(0), kModeInMatch) << "the walk-out did not end by itself";
  EXPECT_GE(w.scenes_running.size(), 3u) << "scenes played";
  EXPECT_EQ(g_event_scenes.scenes_skipped, 0) << "every scene had its files";
  EXPECT_GT(w.shot_frames, 10 * 60) << "the scenes' shots drove the camera";
  EXPECT_GT(w.frames, 20 * 60) << "the scenes ran their time";
  EXPECT_GT(w.staging_frames, 60) << "a kick-off staging scene ran";
  // The players are drawn in the staging: the takers at the centre spot
  // fill a good part of their scene's shot.
  EXPECT_GT(w.figures_drawn_frames, w.staging_frames / 2);
  EXPECT_GT(w.taker_pixels, 5000) << "the takers' scene shows them";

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

TEST(WalkOut, WithoutItsSceneFilesItHandsOverAtOnce) {
  kvtest::ShellRun shell;
  // The failed read's retries take the same frames however busy the machine.
  shell.steady_clock = true;
  kvtest::ShellRunStop stop{shell};
  // The scene shot table in the common text archive cannot be read: its
  // stored block is overwritten with zeros, so its load completes with an
  // error, as for a file that is not there.
  shell.before_start = [](const std::string& install) {
    const std::string path = install + "dat/0_text.afs";
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.is_open()) << path;
    const std::uint32_t index = kSceneShotFile & 0xffff;
    unsigned char entry[8] = {};
    f.seekg(8 + 8 * static_cast<std::streamoff>(index));
    f.read(reinterpret_cast<char*>(entry), 8);
    const std::uint32_t offset = plat::load_u32_le(entry), size = plat::load_u32_le(entry + 4);
    ASSERT_GT(size, 0u);
    const std::vector<char> zeros(size, 0);
    f.seekp(offset);
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    ASSERT_TRUE(f.good());
  };
  run_to_walk_out(shell);
  if (HasFatalFailure()) return;
  const WalkOutWatch w = watch_walk_out(shell, 5 * 60);
  ASSERT_EQ(get_system_mode(0), kModeInMatch) << "the walk-out did not hand over";
  EXPECT_TRUE(w.scenes_running.empty()) << "no scene was shown";
  EXPECT_EQ(w.shot_frames, 0);
  EXPECT_GT(g_event_scenes.scenes_skipped, 0);
  for (int i = 0; i < 2400 && !at_kick_off(); ++i) shell.frames(1);
  EXPECT_TRUE(at_kick_off());
}

}  // namespace
