// The two panels that edit the set-wide tactics at the end of the current
// formation set: the strategy list (the strategy level, the strategy mode
// with its chosen defender, and the four tactic letters) and the tactic
// letters panel (the same four letters, each A, B or C, with the meaning of
// the value under the cursor). Each panel edits its own copy of the values
// and writes them to the set only when asked.
#pragma once

#include <cstdint>

#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/widgets.h"

// The set-wide bytes of a formation set.
namespace tactics {
inline constexpr std::size_t kMode = 164;
inline constexpr std::size_t kChosen = 165;
inline constexpr std::size_t kLevel = 166;
inline constexpr std::size_t kLetters = 167;
inline constexpr int kLetterCount = 4;
}  // namespace tactics

constexpr int kStrategyCursors = 7;
constexpr float kPanelWidth = 163.0f, kPanelHeight = 252.0f;

// Cursor c sits on row kStrategyRows[c]: level, mode, chosen player and
// the four letters.
struct StrategyList {
  float x = 0, y = 0, target_x = 0, target_y = 0;
  std::uint8_t side = 0;
  std::uint8_t cursor = 0;
  std::uint8_t enabled[kStrategyCursors] = {1, 1, 1, 1, 1, 1, 1};
  std::uint8_t alternative_range = 0;
  std::uint8_t roles[kEditStarters] = {};
  std::uint8_t slots[kEditPlayers] = {};
  const char* names[kEditPlayers] = {};
  std::uint8_t letters[tactics::kLetterCount] = {};
  std::uint8_t mode = 0, chosen = kEditNone, level = 0;
  UiNode* root = nullptr;
  UiNode* values = nullptr;
  Sprite* highlight = nullptr;
};

struct TacticLetters {
  float x = 0, y = 0, target_x = 0, target_y = 0;
  std::uint8_t side = 0;
  std::uint8_t cursor = 0;
  std::uint8_t letters[tactics::kLetterCount] = {};
  UiNode* root = nullptr;
  UiNode* values = nullptr;
  UiNode* description = nullptr;
  // The meanings of A, B and C (a label and the wrapped text each); only
  // the one of the cursor row's value is shown.
  UiNode* meanings[3] = {};
  Sprite* highlight = nullptr;
};

void create_strategy_list(StrategyList& l, float x, float y, int side, float depth);
void load_strategy_values(StrategyList& l, const TeamEditWork& w);
void select_strategy_row(StrategyList& l, int cursor);
void change_strategy_value(StrategyList& l, int step);
// 0 nothing or sliding, 1 back, 2 confirm, 3 moved or changed.
int strategy_list_input(StrategyList& l, std::uint32_t pressed, std::uint32_t repeat);
bool strategy_values_changed(const StrategyList& l, const TeamEditWork& w);
void apply_strategy_values(const StrategyList& l, TeamEditWork& w);
void set_strategy_list_target(StrategyList& l, float x, float y);
bool slide_strategy_list(StrategyList& l);
void free_strategy_list(StrategyList& l);

void create_tactic_letters(TacticLetters& p, float x, float y, int side, float depth);
void load_tactic_letters(TacticLetters& p, const TeamEditWork* w);
int tactic_letters_input(TacticLetters& p, std::uint32_t pressed, std::uint32_t repeat);
bool tactic_letters_changed(const TacticLetters& p, const TeamEditWork& w);
void apply_tactic_letters(const TacticLetters& p, TeamEditWork& w);
void set_tactic_letters_target(TacticLetters& p, float x, float y);
bool slide_tactic_letters(TacticLetters& p);
void free_tactic_letters(TacticLetters& p);

// The panel a side's open tactics page shows.
StrategyList& side_strategy_list(int side);
TacticLetters& side_tactic_letters(int side);
