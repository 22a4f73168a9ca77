// The pause in a running match, played with the keyboard through the shell:
// Escape pauses only once play runs and freezes the match; the members list
// queues a substitution that the match carries out at its next restart;
// the camera screen changes the view of the frozen match; the team settings
// screen opens over it and gives it back; the replay entry replays the
// paused moment and stands still again; quitting returns
// to the front end's menus and a new match then starts and pauses as the
// first did.
#include <gtest/gtest.h>

#include <functional>

#include "core/fade.h"
#include "frontend/team_settings/team_settings.h"
#include "match/core/controller_rows.h"
#include "match/core/match_frame.h"
#include "match/core/substitution_scene_records.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "modes/game_data.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "platform/dik_codes.h"
#include "graphics/data/view_params.h"
#include "presentation/camera_kinds.h"
#include "presentation/pause/camera_settings.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause/squad_menus.h"
#include "presentation/pause_control.h"
#include "shell/console/pad_events.h"
#include "shell/game_main.h"
#include "support/shell_run.h"

namespace {

// The in-match frame does not step the screen fade yet: the test draws it
// after each frame, so the fades of the kick-off and the restarts end. While
// play runs the keyboard's side takes its kick-offs and restarts on the
// second action button (D), tapped every second as a person would. A goal's
// replay, watched by a person, waits for him: he leaves it with the leave
// button (Space), tapped the same way once it has run a second, so that a
// replay is always seen to start however the taps fall.
int g_frames = 0;
int g_replay_frames = 0;
// Whether the match went through its substitution stoppage.
bool g_substitution_stoppage = false;
void play(kvtest::ShellRun& shell, int n) {
  for (int i = 0; i < n; ++i) {
    if (get_game_state(1) == kSituationSubstitution) g_substitution_stoppage = true;
    const bool in_replay = get_game_state(1) == kSituationReplay;
    g_replay_frames = in_replay ? g_replay_frames + 1 : 0;
    const bool tap = pause_phase() == 0 && g_frames % 60 < 2 && (!in_replay || g_replay_frames > 60);
    shell.input.set_key(in_replay ? plat::kDikD : plat::kDikSpace, false);
    if (tap || g_frames % 60 == 2) shell.input.set_key(in_replay ? plat::kDikSpace : plat::kDikD, tap);
    ++g_frames;
    shell.frames(1);
    draw_screen_fade();
    if (get_game_state(1) == kSituationSubstitution) g_substitution_stoppage = true;
  }
}

void key(kvtest::ShellRun& shell, int dik) {
  shell.input.set_key(dik, true);
  play(shell, 2);
  shell.input.set_key(dik, false);
  play(shell, 2);
}

bool play_until(kvtest::ShellRun& shell, int limit, const std::function<bool()>& done) {
  for (int i = 0; i < limit && !done(); ++i) play(shell, 1);
  return done();
}

bool pausable() { return g_pause_control.pause_allowed && pause_phase() == 0 && screen_shown(); }

// Escape once play may pause. A loaded machine makes the main loop run
// catch-up steps, and a press can land on a step that does not read it or
// just as play stops; then it is pressed again, while play may pause.
bool pause_with_escape(kvtest::ShellRun& shell, const std::function<bool()>& ready = pausable) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!play_until(shell, 3000, ready)) return false;
    key(shell, plat::kDikEscape);
    if (pause_phase() == 1) return true;
  }
  return false;
}

