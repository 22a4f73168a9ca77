// The detail pop-up of the player list: beside the cursor row it shows the
// partner of a player in a pending substitution, the icon and text of a
// player's special status, or (in mode 2, on the instruction pages) the
// player's run directions, mentality and marking.
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

struct PlayerListPanel;

enum ListPopupKind : std::uint8_t {
  kPopupNone = 0,
  kPopupPartner = 1,
  kPopupStatus = 2,
  kPopupFrameOnly = 3,
  kPopupInstructions = 4,
};

// What a refresh shows for the cursor row (the partner's squad slot, or
// the status code shown, in detail).
struct ListPopupChoice {
  std::uint8_t kind = kPopupNone;
  std::uint8_t detail = 0;
};
ListPopupChoice list_popup_choice(const PlayerListPanel& list);

// The 15 x 15 status icon of a code 0..15 for a side on the screen
// texture: the condition codes 0..4 (5..9 injured) by side, the others the
// same for both; all zero for another code.
Uv status_icon_uv(int code, int side);

// The status format text with a number in place of its first "%d" (the
// text is never used as a format itself); cut to the buffer.
void format_status_count(char* out, int size, const char* format, int number);
void set_list_popup_mode(PlayerListPanel& list, int mode);
// Rebuilds the pop-up; 1 in mode 2, else 0.
int refresh_list_popup(PlayerListPanel& list);
void clear_list_popup(PlayerListPanel& list);
