// The demo data of the in-match HUD: the HUD layout files of the sixteen
// display styles (one score-and-clock layout), the replay panel's layout
// and the HUD's text bank (period labels, the loss-time caption and the
// HUD's captions).
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/layouts.h"
#include "writers/demo_manifest.h"

namespace writers {

// The HUD layout: set 0 holds the score-and-clock animations 0..7.
LayoutData demo_hud_layout_data();
std::vector<std::uint8_t> demo_hud_layout(const DemoContext&);
// The replay control panel's layout: set i for the panel's instance i
// (0..13 the legend in three looks, 14 the progress bar's frame with parts
// 0 and 1 at its corners, 17 the passive caption, 18 the message box).
LayoutData demo_replay_panel_layout_data();
std::vector<std::uint8_t> demo_replay_panel_layout(const DemoContext&);
// The overlay cards' layout (one for every display style): set 0 the
// match-up card, sets 4 and 5 the line-up cards of sides 0 and 1, sets 6
// and 7 the formation cards' pitches, 8 and 9 the formation markers'
// templates.
LayoutData demo_panel_layout_data();
std::vector<std::uint8_t> demo_panel_layout(const DemoContext&);
inline constexpr float kPanelMatchUpBox[4] = {-200.0f, -150.0f, 400.0f, 90.0f};
inline constexpr float kPanelLineUpBox[2][4] = {{-244.0f, -180.0f, 236.0f, 232.0f}, {8.0f, -180.0f, 236.0f, 232.0f}};
inline constexpr int kPanelLineUpRows = 11;
inline constexpr float kPanelFormationBox[2][4] = {{-244.0f, -190.0f, 236.0f, 300.0f}, {8.0f, -190.0f, 236.0f, 300.0f}};
// The fact cards (set 1 weather, 2 its wind arrow, 3 commentary, 10
// competition, 13 handicap) and the competition cards (11 the group table,
// 12 the standings).
inline constexpr float kPanelWeatherBox[4] = {-180.0f, 60.0f, 360.0f, 76.0f};
inline constexpr float kPanelCommentaryBox[4] = {-200.0f, 80.0f, 400.0f, 58.0f};
inline constexpr float kPanelCompetitionBox[4] = {-160.0f, 80.0f, 320.0f, 62.0f};
inline constexpr float kPanelHandicapBox[4] = {-200.0f, 70.0f, 400.0f, 60.0f};
inline constexpr float kPanelGroupBox[4] = {-176.0f, -150.0f, 352.0f, 142.0f};
inline constexpr float kPanelStandingsBox[4] = {-150.0f, -180.0f, 300.0f, 212.0f};

// The cards' texts (bank 11, table 54): the captions and the commentary
// names by speech language.
inline constexpr std::uint32_t kPanelTemperatureText = 0x360090, kPanelCompetitionLineText = 0x360091,
                               kPanelHandicapCaptionText = 0x360054, kPanelStandingsTitleText = 0x360092;
inline constexpr std::uint32_t kPanelGroupHeaderTexts[6] = {0x360093, 0x360094, 0x360095,
                                                            0x360096, 0x360097, 0x360098};
// Text bank 11: tables 10 and 11 of the in-match interface.
std::vector<std::uint8_t> demo_text_bank_11(const DemoContext&);

// Where the score-and-clock panel sits on the 512 x 448 console screen
// (centred coordinates, y down): its box, and the boxes of the goals and
// the minute and second texts.
inline constexpr float kHudPanelBox[4] = {-236.0f, -206.0f, 176.0f, 26.0f};
inline constexpr float kHudGoalsBox[2][4] = {{-206.0f, -206.0f, 20.0f, 26.0f}, {-162.0f, -206.0f, 20.0f, 26.0f}};
inline constexpr float kHudMinuteBox[4] = {-122.0f, -206.0f, 24.0f, 26.0f};
inline constexpr float kHudSecondBox[4] = {-92.0f, -206.0f, 24.0f, 26.0f};
// The team emblems left and right of the goals.
inline constexpr float kHudEmblemBox[2][4] = {{-232.0f, -204.0f, 22.0f, 22.0f}, {-140.0f, -204.0f, 22.0f, 22.0f}};
// The text ids of the score and clock: the period labels 10:17..10:20 and
// the loss-time caption 10:21 (the loss-time part of the layout).
inline constexpr std::uint32_t kHudLossTimeText = 0xA0015;
// The control hint's caption beside the kick button's glyph.
inline constexpr std::uint32_t kHudControlHintCaption = 0x670030;

// The HUD's elements (centred coordinates, y down): the team panels of the
// two screen sides, the score banner, the player card, the name popup, the
// side lists, the substitution notice, the highlight caption, the event
// and period banners and the control hint (over the team panels).
inline constexpr float kHudTeamPanelBox[2][4] = {{-250.0f, 150.0f, 190.0f, 50.0f}, {60.0f, 150.0f, 190.0f, 50.0f}};
inline constexpr float kHudScoreBannerBox[4] = {-180.0f, -60.0f, 360.0f, 90.0f};
inline constexpr float kHudPlayerCardBox[4] = {-120.0f, -70.0f, 240.0f, 122.0f};
inline constexpr float kHudNamePopupBox[4] = {-100.0f, 110.0f, 200.0f, 24.0f};
inline constexpr float kHudSideListBox[2][4] = {{-240.0f, -150.0f, 220.0f, 160.0f}, {20.0f, -150.0f, 220.0f, 160.0f}};
inline constexpr float kHudSubNoticeBox[4] = {-190.0f, -40.0f, 380.0f, 72.0f};
inline constexpr float kHudHighlightBox[4] = {-250.0f, -170.0f, 300.0f, 24.0f};
inline constexpr float kHudEventBannerBox[4] = {-120.0f, -150.0f, 240.0f, 28.0f};
inline constexpr float kHudPeriodBannerBox[4] = {-140.0f, -110.0f, 280.0f, 32.0f};
inline constexpr float kHudControlHintBox[2][4] = {{-250.0f, 124.0f, 190.0f, 22.0f}, {60.0f, 124.0f, 190.0f, 22.0f}};

// The HUD's texts: the card's captions, the highlight value's pattern, the
// notices of the event banner (0 the advantage sign, 3 and 4 the free
// kicks, 6 an injury) and of the period banner, the prompts and the
// control hints.
struct HudText {
  std::uint32_t id;
  const char* text;
};
inline constexpr std::uint32_t kHudCardAgeText = 0xB0050, kHudCardHeightText = 0xB0051, kHudCardGoalsText = 0xB0052;
inline constexpr std::uint32_t kHudHighlightValueText = 0xB0053;
inline constexpr int kHudEventNotices = 7, kHudPeriodNotices = 10;
inline constexpr std::uint32_t kHudEventTexts[kHudEventNotices] = {0xB0060, 0xB0061, 0xB0062, 0xB0063,
                                                                   0xB0064, 0xB0065, 0xB0066};
inline constexpr std::uint32_t kHudPeriodTexts[kHudPeriodNotices] = {0xB0070, 0xB0071, 0xB0072, 0xB0073, 0xB0074,
                                                                     0xB0075, 0xB0076, 0xB0077, 0xB0078, 0xB0079};
inline constexpr HudText kHudTexts[] = {
    {0xB0016, "HIGHLIGHTS"},
    {0xB001D, "Press a button to take the restart"},
    {0xB0028, "REPLAY"},
    {0xB003D, "Press a button to take the kick"},
    {0xB0041, "Press a button to throw the ball in"},
    {kHudCardAgeText, "AGE"},
    {kHudCardHeightText, "HEIGHT"},
    {kHudCardGoalsText, "GOALS"},
    {kHudHighlightValueText, "%d%%"},
    {0xB0060, "ADVANTAGE"},
    {0xB0061, "BACK ON THE PITCH"},
    {0xB0062, "TREATMENT OVER"},
    {0xB0063, "DIRECT FREE KICK"},
    {0xB0064, "INDIRECT FREE KICK"},
    {0xB0065, "FIT TO PLAY ON"},
    {0xB0066, "INJURY"},
    {0xB0070, "KICK-OFF"},
    {0xB0071, "HALF TIME"},
    {0xB0072, "SECOND HALF"},
    {0xB0073, "FULL TIME"},
    {0xB0074, "EXTRA TIME"},
    {0xB0075, "EXTRA TIME: HALF TIME"},
    {0xB0076, "EXTRA TIME: SECOND HALF"},
    {0xB0077, "END OF EXTRA TIME"},
    {0xB0078, "PENALTY SHOOT-OUT"},
    {0xB0079, "GOLDEN GOAL"},
    // The names of the confirm button, as button glyphs: on the pads whose
    // confirm button is button 10, 11 or 9, and the usual one. The control
    // hint shows one of them over its caption; the guided help names the
    // side's confirm button with them.
    {0x670009, "\xEE\x80\x89"},
    {0x67000A, "\xEE\x80\x88"},
    {0x67000B, "\xEE\x80\x8F"},
    {0x67000C, "\xEE\x80\x8E"},
    {kHudControlHintCaption, "Take the kick"},
    {0x670012, "Continue"},
    // The page buttons of the team settings screen's lists.
    {0x670014, "L1"},
    {0x670015, "R1"},
    {0x670016, "L2"},
    {0x670017, "R2"},
    // The result ratings' mark of a player who took a knock.
    {0x670029, "Knock"},
};

inline constexpr HudText kPanelTexts[] = {
    {0x360011, "Commentary"},
    {0x360012, "Analysis"},
    {0x360014, "Dale Ashcombe"},  // the other speech languages
    {0x360015, "Rita Pellworth"},
    {0x360016, "Gordon Hale"},  // English
    {0x360017, "Fiona Marchetti-Brandt"},
    {0x360018, "Jean-Luc Vasseur"},
    {0x360019, "Odile Carcassonne"},
    {0x36001A, "Konrad Weissbach"},
    {0x36001B, "Henrike Lauterbrunnen"},
    {0x36001C, "Marco Gallinari"},
    {0x36001D, "Stefania Rovereto"},
    {0x36001E, "Ignacio Valdemorillo"},
    {0x36001F, "Pilar Santibanez"},
    {0x36002A, "Pts"},
    {0x36004B, "W"},
    {0x36004C, "L"},
    {kPanelHandicapCaptionText, "Handicap"},
    {kPanelTemperatureText, "%s\xC2\xB0" "C"},
    {kPanelCompetitionLineText, "Tournament Fixture"},
    {kPanelStandingsTitleText, "Standings"},
    {0x360093, "W"},
    {0x360094, "D"},
    {0x360095, "L"},
    {0x360096, "GF"},
    {0x360097, "GA"},
    {0x360098, "Pts"},
};

}  // namespace writers
