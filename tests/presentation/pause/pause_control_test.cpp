// Pause control: which controllers play, when a pause may start, the pad
// watch that pauses for a controller that was pulled out, the entry lists
// of the pause menu and the cursor over its greyed entries.
#include <gtest/gtest.h>

#include "core/fade.h"
#include "match/core/controller_rows.h"
#include "match/core/match_frame.h"
#include "match/core/shootout.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/motion/match_pad_records.h"
#include "match/scenes/shootout_scenes.h"
#include "modes/match_modes.h"
#include "presentation/menu_list.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause_control.h"
#include "shell/console/pad_events.h"
#include "shell/console/pad_library.h"

namespace {

// Drives pause control against the global match state: controller rows, pad ports, the game-state
// stack and the screen fade. The fixture resets the shared state, and its helpers assign a pad to
// a side, put the match in open play and run single steps of the pad watch. Order matters in the
// pause tests: the watch has to see play running before a request takes effect, and the fade has
// to be over. The later tests cover the entry lists, the context picked from the play mode and the
// cursor.
class PauseControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    reset_pause_control();
    reset_pause_menu();
    for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
    // Ports begin at connection 0, so a test that needs a pad plugged in sets its port itself.
    for (PadPort& p : g_pad_library.ports) p.connection = 0;
    fade_in_fully();
  }
  void TearDown() override {
    reset_pause_menu();
    reset_pause_control();
  }
  // Requests and draws the fade in turn until it reports done. The limit of 64 passes keeps a fade
  // that never finishes from hanging the test.
  static void fade_in_fully() {
    for (int i = 0; i < 64 && !screen_fade_in_done(); ++i) {
      request_screen_fade(kFadeKindIn, 64);
      draw_screen_fade();
    }
  }
  // The row number and the pad number are independent: row(1, 3, 1) puts pad 3 of side 1 in row 1.
  static void row(int r, int pad, int team) {
    g_controller_slots.rows[r].controller_index = static_cast<std::uint8_t>(pad);
    g_controller_slots.rows[r].team_index = static_cast<std::uint8_t>(team);
  }
  static void in_play() {
    g_match_frame.stack.level[0] = kPhasePlay;
    g_match_frame.stack.level[1] = kSituationOpenPlay;
  }
  // One step of the pad watch, as its object runs it.
  struct FakeObject {
    GameObject* self;
  };
  // The address of watch_marker_ stands in for the watch object, and both g_pause_control.watch
  // and the work's self hold it, so the step runs as the registered watch. No GameObject lies
  // behind the pointer, so its fields must not be read.
  void watch_frame() {
    GameObject* fake = reinterpret_cast<GameObject*>(&watch_marker_);
    g_pause_control.watch = fake;
    FakeObject work{fake};
    pause_watch_update(&work);
  }
  int watch_marker_ = 0;
};

TEST_F(PauseControlTest, PadsAndPortBits) {
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(port_bit_pad(pad_port_bit(slot)), slot);
  EXPECT_EQ(pad_port_bit(1), 4);  // the second port's first position
  row(0, kAssistController, 0);
  row(1, 3, 1);
  row(2, 0, 0);
  EXPECT_EQ(pad_row(3), 1);
  EXPECT_EQ(pad_row(0), 2);
  EXPECT_EQ(pad_row(5), -1);
  EXPECT_EQ(side_of_pad(3), 1);
  EXPECT_EQ(side_of_pad(0), 0);
  EXPECT_EQ(first_pad_of_side(1), 3);
  EXPECT_EQ(first_pad_of_side(0), 0) << "the assisting row is passed over";
  row(2, kNoController, 0);
  EXPECT_EQ(first_pad_of_side(0), -1) << "a side without a controller";
  row(2, 0, 0);
  // Three rows are filled, but the assisting one is not counted.
  EXPECT_EQ(assigned_row_count(), 2);
  EXPECT_EQ(playing_pad_count(), 2);
  // The mask is built from port bits, not pad numbers: pad 3 sets bit 2 and pad 0 sets bit 0.
  EXPECT_EQ(update_active_pad_mask(), (1u << 2) | (1u << 0));
}

