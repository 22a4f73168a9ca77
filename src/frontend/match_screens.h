// The screens of the road to a match after the side select: the team
// selection on two sides, the kit selection and the match settings. Each is
// a per-frame step machine returning 0 while running, 1 backed out and 2
// confirmed (the result is also left in ScreenResult). The chosen teams go
// into the match teams, the kits into their kit choice bytes.
#pragma once

#include <cstdint>

#include "frontend/option_list.h"

// Lifetime: per visit of the team selection (the grids are in
// g_team_grids, the chosen teams in the match teams).
struct TeamSelection {
  std::int32_t step = 0;
  std::int32_t result = 0;
  std::uint8_t opened = 0;   // the grids were opened for this visit
  std::uint8_t closing = 0;  // the close has asked for its naming step
};
// The team chosen to be named before the match, and the edited teams the
// two sides then play as.
constexpr int kNamedTeam = 234, kNamedTeamHome = 242, kNamedTeamAway = 243;
extern TeamSelection g_team_selection;

struct LayoutInstance;
struct LayoutItem;
struct ListBox;
struct SpriteGroup;
struct Sprite;
struct StatePair;

// The kit picture of a side: shirt (body, sleeves, collar, band), shorts,
// socks and the goalkeeper's shirt, one sprite group per layout point.
constexpr int kKitPictureGroups = 4;
constexpr int kKitShirtSprites = 5;

// Lifetime: per visit of the kit selection.
struct KitSelection {
  std::int32_t step = 0;
  LayoutInstance* panel = nullptr;
  LayoutItem* name_label[2] = {};
  LayoutItem* kit_label[2] = {};
  LayoutItem* part_label[2][3] = {};
  SpriteGroup* picture[2][kKitPictureGroups] = {};
  Sprite* shirt[2][kKitShirtSprites] = {};
  Sprite* piece[2][kKitPictureGroups] = {};  // groups 1..3: shorts, socks, goalkeeper shirt
  std::uint8_t redraw = 0;
  std::uint8_t two_choosers = 0;
  std::uint8_t side_mode[2] = {};      // 0 choosing, 1 editing parts
  std::int32_t choice[2] = {};         // one chooser: choice[0] 0..3; two: per side 0..1
  std::int32_t part_cursor[2] = {};
  std::int32_t edited_side = 0;        // one chooser: the side whose parts are edited
  std::int32_t result = 0;
  // The part being edited: from the first kit (line 0) or the second (1).
  ListBox* part_list = nullptr;
  std::uint8_t packs_requested = 0;  // the teams' texture packs were asked for
  // The screen's depth band (750 down to 746) drawn without depth rejection.
  StatePair* state_pair = nullptr;
};
extern KitSelection g_kit_selection;

// The match settings of an ordinary match: 21 rows on two pages of an
// option list (rows 1..12 on the first, 13..20 on the second), of which the
// accept row, the computer's skill and the stadium (24 or 26) can be changed.
constexpr int kMatchSettingRows = 21;
constexpr int kSkillRow = 2, kRefereeRow = 7, kStadiumRow = 12, kCameraRow = 14;
// The option-list record of settings row n.
constexpr int match_setting_record(int row) { return row <= 12 ? row : row + 1; }
// Lifetime: the list per visit; the applied values until the next match.
struct MatchSettingsScreen {
  std::int32_t step = 0;
  OptionList list;
  std::uint8_t stadium_available[kStadiumTableRows] = {};
  std::int32_t result = 0;
  // The row values of the last accept.
  std::uint8_t computer_skill = 2;
  std::uint8_t stadium = 26;
};
extern MatchSettingsScreen g_match_settings_screen;

void reset_match_screens();
int team_selection_step();
// Opens the grids for the team selection (also after a naming step).
void team_selection_open();
// The close's naming request for the decided teams (0 none); turns the
// named team into the edited teams.
int team_naming_request(int result);
int kit_selection_screen(int argument);
int match_settings_screen();
// One input frame of the match settings: the list's keys, the stadium
// skipping, the region jumps and the home-stadium button.
int match_settings_input();
// The value of settings row n.
int match_setting(int row);
// The screen's rows as the settings open them (also run without the screen
// before a match of preset sides), and the accept that stores them.
void match_settings_defaults();
void match_settings_apply();
// The next stadium the stadium row offers from `from` in direction d (-1 or
// 1, `from` itself first); the value stays when none is offered.
int next_offered_stadium(int from, int d);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_match_screens_face();
