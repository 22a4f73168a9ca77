// The settings of play mode 5 before its match: one page of an option list
// with the computer's skill, six rows of the drill that are shown and
// edited but stored nowhere, the time, season and weather selectors, the
// stadium and two view rows. The accept writes the match settings; when
// the play-mode 5 group ends its settings go back to the group's own.
#pragma once

#include <cstdint>

#include "frontend/option_list.h"

constexpr int kMode5Rows = 14;  // the accept row and rows 1..13
constexpr int kMode5SkillRow = 1, kMode5TimeRow = 6, kMode5SeasonRow = 9, kMode5WeatherRow = 10,
              kMode5StadiumRow = 11, kMode5CameraRow = 12, kMode5RadarRow = 13;

// Lifetime: the list per visit.
struct Mode5Settings {
  std::int32_t step = 0;
  OptionList list;
  std::uint8_t stadium_available[kStadiumTableRows] = {};
  std::int32_t result = 0;
};
extern Mode5Settings g_mode5_settings;

void reset_mode5_settings();
// 0 while running, then ScreenResult (1 backed out, 2 accepted).
int mode5_settings_screen();
void mode5_settings_defaults();
// One input frame (the list's keys and the rows' own rules).
int mode5_settings_input();
void mode5_settings_apply();
void reset_match_settings_after_mode5();
