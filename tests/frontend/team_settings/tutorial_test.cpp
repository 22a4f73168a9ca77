// The guided help: every topic drives the side's real pages through its
// scripted stream and ends back on the main menu, quitting a topic puts the
// screen back, paging never passes the newest page, and ending the help
// gives back the data, the slots and the controller untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/system_values.h"
#include "frontend/team_settings/memory_page.h"
#include "frontend/team_settings/tactic_panels.h"
#include "frontend/team_settings/tutorial.h"
#include "ts_fixture.h"

namespace {

// Checks the guided help both through plain calls, on the topic scripts, button texts and data
// reset, and by playing it on an open screen with pad 0 on the home side. While the help runs, the
// pad works the help and the home side reads a script stream instead. Choosing a topic takes the
// page state from 1 to 2, and it returns to 1 when the topic ends or is quit. Within a topic the
// script state tells whether a text waits, a script plays or a question is open, and the tests
// press according to it.
TEST(TutorialTopics, EveryTopicStartsWithATextAndEndsWithinTwentySteps) {
  for (int mode = 0; mode <= 4; ++mode)
    for (int flag = 0; flag < 2; ++flag)
      for (int topic = 0; topic < kTutorialTopics; ++topic) {
        const TutorialStep* s = tutorial_topic_script(topic, static_cast<std::uint16_t>(mode), flag);
        ASSERT_NE(s, nullptr) << topic;
        EXPECT_EQ(s[0].kind, kStepFirstText) << topic;
        // n counts the entries up to and including the end step; if none of the first twenty is
        // one, n stops at 21 and the upper bound below fails.
        int n = 1;
        while (s[n - 1].kind != kStepEnd && n <= 20) ++n;
        EXPECT_GE(n, 5) << topic;
        EXPECT_LE(n, 20) << topic;
      }
  EXPECT_EQ(tutorial_topic_script(kTutorialTopics, 0, 0), nullptr);
}

TEST(TutorialTopics, TheConfirmButtonIsNamedByThePadLayout) {
  // Layouts 9, 10 and 11 each have their own text; 0 and 12 lie outside that range and share one.
  const struct { int layout; std::uint32_t text; } cases[] = {
      {9, 0x67000c}, {10, 0x670009}, {11, 0x67000a}, {0, 0x67000b}, {12, 0x67000b}};
  for (const auto& c : cases) EXPECT_EQ(confirm_button_text(c.layout), c.text) << c.layout;
  EXPECT_EQ(tutorial_lines_per_page({0, 0, 400, 300}), 17);
  EXPECT_EQ(tutorial_lines_per_page({0, 0, 160, 47}), 1);
}

// start_help has to come first: choose_topic needs the topic menu it leaves open, and run_topic
// needs a chosen topic.
class TutorialWorld : public tstest::OpenScreenWorld {
 public:
  static TutorialScreen& help() { return side_tutorial(0); }
  // The main menu's last item.
  static void start_help() {
    // Twelve presses are more than the nine needed from the top, and the limit ends the loop if
    // the cursor never gets to 9.
    for (int i = 0; i < 12 && home().menu.cursor != 9; ++i) step(kDirDown);
    // A failed ASSERT returns from this function only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(home().menu.cursor, 9);
    step(kButtonConfirm);
    ASSERT_EQ(home().help_view, 1);
    step();
    ASSERT_EQ(help().page_state, 1);
  }
  // The topic must lie between 0 and kTutorialTopics - 1: the cursor stops at the menu's ends and
  // these loops have no step limit, so another value would never finish.
  static void choose_topic(int topic) {
    while (help().cursor < topic) step(kDirDown);
    while (help().cursor > topic) step(kDirUp);
    step(kButtonConfirm);
  }
  // Runs the topic to its end, confirming every text and answering no to a
  // question; gives the sub-states the side went through and the one it
  // stood on when its scripts had played.
  static std::set<int> run_topic(int* after_scripts) {
    std::set<int> seen;
    for (int frame = 0; frame < 20000 && help().page_state == 2; ++frame) {
      seen.insert(home().sub_state);
      // Read before the step, so the press below answers the state the help is in now.
      const int state = help().script_state;
      // The fourth entry's text waits only after the three before it are confirmed and their
      // scripts played, so the sub-state here is where they left the side. If that moment never
      // comes, the caller's -1 stays.
      if (help().step == help().first + 3 && state == 2) *after_scripts = home().sub_state;
      // A bare confirm means no, since yes takes an up press first. In the other states nothing is
      // pressed and the script plays on.
      step(state == 2 || state == 6 ? kButtonConfirm : 0);
    }
    return seen;
  }
};

TEST_F(TutorialWorld, EveryTopicDrivesThePagesAndTheHelpGivesEverythingBack) {
  // Something of the user's own in the data and the slots.
  TeamEditWork& w = home().work;
  std::swap(slot_at(w, 3), slot_at(w, 12));
  // Level 3 differs from the demonstration's level 2, so the check after the start can tell the
  // two set-ups apart.
  current_block(w)[tactics::kLevel] = 3;
  w.edit.work[lineup::kTakers] = 7;
  work_to_team_record(w, memory_slot(0, 4));
  const TeamEditWork before = w;
  // The side's slots lie one after another, so one range from slot 0 covers them all.
  std::vector<std::uint8_t> slots(memory_slot(0, 0), memory_slot(0, 0) + kMemorySlotsPerSide * kTeamRecordSize);
  const std::uint8_t controller = home().controller;

  ASSERT_NO_FATAL_FAILURE(start_help());
  EXPECT_EQ(home().controller, kScriptStream0) << "the side reads its script while the help runs";
  EXPECT_NE(current_block(w)[tactics::kLevel], 3) << "the help works on the demonstration set-up";
  EXPECT_EQ(home().list.shown_marks, 0xfu) << "rows 0..3 stand marked";
  // Topics excused from the check below that more than one sub-state was seen.
  const std::set<int> kMenuOnly = {0, 1, 26};
  for (int topic = 0; topic < kTutorialTopics; ++topic) {
    choose_topic(topic);
    ASSERT_EQ(help().page_state, 2) << topic;
    int after_scripts = -1;
    const std::set<int> seen = run_topic(&after_scripts);
    ASSERT_EQ(help().page_state, 1) << "topic " << topic << " did not finish";
    EXPECT_EQ(after_scripts, 1) << "topic " << topic << " backs out to the main menu";
    if (!kMenuOnly.count(topic)) {
      EXPECT_GT(seen.size(), 1u) << "topic " << topic << " opened no page";
    }
    EXPECT_EQ(home().sub_state, 1) << topic;
    // Depth 0 and lists without a root show that nothing a topic opened is left for the next one
    // to start on.
    EXPECT_EQ(home().menu_depth, 0) << topic;
    EXPECT_EQ(home().help_view, 1) << topic;
    EXPECT_EQ(side_strategy_list(0).root, nullptr) << topic;
    EXPECT_EQ(side_tactic_letters(0).root, nullptr) << topic;
    EXPECT_EQ(g_team_settings.state, 3) << "the help never finishes the screen";
  }
  step(kButtonBack);
  EXPECT_EQ(home().help_view, 0);
  EXPECT_EQ(home().controller, controller);
  EXPECT_EQ(home().sub_state, 1);
  EXPECT_EQ(home().list.shown_marks, 0u);
  // w refers to the live work, so this compares what the help gave back with the copy made before
  // it started.
  EXPECT_EQ(std::memcmp(w.edit.work, before.edit.work, sizeof w.edit.work), 0);
  EXPECT_EQ(w.edit.taker_count, before.edit.taker_count);
  EXPECT_EQ(std::memcmp(w.absent, before.absent, sizeof w.absent), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(memory_slot(0, 0), memory_slot(0, 0) + kMemorySlotsPerSide * kTeamRecordSize),
            slots);
  // The pad drives the menu again.
  const int cursor = home().menu.cursor;
  step(kDirDown);
  EXPECT_EQ(home().menu.cursor, (cursor + 1) % home().menu.count);
}

TEST_F(TutorialWorld, AtFiftyHertzEveryTopicStillBacksOutToTheMainMenu) {
  // The destructor sets the rate back even when a failed ASSERT leaves the test early, so later
  // tests do not run at this rate.
  struct FiftyHertz {
    FiftyHertz() { set_rate_mode(1, 0); }
    ~FiftyHertz() { set_rate_mode(0, 0); }
  } rate;
  ASSERT_NO_FATAL_FAILURE(start_help());
  for (int topic = 0; topic < kTutorialTopics; ++topic) {
    choose_topic(topic);
    int after_scripts = -1;
    run_topic(&after_scripts);
    ASSERT_EQ(help().page_state, 1) << topic;
    EXPECT_EQ(after_scripts, 1) << topic;
  }
}

TEST_F(TutorialWorld, TheTopicMenuStopsAtItsEndsAndRightAndLeftJumpThere) {
  ASSERT_NO_FATAL_FAILURE(start_help());
  step(kDirUp);
  EXPECT_EQ(help().cursor, 0);
  step(kDirRight);
  EXPECT_EQ(help().cursor, kTutorialTopics - 1);
  // With the last topic on the bottom visible row, the top row is the topic count less the visible
  // rows.
  EXPECT_EQ(help().top_row, kTutorialTopics - kTutorialVisibleRows);
  step(kDirDown);
  EXPECT_EQ(help().cursor, kTutorialTopics - 1);
  step(kDirLeft);
  EXPECT_EQ(help().cursor, 0);
  EXPECT_EQ(help().top_row, 0);
}

TEST_F(TutorialWorld, PagingBrowsesOnlyWhatWasRevealed) {
  ASSERT_NO_FATAL_FAILURE(start_help());
  choose_topic(0);
  // The help's step is the entry the topic has reached and shown is the one on the screen; left
  // and right move only shown, between first and step.
  const TutorialStep* first = help().first;
  ASSERT_EQ(help().step, first);
  step(kDirLeft);
  EXPECT_EQ(help().shown, first) << "never before the topic's first page";
  step(kDirRight);
  EXPECT_EQ(help().shown, first) << "never past the newest page";
  // Step 1's script plays nothing, so the next text follows at once.
  step(kButtonConfirm);
  ASSERT_EQ(help().step, first + 1);
  step(kButtonConfirm);
  ASSERT_EQ(help().step, first + 2);
  ASSERT_EQ(help().script_state, 2);
  step(kDirLeft);
  EXPECT_EQ(help().shown, first + 1);
  step(kButtonConfirm);
  EXPECT_EQ(help().step, first + 2) << "confirm waits for the newest page";
  step(kDirLeft);
  // Two presses reach the newest page from any page, as step is only two entries past first.
  step(kDirRight);
  step(kDirRight);
  EXPECT_EQ(help().shown, first + 2);
  step(kButtonConfirm);
  EXPECT_EQ(help().script_state, 3) << "the step's script starts";
  step();
  EXPECT_EQ(help().script_state, 4) << "and plays";
}

TEST_F(TutorialWorld, QuittingATopicPutsTheScreenBack) {
  ASSERT_NO_FATAL_FAILURE(start_help());
  choose_topic(12);
  step(kButtonConfirm);  // the first text
  step(kButtonConfirm);  // the second, whose script opens the tactics menu
  // The confirm starts the script in its own step, so the state has already left 2 here; it
  // returns to 2 when the script has played and the next text waits.
  for (int i = 0; i < 2000 && help().script_state != 2; ++i) step();
  ASSERT_EQ(home().sub_state, 12) << "the script opened the tactics menu";
  step(kButtonBack);
  ASSERT_EQ(help().script_state, 5);
  step(kButtonBack);  // back answers the question with "stay"
  EXPECT_EQ(help().script_state, 2);
  step(kButtonBack);
  step(kDirUp);  // yes
  step(kButtonConfirm);
  EXPECT_EQ(help().page_state, 1);
  EXPECT_EQ(home().sub_state, 1);
  EXPECT_EQ(home().menu_depth, 0);
  EXPECT_EQ(help().question.root, nullptr);
  EXPECT_EQ(help().window, nullptr);
}

TEST_F(TutorialWorld, AYesToTheLastTopicsQuestionEndsTheHelp) {
  ASSERT_NO_FATAL_FAILURE(start_help());
  choose_topic(kTutorialTopics - 1);
  // Confirms the texts but stops with the question still open, where run_topic would answer no.
  for (int i = 0; i < 5000 && help().script_state != 6; ++i)
    step(help().script_state == 2 ? kButtonConfirm : 0);
  ASSERT_EQ(help().script_state, 6);
  step(kDirUp);
  step(kButtonConfirm);
  EXPECT_EQ(home().help_view, 0);
  EXPECT_EQ(home().controller, 0);
}

TEST_F(TutorialWorld, TheOtherSideSeesWhatTheHelpWillGiveBack) {
  TeamSettingsSide& away = g_team_settings.sides[1];
  work_to_team_record(home().work, memory_slot(0, 2));
  const std::vector<std::uint8_t> stored(memory_slot(0, 2), memory_slot(0, 2) + kTeamRecordSize);
  ASSERT_NO_FATAL_FAILURE(start_help());
  choose_topic(24);  // its set-up empties the slots
  // Shows that the live slot really has changed, as otherwise the copy checked below could have
  // come from either place.
  ASSERT_NE(std::vector<std::uint8_t>(memory_slot(0, 2), memory_slot(0, 2) + kTeamRecordSize), stored);
  take_other_side_slots(away);
  EXPECT_EQ(std::vector<std::uint8_t>(memory_slot(1, 2), memory_slot(1, 2) + kTeamRecordSize), stored);
  // The other side's list looks at the saved work, not at the demonstration set-up now in the home
  // side's live work.
  EXPECT_EQ(away.list.opponent, &help().saved_work);
}

TEST(TutorialData, TheResetWritesTheDemonstrationSetUp) {
  TeamEditWork saved;
  saved.present_count = 16;
  // Reversed here and put in plain order in w below, so a place the reset did not copy would show:
  // place 0 holds kEditPlayers - 1 here and 0 there.
  for (int p = 0; p < kEditPlayers; ++p) slot_at(saved, p) = static_cast<std::uint8_t>(kEditPlayers - 1 - p);
  for (int i = 0; i < kSetPieceTakers; ++i) saved.edit.work[lineup::kTakers + i] = static_cast<std::uint8_t>(20 + i);
  TeamEditWork w = saved;
  for (int p = 0; p < kEditPlayers; ++p) slot_at(w, p) = static_cast<std::uint8_t>(p);
  // From here to the call, fields are set away from the values expected after it, so one the reset
  // left alone would fail its check.
  w.substitutions_left = 0;
  w.free_edit = 1;
  w.edit.pending_count = 2;
  w.edit.taker1 = 4, w.edit.taker2 = 5, w.edit.taker_count = 2;
  w.absent[slot_at(saved, 3)] = 1;
  w.edit.button_mode = 1;
  tutorial_reset_data(w, saved);
  EXPECT_EQ(w.substitutions_left, 1);
  EXPECT_EQ(w.free_edit, 0);
  EXPECT_EQ(w.edit.pending_count, 0);
  for (int p = 0; p < kEditPlayers; ++p) EXPECT_EQ(slot_at(w, p), slot_at(saved, p)) << p;
  // The takers came into w with the copy of saved, so this holds the reset to keeping them.
  EXPECT_EQ(std::memcmp(w.edit.work + lineup::kTakers, saved.edit.work + lineup::kTakers, kSetPieceTakers), 0);
  EXPECT_EQ(w.absent[slot_at(saved, 3)], 0);
  EXPECT_EQ(w.edit.taker1, kEditNone);
  EXPECT_EQ(w.edit.taker2, kEditNone);
  EXPECT_EQ(w.edit.taker_count, 0);
  const std::uint8_t* b = current_block(w);
  static constexpr std::uint8_t kMentality[kEditStarters] = {0, 1, 1, 2, 2, 0, 1, 1, 2, 2, 2};
  for (int p = 0; p < kEditStarters; ++p) EXPECT_EQ(b[formation::kLines + p], kMentality[p]) << p;
  EXPECT_EQ(b[formation::kMarkingKinds + 2], 1);
  EXPECT_EQ(b[tactics::kMode], 0);
  EXPECT_EQ(b[tactics::kLevel], 2);
  EXPECT_EQ(w.edit.button_mode, 0);
  const std::uint8_t* buttons = w.edit.work + lineup::kStrategyButtons;
  EXPECT_EQ(std::vector<int>(buttons, buttons + 4), (std::vector<int>{0, 1, 3, 9}));
  EXPECT_EQ(w.edit.work[lineup::kStrategyPlayer], 1);
}

}  // namespace
