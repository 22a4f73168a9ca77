// The guided help of a side: a menu of topics, each a script of explanation
// windows, questions and recorded pad input that drives the side's real
// pages, so the user watches the screen being operated (see tutorial.cpp).
#pragma once

#include <cstdint>

#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/side_input.h"
#include "frontend/team_settings/widgets.h"
#include "modes/team_records.h"

struct TeamSettingsSide;

constexpr int kTutorialTopics = 27;
constexpr int kTutorialVisibleRows = 22;
constexpr int kTutorialPlacements = 3;

// Step kinds: the first text of a topic, a further text, a question (yes
// ends the whole help), the end of the topic.
enum : std::uint8_t { kStepFirstText = 0, kStepText = 1, kStepQuestion = 2, kStepEnd = 3 };

using TutorialSetup = void (*)(TeamSettingsSide& s);

struct TutorialStep {
  std::uint8_t placement = 0;  // window placement callback = placement mod 3
  std::uint8_t kind = kStepEnd;
  std::uint32_t text = 0;
  const PadScriptPair* script = nullptr;  // a first word of 0 plays nothing
  TutorialSetup setup = nullptr;
};

// Lifetime: per run of the help; the saved copies are restored when it ends.
struct TutorialScreen {
  TeamSettingsSide* screen = nullptr;
  TeamEditWork saved_work;
  std::uint8_t saved_slots[kMemorySlotsPerSide][kTeamRecordSize] = {};
  std::uint8_t saved_input = 255;
  std::uint8_t saved_marked_row = 255;
  std::uint32_t saved_shown_marks = 0;
  std::uint8_t side = 0;
  std::uint16_t entry_mode = 0;
  std::uint8_t enabled[kTutorialTopics] = {};
  std::uint8_t cursor = 0, top_row = 0;
  const TutorialStep* first = nullptr;  // the running topic's first step
  const TutorialStep* step = nullptr;
  // The page shown (of `shown`), and the newest page revealed (of `step`).
  const TutorialStep* shown = nullptr;
  std::uint8_t page = 0, newest_page = 0;
  std::uint8_t page_state = 0, script_state = 0;
  UiNode* caption = nullptr;  // the blinking caption layer
  UiNode* menu = nullptr;
  UiNode* window = nullptr;
  UiNode* continue_caption = nullptr;
  UiNode* arrows[2] = {};  // left, right
  YesNoBox question;
};

TutorialScreen& side_tutorial(int side);
void free_tutorial_widgets(bool drop);

// The topic's steps (variants by entry mode and the data's second flag
// byte); null for a topic without a script.
const TutorialStep* tutorial_topic_script(int topic, std::uint16_t entry_mode, int second_flag);
// The label of topic n.
std::uint32_t tutorial_topic_text(int topic);
// The text that names the confirm button on a pad layout.
std::uint32_t confirm_button_text(int pad_layout);
// The window's rectangle of a step and how many 16-unit lines a page holds.
Rect tutorial_window_rect(const TutorialScreen& t, int placement);
int tutorial_lines_per_page(const Rect& r);

void tutorial_save_state(TutorialScreen& t);
// Puts back the data, the slots and the marked row; returns the saved input.
std::uint8_t tutorial_restore_state(TutorialScreen& t);
void tutorial_reset_data(TeamEditWork& data, const TeamEditWork& saved);
void tutorial_start(TutorialScreen& t, TeamSettingsSide& s);
// Once a frame: 1 when the help ends.
int tutorial_page(TutorialScreen& t);
// 0 running, 1 topic finished, 2 the help ends.
int tutorial_run_script(TutorialScreen& t);
// The yes/no of the quit question and of question steps: 0 nothing, 1 back,
// 2 yes, 3 no.
int tutorial_quit_input(TutorialScreen& t);
// The side's screen after a topic or the help: the main menu, nothing open.
void tutorial_reset_screen(TeamSettingsSide& s);
// The side's per-frame hook while its help runs: true when the help ended
// this frame (the side then skips its pages for the frame).
bool tutorial_side_update(TeamSettingsSide& s);
