// After START MATCH, as the front end starts a match: the team settings are
// left with Enter, then no key is pressed. The presentation sequence (the
// walk-out) plays its scenes with their camera shots and ends by itself
// within the length of its scenes, the kick-off is shown with the teams on
// the pitch, the match clock stands still until the kick-off is taken and
// runs after it. Without its scene files the walk-out leaves its scenes out
// and hands over to the kick-off at once. The three scene officials walk
// out with the referee.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_rules.h"
#include "match/core/referee_model.h"
#include "match/scenes/scene_script_figures.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "modes/match_sequence.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_officials.h"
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

// From the title into the walk-out of a match between two clubs (or the
// teams given), the team settings confirmed with Enter. A low level of both
// sides, in a stadium with a crowd, asks for the long list of scenes.
void run_to_walk_out(kvtest::ShellRun& shell, TeamId home = 64, TeamId away = 65, bool low_level = false) {
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 3000));
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = home;
  g_match_settings.team_ids[1] = away;
  g_match_settings.start_sequence = 1;
  apply_match_teams();
  if (low_level) {
    g_match_settings.stadium = 1;
    for (int side = 0; side < 2; ++side) {
      std::uint8_t& b = match_rules()->bytes[1 + side];
      b = static_cast<std::uint8_t>((b & ~7) | 1);
      g_match_settings.crowd_levels[side] = 3;
    }
  }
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
// The models counted are those of model list indices first..last (the
// players and the referee by default).
int figure_pixels(kvtest::ShellRun& shell, int first = 0, int last = 22) {
  auto differ = [](std::uint32_t a, std::uint32_t b) {
    return std::abs(kvtest::red(a) - kvtest::red(b)) + std::abs(kvtest::green(a) - kvtest::green(b)) +
               std::abs(kvtest::blue(a) - kvtest::blue(b)) >
           60;
  };
  const kvtest::Picture with = shell.presented_frame();
  std::map<int, std::uint8_t> visible;
  for (int i = first; i <= last; ++i)
    if (CharacterModel* m = charmodel_of(i)) {
      visible[i] = m->visible;
      charmodel_set_visible(m, 0);
    }
  shell.frames(1);
  const kvtest::Picture without = shell.presented_frame();
  for (const auto& [i, shown] : visible) charmodel_set_visible(charmodel_of(i), shown);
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

// What one scene of the list showed while it was current.
struct SceneWatch {
  int frames = 0;         // frames current
  int running = 0;        // ... in its running step
  int shot_frames = 0;    // ... with a scene shot or camera kind driving the view
  int figures_drawn = 0;  // ... of the running frames with a player's figure drawn
  int pixels = -1;        // figure pixels a second into its running step
};

// Two national teams of low level play the long list: the opening, the
// pairs, the prop rows, the walk-out, each side's team line, each side's
// rows, the stadium show and the referee. Enter skips the scene on screen
// (not the walk-out, whose shots run on), Space skips the rest of the
// list; the clock then waits for the kick-off.
TEST(WalkOut, TheLongListShowsTheTeamLinesAndRowsAndTheSkipKeysEndOneSceneOrAll) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  run_to_walk_out(shell, 3, 20, true);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 600 && !g_sequence.count; ++i) shell.frames(1);
  std::vector<int> listed;
  for (int i = 0; i < g_sequence.count; ++i) listed.push_back(g_sequence.list[i].id);
  ASSERT_EQ(listed, (std::vector<int>{3, 1, 5, 6, 10, 11, 15, 16, 19, 20}));

  constexpr int kDikSpace = 0x39;
  std::map<int, SceneWatch> seen;
  int frames = 0, last_id = 0, running_frames = 0;
  bool walk_out_pressed = false;
  int walk_out_after_press = -1;  // its step 30 frames after the press
  while (get_system_mode(0) == kModeMatchSequence && frames < 120 * 60) {
    const SequenceState& s = g_sequence;
    const int id = s.position < s.count ? s.list[s.position].id : 0;
    const bool running = g_event_scenes.step == 3 && id;
    running_frames = running && id == last_id ? running_frames + 1 : (running ? 1 : 0);
    last_id = id;
    SceneWatch& w = seen[id];
    ++w.frames;
    if (g_event_scenes.driver == kDriverShot || g_event_scenes.driver == kDriverCameraKind) ++w.shot_frames;
    if (running) {
      ++w.running;
      if (a_figure_drawn()) ++w.figures_drawn;
    }
    if (running_frames == 60) {
      if (id == 10 || id == 11 || id == 15 || id == 16) {
        w.pixels = figure_pixels(shell);
        frames += 2;
      }
      // Enter on the opening and the prop rows ends them; on the walk-out
      // the press is dropped.
      if (id == 3 || id == 5 || id == 6) {
        shell.press_key(kDikEnter, 2);
        frames += 3;
        if (id == 6) {
          walk_out_pressed = true;
          shell.frames(30);
          frames += 30;
          walk_out_after_press = g_event_scenes.step;
          EXPECT_EQ(g_sequence.list[g_sequence.position].id, 6) << "the walk-out runs on";
        }
      }
      if (id == 19) {
        shell.press_key(kDikSpace, 2);
        frames += 3;
      }
    }
    shell.frames(1);
    ++frames;
  }
  ASSERT_EQ(get_system_mode(0), kModeInMatch) << "the sequence did not end";
  const int fps = 60;
  // Enter ended the opening and the prop rows (4 seconds at half rate: 108
  // frames, the fade-in's among them) a second into their running step;
  // their fades still played.
  for (int id : {3, 5}) {
    SCOPED_TRACE(id);
    EXPECT_GE(seen[id].running, 60);
    EXPECT_LE(seen[id].running, 64);
    EXPECT_GT(seen[id].frames, seen[id].running + 8) << "the fades";
  }
  EXPECT_TRUE(walk_out_pressed);
  EXPECT_NE(walk_out_after_press, 8) << "the walk-out did not fade out on Enter";
  // The team lines and the rows ran with their shots, the players drawn
  // and filling a good part of the picture.
  for (int id : {10, 11, 15, 16}) {
    SCOPED_TRACE(id);
    const SceneWatch& w = seen[id];
    EXPECT_GT(w.running, 2 * fps);
    EXPECT_GT(w.shot_frames, w.frames / 2);
    EXPECT_GT(w.figures_drawn, w.running * 9 / 10);
    EXPECT_GT(w.pixels, 5000);
  }
  // Space in the show ended the list there: the referee's scene never came.
  EXPECT_GT(seen[19].frames, 0);
  EXPECT_EQ(seen.count(20), 0u);

  for (int i = 0; i < 2400 && !at_kick_off(); ++i) shell.frames(1);
  ASSERT_TRUE(at_kick_off());
  const std::int32_t period = g_match_clock.period_frames;
  shell.frames(60);
  EXPECT_EQ(g_match_clock.frames_left, period) << "the clock waits for the kick-off";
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