TEST_F(PauseControlTest, PauseStartsOnlyWhenAllowedAndFadedIn) {
  row(0, 0, 0);
  in_play();
  // Not yet allowed: the key does nothing.
  pause_request(0, kEventStart, kEventPressed, -1);
  EXPECT_EQ(pause_phase(), 0);
  // Play runs: the watch lets pauses start.
  watch_frame();
  EXPECT_EQ(g_pause_control.pause_allowed, 1);
  // During a fade: nothing.
  request_screen_fade(kFadeKindOut, 16);
  pause_request(0, kEventStart, kEventPressed, -1);
  EXPECT_EQ(pause_phase(), 0);
  fade_in_fully();
  pause_request(0, kEventStart, kEventPressed, -1);
  EXPECT_EQ(pause_phase(), 1);
  EXPECT_EQ(g_menu_pad_slot, 0);
  EXPECT_EQ(g_match_frame.freeze, 1) << "the match frame stands still";
  // Paused already: a second request changes nothing.
  pause_request(3, kEventStart, kEventPressed, -1);
  // The second request came from pad 3, yet the menu stays with pad 0, which paused first.
  EXPECT_EQ(g_menu_pad_slot, 0);
  resume_pad_events();
}

TEST_F(PauseControlTest, TheMatchFlowAllowsAndForbidsPauses) {
  row(0, 0, 0);
  g_match_frame.stack.level[0] = kPhaseKickoffPrep;
  watch_frame();
  EXPECT_EQ(g_pause_control.pause_allowed, 0) << "before play runs";
  in_play();
  watch_frame();
  EXPECT_EQ(g_pause_control.pause_allowed, 1);
  // The quit question clears it; the flow does not set it again while
  // nothing changes.
  g_pause_control.pause_allowed = 0;
  watch_frame();
  EXPECT_EQ(g_pause_control.pause_allowed, 0);
  // A corner follows each of these situations and allows pauses again, so from the second one on
  // the expected 0 cannot be left over from the one before.
  for (std::uint8_t s : {kSituationPeriodEnd, kSituationReplay, kSituationHighlights}) {
    g_match_frame.stack.level[1] = s;
    watch_frame();
    EXPECT_EQ(g_pause_control.pause_allowed, 0) << int{s};
    g_match_frame.stack.level[1] = kSituationCorner;
    watch_frame();
    EXPECT_EQ(g_pause_control.pause_allowed, 1) << int{s};
  }
}

