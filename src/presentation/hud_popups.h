// The HUD's player displays by name image: the name popup (slot 7, a
// player's name during replays), the player card (slot 8, a player's
// particulars when play stops for him), the substitution notice (slot 6, up
// to two substitutions) and the side lists (slot 5, the players each side
// has brought on and taken off). The card, the notice and the lists claim
// the screen while built.
#pragma once

#include <cstdint>

#include "presentation/hud_elements.h"

struct PlayerCardValues {
  std::int32_t age = 0, height = 0, goals = 0, card_status = 0, injury = 0;
};

// Lifetime: each from its init (HUD creation) to the HUD's end.
struct PlayerCard {
  UiElement* element = nullptr;
  std::int32_t side = 0, squad_slot = 0, badge = 23;
  PlayerCardValues values;
  std::uint8_t on = 0, rebuild = 0, applied_on = 0, card_blink = 0, injury_blink = 0;
  std::int32_t step = 8;
  HudFade fade;
  CounterPair hold;
};
extern PlayerCard g_player_card;

struct SubNotice {
  UiElement* element = nullptr;
  std::int32_t count = 0;
  std::int32_t sides[2] = {}, out_slots[2] = {}, in_slots[2] = {};
  std::uint8_t on = 0, visible = 1;
  std::int32_t step = 8;
  HudFade fade;
  CounterPair hold;
};
extern SubNotice g_sub_notice;

struct SideList {
  UiElement* element = nullptr;
  std::uint8_t slots[2][7] = {};
  std::int32_t counts[2] = {};
  std::uint8_t on = 0;
  HudFade fade;
};
struct SideLists {
  SideList side[2];
  std::uint8_t visible = 1;
};
extern SideLists g_side_lists;

struct NamePopup {
  UiElement* element = nullptr;
  std::int32_t side = 0, squad_slot = 0, badge = 23;
  std::uint8_t has_player = 0;
};
extern NamePopup g_name_popup;

void name_popup_init();
void name_popup_show(int id);
void name_popup_hide();

// The card's values for a squad player record (tests).
PlayerCardValues player_card_values(int side, int squad_slot);
void player_card_init();
void player_card_set(int player_id);
// -1 keeps a badge flag as it is.
void player_card_badges(int card_blink, int injury_blink);
void player_card_on(int on);
void player_card_end();

void sub_notice_init();
void sub_notice_set(int n, const std::int32_t* sides, const std::int32_t* out_slots, const std::int32_t* in_slots);
// From request words 43-48: sides, players taken off, players brought on.
void sub_notice_set_from_words(int n, const std::uint32_t* words);
void sub_notice_off();
void sub_notice_end();

void side_lists_init();
void side_lists_fill();
void side_lists_off();