// The walk-out asks for the three scene officials: the preloader builds
// their models in the looks of the assistants and the fourth official, and
// they walk out from their spots beside the referee, drawn in the scene's
// shots. The next scene does not need them: they go with their models once
// the walk-out is over.
TEST(WalkOut, TheThreeSceneOfficialsWalkOutBesideTheRefereeAndGoAfterIt) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  run_to_walk_out(shell, 3, 20, true);
  if (HasFatalFailure()) return;
  constexpr int kWalkOut = 6;
  int frames = 0, walking = 0, pixels = 0;
  float start[kSceneOfficials][2] = {}, walked[kSceneOfficials] = {};
  bool after = false;
  while (get_system_mode(0) == kModeMatchSequence && frames < 90 * 60) {
    shell.frames(1);
    ++frames;
    const SequenceState& s = g_sequence;
    const int id = s.position < s.count ? s.list[s.position].id : 0;
    if (id == kWalkOut && g_event_scenes.step == 3) {
      ASSERT_TRUE(scene_officials_built()) << "the walk-out's officials were not built";
      for (int n = 0; n < kSceneOfficials; ++n) {
        SCOPED_TRACE(n);
        const SceneScriptFigure* e = situation_script_entry(n);
        const CharacterModel* m = charmodel_of(kSceneScriptModelBase + n);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(e->model, m);
        ASSERT_EQ(m->state, 2);
        EXPECT_EQ(m->kind, kRefereeModelKind);
        EXPECT_NE(body_model_part(m, 0).bytes, nullptr) << "his body was not read";
        EXPECT_EQ(m->visible, 1);
        EXPECT_EQ(m->position[1], 0.0f);
        if (walking == 0) {
          start[n][0] = e->x;
          start[n][1] = e->z;
        }
        walked[n] = std::max(walked[n], std::hypot(e->x - start[n][0], e->z - start[n][1]));
      }
      if (++walking == 60) {
        pixels = figure_pixels(shell, kSceneScriptModelBase, kSceneScriptModelBase + kSceneOfficials - 1);
        frames += 2;
      }
    } else if (walking > 0 && id != kWalkOut) {
      after = true;
      break;
    }
  }
  EXPECT_GT(walking, 120) << "frames of the walk-out with its officials";
  for (int n = 0; n < kSceneOfficials; ++n) EXPECT_GT(walked[n], 1000.0f) << "official " << n << " did not walk";
  EXPECT_GT(pixels, 2000) << "the officials were not drawn in the walk-out's shot";
  ASSERT_TRUE(after) << "the walk-out did not end";
  EXPECT_FALSE(scene_officials_built());
  for (int n = 0; n < kSceneOfficials; ++n) {
    EXPECT_EQ(charmodel_of(kSceneScriptModelBase + n), nullptr) << n;
    EXPECT_EQ(situation_script_entry(n)->open, 0) << n;
  }
}