// The shoot-out's opening scene is skipped by a new press of the skip or
// start button on any pad, even one a scene before kept for one player;
// nothing else asks the shoot-out to skip, and a paused match does not.
TEST_F(PauseControlTest, ASkipPressDuringTheShootoutsOpeningAsksItToSkip) {
  row(0, 0, 0);
  row(1, 2, 1);
  struct Case {
    const char* name;
    std::uint8_t level2;
    int pad;
    std::uint32_t pressed, held;
    std::uint8_t pause;
    std::uint8_t expect;
  };
  // The held case puts both skipping bits, 0x1000 and 0x8, into held as 0x1008 with pressed at 0,
  // which shows that only a new press counts.
  const Case cases[] = {
      {"skip on the second side's pad", 1, 2, 0x1000, 0, 0, 1},
      {"start on the first side's pad", 1, 0, 0x8, 0, 0, 1},
      {"a button that does not skip", 1, 0, 0x40, 0, 0, 0},
      {"held from before, not pressed", 1, 0, 0, 0x1008, 0, 0},
      {"during a kick", 5, 0, 0x1000, 0, 0, 0},
      {"while paused", 1, 0, 0x1000, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_match_frame.stack.level[0] = kPhasePlay;
    g_match_frame.stack.level[1] = kSituationShootout;
    g_match_frame.stack.level[2] = c.level2;
    // A fresh state for each case, so a skip_request of 1 can only come from this case's watch
    // step.
    g_shootout = ShootoutState{};
    // Keeps skipping to one player, as an earlier scene might; the cases on pad 0 and on pad 2
    // must both get through all the same.
    scene_skip_pads_for_player(1);
    g_match_pads.records[c.pad].pressed = c.pressed;
    g_match_pads.records[c.pad].held = c.held;
    set_pause_phase(c.pause);
    watch_frame();
    EXPECT_EQ(g_shootout.skip_request, c.expect);
    // Clears the buttons so that they do not carry over into the next case, which may use another
    // pad.
    g_match_pads.records[c.pad] = {};
    set_pause_phase(0);
  }
}

TEST_F(PauseControlTest, PullingOutAMultitapPausesOnceForTheLowestMissingPad) {
  // Two pads on port 1 through a multitap (slots 2 and 3: port bits 1, 2).
  row(0, 2, 0);
  row(1, 3, 1);
  for (int s : {2, 3}) g_pad_library.ports[s].connection = 6;
  in_play();
  update_active_pad_mask();
  watch_frame();
  ASSERT_EQ(g_pause_control.pause_allowed, 1);
  // A further step with both pads still connected must not pause.
  watch_frame();
  EXPECT_EQ(pause_phase(), 0);
  // Both pads go in the same step, as when one multitap is pulled out.
  for (int s : {2, 3}) g_pad_library.ports[s].connection = 0;
  watch_frame();
  EXPECT_EQ(pause_phase(), 0) << "missing for one frame only";
  EXPECT_EQ(g_pause_control.pad_missing, 1);
  watch_frame();
  EXPECT_EQ(pause_phase(), 1);
  // Pads 2 and 3 are both missing, and the lower number gets the menu.
  EXPECT_EQ(g_menu_pad_slot, 2);
  resume_pad_events();
}

TEST_F(PauseControlTest, EntryListsByContext) {
  std::uint8_t entries[kPauseMenuMaxEntries];
  EXPECT_EQ(pause_entries(0, false, entries), 12);
  EXPECT_EQ(entries[0], kEntryResume);
  EXPECT_EQ(entries[9], kEntryControls) << "no frame-rate entry without the option";
  // With the option on, the frame-rate entry sits at index 9 and the list grows to 13.
  EXPECT_EQ(pause_entries(2, true, entries), 13);
  EXPECT_EQ(entries[9], kEntryFrameRate);
  EXPECT_EQ(pause_entries(3, false, entries), 5);
  const std::uint8_t shootout[] = {kEntryResume, kEntryNotAvailable, kEntryOptionsB, kEntryOptionsA, kEntryQuit};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(entries[i], shootout[i]);
  EXPECT_EQ(pause_entries(4, true, entries), 6);
  // Context 5 has no entries at all, even with the option on.
  EXPECT_EQ(pause_entries(5, true, entries), 0);
  EXPECT_EQ(pause_entry_text(kEntryQuit, 0), 0xC000Fu);
  // The same entry has a different text in context 4 than in context 0.
  EXPECT_EQ(pause_entry_text(kEntryQuit, 4), 0xC0018u);

  EXPECT_EQ(pause_controller_label(0, 0x11), 0x640071u);
  EXPECT_EQ(pause_controller_label(0, 0x1F), 0x640073u) << "a multitap on port 1";
  EXPECT_EQ(pause_controller_label(1, 0xF1), 0x640077u);
  EXPECT_EQ(pause_controller_label(5, 0), 0x640078u);
}

TEST_F(PauseControlTest, PauseContextFollowsThePlayMode) {
  // Both inputs matter: mode 0 gives context 0 in open play but 3 in a shoot-out, while mode 7
  // gives 3 even in open play.
  const struct {
    std::uint32_t mode;
    std::uint8_t situation;
    int context;
  } cases[] = {{0, kSituationOpenPlay, 0}, {0, kSituationShootout, 3}, {1, kSituationOpenPlay, 2},
               {2, kSituationShootout, 4}, {5, kSituationOpenPlay, 5}, {7, kSituationOpenPlay, 3}};
  for (const auto& c : cases) {
    g_match_settings.play_mode = c.mode;
    g_match_frame.stack.level[1] = c.situation;
    EXPECT_EQ(pause_context(), c.context) << c.mode << " " << int{c.situation};
  }
}

TEST_F(PauseControlTest, TheCursorSkipsGreyedEntriesBothWays) {
  g_pause_menu = new PauseMenu{};
  PauseMenu& m = *g_pause_menu;
  // Context 0 without the option gives 12 entries, so index 11 is the last.
  m.count = static_cast<std::uint8_t>(pause_entries(0, false, m.entries));
  m.disabled[1] = m.disabled[2] = 1;  // team settings, takers
  m.disabled[11] = 1;                 // quit, the last
  // From 0 the step down passes the greyed 1 and 2 and lands on 3. Later, the step up from 0 wraps
  // to 11, which is greyed, and goes on to 10; the step down from 10 passes 11 and wraps to 0.
  move_pause_selection(1);
  EXPECT_EQ(m.selection, 3);
  move_pause_selection(-1);
  EXPECT_EQ(m.selection, 0);
  move_pause_selection(-1);
  EXPECT_EQ(m.selection, 10) << "wraps round past the greyed last entry";
  move_pause_selection(1);
  EXPECT_EQ(m.selection, 0);
}

}  // namespace
