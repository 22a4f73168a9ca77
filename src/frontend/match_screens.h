// The screens of the road to a match after the side select: the team
// selection on two sides, the kit selection and the match settings. Each is
// a per-frame step machine returning 0 while running, 1 backed out and 2
// confirmed (the result is also left in ScreenResult). The chosen teams go
// into the match teams, the kits into their kit choice bytes.
#pragma once

#include <cstdint>

// Lifetime: per visit of the team selection (the grids are in
// g_team_grids, the chosen teams in the match teams).
struct TeamSelection {
  std::int32_t step = 0;
  std::int32_t result = 0;
};
extern TeamSelection g_team_selection;

struct LayoutInstance;
struct LayoutItem;
struct SpriteGroup;
struct Sprite;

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
};
extern KitSelection g_kit_selection;

// The match settings rows the ordinary match lets the player change: the
// accept row, the computer's skill and the stadium (24 or 26).
constexpr int kMatchSettingRows = 21;
constexpr int kSkillRow = 2, kStadiumRow = 12;
// Lifetime: the rows per visit; the applied values until the next match.
struct MatchSettingsScreen {
  std::int32_t step = 0;
  std::int32_t cursor = 0;   // row 0, 2 or 12
  std::int16_t value[kMatchSettingRows] = {};
  std::uint8_t stadium_available[36] = {};
  std::int32_t result = 0;
  // Applied on accept: the computer skill level and the stadium row.
  std::uint8_t computer_skill = 2;
  std::uint8_t stadium = 26;
};
extern MatchSettingsScreen g_match_settings_screen;

void reset_match_screens();
int team_selection_step();
int kit_selection_screen(int argument);
int match_settings_screen();
