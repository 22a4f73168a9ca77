// The rolling opponent picker of the marking page: a drum of the other
// side's outfield line-up positions (1..10) whose players can play, five
// rows 21 units apart with the current entry in the middle, rolled one
// entry at a time by up and down.
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

struct TeamEditWork;

constexpr int kOpponentRows = 10;

struct OpponentPicker {
  UiNode* root = nullptr;
  UiNode* rows = nullptr;  // the drum's row node
  // The drum.
  std::int16_t x = 0, y = 0;
  std::uint8_t flag_side = 0;
  float depth = 0;  // where open put it; showing again builds it there
  std::int16_t scroll_offset = 0, scroll_speed = 0;
  const TeamEditWork* source = nullptr;  // the opposing side's data
  std::uint8_t entries[kOpponentRows] = {};  // line-up positions 1..10
  std::uint8_t count = 0, current = 0, top = 0;
  std::uint8_t selected = 255;
};

// Takes the positions 1..10 of the opposing data whose players are not
// absent; redraws unless the current entry fell off the end.
void opponent_picker_fill(OpponentPicker* picker, const TeamEditWork* opposing);
// The entry holding the value (else the last) becomes current, one row
// above it the top.
void opponent_picker_select(OpponentPicker* picker, int value);
void opponent_picker_draw(OpponentPicker* picker);
// 0 nothing (or a roll running), 1 back (also with no entries), 2 chosen,
// 3 rolled one entry.
int opponent_picker_input(OpponentPicker* picker, std::uint8_t source);
// One frame of a running roll (4 units a frame at 60 and at 50 Hz; the
// fast button at its start ends it at once).
void opponent_picker_scroll(OpponentPicker* picker, std::uint8_t source);
// The picker beside (x, y): flag side 1 stands 150 to the right, flag side
// 0 16 to the left; flip puts it 85 higher.
void opponent_picker_open(OpponentPicker* picker, float x, float y, int flag_side, float depth, bool flip);
void opponent_picker_show(OpponentPicker* picker, bool visible);
void opponent_picker_free(OpponentPicker* picker);