TEST(PauseInTheMatch, EscapePausesTheRunningMatchAndQuitLeadsBackToTheMenus) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  // The keyboard plays the home side, as the side select leaves it.
  g_controller_slots.rows[0].mode = 9;
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].team_index = 0;
  ASSERT_TRUE(play_until(shell, 900, [] { return g_in_match.step == 6; }));
  ASSERT_TRUE(g_pause_control.pause_objects_ready) << "the pause objects come with the match";

  // Before play runs Escape does nothing.
  ASSERT_NE(get_game_state(0), kPhasePlay);
  key(shell, plat::kDikEscape);
  EXPECT_EQ(pause_phase(), 0);

  // In open play (the camera screen shows the user's view there).
  ASSERT_TRUE(play_until(shell, 2400, [] { return pausable() && get_game_state(1) == kSituationOpenPlay; }));
  key(shell, plat::kDikEscape);
  ASSERT_EQ(pause_phase(), 1);
  ASSERT_TRUE(play_until(shell, 120, [] { return g_pause_menu != nullptr; }));
  const std::uint32_t frozen = g_match_frame.frame_counter;
  play(shell, 30);
  EXPECT_EQ(g_match_frame.frame_counter, frozen) << "the match stands still while paused";

  // Members (the fourth entry; the greyed takers are passed over): player 6
  // of the line-up off, the substitute across from him on.
  key(shell, plat::kDikDown);
  key(shell, plat::kDikDown);
  ASSERT_EQ(g_pause_menu->entries[g_pause_menu->selection], kEntryMembers);
  key(shell, plat::kDikEnter);
  ASSERT_NE(g_members_menu, nullptr);
  for (int i = 0; i < 5; ++i) key(shell, plat::kDikDown);
  key(shell, plat::kDikEnter);
  key(shell, plat::kDikRight);
  key(shell, plat::kDikEnter);
  const TeamSheet& sheet = g_team_data.sheets[0];
  const std::uint8_t going_off = sheet.line_up[5], coming_on = sheet.line_up[16];
  ASSERT_EQ(g_substitution_state.subs_pending[0], 1);
  EXPECT_EQ(sheet.line_up[5], going_off) << "the change waits for a stoppage";
  key(shell, plat::kDikW);
  ASSERT_TRUE(play_until(shell, 60, [] { return g_members_menu == nullptr; }));

  // The camera screen: the next view, and the frozen match is seen from it.
  const int view = g_scene_camera.view_type;
  const plat::D3DXVECTOR4 eye_before = get_camera_eye();
  key(shell, plat::kDikDown);
  ASSERT_EQ(g_pause_menu->entries[g_pause_menu->selection], kEntryCamera);
  key(shell, plat::kDikEnter);
  ASSERT_NE(g_camera_settings, nullptr);
  key(shell, plat::kDikRight);
  ASSERT_TRUE(play_until(shell, 30, [view] { return g_scene_camera.view_type != view; }));
  key(shell, plat::kDikEnter);
  play(shell, 60);
  EXPECT_EQ(g_camera_settings, nullptr);
  const plat::D3DXVECTOR4 eye_after = get_camera_eye();
  EXPECT_EQ(g_scene_camera.view_type, view + 1);
  const float dy = eye_after.y - eye_before.y, dz = eye_after.z - eye_before.z;
  EXPECT_GT(dy * dy + dz * dz, 1000.0f * 1000.0f) << "the frozen match is seen from the new view";
  EXPECT_EQ(g_match_frame.frame_counter, frozen);
  const std::uint8_t* options = view_options();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options[5], view + 1) << "kept in the view options";

  // Team settings (the second entry) over the hidden match; the keyboard's
  // side leaves it at once with the back button, and the menu comes back.
  while (g_pause_menu->selection != 1) key(shell, plat::kDikUp);
  ASSERT_EQ(g_pause_menu->entries[1], kEntryTeamSettings);
  key(shell, plat::kDikEnter);
  EXPECT_FALSE(team_settings_idle());
  ASSERT_TRUE(play_until(shell, 600, [] { return g_team_settings.state == 3 && g_team_settings.sides[0].sub_state == 1; }))
      << "the team settings screen opens";
  EXPECT_EQ(g_match_frame.frame_counter, frozen);
  key(shell, plat::kDikW);
  ASSERT_TRUE(play_until(shell, 600, [] { return team_settings_idle(); }))
      << "screen state " << int(g_team_settings.state) << " sides " << int(g_team_settings.sides[0].sub_state) << "/"
      << int(g_team_settings.sides[1].sub_state) << " busy " << int(g_team_settings.sides[0].busy) << "/"
      << int(g_team_settings.sides[1].busy);
  EXPECT_EQ(g_pause_menu->sub_open, 0);
  EXPECT_EQ(g_match_frame.frame_counter, frozen);
  EXPECT_EQ(g_substitution_state.subs_pending[0], 1) << "the change chosen in the members list still waits";

  // The set pieces' stoppage hook runs the same screen: the hook holds its
  // caller until the side is done, and the match is drawn again after. (The
  // menu's handlers stand aside, as they do while a set piece waits.)
  suspend_pad_events();
  ASSERT_EQ(team_settings_stoppage_hook(), 0);
  EXPECT_GE(g_in_match.stoppage_step, 1);
  bool closed = false;
  for (int i = 0; i < 600 && !closed; ++i) {
    const bool ready = g_team_settings.state == 3 && g_team_settings.sides[0].sub_state == 1;
    shell.input.set_key(plat::kDikW, ready && i % 8 < 2);
    play(shell, 1);
    closed = team_settings_stoppage_hook() == 1;
  }
  shell.input.set_key(plat::kDikW, false);
  play(shell, 2);
  resume_pad_events();
  ASSERT_TRUE(closed) << "screen state " << int(g_team_settings.state) << " sides "
                      << int(g_team_settings.sides[0].sub_state) << "/" << int(g_team_settings.sides[1].sub_state)
                      << " controllers " << int(g_team_settings.sides[0].controller) << "/"
                      << int(g_team_settings.sides[1].controller) << " step " << int(g_in_match.stoppage_step);
  EXPECT_EQ(g_in_match.stoppage_step, 0);
  EXPECT_EQ(g_match_frame.frame_counter, frozen);

  // The replay entry (the one before quit) plays the paused moment; the
  // leave button ends it, and the match stands still again where it was.
  for (int i = 0; i < 3; ++i) key(shell, plat::kDikUp);
  ASSERT_EQ(g_pause_menu->entries[g_pause_menu->selection], kEntryReplay);
  key(shell, plat::kDikEnter);
  EXPECT_EQ(get_game_state(1), kSituationReplay) << "the viewer's replay runs";
  ASSERT_TRUE(play_until(shell, 6000, [] { return pause_phase() == 1 && g_pause_menu && !g_pause_menu->sub_open; }));
  EXPECT_EQ(get_game_state(1), kSituationOpenPlay);
  EXPECT_EQ(g_match_frame.frame_counter, frozen) << "the paused moment is back";
  while (g_pause_menu->selection != 0) key(shell, plat::kDikDown);

  // Escape resumes; the substitution is made at the next restart, through
  // the match's substitution stoppage.
  g_substitution_stoppage = false;
  key(shell, plat::kDikEscape);
  ASSERT_TRUE(play_until(shell, 120, [] { return pause_phase() == 0; }));
  EXPECT_EQ(g_match_frame.freeze, 0);
  ASSERT_TRUE(play_until(shell, 15000, [] { return g_substitution_state.subs_done[0] == 1; }))
      << "no restart came; the match stands at " << int(get_game_state(0)) << " " << int(get_game_state(1)) << " "
      << int(get_game_state(2));
  // While the scene shows the outgoing player in a team-mate's figure the
  // two stand swapped on the sheet; it is read once the scene is over.
  ASSERT_TRUE(play_until(shell, 3000, [] {
    return g_substitution_situation.lender_value[0] == 255 && g_substitution_situation.lender_value[1] == 255;
  }));
  EXPECT_EQ(sheet.line_up[5], coming_on);
  EXPECT_EQ(sheet.line_up[16], going_off);
  EXPECT_TRUE(g_substitution_stoppage) << "the substitution stoppage runs for it";

  // Quit: up from the first entry to the last, the question, yes.
  ASSERT_TRUE(pause_with_escape(shell));
  ASSERT_TRUE(play_until(shell, 120, [] { return g_pause_menu != nullptr; }));
  play(shell, 10);
  key(shell, plat::kDikUp);
  ASSERT_EQ(g_pause_menu->entries[g_pause_menu->selection], kEntryQuit);
  key(shell, plat::kDikEnter);
  key(shell, plat::kDikUp);
  key(shell, plat::kDikEnter);
  ASSERT_TRUE(shell.run_to_mode(kModeFrontEnd, 1200)) << "back to the menus";
  EXPECT_FALSE(g_pause_control.pause_objects_ready);
  EXPECT_EQ(g_pause_menu, nullptr);

  // A new match starts and pauses.
  g_match_settings.play_mode = 0;
  g_match_settings.team_ids[0] = 66;
  g_match_settings.team_ids[1] = 67;
  apply_match_teams();
  reset_in_match_step();
  set_system_mode(0, kModePrepareMatchB);
  ASSERT_TRUE(shell.run_to_mode(kModeInMatch, 600));
  ASSERT_TRUE(pause_with_escape(shell));
  EXPECT_EQ(pause_phase(), 1);
  ASSERT_TRUE(play_until(shell, 120, [] { return g_pause_menu != nullptr; }));
}

}  // namespace
