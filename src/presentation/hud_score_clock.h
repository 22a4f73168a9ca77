// The score and clock display (HUD element slot 24): both sides' emblems
// and goals, the match minute and second with the period's label, and the
// loss-time label once the regular time of a half has run out. Each team
// keeps the screen side toward which it plays.
#pragma once

#include <cstdint>

#include "presentation/hud_elements.h"

// The layout animation by score state s (0 off, 1 on, 2 on in the second
// period parity) and clock state k (0 off, 1 running, 2 loss time), index
// s + 3k; -1 hides the layout.
extern const std::int8_t kScoreClockAnimTable[9];
extern const HudLayoutDesc kScoreClockDesc;

// The opacity of an element: a target reached at the next step.
struct UiStateTimer {
  std::int32_t target = 0;
  std::int32_t value = 0;
  std::uint8_t pending = 0;
};

// Text parts of the score-clock layout.
enum ScoreClockPart : int {
  kScoreLeftGoals = 0,
  kScoreRightGoals = 1,
  kClockPeriodLabel = 2,
  kClockMinutes = 3,
  kClockSeconds = 4,
  kClockLossTime = 5,
  kScoreClockTexts = 6,
};

// Lifetime: from score_clock_init (HUD creation) to the HUD's end.
struct ScoreClock {
  UiElement* element = nullptr;
  const HudLayoutDesc* desc = nullptr;
  std::uint32_t hud_style = 0;
  UiStateTimer opacity;
  std::int16_t goals[2] = {}, previous_goals[2] = {-1, -1};
  std::int16_t clock[3] = {}, previous_clock[3] = {-1, -1, -1};  // minute, second, period
  std::uint8_t score_shown = 0, score_enabled = 0, clock_shown = 0, clock_enabled = 0;
  std::uint8_t previous_score_state = 255, previous_clock_state = 255;
  // Text parts currently shown (bit per part); hidden parts draw at alpha 0.
  std::uint8_t texts_shown = 0;
};
extern ScoreClock g_score_clock;

void score_clock_init();
void score_clock_update();
void score_clock_on_show(int flag);
void score_clock_on_opacity(int alpha);
void score_clock_set_score_enabled(int on);
void score_clock_set_clock_enabled(int on);
void score_clock_refresh_clock();
// The text id of a period's label.
std::uint32_t period_label_text(int period);
// The string a text part shows now (tests), null without one.
const char* score_clock_text(int part);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_score_clock();
