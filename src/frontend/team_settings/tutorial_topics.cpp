// The guided help's topics: for each, its steps (texts, questions, the pad
// input that drives the side's pages) as constant tables.
//
// A script is written as a string of presses, half a second apart: U, D,
// L, R the directions, C confirm, B back, X the extra button; '+' makes
// the wait before the next press twice as long. Every topic opens its page
// from the main menu's first item and backs out to the main menu again.
#include "frontend/team_settings/tutorial.h"

#include <array>
#include <cstring>
#include <utility>

#include "frontend/team_settings/team_settings.h"

namespace {

constexpr std::uint32_t kBeat = 30;  // 1/60 s units
constexpr int kMaxPresses = 24;
constexpr std::uint32_t kTopicTexts = 0x1070000, kQuestionTexts = 0x1080000;
constexpr int kTextsPerTopic = 4;

struct Script {
  PadScriptPair pairs[kMaxPresses + 1] = {};
};

constexpr Script script(const char* s) {
  Script out{};
  int n = 0;
  std::uint32_t wait = kBeat;
  for (; *s && n < kMaxPresses; ++s) {
    std::uint32_t w = 0;
    switch (*s) {
      case 'U': w = kDirUp; break;
      case 'D': w = kDirDown; break;
      case 'L': w = kDirLeft; break;
      case 'R': w = kDirRight; break;
      case 'C': w = kButtonConfirm; break;
      case 'B': w = kButtonBack; break;
      case 'X': w = kButtonExtra; break;
      case '+': wait += kBeat; continue;
      default: continue;
    }
    out.pairs[n++] = {wait, w};
    wait = kBeat;
  }
  out.pairs[n] = {kBeat, 0};
  return out;
}

// What a topic shows: the script that opens its page from the main menu,
// the one that works the page and backs out, its data set-up, and whether
// it ends with a question.
struct TopicSpec {
  const char* open;
  const char* work;
  TutorialSetup setup;
  bool question;
};

void one_kicker(TeamSettingsSide& s);
void two_kickers(TeamSettingsSide& s);
void empty_slots(TeamSettingsSide& s);

constexpr TopicSpec kTopics[kTutorialTopics] = {
    /* 0 the screen */ {"", "DDUU", nullptr, false},
    /* 1 finishing */ {"", "DU", nullptr, false},
    /* 2 the line-up */ {"DC", "+DDB", nullptr, false},
    /* 3 substitutions */ {"DC", "+CDDBB", nullptr, false},
    /* 4 the formation */ {"DDC", "+DDB", nullptr, false},
    /* 5 a stock formation */ {"DDC", "+DUB", nullptr, false},
    /* 6 moving a player */ {"DDC", "+DDUUB", nullptr, false},
    /* 7 a player's position */ {"DDC", "+DDDUUUB", nullptr, false},
    /* 8 the computer's line-up */ {"DDC", "+UUB", nullptr, false},
    /* 9 team tactics */ {"DDDC", "+DDUUB", nullptr, false},
    /* 10 the strategy level */ {"DDDC", "+C+DUB+B", nullptr, false},
    /* 11 the strategy mode */ {"DDDC", "+DC+DUB+B", nullptr, false},
    /* 12 the tactic letters */ {"DDDC", "+DDC++DRLB+B", nullptr, false},
    /* 13 the strategy list */ {"DDDC", "+DDDC++DDRLB+B", nullptr, false},
    /* 14 formation sets */ {"DDDDC", "+DDUUB", nullptr, false},
    /* 15 strategy buttons */ {"DDDDC", "+C++DDUUB+B", nullptr, false},
    /* 16 player instructions */ {"DDDDDC", "+DDUUB", nullptr, false},
    /* 17 run directions */ {"DDDDDC", "+DC+C++BB+B", nullptr, false},
    /* 18 mentality */ {"DDDDDC", "+DC+DC+DUB+B+B", nullptr, false},
    /* 19 marking */ {"DDDDDC", "+DDC+DDB+B", nullptr, false},
    /* 20 set-piece takers */ {"DDDDDDC", "+C+RLB+B", nullptr, false},
    /* 21 the kicker now */ {"DDDDDDC", "+C+DDB+B", one_kicker, false},
    /* 22 two kickers */ {"DDDDDDC", "+C+DB+B", two_kickers, false},
    /* 23 team strategies */ {"DDDDDDDC", "+DDUUB+B", nullptr, false},
    /* 24 memory slots */ {"DDDDDDDDC", "++RRLLB", empty_slots, false},
    /* 25 storing a set-up */ {"DDDDDDDDC", "++UCDC++LB", empty_slots, false},
    /* 26 the two sides */ {"", "DU", nullptr, true},
};

template <int... N>
constexpr auto make_scripts(bool opening, std::integer_sequence<int, N...>) {
  return std::array<Script, kTutorialTopics>{script(opening ? kTopics[N].open : kTopics[N].work)...};
}

constexpr auto kOpenScripts = make_scripts(true, std::make_integer_sequence<int, kTutorialTopics>{});
constexpr auto kWorkScripts = make_scripts(false, std::make_integer_sequence<int, kTutorialTopics>{});

constexpr int kStepsPerTopic = 6;

constexpr std::uint32_t topic_text(int topic, int k) {
  return kTopicTexts + static_cast<std::uint32_t>(topic * kTextsPerTopic + k);
}

// first text; a text that opens the page; a text that works it; a last
// text (or the question); the end.
constexpr std::array<TutorialStep, kStepsPerTopic> topic_steps(int n) {
  const TopicSpec& t = kTopics[n];
  std::array<TutorialStep, kStepsPerTopic> s{};
  s[0] = {2, kStepFirstText, topic_text(n, 0), nullptr, t.setup};
  s[1] = {0, kStepText, topic_text(n, 1), kOpenScripts[n].pairs, nullptr};
  s[2] = {0, kStepText, topic_text(n, 2), kWorkScripts[n].pairs, nullptr};
  s[3] = {1, kStepText, topic_text(n, 3), nullptr, nullptr};
  s[4] = t.question ? TutorialStep{2, kStepQuestion, kQuestionTexts, nullptr, nullptr} : TutorialStep{};
  s[5] = TutorialStep{};
  return s;
}

template <int... N>
constexpr auto make_topics(std::integer_sequence<int, N...>) {
  return std::array<std::array<TutorialStep, kStepsPerTopic>, kTutorialTopics>{topic_steps(N)...};
}

constexpr auto kTopicSteps = make_topics(std::make_integer_sequence<int, kTutorialTopics>{});

// The variants: the split-squad line-up menu (topics 2 and 3 in entry modes
// 3 and 4), the level box without its lowest entry there and the level
// topic's own variant in the in-match modes, and the line-up topic with a
// set piece waiting.
constexpr TopicSpec kVariantSpecs[] = {
    /* 2, modes 3-4 */ {"DC", "+DUB", nullptr, false},
    /* 3, modes 0-1 */ {"DC", "+CDB+B", nullptr, false},
    /* 3, modes 3-4 */ {"DC", "+DB", nullptr, false},
    /* 10, modes 0-1 */ {"DDDC", "+C+DB+B", nullptr, false},
    /* 1, set piece */ {"", "UD", nullptr, false},
};
constexpr int kVariants = sizeof kVariantSpecs / sizeof kVariantSpecs[0];
constexpr int kVariantTopic[kVariants] = {2, 3, 3, 10, 1};

template <int... N>
constexpr auto make_variant_scripts(bool opening, std::integer_sequence<int, N...>) {
  return std::array<Script, kVariants>{script(opening ? kVariantSpecs[N].open : kVariantSpecs[N].work)...};
}
constexpr auto kVariantOpen = make_variant_scripts(true, std::make_integer_sequence<int, kVariants>{});
constexpr auto kVariantWork = make_variant_scripts(false, std::make_integer_sequence<int, kVariants>{});

constexpr std::array<TutorialStep, kStepsPerTopic> variant_steps(int v) {
  std::array<TutorialStep, kStepsPerTopic> s = topic_steps(kVariantTopic[v]);
  s[1].script = kVariantOpen[v].pairs;
  s[2].script = kVariantWork[v].pairs;
  return s;
}

template <int... N>
constexpr auto make_variants(std::integer_sequence<int, N...>) {
  return std::array<std::array<TutorialStep, kStepsPerTopic>, kVariants>{variant_steps(N)...};
}
constexpr auto kVariantSteps = make_variants(std::make_integer_sequence<int, kVariants>{});

void reset_from_saved(TeamSettingsSide& s) { tutorial_reset_data(s.work, side_tutorial(s.side).saved_work); }

void one_kicker(TeamSettingsSide& s) {
  reset_from_saved(s);
  s.work.edit.taker1 = slot_at(s.work, 8);
  s.work.edit.taker_count = 1;
}

void two_kickers(TeamSettingsSide& s) {
  reset_from_saved(s);
  s.work.edit.taker1 = slot_at(s.work, 8);
  s.work.edit.taker2 = slot_at(s.work, 6);
  s.work.edit.taker_count = 2;
}

void empty_slots(TeamSettingsSide& s) {
  reset_from_saved(s);
  for (int i = 0; i < kMemorySlotsPerSide; ++i)
    if (s.stored) init_team_record(s.stored + static_cast<std::size_t>(i) * kTeamRecordSize, kNoTeam);
}

}  // namespace

const TutorialStep* tutorial_topic_script(int topic, std::uint16_t entry_mode, int second_flag) {
  if (topic < 0 || topic >= kTutorialTopics) return nullptr;
  const int mode = entry_mode & 0xF;
  const bool split = mode == 3 || mode == 4, in_match = mode == 0 || mode == 1;
  int variant = -1;
  if (topic == 2 && split) variant = 0;
  if (topic == 3 && in_match) variant = 1;
  if (topic == 3 && split) variant = 2;
  if (topic == 10 && in_match) variant = 3;
  if (topic == 1 && second_flag) variant = 4;
  return variant >= 0 ? kVariantSteps[static_cast<std::size_t>(variant)].data()
                      : kTopicSteps[static_cast<std::size_t>(topic)].data();
}
