// The settings screens of the competitions: the career (play mode 4), the
// cup (play mode 1) and play mode 2's competition, each an option list with
// its own rows and the rules that tie them together, and the frame of the
// competition set-up that runs after the cup and play-mode 2 screens. Each
// screen keeps its rows in a template that lives until the program ends:
// an accept writes the rows back, a back leaves the template as it was.
#pragma once

#include <cstdint>

#include "frontend/option_list.h"

enum CompetitionScreen : int { kCareerScreen = 0, kCupScreen = 1, kLeagueScreen = 2 };
constexpr int kCareerScreenRows = 10, kCupScreenRows = 19, kPlayMode2Rows = 20;  // the accept row and the rows

// Lifetime: the list per visit; the templates for the whole process.
struct CompetitionSettings {
  std::int32_t step = 0;
  std::int32_t screen = kCareerScreen;  // the screen being run
  OptionList list;
  std::int32_t result = 0;
  std::int32_t confirm_choice = 0;  // the career's closing question
  std::int32_t setup_step = 0;      // competition_setup_screen
  OptionRow templates[3][kOptionRecords] = {};
  std::uint8_t templates_made = 0;
};
extern CompetitionSettings g_competition_settings;
void reset_competition_settings();

// 0 while running, then ScreenResult (1 backed out, 2 accepted).
int career_settings_screen(int flag = 0);
int cup_settings_screen();
int league_settings_screen();
// The committed value of a row of the cup or play-mode 2 screen.
int cup_setting(int row);
int league_setting(int row);
// 0 while running, then ScreenResult.
int competition_setup_screen();

// The screens' row rules (after a value key, and at open); tests call them.
void open_competition_rows(int screen);
void cup_row_rule(int cursor, bool row6_changed);
void league_lock_rule();
void league_row_rule(int cursor);
void apply_competition_rows(int screen);
OptionRow& competition_row(int r);
