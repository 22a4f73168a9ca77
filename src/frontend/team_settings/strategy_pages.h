// The formation-set menu and the strategy buttons (see strategy_pages.cpp).
#pragma once

#include <cstdint>

#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/side_input.h"
#include "frontend/team_settings/widgets.h"

struct TeamSettingsSide;

constexpr int kStrategies = 13;
constexpr int kStrategyButtons = 4;
constexpr std::uint8_t kNoButton = 255;

struct StrategyWheel {
  float x = 0, y = 0, target_x = 0, target_y = 0;  // it slides in from the side's edge
  std::uint8_t cursor = 0;       // 0..12
  std::uint8_t picked = kNoButton;  // the button being given a new strategy
  UiNode* root = nullptr;
  UiNode* cells = nullptr;
};

StrategyWheel& side_strategy_wheel(int side);
// Set 0 over set 1 or 2, all of it (its defined flag too).
void copy_main_set(TeamEditWork& w, int set);
// The wheel's cursor one strategy up (step < 0) or down, wrapping.
int strategy_wheel_step(int cursor, int step);
// The player list offering the starters whose role is a defender's (1..7),
// the others disabled, under a caption; closing gives the list back.
void open_defender_list(TeamSettingsSide& s, int row, std::uint32_t caption);
void close_defender_list(TeamSettingsSide& s);
const TextBox& defender_list_caption(int side);
// The marks of the copy items of the formation-set menu (none when no copy
// was made since the menu opened).
UiNode* strategy_copy_marks(int side);
void free_strategy_marks_and_captions(int side);
int page_strategy_sets(TeamSettingsSide& s);
int page_strategy_buttons(TeamSettingsSide& s);
